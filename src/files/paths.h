// The path helpers are the logic above the FILE_SYSTEM by which the editor names files: one
// normalised form per file, and the file, directory and extension parts of a path, spelled with
// the separators of the system the FILE_SYSTEM stands for.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tazel {

// The normalised full path: absolute, in its long form, with a lower-case drive letter. Names
// that the system cannot resolve come back unchanged, so the result is always usable.
std::string full_path(FILE_SYSTEM& file_system, std::string_view path);

// The component in the directory: a separator between them unless the directory ends in one.
std::string joined_path(const PATH_SYNTAX& syntax, std::string directory,
                        std::string_view component);

// Whether paths of this system may start with a drive letter and a colon (Windows).
bool has_drive_letters(const PATH_SYNTAX& syntax);

bool is_directory(FILE_SYSTEM& file_system, std::string_view path);

// Empty when the path names a directory, else the text after its last separator.
std::string file_part(FILE_SYSTEM& file_system, std::string_view path);

// The path itself when it names a directory, else the text before its last separator; the root
// (a drive's "X:\", or a leading "/" on systems without drives) keeps its separator.
std::string directory_of(FILE_SYSTEM& file_system, std::string_view path);

// The text after the last "." in lower case, when that dot comes after every separator.
std::string extension_of(const PATH_SYNTAX& syntax, std::string_view path);

// A name typed in the editor with "~/" at its start names a file in the home folder, where the
// system has one; other names come back as they are.
std::string with_home_folder(FILE_SYSTEM& file_system, std::string_view typed);

// The path up to and including its last separator; empty when it has none. On Windows "/" counts
// too, as the system takes it: "sub/my" lies in sub.
std::string_view directory_prefix(const PATH_SYNTAX& syntax, std::string_view path);

}  // namespace tazel
