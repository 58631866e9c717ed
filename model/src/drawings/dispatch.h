// The model's figure entry (Model::figure_dispatcher): the capability key of the answer picks a row of
// the routing table, and the row's builders run in order on the one context, so the re-solves of the
// first count before the second runs. Every builder's figure is kept, in builder order; a builder that
// gives nothing is passed over, never the ones after it. Keys match exactly (bytes, case, length).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "figures/document.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

using MfigBuilder = std::optional<Figure> (*)(FigureContext& ctx);

// One builder of a row: its name, and the function once it is built (null: no figure yet).
struct MfigRoute {
  std::string_view name;
  MfigBuilder build = nullptr;
};

// One capability id and its builders, at most two, in calling order.
struct MfigRow {
  std::string_view id;
  std::array<MfigRoute, 2> routes{};
  std::size_t count = 0;
};

// Every capability of the pack in byte order of the ids, each once; rows without builders get only the
// engine's figures. The build generates the table from the routes the builders' headers declare
// (mfig_route.h).
std::span<const MfigRow> mfig_routes();

// The figures of the row for the context's key in `table` (sorted by id); none for an unknown key.
std::vector<Figure> mfig_dispatch_over(std::span<const MfigRow> table, FigureContext& ctx);

// mfig_dispatch_over the model's routing table.
std::vector<Figure> mfig_dispatch(FigureContext& ctx);

}  // namespace telvar::model
