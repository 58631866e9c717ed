#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "fig_svg_elements.h"
#include "figures/document.h"
#include "figures/plot_kit.h"
#include "figures/tables.h"
#include "figures/text_width.h"

namespace telvar {
namespace {

using test::fig_renders;
const auto count = test::fig_count;

std::vector<std::string> numbered(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i <= n; ++i) out.push_back(std::to_string(i));
  return out;
}

// The box of a rect, and whether a text's anchor point or another box lies in it.
struct Box {
  double left, top, right, bottom;
};
Box box_of(const test::SvgElement& rect) {
  const double x = rect.number("x"), y = rect.number("y");
  return {x, y, x + rect.number("width"), y + rect.number("height")};
}
bool holds(const Box& b, double x, double y) { return b.left < x && x < b.right && b.top < y && y < b.bottom; }
bool holds(const Box& outer, const Box& inner) {
  return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
         inner.bottom <= outer.bottom;
}

// The cells of a grid of `columns` columns in row order: squares of one size on the canvas, each row's
// cells left to right on one line and each row below the one before, clear of each other.
void expect_square_cells(const std::vector<test::SvgElement>& cells, std::size_t columns) {
  ASSERT_FALSE(cells.empty());
  const double side = cells[0].number("width");
  for (std::size_t k = 0; k < cells.size(); ++k) {
    SCOPED_TRACE(k);
    const test::SvgElement& cell = cells[k];
    EXPECT_EQ(cell.number("width"), side);
    EXPECT_EQ(cell.number("height"), side);
    const double left = cell.number("x"), top = cell.number("y");
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 28);  // below the headline
    EXPECT_LE(left + side, k_canvas_width);
    EXPECT_LE(top + side, k_canvas_height);
    if (k % columns != 0) {
      EXPECT_EQ(top, cells[k - 1].number("y"));
      EXPECT_GE(left, cells[k - 1].number("x") + side);
    }
    if (k >= columns) {
      EXPECT_EQ(left, cells[k - columns].number("x"));
      EXPECT_GE(top, cells[k - columns].number("y") + side);
    }
  }
}

// The cells are squares of one size in the value's row and column, side by side without overlap inside
// the canvas, each shaded by its value's share of the largest and signed by class, its value centred.
TEST(FigHeatMap, CellsShadesAndTexts) {
  const std::vector<std::vector<double>> rows{{1, -2, 0}, {4, 0.5, -4}};
  const std::vector<std::string> row_labels{"temperature", "b"}, col_labels{"x", "y", "abcdefghij"};
  const std::string body = fig_build_heatmap(rows, row_labels, col_labels, "note");
  const std::vector<test::SvgElement> cells = test::fig_elements(body, "rect");
  const std::vector<test::SvgElement> values = test::fig_elements(body, "text");
  ASSERT_EQ(cells.size(), 6u);
  // The note first, over the plot's left edge and above every cell.
  EXPECT_EQ(body.rfind("<text class=\"kop-mt\"", 0), 0u);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values[0].text, "note");
  EXPECT_EQ(values[0].number("x"), k_plot_frame.left);
  for (const test::SvgElement& cell : cells) EXPECT_LT(values[0].number("y"), cell.number("y"));
  const char* const classes[] = {"kop-hp", "kop-hn", "kop-hp", "kop-hp", "kop-hp", "kop-hn"};
  const char* const shades[] = {"0.27", "0.42", "0.12", "0.72", "0.20", "0.72"};
  const char* const texts[] = {"1", "\u22122", "0", "4", "0.5", "\u22124"};
  const double side = cells[0].number("width");
  EXPECT_GT(side, 20);
  expect_square_cells(cells, 3);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    SCOPED_TRACE(k);
    const test::SvgElement& cell = cells[k];
    EXPECT_EQ(cell.attribute("class"), classes[k]);
    EXPECT_EQ(cell.attribute("fill-opacity"), shades[k]);  // at most 0.72: the dark values keep 4.5 : 1 on it
    const double left = cell.number("x"), top = cell.number("y");
    // The cell's value written inside it, centred across it.
    const auto value = std::find_if(values.begin(), values.end(), [&](const test::SvgElement& text) {
      return text.text == texts[k] && text.attribute("class").find("kop-ht") != std::string::npos;
    });
    ASSERT_NE(value, values.end());
    EXPECT_EQ(value->attribute("text-anchor"), "middle");
    EXPECT_NEAR(value->number("x"), left + side / 2, 0.6);
    EXPECT_GT(value->number("y"), top);
    EXPECT_LT(value->number("y"), top + side);
  }
  EXPECT_NE(body.find("text-anchor=\"end\" font-size=\"12\">temperature</text>"), std::string::npos);
  EXPECT_NE(body.find(">..efghij</text>"), std::string::npos);  // 70 / 7.5 gives room for 8
  EXPECT_TRUE(fig_renders(fig_svg_document("kor-m-1", "T", "C", body, 340)));
}

