#include "ask/reading.h"

#include <algorithm>
#include <cmath>

#include "ask/meant_values.h"
#include "ask/written_values.h"
#include "base/unicode.h"
#include "solve/pack.h"

namespace telvar {

// --- Input classes and dimensions ---

namespace {

bool is_number_type(const std::string& type) { return type.empty() || type == "number" || type == "integer"; }
bool is_list_type(const std::string& type) { return type == "vector" || type == "matrix" || type == "edges"; }

// The input's dimension when its kind is one of the model's and not a pure number.
const Dimension* input_dimension(const Model& model, const InputSpec& input) {
  const auto found = model.kinds.find(input.kind);
  if (found == model.kinds.end() || ask_dims_dimensionless(found->second.dim)) return nullptr;
  return &found->second.dim;
}

// A whole number an "integer" input can hold: a value beyond the 64-bit range is not read as one.
bool is_whole_int64(double x) {
  return x - std::trunc(x) == 0.0 && x >= -9223372036854775808.0 && x < 9223372036854775808.0;
}

std::size_t list_depth(const Json& value) {
  if (!value.is_array()) return 0;
  return value.size() == 0 ? 1 : 1 + list_depth(value.items()[0]);
}

bool list_fits(const InputSpec& input, const Json& value) {
  const std::size_t depth = list_depth(value);
  return (input.type == "vector" && depth == 1) || ((input.type == "matrix" || input.type == "edges") && depth == 2);
}

bool is_sign(const AskToken& token, std::string_view text) {
  return token.kind == AskTokenKind::Sign && token.text == text;
}

// The working state of one reading.
class ProcedureReader {
 public:
  ProcedureReader(const Model& model, const AskIndex& index, const Capability& capability,
                  const std::vector<AskToken>& tokens, const AskQuestionWords& words)
      : model_(model),
        index_(index),
        capability_(capability),
        tokens_(tokens),
        words_(words),
        own_(ask_procedure_words_of(index, capability, own_storage_)),
        used_(tokens.size(), false) {
    reading_.key = capability.key;
  }

  AskReading read() && {
    read_written_symbols();
    read_written_places();
    place_meant_values();
    read_lists();
    place_lists();
    place_located_numbers();
    place_numbers();
    place_choices();
    collect();
    ask_check_procedure_words(model_, index_, capability_, own_, tokens_, words_, reading_);
    return std::move(reading_);
  }

 private:
  void doubt(std::string text) { reading_.doubts.push_back(std::move(text)); }
  bool placed(const std::string& symbol) const { return placed_.contains(symbol); }
  // Where an input of this capability stands in its list, for its words in own_.
  std::size_t position(const InputSpec& input) const {
    return static_cast<std::size_t>(&input - capability_.inputs.data());
  }

  // --- Values written after a symbol and "=" or ":" ---

  void read_written_symbols() {
    const std::size_t n = tokens_.size();
    for (std::size_t i = 0; i + 2 < n; ++i) {
      const AskToken& name = tokens_[i];
      if (name.kind != AskTokenKind::Word || !(is_sign(tokens_[i + 1], "=") || is_sign(tokens_[i + 1], ":"))) continue;
      const InputSpec* input = written_symbol(name);
      const AskToken& value_token = tokens_[i + 2];
      if (input == nullptr) {
        if (index_.symbols.contains(name.lower) &&
            (value_token.kind == AskTokenKind::Number || value_token.kind == AskTokenKind::Group)) {
          used_[i + 2] = true;
          ++reading_.unread;
        }
        continue;
      }
      std::optional<InputValue> value = written_value(*input, i + 2);
      if (!value) continue;
      if (placed(input->symbol)) doubt(input->symbol + " is given twice");
      ask_input_map_insert(placed_, input->symbol, std::move(*value));
      used_[i] = used_[i + 1] = used_[i + 2] = true;
    }
  }

  // The input a written symbol names: the one spelt as written, else the one equal to it ignoring case
  // when no other is (D and d of a gravity model are two inputs).
  const InputSpec* written_symbol(const AskToken& name) const {
    const InputSpec* folded = nullptr;
    int folded_count = 0;
    for (const InputSpec& candidate : capability_.inputs) {
      if (candidate.symbol == name.text) return &candidate;
      if (unicode::lower(candidate.symbol) == name.lower) {
        folded = &candidate;
        ++folded_count;
      }
    }
    return folded_count == 1 ? folded : nullptr;
  }

