// The `solve` verb: one request {"key": ..., "inputs": {name: value, ...}, "target": ...} on standard
// input, its answer as one line of compact JSON on standard output. Every outcome of the solve exits 0;
// only input that is not readable JSON exits 2.
#include <iostream>
#include <iterator>
#include <string>

#include "solve/engine.h"
#include "base/json.h"
#include "runner/registration.h"
#include "verbs.h"

int run_solve_verb() {
  std::ios::sync_with_stdio(false);
  const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  auto request = telvar::json_parse(text);
  if (!request) {
    std::cerr << "telvar-engine solve: not a JSON request: " << request.error().message << '\n';
    return 2;
  }
  std::cout << telvar::engine_solve_json(telvar::model::model_get(), *request) << '\n';
  std::cout.flush();
  return 0;
}
