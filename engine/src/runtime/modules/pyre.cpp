// Compiling patterns: the rewriting from Python's dialect into PCRE2's, the compiled forms, the
// per-thread cache; and the one door to the engine's search with its step budget.
//
// --- Errors ---
// --- Rewriting ---
// --- Compiled forms ---
// --- Forms for ASCII texts ---
// --- The cache ---
// --- Compile ---
// --- The engine's search ---
// --- Character and byte positions ---

#include "pyre.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pyre_internal.h"
#include "base/unicode.h"

namespace telvar {

namespace {

// Backtracking steps allowed per search; a pattern that needs more fails instead of hanging.
constexpr std::uint32_t k_match_limit = 1000000;
// Memory the engine may use for its backtracking frames in one search, in KiB.
constexpr std::uint32_t k_heap_limit_kib = 128 * 1024;
// A thread keeps the engine's frame memory between searches up to this size; a search that needed
// more gets a fresh block afterwards, so one deep search does not pin its memory to the thread.
constexpr std::size_t k_kept_frame_bytes = std::size_t{1} << 20;
// The compiled search's own stack: it starts small and may grow to the bound; a search that needs
// more is run again by the interpreter.
constexpr std::size_t k_jit_stack_start = 32 * 1024;
constexpr std::size_t k_jit_stack_bound = 1024 * 1024;

constexpr std::uint32_t k_compile_options = PCRE2_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C;

}  // namespace

// --- Errors ---

PyError pyre_error(std::string_view message) {
  std::string text = "re.error: ";
  text += message;
  return py_other_error(std::move(text));
}

// --- Rewriting ---

namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "n", "n,", "n,m" or ",m": what Python reads as a counted repetition.
bool is_repetition(std::string_view body) {
  const std::size_t comma = body.find(',');
  if (comma == std::string_view::npos) return is_digits(body);
  const std::string_view low = body.substr(0, comma);
  const std::string_view high = body.substr(comma + 1);
  if (low.empty()) return is_digits(high);
  return is_digits(low) && (high.empty() || is_digits(high));
}

}  // namespace

Result<std::string, PyError> pyre_rewrite(std::string_view p) {
  std::string out;
  out.reserve(p.size() + 16);
  bool in_class = false;
  std::size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\') {
      if (i + 1 == p.size()) return pyre_error("bad escape (end of pattern)");
      const char next = p[i + 1];
      if (next == 'Z' && !in_class) {
        out += "\\z";  // Python's \Z is the very end of the text
      } else {
        out += '\\';
        out += next;
      }
      i += 2;
      continue;
    }
    if (in_class) {
      if (c == '[') {
        out += "\\[";  // a literal member, never the start of a POSIX class
      } else {
        out += c;
        if (c == ']') in_class = false;
      }
      ++i;
      continue;
    }
    switch (c) {
      case '[':
        out += '[';
        in_class = true;
        ++i;
        if (i < p.size() && p[i] == '^') out += p[i++];
        if (i < p.size() && p[i] == ']') {
          out += "\\]";  // a first ']' is a member: []a] and [^]a]
          ++i;
        }
        break;
      case '$':
        out += "(?:\\z|(?=\\n\\z))";
        ++i;
        break;
      case '{': {
        const std::size_t close = p.find('}', i + 1);
        const std::string_view body =
            close == std::string_view::npos ? std::string_view{} : p.substr(i + 1, close - i - 1);
        if (close != std::string_view::npos && is_repetition(body)) {
          out += '{';
          if (body.front() == ',') out += '0';
          out += body;
          out += '}';
          i = close + 1;
        } else {
          out += "\\{";
          ++i;
        }
        break;
      }
      case '}':
        out += "\\}";
        ++i;
        break;
      default:
        out += c;
        ++i;
    }
  }
  return out;
}

// --- Compiled forms ---