  std::optional<InputValue> written_value(const InputSpec& input, std::size_t at) {
    const std::size_t n = tokens_.size();
    const AskToken& token = tokens_[at];
    const Dimension* dim = input_dimension(model_, input);
    const std::optional<AskUnitReading> unit = ask_read_unit_after(tokens_, at);
    switch (token.kind) {
      case AskTokenKind::Word: {
        if (input.type != "choice" && input.type != "text") return std::nullopt;
        if (at + 1 >= n) return InputValue::text(token.text);
        const AskToken& next = tokens_[at + 1];
        if (next.text == "!" || next.text == "," || next.text == "." || next.text == ";" || next.text == "?" ||
            next.lower == "and")
          return InputValue::text(token.text);
        doubt(input.symbol + " is written as an expression this reader does not read");
        return std::nullopt;
      }
      case AskTokenKind::Number: {
        if (!is_number_type(input.type)) return std::nullopt;
        if (dim != nullptr) {
          if (unit && ask_dims_equal(unit->unit.dimension, *dim)) {
            for (std::size_t k = at + 1; k <= at + unit->token_count; ++k) used_[k] = true;
            return InputValue::text(token.text + " " + unit->unit_text);
          }
          doubt(input.symbol + " needs a unit of its kind");
          return std::nullopt;
        }
        if (unit && !ask_dims_dimensionless(unit->unit.dimension)) {
          doubt(input.symbol + " is a pure number, but a unit is written after it");
          return std::nullopt;
        }
        if (at + 1 < n && tokens_[at + 1].text == "%") {
          used_[at + 1] = true;
          return InputValue::real(token.value / 100.0);
        }
        return InputValue::real(token.value);
      }
      case AskTokenKind::Group: {
        if (is_number_type(input.type)) return std::nullopt;
        std::optional<Json> list = ask_parse_number_list(token.text);
        if (!list) return std::nullopt;
        return InputValue::json(std::move(*list));
      }
      case AskTokenKind::Sign:
        break;
    }
    return std::nullopt;
  }

  // --- Coordinates, angles and scales written as people write them ---

  // The tokens as the words the reader of written values takes, a sign glued to its number made one word;
  // `first_token_[w]` is the first token of word w.
  WrittenWords written_words() {
    WrittenWords words;
    first_token_.clear();
    for (std::size_t t = 0; t < tokens_.size(); ++t) {
      const AskToken& token = tokens_[t];
      const bool sign = (token.text == "-" || token.text == "+") && t + 1 < tokens_.size() &&
                        tokens_[t + 1].kind == AskTokenKind::Number && !tokens_[t + 1].blank_before;
      first_token_.push_back(t);
      if (sign) {
        words.push_back(written_word(token.text + tokens_[t + 1].text));
        ++t;
      } else {
        words.push_back(written_word(token.text));
      }
    }
    first_token_.push_back(tokens_.size());
    return words;
  }

  void use_words(std::size_t from, std::size_t count) {
    for (std::size_t t = first_token_[from]; t < first_token_[from + count]; ++t) used_[t] = true;
  }

  const InputSpec* unplaced_number(std::string_view symbol) const {
    for (const InputSpec& input : capability_.inputs)
      if (input.symbol == symbol && is_number_type(input.type) && !placed(input.symbol)) return &input;
    return nullptr;
  }

  // The next unplaced latitude and longitude inputs, by their symbols ("lat"/"lon", "lat1"/"lon1", ...).
  std::optional<std::pair<std::string, std::string>> next_coordinate_inputs() const {
    for (const InputSpec& input : capability_.inputs) {
      if (!input.symbol.starts_with("lat") || placed(input.symbol) || !is_number_type(input.type)) continue;
      const std::string lon = "lon" + input.symbol.substr(3);
      if (unplaced_number(lon)) return std::pair{input.symbol, lon};
    }
    return std::nullopt;
  }

