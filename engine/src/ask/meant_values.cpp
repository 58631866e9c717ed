/*
 * Scans a question's tokens from left to right and turns runs of numbers, marks and compass words
 * into typed values: spans of longitude, scales, points, single latitudes or longitudes, and
 * angles in minutes and seconds. Each reader takes a start position and either refuses or reports
 * where its value ends, and the scan resumes there, so a token belongs to at most one value. The
 * readers are tried in a fixed order, from the most specific form to the loosest. Two further
 * functions work on the same tokens: one finds the word that follows "on", the other renames "how
 * far" and "how long" in place.
 */
#include "ask/meant_values.h"

#include <cmath>
#include <optional>

#include <fmt/format.h>

namespace telvar {

namespace {

bool is_word(const AskToken& t, std::string_view lower) { return t.kind == AskTokenKind::Word && t.lower == lower; }
bool is_sign(const AskToken& t, std::string_view text) { return t.kind == AskTokenKind::Sign && t.text == text; }
// Infinite and NaN values are refused here, so the range checks in the readers compare finite
// numbers only.
bool is_number(const AskToken& t) { return t.kind == AskTokenKind::Number && std::isfinite(t.value); }

bool degree_mark(const AskToken& t) {
  return is_sign(t, "\xC2\xB0") || is_word(t, "degrees") || is_word(t, "degree") || is_word(t, "deg");
}
// Of the words, only the short "min" and "sec" count as marks; the spelled-out forms do not.
bool minute_mark(const AskToken& t) { return is_sign(t, "'") || is_sign(t, "\xE2\x80\xB2") || is_word(t, "min"); }
bool second_mark(const AskToken& t) { return is_sign(t, "\"") || is_sign(t, "\xE2\x80\xB3") || is_word(t, "sec"); }

// The hemisphere a token names: a capital letter, or a compass word in any case; after a degree mark a
// small letter too ("45°n").
std::string hemisphere_of(const AskToken& t, bool after_mark) {
  if (t.kind != AskTokenKind::Word) return {};
  if (t.text == "N" || t.text == "S" || t.text == "E" || t.text == "W") return t.text;
  // Small letters need the mark before them, since after a bare number they are more likely a
  // unit: "5 s" would otherwise read as 5 south. The result is a capital in each case, which
  // is_latitude and is_longitude rely on.
  if (after_mark && (t.lower == "n" || t.lower == "s" || t.lower == "e" || t.lower == "w"))
    return std::string(1, static_cast<char>(t.lower[0] - 'a' + 'A'));
  if (t.lower == "north") return "N";
  if (t.lower == "south") return "S";
  if (t.lower == "east") return "E";
  if (t.lower == "west") return "W";
  return {};
}

// The degrees keep the sign as written, while minutes and seconds are zero or more. value() simply
// adds them, so it holds only for degrees of zero or more: 12, 30 and 36 give 12 + 0.5 + 0.01 =
// 12.51. `end` is the position after the last token used.
struct Angle {
  double degrees = 0, minutes = 0, seconds = 0;
  bool sexagesimal = false;
  bool marked = false;
  std::string hemisphere;
  std::size_t end = 0;
  double value() const { return degrees + minutes / 60.0 + seconds / 3600.0; }
};

// An angle from `p`: degrees with an optional mark, minutes and seconds after a degree mark, and an
// optional hemisphere. A sign before the degrees is kept only without a hemisphere.
std::optional<Angle> read_angle(const std::vector<AskToken>& tokens, std::size_t p) {
  const std::size_t n = tokens.size();
  if (p >= n || !is_number(tokens[p])) return std::nullopt;
  Angle a;
  a.degrees = tokens[p].value;
  std::size_t q = p + 1;
  if (q < n && degree_mark(tokens[q])) {
    a.marked = true;
    ++q;
    // A number after the degrees counts as minutes only with its own mark and below 60. Otherwise
    // the angle ends at the degree mark and the number is left for the scan to read afresh.
    if (q + 1 < n && is_number(tokens[q]) && minute_mark(tokens[q + 1]) && tokens[q].value >= 0 &&
        tokens[q].value < 60) {
      a.minutes = tokens[q].value;
      a.sexagesimal = true;
      q += 2;
      // Seconds are looked for only once minutes were read, and a number without a second mark
      // stays outside the angle.
      if (q + 1 < n && is_number(tokens[q]) && tokens[q].value >= 0 && tokens[q].value < 60) {
        if (second_mark(tokens[q + 1])) {
          a.seconds = tokens[q].value;
          q += 2;
        } else if (q + 2 < n && minute_mark(tokens[q + 1]) && minute_mark(tokens[q + 2])) {  // 24''
          a.seconds = tokens[q].value;
          q += 3;
        }
      }
    }
  }
  if (q < n) {
    a.hemisphere = hemisphere_of(tokens[q], a.marked);
    if (!a.hemisphere.empty()) {
      // A minus together with a hemisphere would give the direction twice, so the whole angle is
      // refused. This also lets signed_value negate without checking the sign.
      if (a.degrees < 0) return std::nullopt;
      ++q;
      // The word is taken into the span so that the value's text covers "45 north latitude" in
      // full; it is not compared with the hemisphere.
      if (q < n && (is_word(tokens[q], "latitude") || is_word(tokens[q], "longitude"))) ++q;
    }
  }
  a.end = q;
  return a;
}

bool is_latitude(const Angle& a) { return a.hemisphere == "N" || a.hemisphere == "S"; }
bool is_longitude(const Angle& a) { return a.hemisphere == "E" || a.hemisphere == "W"; }
double signed_value(const Angle& a) {
  return a.hemisphere == "S" || a.hemisphere == "W" ? -a.value() : a.value();
}

// Rebuilds the text of a span from its tokens. The blank before the first token is dropped, and a
// gap between two tokens becomes a single space.
std::string written(const std::vector<AskToken>& tokens, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t k = begin; k < end; ++k) {
    if (k > begin && tokens[k].blank_before) out += ' ';
    out += tokens[k].text;
  }
  return out;
}

// "1:25000", "1 : 25 000", "1:25,000", "1/10000": the denominator and where it ends.
std::optional<std::pair<double, std::size_t>> read_scale(const std::vector<AskToken>& tokens, std::size_t p) {
  const std::size_t n = tokens.size();
  // The text has to be exactly "1", so "1.0:500" is no scale, and a denominator with a decimal
  // point is refused.
  if (p + 2 >= n || tokens[p].text != "1" || !(is_sign(tokens[p + 1], ":") || is_sign(tokens[p + 1], "/")) ||
      !is_number(tokens[p + 2]) || tokens[p + 2].value <= 0 || tokens[p + 2].text.find('.') != std::string::npos)
    return std::nullopt;
  double value = tokens[p + 2].value;
  std::size_t q = p + 3;
  // Groups of three digits, after a blank or a comma.
  while (true) {
    // `r` looks ahead while `q` marks what is accepted, so a comma with no group of three digits
    // after it stays outside the scale. "1:1 250 000" goes from 1 to 1 * 1000 + 250 = 1250, then
    // to 1250000.
    std::size_t r = q;
    if (r < n && is_sign(tokens[r], ",")) ++r;
    if (r < n && is_number(tokens[r]) && tokens[r].text.size() == 3 && (r > q || tokens[r].blank_before) &&
        tokens[r].text.find_first_not_of("0123456789") == std::string::npos) {
      value = value * 1000 + tokens[r].value;
      q = r + 1;
    } else {
      break;
    }
  }
  return std::pair{value, q};
}

// "1 degree of longitude", "one degree of longitude", "a degree of longitude".
std::optional<std::pair<double, std::size_t>> read_longitude_span(const std::vector<AskToken>& tokens, std::size_t p) {
  const std::size_t n = tokens.size();
  if (p + 3 >= n) return std::nullopt;
  double value = 0;
  if (is_number(tokens[p]) && tokens[p].value > 0) value = tokens[p].value;
  else if (is_word(tokens[p], "one") || is_word(tokens[p], "a") || is_word(tokens[p], "an")) value = 1;
  else return std::nullopt;
  // The mark may be a sign or a word, so "2° of longitude" reads like "2 degrees of longitude":
  // value 2, ending four tokens after the start.
  if (!degree_mark(tokens[p + 1]) || !is_word(tokens[p + 2], "of") || !is_word(tokens[p + 3], "longitude"))
    return std::nullopt;
  return std::pair{value, p + 4};
}

// Two plain numbers "a, b" that no third number continues, a latitude then a longitude.
bool plain_pair(const std::vector<AskToken>& tokens, std::size_t p) {
  const std::size_t n = tokens.size();
  if (p + 2 >= n || !is_number(tokens[p]) || !is_sign(tokens[p + 1], ",") || !is_number(tokens[p + 2])) return false;
  // The limits fix the order as latitude, then longitude: "100, 20" is refused because 100 exceeds
  // 90.
  if (std::fabs(tokens[p].value) > 90 || std::fabs(tokens[p + 2].value) > 180) return false;
  // Together with the next check this keeps lists from being read as points. In "1, 2, 3" the pair
  // at 1 is refused for the 3 that follows, and the pair at 2 for the 1 before it.
  if (p >= 2 && is_sign(tokens[p - 1], ",") && is_number(tokens[p - 2])) return false;
  if (p + 4 < n && is_sign(tokens[p + 3], ",") && is_number(tokens[p + 4])) return false;
  // A degree mark or percent sign after the second number gives it a unit of its own, so the two
  // are not taken as plain coordinates.
  if (p + 3 < n && (degree_mark(tokens[p + 3]) || is_sign(tokens[p + 3], "%"))) return false;
  return true;
}

// "60.39 5.32", "-22.9519 -43.2105": two numbers side by side, both written with decimals as
// coordinates are, that no third number continues.
bool spaced_pair(const std::vector<AskToken>& tokens, std::size_t p) {
  const std::size_t n = tokens.size();
  if (p + 1 >= n || !is_number(tokens[p]) || !is_number(tokens[p + 1]) || !tokens[p + 1].blank_before) return false;
  // With no comma to join them, both numbers need a decimal point; "5 10" could be any two
  // quantities.
  if (tokens[p].text.find('.') == std::string::npos || tokens[p + 1].text.find('.') == std::string::npos) return false;
  if (std::fabs(tokens[p].value) > 90 || std::fabs(tokens[p + 1].value) > 180) return false;
  if (p >= 1 && is_number(tokens[p - 1])) return false;
  if (p >= 2 && is_sign(tokens[p - 1], ",") && is_number(tokens[p - 2])) return false;
  // A comma after the pair refuses it whatever follows, which is stricter than in plain_pair.
  if (p + 2 < n && (is_number(tokens[p + 2]) || is_sign(tokens[p + 2], ",") || degree_mark(tokens[p + 2]))) return false;
  return true;
}

// A value of `kind` written by tokens [begin, end).
AskMeantValue spanned(const std::vector<AskToken>& tokens, AskMeantKind kind, std::size_t begin, std::size_t end,
                      double first, double second = 0) {
  AskMeantValue v;
  v.kind = kind;
  v.first = first;
  v.second = second;
  v.begin = begin;
  v.end = end;
  v.text = written(tokens, begin, end);
  return v;
}

// `first` holds the latitude and `second` the longitude whichever came first in the question; the
// text keeps the written order.
AskMeantValue point(const std::vector<AskToken>& tokens, std::size_t begin, std::size_t end, double lat, double lon) {
  return spanned(tokens, AskMeantKind::Point, begin, end, lat, lon);
}

}  // namespace

