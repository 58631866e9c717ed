// D8 flow direction, flow accumulation, watershed delineation and line of sight through the procedure
// runner and through the solve.
// Reference values: CPython 3.11.7 programs written from the definitions, computed once: the steepest
// drop per distance to the eight neighbours compared exactly in Fractions (a diagonal drop b against an
// orthogonal drop a as b² / 2 against a²; ties to the first of E, SE, S, SW, W, NW, N, NE), the
// accumulation as the number of cells whose path of receivers passes through a cell, the catchment by
// following every cell's receivers to the outlet, and visibility by comparing each intermediate ground
// height with the sight line in Fractions. All values are whole numbers or flags: exact. One raster is
// also checked against R's terra (see AgreesWithTerraOnInnerCells).
//
// --- Helpers ---
// --- Flow direction ---
// --- Flow accumulation ---
// --- Watershed ---
// --- Line of sight ---
// --- Through the solve ---
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// --- Helpers ---

using Rows = std::vector<std::vector<double>>;

const double k_nan = std::numeric_limits<double>::quiet_NaN();
const double k_inf = std::numeric_limits<double>::infinity();

// Each cell drains towards the lowest corner (22), so one outlet collects all 16 cells. The top
// left cell, 78, shows the choice: the drop is 6 to the east, 4 to the south and 11 / √2 = 7.78 to
// the south-east, so the diagonal wins.
const Rows k_worked = {{78, 72, 69, 71}, {74, 67, 56, 49}, {69, 53, 44, 37}, {64, 58, 55, 22}};

// Rasters of the reference table.
const Rows k_plateau_ties = {{5, 5, 5, 4}, {5, 5, 5, 4}, {5, 5, 3, 4}, {6, 6, 6, 6}};
// In the centre the diagonal wins on slope: 2.9 / √2 = 2.05 against 1.5 to the east and 1 to the
// south.
const Rows k_diagonal = {{10, 10, 10}, {10, 10, 8.5}, {10, 9, 7.1}};
// In the centre east and south both drop by 1, while the diagonal drops by 1.3 but only 1.3 / √2 =
// 0.92 per cell. A rule that forgot the longer distance would go south-east; the right one goes
// east, the first of the tied pair.
const Rows k_tie_east_south = {{7, 7, 7}, {7, 7, 6}, {7, 6, 5.7}};
// Three cells have no lower neighbour (3, 4 and 2), so the raster splits into three separate trees
// of 10, 4 and 6 cells, together its 20 cells.
const Rows k_two_pits = {{9, 8, 7, 8, 9}, {8, 3, 6, 4, 8}, {9, 7, 8, 6, 9}, {9, 8, 9, 2, 9}};
const Rows k_random_5x6 = {{0, 30, 7, 25, 9, 2},
                           {8, 7, 34, 14, 8, 9},
                           {2, 3, 8, 14, 34, 28},
                           {33, 26, 13, 37, 5, 7},
                           {1, 25, 21, 12, 13, 21}};
const Rows k_random_2x9 = {{6, 5, 9, 3, 3, 3, 6, 9, 8}, {0, 0, 2, 5, 2, 3, 2, 6, 0}};

Rows filled(std::size_t rows, std::size_t cols, double value) { return Rows(rows, std::vector<double>(cols, value)); }

// Serves flow direction and flow accumulation alike, since both take just these two inputs.
// Nothing is checked here, so bad rasters and cell sizes reach the procedure as they are.
ProcedureResult raster_run(const char* id, const Rows& dem, double cell_size) {
  return run(id, {{"dem", Coerced::matrix(dem)}, {"cell_size", num(cell_size)}});
}

// The outlet comes in as Coerced values rather than plain integers, so that a test can also hand
// over a float such as 1.0 and see it refused.
ProcedureResult watershed(const Rows& dem, double cell_size, Coerced row, Coerced col) {
  return run("orv_watershed_delineation",
             {{"dem", Coerced::matrix(dem)}, {"cell_size", num(cell_size)}, {"row", row}, {"col", col}});
}

// d holds the distances from the observer and z the ground height at each of them. The two heights
// are added to the ground: the observer's at the first point, the target's at whichever point is
// being looked at. The lengths of d and z may differ here, which the refusal test needs.
struct Profile {
  std::vector<double> d, z;
  double observer, target;
  const char* curvature;
};