  void read_written_places() {
    const WrittenWords words = written_words();
    for (std::size_t w = 0; w < words.size(); ++w) {
      if (used_[first_token_[w]]) continue;
      if (const std::optional<WrittenPair> pair = written_pair_at(words, w)) {
        // "51.5, -0.12" is a pair only where the capability has a latitude and longitude to take it.
        const auto targets = next_coordinate_inputs();
        if (!targets) continue;
        ask_input_map_insert(placed_, targets->first, InputValue::real(pair->lat));
        ask_input_map_insert(placed_, targets->second, InputValue::real(pair->lon));
        use_words(w, pair->used);
        w += pair->used - 1;
        continue;
      }
      if (const std::optional<WrittenScale> scale = written_scale_at(words, w)) {
        if (unplaced_number("scale")) {
          ask_input_map_insert(placed_, "scale", InputValue::real(scale->denominator));
          use_words(w, scale->used);
          w += scale->used - 1;
        }
        continue;
      }
      const std::optional<WrittenAngle> angle = written_angle_at(words, w);
      if (!angle || !(angle->has_minutes || angle->hemisphere)) continue;
      // A capability that takes the parts of an angle takes each; else the angle in decimal degrees goes
      // to its latitude or longitude, as the hemisphere says.
      if (unplaced_number("degrees") && unplaced_number("minutes")) {
        ask_input_map_insert(placed_, "degrees", InputValue::real(angle->whole));
        ask_input_map_insert(placed_, "minutes", InputValue::real(angle->minutes));
        if (unplaced_number("seconds")) ask_input_map_insert(placed_, "seconds", InputValue::real(angle->seconds));
        if (angle->hemisphere)
          for (const InputSpec& input : capability_.inputs)
            if (input.symbol == "hemisphere" && !placed(input.symbol))
              ask_input_map_insert(placed_, "hemisphere",
                                   InputValue::text(std::string(1, static_cast<char>(std::toupper(*angle->hemisphere)))));
        use_words(w, angle->used);
        w += angle->used - 1;
        continue;
      }
      if (!angle->hemisphere) continue;
      const bool latitude = *angle->hemisphere == 'n' || *angle->hemisphere == 's';
      const auto targets = next_coordinate_inputs();
      const std::string symbol = targets ? (latitude ? targets->first : targets->second)
                                 : unplaced_number(latitude ? "lat" : "lon") ? (latitude ? "lat" : "lon") : "";
      if (symbol.empty()) continue;
      ask_input_map_insert(placed_, symbol, InputValue::real(angle->degrees));
      use_words(w, angle->used);
      w += angle->used - 1;
    }
  }

  // --- Values whose writing tells what they are ---

  bool free_plain_number(const InputSpec& input) const {
    return is_number_type(input.type) && !placed(input.symbol) && input_dimension(model_, input) == nullptr;
  }
  const InputSpec* input_named(std::string_view symbol) const {
    for (const InputSpec& input : capability_.inputs)
      if (input.symbol == symbol) return &input;
    return nullptr;
  }
  void take(const AskMeantValue& value) {
    for (std::size_t k = value.begin; k < value.end; ++k) used_[k] = true;
  }
  void put(const InputSpec& input, InputValue value) { ask_input_map_insert(placed_, input.symbol, std::move(value)); }

