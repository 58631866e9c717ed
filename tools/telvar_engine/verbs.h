// The verbs of telvar-engine; each reads standard input, prints its answer and gives the exit status.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

// All of standard input as it came; nothing (after a message naming the verb and the bound on standard
// error) when it holds more than telvar::k_request_max_bytes, for which the verbs exit 2.
std::optional<std::string> read_stdin_request(std::string_view verb);
// All of standard input read as one JSON request; nothing (after a message naming the verb on standard
// error) when it is past the bound or not readable JSON, for which the verbs exit 2.
std::optional<telvar::Json> read_json_request(std::string_view verb);

// {"question": ...} in, the ask result JSON out; 2 when the input is not JSON.
int run_ask_verb();
// One Python expression per line in, one result line out (an error line for a line of more than
// telvar::k_request_max_bytes, which is not kept); always 0.
int run_eval_verb();
// One solve request in, its answer JSON out; 0 whatever the outcome, 2 when the input is not JSON.
int run_solve_verb();
// {"text": ..., "limit": n} in, the ranked search hits out as a JSON array; 2 when the input is not JSON.
int run_search_verb();
// One figures request in, the figures reply (a JSON array) out; 2, with nothing printed, when the input is
// not JSON.
int run_figures_verb();
