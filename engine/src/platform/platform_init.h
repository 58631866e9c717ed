// Process-wide settings made once at start.
#pragma once

namespace telvar::platform {

// SIGPIPE ignored: writing to a child that has gone then fails with an error instead of ending this
// program.
void ignore_sigpipe();

// Called once by the program's entry before any other platform call.
void platform_init();

}  // namespace telvar::platform
