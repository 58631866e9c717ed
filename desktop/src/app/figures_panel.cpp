// --- Index ---
// Texts              app_figure_chip_title, app_figures_empty_line, app_figure_position_text
// Figures panel      app_figure_drawing, app_figures_panel
// Enlarged figure    app_enlarged_figure_window
#include "app/figures_panel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <functional>

#include "app/line_breaks.h"
#include "base/unicode.h"
#include "theme/fonts.h"

namespace telvar::desktop {

// --- Texts ---

std::string app_figure_chip_title(std::string_view title, std::size_t kept) {
  // A title up to two characters over the length is shown whole: cutting it would save next to nothing.
  if (unicode::utf8_count(title) < kept + 3) return std::string(title);
  // At the end of a word, as every cut text; a first word too long is cut inside it.
  return app_cut_to_characters(title, kept + 1);
}

namespace {

// The title's start and end around "…", within the chip's `k_kept` characters: the end from a word on.
std::string chip_start_and_end(std::string_view title, std::size_t k_kept) {
  const std::size_t k_end_most = k_kept * 9 / 16;  // 18 of a chip's usual 32
  const std::size_t count = unicode::utf8_count(title);
  std::size_t end_from = count - std::min(count, k_end_most);
  // The end starts after a blank when there is one in its reach.
  const std::size_t reach = unicode::utf8_offset(title, end_from);
  if (const std::size_t blank = title.find(' ', reach); blank != std::string_view::npos && blank + 1 < title.size())
    end_from = unicode::utf8_count(title.substr(0, blank + 1));
  const std::string_view end = title.substr(unicode::utf8_offset(title, end_from));
  const std::size_t start_count = k_kept - std::min(k_kept, unicode::utf8_count(end) + 1);
  std::string_view start = title.substr(0, unicode::utf8_offset(title, start_count));
  if (const std::size_t blank = start.rfind(' '); blank != std::string_view::npos && blank > 0) start = start.substr(0, blank);
  return std::string(start) + "\xE2\x80\xA6 " + std::string(end);
}

}  // namespace

std::vector<std::string> app_figure_chip_titles(const std::vector<std::string_view>& titles, std::size_t kept) {
  return app_cut_apart(
      titles, [kept](std::string_view t) { return app_figure_chip_title(t, kept); },
      [kept](std::string_view t) { return unicode::utf8_count(t) <= kept + 1; },
      [kept](std::string_view t) { return chip_start_and_end(t, kept); });
}

std::string_view app_figures_empty_line(FiguresAbsence absence) {
  if (absence.computing) return "Drawing the figures";
  if (!absence.has_answer) return "The figures appear with the answer.";
  if (absence.solved) return "No figure is drawn for these inputs.";
  return "No figure: these inputs were not computed.";
}

std::string app_figure_position_text(std::size_t index, std::size_t count) {
  return fmt::format("{} of {}", index + 1, count);
}

// --- Figures panel ---

FigureDrawing app_figure_drawing(const App& app) {
  const float ppp = app.context != nullptr ? app_pixels_per_point(*app.context) : 1.0f;
  return FigureDrawing{ppp, app.dark, app.compute_job, app.worker_tx, app.redraw, app.page_scrolled};
}

namespace {

constexpr float k_card_x = 18, k_card_y = 14, k_card_rounding = 14;
constexpr float k_header_height = 26;
constexpr float k_gap = 12;          // between grid cells
constexpr float k_chip_gap = 6;      // between chips, across and down
constexpr std::size_t k_chip_characters = 32;  // a chip's usual length, longer where its row has room
constexpr float k_below_chips = 10;  // from the last row of chips to the figure
constexpr float k_cell_title = 24, k_least_area = 40;
constexpr float k_least_figure_text = 9;  // points: the least size of any text in a figure

ImVec2 text_size(const FontAt& at, std::string_view text) {
  return at.font->CalcTextSizeA(at.size, FLT_MAX, 0, text.data(), text.data() + text.size());
}

void paint(ImVec2 at, FontFamily family, float size, Colour colour, std::string_view text) {
  const FontAt font = ui_font(family, size);
  ImGui::GetWindowDrawList()->AddText(font.font, font.size, at, colour, text.data(), text.data() + text.size());
}

ImVec2 nominal_size(const FigureView& view) { return ImVec2(view.size[0], view.size[1]); }

// The place of a figure shown without its picture (from `min`, `picture` large): that it could not be
// drawn and, under it, why. A figure whose memory the system refused is noted in `lost` with the part
// of it that shows: a picture of the window that holds it lacks what was asked for.
void not_drawn_place(const Palette& p, ImVec2 min, ImVec2 picture, const std::optional<FigureNotDrawn>& why,
                     std::size_t number, std::vector<ElementRects::FigureLost>& lost) {
  const FontAt head = ui_font(FontFamily::Proportional, 13), small = ui_font(FontFamily::Proportional, 12);
  const ImVec2 line = text_size(head, k_figure_not_drawn);
  std::string reason = why ? why->reason + "." : std::string();
  if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z') reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
  constexpr float k_reason_gap = 4, k_reason_margin = 24;
  const float wrap = std::max(picture.x - k_reason_margin, 40.0f);
  const ImVec2 below = reason.empty() ? ImVec2(0, 0)
                                      : small.font->CalcTextSizeA(small.size, FLT_MAX, wrap, reason.data(),
                                                                  reason.data() + reason.size());
  const float top = min.y + (picture.y - line.y - (reason.empty() ? 0 : below.y + k_reason_gap)) / 2;
  paint(ImVec2(min.x + (picture.x - line.x) / 2, top), FontFamily::Proportional, 13, p[PaletteColour::red],
        k_figure_not_drawn);
  if (!reason.empty())
    ImGui::GetWindowDrawList()->AddText(small.font, small.size,
                                        ImVec2(min.x + (picture.x - below.x) / 2, top + line.y + k_reason_gap),
                                        p[PaletteColour::muted], reason.data(), reason.data() + reason.size(), wrap);
  if (!why || !why->memory_refused) return;
  const UiRect shown = app_ui_rect(min, ImVec2(min.x + picture.x, min.y + picture.y));
  const UiRect seen = app_ui_rect(app_visible_area());
  const UiRect cut{std::max(shown.left, seen.left), std::max(shown.top, seen.top), std::min(shown.right, seen.right),
                   std::min(shown.bottom, seen.bottom)};
  if (cut.right > cut.left && cut.bottom > cut.top)
    lost.push_back(ElementRects::FigureLost{number, cut, compute_not_drawn_message(*why)});
}

// "Figures", the count and the hint on one row at the top of the panel.
void header_row(const Palette& p, ImVec2 at, float right, std::size_t count) {
  const FontAt title = ui_font(FontFamily::Bold, 15);
  paint(at, FontFamily::Bold, 15, p[PaletteColour::text], "Figures");
  if (count == 0) return;
  const float after = at.x + text_size(title, "Figures").x + 8;
  paint(ImVec2(after, at.y + 2), FontFamily::Proportional, 12.5f, p[PaletteColour::faint], fmt::format("{}", count));
  constexpr std::string_view k_hint = "click a figure to enlarge";
  const float hint = text_size(ui_font(FontFamily::Proportional, 12), k_hint).x;
  paint(ImVec2(std::max(right - hint, after + 24), at.y + 3), FontFamily::Proportional, 12, p[PaletteColour::faint],
        k_hint);
}

// The line of a panel without figures, after a spinner while the page computes.
void empty_line(const Palette& p, ImVec2 at, const CapPage& page) {
  const Colour faint = p[PaletteColour::faint];
  ImGui::SetCursorScreenPos(at);
  if (page.computing) {
    app_spinner(7, faint);
    ImGui::SameLine(0, 8);
  }
  const FiguresAbsence absence{
      .computing = page.computing, .has_answer = page.answer.has_value(), .solved = page.answer && page.answer->solved};
  app_label(app_figures_empty_line(absence), FontFamily::Proportional, 13, faint);
}

// The picture's scale in a cell's picture area: its largest text (15 units) no larger than half as much
// again as the page's body text, so that a figure in a large cell keeps its size and the cell's room
// around it, and its texts never below 9 points.
float picture_scale(ImVec2 area, ImVec2 size) {
  constexpr float k_largest_figure_text = 15, k_text_most = 1.5f;
  return app_figure_shown_scale(area, size, k_text_most * text_style(TextStyle::Body).size / k_largest_figure_text);
}

ImVec2 picture_area(UiRect cell, bool titled) {
  return ImVec2(cell.right - cell.left, std::max(cell.bottom - cell.top - (titled ? k_cell_title : 0), k_least_area));
}

// The height of a cell that shows its title (grid only) and its picture whole.
float cell_needed(const FigureView& view, UiRect cell, bool titled) {
  const ImVec2 size = nominal_size(view);
  return (titled ? k_cell_title : 0) + size.y * picture_scale(picture_area(cell, titled), size);
}

// Contents `height` points high laid out in `area`: in place when they fit, else in a scrolling area of
// their own. `draw` gets the rectangle to lay them out in.
void scrolling(UiRect area, float height, const char* id, const std::function<void(UiRect)>& draw,
               const std::optional<ScrollRequest>& scrolled) {
  if (height <= area.bottom - area.top + 0.5f) {
    draw(area);
    return;
  }
  ImGui::SetCursorScreenPos(ImVec2(area.left, area.top));
  // A size of 0 would fill the rest of the window.
  ImGui::BeginChild(id, ImVec2(std::max(area.right - area.left, 1.0f), std::max(area.bottom - area.top, 1.0f)), false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysVerticalScrollbar);
  if (scrolled) {
    const float by = scrolled->kind == 0 ? ImGui::GetScrollY() + scrolled->amount : scrolled->kind == 1 ? 0.0f : 1e7f;
    ImGui::SetScrollY(std::max(by, 0.0f));
  }
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  draw(UiRect{at.x, at.y, at.x + width, at.y + height});
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy(ImVec2(width, height));
  ImGui::EndChild();
}

// One figure in its cell: the title (grid only), the picture drawn from the panel slot, its frame, and
// the click that enlarges it.
constexpr float k_cell_title_size = 13.5f;

// The grid's titles as shown: each cut at a word to its cell, those that would read alike cut so as to
// keep what tells them apart.
std::vector<std::string> cell_titles(const CapPage& page, float cell_width) {
  std::vector<std::string_view> titles;
  for (const FigureView& view : page.figures) titles.push_back(view.figure.title);
  const FontAt font = ui_font(FontFamily::Bold, k_cell_title_size);
  const float room = cell_width - 4;
  return app_cut_apart(
      titles, [&](std::string_view t) { return app_elide_at_word(t, k_cell_title_size, room, true); },
      [&](std::string_view t) { return text_size(font, t).x <= room; });
}

// `shown_title` is the title as the grid shows it: the whole one shows where the pointer rests on a cut one.
void figure_cell(const Palette& p, FigureView& view, std::size_t index, UiRect cell, bool titled,
                 std::string_view shown_title, const FigureDrawing& drawing, ElementRects& rects,
                 PanelEvents& events) {
  const float width = cell.right - cell.left;
  float top = cell.top;
  if (titled) {
    paint(ImVec2(cell.left + 2, cell.top + 2), FontFamily::Bold, k_cell_title_size, p[PaletteColour::muted],
          shown_title);
    if (shown_title != view.figure.title &&
        ImGui::IsMouseHoveringRect(ImVec2(cell.left, cell.top), ImVec2(cell.right, cell.top + k_cell_title)) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows))
      ImGui::SetTooltip("%s", view.figure.title.c_str());
    top += k_cell_title;
  }
  const ImVec2 size = nominal_size(view);
  const float s = picture_scale(picture_area(cell, titled), size);
  const ImVec2 picture(size.x * s, size.y * s);
  const ImVec2 min(cell.left + (width - picture.x) / 2, top);
  const ImVec2 max(min.x + picture.x, min.y + picture.y);
  const std::string number = fmt::format("{}", index + 1);
  app_record_visible(rects, "figure:" + number, app_ui_rect(min, max));

