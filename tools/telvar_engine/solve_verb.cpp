// The `solve` verb: one request {"key": ..., "inputs": {name: value, ...}, "target": ...} on standard
// input, its answer as one line of compact JSON on standard output. Every outcome of the solve exits 0;
// only input that is not readable JSON exits 2.
#include <iostream>
#include <string>
#include <utility>

#include "solve/engine.h"
#include "base/json.h"
#include "runner/registration.h"
#include "verbs.h"

int run_solve_verb() {
  auto request = read_json_request("solve");
  if (!request) return 2;
  std::cout << telvar::engine_solve_json(telvar::model::model_get(), std::move(*request)) << '\n';
  std::cout.flush();
  return 0;
}