ProcedureResult sight(const Profile& p) {
  return run("orv_line_of_sight_profile", {{"d", vec(p.d)},
                                           {"z", vec(p.z)},
                                           {"observer_height", num(p.observer)},
                                           {"target_height", num(p.target)},
                                           {"curvature", text(p.curvature)}});
}

// The JSON text of one output (Floats keep their fraction: 2.0), or a description of what came instead.
std::string json_of(const ProcedureResult& r, std::string_view name) {
  // The angle brackets keep a refusal from ever equalling an expected JSON text, and the
  // comparison that fails then prints what came back instead of stopping the test.
  if (!r.is_outputs()) return "<" + output_names(r) + ">";
  for (const auto& [n, value] : r.as_outputs().outputs)
    if (n == name) return json_write(value);
  return "<no " + std::string(name) + ">";
}

// --- Flow direction ---

TEST(TerrainFlowDirection, CodesOfTheSteepestDrop) {
  // The codes are compared as one JSON text, which pins the shape, the row order and the Float
  // form of the whole raster in a single check.
  struct Case {
    Rows dem;
    double cell_size;
    const char* codes;
    const char* source;
  };
  // The codes are powers of two running clockwise from the east: E 1, SE 2, S 4, SW 8, W 16, NW
  // 32, N 64, NE 128, with 0 for a cell that has no lower neighbour. In the 2 x 2 raster the cell
  // 4 drops by 3 / √2 = 2.12 to the north-west and by 2 to the north, hence 32. Equal neighbours
  // do not drain into each other, so a flat raster is all 0. The two cell sizes of the 5 x 6
  // raster share one answer, because the cell size scales every slope alike.
  const Case cases[] = {
      {k_worked, 10, "[[2.0,2.0,2.0,4.0],[2.0,2.0,2.0,4.0],[1.0,1.0,2.0,4.0],[128.0,128.0,1.0,0.0]]", "worked example"},
      {{{1, 2}, {3, 4}}, 1, "[[0.0,16.0],[64.0,32.0]]", "NW drop 3/√2 beats N drop 2"},
      {filled(2, 2, 5), 1, "[[0.0,0.0],[0.0,0.0]]", "flat"},
      {k_plateau_ties, 10, "[[0.0,0.0,1.0,0.0],[0.0,2.0,4.0,8.0],[0.0,1.0,0.0,16.0],[64.0,128.0,64.0,32.0]]",
       "CPython Fractions"},
      {k_diagonal, 1, "[[0.0,2.0,4.0],[2.0,2.0,4.0],[1.0,1.0,0.0]]", "CPython Fractions"},
      {k_tie_east_south, 1, "[[0.0,2.0,4.0],[2.0,1.0,4.0],[1.0,1.0,0.0]]", "CPython Fractions (E = S)"},
      {k_two_pits, 25,
       "[[2.0,4.0,8.0,4.0,8.0],[1.0,0.0,16.0,0.0,16.0],[128.0,64.0,2.0,4.0,8.0],[128.0,64.0,1.0,0.0,16.0]]",
       "CPython Fractions"},
      {k_random_5x6, 30,
       "[[0.0,16.0,0.0,16.0,1.0,0.0],[64.0,32.0,16.0,1.0,128.0,64.0],[0.0,16.0,16.0,2.0,4.0,4.0],"
       "[4.0,64.0,32.0,1.0,0.0,16.0],[0.0,16.0,1.0,128.0,64.0,64.0]]",
       "CPython Fractions"},
      {k_random_5x6, 0.37,
       "[[0.0,16.0,0.0,16.0,1.0,0.0],[64.0,32.0,16.0,1.0,128.0,64.0],[0.0,16.0,16.0,2.0,4.0,4.0],"
       "[4.0,64.0,32.0,1.0,0.0,16.0],[0.0,16.0,1.0,128.0,64.0,64.0]]",
       "CPython Fractions, another cell size"},
      {k_random_2x9, 1, "[[4.0,4.0,4.0,2.0,4.0,2.0,4.0,2.0,4.0],[0.0,0.0,16.0,1.0,0.0,1.0,0.0,1.0,0.0]]",
       "CPython Fractions"},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = raster_run("orv_d8_flow_direction", c.dem, c.cell_size);
    EXPECT_EQ(json_of(r, "direction"), c.codes) << c.source;
    EXPECT_EQ(residual(r), 0.0) << c.source;
  }
}

