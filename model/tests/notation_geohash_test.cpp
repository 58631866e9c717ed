// Geohash encoding and decoding through the procedure runner. Reference values: the published
// bisection (geohash.org) written anew in CPython for points and codes of our own choosing, run once;
// every centre and half-size is a dyadic fraction, so the values compare exactly.
//
// --- Encoding ---
// --- Decoding ---
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// A latitude that is not a number fails even when the later inputs are bad too, which lets the
// refusal test show which check runs first.
constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();

// The centre and half-sizes are in degrees, so a cell spans centre minus error to centre plus
// error on each axis. Rows fill the fields by position, so their order must stay latitude,
// longitude, latitude error, longitude error.
struct Cell {
  double lat_center, lon_center, lat_error, lon_error;
};

// The cell's four outputs equal `want` exactly and the two runs agreed.
void expect_cell(const ProcedureResult& r, const Cell& want, const std::string& row) {
  // The row text goes with every expectation because the callers loop over tables, and a bare line
  // number would not tell which point or code failed.
  EXPECT_EQ(residual(r), 0.0) << row;
  EXPECT_EQ(out(r, "lat_center"), want.lat_center) << row;
  EXPECT_EQ(out(r, "lon_center"), want.lon_center) << row;
  EXPECT_EQ(out(r, "lat_error"), want.lat_error) << row;
  EXPECT_EQ(out(r, "lon_error"), want.lon_error) << row;
}

// --- Encoding ---

ProcedureResult encode(double lat, double lon, std::int64_t precision) {
  // Takes the precision as a whole number only; a test that needs a Float there has to call the
  // procedure itself.
  return run("orv_geohash_encode", {{"lat", num(lat)}, {"lon", num(lon)}, {"precision", integer(precision)}});
}

ProcedureResult decode(const std::string& code) { return run("orv_geohash_decode", {{"geohash", text(code)}}); }

struct EncodeCase {
  double lat, lon;
  std::int64_t precision;
  const char* code;
  Cell cell;
};

