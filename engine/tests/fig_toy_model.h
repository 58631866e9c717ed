// A toy model for the figure planner's tests: a small pack, a procedure runner written here and a stub
// figure dispatcher. Its capabilities fire the figure kinds that the real model rarely does; later figure
// tests add what their kinds need.
//
//   t_echo   outputs the members of the JSON object written in its text input "out", after "work" ticks of
//            the work meter (length outputs r, s, t; a ratio q; a list of edges "edges"; undeclared names have
//            no unit)
//   t_ratio  the same with outputs of the unit "1"
//   t_pick   y = x times the factors of its choice and boolean inputs; the choice "broken" is refused
//   t_rot    the letters of "text" moved "shift" places along the alphabet (default 13); shift 0 gives the
//            text in capitals
//   t_line   y = a x + b and whether y is above ten; the mode "window" answers only for x in [2.5, 3.5],
//            "flat" gives y = a + b and tells whether x is above 4, "slow" does much work for x
//            strictly between 3.6 and 4.6 (a million steps)
//   t_gate   whether x reaches the chosen level (a yes/no output only)
//   t_walk   n / 5, for multiples of 5 only: a whole number that only a wide walk shows moving
//   t_vec    the weighted total of a vector, entry k weighing k; t_mat the same of a matrix row by row
//   t_roots  the roots of z^2 + b z + c as {"re", "im"} objects and their largest modulus, a "radius"
//   t_decide whether p + q is above 10 (a yes/no output) and their sum
//   t_net    outputs as t_echo, beside an edges input "edges", a coordinates matrix "coords" and the node
//            names "source" (a number) and "via" (a text), and a count "hops"
//   t_plane  outputs as t_echo (a two-entry length "v", a "label"), beside the two-column matrices "pts" and
//            "sq", the vectors "w" and "u" (a length) and the number "b"
//   t_gene   y = the capitals of genotype g1 plus ten times those of g2
//   t_word   y = the characters of w1 plus a hundred times those of w2
//   t_bool   ok = whether "rule" and "f2" hold none of the characters 0, f and F
// t_gene, t_word and t_bool log the texts they were solved with in t_toy_texts ("g1|g2").
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "fig_render.h"
#include "figures/budget.h"
#include "figures/document.h"
#include "figures/entry.h"
#include "figures/planner.h"
#include "runtime/meter.h"
#include "solve/coerced.h"
#include "solve/engine.h"
#include "solve/figure_context.h"
#include "solve/pack.h"
#include "solve/procedure_result.h"