  // A point goes on a latitude input and the longitude input of the same name ("lat1" with "lon1"), points
  // in the order written; a lone latitude or longitude on the one input of its axis still free.
  void place_meant_values() {
    std::vector<AskMeantValue> meant = ask_meant_values(tokens_);
    std::erase_if(meant, [&](const AskMeantValue& v) {
      for (std::size_t k = v.begin; k < v.end; ++k)
        if (used_[k]) return true;
      return false;
    });
    if (meant.empty()) return;
    std::vector<const InputSpec*> lats, lons, others;
    for (const InputSpec& input : capability_.inputs) {
      if (!free_plain_number(input)) continue;
      const std::string meaning = unicode::lower(input.meaning);
      const bool lat = meaning.find("latitude") != std::string::npos;
      const bool lon = meaning.find("longitude") != std::string::npos;
      if (lat && !lon) lats.push_back(&input);
      else if (lon && !lat) lons.push_back(&input);
      else others.push_back(&input);
    }
    const auto of_kind = [&](AskMeantKind kind) {
      std::vector<const AskMeantValue*> out;
      for (const AskMeantValue& v : meant)
        if (v.kind == kind) out.push_back(&v);
      return out;
    };
    const auto still_free = [&](std::vector<const InputSpec*>& list) {
      std::erase_if(list, [&](const InputSpec* input) { return placed(input->symbol); });
    };

    // Points.
    std::vector<std::pair<const InputSpec*, const InputSpec*>> slots;
    for (const InputSpec* lat : lats) {
      if (!lat->symbol.starts_with("lat")) continue;
      const InputSpec* lon = input_named("lon" + lat->symbol.substr(3));
      if (lon != nullptr && std::find(lons.begin(), lons.end(), lon) != lons.end()) slots.emplace_back(lat, lon);
    }
    const std::vector<const AskMeantValue*> points = of_kind(AskMeantKind::Point);
    if (!points.empty() && points.size() == slots.size()) {
      for (std::size_t i = 0; i < points.size(); ++i) {
        put(*slots[i].first, InputValue::real(points[i]->first));
        put(*slots[i].second, InputValue::real(points[i]->second));
        take(*points[i]);
      }
    }
    still_free(lats);
    still_free(lons);

    // Lone latitudes and longitudes, and a span of longitude on two longitude inputs from 0.
    const auto place_axis = [&](AskMeantKind kind, std::vector<const InputSpec*>& inputs) {
      const std::vector<const AskMeantValue*> values = of_kind(kind);
      if (values.empty() || values.size() != inputs.size()) return;
      for (std::size_t i = 0; i < values.size(); ++i) {
        put(*inputs[i], InputValue::real(values[i]->first));
        take(*values[i]);
      }
      inputs.clear();
    };
    place_axis(AskMeantKind::Latitude, lats);
    const std::vector<const AskMeantValue*> spans = of_kind(AskMeantKind::LongitudeSpan);
    if (spans.size() == 1 && lons.size() == 2) {
      put(*lons[0], InputValue::real(0.0));
      put(*lons[1], InputValue::real(spans[0]->first));
      take(*spans[0]);
      lons.clear();
    }
    place_axis(AskMeantKind::Longitude, lons);

    // A scale "1:25000" on the input of a scale's denominator.
    const std::vector<const AskMeantValue*> scales = of_kind(AskMeantKind::Scale);
    for (const InputSpec* input : others) {
      const std::string meaning = unicode::lower(input->meaning);
      if (scales.size() != 1 || meaning.find("scale") == std::string::npos ||
          meaning.find("denominator") == std::string::npos)
        continue;
      put(*input, InputValue::real(scales[0]->first));
      take(*scales[0]);
      break;
    }
    place_angle_parts(meant, others);
  }

  // An angle in degrees, minutes and seconds on inputs of those parts and a hemisphere letter; a
  // latitude or longitude in decimal degrees on an angle input beside a choice of the axis.
  void place_angle_parts(const std::vector<AskMeantValue>& meant, const std::vector<const InputSpec*>& others) {
    const InputSpec *degrees = nullptr, *minutes = nullptr, *seconds = nullptr, *decimal = nullptr;
    for (const InputSpec* input : others) {
      if (placed(input->symbol)) continue;
      const std::string meaning = unicode::lower(input->meaning);
      if (meaning.find("minutes") != std::string::npos) minutes = input;
      else if (meaning.find("seconds") != std::string::npos) seconds = input;
      else if (meaning.find("decimal degrees") != std::string::npos) decimal = input;
      else if (meaning.find("degrees") != std::string::npos) degrees = input;
    }
    const InputSpec *hemisphere = nullptr, *axis = nullptr;
    for (const InputSpec& input : capability_.inputs) {
      if (input.type != "choice" || placed(input.symbol)) continue;
      const auto has = [&](std::string_view c) {
        return std::find(input.choices.begin(), input.choices.end(), c) != input.choices.end();
      };
      if (has("N") && has("S")) hemisphere = &input;
      if (has("latitude") && has("longitude")) axis = &input;
    }
    for (const AskMeantValue& v : meant) {
      if (used_[v.begin]) continue;
      const bool angle = v.kind == AskMeantKind::Angle || v.kind == AskMeantKind::Latitude ||
                         v.kind == AskMeantKind::Longitude;
      if (!angle) continue;
      if (degrees && minutes && seconds && (v.sexagesimal || v.kind != AskMeantKind::Angle) &&
          is_whole_int64(v.degrees) && is_whole_int64(v.minutes)) {
        put(*degrees, InputValue::integer(static_cast<std::int64_t>(v.degrees)));
        put(*minutes, InputValue::integer(static_cast<std::int64_t>(v.minutes)));
        put(*seconds, InputValue::real(v.seconds));
        if (hemisphere && v.hemisphere.size() == 1) put(*hemisphere, InputValue::text(v.hemisphere));
        take(v);
        return;
      }
      if (decimal && v.kind != AskMeantKind::Angle && !v.sexagesimal) {
        put(*decimal, InputValue::real(v.first));
        if (axis) put(*axis, InputValue::text(v.kind == AskMeantKind::Latitude ? "latitude" : "longitude"));
        take(v);
        return;
      }
    }
  }

