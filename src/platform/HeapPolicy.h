#pragma once

namespace platform {

// How the process's heap treats large blocks. The chart's tiles (256 KB
// each) are made on worker threads and let go on the user-interface thread;
// with the C library's own choice, freed blocks of that size stay in the
// heap of the thread that made them, and the process grew by some 20 MB
// over a long pan. Called once at start, before any thread.
class HeapPolicy {
public:
  // Blocks of 128 KB and more get pages of their own, given back when freed.
  static void returnLargeBlocks();
};

} // namespace platform
