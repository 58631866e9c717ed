#include "formula/validators.h"

#include <cmath>
#include <string>

#include "formula/float_function.h"
#include "runtime/iter.h"
#include "runtime/text.h"

namespace telvar::model {

// --- Requirements ---
// --- Numbers ---
// --- Latitudes and longitudes ---

// --- Requirements ---

void orv_require(const V& cond, const V& message) {
  if (!cond) raise(py_value_error(py_str(message.py())));
}

void orv_require(bool cond, std::string_view message) {
  if (!cond) raise(py_value_error(std::string(message)));
}

namespace {

// A label with its suffix. The message is made only when a check fails: a text label formats
// unchanged under the empty spec, so nothing observable depends on making it earlier.
[[noreturn]] void fail(std::string_view label, std::string_view suffix) {
  std::string text;
  text.reserve(label.size() + suffix.size());
  text.append(label).append(suffix);
  raise(py_value_error(std::move(text)));
}

// --- Numbers ---

enum class Bound { None, Positive, Nonnegative };

constexpr std::string_view suffix_of(Bound bound) {
  switch (bound) {
    case Bound::None:
      return " must be a finite number";
    case Bound::Positive:
      return " must be a positive number";
    case Bound::Nonnegative:
      return " must be zero or positive";
  }
  return {};
}

// One counted comparison of a Float with a whole number, which compares as its double.
bool counted(bool holds) {
  detail::float_tick();
  return holds;
}

// The parts of the condition in order, stopping at the first false one: a number (not a Bool),
// finite, then the bound against the Int 0.
bool item_passes(const V& x, Bound bound) {
  const PyValue& v = x.py();
  if (v.is_float()) [[likely]] {
    // The steps below for a Float, with math.isfinite's answer read directly.
    const double d = v.as_float();
    if (!std::isfinite(d)) return false;
    switch (bound) {
      case Bound::None:
        return true;
      case Bound::Positive:
        return counted(0.0 < d);
      case Bound::Nonnegative:
        return counted(0.0 <= d);
    }
    return false;
  }
  if (!(v.is_int() || v.is_bigint() || v.is_float())) return false;
  if (!isfinite(x)) return false;
  switch (bound) {
    case Bound::None:
      return true;
    case Bound::Positive:
      return V(0) < x;
    case Bound::Nonnegative:
      return V(0) <= x;
  }
  return false;
}

void check_items(std::string_view label, const V& values, Bound bound) {
  const PyValue& v = values.py();
  if (py_is_sequence(v)) {
    // A list is read by index: an item check cannot change the list.
    const auto items = v.items_read();
    for (const PyValue& item : items)
      if (!item_passes(V(item), bound)) fail(label, suffix_of(bound));
    return;
  }
  auto items = py_iter(v);
  if (!items) raise(std::move(items).error());
  for (const PyValue& item : *items)
    if (!item_passes(V(item), bound)) fail(label, suffix_of(bound));
}

}  // namespace

void orv_check_finite(std::string_view label, const V& values) { check_items(label, values, Bound::None); }
void orv_check_positive(std::string_view label, const V& values) { check_items(label, values, Bound::Positive); }
void orv_check_nonnegative(std::string_view label, const V& values) {
  check_items(label, values, Bound::Nonnegative);
}

void orv_check_finite_value(std::string_view label, const V& value) {
  if (!item_passes(value, Bound::None)) fail(label, suffix_of(Bound::None));
}
void orv_check_positive_value(std::string_view label, const V& value) {
  if (!item_passes(value, Bound::Positive)) fail(label, suffix_of(Bound::Positive));
}
void orv_check_nonnegative_value(std::string_view label, const V& value) {
  if (!item_passes(value, Bound::Nonnegative)) fail(label, suffix_of(Bound::Nonnegative));
}

void orv_check_radius(const V& R) { orv_check_positive_value("the radius R", R); }

// --- Latitudes and longitudes ---
// A single value is checked as the one item of a tuple would be, without making the tuple.

void orv_check_latitude(std::string_view name, const V& value, bool allow_poles) {
  if (!item_passes(value, Bound::None)) fail(name, suffix_of(Bound::None));
  if (value.py().is_float()) [[likely]] {
    // The comparisons below with the Ints -90 and 90, each counted, the second only when the first holds.
    const double x = value.py().as_float();
    if (allow_poles) {
      if (!(counted(-90.0 <= x) && counted(x <= 90.0))) fail(name, " must lie between -90 and 90 degrees");
    } else if (!(counted(-90.0 < x) && counted(x < 90.0))) {
      fail(name, " must lie strictly between -90 and 90 degrees");
    }
    return;
  }
  if (allow_poles) {
    if (!(-V(90) <= value && value <= 90)) fail(name, " must lie between -90 and 90 degrees");
  } else if (!(-V(90) < value && value < 90)) {
    fail(name, " must lie strictly between -90 and 90 degrees");
  }
}

void orv_check_longitude(std::string_view name, const V& value) {
  if (!item_passes(value, Bound::None)) fail(name, suffix_of(Bound::None));
  if (value.py().is_float()) [[likely]] {
    // The comparisons below with the Ints -540 and 540, each counted, the second only when the first holds.
    const double x = value.py().as_float();
    if (!(counted(-540.0 <= x) && counted(x <= 540.0))) fail(name, " must be a longitude in degrees (-540 to 540)");
    return;
  }
  if (!(-V(540) <= value && value <= 540)) fail(name, " must be a longitude in degrees (-540 to 540)");
}

void orv_check_latitude_within(const V& lat, const V& lon, const V& limit) {
  orv_check_latitude("lat", lat, false);
  orv_check_longitude("lon", lon);
  if (!(abs(lat) <= limit)) {
    const V g = format(limit, "g");
    std::string text = "the latitude must lie within ";
    text.append(g.py().str_view()).append(" degrees of the equator");
    raise(py_value_error(std::move(text)));
  }
}

}  // namespace telvar::model
