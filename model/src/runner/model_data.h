// The model's data as embedded in the program. The texts are assembled at build time from model/data by
// telvar-assemble, which refuses malformed data, so what is embedded always loads.
#pragma once

#include <string_view>

namespace telvar {

// The model pack: one JSON text (one line, keys sorted) that pack_load reads into the Model record.
std::string_view embedded_pack_text();
// The pack's top-level forms list: a view into the pack text, for reading it apart from the rest.
std::string_view embedded_pack_forms_text();

// The model's catalog: one JSON object with id, dist, display, field, summary, version, topics, caps (the
// capabilities that have a catalog record, by id) and explain (their explanation templates, by id).
std::string_view embedded_catalog_text();

// The model index of the family: one JSON list of models, each with id, display, field, summary, version and
// topics (name and the capabilities in display order as [id, title, kind]).
std::string_view embedded_model_index_text();

}  // namespace telvar
