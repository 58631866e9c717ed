// The model figures of the urban indices: the group counts and totals behind the segregation indices.
#pragma once

#include <optional>

#include "figures/document.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// The group count x beside the total t of each areal unit (1 to 24 units), as grouped bars.
std::optional<Figure> mfig_segregation_shares(FigureContext& ctx);

}  // namespace telvar::model