// terra 1.7.3, terrain(rast(m), "flowdir") on 10 m cells, computed once: it leaves the edge cells out
// and gives pits a direction of its own, so only the inner cells that have a lower neighbour compare.
TEST(TerrainFlowDirection, AgreesWithTerraOnInnerCells) {
  // 5 rows by 6 columns, which leaves 3 by 4 inner cells to compare.
  const Rows dem = {{52.2, 95.0, 42.7, 42.4, 94.5, 45.2},
                    {83.3, 17.3, 93.4, 24.3, 32.8, 83.0},
                    {65.2, 1.4, 82.1, 11.5, 10.1, 47.4},
                    {23.2, 10.8, 14.3, 56.7, 36.8, 47.9},
                    {56.8, 4.9, 14.8, 81.5, 16.1, 7.0}};
  const double pit = -1;  // a pit of this raster, where terra's rule departs
  // Entry [i][j] belongs to cell [i + 1][j + 1] of the raster. The two pits are the cells 1.4 and
  // 10.1, each lower than all eight of its neighbours.
  const Rows terra = {{4, 16, 4, 4}, {pit, 16, 1, pit}, {64, 32, 64, 64}};
  const ProcedureResult r = raster_run("orv_d8_flow_direction", dem, 10);
  // This has to be an ASSERT: the next line reads the first output without looking whether there
  // is one.
  ASSERT_EQ(output_names(r), "direction");
  const Json& codes = r.as_outputs().outputs[0].second;
  // The offset of 1 skips the outer row and column. Where the table holds the pit marker, the
  // expected code is our own 0, not terra's direction.
  for (std::size_t i = 0; i < terra.size(); ++i)
    for (std::size_t j = 0; j < terra[i].size(); ++j)
      EXPECT_EQ(codes.items()[i + 1].items()[j + 1].as_double(), terra[i][j] == pit ? 0.0 : terra[i][j])
          << i + 1 << ", " << j + 1;
}

// The order is shape, number of cells, elevations, cell size and, for the watershed, the outlet
// last. Most rows of the table carry a second fault further down that order, so that swapping two
// checks changes the message and fails the test.
TEST(TerrainFlowDirection, EveryRasterCapabilityRefusesInTheSameOrder) {
  const char* shape = "the elevation raster must be a rectangular matrix of at least 2 x 2";
  const char* size = "the raster may have at most 900 cells";
  const char* elevation = "each elevation must be a finite number";
  const char* cell = "the cell size must be a positive number";
  // 31 x 30 is 930 cells, over the limit of 900. With one value taken away the raster is also
  // ragged, and the shape must be reported before the size.
  Rows ragged_big = filled(31, 30, 1);
  ragged_big[3].pop_back();
  // Too many cells, a NaN and, in the table, a cell size of 0 as well: the size limit must be the
  // one reported, ahead of both other faults.
  Rows big_with_nan = filled(31, 30, 1);
  big_with_nan[0][0] = k_nan;
  struct Case {
    Rows dem;
    double cell_size;
    const char* message;
  };
  const Case cases[] = {
      {{{1, 2, 3}}, 1, shape},
      {{{1}, {2}}, 1, shape},
      {{{1, 2}, {3}}, 1, shape},
      {{{}, {}}, 1, shape},
      {{}, 1, shape},
      {ragged_big, 0, shape},
      {big_with_nan, 0, size},
      {{{1, 2}, {k_inf, 4}}, 0, elevation},
      {{{1, 2}, {3, k_nan}}, 1, elevation},
      {{{1, 2}, {3, 4}}, 0, cell},
      {{{1, 2}, {3, 4}}, -1, cell},
      {{{1, 2}, {3, 4}}, k_inf, cell},
  };
  for (const char* id : {"orv_d8_flow_direction", "orv_d8_flow_accumulation"})
    for (const Case& c : cases) EXPECT_EQ(error_of(raster_run(id, c.dem, c.cell_size)), c.message) << id;
  // The raster comes before the outlet, even when both are wrong.
  EXPECT_EQ(error_of(watershed({{1, 2}, {3, k_nan}}, 1, Coerced::integer(9), Coerced::integer(0))), elevation);
  // With a sound raster and an outlet far outside it, the cell size is still reported first.
  EXPECT_EQ(error_of(watershed({{1, 2}, {3, 4}}, 0, Coerced::integer(9), Coerced::integer(0))), cell);
  // The largest rasters are accepted.
  EXPECT_EQ(output_names(raster_run("orv_d8_flow_direction", filled(30, 30, 1), 1)), "direction");
  // 2 x 450 is 900 cells just as 30 x 30 is, so the limit is on the product and not on the length
  // of a side.
  EXPECT_EQ(output_names(raster_run("orv_d8_flow_direction", filled(2, 450, 1), 1)), "direction");
}