  // A length said to lie on something ("5 cm on the map", "2 km on the ground") goes on the one input of
  // its kind whose meaning names that thing.
  void place_located_numbers() {
    const std::size_t n = tokens_.size();
    for (std::size_t p = 0; p < n; ++p) {
      if (tokens_[p].kind != AskTokenKind::Number || used_[p]) continue;
      const std::optional<AskUnitReading> unit = ask_read_unit_after(tokens_, p);
      if (!unit) continue;
      const std::string on = ask_located_on(tokens_, p + 1 + unit->token_count);
      if (on.empty()) continue;
      const InputSpec* found = nullptr;
      int count = 0;
      for (const InputSpec& input : capability_.inputs) {
        const Dimension* dim = input_dimension(model_, input);
        if (!is_number_type(input.type) || placed(input.symbol) || dim == nullptr ||
            !ask_dims_equal(unit->unit.dimension, *dim))
          continue;
        const std::vector<std::string> words = ask_words_of_text(input.meaning);
        if (std::find(words.begin(), words.end(), on) == words.end()) continue;
        found = &input;
        ++count;
      }
      if (count != 1) continue;
      put(*found, InputValue::text(tokens_[p].text + " " + unit->unit_text));
      for (std::size_t k = p; k <= p + unit->token_count; ++k) used_[k] = true;
    }
  }

  // --- Lists of numbers ---

  void read_lists() {
    const std::size_t n = tokens_.size();
    bool has_list = false;
    for (const InputSpec& input : capability_.inputs) has_list = has_list || is_list_type(input.type);
    std::size_t pair_groups = 0;
    for (const AskToken& token : tokens_)
      if (token.kind == AskTokenKind::Group && token.text.starts_with('(')) ++pair_groups;
    for (std::size_t p = 0; p < n;) {
      const AskToken& token = tokens_[p];
      if (used_[p]) {
        ++p;
      } else if (token.kind == AskTokenKind::Group) {
        if (token.text.starts_with('(') && pair_groups >= 2)
          doubt("points written as pairs are read only by a documented form");
        if (std::optional<Json> list = ask_parse_number_list(token.text))
          lists_.emplace_back(p, std::move(*list));
        else
          doubt("a list that is not a list of numbers");
        used_[p++] = true;
      } else if (token.kind == AskTokenKind::Number && has_list) {
        p = read_number_run(p);
      } else {
        ++p;
      }
    }
  }

  // A run such as "2, 4 and 8" starting at `p`; returns where the walk goes on.
  std::size_t read_number_run(std::size_t p) {
    const std::size_t n = tokens_.size();
    std::vector<std::size_t> run{p};
    std::size_t q = p + 1;
    while (true) {
      const bool comma = q < n && tokens_[q].text == ",";
      if (comma) ++q;
      bool last = false;
      if (q < n && tokens_[q].lower == "and") {
        ++q;
        last = true;
        if (q + 1 < n && tokens_[q + 1].text == ",") break;
      }
      if (!comma && !last) break;
      if (q >= n || tokens_[q].kind != AskTokenKind::Number || used_[q]) break;
      if (run.size() >= 2000) break;
      run.push_back(q++);
      if (last) break;
    }
    if (run.size() < 3) return p + 1;
    Json items = Json::array();
    for (std::size_t k : run) {
      items.push_back(Json(tokens_[k].value));
      used_[k] = true;
    }
    lists_.emplace_back(p, std::move(items));
    return run.back() + 1;
  }

