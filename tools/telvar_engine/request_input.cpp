#include "verbs.h"

#include <iostream>
#include <iterator>
#include <string>

std::optional<telvar::Json> read_json_request(std::string_view verb) {
  std::ios::sync_with_stdio(false);
  const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  auto request = telvar::json_parse(text);
  if (!request) {
    std::cerr << "telvar-engine " << verb << ": not a JSON request: " << request.error().message << '\n';
    return std::nullopt;
  }
  return std::move(*request);
}