// --- Flow accumulation ---

TEST(TerrainFlowAccumulation, CountsTheCellsDrainingThroughEachCell) {
  // A cell counts itself, so no value is below 1. In the worked example the cell 44 has 8: itself,
  // 2 from the north-west (56's neighbour 67), 4 from the west (53) and 1 from the south-west
  // (58).
  struct Case {
    Rows dem;
    double cell_size;
    const char* accumulation;
    double largest;
    const char* source;
  };
  // The values at the cells without a receiver add up to the size of the raster, which helps when
  // adding a row: 10 + 4 + 6 = 20 for the two-pit raster, and 1 for each of the 6 cells when it is
  // flat.
  const Case cases[] = {
      {k_worked, 10, "[[1.0,1.0,1.0,1.0],[1.0,2.0,2.0,3.0],[1.0,4.0,8.0,6.0],[1.0,1.0,1.0,16.0]]", 16,
       "worked example"},
      {k_worked, 1e-3, "[[1.0,1.0,1.0,1.0],[1.0,2.0,2.0,3.0],[1.0,4.0,8.0,6.0],[1.0,1.0,1.0,16.0]]", 16,
       "worked example, another cell size"},
      {{{4, 3}, {2, 1}}, 1, "[[1.0,1.0],[1.0,4.0]]", 4, "all into the SE cell"},
      {filled(3, 2, 7), 1, "[[1.0,1.0],[1.0,1.0],[1.0,1.0]]", 1, "flat: outlets only"},
      {k_plateau_ties, 10, "[[1.0,1.0,1.0,2.0],[1.0,1.0,1.0,1.0],[2.0,1.0,9.0,1.0],[1.0,1.0,1.0,1.0]]", 9,
       "CPython receivers"},
      {k_two_pits, 25, "[[1.0,1.0,1.0,1.0,1.0],[1.0,10.0,1.0,4.0,1.0],[1.0,3.0,1.0,1.0,1.0],[1.0,1.0,1.0,6.0,1.0]]", 10,
       "CPython receivers: three trees"},
      {k_random_5x6, 30,
       "[[5.0,1.0,2.0,1.0,1.0,5.0],[1.0,2.0,1.0,1.0,2.0,1.0],[5.0,4.0,1.0,1.0,1.0,1.0],"
       "[1.0,1.0,1.0,1.0,10.0,3.0],[3.0,1.0,1.0,2.0,1.0,1.0]]",
       10, "CPython receivers"},
      {k_random_2x9, 1, "[[1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0],[2.0,4.0,2.0,1.0,4.0,1.0,4.0,1.0,4.0]]", 4,
       "CPython receivers"},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = raster_run("orv_d8_flow_accumulation", c.dem, c.cell_size);
    EXPECT_EQ(output_names(r), "accumulation max_accumulation") << c.source;
    EXPECT_EQ(json_of(r, "accumulation"), c.accumulation) << c.source;
    EXPECT_EQ(out(r, "max_accumulation"), c.largest) << c.source;
    // The numeric comparison above would accept an integer 16 too; only the decimal point in the
    // text shows that the output is a Float.
    EXPECT_EQ(json_of(r, "max_accumulation").find('.') != std::string::npos, true) << c.source;  // a Float
    EXPECT_EQ(residual(r), 0.0) << c.source;
  }
}