  void place_lists() {
    std::vector<const InputSpec*> inputs;
    for (const InputSpec& input : capability_.inputs)
      if (is_list_type(input.type) && !placed(input.symbol)) inputs.push_back(&input);
    if (lists_.size() >= 2 && inputs.size() >= 2) {
      std::vector<std::vector<float>> rows(lists_.size(), std::vector<float>(inputs.size(), 0.0f));
      bool any_score = false;
      for (std::size_t v = 0; v < lists_.size(); ++v) {
        if (!lists_[v].second.is_array()) continue;
        const std::vector<AskContextWord> context = ask_context_words(tokens_, lists_[v].first, 0);
        for (std::size_t j = 0; j < inputs.size(); ++j) {
          if (!list_fits(*inputs[j], lists_[v].second)) continue;
          rows[v][j] = ask_context_score(context, own_.inputs[position(*inputs[j])], index_.vocabulary);
          any_score = any_score || rows[v][j] > 0.0f;
        }
      }
      const AskAssignment assignment = ask_assign_values(rows, lists_.size(), 1.25f);
      if (assignment.pairs.size() == lists_.size()) {
        for (const auto& [v, j] : assignment.pairs)
          ask_input_map_insert(placed_, inputs[j]->symbol, InputValue::json(std::move(lists_[v].second)));
        return;
      }
      if (any_score) doubt("which list is which is not clear from the words before them");
    }
    std::size_t k = 0;
    for (auto& [position, value] : lists_) {
      while (k < inputs.size() && !list_fits(*inputs[k], value) && !inputs[k]->required) ++k;
      if (k < inputs.size() && list_fits(*inputs[k], value)) {
        ask_input_map_insert(placed_, inputs[k++]->symbol, InputValue::json(std::move(value)));
      } else {
        ++reading_.unread;
      }
    }
  }

  // --- Single numbers ---

  struct NumberValue {
    std::size_t position;
    bool percent;
    std::optional<AskUnitReading> unit;
    std::vector<AskContextWord> context;
  };

  bool number_fits(const NumberValue& value, const InputSpec& input) const {
    const Dimension* dim = input_dimension(model_, input);
    const bool unit_fits = dim != nullptr ? value.unit && ask_dims_equal(value.unit->unit.dimension, *dim)
                                          : !value.unit || ask_dims_dimensionless(value.unit->unit.dimension);
    if (!unit_fits) return false;
    return input.type != "integer" || (is_whole_int64(tokens_[value.position].value) && !value.percent);
  }

  // The leftover rule: one unexplained number goes to the one required input described only in general words.
  bool takes_leftover(const NumberValue& value, const InputSpec& input) const {
    if (input_dimension(model_, input) != nullptr) return false;
    if (value.unit && !ask_dims_dimensionless(value.unit->unit.dimension)) return false;
    if (input.type == "integer" && !is_whole_int64(tokens_[value.position].value)) return false;
    for (const std::string& word : own_.input_meanings[position(input)])
      if (!ask_is_collection_word(word) && unicode::utf8_count(word) != 1) return false;
    for (const AskOutputWords& output : own_.outputs)
      if (ask_context_score(value.context, ask_word_set_from(output.meaning), index_.vocabulary) != 0.0f)
        return false;
    return true;
  }

  // The one value with a unit left over and the one input still free of that unit's kind: "7.3 cm" when
  // only the map distance is a length yet to be given.
  bool alone_of_its_kind(const NumberValue& value, std::size_t r, const std::vector<const InputSpec*>& inputs) const {
    const Dimension* dim = input_dimension(model_, *inputs[r]);
    if (dim == nullptr || !value.unit || !ask_dims_equal(value.unit->unit.dimension, *dim)) return false;
    for (std::size_t j = 0; j < inputs.size(); ++j) {
      if (j == r || placed(inputs[j]->symbol)) continue;
      const Dimension* other = input_dimension(model_, *inputs[j]);
      if (other != nullptr && ask_dims_equal(*other, *dim)) return false;
    }
    return true;
  }

