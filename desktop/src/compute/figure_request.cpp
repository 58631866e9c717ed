/*
 * Parses the request and overrides two members on the parsed copy, so whatever clock or budget the
 * caller wrote is replaced.
 */
#include "compute/figure_request.h"

#include "base/json.h"
#include "figures/budget.h"

namespace telvar::desktop {

std::string compute_figures_request(std::string_view request) {
  Result<Json> parsed = json_parse(request);
  if (!parsed || !parsed->is_object()) return std::string(request);
  parsed->set("clock", Json(false));
  parsed->set("budget", Json(k_fig_solve_cap_max));
  return json_write(*parsed);
}

}  // namespace telvar::desktop
