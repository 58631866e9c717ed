#include "capabilities/point_patterns/point_patterns.h"

#include <array>
#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "mpmath/pympf.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

bool is_integer(const V& v) { return py_is_int_like(v.py()); }

// The upper tail of the chi-square distribution with df degrees of freedom at chi2, the regularised
// upper incomplete gamma function Q(df/2, chi2/2) = Γ(df/2, chi2/2)/Γ(df/2).
V orv_chi2_p_value(const V& chi2, const V& df) {
  const V a = df / 2.0;
  const V x = chi2 / 2.0;
  const V upper = V::take(mp_constant("inf"));
  const std::array<PyValue, 3> args{a.py(), x.py(), upper.py()};
  const std::array<MpKwarg, 1> regularized{MpKwarg{"regularized", py_bool(true)}};
  return float_of(V::take(mp_call("gammainc", args, regularized)));
}

}  // namespace

// Quadrat analysis: an nx by ny grid of equal cells over the bounding rectangle of n points, the count
// O_c of each cell and the chi-square statistic against the uniform expectation E:
//   E = n/(nx ny),   χ² = Σ_c (O_c − E)²/E,   df = nx ny − 1,   VMR = χ²/df,
// with p the upper tail of the chi-square distribution with df degrees of freedom at χ².
// Source: P. Greig-Smith, "Quantitative Plant Ecology", 3rd ed., Blackwell (1983), ch. 3. A cell holds
// its west and south edges; the last column and row hold the east and north edges too. A point is placed
// by exact comparison with the edges: with cells 10/6 wide from x = 1, x = 6 is the west edge of the
// fourth column, where a floor division of the rounded doubles put it in the third.
V orv_quadrat_test_compute(const V& x, const V& y, const V& nx, const V& ny) {
  const V n = orv_point_count_at_least(x, y, 2);
  orv_require(is_integer(nx) && is_integer(ny) && V(1) <= nx && V(1) <= ny && V(2) <= nx * ny,
              "the grid needs at least 2 cells");
  const V xmin = min_of(x);
  const V xmax = max_of(x);
  const V ymin = min_of(y);
  const V ymax = max_of(y);
  orv_require(xmin < xmax && ymin < ymax, "the points must span a rectangle");

  const V counts(py_list_new(std::vector<PyValue>(static_cast<std::size_t>(as_i64(nx * ny)), py_int(0))));
  const std::vector<PyValue> xs = orv_items_of(x);
  const std::vector<PyValue> ys = orv_items_of(y);
  for (std::size_t k = 0; k < xs.size() && k < ys.size(); ++k) {
    const V index = orv_quadrat_cell(V(ys[k]), ymin, ymax, ny) * nx + orv_quadrat_cell(V(xs[k]), xmin, xmax, nx);
    setitem(counts, index, counts[index] + 1);
  }

  const V cells = nx * ny;
  const V E = n / cells;
  const std::vector<PyValue> observed = orv_items_of(counts);
  std::vector<PyValue> squares;
  squares.reserve(observed.size());
  for (const PyValue& c : observed) squares.push_back(pow(V(c) - E, 2).py());
  const V chi2 = fsum(orv_list_from(std::move(squares))) / E;

  const V df = float_of(cells - 1);
  const V p_value = orv_round12(orv_chi2_p_value(chi2, cells - 1));
  const V vmr = orv_round12(chi2 / (cells - 1));
  std::vector<PyValue> count_floats;
  count_floats.reserve(observed.size());
  for (const PyValue& c : observed) count_floats.push_back(float_of(V(c)).py());
  return dict_of({{"chi2", orv_round12(chi2)},
                  {"df", df},
                  {"p_value", p_value},
                  {"vmr", vmr},
                  {"counts", orv_list_from(std::move(count_floats))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_quadrat_test_compute>("orv_quadrat_test");

}  // namespace telvar::model
