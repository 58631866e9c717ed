#include "ask/reading.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>

#include "ask/written_values.h"
#include "base/unicode.h"
#include "solve/pack.h"

namespace telvar {

// --- Input classes and dimensions ---

namespace {

bool is_number_type(const std::string& type) { return type.empty() || type == "number" || type == "integer"; }

// The other coordinate of the same point: "lon1" for "lat1", "lat" for "lon"; empty for a symbol of neither.
std::string coordinate_partner(const std::string& symbol) {
  if (symbol.starts_with("lat")) return "lon" + symbol.substr(3);
  if (symbol.starts_with("lon")) return "lat" + symbol.substr(3);
  return {};
}

// The words of an axis, and where each says it: a plural names the ends of a range ("latitudes 50 to 51"),
// "lng", as programs write it, a value's axis only.
struct AxisWord {
  std::string_view word;
  bool latitude;
  bool of_range;
  bool of_value;
};
constexpr AxisWord k_axis_words[] = {
    {"lat", true, true, true},        {"latitude", true, true, true},   {"latitudes", true, true, false},
    {"lon", false, true, true},       {"long", false, true, true},      {"longitude", false, true, true},
    {"longitudes", false, true, false}, {"lng", false, false, true}};

// The axis a word names where a range's ends follow it (`of_range`) or a value does: true for a latitude,
// false for a longitude, none for another word.
std::optional<bool> axis_word(std::string_view word, bool of_range) {
  for (const AxisWord& a : k_axis_words)
    if (a.word == word && (of_range ? a.of_range : a.of_value)) return a.latitude;
  return std::nullopt;
}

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

// A coordinate on a grid or in a geocentric frame (an easting, a false northing, "geocentric X", "Web
// Mercator y"): such coordinates are written in metres, so a bare number on one is read in metres. An x,
// y or z of a frame the meaning does not name (a plane's, a picture's) has no unit of its own.
bool is_grid_coordinate(const InputSpec& input) {
  static constexpr std::array<std::string_view, 6> k_metric_frames = {"geocentric", "ecef", "mercator", "utm", "grid", "projected"};
  const std::vector<std::string> words = ask_words_of_text(input.meaning);
  if (words.empty()) return false;
  bool frame = false;
  for (const std::string& w : words) {
    if (w == "easting" || w == "northing") return true;
    frame = frame || std::find(k_metric_frames.begin(), k_metric_frames.end(), w) != k_metric_frames.end();
  }
  const std::string& last = words.back();
  return frame && (last == "x" || last == "y" || last == "z");
}

// The denominator of a map's scale (1:25000), whose value a written fraction or two lengths give.
bool is_scale_denominator(const InputSpec& input) {
  const std::string meaning = unicode::lower(input.meaning);
  return meaning.find("scale") != std::string::npos && meaning.find("denominator") != std::string::npos;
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
    skip_asked_fraction();
    read_coordinate_unit();
    place_zone();
    read_written_symbols();
    place_matrix_rows();
    place_window_rows();
    read_matrix_sizes();
    place_grid_letters();
    place_edges();
    skip_network_descriptions();
    place_route_ends();
    place_valued_points();
    place_points_with_values();
    place_point_groups();
    place_coordinate_ranges();
    place_ordinal_parallel();
    read_cell_size();
    place_numbers_of_a_plural();
    read_measures_of_the_name();
    place_written_values();
    place_headings();
    place_text_inputs();
    place_spaced_choices();
    place_location_pair();
    read_lists();
    place_lists();
    skip_list_counts();
    read_matrix_sizes();
    place_chain_weights();
    place_every_node();
    place_scale_of_two_lengths();
    place_located_numbers();
    place_numbers_after_meanings();
    place_absent_offsets();
    place_directed_lengths();
    place_bounds();
    place_numbers_of_a_plural();
    place_named_node();
    place_asked_node();
    place_numbers();
    place_choices();
    name_placed_numbers();
    collect();
    if (reading_.item) {
      // "node 1's Shimbel index": the node's words say which item is asked, not which result.
      std::vector<AskToken> without_node;
      for (std::size_t p = 0; p < tokens_.size(); ++p) {
        if (p + 1 == item_at_ || p == item_at_) continue;
        if (p > item_at_ && p <= item_at_ + 2 && (tokens_[p].text == "'" || tokens_[p].lower == "s")) continue;
        without_node.push_back(tokens_[p]);
      }
      AskQuestionWords words = words_;
      if (!words.asked_named) words.asked = ask_asked_targets(without_node);
      std::erase(words.asked, "node");
      ask_check_procedure_words(model_, index_, capability_, own_, tokens_, words, reading_);
    } else {
      ask_check_procedure_words(model_, index_, capability_, own_, tokens_, words_, reading_);
    }
    return std::move(reading_);
  }

 private:
  void doubt(std::string text) { reading_.doubts.push_back(std::move(text)); }
  bool placed(const std::string& symbol) const { return placed_.contains(symbol); }
  // The unit an input's meaning states, worked out once with the capability's words.
  const std::string& stated_unit_of(const InputSpec& input) const { return own_.stated_units[position(input)]; }

  // Where an input of this capability stands in its list, for its words in own_.
  std::size_t position(const InputSpec& input) const {
    return static_cast<std::size_t>(&input - capability_.inputs.data());
  }

  // "(1 : ?)", "1/?", "1 to what", "1 in how many": the fraction the question asks for, written with its
  // unknown; its 1 is no value.
  void skip_asked_fraction() {
    const auto asked_word = [&](std::size_t k) {
      return tokens_[k].lower == "what" ||
             (tokens_[k].lower == "how" && k + 1 < tokens_.size() && tokens_[k + 1].lower == "many");
    };
    for (std::size_t i = 0; i + 2 < tokens_.size(); ++i) {
      if (tokens_[i].text != "1") continue;
      const bool sign = is_sign(tokens_[i + 1], ":") || is_sign(tokens_[i + 1], "/");
      const bool word = tokens_[i + 1].lower == "to" || tokens_[i + 1].lower == "in";
      if ((sign && is_sign(tokens_[i + 2], "?")) || (word && asked_word(i + 2))) used_[i] = used_[i + 1] = true;
    }
  }

  // --- Values written after a symbol and "=" or ":" ---

  void read_written_symbols() {
    const std::size_t n = tokens_.size();
    for (std::size_t i = 0; i + 2 < n; ++i) {
      const AskToken& name = tokens_[i];
      if (name.kind != AskTokenKind::Word || !(is_sign(tokens_[i + 1], "=") || is_sign(tokens_[i + 1], ":"))) continue;
      const InputSpec* input = written_symbol(name);
      const AskToken& value_token = tokens_[i + 2];
      // "map scale: 5 cm on the map ...": the capability's own result named before what is given.
      if (input == nullptr && is_sign(tokens_[i + 1], ":") && names_output(name)) continue;
      if (input == nullptr) {
        // "travel times in minutes: [0-1 4; 1-2 3]": edges after a word and a colon are the network, whatever
        // that word is another capability's symbol of.
        if (value_token.kind == AskTokenKind::Group && takes_network() && !edge_group(i + 2).first.empty()) continue;
        // So are edges written out after it ("in minutes: 0-1 3 min; 1-2 4 min").
        if (value_token.kind == AskTokenKind::Number && takes_network() && !edge_run(tokens_, used_, i + 2).first.empty())
          continue;
        if (index_.symbols.contains(name.lower) &&
            (value_token.kind == AskTokenKind::Number || value_token.kind == AskTokenKind::Group)) {
          used_[i + 2] = true;
          ++reading_.unread;
        }
        continue;
      }
      if (closes_point_bracket(i, *input)) continue;
      std::optional<InputValue> value = written_value(*input, i + 2);
      if (!value) continue;
      if (placed(input->symbol)) doubt(input->symbol + " is given twice");
      ask_input_map_insert(placed_, input->symbol, std::move(*value));
      used_[i] = used_[i + 1] = used_[i + 2] = true;
    }
    read_symbols_before_numbers();
  }

  struct NamedNumber {
    const InputSpec* input;
    std::size_t number;  // token index
  };

  // "lat0 23, lon0 -96", "zone 33": an input's symbol of two or more letters right before a number names
  // it, as with "="; a number that starts a scale ("scale 1:25000") or does not fit is left to the readers
  // after, and casts no doubt.
  void read_symbols_before_numbers() {
    const std::size_t n = tokens_.size();
    std::vector<NamedNumber> named;
    std::vector<std::size_t> axis_words;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const AskToken& name = tokens_[i];
      const AskToken& number = tokens_[i + 1];
      // "X 4198944.6 Y 174747.1 Z ...": a single letter names the number after it when it opens the run or
      // follows a number another letter named; after a number of its own it may be that number's label.
      const bool letter_leads = unicode::utf8_count(name.text) == 1 &&
                                (i == 0 || tokens_[i - 1].kind != AskTokenKind::Number || used_[i - 1]);
      if (used_[i] || used_[i + 1] || name.kind != AskTokenKind::Word || number.kind != AskTokenKind::Number ||
          (unicode::utf8_count(name.text) < 2 && !letter_leads) || ask_is_stop_word(name.lower))
        continue;
      if (i + 2 < n && (is_sign(tokens_[i + 2], ":") || is_sign(tokens_[i + 2], "/"))) continue;
      // A word that is the unit of the number before it ("40 degrees 26 minutes") names nothing after it.
      if (i > 0 && tokens_[i - 1].kind == AskTokenKind::Number && ask_read_unit_after(tokens_, i - 1)) continue;
      const InputSpec* input = written_symbol(name);
      if (input == nullptr || placed(input->symbol) || closes_point_bracket(i, *input)) continue;
      if (plain_axis_word(*input)) {
        axis_words.push_back(i);
        continue;
      }
      read_symbol_before_number(*input, i, named);
    }
    // "lat 40 lon 10 ... lat0 52": once the other inputs of the axis are named, the plain word is this one's.
    for (std::size_t i : axis_words)
      if (const InputSpec* input = written_symbol(tokens_[i]); !placed(input->symbol) && !plain_axis_word(*input))
        read_symbol_before_number(*input, i, named);
    std::sort(named.begin(), named.end(), [](const NamedNumber& a, const NamedNumber& b) { return a.number < b.number; });
    share_closing_unit(named);
  }

  void read_symbol_before_number(const InputSpec& input, std::size_t i, std::vector<NamedNumber>& named) {
    std::optional<InputValue> value = tried_value(input, i + 1);
    if (!value) return;
    ask_input_map_insert(placed_, input.symbol, std::move(*value));
    used_[i] = used_[i + 1] = true;
    reading_.value_tokens.insert(reading_.value_tokens.end(), {i, i + 1});
    named.push_back({&input, i + 1});
  }

  // "lat 40.4 ... lat 0": where a latitude input's symbol is the plain word "lat" and another point's
  // latitude that must be given is still free, the word says the axis only, not which point; the readers
  // of points decide.
  bool plain_axis_word(const InputSpec& input) const {
    if ((input.symbol != "lat" && input.symbol != "lon") || input.angle == InputAngle::None) return false;
    return std::any_of(capability_.inputs.begin(), capability_.inputs.end(), [&](const InputSpec& other) {
      if (&other == &input || other.angle != input.angle || !other.required || placed(other.symbol)) return false;
      // Only another point's coordinate ("lat0" beside "lon0") may be the one meant; a latitude of true
      // scale is no point's.
      const std::string partner = coordinate_partner(other.symbol);
      return !partner.empty() && input_named(partner) != nullptr;
    });
  }

  // "X 4198.9 Y 174.7 Z 4781.9 km": a unit written once after a run of named lengths is the unit of each.
  void share_closing_unit(const std::vector<NamedNumber>& named) {
    std::size_t first = 0;
    for (std::size_t k = 0; k < named.size(); ++k) {
      const bool run_goes_on = k + 1 < named.size() && named[k + 1].number == named[k].number + 2;
      if (run_goes_on) continue;
      const std::optional<AskUnitReading> unit = ask_read_unit_after(tokens_, named[k].number);
      const bool closing = unit && k > first && input_dimension(model_, *named[k].input) != nullptr;
      for (std::size_t e = first; closing && e < k; ++e) {
        const Dimension* dim = input_dimension(model_, *named[e].input);
        if (dim == nullptr || !ask_dims_equal(*dim, unit->unit.dimension) ||
            ask_read_unit_after(tokens_, named[e].number))
          continue;
        placed_.erase(named[e].input->symbol);
        ask_input_map_insert(placed_, named[e].input->symbol,
                             InputValue::text(ask_quantity_text(tokens_[named[e].number], *unit)));
      }
      first = k + 1;
    }
  }

  // "(45.76, 4.84, h = 170 m)": a length written after the coordinates in one bracket is that point's
  // height, whatever letter names it; the point's reader places it on its own height input.
  bool closes_point_bracket(std::size_t name, const InputSpec& input) const {
    if (input_dimension(model_, input) == nullptr || name == 0 || !is_sign(tokens_[name - 1], ",")) return false;
    std::size_t numbers = 0;
    for (std::size_t p = name - 1; p > 0 && name - p < 12;) {
      const AskToken& token = tokens_[--p];
      if (is_sign(token, "(")) return numbers >= 2;
      const bool hemisphere = token.kind == AskTokenKind::Word && written_hemisphere(token.lower);
      if (token.kind == AskTokenKind::Number)
        ++numbers;
      else if (!is_sign(token, ",") && !is_sign(token, "\u00B0") && !hemisphere)
        return false;
    }
    return false;
  }

  bool names_output(const AskToken& name) const { return ask_output_of_symbol(capability_, name.lower) != nullptr; }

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

  // written_value for a reader that only tries a number on an input: a value that does not fit leaves it
  // to the readers after, and casts no doubt.
  std::optional<InputValue> tried_value(const InputSpec& input, std::size_t at) {
    const std::size_t doubts = reading_.doubts.size();
    std::optional<InputValue> value = written_value(input, at);
    reading_.doubts.resize(doubts);
    return value;
  }

  // The unit after the number at `at`; on a network whose weights are times, "minutes" and "hours" after
  // a number are times too (elsewhere a minute may be an angle's).
  std::optional<AskUnitReading> unit_after(std::size_t at) const {
    std::optional<AskUnitReading> unit = ask_read_unit_after(tokens_, at);
    if (unit || !network_unit_ || at + 1 >= tokens_.size()) return unit;
    const std::optional<Unit> second = written_engine_unit("s");
    if (!second || !(network_unit_->dimension == second->dimension)) return unit;
    const char* symbol = time_word(tokens_[at + 1].lower);
    if (symbol == nullptr) return unit;
    if (const std::optional<Unit> time = written_engine_unit(symbol)) return AskUnitReading{symbol, 1, *time};
    return unit;
  }

  static const char* time_word(const std::string& w) {
    return w == "minute" || w == "minutes" ? "min" : w == "hour" || w == "hours" ? "h" : nullptr;
  }

  // "travel times in minutes: [0-1 4; ...]": the unit the words just before a network state is its
  // weights' unit, and those words are the network's.
  void read_network_unit_before(std::size_t start) {
    for (std::size_t k = start >= 6 ? start - 6 : 0; k + 1 < start; ++k) {
      if (tokens_[k].lower != "in" || tokens_[k + 1].kind != AskTokenKind::Word) continue;
      std::optional<Unit> unit = written_unit_word(tokens_[k + 1].text);
      if (const char* time = time_word(tokens_[k + 1].lower)) unit = written_engine_unit(time);
      if (!unit || ask_dims_dimensionless(unit->dimension)) continue;
      if (network_unit_ && !(network_unit_->dimension == unit->dimension && ask_numbers_close(network_unit_->factor, unit->factor)))
        return;
      network_unit_ = unit;
      reading_.value_tokens.push_back(k + 1);
      return;
    }
  }

