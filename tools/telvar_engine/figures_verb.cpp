// The `figures` verb: standard input goes unchanged to the figures entry, whose reply is printed as one
// line. Input that is not JSON still prints the entry's reply ("[]") and exits 2; input past the bound of
// requests prints "[]" and exits 2.
#include <iostream>
#include <string>

#include "base/json.h"
#include "figures/entry.h"
#include "runner/registration.h"
#include "verbs.h"

int run_figures_verb() {
  const std::optional<std::string> text = read_stdin_request("figures");
  if (!text) {
    std::cout << "[]\n";
    return 2;
  }
  const bool readable = static_cast<bool>(telvar::json_parse(*text));
  if (!readable) std::cerr << "telvar-engine figures: not a JSON request\n";
  std::cout << telvar::fig_entry(telvar::model::model_get(), *text) << '\n';
  std::cout.flush();
  return readable ? 0 : 2;
}
