// The model figures of the network capabilities: the stated network as a ring of numbered nodes marked by
// what the answer singles out, the detour map at the stated coordinates, and the demand that maximal
// covering reaches with 1, 2, 3 ... facilities (one re-solve each). Each builder gives one figure, or
// nothing when an input or output it needs is missing.
#pragma once

#include <optional>

#include "figures/document.h"
#include "drawings/mfig_route.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// The one network figure of p-median, Huff, service area, closest facility, gravity and two-step
// accessibility and Shimbel (any other key is drawn as Shimbel).
std::optional<Figure> mfig_network_accessibility(FigureContext& ctx);
inline constexpr MfigRouteDecl k_network_accessibility_route =
    figure_route<mfig_network_accessibility>("mfig_network_accessibility", 1,
                 "orv_closest_facility", "orv_gravity_accessibility", "orv_huff_model", "orv_p_median",
                 "orv_service_area", "orv_shimbel_index", "orv_two_step_floating_catchment");
// "Network path against the straight line".
std::optional<Figure> mfig_detour_index(FigureContext& ctx);
inline constexpr MfigRouteDecl k_detour_index_route =
    figure_route<mfig_detour_index>("mfig_detour_index", 1, "orv_detour_index");
// "Covered demand against the number of facilities".
std::optional<Figure> mfig_maximal_covering_location(FigureContext& ctx);
inline constexpr MfigRouteDecl k_maximal_covering_location_route =
    figure_route<mfig_maximal_covering_location>("mfig_maximal_covering_location", 1, "orv_maximal_covering_location");

}  // namespace telvar::model
