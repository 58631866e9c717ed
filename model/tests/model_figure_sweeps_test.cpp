// Curves over one varied input on real solves of the model: every value a sweep computed is drawn (a
// line where the output runs smooth or in steps finer than a pixel, treads where it steps, a dot where a
// value stands alone), and a count never slopes between two samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "figures/entry.h"
#include "runner/registration.h"

namespace telvar::model {
namespace {

struct Shown {
  std::string title, caption, svg;
};

std::vector<Shown> figures_of(const std::string& request) {
  const Result<Json> reply = json_parse(fig_entry(model_get(), request));
  std::vector<Shown> out;
  if (!reply) return out;
  for (const Json& f : reply->items())
    out.push_back({std::string(f.string_or("title")), std::string(f.string_or("caption")),
                   std::string(f.string_or("svg"))});
  return out;
}

// The first figure whose title begins so.
std::optional<Shown> figure_titled(const std::string& request, std::string_view title) {
  for (Shown& f : figures_of(request))
    if (f.title.starts_with(title)) return std::move(f);
  return std::nullopt;
}

struct Point {
  double x, y;
};

// The series lines of a curve: each run of its path between two move-tos, as points.
std::vector<std::vector<Point>> series_runs(std::string_view svg) {
  std::vector<std::vector<Point>> runs;
  for (std::size_t at = svg.find("<path class=\"kop-c"); at != std::string_view::npos;
       at = svg.find("<path class=\"kop-c", at + 1)) {
    const std::size_t d = svg.find(" d=\"", at) + 4;
    const std::string data(svg.substr(d, svg.find('"', d) - d));
    std::size_t i = 0;
    while (i < data.size()) {
      const char command = data[i];
      double x = 0, y = 0;
      int used = 0;
      if (std::sscanf(data.c_str() + i + 1, "%lf,%lf%n", &x, &y, &used) != 2) break;
      if (command == 'M' || runs.empty()) runs.emplace_back();
      runs.back().push_back({x, y});
      i += 1 + static_cast<std::size_t>(used);
      while (i < data.size() && data[i] == ' ') ++i;
    }
  }
  return runs;
}

bool has_dot(std::string_view svg, const Point& p) {
  char text[96];
  std::snprintf(text, sizeof text, "cx=\"%.1f\" cy=\"%.1f\"", p.x, p.y);
  return svg.find(text) != std::string_view::npos;
}

// How the values of a curve are drawn: segments of its lines, and points on no segment with and without
// their dot.
struct Drawn {
  std::size_t segments = 0, alone = 0, hidden = 0;
};

Drawn drawn_of(std::string_view svg) {
  Drawn out;
  for (const std::vector<Point>& run : series_runs(svg)) {
    out.segments += run.size() - 1;
    if (run.size() == 1) {
      ++out.alone;
      out.hidden += !has_dot(svg, run.front());
    }
  }
  return out;
}

std::string request(std::string_view key, std::string_view inputs) {
  return std::string(R"({"clock": false, "budget": 400, "key": ")") + std::string(key) + R"(", "inputs": )" +
         std::string(inputs) + "}";
}

const std::string k_ripley = request("orv_ripley_k", R"({"x": [
    11.71, 5.9, 76.82, 12.93, 24.76, 39.09, 87.14, 8.06, 44.92, 54.94, 88.34, 81.93, 86.4, 27.84, 41.53, 35.88,
    88.42, 95.77, 15.09, 17.62, 23.2, 23.33, 48.5, 58.91, 26.27, 0.41, 41.89, 36.93, 56.63, 95.31],
  "y": [
    34.52, 25.77, 30.88, 33.81, 2.7, 44.98, 39.0, 43.73, 39.89, 19.62, 19.95, 5.18, 31.71, 3.11, 3.37, 10.44,
    8.12, 17.0, 2.63, 0.01, 7.56, 5.07, 18.18, 1.28, 43.72, 30.7, 7.43, 12.61, 17.37, 18.21],
  "d": [2, 5, 10, 15, 20, 25]})");
const std::string k_band = request("orv_distance_band_weights", R"({"x": [
    32.38, 15.08, 65.09, 7.24, 53.59, 36.57, 5.8, 50.74, 3.75, 43.36, 6.99, 9.07, 42.45, 82.69, 12.38, 22.32,
    62.74, 94.77, 57.71, 39.67, 97.63, 4.66, 85.85, 28.96, 14.43, 11.78, 30.85, 81.61, 18.07, 58.16],
  "y": [
    63.89, 37.24, 54.77, 6.28, 5.96, 20.6, 68.04, 42.76, 31.41, 58.56, 45.32, 29.98, 79.44, 69.9, 24.41, 57.44,
    52.52, 87.51, 72.94, 28.79, 98.02, 11.81, 41.81, 75.71, 15.2, 48.9, 3.92, 66.82, 76.46, 57.3],
  "threshold": 15})");

