#include "base/reader_math.h"

#include "base/unicode.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

namespace telvar {

namespace {

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool word_char(char c) { return letter(c) || digit(c) || c == '_'; }

constexpr std::array<std::pair<std::string_view, std::string_view>, 26> k_greek = {{
    {"alpha", "α"}, {"beta", "β"},   {"gamma", "γ"}, {"Gamma", "Γ"}, {"delta", "δ"}, {"Delta", "Δ"},
    {"epsilon", "ε"}, {"eta", "η"},  {"theta", "θ"}, {"lambda", "λ"}, {"mu", "μ"},   {"nu", "ν"},
    {"xi", "ξ"},     {"pi", "π"},    {"rho", "ρ"},   {"sigma", "σ"}, {"Sigma", "Σ"}, {"tau", "τ"},
    {"phi", "φ"},    {"Phi", "Φ"},   {"chi", "χ"},   {"psi", "ψ"},   {"omega", "ω"}, {"Omega", "Ω"},
    {"kappa", "κ"},  {"zeta", "ζ"},
}};

std::optional<std::string_view> greek(std::string_view name) {
  for (const auto& [word, glyph] : k_greek)
    if (word == name) return glyph;
  return std::nullopt;
}

// The raised and lowered forms the interface fonts hold, by the character written on the line.
using Glyphs = std::pair<std::string_view, std::string_view>;
constexpr Glyphs k_raised[] = {
    {"0", "⁰"}, {"1", "¹"}, {"2", "²"}, {"3", "³"}, {"4", "⁴"}, {"5", "⁵"}, {"6", "⁶"}, {"7", "⁷"},
    {"8", "⁸"}, {"9", "⁹"}, {"+", "⁺"}, {"-", "⁻"}, {"=", "⁼"}, {"/", "⁄"}, {"a", "ᵃ"}, {"b", "ᵇ"},
    {"c", "ᶜ"}, {"d", "ᵈ"}, {"e", "ᵉ"}, {"f", "ᶠ"}, {"g", "ᵍ"}, {"h", "ʰ"}, {"i", "ⁱ"}, {"j", "ʲ"},
    {"k", "ᵏ"}, {"l", "ˡ"}, {"m", "ᵐ"}, {"n", "ⁿ"}, {"o", "ᵒ"}, {"p", "ᵖ"}, {"r", "ʳ"}, {"s", "ˢ"},
    {"t", "ᵗ"}, {"u", "ᵘ"}, {"v", "ᵛ"}, {"w", "ʷ"}, {"x", "ˣ"}, {"y", "ʸ"}, {"z", "ᶻ"}, {"α", "ᵅ"},
    {"β", "ᵝ"}, {"γ", "ᵞ"}, {"δ", "ᵟ"}, {"φ", "ᵠ"}, {"χ", "ᵡ"}, {"θ", "ᶿ"}, {"−", "⁻"},
};
constexpr Glyphs k_lowered[] = {
    {"0", "₀"}, {"1", "₁"}, {"2", "₂"}, {"3", "₃"}, {"4", "₄"}, {"5", "₅"}, {"6", "₆"}, {"7", "₇"},
    {"8", "₈"}, {"9", "₉"}, {"+", "₊"}, {"-", "₋"}, {"=", "₌"}, {"a", "ₐ"}, {"e", "ₑ"}, {"o", "ₒ"},
    {"x", "ₓ"}, {"h", "ₕ"}, {"k", "ₖ"}, {"l", "ₗ"}, {"m", "ₘ"}, {"n", "ₙ"}, {"p", "ₚ"}, {"s", "ₛ"},
    {"t", "ₜ"}, {"i", "ᵢ"}, {"r", "ᵣ"}, {"u", "ᵤ"}, {"v", "ᵥ"}, {"j", "ⱼ"}, {"β", "ᵦ"}, {"γ", "ᵧ"},
    {"ρ", "ᵨ"}, {"φ", "ᵩ"}, {"χ", "ᵪ"}, {"(", "₍"}, {")", "₎"}, {"−", "₋"},
};

// Every character of the text in its raised or lowered form; nothing when one has none.
std::optional<std::string> shifted(std::string_view text, std::span<const Glyphs> table) {
  if (text.empty()) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    unicode::utf8_next(text, i);
    const std::string_view ch = text.substr(start, i - start);
    const auto found = std::find_if(table.begin(), table.end(), [&](const auto& p) { return p.first == ch; });
    if (found == table.end()) return std::nullopt;
    out += found->second;
  }
  return out;
}

// A word that names a Greek letter, that letter followed by digits (phi0, lambda2) or a difference of
// one (dlambda, or after "/" the differential dphi); sqrt as √; chi2 as χ². Nothing for other words.
std::optional<std::string> letter_word(std::string_view word, char before) {
  if (const auto g = greek(word)) return std::string(*g);
  if (word == "chi2") return std::string("χ²");
  if (word == "sqrt") return std::string("√");
  if (word.starts_with("sqrt") && word.size() > 4 && std::all_of(word.begin() + 4, word.end(), digit))
    return "√" + std::string(word.substr(4));
  std::size_t stem = word.size();
  while (stem > 0 && digit(word[stem - 1])) --stem;
  if (stem < word.size() && stem > 0)
    if (const auto g = greek(word.substr(0, stem))) return std::string(*g) + *shifted(word.substr(stem), k_lowered);
  if (word.size() > 1 && word[0] == 'd')
    if (const auto g = greek(word.substr(1))) return (before == '/' ? "d" : "Δ") + std::string(*g);
  return std::nullopt;
}

// A word with its glyphs: Greek letters and √ as letter_word writes them, else as written.
std::string word_glyphs(std::string_view word, char before) {
  if (auto done = letter_word(word, before)) return std::move(*done);
  return std::string(word);
}

// Words after "sum" that make it prose ("sum over the pairs", "the sum of"), not a sign.
bool prose_after_sum(std::string_view next) {
  static constexpr std::string_view k_prose[] = {"of", "in", "to", "by", "is", "at", "on", "or", "as", "an"};
  if (std::find(std::begin(k_prose), std::end(k_prose), next) != std::end(k_prose)) return true;
  return next.size() > 2 && next.find('_') == std::string_view::npos;
}

class Reader {
 public:
  Reader(std::string_view text, std::span<const std::string> keep) : text_(text), keep_(keep) {}

