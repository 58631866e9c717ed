// The graticule plan of each projection capability: one table row per capability (title, forward
// procedure, its stated parameters, steps, region), and the rule of its extent, which reads the stated
// and returned values of the answer. A value a rule needs that is missing means no plan.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "base/num.h"
#include "drawings/frame_marks.h"
#include "drawings/geodesy/map_points.h"
#include "figures/plot_kit.h"
#include "drawings/projections/projection_figures.h"
#include "formula/v.h"
#include "kernels/utm.h"
#include "solve/answer.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

// --- Parameter lists ---

constexpr std::string_view k_mercator[] = {"lon0", "lat_ts", "ellipsoid"};
constexpr std::string_view k_transverse[] = {"lat0", "lon0", "k0", "ellipsoid", "FE", "FN"};
constexpr std::string_view k_utm[] = {"ellipsoid"};
constexpr std::string_view k_equal_area_cylinder[] = {"lat_ts", "lon0", "R"};
constexpr std::string_view k_equirectangular[] = {"lat_ts", "lat0", "lon0", "R"};
constexpr std::string_view k_sinusoidal[] = {"lon0", "ellipsoid"};
constexpr std::string_view k_mollweide[] = {"lon0", "R"};
constexpr std::string_view k_conic[] = {"lat1", "lat2", "lat0", "lon0", "ellipsoid", "FE", "FN"};
constexpr std::string_view k_polar[] = {"pole", "lat_ts", "lon0", "ellipsoid", "FE", "FN"};
constexpr std::string_view k_azimuthal[] = {"lat0", "lon0", "ellipsoid", "FE", "FN"};
constexpr std::string_view k_perspective[] = {"lat0", "lon0", "R"};

// --- Plan table ---

// How a row's extent (and its dashed parallels) follow from the answer.
enum class Extent {
  World80,            // -80 .. 80 by lon0 ± 179.999 (stated lon0)
  WebWorld,           // -80 .. 80 by ±179.999, nothing needed
  World90,            // -90 .. 90 by lon0 ± 179.999 (stated lon0)
  Transverse,         // a hemisphere's half by 18° either side of lon0
  UtmZone,            // the returned zone, five degrees round the stated latitude
  EqualAreaCylinder,  // World90 with the standard parallels ±lat_ts dashed
  Conic,              // the conic plan at the stated point
  Polar,              // from the pole to past the latitude of true scale
  AzimuthalArea,      // 20° round the centre and the point
  Gnomonic,           // 62° round the centre
  Window,             // a window of 1.5° round the returned point
  UtmWindow,          // a window of 1° round the returned point, in the stated zone
  ConicWindow,        // the conic plan at the returned point, 10° round it
};

struct PlanRow {
  std::string_view id;
  std::string_view title;  // "{}" takes the row's number (lon0, zone or pole)
  std::string_view procedure;
  std::span<const std::string_view> parameters;
  Extent extent;
  double lat_step, lon_step;
  double circle;  // radius in degrees round (lat0, lon0); 0: no circle
};

constexpr std::span<const std::string_view> k_no_parameters{};

