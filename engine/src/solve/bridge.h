// The runtime's doors to the outside: a value as JSON (what the model's procedures hand back to
// the engine) and a request's coerced input as a fresh value.
#pragma once

#include <span>
#include <vector>

#include "solve/coerced.h"
#include "base/json.h"
#include "runtime/value.h"

namespace telvar {

// The JSON form of a value; never fails. Values without a JSON form (None, functions, patterns,
// matches, non-finite floats, integers too long to print) become null, as does a container met
// again inside itself or nested deeper than json_max_depth.
Json py_to_json(const PyValue& value);
// py_to_json of each value, in order.
std::vector<Json> py_to_json_each(std::span<const PyValue> values);

// A new value for a coerced input (sharing nothing with earlier calls); never fails.
PyValue py_value_from_input(const Coerced& input);

}  // namespace telvar
