/*
 * Turns a capability page into the text of its explanation card and draws that card. The purpose
 * and conditions are first converted for reading and stored on the page; each frame then gathers
 * them with the answer's explanation into a temporary content value, and the panel draws whichever
 * sections that value fills. The stored conditions are matched to the catalog's by index, so the
 * conversion has to run before the first draw and again if the page's capability data changes.
 */
#include "app/explanation_panel.h"

#include <algorithm>
#include <cassert>

#include "app/line_breaks.h"
#include "data/catalog.h"
#include "data/reader_math.h"
#include "imgui_internal.h"
#include "theme/fonts.h"
#include "typeset/formula_view.h"
#include "typeset/validate.h"

namespace telvar::desktop {

ExplanationContent app_explanation_content(const CapPage& page) {
  ExplanationContent content;
  // Set before the capability data is looked at, so a page without that data still shows what its
  // solved answer means.
  if (page.answer && page.answer->outcome == Outcome::Solved && page.answer->explanation)
    content.meaning = page.answer->explanation;
  const CapData* cap = page.cap_data;
  if (cap == nullptr) return content;
  content.formula = !cap->eq.empty() || cap->math.has_value();
  assert(page.conditions_read.size() == cap->conditions.size() && "the page's texts are read where it opens");
  content.purpose = page.purpose_read;
  content.conditions.reserve(cap->conditions.size());
  for (std::size_t i = 0; i < cap->conditions.size(); ++i) {
    // `cond_math` may be shorter than `conditions` or hold empty entries; such a condition has no
    // math and falls back to its text.
    const Json* math = i < cap->cond_math.size() && cap->cond_math[i] ? &*cap->cond_math[i] : nullptr;
    // A result from the validator means the tree was rejected. The pointers kept here lead into
    // the page's capability data, so the content must not outlive it.
    if (math != nullptr && math_validate_tree(*math)) math = nullptr;
    content.conditions.push_back({&cap->conditions[i], math, page.conditions_read[i]});
  }
  return content;
}

void app_read_page_texts(CapPage& page) {
  const CapData* cap = page.cap_data;
  // Cleared before the null check, so a second call neither appends duplicates nor leaves another
  // capability's texts behind.
  page.purpose_read.clear();
  page.conditions_read.clear();
  if (cap == nullptr) return;
  const std::vector<std::string> names = data_page_names(page.spec, cap);
  page.purpose_read = reader_math(cap->purpose, names);
  for (const Json& condition : cap->conditions) page.conditions_read.push_back(reader_math(condition_text(condition), names));
}

namespace {

void space(float points) { ImGui::Dummy(ImVec2(0, points)); }

void text_in(FontFamily family, float size, Colour colour, const std::string& text, bool wrapped) {
  FontScope font(family, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  if (wrapped) app_wrapped_text(text);
  else ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

}  // namespace

void app_explanation_panel(App& app, const Palette& palette, UiRect rect, const CapPage& page) {
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 clip_min = draw.GetClipRectMin(), clip_max = draw.GetClipRectMax();
  app_record_rect(app.rects, "explanation", rect, {clip_min.x, clip_min.y, clip_max.x, clip_max.y});
  const ImVec2 min(rect.left, rect.top), max(rect.right, rect.bottom);
  draw.AddRectFilled(min, max, palette[PaletteColour::card], 14);
  draw.AddRect(min, max, palette[PaletteColour::border], 14, 0, 1);

  ImGui::SetCursorScreenPos(ImVec2(min.x + 18, min.y + 14));
  // The padding is taken off both sides, 2 × 18 across and 2 × 14 down. A rect 30 points wide
  // would give -6, and ImGui reads zero or negative child sizes as relative to the space left,
  // hence the floor of 1.
  const ImVec2 area(std::max(max.x - min.x - 36, 1.0f), std::max(max.y - min.y - 28, 1.0f));
  const std::optional<float> offset = app_scroll_area(app, "explanation");
  // With no vertical item spacing, the gaps between sections are just the heights passed to
  // `space`.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  ImGui::BeginChild("details", area, false, ImGuiWindowFlags_NoBackground);
  // Applies to the current window, so it has to come after BeginChild.
  if (offset) ImGui::SetScrollY(*offset);
  ImGuiWindow* details = ImGui::GetCurrentWindow();
  details->WorkRect.Max.x -= 6;  // the contents are 6 points narrower than the area
  details->ContentRegionRect.Max.x -= 6;

  const ExplanationContent content = app_explanation_content(page);
  const Colour text = palette[PaletteColour::text];
  if (content.meaning) {
    text_in(FontFamily::Bold, 15, text, "What this means", false);
    space(2);
    text_in(FontFamily::Proportional, 14.5f, text, *content.meaning, true);
    space(12);
  }
  if (content.formula) {
    text_in(FontFamily::Bold, 15, text, "Formula", false);
    space(2);
    // `cap_data` can be dereferenced here because `formula` is only set when it is not null.
    app_inset_frame({palette[PaletteColour::raised], std::nullopt, 10, ImVec2(14, 10)},
                    [&] { math_formula_view(*page.cap_data, palette); });
    space(8);
  }
  if (!content.purpose.empty()) {
    const TextStyleSpec body = text_style(TextStyle::Body);
    text_in(body.family, body.size, palette[PaletteColour::muted], content.purpose, true);
    space(8);
  }
  if (!content.conditions.empty()) {
    app_section_heading(palette[PaletteColour::faint], "Holds when");
    for (const ExplanationContent::Condition& condition : content.conditions)
      math_condition_line(Json(condition.shown), condition.math, text, palette[PaletteColour::accent]);
  }
  // Read before EndChild, while the child is still the current window; afterwards this would give
  // the outer window's scroll.
  app_remember_scroll(app, "explanation", ImGui::GetScrollY());
  ImGui::EndChild();
  ImGui::PopStyleVar();
}

}  // namespace telvar::desktop