// A row's name is cut only where it would run off the canvas's left edge, at a word, and a name of one
// long word (however long) inside it; the table of three columns leaves 193 pixels in the legend font.
TEST(FigHeatMap, RowNamesCutToTheirRoom) {
  const std::vector<std::vector<double>> rows{{1, 2, 3}};
  const std::vector<std::string> columns{"x", "y", "z"};
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"Mean surface temperature", "Mean surface temperature"},
      {"Mean surface temperature of the ocean in July", "Mean surface temperature…"},
      {"Cells visited on the grid [0, 2, 3, 5, 8, 13, 21]", "Cells visited on the grid…"},
      {std::string(100000, 'w'), std::string(16, 'w') + "\u2026"},
  };
  for (const Case& c : cases) {
    const std::string body = fig_build_heatmap(rows, std::vector<std::string>{c.name}, columns, "");
    const std::size_t at = body.find("text-anchor=\"end\" font-size=\"12\">");
    ASSERT_NE(at, std::string::npos);
    const std::size_t from = body.find('>', at) + 1;
    const std::string shown = body.substr(from, body.find('<', from) - from);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(fig_text_width(shown, k_legend_font), 193) << shown;
  }
}

TEST(FigHeatMap, LargeTablesZerosAndMissingEntries) {
  const auto table = [](std::size_t r, std::size_t c, double v) {
    return std::vector<std::vector<double>>(r, std::vector<double>(c, v));
  };
  const std::string big = fig_build_heatmap(table(20, 20, 1), numbered(20), numbered(20), "");
  EXPECT_EQ(count(big, "kop-ht"), 0u);
  EXPECT_EQ(count(big, "text-anchor=\"end\""), 10u);
  const std::vector<test::SvgElement> big_cells = test::fig_elements(big, "rect");
  ASSERT_EQ(big_cells.size(), 400u);
  expect_square_cells(big_cells, 20);
  EXPECT_GT(big_cells[0].number("width"), 10);
  EXPECT_EQ(count(fig_build_heatmap(table(12, 12, 1), {}, {}, ""), "kop-ht"), 144u);
  EXPECT_EQ(count(fig_build_heatmap(table(13, 12, 1), {}, {}, ""), "kop-ht"), 0u);

  const std::string zeros = fig_build_heatmap(table(2, 2, 0), {}, {}, "");
  EXPECT_EQ(count(zeros, "class=\"kop-hp\""), 4u);
  EXPECT_EQ(count(zeros, "fill-opacity=\"0.12\""), 4u);

  const std::vector<std::vector<double>> gap{{std::numeric_limits<double>::quiet_NaN(), 2, -1}};
  const std::string holes = fig_build_heatmap(gap, {}, {}, "");
  // The missing entry keeps its place as an empty frame as large as its neighbour's cell with the gap.
  const std::vector<test::SvgElement> hole_cells = test::fig_elements(holes, "rect");
  ASSERT_EQ(hole_cells.size(), 3u);
  EXPECT_EQ(hole_cells[0].attribute("class"), "kop-f");
  EXPECT_EQ(hole_cells[1].attribute("class"), "kop-hp");
  EXPECT_EQ(hole_cells[0].number("y"), hole_cells[1].number("y"));
  EXPECT_EQ(hole_cells[0].number("height"), hole_cells[0].number("width"));
  EXPECT_EQ(box_of(hole_cells[0]).right, hole_cells[1].number("x"));
  EXPECT_NEAR(hole_cells[0].number("width"), hole_cells[1].number("width") + 1, 0.11);
  EXPECT_NE(holes.find("fill-opacity=\"0.72\""), std::string::npos);
  EXPECT_NE(holes.find("fill-opacity=\"0.42\""), std::string::npos);
  EXPECT_EQ(holes.find("NaN"), std::string::npos);
}

