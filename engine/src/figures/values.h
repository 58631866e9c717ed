// The answer's outputs as figures see them (named values with unit and label), references into them, and
// the texts made from them: value lines, labels with units, labels shaped for a sentence, titles.
//
// --- Values ---
// --- Reading numbers ---
// --- Texts of values ---
// --- Labels ---
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "solve/answer.h"

namespace telvar {

struct Model;

// --- Values ---

struct FigValue {
  std::string name;
  Json value;
  std::string unit;   // "1" and "" both mean no unit
  std::string label;  // the output's meaning; empty when undeclared
  bool identifier = false;  // its numbers name things (nodes, facilities), they measure nothing
  bool edges = false;       // declared a list of [from, to] pairs: the edges of a network
};

// A whole value, or (with an index) one entry of an array value.
struct FigValueRef {
  std::string name;
  std::optional<std::size_t> index;
};

std::vector<FigValue> fig_answer_values(const Model& model, std::string_view key, const Answer& answer);

struct Capability;
// An input's or output's meaning as a reader reads it ("255 · max(0, s)", "L(d) = √(K/π)"), the page's
// own input and output names kept as written.
std::string fig_meaning_read(const Capability& cap, std::string_view meaning);

// An output's meaning that names things rather than an amount: its head (the words before " of ", " with ",
// a bracket...) ends in a thing that is named by number, "nearest facility of each node", "chosen
// facility nodes", "UTM zone number"; not "number of nodes", "accessibility of each node".
bool fig_meaning_names_identifiers(std::string_view meaning);
// An input's meaning that names nodes of a network: as above, or a head ending in a source or a target
// ("source", "target vertex"); not "number of facilities" or "coverage distance".
bool fig_meaning_names_nodes(std::string_view meaning);

// --- Reading numbers ---

// Every element a finite number, or nothing.
std::optional<std::vector<double>> fig_values_as_numbers(std::span<const Json> items);
std::optional<double> fig_value_number(std::span<const FigValue> values, const FigValueRef& ref);
// A number with an optional unit after it ("3.5 km", "-2e3m/s"); nothing for an expression.
std::optional<std::pair<double, std::string>> fig_parse_number_unit(std::string_view text);
// A number as (x, 0) or a {"re", "im"} object, both parts finite.
std::optional<std::pair<double, double>> fig_complex_parts(const Json& value);

// --- Texts of values ---

std::string fig_complex_text(double re, double im);
// "yes", "no", or a string of 1 to 48 characters.
std::optional<std::string> fig_value_short_text(const Json& value);
std::optional<std::string> fig_named_value_short_text(std::span<const FigValue> values,
                                                      const std::optional<std::string>& name);
// A number for a caption, key, legend or label: the page's one rule for numbers (explain_number_text), so a
// figure's copy of an answer's value at 6 digits reads as the answer does.
std::string fig_measure_text(double x, unsigned digits);
// An answer's own value as the answer panel and the explanation write it, wherever a figure repeats it.
std::string fig_answer_number_text(double x);
// The fewest significant digits, from `fewest` (at most `most`), at which different values do not read
// alike in fig_measure_text: 100.000005 and 100.000014 are not both "100.00001".
unsigned fig_digits_telling_apart(std::span<const double> values, unsigned fewest, unsigned most);
// The significant digits, 6 or more (up to 15), that keep different values from reading alike in
// fig_measure_text: 89.998993 and 89.998997 are not both "89.999". Values below 1e-12, which figures write
// as 0, are left out.
unsigned fig_apart_digits(std::span<const double> values);
// The key of a field shaded by value: "faint low to strong high", or "every cell v" for a field of one value
// (no faint and strong end), numbers as fig_answer_number_text, each followed by the unit when one is given.
std::string fig_shade_range_text(double low, double high, std::string_view unit = {});
// "name = value unit" for a number, complex number, short list or short text; a number as the answer
// writes it (fig_measure_text with 6 digits). The name is the one a person reads (fig_reader_name): the
// head of a program identifier's meaning, or with `whole_meaning` its whole meaning, bracket included
// ("Slope (degrees)"), to tell it from another of the same head.
// A list keeps the whole items that `room` (pixels of the note's font; the row above a plot when none)
// holds.
std::optional<std::string> fig_value_line(const FigValue& value, bool whole_meaning = false,
                                          std::optional<double> room = std::nullopt);
// "label: number" (or "no answer") for each position of the range.
std::vector<std::string> fig_value_pair_texts(std::span<const std::string> labels,
                                              std::span<const std::optional<double>> numbers, std::size_t begin,
                                              std::size_t end);

// --- Labels ---

// The value's meaning (else its name), its entry and its unit, whole: where it is drawn, it is cut to the
// room it gets there.
std::string fig_value_label(std::span<const FigValue> values, const FigValueRef& ref);
// A meaning that says no more than its symbol: empty, or the symbol itself in any case ("x" for x).
bool fig_meaning_is_symbol(std::string_view meaning, std::string_view symbol);
std::string fig_value_label_or_name(std::span<const FigValue> values, std::string_view name);
// An entry as a person writes it, its number from 1 lowered: "x₃" for the third entry of x (never the
// program's "x[3]", which reads as counted from 0 beside nodes that are).
std::string fig_entry_label(const FigValueRef& ref);
// The number's digits lowered: 12 is "₁₂".
std::string fig_subscript_number(std::size_t k);
// The name a person reads for a value: its symbol when that is a plain name ("x", "Gs[2]"), but for a
// program identifier ("R_gauss", "n_visible") its meaning's head, cut to `room` characters; the symbol when
// no meaning is declared.
std::string fig_reader_name(std::span<const FigValue> values, const FigValueRef& ref, std::size_t room);
// The first letter as a capital; a formula that opens with a one-letter symbol ("e / v") is kept as it is.
std::string fig_capitalize(std::string_view text);
std::string fig_char_lower(char32_t c, std::string_view rest);
std::string fig_label_before_paren(std::string_view text);
std::string fig_label_mid_sentence(std::string_view text);
std::string fig_computed_title(std::string_view label);

}  // namespace telvar
