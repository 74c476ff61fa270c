// The boundary of an operation against allocation failure: a damaged or
// hostile file (a cell dictionary whose counts promise more than it holds)
// must not end the process that reads it. Header only; any thread.
#pragma once

#include <new>
#include <stdexcept>

#include "base/crt.h"

namespace n_alloc {

// Runs work() and returns its result; an allocation failure inside it
// (std::bad_alloc, std::length_error) gives false and one log line naming
// the step, never the texts read.
template <typename TWork>
bool GuardAllocation(const char16_t* step, TWork&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  crt_log(u"%s：内存不足，已放弃", step);
  return false;
}

}  // namespace n_alloc
