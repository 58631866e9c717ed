// telvar-engine: the tests' door into the engine's JSON interface. Each verb reads standard input
// and prints its answer. `--help` (or -h) prints the verbs with what each reads and prints and exits 0;
// `--version` (or -V) prints the version line `telvar --version` prints; `VERB --help` prints that verb's
// line; no verb, an unknown one (named) or an argument after the verb exits 2 with a message on standard error.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/platform_init.h"
#include "runner/registration.h"
#include "solve/engine_start.h"
#include "solve/pack.h"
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
  std::fputs("usage: telvar-engine VERB < input   (or --help, --version)\n", to);
  std::fputs("Each verb reads its input from standard input and prints to standard output; input that is not\n"
             "JSON (eval aside) exits 2.\n",
             to);
  for (const Verb& verb : k_verbs)
    std::fprintf(to, "  %-8.*s %.*s\n", static_cast<int>(verb.name.size()), verb.name.data(),
                 static_cast<int>(verb.reads_and_prints.size()), verb.reads_and_prints.data());
}

// "TELVAR Orvalis 1.5.0 (model orvalis)": the pack's distribution is the model id joined to the
// maker's word ("orvalis-telvar"), the word the program writes in capitals before the model's name.
std::string version_line(const telvar::Model& model) {
  std::string maker = model.distribution.substr(std::min(model.distribution.size(), model.model.size() + 1));
  for (char& c : maker) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string name = model.model;
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return maker + " " + name + " " + model.version + " (model " + model.model + ")";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    const std::string_view asked = argv[1];
    if (asked == "--help" || asked == "-h") {
      print_verbs(stdout);
      return 0;
    }
    if (asked == "--version" || asked == "-V") {
      telvar::engine_start();
      std::printf("%s\n", version_line(telvar::model::model_get()).c_str());
      return 0;
    }
    for (const Verb& verb : k_verbs) {
      if (verb.name != asked) continue;
      // A verb reads standard input only: "solve --help" prints what it reads rather than wait for it.
      if (argc >= 3) {
        const std::string_view more = argv[2];
        if (argc == 3 && (more == "--help" || more == "-h")) {
          std::printf("usage: telvar-engine %.*s < input\n  %.*s\n", static_cast<int>(verb.name.size()),
                      verb.name.data(), static_cast<int>(verb.reads_and_prints.size()), verb.reads_and_prints.data());
          return 0;
        }
        std::fprintf(stderr, "telvar-engine %.*s: unexpected argument '%s' (the verb reads standard input)\n",
                     static_cast<int>(verb.name.size()), verb.name.data(), argv[2]);
        return 2;
      }
      telvar::platform::heap_in_large_pages();
      telvar::engine_start();
      return verb.run();
    }
    std::fprintf(stderr, "telvar-engine: unknown verb '%s'\n", argv[1]);
  }
  print_verbs(stderr);
  return 2;
}
