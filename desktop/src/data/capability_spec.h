// The input form of one capability: a field per input of the Model, each filled with the worked
// example of the catalog, so that a freshly opened capability computes at once. The window edits it,
// the compute bridge computes it, and Reset puts the example back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvar {
struct Model;
}

namespace telvar::desktop {

// A model whose computation the window carries: its id, the accessor of its Model record (built on
// first use) and its embedded catalog text. There is one, for this program's model.
struct ModelEntry {
  std::string_view id;
  const Model& (*model_record)();
  std::string_view (*catalog_json)();
};

// This program's model.
const ModelEntry& data_model_entry();

struct InputField {
  std::string symbol;
  std::string meaning;
  std::string si_unit;  // of the input's quantity kind; empty for a plain number
  std::string type;     // "number" when the Model gives none
  std::vector<std::string> choices;
  std::string value;  // the value box
  std::string unit;   // the unit box
  std::string example_value;
  std::string example_unit;  // the example's unit when it has one, else si_unit
  bool required = true;
};

// Whether the input is a plain number: its quantity kind has no unit (none named, or "1"), so it has no
// unit box and a unit written with its value is refused.
bool data_input_unitless(const InputField& field);

struct CapSpec {
  std::string key;
  std::vector<InputField> inputs;      // in the Model's order
  std::optional<std::string> target;   // inputs with this symbol are not sent; none for a procedure
  std::optional<std::string> default_target;
  std::string model;
  bool relation = false;
};

// The form of a capability of this program's model; nothing when the Model has no such id. A
// capability without a catalog entry still gets a form, with every value empty.
std::optional<CapSpec> data_capability_spec(std::string_view cap_id);

// The kind's SI unit text from the Model's kinds table; empty for a kind that is not there.
std::string data_unit_label(const Model& model, std::string_view kind);

// Every field back to its example value and unit, and the target to its default.
void data_reset_spec(CapSpec& spec);

}  // namespace telvar::desktop
