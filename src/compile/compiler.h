// The compiler command lines, one per file extension, and the running of the one set for a
// file: in the file's folder, its output and errors captured in the compile box's temporary
// file, its input empty.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "boxes/histories.h"
#include "compile/compile_box.h"
#include "platform/processes.h"

namespace tazel {

// Lower-case file extension (empty for a name without one) -> the command line exactly as
// typed; an empty command line counts as none.
using COMPILERS = std::map<std::string, std::string>;

// What the "compiler: " prompt offers: every stored command line once, in byte order, with
// the one stored for this extension first.
HISTORY compiler_history(const COMPILERS& compilers, std::string_view extension);

// Runs the command line set for the extension of the box's source on that file, with
// "compiling..." on the bottom line meanwhile, and reads what it printed into the box. False,
// with the reason on the status line, when no command is set, the compiler could not be started
// or its output could not be read.
bool compile_file(COMPILE& box, PROCESSES& processes, const COMPILERS& compilers);

}  // namespace tazel
