// Fraction() and format(): the fractions module's constructor and the format-spec formatter.

#include <string>

#include "evaluator/bindings.h"
#include "runtime/modules/pyfmt.h"
#include "runtime/modules/pyfrac.h"

namespace telvar::pyeval {

namespace {

// Passes the whole argument span on, so pyfrac_new tells the forms with none, one or two values
// apart.
PyResult fraction_(const CallArgs& c) {
  if (auto e = check_keywords(c, {})) return *e;
  if (auto e = check_arity(c, 0, 2)) return *e;
  return pyfrac_new(c.args);
}

PyResult format_(const CallArgs& c) {
  if (auto e = check_keywords(c, {})) return *e;
  if (auto e = check_arity(c, 1, 2)) return *e;
  if (c.args.size() == 1) return pyfmt_format(c.args[0], "");
  // The spec must be a Str before its text is viewed below; format(3.5, 2) stops here with a
  // TypeError.
  if (!c.args[1].is_str())
    return py_type_error(std::string("format() argument 2 must be str, not ") + py_type_name(c.args[1].kind()));
  return pyfmt_format(c.args[0], c.args[1].str_view());
}

}  // namespace

void bind_frac(Bindings& b) {
  // Registered without a module prefix; eval.cpp also picks its error words by this exact name.
  b.add_function("Fraction", fraction_);
  b.add_function("format", format_);
}

}  // namespace telvar::pyeval