// --- Watershed ---

TEST(TerrainWatershed, CatchmentOfTheOutlet) {
  // Row and column count from 0. The area is the number of cells times the square of the cell
  // size, so 10 cells of 25 give 10 × 625 = 6250.
  struct Case {
    Rows dem;
    double cell_size;
    std::int64_t row, col;
    double cells, area;
    const char* mask;
    const char* source;
  };
  // The mask marks the outlet itself and everything upstream of it, never what lies below: the
  // mid-path outlet (2, 2) catches 8 cells, although its own water runs on to (3, 3). An outlet on
  // flat ground, or one that nothing drains into, still has a catchment of 1 cell.
  const Case cases[] = {
      {k_worked, 10, 3, 3, 16, 1600,
       "[[1.0,1.0,1.0,1.0],[1.0,1.0,1.0,1.0],[1.0,1.0,1.0,1.0],[1.0,1.0,1.0,1.0]]", "worked example"},
      {k_worked, 10, 2, 2, 8, 800, "[[1.0,0.0,0.0,0.0],[1.0,1.0,0.0,0.0],[1.0,1.0,1.0,0.0],[1.0,1.0,0.0,0.0]]",
       "worked example, mid-path outlet"},
      {k_worked, 10, 0, 0, 1, 100, "[[1.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0]]",
       "worked example, nothing drains in"},
      // 4 × 0.1 × 0.1 is 0.04000000000000001 before the rounding to 12 significant digits.
      {{{2, 1}, {3, 3}}, 0.1, 0, 1, 4, 0.04, "[[1.0,1.0],[1.0,1.0]]", "area rounded"},
      {filled(2, 3, 4), 5, 1, 2, 1, 25, "[[0.0,0.0,0.0],[0.0,0.0,1.0]]", "flat"},
      {k_two_pits, 25, 1, 1, 10, 6250,
       "[[1.0,1.0,1.0,0.0,0.0],[1.0,1.0,1.0,0.0,0.0],[1.0,1.0,0.0,0.0,0.0],[1.0,1.0,0.0,0.0,0.0]]",
       "CPython receivers"},
      {k_two_pits, 25, 3, 3, 6, 3750,
       "[[0.0,0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0,0.0],[0.0,0.0,1.0,1.0,1.0],[0.0,0.0,1.0,1.0,1.0]]",
       "CPython receivers"},
      {k_random_5x6, 30, 3, 4, 10, 9000,
       "[[0.0,0.0,0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0,0.0,0.0],[0.0,0.0,0.0,1.0,1.0,1.0],"
       "[0.0,0.0,0.0,1.0,1.0,1.0],[0.0,0.0,1.0,1.0,1.0,1.0]]",
       "CPython receivers"},
      {k_plateau_ties, 10, 2, 2, 9, 900, "[[0.0,0.0,0.0,0.0],[0.0,1.0,1.0,1.0],[0.0,1.0,1.0,1.0],[0.0,1.0,1.0,1.0]]",
       "CPython receivers"},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = watershed(c.dem, c.cell_size, Coerced::integer(c.row), Coerced::integer(c.col));
    EXPECT_EQ(output_names(r), "cells area mask") << c.source;
    EXPECT_EQ(out(r, "cells"), c.cells) << c.source;
    EXPECT_EQ(json_of(r, "cells").find('.') != std::string::npos, true) << c.source;  // a Float
    EXPECT_EQ(out(r, "area"), c.area) << c.source;
    EXPECT_EQ(json_of(r, "mask"), c.mask) << c.source;
    EXPECT_EQ(residual(r), 0.0) << c.source;
  }
}