  void place_numbers() {
    const std::size_t n = tokens_.size();
    std::vector<NumberValue> values;
    for (std::size_t p = 0; p < n; ++p) {
      if (tokens_[p].kind != AskTokenKind::Number || used_[p] || (p > 0 && is_sign(tokens_[p - 1], "^"))) continue;
      NumberValue value{p, p + 1 < n && tokens_[p + 1].text == "%", ask_read_unit_after(tokens_, p), {}};
      const std::size_t span = value.percent ? 1 : value.unit ? value.unit->token_count : 0;
      value.context = ask_context_words(tokens_, p, span);
      values.push_back(std::move(value));
    }
    std::vector<const InputSpec*> inputs;
    std::vector<const AskWordSet*> input_words;
    for (const InputSpec& input : capability_.inputs)
      if (is_number_type(input.type) && !placed(input.symbol)) {
        inputs.push_back(&input);
        input_words.push_back(&own_.inputs[position(input)]);
      }
    std::vector<std::vector<float>> rows(values.size(), std::vector<float>(inputs.size(), 0.0f));
    for (std::size_t v = 0; v < values.size(); ++v)
      for (std::size_t j = 0; j < inputs.size(); ++j)
        if (number_fits(values[v], *inputs[j]))
          rows[v][j] = ask_context_score(values[v].context, *input_words[j], index_.vocabulary);
    AskAssignment assignment = ask_assign_values(rows, values.size(), 1.5f);

    if (assignment.unplaced_values.size() == 1) {
      const std::size_t u = assignment.unplaced_values[0];
      std::size_t required = 0, r = 0;
      for (std::size_t j : assignment.unplaced_inputs)
        if (inputs[j]->required) {
          ++required;
          r = j;
        }
      bool silent = true;
      for (float score : rows[u]) silent = silent && score == 0.0f;
      if (required == 1 && silent && (takes_leftover(values[u], *inputs[r]) || alone_of_its_kind(values[u], r, inputs))) {
        assignment.pairs.emplace_back(u, r);
        assignment.unplaced_values.clear();
      }
    }

    for (const auto& [v, j] : assignment.pairs) {
      const float own = ask_context_score(values[v].context, *input_words[j], index_.vocabulary);
      for (const AskWordSet& words : own_.results)
        if (ask_context_score(values[v].context, words, index_.vocabulary) > own) {
          doubt("the words before " + tokens_[values[v].position].text + " describe a result, not " +
                inputs[j]->symbol);
          break;
        }
    }
    for (const auto& [v, j] : assignment.pairs) {
      const NumberValue& value = values[v];
      const AskToken& token = tokens_[value.position];
      const InputSpec& input = *inputs[j];
      InputValue placed_value = InputValue::real(token.value);
      if (input_dimension(model_, input) != nullptr)
        placed_value = InputValue::text(token.text + " " + value.unit->unit_text);
      else if (value.percent && unicode::lower(input.meaning).find("percent") == std::string::npos)
        placed_value = InputValue::real(token.value / 100.0);
      else if (input.type == "integer")
        placed_value = InputValue::integer(static_cast<std::int64_t>(token.value));
      ask_input_map_insert(placed_, input.symbol, std::move(placed_value));
    }
    reading_.unread += assignment.unplaced_values.size();
    for (std::size_t v : assignment.unplaced_values) {
      const std::size_t at = values[v].position;
      const std::size_t span = values[v].percent ? 1 : values[v].unit ? values[v].unit->token_count : 0;
      std::string text;
      for (std::size_t k = at; k <= at + span && k < tokens_.size(); ++k) {
        if (k > at && tokens_[k].blank_before) text += ' ';
        text += tokens_[k].text;
      }
      reading_.unread_values.push_back(std::move(text));
    }
  }

  // --- Choice words ---

  static std::vector<std::size_t> matching_choices(const InputSpec& input, const std::vector<std::string>& words,
                                                   bool normalised) {
    std::vector<std::size_t> matches;
    for (std::size_t c = 0; c < input.choices.size(); ++c) {
      std::vector<std::string> choice = ask_words_of_text(input.choices[c]);
      if (choice.empty() || choice.size() > words.size()) continue;
      if (normalised)
        for (std::string& w : choice) w = ask_normalize_word(w);
      for (std::size_t s = 0; s + choice.size() <= words.size(); ++s)
        if (std::equal(choice.begin(), choice.end(), words.begin() + static_cast<std::ptrdiff_t>(s))) {
          matches.push_back(c);
          break;
        }
    }
    return matches;
  }

