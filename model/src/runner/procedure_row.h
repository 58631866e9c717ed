// A capability's procedure row, declared in its own file beside its compute:
//
//   [[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_utm_zone_compute>("orv_utm_zone");
//
// No code reads the constant (hence the attribute): it is there for the build to read and for the compiler
// to check.
// The build collects these rows into the procedure table (runner.h says how and why): the row gives the
// capability's compute and any fixed texts it takes after its inputs, the pack gives the inputs, their
// order and which are optional. Written as C++ so that the compiler checks what the row names.
#pragma once

#include <cstddef>
#include <string_view>

namespace telvar::model {

namespace detail {
template <class R, class... P>
constexpr std::size_t compute_arity(R (*)(P...)) {
  return sizeof...(P);
}
}  // namespace detail

struct ProcedureRow {
  std::string_view key;         // the capability's id in the pack
  std::size_t parameters = 0;   // of the compute
  std::size_t fixed_texts = 0;  // passed after the pack's inputs, in the order written
};

// The row of `Compute` for the capability `key`, with `fixed_texts` (string literals) passed after the
// pack's inputs. A row of more fixed texts than the compute has parameters does not compile.
template <auto Compute, std::size_t... N>
consteval ProcedureRow procedure_row(std::string_view key, const char (&... fixed_texts)[N]) {
  const std::size_t parameters = detail::compute_arity(Compute);
  if (sizeof...(N) > parameters) throw "a procedure row passes more fixed texts than its compute takes";
  return {key, parameters, sizeof...(N)};
}

}  // namespace telvar::model