TEST(ModelFigureSweeps, EveryComputedValueIsDrawn) {
  const struct {
    std::string request;
    const char* title;
    std::size_t segments;  // at least
    bool one_line = false;  // unbroken from end to end
  } cases[] = {
      // Whole numbers that change at every sample (a tile row among millions): a curve, not move-tos.
      {request("orv_web_map_tile", R"({"lat": 85.0511, "lon": -180, "zoom": 24})"), "Tile row as latitude", 15},
      // A cell centre in steps of 3e-7 degrees over a sweep of 135 degrees.
      {request("orv_geohash_encode", R"({"lat": -89.99999, "lon": 179.99999, "precision": 12})"),
       "Longitude of the cell centre as longitude", 20},
      // A ratio of large numbers, kept to 12 digits: whole at every sample, and smooth.
      {request("orv_map_scale_from_distances", R"({"map_distance": "1e-06 m", "ground_distance": "40000000 m"})"),
       "Scale denominator S as corresponding ground distance", 20},
      // Flat while the varied point lies inside the others, rising on both sides: both rises drawn.
      {k_ripley, "Area of the bounding rectangle as x coordinates of the points, entry 6", 15, true},
      // A sum of weights that steps at every pair's distance: its treads, and a dot for every value that
      // stands alone.
      {k_band, "Sum of all weights as distance threshold", 15},
  };
  for (const auto& c : cases) {
    const std::optional<Shown> figure = figure_titled(c.request, c.title);
    ASSERT_TRUE(figure) << c.title;
    EXPECT_TRUE(test::fig_renders(figure->svg)) << c.title;
    const Drawn drawn = drawn_of(figure->svg);
    EXPECT_GE(drawn.segments, c.segments) << c.title;
    EXPECT_EQ(drawn.hidden, 0u) << c.title;
    if (c.one_line) {
      EXPECT_EQ(series_runs(figure->svg).size(), 1u) << c.title;
    }
  }
}

TEST(ModelFigureSweeps, ACountStepsAndNeverSlopes) {
  // One node within the cutoff below 1, two from 1 on: a tread at 1 and one at 2, no line between them.
  const std::optional<Shown> figure = figure_titled(
      request("orv_service_area", R"({"edges": "0-1 1; 2-3 1", "source": 0, "cutoff": 0.5})"),
      "Number of nodes reached");
  ASSERT_TRUE(figure);
  std::size_t treads = 0;
  for (const std::vector<Point>& run : series_runs(figure->svg))
    for (std::size_t i = 1; i < run.size(); ++i) {
      EXPECT_TRUE(run[i].y == run[i - 1].y || std::fabs(run[i].x - run[i - 1].x) < 1.0)
          << run[i - 1].x << "," << run[i - 1].y << " to " << run[i].x << "," << run[i].y;
      treads += run[i].y == run[i - 1].y;
    }
  EXPECT_GE(treads, 2u);
}

