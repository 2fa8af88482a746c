// CELL_GLYPHS is what each byte shows as in a cell of the console: the wide character written
// for it, so that no byte reaches a terminal behind the console (wine's) as a control.
#pragma once

#include <array>

#include "platform/win32/windows_api.h"

namespace tazel::win32 {

using CELL_GLYPHS = std::array<wchar_t, 256>;

// In the code page: its character for each byte, and for the control bytes its glyph (the
// smiley faces, hearts and arrows of code page 437); NUL is a blank. A byte the code page has
// no character of its own for (a lead byte of a double-byte code page, a hole in the table)
// shows its code page 437 glyph.
CELL_GLYPHS cell_glyphs(UINT code_page);

}  // namespace tazel::win32
