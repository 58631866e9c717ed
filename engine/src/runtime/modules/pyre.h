// Regular expressions in Python's dialect over PCRE2 (8-bit, UTF and UCP modes): compiling through a
// per-thread cache, match, search and full match, the methods of match objects, and findall, split
// and sub over successive matches. Every search stops after the engine's budget of backtracking
// steps and reports it as re.error.
//
// Positions that callers pass in and get back count characters; the engine works in byte offsets
// of the UTF-8 text, and spans are stored as bytes. Every text searched must be well-formed UTF-8, as
// every Str is: the engine does not check it again on each search.
//
// --- Compiling ---
// --- Matching ---
// --- Match objects ---
// --- Successive matches ---
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/payloads.h"
#include "runtime/value.h"

namespace telvar {

// --- Compiling ---

// re.compile: a Pattern value. The first compile of a text in a thread rewrites it, compiles its
// four forms and caches the payload; later compiles of the same bytes share that payload. There
// are no flags: inline groups such as (?i) are written in the pattern. Errors: Other
// "re.error: bad escape (end of pattern)" for a trailing lone backslash, Other "re.error: {}" with
// the engine's message for a pattern the engine rejects (nothing is cached then).
PyResult pyre_compile(std::string_view pattern);

// Other "re.error: {message}".
PyError pyre_error(std::string_view message);

// --- Matching ---

// The methods of a Pattern by name: match, search, fullmatch (text, optional pos), findall (text,
// optional pos), split (text, optional maxsplit), sub (repl, text). Unknown names fail with
// Unsupported "re.{name}".
PyResult pyre_call(const PyPattern& pattern, std::string_view name, std::span<const PyValue> args);

// One match, search or full match of `subject` (a Str) from character index `pos`: a Match value,
// None, or Other "re.error: ..." when the engine gives up. Any mode word other than "match" and
// "search" is a full match.
PyResult pyre_match(const PyPattern& pattern, std::string_view mode, const PyValue& subject, std::int64_t pos);

// Byte offsets of the character indices `start` and `end` (the end of the text when absent); each
// is clamped to the text (a negative index counts as 0, one past the end as the end).
std::pair<std::size_t, std::size_t> pyre_char_to_byte(std::string_view text, std::int64_t start,
                                                      std::optional<std::int64_t> end = std::nullopt);

// --- Match objects ---

// One match as the engine reported it: for groups 0 to the group count, whether the group took
// part and its byte span.
using PyreCaptureRecord = std::span<const PyMatchSpan>;

// A Match value over `subject` (a Str, shared) with the pattern's group names.
PyValue pyre_match_new(const PyPattern& pattern, const PyValue& subject, PyreCaptureRecord captures);

// The methods of a Match by name: group, groups, groupdict, start, end, span. Unknown names fail
// with Unsupported "Match.{name}".
PyResult pyre_match_method(const PyMatch& match, std::string_view name, std::span<const PyValue> args);

// The group chosen by `selector` (a Str names a group, an Int numbers it): its text as a new Str,
// or None when it did not take part. Any other selector, an unknown name or a number out of range
// fails with Index. This is also what subscripting a Match gives.
PyResult pyre_match_group(const PyMatch& match, const PyValue& selector);

// --- Successive matches ---

// The capture records of several matches, stored flat (one allocation for all of them). Their storage is
// charged under the byte bound (runtime/memory.h): an empty pattern matches at every character, and
// a text of 100 MB then holds gigabytes of records.
class PyreCaptures {
 public:
  explicit PyreCaptures(std::size_t width) : width_(width) {}
  PyreCaptures(PyreCaptures&& other) noexcept
      : width_(other.width_), spans_(std::move(other.spans_)), charged_(std::exchange(other.charged_, 0)) {}
  PyreCaptures& operator=(PyreCaptures&& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(spans_, other.spans_);
    std::swap(charged_, other.charged_);
    return *this;
  }
  ~PyreCaptures() { py_mem_refund(charged_); }

  std::size_t width() const noexcept { return width_; }  // group count + 1
  std::size_t size() const noexcept { return spans_.size() / width_; }
  bool empty() const noexcept { return spans_.empty(); }
  PyreCaptureRecord operator[](std::size_t i) const noexcept { return {spans_.data() + i * width_, width_}; }
  // Room for one more record at the end; the caller fills all `width()` spans. Null (nothing added) when
  // the records would pass the byte bound.
  PyMatchSpan* append() {
    const std::size_t spans = spans_.size() + width_;
    if (spans > spans_.capacity()) {
      const std::size_t bytes = std::max(spans, 2 * spans_.capacity()) * sizeof(PyMatchSpan);
      if (!py_mem_fits(bytes - charged_)) return nullptr;
      spans_.reserve(bytes / sizeof(PyMatchSpan));
      py_mem_charge(bytes - charged_);
      charged_ = bytes;
    }
    spans_.resize(spans);
    return spans_.data() + spans - width_;
  }
  void drop_last() noexcept { spans_.resize(spans_.size() - width_); }

 private:
  std::size_t width_;
  std::vector<PyMatchSpan> spans_;
  std::size_t charged_ = 0;  // the bytes of spans_'s capacity
};

// The records of all successive matches over the whole text, or the first engine failure. After a
// match the next search starts at its end; an empty match moves the next search one character on
// and is dropped when it sits exactly at the end of the previous match.
Result<PyreCaptures, PyError> pyre_captures_all(const PyPattern& pattern, std::string_view text);

// findall from character index `pos`: the whole match, group 1, or a Tuple of groups 1.. per match;
// a group that did not take part gives the empty text.
PyResult pyre_findall(const PyPattern& pattern, std::string_view text, std::int64_t pos = 0);

// split at every match (or at the first `maxsplit` when it is positive), with the texts of the
// groups between the pieces (None for a group that did not take part).
PyResult pyre_split(const PyPattern& pattern, std::string_view text, std::int64_t maxsplit = 0);

// sub of every match of `text` (a Str): `repl` is a Str template (\1, \g<name>, \n, ...) or a
// Function called with the Match, whose result is taken through str().
PyResult pyre_sub(const PyPattern& pattern, const PyValue& repl, const PyValue& text);

// Group `group` of a record as a new Str; the empty text when it did not take part.
PyValue pyre_group_str(PyreCaptureRecord record, std::size_t group, std::string_view text);

// Group `group` of a record as a view of `text` (empty when it did not take part), or Other
// "re.error: invalid group reference {group}" when the record has no such group.
Result<std::string_view, PyError> pyre_group_text(PyreCaptureRecord record, std::size_t group, std::string_view text);

}  // namespace telvar
