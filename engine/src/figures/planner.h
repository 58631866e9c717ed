// The figure planner: one figures request turned into the model's own figures (at most four) followed by
// the engine's own figure kinds (at most four), tried in a fixed order under the request's one budget.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document.h"
#include "plan_state.h"
#include "solve/answer_memo.h"

namespace telvar {

struct Model;

// The model figures kept from the dispatcher and the answer's plan state are made on the way; nothing is
// kept between requests. No SOLVED answer, or an answer without values, gives no figures.
std::vector<Figure> fig_plan(const Model& model, const std::string& key, std::span<const NamedInput> inputs,
                             const std::optional<std::string>& target, std::optional<std::uint64_t> budget,
                             std::optional<double> ms, std::optional<AnswerMemoHit> memo, bool clock);

// --- Steps of the plan, for the builders' tests ---

// What every engine figure builder reads of a SOLVED answer; no values when the answer has none. The
// inputs are borrowed.
FigPlanState fig_plan_state(const Model& model, std::string_view key, const Answer& answer,
                            std::span<const NamedInput> inputs);

// The outputs a figure should show first: the primary number and its close relatives of the same unit, or
// the first entries of a short primary list.
std::vector<FigValueRef> fig_plan_references(std::span<const FigValue> values, std::string_view primary);
// The first short text of the answer that is not an exact or written form.
std::optional<std::string> fig_plan_text_value(std::span<const FigValue> values);
// One line stating the answer, at most 64 characters.
std::string fig_plan_headline(std::span<const FigValue> values, std::string_view primary,
                              std::span<const FigValueRef> references);
// The range of an angle input in degrees by what its data says it measures: a latitude -90..90, a
// longitude -180..180, an azimuth 0..360, a signed angle -360..360; nothing for an input that is no angle.
std::optional<std::pair<double, double>> fig_angle_range(InputAngle angle);
// The capability's inputs as figures read them (an angle bounded as above unless declared otherwise); a
// relation's variables; empty for an unknown key.
std::vector<FigInputInfo> fig_plan_input_infos(const Model& model, std::string_view key);
// The model's figures that are kept: the first four whose drawing holds no non-finite number.
std::vector<Figure> fig_keep_model_figures(std::vector<Figure> figures);

}  // namespace telvar