TEST(FigHeatMap, ReadsMatricesFromJson) {
  struct Case {
    const char* json;
    bool matrix;
  };
  std::string rows41 = "[";
  for (int i = 0; i < 41; ++i) rows41 += i ? ",[1]" : "[1]";
  rows41 += "]";
  const Case cases[] = {
      {"[[1, 2], [3, 4.5]]", true}, {"[[5]]", true},         {"[[1, \"x\"]]", false}, {"[[1, 2], [3]]", false},
      {"[[]]", false},              {"[]", false},           {"[[1e999]]", false},    {"[1, 2]", false},
      {"{\"a\": 1}", false},        {rows41.c_str(), false},
  };
  for (const Case& c : cases) {
    const Result<Json> json = json_parse(c.json);
    ASSERT_TRUE(json.ok()) << c.json;
    EXPECT_EQ(fig_value_as_matrix(json.value()).has_value(), c.matrix) << c.json;
  }
  EXPECT_EQ(fig_value_as_matrix(json_parse("[[1, 2], [3, 4.5]]").value()),
            (std::vector<std::vector<double>>{{1, 2}, {3, 4.5}}));
}

// The header names the columns left to right above a rule; each row's digits and value stand under their
// names, rows top to bottom in the order of the assignments; a line parts the inputs from the values; each
// value sits in a cell shaded by it, and the ring frames its whole row and no other.
TEST(FigTruthTable, LayoutOfTheTableBody) {
  const std::vector<std::string> two{"a", "b"};
  const std::vector<FigBarSeries> column{{"a and b", {0.0, 0.0, 0.0, 1.0}}};
  const std::string body = fig_truth_table_body(two, column, true, 3, "");
  const std::vector<test::SvgElement> texts = test::fig_elements(body, "text");
  const std::vector<test::SvgElement> lines = test::fig_elements(body, "line");
  const std::vector<test::SvgElement> rects = test::fig_elements(body, "rect");
  ASSERT_EQ(texts.size(), 3u + 4 * 3);
  const char* const titles[] = {"a", "b", "a and b"};
  for (std::size_t c = 0; c < 3; ++c) {
    EXPECT_EQ(texts[c].text, titles[c]);
    EXPECT_EQ(texts[c].attribute("class"), "kop-bt");
    EXPECT_EQ(texts[c].number("y"), texts[0].number("y"));
    if (c > 0) {
      EXPECT_GT(texts[c].number("x"), texts[c - 1].number("x"));
    }
  }
  const double head_y = texts[0].number("y");
  const char* const rows[4][3] = {{"0", "0", "0"}, {"0", "1", "0"}, {"1", "0", "0"}, {"1", "1", "1"}};
  for (std::size_t r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    const double y = texts[3 + 3 * r].number("y");
    EXPECT_GT(y, r == 0 ? head_y : texts[3 * r].number("y"));
    for (std::size_t c = 0; c < 3; ++c) {
      const test::SvgElement& cell = texts[3 + 3 * r + c];
      EXPECT_EQ(cell.text, rows[r][c]);
      EXPECT_EQ(cell.number("x"), texts[c].number("x"));
      EXPECT_EQ(cell.number("y"), y);
    }
  }
  ASSERT_EQ(lines.size(), 2u);
  const test::SvgElement& split = lines[0];
  const test::SvgElement& rule = lines[1];
  EXPECT_EQ(split.number("x1"), split.number("x2"));
  EXPECT_GT(split.number("x1"), texts[1].number("x"));
  EXPECT_LT(split.number("x1"), texts[2].number("x"));
  EXPECT_LT(split.number("y1"), head_y - 14);  // above the header's letters
  EXPECT_GT(split.number("y2"), texts.back().number("y"));
  EXPECT_EQ(rule.number("y1"), rule.number("y2"));
  EXPECT_GT(rule.number("y1"), head_y);
  EXPECT_LT(rule.number("y1"), texts[3].number("y") - 14);  // above the first row's digits
  EXPECT_LT(rule.number("x1"), texts[0].number("x"));
  EXPECT_GT(rule.number("x2"), texts[2].number("x"));

  ASSERT_EQ(rects.size(), 5u);
  const char* const shades[] = {"kop-b4", "kop-b4", "kop-b4", "kop-b"};
  for (std::size_t r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(rects[r].attribute("class"), shades[r]);
    const Box cell = box_of(rects[r]);
    EXPECT_GT(cell.left, split.number("x1"));
    const test::SvgElement& value = texts[3 + 3 * r + 2];
    EXPECT_TRUE(holds(cell, value.number("x"), value.number("y") - 5));
  }
  EXPECT_EQ(rects[4].attribute("class"), "kop-k");
  const Box ring = box_of(rects[4]);
  EXPECT_TRUE(holds(ring, box_of(rects[3])));
  for (std::size_t c = 0; c < 3; ++c) {
    EXPECT_TRUE(holds(ring, texts[3 + 3 * 3 + c].number("x"), texts[3 + 3 * 3 + c].number("y") - 5)) << c;
    EXPECT_FALSE(holds(ring, texts[3 + 3 * 2 + c].number("x"), texts[3 + 3 * 2 + c].number("y") - 5)) << c;
  }
  EXPECT_TRUE(fig_renders(fig_svg_document("kor-t-1", "T", "C", body, 340)));

  const std::vector<std::string> four{"p", "q", "r", "s"};
  const std::vector<FigBarSeries> short_column{{"x", {1.0, 0.0}}};
  const std::string four_body = fig_truth_table_body(four, short_column, false, 0, "h");
  EXPECT_NE(four_body.find("font-size=\"13\""), std::string::npos);
  EXPECT_EQ(count(four_body, ">-</text>"), 16u);  // a column shorter than the table shows no values
  EXPECT_EQ(four_body.find("kop-k"), std::string::npos);
  EXPECT_EQ(four_body.rfind("<text class=\"kop-mt\"", 0), 0u);

  const std::vector<FigBarSeries> columns(4, FigBarSeries{"longcolumnname", {}});
  // A name is cut only where it leaves its column (55 pixels), at a word when one fits.
  const struct {
    std::string name, shown;
  } names[] = {
      {"longcolumnname", "longc…"},
      {"a or b", "a or b"},
      {"not a and b", "not a…"},
      {"p and q", "p and q"},  // 55 pixels: just fits
      {std::string(100000, 'n'), "nnnn…"},
  };
  for (const auto& c : names) {
    const std::vector<FigBarSeries> named(4, FigBarSeries{c.name, {}});
    const std::string table = fig_truth_table_body(four, named, false, 0, "");
    EXPECT_EQ(count(table, ">" + c.shown + "</text>"), 4u) << c.name.substr(0, 20);
    EXPECT_LE(fig_text_width(c.shown, k_bold_font), 55) << c.shown;
  }
  const std::string wide = fig_truth_table_body(four, columns, false, 0, "");
  // Eight columns share the canvas evenly about its middle, each name within its column.
  const std::vector<test::SvgElement> heads = test::fig_elements(wide, "text");
  ASSERT_GE(heads.size(), 8u);
  const double step = heads[1].number("x") - heads[0].number("x");
  for (std::size_t k = 0; k < 8; ++k) {
    if (k > 0) {
      EXPECT_NEAR(heads[k].number("x") - heads[k - 1].number("x"), step, 0.11) << k;
    }
    EXPECT_LE(fig_text_width(heads[k].text, k_bold_font), step) << k;
  }
  EXPECT_NEAR((heads[0].number("x") + heads[7].number("x")) / 2, 260, 0.11);
  EXPECT_GE(heads[0].number("x") - step / 2, 0);
  EXPECT_LE(heads[7].number("x") + step / 2, k_canvas_width);
}