constexpr PlanRow k_plans[] = {
    {"orv_mercator_forward", "Mercator graticule", "orv_mercator_forward", k_mercator, Extent::World80, 20, 30, 0},
    {"orv_web_mercator_forward", "Web Mercator graticule", "orv_web_mercator_forward", k_no_parameters,
     Extent::WebWorld, 20, 30, 0},
    {"orv_transverse_mercator_forward", "Transverse Mercator about the {} meridian", "orv_transverse_mercator_forward",
     k_transverse, Extent::Transverse, 10, 6, 0},
    {"orv_utm_forward", "UTM zone {} graticule", "orv_utm_forward", k_utm, Extent::UtmZone, 1, 1, 0},
    {"orv_cylindrical_equal_area_forward", "Cylindrical equal-area graticule", "orv_cylindrical_equal_area_forward",
     k_equal_area_cylinder, Extent::EqualAreaCylinder, 20, 30, 0},
    {"orv_equirectangular_forward", "Equirectangular graticule", "orv_equirectangular_forward", k_equirectangular,
     Extent::World90, 20, 30, 0},
    {"orv_sinusoidal_forward", "Sinusoidal graticule", "orv_sinusoidal_forward", k_sinusoidal, Extent::World90, 20, 30,
     0},
    {"orv_mollweide_forward", "World graticule in the Mollweide equal-area projection", "orv_mollweide_forward",
     k_mollweide, Extent::World90, 15, 30, 0},
    {"orv_lambert_conformal_conic_forward", "Lambert conformal conic graticule", "orv_lambert_conformal_conic_forward",
     k_conic, Extent::Conic, 5, 10, 0},
    {"orv_albers_equal_area_forward", "Albers equal-area conic graticule", "orv_albers_equal_area_forward", k_conic,
     Extent::Conic, 5, 10, 0},
    {"orv_polar_stereographic_forward", "{} polar stereographic graticule", "orv_polar_stereographic_forward", k_polar,
     Extent::Polar, 5, 30, 0},
    {"orv_lambert_azimuthal_equal_area_forward", "Lambert azimuthal equal-area graticule",
     "orv_lambert_azimuthal_equal_area_forward", k_azimuthal, Extent::AzimuthalArea, 10, 10, 150},
    {"orv_orthographic_forward", "Orthographic view of the hemisphere", "orv_orthographic_forward", k_perspective,
     Extent::World90, 20, 30, 90},
    {"orv_gnomonic_forward", "Gnomonic graticule", "orv_gnomonic_forward", k_perspective, Extent::Gnomonic, 10, 15, 62},
    {"orv_azimuthal_equidistant_forward", "Azimuthal equidistant graticule", "orv_azimuthal_equidistant_forward",
     k_azimuthal, Extent::World80, 20, 30, 178},
    {"orv_mercator_inverse", "Mercator inverse: the point on its graticule", "orv_mercator_forward", k_mercator,
     Extent::Window, 0.5, 0.5, 0},
    {"orv_web_mercator_inverse", "Web Mercator inverse: the point on its graticule", "orv_web_mercator_forward",
     k_no_parameters, Extent::Window, 0.5, 0.5, 0},
    {"orv_utm_inverse", "UTM inverse: the point on the zone {} graticule", "orv_transverse_mercator_forward", k_utm,
     Extent::UtmWindow, 0.5, 0.5, 0},
    {"orv_lambert_conformal_conic_inverse", "Lambert conformal conic inverse: the point on its graticule",
     "orv_lambert_conformal_conic_forward", k_conic, Extent::ConicWindow, 5, 5, 0},
    {"orv_albers_equal_area_inverse", "Albers inverse: the point on its graticule", "orv_albers_equal_area_forward",
     k_conic, Extent::ConicWindow, 5, 5, 0},
};

// --- Helpers ---

// The whole map stops short of the antimeridian on both sides, that no line is drawn across the cut.
constexpr double k_half_turn_inside = 179.999;
// The poles, just inside: a projection that refuses the pole itself (Mollweide's is a point the
// iteration cannot take) still draws its world up to it rather than stopping at the last parallel.
constexpr double k_pole_inside = 89.999;

// The smallest and largest of the values, passing over those that are not numbers.
double min_of(std::initializer_list<double> values) {
  double m = std::numeric_limits<double>::quiet_NaN();
  for (const double v : values)
    if (!std::isnan(v) && !(v >= m)) m = v;
  return m;
}
double max_of(std::initializer_list<double> values) {
  double m = std::numeric_limits<double>::quiet_NaN();
  for (const double v : values)
    if (!std::isnan(v) && !(v <= m)) m = v;
  return m;
}

// A bound on a grid of `g` degrees, moved outward when it lies on the grid already.
double grid_floor(double v, double g) { return g * std::floor(v / g - 1e-9); }
double grid_ceil(double v, double g) { return g * std::ceil(v / g + 1e-9); }

std::string with_number(std::string_view title, std::string_view number) {
  std::string out(title);
  if (const std::size_t at = out.find("{}"); at != std::string::npos) out.replace(at, 2, number);
  return out;
}

GraticulePlan plan_of(const PlanRow& row, std::string title) {
  GraticulePlan plan;
  plan.title = std::move(title);
  plan.procedure = row.procedure;
  plan.parameters = row.parameters;
  plan.lat_step = row.lat_step;
  plan.lon_step = row.lon_step;
  return plan;
}

