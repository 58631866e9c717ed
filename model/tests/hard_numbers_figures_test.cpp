// The figures of real capabilities at inputs near the largest and least doubles: each reply's SVG holds
// only finite numbers in its attributes, and the figures that can be drawn are there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "figures/entry.h"
#include "runner/registration.h"

namespace telvar::model {
namespace {

// The first attribute value of the SVG holding a number that is not finite, or past 1e5 in size (the
// canvas is 520 wide); empty when there is none.
std::string bad_number(std::string_view svg) {
  for (std::size_t at = svg.find("=\""); at != std::string_view::npos; at = svg.find("=\"", at)) {
    const std::size_t end = svg.find('"', at + 2);
    if (end == std::string_view::npos) break;
    const std::string value(svg.substr(at + 2, end - at - 2));
    at = end + 1;
    if (value.find("NaN") != std::string::npos || value.find("inf") != std::string::npos) return value;
    for (std::size_t i = 0; i < value.size();) {
      const char c = value[i];
      if (!(c == '-' || c == '.' || (c >= '0' && c <= '9'))) {
        ++i;
        continue;
      }
      std::size_t used = 0;
      double v = 0;
      try {
        v = std::stod(value.substr(i), &used);
      } catch (...) {
        used = 1;
      }
      if (std::fabs(v) > 1e5) return value;
      i += std::max<std::size_t>(used, 1);
    }
  }
  return {};
}

TEST(HardNumbersFigures, ExtremeInputsDrawOnlyFiniteFigures) {
  const struct {
    const char* request;
    std::size_t figures;
    const char* shows;  // a text some figure must hold, or ""
  } cases[] = {
      // A bar of 1.7e308: its axis was padded past the largest double (NaN bars).
      {R"("orv_brightness_temperature","inputs":{"radiance":"1e308","K1":"774.8853","K2":"1321.0789"})", 1,
       ">1.5 × 10³⁰⁸</text>"},
      // Sweeps around 1e308 ran past the largest double (infinite x ticks).
      {R"("orv_brightness_temperature","inputs":{"radiance":"10.5","K1":"1e308","K2":"1321.0789"})", 2,
       "K1 runs from 2.5 × 10³⁰⁷ to 1.75 × 10³⁰⁸"},
      {R"("orv_brightness_temperature","inputs":{"radiance":"10.5","K1":"774.8853","K2":"1e308"})", 2, ""},
      {R"("orv_toa_reflectance","inputs":{"radiance":"85","esun":"1e308","doy":"172","sun_elevation":"60"})", 2, ""},
      {R"("orv_rank_size_rule","inputs":{"populations":"[1e308, 3900000, 2700000, 2300000, 1600000, 1500000, 1400000, 1300000]"})",
       3, "populations₁ runs from 2.5 × 10³⁰⁷ to 1.75 × 10³⁰⁸"},
      {R"("orv_two_step_floating_catchment","inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1","population":"[1000, 500, 800, 200]","supply_nodes":"[1, 3]","capacity":"[1e308, 2]","threshold":"3"})",
       4, ""},
      {R"("orv_gravity_accessibility","inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1","opportunities":"[1e300, 50, 80, 20]","beta":"1","impedance":"power"})",
       5, ""},
      {R"("orv_gravity_accessibility","inputs":{"edges":"0-1 2; 1-2 3; 0-2 6; 2-3 1","opportunities":"[1e308, 1e308, 1e308, 1e308]","beta":"1","impedance":"power"})",
       5, ""},
      // A node at 1e308 among nodes a few units apart: the layout's extent overflowed.
      {R"("orv_detour_index","inputs":{"coords":"1e308, 0; 3, 0; 3, 4; 0, 4","edges":"0-1; 1-2; 2-3","origin":"0","destination":"2"})",
       3, ""},
      // The squared difference of 1e300 and 6 passes the largest double: written as a square.
      {R"("orv_gearys_c","inputs":{"y":"[1e300, 6, 6, 3, 2, 1]","W":"0, 1, 0, 0, 0, 0; 1, 0, 1, 0, 0, 0; 0, 1, 0, 1, 0, 0; 0, 0, 1, 0, 1, 0; 0, 0, 0, 1, 0, 1; 0, 0, 0, 0, 1, 0","transform":"row"})",
       3, "Δ² = (10³⁰⁰)²"},
      // The map's grid reached past the largest double (its shading read "faint -inf to strong inf").
      {R"("orv_trend_surface","inputs":{"x":"[0, 1, 2, 0, 1, 1e308]","y":"[0, 0, 0, 1, 1, 1]","z":"[1, 3, 5.2, 2, 4.1, 6]","order":"1"})",
       4, "orv-trend-surface-map"},
      // A coefficient of -3.1e-308 times x = 1e308 is no 0 in the surface's equation.
      {R"("orv_trend_surface","inputs":{"x":"[1e308, 1, 2, 0, 1, 2]","y":"[0, 0, 0, 1, 1, 1]","z":"[1, 3, 5.2, 2, 4.1, 6]","order":"1"})",
       3, "z = 4.1 − 3.1 × 10⁻³⁰⁸·x"},
      {R"("orv_web_mercator_forward","inputs":{"lat":"52.2","lon":"5e-324"})", 3, ""},
      // The azimuth is taken modulo 360: next to 1e308 its neighbours' shades are noise, and no sweep is
      // drawn; the values side by side are.
      {R"("orv_hillshade","inputs":{"window":"2452.25, 2463, 2473.75; 2450, 2461, 2472; 2447.75, 2459, 2470.25","cell_size":"5 m","sun_azimuth":"1e308","sun_altitude":"45"})",
       2, "The computed values side by side"},
      {R"("orv_map_scale_ground_distance","inputs":{"map_distance":"4.2 cm","scale":"1e308"})", 2, ""},
      {R"("orv_ordinary_kriging","inputs":{"x":"[0, 10, 0, 10]","y":"[0, 0, 10, 10]","z":"[1, 2, 3, 4]","px":"4","py":"6","model":"spherical","nugget":"0","sill":"1e308","range":"20"})",
       4, ""},
      {R"("orv_discrete_frechet_distance","inputs":{"x1":"[1e308, 1, 2]","y1":"[0, 0, 0]","x2":"[0, 2]","y2":"[1, 1]"})", 2,
       ""},
  };
  for (const auto& c : cases) {
    const std::string request = std::string(R"({"clock":false,"key":)") + c.request + "}";
    const Result<Json> reply = json_parse(fig_entry(model_get(), request));
    ASSERT_TRUE(reply) << request;
    EXPECT_EQ(reply->size(), c.figures) << request;
    bool shown = std::string_view(c.shows).empty();
    for (const Json& figure : reply->items()) {
      const std::string svg(figure.string_or("svg"));
      EXPECT_EQ(bad_number(svg), "") << figure.string_or("slug") << " of " << request;
      shown = shown || svg.find(c.shows) != std::string::npos;
    }
    EXPECT_TRUE(shown) << c.shows << " in " << request;
  }
}

}  // namespace
}  // namespace telvar::model
