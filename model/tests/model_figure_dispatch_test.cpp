// The model's figure entry: the routing table covers the model's capabilities once each, in byte
// order; rows call their builders in order on one context and keep every figure they give; keys match
// exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "drawings/dispatch.h"
#include "runner/registration.h"
#include "solve/answer.h"
#include "solve/engine.h"
#include "solve/figure_context.h"

namespace telvar::model {
namespace {

// The loop binds each row by reference, so the pointer handed back leads into the routing table
// itself and not to a local copy. An id without a row gives nullptr, which callers must check
// before dereferencing.
const MfigRow* row_of(std::string_view id) {
  for (const MfigRow& row : mfig_routes())
    if (row.id == id) return &row;
  return nullptr;
}

// Reads the first `count` entries of `routes` and no further, because the slots past `count` hold
// no builder of this row. A row with a count of 0 gives an empty list.
std::vector<std::string> builder_names(const MfigRow& row) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < row.count; ++i) names.emplace_back(row.routes[i].name);
  return names;
}

TEST(ModelFigureDispatch, RoutesEveryCapabilityOnceInByteOrder) {
  const std::span<const MfigRow> table = mfig_routes();
  ASSERT_EQ(table.size(), model_get().procedures.size());
  // Starting at 1 keeps `table[i - 1]` in range. The strict comparison also rules out a repeated
  // id, which two equal neighbours would show.
  for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].id, table[i].id) << table[i].id;
  std::set<std::string> pack_keys, routed;
  for (const Capability& cap : model_get().procedures) pack_keys.insert(cap.key);
  for (const MfigRow& row : table) routed.insert(std::string(row.id));
  // Sets drop duplicates, so this alone would miss a repeated key. Together with the equal sizes
  // and the strictly rising ids above, it means each capability has exactly one row.
  EXPECT_EQ(routed, pack_keys);

  std::size_t none = 0, two = 0, inline_rows = 0;
  for (const MfigRow& row : table) {
    EXPECT_LE(row.count, 2u);
    none += row.count == 0;
    two += row.count == 2;
    // Testing the count first keeps `routes[0]` from being read on a row without builders. A row
    // of two builders is left out here even if its first name has the prefix.
    inline_rows += row.count == 1 && row.routes[0].name.starts_with("inline: ");
  }
  // These totals are pinned to the present table, so adding a builder to an empty row, or a second
  // one to a single row, means changing them as well.
  EXPECT_EQ(none, 11u);
  EXPECT_EQ(two, 6u);
  EXPECT_EQ(inline_rows, 6u);
}

TEST(ModelFigureDispatch, TwoBuilderRowsKeepTheirOrder) {
  // The names are compared as vectors, so the same two builders in reverse order fail.
  const std::pair<const char*, std::vector<std::string>> rows[] = {
      {"orv_azimuthal_equidistant_forward", {"mfig_azimuthal_compass", "mfig_projection_graticule"}},
      {"orv_classification_accuracy", {"mfig_classification_accuracy_bars", "mfig_error_matrix"}},
      {"orv_d8_flow_accumulation", {"mfig_d8_flow_accumulation", "mfig_flow_accumulation_heatmap"}},
      {"orv_geodesic_destination", {"mfig_geodesic_vs_rhumb_destination", "mfig_geodesic_circles"}},
      {"orv_mean_center_standard_distance", {"mfig_mean_center_standard_distance", "mfig_mean_center_leave_one_out"}},
      {"orv_vegetation_indices", {"mfig_spectral_index_bars", "mfig_ndvi_field"}},
  };
  for (const auto& [id, names] : rows) {
    const MfigRow* row = row_of(id);
    // Stops the test on a missing row, since the next line dereferences the pointer.
    ASSERT_TRUE(row) << id;
    EXPECT_EQ(builder_names(*row), names) << id;
  }
}

// A fixture table whose builders leave a trace: the first spends three solves and gives nothing, the
// second reports the count it sees, the third gives a figure of its own.
std::optional<Figure> spends_and_gives_nothing(FigureContext& ctx) {
  // Leaves a mark on the context although no figure comes back, so a later builder can show that
  // it was handed the same context.
  ctx.solves += 3;
  return std::nullopt;
}
Figure of_kind(std::string kind) {
  Figure f;
  f.kind = std::move(kind);
  return f;
}
std::optional<Figure> reports_solves(FigureContext& ctx) { return of_kind(std::to_string(ctx.solves)); }
std::optional<Figure> gives_b(FigureContext&) { return of_kind("b"); }

// The row orv_c has a first route with a name but no function, and its second must still run. The
// row orv_d is a known key with no routes at all.
constexpr MfigRow k_fixture[] = {
    {"orv_a", {{{"first", spends_and_gives_nothing}, {"second", reports_solves}}}, 2},
    {"orv_b", {{{"second", reports_solves}, {"b", gives_b}}}, 2},
    {"orv_c", {{{"not built yet"}, {"b", gives_b}}}, 2},
    {"orv_d", {}, 0},
};

// Each call builds a fresh context, so solves spent under one key can't show up under the next.
std::vector<std::string> kinds_for(std::string key) {
  FigureContext ctx;
  ctx.key = std::move(key);
  std::vector<std::string> kinds;
  for (const Figure& f : mfig_dispatch_over(k_fixture, ctx)) kinds.push_back(f.kind);
  return kinds;
}

TEST(ModelFigureDispatch, BuildersRunInOrderOnOneContext) {
  EXPECT_EQ(kinds_for("orv_a"), std::vector<std::string>{"3"});  // a builder that gives nothing skips no other
  // The "0" comes from the count before anything has been spent, in contrast to the "3" that orv_a
  // reports after its first builder.
  EXPECT_EQ(kinds_for("orv_b"), (std::vector<std::string>{"0", "b"}));
  EXPECT_EQ(kinds_for("orv_c"), std::vector<std::string>{"b"});
  // Only orv_d has a row here. The rest are an absent id, a bare prefix, an empty key, and near
  // misses by a trailing space, letter case or a newline, and none may match a neighbouring row.
  for (const char* key : {"orv_d", "orv_e", "orv_", "", "orv_a ", "ORV_A", "orv_b\n"})
    EXPECT_TRUE(kinds_for(key).empty()) << key;
}

TEST(ModelFigureDispatch, RealKeysMatchExactly) {
  const Model& model = model_get();
  const std::vector<NamedInput> inputs{{"x", InputValue::text("[0, 4, 4, 0]")},
                                       {"y", InputValue::text("[0, 0, 3, 3]")}};
  const Answer answer = engine_solve(model, "orv_mean_center_standard_distance", inputs, std::nullopt);
  ASSERT_EQ(answer.outcome, Outcome::Solved);
  // Every call gets a new context with the same inputs and solved answer, so the key is the one
  // thing that differs between the two figures expected below and the zeros.
  auto dispatch = [&](std::string key) {
    FigureContext ctx{&model, std::move(key), inputs, &answer, std::nullopt, 0, 400};
    return mfig_dispatch(ctx).size();
  };
  EXPECT_EQ(dispatch("orv_mean_center_standard_distance"), 2u);
  for (const char* key : {"orv_mean_center_standard_distance ", "orv_Mean_center_standard_distance",
                          "orv_geohash_encode", "orv_parallel_arc", "orv_ripley_k", "orv_spatial_lag",
                          "orv_network_connectivity_indices"})
    EXPECT_EQ(dispatch(key), 0u) << key;
  // The model record carries the entry, so the planner puts these figures first.
  EXPECT_EQ(model.figure_dispatcher, &mfig_dispatch);
}

}  // namespace
}  // namespace telvar::model