namespace {

// The first byte from `i` on that is not white space or a comment. Any '#' is taken for a comment
// to the end of the line, as in a verbose pattern: elsewhere that only skips more than needed.
std::size_t skip_filler(std::string_view form, std::size_t i) {
  while (i < form.size()) {
    if (form[i] == ' ' || (form[i] >= '\t' && form[i] <= '\r')) {
      ++i;
    } else if (form.substr(i, 3) == "(?#") {
      i = std::min(form.find(')', i), form.size() - 1) + 1;
    } else if (form[i] == '#') {
      i = std::min(form.find('\n', i), form.size() - 1) + 1;
    } else {
      break;
    }
  }
  return i;
}

// Whether the compiled search may run the form. A group repeated possessively with * (also spelt
// {0,}+) is run wrongly by the engine's compiled search when its body can match nothing: a capture
// made at an earlier start position survives into the reported match, and after other searches on
// the thread such a search was seen to crash. The interpreter answers it right, so such forms get
// no machine code. A literal ')' so followed (escaped, or in a class) is kept off too: it only
// costs speed.
bool jit_safe(std::string_view form) {
  for (std::size_t i = form.find(')'); i != std::string_view::npos; i = form.find(')', i + 1)) {
    std::size_t q = skip_filler(form, i + 1);
    if (form.substr(q, 1) == "*") {
      q += 1;
    } else if (form.substr(q, 4) == "{0,}") {
      q += 4;
    } else {
      continue;
    }
    if (form.substr(skip_filler(form, q), 1) == "+") return false;
  }
  return true;
}

std::string engine_message(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

}  // namespace

Result<pcre2_real_code_8*, PyError> pyre_compile_form(std::string_view form, std::uint32_t anchoring, bool ascii) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  const std::uint32_t options = (ascii ? k_compile_options & ~PCRE2_UCP : k_compile_options) | anchoring;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(form.data()), form.size(), options, &error, &offset, nullptr);
  if (!code) return pyre_error(engine_message(error));
  // Machine code for the form where the platform allows it; without it the interpreter runs alone.
  if (jit_safe(form)) pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  return code;
}

PyGroupNames pyre_group_names(const pcre2_real_code_8* code) {
  std::uint32_t count = 0;
  std::uint32_t entry_size = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &count);
  PyGroupNames names;
  if (count == 0) return names;
  pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
  pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
  names.reserve(count);
  // Each entry: the group number in two bytes (high first), then the name and a NUL.
  for (std::uint32_t k = 0; k < count; ++k) {
    const PCRE2_SPTR entry = table + std::size_t{k} * entry_size;
    const std::uint32_t group = (std::uint32_t{entry[0]} << 8) | entry[1];
    names.emplace_back(std::string(reinterpret_cast<const char*>(entry + 2)), group);
  }
  // The engine orders its table by name.
  std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return names;
}

// --- Forms for ASCII texts ---

