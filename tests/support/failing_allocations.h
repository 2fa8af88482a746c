// Makes this program's allocations fail on purpose, for the tests that show a command whole when
// memory runs out half-way. A program that links this replaces the global operator new.
#pragma once

namespace tazel {

// How the failure goes on after the first failed allocation.
enum class RUNNING_OUT : unsigned char {
  // Only that one fails: memory came back, the roll-back may allocate.
  ONCE,
  // Every later one fails too, as when memory is used up: the roll-back must need none.
  FOR_GOOD,
};

// The allocation after `succeeding` more fails, and as `running_out` says the ones after it.
void fail_allocations(long succeeding, RUNNING_OUT running_out);
// Allocations succeed again.
void stop_failing_allocations();
// Whether an allocation failed since the last fail_allocations.
bool an_allocation_failed();

}  // namespace tazel