// Ties two procedures together without reference values: the cells whose path passes through a
// cell are exactly its catchment, so both must give the same count at every cell. A change to the
// tie rule in only one of them would show up here.
TEST(TerrainWatershed, EveryCellsCatchmentIsItsAccumulation) {
  for (const Rows* dem : {&k_random_5x6, &k_two_pits, &k_plateau_ties}) {
    const ProcedureResult acc = raster_run("orv_d8_flow_accumulation", *dem, 3);
    // Points into the outputs of acc, so acc has to live as long as the grid is read.
    const Json* grid = nullptr;
    for (const auto& [name, value] : acc.as_outputs().outputs)
      if (name == "accumulation") grid = &value;
    // The loops below dereference grid, so the test must end here if the output is absent.
    ASSERT_NE(grid, nullptr);
    for (std::size_t r = 0; r < dem->size(); ++r)
      for (std::size_t c = 0; c < (*dem)[0].size(); ++c) {
        const ProcedureResult w = watershed(*dem, 3, Coerced::integer(static_cast<std::int64_t>(r)),
                                            Coerced::integer(static_cast<std::int64_t>(c)));
        EXPECT_EQ(out(w, "cells"), grid->items()[r].items()[c].as_double()) << r << ", " << c;
      }
  }
}

TEST(TerrainWatershed, RefusesAnOutletOutsideTheRaster) {
  const char* message = "the outlet must be a cell of the raster (row and column from 0)";
  // The raster is deliberately not square: an outlet in row 2 is outside but column 2 is inside,
  // which exposes a check that mixes up the two limits.
  const Rows dem = {{1, 2, 3}, {4, 5, 6}};  // 2 rows, 3 columns
  // One step past each end of both axes, then a float in each place: 1.0 is refused although its
  // value is whole and inside the raster.
  const std::pair<Coerced, Coerced> outlets[] = {
      {Coerced::integer(2), Coerced::integer(0)},  {Coerced::integer(0), Coerced::integer(3)},
      {Coerced::integer(-1), Coerced::integer(0)}, {Coerced::integer(0), Coerced::integer(-1)},
      {num(1.0), Coerced::integer(0)},             {Coerced::integer(0), num(1.0)},
  };
  for (const auto& [row, col] : outlets) EXPECT_EQ(error_of(watershed(dem, 1, row, col)), message);
  // The last cell, (1, 2), is still accepted, so the limits are not one too tight.
  EXPECT_EQ(output_names(watershed(dem, 1, Coerced::integer(1), Coerced::integer(2))), "cells area mask");
}

// --- Line of sight ---

TEST(TerrainLineOfSight, VisibilityAlongTheProfile) {
  // The flag of the observer's own point is 1 but does not count, so n_visible is one less than
  // the number of ones in visible.
  struct Case {
    Profile profile;
    const char* visible;
    double n_visible;
    const char* source;
  };
  // Each point in turn is the target. In the first row the eye is at 100 + 2 = 102. The point at
  // 300 has its target at 103 + 2 = 105, so the sight line passes 200 at 102 + 3 · 200 / 300 =
  // 104, below the ground there (112): hidden. The last two rows share one profile, and only the
  // curvature hides the final point.
  const Case cases[] = {
      {{{0, 100, 200, 300, 400, 500}, {100, 104, 112, 103, 101, 109}, 2, 2, "none"}, "[1.0,1.0,1.0,0.0,0.0,0.0]", 2,
       "worked example"},
      {{{0, 5000, 10000, 15000, 20000}, {50, 52, 49, 51, 55}, 10, 10, "earth_refraction"}, "[1.0,1.0,1.0,1.0,1.0]", 4,
       "worked example"},
      {{{0, 7}, {500, -20}, 1, 1, "none"}, "[1.0,1.0]", 1, "two points"},
      // The ground at point 1 lies exactly on the sight line (4 = 2 + 6·3/9): it hides the target.
      {{{0, 3, 9}, {0, 4, 6}, 2, 2, "none"}, "[1.0,1.0,0.0]", 1, "CPython Fractions, a tie"},
      {{{0, 50, 120, 200, 260, 400, 450}, {300, 298, 305, 290, 310, 302, 330}, 1.5, 3, "none"},
       "[1.0,1.0,1.0,0.0,1.0,0.0,1.0]", 4, "CPython Fractions"},
      {{{0, 4000, 9000, 16000, 25000, 31000}, {120, 118, 100, 95, 80, 60}, 20, 15, "none"}, "[1.0,1.0,1.0,1.0,1.0,1.0]",
       5, "CPython Fractions"},
      {{{0, 4000, 9000, 16000, 25000, 31000}, {120, 118, 100, 95, 80, 60}, 20, 15, "earth_refraction"},
       "[1.0,1.0,1.0,1.0,1.0,0.0]", 4, "CPython Fractions, k = 13/100, R = 6371000"},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = sight(c.profile);
    EXPECT_EQ(output_names(r), "visible n_visible") << c.source;
    EXPECT_EQ(json_of(r, "visible"), c.visible) << c.source;
    EXPECT_EQ(out(r, "n_visible"), c.n_visible) << c.source;
    EXPECT_EQ(residual(r), 0.0) << c.source;
  }
}

