/*
 * Asks glibc to give free heap pages back to the system.
 */
#include "winlet/platform/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Winlet::platform {

void return_freed_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Winlet::platform
