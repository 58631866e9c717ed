// Helpers shared only by the platform layer's own .cpp files.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace telvar::platform::detail {

// The system's text for an errno value; strerror_r because strerror may share one buffer between threads.
inline std::string errno_text(int err) {
  char buffer[256];
  // GNU strerror_r returns the text, which may or may not be the buffer.
  return ::strerror_r(err, buffer, sizeof buffer);
}

inline Error os_error(std::string message) { return Error{"OSError", std::move(message)}; }

// Writes all the bytes to the descriptor (again after an interruption); the errno of a failure, else 0.
int write_all(int fd, std::string_view bytes);

}  // namespace telvar::platform::detail
