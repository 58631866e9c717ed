/*
 * Turns the embedded pack text into the process's one Model and looks up input bounds in it. The
 * first model_get runs model_init, which starts the engine, gathers views into the text and passes
 * them to model_build to load and to attach the entry points. model_input_max reads through
 * model_get, so a lookup can trigger that whole build.
 */
#include "registration.h"

#include <string>

#include "drawings/dispatch.h"
#include "model_data.h"
#include "solve/engine_start.h"
#include "solve/procedure_result.h"
#include "runner.h"
#include "runtime/value.h"

namespace telvar::model {

Model model_build(std::string_view pack_text, const PackPlaces& places) {
  Result<Model> loaded = pack_load(pack_text, places);
  if (!loaded) {
    // The loader's message in the runtime's debug quoting.
    std::string quoted;
    py_debug_quote(quoted, loaded.error().message);
    throw Defect("the bundled model data is valid: " + quoted);
  }
  Model model = std::move(loaded).value();
  model.procedure_runner = model_run_procedure;
  model.figure_dispatcher = mfig_dispatch;
  return model;
}

Model model_init() {
  engine_start();  // the model computes on the engine's kinds
  const std::string_view text = embedded_pack_text();
  PackPlaces places{embedded_pack_forms_text(), embedded_pack_terms_text(), embedded_pack_procedures_text(), {}};
  // Offsets count from the start of the whole pack text, not of the procedures view: key_at 10
  // with key_size 3 takes characters 10 to 12.
  for (const EmbeddedRecord& r : embedded_pack_procedure_records())
    places.records.push_back(PackRecordText{text.substr(r.key_at, r.key_size), text.substr(r.at, r.size)});
  return model_build(text, places);
}

double model_input_max(std::string_view key, std::string_view symbol) {
  // An unknown key, an unmatched symbol and a match without a max all fall through to the throw.
  if (const Capability* cap = pack_capability(model_get(), key))
    for (const InputSpec& spec : cap->inputs)
      if (spec.symbol == symbol && spec.max) return spec.max->value;
  throw Defect("the bundled model data bounds " + std::string(key) + "'s input " + std::string(symbol));
}

// Nothing that model_init runs may call this, since re-entering the static's initialisation is
// undefined behaviour.
const Model& model_get() {
  // A build that throws leaves the cell empty, and the next call tries again.
  static const Model model = model_init();
  return model;
}

}  // namespace telvar::model
