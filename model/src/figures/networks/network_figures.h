// The model figures of the network capabilities: the stated network as a ring of numbered nodes marked by
// what the answer singles out, the detour map at the stated coordinates, and the demand that maximal
// covering reaches with 1, 2, 3 ... facilities (one re-solve each). Each builder gives one figure, or
// nothing when an input or output it needs is missing.
#pragma once

#include <optional>

#include "figures/document.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// The one network figure of p-median, Huff, service area, closest facility, gravity and two-step
// accessibility and Shimbel (any other key is drawn as Shimbel).
std::optional<Figure> mfig_network_accessibility(FigureContext& ctx);
// "Network path against the straight line".
std::optional<Figure> mfig_detour_index(FigureContext& ctx);
// "Covered demand against the number of facilities".
std::optional<Figure> mfig_maximal_covering_location(FigureContext& ctx);

}  // namespace telvar::model