  ImGui::SetCursorScreenPos(min);
  ImGui::PushID(static_cast<int>(index));
  const bool clicked = ImGui::InvisibleButton("figure", picture);
  ImGui::PopID();
  const bool hovered = ImGui::IsItemHovered();

  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 back_min(cell.left, top), back_max(cell.right, top + picture.y);
  draw.AddRectFilled(back_min, back_max, p[PaletteColour::raised], 10);
  const Colour outline = hovered ? colour_faded(p[PaletteColour::accent], 0.6f) : p[PaletteColour::border];
  draw.AddRect(back_min, back_max, outline, 10, 0, 1);

  app_start_figure_drawing(view.panel_slot, view.figure.parts, size.x,
                           app_figure_pixel_width(picture.x, drawing.pixels_per_point), drawing.dark, drawing.job,
                           index, FigureShown::panel, drawing.tx, drawing.redraw,
                           k_least_figure_text * drawing.pixels_per_point);
  if (view.panel_slot.texture)
    app_paint_texture(draw, (*view.panel_slot.texture)->id, min, max);
  else
    not_drawn_place(p, min, picture, view.panel_slot.not_drawn, index + 1, rects.figures_lost);
  if (hovered) {
    app_pointer_zoom_in();
    if (!view.figure.caption.empty()) ImGui::SetTooltip("%s", view.figure.caption.c_str());
  }
  if (clicked) events.actions.push_back(act::Enlarge{ActionChoice{std::uint64_t{index + 1}}});
}

// The chips of the figures, wrapping onto further rows in a row `width` points wide: their labels and
// their places from the first row's top left.
struct ChipRows {
  std::vector<std::string> labels;
  std::vector<ImVec2> at;
  float height = 0;
};

// The chips' labels, whatever the row's width.
std::vector<std::string> chip_labels(const CapPage& page, std::size_t kept = k_chip_characters) {
  std::vector<std::string_view> titles;
  for (const FigureView& view : page.figures) titles.emplace_back(view.figure.title);
  return app_figure_chip_titles(titles, kept);
}

ChipRows chip_rows(std::vector<std::string> labels, float width) {
  const FontAt font = ui_font(FontFamily::Proportional, k_chip_text_size);
  ChipRows rows;
  rows.labels = std::move(labels);
  float x = 0, y = 0;
  for (const std::string& label : rows.labels) {
    const ImVec2 size = app_chip_size(text_size(font, label));
    if (x > 0 && x + size.x > width) {
      x = 0;
      y = rows.height + k_chip_gap;
    }
    rows.at.emplace_back(x, y);
    x += size.x + k_chip_gap;
    rows.height = std::max(rows.height, y + size.y);
  }
  return rows;
}

// The chips of a row `width` wide: a title cut to its chip's usual length (chip_labels) shows whole where
// the chips then take at most one row more than cut (a title is worth a row of the figure's height), else
// cut longer where its row has room, moving no chip to another row.
ChipRows fitted_chip_rows(const CapPage& page, float width) {
  // Longer cuts tried in turn, each as chip_labels makes it so that titles alike still read apart.
  static constexpr std::size_t k_longer[] = {96, 72, 56, 44};
  ChipRows rows = chip_rows(chip_labels(page), width);
  const float most_height = rows.height + k_chip_height + k_chip_gap;
  // Drawn every frame: the longer cuts are made only once a chip is found cut.
  std::vector<std::vector<std::string>> longer;
  const FontAt font = ui_font(FontFamily::Proportional, k_chip_text_size);
  for (std::size_t i = 0; i < rows.labels.size() && i < page.figures.size(); ++i) {
    if (rows.labels[i] == page.figures[i].figure.title) continue;
    if (longer.empty())
      for (const std::size_t kept : k_longer) longer.push_back(chip_labels(page, kept));
    std::vector<std::string_view> tries = {page.figures[i].figure.title};
    for (const std::vector<std::string>& labels : longer)
      if (labels[i].size() > rows.labels[i].size()) tries.emplace_back(labels[i]);
    for (const std::string_view label : tries) {
      std::vector<std::string> more = rows.labels;
      more[i] = std::string(label);
      ChipRows tried = chip_rows(std::move(more), width);
      // A whole title may move chips to further rows, all whole titles together one row at most; a title
      // still cut keeps every chip in its row, so that one longer cut never pushes another chip to a
      // shorter one.
      const bool room = label.data() == page.figures[i].figure.title.data()
                            ? tried.height <= most_height + 0.5f
                            : std::equal(tried.at.begin(), tried.at.end(), rows.at.begin(),
                                         [](const ImVec2& a, const ImVec2& b) { return a.y == b.y; });
      if (app_chip_size(text_size(font, tried.labels[i])).x <= width && room) {
        rows = std::move(tried);
        break;
      }
    }
  }
  return rows;
}

void draw_chips(const Palette& p, const CapPage& page, const ChipRows& rows, ImVec2 at, ElementRects& rects,
                PanelEvents& events) {
  std::optional<std::uint64_t> clicked;
  for (std::size_t i = 0; i < rows.labels.size(); ++i) {
    ImGui::SetCursorScreenPos(ImVec2(at.x + rows.at[i].x, at.y + rows.at[i].y));
    ImGui::PushID(static_cast<int>(i));
    const UiResponse chip = app_chip_button(p, rows.labels[i], i == page.figure_index);
    ImGui::PopID();
    // A cut chip shows its whole title where the pointer rests on it.
    if (i < page.figures.size() && rows.labels[i] != page.figures[i].figure.title && ImGui::IsItemHovered())
      ImGui::SetTooltip("%s", page.figures[i].figure.title.c_str());
    app_record_visible(rects, fmt::format("figure_tab:{}", i + 1), app_ui_rect(chip.min, chip.max));
    if (chip.clicked) clicked = i + 1;
  }
  if (clicked) events.actions.push_back(act::Figure{ActionChoice{*clicked}});
}

}  // namespace

