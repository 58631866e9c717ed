// Environment variables of the process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telvar::platform {

// The value of `name`, or nothing when it is unset. An empty value is a value: it comes back as "",
// and callers that want to treat it as unset say so themselves.
std::optional<std::string> env_get(std::string_view name);

// Sets `name` to `value`, or unsets it when `value` is nothing (so a value saved with env_get can be
// restored as it was). The environment is process-wide and not guarded against other threads reading
// it: for start-up and tests only.
void env_set(std::string_view name, std::optional<std::string_view> value);

}  // namespace telvar::platform
