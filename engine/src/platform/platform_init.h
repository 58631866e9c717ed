// Process-wide settings made once at start.
#pragma once

namespace telvar::platform {

// SIGPIPE ignored: writing to a child that has gone then fails with an error instead of ending this
// program.
void ignore_sigpipe();

// Freed memory kept for reuse rather than handed back to the system at once, and large blocks taken from
// the heap rather than mapped one by one: a large request is read, solved and released again and again,
// and every page handed back is a page fault when it is touched next.
void keep_freed_memory();

// Called once by the program's entry before any other platform call.
void platform_init();

}  // namespace telvar::platform
