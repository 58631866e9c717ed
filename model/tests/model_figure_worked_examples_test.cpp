// Every routed capability on its worked example (the catalog's example inputs): it solves, and its row of
// the routing table gives at least one model figure, each of which renders. The capabilities whose
// builders are still to come are listed; the list shrinks as they arrive and must stay exact.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "figure_context_support.h"
#include "figures/dispatch.h"
#include "runner/model_data.h"

namespace telvar::model {
namespace {

// Routed capabilities that get no model figure on their worked example yet: their builders are not in
// the routing table so far.
const std::set<std::string> k_without_figures_yet{
};

// The catalog's example of a capability as request inputs: each value with its unit, when it has one.
std::vector<NamedInput> worked_example(const Json& catalog, std::string_view key) {
  std::vector<NamedInput> inputs;
  const Json* caps = catalog.find("caps");
  const Json* cap = caps ? caps->find(key) : nullptr;
  const Json* example = cap ? cap->find("example") : nullptr;
  if (!example || !example->is_object()) return inputs;
  for (const auto& [name, entry] : example->pairs()) {
    if (!entry.is_array() || entry.size() != 2 || !entry.items()[0].is_string()) continue;
    std::string text = entry.items()[0].as_string();
    if (entry.items()[1].is_string() && !entry.items()[1].as_string().empty())
      text += " " + entry.items()[1].as_string();
    inputs.push_back({name, InputValue::text(std::move(text))});
  }
  return inputs;
}

TEST(ModelFigureWorkedExamples, EveryRoutedCapabilityDrawsOnItsWorkedExample) {
  const auto catalog = json_parse(embedded_catalog_text());
  ASSERT_TRUE(catalog);
  std::size_t routed = 0;
  std::set<std::string> without;
  for (const MfigRow& row : mfig_routes()) {
    if (row.count == 0) continue;
    ++routed;
    const std::string key(row.id);
    testing_support::SolvedContext s(key, worked_example(*catalog, key));
    ASSERT_TRUE(s.solved()) << key << ": " << s.answer.message;
    const std::vector<Figure> figures = mfig_dispatch(s.ctx);
    if (figures.empty()) without.insert(key);
    for (const Figure& f : figures) EXPECT_TRUE(telvar::test::fig_renders(f.svg)) << f.slug;
  }
  EXPECT_EQ(routed, 88u);
  for (const std::string& key : without)
    EXPECT_TRUE(k_without_figures_yet.contains(key)) << key << " draws no model figure on its worked example";
  for (const std::string& key : k_without_figures_yet)
    EXPECT_TRUE(without.contains(key)) << key << " draws now: take it off the list";
}

}  // namespace
}  // namespace telvar::model
