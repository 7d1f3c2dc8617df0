// The main thread's stack: room enough for the deepest walk a font can ask for.
#pragma once

#include <cstddef>

namespace wxr {

// Raises the soft stack limit to at least bytes (no higher than the hard limit); a limit
// already as high, or unlimited, stays. The main thread's stack grows up to the limit in
// force when it grows, so this helps the running program and every program it executes.
void RaiseStackLimit(std::size_t bytes);

}  // namespace wxr
