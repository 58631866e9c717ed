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

// The cells are squares of one size in the value's row and column, side by side without overlap inside
// the canvas, each shaded by its value's share of the largest and signed by class, its value centred.
TEST(FigHeatMap, CellsShadesAndTexts) {
  const std::vector<std::vector<double>> rows{{1, -2, 0}, {4, 0.5, -4}};
  const std::vector<std::string> row_labels{"temperature", "b"}, col_labels{"x", "y", "abcdefghij"};
  const std::string body = fig_build_heatmap(rows, row_labels, col_labels, "note");
  EXPECT_EQ(body.rfind("<text class=\"kop-mt\" x=\"96\" y=\"20\">note</text>", 0), 0u);

  const std::vector<test::SvgElement> cells = test::fig_elements(body, "rect");
  const std::vector<test::SvgElement> values = test::fig_elements(body, "text");
  ASSERT_EQ(cells.size(), 6u);
  const char* const classes[] = {"kop-hp", "kop-hn", "kop-hp", "kop-hp", "kop-hp", "kop-hn"};
  const char* const shades[] = {"0.27", "0.42", "0.12", "0.72", "0.20", "0.72"};
  const char* const texts[] = {"1", "-2", "0", "4", "0.5", "-4"};
  const double side = cells[0].number("width");
  EXPECT_GT(side, 20);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    SCOPED_TRACE(k);
    const test::SvgElement& cell = cells[k];
    EXPECT_EQ(cell.attribute("class"), classes[k]);
    EXPECT_EQ(cell.attribute("fill-opacity"), shades[k]);  // at most 0.72: the dark values keep 4.5 : 1 on it
    EXPECT_EQ(cell.number("width"), side);
    EXPECT_EQ(cell.number("height"), side);
    const double left = cell.number("x"), top = cell.number("y");
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 28);  // below the note
    EXPECT_LE(left + side, 520);
    EXPECT_LE(top + side, 340);
    // Row by row, left to right, each cell clear of the one before it in its row and of the row above.
    if (k % 3 != 0) {
      EXPECT_EQ(top, cells[k - 1].number("y"));
      EXPECT_GE(left, cells[k - 1].number("x") + side);
    }
    if (k >= 3) {
      EXPECT_EQ(left, cells[k - 3].number("x"));
      EXPECT_GE(top, cells[k - 3].number("y") + side);
    }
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
  EXPECT_NE(big.find("width=\"11.7\""), std::string::npos);  // cell 12.7, less the gap
  EXPECT_EQ(count(fig_build_heatmap(table(12, 12, 1), {}, {}, ""), "kop-ht"), 144u);
  EXPECT_EQ(count(fig_build_heatmap(table(13, 12, 1), {}, {}, ""), "kop-ht"), 0u);

  const std::string zeros = fig_build_heatmap(table(2, 2, 0), {}, {}, "");
  EXPECT_EQ(count(zeros, "class=\"kop-hp\""), 4u);
  EXPECT_EQ(count(zeros, "fill-opacity=\"0.12\""), 4u);

  const std::vector<std::vector<double>> gap{{std::numeric_limits<double>::quiet_NaN(), 2, -1}};
  const std::string holes = fig_build_heatmap(gap, {}, {}, "");
  EXPECT_NE(holes.find("<rect class=\"kop-f\" x=\"202.0\" y=\"52.0\" width=\"70.0\" height=\"70.0\"/>"
                       "<rect class=\"kop-hp\""),
            std::string::npos);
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

TEST(FigTruthTable, LayoutOfTheTableBody) {
  const std::vector<std::string> two{"a", "b"};
  const std::vector<FigBarSeries> column{{"a and b", {0.0, 0.0, 0.0, 1.0}}};
  const std::string body = fig_truth_table_body(two, column, true, 3, "");
  EXPECT_EQ(body.rfind("<text class=\"kop-bt\" x=\"188.0\" y=\"141.3\" text-anchor=\"middle\" font-size=\"14\">a</text>",
                       0),
            0u);
  EXPECT_NE(body.find(">a and b</text>"), std::string::npos);
  EXPECT_NE(body.find("<line class=\"kop-g\" x1=\"296.0\" y1=\"124.0\" x2=\"296.0\" y2=\"244.0\"/>"
                      "<line class=\"kop-g\" x1=\"152.0\" y1=\"148.0\" x2=\"368.0\" y2=\"148.0\"/>"),
            std::string::npos);
  EXPECT_EQ(count(body, "<rect class=\"kop-b4\""), 3u);
  EXPECT_NE(body.find("<rect class=\"kop-b\" x=\"299.0\" y=\"221.0\" width=\"66.0\" height=\"22.0\"/>"),
            std::string::npos);
  EXPECT_NE(body.find("<rect class=\"kop-k\" x=\"150.0\" y=\"220.0\" width=\"220.0\" height=\"24.0\"/>"),
            std::string::npos);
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
  EXPECT_EQ(wide.rfind("<text class=\"kop-bt\" x=\"67.5\"", 0), 0u);
}

TEST(FigTruthTable, KarnaughGrids) {
  const std::vector<std::string> five{"a", "b", "c", "d", "e"};
  std::vector<std::optional<double>> values(32);
  values[26] = 7;
  values[0] = 0;
  const std::string body = fig_truth_grid(five, values, true, 26, "");
  EXPECT_EQ(body.rfind("<text class=\"kop-l\" x=\"310.0\" y=\"48\" text-anchor=\"middle\">c d e</text>"
                       "<text class=\"kop-l\" x=\"80.0\" y=\"68.0\" text-anchor=\"end\">a b</text>",
                       0),
            0u);
  for (const char* label : {">000<", ">001<", ">011<", ">010<", ">110<", ">111<", ">101<", ">100<", ">00<", ">01<",
                            ">11<", ">10<"})
    EXPECT_NE(body.find(label), std::string::npos) << label;
  // Grid row 2 ("11"), column 3 ("010") holds row 26 = 11010.
  EXPECT_NE(body.find("<rect class=\"kop-b\" x=\"262.5\" y=\"169.0\" width=\"45.5\" height=\"45.5\"/>"
                      "<text class=\"kop-bt\" x=\"285.2\" y=\"197.7\" text-anchor=\"middle\" font-size=\"14\">7</text>"
                      "<rect class=\"kop-k\" x=\"260.5\" y=\"167.0\" width=\"49.5\" height=\"49.5\"/>"),
            std::string::npos);
  EXPECT_EQ(count(body, "<rect class=\"kop-b4\""), 1u);
  EXPECT_EQ(count(body, "<rect class=\"kop-f\""), 30u);
  EXPECT_TRUE(fig_renders(fig_svg_document("kor-t-1", "T", "C", body, 340)));

  const std::vector<std::string> six{"a", "b", "c", "d", "e", "f"};
  const std::vector<std::optional<double>> ones(10, 1.0);
  const std::string grid6 = fig_truth_grid(six, ones, false, 0, "h");
  EXPECT_NE(grid6.find("<rect class=\"kop-b\" x=\"190.0\" y=\"74.0\" width=\"28.0\" height=\"28.0\"/>"),
            std::string::npos);
  EXPECT_NE(grid6.find("font-size=\"12\""), std::string::npos);
  EXPECT_EQ(count(grid6, "<rect class=\"kop-f\""), 54u);
  EXPECT_EQ(grid6.find("kop-k"), std::string::npos);
}

}  // namespace
}  // namespace telvar