void app_figures_panel(const Palette& palette, UiRect rect, CapPage& page, const FigureDrawing& drawing,
                       ElementRects& rects, PanelEvents& events) {
  app_record_visible(rects, "figures", rect);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(ImVec2(rect.left, rect.top), ImVec2(rect.right, rect.bottom), palette[PaletteColour::card],
                     k_card_rounding);
  draw.AddRect(ImVec2(rect.left, rect.top), ImVec2(rect.right, rect.bottom), palette[PaletteColour::border],
               k_card_rounding, 0, 1);
  const UiRect inner{rect.left + k_card_x, rect.top + k_card_y, rect.right - k_card_x, rect.bottom - k_card_y};
  const std::size_t n = page.figures.size();
  header_row(palette, ImVec2(inner.left, inner.top), inner.right, n);
  const UiRect area{inner.left, inner.top + k_header_height, inner.right, std::max(inner.bottom, inner.top + k_header_height)};
  rects.figures_one_at_a_time = false;
  page.figures_needed = 0;
  if (n == 0) {
    empty_line(palette, ImVec2(area.left, area.top), page);
    return;
  }
  const ImVec2 first = nominal_size(page.figures.front());
  const float W = area.right - area.left, H = area.bottom - area.top;
  const FigureArrangement arrangement = app_figure_arrangement(n, W, H, first.y / first.x);
  rects.figures_one_at_a_time = arrangement.one_at_a_time;
  if (arrangement.one_at_a_time) {
    // The chips and the figure under them scroll together when the figure is taller than the room left.
    const std::size_t shown = std::min(page.figure_index, n - 1);
    const auto needed = [&](const ChipRows& chips, float width) {
      const float below = chips.height + k_below_chips;
      const UiRect cell{0, below, width, std::max(H, below)};
      return below + std::max(cell_needed(page.figures[shown], cell, false), cell.bottom - cell.top);
    };
    ChipRows chips = fitted_chip_rows(page, W);
    float height = needed(chips, W);
    // The box that would show the chips and the figure whole at this width, for the plan of the next frame.
    const float below = chips.height + k_below_chips;
    page.figures_needed = (area.top - rect.top) + k_card_y + below +
                          cell_needed(page.figures[shown], UiRect{0, below, W, std::max(H, below)}, false);
    if (height > H + 0.5f) {
      const float narrower = W - ImGui::GetStyle().ScrollbarSize;
      chips = fitted_chip_rows(page, narrower);
      height = needed(chips, narrower);
    }
    scrolling(area, height, "figure_scroll", [&](UiRect inner) {
      draw_chips(palette, page, chips, ImVec2(inner.left, inner.top), rects, events);
      const UiRect cell{inner.left, inner.top + chips.height + k_below_chips, inner.right, inner.bottom};
      figure_cell(palette, page.figures[shown], shown, cell, false, {}, drawing, rects, events);
    }, drawing.scrolled);
    return;
  }
  float cell_height = arrangement.cell_height;
  for (std::size_t i = 0; i < n; ++i)
    cell_height = std::max(cell_height, cell_needed(page.figures[i], {0, 0, arrangement.cell_width, arrangement.cell_height}, true));
  const float rows = static_cast<float>(arrangement.rows);
  const std::vector<std::string> titles = cell_titles(page, arrangement.cell_width);
  scrolling(area, rows * cell_height + (rows - 1) * k_gap, "figures_scroll", [&](UiRect inner) {
    for (std::size_t i = 0; i < n; ++i) {
      const float column = static_cast<float>(i % arrangement.columns), row = static_cast<float>(i / arrangement.columns);
      const float left = inner.left + column * (arrangement.cell_width + k_gap);
      const float top = inner.top + row * (cell_height + k_gap);
      figure_cell(palette, page.figures[i], i, {left, top, left + arrangement.cell_width, top + cell_height}, true,
                  titles[i], drawing, rects, events);
    }
  }, drawing.scrolled);
}

