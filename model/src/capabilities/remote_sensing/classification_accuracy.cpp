#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "capabilities/remote_sensing/remote_sensing.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The accuracy of a classified map from its error matrix m (m[i][j]: samples mapped as class i whose
// reference class is j; row_i and col_j the totals, N samples in all):
//   overall = po = Σ m[i][i] / N,   kappa = (po - pe)/(1 - pe),   pe = Σ row_i col_i / N²,
//   producer's_j = m[j][j] / col_j,   user's_i = m[i][i] / row_i.
// Source: R. G. Congalton and K. Green, "Assessing the Accuracy of Remotely Sensed Data", CRC Press;
// J. Cohen, "A coefficient of agreement for nominal scales", Educational and Psychological Measurement 20
// (1960) 37-46. Every sum is exactly rounded (fsum), so the order of the counts does not matter.
namespace {

V float_list(std::vector<PyValue>&& items) { return V(py_list_new(std::move(items))); }

}  // namespace

V orv_classification_accuracy_compute(const V& matrix) {
  const V n = len(matrix);
  bool square = V(2) <= n;
  const std::int64_t k = square ? as_i64(n) : 0;
  const std::size_t size = static_cast<std::size_t>(k);
  std::vector<V> rows_of(size);
  // Every row's length is compared before the results are combined.
  for (std::size_t i = 0; i < size; ++i) {
    rows_of[i] = matrix[V(static_cast<std::int64_t>(i))];
    square = (len(rows_of[i]) == n) && square;
  }
  orv_require(square, "the confusion matrix must be square with at least 2 classes");
  for (const V& row : rows_of)
    for (std::int64_t j = 0; j < k; ++j) {
      // An infinite entry is no whole count either; int() would have no value for it.
      const V x = row[V(j)];
      orv_require(V(0) <= x && isfinite(x) && float_of(x) == int_of(x), "the matrix entries must be whole counts");
    }

  std::vector<PyValue> row_totals;
  row_totals.reserve(size);
  for (const V& row : rows_of) row_totals.push_back(fsum(row).py());
  const V rows = float_list(std::move(row_totals));
  const V N = fsum(rows);
  orv_require(V(0) < N, "the matrix must contain samples");

  std::vector<PyValue> col_totals;
  col_totals.reserve(size);
  for (std::int64_t j = 0; j < k; ++j) {
    std::vector<PyValue> column;
    column.reserve(size);
    for (const V& row : rows_of) column.push_back(row[V(j)].py());
    col_totals.push_back(fsum(float_list(std::move(column))).py());
  }
  const V cols = float_list(std::move(col_totals));

  bool sampled = true;
  for (std::int64_t j = 0; j < k && sampled; ++j) sampled = V(0) < cols[V(j)];
  for (std::int64_t i = 0; i < k && sampled; ++i) sampled = V(0) < rows[V(i)];
  orv_require(sampled, "every class needs reference and map samples");

  std::vector<PyValue> diagonal, products, producers, users;
  diagonal.reserve(size);
  products.reserve(size);
  producers.reserve(size);
  users.reserve(size);
  for (std::int64_t i = 0; i < k; ++i) {
    diagonal.push_back(rows_of[i][V(i)].py());
    products.push_back((rows[V(i)] * cols[V(i)]).py());
  }
  const V po = fsum(float_list(std::move(diagonal))) / N;
  const V pe = fsum(float_list(std::move(products))) / (N * N);
  orv_require(pe < V(1), "kappa is undefined when chance agreement is 1");

  for (std::int64_t j = 0; j < k; ++j) producers.push_back((rows_of[j][V(j)] / cols[V(j)]).py());
  for (std::int64_t i = 0; i < k; ++i) users.push_back((rows_of[i][V(i)] / rows[V(i)]).py());
  return dict_of({
      {"overall", orv_round12(po)},
      {"kappa", orv_round12((po - pe) / (V(1) - pe))},
      {"producers", orv_round12(float_list(std::move(producers)))},
      {"users", orv_round12(float_list(std::move(users)))},
  });
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_classification_accuracy_compute>("orv_classification_accuracy");

}  // namespace telvar::model
