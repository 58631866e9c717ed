// The sizes of a capability page's areas: the answer's height estimate, the narrow, wide and tabbed
// arrangements of the four panels, and the grid of figure thumbnails that both the page and the
// figures panel fit into an area. Plain arithmetic on points, so that it can be checked on its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imgui.h"

namespace telvar::desktop {

struct AnswerView;

// A rectangle of the page in screen points.
struct PageRect {
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
};

// Named rectangles of a frame's elements, for the frame's record.
using ElementList = std::vector<std::pair<std::string, PageRect>>;

// A card's scrolling area across frames: the offset to take in this frame, when one was asked for,
// the offset it has once drawn, and the height of the card that would show the whole of it.
struct ScrollKeep {
  std::optional<float> to;
  float offset = 0;
  float needed = 0;
};

// Inside a card's scrolling area, once its contents are drawn: the height from `card_top` to the end of
// the contents, scrolled-out parts included, plus the card's bottom margin.
float app_card_needed_height(float card_top, float bottom_margin);

// The visible area of the current drawing area.
PageRect app_visible_area();

// The least rectangle holding both.
inline PageRect app_rect_union(const PageRect& a, const PageRect& b) {
  return {ImVec2(std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)),
          ImVec2(std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y))};
}

// The part of `rect` inside `clip`, when it has a positive width and height.
std::optional<PageRect> app_visible_part(const PageRect& rect, const PageRect& clip);

// --- Figure grids ---

// The widest figure that n figures of height/width `aspect` reach in a W x H area, 12 points apart in
// c columns and ceil(n / c) rows with a 24-point title above each, and the column count that gives it;
// a count wins only with a strictly wider figure. The width is never below 0.
struct FigureGrid {
  std::size_t columns = 1;
  std::size_t rows = 1;
  float width = 0;
};
FigureGrid app_figure_grid(std::size_t n, float W, float H, float aspect);

// --- Central layout ---

enum class PageLayout { Narrow, Wide, WideTabs };
// "narrow", "wide", "wide, figures and explanation as tabs"
const char* app_layout_name(PageLayout layout);

// The answer panel's height estimate in points: 150 before the first answer, one 20-point line per 70
// bytes of an unsolved answer's message, and for a solved one its values, its first value's length
// and its headline.
float app_answer_estimate(const AnswerView* answer);

// What the page knows when it lays its panels out.
struct PageArea {
  float x0 = 0, x1 = 0, top = 0, bottom = 0;
  float estimate = 150;
  std::size_t figures = 0;
  ImVec2 first_figure{520, 340};  // nominal size of the first figure
  std::uint8_t tab = 0;           // narrow layout: 0 inputs, 1 figures, 2 explanation
  std::uint8_t right_tab = 0;     // tabbed right column: 0 figures, 1 explanation
  // The inputs card's least height (its header and its first rows whole): the answer card gives up
  // room before the inputs do, down to its own least height, and scrolls.
  float inputs_least = 0;
  // The answer card's least height: its heading and the first line of its body (the first value) whole.
  // The page measures it at its fonts; 92 points is what a solved answer takes there.
  float answer_least = 92;
};

// Where the panels go; a panel that this frame does not show has no rectangle.
struct PagePlan {
  PageLayout layout = PageLayout::Narrow;
  PageRect answer;
  std::optional<PageRect> inputs, figures, explanation;
  std::optional<PageRect> tab_row;  // the chip row of the narrow layout or of the tabbed right column
};
PagePlan app_page_plan(const PageArea& area);

// The width of the column that holds the answer and the inputs in a page `width` points wide.
float app_inputs_column_width(float width);

// The plan with the answer card grown to the height its contents took when last drawn (`answer_needed`;
// 0 when unknown), so that its last line shows whole: the card below it gives up room and scrolls,
// down to a least height of its own (the inputs' least, and at least 90 points for the inputs of the
// wide layouts and 150 for the tab of the narrow one). A card that its planned height already holds
// keeps that height.
PagePlan app_page_plan_fitted(const PageArea& area, float answer_needed);
// The figures box of the wide layout grown toward the height its figure took when last drawn
// (`figures_needed`, 0 when unknown), from the explanation card under it down to 150 points of its own.
void app_plan_fit_figures(PagePlan& plan, float figures_needed);

// The least height of a capability page's cards under its header: the answer's least, the gap or tab
// row between, and the inputs' least.
float app_page_cards_least(float width, float answer_least, float inputs_least);

// A banner above a page's cards (a reading, or a question not read) folds to fewer lines when, drawn
// whole, it would leave the cards less than their least height. It remembers the height it took when
// last drawn whole and the width it had then.
struct BannerFold {
  float whole = 0;  // 0 until drawn whole
  float width = 0;
  bool folded(float width_now, float room, float page_least) const;
  // Notes the height of a whole drawing; true when it differs from the one noted.
  bool note(float width_now, float height);
};

// --- Figures panel ---

// How n figures fill the area under the panel's header: a grid of equal cells, or one at a time with
// chips when the widest grid figure is below 360 points, where its texts would fall below 9 points
// (never for a single figure).
struct FigureArrangement {
  bool one_at_a_time = false;
  std::size_t columns = 1, rows = 1;
  float cell_width = 0, cell_height = 0;  // of the grid
};
FigureArrangement app_figure_arrangement(std::size_t n, float W, float H, float aspect);

// The pixel width to draw a picture shown `points` wide: at least 64, up to the next multiple of 48,
// at most 4096.
std::uint32_t app_figure_pixel_width(float points, float pixels_per_point);

// The picture's scale in a cell's picture area (at least 0.05), for a figure of nominal size `size`.
float app_figure_cell_scale(ImVec2 area, ImVec2 size);

// The scale that keeps a figure's 13-unit legend and label texts at 9 points.
inline constexpr float k_figure_least_scale = 9.0f / 13;
// The picture's scale as the panel draws it: as large as the area holds up to `most`, and never below
// the least scale while the area is that wide, the picture then running past the area's bottom (the
// panel scrolls to it).
float app_figure_shown_scale(ImVec2 area, ImVec2 size, float most);
// The enlarged window's picture: as large as the window holds (at least 0.2), and like the panel never
// below the least scale while the window is that wide, the picture then scrolling in a view of the
// room's height.
float app_enlarged_figure_scale(ImVec2 window, ImVec2 size);
float app_enlarged_picture_room(ImVec2 window);

}  // namespace telvar::desktop
