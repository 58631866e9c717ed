// Questions in words as people write them: the capability chosen by what is asked, every written value
// placed by its meaning, the asked value as an independent tool gives it; and a question whose values do
// not all go anywhere shows which did not and no answer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ask/ask.h"
#include "base/json.h"
#include "runner/registration.h"

using namespace telvar;

namespace {

const Json* answer_value(const Json& result, std::string_view name) {
  const Json* answer = result.find("answer");
  const Json* values = answer ? answer->find("values") : nullptr;
  if (!values || !values->is_array()) return nullptr;
  for (const Json& row : values->items())
    if (row.is_array() && row.size() >= 2 && row.items()[0].is_string() && row.items()[0].as_string() == name)
      return &row.items()[1];
  return nullptr;
}

struct WordsCase {
  const char* question;
  const char* capability;
  const char* output;
  double want;      // a number, or NaN when `text` is wanted
  double within;
  const char* text;
  const char* source;
};

constexpr double k_text = std::numeric_limits<double>::quiet_NaN();

// Solved with no doubt, by the capability, with the tool's value.
void expect_answered(const WordsCase& c) {
  const Json result = ask_question(model::model_get(), c.question);
  EXPECT_EQ(result.string_or("outcome"), "SOLVED") << c.question << "\n" << result.string_or("message");
  EXPECT_EQ(result.string_or("capability"), c.capability) << c.question;
  const Json* got = answer_value(result, c.output);
  ASSERT_NE(got, nullptr) << c.question << "\n" << json_write(result);
  if (std::isnan(c.want)) {
    ASSERT_TRUE(got->is_string()) << c.question;
    EXPECT_EQ(got->as_string(), c.text) << c.question << " (" << c.source << ")";
  } else {
    ASSERT_TRUE(got->is_number()) << c.question;
    EXPECT_NEAR(got->as_double(), c.want, c.within) << c.question << " (" << c.source << ")";
  }
}

TEST(WordsQuestions, AnsweredWithTheValueOfAnIndependentTool) {
  const std::vector<WordsCase> cases = {
      {"what UTM zone is New York, 40.7128 N 74.0060 W?", "orv_utm_zone", "zone", 18, 0, "", "GeoConvert -u"},
      {"what UTM zone is Sydney, 33.8688 S 151.2093 E?", "orv_utm_zone", "zone", 56, 0, "", "GeoConvert -u"},
      {"what is the MGRS reference of 40.6892, -74.0445?", "orv_mgrs_encode", "mgrs", k_text, 0, "18TWL8073504695",
       "GeoConvert -m -p 0"},
      {"ECEF coordinates of latitude 45.5, longitude 10, height 200 m?", "orv_geodetic_to_ecef", "X", 4410232.423,
       0.01, "", "pyproj EPSG:4979 to EPSG:4978"},
      {"ECEF coordinates of latitude -33.9, longitude 18.4, height 50 m?", "orv_geodetic_to_ecef", "Z",
       -3537273.235, 0.01, "", "pyproj EPSG:4979 to EPSG:4978"},
      {"what's the scale if 5 cm on the map is 2 km on the ground?", "orv_map_scale_from_distances", "scale", 40000,
       1e-6, "", "exact arithmetic"},
      {"ground distance for 4 cm on a 1:25000 map?", "orv_map_scale_ground_distance", "ground_distance", 1000, 1e-9,
       "", "exact arithmetic"},
      {"ground distance for 7 cm on a 1:50 000 map?", "orv_map_scale_ground_distance", "ground_distance", 3500,
       1e-9, "", "exact arithmetic"},
      {"which web map tile is 52.2, 0.12 in at zoom 12?", "orv_web_map_tile", "tile_y", 1349, 0, "",
       "pyproj EPSG:3857, floor"},
      {"how long is one degree of longitude at 45 degrees north?", "orv_parallel_arc", "distance", 78846.835, 0.01,
       "", "pyproj Geod WGS84, N cos(phi) pi/180"},
      {"how long is one degree of longitude at 60 degrees south?", "orv_parallel_arc", "distance", 55800.002, 0.01,
       "", "pyproj Geod WGS84, N cos(phi) pi/180"},
      {"convert 48\xC2\xB0" "51'24\"N to decimal degrees", "orv_dms_to_decimal", "decimal", 48.856667, 1e-6, "",
       "exact arithmetic"},
      {"convert 51.4772 N to degrees, minutes and seconds", "orv_decimal_to_dms", "minutes", 28, 0, "",
       "exact arithmetic"},
      {"geohash of 48.8584, 2.2945 with 8 characters", "orv_geohash_encode", "geohash", k_text, 0, "u09tunqu",
       "the issue's reference"},
      // A distance between two points asked plainly is the geodesic's; the rhumb line's only when asked.
      {"distance between Lisbon 38\xC2\xB0" "42'N 9\xC2\xB0" "08'W and Madrid 40\xC2\xB0" "25'N 3\xC2\xB0" "42'W on WGS84",
       "orv_geodesic_midpoint", "distance", 504233.502, 0.01, "", "GeodSolve -i"},
      // A capability the question's words fit but whose reading places none of its values does not stand
      // against the one that places them all.
      {"how far is it from Cape Town 33.9249 S 18.4241 E to Johannesburg 26.2041 S 28.0473 E?",
       "orv_geodesic_midpoint", "distance", 1261119.442, 0.01, "", "GeodSolve -i"},
      // A point in brackets after its label is named by the words before the label ("centred on"), never
      // by the label's own words.
      {"azimuthal equidistant map centred on Paris (48.8566 N, 2.3522 E), WGS84: what is the y of Berlin at "
       "52.52 N 13.405 E?",
       "orv_azimuthal_equidistant_forward", "y", 463039.677, 0.01, "", "pyproj +proj=aeqd +ellps=WGS84"},
      {"rhumb line distance from Lisbon 38.7, -9.14 to Madrid 40.42, -3.7", "orv_rhumb_line_inverse", "distance",
       504969.989, 0.01, "", "RhumbSolve -i"},
      // A word that places the point in what is asked ("containing", "enclosing") names no result.
      {"central meridian of the utm zone containing Tokyo 35.68, 139.69?", "orv_utm_zone", "central_meridian", 141,
       0, "", "GeoConvert -u: zone 54"},
      {"the latitude band of the UTM zone enclosing 64.15 N 21.94 W", "orv_utm_zone", "band", k_text, 0, "W",
       "latitude bands of 8 degrees from 80 S, 64-72 N is W"},
      // A place's name right after the asked word, before its coordinates, names the place, not the result.
      {"distance Lima -12.05, -77.04 to Santiago -33.45, -70.67", "orv_geodesic_midpoint", "distance", 2457124.185,
       0.01, "", "GeodSolve -i"},
      {"rhumb line distance Lisbon 38.72, -9.14 to Madrid 40.42, -3.70", "orv_rhumb_line_inverse", "distance",
       504073.187, 0.01, "", "RhumbSolve -i"},
      // A code after the verb the capability is named by, the equator as a latitude, a compass word as a
      // direction.
      {"decode u4pruyd", "orv_geohash_decode", "lat_center", 57.648697, 1e-6, "", "geohash bits, exact arithmetic"},
      {"meridian arc length from the equator to 45N on WGS84", "orv_meridian_arc", "distance", 4984944.378, 0.01, "",
       "GeodSolve -i 0 0 45 0"},
      {"geodesic destination 800 km south-west of -33.87, 151.21 on WGS84, latitude?", "orv_geodesic_destination",
       "lat2", -38.799397, 1e-6, "", "GeodSolve azimuth 225"},
      {"UTM northing of 45.5, 9.2, use grs 80", "orv_utm_forward", "northing", 5038515.956, 0.01, "",
       "GeoConvert -u (WGS84, within 0.1 mm of GRS80 here)"},
      // Two labelled points from one to the other with no telling word or unit, or a unit written out.
      {"how far is it from Santiago -33.4489, -70.6693 to Mendoza -32.8895, -68.8458?", "orv_geodesic_midpoint",
       "distance", 181044.557, 0.01, "", "GeodSolve -i"},
      {"how far from Nairobi -1.2921, 36.8219 to Kampala 0.3476, 32.5825 in kilometres", "orv_geodesic_midpoint",
       "distance", 505528.110, 0.01, "", "GeodSolve -i"},
      // A code given as the value asks what is read from it.
      {"what point is geohash 9q8yy", "orv_geohash_decode", "lat_center", 37.77099609375, 1e-9, "",
       "geohash bits, exact arithmetic"},
      // Projection parameters by their meanings and symbols; a one-letter output asked by its symbol.
      {"Lambert conformal conic y of 40N 100W with standard parallels 33 and 45, origin 23N 96W, GRS80",
       "orv_lambert_conformal_conic_forward", "y", 1904595.046, 0.01, "", "pyproj +proj=lcc"},
      {"albers equal area x of 40 N 80 W, standard parallels 29.5 and 45.5, lat0 23, lon0 -96, GRS80",
       "orv_albers_equal_area_forward", "x", 1347574.627, 0.01, "", "pyproj +proj=aea"},
      // Networks written as edges; the source after "from node", a time cutoff.
      {"service area from node 1 with cutoff 5 on edges 0-1 3; 1-2 2; 2-3 2; 3-4 6; 0-4 1: how many nodes are "
       "reached?",
       "orv_service_area", "count", 5, 0, "", "networkx single_source_dijkstra_path_length"},
      {"a 10 min isochrone from node 2 on edges 0-1 4, 1-2 3, 2-3 5, 3-0 2: how many nodes?", "orv_service_area",
       "count", 4, 0, "", "networkx single_source_dijkstra_path_length"},
      {"shimbel index total for the network 0-1 2; 1-2 2; 2-3 3; 3-0 4; 1-3 1", "orv_shimbel_index", "total", 30,
       0, "", "networkx all-pairs Dijkstra, summed"},
      // A destination asked with no output named answers the destination point; degrees on an azimuth.
      {"geodesic destination 500 km due east of 10, 20 on WGS84", "orv_geodesic_destination", "lat2", 9.968778,
       1e-6, "", "GeodSolve azimuth 90"},
      {"geodesic destination from -33.8688, 151.2093, azimuth 120\xC2\xB0, distance 1500 km",
       "orv_geodesic_destination", "lon2", 166.396626, 1e-6, "", "GeodSolve azimuth 120"},
      // "how many km" asks a length; a point named "origin" and the height after each point.
      {"perth -31.9505, 115.8605 to adelaide -34.9285, 138.6007 how many km", "orv_geodesic_midpoint", "distance",
       2135434.056, 0.01, "", "GeodSolve -i"},
      {"ENU east coordinate of 46.02, 7.76 at 1700 m from the origin 46.017, 7.75 at 1673 m", "orv_geodetic_to_enu",
       "e", 774.560, 0.001, "", "pyproj EPSG:4979 to EPSG:4978, rotated to the origin's east"},
      // Grid coordinates as bare numbers or with E and N, UTM zones with their hemisphere, thousands
      // written with commas, "back to" and a closing "..., latitude?".
      {"convert UTM zone 32 north, easting 691000, northing 5335000 to latitude and longitude \xE2\x80\x94 "
       "latitude?",
       "orv_utm_inverse", "lat", 48.13955834877, 1e-8, "", "GeoConvert 32n 691000 5335000"},
      {"convert UTM 19 S 347000 E 6297000 N to longitude", "orv_utm_inverse", "lon", -70.64626047674, 1e-8, "",
       "GeoConvert 19s 347000 6297000"},
      // The way written in full after the metres, and the hemisphere named by its own word.
      {"In UTM zone 56, southern hemisphere, a point lies 334000 m east and 6252000 m north on WGS84. What is its "
       "longitude?",
       "orv_utm_inverse", "lon", 151.20551468693637, 1e-8, "", "GeoConvert 56s 334000 6252000"},
      {"what lat/lon is web mercator x = 1,335,834 m, y = 6,446,276 m? latitude please", "orv_web_mercator_inverse",
       "lat", 50.00000091800814, 1e-8, "", "pyproj EPSG:3857 to EPSG:4326"},
      {"EPSG:3857 x = 1335834, y = 6446276 back to lat/lon: latitude?", "orv_web_mercator_inverse", "lat",
       50.00000091800814, 1e-8, "", "pyproj EPSG:3857 to EPSG:4326"},
      {"Which latitude is the geocentric point X = 3,912,000 m, Y = 301,000 m, Z = 5,013,000 m on WGS84?",
       "orv_ecef_to_geodetic", "lat", 52.13711597878, 1e-8, "", "CartConvert -r"},
      // A journey from a point: its heading, its distance (in words too) and where it ends.
      {"leaving 43.3 N 5.4 E heading 210 for 400 km, where am I?", "orv_geodesic_destination", "lat2",
       40.15629807158, 1e-8, "", "GeodSolve 43.3 5.4 210 400000"},
      {"destination from 35.0 N 139.0 E, azimuth 120, three hundred km on WGS84, latitude?",
       "orv_geodesic_destination", "lat2", 33.61531999301, 1e-8, "", "GeodSolve 35 139 120 300000"},
      // Inches on a map, corners of a polygon with their hemispheres, points as pairs, DMS asked as output.
      {"5 inches on a 1:50,000 map \xE2\x80\x94 ground distance in metres?", "orv_map_scale_ground_distance",
       "ground_distance", 6350, 1e-6, "", "exact arithmetic, 1 in = 0.0254 m"},
      {"area of the geodesic polygon with corners 10N 20E, 10N 21E, 11N 21E, 11N 20E in km\xC2\xB2",
       "orv_geodesic_polygon_area", "area", 12108467312.577, 1, "", "pyproj Geod WGS84 polygon_area_perimeter"},
      {"mean centre and standard distance of points (0,0),(6,0),(3,6), standard distance?",
       "orv_mean_center_standard_distance", "std_distance", 3.7416573867739413, 1e-9, "",
       "exact arithmetic, sqrt(14)"},
      // A range of latitudes whose bare end takes the other's hemisphere, south to north.
      {"area of the cell from 34 to 33 S and 150 to 151 E on WGS84", "orv_graticule_cell_area", "area",
       10306222570.7, 1, "", "Planimeter -R (edges along parallels and meridians)"},
      // A network whose nodes are letters is read in the alphabet's order from 0.
      {"road network A-B 3, B-C 4, C-D 2, A-D 12: what's the total Shimbel index?", "orv_shimbel_index", "total", 62,
       0, "", "networkx all_pairs_dijkstra_path_length, summed"},
      {"write 151.2093 as a longitude in degrees minutes seconds \xE2\x80\x94 how many seconds?",
       "orv_decimal_to_dms", "seconds", 33.48, 1e-6, "", "exact arithmetic"},
      // The midpoint in other words, a cell by its size between two ranges under one "between", grid letters
      // before their numbers.
      {"what is the longitude of the point midway between Lisbon 38.7223 N 9.1393 W and Rome 41.9028 N 12.4964 E?",
       "orv_geodesic_midpoint", "lon_mid", 1.421668672, 1e-6, "", "GeodSolve -i, then GeodSolve for half the length"},
      {"how big is the one-degree cell between 35 and 36 degrees south and 140 and 141 degrees east, in square "
       "kilometres?",
       "orv_graticule_cell_area", "area", 10066275204.2, 1, "", "Planimeter -R"},
      {"zone 33 north, E 412000 N 5638000: what latitude is that?", "orv_utm_inverse", "lat", 50.886959551, 1e-6, "",
       "GeoConvert 33n 412000 5638000"},
      // Projections with a named centre, a latitude of true scale and a central meridian by their words.
      {"Lambert azimuthal equal-area centred on 52 N 10 E with false easting 4321000 m and false northing 3210000 m "
       "on GRS80: what's y for Vienna (48.2082 N, 16.3738 E)?",
       "orv_lambert_azimuthal_equal_area_forward", "y", 2808739.416, 0.01, "", "pyproj EPSG:4258 to EPSG:3035"},
      {"north polar stereographic, true scale at 70 N, central meridian 45 W, WGS84: y of Nuuk at 64.1814 N "
       "51.7216 W?",
       "orv_polar_stereographic_forward", "y", -2823712.947, 0.01, "", "pyproj +proj=stere +lat_ts=70 +lon_0=-45"},
      {"sinusoidal projection y of 25 N 40 E with the central meridian at Greenwich, WGS84", "orv_sinusoidal_forward",
       "y", 2766054.169, 0.01, "", "pyproj +proj=sinu +lon_0=0"},
      {"Transverse Mercator with central meridian 9\xC2\xB0" "E, k0 = 0.9996, false easting 500 km, origin at the "
       "equator on WGS84: easting of 48N 11E?",
       "orv_transverse_mercator_forward", "x", 649187.875, 0.01, "", "pyproj +proj=tmerc +lon_0=9 +k=0.9996"},
      // Lengths that point a way, a geostationary satellite seen from a place.
      {"from an origin at Zurich (47.3769 N, 8.5417 E, 408 m), a point 800 m west, 1200 m north and 35 m down - "
       "what's its latitude?",
       "orv_enu_to_geodetic", "lat", 47.387692352, 1e-6, "", "CartConvert -r -l 47.3769 8.5417 408"},
      {"Standing at 40.4168 N 3.7038 W, 650 m up: how high above the horizon is a geostationary satellite over 0 N "
       "28.2 E at 35786 km?",
       "orv_look_angles", "elevation", 32.998257683, 1e-5, "", "CartConvert -l, atan2(u, hypot(e, n))"},
      // A thing of the asker's ("my satellite dish") is where the look starts, whatever its words say of
      // the satellite; "to ... from ..." says the roles against the order written.
      {"My satellite dish in Madrid is at 40.4168 N, 3.7038 W, 667 m up; the geostationary satellite sits over 0 N "
       "19.2 E at 35,786 km height. On WGS84, at what elevation angle must I point the dish?",
       "orv_look_angles", "elevation", 37.681228304, 1e-6, "", "CartConvert -l 40.4168 -3.7038 667, atan2(u, hypot(e, n))"},
      // An axis word after a range names its ends; the unit asked says which result is wanted.
      {"What is the surface area of the cell from 85 to 90 degrees latitude and 0 to 360 degrees longitude, on WGS84, "
       "in km\xC2\xB2?",
       "orv_graticule_cell_area", "area", 979155200115.0, 1e3, "", "mpmath, a^2/2 (q(90) - q(85)) 2 pi"},
      // "How high" asks a height as "how far" a distance; "above the ellipsoid" says the ellipsoidal one.
      {"A GPS receiver reports earth-centred coordinates X = 4,027,894 m, Y = 307,046 m, Z = 4,919,475 m. How high "
       "is it above the WGS84 ellipsoid?",
       "orv_ecef_to_geodetic", "h", 149.751566, 1e-5, "", "CartConvert -r"},
      // A hemisphere after the second of two parallels is both's, no unit; a measure the capability's name
      // writes ("(1 m)") describes what is asked.
      {"In the USA Contiguous Albers equal-area conic (parallels 29.5 and 45.5 N, origin 23 N 96 W, GRS80, no false "
       "offsets), what is the x of Denver at 39.7392\xC2\xB0N 104.9903\xC2\xB0W?",
       "orv_albers_equal_area_forward", "x", -762409.0478, 1e-3, "", "pyproj aea lat_1=29.5 lat_2=45.5 ellps=GRS80"},
      {"Give me the 1-metre MGRS grid reference of the Brandenburg Gate in Berlin, 52.516275\xC2\xB0N 13.377704\xC2\xB0" "E.",
       "orv_mgrs_encode", "mgrs", k_text, 0, "33UUU8991819699", "GeoConvert -m"},
      // A size after the thing it sizes ("a field of 40 m by 20 m") that agrees with the area given restates it.
      {"Five wells in a field of 40 m by 20 m, so an area of 800, at x = [1, 5, 9, 14, 30] and y = [2, 8, 3, 12, 15]. "
       "Clark-Evans nearest neighbour index?",
       "orv_nearest_neighbour_index", "R", 1.459233956743458, 1e-9, "", "python3 mean NN distance / (0.5 sqrt(A/n))"},
      {"What constant bearing takes me to 20 N 150 W from 25 N 140 W along a rhumb line?", "orv_rhumb_line_inverse",
       "bearing", 241.704977517, 1e-7, "", "RhumbSolve -i 25 -140 20 -150, azi12 + 360"},
      {"From 40.4168 N 3.7038 W at 650 m, which azimuth do I point the dish to reach the geostationary satellite at "
       "longitude 28.2\xC2\xB0" "E (35786 km up)?",
       "orv_look_angles", "azimuth", 136.137219509, 1e-5, "", "CartConvert -l, atan2(e, n)"},
      // A bound after "within", matrices written row by row, a camera in its own words, a scale as two lengths.
      {"Road network 0-1 2, 1-2 3, 2-3 4, 0-4 5, 4-5 2, 3-5 1: how many nodes can a depot at node 1 reach within 6?",
       "orv_service_area", "count", 3, 0, "", "networkx single_source_dijkstra_path_length, cutoff 6"},
      // The facility's node named again later is the same value, and its words no other value's.
      {"from node 1 on edges 0-1 2, 1-2 5, 2-3 1, 1-3 4, 3-4 3, how many nodes are within a travel cost of 6 (node 1 "
       "included)",
       "orv_service_area", "count", 4, 0, "", "networkx single_source_dijkstra_path_length, cutoff 6"},
      {"Cohen's kappa for the confusion matrix 50 3 2; 6 41 5; 1 4 38", "orv_classification_accuracy", "kappa",
       0.789071916, 1e-6, "", "exact arithmetic"},
      {"Moran's I for y = 5, 3, 8, 2, 7 with W = 0 1 0 0 0; 1 0 1 0 0; 0 1 0 1 0; 0 0 1 0 1; 0 0 0 1 0, "
       "row-standardised",
       "orv_morans_i", "I", -0.923076923, 1e-6, "", "exact arithmetic, row-standardised weights"},
      // "Moran's I" says the global statistic's result whole; the local one, which takes the same data
      // without the choice of standardisation, gives only "local Moran's I of each location".
      {"Moran's I of y = 1, 2, 3, 4 with weights 0 1 0 0; 1 0 1 0; 0 1 0 1; 0 0 1 0, row standardized", "orv_morans_i",
       "I", 0.4, 1e-9, "", "exact arithmetic, row-standardised weights"},
      {"Drone camera with 2.4 \xC2\xB5m pixels, 5472 of them across, and an 8.8 mm lens, flying 120 m up: what's the "
       "ground sample distance in cm?",
       "orv_ground_sample_distance", "gsd", 0.0327272727, 1e-9, "", "exact arithmetic, pitch x height / focal length"},
      {"if 1 cm on the map is 500 m on the ground, how far is 6.3 cm in metres?", "orv_map_scale_ground_distance",
       "ground_distance", 3150, 1e-9, "", "exact arithmetic"},
      // A triangle given by its corners is a polygon; the 40th parallel south is a latitude.
      {"area of the geodesic triangle Paris (48.8566, 2.3522), Brussels (50.8503, 4.3517), Amsterdam (52.3676, "
       "4.9041)?",
       "orv_geodesic_polygon_area", "area", 8264791583.389, 1, "", "pyproj Geod WGS84 polygon_area_perimeter"},
      {"distance along the 40th parallel south from 5 E to 10 E", "orv_parallel_arc", "distance", 426969.285, 0.01,
       "", "pyproj Geod WGS84, N cos(phi) x 5 degrees"},
      {"origin Lyon (45.764, 4.8357, 170 m): what is the ENU east of Grenoble (45.1885, 5.7245, 212 m)?",
       "orv_geodetic_to_enu", "e", 69848.4200, 1e-3, "", "CartConvert -l 45.764 4.8357 170"},
      {"Look angles from Bern (46.948, 7.4474, 540 m) to Lucerne (47.05, 8.31, 435 m): what azimuth?",
       "orv_look_angles", "azimuth", 79.878725899, 1e-7, "", "CartConvert -l 46.948 7.4474 540, atan2(e, n)"},
      {"On a map of one in fifty thousand, what ground distance is 8 cm?", "orv_map_scale_ground_distance",
       "ground_distance", 4000, 1e-9, "", "exact arithmetic"},
      {"ground distance for 2 cm on a map at one to 250 000?", "orv_map_scale_ground_distance", "ground_distance",
       5000, 1e-9, "", "exact arithmetic"},
      {"Sailing from 20 N 150 W, keep a bearing of 60\xC2\xB0 for 300 nautical miles: what latitude do I reach?",
       "orv_rhumb_line_destination", "lat2", 22.509020849, 1e-8, "", "RhumbSolve 20 -150 60 555600"},
      {"Albers equal-area with parallels 29.5/45.5, origin 23 N 96 W, WGS84: easting of Denver at 39.74 N 104.99 W",
       "orv_albers_equal_area_forward", "x", -762375.2148, 1e-3, "", "pyproj aea lat_1=29.5 lat_2=45.5"},
      {"the y of Santiago at 33.45 S 70.67 W in web mercator", "orv_web_mercator_forward", "y", -3955187.3994, 1e-3,
       "", "pyproj EPSG:4326 to EPSG:3857"},
      // A lettered latitude with a bare longitude, heights beside their points, a unit the input's meaning
      // states, network weights after "is" and chains, node coordinates in brackets.
      {"From London (51.5 N, 0.0, on the ellipsoid) how high above the horizon is a geostationary satellite over "
       "0\xC2\xB0" "N 10\xC2\xB0" "E at 35,786 km ellipsoidal height? Elevation angle please.",
       "orv_look_angles", "elevation", 30.338880415, 1e-7, "",
       "pyproj EPSG:4979 to EPSG:4978, ENU rotation, atan2(u, hypot(e, n))"},
      {"With a local ENU origin at the Eiffel Tower base (48.8584, 2.2945, h 0 m), what is the ENU east of a point "
       "at 48.8606, 2.3376, h 35 m?",
       "orv_geodetic_to_enu", "e", 3162.513057, 1e-3, "", "pyproj EPSG:4979 to EPSG:4978, ENU rotation"},
      {"origin Lyon (45.764, 4.8357, h = 170 m): what is the ENU east of Grenoble (45.1885 N, 5.7245, h = 212 m)?",
       "orv_geodetic_to_enu", "e", 69848.419959, 1e-3, "", "pyproj EPSG:4979 to EPSG:4978, ENU rotation"},
      {"Thermal band radiance 8.9 W/(m\xC2\xB2 sr \xC2\xB5m) with K1 = 774.8853 and K2 = 1321.0789 \xE2\x80\x94 "
       "brightness temperature in kelvin?",
       "orv_brightness_temperature", "T", 295.009862042, 1e-6, "", "python3 K2 / log(K1 / L + 1)"},
      {"brightness temperature with K1 = 774.8853, K2 = 1321.0789 kelvin and a radiance of 7.1 W/(m2 sr um)",
       "orv_brightness_temperature", "T", 280.976526674, 1e-6, "", "python3 K2 / log(K1 / L + 1)"},
      {"Road network: 0-1 is 4, 1-2 is 2, 2-3 is 5, 0-3 is 9, 1-3 is 6. What's the total Shimbel index (dispersion) "
       "of the network?",
       "orv_shimbel_index", "total", 64, 0, "", "networkx all-pairs Dijkstra, summed"},
      {"Streets join nodes at (0,0), (4,0), (4,3), (8,3), (8,6) in a chain 0-1-2-3-4. What's the detour index from "
       "node 0 to node 4?",
       "orv_detour_index", "detour_index", 1.4, 1e-12, "", "networkx Dijkstra over Euclidean lengths / math.dist"},
      {"detour index from node 0 to node 3 with nodes at (0,0), (3,0), (3,4), (0,4) and streets 0-1, 1-2, 2-3",
       "orv_detour_index", "detour_index", 2.5, 1e-12, "", "networkx Dijkstra over Euclidean lengths / math.dist"},
      // Rows of a 3 x 3 window apart by commas or named by their side, north first.
      {"Horn slope of the window with south row 45 47 50, middle row 48 50 53 and north row 50 52 55, cell size 10 m",
       "orv_slope_aspect_horn", "slope_deg", 19.471220634, 1e-8, "", "python3 Horn's finite differences, atan"},
      {"slope in degrees by Horn of a 3 x 3 window 100 101 102, 99 100 101, 98 99 100 with 30 m cells",
       "orv_slope_aspect_horn", "slope_deg", 2.698950909, 1e-8, "", "python3 Horn's finite differences, atan"},
      // Standard parallels written "29.5/45.5" with no word that names them.
      {"Albers equal-area (29.5/45.5, origin 23N 96W, GRS80): northing of Chicago at 41.8781, -87.6298?",
       "orv_albers_equal_area_forward", "y", 2127632.753, 1e-3, "", "pyproj +proj=aea lat_1=29.5 lat_2=45.5"},
      {"Lambert conformal conic 33\xC2\xB0/45\xC2\xB0, origin 23 N 96 W on GRS80: what is the y of 40 N 100 W?",
       "orv_lambert_conformal_conic_forward", "y", 1904595.046, 1e-3, "", "pyproj +proj=lcc lat_1=33 lat_2=45"},
      {"meridian arc length 30/45 on WGS84", "orv_meridian_arc", "distance", 1664830.980, 1e-3, "",
       "pyproj Geod WGS84 inv(0, 30, 0, 45)"},
      // Two angles in degrees apart by a comma are a point, latitude first.
      {"UTM zone of 40.7128\xC2\xB0, -74.0060\xC2\xB0", "orv_utm_zone", "zone", 18, 0, "", "GeoConvert -u"},
      {"how far is it from 48.8566\xC2\xB0, 2.3522\xC2\xB0 to 51.5074\xC2\xB0, -0.1278\xC2\xB0?", "orv_geodesic_midpoint",
       "distance", 343923.120, 0.01, "", "pyproj Geod WGS84 inv"},
      // Greenwich as one end of a span of longitude.
      {"distance along the 40th parallel north between Greenwich and 10 degrees east, WGS84", "orv_parallel_arc",
       "distance", 853938.570, 0.01, "", "pyproj Geod WGS84, N cos(phi) x 10 degrees"},
      {"length of the parallel at 52 N from 5 degrees west to Greenwich on WGS84", "orv_parallel_arc", "distance",
       343390.080, 0.01, "", "pyproj Geod WGS84, N cos(phi) x 5 degrees"},
      // A code with a colon and the question after it.
      {"decode geohash gcpvj0d: latitude of the cell centre?", "orv_geohash_decode", "lat_center", 51.50733947753906,
       1e-12, "", "geohash bits, exact arithmetic"},
      {"decode dr5ru: the longitude please", "orv_geohash_decode", "lon_center", -73.98193359375, 1e-12, "",
       "geohash bits, exact arithmetic"},
      // "Shortest" over the Earth is the geodesic; initials name a projection; a linking word ends the phrase
      // of the value after it; a last sentence of its own names what is asked.
      {"what is the shortest path between 40.7128, -74.0060 and 51.5074, -0.1278?", "orv_geodesic_midpoint",
       "distance", 5585233.579, 0.01, "", "GeodSolve -i"},
      {"shortest distance over the earth between -22.9068, -43.1729 and -34.6037, -58.3816", "orv_geodesic_midpoint",
       "distance", 1967090.634, 0.01, "", "GeodSolve -i"},
      // A projection's centre written as its central meridian and latitude of origin.
      {"Lambert azimuthal equal-area easting of 50 N 5 E, central meridian 10 E, latitude of origin 52 N, GRS80",
       "orv_lambert_azimuthal_equal_area_forward", "x", -358200.549, 0.01, "", "pyproj +proj=laea +ellps=GRS80"},
      // The words that name the asked result ("local east coordinate of P") label no input: P is the point,
      // and the origin is the one the words before it name, wherever it is written.
      {"local east coordinate of 45.9763 N 7.6586 E, 4478 m, seen from an origin at 46.0207 N 7.7491 E, 1608 m, WGS84",
       "orv_geodetic_to_enu", "e", -7018.3337, 1e-3, "", "CartConvert -l 46.0207 7.7491 1608"},
      {"north coordinate of 46.5 N 8 E, 3000 m, relative to an origin at 46 N 7.5 E, 500 m (WGS84)",
       "orv_geodetic_to_enu", "n", 55724.0986, 1e-3, "", "CartConvert -l 46 7.5 500"},
      {"local up coordinate of 35.2 N 80.9 W, 250 m, from an origin at 35.5 N 80.5 W, 100 m, WGS84",
       "orv_geodetic_to_enu", "u", -40.6596, 1e-3, "", "CartConvert -l 35.5 -80.5 100"},
      // Values alone, then "in" and what they are wanted as.
      {"40\xC2\xB0" "26'46\" N in decimal degrees?", "orv_dms_to_decimal", "decimal", 40.446111111, 1e-8, "",
       "python3 40 + 26/60 + 46/3600"},
      {"22 54 30 S in decimal degrees", "orv_dms_to_decimal", "decimal", -22.908333333, 1e-8, "",
       "python3 -(22 + 54/60 + 30/3600)"},
      // The same after the asking words alone.
      {"what is 33\xC2\xB0" "52'12\" S in decimal degrees", "orv_dms_to_decimal", "decimal", -33.87, 1e-8, "",
       "python3 -(33 + 52/60 + 12/3600)"},
      {"express 2\xC2\xB0" "20'8\" E in decimal degrees", "orv_dms_to_decimal", "decimal", 2.335555556, 1e-8, "",
       "python3 2 + 20/60 + 8/3600"},
      // An angle written in words: its unit words are no names of the inputs after them, and they are
      // values, as the marks are, before "in".
      {"convert 51 degrees 28 minutes 38 seconds north to decimal degrees", "orv_dms_to_decimal", "decimal",
       51.477222222, 1e-8, "", "python3 51 + 28/60 + 38/3600"},
      {"what is 33 deg 52 min 10.5 sec S in decimal degrees", "orv_dms_to_decimal", "decimal", -33.869583333, 1e-8,
       "", "python3 -(33 + 52/60 + 10.5/3600)"},
      {"express 12 degrees 30 minutes south in decimal degrees", "orv_dms_to_decimal", "decimal", -12.5, 1e-12, "",
       "exact arithmetic"},
      // A range of longitude or latitude named by its axis word, with no hemisphere; a cell named by its size.
      {"how long is one degree of longitude along the 60th parallel (lon 0 to 1) on WGS84, in km?",
       "orv_parallel_arc", "distance", 55800.002, 0.01, "", "pyproj Geod WGS84, N cos(phi) pi/180"},
      {"how long is the parallel at latitude 50 between lon 3 and 4 on GRS80 in metres", "orv_parallel_arc",
       "distance", 71695.7536, 1e-3, "", "python3 N cos(phi) pi/180 on GRS80"},
      {"how long is the arc of the 30th parallel from longitude 0 to 2 on WGS84, in km", "orv_parallel_arc",
       "distance", 192972.5605, 1e-3, "", "python3 N cos(phi) 2 pi/180 on WGS84"},
      {"area of the 1 degree cell between 0 and 1 N and 20 and 21 E on WGS84 in square km",
       "orv_graticule_cell_area", "area", 12308463894.0, 1, "", "Planimeter -R"},
      // The seconds of a DMS form: "form" says its notation, "seconds" names the result and no time.
      {"how many seconds are in the DMS form of longitude -73.985656", "orv_decimal_to_dms", "seconds", 8.3616, 1e-9,
       "", "python3 Fraction arithmetic"},
      {"how many seconds are in the DMS form of the latitude 48.8566", "orv_decimal_to_dms", "seconds", 23.76, 1e-9,
       "", "python3 Fraction arithmetic"},
      // The noun of the asked phrase names the result; "north" before it names no input.
      {"north polar stereographic y of 72.6 N 50.7 W with true scale at 70 N and lon0 -45 on WGS84",
       "orv_polar_stereographic_forward", "y", -1889541.933, 1e-3, "", "pyproj +proj=stere +lat_0=90 +lat_ts=70"},
      {"south polar stereographic x of 75 S 120 E, true scale at 71 S, lon0 0, WGS84", "orv_polar_stereographic_forward",
       "x", 1419227.916, 1e-3, "", "pyproj +proj=stere +lat_0=-90 +lat_ts=-71"},
      // The tangent point of an azimuthal projection is its centre.
      {"gnomonic y of 50 N 5 W with the tangent point at 60 N 20 W on a 6371 km sphere", "orv_gnomonic_forward", "y",
       -1011922.036, 1e-3, "", "pyproj +proj=gnom +R=6371000"},
      {"LAEA easting of 50 N 5 E with the tangent point at 52 N 10 E on GRS80", "orv_lambert_azimuthal_equal_area_forward",
       "x", -358200.549, 0.01, "", "pyproj +proj=laea +ellps=GRS80"},
      // Words before the asked result's own symbol say what it is.
      {"burn ratio NBR when green 0.05, nir 0.40, swir1 0.30, swir2 0.20", "orv_water_burn_built_indices", "NBR",
       1.0 / 3.0, 1e-9, "", "python3 (0.40 - 0.20) / (0.40 + 0.20)"},
      // "(1 : ?)", "1 to what": the fraction asked, written with its unknown.
      {"what's the scale of a map where 6.5 cm stands for 1.3 km (1 : ?)", "orv_map_scale_from_distances", "scale",
       20000, 1e-9, "", "python3 1.3e5 / 6.5"},
      {"map scale 1:? if 4 cm on the map is 3 km on the ground", "orv_map_scale_from_distances", "scale", 75000, 1e-9,
       "", "python3 3e5 / 4"},
      {"6 cm on my map is 3 km on the ground - what's the scale, 1 to what", "orv_map_scale_from_distances", "scale",
       50000, 1e-9, "", "python3 3e5 / 6"},
      // What holds the values ends the asked phrase: "the tile holding P" asks the tile.
      {"x number of the slippy-map tile holding 35.6895 N 139.6917 E at zoom 16", "orv_web_map_tile", "tile_x", 58198, 0,
       "", "python3 floor((lon + 180) / 360 * 2^z)"},
      {"which slippy map tile holds 40.7128, -74.0060 at zoom 9", "orv_web_map_tile", "tile_x", 150, 0, "",
       "python3 floor((lon + 180) / 360 * 2^z)"},
      {"y of the web map tile containing 51.5074, -0.1278 at zoom 10", "orv_web_map_tile", "tile_y", 340, 0, "",
       "python3 floor((1 - asinh(tan(lat)) / pi) / 2 * 2^z)"},
      // "the x (easting) of P": the bracket glosses the result, and names no false easting.
      {"on an azimuthal equidistant map centred on London (51.5, -0.13), what is the x (easting) of New York (40.71, "
       "-74.01) in km, WGS84",
       "orv_azimuthal_equidistant_forward", "x", -5301063.810, 1e-3, "", "pyproj +proj=aeqd +ellps=WGS84"},
      {"azimuthal equidistant, centred on Paris (48.85, 2.35): what is the y (northing) of Berlin (52.52, 13.4) on WGS84",
       "orv_azimuthal_equidistant_forward", "y", 463742.173, 1e-3, "", "pyproj +proj=aeqd +ellps=WGS84"},
      // "halfway along the geodesic": a word placing one thing on another names no result.
      {"what's the latitude of the point halfway along the geodesic from Tokyo (35.68, 139.69) to Los Angeles (33.94, "
       "-118.41), WGS84",
       "orv_geodesic_midpoint", "lat_mid", 47.872515457, 1e-7, "", "GeodSolve -i, then GeodSolve at s12 / 2"},
      {"longitude of the point halfway along the geodesic between 40.64, -73.78 and 51.47, -0.45 on WGS84",
       "orv_geodesic_midpoint", "lon_mid", -41.290016432, 1e-7, "", "GeodSolve -i, then GeodSolve at s12 / 2"},
      {"LAEA easting of 50 N 5 E with centre 52 N 10 E on GRS80", "orv_lambert_azimuthal_equal_area_forward", "x",
       -358200.549, 0.01, "", "pyproj +proj=laea +ellps=GRS80"},
      {"ECEF Z coordinate of latitude 45.5, longitude 10, height 200 m", "orv_geodetic_to_ecef", "Z", 4526611.856,
       0.01, "", "pyproj EPSG:4979 to EPSG:4978"},
      {"forward azimuth at the destination when going 500 km from 0 N 0 E at azimuth 30", "orv_geodesic_destination",
       "azimuth2", 30.076885, 1e-6, "", "GeodSolve"},
      {"where do I arrive flying 3000 km from 40 N 74 W on an azimuth of 45 degrees? longitude please",
       "orv_geodesic_destination", "lon2", -40.156434, 1e-6, "", "GeodSolve"},
      // Edge weights with their unit after each pair, en-dashes and all; the range of the node numbers and
      // the names that label a list's items describe the values, and are none.
      {"A regional rail network links stations 0 to 13 as follows: 0\u20131 29 km; 0\u20132 18 km; 0\u20133 5 km; "
       "0\u20134 11 km; 0\u20135 11 km; 0\u201310 20 km; 1\u20137 7 km; 1\u20139 16 km; 2\u20134 17 km; 4\u20138 21 km; "
       "5\u20136 14 km; 5\u201310 11 km; 5\u201311 15 km; 6\u20138 26 km; 6\u201313 5 km; 7\u201312 9 km; 8\u201313 13 km; "
       "10\u201311 10 km; 10\u201312 13 km. What is the network's dispersion, i.e. the sum of the Shimbel indices of "
       "all stations (shortest-path km)?",
       "orv_shimbel_index", "total", 6186, 0, "", "networkx all_pairs_dijkstra_path_length, summed"},
      {"Populations of five Dutch cities: Amsterdam 931,298, Rotterdam 664,311, The Hague 562,839, Utrecht 374,238 "
       "and Eindhoven 246,417. What is the rank-size exponent q?",
       "orv_rank_size_rule", "q", 0.7672440494756623, 1e-9, "", "python3 least squares of ln P on ln rank"},
      // An area in square metres, the coordinates stated in metres, is a number in square coordinate units.
      {"I mapped 5 trees in a plot of 20000 m\xC2\xB2. Their x positions in metres are 10, 60, 110, 35, 90 and their y "
       "positions are 20, 80, 40, 130, 150. What is the Clark-Evans nearest-neighbour index R?",
       "orv_nearest_neighbour_index", "R", 1.976174587688453, 1e-9, "", "python3 mean NN distance / (0.5 sqrt(A/n))"},
      // Minutes on the weights and on the cutoff; posts named by the word the question calls its nodes by.
      {"Bus links with their times: 0-1 6 min, 1-2 4 min, 2-3 5 min, 3-4 3 min, 1-4 9 min, 4-5 2 min, 0-5 12 min. "
       "The garage is at node 2. How many nodes can a bus reach within 10 minutes?",
       "orv_service_area", "count", 6, 0, "", "networkx single_source_dijkstra_path_length, cutoff 10"},
      {"The roads of a valley join hamlets 0 to 7: 0\u20131 2.5 km; 1\u20132 3 km; 2\u20133 1.5 km; 3\u20134 4 km; "
       "4\u20135 2 km; 5\u20136 3.5 km; 6\u20137 1 km; 0\u20137 6 km; 2\u20135 5 km. Ambulance posts stand at hamlets "
       "1 and 5. What is the mean distance from a hamlet to its nearest ambulance post?",
       "orv_closest_facility", "mean_distance", 2.5, 1e-12, "", "networkx multi_source_dijkstra_path_length"},
      // A band in km, the coordinates in metres, is a threshold in metres; "S0" is the result's own symbol.
      {"Seven shops stand at x = [100, 900, 1500, 2400, 3100, 400, 1800] and y = [200, 300, 1100, 800, 1900, 2500, "
       "2600] (coordinates in metres). Using a distance band of 1.5 km, what is S0, the sum of the weights?",
       "orv_distance_band_weights", "s0", 12, 0, "", "python3 count of ordered pairs within 1500"},
      // "any node may host one": every node of the network is a candidate; "total" singles out the objective.
      {"p-median with 2 facilities on the network 0-1 4, 1-2 3, 2-3 2, 3-4 5, 0-4 7, 1-3 6, demand 10, 20, 30, 40, "
       "50; any node may host one. What is the total weighted distance?",
       "orv_p_median", "objective", 210, 1e-9, "", "networkx Dijkstra, all pairs of sites"},
      // Values written as people write them: parallels in degrees and minutes joined by "and", "no false
      // easting or northing", a point in brackets with its height above a named surface.
      {"A local Lambert grid: conformal conic on GRS80, standard parallels 44\xC2\xB0" "20\xE2\x80\xB2 N and 46\xC2\xB0" "40\xE2\x80\xB2 N, "
       "latitude of origin 45\xC2\xB0" "30\xE2\x80\xB2 N, central meridian 3\xC2\xB0" "15\xE2\x80\xB2 E, false easting 700000 m, false "
       "northing 300000 m. What is the longitude of x = 712345 m, y = 318765 m?",
       "orv_lambert_conformal_conic_inverse", "lon", 3.4084553109514695, 1e-9, "", "pyproj +proj=lcc inverse"},
      {"On the US Albers conic (GRS80, standard parallels 29.5\xC2\xB0 N and 45.5\xC2\xB0 N, latitude of origin 23\xC2\xB0 N, "
       "central meridian 96\xC2\xB0 W, with no false easting or northing), where is x = -1200000 m, y = 1500000 m? Give "
       "the latitude.",
       "orv_albers_equal_area_inverse", "lat", 35.78808393267432, 1e-9, "", "pyproj +proj=aea inverse"},
      {"From Greenwich (51.4779, -0.0015, 46 m above the WGS84 ellipsoid), what is the elevation angle to a "
       "geostationary satellite over the equator at 0\xC2\xB0 E, 35786 km up?",
       "orv_look_angles", "elevation", 31.110749622285812, 1e-8, "", "CartConvert -l, atan2(up, hypot(east, north))"},
      // Numbers that describe the data or name a thing are no values: a size that agrees with the data, a
      // number in a proper name, the 0 and 1 that code a binary list.
      {"A pixel in Band 10 of Landsat 8 has a radiance of 10.5 with K1 = 774.8853 and K2 = 1321.0789. What is its "
       "brightness temperature?",
       "orv_brightness_temperature", "T", 306.17390253707256, 1e-8, "", "mpmath K2 / ln(K1 / L + 1)"},
      {"Six farms lie in a 2 by 3 grid, numbered row by row. Farms that are organic are 1 and the others 0: y = [1, 0, "
       "1, 1, 0, 0], and the rook contiguity matrix is W = [[0, 1, 0, 1, 0, 0], [1, 0, 1, 0, 1, 0], [0, 1, 0, 0, 0, 1], "
       "[1, 0, 0, 0, 1, 0], [0, 1, 0, 1, 0, 1], [0, 0, 1, 0, 1, 0]]. How many black-white joins are there?",
       "orv_join_counts", "BW", 4, 0, "", "counted over the rook pairs"},
      {"Ten nests in a 50 m by 40 m meadow (area 2000) sit at x = [3.1, 12.5, 25.0, 33.3, 47.2, 8.8, 19.4, 28.6, 40.1, "
       "44.9] and y = [5.2, 30.1, 12.7, 38.0, 20.4, 18.9, 4.4, 26.3, 9.8, 35.5]. What is the Clark-Evans "
       "nearest-neighbour index?",
       "orv_nearest_neighbour_index", "R", 1.7014657701196460644, 1e-9, "", "mpmath mean nearest distance / (0.5 / sqrt(n / A))"},
      // The asked point written with the names of the samples' lists: its name is the value's.
      {"Eight soil pits at x = [10, 42, 75, 20, 55, 88, 30, 64] and y = [15, 8, 22, 60, 48, 70, 90, 85] have organic "
       "carbon z = [3.2, 4.1, 5.0, 2.7, 3.9, 4.4, 2.1, 3.3]. By ordinary kriging with a spherical variogram, nugget 0.2, "
       "sill 2 and range 60, what is the estimate at x = 40, y = 50?",
       "orv_ordinary_kriging", "estimate", 3.3419944658042901, 1e-9, "", "mpmath ordinary kriging system"},
      // Each list after its own name: the name after a list's last item leads the next list, and a remark in
      // brackets after the last list speaks of all of them.
      {"Wells stand at x 5, 25, 40, 15, 35, y 10, 5, 30, 40, 20 with water levels 101.2, 99.8, 100.5, 102.0, 98.9 "
       "(coordinates in metres). What is the IDW estimate at (20, 20) with power 2?",
       "orv_idw_interpolation", "estimate", 100.23366694115413, 1e-9, "", "sum(z / d^2) / sum(1 / d^2), math.hypot"},
      // The asked quantity in other words: "how compact" is the compactness, the score after the result's
      // name is that result, "lowest total" the minimum, "any of the hamlets" every node a candidate, a
      // unit before the data's list the data's, and "population-weighted travel distance" the weighted one.
      {"The parcel's corners, in metres, in order: x = [0, 4, 6, 5, 1], y = [0, 0, 3, 6, 4]. How compact is it, by "
       "the Polsby-Popper score?",
       "orv_polygon_compactness", "polsby_popper", 0.7876427360986917, 1e-9, "", "4 pi A / P^2 from Fraction, math.hypot"},
      {"Six hamlets, 0 to 5, have populations [50, 80, 20, 60, 40, 70]; the lanes between them, in km, are [0-1 3; "
       "1-2 4; 2-3 2; 3-4 5; 4-5 3; 5-0 6; 1-4 7; 2-5 4]. If we open 2 facilities in any of the hamlets, what is the "
       "lowest total population-weighted travel distance?",
       "orv_p_median", "objective", 710, 0, "", "networkx all-pairs Dijkstra, every pair of sites"},
      // Words that describe what is given, once every value is placed and the result is named: the shape of
      // the patch, where on the window the slope is taken, a unit squared, the kind of data a cell size is
      // of, a name glossed by the capability's initials and a boundary that goes back to its start.
      {"What area in square kilometres does the three-sided patch with corners 10N 20E, 10N 21E, 11N 20E enclose "
       "on WGS84?",
       "orv_geodesic_polygon_area", "area", 6063963290.7235565, 0.01, "", "pyproj Geod WGS84 polygon_area_perimeter"},
      {"A 3x3 window from a 10 m DEM, north row first: 120 118 115 / 121 117.5 113 / 123 119 114. What is the "
       "slope at the middle cell in degrees by Horn's method?",
       "orv_slope_aspect_horn", "slope_deg", 20.72256515326957, 1e-8, "", "Horn's differences, math.atan"},
      {"What is the Earth-centred (ECEF) Z coordinate of the top of the Eiffel Tower, 48.8584 N, 2.2945 E, 330 m "
       "above the WGS84 ellipsoid?",
       "orv_geodetic_to_ecef", "Z", 4780461.560653, 0.01, "", "CartConvert"},
      {"A parcel's boundary runs through (0, 0), (100, 0), (100, 50), (0, 50) and back to the start. What is its "
       "Polsby-Popper score?",
       "orv_polygon_compactness", "polsby_popper", 0.6981317007977318, 1e-9, "", "4 pi A / P^2"},
      // Edges written out after a word and a colon are the network, the first of them too.
      {"Travel times in minutes: 0-1 3 min; 1-2 4 min; 2-3 2 min; 0-3 10 min. How many nodes can be reached from "
       "node 0 within 8 minutes?",
       "orv_service_area", "count", 3, 0, "", "networkx single_source_dijkstra_path_length, cutoff 8"},
      // Places to choose among, the last of them after "or".
      {"Roads in km: [0-1 3; 1-2 4; 2-3 2; 3-4 5; 4-0 6; 1-3 7]. Demands are [10, 20, 30, 40, 50]. We open 2 "
       "facilities at nodes 0, 2, 3 or 4. What is the p-median objective?",
       "orv_p_median", "objective", 220, 0, "", "networkx all-pairs Dijkstra, every pair of sites"},
  };
  for (const WordsCase& c : cases) expect_answered(c);
}

// The asked output stated in the unit the question asks it in; in a unit of another kind it cannot be.
TEST(WordsQuestions, TheAnswerIsStatedInTheUnitAsked) {
  struct UnitCase {
    const char* question;
    const char* output;
    double want;
    double within;
    const char* unit;
    const char* source;
  };
  const std::vector<UnitCase> cases = {
      {"distance between Paris 48.8566, 2.3522 and Berlin 52.52, 13.405 in nautical miles?", "distance", 474.999631,
       1e-6, "nmi", "GeodSolve -i"},
      {"how far is it from 48.8566 N 2.3522 E to 52.52 N 13.405 E in km", "distance", 879.699316, 1e-6, "km",
       "GeodSolve -i"},
      {"area of the geodesic polygon with latitudes 0, 0, 1, 1 and longitudes 0, 1, 1, 0 in km\xC2\xB2", "area",
       12308.778362, 1e-6, "km\xC2\xB2", "Planimeter"},
      {"How big is the polygon with latitudes 10, 10, 11, 11 and longitudes 10, 11, 11, 10 in square miles?", "area",
       4675.105366, 1e-6, "mi^2", "Planimeter"},
      // A square or a cube typed without its power sign, before the question's subject or at its end.
      {"area in km2 of the geodesic polygon with vertices (0,0), (0,1), (1,1), (1,0) as lat,lon on WGS84", "area",
       12308.778362, 1e-6, "km^2", "Planimeter"},
      {"area of the one-degree cell between 50 and 51 N and 10 and 11 E on WGS84, in mi2", "area", 3047.202737, 1e-6,
       "mi^2", "Planimeter 7892.218858 km^2 / 2.589988110336"},
      {"meridional radius of curvature at latitude 30 degrees in km", "M", 6351.377104, 1e-6, "km",
       "a(1-e^2)/(1-e^2 sin^2)^1.5, WGS84"},
      {"the shortest way from 40.7128,-74.006 to 51.5074,-0.1278, how many km?", "distance", 5585.233579, 1e-6, "km",
       "GeodSolve -i"},
      // "how many" before a unit of several words: the unit asked, and the quantity of its kind.
      {"rhumb line from 20 N 10 W to 30 N 40 W, how many nautical miles", "distance", 1738.417490, 1e-6, "nmi",
       "RhumbSolve -i, 3219549.191428 m / 1852"},
      {"how many square kilometres is the one-degree cell between 50 and 51 N and 10 and 11 E on WGS84?", "area",
       7892.218858, 1e-6, "km^2", "Planimeter -R"},
      // The Celsius scale, whose zero is not kelvin's.
      {"A pixel in Band 10 of Landsat 8 has a radiance of 10.5 with K1 = 774.8853 and K2 = 1321.0789. What is its "
       "brightness temperature in degrees Celsius?",
       "T", 33.023902537072556, 1e-8, "degC", "mpmath K2 / ln(K1 / L + 1) - 273.15"},
      // A plain number its meaning or symbol says is in degrees is an angle, stated in the angle unit asked.
      {"slope in degrees for the 3x3 elevation grid 10 11 12 / 13 14 15 / 16 17 18 with 2 m cells (Horn)",
       "slope_deg", 57.688466762576155, 1e-9, "deg", "atan(hypot(0.5, 1.5)), Horn's differences"},
      {"geocentric latitude in radians at 45 degrees geodetic latitude", "geocentric", 0.7820397447212868, 1e-9, "rad",
       "atan((1 - f)^2 tan 45 deg), WGS84"},
  };
  for (const UnitCase& c : cases) {
    const Json result = ask_question(model::model_get(), c.question);
    EXPECT_EQ(result.string_or("outcome"), "SOLVED") << c.question << "\n" << result.string_or("message");
    const Json* asked = result.find("asked");
    ASSERT_NE(asked, nullptr) << c.question << "\n" << json_write(result);
    EXPECT_EQ(asked->string_or("output"), c.output) << c.question;
    EXPECT_EQ(asked->string_or("unit"), c.unit) << c.question;
    const Json* value = asked->find("value");
    ASSERT_TRUE(value != nullptr && value->is_number()) << c.question << "\n" << json_write(result);
    EXPECT_NEAR(value->as_double(), c.want, c.within) << c.question << " (" << c.source << ")";
    // The answer's headline value is the asked output in the unit asked.
    const Json* answer = result.find("answer");
    if (answer != nullptr && answer->string_or("solved_for") == c.output) {
      EXPECT_EQ(answer->string_or("unit"), c.unit) << c.question;
      EXPECT_NEAR(answer->find("value")->as_double(), c.want, c.within) << c.question;
    }
  }
  // A latitude is no length: the answer says so rather than a number in km.
  const Json result = ask_question(model::model_get(), "midpoint between 51.5074, -0.1278 and 48.8566, 2.3522: what latitude in km?");
  const Json* asked = result.find("asked");
  ASSERT_NE(asked, nullptr) << json_write(result);
  EXPECT_TRUE(asked->find("value")->is_null());
  EXPECT_NE(result.string_or("message").find("cannot be given in km"), std::string::npos) << result.string_or("message");
}

TEST(WordsQuestions, LetteredNodesAreNumberedAndTheNumberingIsSaid) {
  const Model& model = model::model_get();
  const Json result =
      ask_question(model, "service area from node C with cutoff 4 on edges A-B 3; B-C 2; C-D 2; D-E 6: which nodes?");
  EXPECT_EQ(result.string_or("capability"), "orv_service_area");
  const Json* inputs = result.find("inputs");
  ASSERT_NE(inputs, nullptr);
  EXPECT_EQ(json_write(*inputs), R"({"edges":"0-1 3; 1-2 2; 2-3 2; 3-4 6","source":2.0,"cutoff":4.0})");
  const Json* numbers = result.find("node_numbers");
  ASSERT_NE(numbers, nullptr);
  EXPECT_EQ(json_write(*numbers), R"({"A":0,"B":1,"C":2,"D":3,"E":4})");
  EXPECT_NE(result.string_or("message").find("A = 0, B = 1, C = 2, D = 3, E = 4"), std::string::npos);
  // A question whose network is written with numbers keeps its capital "A" a word.
  const Json plain = ask_question(model, "A service area from node 1 with cutoff 5 on edges 0-1 3; 1-2 2: how many nodes?");
  EXPECT_EQ(plain.find("node_numbers"), nullptr);
  // Compass points joined by dashes are directions, no network.
  const Json compass = ask_question(model, "What is the N-S and E-W extent of the cell between 60 and 61 N and 10 and 11 E?");
  EXPECT_EQ(compass.find("node_numbers"), nullptr) << json_write(compass);
}

// A result given for every node of a network, asked of one node by its number: that node's item is the
// asked value; a node the network does not have is said and no value given.
// Two lists side by side, the nodes of the stores and their floor areas, each on its own input; the store
// asked "at node 3" is one of those listed, not the origin.
TEST(WordsQuestions, ListsBesideEachOtherGoOnTheInputsTheirWordsName) {
  const char* question =
      "Streets: 0-1 2 km, 1-2 3 km, 0-2 6 km, 2-3 1 km, 1-3 5 km, 3-4 2 km. A shopper lives at node 0. Three shops "
      "stand at nodes 1, 3 and 4 with floor areas 5000, 12000 and 8000 m\xC2\xB2 respectively. With a Huff model "
      "using attractiveness exponent 1 and distance-decay exponent 2, what is the probability that the shopper "
      "picks the shop at node 3?";
  const Json result = ask_question(model::model_get(), question);
  ASSERT_EQ(result.string_or("outcome"), "SOLVED") << result.string_or("message");
  const Json* probabilities = answer_value(result, "probabilities");
  ASSERT_TRUE(probabilities != nullptr && probabilities->is_array() && probabilities->size() == 3) << json_write(result);
  // networkx single_source_dijkstra_path_length from 0, S / d^2 normalised
  EXPECT_NEAR(probabilities->items()[1].as_double(), 0.1951219512195122, 1e-9);
}

TEST(WordsQuestions, AnItemOfAResultForEveryNodeIsAskedByItsNode) {
  struct Case {
    const char* question;
    const char* output;
    double item;
    double want;  // NaN: the network has no such node
    const char* source;
  };
  const Case cases[] = {
      {"on the network 0-1 4; 1-2 2; 0-2 7; 2-3 3; 3-4 5; 1-4 9, what's the Shimbel index of node 0", "shimbel", 0, 32,
       "networkx single_source_dijkstra_path_length, summed"},
      {"what is node 1's Shimbel index in 0-1 4; 1-2 2; 0-2 7; 2-3 3", "shimbel", 1, 11,
       "networkx single_source_dijkstra_path_length, summed"},
      {"distance from node 3 to its nearest facility, network 0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 5, facilities at 0 and 4",
       "distance", 3, 5, "networkx multi_source_dijkstra_path_length"},
      {"Shimbel index of node 9 on the network 0-1 2; 1-2 3; 0-2 6; 2-3 1", "shimbel", 9, k_text, "four nodes"},
  };
  for (const Case& c : cases) {
    const Json result = ask_question(model::model_get(), c.question);
    const Json* asked = result.find("asked");
    ASSERT_NE(asked, nullptr) << c.question << "\n" << json_write(result);
    EXPECT_EQ(asked->string_or("output"), c.output) << c.question;
    const Json* item = asked->find("item");
    ASSERT_TRUE(item != nullptr && item->is_number()) << c.question;
    EXPECT_EQ(item->as_double(), c.item) << c.question;
    const Json* value = asked->find("value");
    ASSERT_NE(value, nullptr) << c.question;
    if (std::isnan(c.want)) {
      EXPECT_TRUE(value->is_null()) << c.question;
      EXPECT_NE(result.string_or("message").find("no node 9: its nodes are 0 to 3."), std::string::npos)
          << result.string_or("message");
      EXPECT_EQ(result.string_or("outcome"), "INVALID_INPUT") << json_write(result);  // never a success
    } else {
      EXPECT_EQ(result.string_or("outcome"), "SOLVED") << c.question;
      ASSERT_TRUE(value->is_number()) << c.question << "\n" << json_write(result);
      EXPECT_EQ(value->as_double(), c.want) << c.question << " (" << c.source << ")";
    }
  }
}

TEST(WordsQuestions, ValuesThatGoNowhereAreNamedAndNothingIsAnswered) {
  const Model& model = model::model_get();
  const Json result = ask_question(model, "what UTM zone is New York, 40.7128 N 74.0060 W, 17 and 3?");
  EXPECT_EQ(result.string_or("outcome"), "NEEDS_INPUT");
  EXPECT_EQ(result.find("answer"), nullptr);
  const Json* unplaced = result.find("unplaced");
  ASSERT_NE(unplaced, nullptr);
  EXPECT_EQ(json_write(*unplaced), R"(["17","3"])");
  EXPECT_NE(result.string_or("message").find("could not be placed: 17, 3"), std::string::npos);

  // A value spelled in words is named whole, as written, never a part of it.
  const std::pair<const char*, const char*> spelled[] = {
      {"what UTM zone is New York, 40.7128 N 74.0060 W, one thousand two hundred, 600 and 300?",
       R"(["1200","600","300"])"},
      {"what UTM zone is New York, 40.7128 N 74.0060 W, twenty-five thousand?", R"(["25000"])"},
  };
  for (const auto& [question, values] : spelled) {
    const Json asked = ask_question(model, question);
    const Json* named = asked.find("unplaced");
    ASSERT_NE(named, nullptr) << question;
    EXPECT_EQ(json_write(*named), values) << question;
  }

  // A point written where a capability takes two is not spread over them, and the question's words
  // stay a doubt rather than an answer from some other point.
  const Json one = ask_question(model, "how far is it from 51.5074, -0.1278?");
  EXPECT_EQ(one.find("answer"), nullptr) << json_write(one);

  // A network question that gives no network names it as missing rather than answering the worked
  // example's network.
  const Json network = ask_question(model, "service area from node 3 with cutoff 10");
  EXPECT_EQ(network.string_or("outcome"), "NEEDS_INPUT");
  EXPECT_EQ(network.find("answer"), nullptr);
  const Json* needs = network.find("needs");
  ASSERT_NE(needs, nullptr);
  EXPECT_EQ(json_write(*needs), R"(["edges"])");

  // A cell's size that the ranges do not give is a value read nowhere, not a size taken from the ranges.
  const Json cell = ask_question(model, "area of the 2\xC2\xB0 by 2\xC2\xB0 cell between 60 and 61 N and 10 and 11 E on WGS84");
  EXPECT_EQ(cell.string_or("outcome"), "NEEDS_INPUT") << json_write(cell);
  EXPECT_EQ(cell.find("answer"), nullptr);
}

// A word read under the name the capabilities use ("average" as "mean") is quoted as the question wrote it.
TEST(WordsQuestionDoubts, DoubtsQuoteTheWordsWritten) {
  for (const char* question : {"what is the average slope of a 3 x 3 window", "Average ground speed of the journey",
                               "slope of the average window 1 2 3"}) {
    const Json result = ask_question(model::model_get(), question);
    const std::string message(result.string_or("message"));
    EXPECT_NE(message.find("'average'"), std::string::npos) << question << "\n" << message;
    EXPECT_EQ(message.find("'mean'"), std::string::npos) << question << "\n" << message;
  }
}

// Each row was refused as "could not be read completely" or ambiguous although every value was placed.
TEST(WordsQuestionDoubts, WhollyReadQuestionsAreAnsweredWithoutDoubt) {
  const std::vector<WordsCase> cases = {
      // A choice the question names ("of the GRS80 ellipsoid") is a value given, not a result asked.
      {"What is the meridional radius of curvature M of the WGS84 ellipsoid at 30\xC2\xB0 latitude?",
       "orv_radii_of_curvature", "M", 6351377.1037, 1e-3, "", "mpmath a(1-e2)/(1-e2 sin^2)^1.5"},
      {"What is the prime vertical radius of curvature N of the GRS80 ellipsoid at 45\xC2\xB0 N?",
       "orv_radii_of_curvature", "N", 6388838.2902, 1e-3, "", "mpmath a/sqrt(1-e2 sin^2)"},
      // "along the geodesic" names the line; "along" alone tells no capability, and an input only the
      // other line takes ("bearing") does not outweigh the line named.
      {"How far is Madrid (40.4168, -3.7038) from Rome (41.9028, 12.4964) along the geodesic, in km?",
       "orv_geodesic_midpoint", "distance", 1367607.3701, 1e-3, "", "GeodSolve -i"},
      {"What is the distance from Quito (0.1807 S, 78.4678 W) to Bogota (4.711, -74.0721) along the geodesic?",
       "orv_geodesic_midpoint", "distance", 729044.3909, 1e-3, "", "GeodSolve -i"},
      {"Leaving Reykjavik (64.1466 N, 21.9426 W) on an initial azimuth of 135 degrees, where am I after 800 km "
       "along the geodesic? Give the latitude.",
       "orv_geodesic_destination", "lat2", 58.685621374, 1e-8, "", "GeodSolve -p 9"},
      // A place's name before its coordinates, a noun after the projection's initials, and "how wide is the
      // swath" describe things; they ask nothing else.
      {"Transverse Mercator with origin 0 N 3 E, scale factor 0.9996, false easting 500 km, GRS80: what is the "
       "northing of the Eiffel Tower on the Champ de Mars, Paris (48.8584 N, 2.2945 E)?",
       "orv_transverse_mercator_forward", "y", 5411954.9098, 1e-3, "", "pyproj +proj=tmerc +ellps=GRS80"},
      // A meridian with its hemisphere after "central meridian" is the projection's, not the point's.
      {"Transverse Mercator, central meridian 15\xC2\xB0 E, latitude of origin 0, scale factor 0.9996, false easting "
       "500000 m, WGS84: what's the easting of the Brandenburg Gate on Pariser Platz, Berlin (52.5163 N, 13.3777 E)?",
       "orv_transverse_mercator_forward", "x", 389917.8326, 1e-3, "", "pyproj +proj=tmerc +ellps=WGS84"},
      {"What's the easting of Lisbon (38.7223 N, 9.1393 W) in the LAEA grid centred on 52 N 10 E, false easting "
       "4321 km, false northing 3210 km, GRS80?",
       "orv_lambert_azimuthal_equal_area_forward", "x", 2665519.2143, 1e-3, "", "pyproj +proj=laea +ellps=GRS80"},
      {"A camera with 4.4 \xC2\xB5m pixels and an 8.8 mm lens takes images 4000 pixels across. At 120 m above ground, "
       "how wide is the swath?",
       "orv_ground_sample_distance", "swath", 240, 1e-9, "", "exact arithmetic"},
      {"On a Mollweide map, how big is the maximum angular distortion at 30\xC2\xB0 N, 45\xC2\xB0 east of the central "
       "meridian?",
       "orv_tissot_indicatrix", "omega", 14.420260635, 1e-8, "", "pyproj Proj('+proj=moll').get_factors"},
      {"Convert 33\xC2\xB0" "52'10\" S into decimal degrees.", "orv_dms_to_decimal", "decimal", -33.869444444, 1e-8, "",
       "exact arithmetic"},
      // "turn X into Y" converts as "convert" does; "coordinate" and "component" say a value's kind.
      {"Turn 73\xC2\xB0" "58'10\" W into decimal degrees.", "orv_dms_to_decimal", "decimal", -73.969444444, 1e-8, "",
       "exact arithmetic"},
      {"Put Lima (12.0464 S, 77.0428 W) into Web Mercator: what is its y coordinate?", "orv_web_mercator_forward", "y",
       -1350989.4821, 1e-3, "", "pyproj EPSG:4326 -> EPSG:3857"},
      {"What is the 6-character geohash of the point 48.8584, 2.2945?", "orv_geohash_encode", "geohash", k_text, 0,
       "u09tun", "python3 bisection"},
      // Rows written as lists beside the matrix they make, or a window written twice, say its values again.
      {"A 3 by 3 window of elevations with 10 m cells, north row first: 100 101 103 / 98 100 102 / 95 97 99 "
       "(metres), i.e. [[100, 101, 103], [98, 100, 102], [95, 97, 99]]. Using Horn's method, what is the aspect?",
       "orv_slope_aspect_horn", "aspect_deg", 221.423665625, 1e-8, "", "mpmath Horn gradients, atan2"},
      {"Map classes in rows, reference in columns: urban 50, 5, 1; rural 10, 35, 2; water 1, 2, 30, i.e. the "
       "confusion matrix [[50, 5, 1], [10, 35, 2], [1, 2, 30]]. What is the kappa?",
       "orv_classification_accuracy", "kappa", 0.76233668969, 1e-9, "", "python3 (po - pe) / (1 - pe)"},
      // Digits grouped by blanks, a name with a number, one hemisphere after two parallels, "no false origin".
      {"In Lambert-93 (standard parallels 44\xC2\xB0 and 49\xC2\xB0 N, origin 46.5\xC2\xB0 N 3\xC2\xB0 E, false "
       "easting 700 000 m, false northing 6 600 000 m, GRS80), what is the easting of Lyon at 45.7640 N 4.8357 E?",
       "orv_lambert_conformal_conic_forward", "x", 842666.6592, 1e-3, "", "pyproj +proj=lcc +ellps=GRS80"},
      {"Albers equal-area, standard parallels 29.5\xC2\xB0 N and 45.5\xC2\xB0 N, latitude of origin 23, central "
       "meridian 96\xC2\xB0 W, GRS80, no false origin. What is the northing of Denver, 39.7392\xC2\xB0 N "
       "104.9903\xC2\xB0 W?",
       "orv_albers_equal_area_forward", "y", 1893843.5996, 1e-3, "", "pyproj +proj=aea +ellps=GRS80"},
      {"A Lambert conformal conic point (parallels 44 and 49 N, origin 46.5 N 3 E, FE 700 000 m, FN 6 600 000 m, "
       "GRS80) has x = 842 000 m and y = 6 519 000 m. What is its longitude?",
       "orv_lambert_conformal_conic_inverse", "lon", 4.826850003, 1e-8, "", "pyproj +proj=lcc +ellps=GRS80, inverse"},
      // A course held all the way is a rhumb line; a sentence that only names the unit asks nothing.
      {"Holding a steady heading of 045\xC2\xB0 from Lisbon (38.7223 N, 9.1393 W), we travel 1200 km. What latitude "
       "do we arrive at on WGS84?",
       "orv_rhumb_line_destination", "lat2", 46.360919332, 1e-8, "", "RhumbSolve -p 9"},
      {"How far is Tokyo (35.6762 N, 139.6503 E) from Sydney (33.8688 S, 151.2093 E) on WGS84? Express the answer "
       "in kilometres.",
       "orv_geodesic_midpoint", "distance", 7792174.8271, 1e-3, "", "GeodSolve -i -p 9"},
      // A traveller who ends, finishes or ends up somewhere asks the destination.
      {"From Montreal at 45\xC2\xB0" "30'N 73\xC2\xB0" "34'W I head out on bearing 60\xC2\xB0 for 1500 km along the "
       "geodesic \xE2\x80\x94 what longitude do I end at?",
       "orv_geodesic_destination", "lon2", -54.969154798, 1e-8, "", "GeodSolve -p 9"},
      {"Starting at 10\xC2\xB0N 20\xC2\xB0" "E on a bearing of 30 degrees for 900 km along the geodesic, what latitude do "
       "we finish at?",
       "orv_geodesic_destination", "lat2", 17.012903035, 1e-8, "", "GeodSolve -p 9"},
      {"Leaving Lima (12.0464 S, 77.0428 W) on an azimuth of 200\xC2\xB0, where do I end up after 500 km on the "
       "ellipsoid? Latitude please.",
       "orv_geodesic_destination", "lat2", -16.28795276, 1e-8, "", "GeodSolve -p 9"},
      {"From 20 N 150 W I sail on a constant bearing of 45\xC2\xB0 for 400 km: where do I end up? Latitude?",
       "orv_rhumb_line_destination", "lat2", 22.554558374, 1e-8, "", "RhumbSolve -p 9"},
      // A height "above" the ellipsoid is the height given.
      {"ECEF X of 31.5 N, 35.5 E, 420 m above the WGS84 ellipsoid?", "orv_geodetic_to_ecef", "X", 4431711.2430, 1e-3,
       "", "CartConvert"},
      // "the summit of Everest (...)": the words before a given place describe it; they ask no result.
      {"What's the ECEF X coordinate of the summit of Everest (27.9881 N, 86.9250 E, 8848 m above the WGS84 "
       "ellipsoid)?",
       "orv_geodetic_to_ecef", "X", 302769.8935, 1e-3, "", "CartConvert"},
      {"What is the ECEF Z of the top of Mont Blanc (45.8326 N, 6.8652 E, 4808 m above the ellipsoid, WGS84)?",
       "orv_geodetic_to_ecef", "Z", 4555751.6887, 1e-3, "", "CartConvert"},
      {"ECEF Y coordinate of the centre of Quito at 0.1807 S, 78.4678 W, 2850 m above the WGS84 ellipsoid?",
       "orv_geodetic_to_ecef", "Y", -6252139.9770, 1e-3, "", "CartConvert"},
      // "I need the row (y)": a sentence that asks for the quantity as "give" does.
      {"Which slippy-map tile at zoom 14 holds Tokyo (35.6762, 139.6503)? I need the row (y).", "orv_web_map_tile",
       "tile_y", 6451, 0, "", "pyproj EPSG:3857, floor"},
      {"Nairobi 1.2921 S 36.8219 E in UTM: I need the northing.", "orv_utm_forward", "northing", 9857079.9660, 1e-3,
       "", "pyproj EPSG:32737"},
      // "Nairobi's (...) northing": the place and its coordinates come before the asked word.
      {"UTM: what is Nairobi's (1.2921 S, 36.8219 E) northing?", "orv_utm_forward", "northing", 9857079.9660, 1e-3,
       "", "pyproj EPSG:32737"},
      {"UTM: what is Denver's (39.7392, -104.9903) northing?", "orv_utm_forward", "northing", 4398811.6676, 1e-3, "",
       "pyproj EPSG:32613"},
      // Single letters naming the numbers after them, in any order; a unit after the last is every one's.
      {"latitude of the geocentric point Y 507822.4 X 4367415.4 Z 4605457.5 m", "orv_ecef_to_geodetic", "lat",
       46.519700062, 1e-8, "", "CartConvert -r"},
      {"geocentric X 4198.9446 Y 174.7471 Z 4781.8869 km: latitude?", "orv_ecef_to_geodetic", "lat", 48.880000284,
       1e-8, "", "CartConvert -r, 4198944.6 174747.1 4781886.9 m"},
      // A hemisphere after the number an angle's symbol names signs it.
      {"polar stereographic north, true scale at 70 N, lon0 45 W, WGS84: x of 72 N 40 W",
       "orv_polar_stereographic_forward", "x", 171299.441, 1e-3, "", "pyproj +proj=stere +lat_ts=70 +lon_0=-45"},
      {"transverse mercator with lat0 10 S, lon0 20 E, k0 0.9996: y of 12 S 21 E on WGS84",
       "orv_transverse_mercator_forward", "y", -221338.679, 1e-3, "", "pyproj +proj=tmerc +lat_0=-10 +lon_0=20"},
      // A place's name and its signed coordinates, unbracketed, before the asked words.
      {"Lima -12.0464 -77.0428 UTM northing in metres", "orv_utm_forward", "northing", 8667487.897, 1e-3, "",
       "GeoConvert -u"},
      {"San Jose 9.9281 N, 84.0907 W UTM easting", "orv_utm_forward", "easting", 819045.897, 1e-3, "", "GeoConvert -u"},
      {"Web Mercator: what's Santiago's (33.45 S, 70.67 W) y?", "orv_web_mercator_forward", "y", -3955187.3994, 1e-3,
       "", "pyproj EPSG:3857"},
      // The asked word is no mention of the optional input that shares it (false easting).
      {"Lambert conformal conic, standard parallels 33 and 45, origin 23N 96W, GRS80: what's Denver's (39.7392, "
       "-104.9903) easting?",
       "orv_lambert_conformal_conic_forward", "x", -765221.1425, 1e-3, "", "pyproj +proj=lcc"},
      // "its gamma index": the asked word that is a result's symbol names that result.
      {"A network with links 0-1, 1-2, 2-3, 3-4, 4-0, 0-2 and 1-3: what's its gamma index?",
       "orv_network_connectivity_indices", "gamma", 7.0 / 9.0, 1e-12, "", "networkx e / (3(v - 2))"},
      {"What is the beta index of a network with edges 0-1, 1-2, 2-0, 2-3?", "orv_network_connectivity_indices",
       "beta", 1.0, 1e-12, "", "networkx e / v"},
      // With no asking word, the sentence that ends in the question mark asks.
      {"A network with edges 0-1, 1-2, 2-3, 3-0 and 0-2. Gamma index?", "orv_network_connectivity_indices", "gamma",
       5.0 / 6.0, 1e-12, "", "networkx e / (3(v - 2))"},
      {"Tokyo is at 35.6762, 139.6503 and I use zoom 14. Tile row?", "orv_web_map_tile", "tile_y", 6451, 0, "",
       "pyproj EPSG:3857, floor"},
      {"Point 52.2 N 0.12 E on WGS84. UTM zone?", "orv_utm_forward", "zone", 31, 0, "", "GeoConvert -u"},
      // A ";" parts a list's items, not sentences.
      {"shimbel index for the network 0-1 1; 1-2 2; 2-3 1; 1-3 4; 3-4 3 \xE2\x80\x94 total over all nodes?",
       "orv_shimbel_index", "total", 68, 1e-12, "", "networkx all_pairs_dijkstra_path_length, summed"},
      // Before the asking word a compound describes a value unless a capability is named by it.
      {"North polar stereographic, true scale at 70\xC2\xB0N, straight-down meridian 45\xC2\xB0W, WGS84: what's the y "
       "of Longyearbyen (78.2232 N, 15.6267 E)?",
       "orv_polar_stereographic_forward", "y", -627875.4207, 1e-3, "", "pyproj +proj=stere +lat_ts=70 +lon_0=-45"},
      {"South polar stereographic, true scale at 71\xC2\xB0S, straight-up meridian 0\xC2\xB0, WGS84: what's the x of "
       "McMurdo (77.8419 S, 166.6863 E)?",
       "orv_polar_stereographic_forward", "x", 305305.2602, 1e-3, "", "pyproj +proj=stere +lat_ts=-71 +lon_0=0"},
      {"Earth-fixed coordinates X = -2694044.4 m, Y = -4266368.8 m, Z = 3888310.0 m on WGS84: what's the latitude?",
       "orv_ecef_to_geodetic", "lat", 37.804367971, 1e-8, "", "CartConvert -r"},
      // "what bearing takes a ship ...", "what distance separates Lisbon ...": the verb ends the asked phrase;
      // a compass bearing is a bearing.
      {"What constant compass bearing takes a ship from Cape Town (33.9249 S, 18.4241 E) to Perth (31.9523 S, "
       "115.8613 E)?",
       "orv_rhumb_line_inverse", "bearing", 88.624555093, 1e-8, "", "RhumbSolve -i"},
      {"What constant bearing gets a ship from 10 N 20 W to 30 N 40 W?", "orv_rhumb_line_inverse", "bearing",
       360 - 43.201813392, 1e-8, "", "RhumbSolve -i, azimuth -43.2 as a bearing"},
      {"What distance separates Lisbon (38.7223 N, 9.1393 W) and Boston (42.3601 N, 71.0589 W) along a rhumb line?",
       "orv_rhumb_line_inverse", "distance", 5258931.4296, 1e-3, "", "RhumbSolve -i"},
      // A distance asked plainly is the geodesic one.
      {"On an azimuthal equidistant map centred on Paris (48.8566, 2.3522), how far from the centre is Cairo "
       "(30.0444, 31.2357) in km?",
       "orv_azimuthal_equidistant_forward", "distance", 3212484.3925, 1e-3, "", "GeodSolve -i"},
      {"Azimuthal equidistant map centred on Tokyo (35.6762, 139.6503): how far from the centre does Honolulu "
       "(21.3069, -157.8583) plot, in km?",
       "orv_azimuthal_equidistant_forward", "distance", 6218965.1073, 1e-3, "", "GeodSolve -i"},
      // Once the asked result is named, words of what it is of ("cape town", "a geostationary satellite",
      // "the T-shaped polygon", "the DMS form") name no other result; "score" names none.
      {"web mercator x of cape town 33.9249 S 18.4241 E", "orv_web_mercator_forward", "x", 2050961.4303243514, 1e-3,
       "", "pyproj EPSG:3857"},
      {"polsby popper score of the T-shaped polygon (0,0) (6,0) (6,2) (4,2) (4,6) (2,6) (2,2) (0,2)",
       "orv_polygon_compactness", "polsby_popper", 80 * 3.141592653589793 / 576, 1e-9, "",
       "exact arithmetic 4 pi A / P^2, A = 20, P = 24"},
      {"33.8688 degrees south, how many seconds in the DMS form", "orv_decimal_to_dms", "seconds", 7.68, 1e-9, "",
       "exact arithmetic 0.8688 * 3600 - 52 * 60"},
      // "how far east/north" asks that component of the local offset; "total" before the asked noun names the
      // result of that symbol; "how many nodes" the count of them.
      {"local ENU: origin 40N 3W at 600 m, point 40.1N 2.9W at 700 m, how far east is it in km",
       "orv_geodetic_to_enu", "e", 8527.846128317062, 1e-3, "", "pyproj EPSG:4979 to EPSG:4978, ENU rotation"},
      {"network edges 0-1 2, 1-2 3, 2-0 4: total shimbel index?", "orv_shimbel_index", "total", 18, 1e-12, "",
       "networkx all_pairs_dijkstra_path_length, summed"},
      {"network 0-1 3, 1-2 3, 2-3 3: what is the total shimbel index (dispersion)?", "orv_shimbel_index", "total",
       60, 1e-12, "", "networkx all_pairs_dijkstra_path_length, summed"},
      {"how many nodes can be reached from node 1 within 3 on edges 0-1 2, 1-2 2, 2-3 2", "orv_service_area",
       "count", 3, 0, "", "networkx single_source_dijkstra_path_length, cutoff 3"},
      // "a 35 mm lens" is the focal length, "8000 px" the pixels; a colon ends the heading that names the
      // result ("GSD in cm: 2.4 um pixels").
      {"GSD in cm: 2.4 um pixels, 8.8 mm lens, 5472 px across, flying 100 m up", "orv_ground_sample_distance", "gsd",
       2.4e-6 * 100 / 8.8e-3, 1e-12, "", "exact arithmetic pitch * height / focal length"},
      {"swath width in m of a camera with 4 micrometre pixels, 35 mm lens, 8000 px, 500 m up",
       "orv_ground_sample_distance", "swath", 8000 * 4e-6 * 500 / 0.035, 1e-9, "",
       "exact arithmetic pixels * pitch * height / focal length"},
      // Two lists: the words before one name its input, the other, described by words of its own, is the rest.
      {"index of dissimilarity: minority counts 10, 40, 200 in tracts of 500, 400, 600 people",
       "orv_segregation_evenness", "dissimilarity", 0.48, 1e-12, "",
       "exact arithmetic 0.5 sum |x/X - (t - x)/(T - X)|"},
      // "3 tracts of 500 people each": one value for each of a count of things is a list of it.
      {"index of dissimilarity: minority counts 10, 40, 200 in 3 tracts of 500 people each",
       "orv_segregation_evenness", "dissimilarity", 0.56, 1e-12, "",
       "exact arithmetic 0.5 sum |x/X - (t - x)/(T - X)|"},
      // A height in the point's brackets with its word after the unit.
      {"geocentric Y coordinate of Nairobi (-1.2921, 36.8219, 1795 m height) in km", "orv_geodetic_to_ecef", "Y",
       3822716.4444950017, 1e-3, "", "pyproj EPSG:4979 to EPSG:4978"},
      // "how far apart", "how far away" ask the distance.
      {"On a 1:25,000 map two churches are 3.2 cm apart. How far apart are they on the ground?",
       "orv_map_scale_ground_distance", "ground_distance", 800, 1e-9, "", "exact arithmetic"},
      {"Two wells are 4.5 cm apart on a 1:50,000 map; how far apart are they on the ground?",
       "orv_map_scale_ground_distance", "ground_distance", 2250, 1e-9, "", "exact arithmetic"},
      {"How far away on the ground is 6 cm on a 1:10000 map?", "orv_map_scale_ground_distance", "ground_distance",
       600, 1e-9, "", "exact arithmetic"},
      // The words that name a zone given ("of UTM zone 33N") ask for no input.
      {"latitude of UTM zone 33N, easting 389000, northing 5819000", "orv_utm_inverse", "lat", 52.50980605634439,
       1e-8, "", "pyproj +proj=utm +zone=33"},
      {"longitude for UTM zone 56 south easting 334786 northing 6252080", "orv_utm_inverse", "lon",
       151.21402286089506, 1e-8, "", "pyproj +proj=utm +zone=56 +south"},
      // A heading before a colon closes at its connective ("mean distance to ..."); an average is a mean.
      {"network 0-1 4; 1-2 2; 0-2 7; 2-3 3; 3-4 5; 1-4 9, facilities at nodes 0 and 4: mean distance to the nearest "
       "facility",
       "orv_closest_facility", "mean_distance", 3.0, 1e-12, "", "networkx multi_source_dijkstra, mean"},
      {"average distance to the closest facility, edges 0-1 1; 1-2 2; 2-3 1; 3-4 1, facilities 0, 4",
       "orv_closest_facility", "mean_distance", 0.8, 1e-12, "", "networkx multi_source_dijkstra, mean"},
      // "how far north of <an origin given> is <a point>": the offset that way; the origin's words name a
      // value given, not an input asked.
      {"how far north of a local origin at 47 N 8 E (500 m) is the point 47.1 N 8.1 E at 600 m, in metres",
       "orv_geodetic_to_enu", "n", 11123.068711, 1e-3, "", "pyproj EPSG:4979 to EPSG:4978, ENU rotation"},
      {"how far east of an origin at 46 N 7 E (1000 m) is the point 46.05 N 7.1 E at 1200 m",
       "orv_geodetic_to_enu", "e", 7740.799144689023, 1e-3, "", "pyproj EPSG:4979 to EPSG:4978, ENU rotation"},
      // A projection named with the region it is used for ("LAEA Europe", "Europe LAEA"): the region's name
      // asks for nothing; the centre is what the question gives.
      {"LAEA Europe northing of Berlin 52.52N 13.405E (centre 52N 10E, false northing 3210000 m, GRS80) in metres",
       "orv_lambert_azimuthal_equal_area_forward", "y", 3273268.2735680644, 1e-3, "", "pyproj +proj=laea +ellps=GRS80"},
      {"Europe LAEA x of 50N 5E, centre 52N 10E, GRS80", "orv_lambert_azimuthal_equal_area_forward", "x",
       -358200.549, 0.01, "", "pyproj +proj=laea +ellps=GRS80"},
      // The frame's code joined to the projection's name ("ETRS89-LAEA") names no quantity.
      {"ETRS89-LAEA northing of Berlin 52.52N 13.405E (centre 52N 10E, false northing 3210000 m, GRS80)",
       "orv_lambert_azimuthal_equal_area_forward", "y", 3273268.2735680644, 1e-3, "", "pyproj +proj=laea +ellps=GRS80"},
      // The words before the shape a polygon capability takes describe it ("a right triangle", "a long thin
      // rectangle", "an isosceles triangle"); a hyphenated result's name is its symbol ("Polsby-Popper").
      {"Polsby-Popper compactness of a right triangle with vertices (0,0), (3,0), (0,4)", "orv_polygon_compactness",
       "polsby_popper", 0.5235987755982988, 1e-9, "", "exact arithmetic 4 pi 6 / 12^2"},
      {"Polsby-Popper score of a long thin rectangle with corners (0,0), (10,0), (10,1), (0,1)",
       "orv_polygon_compactness", "polsby_popper", 0.25963575649502424, 1e-9, "", "exact arithmetic 4 pi 10 / 22^2"},
      {"Schwartzberg index of an isosceles triangle with vertices (0,0), (4,0), (2,3)", "orv_polygon_compactness",
       "schwartzberg", 1.2911234468229273, 1e-9, "", "exact arithmetic P / (2 sqrt(pi A))"},
      // "5 at (0,0), 7 at (10,0)": each value at its point; the pair left is the location asked about. A
      // result asked by its symbol ("estimate") needs no more of its name.
      {"IDW estimate at (4, 4) from samples 5 at (0,0), 7 at (10,0), 9 at (0,10), 11 at (10,10), power 2",
       "orv_idw_interpolation", "estimate", 7.376996805111821, 1e-9, "", "exact arithmetic sum(z/d^2) / sum(1/d^2)"},
      {"inverse distance weighting estimate at (5,4) with values 10 at (0,0), 20 at (10,0), 30 at (0,10), power 1",
       "orv_idw_interpolation", "estimate", 19.361083596088662, 1e-9, "", "exact arithmetic sum(z/d) / sum(1/d)"},
      // The words after a list name it too ("at 1, 2, 3 km from the centre"), whichever list comes first.
      {"density gradient b for densities 8000, 6000, 4500, 3400, 2500 at 1, 2, 3, 4, 5 km from the centre",
       "orv_density_gradient", "b", 0.2894285657217294, 1e-9, "", "numpy polyfit of ln D on r"},
      {"at 1, 2, 4, 8 km from the centre the densities are 9000, 7000, 4000, 1500: density gradient",
       "orv_density_gradient", "b", 0.2566229582184953, 1e-9, "", "numpy polyfit of ln D on r"},
      // Places along a chain, each the neighbour of the next, are the weights of a path over the values given.
      {"Moran's I of 2, 4, 7, 9, 12, 15 along a chain of six places (each touches the next), row-standardised",
       "orv_morans_i", "I", 0.7145862552594672, 1e-9, "", "numpy n / S0 z'Wz / z'z, path weights row-standardised"},
      {"Moran's I of 3, 5, 8, 6, 2 along a chain of five places, row-standardised", "orv_morans_i", "I",
       -0.0482456140350877, 1e-9, "", "numpy n / S0 z'Wz / z'z, path weights row-standardised"},
      {"Moran's I of 3, 5, 8, 6, 2 along a line of five areas (each touches its neighbours), row-standardised",
       "orv_morans_i", "I", -0.0482456140350877, 1e-9, "", "numpy n / S0 z'Wz / z'z, path weights row-standardised"},
      {"global Moran's I for values 10, 12, 9, 4, 3, 1 on a chain of 6 places, row standardized", "orv_morans_i", "I",
       0.7589743589743589, 1e-9, "", "numpy n / S0 z'Wz / z'z, path weights row-standardised"},
      // Numbers written with their scale ("5.2 million", "two million") are the numbers.
      {"rank-size primacy for cities of 5.2 million, 2.6 million, 1.9 million and 1.1 million", "orv_rank_size_rule",
       "primacy", 2.0, 1e-12, "", "exact arithmetic 5.2e6 / 2.6e6"},
      {"rank size rule primacy for 1.2 billion, 300 million, two hundred million", "orv_rank_size_rule", "primacy",
       4.0, 1e-12, "", "exact arithmetic 1.2e9 / 3e8"},
      // "of rank 1" writes the result's own name ("fitted population of rank 1"), no value.
      {"rank-size fitted population of rank 1 for 4 million, 2 million, 1.3 million, 1 million", "orv_rank_size_rule",
       "P1_fit", 3997250.961666791, 1e-3, "", "numpy polyfit of ln P on ln rank, exp of the intercept"},
      // A window's size written beside its rows ("3x3", "3 x 3", "3-by-3") is its shape, not more values.
      {"slope in degrees of the 3x3 window 50 52 54; 48 50 52; 46 48 50 with 5 m cells (Horn)",
       "orv_slope_aspect_horn", "slope_deg", 29.49620849656643, 1e-9, "", "atan(hypot(dz/dx, dz/dy)), Horn"},
      {"Horn slope in degrees of the 3-by-3 window 100 101 102; 100 101 102; 100 101 102, cells of 2 m",
       "orv_slope_aspect_horn", "slope_deg", 26.56505117707799, 1e-9, "", "atan(0.5), Horn"},
      {"Horn slope in degrees for a 3 x 3 window [[1,2,3],[4,5,6],[7,8,9]] with 30 m cell size",
       "orv_slope_aspect_horn", "slope_deg", 6.0172848640320336, 1e-9, "", "atan(hypot(dz/dx, dz/dy)), Horn"},
      // "lat", "latitude" before a number say its axis whatever the inputs' symbols ("lat1"); two values of
      // one axis go on its two inputs in order; the plain "lat" of a target is no observer's.
      {"Geodesic destination from lat 51.5 lon -0.12, azimuth 45, distance 300 km on WGS84: latitude of the "
       "destination?",
       "orv_geodesic_destination", "lat2", 53.364504291, 1e-8, "", "GeodSolve -p 9"},
      {"meridian arc length from latitude -10 to latitude 25 on WGS84", "orv_meridian_arc", "distance",
       3871909.002380396, 1e-3, "", "GeodSolve -i -10 0 25 0"},
      {"length of the arc of the parallel at latitude 30 between longitude 10 and longitude 20, GRS80?",
       "orv_parallel_arc", "distance", 964862.8025129228, 1e-3, "", "pyproj Geod GRS80, N cos(phi) x 10 degrees"},
      {"From Lisbon (lat 38.7223, lon -9.1393, 100 m) at what elevation do I see a geostationary satellite at lat 0, "
       "lon -20, height 35786000 m, WGS84?",
       "orv_look_angles", "elevation", 43.770870979, 1e-7, "",
       "CartConvert -l 38.7223 -9.1393 100, atan2(u, hypot(e, n))"},
      // Words that describe what is given, beside a result named, ask for nothing: a clause after a relative
      // word, one of nearness after a value, the part of a place whose coordinates follow a colon.
      {"What is the prime vertical radius of curvature N at latitude 60 on WGS84, near the arctic circle?",
       "orv_radii_of_curvature", "N", 6394209.173847894, 1e-3, "", "pyproj Geod WGS84, a/sqrt(1-e2 sin^2)"},
      {"Area on WGS84 of a geodesic polygon near Samoa that straddles the date line: latitudes -13, -13, -15, -15 and "
       "longitudes 179, -179, -179, 179",
       "orv_geodesic_polygon_area", "area", 47812870299.33588, 1, "", "pyproj Geod WGS84 polygon_area_perimeter"},
      {"ECEF X of the base of the Eiffel Tower: lat 48.8584, lon 2.2945, height 35 m, WGS84", "orv_geodetic_to_ecef",
       "X", 4200958.827216, 1e-3, "", "CartConvert"},
      // A count of the items of a list given, or the range of their positions, describes the list.
      {"Clark-Evans nearest neighbour index R of 4 stations in a study area of 100 square metres: x = [1, 4, 7, 2], "
       "y = [1, 5, 2, 8]",
       "orv_nearest_neighbour_index", "R", 1.6453743238047263, 1e-9, "", "python3 mean NN distance / (0.5 sqrt(A/n))"},
      {"standard distance of the points 1 to 5 with x = [1, 2, 3, 4, 5] and y = [2, 4, 1, 3, 5]",
       "orv_mean_center_standard_distance", "std_distance", 2.0, 1e-12, "", "exact arithmetic"},
      // The one pair in parentheses is the location's x and y; edges may be written in brackets.
      {"IDW estimate at (2, 3) with power 1 from x = [0, 10, 0], y = [0, 0, 10], z = [1, 2, 3]",
       "orv_idw_interpolation", "estimate", 1.7367389603066623, 1e-9, "", "python3 inverse-distance weights"},
      {"service area: network edges = [0-1 4; 1-2 3; 2-3 2; 0-3 9; 3-4 1], how many nodes are within 6 of node 0?",
       "orv_service_area", "count", 2, 0, "", "networkx single_source_dijkstra_path_length, cutoff 6"},
      // The node after "node" is the one input that takes a node, whatever words follow it.
      {"service area on the network 0-1 4; 1-2 3; 2-3 2; 0-3 9; 3-4 1: how many nodes can be reached from node 3 "
       "within a cutoff of 3?",
       "orv_service_area", "count", 3, 0, "", "networkx single_source_dijkstra_path_length, cutoff 3"},
  };
  for (const WordsCase& c : cases) expect_answered(c);
}

// A question that cannot be answered as written keeps its doubt or names what it lacks, by the capability
// it names, and shows no answer.
TEST(WordsQuestionDoubts, QuestionsNotWhollyReadAnswerNothing) {
  struct Case {
    const char* question;
    const char* capability;
    const char* needs;
  };
  const Case cases[] = {
      // The height is read without its sign: "below" must keep the question from an answer.
      {"ECEF X of 31.5 N, 35.5 E, 420 m below the WGS84 ellipsoid?", "orv_geodetic_to_ecef", "[]"},
      // A height above sea level is no ellipsoidal height: the point in its brackets is not read with it.
      {"From Paris (48.8566, 2.3522, 35 m above mean sea level), what is the elevation angle of a geostationary "
       "satellite at 20\xC2\xB0 E, 35786 km up?",
       "orv_look_angles", R"(["lat0","lon0","ellipsoid"])"},
      // Two points whose words both name the target: which is the observer is not guessed.
      {"A geostationary satellite over 0 N 19.2 E at 35786 km; another satellite at 40.4168 N 3.7038 W, 667 m. "
       "Elevation angle on WGS84?",
       "orv_look_angles", "[]"},
      // A size that does not agree with the data read (50 by 30 is no area of 2000) stays a value unread.
      {"Ten nests in a 50 m by 30 m meadow (area 2000) sit at x = [3.1, 12.5, 25.0, 33.3, 47.2, 8.8, 19.4, 28.6, 40.1, "
       "44.9] and y = [5.2, 30.1, 12.7, 38.0, 20.4, 18.9, 4.4, 26.3, 9.8, 35.5]. What is the Clark-Evans "
       "nearest-neighbour index?",
       "orv_nearest_neighbour_index", "[]"},
      // The projection named before the asking word is the one read; no longitude is given, and the easting
      // depends on it.
      {"On the ellipsoidal Mercator (WGS84, central meridian 0, true scale at the equator), what easting does "
       "45\xC2\xB0 N get?",
       "orv_mercator_forward", R"(["lon"])"},
      // Plain "Mercator" is the ellipsoidal projection, whatever else its name shares with Web Mercator; what
      // that one leaves unsaid is asked back, never answered by the web map's sphere.
      {"Mercator y of 45 N 10 E in km", "orv_mercator_forward", R"(["lon0","lat_ts","ellipsoid"])"},
      // A longitude asked from an x given goes the inverse way, though the forward projection ranks first;
      // it depends on the central meridian, which is not given.
      {"which longitude has a Mercator x of 800 km (WGS84, true scale at the equator)", "orv_mercator_inverse",
       R"(["y","lon0"])"},
      // A measure that is not the one the capability's name writes goes nowhere.
      {"Give me the 10-metre MGRS grid reference of the Brandenburg Gate in Berlin, 52.516275\xC2\xB0N 13.377704\xC2\xB0" "E.",
       "orv_mgrs_encode", "[]"},
      // A cell's size that its ranges do not have is a value that goes nowhere.
      {"area of the 1 degree cell between 0 and 2 N and 20 and 21 E on WGS84 in square km",
       "orv_graticule_cell_area", "[]"},
      // A chain of more places than values given is no chain of them: the weights are asked for.
      {"global Moran's I of 3, 5, 8, 6 along a chain of five places, row-standardised", "orv_morans_i", R"(["W"])"},
      // The region a projection is named with sets none of its parameters: the centre is asked for.
      {"LAEA Europe easting of Rome 41.9028N 12.4964E in metres", "orv_lambert_azimuthal_equal_area_forward",
       R"(["lat0","lon0","ellipsoid"])"},
      // A word of what was done to a shape asks about another shape than the one given.
      {"Polsby-Popper compactness of the buffered triangle with vertices (0,0), (3,0), (0,4)",
       "orv_polygon_compactness", "[]"},
      {"Schwartzberg index of the simplified triangle with vertices (0,0), (4,0), (2,3)", "orv_polygon_compactness",
       "[]"},
      // A length on an input in coordinate units, the coordinates' unit not stated, goes nowhere.
      {"Seven shops stand at x = [100, 900, 1500, 2400, 3100, 400, 1800] and y = [200, 300, 1100, 800, 1900, 2500, "
       "2600]. Using a distance band of 1.5 km, what is S0, the sum of the weights?",
       "orv_distance_band_weights", R"(["threshold"])"},
      // A count that is not the length of the list beside it is a value that goes nowhere.
      {"standard distance of these 4 points: x = [1, 2, 3, 4, 5], y = [2, 4, 1, 3, 5]",
       "orv_mean_center_standard_distance", "[]"},
      // The first two words of another capability's name in a heading say that one: no plain Mercator answer
      // (with the scale factor taken as the latitude of true scale) for a transverse Mercator question.
      {"Transverse Mercator, central meridian 15\xC2\xB0 E, scale factor 0.9996, WGS84: what's the easting of Berlin "
       "(52.5163 N, 13.3777 E)?",
       "orv_mercator_forward", "[]"},
      // Words of another capability's way ("rhumb lines") in a describing clause still point to it.
      {"Area on WGS84 of a geodesic polygon which is bounded by rhumb lines: latitudes 1, 1, -1, -1 and longitudes 10, "
       "11, 11, 10",
       "orv_geodesic_polygon_area", "[]"},
  };
  for (const Case& c : cases) {
    const Json result = ask_question(model::model_get(), c.question);
    EXPECT_EQ(result.string_or("outcome"), "NEEDS_INPUT") << c.question << "\n" << result.string_or("message");
    EXPECT_EQ(result.string_or("capability"), c.capability) << c.question;
    const Json* needs = result.find("needs");
    ASSERT_NE(needs, nullptr) << c.question;
    EXPECT_EQ(json_write(*needs), c.needs) << c.question;
    EXPECT_EQ(result.find("answer"), nullptr) << c.question << "\n" << json_write(result);
  }
}

// A question that leaves out only inputs its asked result does not use is answered with that result and
// the others that do not depend on what was left out; no result that does is shown, and one asked that
// does is refused with what it needs.
TEST(WordsQuestionDoubts, InputsTheAskedResultDoesNotUseNeedNotBeGiven) {
  const Model& model = model::model_get();
  struct Case {
    const char* question;
    const char* output;
    double want;
    double within;
    const char* left_out;
    const char* moved;  // a result the left-out inputs move
    const char* source;
  };
  const Case cases[] = {
      {"ndvi when red reflectance is 0.11 and near infrared 0.52", "NDVI", 0.41 / 0.63, 1e-9, "blue, L", "EVI",
       "exact arithmetic (NIR - R)/(NIR + R)"},
      {"NBR for nir 0.21 and swir2 0.09", "NBR", 0.4, 1e-9, "green, swir1", "NDWI", "exact arithmetic"},
      {"GSD in cm for a drone camera: 1.55 micrometre pixels, 16 mm lens, flying 90 m up", "gsd", 0.00871875, 1e-12,
       "pixels", "swath", "exact arithmetic pitch * height / focal length"},
      {"which latitude has a Mercator y of 8000 km (WGS84, true scale at the equator)", "lat", 58.32733598874665,
       1e-8, "x, lon0", "lon", "pyproj +proj=merc +ellps=WGS84 inverse"},
      // A whole number stands when every value of what was left out was tried: the axis is a choice of two.
      {"-33.8688 degrees, how many minutes in the DMS form", "minutes", 52, 0, "axis", "hemisphere",
       "exact arithmetic floor(0.8688 * 60)"},
  };
  for (const Case& c : cases) {
    const Json result = ask_question(model, c.question);
    EXPECT_EQ(result.string_or("outcome"), "SOLVED") << c.question << "\n" << result.string_or("message");
    const Json* got = answer_value(result, c.output);
    ASSERT_TRUE(got != nullptr && got->is_number()) << c.question << "\n" << json_write(result);
    EXPECT_NEAR(got->as_double(), c.want, c.within) << c.question << " (" << c.source << ")";
    EXPECT_NE(result.string_or("message").find(std::string("does not use ") + c.left_out), std::string::npos)
        << result.string_or("message");
    // No value is shown that the left-out inputs move: NDVI comes without EVI, which uses the blue band.
    EXPECT_EQ(answer_value(result, c.moved), nullptr) << c.question << "\n" << json_write(result);
  }
  // EVI uses the blue band: what it needs is said, nothing is answered.
  const Json evi = ask_question(model, "EVI when red reflectance is 0.11 and near infrared 0.52");
  EXPECT_EQ(evi.string_or("outcome"), "NEEDS_INPUT") << json_write(evi);
  EXPECT_EQ(evi.find("answer"), nullptr);
  // A whole-number result can stand still while a left-out input moves under it: the zone of a latitude
  // alone is asked back, never guessed.
  const Json zone = ask_question(model, "what UTM zone is 45 N?");
  EXPECT_EQ(zone.find("answer"), nullptr) << json_write(zone);
}

}  // namespace
