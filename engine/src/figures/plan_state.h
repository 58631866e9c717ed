// What the figure planner lends every engine figure builder: the answer's values, the outputs to show
// first, the headline, and the capability's inputs as figures read them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "solve/coerce.h"
#include "solve/pack.h"
#include "solve/request.h"
#include "values.h"

namespace telvar {

// One input declaration of the capability (or one variable of a relation, without a declaration).
struct FigInputInfo {
  std::optional<double> minimum;
  std::optional<double> maximum;
  std::optional<InputSpec> declaration;
  std::string symbol;
  std::string label;
  std::string type = "number";       // the declared type, "number" when left empty
  std::string unit;                  // SI unit of the input's kind; empty for "number" or unknown
  std::vector<std::string> choices;  // "true" and "false" for a boolean input
};

struct FigPlanState {
  std::string primary_name;
  std::vector<FigValue> values;
  std::vector<FigValueRef> references;  // 0 to 4 outputs to show first
  std::string headline;                 // the plot note, cut to its room where it is drawn
  std::vector<FigInputInfo> input_infos;
  std::optional<std::string> text_value;
  std::span<const NamedInput> request_inputs;  // borrowed
};

// The first input info of that symbol; only it counts, even when a later one has the same symbol.
inline const FigInputInfo* fig_find_input_info(std::span<const FigInputInfo> infos, std::string_view symbol) {
  for (const FigInputInfo& info : infos)
    if (info.symbol == symbol) return &info;
  return nullptr;
}
inline const FigInputInfo* fig_find_input_info(const FigPlanState& plan, std::string_view symbol) {
  return fig_find_input_info(plan.input_infos, symbol);
}

// The input read through its declaration, when the plan declares it (of type `type`, unless that is
// empty) and the value reads; nothing otherwise.
inline std::optional<Coerced> fig_read_input(const FigPlanState& plan, const NamedInput& input,
                                             std::string_view type = {}) {
  const FigInputInfo* info = fig_find_input_info(plan, input.name);
  if (!info || !info->declaration || (!type.empty() && info->type != type)) return std::nullopt;
  Result<Coerced, CoerceError> read = coerce_input(*info->declaration, input.value);
  if (!read) return std::nullopt;
  return std::move(*read);
}

}  // namespace telvar