// Each character carries five bits, alternating between the axes and starting with longitude. One
// character gives three longitude bits and two latitude bits: 360/8 and 180/4 are both 45 degrees,
// half-size 22.5. Two characters give five bits each, so 360/32 and 180/32 halve to 5.625 and
// 2.8125, as in the row for 0, 190, whose longitude wraps to -170.
TEST(NotationGeohashEncode, DocumentedAndReferencePoints) {
  const EncodeCase cases[] = {
      // The capability's documented values.
      {57.64911,
       10.40744,
       11,
       "u4pruydqqvj",
       {57.64911063015461, 10.407439693808556, 6.705522537231445e-07, 6.705522537231445e-07}},
      {57.64911,
       10.40744,
       12,
       "u4pruydqqvj8",
       {57.64911004342139, 10.407439861446619, 8.381903171539307e-08, 1.6763806343078613e-07}},
      {-33.8688, 151.2093, 6, "r3gx2f", {-33.86810302734375, 151.2103271484375, 0.00274658203125, 0.0054931640625}},
      {0, 0, 1, "s", {22.5, 22.5, 22.5, 22.5}},  // a midpoint takes the upper half
      {90, 180, 1, "z", {67.5, 157.5, 22.5, 22.5}},
      {-90, -180, 1, "p", {-67.5, 157.5, 22.5, 22.5}},  // -180 is taken as 180
      {-90, -179.999, 1, "0", {-67.5, -157.5, 22.5, 22.5}},
      {0, 540, 3, "xbp", {0.703125, 179.296875, 0.703125, 0.703125}},  // wrapped first
      {0, 190, 2, "80", {2.8125, -174.375, 2.8125, 5.625}},
      // CPython, the published bisection.
      {48.8584,
       2.2945,
       9,
       "u09tunquc",
       {48.85841131210327, 2.294490337371826, 2.1457672119140625e-05, 2.1457672119140625e-05}},
      {-12.0464,
       -77.0428,
       7,
       "6mc5qz5",
       {-12.045822143554688, -77.04231262207031, 0.0006866455078125, 0.0006866455078125}},
      {40.7128,
       -74.006,
       12,
       "dr5regw3ppyz",
       {40.71279994212091, -74.00599988177419, 8.381903171539307e-08, 1.6763806343078613e-07}},
      {-77.85, 166.67, 4, "pdnt", {-77.783203125, 166.81640625, 0.087890625, 0.17578125}},
      {21.3069,
       -157.8583,
       10,
       "87z9pyg1en",
       {21.3069024682045, -157.85829484462738, 2.682209014892578e-06, 5.364418029785156e-06}},
      {0.0001,
       -0.0001,
       8,
       "ebpbpbpb",
       {8.58306884765625e-05, -0.000171661376953125, 8.58306884765625e-05, 0.000171661376953125}},
  };
  for (const EncodeCase& c : cases) {
    const ProcedureResult r = encode(c.lat, c.lon, c.precision);
    const std::string row = std::to_string(c.lat) + ", " + std::to_string(c.lon) + ", " + std::to_string(c.precision);
    // Checked with ASSERT because the lines below read outputs by name; a refused input ends the
    // test here with its row named.
    ASSERT_EQ(output_names(r), "geohash lat_center lon_center lat_error lon_error") << row;
    EXPECT_EQ(out_text(r, "geohash"), c.code) << row;
    expect_cell(r, c.cell, row);
  }
  // Whole turns of longitude change nothing; the edge codes at full length.
  EXPECT_EQ(out_text(encode(12.3, 360 + 45.6, 8), "geohash"), out_text(encode(12.3, 45.6, 8), "geohash"));
  // 207.25674 lies past 180 and wraps to -152.74326 before the bisection.
  EXPECT_EQ(out_text(encode(-33.8688, 207.25674, 6), "geohash"), "29grk4");
  // -180 is taken as 180, so the code names the easternmost column and begins like the one for
  // longitude 540 above.
  EXPECT_EQ(out_text(encode(0, -180, 5), "geohash"), "xbpbp");
  // The first split of each axis puts the origin in the upper half, at its lower corner. Every
  // later split then takes the lower half, so all the bits after the first two are zero and the
  // rest of the code is zeros.
  EXPECT_EQ(out_text(encode(0, 0, 12), "geohash"), "s00000000000");
  // The opposite extreme: the upper half is taken at every split, so every character is the last
  // of the alphabet.
  EXPECT_EQ(out_text(encode(90, 180, 12), "geohash"), "zzzzzzzzzzzz");
}

// Runs every length from 1 to 12, since odd and even lengths share the bits differently between
// the axes. The points include a pole on the date line and one just beside the origin.
TEST(NotationGeohashEncode, DecodingTheCodeGivesTheSameCell) {
  const double points[][2] = {{57.64911, 10.40744}, {-33.8688, 151.2093}, {90, -180}, {-89.99, 179.99}, {1e-9, -1e-9}};
  for (const auto& p : points) {
    for (std::int64_t precision = 1; precision <= 12; ++precision) {
      const ProcedureResult e = encode(p[0], p[1], precision);
      const ProcedureResult d = decode(out_text(e, "geohash"));
      const std::string row = std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(precision);
      ASSERT_EQ(output_names(d), "lat_center lon_center lat_error lon_error") << row;
      // The braces follow the field order of Cell. The comparison is exact, so both procedures
      // must arrive at identical doubles.
      expect_cell(d, {out(e, "lat_center"), out(e, "lon_center"), out(e, "lat_error"), out(e, "lon_error")}, row);
      // The cell holds the point it came from.
      EXPECT_LE(std::abs(p[0] - out(d, "lat_center")), out(d, "lat_error")) << row;
    }
  }
}

