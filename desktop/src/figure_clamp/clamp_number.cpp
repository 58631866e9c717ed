#include "figure_clamp/clamp_number.h"

#include <charconv>
#include <cmath>

namespace telvar::desktop {

namespace {

constexpr double k_clamp_limit = 100000.0;

// Optional sign, digits with an optional point, optional exponent; the whole token or nothing.
bool read_decimal(const std::string& token, double& value) {
  const char* first = token.data();
  const char* last = first + token.size();
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) negative = *first++ == '-';
  // from_chars takes no sign of its own and would read "inf" and "nan", which are no decimal form.
  if (first == last || !((*first >= '0' && *first <= '9') || *first == '.')) return false;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  // A result out of range is still a number: overflow means infinity, underflow means zero.
  if (end != last) return false;
  if (error == std::errc::result_out_of_range) {
    const char* e = first;
    while (e != last && *e != 'e' && *e != 'E') ++e;
    value = (e != last && e + 1 != last && e[1] == '-') ? 0.0 : HUGE_VAL;
  } else if (error != std::errc()) {
    return false;
  }
  if (negative) value = -value;
  return true;
}

}  // namespace

void compute_clamp_number(std::string& token, std::string& out) {
  if (token.empty()) return;
  double value = 0;
  if (!read_decimal(token, value) || std::fabs(value) <= k_clamp_limit) {
    out += token;
  } else if (!std::isfinite(value)) {
    out += '0';
  } else {
    out += value > 0 ? "100000" : "-100000";
  }
  token.clear();
}

}  // namespace telvar::desktop
