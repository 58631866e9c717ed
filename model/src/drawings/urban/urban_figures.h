// The model figures of the urban indices: the group counts and totals behind the segregation indices,
// and the fitted density gradient and rank-size line, each drawn from the returned parameters only once
// a refit to the curve's own values gives them back.
#pragma once

#include <optional>

#include "figures/document.h"
#include "drawings/mfig_route.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// The group count x beside the total t of each areal unit (1 to 24 units), as grouped bars.
std::optional<Figure> mfig_segregation_shares(FigureContext& ctx);
inline constexpr MfigRouteDecl k_segregation_shares_route =
    figure_route<mfig_segregation_shares>("mfig_segregation_shares", 1,
                 "orv_segregation_evenness", "orv_segregation_exposure");

// "Urban density gradient" of orv_density_gradient: the densities and D0 e^(-b r) on a logarithmic density
// axis, the half distance marked (one re-solve).
std::optional<Figure> mfig_density_gradient(FigureContext& ctx);
inline constexpr MfigRouteDecl k_density_gradient_route =
    figure_route<mfig_density_gradient>("mfig_density_gradient", 1, "orv_density_gradient");

// "Rank-size rule of a settlement system" of orv_rank_size_rule: the populations at their listed ranks and
// P1 rank^-q on logarithmic axes, the primacy marked (one re-solve).
std::optional<Figure> mfig_rank_size_rule(FigureContext& ctx);
inline constexpr MfigRouteDecl k_rank_size_rule_route =
    figure_route<mfig_rank_size_rule>("mfig_rank_size_rule", 1, "orv_rank_size_rule");

}  // namespace telvar::model
