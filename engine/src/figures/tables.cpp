/*
 * Builds three kinds of number table as markup text: a matrix shaded by size and sign, a truth
 * table, and a grid in Gray-code order. Each builder fits a cell size to the row and column
 * counts, derives an origin that centres the table, and computes positions from those two. The
 * helpers append to the caller's string and keep no state, so the order of calls is the painting
 * order, and elements written in pieces need their appends kept in sequence. fig_value_as_matrix
 * checks and converts JSON into the kind of rows that fig_build_heatmap takes. Both truth-table
 * builders read an assignment's index as its variables' bits, the first variable highest.
 */
#include "tables.h"

// --- Heat map ---
// --- Truth tables ---

#include <algorithm>
#include <cmath>

#include "base/num.h"
#include "document.h"
#include "plot_kit.h"
#include "style.h"

namespace telvar {

// --- Heat map ---

std::optional<std::vector<std::vector<double>>> fig_value_as_matrix(const Json& value) {
  if (!value.is_array() || value.size() < 1 || value.size() > 40) return std::nullopt;
  std::vector<std::vector<double>> rows;
  rows.reserve(value.size());
  for (const Json& row : value.items()) {
    if (!row.is_array()) return std::nullopt;
    // The first row is compared with itself and so sets the width that later rows must match.
    const std::size_t width = rows.empty() ? row.size() : rows.front().size();
    if (row.size() < 1 || row.size() > 40 || row.size() != width) return std::nullopt;
    std::vector<double> entries;
    entries.reserve(row.size());
    for (const Json& item : row.items()) {
      // One entry without a finite number rejects the whole matrix; no partial result is returned.
      const std::optional<double> x = fig_json_finite(item);
      if (!x) return std::nullopt;
      entries.push_back(*x);
    }
    rows.push_back(std::move(entries));
  }
  return rows;
}

namespace {

// A text of the class at (x, y) with its anchor and a font size of its own.
void sized_text(std::string& body, std::string_view class_name, std::string_view anchor, double x, double y,
                double font, std::string_view text) {
  // Numbers fill the "{}" places in order and the class fills "{c}". The text-anchor quote stays
  // open here, because the anchor is appended next as it stands.
  fig_fragment(body, "<text class=\"{c}\" x=\"{}\" y=\"{}\" text-anchor=\"", {x, y}, {class_name});
  body += anchor;
  body += "\" font-size=\"";
  num_format_fixed_to(body, font, 0);
  body += "\">";
  fig_text_content_to(body, text);
  body += "</text>";
}

}  // namespace

std::string fig_build_heatmap(std::span<const std::vector<double>> rows, std::span<const std::string> row_labels,
                              std::span<const std::string> column_labels, std::string_view note) {
  std::string body;
  figkit_top_note(body, note);
  const std::size_t nr = rows.size(), nc = rows.empty() ? 0 : rows.front().size();
  if (nr == 0 || nc == 0) return body;
  const double R = static_cast<double>(nr), C = static_cast<double>(nc);
  // The largest square that fits the table into 394 by 254, capped at 70. With 10 rows and 20
  // columns, min(19.7, 25.4, 70) gives 19.7 and the table fills the width; a 2 by 2 matrix gets 70
  // and x0 becomes 110 + (394 - 140) / 2 = 237.
  const double cell = std::min({394 / C, 254 / R, 70.0});
  const double x0 = 110 + (394 - cell * C) / 2;
  // The largest finite magnitude scales the shading. Infinities are left out, since one would push
  // every finite cell to the faintest shade; m stays 0 when the finite entries are all zero or
  // there are none.
  double m = 0;
  for (const std::vector<double>& row : rows)
    for (const double v : row)
      if (std::isfinite(v)) m = std::max(m, std::fabs(v));
  const double fs = std::clamp(0.32 * cell, 8.0, 14.0);
  const double ls = std::clamp(0.6 * cell, 8.0, 12.0);
  const bool texts = nr * nc <= 144;

  for (std::size_t r = 0; r < nr; ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const double v = rows[r][c];
      const double x = x0 + static_cast<double>(c) * cell, y = 52 + static_cast<double>(r) * cell;
      if (!std::isfinite(v)) {
        fig_fragment(body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", {x, y, cell, cell},
                     {k_frame_class});
        continue;
      }
      // One pixel less than the pitch leaves a gap between neighbours. The opacity grows from 0.12
      // with the magnitude, and the sign only picks the class: with m = 4, an entry of -2 gets
      // 0.12 + 0.6 * 2 / 4 = 0.42.
      fig_fragment(body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill-opacity=\"",
                   {x, y, cell - 1, cell - 1}, {v < 0 ? k_heat_negative_class : k_heat_positive_class});
      // At most 0.72: the value's dark text (light in the dark theme) keeps 4.5 : 1 on the strongest cell.
      num_format_fixed_to(body, m > 0 ? 0.12 + 0.6 * std::fabs(v) / m : 0.12, 2);
      body += "\"/>";
      if (texts)
        sized_text(body, fig_on_shade(k_cell_text), "middle", x + cell / 2, y + cell / 2 + 0.35 * fs, fs,
                   num_format_sig(v, 3));
    }
  }
  // Every rs-th row and cs-th column named: at most 16, and a name's height (its width for a column) and a
  // gap apart, so that neighbouring names never run together ("11", "13" reading "1113").
  const auto step_for = [&](std::size_t n, double reach) {
    // Rounding n / 16 up keeps at most 16 names, and the loop then widens the step until the names
    // are far enough apart. For 16 rows with a cell of 9.85 and a reach of 15, step 1 is too tight
    // and step 2 gives 19.7. Stopping at n leaves just the first name.
    std::size_t step = std::max<std::size_t>((n + 15) / 16, 1);
    while (step < n && cell * static_cast<double>(step) < reach) ++step;
    return step;
  };
  const std::size_t rs = step_for(nr, 15);
  // A row's name runs left from the table to the canvas's edge. It is measured in its class's font: the
  // style sheet's size wins over the font-size attribute.
  for (std::size_t i = 0; i < row_labels.size(); i += rs)
    sized_text(body, k_legend_text, "end", x0 - 5, 52 + (static_cast<double>(i) + 0.5) * cell + 4, ls,
               figkit_cut_to_width(row_labels[i], k_legend_font, x0 - 5 - 4));
  // The characters that the cells of a name give room for at about 7.5 pixels each, the widest name kept
  // a space from the next.
  const std::size_t cs0 = std::max<std::size_t>((nc + 15) / 16, 1);
  // With 40 columns the cell is at most 9.85 and cs0 is 3, so 29.55 / 7.5 gives room for 3
  // characters. The result is held between 2 and 8. The room is settled before the final step,
  // because that step depends on the width of the cut names.
  std::size_t room = static_cast<std::size_t>(cell * static_cast<double>(cs0) / 7.5);
  room = room < 3 ? 2 : std::min<std::size_t>(room, 8);
  double widest = 0;
  for (std::size_t j = 0; j < column_labels.size(); j += cs0)
    widest = std::max(widest, fig_text_width(fig_cut_text_head(column_labels[j], room), k_legend_font));
  const std::size_t cs = step_for(nc, widest + 5);
  for (std::size_t j = 0; j < column_labels.size(); j += cs)
    sized_text(body, k_legend_text, "middle", x0 + (static_cast<double>(j) + 0.5) * cell, 52 + R * cell + 15, ls,
               fig_cut_text_head(column_labels[j], room));
  return body;
}