TEST(ModelFigureSweeps, NoComputedValueIsLeftOffTheChart) {
  // Precision 1 puts the cell centre at -67.5, far from the -87 .. -90 of the rest: the axis holds it, as
  // the prefix series of a code holds its first letter's 67.5.
  const struct {
    std::string request;
    const char* title;
    double value;
  } cases[] = {
      {request("orv_geohash_encode", R"({"lat": -89.99999, "lon": 179.99999, "precision": 12})"),
       "Latitude of the cell centre as number of geohash characters", -67.5},
      {request("orv_geohash_decode", R"({"geohash": "zzzzzzzzzzzz"})"), "Latitude of the cell centre for growing", 67.5},
  };
  for (const auto& c : cases) {
    const std::optional<Shown> figure = figure_titled(c.request, c.title);
    ASSERT_TRUE(figure) << c.title;
    std::size_t dots = 0, outside = 0;
    for (std::size_t at = figure->svg.find("<circle class=\"kop-d"); at != std::string::npos;
         at = figure->svg.find("<circle class=\"kop-d", at + 1)) {
      double cy = 0;
      ASSERT_EQ(std::sscanf(figure->svg.c_str() + figure->svg.find(" cy=\"", at), " cy=\"%lf", &cy), 1);
      ++dots;
      outside += cy < 0 || cy > 340;
    }
    EXPECT_EQ(dots, 12u) << c.title;
    EXPECT_EQ(outside, 0u) << c.title;
  }
  // The facilities' sweep goes on to p = 7, the last of 7 candidates, where its range ended at 6.
  const std::optional<Shown> covering = figure_titled(
      request("orv_maximal_covering_location",
              R"({"edges": "0-1 4; 0-2 2.5; 2-3 3; 0-4 4; 0-5 7; 3-6 2.5; 4-7 2; 3-8 5; 7-9 4; 8-10 3; 6-11 5;)"
              R"( 2-12 2; 10-13 2; 13-14 4; 6-15 5; 0-10 1; 5-12 1; 9-12 1; 8-7 9; 13-6 9; 4-14 6; 3-0 3; 15-3 6",)"
              R"( "demand": [10, 20, 15, 30, 5, 25, 8, 12, 40, 3, 17, 22, 9, 11, 6, 14],)"
              R"( "candidates": [0, 2, 3, 6, 8, 12, 13], "p": 2, "coverage": 4})"),
      "Maximum covered demand as number of facilities");
  ASSERT_TRUE(covering);
  EXPECT_NE(covering->caption.find("p runs from 1 to 7,"), std::string::npos) << covering->caption;
  // A whole-number sweep draws every whole number between its ends: k = 2, 3, 5 and 6 as well as 1, 4, 7.
  const std::optional<Shown> knn = figure_titled(
      std::string(R"({"clock": false, "budget": 4, "key": "orv_knn_weights", "inputs": )") +
          R"({"x": [32.38, 15.08, 65.09, 7.24, 53.59, 36.57, 5.8, 50.74], "y": [63.89, 37.24, 54.77, 6.28, 5.96,)" +
          R"( 20.6, 68.04, 42.76], "k": 4}})",
      "Sum of all weights as number of neighbours");
  ASSERT_TRUE(knn);
  EXPECT_NE(knn->caption.find("k runs from 3 to 5"), std::string::npos) << knn->caption;
}

TEST(ModelFigureSweeps, NearlyEqualValuesAreSweptAndWrittenOnTheirOwnScale) {
  // y = 100 + 1e-6 i on a 5 x 5 rook lattice: Moran's I moves within the values' own spread, so the sweep of
  // one entry spans that spread and its line runs through the answer's mark; the list of the values in a
  // caption writes each of the 25 apart.
  std::string y, w;
  for (int i = 0; i < 25; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", 100 + 1e-6 * i);
    y += (i ? ", " : "") + std::string(text);
    w += i ? "; " : "";
    for (int j = 0; j < 25; ++j) {
      const bool rook = (i / 5 == j / 5 && std::abs(i - j) == 1) || std::abs(i - j) == 5;
      w += (j ? " " : "") + std::string(rook ? "1" : "0");
    }
  }
  const std::string moran = request("orv_morans_i", R"({"y": ")" + y + R"(", "W": ")" + w + R"(", "transform": "row"})");
  const std::optional<Shown> sweep = figure_titled(moran, "Moran's I as values at the n locations, entry 1");
  ASSERT_TRUE(sweep);
  double low = 0, high = 0;
  const std::size_t from = sweep->caption.find(" runs from ");
  ASSERT_NE(from, std::string::npos);
  ASSERT_EQ(std::sscanf(sweep->caption.c_str() + from, " runs from %lf to %lf", &low, &high), 2);
  EXPECT_GT(low, 99.99999) << sweep->caption;
  EXPECT_LT(high, 100.00003) << sweep->caption;
  const std::size_t ring = sweep->svg.find("<circle class=\"kop-m\"");
  ASSERT_NE(ring, std::string::npos);
  Point mark{};
  ASSERT_EQ(std::sscanf(sweep->svg.c_str() + ring, "<circle class=\"kop-m\" cx=\"%lf\" cy=\"%lf\"", &mark.x, &mark.y), 2);
  double nearest = 1e9;
  for (const std::vector<Point>& run : series_runs(sweep->svg))
    for (const Point& p : run) nearest = std::min(nearest, std::hypot(p.x - mark.x, p.y - mark.y));
  EXPECT_LT(nearest, 2.0);
  const std::optional<Shown> scatter = figure_titled(moran, "Moran scatter plot");
  ASSERT_TRUE(scatter);
  const std::size_t open = scatter->caption.find("y = [") + 5;
  std::vector<std::string> written;
  for (std::size_t at = open, end = scatter->caption.find(']', open); at < end;) {
    const std::size_t stop = std::min(scatter->caption.find(", ", at), end);
    written.push_back(scatter->caption.substr(at, stop - at));
    at = stop + 2;
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(std::unique(written.begin(), written.end()) - written.begin(), 25) << scatter->caption;
  // Shares of nearly equal attractiveness read the entries' ratios, which hardly move within their span:
  // that sweep keeps the range the entry's size gives.
  const std::optional<Shown> huff = figure_titled(
      request("orv_huff_model",
              R"({"edges": "0-1 4; 0-2 2.5; 2-3 3; 0-4 4; 0-5 7; 3-6 2.5; 4-7 2; 3-8 5; 7-9 4; 8-10 3; 6-11 5;)"
              R"( 2-12 2; 10-13 2; 13-14 4; 6-15 5; 0-10 1; 5-12 1; 9-12 1; 8-7 9; 13-6 9; 4-14 6; 3-0 3; 15-3 6",)"
              R"( "origin": 4, "stores": [1, 6, 11, 15], "attractiveness": [5000, 5000, 5000, 5001], "alpha": 1,)"
              R"( "beta": 2})"),
      "Probability of each store, entry 1 as attractiveness");
  ASSERT_TRUE(huff);
  EXPECT_NE(huff->caption.find("runs from 1,250 to 8,750"), std::string::npos) << huff->caption;
}

