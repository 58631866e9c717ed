// Benchmarks of the costs a user waits on around a solve: a large request read from its text to the
// procedure's inputs, and the figures of the worked example whose figures re-solve it most.
//
// figure_kriging_map times the kriging map alone (its 256 cells and both panels), at the worked example and
// at the 200 samples the map draws at most, from a context whose answer is solved once beforehand.
//
// request_moran_400 is the text bench/compare's CPython side parses with json.loads: the same generator
// on both sides writes the same compact text.
//
// --- Large request ---
// --- Figures ---
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "figures/entry.h"
#include "drawings/geostatistics/geostatistics_figures.h"
#include "solve/figure_context.h"
#include "runner/registration.h"
#include "solve/coerce.h"
#include "solve/engine.h"
#include "solve/pack.h"

namespace telvar::bench {
namespace {

// --- Large request ---

// A Moran's I request of n locations: y_i = (37 i mod 101) + 0.5 and a band of weights (1 for the two
// neighbours on each side, 0 elsewhere), written compactly.
std::string moran_request_text(int n) {
  std::string out = R"({"key":"orv_morans_i","inputs":{"y":[)";
  for (int i = 0; i < n; ++i) {
    if (i) out += ',';
    out += std::to_string(37 * i % 101) + ".5";
  }
  out += R"(],"W":[)";
  for (int i = 0; i < n; ++i) {
    out += i ? ",[" : "[";
    for (int j = 0; j < n; ++j) {
      if (j) out += ',';
      out += i != j && i - j <= 2 && j - i <= 2 ? '1' : '0';
    }
    out += ']';
  }
  out += R"(],"transform":"row"}})";
  return out;
}

// Parsing, reading and coercing every input: all that happens to a request before its procedure runs.
void request_moran_400(benchmark::State& state) {
  const Model& model = model::model_get();
  const Capability* cap = pack_capability(model, "orv_morans_i");
  const std::string text = moran_request_text(400);
  const auto read = [&] {
    auto parsed = json_parse(text);
    if (!parsed) return false;
    const SolveRequest request = engine_request_read(std::move(*parsed));
    for (const NamedInput& input : request.inputs)
      for (const InputSpec& spec : cap->inputs)
        if (spec.symbol == input.name) {
          auto coerced = coerce_input(spec, input.value);
          if (!coerced) return false;
          benchmark::DoNotOptimize(coerced);
        }
    return true;
  };
  if (!cap || !read()) {
    state.SkipWithError("the request does not read");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(read());
}
BENCHMARK(request_moran_400)->Unit(benchmark::kMillisecond);

// --- Figures ---

// Every figure of the gravity fit's worked example; the fit's answer is in the memo after the first call,
// so what is timed is the figures and their sweeps' re-solves.
void figures_gravity_fit(benchmark::State& state) {
  const Model& model = model::model_get();
  const std::string request =
      R"({"key":"orv_gravity_model_poisson_fit","inputs":{"T":[120,45,300,80,15,60,200,33],)"
      R"("O":[500000,200000,900000,300000,100000,400000,800000,250000],)"
      R"("D":[300000,400000,600000,200000,300000,100000,500000,200000],"d":[50,120,40,90,200,70,60,110]}})";
  (void)engine_solve_json(model, *json_parse(request));
  if (fig_entry(model, request).size() < 100) {
    state.SkipWithError("no figures");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(fig_entry(model, request));
}
BENCHMARK(figures_gravity_fit)->Unit(benchmark::kMillisecond);

// Samples on a 1000 x 1000 square from a linear congruential sequence, as bench/stats_sizes writes them.
std::string lcg_list(int n, std::uint64_t seed, double span) {
  std::string out = "[";
  for (int i = 0; i < n; ++i) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    out += (i ? "," : "") + std::to_string(static_cast<double>(seed % 1000000) / 1e6 * span);
  }
  return out + "]";
}

void figure_kriging_map(benchmark::State& state) {
  const Model& model = model::model_get();
  const int n = static_cast<int>(state.range(0));
  std::vector<std::pair<std::string, std::string>> stated{
      {"x", "[0, 10, 0, 10]"}, {"y", "[0, 0, 10, 10]"}, {"z", "[1, 2, 3, 4]"}, {"px", "4"}, {"py", "6"},
      {"model", "spherical"}, {"nugget", "0"}, {"sill", "2"}, {"range", "20"}};
  if (n != 4)
    stated = {{"x", lcg_list(n, 1, 1000)}, {"y", lcg_list(n, 2, 1000)}, {"z", lcg_list(n, 3, 50)}, {"px", "400"},
              {"py", "600"}, {"model", "exponential"}, {"nugget", "0.5"}, {"sill", "10"}, {"range", "300"}};
  std::vector<NamedInput> inputs;
  for (auto& [name, text] : stated) inputs.push_back({name, InputValue::text(text)});
  const Answer answer = engine_solve(model, "orv_ordinary_kriging", inputs, std::nullopt);
  if (answer.outcome != Outcome::Solved) {
    state.SkipWithError("the request does not solve");
    return;
  }
  for (auto _ : state) {
    FigureContext ctx{&model, "orv_ordinary_kriging", inputs, &answer, std::nullopt, 0, 400};
    benchmark::DoNotOptimize(model::mfig_ordinary_kriging(ctx));
  }
}
BENCHMARK(figure_kriging_map)->Arg(4)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace telvar::bench
