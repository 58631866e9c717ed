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
// (1960) 37-46.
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

  // The counts are whole, so every total is taken as a whole number: exact at any size, and kappa's
  // 1 − pe = (N² − Σ row_i col_i) / N² does not cancel when one class holds nearly all the samples.
  std::vector<std::vector<V>> counts(size);
  for (std::size_t i = 0; i < size; ++i)
    for (std::int64_t j = 0; j < k; ++j) counts[i].push_back(int_of(rows_of[i][V(j)]));
  std::vector<V> rows(size, V(0)), cols(size, V(0));
  for (std::size_t i = 0; i < size; ++i)
    for (std::size_t j = 0; j < size; ++j) {
      rows[i] += counts[i][j];
      cols[j] += counts[i][j];
    }
  V N(0);
  for (const V& r : rows) N += r;
  orv_require(V(0) < N, "the matrix must contain samples");

  bool sampled = true;
  for (std::size_t j = 0; j < size && sampled; ++j) sampled = V(0) < cols[j];
  for (std::size_t i = 0; i < size && sampled; ++i) sampled = V(0) < rows[i];
  orv_require(sampled, "every class needs reference and map samples");

  V trace(0), chance(0);
  for (std::size_t i = 0; i < size; ++i) {
    trace += counts[i][i];
    chance += rows[i] * cols[i];
  }
  const V squared = N * N;
  orv_require(chance < squared, "kappa is undefined when chance agreement is 1");

  std::vector<PyValue> producers, users;
  producers.reserve(size);
  users.reserve(size);
  for (std::size_t j = 0; j < size; ++j) producers.push_back((counts[j][j] / cols[j]).py());
  for (std::size_t i = 0; i < size; ++i) users.push_back((counts[i][i] / rows[i]).py());
  // kappa = (po − pe) / (1 − pe) with both fractions over N²: (N·trace − Σ row·col) / (N² − Σ row·col).
  return dict_of({
      {"overall", orv_round12(trace / N)},
      {"kappa", orv_round12((N * trace - chance) / (squared - chance))},
      {"producers", orv_round12(float_list(std::move(producers)))},
      {"users", orv_round12(float_list(std::move(users)))},
  });
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_classification_accuracy_compute>("orv_classification_accuracy");

}  // namespace telvar::model
