// The model's registration with the engine: the one Model record of the process, built on first use from
// the embedded pack, with the model's procedure runner set as its entry point.
#pragma once

#include <string_view>

#include "solve/pack.h"

namespace telvar::model {

// The Model record. The first call builds it (model_init); calls from other threads meanwhile wait and
// receive the same record, which stays read-only until the process ends.
const Model& model_get();

// The record from the embedded pack with the entry points set. The pack is part of the program, so a
// pack that does not load is a defect of the build: Defect "the bundled model data is valid: \"...\"".
Model model_init();

// model_init over another pack text; `places`, when given, are where its parts read on first use lie
// inside it (so the pack text must outlive the model).
Model model_build(std::string_view pack_text, const PackPlaces& places = {});

// The largest value the embedded pack allows for input `symbol` of capability `key`, in the unit of the
// input's kind: a compute refuses past the bound its data states, so the bound is written once. A key,
// an input or a bound the pack lacks is a defect of the build.
double model_input_max(std::string_view key, std::string_view symbol);

}  // namespace telvar::model
