// The model page (Home): the counts line of its header card and the columns of its topic cards.
#pragma once

#include <cstddef>
#include <string>

#include <optional>
#include <string_view>

#include "app/page_geometry.h"
#include "data/model_index.h"
#include "theme/palette.h"

namespace telvar::desktop {

// "{} capabilities in {} topics · version {}".
std::string app_model_counts_line(const IndexModel& model);

// Columns of topic cards in a scroll area `width` wide: one per 340 points of the width less 6, 1 to 3.
std::size_t app_model_page_columns(float width);

// Draws the model page of `model_id` into `area`: the header card and the topics card with a card of
// capability rows per topic. Records "model_header", "model" and "capability:{}" per row; gives the
// capability id of the row clicked in this frame (the last one when several report a click). A model
// that the index does not hold draws nothing. `scroll` keeps the offset of the topics' scrolling area.
std::optional<std::string> app_model_page(const Palette& palette, std::string_view model_id, const PageRect& area,
                                          ElementList& elements, ScrollKeep* scroll = nullptr);

}  // namespace telvar::desktop
