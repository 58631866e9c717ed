// The solve entry on a request text, as `telvar-engine solve` takes it: text that reads as JSON is
// solved against the model and answered.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/json.h"
#include "fuzz_bounds.h"
#include "runner/registration.h"
#include "solve/engine.h"
#include "solve/engine_start.h"

// The engine's start-up, once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  telvar::engine_start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telvar;
  const auto request = json_parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!request) return 0;
  fuzz::bound_input();
  (void)engine_solve_json(model::model_get(), *request);
  return 0;
}