TEST(ModelFigureSweeps, TooFewSamplesForALineAreDrawnAsPoints) {
  // Eight solutions in the little work left: no line is guessed between them, each is its dot.
  const std::optional<Shown> figure = figure_titled(
      R"({"clock": false, "budget": 10, "key": "orv_variogram_model_fit", "inputs": {"h": [5, 10, 15, 20, 25, 30,)"
      R"( 35, 40, 45, 50], "gamma": [2.0, 3.6, 4.9, 5.9, 6.6, 7.1, 7.4, 7.6, 7.7, 7.75], "model": "gaussian"}})",
      "Practical range a as lag distances, entry 1");
  ASSERT_TRUE(figure);
  const Drawn drawn = drawn_of(figure->svg);
  EXPECT_EQ(drawn.segments, 0u);
  EXPECT_GE(drawn.alone, 7u);
  EXPECT_EQ(drawn.hidden, 0u);
}

TEST(ModelFigureSweeps, ASawtoothIsSampledFinerThanItRepeats) {
  // Seconds repeat every minute of arc: the window drawn holds a few teeth, each a line of its own that
  // falls (or rises) the whole way, broken at every whole minute and nowhere else.
  for (const char* decimal : {"-179.9999999", "51.477222"}) {
    const std::optional<Shown> figure = figure_titled(
        request("orv_decimal_to_dms", std::string(R"({"decimal": )") + decimal + R"(, "axis": "longitude"})"),
        "Seconds as signed angle");
    ASSERT_TRUE(figure) << decimal;
    double low = 0, high = 0;
    const std::size_t from = figure->caption.find(" runs from ");
    ASSERT_NE(from, std::string::npos);
    ASSERT_EQ(std::sscanf(figure->caption.c_str() + from, " runs from %lf to %lf", &low, &high), 2);
    const double minutes = std::floor(high * 60) - std::floor(low * 60);
    EXPECT_LE(minutes, 4) << decimal;
    const std::vector<std::vector<Point>> runs = series_runs(figure->svg);
    EXPECT_EQ(runs.size(), static_cast<std::size_t>(minutes) + 1) << decimal << ": " << figure->caption;
    for (const std::vector<Point>& run : runs)
      for (std::size_t i = 2; i < run.size(); ++i)
        EXPECT_GE((run[i].y - run[i - 1].y) * (run[1].y - run[0].y), 0) << decimal;
  }
}

}  // namespace
}  // namespace telvar::model