// --- Truth tables ---

namespace {

void value_cell(std::string& body, double x, double y, double w, double h, double tx, double ty, double font,
                double value) {
  // Zero takes the muted colour and other values the first series colour, so the two outcomes of a
  // logical function differ at a glance.
  body += "<rect class=\"";
  body += value != 0 ? k_bar_colours.series(0) : k_bar_colours.muted();
  fig_fragment(body, "\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", {x, y, w, h});
  sized_text(body, k_bold_text, "middle", tx, ty, font, num_format_sig(value, 4));
}

void ring_frame(std::string& body, double x, double y, double w, double h) {
  fig_fragment(body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", {x, y, w, h},
               {k_outline_class});
}

// Highest bit first, padded with zeros to the given length: 6 in 4 digits is "0110". Bits above
// that length are dropped.
std::string binary_digits(std::size_t value, std::size_t digits) {
  std::string out(digits, '0');
  for (std::size_t i = 0; i < digits; ++i)
    if ((value >> (digits - 1 - i)) & 1) out[i] = '1';
  return out;
}

// Maps 0, 1, 2, 3 to 0, 1, 3, 2. Consecutive results differ in one bit, so neighbouring rows or
// columns of the grid differ in one variable.
std::size_t gray(std::size_t i) { return i ^ (i >> 1); }

}  // namespace

