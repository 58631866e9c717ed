/*
 * Wraps the C environment calls, which need terminated names and values, so views are copied into
 * strings first.
 */
#include "platform_env.h"

#include <cstdlib>

namespace telvar::platform {

std::optional<std::string> env_get(std::string_view name) {
  const std::string key(name);  // getenv needs a terminated name
  const char* value = std::getenv(key.c_str());
  if (value == nullptr) return std::nullopt;
  // Copied at once, since a later env_set may invalidate getenv's pointer.
  return std::string(value);
}

void env_set(std::string_view name, std::optional<std::string_view> value) {
  const std::string key(name);
  if (!value) {
    ::unsetenv(key.c_str());
    return;
  }
  ::setenv(key.c_str(), std::string(*value).c_str(), 1);
}

}  // namespace telvar::platform