TEST(NotationGeohashEncode, RefusesInputsInOrder) {
  const char* const precision = "the precision must be a whole number of characters from 1 to 12";
  struct Case {
    double lat, lon;
    // Held as a Coerced so that one row can pass a Float.
    Coerced precision;
    const char* message;
  };
  // Most rows also carry a fault in a later input, so a changed order of checks shows up as a
  // different message. Longitudes 540 and -540 are still accepted, which is why those rows get as
  // far as the precision.
  const Case cases[] = {
      {k_nan, 999, integer(0), "lat must be a finite number"},
      {90.5, 999, integer(0), "lat must lie between -90 and 90 degrees"},
      {90, k_nan, integer(0), "lon must be a finite number"},
      {90, 540.5, integer(0), "lon must be a longitude in degrees (-540 to 540)"},
      {90, 540, integer(0), precision},
      {-90, -540, integer(13), precision},
      {0, 0, num(11.0), precision},  // a Float is no whole number, whatever its value
  };
  for (const Case& c : cases) {
    const ProcedureResult r =
        run("orv_geohash_encode", {{"lat", num(c.lat)}, {"lon", num(c.lon)}, {"precision", c.precision}});
    EXPECT_EQ(error_of(r), c.message) << c.message;
  }
}

// --- Decoding ---

TEST(NotationGeohashDecode, DocumentedAndReferenceCodes) {
  struct Case {
    const char* code;
    Cell cell;
  };
  // Upper-case letters decode to the same cell as lower-case ones. The code of a 7 followed by z's
  // is the cell touching the origin from the south-west: centre plus error is exactly 0 on both
  // axes.
  const Case cases[] = {
      // The capability's documented values.
      {"u4pruydqqvj", {57.64911063015461, 10.407439693808556, 6.705522537231445e-07, 6.705522537231445e-07}},
      {"U4PRUYDQQVJ", {57.64911063015461, 10.407439693808556, 6.705522537231445e-07, 6.705522537231445e-07}},
      {"9q8yy", {37.77099609375, -122.40966796875, 0.02197265625, 0.02197265625}},
      {"s", {22.5, 22.5, 22.5, 22.5}},
      {"0", {-67.5, -157.5, 22.5, 22.5}},
      {"z", {67.5, 157.5, 22.5, 22.5}},
      // CPython, the published bisection.
      {"gcpvj0", {51.50665283203125, -0.1263427734375, 0.00274658203125, 0.0054931640625}},
      {"dr5regw3p", {40.71277856826782, -74.00598764419556, 2.1457672119140625e-05, 2.1457672119140625e-05}},
      {"k", {-22.5, 22.5, 22.5, 22.5}},
      {"7zzzzzzzzzzz",
       {-8.381903171539307e-08, -1.6763806343078613e-07, 8.381903171539307e-08, 1.6763806343078613e-07}},
      {"ezs42", {42.60498046875, -5.60302734375, 0.02197265625, 0.02197265625}},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = decode(c.code);
    ASSERT_EQ(output_names(r), "lat_center lon_center lat_error lon_error") << c.code;
    expect_cell(r, c.cell, c.code);
  }
}

TEST(NotationGeohashDecode, RefusesCodes) {
  const char* const length = "a geohash has 1 to 12 characters";
  // Ten digits and 22 letters make 32 characters, one for each value of five bits.
  const char* const letters = "a geohash uses the characters 0-9 and b-z without a, i, l, o";
  struct Case {
    const char* code;
    const char* message;
  };
  // Apart from the first two rows, the codes have an allowed length, so only the alphabet check
  // can refuse them.
  const Case cases[] = {
      {"", length},
      {"0123456789bcd", length},  // thirteen valid characters
      {"u4pruaqqvj", letters},
      {"i", letters},
      {"l", letters},
      {"o", letters},
      {"u4 pr", letters},
      {"-u4pr", letters},
      {"u4pr\xc3\xa9", letters},  // é: one character, outside the alphabet
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(decode(c.code)), c.message) << c.code;
}

}  // namespace
}  // namespace telvar::model
