#include "platform/posix/ending_signal.h"

#include <csignal>

namespace tazel {

namespace {

volatile std::sig_atomic_t ending = 0;

}  // namespace

void note_ending_signal(int signal_number) {
  if (ending == 0) ending = signal_number;
}

int noted_ending_signal() {
  return ending;
}

void forget_ending_signal() {
  ending = 0;
}

}  // namespace tazel
