// The mathematics of the model's texts on the card (method, conditions, purpose, explanations) as a
// reader reads it: written cases, then every text of the model's own data.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "compute/answer_view.h"
#include "data/capability_spec.h"
#include "data/catalog.h"
#include "data/reader_math.h"
#include "solve/pack.h"

namespace telvar::desktop {
namespace {

TEST(TruthFiguresReaderMath, WritesProgramSyntaxAsAReaderReadsIt) {
  const std::vector<std::string> keep = {"lat_ts", "gamma", "K1"};
  struct Case {
    const char* written;
    const char* read;
  };
  const Case cases[] = {
      {"the authalic strip area a^2 q(phi)/2", "the authalic strip area a² q(φ)/2"},
      {"|lat_ts| <= 85, n >= 4, i != j", "|lat_ts| ≤ 85, n ≥ 4, i ≠ j"},
      {"x = R (lambda - lambda0) cos(lat_ts)", "x = R (λ − λ₀) cos(lat_ts)"},
      {"M = a(1-e^2)/(1-e^2 sin^2 phi)^(3/2)", "M = a(1−e²)/(1−e² sin² φ)³⁄²"},
      {"P_j = S_j^alpha d_j^-beta / sum_k S_k^alpha", "Pⱼ = Sⱼᵅ dⱼ⁻ᵝ / ∑ₖ Sₖᵅ"},
      {"G = sum_{i != j} w_ij y_i", "G = ∑ over i ≠ j of wᵢⱼ yᵢ"},
      {"bins [e_k, e_k+1)", "bins [eₖ, eₖ₊₁)"},
      {"sqrt(e^2 + n^2), sqrt2 R, A * n", "√(e² + n²), √2 R, A · n"},
      {"cos(dlambda); h = |d(x,y)/dphi|", "cos(Δλ); h = |d(x,y)/dφ|"},
      {"n = (ln m1 - ln m2), S0", "n = (ln m₁ − ln m₂), S₀"},
      {"exp(-b r), = -2(DG), chi2 = 3", "exp(−b r), = −2(DG), χ² = 3"},
      // An "x" that multiplies, against the coordinate x; a range in brackets against a difference.
      {"255 x max(0, s) on a 3 x 3 grid (n x n), (a + b) x c; tile x 512, x against y",
       "255 · max(0, s) on a 3 × 3 grid (n × n), (a + b) · c; tile x 512, x against y"},
      {"reflectance (0-1), band (C-X), nodes 0 .. n-1 (n-1)", "reflectance (0–1), band (C–X), nodes 0 .. n−1 (n−1)"},
      // Kept as written: the page's own names (a Greek letter's name aside), placeholders, words and names with hyphens or stars,
      // prose sums and the incomplete gamma function, the D8 method, K1 an input.
      {"gamma(h_k) for {in:lat_ts} and K1, lat_ts", "γ(hₖ) for {in:lat_ts} and K1, lat_ts"},
      {"Gauss-Legendre, 2-D kernels, the k-th neighbour, per-100-m units",
       "Gauss-Legendre, 2-D kernels, the k-th neighbour, per-100-m units"},
      {"the chi-square tail (regularized incomplete gamma); Gi* and D8", "the chi-square tail (regularized incomplete gamma); Gi* and D8"},
      {"sum over pairs; sum of population", "sum over pairs; sum of population"},
      // Where the fonts hold no lowered q, the underscore stays and the letters are still written.
      {"R_q, phi_c", "R_q, φ_c"},
  };
  for (const Case& c : cases) EXPECT_EQ(reader_math(c.written, keep), c.read) << c.written;
}

// The card's method line and conditions are written for the reader where the answer reaches the card.
TEST(TruthFiguresReaderMath, TheAnswerCardWritesItsMethodAndConditionsForTheReader) {
  CapSpec spec;
  spec.key = "orv_geodesic_polygon_area";
  const std::string answer =
      R"({"outcome":"SOLVED","name":"Area","equation":"the strip area a^2 q(phi)/2","value":1,"unit":"m^2",)"
      R"("assumptions":["n >= 4", "|lat_ts| <= 85"]})";
  InputField lat_ts;
  lat_ts.symbol = "lat_ts";
  spec.inputs.push_back(lat_ts);
  const AnswerView view = compute_answer_read(answer, spec, nullptr, Json::object());
  EXPECT_EQ(view.headline, "Area: the strip area a² q(φ)/2");
  EXPECT_EQ(view.assumptions, (std::vector<std::string>{"n ≥ 4", "|lat_ts| ≤ 85"}));
}

// No text of the model that reaches the card shows program syntax once written for the reader: no
// caret power, no <=, >=, !=, no sqrt, no " * ", and no Greek letter spelt out.
TEST(TruthFiguresReaderMath, NoTextOfTheModelShowsProgramSyntaxOnTheCard) {
  const ModelEntry& entry = data_model_entry();
  const Catalog* catalog = data_catalog(entry.id);
  ASSERT_NE(catalog, nullptr);
  const std::regex syntax(
      R"(\^|<=|>=|!=|\bsqrt|\s\*\s|\b(phi|lambda|theta|psi|rho|beta|alpha|mu|sigma|pi)[0-9]*\b)");
  std::size_t texts = 0;
  for (const Capability& cap : entry.model_record().procedures) {
    const std::optional<CapSpec> spec = data_capability_spec(cap.key);
    ASSERT_TRUE(spec) << cap.key;
    const CapData* data = catalog_cap(*catalog, cap.key);
    const std::vector<std::string> names = data_page_names(*spec, data);
    std::vector<std::string> shown = {cap.method};
    shown.insert(shown.end(), cap.assumptions.begin(), cap.assumptions.end());
    if (data != nullptr) {
      shown.push_back(data->purpose);
      for (const Json& condition : data->conditions) shown.push_back(condition_text(condition));
    }
    if (const Explain* explain = catalog_explain(*catalog, cap.key)) {
      if (explain->short_) shown.push_back(*explain->short_);
      if (explain->standard) shown.push_back(*explain->standard);
    }
    for (const std::string& text : shown) {
      // Placeholders name inputs and outputs for the program and are filled before the text shows.
      const std::string read = std::regex_replace(reader_math(text, names), std::regex(R"(\{[a-z]+:[^}]*\})"), "{}");
      std::smatch found;
      for (auto at = read.cbegin(); std::regex_search(at, read.cend(), found, syntax); at = found[0].second) {
        ADD_FAILURE() << cap.key << ": \"" << found[0].str() << "\" in \"" << read << "\"";
      }
      ++texts;
    }
  }
  EXPECT_GT(texts, 300u);
}

}  // namespace
}  // namespace telvar::desktop
