// The `figures` verb: standard input goes unchanged to the figures entry, whose reply is printed as one
// line. Input that is not JSON, or past the bound of requests, prints nothing on standard output (an
// empty list would read as a request with no figures) and exits 2 with the reason on standard error.
#include <iostream>
#include <string>

#include "base/json.h"
#include "figures/entry.h"
#include "runner/registration.h"
#include "verbs.h"

int run_figures_verb() {
  const std::optional<std::string> text = read_stdin_request("figures");
  if (!text) return 2;
  if (auto read = telvar::json_parse(*text); !read) {
    std::cerr << "telvar-engine figures: not a JSON request: " << read.error().message << '\n';
    return 2;
  }
  std::cout << telvar::fig_entry(telvar::model::model_get(), *text) << '\n';
  std::cout.flush();
  return 0;
}
