// A small pack for the question reader's tests: synthetic capabilities with choice, list, integer and
// percent inputs, two look-alikes with equal input signatures, and documented questions with checks.
// Later reader tests extend it; it keeps its own model id so that no cache mistakes it for another pack.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "solve/pack.h"

namespace telvar::ask_test {

// The custom delimiter is needed because the JSON itself contains a parenthesis followed by a
// quote, as in "Geary of the values (4, 7, 9)", which would end a plain raw string. The search
// tests depend on the wording: they expect "global " to list exactly t_geary and t_moran with
// equal scores, and "ellips" exactly t_route, so a new capability using such a word can change
// their lists. Forms pair a question with the inputs to read from it, so "25 %" stands as 0.25.
// Box's six checks each raise one input by 0.25, a going from 1.5 to 1.75. Only t_offset has no
// form.
inline constexpr const char* k_pack_text = R"pack({
"model": "ask-test", "version": "1",
"kinds": {
  "length": {"unit": "m", "dim": ["0", "1", "0", "0", "0", "0", "0", "0"]},
  "angle": {"unit": "rad", "dim": ["0", "0", "0", "0", "0", "0", "0", "1"]},
  "number": {"unit": "1", "dim": ["0", "0", "0", "0", "0", "0", "0", "0"]}
},
"relations": [],
"procedures": [
  {"key": "t_box", "name": "Box of six sides", "primary": "V",
   "inputs": [{"symbol": "a", "kind": "length"}, {"symbol": "b", "kind": "length"}, {"symbol": "c", "kind": "length"},
              {"symbol": "d", "kind": "length"}, {"symbol": "e", "kind": "length"}, {"symbol": "f", "kind": "length"}],
   "outputs": [{"symbol": "V", "kind": "number", "meaning": "volume"}, {"symbol": "S", "kind": "number", "meaning": "surface"}]},
  {"key": "t_pair", "name": "Pair sum", "primary": "s",
   "inputs": [{"symbol": "x", "kind": "number"}, {"symbol": "y", "kind": "number"}],
   "outputs": [{"symbol": "s", "kind": "number"}]},
  {"key": "t_route", "name": "Route on an ellipsoid", "primary": "lat2",
   "inputs": [{"symbol": "lat1", "kind": "angle"}, {"symbol": "lat2", "kind": "angle"},
              {"symbol": "distance", "kind": "length"},
              {"symbol": "ellipsoid", "type": "choice", "choices": ["WGS84", "GRS80"]}],
   "outputs": [{"symbol": "lat2", "kind": "angle"}, {"symbol": "azi2", "kind": "angle"}]},
  {"key": "t_share", "name": "Share of a total", "primary": "part",
   "inputs": [{"symbol": "share", "kind": "number", "type": "number"}, {"symbol": "total", "kind": "number"}],
   "outputs": [{"symbol": "part", "kind": "number"}]},
  {"key": "t_count", "name": "Grid count", "primary": "cells",
   "inputs": [{"symbol": "count", "kind": "number", "type": "integer"}, {"symbol": "lat", "kind": "angle"}],
   "outputs": [{"symbol": "cells", "kind": "number"}]},
  {"key": "t_population", "name": "Population total", "primary": "sum",
   "inputs": [{"symbol": "pop", "kind": "number", "type": "vector"}, {"symbol": "n", "kind": "number"}],
   "outputs": [{"symbol": "sum", "kind": "number"}]},
  {"key": "t_moran", "name": "Global Moran index", "primary": "I",
   "inputs": [{"symbol": "values", "kind": "number", "type": "vector"}, {"symbol": "weights", "kind": "number", "type": "matrix"}],
   "outputs": [{"symbol": "I", "kind": "number"}, {"symbol": "z", "kind": "number"}]},
  {"key": "t_geary", "name": "Global Geary index", "primary": "C",
   "inputs": [{"symbol": "values", "kind": "number", "type": "vector"}, {"symbol": "weights", "kind": "number", "type": "matrix"}],
   "outputs": [{"symbol": "C", "kind": "number"}, {"symbol": "z", "kind": "number"}]},
  {"key": "t_offset", "name": "Signed offset", "primary": "o",
   "inputs": [{"symbol": "shift", "kind": "length"}],
   "outputs": [{"symbol": "o", "kind": "length"}]},
  {"key": "t_radius", "name": "Sphere area", "primary": "A",
   "inputs": [{"symbol": "R", "kind": "length"}],
   "outputs": [{"symbol": "A", "kind": "number"}]}
],
"forms": [
  {"q": "Box: a = 1.5, b = 2.5, c = 3.5, d = 4.5, e = 5.5, f = 6.5", "outcome": "SOLVED", "key": "t_box",
   "inputs": {"a": 1.5, "b": 2.5, "c": 3.5, "d": 4.5, "e": 5.5, "f": 6.5},
   "checks": [
     {"q": "Box: a = 1.75, b = 2.5, c = 3.5, d = 4.5, e = 5.5, f = 6.5", "inputs": {"a": 1.75, "b": 2.5, "c": 3.5, "d": 4.5, "e": 5.5, "f": 6.5}},
     {"q": "Box: a = 1.5, b = 2.75, c = 3.5, d = 4.5, e = 5.5, f = 6.5", "inputs": {"a": 1.5, "b": 2.75, "c": 3.5, "d": 4.5, "e": 5.5, "f": 6.5}},
     {"q": "Box: a = 1.5, b = 2.5, c = 3.75, d = 4.5, e = 5.5, f = 6.5", "inputs": {"a": 1.5, "b": 2.5, "c": 3.75, "d": 4.5, "e": 5.5, "f": 6.5}},
     {"q": "Box: a = 1.5, b = 2.5, c = 3.5, d = 4.75, e = 5.5, f = 6.5", "inputs": {"a": 1.5, "b": 2.5, "c": 3.5, "d": 4.75, "e": 5.5, "f": 6.5}},
     {"q": "Box: a = 1.5, b = 2.5, c = 3.5, d = 4.5, e = 5.75, f = 6.5", "inputs": {"a": 1.5, "b": 2.5, "c": 3.5, "d": 4.5, "e": 5.75, "f": 6.5}},
     {"q": "Box: a = 1.5, b = 2.5, c = 3.5, d = 4.5, e = 5.5, f = 6.75", "inputs": {"a": 1.5, "b": 2.5, "c": 3.5, "d": 4.5, "e": 5.5, "f": 6.75}}]},
  {"q": "Pair: x = 1, y = 2", "outcome": "SOLVED", "key": "t_pair", "inputs": {"x": 1, "y": 2},
   "checks": [{"q": "Pair: x = 3, y = 4", "inputs": {"x": 3, "y": 4}}]},
  {"q": "Route: lat1 = 29.5, lat2 = 29.5, distance = 100 km, ellipsoid = WGS84", "outcome": "SOLVED", "key": "t_route",
   "inputs": {"lat1": 29.5, "lat2": 29.5, "distance": "100 km", "ellipsoid": "WGS84"},
   "checks": [{"q": "Route: lat1 = 29.5, lat2 = 29.5, distance = 200 km, ellipsoid = WGS84", "inputs": {"lat1": 29.5, "lat2": 29.5, "distance": "200 km", "ellipsoid": "WGS84"}},
              {"q": "Route: lat1 = 29.5, lat2 = 29.5, distance = 100 km, ellipsoid = GRS80", "inputs": {"lat1": 29.5, "lat2": 29.5, "distance": "100 km", "ellipsoid": "GRS80"}}]},
  {"q": "Share: share = 25 %, total = 80 m", "outcome": "SOLVED", "key": "t_share", "inputs": {"share": 0.25, "total": 80},
   "checks": [{"q": "Share: share = 30 %, total = 80 m", "inputs": {"share": 0.3, "total": 80}},
              {"q": "Share: share = 25 %, total = 90 m", "inputs": {"share": 0.25, "total": 90}}]},
  {"q": "Grid: count = 40, lat = 40.5, span = 2 km", "outcome": "SOLVED", "key": "t_count", "inputs": {"count": 40, "lat": 40.5, "span": 2000},
   "checks": [{"q": "Grid: count = 41, lat = 40.5, span = 2 km", "inputs": {"count": 41, "lat": 40.5, "span": 2000}},
              {"q": "Grid: count = 40, lat = 41.5, span = 2 km", "inputs": {"count": 40, "lat": 41.5, "span": 2000}},
              {"q": "Grid: count = 40, lat = 40.5, span = 3 km", "inputs": {"count": 40, "lat": 40.5, "span": 3000}}]},
  {"q": "Populations [8400000, 3900000, 2700000] and n = 3", "outcome": "SOLVED", "key": "t_population",
   "inputs": {"pop": "[8400000, 3900000, 2700000]", "n": 3},
   "checks": [{"q": "Populations [8400001, 3900000, 2700000] and n = 3", "inputs": {"pop": "[8400001, 3900000, 2700000]", "n": 3}},
              {"q": "Populations [8400000, 3900000, 2700000] and n = 4", "inputs": {"pop": "[8400000, 3900000, 2700000]", "n": 4}}]},
  {"q": "Moran of (1, 2, 3) with weights [[0, 1], [1, 0]]", "outcome": "SOLVED", "key": "t_moran",
   "inputs": {"values": [1, 2, 3], "weights": "[[0, 1], [1, 0]]"},
   "checks": [{"q": "Moran of (1, 2, 4) with weights [[0, 1], [1, 0]]", "inputs": {"values": [1, 2, 4], "weights": "[[0, 1], [1, 0]]"}},
              {"q": "Moran of (1, 2, 3) with weights [[0, 2], [2, 0]]", "inputs": {"values": [1, 2, 3], "weights": "[[0, 2], [2, 0]]"}}]},
  {"q": "Geary of the values (4, 7, 9)", "outcome": "SOLVED", "key": "t_geary",
   "inputs": {"values": 7, "weights": "[[0, 1], [1, 0]]"},
   "checks": [{"q": "Geary of the values (4, 8, 9)", "inputs": {"values": 8, "weights": "[[0, 1], [1, 0]]"}}]},
  {"q": "Sphere with R = 2", "outcome": "SOLVED", "key": "t_radius", "inputs": {"R": 2},
   "checks": [{"q": "Sphere with R = 3", "inputs": {"R": 3}}]},
  {"q": "What is the area of it?", "outcome": "NEEDS_INPUT"}
]
})pack";

// Parses the text on the first call and keeps the result in a function-local static, so later
// calls skip the load and, as the function is inline, all test sources linked into one program
// share one model. The lambda returns a value, which rules out the fatal gtest assertions, since
// those need a void function; ADD_FAILURE records the error message and lets the code go on. After
// a failed load the static holds an empty Model and no retry follows, so the message appears only
// in the test that called first, while later tests just meet a pack without capabilities.
inline const Model& test_pack() {
  static const Model model = [] {
    Result<Model> loaded = pack_load(k_pack_text);
    if (!loaded) ADD_FAILURE() << loaded.error().message;
    return loaded ? std::move(*loaded) : Model{};
  }();
  // The reference stays valid until static objects are destroyed at program exit, so a test can
  // bind it to a const Model& without copying the pack. It is const because the same object serves
  // every caller: a change made by one test would reach the others and make results depend on the
  // order they run in. A test that needs different capabilities builds a Model of its own, as the
  // snippet test does with s_long and s_longer, whose method texts sit on either side of the
  // 160-character limit.
  return model;
}

}  // namespace telvar::ask_test