namespace telvar::fig_test {

inline constexpr const char* k_toy_pack = R"pack({
"model": "fig-toy", "version": "1",
"kinds": {
  "length": {"unit": "m", "dim": ["0", "1", "0", "0", "0", "0", "0", "0"]},
  "ratio": {"unit": "1", "dim": ["0", "0", "0", "0", "0", "0", "0", "0"]},
  "number": {"unit": "1", "dim": ["0", "0", "0", "0", "0", "0", "0", "0"]}
},
"relations": [],
"forms": [],
"procedures": [
  {"key": "t_echo", "name": "Echo", "primary": "r", "native": true,
   "inputs": [{"symbol": "out", "kind": "number", "type": "text", "meaning": "outputs as JSON"},
              {"symbol": "work", "kind": "number", "type": "integer", "required": false}],
   "outputs": [{"symbol": "r", "kind": "length", "meaning": "radius of the toy"},
               {"symbol": "s", "kind": "length", "meaning": "span"},
               {"symbol": "t", "kind": "length", "meaning": "total length"},
               {"symbol": "q", "kind": "ratio", "meaning": "quotient"},
               {"symbol": "edges", "kind": "number", "type": "edges"}]},
  {"key": "t_ratio", "name": "Ratio echo", "primary": "r", "native": true,
   "inputs": [{"symbol": "out", "kind": "number", "type": "text"}],
   "outputs": [{"symbol": "r", "kind": "ratio"}, {"symbol": "s", "kind": "ratio"}, {"symbol": "t", "kind": "ratio"}]},
  {"key": "t_pick", "name": "Pick", "primary": "y", "native": true,
   "inputs": [{"symbol": "x", "kind": "length", "meaning": "base length"},
              {"symbol": "mode", "type": "choice", "choices": ["linear", "square", "cube", "broken"],
               "meaning": "Growth mode (how y grows)", "required": false},
              {"symbol": "flag", "type": "boolean", "meaning": "doubling", "required": false},
              {"symbol": "near", "type": "choice", "choices": ["unit", "tiny", "wee"], "meaning": "near factor",
               "required": false},
              {"symbol": "far", "type": "choice", "choices": ["unit", "milli"], "meaning": "far factor",
               "required": false},
              {"symbol": "dozen", "type": "choice", "required": false, "meaning": "twelve",
               "choices": ["c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11", "c12"]},
              {"symbol": "baker", "type": "choice", "required": false, "meaning": "thirteen",
               "choices": ["c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11", "c12", "c13"]}],
   "outputs": [{"symbol": "y", "kind": "length", "meaning": "result length (scaled)"}]},
  {"key": "t_rot", "name": "Rotate letters", "primary": "out", "native": true,
   "inputs": [{"symbol": "text", "kind": "number", "type": "text", "meaning": "plain text"},
              {"symbol": "shift", "kind": "number", "type": "integer", "required": false}],
   "outputs": [{"symbol": "out", "kind": "text", "meaning": "rotated text"}]},
  {"key": "t_line", "name": "Line", "primary": "y", "native": true,
   "inputs": [{"symbol": "x", "kind": "length", "meaning": "position"},
              {"symbol": "a", "kind": "number", "meaning": "slope"},
              {"symbol": "b", "kind": "number", "meaning": "offset", "required": false},
              {"symbol": "mode", "type": "choice", "choices": ["plain", "window", "flat", "slow"],
               "meaning": "line mode",
               "required": false}],
   "outputs": [{"symbol": "y", "kind": "length", "meaning": "height"},
               {"symbol": "big", "kind": "text", "meaning": "above ten"}]},
  {"key": "t_gate", "name": "Gate", "primary": "open", "native": true,
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "opening"},
              {"symbol": "level", "type": "choice", "choices": ["1", "5", "12", "30", "1000"]}],
   "outputs": [{"symbol": "open", "kind": "text", "meaning": "gate open"}]},
  {"key": "t_walk", "name": "Walk", "primary": "m", "native": true,
   "inputs": [{"symbol": "n", "kind": "number", "type": "integer", "meaning": "count"}],
   "outputs": [{"symbol": "m", "kind": "number", "meaning": "fifth"}]},
  {"key": "t_vec", "name": "Vector", "primary": "total", "native": true,
   "inputs": [{"symbol": "v", "kind": "length", "type": "vector", "meaning": "weights"}],
   "outputs": [{"symbol": "total", "kind": "length", "meaning": "weighted total"}]},
  {"key": "t_mat", "name": "Matrix", "primary": "total", "native": true,
   "inputs": [{"symbol": "M", "kind": "number", "type": "matrix", "meaning": "grid"}],
   "outputs": [{"symbol": "total", "kind": "number", "meaning": "weighted total"}]},
  {"key": "t_roots", "name": "Roots", "primary": "radius", "native": true,
   "inputs": [{"symbol": "b", "kind": "number", "meaning": "linear coefficient"},
              {"symbol": "c", "kind": "number", "meaning": "constant"}],
   "outputs": [{"symbol": "r1", "kind": "number", "meaning": "first root"},
               {"symbol": "r2", "kind": "number", "meaning": "second root"},
               {"symbol": "radius", "kind": "number", "meaning": "spectral radius"}]},
  {"key": "t_decide", "name": "Decide", "primary": "ok", "native": true,
   "inputs": [{"symbol": "p", "kind": "number", "meaning": "price"},
              {"symbol": "q", "kind": "number", "meaning": "quantity"}],
   "outputs": [{"symbol": "ok", "kind": "text", "meaning": "worth it"},
               {"symbol": "sum", "kind": "number", "meaning": "sum"}]},
  {"key": "t_bool", "name": "Boolean", "primary": "ok", "native": true,
   "inputs": [{"symbol": "rule", "kind": "number", "type": "text"},
              {"symbol": "f2", "kind": "number", "type": "text", "required": false}],
   "outputs": [{"symbol": "ok", "kind": "number", "meaning": "rule holds"}]},
  {"key": "t_net", "name": "Network echo", "primary": "count", "native": true,
   "inputs": [{"symbol": "out", "kind": "number", "type": "text"},
              {"symbol": "edges", "kind": "number", "type": "edges"},
              {"symbol": "coords", "kind": "number", "type": "matrix", "required": false},
              {"symbol": "source", "kind": "number", "required": false},
              {"symbol": "via", "kind": "number", "type": "text", "required": false, "meaning": "via node"},
              {"symbol": "hops", "kind": "number", "required": false, "meaning": "number of hops"}],
   "outputs": [{"symbol": "count", "kind": "number", "meaning": "edge count"},
               {"symbol": "nearest", "kind": "number", "meaning": "nearest facility of each node"}]},
  {"key": "t_plane", "name": "Plane echo", "primary": "v", "native": true,
   "inputs": [{"symbol": "out", "kind": "number", "type": "text"},
              {"symbol": "pts", "kind": "number", "type": "matrix", "required": false},
              {"symbol": "sq", "kind": "number", "type": "matrix", "required": false},
              {"symbol": "w", "kind": "number", "type": "vector", "required": false},
              {"symbol": "u", "kind": "length", "type": "vector", "required": false},
              {"symbol": "b", "kind": "length", "required": false}],
   "outputs": [{"symbol": "v", "kind": "length", "meaning": "shift"},
               {"symbol": "label", "kind": "number", "meaning": "class label"}]},
  {"key": "t_gene", "name": "Genotypes", "primary": "y", "native": true,
   "inputs": [{"symbol": "g1", "kind": "number", "type": "text"},
              {"symbol": "g2", "kind": "number", "type": "text"},
              {"symbol": "g3", "kind": "number", "type": "choice", "choices": ["Aa", "aa"], "required": false}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "dominance score (capitals)"}]},
  {"key": "t_word", "name": "Words", "primary": "y", "native": true,
   "inputs": [{"symbol": "w1", "kind": "number", "type": "text"},
              {"symbol": "w2", "kind": "number", "type": "text", "required": false},
              {"symbol": "w3", "kind": "number", "type": "text", "required": false}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "word weight (letters)"}]}
]
})pack";

