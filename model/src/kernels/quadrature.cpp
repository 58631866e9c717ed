#include "kernels/quadrature.h"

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

// The panels' terms of a function made by make_float_function over Float ends: the same steps as
// below on VFloat, so the same doubles and the same work counted, without a value per step.
void sum_terms_on_doubles(const FloatFunction& g, double a, double h, std::int64_t panels,
                          std::span<const PyValue> xs, std::span<const PyValue> ws, PyFsum& sum,
                          std::optional<PyError>& failed) {
  const VFloat fa(a), fh(h);
  for (std::int64_t j = 0; j < panels; ++j) {
    const VFloat lo = fa + VFloat(static_cast<double>(j)) * fh;
    const VFloat c = lo + fh / V(2);
    const VFloat r = fh / V(2);
    for (std::size_t i = 0; i < xs.size() && i < ws.size(); ++i) {
      const VFloat wr = VFloat(ws[i].as_float()) * r;
      const VFloat x = c + r * VFloat(xs[i].as_float());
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
}

}  // namespace

V orv_gauss_legendre_integrate(const V& g, const V& a, const V& b) {
  if (a == b) return V(0.0);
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
  if (const FloatFunction* on_double = float_function_of(g); on_double && a.py().is_float() && h.py().is_float()) {
    sum_terms_on_doubles(*on_double, a.py().as_float(), h.py().as_float(), panels, *xs, *ws, sum, failed);
  } else {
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
  }
  if (failed) raise(std::move(*failed));
  return V(sum.total());
}

}  // namespace telvar::model
