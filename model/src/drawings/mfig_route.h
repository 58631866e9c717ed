// A figure route, declared in a builder's header beside the builder:
//
//   inline constexpr MfigRouteDecl k_hillshade_route =
//       figure_route<mfig_hillshade>("mfig_hillshade", 1, "orv_hillshade");
//
// the builder, its name in the table, its place in the rows it joins (a row calls its builders in the order
// of their places, 1 before 2) and the capabilities it draws for. The build collects these declarations into the
// routing table (dispatch.h); no code reads the constant, which is C++ so that the compiler checks the
// builder's name and type.
#pragma once

#include <string_view>

#include "drawings/dispatch.h"

namespace telvar::model {

struct MfigRouteDecl {
  std::string_view name;
  MfigBuilder build = nullptr;
  int place = 1;
};

template <MfigBuilder Build, std::size_t... N>
consteval MfigRouteDecl figure_route(std::string_view name, int place, const char (&...keys)[N]) {
  if (place < 1 || place > 2) throw "a figure route's place is 1 or 2";
  if (sizeof...(N) == 0) throw "a figure route names at least one capability";
  return {name, Build, place};
}

}  // namespace telvar::model