void set_extent(GraticulePlan& plan, double lat_lo, double lat_hi, double lon_lo, double lon_hi) {
  plan.lat_lo = lat_lo;
  plan.lat_hi = lat_hi;
  plan.lon_lo = lon_lo;
  plan.lon_hi = lon_hi;
}

void set_zone_outputs(GraticulePlan& plan, std::string hemisphere, double zone) {
  plan.x_output = "easting";
  plan.y_output = "northing";
  plan.x_label = "easting (km)";
  plan.y_label = "northing (km)";
  plan.region.kind = PlanRegion::Kind::Zone;
  plan.region.hemisphere = std::move(hemisphere);
  plan.region.zone = zone;
}

// The conic plan at (lat, lon); nothing unless lat1, lat2, lat0 and lon0 were stated.
std::optional<GraticulePlan> conic_plan(std::span<const SiValue> si, const PlanRow& row, double lat, double lon) {
  const auto lat1 = engine_si_find(si, "lat1"), lat2 = engine_si_find(si, "lat2");
  const auto lat0 = engine_si_find(si, "lat0"), lon0 = engine_si_find(si, "lon0");
  if (!lat1 || !lat2 || !lat0 || !lon0) return std::nullopt;
  GraticulePlan plan = plan_of(row, std::string(row.title));
  plan.marked_parallels = {*lat1, *lat2};
  // The plans that reach out from a central meridian take the point on the meridian's side of the cut,
  // so a point at -175° about 175° lies 10° east at 185°, not 350° west (an extent over the cut drew every
  // line twice, or across the cut).
  lon = mfig_continuous_lon(lon, *lon0);
  // The cone is cut along the meridian opposite lon0: no line crosses it.
  set_extent(plan, 5 * std::floor(max_of({min_of({*lat1, *lat2, *lat0, lat}) - 5, -85}) / 5 - 1e-9),
             5 * std::ceil(min_of({max_of({*lat1, *lat2, lat}) + 10, 85}) / 5 + 1e-9),
             std::max(10 * std::floor(min_of({*lon0 - 40, lon - 10}) / 10 - 1e-9), *lon0 - k_half_turn_inside),
             std::min(10 * std::ceil(max_of({*lon0 + 40, lon + 10}) / 10 + 1e-9), *lon0 + k_half_turn_inside));
  return plan;
}

// The longitudes the zone covers somewhere between lat_lo and lat_hi: 6° round its central meridian, or
// what the zone rule gives where zone 32 is widened over south-western Norway and the Svalbard zones are
// 9° or 12° wide. Every edge is a whole degree, so the rule is asked once per degree of each sampled row.
std::pair<double, double> zone_span(double zone, double lat_lo, double lat_hi) {
  const double c = 6 * zone - 183;
  double west = c + 3, east = c - 3;
  for (const double lat : mfig_sample_values(lat_lo, lat_hi, 0.5, 0))
    for (int k = -6; k < 6; ++k)
      if (orv_utm_zone_number(V(lat), V(c + k + 0.5)) == V(zone)) {
        west = std::min(west, c + k);
        east = std::max(east, c + k + 1);
      }
  if (!(west < east)) return {c - 3, c + 3};
  return {west, east};
}

}  // namespace

GraticulePlan mfig_window_plan(std::string_view procedure, std::span<const std::string_view> parameters, double lat,
                               double lon, double h, std::string title) {
  GraticulePlan plan;
  plan.title = std::move(title);
  plan.procedure = procedure;
  plan.parameters = parameters;
  // Held within ±84° unless the point lies beyond, and inside ±180°, where the map ends: a node on or past
  // the edge would be drawn at the far side of the map.
  set_extent(plan, std::floor(2 * std::max(lat - h, std::min(-84.0, lat)) - 1e-9) / 2,
             std::ceil(2 * std::min(lat + h, std::max(84.0, lat)) + 1e-9) / 2,
             std::max(std::floor(2 * (lon - h) - 1e-9) / 2, -k_half_turn_inside),
             std::min(std::ceil(2 * (lon + h) + 1e-9) / 2, k_half_turn_inside));
  plan.lat_step = plan.lon_step = 0.5;
  return plan;
}

