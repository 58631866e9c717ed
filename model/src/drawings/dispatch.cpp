/*
 * Finds the context's key in a sorted routing table by binary search and collects the figures that
 * the row's builders return.
 */
#include "dispatch.h"

#include <algorithm>

#include "solve/figure_context.h"

namespace telvar::model {

std::vector<Figure> mfig_dispatch_over(std::span<const MfigRow> table, FigureContext& ctx) {
  const std::string_view key = ctx.key;
  const auto row = std::lower_bound(table.begin(), table.end(), key,
                                    [](const MfigRow& r, std::string_view k) { return r.id < k; });
  // For an unknown key, lower_bound stops at the next larger id or the end.
  if (row == table.end() || row->id != key) return {};
  std::vector<Figure> figures;
  for (std::size_t i = 0; i < row->count; ++i) {
    if (!row->routes[i].build) continue;
    if (std::optional<Figure> figure = row->routes[i].build(ctx)) figures.push_back(std::move(*figure));
  }
  return figures;
}

std::vector<Figure> mfig_dispatch(FigureContext& ctx) { return mfig_dispatch_over(mfig_routes(), ctx); }

}  // namespace telvar::model
