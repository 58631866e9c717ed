// The model's data as embedded in the program. The texts are assembled at build time from model/data by
// telvar-assemble, which refuses malformed data, so what is embedded always loads.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace telvar {

// The model pack: one JSON text (one line, keys sorted) that pack_load reads into the Model record.
std::string_view embedded_pack_text();
// The pack's top-level forms list: a view into the pack text, for reading it apart from the rest.
std::string_view embedded_pack_forms_text();
// The pack's terms (the question reader's vocabulary), a view into the pack text; empty when it has none.
std::string_view embedded_pack_terms_text();
// The pack's top-level procedures list, a view into the pack text, and where each procedure's record and
// its key lie in the pack text: a solve reads the one record it runs.
std::string_view embedded_pack_procedures_text();
struct EmbeddedRecord {
  std::size_t at, size;          // the record
  std::size_t key_at, key_size;  // the text of its key, without the quotes
};
std::span<const EmbeddedRecord> embedded_pack_procedure_records();

// The model's catalog: one JSON object with id, dist, display, field, summary, version, topics, caps (the
// capabilities that have a catalog record, by id) and explain (their explanation templates, by id).
std::string_view embedded_catalog_text();

// The model index of the family: one JSON list of models, each with id, display, field, summary, version and
// topics (name and the capabilities in display order as [id, title, kind]).
std::string_view embedded_model_index_text();

}  // namespace telvar
