// The `eval` verb: one Python expression per line of standard input, one line of output each (the
// repr of the value, or the error as CPython prints a traceback's last line). Empty lines are
// skipped.
#include <iostream>
#include <string>

#include "evaluator/pyeval.h"
#include "verbs.h"

int run_eval_verb() {
  std::ios::sync_with_stdio(false);
  // A tied cout is flushed before every read: one write per line. Nothing here is interactive.
  std::cin.tie(nullptr);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a CRLF line end
    if (line.empty()) continue;
    std::cout << telvar::pyeval::pyeval_line(line) << '\n';
  }
  std::cout.flush();
  return 0;
}
