// A figure context over a real solve of the embedded model, and readers of the SVG a figure writes: the
// numbers of a path's data and the texts between tags.
#pragma once

#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "runner/registration.h"
#include "solve/engine.h"
#include "solve/figure_context.h"

namespace telvar::model::testing_support {

// The request's inputs (texts, as a form sends them), its answer and a context over both. The answer may
// be edited before a builder runs; the context borrows it.
struct SolvedContext {
  std::vector<NamedInput> inputs;
  Answer answer;
  FigureContext ctx;
  SolvedContext(std::string_view key, std::vector<std::pair<std::string, std::string>> stated)
      : inputs(texts(std::move(stated))),
        answer(engine_solve(model_get(), key, inputs, std::nullopt)),
        ctx{&model_get(), std::string(key), inputs, &answer, std::nullopt, 0, 400} {}
  // Inputs of any kind, as a request holds them (a span, so that a braced list of texts stays unambiguous).
  SolvedContext(std::string_view key, std::span<const NamedInput> in)
      : inputs(in.begin(), in.end()),
        answer(engine_solve(model_get(), key, inputs, std::nullopt)),
        ctx{&model_get(), std::string(key), inputs, &answer, std::nullopt, 0, 400} {}
  SolvedContext(const SolvedContext&) = delete;
  SolvedContext& operator=(const SolvedContext&) = delete;

  bool solved() const { return answer.outcome == Outcome::Solved; }

  // Replaces the first SI value of that name (the stated number a builder reads).
  void set_si(std::string_view name, double value) {
    for (SiValue& v : answer.si)
      if (v.name == name) {
        v.value = value;
        return;
      }
  }

  // Replaces the first output of that name.
  void set_value(std::string_view name, Json value) {
    for (AnswerValue& v : answer.values)
      if (v.name == name) {
        v.value = std::move(value);
        return;
      }
  }

  static std::vector<NamedInput> texts(std::vector<std::pair<std::string, std::string>> stated) {
    std::vector<NamedInput> out;
    for (auto& [name, value] : stated) out.push_back({std::move(name), InputValue::text(std::move(value))});
    return out;
  }
};

// The numbers of the d attribute of each element that starts with `head` (e.g. `<path class="kop-c" d="`).
inline std::vector<std::vector<double>> svg_path_numbers(std::string_view svg, std::string_view head) {
  std::vector<std::vector<double>> paths;
  for (std::size_t at = svg.find(head); at != std::string_view::npos; at = svg.find(head, at + 1)) {
    const std::size_t d = svg.find("d=\"", at);
    const std::size_t end = svg.find('"', d + 3);
    std::vector<double> numbers;
    std::string data(svg.substr(d + 3, end - d - 3));
    for (char& c : data)
      if (c == 'M' || c == 'L' || c == 'Z' || c == ',') c = ' ';
    const char* p = data.c_str();
    char* next = nullptr;
    for (double v = std::strtod(p, &next); next != p; v = std::strtod(p, &next)) {
      numbers.push_back(v);
      p = next;
    }
    paths.push_back(std::move(numbers));
  }
  return paths;
}

// Whether some text element holds exactly this text, a hyphen that the figure writes as a minus sign
// ("-70°" drawn "\u221270°") read as the sign.
inline bool svg_has_text(std::string_view svg, std::string_view text) {
  const auto hyphens = [](std::string_view written) {
    std::string read(written);
    for (std::size_t at = read.find("\u2212"); at != std::string::npos; at = read.find("\u2212", at + 1))
      read.replace(at, 3, "-");
    return read;
  };
  return hyphens(svg).find(">" + hyphens(text) + "</text>") != std::string::npos;
}

// The number in attribute `attr` of each element that starts with `head` (e.g. `<circle class="kop-b3"`).
inline std::vector<double> svg_attr_numbers(std::string_view svg, std::string_view head, std::string_view attr) {
  std::vector<double> numbers;
  const std::string key = " " + std::string(attr) + "=\"";
  for (std::size_t at = svg.find(head); at != std::string_view::npos; at = svg.find(head, at + 1)) {
    const std::size_t v = svg.find(key, at);
    if (v == std::string_view::npos || v > svg.find('>', at)) continue;
    numbers.push_back(std::strtod(std::string(svg.substr(v + key.size(), 24)).c_str(), nullptr));
  }
  return numbers;
}

// The catalog's example of a capability as request inputs: each value with its unit, when it has one.
inline std::vector<NamedInput> worked_example(const Json& catalog, std::string_view key) {
  std::vector<NamedInput> inputs;
  const Json* caps = catalog.find("caps");
  const Json* cap = caps ? caps->find(key) : nullptr;
  const Json* example = cap ? cap->find("example") : nullptr;
  if (!example || !example->is_object()) return inputs;
  for (const auto& [name, entry] : example->pairs()) {
    if (!entry.is_array() || entry.size() != 2 || !entry.items()[0].is_string()) continue;
    std::string text = entry.items()[0].as_string();
    if (entry.items()[1].is_string() && !entry.items()[1].as_string().empty())
      text += " " + entry.items()[1].as_string();
    inputs.push_back({name, InputValue::text(std::move(text))});
  }
  return inputs;
}

}  // namespace telvar::model::testing_support