TEST(TerrainLineOfSight, AbsurdDistancesStayAnAnswer) {
  // Drops and sight lines overflow to infinities: the lowered ground is -inf beyond the observer, so an
  // eye at a finite height sees over it only as far as -inf <= -inf lets it (expected flags: CPython
  // floats); an infinite eye makes every sight line inf + (-inf), a NaN, which never hides the target.
  const std::vector<double> d = {0, 1e160, 1e300, 1.7e308};
  // 1e160 squared is already beyond the range of a double, so the drop is infinite from the second
  // point on. That point stays visible because no ground lies between it and the eye.
  const ProcedureResult finite_eye = sight({d, {1, 2, 3, 4}, 1, 1, "earth_refraction"});
  EXPECT_EQ(json_of(finite_eye, "visible"), "[1.0,1.0,0.0,0.0]");
  EXPECT_EQ(residual(finite_eye), 0.0);
  // 1.7e308 of ground plus 1.7e308 of height overflows, which puts the eye at infinity.
  // Comparisons with a NaN are false, so all three points beyond the observer count as visible.
  const ProcedureResult infinite_eye = sight({d, {1.7e308, 2, 3, 4}, 1.7e308, 1, "earth_refraction"});
  EXPECT_EQ(json_of(infinite_eye, "visible"), "[1.0,1.0,1.0,1.0]");
  EXPECT_EQ(out(infinite_eye, "n_visible"), 3.0);
  EXPECT_EQ(residual(infinite_eye), 0.0);
}

