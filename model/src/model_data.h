// The model's data as embedded in the program. The text is assembled at build time from model/data by
// telvar-assemble, which refuses malformed data, so what is embedded always loads.
#pragma once

#include <string_view>

namespace telvar {

// The model pack: one JSON text (one line, keys sorted) that pack_load reads into the Model record.
std::string_view embedded_pack_text();

}  // namespace telvar
