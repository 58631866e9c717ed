#include "verbs.h"

#include <cstdio>
#include <iostream>
#include <string>

std::string read_stdin_text() {
  // In blocks rather than a character at a time: a request may be half a megabyte.
  std::string text;
  char block[1 << 16];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, stdin)) > 0;) text.append(block, n);
  return text;
}

std::optional<telvar::Json> read_json_request(std::string_view verb) {
  auto request = telvar::json_parse(read_stdin_text());
  if (!request) {
    std::cerr << "telvar-engine " << verb << ": not a JSON request: " << request.error().message << '\n';
    return std::nullopt;
  }
  return std::move(*request);
}