// Procedure runs on this thread since it started.
inline thread_local std::uint64_t t_toy_runs = 0;
// The texts t_gene and t_word were run with, in order.
inline thread_local std::vector<std::string> t_toy_texts;

inline ProcedureResult toy_runner(const std::string& id, const CoercedInputs& in) {
  ++t_toy_runs;
  auto text = [&](const char* name) { return in.contains(name) ? in.at(name).as_text() : std::string(); };
  auto integer = [&](const char* name, std::int64_t fallback) {
    return in.contains(name) ? in.at(name).as_integer() : fallback;
  };
  if (id == "t_bool") {
    const std::string rule = text("rule") + "|" + text("f2");
    t_toy_texts.push_back(rule);
    ProcedureOutputs outs;
    outs.emplace_back("ok", Json(rule.find_first_of("0fF") == std::string::npos));
    return ProcedureResult::outputs(std::move(outs), 0.0);
  }
  if (id == "t_gene" || id == "t_word") {
    const bool gene = id == "t_gene";
    const std::string a = text(gene ? "g1" : "w1"), b = text(gene ? "g2" : "w2");
    t_toy_texts.push_back(a + "|" + b);
    auto measure = [&](const std::string& s) {
      if (!gene) return static_cast<double>(unicode::utf8_count(s));
      double capitals = 0;
      for (char c : s) capitals += c >= 'A' && c <= 'Z';
      return capitals;
    };
    ProcedureOutputs outs;
    outs.emplace_back("y", Json(measure(a) + (gene ? 10 : 100) * measure(b)));
    return ProcedureResult::outputs(std::move(outs), 0.0);
  }
  if (id == "t_echo" || id == "t_ratio" || id == "t_net" || id == "t_plane") {
    for (std::int64_t i = 0; i < integer("work", 0); ++i)
      if (!py_work_tick()) return ProcedureResult::error("work limit");
    auto parsed = json_parse(text("out"));
    if (!parsed || !parsed->is_object()) return ProcedureResult::error("out must be a JSON object");
    ProcedureOutputs outs(parsed->pairs().begin(), parsed->pairs().end());
    return ProcedureResult::outputs(std::move(outs), 0.0);
  }
  if (id == "t_pick") {
    double y = in.at("x").as_number();
    const std::string mode = text("mode");
    if (mode == "broken") return ProcedureResult::error("the mode is broken");
    if (mode == "square") y *= 2;
    if (mode == "cube") y *= 3;
    if (in.contains("flag") && in.at("flag").as_boolean()) y *= 2;
    if (text("near") == "tiny") y *= 1.0 + 1e-13;
    if (text("near") == "wee") y *= 1.0 + 2e-11;
    if (text("far") == "milli") y *= 1.001;
    for (const char* name : {"dozen", "baker"})
      if (const std::string c = text(name); !c.empty()) y *= std::stod(c.substr(1));
    ProcedureOutputs outs;
    outs.emplace_back("y", Json(y));
    return ProcedureResult::outputs(std::move(outs), 0.0);
  }
  if (id == "t_rot") {
    const std::int64_t shift = integer("shift", 13);
    std::string out = text("text");
    for (char& c : out) {
      const char base = c >= 'a' && c <= 'z' ? 'a' : c >= 'A' && c <= 'Z' ? 'A' : 0;
      if (!base) continue;
      c = shift == 0 ? static_cast<char>(c - base + 'A') : static_cast<char>(base + (c - base + shift) % 26);
    }
    ProcedureOutputs outs;
    outs.emplace_back("out", Json(out));
    return ProcedureResult::outputs(std::move(outs), 0.0);
  }
  if (id == "t_line") {
    const double x = in.at("x").as_number(), a = in.at("a").as_number();
    const double b = in.contains("b") ? in.at("b").as_number() : 0.0;
    const std::string mode = text("mode");
    if (mode == "window" && (x < 2.5 || x > 3.5)) return ProcedureResult::error("x is outside the window");
    if (mode == "slow" && x > 3.6 && x < 4.6)
      for (int i = 0; i < 1000000; ++i)
        if (!py_work_tick()) return ProcedureResult::error("work limit");
    const double y = mode == "flat" ? a + b : a * x + b;
    ProcedureOutputs outs;
    outs.emplace_back("y", Json(y));
    outs.emplace_back("big", Json(mode == "flat" ? x > 4 : y > 10));
    return ProcedureResult::outputs(std::move(outs), 0.0);
  }
  if (id == "t_gate") {
    ProcedureOutputs outs;
    outs.emplace_back("open", Json(in.at("x").as_number() >= std::stod(text("level"))));
    return ProcedureResult::outputs(std::move(outs), 0.0);
  }
  if (id == "t_walk") {
    const std::int64_t n = in.at("n").as_integer();
    if (n % 5 != 0) return ProcedureResult::error("n must be a multiple of 5");
    ProcedureOutputs outs;
    outs.emplace_back("m", Json(n / 5));
    return ProcedureResult::outputs(std::move(outs), 0.0);
  }
  if (id == "t_vec" || id == "t_mat") {
    std::vector<double> entries;
    if (id == "t_vec") {
      entries = in.at("v").as_vector();
    } else {
      for (const std::vector<double>& row : in.at("M").as_matrix())
        entries.insert(entries.end(), row.begin(), row.end());
    }
    double total = 0.0;
    for (std::size_t k = 0; k < entries.size(); ++k) total += static_cast<double>(k + 1) * entries[k];
    ProcedureOutputs outs;
    outs.emplace_back("total", Json(total));
    return ProcedureResult::outputs(std::move(outs), 0.0);
  }
  if (id == "t_roots") {
    const double b = in.at("b").as_number(), c = in.at("c").as_number();
    const double disc = b * b - 4 * c;
    const double w = std::sqrt(std::fabs(disc)) / 2;
    auto root = [](double re, double im) { return Json::object({{"re", Json(re)}, {"im", Json(im)}}); };
    ProcedureOutputs outs;
    if (disc < 0) {
      outs.emplace_back("r1", root(-b / 2, w));
      outs.emplace_back("r2", root(-b / 2, -w));
    } else {
      outs.emplace_back("r1", root(-b / 2 + w, 0));
      outs.emplace_back("r2", root(-b / 2 - w, 0));
    }
    outs.emplace_back("radius", Json(disc < 0 ? std::sqrt(c) : std::fabs(b) / 2 + w));
    return ProcedureResult::outputs(std::move(outs), 0.0);
  }
  if (id == "t_decide") {
    const double p = in.at("p").as_number(), q = in.at("q").as_number();
    ProcedureOutputs outs;
    outs.emplace_back("ok", Json(p + q > 10));
    outs.emplace_back("sum", Json(p + q));
    return ProcedureResult::outputs(std::move(outs), 0.0);
  }
  return ProcedureResult::not_handled();
}

