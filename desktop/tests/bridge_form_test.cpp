// The capability form: one field per input of the Model, filled with the catalog's worked example.
#include <gtest/gtest.h>

#include "data/capability_spec.h"
#include "runner/registration.h"

namespace telvar::desktop {
namespace {

TEST(BridgeForm, AlbersForwardHasItsNineFieldsInTheModelsOrder) {
  const std::optional<CapSpec> spec = data_capability_spec("orv_albers_equal_area_forward");
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->key, "orv_albers_equal_area_forward");
  EXPECT_EQ(spec->model, "orvalis");
  EXPECT_FALSE(spec->relation);
  EXPECT_FALSE(spec->target);
  EXPECT_FALSE(spec->default_target);
  const char* symbols[] = {"lat", "lon", "lat1", "lat2", "lat0", "lon0", "ellipsoid", "FE", "FN"};
  // Stops the test on a wrong count, since the loop and the fixed positions 0, 6, 7 and 8 below
  // would otherwise index past the end.
  ASSERT_EQ(spec->inputs.size(), std::size(symbols));
  for (std::size_t i = 0; i < std::size(symbols); ++i) EXPECT_EQ(spec->inputs[i].symbol, symbols[i]);

  const InputField& lat = spec->inputs[0];
  EXPECT_EQ(lat.meaning, "latitude (decimal degrees)");
  EXPECT_EQ(lat.type, "number");
  EXPECT_EQ(lat.si_unit, "");  // a plain number starts without a unit
  EXPECT_EQ(lat.value, "40");
  EXPECT_EQ(lat.unit, "");
  EXPECT_TRUE(lat.required);

  const InputField& ellipsoid = spec->inputs[6];
  EXPECT_EQ(ellipsoid.type, "choice");
  EXPECT_EQ(ellipsoid.choices, (std::vector<std::string>{"WGS84", "GRS80"}));

  // FE and FN are optional and have no worked example, so their value starts blank. The unit box
  // is still filled, with the SI unit, so a typed number already carries metres.
  for (const InputField* offset : {&spec->inputs[7], &spec->inputs[8]}) {
    EXPECT_FALSE(offset->required) << offset->symbol;
    EXPECT_EQ(offset->si_unit, "m");
    EXPECT_EQ(offset->unit, "m");
    EXPECT_EQ(offset->example_unit, "m");
    EXPECT_EQ(offset->value, "");
    EXPECT_EQ(offset->example_value, "");
  }
}

TEST(BridgeForm, UnknownIdsGiveNothingAndResetRestoresTheExample) {
  EXPECT_FALSE(data_capability_spec("orv_no_such_capability"));
  // The lookup is case-sensitive: the same id in lower case is found just below.
  EXPECT_FALSE(data_capability_spec("ORV_GEODESIC_DESTINATION"));

  // Kept unedited as the reference that the reset form is compared with.
  const CapSpec fresh = *data_capability_spec("orv_geodesic_destination");
  ASSERT_EQ(fresh.inputs.size(), 5u);
  EXPECT_EQ(fresh.inputs[3].symbol, "distance");
  EXPECT_EQ(fresh.inputs[3].value, "100000");
  EXPECT_EQ(fresh.inputs[3].unit, "m");
  CapSpec edited = fresh;
  for (InputField& field : edited.inputs) {
    field.value = "edited";
    field.unit = "km";
  }
  // Set so that the test also covers the chosen target, which lies outside the fields that the
  // loop overwrites.
  edited.target = "lat2";
  // Works in place on the edited form: "edited" and "km" in the distance field must go back to
  // "100000" and "m", and the target must be empty again.
  data_reset_spec(edited);
  for (std::size_t i = 0; i < fresh.inputs.size(); ++i) {
    EXPECT_EQ(edited.inputs[i].value, fresh.inputs[i].value);
    EXPECT_EQ(edited.inputs[i].unit, fresh.inputs[i].unit);
  }
  EXPECT_FALSE(edited.target);
}

TEST(BridgeForm, UnitLabelsComeFromTheKindsTable) {
  const Model& model = model::model_get();
  EXPECT_EQ(data_unit_label(model, "length"), "m");
  // A plain number and an unknown kind both give an empty label, so the label alone can't tell
  // them apart.
  EXPECT_EQ(data_unit_label(model, "number"), "");
  EXPECT_EQ(data_unit_label(model, "Length"), "");  // exact, case-sensitive
  EXPECT_EQ(data_unit_label(model, "no_such_kind"), "");
  const ModelEntry& entry = data_model_entry();
  EXPECT_EQ(entry.id, "orvalis");
  // Compares addresses: the entry must hand out the same Model object, not an equal copy.
  EXPECT_EQ(&entry.model_record(), &model);
  EXPECT_FALSE(entry.catalog_json().empty());
}

}  // namespace
}  // namespace telvar::desktop
