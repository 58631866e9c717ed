// The figures panel of a capability page and the contents of the enlarged-figure window: the figures as
// a grid or one at a time with chips, each shown from its slot's texture and drawn anew at the size it
// is shown. Clicks become actions; the arrangement and the sizes are in page_geometry.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/page_geometry.h"

namespace telvar::desktop {

inline constexpr std::string_view k_figure_not_drawn = "This figure could not be drawn.";

// A title of `kept` + 3 characters or more shows its first `kept` and "…" (32: a chip's usual length).
std::string app_figure_chip_title(std::string_view title, std::size_t kept = 32);

// The chips of one page: each title as above, save that titles whose cuts would read the same keep
// their start and their end ("Moran's I as values at… locations, entry 2"), or show whole when even
// those repeat.
std::vector<std::string> app_figure_chip_titles(const std::vector<std::string_view>& titles, std::size_t kept = 32);

// Where a page without figures is: computing, without an answer yet, or with one, solved or not.
struct FiguresAbsence {
  bool computing = false;
  bool has_answer = false;
  bool solved = false;
};
// The line of a panel without figures.
std::string_view app_figures_empty_line(FiguresAbsence absence);

// "2 of 3" for the second of three (index from 0).
std::string app_figure_position_text(std::size_t index, std::size_t count);

// What asking for a new picture needs: the window's pixels per point, the theme, the answer's compute
// job and the road back from the drawing thread.
struct FigureDrawing {
  float pixels_per_point = 1;
  bool dark = false;
  std::uint64_t job = 0;
  const WorkerSender& tx;
  const RedrawHandle& redraw;
  std::optional<ScrollRequest> scrolled = std::nullopt;  // the page's scroll this frame, for the figures' list
};
// The App's: its window's pixels per point (1 without a GUI context), theme, compute job and workers.
FigureDrawing app_figure_drawing(const App& app);

// Draws the figures panel into `rect`: records "figures", "figure:{}" and "figure_tab:{}" (cut to the
// visible area), whether the figures show one at a time and the figures shown without their picture for
// want of memory; a chip queues Figure, a picture Enlarge.
void app_figures_panel(const Palette& palette, UiRect rect, CapPage& page, const FigureDrawing& drawing,
                       ElementRects& rects, PanelEvents& events);

// The contents of the enlarged-figure window for figure `enlarged` of `views` in a window of `window`
// points: reports "enlarged_figure", "previous_button", "next_button" and "close_button", and sets
// `pending` to Close, NextFigure or PreviousFigure when a button is clicked; a figure shown without its
// picture for want of memory goes into `lost`.
void app_enlarged_figure_window(std::vector<FigureView>& views, std::size_t enlarged, ImVec2 window,
                                const Palette& palette, ElementList& elements, std::optional<Action>& pending,
                                const FigureDrawing& drawing, std::vector<ElementRects::FigureLost>& lost);

}  // namespace telvar::desktop
