// The ending signal is the one that asked the editor to end (a hang-up, SIGTERM), noted by the
// terminal's signal handler: the waits that could hold the ending up (a child process, a
// terminal that reads nothing) give up once it came, so the changed files are kept at once.
#pragma once

namespace tazel {

// Async-signal-safe. The first signal stays noted until it is forgotten.
void note_ending_signal(int signal_number);
// 0 while none came.
int noted_ending_signal();
void forget_ending_signal();

}  // namespace tazel
