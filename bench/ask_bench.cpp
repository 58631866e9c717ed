// Benchmarks of the question reader on the embedded model: every documented question read against its
// own procedure (one reading each, the question's words worked out once per question as the entry does),
// and every documented question asked whole (the documented-question path).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ask/ask.h"
#include "ask/index.h"
#include "ask/reading.h"
#include "ask/token.h"
#include "base/json.h"
#include "runner/registration.h"
#include "solve/pack.h"

namespace telvar::bench {
namespace {

struct DocumentedReading {
  const Capability* capability;
  std::vector<AskToken> tokens;
};

std::vector<DocumentedReading> documented_readings(const Model& model) {
  std::vector<DocumentedReading> out;
  for (const Json& form : model.forms) {
    const std::string* q = form.find_string("q");
    const std::string* key = form.find_string("key");
    if (!q || !key) continue;
    if (const Capability* cap = pack_capability(model, *key)) out.push_back({cap, ask_tokenize(*q)});
  }
  return out;
}

void ask_read_documented(benchmark::State& state) {
  const Model& model = model::model_get();
  const auto index = ask_index_get(model);
  const std::vector<DocumentedReading> readings = documented_readings(model);
  for (auto _ : state)
    for (const DocumentedReading& r : readings) {
      AskReading reading = ask_read_procedure(model, *index, *r.capability, r.tokens);
      benchmark::DoNotOptimize(reading);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(readings.size()));
}
BENCHMARK(ask_read_documented)->Unit(benchmark::kMillisecond);

void ask_documented_questions(benchmark::State& state) {
  const Model& model = model::model_get();
  std::vector<std::string> questions;
  for (const Json& form : model.forms)
    if (const std::string* q = form.find_string("q")) questions.push_back(*q);
  for (auto _ : state)
    for (const std::string& q : questions) {
      Json result = ask_question(model, q);
      benchmark::DoNotOptimize(result);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(questions.size()));
}
BENCHMARK(ask_documented_questions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace telvar::bench
