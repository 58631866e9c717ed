// Two figures the dispatcher draws itself: the leash of the discrete Fréchet distance between two
// polylines, and observed against fitted flows of the Poisson gravity model.
#pragma once

#include <optional>

#include "figures/document.h"
#include "drawings/mfig_route.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// "Discrete Fréchet distance between two lines": both lines and, dashed, the earliest vertex pair whose
// distance is the returned one (within 1e-6 relative); nothing when no pair is that far apart.
std::optional<Figure> mfig_frechet_leash(FigureContext& ctx);
inline constexpr MfigRouteDecl k_frechet_leash_route =
    figure_route<mfig_frechet_leash>("inline: Fréchet leash figure", 1, "orv_discrete_frechet_distance");

// "Gravity model: observed against fitted flows": T against k O^alpha D^beta d^-gamma on logarithmic
// axes, drawn once refitting the model to the fitted flows gives the same parameters (one re-solve).
std::optional<Figure> mfig_gravity_fit(FigureContext& ctx);
inline constexpr MfigRouteDecl k_gravity_fit_route =
    figure_route<mfig_gravity_fit>("inline: gravity-fit figure", 1, "orv_gravity_model_poisson_fit");

}  // namespace telvar::model
