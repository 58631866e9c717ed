/*
 * Runs two checks over one catalog at a time and adds the findings to a tally that the caller
 * owns, so the same tally can pass through many models. The question check hands each example
 * question to the caller's reader and looks in the reading for the capability the question came
 * from. The formula check lays out the math of formulas and conditions and keeps one line for each
 * failure. It needs a GUI context with fonts, which the layout pass at the end sets up and takes
 * down.
 */
#include "selftest/selftest_checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "imgui.h"
#include "theme/fonts.h"
#include "typeset/validate.h"

namespace telvar::desktop {

namespace {

// The sizes at which the capability page shows a formula and a condition.
constexpr float k_formula_size = 21.0f;
constexpr float k_condition_size = 15.5f;

// The catalog's capabilities in key order, so that the failure lines, cut to their first ones, are the
// same on every run.
std::vector<const std::pair<const std::string, CapData>*> caps_in_key_order(const Catalog& catalog) {
  // The pointers refer to the catalog's own entries, so the list is good only while the catalog
  // lives unchanged.
  std::vector<const std::pair<const std::string, CapData>*> caps;
  caps.reserve(catalog.caps.size());
  for (const auto& entry : catalog.caps) caps.push_back(&entry);
  std::sort(caps.begin(), caps.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return caps;
}

bool names(const SearchHit& hit, std::string_view model, std::string_view key) {
  return hit.model_id == model && hit.key == key;
}

}  // namespace

void selftest_ask_questions(std::string_view model, const Catalog& catalog, const SelftestReader& read,
                            SelftestQuestions& questions) {
  for (const auto& [key, cap] : catalog.caps) {
    if (cap.question.empty()) continue;
    ++questions.example_questions;
    const Reading reading = read(cap.question);
    const ReadAs* read_as = std::get_if<ReadAs>(&reading);
    // A reading of another kind has already been counted as an example question, so it lowers both
    // shares in the report.
    if (read_as == nullptr) continue;
    if (names(read_as->hit, model, key)) {
      ++questions.read_as_own_capability;
      // Raised together with the count above, so own_in_top6 is never the smaller one: 6 questions
      // read as their own and 2 more found among the alternatives give 6 and 8.
      ++questions.own_in_top6;
    } else if (std::any_of(read_as->alternatives.begin(), read_as->alternatives.end(),
                           [&](const SearchHit& hit) { return names(hit, model, key); })) {
      ++questions.own_in_top6;
    }
  }
}

void selftest_typeset_catalog(std::string_view model, const Catalog& catalog, SelftestFormulas& formulas) {
  for (const auto* entry : caps_in_key_order(catalog)) {
    const auto& [key, cap] = *entry;
    // A capability with an eq but no math counts here and is never typeset, which is how the
    // report comes to its shown_as_text number.
    if (!cap.eq.empty() || cap.math) ++formulas.formulas;
    if (cap.math) {
      const MathCheck check = math_check_formula(*cap.math, k_formula_size);
      if (check.failure)
        formulas.failures.push_back(fmt::format("{}/{}: {}", model, key, *check.failure));
      else
        ++formulas.typeset;
    }
    // Counts conditions with and without math, so it can exceed the typeset and failed conditions
    // together.
    formulas.conditions += cap.conditions.size();
    for (const std::optional<Json>& math : cap.cond_math) {
      if (!math) continue;
      const MathCheck check = math_check_formula(*math, k_condition_size);
      if (check.failure)
        formulas.failures.push_back(fmt::format("{}/{} (condition): {}", model, key, *check.failure));
      else
        ++formulas.conditions_with_typeset_math;
    }
  }
}

// The previous context is read first, by the order of the members: CreateContext makes the new
// context current when there was none, and reading afterwards would then save the wrong one.
SelftestLayoutPass::SelftestLayoutPass() : previous_(ImGui::GetCurrentContext()), context_(ImGui::CreateContext()) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // A null name keeps ImGui from reading or writing a settings file.
  io.IniFilename = nullptr;
  // No window backend fills in the size and the time step here, and NewFrame expects a display
  // size that is not negative.
  io.DisplaySize = ImVec2(1000, 700);
  io.DeltaTime = 1.0f / 60;
  app_install_fonts(*context_);  // builds the glyph atlas on the CPU: no renderer is needed
  ImGui::NewFrame();
}

SelftestLayoutPass::~SelftestLayoutPass() {
  // Acts on the current context, so this pass must still be the current one when it ends.
  ImGui::EndFrame();
  ImGui::DestroyContext(context_);
  ImGui::SetCurrentContext(previous_);
}

}  // namespace telvar::desktop
