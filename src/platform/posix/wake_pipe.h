// The pipe by which the signal handlers wake the main loop from its wait for input, and tell
// it why it should look again.
#pragma once

namespace tazel {

enum class WAKE_REASON : char { WINDOW_CHANGED = 'w', CONTINUED = 'c', ENDING = 'e' };

// Async-signal-safe: writes the reason into the pipe's write end, errno kept as it was.
void wake_by_pipe(int write_end, WAKE_REASON reason);

class WAKE_PIPE {
 public:
  WAKE_PIPE() = default;
  ~WAKE_PIPE();
  WAKE_PIPE(const WAKE_PIPE&) = delete;
  WAKE_PIPE& operator=(const WAKE_PIPE&) = delete;

  // Both ends close on exec and neither blocks; false when no pipe could be made.
  bool open();
  int read_end() const { return read_; }
  int write_end() const { return write_; }
  // Takes every reason waiting; true when one of them was CONTINUED.
  bool drain_continued();

 private:
  int read_ = -1;
  int write_ = -1;
};

}  // namespace tazel
