// Figures of genotype inputs written as paired allele letters ("AaBb"): the answer with one gene of the
// last genotype changed to each of its three genotypes, as bars, and the answer over the genotypes of the
// first gene of the first two genotypes, as a three-by-three grid. Every bar or cell but the user's own is
// a re-solve within the budget.
#include <cmath>
#include <string>
#include <vector>

#include "base/num.h"
#include "base/unicode.h"
#include "budget.h"
#include "charts.h"
#include "kinds.h"
#include "tables.h"

namespace telvar {

namespace {

// Sixteen letters, hence at most eight genes of two letters each.
constexpr std::size_t k_genotype_chars_max = 16;
// Nine cells less the user's own, whose value is already known.
constexpr std::uint64_t k_grid_solves = 8;

// Plain ASCII ranges, so the bytes of accented letters do not count as letters and the locale
// plays no part. The two case functions return other characters unchanged.
bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Splits each text input into pairs of the same letter in either case. An input that fails at any
// pair is left out as a whole, so the genotypes returned have at least one gene.
std::vector<FigGenotypeInput> fig_genotype_inputs(const FigPlanState& plan) {
  std::vector<FigGenotypeInput> out;
  for (const NamedInput& input : plan.request_inputs) {
    const FigInputInfo* info = fig_find_input_info(plan, input.name);
    if (!info || info->type != "text") continue;
    const std::optional<std::string> value = fig_input_value_text(input.value);
    if (!value) continue;
    const std::string_view text = unicode::trim_white_space(*value);
    // Measured after trimming, so blanks around the entry do no harm while a blank inside it fails
    // the letter test.
    if (text.size() < 2 || text.size() > k_genotype_chars_max || text.size() % 2 != 0) continue;
    FigGenotypeInput g{input.name, std::string(text), {}};
    // The condition genes.size() * 2 == i holds only while each earlier pair was accepted, so the
    // loop ends after the first bad one. "AaBc" yields the one gene "Aa"; 2 is not 4, and the size
    // test below drops the input.
    for (std::size_t i = 0; i < text.size() && g.genes.size() * 2 == i; i += 2)
      if (ascii_letter(text[i]) && ascii_letter(text[i + 1]) && ascii_lower(text[i]) == ascii_lower(text[i + 1]))
        g.genes.emplace_back(text.substr(i, 2));
    if (g.genes.size() * 2 == text.size()) out.push_back(std::move(g));
  }
  return out;
}

// Reduces a genotype to its genes in order: "AaBb" gives "ab". Each gene must hold at least one
// character.
std::string fig_genotype_letters(std::span<const std::string> genes) {
  std::string out;
  for (const std::string& gene : genes) out += ascii_lower(gene[0]);
  return out;
}

// The order is fixed: both upper case, mixed, both lower case. A mixed gene keeps the user's own
// spelling, so "aA" gives "AA", "aA", "aa". Exactly one of the three therefore equals the gene
// passed in, and callers find the user's own case by comparing strings.
std::array<std::string, 3> fig_gene_genotypes(std::string_view gene) {
  const char p = gene[0], q = gene[1];
  const char u = ascii_upper(p), l = ascii_lower(p);
  return {std::string{u, u}, p == q ? std::string{u, l} : std::string{p, q}, std::string{l, l}};
}

// Joins the genes again with one exchanged: "Aa", "Bb" with index 1 and "bb" give "Aabb". The
// genes themselves are not changed, so each call starts from the user's genotype.
std::string fig_genotype_with_gene(std::span<const std::string> genes, std::size_t index,
                                   std::string_view replacement) {
  std::string out;
  for (std::size_t i = 0; i < genes.size(); ++i) out += i == index ? std::string(replacement) : genes[i];
  return out;
}

// Returns none, one or two sketches, the bars before the grid. Both draw on the same budget, so
// the solves for the bars can leave too few for the grid.
std::vector<std::optional<FigSketch>> fig_build_punnett(FigBudget& budget, const FigPlanState& plan) {
  std::vector<std::optional<FigSketch>> result;
  if (plan.references.empty()) return result;
  const FigValueRef& ref = plan.references.front();
  const std::vector<FigGenotypeInput> genotypes = fig_genotype_inputs(plan);
  if (genotypes.size() < 2) return result;
  const std::string letters = fig_genotype_letters(genotypes.front().genes);
  // All genotypes must name the same genes in the same order, since the grid pairs genes by
  // position. "AaBb" with "BbAa" compares "ab" to "ba" and gives no figure.
  for (const FigGenotypeInput& g : genotypes)
    if (fig_genotype_letters(g.genes) != letters) return result;

  const std::optional<double> y = fig_value_number(plan.values, ref);
  const std::string label = fig_value_label(plan.values, ref);
  const std::string short_label = fig_label_before_paren(label);
  const std::string mid = fig_label_mid_sentence(short_label);
  const std::string ref_name = fig_entry_label(ref);
  const std::string value_text = y ? num_format_sig(*y, 4) : "";

  // Bars: each gene of the last genotype through its three genotypes.
  const FigGenotypeInput& g = genotypes.back();
  // Each gene needs two solves, as one of its three genotypes is the user's own. "AaBb" takes 4
  // solves for 6 bars; with fewer left the bars are dropped entirely rather than drawn in part.
  if (fig_budget_remaining(budget) >= 2 * g.genes.size()) {
    std::vector<std::string> categories;
    FigBarSeries series;
    std::vector<std::size_t> highlighted;
    std::size_t present = 0;
    for (std::size_t gene = 0; gene < g.genes.size(); ++gene)
      for (const std::string& t : fig_gene_genotypes(g.genes[gene])) {
        categories.push_back(t);
        std::optional<double> value;
        if (t == g.genes[gene]) {
          value = y;
          // The index of the bar just added. For "AaBb" the bars are AA, Aa, aa, BB, Bb, bb, so 1
          // and 4 are highlighted, one for each gene.
          highlighted.push_back(categories.size() - 1);
        } else {
          value = fig_budget_solve_number(budget,
                               fig_inputs_with_text(plan.request_inputs, g.name,
                                                    fig_genotype_with_gene(g.genes, gene, t)),
                               ref);
        }
        present += value.has_value();
        // Pushed even when empty, so values and categories stay the same length and in step.
        series.values.push_back(value);
      }
    // A single bar has nothing to be compared with, so at least two need a value.
    if (present >= 2) {
      FigSketch sketch;
      sketch.title = fig_title_part(fig_capitalize(short_label)) + " for each genotype of each gene of " + g.name;
      sketch.body = fig_bar_chart(categories, {&series, 1}, highlighted, "Genotype of one gene of " + g.name, label,
                                  plan.headline);
      sketch.caption = "Each bar: " + mid + " with one gene of " + g.name +
                       " changed to the genotype under it, every other gene and input as you entered them. "
                       "Highlighted: your " + g.name + " = " + g.text + ", which gives " + ref_name + " = " +
                       value_text + ".";
      result.push_back(std::move(sketch));
    }
  }

  // Grid: the first gene of the first genotype against that of the second.
  if (fig_budget_remaining(budget) >= k_grid_solves) {
    const FigGenotypeInput& a = genotypes[0];
    const FigGenotypeInput& b = genotypes[1];
    const std::array<std::string, 3> rows = fig_gene_genotypes(a.genes[0]);
    const std::array<std::string, 3> columns = fig_gene_genotypes(b.genes[0]);
    // Cells start as NaN and keep it when their solve fails.
    std::vector<std::vector<double>> grid(3, std::vector<double>(3, NAN));
    std::size_t finite = 0;
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c) {
        std::optional<double> value;
        // True for exactly one cell, since each gene equals one of its three genotypes; that cell
        // takes the known answer and leaves the eight solves counted above.
        if (rows[r] == a.genes[0] && columns[c] == b.genes[0]) {
          value = y;
        } else {
          // Changes the first parent input, then the second on top of it, leaving the other genes
          // as entered.
          const std::vector<NamedInput> with_a =
              fig_inputs_with_text(plan.request_inputs, a.name, fig_genotype_with_gene(a.genes, 0, rows[r]));
          value = fig_budget_solve_number(budget, fig_inputs_with_text(with_a, b.name, fig_genotype_with_gene(b.genes, 0, columns[c])),
                               ref);
        }
        if (value) grid[r][c] = *value;
        // Only finite cells count, and fewer than four of the nine give no grid.
        finite += std::isfinite(grid[r][c]);
      }
    if (finite >= 4) {
      std::vector<std::string> row_labels, column_labels;
      for (std::size_t i = 0; i < 3; ++i) {
        row_labels.push_back(a.name + " " + rows[i]);
        column_labels.push_back(b.name + " " + columns[i]);
      }
      FigSketch sketch;
      sketch.title = fig_title_part(fig_capitalize(short_label)) + " for every genotype of the first gene of " +
                     a.name + " and " + b.name;
      sketch.body = fig_build_heatmap(grid, row_labels, column_labels, plan.headline);
      sketch.caption = "Each cell: " + mid + " with the first gene of " + a.name + " (row) and of " + b.name +
                       " (column) as labelled, every other gene and input as you entered them (your " + a.name +
                       " = " + a.text + ", " + b.name + " = " + b.text + "; " + ref_name + " = " + value_text + ").";
      result.push_back(std::move(sketch));
    }
  }
  return result;
}

}  // namespace telvar