namespace {

// What a plan's rule reads: the stated and the returned values of the answer.
struct PlanReading {
  const FigureContext& ctx;
  const Answer& answer;
  std::optional<double> stated(std::string_view name) const { return engine_si_find(answer.si, name); }
  std::optional<double> returned(std::string_view name) const { return engine_answer_number(answer, name); }
};

// The world round the stated lon0, to ±80° or ±90°; the equal-area cylinder's standard parallels dashed.
std::optional<GraticulePlan> world_plan(const PlanRow& row, const PlanReading& in) {
  const auto lon0 = in.stated("lon0");
  if (!lon0) return std::nullopt;
  const double lat_hi = row.extent == Extent::World80 ? 80 : k_pole_inside;
  GraticulePlan plan = plan_of(row, std::string(row.title));
  set_extent(plan, -lat_hi, lat_hi, *lon0 - k_half_turn_inside, *lon0 + k_half_turn_inside);
  if (row.extent == Extent::EqualAreaCylinder) {
    const auto lat_ts = in.stated("lat_ts");
    if (!lat_ts) return std::nullopt;
    plan.marked_parallels =
        std::fabs(*lat_ts) > 1e-9 ? std::vector<double>{*lat_ts, -*lat_ts} : std::vector<double>{0.0};
  }
  return plan;
}

// A hemisphere's half by 18° either side of lon0, widened to the point.
std::optional<GraticulePlan> transverse_plan(const PlanRow& row, const PlanReading& in) {
  const auto lon0 = in.stated("lon0"), lat = in.stated("lat"), lon = in.stated("lon");
  if (!lon0 || !lat || !lon) return std::nullopt;
  GraticulePlan plan = plan_of(row, with_number(row.title, mfig_fmt_num(*lon0)));
  const double east = mfig_continuous_lon(*lon, *lon0);
  // Parallels to 80°, or to the pole when the point lies beyond.
  set_extent(plan, *lat >= 0 ? 0 : std::min(-80.0, grid_floor(*lat, 10)),
             *lat >= 0 ? std::max(80.0, grid_ceil(*lat, 10)) : 0, grid_floor(min_of({*lon0 - 18, east - 6}), 6),
             grid_ceil(max_of({*lon0 + 18, east + 6}), 6));
  return plan;
}

// The returned zone, five degrees round the stated latitude.
std::optional<GraticulePlan> utm_zone_plan(const PlanRow& row, const PlanReading& in) {
  const auto zone = in.returned("zone");
  const auto hemisphere = figkit_value_text(in.answer.values, "hemisphere");
  const auto lat = in.stated("lat");
  if (!zone || !hemisphere || !lat) return std::nullopt;
  GraticulePlan plan = plan_of(row, with_number(row.title, mfig_num6(*zone)));
  double lat_lo = std::max(std::floor(*lat) - 2, -80.0), lat_hi = std::min(std::floor(*lat) + 3, 84.0);
  // Within the answer's hemisphere, whose grid ends at the equator (the equator itself is the northern
  // grid's): a southern point just off it gets its last parallel a hair south of it, not a degree away.
  const bool south = !hemisphere->empty() && (hemisphere->front() == 'S' || hemisphere->front() == 's');
  if (south && lat_hi > 0) lat_hi = -1e-7;
  if (!south && lat_lo < 0) lat_lo = 0;
  const auto [west, east] = zone_span(*zone, lat_lo, lat_hi);
  // The east edge belongs to the next zone: its meridian is drawn just inside.
  set_extent(plan, lat_lo, lat_hi, west, east - 1e-7);
  set_zone_outputs(plan, *hemisphere, *zone);
  return plan;
}

// From the pole to past the latitude of true scale.
std::optional<GraticulePlan> polar_plan(const PlanRow& row, const PlanReading& in) {
  const std::optional<std::string> pole = engine_ctx_input_text(in.ctx, "pole");
  const auto lat_ts = in.stated("lat_ts"), lat = in.stated("lat");
  if (!pole || !lat_ts || !lat) return std::nullopt;
  const bool north = !pole->empty() && (pole->front() == 'n' || pole->front() == 'N');
  GraticulePlan plan = plan_of(row, with_number(row.title, north ? "North" : "South"));
  // The projection refuses the equator: a last parallel there is drawn a hair inside the pole's
  // hemisphere, so a point just off the equator still lies within the lines.
  constexpr double k_inside_equator = 1e-7;
  if (north)
    set_extent(plan, std::max(grid_floor(std::max(std::min(std::min(*lat, *lat_ts) - 5, 60.0), 0.0), 5), k_inside_equator),
               95, -180, 180);
  else
    set_extent(plan, -95, std::min(grid_ceil(std::min(std::max(std::max(*lat, *lat_ts) + 5, -60.0), 0.0), 5), -k_inside_equator),
               -180, 180);
  plan.marked_parallels = {*lat_ts};
  return plan;
}

// 20° round the centre and the point.
std::optional<GraticulePlan> azimuthal_area_plan(const PlanRow& row, const PlanReading& in) {
  const auto lat0 = in.stated("lat0"), lat = in.stated("lat"), lon0 = in.stated("lon0"), lon = in.stated("lon");
  if (!lat0 || !lat || !lon0 || !lon) return std::nullopt;
  GraticulePlan plan = plan_of(row, std::string(row.title));
  const double east = mfig_continuous_lon(*lon, *lon0);
  set_extent(plan, grid_floor(max_of({min_of({*lat0, *lat}) - 20, -90}), 10),
             grid_ceil(min_of({max_of({*lat0, *lat}) + 20, 90}), 10), grid_floor(min_of({*lon0 - 30, east - 10}), 10),
             grid_ceil(max_of({*lon0 + 30, east + 10}), 10));
  return plan;
}

// 62° round the centre.
std::optional<GraticulePlan> gnomonic_plan(const PlanRow& row, const PlanReading& in) {
  const auto lat0 = in.stated("lat0"), lon0 = in.stated("lon0");
  if (!lat0 || !lon0) return std::nullopt;
  GraticulePlan plan = plan_of(row, std::string(row.title));
  // A centre within 62° of a pole sees every meridian: the whole turn round lon0, else a half.
  const double half = std::fabs(*lat0) + 62 >= 90 ? k_half_turn_inside : 90;
  set_extent(plan, grid_floor(std::max(*lat0 - 62, -85.0), 10), grid_ceil(std::min(*lat0 + 62, 85.0), 10),
             *lon0 - half, *lon0 + half);
  return plan;
}

// A window of 1° round the returned point, in the stated zone.
std::optional<GraticulePlan> utm_window_plan(const PlanRow& row, const PlanReading& in) {
  const auto zone = mfig_answer_number(in.ctx, "zone");
  const std::optional<std::string> hemisphere = engine_ctx_input_text(in.ctx, "hemisphere");
  const auto lat = in.returned("lat"), lon = in.returned("lon");
  if (!zone || !hemisphere || !lat || !lon) return std::nullopt;
  // The stated zone's own transverse Mercator, not the forward that picks a zone for each node: the
  // inverse takes any easting of the zone, and its point may lie past the zone's edge, past 80° S or on
  // the equator of the southern grid, where that forward gives another zone, hemisphere or nothing.
  const double cm = 6 * *zone - 183;
  const bool south = !hemisphere->empty() && (hemisphere->front() == 'S' || hemisphere->front() == 's');
  const double east = mfig_continuous_lon(*lon, cm);
  GraticulePlan plan =
      mfig_window_plan(row.procedure, row.parameters, *lat, east, 1, with_number(row.title, mfig_num6(*zone)));
  // The window round the point on the meridian's side of 180°, within the stated hemisphere's grid.
  set_extent(plan, south ? plan.lat_lo : std::max(plan.lat_lo, 0.0), south ? std::min(plan.lat_hi, 0.0) : plan.lat_hi,
             std::floor(2 * (east - 1) - 1e-9) / 2, std::ceil(2 * (east + 1) + 1e-9) / 2);
  plan.fixed = {{"lat0", 0.0},
                {"lon0", cm},
                {"k0", k_utm_k0},
                {"FE", k_utm_false_easting_m},
                {"FN", south ? k_utm_false_northing_south_m : 0.0}};
  plan.projected_with = "the model's transverse Mercator forward on the zone's central meridian " + mfig_fmt_num(cm) +
                        " (scale 0.9996, false easting 500 km, false northing " + (south ? "10,000 km)" : "0)");
  plan.x_stated = "easting";
  plan.y_stated = "northing";
  plan.x_label = "easting (km)";
  plan.y_label = "northing (km)";
  return plan;
}

// The conic plan at the returned point, 10° round it.
std::optional<GraticulePlan> conic_window_plan(const PlanRow& row, const PlanReading& in) {
  const auto lat = in.returned("lat"), lon = in.returned("lon");
  if (!lat || !lon) return std::nullopt;
  const auto lon0 = in.stated("lon0");
  std::optional<GraticulePlan> plan = conic_plan(in.answer.si, row, *lat, *lon);
  if (plan && lon0) {
    const double east = mfig_continuous_lon(*lon, *lon0);
    set_extent(*plan, grid_floor(std::max(*lat - 10, -84.0), 5), grid_ceil(std::min(*lat + 10, 84.0), 5),
               std::max(grid_floor(east - 10, 5), *lon0 - k_half_turn_inside),
               std::min(grid_ceil(east + 10, 5), *lon0 + k_half_turn_inside));
  }
  return plan;
}

// The row's extent rule applied to the answer.
std::optional<GraticulePlan> extent_plan(const PlanRow& row, const PlanReading& in) {
  switch (row.extent) {
    case Extent::World80:
    case Extent::World90:
    case Extent::EqualAreaCylinder:
      return world_plan(row, in);
    case Extent::WebWorld: {
      GraticulePlan plan = plan_of(row, std::string(row.title));
      set_extent(plan, -80, 80, -k_half_turn_inside, k_half_turn_inside);
      return plan;
    }
    case Extent::Transverse:
      return transverse_plan(row, in);
    case Extent::UtmZone:
      return utm_zone_plan(row, in);
    case Extent::Conic: {
      const auto lat = in.stated("lat"), lon = in.stated("lon");
      if (!lat || !lon) return std::nullopt;
      return conic_plan(in.answer.si, row, *lat, *lon);
    }
    case Extent::Polar:
      return polar_plan(row, in);
    case Extent::AzimuthalArea:
      return azimuthal_area_plan(row, in);
    case Extent::Gnomonic:
      return gnomonic_plan(row, in);
    case Extent::Window: {
      const auto lat = in.returned("lat"), lon = in.returned("lon");
      if (!lat || !lon) return std::nullopt;
      return mfig_window_plan(row.procedure, row.parameters, *lat, *lon, 1.5, std::string(row.title));
    }
    case Extent::UtmWindow:
      return utm_window_plan(row, in);
    case Extent::ConicWindow:
      return conic_window_plan(row, in);
  }
  return std::nullopt;
}

}  // namespace

