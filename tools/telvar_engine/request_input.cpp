#include "verbs.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "solve/engine.h"

std::optional<std::string> read_stdin_request(std::string_view verb) {
  // In blocks rather than a character at a time: a request may be megabytes. Past the bound the rest is
  // left unread, so an endless input ends the verb too.
  std::string text;
  char block[1 << 16];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, stdin)) > 0;) {
    if (n > telvar::k_request_max_bytes - text.size()) {
      std::cerr << "telvar-engine " << verb << ": the request holds more than " << telvar::k_request_max_bytes
                << " bytes (16 MiB), the most a request may hold\n";
      return std::nullopt;
    }
    text.append(block, n);
  }
  return text;
}

std::optional<telvar::Json> read_json_request(std::string_view verb) {
  const std::optional<std::string> text = read_stdin_request(verb);
  if (!text) return std::nullopt;
  auto request = telvar::json_parse(*text);
  if (!request) {
    std::cerr << "telvar-engine " << verb << ": not a JSON request: " << request.error().message << '\n';
    return std::nullopt;
  }
  return std::move(*request);
}