  void place_choices() {
    for (const InputSpec& input : capability_.inputs) {
      if (input.type != "choice" || placed(input.symbol)) continue;
      std::vector<std::size_t> matches = matching_choices(input, words_.words, false);
      if (matches.empty()) matches = matching_choices(input, words_.normalised, true);
      if (matches.size() == 1)
        ask_input_map_insert(placed_, input.symbol, InputValue::text(input.choices[matches[0]]));
      else if (matches.size() > 1)
        doubt("several values of " + input.symbol + " are written");
    }
  }

  // --- Collecting ---

  // A question that gives every value but the datum gives coordinates as GPS and web maps do: on WGS84.
  void default_datum() {
    const InputSpec* datum = nullptr;
    for (const InputSpec& input : capability_.inputs) {
      if (!input.required || placed(input.symbol)) continue;
      const bool is_datum = input.type == "choice" &&
                            unicode::lower(input.meaning).find("ellipsoid") != std::string::npos &&
                            std::find(input.choices.begin(), input.choices.end(), "WGS84") != input.choices.end();
      if (!is_datum || datum != nullptr) return;
      datum = &input;
    }
    if (datum != nullptr && reading_.unread == 0) ask_input_map_insert(placed_, datum->symbol, InputValue::text("WGS84"));
  }

  void collect() {
    default_datum();
    const float distinctive = ask_distinctive_weight(index_);
    for (const InputSpec& input : capability_.inputs) {
      if (std::optional<InputValue> value = ask_input_map_remove(placed_, input.symbol)) {
        reading_.inputs.push_back({input.symbol, std::move(*value)});
        continue;
      }
      if (input.required) {
        reading_.needs.push_back(input.symbol);
        continue;
      }
      if (input.type == "choice") continue;
      for (const std::string& word : own_.input_meanings[position(input)]) {
        if (ask_is_collection_word(word) || !words_.set.contains(word)) continue;
        const auto weight = index_.vocabulary.find(word);
        if (weight == index_.vocabulary.end() || weight->second < distinctive) continue;
        doubt("the question mentions '" + word + "' of the optional input " + input.symbol + ", which is not read");
        break;
      }
    }
  }

  const Model& model_;
  const AskIndex& index_;
  const Capability& capability_;
  const std::vector<AskToken>& tokens_;
  std::vector<std::size_t> first_token_;
  const AskQuestionWords& words_;
  std::optional<AskProcedureWords> own_storage_;
  const AskProcedureWords& own_;
  AskReading reading_;
  std::vector<bool> used_;
  AskPlacedInputs placed_;
  std::vector<std::pair<std::size_t, Json>> lists_;
};

}  // namespace

float ask_distinctive_weight(const AskIndex& index) {
  return std::log(static_cast<float>(index.entries.size()) / 15.0f + 1.0f);
}

AskQuestionWords ask_question_words_read(const std::vector<AskToken>& tokens) {
  AskQuestionWords out;
  out.words = ask_question_words(tokens);
  out.normalised.reserve(out.words.size());
  for (const std::string& w : out.words) out.normalised.push_back(ask_normalize_word(w));
  out.set.insert(out.normalised.begin(), out.normalised.end());
  out.asked = ask_asked_targets(tokens);
  out.asks = !ask_asked_words(tokens).empty();
  // "convert X to Y" asks for Y: the words after its last "to".
  if (!out.asked.empty() && (out.asked.front() == "convert" || out.asked.front() == "conversion")) {
    std::size_t to = tokens.size();
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (tokens[i].kind == AskTokenKind::Word && tokens[i].lower == "to") to = i;
    std::vector<std::string> after;
    for (std::size_t i = to + 1; i < tokens.size(); ++i)
      if (tokens[i].kind == AskTokenKind::Word && !ask_is_stop_word(tokens[i].lower))
        after.push_back(ask_normalize_word(tokens[i].lower));
    if (!after.empty()) out.asked = std::move(after);
  }
  return out;
}

AskReading ask_read_procedure(const Model& model, const AskIndex& index, const Capability& capability,
                              const std::vector<AskToken>& tokens) {
  return ask_read_procedure(model, index, capability, tokens, ask_question_words_read(tokens));
}

AskReading ask_read_procedure(const Model& model, const AskIndex& index, const Capability& capability,
                              const std::vector<AskToken>& tokens, const AskQuestionWords& words) {
  return ProcedureReader(model, index, capability, tokens, words).read();
}

}  // namespace telvar
