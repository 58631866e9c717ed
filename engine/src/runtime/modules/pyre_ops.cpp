// The methods of a Pattern (match, search, fullmatch, findall, split; sub is in pyre_sub.cpp), the
// Match objects they make and their methods, and the walk over successive matches.
//
// --- Pattern methods ---
// --- match, search, fullmatch ---
// --- Match objects ---
// --- Successive matches ---
// --- findall and split ---

#include "pyre.h"

#include <string>
#include <utility>
#include <vector>

#include "pyre_internal.h"

namespace telvar {

// --- Pattern methods ---

namespace {

// An optional integer argument (0 when absent), read as py_as_i64 reads it.
Result<std::int64_t, PyError> optional_int(std::span<const PyValue> args, std::size_t i) {
  if (i >= args.size()) return std::int64_t{0};
  return py_as_i64(args[i]);
}

}  // namespace

// Arguments are checked before the method name: sub takes the replacement first and the text
// second, the other methods take the text first. An unknown name therefore gets the unsupported
// error only once it has passed the count and Str checks.
PyResult pyre_call(const PyPattern& pattern, std::string_view name, std::span<const PyValue> args) {
  const bool is_sub = name == "sub";
  if (args.empty() || (is_sub && args.size() < 2)) return py_type_error(std::string(name) + "()");
  const PyValue& text = args[is_sub ? 1 : 0];
  if (!text.is_str()) return py_type_error("a str is required");
  if (is_sub) return pyre_sub(pattern, args[0], text);

  const bool is_single = name == "match" || name == "search" || name == "fullmatch";
  if (!is_single && name != "findall" && name != "split") return py_unsupported("re." + std::string(name));
  // The second argument is a character position for match, search, fullmatch and findall, but the
  // split limit for split. Left out, it is 0: the start of the text, or no limit.
  auto number = optional_int(args, 1);
  if (!number) return std::move(number).error();
  if (is_single) return pyre_match(pattern, name, text, *number);
  if (name == "findall") return pyre_findall(pattern, text.str_view(), *number);
  return pyre_split(pattern, text.str_view(), *number);
}

// --- match, search, fullmatch ---

PyResult pyre_match(const PyPattern& pattern, std::string_view mode, const PyValue& subject, std::int64_t pos) {
  const std::string_view text = subject.str_view();
  // Callers count in characters, the engine in bytes: in "éa", position 1 becomes byte 2, because
  // é takes two bytes in UTF-8.
  const std::size_t start = pyre_byte_offset(text, pos);
  const bool is_search = mode == "search";
  const bool is_match = mode == "match";

  const pcre2_real_code_8* code;
  const pcre2_real_code_8* ascii_code;
  bool anchored = false;
  if (start == 0) {
    // At byte 0 the anchoring is compiled into the chosen form, so `anchored` stays false and no
    // run-time check of the start is needed.
    code = is_search ? pattern.search : is_match ? pattern.match : pattern.fullmatch;
    ascii_code = is_search ? pattern.ascii_search : is_match ? pattern.ascii_match : pattern.ascii_fullmatch;
  } else {
    // From an inner position the text before it stays visible to look-behind and \b, and \A does
    // not match there; match and fullmatch accept only a match that begins at the position.
    code = is_search || is_match ? pattern.search : pattern.end_anchored;
    ascii_code = pattern.ascii_search;
    anchored = !is_search;
  }
  // The ASCII forms are passed on only for a text flagged as ASCII; a null here sends the search
  // through `code` alone.
  if (!subject.as_str().is_ascii) ascii_code = nullptr;

  const std::size_t width = std::size_t{pattern.group_count} + 1;
  auto found = pyre_search_offsets(code, text, start, anchored, width, ascii_code);
  if (!found) return std::move(found).error();
  // Null `pairs` means no match. Under `anchored` the reported start is compared as well, since \K
  // in a pattern can move it away from the position where matching began.
  if (!found->pairs || (anchored && found->pairs[0] != start)) return py_none();
  auto* m = new PyMatch();
  // `value` takes the payload over before its spans are sized, which allocates for more than three
  // spans; `m` stays usable for filling it in.
  PyValue value = PyValue::adopt(PyKind::Match, m);
  m->spans.resize(width);
  // The engine's offsets last only until this thread's next search, so they are copied into the
  // Match here.
  pyre_fill_spans(*found, m->spans.data(), width);
  m->subject = subject;
  m->pattern = PyRef<const PyPattern>::share(&pattern);
  return value;
}

// --- Match objects ---

PyValue pyre_match_new(const PyPattern& pattern, const PyValue& subject, PyreCaptureRecord captures) {
  auto* m = new PyMatch();
  // The spans are copied out of the record, so the Match does not depend on the capture storage it
  // was made from.
  m->spans.assign(captures.begin(), captures.end());
  m->pattern = PyRef<const PyPattern>::share(&pattern);
  m->subject = subject;
  return PyValue::adopt(PyKind::Match, m);
}

namespace {

// The group number a selector names: a Str by name (first entry), an Int from 0 to the group count.
Result<std::size_t, PyError> group_number(const PyMatch& m, const PyValue& selector) {
  if (selector.is_str()) {
    const std::string_view name = selector.str_view();
    for (const auto& [group_name, group] : m.group_names()) {
      if (group_name == name) return std::size_t{group};
    }
    return py_index_error();
  }
  if (selector.is_int()) {
    const std::int64_t i = selector.as_int();
    // The sign is tested before the unsigned comparison. The spans include group 0, so a pattern
    // with two groups accepts 0, 1 and 2, while 3 falls through to the index error.
    if (i >= 0 && static_cast<std::uint64_t>(i) < m.spans.size()) return static_cast<std::size_t>(i);
  }
  return py_index_error();
}

// Tells a group that took no part, which gives `missing`, from one that matched empty text, which
// gives an empty Str.
PyValue group_value(const PyMatch& m, std::size_t group, const PyValue& missing) {
  const PyMatchSpan& span = m.spans[group];
  if (!span.matched) return missing;
  return py_str_new(m.subject.str_view().substr(span.start, span.end - span.start));
}

// start, end or span of a group, in characters; -1 for a group that did not take part.
PyResult position(const PyMatch& m, std::string_view name, std::span<const PyValue> args) {
  auto group = group_number(m, args.empty() ? py_int(0) : args[0]);
  if (!group) return std::move(group).error();
  const PyMatchSpan& span = m.spans[*group];
  const PyStr& text = m.subject.as_str();
  // Spans hold byte offsets, so both ends are converted: for "1" found in "é1", bytes 2 to 3
  // become characters 1 to 2.
  const std::int64_t start = span.matched ? pyre_char_index(text, span.start) : -1;
  const std::int64_t end = span.matched ? pyre_char_index(text, span.end) : -1;
  if (name == "start") return py_int(start);
  if (name == "end") return py_int(end);
  return py_tuple_new({py_int(start), py_int(end)});
}

PyResult groups(const PyMatch& m, std::span<const PyValue> args) {
  const PyValue missing = args.empty() ? py_none() : args[0];
  std::vector<PyValue> items;
  items.reserve(m.spans.size() - 1);
  for (std::size_t g = 1; g < m.spans.size(); ++g) items.push_back(group_value(m, g, missing));
  return py_tuple_new(std::move(items));
}

// Pairs follow ascending group number. With a repeated name the lower-numbered group decides the
// value, even if it took no part and a later one matched.
PyResult groupdict(const PyMatch& m, std::span<const PyValue> args) {
  const PyValue missing = args.empty() ? py_none() : args[0];
  std::vector<PyPair> pairs;
  pairs.reserve(m.group_names().size());
  for (const auto& [name, group] : m.group_names()) {
    // A name given twice (the engine allows it under (?J)) keeps its first group, as selectors do.
    bool seen = false;
    for (const PyPair& p : pairs) seen = seen || p.first.str_view() == name;
    if (!seen) pairs.emplace_back(py_str_new(name), group_value(m, group, missing));
  }
  return py_dict_new(std::move(pairs));
}

}  // namespace

PyResult pyre_match_group(const PyMatch& match, const PyValue& selector) {
  auto group = group_number(match, selector);
  if (!group) return std::move(group).error();
  return group_value(match, *group, py_none());
}

// For group, the argument count sets the result's shape: none gives the whole match, one gives
// that group's value, several give a tuple in argument order.
PyResult pyre_match_method(const PyMatch& match, std::string_view name, std::span<const PyValue> args) {
  if (name == "group") {
    if (args.empty()) return group_value(match, 0, py_none());
    if (args.size() == 1) return pyre_match_group(match, args[0]);
    std::vector<PyValue> items;
    items.reserve(args.size());
    for (const PyValue& selector : args) {
      PyResult item = pyre_match_group(match, selector);
      // The first bad selector ends the call, and the items gathered so far are dropped.
      if (!item) return item;
      items.push_back(std::move(*item));
    }
    return py_tuple_new(std::move(items));
  }
  if (name == "groups") return groups(match, args);
  if (name == "groupdict") return groupdict(match, args);
  if (name == "start" || name == "end" || name == "span") return position(match, name, args);
  return py_unsupported("Match." + std::string(name));
}

// --- Successive matches ---

Result<bool, PyError> pyre_next_captures(const PyPattern& pattern, std::string_view text, PyreScan& scan,
                                         PyreCaptures& out) {
  // `<=` lets a search run at the very end of the text, where a pattern such as a* can still match
  // empty.
  while (scan.next <= text.size()) {
    // The search writes straight into a record appended beforehand, so each path that reports
    // nothing has to drop it again.
    PyMatchSpan* record = out.append();
    if (!record) return py_memory_error();
    auto found = pyre_search(pattern.search, text, scan.next, false, record, out.width());
    if (!found || !*found) {
      out.drop_last();
      if (!found) return std::move(found).error();
      // Moves past the end so that another call with this scan answers false without searching.
      scan.next = text.size() + 1;
      return false;
    }
    const std::size_t start = record[0].start;
    const std::size_t end = record[0].end;
    if (end > start) {
      scan.next = end;
    } else {
      // An empty match moves the search one character on; one right at the end of the previous
      // match is not reported.
      scan.next = pyre_next_char(text, end);
      // For a* on "baac": (0,0) and (1,3) are reported, the empty match at 3 equals `last_end` and
      // is dropped, then (4,4) is reported. Before the first report `last_end` is empty and equals
      // no offset, so an empty match at 0 counts.
      if (scan.last_end == end) {
        out.drop_last();
        continue;
      }
    }
    scan.last_end = end;
    return true;
  }
  return false;
}

// Gathers the whole walk before returning, so split and sub work from a finished set of records;
// an error discards those already found.
Result<PyreCaptures, PyError> pyre_captures_all(const PyPattern& pattern, std::string_view text) {
  PyreCaptures records(std::size_t{pattern.group_count} + 1);
  PyreScan scan;
  for (;;) {
    auto more = pyre_next_captures(pattern, text, scan, records);
    if (!more) return std::move(more).error();
    if (!*more) return records;
  }
}

// --- findall and split ---

namespace {

// From an inner position: every match is kept, an empty one right after the previous match too.
Result<PyreCaptures, PyError> captures_from(const PyPattern& pattern, std::string_view text, std::size_t start) {
  PyreCaptures records(std::size_t{pattern.group_count} + 1);
  std::size_t at = start;
  for (;;) {
    PyMatchSpan* record = records.append();
    if (!record) return py_memory_error();
    auto found = pyre_search(pattern.search, text, at, false, record, records.width());
    if (!found || !*found) {
      records.drop_last();
      if (!found) return std::move(found).error();
      return records;
    }
    // An empty match still advances by a character, which guarantees the loop ends. For a* on
    // "baac" from byte 1 this keeps (1,3), (3,3) and (4,4).
    at = record[0].end > record[0].start ? record[0].end : pyre_next_char(text, record[0].end);
    if (at > text.size()) return records;
  }
}

// Needs `from` <= `to`: the length is an unsigned difference and would wrap otherwise.
PyValue slice_str(std::string_view text, std::size_t from, std::size_t to) {
  return py_str_new(text.substr(from, to - from));
}

}  // namespace

// A group that took no part becomes an empty Str here, whereas `group_value` lets its caller
// choose the substitute.
PyValue pyre_group_str(PyreCaptureRecord record, std::size_t group, std::string_view text) {
  const PyMatchSpan& span = record[group];
  return span.matched ? slice_str(text, span.start, span.end) : py_str_new({});
}

PyResult pyre_findall(const PyPattern& pattern, std::string_view text, std::int64_t pos) {
  const std::size_t start = pyre_char_to_byte(text, pos).first;
  auto records = start == 0 ? pyre_captures_all(pattern, text) : captures_from(pattern, text, start);
  if (!records) return std::move(records).error();

  const std::size_t width = records->width();
  std::vector<PyValue> items;
  items.reserve(records->size());
  for (std::size_t k = 0; k < records->size(); ++k) {
    const PyreCaptureRecord record = (*records)[k];
    // Without groups the width is 1 and `width - 1` picks the whole match; with one group it is 2
    // and picks group 1. More groups give a tuple per match.
    if (width <= 2) {
      items.push_back(pyre_group_str(record, width - 1, text));
      continue;
    }
    std::vector<PyValue> groups;
    groups.reserve(width - 1);
    for (std::size_t g = 1; g < width; ++g) groups.push_back(pyre_group_str(record, g, text));
    items.push_back(py_tuple_new(std::move(groups)));
  }
  return py_list_new(std::move(items));
}

PyResult pyre_split(const PyPattern& pattern, std::string_view text, std::int64_t maxsplit) {
  auto records = pyre_captures_all(pattern, text);
  if (!records) return std::move(records).error();

  std::size_t splits = records->size();
  // Zero or a negative limit means every match splits; testing the sign first keeps a negative
  // value from turning into a huge unsigned one.
  if (maxsplit > 0 && static_cast<std::uint64_t>(maxsplit) < splits) splits = static_cast<std::size_t>(maxsplit);
  const std::size_t width = records->width();
  std::vector<PyValue> items;
  // Each split adds the piece before it and one item per group, and the tail adds one more: 2
  // splits with 1 group make 2 * 2 + 1 = 5 items.
  items.reserve(splits * width + 1);
  std::size_t previous = 0;
  for (std::size_t k = 0; k < splits; ++k) {
    const PyreCaptureRecord record = (*records)[k];
    // Empty pieces are kept: splitting ",a" at "," gives "" and then "a".
    items.push_back(slice_str(text, previous, record[0].start));
    for (std::size_t g = 1; g < width; ++g)
      items.push_back(record[g].matched ? pyre_group_str(record, g, text) : py_none());
    previous = record[0].end;
  }
  // The tail is added even when empty, so a text without a match comes back as a list holding just
  // that text.
  items.push_back(slice_str(text, previous, text.size()));
  return py_list_new(std::move(items));
}

}  // namespace telvar
