#include <algorithm>
#include <array>
#include <cmath>

#include "ask/written_values.h"
#include "base/unicode.h"

namespace telvar {

namespace {

// --- Pieces of the words ---

// The words from `start` cut further into numbers, marks and letter runs, each knowing its word, so that
// "48°51'24\"N" and "48 deg 51 min 24 sec" give the same pieces.
enum class PieceKind { Number, Mark, Letters };
struct Piece {
  PieceKind kind;
  std::string text;   // lower form; a mark is one character
  std::string typed;  // as typed (a hemisphere "S" keeps its case)
  std::size_t word;   // index into the words
  bool last;          // the last piece of its word
};

bool ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool mark_char(char32_t c) {
  return c == U'\u00B0' || c == U'\u00BA' || c == U'\'' || c == U'"' || c == U'\u2032' || c == U'\u2033' ||
         c == U'\u2019' || c == U'\u201D' || c == U',' || c == U':' || c == U'/';
}

// At most this many words are looked at: "40 ° 26 ′ 46 ″ N" is seven.
constexpr std::size_t k_angle_words = 9;

std::vector<Piece> pieces_of(const WrittenWords& words, std::size_t start, std::size_t count) {
  std::vector<Piece> out;
  for (std::size_t w = start; w < words.size() && w < start + count; ++w) {
    const Result<std::u32string> lower = unicode::utf8_decode(words[w].lower);
    const Result<std::u32string> typed = unicode::utf8_decode(words[w].typed);
    if (!lower || !typed || lower->size() != typed->size()) {
      out.push_back({PieceKind::Letters, words[w].lower, words[w].typed, w, true});
      continue;
    }
    const std::u32string& s = *lower;
    std::size_t i = 0;
    const std::size_t first = out.size();
    while (i < s.size()) {
      const std::size_t from = i;
      PieceKind kind = PieceKind::Letters;
      const bool sign = (s[i] == U'-' || s[i] == U'+') && i + 1 < s.size() && (ascii_digit(s[i + 1]) || s[i + 1] == U'.');
      if (ascii_digit(s[i]) || sign || (s[i] == U'.' && i + 1 < s.size() && ascii_digit(s[i + 1]))) {
        kind = PieceKind::Number;
        ++i;
        while (i < s.size() && (ascii_digit(s[i]) || s[i] == U'.')) ++i;
      } else if (mark_char(s[i])) {
        kind = PieceKind::Mark;
        ++i;
      } else {
        while (i < s.size() && !ascii_digit(s[i]) && !mark_char(s[i])) ++i;
      }
      out.push_back({kind, unicode::utf8_encode(s.substr(from, i - from)),
                     unicode::utf8_encode(typed->substr(from, i - from)), w, false});
    }
    if (out.size() > first) out.back().last = true;
  }
  return out;
}

bool degree_mark(const Piece& p) {
  return (p.kind == PieceKind::Mark && (p.text == "\u00B0" || p.text == "\u00BA")) ||
         (p.kind == PieceKind::Letters && (p.text == "deg" || p.text == "degs" || p.text == "degree" || p.text == "degrees"));
}
bool minute_mark(const Piece& p) {
  return (p.kind == PieceKind::Mark && (p.text == "'" || p.text == "\u2032" || p.text == "\u2019")) ||
         (p.kind == PieceKind::Letters && (p.text == "min" || p.text == "mins" || p.text == "minute" ||
                                           p.text == "minutes" || p.text == "arcmin" || p.text == "arcminutes"));
}
bool second_mark(const Piece& p) {
  return (p.kind == PieceKind::Mark && (p.text == "\"" || p.text == "\u2033" || p.text == "\u201D")) ||
         (p.kind == PieceKind::Letters && (p.text == "sec" || p.text == "secs" || p.text == "second" ||
                                           p.text == "seconds" || p.text == "arcsec" || p.text == "arcseconds"));
}

std::optional<double> number_of(const Piece& p) {
  if (p.kind != PieceKind::Number || !written_is_numeral(p.text)) return std::nullopt;
  const WrittenWords one = {written_word(p.text)};
  const std::optional<WrittenNumber> n = written_number_at(one, 0);
  if (!n) return std::nullopt;
  return n->value;
}

// A hemisphere piece; a lone "s" after a bare number is seconds unless typed as a capital.
std::optional<char> hemisphere_of(const Piece& p, bool bare) {
  if (p.kind != PieceKind::Letters) return std::nullopt;
  const std::optional<char> h = written_hemisphere(p.text);
  if (h && bare && p.text == "s" && p.typed != "S") return std::nullopt;
  return h;
}

struct AngleReading {
  WrittenAngle angle;
  std::size_t end = 0;  // one past the last piece
};

bool whole_number(double x) { return std::floor(x) == x; }

bool decimal_numeral(std::string_view text) {
  return written_is_numeral(text) && text.find('.') != std::string_view::npos;
}

// The angle read from piece `at` on: the longest reading that ends at a word's end and says it is an angle.
std::optional<AngleReading> angle_from(const std::vector<Piece>& p, std::size_t at) {
  const std::size_t n = p.size();
  const std::optional<double> d = at < n ? number_of(p[at]) : std::nullopt;
  if (!d) return std::nullopt;
  std::optional<AngleReading> best;
  WrittenAngle a;
  a.whole = *d;
  bool degree = false, minute_marked = false, second_marked = false;
  const auto offer = [&](std::size_t end, std::optional<char> h) {
    // A comma glued to the end ("40.7 N,") closes the angle.
    if (end > 0 && end < n && p[end].text == "," && p[end].word == p[end - 1].word && p[end].last) ++end;
    if (end == 0 || end > n || !p[end - 1].last) return;
    const bool marks = degree || minute_marked || second_marked;
    if (!marks && !h) return;  // bare numbers are an angle only with their hemisphere
    if ((a.has_minutes || a.has_seconds) && !whole_number(a.whole)) return;
    if (a.minutes < 0 || a.minutes >= 60 || a.seconds < 0 || a.seconds >= 60) return;
    WrittenAngle out = a;
    out.hemisphere = h;
    out.marked = true;
    const double magnitude = std::fabs(a.whole) + a.minutes / 60 + a.seconds / 3600;
    const bool negative = std::signbit(a.whole) || (h && (*h == 's' || *h == 'w'));
    out.degrees = negative ? -magnitude : magnitude;
    if (std::fabs(out.degrees) > 360 || !std::isfinite(out.degrees)) return;
    best = AngleReading{out, end};
  };
  const auto offer_with_hemisphere = [&](std::size_t i) {
    offer(i, std::nullopt);
    const bool bare = !degree && !minute_marked && !second_marked;
    if (i < n)
      if (const auto h = hemisphere_of(p[i], bare)) offer(i + 1, h);
  };
  std::size_t i = at + 1;
  if (i < n && degree_mark(p[i])) {
    degree = true;
    ++i;
  }
  offer_with_hemisphere(i);
  // An unsigned number at piece i, or nothing.
  const auto part = [&](std::size_t k) -> std::optional<double> {
    if (k >= n || p[k].kind != PieceKind::Number || p[k].text.front() == '-' || p[k].text.front() == '+')
      return std::nullopt;
    return number_of(p[k]);
  };
  // Minutes: a number with its mark; glued to the degree sign without one ("52°30"); or bare before a
  // hemisphere ("48 51 24 N"). Seconds the same, their mark also written as two apostrophes.
  const std::optional<double> m = part(i);
  if (!m) return best;
  a.minutes = *m;
  a.has_minutes = true;
  ++i;
  if (i < n && minute_mark(p[i])) {
    minute_marked = true;
    ++i;
  }
  offer_with_hemisphere(i);
  const std::optional<double> sec = part(i);
  if (!sec) return best;
  a.seconds = *sec;
  a.has_seconds = true;
  ++i;
  if (i < n && second_mark(p[i])) {
    second_marked = true;
    ++i;
  } else if (i + 1 < n && p[i].text == "'" && p[i + 1].text == "'" && p[i].word == p[i + 1].word) {
    second_marked = true;
    i += 2;
  }
  offer_with_hemisphere(i);
  return best;
}

// A place name before a pair: one to three words of letters, each capitalised, none a hemisphere or a
// unit; "New York", "Oslo", "Paris,".
std::size_t label_words_at(const WrittenWords& words, std::size_t start) {
  std::size_t k = start;
  while (k < words.size() && k < start + 3) {
    std::string_view t = words[k].typed;
    if (t.ends_with(',')) t.remove_suffix(1);
    const Result<std::u32string> chars = unicode::utf8_decode(t);
    if (!chars || chars->empty() || !unicode::is_upper((*chars)[0]) ||
        !std::all_of(chars->begin(), chars->end(), [](char32_t c) { return unicode::is_alphabetic(c) || c == U'-'; }))
      break;
    if (written_hemisphere(words[k].lower)) break;
    ++k;
  }
  return k - start;
}

// "(46.95, 7.45, 540 m)": a third number in the brackets of a point, with a length unit and the
// closing bracket after it, is that point's height, not a third item of a list; so it is with a word that
// says so before the bracket ("154 m height", "540 m above the ellipsoid"). A height below something is
// not one of those words: its sign is not read here.
bool height_closes(const WrittenWords& words, std::size_t start, std::size_t third) {
  if (start == 0 || words[start - 1].lower != "(") return false;
  const std::optional<WrittenUnit> unit = written_unit_at(words, third + 1);
  if (!unit) return false;
  const std::optional<Unit> length = written_engine_unit(unit->text);
  std::size_t close = third + 1 + unit->used;
  static constexpr std::array<std::string_view, 8> k_height_words = {"height", "elevation", "altitude", "high",
                                                                     "up",     "above",     "the",      "ellipsoid"};
  for (std::size_t said = 0; said < 3 && close < words.size() &&
                             std::find(k_height_words.begin(), k_height_words.end(), words[close].lower) != k_height_words.end();
       ++said)
    ++close;
  // "650 m above the WGS84 ellipsoid": after a height word, the name of the ellipsoid it is measured from,
  // up to the bracket. A height above sea level is another quantity and stays unread.
  if (close > third + 1 + unit->used && close < words.size() && words[close].lower != ")") {
    std::size_t named = close;
    while (named < words.size() && named < close + 3 && words[named].lower != "ellipsoid" && words[named].lower != ")" &&
           !written_is_numeral(words[named].lower) && words[named].lower != ",")
      ++named;
    if (named < words.size() && words[named].lower == "ellipsoid") close = named + 1;
  }
  return length && written_is_length_unit(*length) && close < words.size() && words[close].lower == ")";
}

std::optional<WrittenPair> bare_pair_at(const WrittenWords& words, std::size_t start) {
  // "(51.5, -0.12)" as one word, as the sentence reader joins a point.
  if (start < words.size()) {
    std::string_view t = words[start].typed;
    if (t.size() > 4 && t.front() == '(' && t.back() == ')') {
      t = t.substr(1, t.size() - 2);
      const std::size_t comma = t.find(',');
      if (comma != std::string_view::npos) {
        const std::string_view x = unicode::trim_white_space(t.substr(0, comma));
        const std::string_view y = unicode::trim_white_space(t.substr(comma + 1));
        if (written_is_numeral(x) && written_is_numeral(y)) {
          const auto a = written_number_at({written_word(x)}, 0);
          const auto b = written_number_at({written_word(y)}, 0);
          if (a && b && std::fabs(a->value) <= 90 && std::fabs(b->value) <= 180)
            return WrittenPair{"", 0, a->value, b->value, false, 1};
        }
      }
    }
  }
  // "51.5074, -0.1278", the comma written apart or glued to the first number; "60.39 5.32", two numbers
  // with decimals side by side as coordinates are written.
  if (start + 1 >= words.size()) return std::nullopt;
  std::string first = words[start].lower;
  std::size_t next = start + 1;
  const bool spaced = decimal_numeral(first) && decimal_numeral(words[next].lower);
  if (!spaced) {
    if (first.ends_with(',')) {
      first.pop_back();
    } else if (words[next].lower == ",") {
      ++next;
    } else {
      return std::nullopt;
    }
  }
  if (next >= words.size() || !written_is_numeral(first) || !written_is_numeral(words[next].lower)) return std::nullopt;
  // A third number after it makes a list; a degree sign or a percent makes the numbers something else.
  if (const std::size_t after = next + 1; after < words.size()) {
    const std::string& w = words[after].lower;
    if (w == "\u00B0" || w == "%" || w == "deg" || w == "degrees") return std::nullopt;
    if (spaced && written_is_numeral(w)) return std::nullopt;
    if (w == "," && after + 1 < words.size() && written_is_numeral(words[after + 1].lower) &&
        !height_closes(words, start, after + 1))
      return std::nullopt;
  }
  const auto a = written_number_at({written_word(first)}, 0);
  const auto b = written_number_at({words[next]}, 0);
  if (!a || !b || std::fabs(a->value) > 90 || std::fabs(b->value) > 180) return std::nullopt;
  return WrittenPair{"", 0, a->value, b->value, false, next + 1 - start};
}

// "(51.5 N, 0.0)": a latitude with its letter, a comma, then the longitude as a bare number that ends the
// point (a bracket, a comma or the sentence's end after it). A unit or another number after it makes it
// some other value ("45 N, 10 km").
std::optional<double> bare_longitude_after(const WrittenWords& words, const WrittenAngle& latitude, std::size_t end,
                                           std::size_t number) {
  if (*latitude.hemisphere != 'n' && *latitude.hemisphere != 's') return std::nullopt;
  const bool comma = (number > end && words[end].lower == ",") || (end > 0 && words[end - 1].lower.ends_with(','));
  if (!comma || number >= words.size()) return std::nullopt;
  std::string text = words[number].lower;
  const bool glued_comma = text.ends_with(',');
  if (glued_comma) text.pop_back();
  if (!written_is_numeral(text)) return std::nullopt;
  if (!glued_comma && number + 1 < words.size()) {
    const std::string& after = words[number + 1].lower;
    if (after != ")" && after != "," && after != "?" && after != "." && after != ";") return std::nullopt;
  }
  const std::optional<WrittenNumber> lon = written_number_at({written_word(text)}, 0);
  if (!lon || std::fabs(lon->value) > 180 || std::fabs(latitude.degrees) > 90) return std::nullopt;
  return lon->value;
}

// "40.7128 N 74.0060 W", "74.0060 W, 40.7128 N", "(51.5 N, 0.0)": a point whose first angle `one` (at
// word `at`) carries its hemisphere.
std::optional<WrittenPair> lettered_pair_at(const WrittenWords& words, const WrittenAngle& one, std::size_t at) {
  std::size_t next = at + one.used;
  if (next < words.size() && (words[next].lower == "," || words[next].lower == "and")) ++next;
  const std::optional<WrittenAngle> two = written_angle_at(words, next);
  if (two && two->hemisphere) {
    const auto latitude = [](char h) { return h == 'n' || h == 's'; };
    if (latitude(*one.hemisphere) == latitude(*two->hemisphere)) return std::nullopt;
    const WrittenAngle& lat = latitude(*one.hemisphere) ? one : *two;
    const WrittenAngle& lon = latitude(*one.hemisphere) ? *two : one;
    if (std::fabs(lat.degrees) > 90 || std::fabs(lon.degrees) > 180) return std::nullopt;
    return WrittenPair{"", 0, lat.degrees, lon.degrees, true, next + two->used - at};
  }
  if (const std::optional<double> lon = bare_longitude_after(words, one, at + one.used, next))
    return WrittenPair{"", 0, one.degrees, *lon, false, next + 1 - at};
  return std::nullopt;
}

// "40.7128°, -74.0060°", "48°51'24\", 2°17'40\"": two angles in degrees apart by a comma, no hemisphere on
// either, are a point written latitude first; a third after them makes a list of angles.
std::optional<WrittenPair> degree_pair_at(const WrittenWords& words, const WrittenAngle& one, std::size_t at) {
  // An angle and a comma before it make this one the middle of a list.
  const auto angle_end = [](std::string_view w) {
    return w.ends_with("\u00B0") || w.ends_with("'") || w.ends_with("\"") || w == "deg" || w == "degrees";
  };
  if (at >= 1) {
    std::string_view before = words[at - 1].lower;
    if (before == "," && at >= 2) before = words[at - 2].lower;
    else if (before.ends_with(',')) before.remove_suffix(1);
    else before = {};
    if (angle_end(before)) return std::nullopt;
  }
  std::size_t next = at + one.used;
  const bool glued_comma = words[next - 1].lower.ends_with(',');
  if (!glued_comma) {
    if (next >= words.size() || words[next].lower != ",") return std::nullopt;
    ++next;
  }
  const std::optional<WrittenAngle> two = written_angle_at(words, next);
  if (!two || two->hemisphere || std::fabs(one.degrees) > 90 || std::fabs(two->degrees) > 180) return std::nullopt;
  std::size_t after = next + two->used;
  if (after < words.size() && (words[after].lower == "," || words[after - 1].lower.ends_with(','))) {
    if (words[after].lower == ",") ++after;
    if (written_angle_at(words, after)) return std::nullopt;
  }
  return WrittenPair{"", 0, one.degrees, two->degrees, false, next + two->used - at};
}

WrittenValue written_value(WrittenValueKind kind, double first, std::size_t begin, std::size_t used) {
  WrittenValue v;
  v.kind = kind;
  v.first = first;
  v.begin = begin;
  v.used = used;
  return v;
}

struct CompassPoint {
  std::string_view word;
  double degrees;
};
constexpr std::array<CompassPoint, 12> k_compass_points = {{
    {"north", 0}, {"east", 90}, {"south", 180}, {"west", 270},
    {"north-east", 45}, {"northeast", 45}, {"south-east", 135}, {"southeast", 135},
    {"south-west", 225}, {"southwest", 225}, {"north-west", 315}, {"northwest", 315},
}};

// A compass direction; a cardinal word only after a word that makes it one ("due east", "bearing
// north"), since after a number or alone it is a hemisphere or a place ("45 north", "how far north").
std::optional<WrittenValue> direction_at(const WrittenWords& words, std::size_t start) {
  const auto point = std::find_if(k_compass_points.begin(), k_compass_points.end(),
                                  [&](const CompassPoint& p) { return p.word == words[start].lower; });
  if (point == k_compass_points.end()) return std::nullopt;
  const bool cardinal = point - k_compass_points.begin() < 4;
  const std::string_view before = start > 0 ? std::string_view(words[start - 1].lower) : std::string_view();
  if (start > 0 && written_is_numeral(before)) return std::nullopt;
  if (cardinal && before != "due" && before != "bearing" && before != "heading" && before != "towards" &&
      before != "toward")
    return std::nullopt;
  return written_value(WrittenValueKind::Direction, point->degrees, start, 1);
}

// "1 degree of longitude", "one degree of longitude", "a degree of longitude", "2.5 degrees of longitude".
std::optional<WrittenValue> longitude_span_at(const WrittenWords& words, std::size_t start) {
  if (start + 3 >= words.size()) return std::nullopt;
  double span = 1;
  const std::string& count = words[start].lower;
  if (count != "a" && count != "one") {
    const std::optional<WrittenNumber> n =
        written_is_numeral(count) ? written_number_at({words[start]}, 0) : std::nullopt;
    if (!n || !(n->value > 0)) return std::nullopt;
    span = n->value;
  }
  const std::string& mark = words[start + 1].lower;
  if ((mark != "degree" && mark != "degrees" && mark != "deg" && mark != "\u00B0") || words[start + 2].lower != "of" ||
      words[start + 3].lower != "longitude")
    return std::nullopt;
  return written_value(WrittenValueKind::LongitudeSpan, span, start, 4);
}

}  // namespace

std::optional<double> written_compass_point(std::string_view lower) {
  for (const CompassPoint& p : k_compass_points)
    if (p.word == lower) return p.degrees;
  return std::nullopt;
}

std::optional<char> written_hemisphere(std::string_view lower) {
  if (lower == "n" || lower == "north") return 'n';
  if (lower == "s" || lower == "south") return 's';
  if (lower == "e" || lower == "east") return 'e';
  if (lower == "w" || lower == "west") return 'w';
  return std::nullopt;
}

std::optional<WrittenAngle> written_angle_at(const WrittenWords& words, std::size_t start) {
  if (start >= words.size()) return std::nullopt;
  const std::vector<Piece> pieces = pieces_of(words, start, k_angle_words);
  const std::optional<AngleReading> read = angle_from(pieces, 0);
  if (!read) return std::nullopt;
  WrittenAngle angle = read->angle;
  angle.used = pieces[read->end - 1].word - start + 1;
  return angle;
}

std::optional<WrittenPair> written_pair_at(const WrittenWords& words, std::size_t start) {
  const std::size_t label = label_words_at(words, start);
  // The pair at `start`, else after a place name.
  const std::size_t skips[] = {0, label};
  for (std::size_t attempt = 0; attempt < (label > 0 ? 2u : 1u); ++attempt) {
    const std::size_t skip = skips[attempt];
    const std::size_t at = start + skip;
    std::optional<WrittenPair> pair = bare_pair_at(words, at);
    if (!pair) {
      const std::optional<WrittenAngle> one = written_angle_at(words, at);
      if (!one) continue;
      pair = one->hemisphere ? lettered_pair_at(words, *one, at) : degree_pair_at(words, *one, at);
      if (!pair) continue;
    }
    if (skip > 0) {
      std::string text;
      for (std::size_t k = start; k < at; ++k) text += (k > start ? " " : "") + words[k].typed;
      if (text.ends_with(',')) text.pop_back();
      pair->label = text;
      pair->label_words = skip;
      pair->used += skip;
    }
    return pair;
  }
  return std::nullopt;
}

namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "one to 250 000", "1 in fifty thousand": the fraction said in words. Its denominator is at least a
// hundred and has no unit, as "one in five" is odds and "1 to 500 m" a range, never a map's fraction.
std::optional<WrittenScale> worded_scale_at(const WrittenWords& words, std::size_t start) {
  if (start + 2 >= words.size() || (words[start].lower != "one" && words[start].lower != "1")) return std::nullopt;
  if (words[start + 1].lower != "to" && words[start + 1].lower != "in") return std::nullopt;
  if (start > 0 && (words[start - 1].lower == "from" || words[start - 1].lower == "between")) return std::nullopt;
  const std::size_t at = start + 2;
  std::optional<WrittenNumber> d;
  if (all_digits(words[at].lower)) {
    // Digit groups written apart ("250 000").
    std::string digits = words[at].lower;
    std::size_t used = 1;
    while (digits.size() <= 6 && at + used < words.size() && words[at + used].lower.size() == 3 &&
           all_digits(words[at + used].lower))
      digits += words[at + used++].lower;
    d = written_number_at({written_word(digits)}, 0);
    if (d) d->used = used;
    if (written_unit_at(words, at + used)) return std::nullopt;
  } else {
    d = written_number_at(words, at);
  }
  if (!d || d->unit || !(d->value >= 100) || !std::isfinite(d->value)) return std::nullopt;
  return WrittenScale{d->value, 2 + d->used};
}

}  // namespace

