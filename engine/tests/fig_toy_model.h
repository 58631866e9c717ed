// A toy model for the figure planner's tests: a small pack, a procedure runner written here and a stub
// figure dispatcher. Its capabilities fire the figure kinds that the real model rarely does; later figure
// tests add what their kinds need.
//
//   t_echo   outputs the members of the JSON object written in its text input "out", after "work" ticks of
//            the work meter (length outputs r, s, t; a ratio q; undeclared names have no unit)
//   t_ratio  the same with outputs of the unit "1"
//   t_pick   y = x times the factors of its choice and boolean inputs; the choice "broken" is refused
//   t_rot    the letters of "text" moved "shift" places along the alphabet (default 13); shift 0 gives the
//            text in capitals
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "figures/document.h"
#include "runtime/meter.h"
#include "solve/coerced.h"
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
               {"symbol": "q", "kind": "ratio", "meaning": "quotient"}]},
  {"key": "t_ratio", "name": "Ratio echo", "primary": "r", "native": true,
   "inputs": [{"symbol": "out", "kind": "number", "type": "text"}],
   "outputs": [{"symbol": "r", "kind": "ratio"}, {"symbol": "s", "kind": "ratio"}, {"symbol": "t", "kind": "ratio"}]},
  {"key": "t_pick", "name": "Pick", "primary": "y", "native": true,
   "inputs": [{"symbol": "x", "kind": "length", "meaning": "base length"},
              {"symbol": "mode", "type": "choice", "choices": ["linear", "square", "cube", "broken"],
               "meaning": "Growth mode (how y grows)", "required": false},
              {"symbol": "flag", "type": "boolean", "meaning": "doubling", "required": false},
              {"symbol": "near", "type": "choice", "choices": ["unit", "tiny"], "meaning": "near factor",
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
   "outputs": [{"symbol": "out", "kind": "text", "meaning": "rotated text"}]}
]
})pack";

// Procedure runs on this thread since it started.
inline thread_local std::uint64_t t_toy_runs = 0;

inline ProcedureResult toy_runner(const std::string& id, const CoercedInputs& in) {
  ++t_toy_runs;
  auto text = [&](const char* name) { return in.contains(name) ? in.at(name).as_text() : std::string(); };
  auto integer = [&](const char* name, std::int64_t fallback) {
    return in.contains(name) ? in.at(name).as_integer() : fallback;
  };
  if (id == "t_echo" || id == "t_ratio") {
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

}  // namespace telvar::fig_test