// The order is number of points, distances, elevations, heights, curvature. The curvature "x" in
// the earlier rows is itself invalid and must stay unreported until everything before it is right.
TEST(TerrainLineOfSight, RefusesInOrder) {
  struct Case {
    Profile profile;
    const char* message;
  };
  const char* count = "give one elevation per distance (at least 2 points)";
  const char* order = "distances must start at 0 (the observer) and increase";
  // Distances must increase strictly, so the repeated 100 is refused, and a NaN distance falls
  // under the same message. A height of 0 is not positive, and the curvature names are matched
  // with their case.
  const Case cases[] = {
      {{{0, 1, 2}, {1, 2}, 0, 0, "x"}, count},
      {{{0}, {1}, 0, 0, "x"}, count},
      {{{0, 100, 100, 200}, {1, 2, 3, k_nan}, 0, 0, "x"}, order},
      {{{5, 10}, {1, 2}, 1, 1, "none"}, order},
      {{{0, k_nan}, {1, 2}, 1, 1, "none"}, order},
      {{{0, 1}, {1, k_nan}, 0, 1, "x"}, "each elevation must be a finite number"},
      {{{0, 1}, {1, 2}, 0, 1, "x"}, "the observer and target heights must be a positive number"},
      {{{0, 1}, {1, 2}, 1, -1, "x"}, "the observer and target heights must be a positive number"},
      {{{0, 1}, {1, 2}, 1, 1, "Earth_refraction"}, "curvature must be none or earth_refraction"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(sight(c.profile)), c.message);
}

// --- Through the solve ---

TEST(TerrainFlowSolve, AnswersWithTheOutputsOrTheMessage) {
  // Only the one member, without braces, so that each case can add its own further inputs after
  // it.
  const char* dem = R"("dem": [[78, 72, 69, 71], [74, 67, 56, 49], [69, 53, 44, 37], [64, 58, 55, 22]])";
  struct Case {
    const char* key;
    std::string inputs;
    const char* expected;
  };
  // Unlike the direct runs, these inputs are JSON and give the cell size with its unit. A solved
  // case lists its outputs in order as name=value; a refusal puts the procedure's title before the
  // message and a full stop after it.
  const Case cases[] = {
      {"orv_d8_flow_direction", std::string("{") + dem + R"(, "cell_size": "10 m"})",
       "SOLVED direction=[[2.0,2.0,2.0,4.0],[2.0,2.0,2.0,4.0],[1.0,1.0,2.0,4.0],[128.0,128.0,1.0,0.0]]"},
      {"orv_d8_flow_accumulation", std::string("{") + dem + R"(, "cell_size": "10 m"})",
       "SOLVED accumulation=[[1.0,1.0,1.0,1.0],[1.0,2.0,2.0,3.0],[1.0,4.0,8.0,6.0],[1.0,1.0,1.0,16.0]] "
       "max_accumulation=16.0"},
      {"orv_watershed_delineation", std::string("{") + dem + R"(, "cell_size": "10 m", "row": 2, "col": 2})",
       "SOLVED cells=8.0 area=800.0 mask=[[1.0,0.0,0.0,0.0],[1.0,1.0,0.0,0.0],[1.0,1.0,1.0,0.0],[1.0,1.0,0.0,0.0]]"},
      {"orv_watershed_delineation", R"({"dem": [[2, 1], [3, 3]], "cell_size": "0.1 m", "row": 0, "col": 1})",
       "SOLVED cells=4.0 area=0.04 mask=[[1.0,1.0],[1.0,1.0]]"},
      {"orv_d8_flow_direction", R"({"dem": [[1, 2, 3]], "cell_size": "10 m"})",
       "INVALID_INPUT D8 flow direction of every cell of a small DEM: the elevation raster must be a rectangular "
       "matrix of at least 2 x 2."},
      {"orv_line_of_sight_profile",
       R"({"d": [0, 100, 200, 300, 400, 500], "z": [100, 104, 112, 103, 101, 109], "observer_height": 2,)"
       R"( "target_height": 2, "curvature": "none"})",
       "SOLVED visible=[1.0,1.0,1.0,0.0,0.0,0.0] n_visible=2.0"},
      {"orv_line_of_sight_profile",
       R"({"d": [0, 5000, 10000, 15000, 20000], "z": [50, 52, 49, 51, 55], "observer_height": 10,)"
       R"( "target_height": 10, "curvature": "earth_refraction"})",
       "SOLVED visible=[1.0,1.0,1.0,1.0,1.0] n_visible=4.0"},
      {"orv_line_of_sight_profile",
       R"({"d": [0, 1e200, 1.5e300], "z": [1, 2, 3], "observer_height": 1, "target_height": 1,)"
       R"( "curvature": "earth_refraction"})",
       "SOLVED visible=[1.0,1.0,0.0] n_visible=1.0"},  // CPython floats
  };
  for (const Case& c : cases) EXPECT_EQ(solve_values(c.key, parsed(c.inputs)), c.expected) << c.inputs;
}

TEST(TerrainFlowSolve, DocumentedFormsAndTheirChecksSolve) {
  const std::set<std::string> keys = {"orv_d8_flow_direction", "orv_d8_flow_accumulation",
                                      "orv_watershed_delineation", "orv_line_of_sight_profile"};
  // A multiset, because the number of forms found for each key is checked at the end.
  std::multiset<std::string> seen;
  for (const Json& form : model_get().forms) {
    const Json* key = form.find("key");
    if (!key || !keys.count(key->as_string())) continue;
    seen.insert(key->as_string());
    EXPECT_EQ(solve_answer(key->as_string(), *form.find("inputs")), "SOLVED") << form.find("q")->as_string();
    const auto& checks = form.find("checks")->items();
    EXPECT_EQ(checks.size(), 12u) << form.find("q")->as_string();
    // Checks only need to solve here; their values are not compared.
    for (const Json& check : checks)
      EXPECT_EQ(solve_answer(key->as_string(), *check.find("inputs")), "SOLVED") << check.find("q")->as_string();
  }
  // Without this count, a key with no documented form would pass unnoticed, since the loop above
  // would simply never reach it.
  for (const std::string& key : keys) EXPECT_EQ(seen.count(key), 2u) << key;
}

}  // namespace
}  // namespace telvar::model
