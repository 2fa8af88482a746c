#include "support/failing_allocations.h"

#include <cstdlib>
#include <new>

namespace {

// How many more allocations succeed before one fails; negative for no failure.
long allocations_before_failure = -1;
bool failing_for_good = false;
bool failed = false;

}  // namespace

namespace tazel {

void fail_allocations(long succeeding, RUNNING_OUT running_out) {
  allocations_before_failure = succeeding;
  failing_for_good = running_out == RUNNING_OUT::FOR_GOOD;
  failed = false;
}

void stop_failing_allocations() {
  allocations_before_failure = -1;
  failing_for_good = false;
}

bool an_allocation_failed() {
  return failed;
}

}  // namespace tazel

void* operator new(std::size_t size) {
  if (allocations_before_failure == 0) {
    if (!failing_for_good) allocations_before_failure = -1;
    failed = true;
    throw std::bad_alloc();
  }
  if (allocations_before_failure > 0) --allocations_before_failure;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

// The memory came from malloc in the operator new above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
#pragma GCC diagnostic pop