std::string fig_truth_table_body(std::span<const std::string> variables, std::span<const FigBarSeries> columns,
                                 bool ring, std::size_t ring_row, std::string_view headline) {
  // At least one value column is counted, so the layout keeps its place even without a series.
  const std::size_t n = variables.size(), c = std::max<std::size_t>(columns.size(), 1);
  const std::size_t rows = std::size_t{1} << n;
  const double R = static_cast<double>(rows), width = static_cast<double>(n + c);
  // The extra 1 is the heading row. Three variables give 300 / 9, capped to 24, while four give
  // 300 / 17, about 17.6, which fills the height.
  const double v = std::min(300 / (R + 1), 24.0);
  const double C = std::min(440 / width, 72.0);
  const double y0 = (300 - v * (R + 1)) / 2 + 34;
  const double x0 = (520 - C * width) / 2;
  const double f = std::min(14.0, std::max(8.0, 0.72 * v));
  const double d = 0.72 * v;

  std::string body;
  figkit_top_note(body, headline);
  // A column's name stays within its column, so it never runs into its neighbours' (measured in its
  // class's font, as above).
  for (std::size_t j = 0; j < n + columns.size(); ++j) {
    const std::string& name = j < n ? variables[j] : columns[j - n].name;
    sized_text(body, k_bold_text, "middle", x0 + (static_cast<double>(j) + 0.5) * C, y0 + d, f,
               figkit_cut_to_width(name, k_bold_font, C));
  }
  const double split = x0 + static_cast<double>(n) * C;
  // One rule separates the variables from the values, the other runs under the headings.
  fig_fragment(body,
               "<line class=\"{c}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>"
               "<line class=\"{c}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
               {split, y0, split, y0 + v * (R + 1), x0, y0 + v, x0 + C * width, y0 + v}, {k_grid_class, k_grid_class});
  for (std::size_t r = 0; r < rows; ++r) {
    const double t = y0 + (static_cast<double>(r) + 1) * v;
    // Shifting by n - 1 - i puts the first variable in the highest bit: row 5 of three variables
    // reads 1, 0, 1.
    for (std::size_t i = 0; i < n; ++i)
      sized_text(body, k_tick_text, "middle", x0 + (static_cast<double>(i) + 0.5) * C, t + d, f,
                 ((r >> (n - 1 - i)) & 1) ? "1" : "0");
    for (std::size_t s = 0; s < columns.size(); ++s) {
      const double X = x0 + static_cast<double>(n + s) * C;
      const std::vector<std::optional<double>>& values = columns[s].values;
      // A series shorter than the table shows dashes in all its rows, not just the missing ones.
      // The size test comes first, so values[r] is never read out of range.
      if (values.size() >= rows && values[r])
        value_cell(body, X + 3, t + 1, C - 6, v - 2, X + C / 2, t + d, f, *values[r]);
      else
        sized_text(body, k_tick_text, "middle", X + C / 2, t + d, f, "-");
    }
    if (ring && r == ring_row) ring_frame(body, x0 - 2, t, C * width + 4, v);
  }
  return body;
}

std::string fig_truth_grid(std::span<const std::string> variables, std::span<const std::optional<double>> values,
                           bool ring, std::size_t ring_row, std::string_view headline) {
  // The first half of the variables, rounded down, labels the rows and the rest the columns: five
  // variables give 4 rows by 8 columns, six give 8 by 8.
  const std::size_t n = variables.size(), down = n / 2, h = n - down;
  const std::size_t grid_rows = std::size_t{1} << down, grid_cols = std::size_t{1} << h;
  const double v = std::min({380.0 / static_cast<double>(grid_cols), 240.0 / static_cast<double>(grid_rows), 48.0});
  const double f = std::min(14.0, std::max(8.0, 0.4 * v));
  const double X0 = (380 - static_cast<double>(grid_cols) * v) / 2 + 120;
  const double xc = X0 + static_cast<double>(grid_cols) * v / 2;

  std::string body;
  figkit_top_note(body, headline);
  const auto joined = [&](std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
      if (i > from) out += ' ';
      out += variables[i];
    }
    return out;
  };
  fig_fragment(body, "<text class=\"{c}\" x=\"{}\" y=\"48\" text-anchor=\"middle\">", {xc}, {k_title_text});
  fig_text_content_to(body, joined(down, n));
  fig_fragment(body, "</text><text class=\"{c}\" x=\"{}\" y=\"{}\" text-anchor=\"end\">", {X0 - 40, 68},
               {k_title_text});
  fig_text_content_to(body, joined(0, down));
  body += "</text>";
  for (std::size_t i = 0; i < grid_cols; ++i) {
    fig_fragment(body, "<text class=\"{c}\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">",
                 {X0 + (static_cast<double>(i) + 0.5) * v, 68}, {k_legend_text});
    body += binary_digits(gray(i), h);
    body += "</text>";
  }
  for (std::size_t q = 0; q < grid_rows; ++q) {
    const double y = 74 + static_cast<double>(q) * v;
    fig_fragment(body, "<text class=\"{c}\" x=\"{}\" y=\"{}\" text-anchor=\"end\">", {X0 - 6, y + v / 2 + 4},
                 {k_legend_text});
    body += binary_digits(gray(q), down);
    body += "</text>";
    for (std::size_t j = 0; j < grid_cols; ++j) {
      // Turns a grid position back into a truth-table index, with the row variables in the high
      // bits. For five variables, q = 2 and j = 3 give gray codes 3 and 2, so t = 3 * 8 + 2 = 26,
      // binary 11010.
      const std::size_t t = (gray(q) << h) | gray(j);
      const double x = X0 + static_cast<double>(j) * v;
      // Here the bound is tested cell by cell, so a short list still fills the cells it covers and
      // the others become empty frames.
      if (t < values.size() && values[t])
        value_cell(body, x, y, v - 2, v - 2, x + v / 2 - 1, y + v / 2 + 0.35 * f, f, *values[t]);
      else
        fig_fragment(body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", {x, y, v - 2, v - 2},
                     {k_frame_class});
      // Cells are v - 2 wide at a pitch of v, so this frame takes up the gaps around its cell and
      // ends where the neighbours begin.
      if (ring && t == ring_row) ring_frame(body, x - 2, y - 2, v + 2, v + 2);
    }
  }
  return body;
}

}  // namespace telvar
