// The `ask` verb: {"question": ...} on standard input, the ask result as one line of compact JSON on
// standard output, its keys in the result's own order. Exits 0, or 2 when the input is not readable JSON.
#include <iostream>
#include <string>

#include "ask/ask.h"
#include "base/json.h"
#include "runner/registration.h"
#include "verbs.h"

int run_ask_verb() {
  auto request = read_json_request("ask");
  if (!request) return 2;
  // A missing or non-text question reads as an empty one, which the entry answers with its prompt.
  std::string question;
  if (const telvar::Json* q = request->find("question"); q && q->is_string()) question = q->as_string();
  std::cout << telvar::json_write(telvar::ask_question(telvar::model::model_get(), question)) << '\n';
  std::cout.flush();
  return 0;
}
