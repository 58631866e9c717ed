// The names a page's reader types as they are, which the reader's mathematics (base/reader_math.h)
// keeps as written on the card.
#pragma once

#include <string>
#include <vector>

#include "base/reader_math.h"

namespace telvar::desktop {

struct CapSpec;
struct CapData;
// The names a page's reader types as they are: its inputs' and its outputs' symbols.
std::vector<std::string> data_page_names(const CapSpec& spec, const CapData* cap);

}  // namespace telvar::desktop