  std::string run() {
    while (at_ < text_.size()) step();
    return std::move(out_);
  }

 private:
  char peek(std::size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
  char before() const { return at_ > 0 ? text_[at_ - 1] : '\0'; }

  bool kept(std::string_view word) const {
    return std::any_of(keep_.begin(), keep_.end(), [&](const std::string& k) { return k == word; });
  }

  void step() {
    const char c = peek();
    if (c == '{') return placeholder();
    if ((letter(c) || c == '_') && !word_char(before()) && !digit(before())) return word();
    if (c == '^') return power();
    if (c == '<' && peek(1) == '=') return replace(2, "≤");
    if (c == '>' && peek(1) == '=') return replace(2, "≥");
    if (c == '!' && peek(1) == '=') return replace(2, "≠");
    if (c == '*' && before() == ' ' && peek(1) == ' ') return replace(1, "·");
    if (c == '-' && range_dash()) return replace(1, "–");
    if (c == '-' && minus_sign()) return replace(1, "−");
    out_ += c;
    ++at_;
  }

  void replace(std::size_t length, std::string_view with) {
    out_ += with;
    at_ += length;
  }

  // A placeholder that the explanation fills ("{in:lat_ts}") is copied whole.
  void placeholder() {
    const std::size_t close = text_.find('}', at_);
    const std::string_view inside = close == std::string_view::npos ? "" : text_.substr(at_ + 1, close - at_ - 1);
    if (!inside.empty() && inside.find(' ') == std::string_view::npos && inside.find(':') != std::string_view::npos) {
      out_ += text_.substr(at_, close + 1 - at_);
      at_ = close + 1;
      return;
    }
    out_ += '{';
    ++at_;
  }

  // A bracket holding two numbers or two capitals joined by a hyphen is a range ("(0-1)", "(C-X)"),
  // written with a dash, not a minus.
  bool range_dash() const {
    std::size_t left = at_, right = at_ + 1;
    while (left > 0 && (letter(text_[left - 1]) || digit(text_[left - 1]))) --left;
    while (right < text_.size() && (letter(text_[right]) || digit(text_[right]))) ++right;
    if (left == 0 || text_[left - 1] != '(' || right >= text_.size() || text_[right] != ')') return false;
    const std::string_view from = text_.substr(left, at_ - left), to = text_.substr(at_ + 1, right - at_ - 1);
    const auto number = [](std::string_view w) { return !w.empty() && std::all_of(w.begin(), w.end(), digit); };
    const auto capital = [](std::string_view w) { return w.size() == 1 && w[0] >= 'A' && w[0] <= 'Z'; };
    return (number(from) && number(to)) || (capital(from) && capital(to));
  }

  // A minus between terms (" - "), in front of one ("(-b", "= -2") or between two short ones ("1-e^2",
  // "n-1", "h^2-2hk"); a hyphen in a word or name (Gauss-Legendre, k-th, per-100-m, 2-D) stays.
  bool minus_sign() const {
    const char b = before(), a = peek(1);
    if (b == ' ' && a == ' ') return true;
    const bool opens = b == '\0' || b == ' ' || b == '(' || b == '=' || b == ',' || b == '[';
    if (opens) return letter(a) || digit(a) || a == '(';
    std::size_t left = at_, right = at_ + 1;
    while (left > 0 && (letter(text_[left - 1]) || digit(text_[left - 1]))) --left;
    while (right < text_.size() && (letter(text_[right]) || digit(text_[right]))) ++right;
    const std::size_t before_run = at_ - left, after_run = right - at_ - 1;
    if (after_run == 1 && a == 'D' && digit(b)) return false;
    const bool closes = b == ')' || b == '\'' || static_cast<unsigned char>(b) >= 0x80 || (left > 0 && text_[left - 1] == '^');
    if (closes) return after_run > 0 || a == '(';
    return before_run == 1 && (after_run == 1 || a == '(');
  }

  // An "x" standing alone between two operands multiplies: × between sizes, numbers or one-letter
  // names ("3 x 3", "n x n"), a middle dot after a number or a bracket ("255 x max(0, s)"). An "x"
  // after a word ("tile x 512", "Mercator x") or opening the text is the coordinate.
  std::optional<std::string_view> times_sign(std::string_view::size_type end) const {
    if (at_ < 2 || text_[at_ - 1] != ' ' || end + 1 >= text_.size() || text_[end] != ' ') return std::nullopt;
    std::size_t left = at_ - 1;
    while (left > 0 && word_char(text_[left - 1])) --left;
    const std::string_view before_word = text_.substr(left, at_ - 1 - left);
    std::size_t right = end + 1;
    while (right < text_.size() && word_char(text_[right])) ++right;
    const std::string_view after_word = text_.substr(end + 1, right - end - 1);
    const auto size = [](std::string_view w) {
      return (w.size() == 1 && letter(w[0])) || (!w.empty() && std::all_of(w.begin(), w.end(), digit));
    };
    if (size(before_word) && size(after_word) && (left == 0 || !word_char(text_[left - 1]))) return "×";
    const char l = text_[at_ - 2], r = text_[end + 1];
    if ((digit(l) || l == ')') && (letter(r) || digit(r) || r == '(')) return "·";
    return std::nullopt;
  }

  void word() {
    std::size_t end = at_;
    while (end < text_.size() && word_char(text_[end])) ++end;
    const std::string_view word = text_.substr(at_, end - at_);
    const char b = before();
    if (word == "x")
      if (const std::optional<std::string_view> sign = times_sign(end)) {
        out_ += *sign;
        at_ = end;
        return;
      }
    at_ = end;
    // The page's own names stay as the reader types them, but for a Greek letter's name, which the
    // formulas write as the letter.
    if (kept(word) && !letter_word(word, b)) {
      out_ += word;
      return;
    }
    const std::size_t low = word.find('_');
    if (low == std::string_view::npos) return plain_word(word, b);
    // A sum over a condition in braces: sum_{i != j} is "∑ over i ≠ j of".
    if (word == "sum_" && peek() == '{') {
      const std::size_t close = text_.find('}', at_);
      if (close != std::string_view::npos) {
        out_ += "∑ over " + Reader(text_.substr(at_ + 1, close - at_ - 1), keep_).run() + " of";
        at_ = close + 1;
        return;
      }
    }
    const std::string_view base = word.substr(0, low), sub = word.substr(low + 1);
    const std::string head = base == "sum" ? std::string("∑") : word_glyphs(base, b);
    std::optional<std::string> lowered = shifted(word_glyphs(sub, '_'), k_lowered);
    if (base.empty()) {
      out_ += word;
      return;
    }
    if (!lowered) {
      out_ += head + "_" + word_glyphs(sub, '_');
      return;
    }
    out_ += head + *lowered;
    // The next index of a sequence written on the line: e_k+1.
    if (peek() == '+' && digit(peek(1)) && !word_char(peek(2))) {
      out_ += *shifted(text_.substr(at_, 2), k_lowered);
      at_ += 2;
    }
  }

  void plain_word(std::string_view word, char b) {
    if (word == "sum") {
      std::size_t next = at_;
      while (next < text_.size() && text_[next] == ' ') ++next;
      std::size_t end = next;
      while (end < text_.size() && word_char(text_[end])) ++end;
      const bool sign = next < text_.size() && (text_[next] == '(' || (end > next && !prose_after_sum(text_.substr(next, end - next))));
      out_ += sign ? "∑" : "sum";
      return;
    }
    // A letter's name in a compound word (chi-square) or in a function's name (the incomplete gamma
    // function) is the word.
    const bool compound = peek() == '-' && letter(peek(1));
    const std::string_view previous = text_.substr(0, at_ - word.size());
    if (compound || previous.ends_with("incomplete ")) {
      out_ += word;
      return;
    }
    // A letter with its index (m1, k0, S2), not a name such as D8 the method is known by.
    if (word.size() > 1 && letter(word[0]) && word != "D8" &&
        std::all_of(word.begin() + 1, word.end(), digit)) {
      out_ += word.substr(0, 1);
      out_ += *shifted(word.substr(1), k_lowered);
      return;
    }
    out_ += word_glyphs(word, b);
  }

  // A power: digits with their sign, a word, or a group in brackets, raised when every character of it
  // can be (the brackets of a group dropped); else left as written.
  void power() {
    std::size_t start = at_ + 1, end = start;
    std::string_view exponent;
    if (peek(1) == '(') {
      const std::size_t close = text_.find(')', start);
      if (close != std::string_view::npos) {
        exponent = text_.substr(start + 1, close - start - 1);
        end = close + 1;
      }
    } else {
      if (end < text_.size() && (text_[end] == '-' || text_[end] == '+')) ++end;
      if (end < text_.size() && digit(text_[end])) {
        while (end < text_.size() && (digit(text_[end]) || (text_[end] == '.' && end + 1 < text_.size() && digit(text_[end + 1])))) ++end;
      } else {
        while (end < text_.size() && (letter(text_[end]) || digit(text_[end]))) ++end;
      }
      exponent = text_.substr(start, end - start);
    }
    std::optional<std::string> raised;
    if (!exponent.empty()) raised = shifted(Reader(exponent, keep_).glyphs_only(), k_raised);
    if (!raised) {
      out_ += '^';
      ++at_;
      return;
    }
    out_ += *raised;
    at_ = end;
  }

  // The exponent's words as glyphs, its minus as written, for raising.
  std::string glyphs_only() {
    std::string out;
    while (at_ < text_.size()) {
      if (letter(peek()) && !word_char(before())) {
        std::size_t end = at_;
        while (end < text_.size() && word_char(text_[end])) ++end;
        out += word_glyphs(text_.substr(at_, end - at_), before());
        at_ = end;
      } else if (peek() != ' ') {
        out += peek();
        ++at_;
      } else {
        ++at_;
      }
    }
    return out;
  }

  std::string_view text_;
  std::span<const std::string> keep_;
  std::size_t at_ = 0;
  std::string out_;
};

}  // namespace

std::string reader_math(std::string_view text, std::span<const std::string> keep) {
  return Reader(text, keep).run();
}

}  // namespace telvar