// --- Enlarged figure ---

namespace {

// The width of an outline button with `text`, as app_outline_button draws it.
float outline_button_width(std::string_view text) {
  return text_size(ui_font(FontFamily::Proportional, 13), text).x + 2 * ImGui::GetStyle().FramePadding.x;
}

void report(ElementList& elements, const char* name) {
  const PageRect item{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
  if (auto seen = app_visible_part(item, app_visible_area())) elements.emplace_back(name, *seen);
}

}  // namespace

void app_enlarged_figure_window(std::vector<FigureView>& views, std::size_t enlarged, ImVec2 window,
                                const Palette& palette, ElementList& elements, std::optional<Action>& pending,
                                const FigureDrawing& drawing, std::vector<ElementRects::FigureLost>& lost) {
  constexpr float k_row = 28, k_title_gap = 12;
  FigureView& view = views[enlarged];
  const ImVec2 size = nominal_size(view);
  const float s = app_enlarged_figure_scale(window, size);
  const ImVec2 picture(size.x * s, size.y * s);
  // A picture taller than the window holds scrolls in a view of its own under the header.
  const float room = app_enlarged_picture_room(window);
  const bool scrolls = picture.y > room + 0.5f;
  const ImVec2 view_size(picture.x + (scrolls ? ImGui::GetStyle().ScrollbarSize : 0), std::min(picture.y, room));
  const bool several = views.size() > 1;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const std::string position = app_figure_position_text(enlarged, views.size());
  constexpr std::string_view k_close = "Close", k_next = "Next \xE2\x80\xBA", k_previous = "\xE2\x80\xB9 Previous";

  // The row is laid out from the right; the title takes what is left.
  float group = outline_button_width(k_close);
  if (several)
    group += outline_button_width(k_next) + outline_button_width(k_previous) +
             text_size(ui_font(FontFamily::Proportional, 12.5f), position).x + 3 * spacing;
  // A tall figure's picture is narrower than its header would need: the window widens, as far as the
  // picture could, to show the title whole, and the picture is centred in it.
  constexpr float k_width_share = 0.86f;
  const float title_width = text_size(ui_font(FontFamily::Bold, 17), view.figure.title).x;
  const float contents = std::max(view_size.x, std::min(title_width + k_title_gap + group, window.x * k_width_share));
  const ImVec2 row = ImGui::GetCursorScreenPos();
  const float title_room = contents - group - k_title_gap;
  ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + 3));
  app_label(app_elide_at_word(view.figure.title, 17, title_room, true), FontFamily::Bold, 17,
            palette[PaletteColour::text]);
  float x = row.x + std::max(contents - group, 0.0f);
  const Colour border = palette[PaletteColour::border], muted = palette[PaletteColour::muted];
  if (several) {
    ImGui::SetCursorScreenPos(ImVec2(x, row.y + 7));
    app_label(position, FontFamily::Proportional, 12.5f, palette[PaletteColour::faint]);
    x = ImGui::GetItemRectMax().x + spacing;
    ImGui::SetCursorScreenPos(ImVec2(x, row.y));
    if (app_outline_button(border, muted, k_previous)) pending = act::PreviousFigure{};
    report(elements, "previous_button");
    x = ImGui::GetItemRectMax().x + spacing;
    ImGui::SetCursorScreenPos(ImVec2(x, row.y));
    if (app_outline_button(border, muted, k_next)) pending = act::NextFigure{};
    report(elements, "next_button");
    x = ImGui::GetItemRectMax().x + spacing;
  }
  ImGui::SetCursorScreenPos(ImVec2(x, row.y));
  if (app_outline_button(border, muted, k_close)) pending = act::Close{};
  report(elements, "close_button");

  ImGui::SetCursorScreenPos(ImVec2(row.x + (contents - view_size.x) / 2, row.y + k_row + 6));
  if (scrolls)
    ImGui::BeginChild("enlarged_picture", view_size, false,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysVerticalScrollbar);
  app_start_figure_drawing(view.window_slot, view.figure.parts, size.x,
                           app_figure_pixel_width(picture.x, drawing.pixels_per_point), drawing.dark, drawing.job,
                           enlarged, FigureShown::enlarged, drawing.tx, drawing.redraw,
                           k_least_figure_text * drawing.pixels_per_point);
  const std::optional<UiTexture>& texture = view.window_slot.texture ? view.window_slot.texture : view.panel_slot.texture;
  ImGui::Dummy(picture);
  const ImVec2 min = ImGui::GetItemRectMin();
  if (texture)
    app_paint_texture(*ImGui::GetWindowDrawList(), (*texture)->id, min, ImGui::GetItemRectMax());
  else
    not_drawn_place(palette, min, picture,
                    view.window_slot.not_drawn ? view.window_slot.not_drawn : view.panel_slot.not_drawn, enlarged + 1,
                    lost);
  report(elements, "enlarged_figure");
  if (scrolls) ImGui::EndChild();
  if (!view.figure.caption.empty()) {
    ImGui::Dummy(ImVec2(0, 4));
    FontScope font(FontFamily::Proportional, 13);
    ImGui::PushStyleColor(ImGuiCol_Text, muted);
    ImGui::SetCursorScreenPos(ImVec2(row.x, ImGui::GetCursorScreenPos().y));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + contents);
    app_wrapped_text(view.figure.caption);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
  }
}

}  // namespace telvar::desktop
