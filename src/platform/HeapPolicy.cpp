#include "HeapPolicy.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace platform {

void HeapPolicy::returnLargeBlocks() {
#if defined(M_MMAP_THRESHOLD)
  // A fixed threshold also stops the library raising it after each free.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

} // namespace platform
