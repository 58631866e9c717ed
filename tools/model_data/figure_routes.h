// The model's figure routing table as a C++ source, generated from the declarations that the builders'
// headers under model/src/drawings make beside each builder:
//
//   inline constexpr MfigRouteDecl k_hillshade_route =
//       figure_route<mfig_hillshade>("mfig_hillshade", 1, "orv_hillshade");
//
// naming the builder, its name in the table, its place in the rows it joins (a row calls its builders in
// the order of their places) and the capabilities it draws for. The table has one row per capability of the pack, in the pack's order; a
// capability no builder names gets a row without builders (only the engine's figures).
#pragma once

#include <string>
#include <vector>

#include "sources.h"

namespace telvar::assemble {

struct DeclaredRoute {
  std::string builder;
  std::string name;
  int place = 1;
  std::vector<std::string> keys;
  fs::path path;
  std::size_t line = 0;
};

// The routes declared by the headers under `folder`. A declaration in another shape than above is a
// DataFault naming its file and line.
std::vector<DeclaredRoute> read_figure_routes(const fs::path& folder);

// The table source. A route naming no capability of the data and two builders at one place of a row are
// DataFaults.
std::string figure_route_source(const std::vector<CapabilityFile>& caps, const std::vector<DeclaredRoute>& routes);

}  // namespace telvar::assemble
