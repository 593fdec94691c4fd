#pragma once
// The process's memory as the system's allocator holds it.

namespace Winlet::platform {

// Hands the pages of freed memory back to the system where the allocator keeps them for reuse
// unless asked (glibc's malloc does, for many small blocks freed at once); elsewhere does nothing.
// For after a large structure is gone, so that the process does not go on holding its memory.
void return_freed_memory();

}  // namespace Winlet::platform
