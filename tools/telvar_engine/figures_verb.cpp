// The `figures` verb: standard input goes unchanged to the figures entry, whose reply is printed as one
// line. Input that is not JSON, past the bound of requests, or naming no capability of the model prints
// nothing on standard output (an empty list would read as a request with no figures) and exits 2 with the
// reason on standard error.
#include <iostream>
#include <string>

#include "base/json.h"
#include "figures/entry.h"
#include "solve/engine.h"
#include "runner/registration.h"
#include "verbs.h"

int run_figures_verb() {
  const std::optional<std::string> text = read_stdin_request("figures");
  if (!text) return 2;
  auto read = telvar::json_parse(*text);
  if (!read) {
    std::cerr << "telvar-engine figures: not a JSON request: " << read.error().message << '\n';
    return 2;
  }
  // A request that names no capability has no figures to draw: said so, not an empty list.
  if (std::optional<std::string> fault = telvar::engine_request_key_fault(telvar::model::model_get(), *read)) {
    std::cerr << "telvar-engine figures: " << *fault << '\n';
    return 2;
  }
  std::cout << telvar::fig_entry(telvar::model::model_get(), *text) << '\n';
  std::cout.flush();
  return 0;
}