  std::optional<InputValue> written_value(const InputSpec& input, std::size_t at) {
    const std::size_t n = tokens_.size();
    const AskToken& token = tokens_[at];
    const Dimension* dim = input_dimension(model_, input);
    const std::optional<AskUnitReading> unit = unit_after(at);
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
            return InputValue::text(ask_quantity_text(token, *unit));
          }
          if (!unit && is_grid_coordinate(input)) return InputValue::text(token.text + " m");
          doubt(input.symbol + " needs a unit of its kind");
          return std::nullopt;
        }
        if (const std::size_t count = stated_unit_tokens(input, at); count > 0) {
          for (std::size_t k = at + 1; k <= at + count; ++k) {
            used_[k] = true;
            reading_.value_tokens.push_back(k);
          }
          return InputValue::real(token.value);
        }
        // "lon0 45 W": a hemisphere after a latitude's or longitude's number signs it.
        if ((input.angle == InputAngle::Latitude || input.angle == InputAngle::Longitude) && at + 1 < n &&
            tokens_[at + 1].kind == AskTokenKind::Word)
          if (const std::optional<char> h = written_hemisphere(tokens_[at + 1].lower)) {
            const bool latitude = input.angle == InputAngle::Latitude;
            if (latitude == (*h == 'n' || *h == 's')) {
              used_[at + 1] = true;
              reading_.value_tokens.push_back(at + 1);
              return InputValue::real(*h == 's' || *h == 'w' ? -token.value : token.value);
            }
          }
        if (unit && !ask_dims_dimensionless(unit->unit.dimension)) {
          if (const std::optional<double> value = in_data_units(token.value, unit->unit, input)) {
            for (std::size_t k = at + 1; k <= at + unit->token_count; ++k) {
              used_[k] = true;
              reading_.value_tokens.push_back(k);
            }
            return InputValue::real(*value);
          }
          if (data_measure(input) != 0)
            doubt(input.symbol + " is measured in the units of the question's coordinates or network, which " +
                  unit->unit_text + " does not agree with or which it does not state");
          else
            doubt(input.symbol + " is a pure number, but a unit is written after it");
          return std::nullopt;
        }
        if (at + 1 < n && tokens_[at + 1].text == "%") {
          used_[at + 1] = true;
          return InputValue::real(token.value / 100.0);
        }
        // A whole number for a whole-number input is written as one ("zoom 3", not 3.0).
        if (input.type == "integer" && is_whole_int64(token.value))
          return InputValue::integer(static_cast<std::int64_t>(token.value));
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

  // --- Matrices written row by row: "W = 0 1 0; 1 0 1; 0 1 0", "error matrix 45 5 3; 4 38 6; 2 7 40" ---

  // The numbers of one row from `p`, apart by blanks only; where the row ends.
  std::size_t matrix_row(std::size_t p, Json& row) const {
    while (p < tokens_.size() && tokens_[p].kind == AskTokenKind::Number && !used_[p]) row.push_back(Json(tokens_[p++].value));
    return p;
  }

  // Two or more rows of equal length, two numbers or more each, apart by semicolons, go on the matrix input
  // whose symbol is written before them ("W ="), else on the capability's one free matrix input.
  void place_matrix_rows() {
    std::vector<const InputSpec*> matrices;
    for (const InputSpec& input : capability_.inputs)
      if (input.type == "matrix" && !placed(input.symbol)) matrices.push_back(&input);
    if (matrices.empty()) return;
    const std::size_t n = tokens_.size();
    for (std::size_t p = 0; p < n; ++p) {
      if (tokens_[p].kind != AskTokenKind::Number || used_[p] || (p > 0 && tokens_[p - 1].kind == AskTokenKind::Number))
        continue;
      Json rows = Json::array();
      std::size_t end = p;
      for (std::size_t q = p;;) {
        Json row = Json::array();
        const std::size_t after = matrix_row(q, row);
        if (row.size() < 2 || (rows.size() > 0 && row.size() != rows.items()[0].size())) break;
        rows.push_back(std::move(row));
        end = after;
        if (after + 1 >= n || tokens_[after].text != ";") break;
        q = after + 1;
      }
      if (rows.size() < 2) continue;
      const InputSpec* target = matrices.size() == 1 ? matrices.front() : nullptr;
      if (p >= 2 && tokens_[p - 2].kind == AskTokenKind::Word && (is_sign(tokens_[p - 1], "=") || is_sign(tokens_[p - 1], ":")))
        if (const InputSpec* named = written_symbol(tokens_[p - 2]); named != nullptr && named->type == "matrix")
          target = named;
      if (target == nullptr || placed(target->symbol)) continue;
      put(*target, InputValue::json(std::move(rows)));
      for (std::size_t k = p; k < end; ++k) used_[k] = true;
    }
  }

  // "north row 50 52 55, middle 48 50 53, south row 45 47 50": three runs of three numbers, apart by a
  // comma or a row's name, are the rows of a 3 x 3 window, north first (as written, or turned round when
  // the first is named the south row).
  void place_window_rows() {
    const InputSpec* window = nullptr;
    for (const InputSpec& input : capability_.inputs)
      if (input.type == "matrix" && !placed(input.symbol) && input.meaning.find("3 x 3") != std::string::npos)
        window = &input;
    if (window == nullptr) return;
    const std::size_t n = tokens_.size();
    const auto number = [&](std::size_t p) { return p < n && tokens_[p].kind == AskTokenKind::Number && !used_[p]; };
    std::vector<std::size_t> starts;
    for (std::size_t p = 0; p < n;) {
      if (!number(p)) {
        ++p;
        continue;
      }
      std::size_t end = p;
      while (number(end) && (end == p || tokens_[end].blank_before)) ++end;
      // A number glued to a unit or a sign after it ("10 m", "3x3") belongs to something else.
      const bool plain = end - p == 3 && (end >= n || tokens_[end].kind == AskTokenKind::Sign ||
                                          tokens_[end].blank_before);
      if (plain) starts.push_back(p);
      p = end;
    }
    if (starts.size() != 3) return;
    for (std::size_t r = 1; r < 3; ++r) {
      const std::size_t gap = starts[r] - (starts[r - 1] + 3);
      if (gap == 0 || gap > 4) return;
      for (std::size_t k = starts[r - 1] + 3; k < starts[r]; ++k)
        if (tokens_[k].kind == AskTokenKind::Number || tokens_[k].kind == AskTokenKind::Group) return;
    }
    const auto named_before = [&](std::size_t start, std::string_view word) {
      for (std::size_t k = start; k > 0 && start - k < 3;) {
        const AskToken& token = tokens_[--k];
        if (token.kind != AskTokenKind::Word) break;
        if (token.lower == word) return true;
      }
      return false;
    };
    Json rows = Json::array();
    for (const std::size_t start : starts) {
      Json row = Json::array();
      for (std::size_t k = start; k < start + 3; ++k) row.push_back(Json(tokens_[k].value));
      rows.push_back(std::move(row));
    }
    if (named_before(starts[0], "south") && named_before(starts[2], "north")) {
      Json turned = Json::array();
      for (std::size_t r = 3; r > 0; --r) turned.push_back(rows.items()[r - 1]);
      rows = std::move(turned);
    }
    put(*window, InputValue::json(std::move(rows)));
    // The rows' names are the values' words, not words of what is asked.
    for (std::size_t k = starts[0]; k > 0 && starts[0] - k < 2 && tokens_[k - 1].kind == AskTokenKind::Word;) {
      --k;
      reading_.value_tokens.push_back(k);
    }
    for (std::size_t k = starts[0]; k < starts[2] + 3; ++k) {
      used_[k] = true;
      if (tokens_[k].kind != AskTokenKind::Number) reading_.value_tokens.push_back(k);
    }
  }

  // "along a chain of six places (each touches the next)", "a line of six areas": places in a row, each
  // the neighbour of the one before and after it, are the binary weights matrix of a path; as many places
  // as values given, and only as many as the count says when one is written.
  void place_chain_weights() {
    const InputSpec* weights = nullptr;
    for (const InputSpec& input : capability_.inputs)
      if (input.type == "matrix" && !placed(input.symbol) && unicode::lower(input.meaning).find("weights matrix") != std::string::npos)
        weights = &input;
    if (weights == nullptr) return;
    std::size_t count = 0;
    for (const InputSpec& input : capability_.inputs) {
      const auto value = placed_.find(input.symbol);
      if (input.type != "vector" || value == placed_.end() || !value->second.is_json()) continue;
      const std::size_t size = value->second.as_json().size();
      if (count != 0 && size != count) return;
      count = size;
    }
    if (count < 2) return;
    const std::size_t n = tokens_.size();
    std::optional<std::size_t> chain;
    for (std::size_t p = 0; p < n; ++p)
      if (!used_[p] && (tokens_[p].lower == "chain" || tokens_[p].lower == "line")) {
        if (chain) return;
        chain = p;
      }
    if (!chain) return;
    std::vector<std::size_t> words{*chain};
    std::size_t next = *chain + 1;
    if (next < n && tokens_[next].lower == "of") words.push_back(next++);
    if (next < n && !used_[next]) {
      std::optional<double> said;
      if (tokens_[next].kind == AskTokenKind::Number) said = tokens_[next].value;
      else if (tokens_[next].kind == AskTokenKind::Word) said = written_number_word(tokens_[next].lower);
      if (said) {
        // A count that is not the number of values describes some other chain: leave it unread.
        if (*said != static_cast<double>(count)) return;
        words.push_back(next++);
        if (next < n && tokens_[next].kind == AskTokenKind::Word) words.push_back(next++);
      }
    }
    // "(each touches the next)": the words in brackets right after say how the chain joins.
    if (next < n && is_sign(tokens_[next], "(")) {
      std::size_t close = next + 1;
      while (close < n && close < next + 10 && !is_sign(tokens_[close], ")")) ++close;
      if (close < n && is_sign(tokens_[close], ")"))
        for (std::size_t k = next; k <= close; ++k) words.push_back(k);
    }
    Json rows = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
      Json row = Json::array();
      for (std::size_t j = 0; j < count; ++j) row.push_back(Json(i + 1 == j || j + 1 == i ? 1.0 : 0.0));
      rows.push_back(std::move(row));
    }
    put(*weights, InputValue::json(std::move(rows)));
    for (std::size_t k : words) {
      used_[k] = true;
      reading_.value_tokens.push_back(k);
    }
  }

  // "3x3", "3 x 3", "3×3", "3-by-3", "6 by 6": the size of a matrix placed with as many rows and columns
  // says its shape, not two more values. Read once the rows are placed and again once lists are.
  void read_matrix_sizes() {
    const std::size_t n = tokens_.size();
    const auto number = [&](std::size_t p, double value) {
      return p < n && tokens_[p].kind == AskTokenKind::Number && !used_[p] && tokens_[p].value == value;
    };
    for (const InputSpec& input : capability_.inputs) {
      const auto value = placed_.find(input.symbol);
      if (input.type != "matrix" || value == placed_.end() || !value->second.is_json()) continue;
      const Json& rows = value->second.as_json();
      if (!rows.is_array() || rows.size() == 0 || !rows.items()[0].is_array()) continue;
      const double height = static_cast<double>(rows.size());
      const double width = static_cast<double>(rows.items()[0].size());
      for (std::size_t p = 0; p + 1 < n; ++p) {
        if (!number(p, height)) continue;
        std::size_t end = 0;
        if (tokens_[p + 1].kind == AskTokenKind::Word && !tokens_[p + 1].blank_before &&
            tokens_[p + 1].lower == "x" + std::to_string(rows.items()[0].size())) {
          end = p + 2;  // "3x3": one word after the number
        } else {
          std::size_t q = p + 1;
          if (q < n && is_sign(tokens_[q], "-")) ++q;
          const bool joined = q < n && (tokens_[q].lower == "x" || tokens_[q].lower == "by" || is_sign(tokens_[q], "*"));
          if (!joined) continue;
          ++q;
          if (q < n && is_sign(tokens_[q], "-")) ++q;
          if (!number(q, width)) continue;
          end = q + 1;
        }
        for (std::size_t k = p; k < end; ++k) {
          used_[k] = true;
          reading_.value_tokens.push_back(k);
        }
      }
    }
  }

  // --- Grid references: "UTM 33N", "zone 19 south", "389000 E 5820000 N" ---

  // A choice input between the hemispheres N and S.
  const InputSpec* hemisphere_choice() const {
    for (const InputSpec& input : capability_.inputs)
      if (input.type == "choice" && !placed(input.symbol) &&
          std::find(input.choices.begin(), input.choices.end(), "N") != input.choices.end() &&
          std::find(input.choices.begin(), input.choices.end(), "S") != input.choices.end())
        return &input;
    return nullptr;
  }

  // A zone number (a whole number from 1 to 60) after "zone" or "UTM", or with a hemisphere letter glued
  // to it ("33N"), goes on the capability's zone input; the hemisphere written right after it ("33N",
  // "33 north", "56 S") on its hemisphere input.
  void place_zone() {
    const InputSpec* zone = nullptr;
    for (const InputSpec& input : capability_.inputs)
      if (input.type == "integer" && !placed(input.symbol)) {
        const std::vector<std::string> words = ask_words_of_text(input.meaning);
        if (std::find(words.begin(), words.end(), "zone") != words.end()) zone = &input;
      }
    if (zone == nullptr) return;
    const InputSpec* hemisphere = hemisphere_choice();
    const std::size_t n = tokens_.size();
    // "zone 33, northern hemisphere": the hemisphere named by its own word, apart from the zone's number.
    for (std::size_t p = 0; hemisphere != nullptr && p + 1 < n; ++p) {
      if (used_[p] || tokens_[p + 1].lower != "hemisphere") continue;
      const std::string& w = tokens_[p].lower;
      const char letter = w == "northern" || w == "north" ? 'N' : w == "southern" || w == "south" ? 'S' : '\0';
      if (letter == '\0') continue;
      put(*hemisphere, InputValue::text(std::string(1, letter)));
      used_[p] = used_[p + 1] = true;
      reading_.value_tokens.insert(reading_.value_tokens.end(), {p, p + 1});
      hemisphere = nullptr;
    }
    for (std::size_t p = 0; p < n; ++p) {
      const AskToken& number = tokens_[p];
      if (used_[p] || number.kind != AskTokenKind::Number || !is_whole_int64(number.value) || number.value < 1 ||
          number.value > 60 || number.text.find_first_not_of("0123456789") != std::string::npos)
        continue;
      const bool after_name = p > 0 && (tokens_[p - 1].lower == "zone" || tokens_[p - 1].lower == "utm");
      std::optional<char> letter;
      std::size_t end = p + 1;
      if (end < n && tokens_[end].kind == AskTokenKind::Word) {
        const std::optional<char> h = written_hemisphere(tokens_[end].lower);
        if (h && (*h == 'n' || *h == 's') && (after_name || !tokens_[end].blank_before)) {
          letter = static_cast<char>(std::toupper(*h));
          ++end;
          if (end < n && tokens_[end].lower == "hemisphere") ++end;
        }
      }
      if (!after_name && !(letter && !tokens_[p + 1].blank_before)) continue;
      put(*zone, InputValue::integer(static_cast<std::int64_t>(number.value)));
      if (letter && hemisphere != nullptr) put(*hemisphere, InputValue::text(std::string(1, *letter)));
      for (std::size_t k = p; k < end; ++k) used_[k] = true;
      // "UTM zone 33N": the words that name the zone are the value's, not words of what is asked.
      for (std::size_t k = p; k > 0 && (tokens_[k - 1].lower == "zone" || tokens_[k - 1].lower == "utm");)
        reading_.value_tokens.push_back(--k);
      return;
    }
  }

  // "389000 E 5820000 N", "389000mE", "E 279000 N 8660000": a number with the letter E or N (or mE, mN)
  // after or before it goes on the grid coordinate input that is an easting or a northing.
  void place_grid_letters() {
    const std::size_t n = tokens_.size();
    for (std::size_t p = 0; p < n; ++p) {
      if (used_[p] || tokens_[p].kind != AskTokenKind::Number) continue;
      const auto grid_letter = [&](std::size_t t) {
        return t < n && !used_[t] && tokens_[t].kind == AskTokenKind::Word &&
               (tokens_[t].lower == "e" || tokens_[t].lower == "n" || tokens_[t].lower == "me" || tokens_[t].lower == "mn");
      };
      // "389000 m east, 5819000 m north": the way written in full after the number in metres, unless it
      // goes on to say from where ("500 m east of the origin" is an offset).
      const bool metres = p + 1 < n && !used_[p + 1] && (tokens_[p + 1].lower == "m" || tokens_[p + 1].lower == "metres" ||
                                                         tokens_[p + 1].lower == "meters");
      const bool way = metres && p + 2 < n && !used_[p + 2] &&
                       (tokens_[p + 2].lower == "east" || tokens_[p + 2].lower == "north") &&
                       !(p + 3 < n && (tokens_[p + 3].lower == "of" || tokens_[p + 3].lower == "from"));
      // The letter after it, unless that letter leads the next number and one stands before this one.
      const bool before = !way && p > 0 && grid_letter(p - 1);
      const bool after = way || (grid_letter(p + 1) && !(before && p + 2 < n && tokens_[p + 2].kind == AskTokenKind::Number));
      if (!before && !after) continue;
      const std::size_t at = way ? p + 2 : after ? p + 1 : p - 1;
      const std::string& letter = tokens_[at].lower;
      const std::string_view axis = letter == "e" || letter == "me" || letter == "east"    ? "easting"
                                    : letter == "n" || letter == "mn" || letter == "north" ? "northing"
                                                                                          : "";
      if (axis.empty() || std::fabs(tokens_[p].value) <= 180) continue;
      for (const InputSpec& input : capability_.inputs) {
        if (placed(input.symbol) || !is_number_type(input.type) || !is_grid_coordinate(input)) continue;
        const std::vector<std::string> words = ask_words_of_text(input.meaning);
        if (std::find(words.begin(), words.end(), axis) == words.end() ||
            std::find(words.begin(), words.end(), "false") != words.end())
          continue;
        put(input, InputValue::text(tokens_[p].text + " m"));
        used_[p] = used_[at] = true;
        reading_.value_tokens.push_back(at);
        if (way) {
          used_[p + 1] = true;
          reading_.value_tokens.push_back(p + 1);
        }
        break;
      }
    }
  }

  // --- Ranges of latitude and longitude: "between 60 and 61 N", "10 to 11 E" ---

  // A range one of whose ends carries a hemisphere goes on the free inputs "lat1" and "lat2" (or "lon1"
  // and "lon2"); an end written bare takes the other's hemisphere. Latitudes go south to north,
  // longitudes in the order written unless the inputs are a western and an eastern edge.
  void place_coordinate_ranges() {
    const WrittenWords words = written_words_of(tokens_, first_token_);
    bool between = false;  // the range just read opened with "between"
    for (std::size_t w = 0; w < words.size(); ++w) {
      if (tokens_[first_token_[w]].kind == AskTokenKind::Sign || used_[first_token_[w]]) continue;
      std::optional<WrittenRange> range = written_range_at(words, w);
      // "between 60 and 61 degrees north and 10 and 11 degrees east": the second range under the same "between".
      if (!range && between && words[w].lower == "and") {
        WrittenWords rest{written_word("between")};
        rest.insert(rest.end(), words.begin() + static_cast<std::ptrdiff_t>(w + 1), words.end());
        range = written_range_at(rest, 0);
      }
      // "lon 0 to 1", "from longitude 0 to 2", "between lat 50 and 51": the axis word says what the ends are.
      const std::string& lead = words[w].lower;
      const std::optional<bool> said_axis = axis_word(lead, true);
      const bool lon_word = said_axis && !*said_axis;
      const bool lat_word = said_axis && *said_axis;
      if (!range && (lon_word || lat_word)) {
        const bool after_between = w > 0 && words[w - 1].lower == "between" && !used_[first_token_[w - 1]];
        WrittenWords rest{written_word(after_between ? "between" : "from")};
        rest.insert(rest.end(), words.begin() + static_cast<std::ptrdiff_t>(w + 1), words.end());
        range = written_range_at(rest, 0);
      }
      between = false;
      if (!range) continue;
      const bool named_axis = lon_word || lat_word;
      between = lead == "between" || lead == "and";
      const std::size_t at = lead == "from" || lead == "between" || lead == "and" || named_axis ? w + 1 : w;
      const std::size_t high_at = at + range->low.used + 1;
      const std::optional<WrittenAngle> low = written_angle_at(words, at);
      const std::optional<WrittenAngle> high = written_angle_at(words, high_at);
      // "85 to 90 degrees latitude", "0 to 360 degrees longitude": the axis word after the range names it.
      const std::size_t after = w + range->used;
      const std::optional<bool> axis_after =
          named_axis || after >= words.size() || used_[first_token_[after]] ? std::nullopt : axis_word(words[after].lower, true);
      const std::optional<char> hemisphere = high && high->hemisphere ? high->hemisphere
                                             : low && low->hemisphere ? low->hemisphere
                                             : lon_word               ? std::optional<char>('e')
                                             : lat_word               ? std::optional<char>('n')
                                             : axis_after             ? std::optional<char>(*axis_after ? 'n' : 'e')
                                                                      : std::nullopt;
      if (!hemisphere) continue;
      // An axis word and a hemisphere of the other axis ("lat 10 to 20 E") say two things.
      const bool latitude = *hemisphere == 'n' || *hemisphere == 's';
      if ((lon_word && latitude) || (lat_word && !latitude)) continue;
      // "5W to 40N" runs from one point's longitude to the next point's latitude: no range.
      const auto of_latitude = [](char h) { return h == 'n' || h == 's'; };
      if (low && low->hemisphere && high && high->hemisphere && of_latitude(*low->hemisphere) != of_latitude(*high->hemisphere))
        continue;
      const double sign = *hemisphere == 's' || *hemisphere == 'w' ? -1.0 : 1.0;
      const auto end_degrees = [&](const std::optional<WrittenAngle>& angle, const WrittenNumber& number) {
        return angle && angle->hemisphere ? angle->degrees : sign * number.value;
      };
      double first = end_degrees(low, range->low), second = end_degrees(high, range->high);
      const std::string axis = latitude ? "lat" : "lon";
      // A range of longitudes on inputs of the western and eastern edge goes west to east (the shorter way).
      const InputSpec* west = input_named("lon1");
      const bool west_first = west != nullptr && unicode::lower(west->meaning).find("western") != std::string::npos;
      if ((latitude || (west_first && first - second < 180)) && first > second) std::swap(first, second);
      if (!unplaced_number(axis + "1") || !unplaced_number(axis + "2")) continue;
      put(axis + "1", InputValue::real(first));
      put(axis + "2", InputValue::real(second));
      use_words(w, range->used + (axis_after && !(low && low->hemisphere) && !(high && high->hemisphere) ? 1 : 0));
      w += range->used - 1;
    }
  }

  // "the 40th parallel north", "the 33rd parallel south": a latitude, on the one free input whose meaning
  // names a parallel, else on the one free latitude input.
  void place_ordinal_parallel() {
    const std::size_t n = tokens_.size();
    for (std::size_t p = 0; p + 2 < n; ++p) {
      const AskToken& number = tokens_[p];
      const std::string& suffix = tokens_[p + 1].lower;
      if (used_[p] || number.kind != AskTokenKind::Number || !is_whole_int64(number.value) || number.value > 90 ||
          tokens_[p + 1].blank_before || (suffix != "th" && suffix != "st" && suffix != "nd" && suffix != "rd") ||
          tokens_[p + 2].lower != "parallel")
        continue;
      std::size_t end = p + 3;
      double sign = 1.0;
      if (end < n) {
        const std::optional<char> h = written_hemisphere(tokens_[end].lower);
        if (h && (*h == 'n' || *h == 's')) {
          sign = *h == 's' ? -1.0 : 1.0;
          ++end;
        }
      }
      const InputSpec* target = nullptr;
      for (const char* word : {"parallel", "latitude"}) {
        int count = 0;
        for (const InputSpec& input : capability_.inputs)
          if (free_plain_number(input) && unicode::lower(input.meaning).find(word) != std::string::npos) {
            target = &input;
            ++count;
          }
        if (count == 1) break;
        target = nullptr;
      }
      if (target == nullptr) return;
      put(*target, InputValue::real(sign * number.value));
      for (std::size_t k = p; k < end; ++k) {
        used_[k] = true;
        reading_.value_tokens.push_back(k);
      }
      return;
    }
  }

  // The span between two placed inputs ("lat1" and "lat2"), or nothing.
  std::optional<double> placed_span(const std::string& low, const std::string& high) const {
    const auto a = placed_.find(low), b = placed_.find(high);
    if (a == placed_.end() || b == placed_.end() || !a->second.is_float() || !b->second.is_float()) return std::nullopt;
    return std::fabs(b->second.as_float() - a->second.as_float());
  }

  // "the one-degree cell", "the 1° by 1° cell" between ranges of latitude and longitude just read: the
  // size says again what the ranges give, so it is read when it agrees with them (else it stays unread).
  void read_cell_size() {
    const std::optional<double> lat = placed_span("lat1", "lat2"), lon = placed_span("lon1", "lon2");
    if (!lat || !lon) return;
    const auto same = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    const auto in_degrees = [&](std::size_t p) -> std::optional<double> {
      if (p >= tokens_.size() || tokens_[p].kind != AskTokenKind::Number || used_[p]) return std::nullopt;
      const std::optional<AskUnitReading> unit = ask_read_unit_after(tokens_, p);
      if (!unit || !written_is_angle_unit(unit->unit) || unit->token_count != 1) return std::nullopt;
      return written_in_degrees(tokens_[p].value, unit->unit);
    };
    for (std::size_t p = 0; p < tokens_.size(); ++p) {
      const AskToken& token = tokens_[p];
      // "one-degree", "2.5-degree"
      if (token.kind == AskTokenKind::Word && !used_[p] && (token.lower.ends_with("-degree") || token.lower.ends_with("-deg"))) {
        const std::string number = token.lower.substr(0, token.lower.rfind('-'));
        const std::optional<double> value =
            written_is_numeral(number) ? std::optional<double>(std::strtod(number.c_str(), nullptr)) : written_number_word(number);
        if (value && same(*value, *lat) && same(*value, *lon)) {
          used_[p] = true;
          reading_.value_tokens.push_back(p);
        }
        continue;
      }
      // "1° by 1°", "1° x 2°": latitude by longitude, as cells are named.
      const std::optional<double> first = in_degrees(p);
      // "the 1 degree cell": the unhyphenated "one-degree" before the noun it sizes.
      if (first && p + 2 < tokens_.size() && tokens_[p + 2].kind == AskTokenKind::Word && same(*first, *lat) &&
          same(*first, *lon) && !written_hemisphere(tokens_[p + 2].lower) && tokens_[p + 2].lower != "of" &&
          tokens_[p + 2].lower != "by" && tokens_[p + 2].lower != "x") {
        used_[p] = used_[p + 1] = true;
        continue;
      }
      if (!first || p + 3 >= tokens_.size() || (tokens_[p + 2].lower != "by" && tokens_[p + 2].lower != "x")) continue;
      const std::optional<double> second = in_degrees(p + 3);
      if (!second || !same(*first, *lat) || !same(*second, *lon)) continue;
      for (std::size_t k = p; k < p + 5; ++k) used_[k] = true;
    }
  }

  // --- Values whose writing tells what they are: points, angles, scales, spans of longitude ---

  void use_words(std::size_t from, std::size_t count) {
    for (std::size_t t = first_token_[from]; t < first_token_[from + count]; ++t) used_[t] = true;
  }
  void take(const WrittenValue& value) {
    use_words(value.begin, value.used);
    for (std::size_t t = first_token_[value.begin]; t < first_token_[value.begin + value.used]; ++t)
      reading_.value_tokens.push_back(t);
    const std::size_t t = first_token_[value.begin];
    if (t > 0 && tokens_[t - 1].text == "(") note_place_name(t - 1);
  }

  // "Prague (50.0755 N, 14.4378 E)", "Paris (48.8566, 2.3522)": the place named before a point in
  // parentheses that opens at token `open`.
  void note_place_name(std::size_t open) {
    for (std::size_t k = 0, at = open; k < 3 && at > 0 && ask_is_capitalised(tokens_[at - 1]); ++k)
      reading_.value_tokens.push_back(--at);
  }
  bool taken(const WrittenValue& value) const {
    for (std::size_t t = first_token_[value.begin]; t < first_token_[value.begin + value.used]; ++t)
      if (used_[t]) return true;
    return false;
  }
  void put(const InputSpec& input, InputValue value) { ask_input_map_insert(placed_, input.symbol, std::move(value)); }
  void put(std::string_view symbol, InputValue value) {
    ask_input_map_insert(placed_, std::string(symbol), std::move(value));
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
      const std::string lon = coordinate_partner(input.symbol);
      if (unplaced_number(lon)) return std::pair{input.symbol, lon};
    }
    return std::nullopt;
  }

  // The latitude and longitude inputs that the words just before a point name, when they name one pair.
  std::optional<std::pair<std::string, std::string>> named_coordinate_inputs(const WrittenValue& point) const {
    const std::vector<std::string> before = words_before(point);
    std::optional<std::pair<std::string, std::string>> found;
    int count = 0;
    for (const InputSpec& input : capability_.inputs) {
      if (!input.symbol.starts_with("lat") || placed(input.symbol) || !is_number_type(input.type)) continue;
      const std::string lon = coordinate_partner(input.symbol);
      if (!unplaced_number(lon)) continue;
      if (!meaning_named(input, before)) continue;
      found = std::pair{input.symbol, lon};
      ++count;
    }
    return count == 1 ? found : std::nullopt;
  }

  // The one point of the capability whose role the words before `point` name, when it is given already:
  // the role word of its latitude's meaning ("observer", "target").
  std::optional<std::string> named_placed_point(const WrittenValue& point) const {
    const std::vector<std::string> before = words_before(point);
    std::optional<std::string> found;
    int count = 0;
    // Only where the free point has a role of its own ("target" beside "observer"); a plain "latitude"
    // beside a "centre" is whatever point is not the centre ("how far from the centre is Cairo (...)").
    bool free_role = false;
    for (const InputSpec& input : capability_.inputs) {
      if (!input.symbol.starts_with("lat") || !is_number_type(input.type) || !input_named(coordinate_partner(input.symbol)))
        continue;
      if (!placed(input.symbol)) free_role = free_role || has_role_word(input);
      if (!meaning_named(input, before)) continue;
      ++count;
      if (placed(input.symbol))
        for (const std::string& w : ask_words_of_text(input.meaning))
          if (std::find(before.begin(), before.end(), ask_normalize_word(w)) != before.end()) found = w;
    }
    return count == 1 && free_role ? found : std::nullopt;
  }

  static bool has_role_word(const InputSpec& input) {
    for (const std::string& w : ask_words_of_text(input.meaning))
      if (w != "latitude" && w != "longitude" && w != "decimal" && w != "degrees" && w != "point") return true;
    return false;
  }

  // The content words just before a value, nearest first: at most three, none across a sign or number;
  // each as the inputs' meanings say it ("centred on" is their "centre", "standing at" their "observer",
  // the satellite seen their "target").
  std::vector<std::string> words_before(const WrittenValue& value) const {
    static constexpr std::array<std::array<std::string_view, 2>, 9> k_meaning_words = {{
        {"centred", "centre"},
        {"centered", "centre"},
        {"center", "centre"},
        {"standing", "observer"},
        {"stand", "observer"},
        {"seen", "observer"},
        {"observing", "observer"},
        {"satellite", "target"},
        {"spacecraft", "target"},
    }};
    std::vector<std::string> before;
    // Where the run of content words next to the last stop word began: "my" or "our" before that run makes
    // it the asker's own thing, the place looked from ("my satellite dish" is a dish, the asker's).
    std::size_t run = 0;
    for (std::size_t p = first_token_[value.begin]; p > 0;) {
      const AskToken& token = tokens_[--p];
      if (before.size() >= 3) {
        if (token.kind == AskTokenKind::Word && (token.lower == "my" || token.lower == "our")) own_thing(before, run);
        break;
      }
      // A point in brackets after its label ("centred on Greenwich (51.48 N, 0 E)"): the words before the
      // label name it; the label's own words name a place, never an input ("Land's End" is no end point).
      if (before.empty() && token.kind == AskTokenKind::Sign && token.lower == "(" && p + 1 == first_token_[value.begin]) {
        while (p > 0 && (ask_is_capitalised(tokens_[p - 1]) || tokens_[p - 1].lower == "'" || tokens_[p - 1].lower == "s"))
          --p;
        continue;
      }
      if (token.kind != AskTokenKind::Word) break;
      if (token.lower == "my" || token.lower == "our") {
        own_thing(before, run);
        break;
      }
      // "from 25 N 140 W to 20 N 150 W", "to Lucerne (47.05, 8.31)": the word that leads the point says
      // whether a way or a look starts there or ends there.
      if (before.empty() && (token.lower == "from" || token.lower == "to" || token.lower == "towards")) {
        const bool from = token.lower == "from";
        before.insert(before.end(), {from ? "start" : "end", from ? "observer" : "target"});
        break;
      }
      if (ask_is_stop_word(token.lower)) {
        run = before.size();
        continue;
      }
      std::string word = ask_normalize_word(token.lower);
      // "local east coordinate of P": a word naming a result and no input ends the label, since the
      // words before it describe what is asked, not the value ("local" would name the local origin).
      if (names_result_only(word)) break;
      for (const auto& [written, meant] : k_meaning_words)
        if (word == written) word = meant;
      before.push_back(std::move(word));
    }
    return before;
  }

  // The words of a thing the asker owns name it as the observer, whatever else they say of it.
  static void own_thing(std::vector<std::string>& before, std::size_t run) {
    bool thing = false;
    for (std::size_t k = run; k < before.size(); ++k)
      if (before[k] == "target") {
        before[k] = "observer";
        thing = true;
      }
    if (!thing) before.push_back("observer");
  }

  bool names_result_only(const std::string& word) const {
    const auto in = [&](const std::string& meaning) {
      for (const std::string& w : ask_words_of_text(meaning))
        if (ask_normalize_word(w) == word) return true;
      return false;
    };
    bool output = false;
    for (const OutputSpec& o : capability_.outputs) output = output || in(o.meaning);
    if (!output) return false;
    for (const InputSpec& i : capability_.inputs)
      if (in(i.meaning)) return false;
    return true;
  }

  // An input's meaning names one of `before` beyond the axis and unit it shares with every coordinate.
  static bool meaning_named(const InputSpec& input, const std::vector<std::string>& before) {
    for (const std::string& w : ask_words_of_text(input.meaning)) {
      if (w == "latitude" || w == "longitude" || w == "decimal" || w == "degrees") continue;
      if (std::find(before.begin(), before.end(), ask_normalize_word(w)) != before.end()) return true;
    }
    return false;
  }

  // "true scale at 70 N", "central meridian 45 W", "origin at the equator": the one free input of the
  // angle's axis whose meaning the words before it name. A longitude input without a latitude of its
  // name is no point's: it is a meridian of the projection, which "meridian" names.
  const InputSpec* named_axis_input(const WrittenValue& value) const {
    const bool latitude = value.kind == WrittenValueKind::Latitude;
    const std::vector<std::string> before = words_before(value);
    const bool meridian = !latitude && std::find(before.begin(), before.end(), "meridian") != before.end();
    const InputSpec* found = nullptr;
    int count = 0;
    for (const InputSpec& input : capability_.inputs) {
      // "scale factor on the central meridian" names a meridian, and is no angle.
      if (!free_plain_number(input) || input.angle == InputAngle::None) continue;
      const std::string meaning = unicode::lower(input.meaning);
      const bool lat = meaning.find("latitude") != std::string::npos || meaning.find("parallel") != std::string::npos;
      const bool lon = meaning.find("longitude") != std::string::npos || meaning.find("meridian") != std::string::npos;
      if (lat == lon || lat != latitude) continue;
      const bool lone_meridian = meridian && input.symbol.starts_with("lon") && !input_named(coordinate_partner(input.symbol));
      if (!lone_meridian && !meaning_named(input, before)) continue;
      found = &input;
      ++count;
    }
    return count == 1 ? found : nullptr;
  }

  // One reading of the question's written values; each is placed by the inputs' symbols where they say
  // what it is, and what is left by the inputs' meanings.
  void place_written_values() {
    const WrittenWords words = written_words_of(tokens_, first_token_);
    std::vector<WrittenValue> values = written_values_in(words);
    add_axis_named_values(words, values);
    std::erase_if(values, [&](const WrittenValue& v) { return taken(v); });
    place_angles_of_a_plural(words, values);
    std::erase_if(values, [&](const WrittenValue& v) { return taken(v); });
    if (place_point_list(values)) std::erase_if(values, [&](const WrittenValue& v) { return taken(v); });
    // Points named by the words before them first, so that an unnamed one written earlier does not take
    // their inputs.
    for (const WrittenValue& value : values)
      if (value.kind == WrittenValueKind::Point && named_coordinate_inputs(value) && place_by_symbol(value)) take(value);
    // "central meridian at Greenwich": the prime meridian, longitude 0, where no point follows the name.
    std::vector<WrittenValue> named = values;
    for (std::size_t w = 0; w < words.size(); ++w)
      if (words[w].lower == "greenwich" && !used_[first_token_[w]] &&
          (w + 1 >= words.size() ||
           (tokens_[first_token_[w + 1]].kind != AskTokenKind::Number && tokens_[first_token_[w + 1]].kind != AskTokenKind::Group &&
            words[w + 1].lower != "(")))
        named.push_back(WrittenValue{WrittenValueKind::Longitude, 0.0, 0.0, {}, {}, w, 1});
    for (const WrittenValue& value : named)
      if (value.kind == WrittenValueKind::Latitude || value.kind == WrittenValueKind::Longitude)
        if (const InputSpec* input = named_axis_input(value); input && !taken(value)) {
          put(*input, InputValue::real(value.first));
          take(value);
          place_height_after(value, "h" + input->symbol.substr(3));
          place_geostationary_latitude(*input);
        }
    std::erase_if(values, [&](const WrittenValue& v) { return taken(v); });
    for (const WrittenValue& value : values)
      if (place_by_symbol(value)) take(value);
    std::erase_if(values, [&](const WrittenValue& v) { return taken(v); });
    // "between Greenwich and 10 degrees east": the prime meridian is a longitude among the others.
    for (const WrittenValue& value : named)
      if (value.kind == WrittenValueKind::Longitude && words[value.begin].lower == "greenwich" && !taken(value))
        values.push_back(value);
    std::sort(values.begin(), values.end(),
              [](const WrittenValue& a, const WrittenValue& b) { return a.begin < b.begin; });
    if (!values.empty()) place_by_meaning(values);
  }

  // "lat -33.87 lon 151.21", "latitude 40 and latitude 50": the word of an axis before a number says it is
  // a latitude or a longitude, as a hemisphere would, whatever the inputs' symbols; a latitude followed by
  // a longitude is one point. A word whose number a hemisphere of the other axis signs says nothing.
  void add_axis_named_values(const WrittenWords& words, std::vector<WrittenValue>& values) const {
    std::vector<WrittenValue> named;
    for (std::size_t w = 0; w + 1 < words.size(); ++w) {
      const std::string& word = words[w].lower;
      const std::optional<bool> axis = axis_word(word, false);
      if (!axis) continue;
      const bool latitude = *axis;
      if (used_[first_token_[w]] || used_[first_token_[w + 1]]) continue;
      // A pair written after a latitude's word ("lat/lon 51.5, -0.12") is the reader's own point; after a
      // longitude's ("lon -9.14, 100 m") the number that follows is another value.
      const bool pair_after = latitude && std::any_of(values.begin(), values.end(), [&](const WrittenValue& o) {
                                return o.begin == w + 1 && o.kind == WrittenValueKind::Point;
                              });
      if (pair_after) continue;
      double degrees = 0;
      std::size_t used = 1;
      WrittenAngle angle;
      if (const std::optional<WrittenAngle> read = written_angle_at(words, w + 1)) {
        if (read->hemisphere && (*read->hemisphere == 'n' || *read->hemisphere == 's') != latitude) continue;
        if (read->hemisphere && std::signbit(read->whole)) continue;
        angle = *read;
        degrees = read->degrees;
        used = read->used;
      } else if (const std::optional<WrittenNumber> number = written_number_at(words, w + 1);
                 number && !number->unit && number->used == 1 && written_is_numeral(words[w + 1].lower)) {
        degrees = number->value;
      } else {
        continue;
      }
      if (std::fabs(degrees) > (latitude ? 90.0 : 180.0)) continue;
      angle.degrees = degrees;
      angle.marked = true;
      WrittenValue v;
      v.kind = latitude ? WrittenValueKind::Latitude : WrittenValueKind::Longitude;
      v.first = degrees;
      v.angle = angle;
      v.begin = w;
      v.used = 1 + used;
      named.push_back(std::move(v));
      w += used;
    }
    if (named.empty()) return;
    // A latitude then a longitude, or the other way round, apart by at most a comma or "and", make a point.
    std::vector<WrittenValue> merged;
    for (std::size_t k = 0; k < named.size(); ++k) {
      if (k + 1 < named.size() && named[k].kind != named[k + 1].kind) {
        std::size_t gap = named[k].begin + named[k].used;
        if (gap < named[k + 1].begin && (words[gap].lower == "," || words[gap].lower == "and")) ++gap;
        if (gap == named[k + 1].begin) {
          const bool lat_first = named[k].kind == WrittenValueKind::Latitude;
          WrittenValue point;
          point.kind = WrittenValueKind::Point;
          point.first = lat_first ? named[k].first : named[k + 1].first;
          point.second = lat_first ? named[k + 1].first : named[k].first;
          point.begin = named[k].begin;
          point.used = named[k + 1].begin + named[k + 1].used - named[k].begin;
          merged.push_back(std::move(point));
          ++k;
          continue;
        }
      }
      merged.push_back(named[k]);
    }
    // The words' values stand for the plain ones read inside them.
    for (const WrittenValue& v : merged)
      std::erase_if(values, [&](const WrittenValue& o) { return o.begin < v.begin + v.used && v.begin < o.begin + o.used; });
    values.insert(values.end(), merged.begin(), merged.end());
    std::sort(values.begin(), values.end(), [](const WrittenValue& a, const WrittenValue& b) { return a.begin < b.begin; });
  }

  bool place_by_symbol(const WrittenValue& value) {
    switch (value.kind) {
      case WrittenValueKind::Point: {
        // "51.5, -0.12" is a pair only where the capability has a latitude and longitude to take it; a
        // point named by the word before it ("origin at 46.0, 7.7") goes on the latitude that word names.
        auto targets = named_coordinate_inputs(value);
        // Words that name a point already given ("the satellite" twice) leave the roles untold: the
        // point goes nowhere rather than on the other point's inputs.
        if (const std::optional<std::string> named = targets ? std::nullopt : named_placed_point(value)) {
          std::string written;
          for (std::size_t t = first_token_[value.begin]; t < first_token_[value.begin + value.used]; ++t)
            written += (written.empty() || tokens_[t].text == "," ? "" : " ") + tokens_[t].text;
          doubt("the words before the point " + written + " name the " + *named +
                ", whose point is read already, so which point is which is not clear");
          return false;
        }
        if (!targets) targets = next_coordinate_inputs();
        if (!targets) return false;
        put(targets->first, InputValue::real(value.first));
        put(targets->second, InputValue::real(value.second));
        place_height_after(value, "h" + targets->first.substr(3));
        return true;
      }
      case WrittenValueKind::Scale:
        if (!unplaced_number("scale")) return false;
        put("scale", InputValue::real(value.first));
        return true;
      case WrittenValueKind::LongitudeSpan:
      case WrittenValueKind::Direction:
        return false;
      case WrittenValueKind::Latitude:
      case WrittenValueKind::Longitude:
      case WrittenValueKind::Angle:
        break;
    }
    const WrittenAngle& angle = value.angle;
    // A capability that takes the parts of an angle takes each; else the angle in decimal degrees goes
    // to its latitude or longitude, as the hemisphere says.
    // A decimal angle without minutes is no set of parts.
    if (unplaced_number("degrees") && unplaced_number("minutes") && (angle.has_minutes || is_whole_int64(angle.whole))) {
      put("degrees", InputValue::real(angle.whole));
      put("minutes", InputValue::real(angle.minutes));
      if (unplaced_number("seconds")) put("seconds", InputValue::real(angle.seconds));
      if (angle.hemisphere)
        for (const InputSpec& input : capability_.inputs)
          if (input.symbol == "hemisphere" && !placed(input.symbol))
            put(input, InputValue::text(std::string(1, static_cast<char>(std::toupper(*angle.hemisphere)))));
      return true;
    }
    if (!angle.hemisphere) return false;
    const bool latitude = value.kind == WrittenValueKind::Latitude;
    const auto targets = next_coordinate_inputs();
    const std::string symbol = targets ? (latitude ? targets->first : targets->second)
                               : unplaced_number(latitude ? "lat" : "lon") ? (latitude ? "lat" : "lon") : "";
    if (symbol.empty()) return false;
    put(symbol, InputValue::real(angle.degrees));
    return true;
  }

  // "a geostationary satellite at 19.2 E": such a satellite stays over the equator, so the word writes the
  // latitude 0 beside the longitude given.
  void place_geostationary_latitude(const InputSpec& longitude) {
    if (!longitude.symbol.starts_with("lon") || !words_.set.contains("geostationary")) return;
    if (const InputSpec* latitude = unplaced_number(coordinate_partner(longitude.symbol)))
      put(*latitude, InputValue::real(0.0));
  }

  // "47.37, 8.54 at 408 m", "(48.86, 2.29, h 35 m)": a length right after a point is the height of that
  // point ("h0" with "lat0"); "(51.5 N, 0.0, on the ellipsoid)" puts it on the ellipsoid, at height 0.
  void place_height_after(const WrittenValue& point, const std::string& symbol) {
    const InputSpec* height = input_named(symbol);
    if (height == nullptr || placed(symbol) || !is_number_type(height->type)) return;
    const Dimension* dim = input_dimension(model_, *height);
    if (dim == nullptr) return;
    std::size_t p = first_token_[point.begin + point.used];
    for (std::size_t skipped = 0; p < tokens_.size() && skipped < 3; ++p, ++skipped) {
      const std::string& w = tokens_[p].lower;
      if (w != "," && w != "and" && w != "at" && w != "with" && w != "height" && w != "elevation" &&
          w != "altitude" && w != "of" && w != "(" && w != "h" && w != "=")
        break;
    }
    if (p + 2 < tokens_.size() && tokens_[p].lower == "on" && tokens_[p + 1].lower == "the" &&
        tokens_[p + 2].lower == "ellipsoid" && !used_[p + 2] && ask_dims_equal(written_length_dimension(), *dim)) {
      put(*height, InputValue::text("0 m"));
      for (std::size_t k = p; k <= p + 2; ++k) {
        used_[k] = true;
        reading_.value_tokens.push_back(k);
      }
      return;
    }
    if (p >= tokens_.size() || tokens_[p].kind != AskTokenKind::Number || used_[p]) return;
    const std::optional<AskUnitReading> unit = ask_read_unit_after(tokens_, p);
    if (!unit || !ask_dims_equal(unit->unit.dimension, *dim)) return;
    put(*height, InputValue::text(ask_quantity_text(tokens_[p], *unit)));
    for (std::size_t k = p; k <= p + unit->token_count; ++k) used_[k] = true;
  }

  bool free_plain_number(const InputSpec& input) const {
    return is_number_type(input.type) && !placed(input.symbol) && input_dimension(model_, input) == nullptr;
  }
  const InputSpec* input_named(std::string_view symbol) const {
    for (const InputSpec& input : capability_.inputs)
      if (input.symbol == symbol) return &input;
    return nullptr;
  }

  // A point goes on a latitude input and the longitude input of the same name ("lat1" with "lon1"), points
  // in the order written; a lone latitude or longitude on the one input of its axis still free.
  void place_by_meaning(const std::vector<WrittenValue>& values) {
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
    const auto of_kind = [&](WrittenValueKind kind) {
      std::vector<const WrittenValue*> out;
      for (const WrittenValue& v : values)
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
      const InputSpec* lon = input_named(coordinate_partner(lat->symbol));
      if (lon != nullptr && std::find(lons.begin(), lons.end(), lon) != lons.end()) slots.emplace_back(lat, lon);
    }
    const std::vector<const WrittenValue*> points = of_kind(WrittenValueKind::Point);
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
    const auto place_axis = [&](WrittenValueKind kind, std::vector<const InputSpec*>& inputs) {
      const std::vector<const WrittenValue*> of = of_kind(kind);
      if (of.empty() || of.size() != inputs.size()) return;
      for (std::size_t i = 0; i < of.size(); ++i) {
        put(*inputs[i], InputValue::real(of[i]->first));
        take(*of[i]);
      }
      inputs.clear();
    };
    place_axis(WrittenValueKind::Latitude, lats);
    const std::vector<const WrittenValue*> spans = of_kind(WrittenValueKind::LongitudeSpan);
    if (spans.size() == 1 && lons.size() == 2) {
      put(*lons[0], InputValue::real(0.0));
      put(*lons[1], InputValue::real(spans[0]->first));
      take(*spans[0]);
      lons.clear();
    }
    place_axis(WrittenValueKind::Longitude, lons);

    // A scale "1:25000" on the input of a scale's denominator.
    const std::vector<const WrittenValue*> scales = of_kind(WrittenValueKind::Scale);
    for (const InputSpec* input : others) {
      if (scales.size() != 1 || !is_scale_denominator(*input)) continue;
      put(*input, InputValue::real(scales[0]->first));
      take(*scales[0]);
      break;
    }
    place_angle_parts(values, others);

    // A compass direction on the one input of a direction from north.
    const std::vector<const WrittenValue*> directions = of_kind(WrittenValueKind::Direction);
    const std::vector<const InputSpec*> bearings = direction_inputs();
    if (directions.size() == 1 && bearings.size() == 1) {
      put(*bearings[0], InputValue::real(directions[0]->first));
      take(*directions[0]);
    }
  }

  // The free plain inputs of a direction from north (an azimuth, a bearing).
  std::vector<const InputSpec*> direction_inputs() const {
    std::vector<const InputSpec*> out;
    for (const InputSpec& input : capability_.inputs) {
      if (!free_plain_number(input)) continue;
      const std::string meaning = unicode::lower(input.meaning);
      if (meaning.find("north") != std::string::npos &&
          (meaning.find("azimuth") != std::string::npos || meaning.find("bearing") != std::string::npos))
        out.push_back(&input);
    }
    return out;
  }

  // "heading 300°", "on a course of 045", "at an azimuth of 135 degrees": a number, bare or in degrees,
  // after a word of a direction travelled goes on the one input of a direction from north.
  void place_headings() {
    const std::vector<const InputSpec*> bearings = direction_inputs();
    if (bearings.size() != 1) return;
    const std::size_t n = tokens_.size();
    for (std::size_t p = 1; p < n; ++p) {
      if (used_[p] || tokens_[p].kind != AskTokenKind::Number) continue;
      std::size_t w = p - 1;
      if (tokens_[w].lower == "of" && w > 0) --w;
      const std::string& word = tokens_[w].lower;
      if (word != "heading" && word != "course" && word != "bearing" && word != "azimuth" && word != "track")
        continue;
      const std::optional<AskUnitReading> unit = ask_read_unit_after(tokens_, p);
      if (unit && !written_is_angle_unit(unit->unit)) continue;
      const double degrees = unit ? written_in_degrees(tokens_[p].value, unit->unit) : tokens_[p].value;
      put(*bearings[0], InputValue::real(degrees));
      for (std::size_t k = p; k <= p + (unit ? unit->token_count : 0); ++k) used_[k] = true;
      return;
    }
  }

  // An angle in degrees, minutes and seconds on inputs of those parts and a hemisphere letter; a
  // latitude or longitude in decimal degrees on an angle input beside a choice of the axis.
  void place_angle_parts(const std::vector<WrittenValue>& values, const std::vector<const InputSpec*>& others) {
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
    for (const WrittenValue& v : values) {
      const bool angle = v.kind == WrittenValueKind::Angle || v.kind == WrittenValueKind::Latitude ||
                         v.kind == WrittenValueKind::Longitude;
      if (!angle || taken(v)) continue;
      const WrittenAngle& a = v.angle;
      const double whole = std::fabs(a.whole);
      if (degrees && minutes && seconds && is_whole_int64(whole) && is_whole_int64(a.minutes)) {
        put(*degrees, InputValue::integer(static_cast<std::int64_t>(whole)));
        put(*minutes, InputValue::integer(static_cast<std::int64_t>(a.minutes)));
        put(*seconds, InputValue::real(a.seconds));
        // The hemisphere's letter, or the sign of an angle written without one.
        const std::string letter = a.hemisphere ? std::string(1, static_cast<char>(std::toupper(*a.hemisphere)))
                                   : std::signbit(a.whole) ? "-"
                                                           : "";
        if (hemisphere && letter.size() == 1) put(*hemisphere, InputValue::text(letter));
        take(v);
        return;
      }
      if (decimal && v.kind != WrittenValueKind::Angle && !a.has_minutes) {
        put(*decimal, InputValue::real(v.first));
        if (axis) put(*axis, InputValue::text(v.kind == WrittenValueKind::Latitude ? "latitude" : "longitude"));
        take(v);
        return;
      }
    }
  }

  // --- Codes written as text ("geohash u09tunq", "decode dr5ru") ---

  // The tokens glued to the one at `p` (no blank between), joined, and where they end.
  std::pair<std::string, std::size_t> glued_run(std::size_t p) const {
    std::string text = tokens_[p].text;
    std::size_t q = p + 1;
    while (q < tokens_.size() && !tokens_[q].blank_before && tokens_[q].kind != AskTokenKind::Sign) text += tokens_[q++].text;
    return {text, q};
  }

  // A run of letters and digits mixed, as codes are written; never a number with its unit.
  bool code_at(std::size_t p) const {
    if (used_[p] || tokens_[p].kind == AskTokenKind::Sign || tokens_[p].kind == AskTokenKind::Group) return false;
    const auto [text, end] = glued_run(p);
    if (end == p + 1 && tokens_[p].kind == AskTokenKind::Number) return false;
    if (tokens_[p].kind == AskTokenKind::Number && ask_read_unit_after(tokens_, p)) return false;
    // Not a name that a value follows ("lat1 = 2", "h0: 35 m"), nor an input's symbol or a choice; a colon
    // before words ends the code's sentence ("decode gcpvj0d: latitude of the centre?").
    const std::size_t n = tokens_.size();
    if (end < n && is_sign(tokens_[end], "=")) return false;
    if (end < n && is_sign(tokens_[end], ":") && !(end + 1 < n && tokens_[end + 1].kind == AskTokenKind::Word))
      return false;
    const std::string lower = unicode::lower(text);
    for (const InputSpec& input : capability_.inputs) {
      if (unicode::lower(input.symbol) == lower) return false;
      for (const std::string& choice : input.choices)
        if (unicode::lower(choice) == lower) return false;
    }
    const bool digit = std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool letter = std::any_of(text.begin(), text.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
    return digit && letter && std::all_of(text.begin(), text.end(), [](char c) {
             return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
           });
  }

  // A text input takes the code written after its name ("geohash: dr5ru"), else the question's one code.
  // A capability without one leaves a code of five characters or more unread: it is a value given.
  void place_text_inputs() {
    if (std::none_of(capability_.inputs.begin(), capability_.inputs.end(),
                     [](const InputSpec& input) { return input.type == "text"; })) {
      for (std::size_t p = 0; p < tokens_.size(); ++p) {
        if ((p > 0 && !tokens_[p].blank_before) || !code_at(p)) continue;
        const auto [text, end] = glued_run(p);
        if (text.size() < 5) continue;
        for (std::size_t k = p; k < end; ++k) used_[k] = true;
        ++reading_.unread;
        reading_.unread_values.push_back(text);
      }
      return;
    }
    for (const InputSpec& input : capability_.inputs) {
      if (input.type != "text" || placed(input.symbol)) continue;
      std::vector<std::size_t> codes;
      std::optional<std::size_t> named;
      for (std::size_t p = 0; p < tokens_.size(); ++p) {
        if (p > 0 && !tokens_[p].blank_before) continue;
        if (!code_at(p)) continue;
        codes.push_back(p);
        std::size_t before = p;
        while (before > 0 && (is_sign(tokens_[before - 1], ":") || is_sign(tokens_[before - 1], "=") ||
                              tokens_[before - 1].lower == "is"))
          --before;
        if (before > 0 && tokens_[before - 1].lower == unicode::lower(input.symbol)) named = p;
      }
      if (!named && codes.size() != 1) continue;
      const std::size_t at = named ? *named : codes.front();
      const auto [text, end] = glued_run(at);
      put(input, InputValue::text(text));
      for (std::size_t k = at; k < end; ++k) used_[k] = true;
    }
  }

  // A choice of letters and digits written with a space between them ("grs 80" for GRS80), before its
  // number could be read as a value of its own.
  void place_spaced_choices() {
    for (const InputSpec& input : capability_.inputs) {
      if (input.type != "choice" || placed(input.symbol)) continue;
      for (std::size_t p = 0; p + 1 < tokens_.size(); ++p) {
        const AskToken& letters = tokens_[p];
        const AskToken& digits = tokens_[p + 1];
        if (letters.kind != AskTokenKind::Word || digits.kind != AskTokenKind::Number || used_[p + 1]) continue;
        const std::string joined = letters.lower + digits.text;
        const auto choice = std::find_if(input.choices.begin(), input.choices.end(),
                                         [&](const std::string& c) { return unicode::lower(c) == joined; });
        if (choice == input.choices.end()) continue;
        put(input, InputValue::text(*choice));
        used_[p] = used_[p + 1] = true;
        break;
      }
    }
  }

  // "1 cm on the map is 500 m on the ground", "1 cm represents 500 m": a map length that stands for a
  // ground length writes the scale, their ratio, for a capability that takes the scale's denominator and
  // not the two lengths themselves.
  void place_scale_of_two_lengths() {
    const InputSpec* scale = nullptr;
    for (const InputSpec& input : capability_.inputs)
      if (free_plain_number(input) && is_scale_denominator(input)) scale = &input;
    if (scale == nullptr) return;
    const std::size_t n = tokens_.size();
    const auto length_at = [&](std::size_t p) -> std::optional<AskUnitReading> {
      if (p >= n || tokens_[p].kind != AskTokenKind::Number || used_[p] || tokens_[p].value <= 0) return std::nullopt;
      std::optional<AskUnitReading> unit = ask_read_unit_after(tokens_, p);
      if (!unit || !written_is_length_unit(unit->unit)) return std::nullopt;
      return unit;
    };
    for (std::size_t p = 0; p < n; ++p) {
      const std::optional<AskUnitReading> map = length_at(p);
      if (!map) continue;
      const std::string map_on = ask_located_on(tokens_, p + 1 + map->token_count);
      if (!map_on.empty() && map_on != "map") continue;
      // Past "on the map" to the word that links the two lengths.
      std::size_t q = p + 1 + map->token_count;
      while (q < n && (tokens_[q].lower == "on" || tokens_[q].lower == "the" || tokens_[q].lower == "a" ||
                       tokens_[q].lower == "my" || tokens_[q].lower == "map"))
        ++q;
      if (q >= n) return;
      const std::string& link = tokens_[q].lower;
      if (link != "is" && link != "=" && link != "represents" && link != "equals" && link != "stands") continue;
      ++q;
      while (q < n && (tokens_[q].lower == "for" || tokens_[q].lower == "to")) ++q;
      const std::optional<AskUnitReading> ground = length_at(q);
      if (!ground) continue;
      const std::string ground_on = ask_located_on(tokens_, q + 1 + ground->token_count);
      if (!ground_on.empty() && ground_on != "ground") continue;
      const double ratio = tokens_[q].value * ground->unit.factor / (tokens_[p].value * map->unit.factor);
      if (!(ratio > 1) || !std::isfinite(ratio)) continue;
      const double whole = std::round(ratio);
      put(*scale, InputValue::real(std::fabs(ratio - whole) <= 1e-9 * ratio ? whole : ratio));
      for (std::size_t k = p; k <= q + ground->token_count; ++k) used_[k] = true;
      // "on the ground" after it is read with it.
      for (std::size_t k = q + 1 + ground->token_count; k < n && k < q + 4 + ground->token_count; ++k)
        if (tokens_[k].lower == "on" || tokens_[k].lower == "the" || tokens_[k].lower == "ground") used_[k] = true;
        else break;
      return;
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
      put(*found, InputValue::text(ask_quantity_text(tokens_[p], *unit)));
      for (std::size_t k = p; k <= p + unit->token_count; ++k) used_[k] = true;
    }
  }

  // The name's words as the unused words from `from` on.
  bool name_at(const std::vector<std::string>& name, std::size_t from) const {
    if (from + name.size() > tokens_.size()) return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
      const AskToken& word = tokens_[from + k];
      if (used_[from + k] || word.kind != AskTokenKind::Word || ask_normalize_word(word.lower) != name[k]) return false;
    }
    return true;
  }

  // "false northing -100 km", "focal length 24 mm", "a 4.4 µm pixel pitch": a number right after or
  // (with its unit) right before the whole name of an input goes on that input when it fits it.
  void place_numbers_after_meanings() {
    const std::size_t n = tokens_.size();
    for (const InputSpec& input : capability_.inputs) {
      if (placed(input.symbol) || !is_number_type(input.type)) continue;
      for (const std::vector<std::string>& name : own_.input_names[position(input)]) {
        for (std::size_t p = 0; p < n && !placed(input.symbol); ++p) {
          if (tokens_[p].kind != AskTokenKind::Number || used_[p]) continue;
          std::size_t at = p;
          while (at > 0 && (is_sign(tokens_[at - 1], "=") || is_sign(tokens_[at - 1], ":") ||
                            tokens_[at - 1].lower == "of" || tokens_[at - 1].lower == "is"))
            --at;
          const std::optional<AskUnitReading> unit = ask_read_unit_after(tokens_, p);
          const std::size_t after = p + 1 + (unit ? unit->token_count : 0);
          std::size_t first = 0, last = 0;  // the tokens the name and the value span
          if (at >= name.size() && name_at(name, at - name.size())) {
            first = at - name.size();
            last = p + 1;
          } else if (unit && name_at(name, after)) {
            first = p;
            last = after + name.size();
          } else {
            continue;
          }
          std::optional<InputValue> value = tried_value(input, p);
          if (!value) continue;
          put(input, std::move(*value));
          for (std::size_t k = first; k < last; ++k) used_[k] = true;
        }
      }
    }
  }

  // "no false origin", "without a false easting": an offset said to be absent is 0, on the optional inputs
  // with no other default whose names the word after the negation says (the next word, where it names some of
  // them, narrows them: "no false easting" is the easting's alone). The words are that value's writing.
  void place_absent_offsets() {
    const std::size_t n = tokens_.size();
    for (std::size_t p = 0; p + 1 < n; ++p) {
      if (used_[p] || (tokens_[p].lower != "no" && tokens_[p].lower != "without")) continue;
      std::size_t k = p + 1;
      if (k < n && (tokens_[k].lower == "a" || tokens_[k].lower == "any")) ++k;
      if (k >= n || tokens_[k].kind != AskTokenKind::Word || used_[k]) continue;
      const std::string first = ask_normalize_word(tokens_[k].lower);
      const std::string second =
          k + 1 < n && tokens_[k + 1].kind == AskTokenKind::Word ? ask_normalize_word(tokens_[k + 1].lower) : std::string();
      const auto names = [&](const InputSpec& input, const std::string& word) {
        for (const std::string& w : ask_words_of_text(input.meaning))
          if (ask_normalize_word(w) == word) return true;
        return false;
      };
      // A plain number or a length, whose 0 is written alike in any unit.
      const auto zero_of = [&](const InputSpec& input) -> std::optional<InputValue> {
        const Dimension* dimension = input_dimension(model_, input);
        if (dimension == nullptr) return InputValue::real(0);
        if (*dimension == written_length_dimension()) return InputValue::text("0 m");
        return std::nullopt;
      };
      std::vector<const InputSpec*> offsets;
      for (const InputSpec& input : capability_.inputs)
        if (!input.required && is_number_type(input.type) && !placed(input.symbol) && zero_of(input) &&
            (input.meaning.find("default") == std::string::npos || input.meaning.find("(default 0)") != std::string::npos) &&
            names(input, first))
          offsets.push_back(&input);
      if (offsets.empty()) continue;
      const bool narrows = !second.empty() && std::any_of(offsets.begin(), offsets.end(), [&](const InputSpec* input) {
        return names(*input, second);
      });
      if (narrows) std::erase_if(offsets, [&](const InputSpec* input) { return !names(*input, second); });
      for (const InputSpec* input : offsets)
        put(*input, *zero_of(*input));
      std::size_t end = k + (narrows || (second.size() > 0 && !ask_is_stop_word(second)) ? 2 : 1);
      // "no false easting or northing": the words after "or" share the negation and the first word, so
      // the other offset the first word and the joined one name is zero too.
      if (narrows && end + 1 < n && (tokens_[end].lower == "or" || tokens_[end].lower == "nor" || tokens_[end].lower == "and")) {
        std::size_t j = end + 1;
        if (j + 1 < n && ask_normalize_word(tokens_[j].lower) == first) ++j;
        const std::string joined = tokens_[j].kind == AskTokenKind::Word ? ask_normalize_word(tokens_[j].lower) : std::string();
        const InputSpec* other = nullptr;
        std::size_t count = 0;
        for (const InputSpec& input : capability_.inputs)
          if (!input.required && is_number_type(input.type) && !placed(input.symbol) && zero_of(input) &&
              std::find(offsets.begin(), offsets.end(), &input) == offsets.end() && names(input, first) &&
              !joined.empty() && names(input, joined)) {
            other = &input;
            ++count;
          }
        if (count == 1) {
          put(*other, *zero_of(*other));
          end = j + 1;
        }
      }
      for (std::size_t t = p; t < end && t < n; ++t) {
        used_[t] = true;
        reading_.value_tokens.push_back(t);
      }
    }
  }

  // "1500 m east, 2300 m south and 120 m up": a length with the way it points goes on the input of that
  // axis (its meaning opens with "east", "north" or "up"), negative when it points west, south or down.
  void place_directed_lengths() {
    static constexpr std::array<std::array<std::string_view, 3>, 6> k_ways = {{
        {"east", "east", "+"}, {"west", "east", "-"}, {"north", "north", "+"},
        {"south", "north", "-"}, {"up", "up", "+"}, {"down", "up", "-"},
    }};
    const std::size_t n = tokens_.size();
    for (std::size_t p = 0; p + 1 < n; ++p) {
      if (tokens_[p].kind != AskTokenKind::Number || used_[p]) continue;
      const std::optional<AskUnitReading> unit = ask_read_unit_after(tokens_, p);
      if (!unit || !written_is_length_unit(unit->unit)) continue;
      const std::size_t way_at = p + 1 + unit->token_count;
      if (way_at >= n || used_[way_at]) continue;
      const auto way = std::find_if(k_ways.begin(), k_ways.end(), [&](const auto& w) { return w[0] == tokens_[way_at].lower; });
      if (way == k_ways.end()) continue;
      const InputSpec* axis = nullptr;
      for (const InputSpec& input : capability_.inputs) {
        if (!is_number_type(input.type) || placed(input.symbol) || input_dimension(model_, input) == nullptr) continue;
        const std::vector<std::string> words = ask_words_of_text(input.meaning);
        if (words.empty() || words.front() != (*way)[1]) continue;
        if (axis != nullptr) return;
        axis = &input;
      }
      if (axis == nullptr) continue;
      AskToken number = tokens_[p];
      if ((*way)[2] == "-") {
        number.value = -number.value;
        number.text = number.text.starts_with('-') || number.text.starts_with('+') ? number.text.substr(1) : number.text;
        if (number.value < 0) number.text = "-" + number.text;
      }
      put(*axis, InputValue::text(ask_quantity_text(number, *unit)));
      for (std::size_t k = p; k <= way_at; ++k) used_[k] = true;
    }
  }

  // "reach within 8", "up to 10 minutes", "at most 2 km": a bound goes on the one free input that is a
  // maximum, a cutoff or a threshold.
  void place_bounds() {
    const InputSpec* bound = nullptr;
    for (const InputSpec& input : capability_.inputs) {
      if (placed(input.symbol) || !is_number_type(input.type)) continue;
      const std::string meaning = unicode::lower(input.meaning);
      if (meaning.find("maximum") == std::string::npos && meaning.find("cutoff") == std::string::npos &&
          meaning.find("threshold") == std::string::npos)
        continue;
      if (bound != nullptr) return;
      bound = &input;
    }
    if (bound == nullptr) return;
    for (std::size_t p = 1; p < tokens_.size(); ++p) {
      if (tokens_[p].kind != AskTokenKind::Number || used_[p]) continue;
      const std::string& before = tokens_[p - 1].lower;
      const std::string_view two = p >= 2 ? std::string_view(tokens_[p - 2].lower) : std::string_view();
      const bool bounded = before == "within" || (before == "to" && two == "up") || (before == "most" && two == "at");
      if (!bounded) continue;
      std::optional<InputValue> value = tried_value(*bound, p);
      if (!value) continue;
      put(*bound, std::move(*value));
      used_[p] = true;
      return;
    }
  }

  // --- Networks written as edges ("0-1 4; 1-2 2", "0-1, 1-2 and 2-0") ---

  static bool whole_node(const AskToken& token) {
    return token.kind == AskTokenKind::Number && token.value >= 0 && is_whole_int64(token.value) &&
           token.text.find_first_not_of("0123456789") == std::string::npos;
  }

  // An edge as written: its text ("3-4 2.5"), where it ends, and the unit written after its weight.
  struct WrittenEdge {
    std::string text;
    std::size_t end;
    std::optional<AskUnitReading> unit;
  };

  // An edge "3-4" at `p` of `tokens`, its weight after it when one is written ("0-1 3 min"): the weight's
  // unit is that of the whole network, and the weight goes in as the number.
  static std::optional<WrittenEdge> edge_at(const std::vector<AskToken>& tokens, const std::vector<bool>& used,
                                            std::size_t p) {
    const std::size_t n = tokens.size();
    if (p + 2 >= n || used[p] || !whole_node(tokens[p]) || !is_sign(tokens[p + 1], "-") ||
        tokens[p + 1].blank_before || tokens[p + 2].blank_before || !whole_node(tokens[p + 2]))
      return std::nullopt;
    std::string text = tokens[p].text + "-" + tokens[p + 2].text;
    std::size_t end = p + 3;
    // "0-1 length 4", "0-1 is 4", "0-1: 4": the word that names what the weight measures, or one that
    // says the weight is the number, may stand before it.
    if (end + 1 < n && tokens[end + 1].kind == AskTokenKind::Number &&
        (tokens[end].lower == "length" || tokens[end].lower == "weight" || tokens[end].lower == "cost" ||
         tokens[end].lower == "time" || tokens[end].lower == "is" || is_sign(tokens[end], "=") ||
         is_sign(tokens[end], ":")))
      ++end;
    // A number after it is its weight unless it starts the next edge.
    std::optional<AskUnitReading> unit;
    if (end < n && tokens[end].kind == AskTokenKind::Number && tokens[end].blank_before &&
        !(end + 1 < n && is_sign(tokens[end + 1], "-") && !tokens[end + 1].blank_before)) {
      text += " " + tokens[end].text;
      if (const std::optional<AskUnitReading> written = ask_read_unit_after(tokens, end);
          written && !ask_dims_dimensionless(written->unit.dimension)) {
        unit = written;
        end += written->token_count;
      }
      ++end;
    }
    return WrittenEdge{std::move(text), end, std::move(unit)};
  }

  // The edges from `p` apart by commas, semicolons or "and", as the network's text, and where they end.
  // The weights' unit, when they write one, is the same on every edge: a run ends where it changes.
  static std::pair<std::string, std::size_t> edge_run(const std::vector<AskToken>& tokens, const std::vector<bool>& used,
                                                      std::size_t p, std::optional<Unit>* unit = nullptr) {
    const std::size_t n = tokens.size();
    std::vector<std::string> edges;
    std::optional<AskUnitReading> weights_unit;
    std::size_t q = p, end = p;
    while (const auto edge = edge_at(tokens, used, q)) {
      if (!edges.empty() && edge->unit.has_value() != weights_unit.has_value()) break;
      if (!edges.empty() && edge->unit && edge->unit->unit_text != weights_unit->unit_text) break;
      weights_unit = edge->unit;
      edges.push_back(edge->text);
      end = edge->end;
      q = end;
      // "0-1-2-3": a chain goes on from the node it reached.
      if (q < n && is_sign(tokens[q], "-") && !tokens[q].blank_before && edge->text.find(' ') == std::string::npos) {
        q = end - 1;
        continue;
      }
      if (q < n && (tokens[q].text == "," || tokens[q].text == ";")) ++q;
      if (q < n && tokens[q].lower == "and") ++q;
    }
    if (edges.size() < 2) return {};
    std::string text;
    for (const std::string& edge : edges) text += (text.empty() ? "" : "; ") + edge;
    if (unit != nullptr && weights_unit) *unit = weights_unit->unit;
    return {std::move(text), end};
  }

  // "from node 0 to node 4", "between nodes 2 and 5": the two ends of a route through the network go on
  // its origin and destination nodes.
  void place_route_ends() {
    const InputSpec *origin = nullptr, *destination = nullptr;
    for (const InputSpec& input : capability_.inputs) {
      if (!free_plain_number(input)) continue;
      const std::string meaning = unicode::lower(input.meaning);
      if (meaning.find("node") == std::string::npos) continue;
      if (meaning.find("origin") != std::string::npos) origin = &input;
      if (meaning.find("destination") != std::string::npos) destination = &input;
    }
    if (origin == nullptr || destination == nullptr || origin == destination) return;
    const std::size_t n = tokens_.size();
    // The node number at `p`, after "node" or "nodes" when written: where it stands, or n.
    const auto node_at = [&](std::size_t p) {
      if (p < n && (tokens_[p].lower == "node" || tokens_[p].lower == "nodes")) ++p;
      return p < n && !used_[p] && whole_node(tokens_[p]) ? p : n;
    };
    for (std::size_t p = 0; p + 3 < n; ++p) {
      const std::string& opener = tokens_[p].lower;
      if (opener != "from" && opener != "between") continue;
      const std::size_t first = node_at(p + 1);
      if (first + 2 >= n || tokens_[first + 1].lower != (opener == "from" ? "to" : "and")) continue;
      const std::size_t second = node_at(first + 2);
      if (second == n || (second + 1 < n && is_sign(tokens_[second + 1], "-"))) continue;
      put(*origin, InputValue::real(tokens_[first].value));
      put(*destination, InputValue::real(tokens_[second].value));
      for (std::size_t k = p; k <= second; ++k) used_[k] = true;
      return;
    }
  }

  // Edges apart by commas, semicolons or "and", at least two of them, go on the one network input; so do
  // edges written in brackets ("[0-1 3; 1-2 2]") that fill them.
  bool takes_network() const {
    return std::any_of(capability_.inputs.begin(), capability_.inputs.end(),
                       [](const InputSpec& input) { return input.type == "edges"; });
  }

  // The edges written in brackets at token `p` ("[0-1 3; 1-2 2]") that fill them: their text and unit.
  std::pair<std::string, std::optional<Unit>> edge_group(std::size_t p) const {
    if (tokens_[p].kind != AskTokenKind::Group || used_[p] || tokens_[p].text.size() <= 2 ||
        (tokens_[p].text.front() != '[' && tokens_[p].text.front() != '('))
      return {};
    const std::vector<AskToken> inner = ask_tokenize(tokens_[p].text.substr(1, tokens_[p].text.size() - 2));
    std::optional<Unit> unit;
    auto [text, end] = edge_run(inner, std::vector<bool>(inner.size(), false), 0, &unit);
    if (text.empty() || end != inner.size()) return {};
    return {std::move(text), unit};
  }

  void place_edges() {
    const InputSpec* network = nullptr;
    for (const InputSpec& input : capability_.inputs)
      if (input.type == "edges" && !placed(input.symbol)) network = &input;
    if (network == nullptr) return;
    const std::size_t n = tokens_.size();
    for (std::size_t p = 0; p < n; ++p) {
      if (tokens_[p].kind == AskTokenKind::Group) {
        auto [text, unit] = edge_group(p);
        if (text.empty()) continue;
        network_unit_ = unit;
        read_network_unit_before(p);
        put(*network, InputValue::text(std::move(text)));
        used_[p] = true;
        // "edges = [...]": the symbol written before them is this input's.
        if (p >= 2 && (is_sign(tokens_[p - 1], "=") || is_sign(tokens_[p - 1], ":")) && written_symbol(tokens_[p - 2]) == network)
          used_[p - 1] = used_[p - 2] = true;
        return;
      }
      auto [text, end] = edge_run(tokens_, used_, p, &network_unit_);
      if (text.empty()) continue;
      put(*network, InputValue::text(std::move(text)));
      for (std::size_t k = p; k < end; ++k) used_[k] = true;
      read_network_unit_before(p);
      return;
    }
  }

  // The last node of the network placed: the nodes are numbered from 0, and the largest number an edge
  // "a-b w" writes at either end is the last.
  std::optional<long long> network_last_node() const {
    for (const InputSpec& input : capability_.inputs) {
      if (input.type != "edges" || !placed(input.symbol)) continue;
      const auto edges = placed_.find(input.symbol);
      if (!edges->second.is_text()) return std::nullopt;
      long long last = -1;
      std::size_t at = 0;
      std::string_view edge;
      const std::string text = edges->second.as_text();
      while (ask_str_split_next(text, ';', at, edge)) {
        const std::size_t dash = edge.find('-');
        if (dash == std::string_view::npos) return std::nullopt;
        const std::size_t end = edge.find(' ', dash);
        for (std::string_view node : {edge.substr(0, dash), edge.substr(dash + 1, end == std::string_view::npos ? end : end - dash - 1)}) {
          while (!node.empty() && node.front() == ' ') node.remove_prefix(1);
          if (node.empty() || node.size() > 6 || node.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
          last = std::max(last, std::stoll(std::string(node)));
        }
      }
      if (last >= 0) return last;
    }
    return std::nullopt;
  }

  // "node", or the word the question calls its nodes by ("junctions numbered 0 to 19": junction).
  bool node_word(const AskToken& token) const {
    if (token.kind != AskTokenKind::Word) return false;
    const std::string w = ask_normalize_word(token.lower);
    return w == "node" || std::find(node_words_.begin(), node_words_.end(), w) != node_words_.end();
  }

  // Words that describe the network placed and are no values: the range of its nodes ("junctions
  // numbered 0 to 19", "(15 nodes, 0 to 14)"), their count ("all 20 junctions") and the order of a list by
  // them ("(village 0 first)"). The words before the range name the nodes.
  void skip_network_descriptions() {
    const std::optional<long long> last = network_last_node();
    if (!last) return;
    const std::size_t n = tokens_.size();
    const auto describe = [&](std::size_t from, std::size_t to) {
      for (std::size_t k = from; k <= to; ++k) {
        used_[k] = true;
        reading_.value_tokens.push_back(k);
      }
    };
    for (std::size_t p = 0; p + 2 < n; ++p) {
      if (used_[p] || !whole_node(tokens_[p]) || tokens_[p].value != 0 || used_[p + 2] || !whole_node(tokens_[p + 2]) ||
          tokens_[p + 2].value != static_cast<double>(*last) ||
          (tokens_[p + 1].lower != "to" && tokens_[p + 1].lower != "through"))
        continue;
      for (std::size_t k = p; k > 0 && k + 3 > p; --k)
        if (tokens_[k - 1].kind == AskTokenKind::Word && !ask_is_stop_word(tokens_[k - 1].lower))
          node_words_.push_back(ask_normalize_word(tokens_[k - 1].lower));
      describe(p, p + 2);
    }
    // "a rail network of 20 stations": the count of the network's nodes before a plural noun names what the
    // question calls its nodes.
    for (std::size_t p = 0; p + 1 < n; ++p) {
      const AskToken& noun = tokens_[p + 1];
      if (used_[p] || !whole_node(tokens_[p]) || tokens_[p].value != static_cast<double>(*last + 1) ||
          noun.kind != AskTokenKind::Word || noun.lower.size() < 4 || !noun.lower.ends_with("s") ||
          written_unit_word(noun.lower).has_value() || ask_is_stop_word(noun.lower))
        continue;
      node_words_.push_back(ask_normalize_word(noun.lower));
    }
    for (std::size_t p = 0; p + 1 < n; ++p) {
      if (used_[p] || !whole_node(tokens_[p])) continue;
      if (tokens_[p].value == static_cast<double>(*last + 1) && node_word(tokens_[p + 1])) describe(p, p);
      else if (p > 0 && tokens_[p].value <= static_cast<double>(*last) && node_word(tokens_[p - 1]) &&
               tokens_[p + 1].lower == "first")
        describe(p - 1, p + 1);
    }
  }

  // "any node may host one", "every node can be a site", "all nodes are candidates": the one list of nodes
  // still free holds every node of the network the question wrote. The clause is the value's writing.
  void place_every_node() {
    const InputSpec* network = nullptr;
    const InputSpec* nodes = nullptr;
    std::size_t lists = 0;
    for (const InputSpec& input : capability_.inputs) {
      if (input.type == "edges" && placed(input.symbol)) network = &input;
      const std::vector<std::string> words = ask_words_of_text(input.meaning);
      if (input.type == "vector" && input.required && !placed(input.symbol) && !words.empty() &&
          ask_normalize_word(words.back()) == "node") {
        nodes = &input;
        ++lists;
      }
    }
    if (network == nullptr || lists != 1) return;
    const std::size_t n = tokens_.size();
    for (std::size_t p = 0; p + 1 < n; ++p) {
      const std::string& w = tokens_[p].lower;
      if (used_[p] || (w != "any" && w != "every" && w != "all" && w != "each")) continue;
      // "any of the villages", "all of our junctions".
      std::size_t q = p + 1;
      if (q + 1 < n && tokens_[q].lower == "of") ++q;
      if (q + 1 < n && (tokens_[q].lower == "the" || tokens_[q].lower == "our" || tokens_[q].lower == "these" ||
                        tokens_[q].lower == "its" || tokens_[q].lower == "their"))
        ++q;
      if (!node_word(tokens_[q])) continue;
      const std::optional<long long> last = network_last_node();
      if (!last) return;
      Json all = Json::array();
      for (long long k = 0; k <= *last; ++k) all.push_back(Json::integer_text(std::to_string(k)));
      put(*nodes, InputValue::json(std::move(all)));
      for (std::size_t k = p; k < n && tokens_[k].kind == AskTokenKind::Word; ++k) {
        used_[k] = true;
        reading_.value_tokens.push_back(k);
      }
      return;
    }
  }

  // The only two free plain inputs meant as "first X" and "second X" of the same X.
  std::optional<std::pair<const InputSpec*, const InputSpec*>> first_and_second() const {
    std::optional<std::pair<const InputSpec*, const InputSpec*>> found;
    for (const InputSpec& a : capability_.inputs) {
      if (!free_plain_number(a) || !a.meaning.starts_with("first ")) continue;
      for (const InputSpec& b : capability_.inputs) {
        if (!free_plain_number(b) || b.meaning != "second " + a.meaning.substr(6)) continue;
        if (found) return std::nullopt;
        found = std::pair{&a, &b};
      }
    }
    return found;
  }

  // The free plain-number inputs whose meaning has the (normalised) word.
  std::vector<const InputSpec*> inputs_a_word_names(const std::string& word) const {
    std::vector<const InputSpec*> named;
    for (const InputSpec& input : capability_.inputs) {
      if (!free_plain_number(input) || word.empty()) continue;
      for (const std::string& w : ask_words_of_text(input.meaning))
        if (ask_normalize_word(w) == word) {
          named.push_back(&input);
          break;
        }
    }
    return named;
  }

  // "the 1-metre MGRS grid reference", "the 1 m reference": a measure the capability's name writes
  // ("... (1 m)") describes what is asked, where no free input takes a value of its kind.
  void read_measures_of_the_name() {
    const std::vector<AskToken> name = ask_tokenize(capability_.name);
    std::vector<std::pair<double, Dimension>> measures;
    for (std::size_t k = 0; k < name.size(); ++k)
      if (name[k].kind == AskTokenKind::Number)
        if (const std::optional<AskUnitReading> unit = ask_read_unit_after(name, k))
          measures.emplace_back(name[k].value * unit->unit.factor, unit->unit.dimension);
    if (measures.empty()) return;
    const std::size_t n = tokens_.size();
    for (std::size_t p = 0; p + 1 < n; ++p) {
      if (used_[p] || tokens_[p].kind != AskTokenKind::Number) continue;
      // "1-metre": the unit glued by a hyphen, read as if written apart.
      const bool glued = p + 2 < n && tokens_[p + 1].text == "-" && !tokens_[p + 1].blank_before &&
                         !tokens_[p + 2].blank_before && tokens_[p + 2].kind == AskTokenKind::Word;
      const std::vector<AskToken> apart = glued ? std::vector<AskToken>{tokens_[p], tokens_[p + 2]} : std::vector<AskToken>{};
      const std::optional<AskUnitReading> unit = glued ? ask_read_unit_after(apart, 0) : ask_read_unit_after(tokens_, p);
      if (!unit || (glued && unit->token_count != 1)) continue;
      const double si = tokens_[p].value * unit->unit.factor;
      const bool named = std::any_of(measures.begin(), measures.end(), [&](const auto& m) {
        return ask_dims_equal(m.second, unit->unit.dimension) && std::fabs(m.first - si) <= 1e-9 * std::fabs(si);
      });
      const bool input_of_kind = std::any_of(capability_.inputs.begin(), capability_.inputs.end(), [&](const InputSpec& input) {
        const Dimension* dim = input_dimension(model_, input);
        return !placed(input.symbol) && dim != nullptr && ask_dims_equal(*dim, unit->unit.dimension);
      });
      if (!named || input_of_kind) continue;
      const std::size_t end = p + (glued ? 2 : unit->token_count);
      for (std::size_t k = p; k <= end; ++k) {
        used_[k] = true;
        reading_.value_tokens.push_back(k);
      }
    }
  }

  // "standard parallels 49°50′ N and 51°10′ N": two written angles joined by "and" after a word that two
  // free inputs name go on them in their order, as plain numbers do; both of one axis where a hemisphere
  // says which.
  void place_angles_of_a_plural(const WrittenWords& words, std::vector<WrittenValue>& values) {
    const auto angle = [](const WrittenValue& v) {
      return v.kind == WrittenValueKind::Latitude || v.kind == WrittenValueKind::Longitude ||
             v.kind == WrittenValueKind::Angle;
    };
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
      const WrittenValue& a = values[i];
      const WrittenValue& b = values[i + 1];
      if (!angle(a) || !angle(b) || a.kind != b.kind || a.begin == 0 || b.begin != a.begin + a.used + 1) continue;
      const std::string& joiner = words[a.begin + a.used].lower;
      if (joiner != "and" && joiner != ",") continue;
      const std::size_t before = first_token_[a.begin] - 1;
      if (tokens_[before].kind != AskTokenKind::Word) continue;
      const std::vector<const InputSpec*> named = inputs_a_word_names(ask_normalize_word(tokens_[before].lower));
      if (named.size() != 2 || taken(a) || taken(b)) continue;
      const InputAngle axis = a.kind == WrittenValueKind::Longitude ? InputAngle::Longitude : InputAngle::Latitude;
      if (a.kind != WrittenValueKind::Angle && (named[0]->angle != axis || named[1]->angle != axis)) continue;
      put(*named[0], InputValue::real(a.first));
      put(*named[1], InputValue::real(b.first));
      take(a);
      take(b);
      use_words(a.begin + a.used, 1);
    }
  }

  // "standard parallels 29.5 and 45.5", "parallels 44° and 49° N", "18° S and 36° S": two numbers after a
  // word that two free inputs name ("first standard parallel", "second standard parallel") go on them in
  // their order. A hemisphere written after one of them alone is the other's too, as in a range.
  void place_numbers_of_a_plural() {
    const std::size_t n = tokens_.size();
    struct Plain {
      std::size_t tokens = 0;         // the tokens it spans, 0 for no such number
      std::optional<char> hemisphere;  // 'n', 's', 'e' or 'w' written after it
    };
    // A number bare or in degrees ("29.5°"), with a hemisphere after it or not.
    const auto plain = [&](std::size_t p) -> Plain {
      if (p >= n || tokens_[p].kind != AskTokenKind::Number || used_[p]) return {};
      std::size_t count = 1;
      // "45.5 N": a hemisphere's letter, not newtons.
      const bool hemisphere_next = p + 1 < n && written_hemisphere(tokens_[p + 1].lower).has_value();
      if (const std::optional<AskUnitReading> unit = hemisphere_next ? std::nullopt : ask_read_unit_after(tokens_, p)) {
        if (unit->unit_text != "\u00B0" && unit->unit_text != "deg") return {};
        count += unit->token_count;
      }
      if (p + count < n && tokens_[p + count].kind == AskTokenKind::Word && !used_[p + count])
        if (const std::optional<char> h = written_hemisphere(tokens_[p + count].lower)) return {count + 1, h};
      return {count, std::nullopt};
    };
    for (std::size_t p = 1; p + 2 < n; ++p) {
      const Plain first = plain(p);
      if (first.tokens == 0 || p + first.tokens + 1 >= n) continue;
      const std::string& joiner = tokens_[p + first.tokens].lower;
      if (joiner != "and" && joiner != "," && joiner != "/") continue;
      const std::size_t q = p + first.tokens + 1;
      const Plain second = plain(q);
      if (second.tokens == 0 || (q + second.tokens < n && tokens_[q + second.tokens].kind == AskTokenKind::Number)) continue;
      const std::string word =
          tokens_[p - 1].kind == AskTokenKind::Word ? ask_normalize_word(tokens_[p - 1].lower) : std::string();
      std::vector<const InputSpec*> named = inputs_a_word_names(word);
      // "(29.5/45.5, ...)", "conic 33°/45°": two numbers glued by a slash that no word names go on the one
      // pair of inputs that are a first and a second of one thing (a conic's standard parallels).
      if (named.size() != 2 && joiner == "/" && !tokens_[p + first.tokens].blank_before && !tokens_[q].blank_before)
        if (const auto pair = first_and_second()) named = {pair->first, pair->second};
      if (named.size() != 2) continue;
      // Hemispheres only on latitudes (N, S) or longitudes (E, W), and the same on both where both are written.
      const std::optional<char> h1 = first.hemisphere ? first.hemisphere : second.hemisphere;
      const std::optional<char> h2 = second.hemisphere ? second.hemisphere : first.hemisphere;
      if (h1) {
        const bool latitude = *h1 == 'n' || *h1 == 's';
        const InputAngle axis = latitude ? InputAngle::Latitude : InputAngle::Longitude;
        if (named[0]->angle != axis || named[1]->angle != axis || latitude != (*h2 == 'n' || *h2 == 's')) continue;
      }
      const auto signed_value = [](double v, const std::optional<char>& h) { return h && (*h == 's' || *h == 'w') ? -v : v; };
      put(*named[0], InputValue::real(signed_value(tokens_[p].value, h1)));
      put(*named[1], InputValue::real(signed_value(tokens_[q].value, h2)));
      for (std::size_t k = p; k < q + second.tokens; ++k) used_[k] = true;
    }
  }

  // --- Points written one by one for inputs that hold them column by column ---

  // The two list inputs of a set of points: x and y coordinates, or latitudes and longitudes.
  std::optional<std::pair<const InputSpec*, const InputSpec*>> point_columns(bool geographic) const {
    const InputSpec *first = nullptr, *second = nullptr;
    for (const InputSpec& input : capability_.inputs) {
      if (input.type != "vector" || placed(input.symbol)) continue;
      const std::string meaning = unicode::lower(input.meaning);
      if (meaning.starts_with(geographic ? "latitudes" : "x coordinates")) first = &input;
      else if (meaning.starts_with(geographic ? "longitudes" : "y coordinates")) second = &input;
    }
    if (first == nullptr || second == nullptr) return std::nullopt;
    return std::pair{first, second};
  }

  // The matrix input that holds points one per row, x then y ("x and y of nodes 0 .. n-1 (n x 2, ...)").
  const InputSpec* point_rows() const {
    for (const InputSpec& input : capability_.inputs) {
      if (input.type != "matrix" || placed(input.symbol)) continue;
      const std::string meaning = unicode::lower(input.meaning);
      if (meaning.starts_with("x and y") && meaning.find("n x 2") != std::string::npos) return &input;
    }
    return nullptr;
  }

  void put_columns(const std::pair<const InputSpec*, const InputSpec*>& columns,
                   const std::vector<std::pair<double, double>>& points) {
    Json first = Json::array(), second = Json::array();
    for (const auto& [a, b] : points) {
      first.push_back(Json(a));
      second.push_back(Json(b));
    }
    put(*columns.first, InputValue::json(std::move(first)));
    put(*columns.second, InputValue::json(std::move(second)));
  }

  // Bare pairs are latitudes and longitudes only where the question says they lie on the Earth.
  bool says_on_the_earth() const {
    static constexpr std::array<std::string_view, 7> k_earth_words = {"geodesic", "lat",   "latitude", "ellipsoid",
                                                                      "wgs84",    "grs80", "earth"};
    return std::any_of(k_earth_words.begin(), k_earth_words.end(),
                       [&](std::string_view w) { return words_.set.contains(std::string(w)); });
  }

  // A point written with its hemispheres ("48N 2E").
  bool lettered(const WrittenValue& point) const {
    for (std::size_t t = first_token_[point.begin]; t < first_token_[point.begin + point.used]; ++t)
      if (tokens_[t].kind == AskTokenKind::Word && written_hemisphere(tokens_[t].lower)) return true;
    return false;
  }

  // The pair written in parentheses at token p, or nothing.
  std::optional<std::pair<double, double>> pair_group(std::size_t p) const {
    if (p >= tokens_.size() || used_[p] || tokens_[p].kind != AskTokenKind::Group || !tokens_[p].text.starts_with('('))
      return std::nullopt;
    const std::optional<Json> pair = ask_parse_number_list(tokens_[p].text);
    if (!pair || pair->size() != 2) return std::nullopt;
    return std::pair{pair->items()[0].as_double(), pair->items()[1].as_double()};
  }

  // "5 at (0,0), 7 at (10,0), 9 at (0,10)": values each at its point, for a capability that takes the
  // points as two columns and the values as one more list; then the one pair left, the location asked
  // about, goes on the two numbers that are its x and y ("x of the location").
  // The free point columns and the one other free list, that of the values at the points.
  std::optional<std::pair<std::pair<const InputSpec*, const InputSpec*>, const InputSpec*>> columns_and_values() const {
    const auto columns = point_columns(false);
    if (!columns) return std::nullopt;
    const InputSpec* values = nullptr;
    for (const InputSpec& input : capability_.inputs)
      if (input.type == "vector" && !placed(input.symbol) && &input != columns->first && &input != columns->second) {
        if (values != nullptr) return std::nullopt;
        values = &input;
      }
    if (values == nullptr) return std::nullopt;
    return std::pair{*columns, values};
  }

  void place_valued_points() {
    const auto found = columns_and_values();
    if (!found) return;
    const auto& [columns, values] = *found;
    const std::size_t n = tokens_.size();
    std::vector<std::pair<double, double>> points;
    Json at_points = Json::array();
    std::vector<std::size_t> taken;
    for (std::size_t p = 0; p + 2 < n; ++p) {
      if (used_[p] || tokens_[p].kind != AskTokenKind::Number || tokens_[p + 1].lower != "at") continue;
      const auto point = pair_group(p + 2);
      if (!point) continue;
      points.push_back(*point);
      at_points.push_back(Json(tokens_[p].value));
      taken.insert(taken.end(), {p, p + 1, p + 2});
    }
    if (points.size() < 2) return;
    put_columns(columns, points);
    put(*values, InputValue::json(std::move(at_points)));
    for (std::size_t p : taken) used_[p] = true;
    place_location_pair();
  }

  // A number at `p` with the unit written after it, when one is: the value, the unit and where it ends.
  struct UnitNumber {
    double value;
    std::optional<AskUnitReading> unit;
    std::size_t end;
  };
  std::optional<UnitNumber> unit_number_at(std::size_t p) const {
    if (p >= tokens_.size() || used_[p] || tokens_[p].kind != AskTokenKind::Number) return std::nullopt;
    std::optional<AskUnitReading> unit = ask_read_unit_after(tokens_, p);
    const std::size_t end = p + 1 + (unit ? unit->token_count : 0);
    return UnitNumber{tokens_[p].value, std::move(unit), end};
  }

  // "(2.0 km, 3.5 km) 14.2 °C; (7.5 km, 1.2 km) 13.8 °C; ...": values each after its point, the points'
  // coordinates in one length unit (or none) and the values in one unit (or none), for a capability that
  // takes the points as two columns and the values as one more list. The coordinates' unit is the one the
  // question's other lengths are measured in.
  void place_points_with_values() {
    const auto found = columns_and_values();
    if (!found) return;
    const auto& [columns, values] = *found;
    const std::size_t n = tokens_.size();
    const auto unit_text = [](const UnitNumber& number) { return number.unit ? number.unit->unit_text : std::string(); };
    std::vector<std::pair<double, double>> points;
    Json at_points = Json::array();
    std::optional<std::string> coordinates_unit, values_unit;
    std::optional<Unit> length;
    std::size_t begin = n, end = 0;
    for (std::size_t p = 0; p < n; ++p) {
      if (used_[p] || !is_sign(tokens_[p], "(")) continue;
      const std::optional<UnitNumber> x = unit_number_at(p + 1);
      if (!x || x->end >= n || !is_sign(tokens_[x->end], ",")) continue;
      const std::optional<UnitNumber> y = unit_number_at(x->end + 1);
      if (!y || y->end >= n || !is_sign(tokens_[y->end], ")") || unit_text(*x) != unit_text(*y)) continue;
      const std::optional<UnitNumber> z = unit_number_at(y->end + 1);
      if (!z) continue;
      if (x->unit && !written_is_length_unit(x->unit->unit)) return;
      if ((coordinates_unit && *coordinates_unit != unit_text(*x)) || (values_unit && *values_unit != unit_text(*z))) return;
      coordinates_unit = unit_text(*x);
      values_unit = unit_text(*z);
      if (x->unit) length = x->unit->unit;
      points.emplace_back(x->value, y->value);
      at_points.push_back(Json(z->value));
      begin = std::min(begin, p);
      end = z->end;
      p = z->end - 1;
    }
    if (points.size() < 3) return;
    put_columns(columns, points);
    put(*values, InputValue::json(std::move(at_points)));
    for (std::size_t k = begin; k < end; ++k) used_[k] = true;
    if (length) state_coordinate_unit(*length);
  }

  void state_coordinate_unit(const Unit& unit) {
    if (coordinate_unit_ && !(coordinate_unit_->dimension == unit.dimension && ask_numbers_close(coordinate_unit_->factor, unit.factor)))
      coordinate_unit_conflict_ = true;
    coordinate_unit_ = unit;
  }

  // The unit the question states the points' coordinates in: "x positions in metres", "(coordinates in
  // km)", or a length unit in parentheses right after a list ("y = [...] (km)").
  void read_coordinate_unit() {
    if (!point_columns(false)) return;
    const std::size_t n = tokens_.size();
    for (std::size_t p = 1; p + 1 < n; ++p) {
      std::optional<Unit> unit;
      if (tokens_[p].lower == "in" && tokens_[p + 1].kind == AskTokenKind::Word) {
        bool coordinates = false;
        for (std::size_t k = p; k > 0 && k + 3 > p; --k) {
          const std::string w = ask_normalize_word(tokens_[k - 1].lower);
          coordinates = coordinates || w == "coordinate" || w == "position" || w == "x" || w == "y";
        }
        if (coordinates) unit = written_unit_word(tokens_[p + 1].text);
      } else if (is_sign(tokens_[p], "(") && p + 2 < n && is_sign(tokens_[p + 2], ")") &&
                 tokens_[p - 1].kind == AskTokenKind::Group) {
        unit = written_unit_word(tokens_[p + 1].text);
      }
      if (!unit || !written_is_length_unit(*unit)) continue;
      state_coordinate_unit(*unit);
      used_[p + 1] = true;
      reading_.value_tokens.push_back(p + 1);
    }
  }

  // A length measured in the units of the question's own data: the coordinates its points are written
  // in, or the weights of its network. 1 for a length, 2 for an area; 0 for an input measured otherwise.
  int data_measure(const InputSpec& input) const {
    if (input_dimension(model_, input) != nullptr || !is_number_type(input.type)) return 0;
    // Only a capability that takes points as coordinates or a network has data whose units these are.
    const bool points = std::any_of(capability_.inputs.begin(), capability_.inputs.end(), [](const InputSpec& in) {
      return in.type == "vector" && unicode::lower(in.meaning).starts_with("x coordinates");
    });
    if (!takes_network() && !points) return 0;
    const std::string meaning = unicode::lower(input.meaning);
    const std::vector<std::string> words = ask_words_of_text(input.meaning);
    const auto has = [&](std::string_view w) { return std::find(words.begin(), words.end(), w) != words.end(); };
    if (meaning.find("square coordinate unit") != std::string::npos) return 2;
    if (meaning.find("coordinate unit") != std::string::npos || meaning.starts_with("x of") || meaning.starts_with("y of"))
      return 1;
    if (has("distance") || has("range") || has("radius") || has("bandwidth")) return 1;
    return 0;
  }

  // A number with a unit on an input measured in the data's units: its value in them ("8000 m²" for an
  // area in square coordinate units, the coordinates in metres; "10 km" for a threshold, the weights in
  // metres, is 10000). Nothing when the unit is of another kind or the data's unit is not stated.
  std::optional<double> in_data_units(double value, const Unit& unit, const InputSpec& input) const {
    const int measure = data_measure(input);
    if (measure == 0) return std::nullopt;
    const bool network = std::any_of(capability_.inputs.begin(), capability_.inputs.end(),
                                      [&](const InputSpec& in) { return in.type == "edges" && placed(in.symbol); });
    const std::optional<Unit>& data = network ? network_unit_ : coordinate_unit_;
    if (!data || (!network && coordinate_unit_conflict_) || data->offset != 0 || unit.offset != 0) return std::nullopt;
    Unit base = *data;
    if (measure == 2) {
      const std::optional<Dimension> square = units_dim_scale(data->dimension, Ratio{2, 1});
      if (!square) return std::nullopt;
      base = Unit{*square, data->factor * data->factor, 0.0};
    }
    if (!(unit.dimension == base.dimension)) return std::nullopt;
    return value * unit.factor / base.factor;
  }

  // "IDW at the point (250, 200) from ...": the one pair in parentheses the question writes goes on the two
  // free numbers that are the x and the y of one thing ("x of the location", "y of the location").
  void place_location_pair() {
    const InputSpec *x = nullptr, *y = nullptr;
    for (const InputSpec& input : capability_.inputs) {
      if (!is_number_type(input.type) || placed(input.symbol)) continue;
      const std::string meaning = unicode::lower(input.meaning);
      if (meaning.starts_with("x of")) x = &input;
      if (meaning.starts_with("y of")) y = &input;
    }
    if (x == nullptr || y == nullptr || unicode::lower(x->meaning).substr(1) != unicode::lower(y->meaning).substr(1)) return;
    std::optional<std::size_t> location;
    for (std::size_t p = 0; p < tokens_.size(); ++p)
      if (pair_group(p)) {
        if (location) return;
        location = p;
      }
    if (!location) return;
    const auto [px, py] = *pair_group(*location);
    put(*x, InputValue::real(px));
    put(*y, InputValue::real(py));
    used_[*location] = true;
  }

  // "(0,0), (6,0), (6,4)": three or more pairs, and nothing else written in parentheses, are the points
  // of a capability that takes them as two columns (x then y, or latitude then longitude).
  void place_point_groups() {
    auto columns = point_columns(false);
    if (!columns && says_on_the_earth()) columns = point_columns(true);
    const InputSpec* rows = columns ? nullptr : point_rows();
    if (!columns && rows == nullptr) return;
    std::vector<std::pair<double, double>> points;
    std::vector<std::size_t> at;
    for (std::size_t p = 0; p < tokens_.size(); ++p) {
      if (tokens_[p].kind != AskTokenKind::Group || !tokens_[p].text.starts_with('(')) continue;
      const std::optional<Json> pair = ask_parse_number_list(tokens_[p].text);
      if (!pair || pair->size() != 2 || used_[p]) return;
      points.emplace_back(pair->items()[0].as_double(), pair->items()[1].as_double());
      at.push_back(p);
    }
    if (points.size() < (columns ? 3u : 2u)) return;
    if (columns) {
      put_columns(*columns, points);
    } else {
      Json matrix = Json::array();
      for (const auto& [x, y] : points) {
        Json row = Json::array();
        row.push_back(Json(x));
        row.push_back(Json(y));
        matrix.push_back(std::move(row));
      }
      put(*rows, InputValue::json(std::move(matrix)));
    }
    for (std::size_t p : at) {
      used_[p] = true;
      note_place_name(p);
    }
  }

  // "48N 2E, 49N 2E, 49N 3E": three or more points written with their hemispheres or as pairs, for a
  // capability that takes latitudes and longitudes as two lists.
  bool place_point_list(const std::vector<WrittenValue>& values) {
    const auto columns = point_columns(true);
    if (!columns) return false;
    std::vector<std::pair<double, double>> points;
    bool earth = says_on_the_earth();
    for (const WrittenValue& v : values)
      if (v.kind == WrittenValueKind::Point) {
        points.emplace_back(v.first, v.second);
        earth = earth || lettered(v);
      }
    if (points.size() < 3 || !earth) return false;
    put_columns(*columns, points);
    for (const WrittenValue& v : values)
      if (v.kind == WrittenValueKind::Point) take(v);
    return true;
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
      } else if (token.kind == AskTokenKind::Word && has_list && ask_is_capitalised(token)) {
        p = read_labelled_run(p);
      } else if (token.kind == AskTokenKind::Number && has_list && read_repeated_value(p)) {
        ++p;
      } else if (token.kind == AskTokenKind::Number && has_list) {
        p = read_number_run(p);
      } else {
        ++p;
      }
    }
  }

  // "four tracts of 1000 people each": a count of things, then the one value each of them has, is a list
  // of that value that many times.
  bool read_repeated_value(std::size_t p) {
    if (p < 3 || tokens_[p - 1].lower != "of" || tokens_[p - 2].kind != AskTokenKind::Word) return false;
    std::size_t q = p + 1;
    while (q < tokens_.size() && q <= p + 3 && tokens_[q].kind == AskTokenKind::Word && tokens_[q].lower != "each") ++q;
    if (q >= tokens_.size() || tokens_[q].lower != "each") return false;
    const AskToken& count_token = tokens_[p - 3];
    std::optional<double> count;
    if (count_token.kind == AskTokenKind::Number) count = count_token.value;
    else if (count_token.kind == AskTokenKind::Word)
      if (const std::optional<WrittenNumber> written = written_number_at({written_word(count_token.text)}, 0);
          written && written->used == 1)
        count = written->value;
    if (!count || *count < 2 || *count > 1000 || std::trunc(*count) != *count) return false;
    Json items = Json::array();
    for (int k = 0; k < static_cast<int>(*count); ++k) items.push_back(Json(tokens_[p].value));
    for (std::size_t k = p - 3; k <= q; ++k) used_[k] = true;
    lists_.emplace_back(p, std::move(items));
    return true;
  }

  // "Berlin 3,755,251, Hamburg 1,892,122, ... and Essen 586,608": three or more numbers each after the
  // capitalised name it belongs to, apart by commas or "and", are a list; the names label its items and
  // are no words of what is asked. Returns where the walk goes on.
  std::size_t read_labelled_run(std::size_t p) {
    const std::size_t n = tokens_.size();
    std::vector<std::size_t> numbers, labels;
    std::size_t q = p;
    while (q < n) {
      std::size_t label = q;
      while (label < n && label < q + 3 && !used_[label] && tokens_[label].kind == AskTokenKind::Word &&
             ask_is_capitalised(tokens_[label]))
        ++label;
      if (label == q || label >= n || used_[label] || tokens_[label].kind != AskTokenKind::Number ||
          ask_read_unit_after(tokens_, label))
        break;
      for (std::size_t k = q; k < label; ++k) labels.push_back(k);
      numbers.push_back(label);
      q = label + 1;
      const bool comma = q < n && tokens_[q].text == ",";
      if (comma) ++q;
      const bool last = q < n && tokens_[q].lower == "and";
      if (last) ++q;
      if (!comma && !last) break;
    }
    if (numbers.size() < 3) return p + 1;
    Json items = Json::array();
    for (std::size_t k : numbers) {
      items.push_back(Json(tokens_[k].value));
      used_[k] = true;
    }
    for (std::size_t k : labels) {
      used_[k] = true;
      reading_.value_tokens.push_back(k);
    }
    lists_.emplace_back(p, std::move(items));
    return numbers.back() + 1;
  }

  // Two numbers make a list only where the words before them name a list input ("at nodes 1 and 4").
  bool list_named_before(std::size_t p) const {
    const std::vector<AskContextWord> context = ask_context_words(tokens_, p, 0);
    for (const InputSpec& input : capability_.inputs)
      if (input.type == "vector" && !placed(input.symbol) &&
          ask_context_score(context, own_.inputs[position(input)], index_.vocabulary) > 0.0f)
        return true;
    return false;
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
      // "in villages 1, 3, 5, 8, 10 or 12": after items apart by commas, "or" closes the list of places to
      // choose among as "and" does; two numbers alone with "or" ("5 or 10") are a doubt of one value.
      if (q < n && (tokens_[q].lower == "and" || (tokens_[q].lower == "or" && run.size() >= 2))) {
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
    // "posts at hamlets 1 and 5": the word the question calls its nodes by names a list of nodes too.
    if (run.size() < 2 || (run.size() == 2 && !list_named_before(p) && !(p > 0 && node_word(tokens_[p - 1]))))
      return p + 1;
    Json items = Json::array();
    for (std::size_t k : run) {
      items.push_back(Json(tokens_[k].value));
      used_[k] = true;
    }
    lists_.emplace_back(p, std::move(items));
    return run.back() + 1;
  }

  // The words around a list: before its first item and after its last ("at 1, 2, 3 km from the centre").
  std::vector<AskContextWord> list_context(std::size_t first) const {
    std::size_t last = first;
    if (tokens_[first].kind == AskTokenKind::Number)
      for (std::size_t q = first + 1; q < tokens_.size(); ++q) {
        if (tokens_[q].kind == AskTokenKind::Number && used_[q]) last = q;
        else if (tokens_[q].text != "," && tokens_[q].lower != "and") break;
      }
    // "at x 120, 340, y 80, 150 with depths ...": words after the last item that lead straight into the
    // next list are that list's name, not this one's.
    std::size_t q = last + 1;
    while (q < tokens_.size() && tokens_[q].text == ",") ++q;
    std::size_t words = 0;
    while (q < tokens_.size() && tokens_[q].kind == AskTokenKind::Word && words < 3) {
      ++q;
      ++words;
    }
    const bool names_next = words > 0 && q < tokens_.size() && std::any_of(lists_.begin(), lists_.end(), [&](const auto& list) {
                              return list.first == q;
                            });
    // "... with depths 14.2, 17.8 (coordinates in metres)": a remark in brackets after a list that other
    // lists came before speaks of them all.
    const bool remark_on_all = last + 1 < tokens_.size() && tokens_[last + 1].text == "(" &&
                               std::any_of(lists_.begin(), lists_.end(), [&](const auto& list) { return list.first < first; });
    if (names_next || remark_on_all) {
      const std::vector<AskToken> before(tokens_.begin(), tokens_.begin() + static_cast<std::ptrdiff_t>(last + 1));
      return ask_context_words(before, first, last - first);
    }
    return ask_context_words(tokens_, first, last - first);
  }

  // Two values of the same numbers, item by item (a list of rows as deep as another).
  static bool same_numbers(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) return a.as_double() == b.as_double();
    if (!a.is_array() || !b.is_array() || a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same_numbers(a.items()[i], b.items()[i])) return false;
    return true;
  }

  // "forest 112, 9, 3; cropland 14, 87, 6; water 2, 4, 53, i.e. the matrix [[112, 9, 3], ...]": a list for
  // every row of a matrix given, in its order, writes that matrix again; they are read with it. So does a
  // matrix that is one placed already ("412 418 425 / 408 414 421 / ..., i.e. [[412, 418, 425], ...]").
  void drop_rows_of_placed_matrices() {
    const auto same = [](const Json& a, const Json& b) { return a.is_array() && same_numbers(a, b); };
    std::vector<Json> matrices;  // placed, or among the lists
    for (const auto& [symbol, value] : placed_)
      if (value.is_json()) {
        std::erase_if(lists_, [&](const auto& list) {
          return value.as_json().size() >= 2 && value.as_json().items()[0].is_array() && same(list.second, value.as_json());
        });
        matrices.push_back(value.as_json());
      }
    for (const auto& [position, value] : lists_) matrices.push_back(value);
    for (const Json& matrix : matrices) {
      if (!matrix.is_array() || matrix.size() < 2 || !matrix.items()[0].is_array()) continue;
      const std::vector<Json>& rows = matrix.items();
      if (rows.size() > lists_.size()) continue;
      for (std::size_t first = 0; first + rows.size() <= lists_.size(); ++first) {
        bool all = true;
        for (std::size_t r = 0; r < rows.size() && all; ++r) all = same(lists_[first + r].second, rows[r]);
        if (!all) continue;
        lists_.erase(lists_.begin() + static_cast<std::ptrdiff_t>(first),
                     lists_.begin() + static_cast<std::ptrdiff_t>(first + rows.size()));
        return;
      }
    }
  }

  void place_lists() {
    drop_rows_of_placed_matrices();
    std::vector<const InputSpec*> inputs;
    for (const InputSpec& input : capability_.inputs)
      if (is_list_type(input.type) && !placed(input.symbol)) inputs.push_back(&input);
    if (lists_.size() >= 2 && inputs.size() >= 2) {
      std::vector<std::vector<float>> rows(lists_.size(), std::vector<float>(inputs.size(), 0.0f));
      bool any_score = false;
      for (std::size_t v = 0; v < lists_.size(); ++v) {
        if (!lists_[v].second.is_array()) continue;
        const std::vector<AskContextWord> context = list_context(lists_[v].first);
        for (std::size_t j = 0; j < inputs.size(); ++j) {
          if (!list_fits(*inputs[j], lists_[v].second)) continue;
          rows[v][j] = ask_context_score(context, own_.inputs[position(*inputs[j])], index_.vocabulary);
          any_score = any_score || rows[v][j] > 0.0f;
        }
      }
      AskAssignment assignment = ask_assign_values(rows, lists_.size(), 1.25f);
      // "group counts 50, 300 in tracts of 800, 600 people": the words before every list but one name
      // its input; the one list left, described by words of its own that name no input, goes to the one
      // input left that takes it. A list after a bare "and" is described by nothing.
      if (assignment.pairs.size() + 1 == lists_.size() && assignment.unplaced_values.size() == 1 &&
          assignment.unplaced_inputs.size() == 1) {
        const std::size_t v = assignment.unplaced_values[0], j = assignment.unplaced_inputs[0];
        const std::vector<AskContextWord> context = list_context(lists_[v].first);
        const bool described = std::any_of(context.begin(), context.end(), [](const AskContextWord& w) {
          return !ask_is_stop_word(w.word) && !ask_is_collection_word(w.word);
        });
        // The one list left may also be named by the one input left among others ("at nodes 8, 12 and 5
        // with floor areas ...": the nodes' words and the areas' both stand near it).
        if (described && list_fits(*inputs[j], lists_[v].second) &&
            (rows[v][j] > 0.0f || std::all_of(rows[v].begin(), rows[v].end(), [](float score) { return score == 0.0f; })))
          assignment.pairs.emplace_back(v, j);
      }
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

  // "these 30 shops: x = [30 numbers]", "demand at nodes 0 to 11 = [12 numbers]": a whole number before a
  // thing counted, or a range of positions from 0 or 1 after it, that is as long as a list given counts
  // that list's items; it describes the list and is no value. Where a free input counts things ("number of
  // facilities") or names the thing counted ("facility node"), the number may be its value and stays.
  void skip_list_counts() {
    std::set<std::size_t> sizes;
    for (const auto& [symbol, value] : placed_)
      if (value.is_json() && value.as_json().is_array() && value.as_json().size() >= 2) sizes.insert(value.as_json().size());
    if (sizes.empty()) return;
    bool counting_input = false;
    for (const InputSpec& input : capability_.inputs)
      counting_input = counting_input || (!placed(input.symbol) && is_number_type(input.type) &&
                                          (input.type == "integer" || unicode::lower(input.meaning).starts_with("number of")));
    // The words before a range are checked against the free single numbers only ("facility node"), those
    // after a count against every free input.
    const auto names_free_input = [&](const AskToken& word, bool numbers_only) {
      const std::string w = ask_normalize_word(word.lower);
      for (const InputSpec& input : capability_.inputs)
        if (!placed(input.symbol) && (!numbers_only || is_number_type(input.type)))
          for (const std::string& m : ask_words_of_text(input.meaning))
            if (ask_normalize_word(m) == w) return true;
      return false;
    };
    const auto counted = [&](const AskToken& word, bool numbers_only) {
      return word.kind == AskTokenKind::Word && !ask_is_stop_word(word.lower) && !names_free_input(word, numbers_only);
    };
    // Nodes numbered from 0 have no position 1 to start a list at.
    const bool from_zero = std::any_of(capability_.inputs.begin(), capability_.inputs.end(),
                                       [](const InputSpec& input) { return input.meaning.find("0 ..") != std::string::npos; });
    const std::size_t n = tokens_.size();
    for (std::size_t p = 0; p + 1 < n; ++p) {
      if (used_[p] || !whole_node(tokens_[p])) continue;
      const double first = tokens_[p].value;
      // "nodes 0 to 11": the positions of a list from its first to its last.
      if (p > 0 && p + 2 < n && (first == 0 || (first == 1 && !from_zero)) && (tokens_[p + 1].lower == "to" || tokens_[p + 1].lower == "through") &&
          !used_[p + 2] && whole_node(tokens_[p + 2]) && tokens_[p + 2].value > first && counted(tokens_[p - 1], true) &&
          sizes.contains(static_cast<std::size_t>(tokens_[p + 2].value - first + 1))) {
        used_[p] = used_[p + 1] = used_[p + 2] = true;
        continue;
      }
      if (counting_input || !sizes.contains(static_cast<std::size_t>(first)) || ask_read_unit_after(tokens_, p)) continue;
      if (counted(tokens_[p + 1], false)) used_[p] = true;
    }
  }

  // Whether `node` is in a list of nodes placed ("store nodes").
  bool in_listed_nodes(double node) const {
    for (const InputSpec& input : capability_.inputs) {
      const std::vector<std::string> words = ask_words_of_text(input.meaning);
      if (input.type != "vector" || !placed(input.symbol) || words.empty() || ask_normalize_word(words.back()) != "node")
        continue;
      const InputValue& value = placed_.find(input.symbol)->second;
      if (!value.is_json() || !value.as_json().is_array()) continue;
      for (const Json& item : value.as_json().items())
        if (item.is_number() && item.as_double() == node) return true;
    }
    return false;
  }

  // "how many nodes can be reached from node 0 within a cutoff of 10": on a network, the number after
  // "node" goes on the one free single input that takes a node ("facility node"), whatever words follow
  // it; several nodes named so are left to the readers after.
  void place_named_node() {
    const InputSpec* taker = nullptr;
    for (const InputSpec& input : capability_.inputs) {
      if (!free_plain_number(input)) continue;
      const std::vector<std::string> words = ask_words_of_text(input.meaning);
      if (std::find(words.begin(), words.end(), "node") == words.end()) continue;
      if (taker != nullptr) return;
      taker = &input;
    }
    const bool network = std::any_of(capability_.inputs.begin(), capability_.inputs.end(),
                                     [&](const InputSpec& input) { return input.type == "edges" && placed(input.symbol); });
    if (taker == nullptr || !network) return;
    // "stores at nodes 8, 12 and 5 ... the store at node 12": a node of a list of nodes given names one of
    // those, not the node the single input takes.
    for (std::size_t p = 1; p < tokens_.size(); ++p)
      if (!used_[p] && tokens_[p - 1].lower == "node" && whole_node(tokens_[p]) && in_listed_nodes(tokens_[p].value)) {
        used_[p] = true;
        reading_.value_tokens.push_back(p - 1);
        reading_.value_tokens.push_back(p);
      }
    std::vector<std::size_t> at;
    for (std::size_t p = 1; p < tokens_.size(); ++p)
      if (!used_[p] && tokens_[p - 1].lower == "node" && whole_node(tokens_[p])) {
        if (!at.empty() && tokens_[at.front()].text != tokens_[p].text) return;
        at.push_back(p);
      }
    if (at.empty()) return;
    put(*taker, InputValue::real(tokens_[at.front()].value));
    for (std::size_t p : at) used_[p - 1] = used_[p] = true;
  }

  // "the Shimbel index of node 2", "node 1's distance": on a network, a node named by its number where no
  // input takes a node asks for that node's item of a result given for every node.
  void place_asked_node() {
    const bool network = std::any_of(capability_.inputs.begin(), capability_.inputs.end(),
                                     [&](const InputSpec& input) { return input.type == "edges" && placed(input.symbol); });
    if (!network) return;
    for (const InputSpec& input : capability_.inputs)
      if (!placed(input.symbol) && unicode::lower(input.meaning).find("node") != std::string::npos) return;
    std::optional<std::size_t> at;
    for (std::size_t p = 1; p < tokens_.size(); ++p) {
      const AskToken& number = tokens_[p];
      if (used_[p] || number.kind != AskTokenKind::Number || tokens_[p - 1].lower != "node" || !is_whole_int64(number.value) ||
          number.value < 0)
        continue;
      if (at) return;
      at = p;
    }
    if (!at) return;
    reading_.item = static_cast<std::size_t>(tokens_[*at].value);
    item_at_ = *at;
    used_[*at] = true;
    reading_.value_tokens.push_back(*at - 1);
  }

  // --- Single numbers ---

  struct NumberValue {
    std::size_t position;
    bool percent;
    std::optional<AskUnitReading> unit;
    std::vector<AskContextWord> context;
    std::string stated_unit;  // the unit a pure input's meaning states, as written after the number
  };

  // A unit text without its spacing and typography: "W/(m² sr µm)", "W/(m2 sr um)" and "W/(m^2·sr·um)"
  // are all "w/(m2srum)".
  static std::string unit_spelling(std::string_view text) {
    std::string out;
    const Result<std::u32string> chars = unicode::utf8_decode(text);
    if (!chars) return out;
    for (const char32_t c : *chars) {
      if (unicode::is_white_space(c) || c == U'\u00B7' || c == U'*' || c == U'\u22C5' || c == U'^') continue;
      if (c == U'\u00B2') out += "2";
      else if (c == U'\u00B3') out += "3";
      else if (c == U'\u00B5' || c == U'\u03BC') out += "u";
      else out += unicode::lower(unicode::utf8_encode(std::u32string(1, c)));
    }
    return out;
  }

  // The tokens after the number at `p` that write `input`'s stated unit, as spelt there or as the same
  // unit ("1321.08 K" for "(kelvin)"); 0 when they do not.
  std::size_t stated_unit_tokens(const InputSpec& input, std::size_t p) const {
    const std::string& stated = stated_unit_of(input);
    if (stated.empty()) return 0;
    const std::string want = unit_spelling(stated);
    std::string joined;
    for (std::size_t k = p + 1; k < tokens_.size() && k <= p + 16; ++k) {
      joined += unit_spelling(tokens_[k].text);
      if (joined == want) return k - p;
      if (!want.starts_with(joined)) break;
    }
    const std::optional<AskUnitReading> written = ask_read_unit_after(tokens_, p);
    const std::optional<Unit> own = written_unit_word(stated);
    if (written && own && written->unit.dimension == own->dimension && written->unit.offset == own->offset &&
        ask_numbers_close(written->unit.factor, own->factor))
      return written->token_count;
    return 0;
  }

  // "120°" or "120 degrees" on an input that measures an angle in decimal degrees.
  static bool degrees_on_angle(const NumberValue& value, const InputSpec& input) {
    return input.angle != InputAngle::None && value.unit && written_is_angle_unit(value.unit->unit);
  }

  // "a 10 minute isochrone": a time on a plain number that may be a travel time, counted in the unit the
  // question writes, as its network's weights are.
  static bool time_as_written(const NumberValue& value, const InputSpec& input) {
    if (!value.unit || !written_unit_word("s") || value.unit->unit.dimension != written_unit_word("s")->dimension)
      return false;
    const std::vector<std::string> words = ask_words_of_text(input.meaning);
    return std::find(words.begin(), words.end(), "time") != words.end();
  }

  std::optional<double> number_in_data_units(const NumberValue& value, const InputSpec& input) const {
    if (!value.unit || !value.stated_unit.empty() || value.percent) return std::nullopt;
    return in_data_units(tokens_[value.position].value, value.unit->unit, input);
  }

  bool number_fits(const NumberValue& value, const InputSpec& input) const {
    if (degrees_on_angle(value, input) || time_as_written(value, input) || number_in_data_units(value, input)) return true;
    const Dimension* dim = input_dimension(model_, input);
    if (!value.stated_unit.empty()) return dim == nullptr && stated_unit_of(input) == value.stated_unit;
    const bool unit_fits = dim != nullptr ? value.unit ? ask_dims_equal(value.unit->unit.dimension, *dim)
                                                       : !value.percent && is_grid_coordinate(input)
                                          : !value.unit || ask_dims_dimensionless(value.unit->unit.dimension);
    if (!unit_fits) return false;
    return input.type != "integer" || (is_whole_int64(tokens_[value.position].value) && !value.percent);
  }

  // The leftover rule: one unexplained number goes to the one required input described only in general words.
  bool takes_leftover(const NumberValue& value, const InputSpec& input) const {
    if (input_dimension(model_, input) != nullptr) return false;
    if (value.unit && !ask_dims_dimensionless(value.unit->unit.dimension) && !time_as_written(value, input))
      return false;
    if (input.type == "integer" && !is_whole_int64(tokens_[value.position].value)) return false;
    for (const std::string& word : own_.input_meanings[position(input)])
      if (!ask_is_collection_word(word) && unicode::utf8_count(word) != 1) return false;
    for (const AskOutputWords& output : own_.outputs)
      if (ask_context_score(value.context, ask_word_set_from(output.meaning), index_.vocabulary) != 0.0f)
        return false;
    return true;
  }

  // The one value with a unit left over and the one input still free of that unit's kind: "7.3 cm" when
  // only the map distance is a length yet to be given, "10 minute" when only the cutoff may be a time.
  bool alone_of_its_kind(const NumberValue& value, std::size_t r, const std::vector<const InputSpec*>& inputs) const {
    if (time_as_written(value, *inputs[r])) {
      for (std::size_t j = 0; j < inputs.size(); ++j)
        if (j != r && !placed(inputs[j]->symbol) && time_as_written(value, *inputs[j])) return false;
      return true;
    }
    // "-122.4194 as a longitude": a plain number or one in degrees, when one input alone measures an angle.
    if (inputs[r]->angle != InputAngle::None && (!value.unit || written_is_angle_unit(value.unit->unit)) &&
        !value.percent) {
      for (std::size_t j = 0; j < inputs.size(); ++j)
        if (j != r && !placed(inputs[j]->symbol) && inputs[j]->angle != InputAngle::None) return false;
      return true;
    }
    const Dimension* dim = input_dimension(model_, *inputs[r]);
    if (dim == nullptr || !value.unit || !ask_dims_equal(value.unit->unit.dimension, *dim)) return false;
    for (std::size_t j = 0; j < inputs.size(); ++j) {
      if (j == r || placed(inputs[j]->symbol)) continue;
      const Dimension* other = input_dimension(model_, *inputs[j]);
      if (other != nullptr && ask_dims_equal(*other, *dim)) return false;
    }
    return true;
  }

  // "EPSG:3857" where the capability's name writes it: the number names the capability, it is no value.
  bool in_own_name(std::size_t p) const {
    if (p < 2 || tokens_[p - 2].kind != AskTokenKind::Word || !is_sign(tokens_[p - 1], ":")) return false;
    const std::vector<AskToken> name = ask_tokenize(capability_.name);
    for (std::size_t k = 2; k < name.size(); ++k)
      if (name[k].kind == AskTokenKind::Number && name[k].text == tokens_[p].text && name[k - 2].lower == tokens_[p - 2].lower &&
          is_sign(name[k - 1], ":"))
        return true;
    return false;
  }

  // "the fitted population of rank 1": a number that a result's name writes after the same word names the
  // result, it is no value. `meanings` holds the results' meanings as tokens, read on the first call that
  // needs them.
  bool in_result_name(std::size_t p, std::vector<std::vector<AskToken>>& meanings) const {
    if (p < 1 || tokens_[p - 1].kind != AskTokenKind::Word) return false;
    if (meanings.empty())
      for (const OutputSpec& output : capability_.outputs) meanings.push_back(ask_tokenize(output.meaning));
    for (const std::vector<AskToken>& meaning : meanings)
      for (std::size_t k = 1; k < meaning.size(); ++k)
        if (meaning[k].kind == AskTokenKind::Number && meaning[k].text == tokens_[p].text &&
            meaning[k - 1].lower == tokens_[p - 1].lower)
          return true;
    return false;
  }

  static bool linking_word(const AskToken& token) {
    static constexpr std::array<std::string_view, 9> k_linking = {"of", "for", "at", "with", "from",
                                                                  "on", "when", "where", "if"};
    // "GSD in cm: 2.4 um pixels": a colon ends the heading that names what is asked.
    if (token.kind == AskTokenKind::Sign && token.text == ":") return true;
    return token.kind == AskTokenKind::Word && std::find(k_linking.begin(), k_linking.end(), token.lower) != k_linking.end();
  }

  // "from node 0 ... (node 0 included)": the same number after the same word again names the same value;
  // its words then say nothing of the values near it. Each such number is marked and taken as a value's
  // token, and it and its word become a comma in `seen`, the tokens the values' words are read from.
  std::vector<bool> repeated_numbers(std::vector<AskToken>& seen) {
    const std::size_t n = tokens_.size();
    std::vector<bool> repeats(n, false);
    for (std::size_t p = 1; p < n; ++p) {
      if (tokens_[p].kind != AskTokenKind::Number || used_[p] || tokens_[p - 1].kind != AskTokenKind::Word ||
          ask_is_stop_word(tokens_[p - 1].lower))
        continue;
      for (std::size_t q = 1; q < p && !repeats[p]; ++q)
        repeats[p] = !used_[q] && !repeats[q] && tokens_[q].kind == AskTokenKind::Number &&
                     tokens_[q].text == tokens_[p].text && tokens_[q - 1].lower == tokens_[p - 1].lower;
      if (!repeats[p]) continue;
      reading_.value_tokens.push_back(p);
      for (std::size_t k = p - 1; k <= p; ++k) {
        seen[k].kind = AskTokenKind::Sign;
        seen[k].text = seen[k].lower = ",";
      }
    }
    return repeats;
  }

  // Words before a value that are all of the capability's own name name what is asked ("geodesic
  // destination 250 km due north"); a compass word is a direction and a unit word a value's unit: none
  // names the result the value would be. Words before a placed value that say a result better than its
  // input are a doubt.
  void check_words_before_values(const std::vector<NumberValue>& values, const AskAssignment& assignment,
                                 const std::vector<const InputSpec*>& inputs,
                                 const std::vector<const AskWordSet*>& input_words) {
    AskWordSet name_words;
    for (const AskWordPiece& piece : own_.name_pieces) ask_word_set_insert(name_words, piece.word);
    for (const auto& [v, j] : assignment.pairs) {
      // Only the words before it: those after it may name the next value ("from node 1 with cutoff 5").
      // A word that links phrases ("Z coordinate of latitude 45.5", "radius at 30 degrees", "azimuth
      // when going 500 km") ends the value's phrase: the words before it name something else, often what is asked.
      const std::size_t at = values[v].position;
      std::size_t phrase = at;
      while (phrase > 0 && !linking_word(tokens_[phrase - 1])) --phrase;
      const std::vector<AskToken> own_phrase(tokens_.begin() + static_cast<std::ptrdiff_t>(phrase), tokens_.end());
      std::vector<AskContextWord> context = ask_context_words(own_phrase, at - phrase, own_phrase.size() - (at - phrase) - 1);
      std::erase_if(context, [&](const AskContextWord& w) {
        return written_compass_point(w.word) || written_unit_word(w.word);
      });
      if (std::all_of(context.begin(), context.end(), [&](const AskContextWord& w) { return name_words.contains(w.word); }))
        context.clear();
      const float own = ask_context_score(context, *input_words[j], index_.vocabulary);
      for (const AskWordSet& words : own_.results)
        if (ask_context_score(context, words, index_.vocabulary) > own) {
          doubt("the words before " + tokens_[values[v].position].text + " describe a result, not " +
                inputs[j]->symbol);
          break;
        }
    }
  }

  // What a number placed on `input` gives it: in degrees on an angle, as written on a time, with its unit
  // (metres when none is written) on a quantity, a percentage as a fraction unless the input takes
  // percent, whole on an integer.
  InputValue number_input_value(const NumberValue& value, const InputSpec& input) const {
    const AskToken& token = tokens_[value.position];
    if (degrees_on_angle(value, input)) return InputValue::real(written_in_degrees(token.value, value.unit->unit));
    if (time_as_written(value, input)) return InputValue::real(token.value);
    if (const std::optional<double> in_data = number_in_data_units(value, input)) return InputValue::real(*in_data);
    if (input_dimension(model_, input) != nullptr)
      return InputValue::text(value.unit ? ask_quantity_text(token, *value.unit) : token.text + " m");
    if (value.percent && unicode::lower(input.meaning).find("percent") == std::string::npos)
      return InputValue::real(token.value / 100.0);
    if (input.type == "integer") return InputValue::integer(static_cast<std::int64_t>(token.value));
    return InputValue::real(token.value);
  }

  void place_numbers() {
    const std::size_t n = tokens_.size();
    std::vector<AskToken> seen = tokens_;
    const std::vector<bool> repeats = repeated_numbers(seen);
    std::vector<std::vector<AskToken>> result_meanings;
    std::vector<NumberValue> values;
    for (std::size_t p = 0; p < n; ++p) {
      if (tokens_[p].kind != AskTokenKind::Number || used_[p] || (p > 0 && is_sign(tokens_[p - 1], "^"))) continue;
      if (in_own_name(p) || in_result_name(p, result_meanings) || repeats[p]) continue;
      // "Band 11 of Landsat 8": a number in a thing's proper name is no value, whatever words stand near.
      if (in_proper_name(p)) {
        reading_.value_tokens.push_back(p);
        continue;
      }
      NumberValue value{p, p + 1 < n && tokens_[p + 1].text == "%", unit_after(p), {}, {}};
      // A unit that a pure input's meaning states is that input's own, and no quantity of another kind.
      for (const InputSpec& input : capability_.inputs)
        if (is_number_type(input.type) && !placed(input.symbol) && input_dimension(model_, input) == nullptr)
          if (const std::size_t count = stated_unit_tokens(input, p); count > 0) {
            value.unit = AskUnitReading{stated_unit_of(input), count, Unit{}};
            value.stated_unit = stated_unit_of(input);
            break;
          }
      const std::size_t span = value.percent ? 1 : value.unit ? value.unit->token_count : 0;
      value.context = ask_context_words(seen, p, span);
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

    // "225 degrees for 800 km": a value whose unit no other value left shares goes on the one free input
    // its unit fits, when no words place it elsewhere.
    for (std::size_t u : std::vector<std::size_t>(assignment.unplaced_values)) {
      if (!values[u].unit || ask_dims_dimensionless(values[u].unit->unit.dimension)) continue;
      if (std::any_of(rows[u].begin(), rows[u].end(), [](float score) { return score != 0.0f; })) continue;
      const auto same_unit = std::count_if(assignment.unplaced_values.begin(), assignment.unplaced_values.end(),
                                           [&](std::size_t other) {
                                             return values[other].unit &&
                                                    values[other].unit->unit.dimension == values[u].unit->unit.dimension;
                                           });
      std::vector<std::size_t> fits;
      for (std::size_t j : assignment.unplaced_inputs)
        if (number_fits(values[u], *inputs[j])) fits.push_back(j);
      if (same_unit != 1 || fits.size() != 1) continue;
      assignment.pairs.emplace_back(u, fits[0]);
      std::erase(assignment.unplaced_values, u);
      std::erase(assignment.unplaced_inputs, fits[0]);
    }

    // "a band of 10 km (... within 10 km)": a quantity written again, the same number in the same unit as
    // one placed, says that value again.
    const auto unit_of = [&](const NumberValue& value) { return value.unit ? value.unit->unit_text : std::string(); };
    std::erase_if(assignment.unplaced_values, [&](std::size_t u) {
      if (!values[u].unit) return false;
      const std::size_t at = values[u].position;
      const auto again = [&](std::size_t q) {
        if (q == at || tokens_[q].kind != AskTokenKind::Number || tokens_[q].text != tokens_[at].text) return false;
        const std::optional<AskUnitReading> unit = ask_read_unit_after(tokens_, q);
        return unit && unit->unit_text == unit_of(values[u]);
      };
      bool said = false;
      for (const auto& [v, j] : assignment.pairs) said = said || again(values[v].position);
      for (std::size_t q = 0; q < n && !said; ++q) said = used_[q] && again(q);
      if (!said) return false;
      for (std::size_t k = at; k <= at + values[u].unit->token_count; ++k) reading_.value_tokens.push_back(k);
      return true;
    });
    check_words_before_values(values, assignment, inputs, input_words);
    for (const auto& [v, j] : assignment.pairs) {
      const NumberValue& value = values[v];

      // The stated unit's tokens ("sr", "/") are the value's, not words of what is asked; so are those of
      // a unit that the data's unit turns into a plain number.
      if (value.unit && (!value.stated_unit.empty() || number_in_data_units(value, *inputs[j])))
        for (std::size_t k = 1; k <= value.unit->token_count; ++k) reading_.value_tokens.push_back(value.position + k);
      ask_input_map_insert(placed_, inputs[j]->symbol, number_input_value(value, *inputs[j]));
    }
    // A number left over that only describes the data or names a thing is no value given, when no words
    // tie it to a free input: its words are the value's, not words of what is asked.
    std::erase_if(assignment.unplaced_values, [&](std::size_t u) {
      if (std::any_of(rows[u].begin(), rows[u].end(), [](float score) { return score != 0.0f; })) return false;
      const std::size_t span = values[u].percent ? 1 : values[u].unit ? values[u].unit->token_count : 0;
      const std::optional<std::pair<std::size_t, std::size_t>> said = describes_data(values[u].position, span);
      if (!said) return false;
      for (std::size_t k = said->first; k < said->second; ++k) reading_.value_tokens.push_back(k);
      return true;
    });
    reading_.unread += assignment.unplaced_values.size();
    // "a band of 1.5 km" with no unit stated for the coordinates: say why the length went nowhere.
    for (std::size_t v : assignment.unplaced_values) {
      if (!values[v].unit || ask_dims_dimensionless(values[v].unit->unit.dimension)) continue;
      for (std::size_t j : assignment.unplaced_inputs)
        if (data_measure(*inputs[j]) != 0) {
          doubt(inputs[j]->symbol + " is measured in the units of the question's coordinates or network, which " +
                values[v].unit->unit_text + " does not agree with or which it does not state");
          break;
        }
    }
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

  // Whether the number at `at` (its unit `span` tokens after it) describes the data or names a thing rather
  // than gives a value: a size "3 by 4 grid", "4 × 4", "100 m by 80 m plot" before the thing it sizes; a
  // 0 or 1 that codes a placed list of only zeros and ones ("those with a scheme are 1 and the rest 0").
  // A whole number with no unit written just after a capitalised word that names no whole-number input of
  // this capability: part of a proper name ("Band 11", "Landsat 8", "Lambert 2008").
  bool in_proper_name(std::size_t at) const {
    const std::size_t n = tokens_.size();
    const AskToken& number = tokens_[at];
    if (at == 0 || !number.blank_before || std::floor(number.value) != number.value || ask_read_unit_after(tokens_, at))
      return false;
    // On a network, "Station 2" and "Node 5" number its nodes.
    if (takes_network()) return false;
    if (at + 1 < n && (tokens_[at + 1].text == "%" || tokens_[at + 1].text == "=")) return false;
    const AskToken& word = tokens_[at - 1];
    const Result<std::u32string> chars = unicode::utf8_decode(word.text);
    // A sentence's first word is capitalised whatever it is: a name there goes on with "of" ("Band 11 of").
    const bool opens = at == 1 || (tokens_[at - 2].kind == AskTokenKind::Sign &&
                                   (tokens_[at - 2].text == "." || tokens_[at - 2].text == "?" || tokens_[at - 2].text == "!"));
    if (opens && !(at + 1 < n && tokens_[at + 1].lower == "of")) return false;
    if (word.kind != AskTokenKind::Word || !chars || chars->size() < 3 || !unicode::is_upper((*chars)[0]) ||
        std::none_of(chars->begin() + 1, chars->end(), [](char32_t c) { return unicode::is_lower(c); }) ||
        written_hemisphere(word.lower) || written_unit_word(word.text))
      return false;
    // "zone 33" where an input counts zones: the number is that input's.
    const std::string w = ask_normalize_word(word.lower);
    for (const InputSpec& input : capability_.inputs)
      if ((input.type == "integer" && own_.inputs[position(input)].contains(w)) || unicode::lower(input.symbol) == word.lower)
        return false;
    return true;
  }

  // The tokens [first, end) that describe it, the whole size for a size.
  std::optional<std::pair<std::size_t, std::size_t>> describes_data(std::size_t at, std::size_t span) const {
    const std::size_t n = tokens_.size();
    const auto joiner = [&](std::size_t q) {
      return q < n && (tokens_[q].lower == "by" || tokens_[q].lower == "x" || is_sign(tokens_[q], "*"));
    };
    const auto unit_span = [&](std::size_t q) -> std::size_t {
      const std::optional<AskUnitReading> unit = ask_read_unit_after(tokens_, q);
      return unit ? unit->token_count : 0;
    };
    const auto thing_after = [&](std::size_t q) {
      return q < n && tokens_[q].kind == AskTokenKind::Word && !written_unit_word(tokens_[q].text) &&
             tokens_[q].lower != "and" && tokens_[q].lower != "of";
    };
    // The first of a size: "A [unit] by B [unit] thing".
    // A size is the data's shape only where it agrees with what was read: a list of A × B items, a matrix
    // of A rows of B or of A × B rows (a grid of areas and their weights), or an area of A × B. Else it may
    // be a value that goes against them, and stays unread.
    const auto agrees = [&](double a, double b) {
      for (const auto& [symbol, value] : placed_) {
        if (value.is_float() && ask_numbers_close(value.as_float(), a * b)) return true;
        if (value.is_int() && static_cast<double>(value.as_int()) == a * b) return true;
        if (!value.is_json() || !value.as_json().is_array()) continue;
        const Json& list = value.as_json();
        const double rows = static_cast<double>(list.size());
        if (rows == a * b) return true;
        if (rows > 0 && list.items()[0].is_array()) {
          const double columns = static_cast<double>(list.items()[0].size());
          if ((rows == a && columns == b) || (rows == b && columns == a)) return true;
        }
      }
      return false;
    };
    // "a plot of 100 m by 80 m": the thing named before the size, joined by "of".
    const auto thing_before = [&](std::size_t q) {
      return q >= 2 && tokens_[q - 1].lower == "of" && tokens_[q - 2].kind == AskTokenKind::Word &&
             !written_unit_word(tokens_[q - 2].text) && !ask_is_stop_word(tokens_[q - 2].lower);
    };
    const std::size_t by = at + span + 1;
    if (joiner(by) && by + 1 < n && tokens_[by + 1].kind == AskTokenKind::Number &&
        (thing_after(by + 2 + unit_span(by + 1)) || thing_before(at)) && agrees(tokens_[at].value, tokens_[by + 1].value))
      return std::pair(at, by + 2 + unit_span(by + 1));
    // The second of a size: "A [unit] by B [unit] thing", A a number before the joiner.
    if (at >= 2 && joiner(at - 1)) {
      for (std::size_t back = 0; back <= 2 && at >= 2 + back; ++back)
        if (tokens_[at - 2 - back].kind == AskTokenKind::Number && unit_span(at - 2 - back) == back &&
            (thing_after(at + span + 1) || thing_before(at - 2 - back)) &&
            agrees(tokens_[at - 2 - back].value, tokens_[at].value))
          return std::pair(at - 2 - back, at + span + 1);
    }
    const AskToken& number = tokens_[at];
    if (span == 0 && (number.value == 0 || number.value == 1))
      for (const auto& [symbol, value] : placed_) {
        if (!value.is_json() || !value.as_json().is_array() || value.as_json().size() < 2) continue;
        bool binary = true, has = false;
        for (const Json& item : value.as_json().items()) {
          binary = binary && item.is_number() && (item.as_double() == 0 || item.as_double() == 1);
          has = has || (item.is_number() && item.as_double() == number.value);
        }
        if (binary && has) return std::pair(at, at + 1);
      }
    return std::nullopt;
  }

  // "at x = 12 km": the name written before "=" and a number placed is that value's, and no word of what
  // is asked, whichever input it named.
  void name_placed_numbers() {
    for (std::size_t p = 2; p < tokens_.size(); ++p)
      // Another capability's symbol ("count = 33" where no input is a count) left its number unread.
      if (used_[p] && tokens_[p].kind == AskTokenKind::Number && is_sign(tokens_[p - 1], "=") &&
          tokens_[p - 2].kind == AskTokenKind::Word &&
          !(written_symbol(tokens_[p - 2]) == nullptr && index_.symbols.contains(tokens_[p - 2].lower))) {
        reading_.value_tokens.push_back(p - 2);
        reading_.value_tokens.push_back(p - 1);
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
      // "WGS-84": a name written with a hyphen before its number is the choice written without one.
      const auto same = [](const std::string& choice_word, const std::string& word) {
        if (choice_word == word) return true;
        const std::size_t hyphen = word.rfind('-');
        return hyphen != std::string::npos && hyphen + 1 < word.size() && std::isdigit(static_cast<unsigned char>(word[hyphen + 1])) &&
               word.substr(0, hyphen) + word.substr(hyphen + 1) == choice_word;
      };
      for (std::size_t s = 0; s + choice.size() <= words.size(); ++s)
        if (std::equal(choice.begin(), choice.end(), words.begin() + static_cast<std::ptrdiff_t>(s), same)) {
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

  // "easting of Denver": a word a result is named by, written before "of" or "for", asks that result and
  // says nothing of an input ("false easting") with the same word.
  bool names_asked_result(const std::string& word) const {
    const bool of_result = std::any_of(own_.results.begin(), own_.results.end(),
                                       [&](const AskWordSet& result) { return result.contains(word); });
    if (!of_result) return false;
    // "what's Denver's (...) easting?": the asked word itself.
    if (std::find(words_.asked.begin(), words_.asked.end(), word) != words_.asked.end()) return true;
    for (std::size_t t = 0; t + 1 < tokens_.size(); ++t) {
      // "the x (easting) of New York": a word in brackets glosses the result named before them.
      const std::size_t after = tokens_[t + 1].lower == ")" && t > 0 && tokens_[t - 1].lower == "(" ? t + 2 : t + 1;
      if (!used_[t] && after < tokens_.size() && tokens_[t].kind == AskTokenKind::Word &&
          ask_normalize_word(tokens_[t].lower) == word && (tokens_[after].lower == "of" || tokens_[after].lower == "for") &&
          (t == 0 || tokens_[t - 1].lower != "false"))
        return true;
    }
    return false;
  }

  void collect() {
    default_datum();
    const float distinctive = ask_distinctive_weight(index_);
    // A word read as the name of a value ("false" of "false easting 500 km") says nothing of another input.
    std::set<std::string> unread_words;
    for (std::size_t t = 0; t < tokens_.size(); ++t)
      if (!used_[t] && tokens_[t].kind == AskTokenKind::Word)
        for (const std::string& piece : ask_words_of_text(tokens_[t].lower)) unread_words.insert(ask_normalize_word(piece));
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
        if (ask_is_collection_word(word) || !words_.set.contains(word) || !unread_words.contains(word) ||
            names_asked_result(word))
          continue;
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
  std::size_t item_at_ = 0;  // the token of the asked node's number, when one is read
  std::vector<std::string> node_words_;  // the words the question calls the network's nodes by
  std::optional<Unit> network_unit_;     // the unit the edges' weights were written in ("min", "km")
  std::optional<Unit> coordinate_unit_;  // the unit the question states its points' coordinates in
  bool coordinate_unit_conflict_ = false;
  AskPlacedInputs placed_;
  std::vector<std::pair<std::size_t, Json>> lists_;
};

}  // namespace

float ask_distinctive_weight(const AskIndex& index) {
  return std::log(static_cast<float>(index.entries.size()) / 15.0f + 1.0f);
}

namespace {

using AskedWords = std::optional<std::vector<std::string>>;

// "convert X to Y", "convert X into Y" and "X back to Y" ask for Y: the words after its last "to" or "into".
AskedWords asked_after_to(const std::vector<AskToken>& tokens, const std::vector<std::string>& asked) {
  bool back_to = false;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
    back_to = back_to || (tokens[i].lower == "back" && tokens[i + 1].lower == "to");
  // "turn 122°25'9.7\" W into decimal degrees" converts as "convert" does; "turn" alone does not.
  const bool into = std::any_of(tokens.begin(), tokens.end(), [](const AskToken& t) { return t.lower == "into"; });
  const bool converting = !asked.empty() && (asked.front() == "convert" || asked.front() == "conversion" ||
                                             (asked.front() == "turn" && into));
  if (!back_to && !converting) return std::nullopt;
  std::size_t to = tokens.size();
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind == AskTokenKind::Word && (tokens[i].lower == "to" || (converting && tokens[i].lower == "into")))
      to = i;
  std::vector<std::string> after;
  for (std::size_t i = to + 1; i < tokens.size(); ++i) {
    // "... (-30, 130) and back to the start. Give the score.": a sentence after it asks; the "back to"
    // closed a path, and asked for nothing.
    if (!converting && tokens[i].kind == AskTokenKind::Sign && (tokens[i].text == "." || tokens[i].text == "?" || tokens[i].text == "!")) {
      if (std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1, tokens.end(),
                      [](const AskToken& t) { return t.kind == AskTokenKind::Word; }))
        return std::nullopt;
      break;
    }
    if (tokens[i].kind == AskTokenKind::Word && !ask_is_stop_word(tokens[i].lower))
      after.push_back(ask_normalize_word(tokens[i].lower));
  }
  if (after.empty()) return std::nullopt;
  return after;
}

// "40°26'46\" N in decimal degrees?": values alone, then "in" and what they are wanted as, ask for it
// as "convert X to Y" does; so do they after the asking words alone ("what is 33°52'12\" S in ...").
AskedWords asked_as_values_in(const std::vector<AskToken>& tokens) {
  std::size_t first = 0;
  while (first < tokens.size() && tokens[first].kind == AskTokenKind::Word &&
         (ask_is_question_word(tokens[first].lower) || ask_is_stop_word(tokens[first].lower)))
    ++first;
  // An angle's words ("33 deg 52 min 10 sec S", "40 degrees north") are values as its signs are.
  std::vector<std::size_t> first_token;
  const WrittenWords written = written_words_of(tokens, first_token);
  std::vector<std::size_t> word_of(tokens.size(), written.size());
  for (std::size_t w = 0; w < written.size(); ++w) word_of[first_token[w]] = w;
  std::size_t in = first;
  while (in < tokens.size()) {
    if (tokens[in].kind == AskTokenKind::Number && word_of[in] < written.size())
      if (const std::optional<WrittenAngle> angle = written_angle_at(written, word_of[in]); angle && angle->marked) {
        in = std::max(in + 1, first_token[word_of[in] + angle->used]);
        continue;
      }
    if (tokens[in].kind == AskTokenKind::Word &&
        !(tokens[in].lower.size() == 1 && std::string_view("nsew").find(tokens[in].lower) != std::string_view::npos))
      break;
    ++in;
  }
  std::vector<std::string> after;
  bool words_only = in > first && in < tokens.size() && tokens[in].lower == "in";
  for (std::size_t i = in + 1; words_only && i < tokens.size(); ++i)
    if (tokens[i].kind != AskTokenKind::Word) words_only = i + 1 == tokens.size() && (tokens[i].text == "?" || tokens[i].text == ".");
    else if (!ask_is_stop_word(tokens[i].lower)) after.push_back(ask_normalize_word(tokens[i].lower));
  if (!words_only || after.size() < 2 || after.size() > 3) return std::nullopt;
  return after;
}

// "ECEF X=... to lat lon h, latitude?": a question that ends in a clause of one to three words, none a
// question word, after a comma, colon or dash, or in a sentence of its own, asks for what it names.
AskedWords asked_in_closing_clause(const std::vector<AskToken>& tokens) {
  std::size_t end = tokens.size();
  while (end > 0 && tokens[end - 1].kind == AskTokenKind::Sign && (tokens[end - 1].text == "?" || tokens[end - 1].text == "."))
    --end;
  // "..., ground distance in metres?": the unit it is wanted in is no part of what is asked.
  if (end >= 2 && tokens[end - 2].lower == "in" && written_unit_word(tokens[end - 1].text)) end -= 2;
  else if (end >= 3 && tokens[end - 3].lower == "in" && (tokens[end - 2].lower == "square" || tokens[end - 2].lower == "cubic") &&
           written_unit_word(tokens[end - 1].text))
    end -= 3;
  std::size_t start = end;
  while (start > 0 && tokens[start - 1].kind == AskTokenKind::Word) --start;
  // "... on an azimuth of 45 degrees? longitude please": a last sentence of one to three words asks for
  // what it names as such a clause does.
  const std::string& before = start > 0 ? tokens[start - 1].text : std::string();
  const bool sentence = start > 0 && ask_ends_sentence(tokens[start - 1]);
  const bool closing = start > 0 && start < end && end - start <= 3 && (sentence || end < tokens.size()) &&
                       (sentence || tokens.back().text == "?") &&
                       (sentence || before == "," || before == ":" || before == "-");
  std::vector<std::string> clause;
  bool question_word = false;
  for (std::size_t i = start; closing && i < end; ++i) {
    question_word = question_word || ask_is_question_word(tokens[i].lower);
    if (!ask_is_stop_word(tokens[i].lower)) clause.push_back(ask_normalize_word(tokens[i].lower));
  }
  // "..., WGS84?": a clause of codes, letters and digits in one word, names the datum or frame given.
  const auto code = [](const std::string& w) {
    const auto letters = std::count_if(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return letters >= 3 && w.find_first_of("0123456789") != std::string::npos;
  };
  // "..., near the pole?": a clause that says where a thing given lies asks nothing either.
  const bool where = closing && ask_is_nearness_word(tokens[start].lower);
  if (!closing || question_word || where || clause.empty() || std::all_of(clause.begin(), clause.end(), code))
    return std::nullopt;
  return clause;
}

// "north polar stereographic, ...: y of Nuuk at 64.18 N 51.72 W": with no asking word, the one to three
// words after the last colon, before "of" or "for", name what is asked.
AskedWords asked_after_colon(const std::vector<AskToken>& tokens) {
  const bool asking_word = std::any_of(tokens.begin(), tokens.end(), [](const AskToken& t) {
    return t.kind == AskTokenKind::Word && ask_is_question_word(t.lower);
  });
  if (asking_word || tokens.empty()) return std::nullopt;
  std::size_t colon = tokens.size();
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].text == ":") colon = i;
  // "...: mean distance to the nearest facility": a connective after the noun starts what it is of.
  const auto connective = [](const AskToken& t) {
    return std::find(k_ask_connectives.begin(), k_ask_connectives.end(), t.lower) != k_ask_connectives.end();
  };
  std::vector<std::string> clause;
  std::size_t i = colon + 1;
  for (; i < tokens.size() && tokens[i].kind == AskTokenKind::Word && !(i > colon + 1 && connective(tokens[i])); ++i)
    if (!ask_is_stop_word(tokens[i].lower)) clause.push_back(ask_normalize_word(tokens[i].lower));
  // "edges 0-1 4, 1-2 2: total shimbel index (network dispersion)?": so do the words that close the
  // question, before a gloss in brackets.
  const bool closes = colon < tokens.size() &&
                      (i >= tokens.size() || (tokens[i].kind == AskTokenKind::Word && connective(tokens[i])) ||
                       tokens[i].text == "?" ||
                       (tokens[i].text == "(" && tokens.back().text == "?" &&
                        std::none_of(tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.end(),
                                     [](const AskToken& t) { return t.kind == AskTokenKind::Number; })));
  if (!closes || clause.empty() || clause.size() > 3) return std::nullopt;
  return clause;
}

}  // namespace

AskQuestionWords ask_question_words_read(const std::vector<AskToken>& tokens) {
  AskQuestionWords out;
  out.words = ask_question_words(tokens);
  out.normalised.reserve(out.words.size());
  for (const std::string& w : out.words) out.normalised.push_back(ask_normalize_word(w));
  out.set.insert(out.normalised.begin(), out.normalised.end());
  out.asked = ask_asked_targets(tokens);
  out.asks = !ask_asked_words(tokens).empty();
  // The first of these forms that the question takes names what it asks.
  AskedWords named = asked_after_to(tokens, out.asked);
  if (!named) named = asked_as_values_in(tokens);
  if (!named) named = asked_in_closing_clause(tokens);
  if (!named) named = asked_after_colon(tokens);
  if (named) {
    out.asked = std::move(*named);
    out.asked_named = true;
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
