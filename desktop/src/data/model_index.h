// The model index of the family: its models with their topics and, per topic, the capabilities in display
// order. Order on the desktop comes from here; content comes from the catalog (catalog.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace telvar::desktop {

// One capability of a topic, written in the index as [id, title, kind].
struct IndexCap {
  std::string id;
  std::string title;
  std::string kind;  // "procedure" or "formula"
};

struct IndexTopic {
  std::string name;
  std::vector<IndexCap> caps;  // in display order
};

struct IndexModel {
  std::string id;
  std::string display;
  std::string field;
  std::string summary;
  std::string version;
  std::vector<IndexTopic> topics;  // in display order
};

// The whole index text as a list of models, every model kept; the error names the place of the fault.
Result<std::vector<IndexModel>> read_model_index(std::string_view text);

// An index text read with only this program's model ("orvalis") left, in text order. The text is one the
// build made, so a text that does not read is a defect: throws Defect("the bundled index is valid: ...").
std::vector<IndexModel> own_model_index(std::string_view text);

// The embedded index with only this program's model ("orvalis") left, built on the first call and shared
// read-only afterwards. An embedded text that does not read is a defect of the build: the call throws
// Defect("the bundled index is valid: ...") and a later call tries again.
const std::vector<IndexModel>& data_model_index();

// The model of the index whose id equals `id` byte for byte, or nullptr.
const IndexModel* index_find_model(const std::vector<IndexModel>& index, std::string_view id);

}  // namespace telvar::desktop
