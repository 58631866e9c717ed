// telvar-engine: the tests' door into the engine's JSON interface. Each verb reads standard input
// and prints its answer; with no verb (or an unknown one) it prints its usage and exits 2.
#include <cstdio>
#include <cstring>

#include "platform/platform_init.h"
#include "solve/engine_start.h"
#include "verbs.h"

namespace {

int usage() {
  std::fputs("usage: telvar-engine VERB < input\n", stderr);
  std::fputs("verbs: ask, eval, solve, search, figures\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  telvar::platform::heap_in_large_pages();
  telvar::engine_start();
  if (argc < 2) return usage();
  if (std::strcmp(argv[1], "ask") == 0) return run_ask_verb();
  if (std::strcmp(argv[1], "eval") == 0) return run_eval_verb();
  if (std::strcmp(argv[1], "solve") == 0) return run_solve_verb();
  if (std::strcmp(argv[1], "search") == 0) return run_search_verb();
  if (std::strcmp(argv[1], "figures") == 0) return run_figures_verb();
  return usage();
}
