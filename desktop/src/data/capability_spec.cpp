/*
 * Builds the form of one capability by joining two sources: the Model record, which gives symbols,
 * units and required flags, and the catalog, which gives the worked example and may name the
 * target. data_capability_spec looks the id up in both, passes the records to relation_spec or
 * procedure_spec, then adds the key and the model id. The spec holds its own copies, the example
 * and default target among them, so data_reset_spec needs no second lookup.
 */
#include "data/capability_spec.h"

#include "data/catalog.h"
#include "diagnostics/identity.h"
#include "runner/model_data.h"
#include "runner/registration.h"
#include "solve/pack.h"

namespace telvar::desktop {

namespace {

const CapData* own_cap(std::string_view cap_id) { return catalog_cap(data_own_catalog(), cap_id); }

// Fills the example fields and the boxes from the catalog's worked example.
void set_example(InputField& field, const CapData* cap) {
  const ExampleValue* example = nullptr;
  if (cap) {
    auto it = cap->example.find(field.symbol);
    if (it != cap->example.end()) example = &it->second;
  }
  field.example_value = example ? example->value : std::string();
  // An example with an empty unit takes the SI unit: value "52.2" with unit "" on a field in "m"
  // shows "m". Without an example the value is empty but the unit is still filled.
  field.example_unit = example && !example->unit.empty() ? example->unit : field.si_unit;
  field.value = field.example_value;
  field.unit = field.example_unit;
}

CapSpec relation_spec(const Model& model, const Relation& relation, const CapData* cap) {
  CapSpec spec;
  for (const RelationSymbol& symbol : relation.symbols) {
    InputField field;
    field.symbol = symbol.name;
    field.meaning = symbol.desc.empty() ? pack_display_name(symbol.kind) : symbol.desc;
    field.si_unit = data_unit_label(model, symbol.kind);
    field.type = "number";
    field.required = !symbol.default_.has_value();
    // Symbol and si_unit must be set by now: the example is looked up by the first and falls back
    // to the second.
    set_example(field, cap);
    spec.inputs.push_back(std::move(field));
  }
  auto names_symbol = [&](const std::string& name) {
    for (const RelationSymbol& symbol : relation.symbols)
      if (symbol.name == name) return true;
    return false;
  };
  // The catalog's target counts only if the relation has that symbol. With symbols F, m, a and
  // left side F, a target "m" is taken, while "q" or no catalog entry gives F.
  spec.target = cap && cap->target && names_symbol(*cap->target) ? *cap->target : relation.lhs;
  spec.default_target = spec.target;
  spec.relation = true;
  return spec;
}

CapSpec procedure_spec(const Model& model, const Capability& procedure, const CapData* cap) {
  CapSpec spec;
  spec.inputs.reserve(procedure.inputs.size());
  for (const InputSpec& input : procedure.inputs) {
    InputField field;
    field.symbol = input.symbol;
    field.meaning = input.meaning;
    field.si_unit = data_unit_label(model, input.kind);
    field.type = input.type.empty() ? "number" : input.type;
    field.choices = input.choices;
    field.required = input.required;
    set_example(field, cap);
    spec.inputs.push_back(std::move(field));
  }
  return spec;
}

}  // namespace

const ModelEntry& data_model_entry() {
  static const ModelEntry entry{k_model_id, &model::model_get, &embedded_catalog_text};
  return entry;
}

bool data_input_unitless(const InputField& field) { return field.si_unit.empty() || field.si_unit == "1"; }

std::optional<CapSpec> data_capability_spec(std::string_view cap_id) {
  const Model& model = model::model_get();
  const CapData* cap = own_cap(cap_id);
  std::optional<CapSpec> spec;
  // The Model decides whether there is a form: an id found only in the catalog gives nothing.
  // Relations are asked first, so an id that is both opens as a relation.
  if (const Relation* relation = pack_relation(model, cap_id))
    spec = relation_spec(model, *relation, cap);
  else if (const Capability* procedure = pack_capability(model, cap_id))
    spec = procedure_spec(model, *procedure, cap);
  if (!spec) return std::nullopt;
  spec->key = std::string(cap_id);
  spec->model = k_model_id;
  return spec;
}

std::string data_unit_label(const Model& model, std::string_view kind) {
  return pack_kind_unit(model, kind);
}

void data_reset_spec(CapSpec& spec) {
  for (InputField& field : spec.inputs) {
    field.value = field.example_value;
    field.unit = field.example_unit;
  }
  spec.target = spec.default_target;
}

}  // namespace telvar::desktop
