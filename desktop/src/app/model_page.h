// The model page (Home): the counts line of its header card and the columns of its topic cards.
#pragma once

#include <cstddef>
#include <string>

#include "data/model_index.h"

namespace telvar::desktop {

// "{} capabilities in {} topics · version {}".
std::string app_model_counts_line(const IndexModel& model);

// Columns of topic cards in a scroll area `width` wide: one per 340 points of the width less 6, 1 to 3.
std::size_t app_model_page_columns(float width);

}  // namespace telvar::desktop