std::optional<GraticulePlan> mfig_graticule_plan(const FigureContext& ctx) {
  const auto row =
      std::find_if(std::begin(k_plans), std::end(k_plans), [&](const PlanRow& r) { return r.id == ctx.key; });
  if (row == std::end(k_plans)) return std::nullopt;
  const PlanReading in{ctx, *ctx.answer};
  std::optional<GraticulePlan> plan = extent_plan(*row, in);
  if (!plan) return std::nullopt;
  if (row->circle > 0) {
    const auto lat0 = in.stated("lat0"), lon0 = in.stated("lon0");
    if (!lat0 || !lon0) return std::nullopt;
    plan->region.kind = PlanRegion::Kind::Circle;
    plan->region.radius = row->circle;
    plan->region.lat0 = *lat0;
    plan->region.lon0 = *lon0;
  }
  return plan;
}

std::vector<double> mfig_sample_values(double lo, double hi, double spacing, double origin) {
  std::vector<double> values{lo};
  if (!(spacing > 0) || !std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(origin)) {
    values.push_back(hi);
    return values;
  }
  const double tolerance = 1e-9 * spacing;
  for (double k = std::ceil((lo - origin) / spacing - 1e-9); values.size() < 400; k += 1) {
    const double v = origin + k * spacing;
    if (v > hi + 1e-9) break;
    if (v > lo && std::fabs(v - lo) > tolerance && std::fabs(v - hi) > tolerance) values.push_back(v);
  }
  values.push_back(hi);
  return values;
}

}  // namespace telvar::model