std::vector<AskMeantValue> ask_meant_values(const std::vector<AskToken>& tokens) {
  std::vector<AskMeantValue> out;
  const std::size_t n = tokens.size();
  for (std::size_t p = 0; p < n;) {
    const AskToken& t = tokens[p];
    // Tried ahead of the number check below, because this form may begin with "a" or "one", which
    // that check would skip.
    if (auto span = read_longitude_span(tokens, p)) {
      out.push_back(spanned(tokens, AskMeantKind::LongitudeSpan, p, span->second, span->first));
      p = span->second;
      continue;
    }
    if (t.kind == AskTokenKind::Group && t.text.starts_with('(')) {
      // "(51.5, -0.12)": a point when it holds two numbers of a latitude's and a longitude's range.
      const std::string inner = t.text.substr(1, t.text.size() - 2);
      const std::size_t comma = inner.find(',');
      // A group is a single token, so its inside is tokenised again. Exactly one comma and three
      // tokens are required; the point's span still counts in outer tokens, from p to p + 1.
      if (comma != std::string::npos && inner.find(',', comma + 1) == std::string::npos) {
        const std::vector<AskToken> two = ask_tokenize(inner);
        if (two.size() == 3 && plain_pair(two, 0)) out.push_back(point(tokens, p, p + 1, two[0].value, two[2].value));
      }
      ++p;
      continue;
    }
    if (!is_number(t)) {
      ++p;
      continue;
    }
    // Comes before the angle reader, which would accept the leading 1 as bare degrees.
    if (auto scale = read_scale(tokens, p)) {
      out.push_back(spanned(tokens, AskMeantKind::Scale, p, scale->second, scale->first));
      p = scale->second;
      continue;
    }
    const std::optional<Angle> angle = read_angle(tokens, p);
    if (angle && !angle->hemisphere.empty()) {
      // A partner of the other axis may follow, after a comma or "and".
      std::size_t q = angle->end;
      if (q < n && (is_sign(tokens[q], ",") || is_word(tokens[q], "and"))) ++q;
      // A position past the end gives no angle, so a trailing comma does no harm. "73.9° W, 40.7°
      // N" becomes the point 40.7, -73.9. Two angles on the same axis are no pair: the first is
      // stored alone and the scan resumes right after it.
      const std::optional<Angle> other = read_angle(tokens, q);
      const bool pair = other && ((is_latitude(*angle) && is_longitude(*other)) ||
                                  (is_longitude(*angle) && is_latitude(*other)));
      if (pair) {
        const Angle& lat = is_latitude(*angle) ? *angle : *other;
        const Angle& lon = is_latitude(*angle) ? *other : *angle;
        out.push_back(point(tokens, p, other->end, signed_value(lat), signed_value(lon)));
        p = other->end;
        continue;
      }
      AskMeantValue v = spanned(tokens, is_latitude(*angle) ? AskMeantKind::Latitude : AskMeantKind::Longitude, p,
                                angle->end, signed_value(*angle));
      // The parts stay unsigned beside the signed value in `first`, and the hemisphere carries the
      // direction.
      v.degrees = angle->degrees;
      v.minutes = angle->minutes;
      v.seconds = angle->seconds;
      v.hemisphere = angle->hemisphere;
      v.sexagesimal = angle->sexagesimal;
      out.push_back(std::move(v));
      p = angle->end;
      continue;
    }
    // Without a hemisphere an angle counts only if it has minutes; bare degrees fall through to
    // the pair checks.
    if (angle && angle->sexagesimal) {
      // The minus applies to the whole angle, so the parts are added before negating: -12° 30' is
      // -(12 + 0.5) = -12.5, whereas value() would give -11.5.
      const double value =
          angle->degrees < 0 ? -(-angle->degrees + angle->minutes / 60 + angle->seconds / 3600) : angle->value();
      AskMeantValue v = spanned(tokens, AskMeantKind::Angle, p, angle->end, value);
      v.degrees = std::fabs(angle->degrees);
      v.minutes = angle->minutes;
      v.seconds = angle->seconds;
      // The degrees are stored without their sign, so a minus is recorded here in place of a
      // compass letter.
      v.hemisphere = angle->degrees < 0 ? "-" : "";
      v.sexagesimal = true;
      out.push_back(std::move(v));
      p = angle->end;
      continue;
    }
    if (plain_pair(tokens, p)) {
      out.push_back(point(tokens, p, p + 3, t.value, tokens[p + 2].value));
      p += 3;
      continue;
    }
    if (spaced_pair(tokens, p)) {
      out.push_back(point(tokens, p, p + 2, t.value, tokens[p + 1].value));
      p += 2;
      continue;
    }
    // Nothing begins at this number, so the scan moves on by one token and the next is tried as a
    // start of its own.
    ++p;
  }
  return out;
}

