#include "verbs.h"

#include <iostream>
#include <iterator>
#include <string>

std::string read_stdin_text() {
  std::ios::sync_with_stdio(false);
  return std::string{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
}

std::optional<telvar::Json> read_json_request(std::string_view verb) {
  auto request = telvar::json_parse(read_stdin_text());
  if (!request) {
    std::cerr << "telvar-engine " << verb << ": not a JSON request: " << request.error().message << '\n';
    return std::nullopt;
  }
  return std::move(*request);
}