// What the stub dispatcher hands out, and what it saw of its last call.
inline thread_local std::vector<Figure> t_toy_model_figures;
struct ToyDispatch {
  int calls = 0;
  std::string key;
  std::uint64_t solves = 0;
  std::uint64_t limit = 0;
  bool answer = false;
};
inline thread_local ToyDispatch t_toy_dispatch;

inline std::vector<Figure> toy_dispatcher(FigureContext& context) {
  ++t_toy_dispatch.calls;
  t_toy_dispatch.key = context.key;
  t_toy_dispatch.solves = context.solves;
  t_toy_dispatch.limit = context.limit;
  t_toy_dispatch.answer = context.answer != nullptr;
  return t_toy_model_figures;
}

// The toy model without a figure dispatcher.
inline const Model& toy_model() {
  static const Model model = [] {
    Result<Model> loaded = pack_load(k_toy_pack);
    if (!loaded) ADD_FAILURE() << loaded.error().message;
    Model m = loaded ? std::move(*loaded) : Model{};
    m.procedure_runner = toy_runner;
    return m;
  }();
  return model;
}

// The toy model whose dispatcher gives t_toy_model_figures.
inline const Model& toy_model_dispatching() {
  static const Model model = [] {
    Model m = toy_model();
    m.figure_dispatcher = toy_dispatcher;
    return m;
  }();
  return model;
}