// Returns the first word after "on" within seven tokens, passing over numbers, signs and articles:
// "on a 1:25000 map" gives "map". A token of another kind, such as a bracketed group, ends the
// search with an empty result.
std::string ask_located_on(const std::vector<AskToken>& tokens, std::size_t after) {
  const std::size_t n = tokens.size();
  if (after >= n || !is_word(tokens[after], "on")) return {};
  for (std::size_t q = after + 1; q < n && q <= after + 7; ++q) {
    const AskToken& t = tokens[q];
    if (t.kind == AskTokenKind::Number || t.kind == AskTokenKind::Sign) continue;
    if (t.kind != AskTokenKind::Word) return {};
    if (t.lower == "the" || t.lower == "a" || t.lower == "an") continue;
    return t.lower;
  }
  return {};
}

// Replaces "far" or "long" after "how" with the quantity asked for. No token is added or removed,
// so positions into the list stay valid.
void ask_name_asked_quantity(std::vector<AskToken>& tokens) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!is_word(tokens[i], "how")) continue;
    AskToken& next = tokens[i + 1];
    std::string name;
    if (is_word(next, "far")) name = "distance";
    if (is_word(next, "long")) {
      // "how long does it take" asks for a time, not a length.
      bool time = false;
      // The whole rest of the question is searched, since the verb may stand well after "how
      // long".
      for (std::size_t k = i + 2; k < tokens.size(); ++k)
        time = time || is_word(tokens[k], "take") || is_word(tokens[k], "takes") || is_word(tokens[k], "last");
      if (!time) name = "length";
    }
    // Both spellings are set because some checks compare `text` and others `lower`.
    if (!name.empty()) next.text = next.lower = name;
  }
}

}  // namespace telvar