std::optional<WrittenScale> written_scale_at(const WrittenWords& words, std::size_t start) {
  if (std::optional<WrittenScale> worded = worded_scale_at(words, start)) return worded;
  std::size_t at = start;
  if (at < words.size() && words[at].lower == "rf") ++at;
  const std::vector<Piece> p = pieces_of(words, at, 6);
  // 1 then ":" or "/" then the denominator, its digit groups written apart ("25 000") or with commas.
  if (p.size() < 3 || p[0].text != "1" || p[1].kind != PieceKind::Mark || (p[1].text != ":" && p[1].text != "/") ||
      p[2].kind != PieceKind::Number)
    return std::nullopt;
  std::string digits = p[2].text;
  std::size_t end = 3;
  while (end + 1 < p.size() && p[end].text == "," && p[end + 1].kind == PieceKind::Number && p[end + 1].text.size() == 3) {
    digits += p[end + 1].text;
    end += 2;
  }
  const bool grouped = end == 3 && p[2].text.size() <= 3 && digits.find_first_not_of("0123456789") == std::string::npos;
  while (grouped && end < p.size() && p[end - 1].last && p[end].kind == PieceKind::Number && p[end].last &&
         p[end].text.size() == 3 && std::all_of(p[end].text.begin(), p[end].text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    digits += p[end].text;
    ++end;
  }
  if (!p[end - 1].last || !written_is_numeral(digits)) return std::nullopt;
  const std::optional<WrittenNumber> d = written_number_at({written_word(digits)}, 0);
  if (!d || !(d->value > 0) || !std::isfinite(d->value)) return std::nullopt;
  return WrittenScale{d->value, p[end - 1].word - start + 1};
}

std::optional<WrittenRange> written_range_at(const WrittenWords& words, std::size_t start) {
  if (start >= words.size()) return std::nullopt;
  const std::string& lead = words[start].lower;
  const bool from = lead == "from" || lead == "between";
  const std::string_view joiner = lead == "between" ? "and" : "to";
  const std::size_t at = from ? start + 1 : start;
  // One end: an angle with its marks, in degrees; else a number with its unit.
  const auto end_at = [&](std::size_t i) -> std::optional<WrittenNumber> {
    if (const auto angle = written_angle_at(words, i); angle && (angle->hemisphere || angle->has_minutes))
      return WrittenNumber{written_number_text(angle->degrees), "deg", angle->degrees, angle->used};
    return written_number_at(words, i);
  };
  std::optional<WrittenNumber> low = end_at(at);
  if (!low) return std::nullopt;
  const std::size_t link = at + low->used;
  if (link >= words.size() || (words[link].lower != joiner && !(from && words[link].lower == "-"))) return std::nullopt;
  std::optional<WrittenNumber> high = end_at(link + 1);
  if (!high) return std::nullopt;
  // Without "from" or "between", "10 to 20" is a range only when an end says its unit.
  if (!from && !low->unit && !high->unit) return std::nullopt;
  if (!low->unit && high->unit) low->unit = high->unit;
  return WrittenRange{std::move(*low), std::move(*high), link + 1 + high->used - start};
}

std::vector<WrittenValue> written_values_in(const WrittenWords& words) {
  std::vector<WrittenValue> out;
  for (std::size_t w = 0; w < words.size();) {
    if (std::optional<WrittenValue> direction = direction_at(words, w)) {
      out.push_back(*direction);
      w += direction->used;
      continue;
    }
    // The equator is the latitude 0.
    if (words[w].lower == "equator") {
      WrittenValue v = written_value(WrittenValueKind::Latitude, 0, w, 1);
      v.angle.hemisphere = 'n';
      v.angle.marked = true;
      out.push_back(std::move(v));
      ++w;
      continue;
    }
    if (std::optional<WrittenValue> span = longitude_span_at(words, w)) {
      out.push_back(*span);
      w += span->used;
      continue;
    }
    // A number that continues a run of numbers starts no pair of its own ("1, 2, 3", "50.1 51.5 -0.12").
    const bool continues = w >= 1 && (written_is_numeral(words[w - 1].lower) ||
                                      (w >= 2 && words[w - 1].lower == "," && written_is_numeral(words[w - 2].lower)));
    std::optional<WrittenPair> pair = written_pair_at(words, w);
    if (pair && (pair->label_words > 0 || !continues)) {
      WrittenValue v = written_value(WrittenValueKind::Point, pair->lat, w, pair->used);
      v.second = pair->lon;
      v.label = pair->label;
      out.push_back(std::move(v));
      w += pair->used;
      continue;
    }
    if (const std::optional<WrittenScale> scale = written_scale_at(words, w)) {
      out.push_back(written_value(WrittenValueKind::Scale, scale->denominator, w, scale->used));
      w += scale->used;
      continue;
    }
    const std::optional<WrittenAngle> angle = written_angle_at(words, w);
    // A sign and a hemisphere together ("-45 N") say two things; neither is taken.
    const bool latitude = angle && angle->hemisphere && (*angle->hemisphere == 'n' || *angle->hemisphere == 's');
    // Beyond 90 or 180 degrees a number with a hemisphere letter is no latitude or longitude: "334786 E"
    // is a grid easting.
    const bool in_range = angle && (!angle->hemisphere || std::fabs(angle->degrees) <= (latitude ? 90 : 180));
    if (angle && in_range && (angle->has_minutes || angle->hemisphere) &&
        !(angle->hemisphere && std::signbit(angle->whole))) {
      const WrittenValueKind kind = !angle->hemisphere ? WrittenValueKind::Angle
                                    : latitude         ? WrittenValueKind::Latitude
                                                       : WrittenValueKind::Longitude;
      WrittenValue v = written_value(kind, angle->degrees, w, angle->used);
      v.angle = *angle;
      out.push_back(std::move(v));
      w += angle->used;
      continue;
    }
    ++w;
  }
  return out;
}

WrittenWords written_words_of(const std::vector<AskToken>& tokens, std::vector<std::size_t>& first_token) {
  WrittenWords words;
  first_token.clear();
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    const AskToken& token = tokens[t];
    const bool sign = (token.text == "-" || token.text == "+") && t + 1 < tokens.size() &&
                      tokens[t + 1].kind == AskTokenKind::Number && !tokens[t + 1].blank_before;
    first_token.push_back(t);
    if (sign) {
      words.push_back(written_word(token.text + tokens[t + 1].text));
      ++t;
    } else {
      words.push_back(written_word(token.text));
    }
  }
  first_token.push_back(tokens.size());
  return words;
}

std::string ask_located_on(const std::vector<AskToken>& tokens, std::size_t after) {
  const std::size_t n = tokens.size();
  if (after >= n || tokens[after].kind != AskTokenKind::Word || tokens[after].lower != "on") return {};
  for (std::size_t q = after + 1; q < n && q <= after + 7; ++q) {
    const AskToken& t = tokens[q];
    if (t.kind == AskTokenKind::Number || t.kind == AskTokenKind::Sign) continue;
    if (t.kind != AskTokenKind::Word) return {};
    if (t.lower == "the" || t.lower == "a" || t.lower == "an" || t.lower == "my" || t.lower == "our" ||
        t.lower == "your" || t.lower == "this")
      continue;
    return t.lower;
  }
  return {};
}

}  // namespace telvar
