// copysign, which the compiled procedures call directly rather than through the math module's
// call by name; bound as math.copysign so that expressions written for CPython read the same here.

#include "runtime/iter.h"
#include "evaluator/bindings.h"

namespace telvar::pyeval {

namespace {

PyResult copysign_(const CallArgs& c) {
  if (auto e = check_keywords(c, {})) return *e;
  if (auto e = check_arity(c, 2, 2)) return *e;
  return py_copysign(c.args[0], c.args[1]);
}

}  // namespace

void bind_iter(Bindings& b) {
  b.add_module("math");
  b.add_function("math.copysign", copysign_);
}

}  // namespace telvar::pyeval