// One toy request solved under a budget of `cap` solves with the clock off, and the plan state that the
// figure builders read (no values when the request has no SOLVED answer). Built in place: the plan
// borrows the inputs.
struct ToyPlan {
  ToyPlan(const std::string& key, std::vector<NamedInput> in, std::uint64_t cap)
      : inputs(std::move(in)), budget(fig_budget_new(toy_model(), key, std::nullopt, cap, std::nullopt, false)) {
    answer = fig_budget_solve(budget, inputs);
    if (answer) plan = fig_plan_state(toy_model(), key, *answer, inputs);
  }
  ToyPlan(const ToyPlan&) = delete;
  ToyPlan& operator=(const ToyPlan&) = delete;

  std::vector<NamedInput> inputs;
  FigBudget budget;
  std::optional<Answer> answer;
  FigPlanState plan;
};

// Named text inputs, as the desktop sends them.
inline std::vector<NamedInput> toy_inputs(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  std::vector<NamedInput> out;
  for (const auto& [name, value] : pairs) out.push_back({name, InputValue::text(value)});
  return out;
}

// The figures of one request to the toy model (fig_entry's reply read back), each checked to render.
inline std::vector<Figure> toy_figures(const std::string& request) {
  const Result<Json> reply = json_parse(fig_entry(toy_model(), request));
  std::vector<Figure> out;
  if (!reply || !reply->is_array()) {
    ADD_FAILURE() << "no reply array for " << request;
    return out;
  }
  for (const Json& f : reply->items()) {
    Figure figure;
    for (auto [field, key] : {std::pair{&figure.slug, "slug"}, {&figure.kind, "kind"}, {&figure.title, "title"},
                              {&figure.svg, "svg"}, {&figure.caption, "caption"}})
      if (const Json* j = f.find(key); j && j->is_string()) *field = j->as_string();
    EXPECT_TRUE(test::fig_renders(figure.svg)) << figure.title;
    out.push_back(std::move(figure));
  }
  return out;
}

// A request's inputs written as one JSON object, read as the solve reads them.
inline std::vector<NamedInput> toy_inputs_json(const std::string& inputs_json) {
  return engine_request_read(*json_parse(R"({"key": "t", "inputs": )" + inputs_json + "}")).inputs;
}

// The first figure of that kind, or nothing.
inline const Figure* toy_figure_of(const std::vector<Figure>& figures, std::string_view kind) {
  for (const Figure& f : figures)
    if (f.kind == kind) return &f;
  return nullptr;
}

// A caption before the sentence that lists the inputs.
inline std::string toy_caption_lead(const std::string& caption) {
  return caption.substr(0, caption.find(" Your inputs:"));
}

// A table row's expectations of a figure: its title (when the row names one), `caption` within the caption's
// lead, the pieces its SVG holds and those neither its SVG nor its caption hold.
inline void toy_expect_figure(const Figure& f, const std::string& request, const char* title, const char* caption,
                              const std::vector<const char*>& shown, const std::vector<const char*>& absent = {}) {
  if (*title) {
    EXPECT_EQ(f.title, title) << request;
  }
  EXPECT_NE(toy_caption_lead(f.caption).find(caption), std::string::npos) << f.caption;
  for (const char* piece : shown) EXPECT_NE(f.svg.find(piece), std::string::npos) << piece << "\n" << request;
  for (const char* piece : absent)
    EXPECT_EQ((f.svg + f.caption).find(piece), std::string::npos) << piece << "\n" << request;
}

}  // namespace telvar::fig_test
