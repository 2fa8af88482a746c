// File names as the editor holds them, bytes in the console's code page (the one names are typed,
// shown and read from a compiler's output in), and as the wide system calls take them. Every file
// call of the Windows layer goes through the wide calls with these conversions: the byte calls
// would read the bytes in the ANSI code page, which differs from the console's on most installs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tazel::win32 {

// The text in UTF-16, read in the console's code page.
std::wstring wide_text(std::string_view text);

// The wide form of a file name for a system call; an absolute path too long for the 260-character
// limit gets the "\\?\" prefix that lifts it. Empty for an empty name or one holding a NUL byte,
// which would name a different file.
std::optional<std::wstring> system_name(std::string_view name);

// The name in the console's code page; empty when one of its characters has no byte there.
std::optional<std::string> editor_text(std::wstring_view name);

// The name in the console's code page, without a "\\?\" prefix, with a "?" for each character
// that has no byte there (a name that cannot be opened again by that spelling).
std::string shown_name(std::wstring_view name);

// A path of the system as the editor can name it: as it is where the code page shows it, else by
// its 8.3 short form where it has one, else shown with "?".
std::string editor_path(std::wstring_view path);

// The absolute form of a name ("." and ".." resolved); empty when the system cannot form it.
std::optional<std::wstring> full_wide_path(const std::wstring& name);

}  // namespace tazel::win32
