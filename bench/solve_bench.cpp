// Benchmarks of the solve path: engine_solve on the embedded model, from the worked geodesic destination
// request and from the documented example of every capability whose procedure is built. The examples are
// read from the pack's first SOLVED form of each capability, so the cases follow the data. Every case
// checks once that its request is SOLVED, so a refusal is never what gets measured.
//
// engine_solve keeps no memo (only engine_solve_json stores the thread's last answer, and only the figure
// entry reads it), so repeating one request measures a full solve each time.
//
// --- Helpers ---
// --- Cases ---
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <utility>

#include "solve/engine.h"
#include "base/json.h"
#include "runner/registration.h"
#include "solve/pack.h"
#include "runner/runner.h"

namespace telvar::bench {
namespace {

// --- Helpers ---

// The request of the capability's first SOLVED form, or null when the pack documents none.
const Json* first_solved_form(const Model& model, std::string_view key) {
  for (const Json& form : model.forms) {
    const Json* form_key = form.find("key");
    const Json* outcome = form.find("outcome");
    if (form_key && form_key->is_string() && form_key->as_string() == key && outcome && outcome->is_string() &&
        outcome->as_string() == "SOLVED" && form.find("inputs"))
      return &form;
  }
  return nullptr;
}

// engine_solve of `request` timed, after one solve that must be SOLVED.
void solve(benchmark::State& state, const Model& model, const SolveRequest& request) {
  const Answer first = engine_solve(model, request);
  if (first.outcome != Outcome::Solved) {
    state.SkipWithError((std::string(outcome_word(first.outcome)) + ": " + first.message).c_str());
    return;
  }
  for (auto _ : state) {
    Answer answer = engine_solve(model, request);
    benchmark::DoNotOptimize(answer);
  }
}

// --- Cases ---

// The worked example as a caller types it: every value a text, the distance with its unit.
void solve_geodesic_destination(benchmark::State& state) {
  SolveRequest request;
  request.key = "orv_geodesic_destination";
  for (const auto& [name, text] : {std::pair<const char*, const char*>{"lat1", "52.2"},
                                   {"lon1", "0.12"},
                                   {"azimuth", "45"},
                                   {"distance", "100 km"},
                                   {"ellipsoid", "WGS84"}})
    request.inputs.push_back(NamedInput{name, InputValue::text(text)});
  solve(state, model::model_get(), request);
}
BENCHMARK(solve_geodesic_destination);

// A thin ring, a needle 7 m long and a micrometre wide, whose edge terms cancel to 1e-6 of their size: it
// keeps the 16-point rule on a second pass, against the worked example's one pass of fewer points.
void solve_polygon_thin_ring(benchmark::State& state) {
  SolveRequest request;
  request.key = "orv_geodesic_polygon_area";
  for (const auto& [name, text] : {std::pair<const char*, const char*>{"lats", "20, 20.00003, 20.00006"},
                                   {"lons", "30, 30.00001, 30.00002000001"},
                                   {"ellipsoid", "WGS84"}})
    request.inputs.push_back(NamedInput{name, InputValue::text(text)});
  solve(state, model::model_get(), request);
}
BENCHMARK(solve_polygon_thin_ring);

void solve_example(benchmark::State& state, std::string_view key) {
  const Model& model = model::model_get();
  const Json* form = first_solved_form(model, key);
  if (!form) {
    state.SkipWithError("no SOLVED form in the pack");
    return;
  }
  solve(state, model, engine_request_read(Json::object({{"key", Json(key)}, {"inputs", *form->find("inputs")}})));
}

// One case per built procedure, named from the table so that listing the cases does not build the model.
const bool registered = [] {
  for (const model::Procedure& row : model::model_procedure_table())
    if (row.compute)
      benchmark::RegisterBenchmark(("solve_example_" + std::string(row.id)).c_str(), solve_example, row.id);
  return true;
}();

}  // namespace
}  // namespace telvar::bench
