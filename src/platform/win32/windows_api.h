// The Windows API as the Windows platform layer sees it: <windows.h> without the macros whose
// names collide with the editor's own types, and names for the input record kinds they stood for.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// <wincon.h> names two record kinds KEY_EVENT and FOCUS_EVENT, which are the editor's event types.
#undef KEY_EVENT
#undef FOCUS_EVENT

namespace tazel::win32 {

inline constexpr WORD KEY_RECORD = 0x0001;
inline constexpr WORD MOUSE_RECORD = 0x0002;
inline constexpr WORD WINDOW_SIZE_RECORD = 0x0004;
inline constexpr WORD MENU_RECORD = 0x0008;
inline constexpr WORD FOCUS_RECORD = 0x0010;

}  // namespace tazel::win32
