// The explanation panel of a capability page: what a solved answer means, the capability's formula, its
// purpose and the conditions under which it holds, in a card that scrolls as the region "explanation".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/json.h"
#include "theme/palette.h"

namespace telvar::desktop {

// What the panel shows for a page, in order; none of it is kept between frames.
struct ExplanationContent {
  struct Condition {
    const Json* text = nullptr;
    const Json* math = nullptr;  // validated; none when the condition is shown as text
    std::string shown;           // the text as the reader reads it, for a condition without math
  };
  std::optional<std::string> meaning;  // the filled explanation of a solved answer
  bool formula = false;                // the "Formula" section
  std::string purpose;
  std::vector<Condition> conditions;
};
ExplanationContent app_explanation_content(const CapPage& page);
// Works out the page's purpose and conditions as a reader reads them, once, when the page opens; the
// panel then draws them every frame without reading them again.
void app_read_page_texts(CapPage& page);

// Draws the panel into `rect` of the current window.
void app_explanation_panel(App& app, const Palette& palette, UiRect rect, const CapPage& page);

}  // namespace telvar::desktop
