// telvar-engine: the tests' door into the engine's JSON interface. Each verb reads standard input
// and prints its answer. `--help` (or -h) prints the verbs with what each reads and prints and exits 0;
// no verb, or an unknown one (named), prints the same list on standard error and exits 2.
#include <cstdio>
#include <string_view>

#include "platform/platform_init.h"
#include "solve/engine_start.h"
#include "verbs.h"

namespace {

struct Verb {
  std::string_view name;
  int (*run)();
  std::string_view reads_and_prints;
};

constexpr Verb k_verbs[] = {
    {"ask", run_ask_verb,
     "reads {\"question\": \"...\"}; prints how the model reads the question, as one JSON line"},
    {"eval", run_eval_verb,
     "reads one Python expression per line (math, cmath, re, Fraction, mpmath and sympy need no import); "
     "prints one line each: the value's repr or the error's last traceback line"},
    {"solve", run_solve_verb,
     "reads {\"key\": \"orv_...\", \"inputs\": {\"name\": \"value unit\", ...}, \"target\": null}; prints the "
     "answer as one JSON line"},
    {"search", run_search_verb,
     "reads {\"text\": \"...\", \"limit\": n}; prints the best-matching capabilities as one JSON array"},
    {"figures", run_figures_verb,
     "reads a solve request; prints its figures (titles, captions and SVG) as one JSON array"},
};

void print_verbs(std::FILE* to) {
  std::fputs("usage: telvar-engine VERB < input\n", to);
  std::fputs("Each verb reads its input from standard input and prints to standard output; input that is not\n"
             "JSON (eval aside) exits 2.\n",
             to);
  for (const Verb& verb : k_verbs)
    std::fprintf(to, "  %-8.*s %.*s\n", static_cast<int>(verb.name.size()), verb.name.data(),
                 static_cast<int>(verb.reads_and_prints.size()), verb.reads_and_prints.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    const std::string_view asked = argv[1];
    if (asked == "--help" || asked == "-h") {
      print_verbs(stdout);
      return 0;
    }
    for (const Verb& verb : k_verbs) {
      if (verb.name != asked) continue;
      telvar::platform::heap_in_large_pages();
      telvar::engine_start();
      return verb.run();
    }
    std::fprintf(stderr, "telvar-engine: unknown verb '%s'\n", argv[1]);
  }
  print_verbs(stderr);
  return 2;
}
