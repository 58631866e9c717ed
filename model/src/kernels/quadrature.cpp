#include "kernels/quadrature.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "formula/constants.h"
#include "formula/float_function.h"
#include "runtime/builtins.h"

namespace telvar::model {

namespace {

// The roots of the Legendre polynomial P16 and the weights 2/((1 − x²) P16′(x)²), to double
// precision. Source: M. Abramowitz and I. A. Stegun, Handbook of Mathematical Functions (1964),
// table 25.4, n = 16.
constexpr double k_nodes[8] = {0.9894009349916499, 0.9445750230732326,  0.8656312023878318, 0.755404408355003,
                               0.6178762444026438, 0.45801677765722737, 0.2816035507792589, 0.09501250983763744};
constexpr double k_weights[8] = {0.027152459411754058, 0.062253523938647776, 0.0951585116824929,
                                 0.12462897125553395,  0.14959598881657682,  0.16915651939500256,
                                 0.1826034150449236,   0.18945061045506847};

PyValue build_nodes() {
  std::vector<PyValue> items;
  items.reserve(16);
  for (double x : k_nodes) items.push_back(PyValue::make_float(x));
  for (int i = 7; i >= 0; --i) items.push_back(PyValue::make_float(-k_nodes[i]));
  return py_list_new(std::move(items));
}

PyValue build_weights() {
  std::vector<PyValue> items;
  items.reserve(16);
  for (double w : k_weights) items.push_back(PyValue::make_float(w));
  for (int i = 7; i >= 0; --i) items.push_back(PyValue::make_float(k_weights[i]));
  return py_list_new(std::move(items));
}

}  // namespace

V orv_gl16_nodes() { return V(orv_module_constant<build_nodes>()); }
V orv_gl16_weights() { return V(orv_module_constant<build_weights>()); }

namespace {

// Items i of the two lists, as numbers: nodes from +0.98940… down to −0.98940….
constexpr double gl16_node(std::size_t i) { return i < 8 ? k_nodes[i] : -k_nodes[15 - i]; }
constexpr double gl16_weight(std::size_t i) { return i < 8 ? k_weights[i] : k_weights[15 - i]; }

// The quadrature of a function made by make_float_function over Float ends a != b: the general path's
// steps below on VFloat, in the same order, so the same doubles and the same work counted, without a
// value per step. Empty, with nothing counted, when the panel count would not be a plain whole number
// (an end not finite, or a span of more than 2^52 panels): the general path then gives the runtime's
// answer or error.
std::optional<V> integrate_on_doubles(const FloatFunction& g, double a, double b) {
  constexpr double quarter_turn = 3.141592653589793 / 4;  // orv_pi() / 4, exact
  const double span = b - a;
  const double panels_real = std::fabs(span) / quarter_turn;
  if (!(panels_real <= 0x1p52)) return std::nullopt;
  // n = max(1, int(ceil(|b − a| / (π/4)))): a subtraction, two divisions and max's comparison.
  for (int step = 0; step < 4; ++step) detail::float_tick();
  const std::int64_t panels = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(panels_real)));
  // h = (b − a) / n, n an Int exact as a double.
  detail::float_tick();
  const VFloat fh = VFloat(span) / VFloat(static_cast<double>(panels));
  // fsum of the terms, summed as they come: every term is still worked out before a failure of the
  // sum is raised, as when the list is built first.
  PyFsum sum;
  std::optional<PyError> failed;
  const VFloat fa(a);
  for (std::int64_t j = 0; j < panels; ++j) {
    const VFloat lo = fa + VFloat(static_cast<double>(j)) * fh;
    const VFloat c = lo + fh / V(2);
    const VFloat r = fh / V(2);
    for (std::size_t i = 0; i < 16; ++i) {
      const VFloat wr = VFloat(gl16_weight(i)) * r;
      const VFloat x = c + r * VFloat(gl16_node(i));
      const V gx = float_function_at(g, x.value());
      if (gx.py().is_float()) [[likely]] {
        const double term = (wr * VFloat(gx.py().as_float())).value();
        if (!failed) failed = sum.add_float(term);
      } else {
        const V term = V(wr.value()) * gx;
        if (!failed) failed = sum.add(term.py());
      }
    }
  }
  if (failed) raise(std::move(*failed));
  return V(sum.total());
}

}  // namespace

V orv_gauss_legendre_integrate(const V& g, const V& a, const V& b) {
  if (a == b) return V(0.0);
  if (const FloatFunction* on_double = float_function_of(g); on_double && a.py().is_float() && b.py().is_float())
    if (std::optional<V> sum = integrate_on_doubles(*on_double, a.py().as_float(), b.py().as_float())) return *sum;
  const V n = max(V(1), int_of(ceil(abs(b - a) / (orv_pi() / 4))));
  const V h = (b - a) / n;
  const std::int64_t panels = as_i64(n);
  const V nodes = orv_gl16_nodes();
  const V weights = orv_gl16_weights();
  // zip(nodes, weights): the tables are only read, by everyone.
  const auto xs = nodes.py().items_read();
  const auto ws = weights.py().items_read();
  // fsum of the list of the terms, summed as they come: every term is still worked out before a
  // failure of the sum is raised, as when the list is built first.
  PyFsum sum;
  std::optional<PyError> failed;
  for (std::int64_t j = 0; j < panels; ++j) {
    const V lo = a + V(static_cast<long>(j)) * h;
    const V c = lo + h / 2;
    const V r = h / 2;
    for (std::size_t i = 0; i < xs.size() && i < ws.size(); ++i) {
      const V wr = V(ws[i]) * r;
      const V term = wr * g(c + r * V(xs[i]));
      if (!failed) failed = sum.add(term.py());
    }
  }
  if (failed) raise(std::move(*failed));
  return V(sum.total());
}

}  // namespace telvar::model
