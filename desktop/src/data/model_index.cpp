/*
 * Reads the model index text into models, topics and capabilities, keeping the order of the text
 * throughout. read_model_index parses the JSON and calls read_model, which calls read_topic for
 * each topic; a RecordFault thrown at any depth comes back as an "IndexError". own_model_index
 * then keeps only this program's model, and data_model_index holds that list for the life of the
 * program. Pointers from index_find_model lead into the list passed in.
 */
#include "model_index.h"

#include <array>

#include "diagnostics/identity.h"
#include "record_reader.h"
#include "runner/model_data.h"

namespace telvar::desktop {

namespace {

// Fields are read by position, so the order of names here must match the f[...] indexes in
// read_topic and read_model.
constexpr std::array<std::string_view, 2> k_topic_fields = {"name", "caps"};
constexpr std::array<std::string_view, 6> k_model_fields = {"id", "display", "field", "summary", "version",
                                                           "topics"};

IndexTopic read_topic(const RawJson& raw, const std::string& where) {
  const auto f = record_fields(raw, k_topic_fields, where);
  IndexTopic topic;
  topic.name = record_text(f[0], where + ".name", true);
  if (!f[1]) record_fault(where + ".caps", "a required list is missing");
  const RawJson& caps = record_list(f[1], where + ".caps");
  topic.caps.reserve(caps.items.size());
  for (std::size_t i = 0; i < caps.items.size(); ++i) {
    // A capability is exactly three texts, which the indexes 0 to 2 below rely on. A fault in the
    // third capability of the first topic is placed at "index[0].topics[0].caps[2]".
    std::vector<std::string> triple =
        record_text_tuple(caps.items[i], 3, where + ".caps[" + std::to_string(i) + "]");
    topic.caps.push_back(IndexCap{std::move(triple[0]), std::move(triple[1]), std::move(triple[2])});
  }
  return topic;
}

IndexModel read_model(const RawJson& raw, const std::string& where) {
  const auto f = record_fields(raw, k_model_fields, where);
  IndexModel model;
  model.id = record_text(f[0], where + ".id", true);
  model.display = record_text(f[1], where + ".display", true);
  model.field = record_text(f[2], where + ".field", true);
  model.summary = record_text(f[3], where + ".summary", true);
  model.version = record_text(f[4], where + ".version", true);
  if (!f[5]) record_fault(where + ".topics", "a required list is missing");
  const RawJson& topics = record_list(f[5], where + ".topics");
  model.topics.reserve(topics.items.size());
  for (std::size_t i = 0; i < topics.items.size(); ++i)
    model.topics.push_back(read_topic(topics.items[i], where + ".topics[" + std::to_string(i) + "]"));
  return model;
}

}  // namespace

Result<std::vector<IndexModel>> read_model_index(std::string_view text) {
  auto raw = raw_json_parse(text);
  if (!raw) return raw.error();
  try {
    // The kind is checked before the items are used, so a text holding a single model object
    // instead of a list is a fault, not an empty index.
    if (raw->kind != JsonKind::Array) record_fault("index", "must be a list of models");
    std::vector<IndexModel> out;
    out.reserve(raw->items.size());
    for (std::size_t i = 0; i < raw->items.size(); ++i)
      out.push_back(read_model(raw->items[i], "index[" + std::to_string(i) + "]"));
    return out;
  } catch (const RecordFault& fault) {
    return Error{"IndexError", fault.message};
  }
}

std::vector<IndexModel> own_model_index(std::string_view text) {
  auto index = read_model_index(text);
  if (!index) throw Defect("the bundled index is valid: " + index.error().message);
  std::vector<IndexModel> own;
  // Matching models are moved out of the list, which is dropped afterwards. A text without this
  // program's model gives an empty list and no Defect, so callers must expect index_find_model to
  // return nullptr.
  for (IndexModel& model : *index)
    if (model.id == k_model_id) own.push_back(std::move(model));
  return own;
}

const std::vector<IndexModel>& data_model_index() {
  // A static whose initialiser throws stays unbuilt, so the next call reads the text again; threads that
  // ask meanwhile wait for the first.
  static const std::vector<IndexModel> index = own_model_index(embedded_model_index_text());
  return index;
}

// If an id occurs twice, the first in order is found. The pointer is valid only while the vector
// lives and is not changed.
const IndexModel* index_find_model(const std::vector<IndexModel>& index, std::string_view id) {
  for (const IndexModel& model : index)
    if (model.id == id) return &model;
  return nullptr;
}

}  // namespace telvar::desktop