namespace {

// Whether the pattern gets forms for ASCII texts. Without Unicode properties \d, \w, \s, \b and
// the POSIX classes mean on ASCII characters exactly what they mean with them, and the engine can
// then find the characters a match may start with and skip the rest: a search of an ASCII text
// finds the same match much sooner. Only such patterns gain from the second forms. Kept out:
// backtracking verbs, (*COMMIT) and its kin, whose result skipped start positions may change; and
// \R, atomic groups and possessive repeats, where the engine's two modes were seen to disagree on
// ASCII texts (a group's capture, a match found by one only).
bool wants_ascii_forms(std::string_view form) {
  for (const std::string_view risky : {"(*", "(?>", "*+", "++", "?+", "}+", "\\R"}) {
    if (form.find(risky) != std::string_view::npos) return false;
  }
  if (form.find("[:") != std::string_view::npos) return true;
  for (std::size_t i = form.find('\\'); i != std::string_view::npos && i + 1 < form.size();
       i = form.find('\\', i + 2)) {
    switch (form[i + 1]) {
      case 'd': case 'D': case 'w': case 'W': case 's': case 'S': case 'b': case 'B':
        return true;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

// --- The cache ---

namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using PatternCache = std::unordered_map<std::string, PyRef<PyPattern>, TextHash, std::equal_to<>>;

// Released with the thread, together with the references it holds.
thread_local std::unique_ptr<PatternCache> t_cache;

}  // namespace

void pyre_cache_init() {
  if (!t_cache) t_cache = std::make_unique<PatternCache>();
}

void pyre_cache_insert(std::string_view pattern, PyRef<PyPattern> compiled) {
  pyre_cache_init();
  const auto it = t_cache->find(pattern);
  if (it != t_cache->end()) {
    it->second = std::move(compiled);
    return;
  }
  t_cache->emplace(std::string(pattern), std::move(compiled));
}

// --- Compile ---

PyResult pyre_compile(std::string_view pattern) {
  pyre_cache_init();
  if (const auto it = t_cache->find(pattern); it != t_cache->end())
    return PyValue::share(PyKind::Pattern, it->second.get());

  auto rewritten = pyre_rewrite(pattern);
  if (!rewritten) return std::move(rewritten).error();
  const std::string& t = *rewritten;

  // The payload owns each form as soon as it is compiled, so a later failure frees the earlier ones.
  // The anchored forms are the same text with the engine's anchoring options: they mean \A(?:T),
  // \A(?:T)\z and (?:T)\z where they are used (the first two only from the start of the text), and
  // unlike a textual wrapper they survive a verbose pattern that ends in a # comment.
  PyRef<PyPattern> compiled = py_make<PyPattern>();
  const struct {
    pcre2_real_code_8* PyPattern::*form;
    pcre2_real_code_8* PyPattern::*ascii_form;  // none for the form searched from inner positions only
    std::uint32_t anchoring;
  } forms[] = {
      {&PyPattern::search, &PyPattern::ascii_search, 0},
      {&PyPattern::match, &PyPattern::ascii_match, PCRE2_ANCHORED},
      {&PyPattern::fullmatch, &PyPattern::ascii_fullmatch, PCRE2_ANCHORED | PCRE2_ENDANCHORED},
      {&PyPattern::end_anchored, nullptr, PCRE2_ENDANCHORED},
  };
  const bool ascii_forms = wants_ascii_forms(t);
  for (const auto& f : forms) {
    auto code = pyre_compile_form(t, f.anchoring);
    if (!code) return std::move(code).error();
    (*compiled).*f.form = *code;
    if (!ascii_forms || !f.ascii_form) continue;
    // A form the engine refuses for ASCII texts is left out: the Unicode form serves them too.
    if (auto ascii = pyre_compile_form(t, f.anchoring, true)) (*compiled).*f.ascii_form = *ascii;
  }
  compiled->text.assign(pattern);
  compiled->group_names = pyre_group_names(compiled->search);
  std::uint32_t groups = 0;
  pcre2_pattern_info(compiled->search, PCRE2_INFO_CAPTURECOUNT, &groups);
  compiled->group_count = groups;

  PyValue value = PyValue::share(PyKind::Pattern, compiled.get());
  pyre_cache_insert(pattern, std::move(compiled));
  return value;
}

// --- The engine's search ---

namespace {

// The thread's match context (step and memory limits) and one reusable match block. The engine's
// memory goes through `allocate`, which notes the largest block so that a deep search's frames can
// be given back.
class Engine {
 public:
  Engine() {
    general_ = pcre2_general_context_create(&Engine::allocate, &Engine::release, this);
    context_ = pcre2_match_context_create(general_);
    pcre2_set_match_limit(context_, k_match_limit);
    pcre2_set_heap_limit(context_, k_heap_limit_kib);
    jit_stack_ = pcre2_jit_stack_create(k_jit_stack_start, k_jit_stack_bound, general_);
    if (jit_stack_) pcre2_jit_stack_assign(context_, nullptr, jit_stack_);
  }
  ~Engine() {
    pcre2_match_data_free(data_);
    pcre2_jit_stack_free(jit_stack_);
    pcre2_match_context_free(context_);
    pcre2_general_context_free(general_);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  pcre2_match_context* context() const { return context_; }

  // A match block with room for `pairs` spans.
  pcre2_match_data* data(std::uint32_t pairs) {
    if (!data_ || pairs_ < pairs) renew(std::max(pairs, pairs_));
    return data_;
  }

  // Before a search: drops the block when the one before left a large frame store in it. Not right
  // after that search: its offsets, read from the block, are still to be copied.
  void trim() {
    if (largest_ > k_kept_frame_bytes) renew(pairs_);
  }

 private:
  static void* allocate(PCRE2_SIZE size, void* self) {
    auto* e = static_cast<Engine*>(self);
    e->largest_ = std::max<std::size_t>(e->largest_, size);
    return std::malloc(size);
  }
  static void release(void* block, void*) { std::free(block); }

  void renew(std::uint32_t pairs) {
    pcre2_match_data_free(data_);
    largest_ = 0;
    data_ = pcre2_match_data_create(pairs, general_);
    if (!data_) throw Defect("out of memory for a match block");
    pairs_ = pairs;
  }

  pcre2_general_context* general_ = nullptr;
  pcre2_match_context* context_ = nullptr;
  pcre2_jit_stack* jit_stack_ = nullptr;
  pcre2_match_data* data_ = nullptr;
  std::uint32_t pairs_ = 0;
  std::size_t largest_ = 0;
};

Engine& engine() {
  thread_local Engine e;
  return e;
}

PyError search_error(int code) {
  switch (code) {
    case PCRE2_ERROR_MATCHLIMIT: return pyre_error("Error executing regex: Max limit for backtracking count exceeded");
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_NOMEMORY: return pyre_error("Error executing regex: Max stack size exceeded for backtracking");
    default: return pyre_error(engine_message(code));
  }
}

}  // namespace

namespace {

// The compiled search stopped for one of its limits.
bool gave_up(int rc) {
  return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
         rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_NOMEMORY;
}

}  // namespace

Result<PyreOffsets, PyError> pyre_search_offsets(const pcre2_real_code_8* code, std::string_view text,
                                                 std::size_t start, bool anchored, std::size_t width,
                                                 const pcre2_real_code_8* ascii_code) {
  Engine& e = engine();
  e.trim();
  pcre2_match_data* data = e.data(static_cast<std::uint32_t>(width));
  const std::uint32_t options = PCRE2_NO_UTF_CHECK | (anchored ? PCRE2_ANCHORED : 0);
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.empty() ? "" : text.data());
  // Straight into the compiled search where there is one (its door skips the checks the general one
  // repeats on every call); anchoring asked at search time is the interpreter's alone.
  int rc = PCRE2_ERROR_JIT_BADOPTION;
  if (ascii_code && !anchored) rc = pcre2_jit_match(ascii_code, subject, text.size(), start, options, data, e.context());
  if (rc == PCRE2_ERROR_JIT_BADOPTION || gave_up(rc)) {
    rc = anchored ? PCRE2_ERROR_JIT_BADOPTION
                  : pcre2_jit_match(code, subject, text.size(), start, options, data, e.context());
    if (rc == PCRE2_ERROR_JIT_BADOPTION)
      rc = pcre2_match(code, subject, text.size(), start, options, data, e.context());
  }
  // The compiled search counts its steps in its own way and has a smaller stack: one it gave up on is
  // run again by the interpreter, so the budget and its error stay the interpreter's.
  if (gave_up(rc)) rc = pcre2_match(code, subject, text.size(), start, options | PCRE2_NO_JIT, data, e.context());
  if (rc == PCRE2_ERROR_NOMATCH) return PyreOffsets{};
  if (rc < 0) return search_error(rc);
  // rc is one more than the highest group that took part (0 would mean too few pairs, never here).
  return PyreOffsets{pcre2_get_ovector_pointer(data), rc == 0 ? width : static_cast<std::size_t>(rc)};
}

void pyre_fill_spans(PyreOffsets found, PyMatchSpan* record, std::size_t width) {
  const std::size_t* ovector = found.pairs;
  for (std::size_t g = 0; g < width; ++g) {
    if (g < found.set && ovector[2 * g] != PCRE2_UNSET) {
      record[g] = {true, ovector[2 * g], ovector[2 * g + 1]};
    } else {
      record[g] = {};
    }
  }
}

Result<bool, PyError> pyre_search(const pcre2_real_code_8* code, std::string_view text, std::size_t start,
                                  bool anchored, PyMatchSpan* record, std::size_t width) {
  auto found = pyre_search_offsets(code, text, start, anchored, width);
  if (!found) return std::move(found).error();
  if (!found->pairs) return false;
  pyre_fill_spans(*found, record, width);
  return true;
}

// --- Character and byte positions ---

std::size_t pyre_byte_offset(std::string_view text, std::int64_t index) {
  if (index <= 0) return 0;
  return unicode::utf8_offset(text, static_cast<std::size_t>(index));
}

std::pair<std::size_t, std::size_t> pyre_char_to_byte(std::string_view text, std::int64_t start,
                                                      std::optional<std::int64_t> end) {
  return {pyre_byte_offset(text, start), end ? pyre_byte_offset(text, *end) : text.size()};
}

std::int64_t pyre_char_index(const PyStr& text, std::size_t offset) {
  if (text.is_ascii) return static_cast<std::int64_t>(offset);
  return static_cast<std::int64_t>(unicode::utf8_count(text.view().substr(0, offset)));
}

}  // namespace telvar
