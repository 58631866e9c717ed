/*
 * Lists a spec's input symbols in order, then the output symbols when cap is not null; a symbol in
 * both appears twice.
 */
#include "data/reader_math.h"

#include "data/capability_spec.h"
#include "data/catalog.h"

namespace telvar::desktop {

std::vector<std::string> data_page_names(const CapSpec& spec, const CapData* cap) {
  std::vector<std::string> names;
  for (const InputField& field : spec.inputs) names.push_back(field.symbol);
  if (cap != nullptr)
    for (const Output& output : cap->outputs) names.push_back(output.symbol);
  return names;
}

}  // namespace telvar::desktop
