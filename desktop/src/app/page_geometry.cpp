/*
 * Works out where the cards and figures of a page go, mostly as plain arithmetic on sizes; only
 * the visible area and a card's needed height are read from the current ImGui window.
 * app_page_plan chooses a narrow or wide layout from the width, with an estimated answer height.
 * Once real heights are known, app_page_plan_fitted grows the answer card and app_plan_fit_figures
 * the figures card, each at the cost of what lies below. The plan and the figures panel share
 * app_figure_grid and one least width, so they judge alike whether thumbnails are large enough.
 */
#include "app/page_geometry.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "compute/answer_view.h"
#include "imgui_internal.h"

namespace telvar::desktop {

namespace {

constexpr float k_figure_gap = 12;      // between figure cells
constexpr float k_figure_title = 24;    // the title line above a grid figure
constexpr float k_panel_gap = 14;       // between the page's cards
constexpr float k_narrow_below = 880;   // central width of the narrow layout
// A figure narrower than this would draw its 13-unit legend and label texts on the 520-wide canvas
// below 9 points; raised to 9 there, they would outgrow the places they were laid out for.
constexpr float k_thumbnail_least = 520 * k_figure_least_scale;
constexpr float k_left_share = 0.42f, k_left_least = 360, k_left_most = 600;  // the wide layouts' left column

}  // namespace

// This is the clip rectangle in force at the moment of the call, so the result depends on which
// window or child is being filled.
PageRect app_visible_area() {
  const ImRect r = ImGui::GetCurrentWindow()->ClipRect;
  return {r.Min, r.Max};
}

std::optional<PageRect> app_visible_part(const PageRect& rect, const PageRect& clip) {
  const PageRect cut{ImVec2(std::max(rect.min.x, clip.min.x), std::max(rect.min.y, clip.min.y)),
                     ImVec2(std::min(rect.max.x, clip.max.x), std::min(rect.max.y, clip.max.y))};
  // Rectangles that only touch share no area and give nothing: 0 to 10 against 10 to 20 has width
  // 0. The negated test also turns NaN away.
  if (!(cut.width() > 0 && cut.height() > 0)) return std::nullopt;
  return cut;
}

float app_card_needed_height(float card_top, float bottom_margin) {
  const ImGuiWindow& area = *ImGui::GetCurrentWindow();
  // A glyph's quad reaches up to a point below its line's box, which is all the contents' size counts.
  constexpr float k_glyph_overhang = 1;
  // Cursor end less cursor start is the contents' height whatever the scroll position, as both
  // move with it. An area 40 below the card's top with contents 200.3 high and a margin of 14
  // needs 40 + 200.3 + 1 + 14 = 255.3, so 256.
  return std::ceil(area.Pos.y - card_top + (area.DC.CursorMaxPos.y - area.DC.CursorStartPos.y) + k_glyph_overhang +
                   bottom_margin);
}

// --- Figure grids ---

FigureGrid app_figure_grid(std::size_t n, float W, float H, float aspect) {
  // Tries each column count and keeps the one with the widest figure; on a tie the fewer columns
  // stay. Four figures of aspect 0.5 in 812 by 600 get width 234 in one column, 400 in two and
  // about 263 in three, so two columns win. For n = 0 the loop does not run and the default grid
  // comes back.
  FigureGrid best;
  bool first = true;
  for (std::size_t c = 1; c <= n; ++c) {
    // Rounded up: 5 figures in 2 columns need 3 rows.
    const std::size_t r = (n + c - 1) / c;
    const float by_width = (W - k_figure_gap * static_cast<float>(c - 1)) / static_cast<float>(c);
    const float by_height =
        ((H - k_figure_gap * static_cast<float>(r - 1)) / static_cast<float>(r) - k_figure_title) / aspect;
    const float t = std::min(by_width, by_height);
    // The first candidate is taken even when its width is negative, so a tiny area still gets a
    // valid column and row count; the width is raised to 0 at the end.
    if (first || t > best.width) best = {c, r, t};
    first = false;
  }
  best.width = std::max(best.width, 0.0f);
  return best;
}

// --- Central layout ---

const char* app_layout_name(PageLayout layout) {
  switch (layout) {
    case PageLayout::Narrow: return "narrow";
    case PageLayout::Wide: return "wide";
    case PageLayout::WideTabs: return "wide, figures and explanation as tabs";
  }
  return "wide";
}

// Guesses the height from the texts alone, before anything is drawn. A failed answer with a
// message of 150 bytes counts 3 lines, so 3 * 20 + 110 = 170. A solved one with three values, a
// short first one and a headline gives 2 * 30 + 142 + 26 = 228. No values count as one.
float app_answer_estimate(const AnswerView* answer) {
  constexpr float k_no_answer = 150, k_message_line = 20, k_message_bytes = 70, k_message_base = 110;
  constexpr float k_value_row = 30, k_long_first = 156, k_short_first = 142, k_headline = 26;
  constexpr std::size_t k_long_value_chars = 40;
  if (answer == nullptr) return k_no_answer;
  if (!answer->solved)
    return std::ceil(static_cast<float>(answer->message.size()) / k_message_bytes) * k_message_line + k_message_base;
  const std::size_t v = std::max<std::size_t>(answer->values.size(), 1);
  const bool long_first =
      !answer->values.empty() && unicode::utf8_count(answer->values.front().text) > k_long_value_chars;
  return static_cast<float>(v - 1) * k_value_row + (long_first ? k_long_first : k_short_first) +
         (answer->headline.empty() ? 0 : k_headline);
}

namespace {

PageRect rect(float x0, float y0, float x1, float y1) { return {ImVec2(x0, y0), ImVec2(x1, y1)}; }

// The answer card's height once the inputs card, which shares `room` with it, has its least height:
// the answer gives up room first, down to its own least.
float inputs_first(float answer, float room, const PageArea& a) {
  // With an answer of 300, a room of 400 and leasts of 180 for the inputs and 140 for the answer,
  // the answer gets 220. In a room of 250 both leasts do not fit: the answer keeps 140 and the
  // inputs get less than theirs.
  return std::max(std::min(answer, room - a.inputs_least), std::min(answer, a.answer_least));
}

PagePlan narrow_plan(const PageArea& a, float h) {
  constexpr float k_least = 130, k_share = 0.38f, k_rest = 252, k_floor = 110;
  constexpr float k_tabs_gap = 10, k_tabs_height = 34, k_content_gap = 52;
  PagePlan plan;
  plan.layout = PageLayout::Narrow;
  const float answer =
      std::min(std::clamp(a.estimate, k_least, std::max(k_share * h, k_least)), std::max(h - k_rest, k_floor));
  plan.answer = rect(a.x0, a.top, a.x1, a.top + inputs_first(answer, h - k_content_gap, a));
  plan.tab_row = rect(a.x0, plan.answer.max.y + k_tabs_gap, a.x1, plan.answer.max.y + k_tabs_gap + k_tabs_height);
  const PageRect content = rect(a.x0, plan.answer.max.y + k_content_gap, a.x1, a.bottom);
  // Only the chosen tab's card gets a rectangle; the other two stay empty. Any value other than 1
  // or 2 means the inputs.
  if (a.tab == 1) plan.figures = content;
  else if (a.tab == 2) plan.explanation = content;
  else plan.inputs = content;
  return plan;
}

PagePlan wide_plan(const PageArea& a, float w, float h) {
  constexpr float k_answer_low = 140;
  constexpr float k_no_figures_share = 0.3f, k_no_figures_most = 120;
  constexpr float k_box_share = 0.64f, k_box_least = 220, k_box_rest = 184, k_tall = 600;
  constexpr float k_card_x = 36, k_card_y = 64, k_box_extra = 70;  // a card's margins and header
  constexpr float k_right_tabs = 32, k_right_content = 40;
  PagePlan plan;
  plan.layout = PageLayout::Wide;
  const float L = app_inputs_column_width(w);
  const float answer = inputs_first(std::clamp(a.estimate, k_answer_low, std::max(h / 2, k_answer_low)),
                                    h - k_panel_gap, a);
  plan.answer = rect(a.x0, a.top, a.x0 + L, a.top + answer);
  plan.inputs = rect(a.x0, a.top + answer + k_panel_gap, a.x0 + L, a.bottom);
  const float xr = a.x0 + L + k_panel_gap;
  const float R = a.x1 - xr;
  const std::size_t n = a.figures;
  float F = std::min(k_no_figures_share * h, k_no_figures_most);
  if (n >= 1) {
    // The first figure's proportions stand for all of them when the grid is sized.
    const float q = a.first_figure.y / a.first_figure.x;
    const float C = std::max(k_box_share * h, k_box_least);
    // C is the wanted height of the figures card, B the same held down so that 184 points remain
    // below it. At h = 500 C is 320 and B is 316.
    const float B = std::min(C, std::max(h - k_box_rest, 0.0f));
    auto thumbnails = [&](float H) { return app_figure_grid(n, R - k_card_x, H - k_card_y, q); };
    // On a short page with thumbnails too small even at height B, figures and explanation take
    // turns in the right column instead of sharing it.
    if (h < k_tall && thumbnails(B).width < k_thumbnail_least) {
      plan.layout = PageLayout::WideTabs;
      plan.tab_row = rect(xr, a.top, a.x1, a.top + k_right_tabs);
      const PageRect content = rect(xr, a.top + k_right_content, a.x1, a.bottom);
      if (a.right_tab == 1) plan.explanation = content;
      else plan.figures = content;
      return plan;
    }
    F = h >= k_tall ? C : B;
    const FigureGrid grid = thumbnails(F);
    if (n == 1 || grid.width >= k_thumbnail_least) {
      const float rows = static_cast<float>(grid.rows);
      // Takes off height the grid would leave empty: one figure 500 wide with proportion 0.6 needs
      // 300 + 24 + 70 = 394. Several figures below the least width skip this, since the panel then
      // shows them one at a time and can use the full height.
      F = std::min(F, rows * (grid.width * q + k_figure_title) + k_figure_gap * (rows - 1) + k_box_extra);
    }
  }
  plan.figures = rect(xr, a.top, a.x1, a.top + F);
  plan.explanation = rect(xr, a.top + F + k_panel_gap, a.x1, a.bottom);
  return plan;
}

}  // namespace

// Below 880 the column is the whole width. At 1000 it is 420, and from about 1429 on it stays at
// 600.
float app_inputs_column_width(float width) {
  return width < k_narrow_below ? width : std::clamp(k_left_share * width, k_left_least, k_left_most);
}

PagePlan app_page_plan(const PageArea& area) {
  const float w = area.x1 - area.x0;
  const float h = area.bottom - area.top;
  return w < k_narrow_below ? narrow_plan(area, h) : wide_plan(area, w, h);
}

PagePlan app_page_plan_fitted(const PageArea& area, float answer_needed) {
  PagePlan plan = app_page_plan(area);
  const float planned = plan.answer.height();
  // Half a point of tolerance keeps rounding from moving the cards. The plan only ever grows here;
  // an answer that needs less leaves it as it was.
  if (!(answer_needed > planned + 0.5f)) return plan;
  // What lies between the answer card and the card below it, and the least height that card keeps:
  // the inputs card its header and Compute button, a tab of the narrow layout room to show something.
  constexpr float k_inputs_least = 90, k_tab_least = 150, k_narrow_below_answer = 52;
  const bool narrow = plan.layout == PageLayout::Narrow;
  const float room = area.bottom - area.top - (narrow ? k_narrow_below_answer : k_panel_gap);
  const float below_least = std::max(narrow ? k_tab_least : k_inputs_least, area.inputs_least);
  // In a wide page 500 high with an inputs least of 90, the room is 486. An answer planned at 200
  // that needs 320 may reach 396, so it grows by the full 120.
  const float grow = std::min(answer_needed, room - below_least) - planned;
  if (!(grow > 0)) return plan;
  plan.answer.max.y += grow;
  // Everything under the answer card moves down: the whole column of the narrow layout, the left
  // column (the inputs) of the wide ones.
  for (std::optional<PageRect>* below : {&plan.inputs, &plan.figures, &plan.explanation})
    if (*below && (narrow || below == &plan.inputs)) (*below)->min.y += grow;
  // The tabbed wide layout has a tab row too, but it belongs to the right column and stays in
  // place.
  if (narrow && plan.tab_row) {
    plan.tab_row->min.y += grow;
    plan.tab_row->max.y += grow;
  }
  return plan;
}

void app_plan_fit_figures(PagePlan& plan, float figures_needed) {
  constexpr float k_explanation_least = 150;
  if (plan.layout != PageLayout::Wide || !plan.figures || !plan.explanation) return;
  // Figures 380 high that need 450, above an explanation of 200, grow by 50 and not 70, as the
  // explanation keeps 150. One already below 150 makes this negative, and nothing moves.
  const float grow = std::min(figures_needed - plan.figures->height(), plan.explanation->height() - k_explanation_least);
  if (!(grow > 0.5f)) return;
  plan.figures->max.y += grow;
  plan.explanation->min.y += grow;
}

float app_page_cards_least(float width, float answer_least, float inputs_least) {
  constexpr float k_narrow_between = 52;  // the narrow layout's tab row and its gaps
  return answer_least + (width < k_narrow_below ? k_narrow_between : k_panel_gap) + inputs_least;
}

bool BannerFold::folded(float width_now, float room, float page_least) const {
  // Folds only on a height measured at this same width, as another width can wrap the text
  // differently; before any measurement it stays unfolded. A banner of 80 in a room of 600 leaves
  // 520, so a page that needs 540 folds it.
  return whole > 0 && std::abs(width_now - width) < 0.5f && room - whole < page_least;
}

// `height` has to be that of the unfolded banner, since folded() takes it off the room. The new
// values are stored even when the change is too small to report.
bool BannerFold::note(float width_now, float height) {
  const bool changed = std::abs(height - whole) > 0.5f || std::abs(width_now - width) > 0.5f;
  whole = height;
  width = width_now;
  return changed;
}

// --- Figures panel ---

FigureArrangement app_figure_arrangement(std::size_t n, float W, float H, float aspect) {
  FigureArrangement out;
  // Without figures the grid has no columns, and the divisions below would be by zero.
  if (n == 0) return out;
  const FigureGrid grid = app_figure_grid(n, W, H, aspect);
  out.one_at_a_time = n > 1 && grid.width < k_thumbnail_least;
  out.columns = grid.columns;
  out.rows = grid.rows;
  const float c = static_cast<float>(grid.columns), r = static_cast<float>(grid.rows);
  // The cell is an equal share of the area, so it can be wider than the figure, which the height
  // may limit.
  out.cell_width = (W - k_figure_gap * (c - 1)) / c;
  out.cell_height = (H - k_figure_gap * (r - 1)) / r;
  return out;
}

std::uint32_t app_figure_pixel_width(float points, float pixels_per_point) {
  constexpr double k_least = 64, k_step = 48, k_most = 4096;
  const double wanted = std::max(static_cast<double>(points) * pixels_per_point, k_least);
  if (!std::isfinite(wanted)) return static_cast<std::uint32_t>(k_most);
  // Rounding up to steps of 48 keeps the pixel width the same through small resizes: 500 points at
  // 1.5 pixels each are 750, which becomes 768. The smallest result is 96, as 64 is rounded up
  // too.
  return static_cast<std::uint32_t>(std::min(std::ceil(wanted / k_step) * k_step, k_most));
}

float app_figure_cell_scale(ImVec2 area, ImVec2 size) {
  constexpr float k_least = 0.05f;
  return std::max(std::min(area.x / size.x, area.y / size.y), k_least);
}

float app_figure_shown_scale(ImVec2 area, ImVec2 size, float most) {
  const float fits = std::min(app_figure_cell_scale(area, size), most);
  // The least scale wins over both the height and `most`, so the figure can be taller than its
  // area. The width still limits that raise, so it does not push the figure past the sides.
  return std::max(fits, std::min(k_figure_least_scale, area.x / size.x));
}

namespace {
constexpr float k_enlarged_width_share = 0.86f, k_enlarged_height_share = 0.8f, k_enlarged_header = 90;
}  // namespace

float app_enlarged_picture_room(ImVec2 window) {
  // A window 1000 high leaves 800 - 90 = 710 for the picture.
  return std::max(window.y * k_enlarged_height_share - k_enlarged_header, 1.0f);
}

float app_enlarged_figure_scale(ImVec2 window, ImVec2 size) {
  constexpr float k_least = 0.2f;
  const float width = window.x * k_enlarged_width_share / size.x;
  // In a window of 1000 by 1000 a figure of 520 by 400 could grow 1.65 times by width and 1.78
  // times by height, so it gets 1.65. As in the page's cells, the least scale may then exceed the
  // height but not the width.
  const float fits = std::max(std::min(width, app_enlarged_picture_room(window) / size.y), k_least);
  return std::max(fits, std::min(k_figure_least_scale, width));
}

}  // namespace telvar::desktop
