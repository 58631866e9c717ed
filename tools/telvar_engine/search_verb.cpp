// The `search` verb: {"text": ..., "limit": n} on standard input, the ranked hits as one line of compact
// JSON on standard output. Exits 0, or 2 when the input is not readable JSON.
#include <iostream>
#include <string>

#include "ask/search.h"
#include "base/json.h"
#include "runner/registration.h"
#include "verbs.h"

int run_search_verb() {
  auto request = read_json_request("search");
  if (!request) return 2;
  // A missing or unusable field reads as nothing: an empty text or a limit of 0 gives [].
  std::string query;
  std::size_t limit = 0;
  if (const telvar::Json* t = request->find("text"); t && t->is_string()) query = t->as_string();
  if (const telvar::Json* l = request->find("limit"); l && l->is_number())
    if (auto n = l->as_int64(); n && *n > 0) limit = static_cast<std::size_t>(*n);
  std::cout << telvar::ask_search(telvar::model::model_get(), query, limit) << '\n';
  std::cout.flush();
  return 0;
}
