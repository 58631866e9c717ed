/*
 * Answers a figures request given as JSON text. The text is parsed once, the optional fields are
 * read from it one by one, a remembered answer is looked up, and all of it goes to the planner,
 * whose figures are then written out as JSON. A malformed budget, time or clock field counts as
 * absent and does not reject the request.
 */
#include "entry.h"

#include <charconv>
#include <cmath>
#include <new>
#include <vector>

#include "base/json.h"
#include "base/num.h"
#include "planner.h"
#include "solve/answer_memo.h"
#include "solve/engine.h"

namespace telvar {

namespace {

constexpr std::size_t k_request_inputs_max = 64;

// Moves the strings out, so the figure is spent afterwards; its `parts` do not enter the reply.
Json figure_json(Figure& figure) {
  return Json::object({{"slug", Json(std::move(figure.slug))},
                       {"kind", Json(std::move(figure.kind))},
                       {"title", Json(std::move(figure.title))},
                       {"svg", Json(std::move(figure.svg))},
                       {"caption", Json(std::move(figure.caption))}});
}

}  // namespace

std::optional<std::uint64_t> fig_request_budget(const Json& request) {
  const Json* budget = request.find("budget");
  if (!budget || !budget->is_number()) return std::nullopt;
  const std::string& text = budget->number_text();
  // Judged by the written form, not the value: "1e3", "2.0" and "-5" are all refused.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  std::uint64_t n = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  // Digits alone can still overflow: 18446744073709551616 is one too large and counts as no
  // budget.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return n;
}

std::optional<double> fig_request_ms(const Json& request) {
  const Json* ms = request.find("ms");
  if (!ms || !ms->is_number()) return std::nullopt;
  const std::optional<double> x = coerce_parse_float(ms->number_text());
  if (!x || !std::isfinite(*x) || !(*x > 0.0)) return std::nullopt;
  return x;
}

bool fig_request_clock(const Json& request) {
  const Json* clock = request.find("clock");
  // Only a literal false switches it off; 0 or the string "false" leaves it on.
  return clock && clock->is_bool() ? clock->as_bool() : true;
}

std::vector<Figure> fig_entry_figures(const Model& model, std::string_view request_text) {
  Result<Json> parsed = json_parse(request_text);
  if (!parsed) return {};
  const Json& request = *parsed;
  SolveRequest read = engine_request_read(request, k_request_inputs_max);
  const std::optional<std::uint64_t> budget = fig_request_budget(request);
  const std::optional<double> ms = fig_request_ms(request);
  std::optional<AnswerMemoHit> memo = engine_answer_memo_lookup(engine_request_memo_key(request));

  // An allocation the system refuses (an address-space limit) leaves the answer without figures; the
  // program goes on.
  try {
    return fig_plan(model, read.key, read.inputs, read.target, budget, ms, std::move(memo), fig_request_clock(request));
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::string fig_entry(const Model& model, std::string_view request_text) {
  // Wider than the try inside fig_entry_figures: it also covers parsing the request and building
  // the reply, where the SVG texts are written out again.
  try {
    std::vector<Figure> figures = fig_entry_figures(model, request_text);
    Json reply = Json::array();
    for (Figure& figure : figures) reply.push_back(figure_json(figure));
    return json_write(reply);
  } catch (const std::bad_alloc&) {
    return "[]";
  }
}

}  // namespace telvar
