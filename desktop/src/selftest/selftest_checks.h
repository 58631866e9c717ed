// The self-test's checks of a model's catalog: every example question read as the window reads a typed
// question, and every formula and condition laid out as the formula display lays it out, in a GUI context
// of its own that has the fonts but no window.
#pragma once

#include <functional>
#include <string_view>

#include "data/catalog.h"
#include "search/question_reading.h"
#include "selftest/selftest_report.h"

struct ImGuiContext;

namespace telvar::desktop {

using SelftestReader = std::function<Reading(std::string_view question)>;

// Adds the model's example questions to `questions`: each counts, a reading as the capability itself counts
// as read and in the top six, and a reading that lists it among its alternatives as in the top six.
void selftest_ask_questions(std::string_view model, const Catalog& catalog, const SelftestReader& read,
                            SelftestQuestions& questions);

// Adds the model's formulas and conditions to `formulas`. Needs a current GUI context with the fonts.
void selftest_typeset_catalog(std::string_view model, const Catalog& catalog, SelftestFormulas& formulas);

// A GUI context with the program's fonts built on the CPU and one frame begun, current while it lives; the
// context that was current before comes back after it.
class SelftestLayoutPass {
 public:
  SelftestLayoutPass();
  ~SelftestLayoutPass();
  SelftestLayoutPass(const SelftestLayoutPass&) = delete;
  SelftestLayoutPass& operator=(const SelftestLayoutPass&) = delete;

 private:
  ImGuiContext* previous_;
  ImGuiContext* context_;
};

}  // namespace telvar::desktop
