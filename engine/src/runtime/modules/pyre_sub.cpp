// sub: every match replaced by a Str template expanded against it or by str() of a function's result.
//
// --- Group texts ---
// --- The replacement template ---
// --- sub ---

#include "pyre.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "runtime/builtins.h"
#include "runtime/text.h"
#include "pyre_internal.h"

namespace telvar {

// --- Group texts ---

Result<std::string_view, PyError> pyre_group_text(PyreCaptureRecord record, std::size_t group, std::string_view text) {
  if (group >= record.size()) return pyre_error("invalid group reference " + std::to_string(group));
  const PyMatchSpan& span = record[group];
  if (!span.matched) return std::string_view{};
  return text.substr(span.start, span.end - span.start);
}

// --- The replacement template ---

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A \g<...> name that reads as an unsigned decimal number ("+" allowed first) is a group number.
std::optional<std::size_t> group_number(std::string_view name) {
  if (!name.empty() && name.front() == '+') name.remove_prefix(1);
  if (name.empty() || !std::all_of(name.begin(), name.end(), is_digit)) return std::nullopt;
  std::size_t n = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (ec != std::errc{} || end != name.data() + name.size()) return std::nullopt;  // too large for a number
  return n;
}

PyError memory_error() { return py_memory_error(); }

// Appends the expansion of `tpl` for one match. The template's own characters take at most its size;
// each group asks the byte bound for its text, so a template of many references stops at the bound.
std::optional<PyError> expand(std::string_view tpl, PyreCaptureRecord record, const PyGroupNames& names,
                              std::string_view text, std::string& out) {
  if (!py_text_room(out, tpl.size())) return memory_error();
  const auto append_group = [&](std::size_t group) -> std::optional<PyError> {
    auto piece = pyre_group_text(record, group, text);
    if (!piece) return std::move(piece).error();
    if (!py_text_room(out, piece->size() + tpl.size())) return memory_error();
    out += *piece;
    return std::nullopt;
  };
  std::size_t i = 0;
  while (i < tpl.size()) {
    const std::size_t backslash = tpl.find('\\', i);
    if (backslash == std::string_view::npos) {
      out += tpl.substr(i);
      break;
    }
    out += tpl.substr(i, backslash - i);
    i = backslash;
    if (i + 1 == tpl.size()) {
      out += '\\';
      break;
    }
    const char c = tpl[i + 1];
    if (is_digit(c)) {
      std::size_t group = static_cast<std::size_t>(c - '0');
      i += 2;
      if (i < tpl.size() && is_digit(tpl[i])) group = group * 10 + static_cast<std::size_t>(tpl[i++] - '0');
      if (auto e = append_group(group)) return e;
      continue;
    }
    if (c == 'g') {
      // \g, one opening character, the name, then the first '>' at or after the backslash.
      const std::size_t close = tpl.find('>', i);
      if (close == std::string_view::npos || close < i + 3) return pyre_error("missing >");
      const std::string_view name = tpl.substr(i + 3, close - i - 3);
      std::optional<std::size_t> group = group_number(name);
      if (!group) {
        for (const auto& [group_name, number] : names) {
          if (group_name == name) {
            group = number;
            break;
          }
        }
      }
      if (!group) return pyre_error("unknown group name '" + std::string(name) + "'");
      if (auto e = append_group(*group)) return e;
      i = close + 1;
      continue;
    }
    i += 2;
    switch (c) {
      case '\\': out += '\\'; continue;
      case 'a': out += '\a'; continue;
      case 'f': out += '\f'; continue;
      case 'n': out += '\n'; continue;
      case 'r': out += '\r'; continue;
      case 't': out += '\t'; continue;
      case 'v': out += '\v'; continue;
      default: break;
    }
    if (is_ascii_letter(c)) return pyre_error(std::string("bad escape \\") + c);
    out += '\\';  // any other escaped character stands for both characters
    out += c;
  }
  return std::nullopt;
}

}  // namespace

// --- sub ---

PyResult pyre_sub(const PyPattern& pattern, const PyValue& repl, const PyValue& text) {
  const std::string_view subject = text.str_view();
  auto records = pyre_captures_all(pattern, subject);
  if (!records) return std::move(records).error();
  if (records->empty()) return text;  // a Str never changes, so the text itself is its copy
  if (!repl.is_str() && !repl.is_function()) return py_type_error("repl must be a str or a function");

  std::string out;
  out.reserve(subject.size());
  std::size_t previous = 0;
  for (std::size_t k = 0; k < records->size(); ++k) {
    const PyreCaptureRecord record = (*records)[k];
    if (!py_text_room(out, record[0].start - previous)) return memory_error();
    out += subject.substr(previous, record[0].start - previous);
    if (repl.is_str()) {
      if (auto e = expand(repl.str_view(), record, pattern.group_names, subject, out)) return *std::move(e);
    } else {
      const PyValue match = pyre_match_new(pattern, text, record);
      PyResult replacement = py_call(repl, std::span(&match, 1));
      if (!replacement) return replacement;
      if (!replacement->is_str()) {
        // As str() of it: a value's text, then checked like the rest.
        PyResult text = py_str_value(*replacement);
        if (!text) return text;
        replacement = std::move(text);
      }
      if (!py_text_room(out, replacement->as_str().len)) return memory_error();
      out += replacement->str_view();
    }
    previous = record[0].end;
  }
  if (!py_text_room(out, subject.size() - previous)) return memory_error();
  out += subject.substr(previous);
  return py_str_new(out);
}

}  // namespace telvar