// Five variables: the column names (c d e) in Gray-code order over the columns and the row names (a b)
// beside the rows; each cell under its column's name and level with its row's; row 26 = 11010 in grid
// row "11", column "010", shaded with its value inside, and the ring round it alone.
TEST(FigTruthTable, KarnaughGrids) {
  const std::vector<std::string> five{"a", "b", "c", "d", "e"};
  std::vector<std::optional<double>> values(32);
  values[26] = 7;
  values[0] = 0;
  const std::string body = fig_truth_grid(five, values, true, 26, "");
  const std::vector<test::SvgElement> texts = test::fig_elements(body, "text");
  std::vector<test::SvgElement> cells, rings;
  for (test::SvgElement& rect : test::fig_elements(body, "rect"))
    (rect.attribute("class") == "kop-k" ? rings : cells).push_back(std::move(rect));
  ASSERT_EQ(cells.size(), 32u);
  expect_square_cells(cells, 8);
  const auto text = [&](std::string_view written) {
    const auto found = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.text == written; });
    EXPECT_NE(found, texts.end()) << written;
    return found == texts.end() ? test::SvgElement{} : *found;
  };
  const char* const column_names[] = {"000", "001", "011", "010", "110", "111", "101", "100"};
  const char* const row_names[] = {"00", "01", "11", "10"};
  for (std::size_t j = 0; j < 8; ++j) {
    const test::SvgElement name = text(column_names[j]);
    EXPECT_LT(name.number("y"), cells[j].number("y"));
    EXPECT_NEAR(name.number("x"), cells[j].number("x") + cells[j].number("width") / 2, 2) << j;  // the gap, rounded
  }
  for (std::size_t i = 0; i < 4; ++i) {
    const test::SvgElement name = text(row_names[i]);
    EXPECT_EQ(name.attribute("text-anchor"), "end");
    EXPECT_LE(name.number("x"), cells[8 * i].number("x"));
    EXPECT_TRUE(holds(box_of(cells[8 * i]), cells[8 * i].number("x") + 1, name.number("y") - 5)) << i;
  }
  const test::SvgElement across = text("c d e"), down = text("a b");
  EXPECT_EQ(across.attribute("class"), "kop-l");
  EXPECT_LT(across.number("y"), text("000").number("y"));
  EXPECT_NEAR(across.number("x"), (cells[0].number("x") + box_of(cells[7]).right) / 2, 1);
  EXPECT_EQ(down.attribute("class"), "kop-l");
  EXPECT_LT(down.number("x"), text("00").number("x") - fig_text_width("00", k_legend_font));

  const test::SvgElement& marked = cells[8 * 2 + 3];
  EXPECT_EQ(marked.attribute("class"), "kop-b");
  EXPECT_TRUE(holds(box_of(marked), text("7").number("x"), text("7").number("y") - 5));
  EXPECT_EQ(cells[0].attribute("class"), "kop-b4");
  EXPECT_EQ(count(body, "<rect class=\"kop-f\""), 30u);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_TRUE(holds(box_of(rings[0]), box_of(marked)));
  EXPECT_FALSE(holds(box_of(rings[0]), box_of(cells[8 * 2 + 2])));
  EXPECT_TRUE(fig_renders(fig_svg_document("kor-t-1", "T", "C", body, 340)));

  const std::vector<std::string> six{"a", "b", "c", "d", "e", "f"};
  const std::vector<std::optional<double>> ones(10, 1.0);
  const std::string grid6 = fig_truth_grid(six, ones, false, 0, "h");
  const std::vector<test::SvgElement> cells6 = test::fig_elements(grid6, "rect");
  ASSERT_EQ(cells6.size(), 64u);
  expect_square_cells(cells6, 8);
  EXPECT_EQ(count(grid6, "<rect class=\"kop-b\""), 10u);
  EXPECT_NE(grid6.find("font-size=\"12\""), std::string::npos);
  EXPECT_EQ(count(grid6, "<rect class=\"kop-f\""), 54u);
  EXPECT_EQ(grid6.find("kop-k"), std::string::npos);
}

}  // namespace
}  // namespace telvar
