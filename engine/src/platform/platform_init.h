// Process-wide settings made once at start.
#pragma once

namespace telvar::platform {

// SIGPIPE and SIGXFSZ ignored: writing to a child that has gone, or past the file size limit, then fails
// with an error (EPIPE, EFBIG) instead of ending this program with its work half written.
void ignore_write_signals();

// Freed memory kept for reuse rather than handed back to the system at once, and large blocks taken from
// the heap rather than mapped one by one: a large request is read, solved and released again and again,
// and every page handed back is a page fault when it is touched next.
void keep_freed_memory();

// The heap taken from the system in one reserve marked for large pages, where the system offers them
// for the asking: a short process touches its heap once, and a large request's heap, touched page by
// page, spent more time in page faults than in its work. A no-op under AddressSanitizer (it owns the
// heap) and outside glibc. Keeps freed memory as keep_freed_memory does.
void heap_in_large_pages();

// Has the C library load the unwinder it needs for an exception passing its own frames (std::call_once),
// so that a refused allocation thrown there later is not the program's end.
void unwinding_linked();

// Called once by the program's entry before any other platform call.
void platform_init();

}  // namespace telvar::platform
