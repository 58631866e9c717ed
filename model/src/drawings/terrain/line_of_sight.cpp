// The stated terrain profile with sight lines from the observer to the target above every other point:
// solid where the model returns the point as visible, dashed where hidden. Nothing is re-solved. With
// curvature and refraction the verdict is reached on the lowered ground, so that ground is the filled
// shape (the stated one drawn as a line beside it) and a hidden line meets what is drawn.
#include <string>
#include <vector>

#include "drawings/frame_marks.h"
#include "drawings/grids.h"
#include "drawings/plot_frame.h"
#include "drawings/points.h"
#include "capabilities/terrain/terrain_flow.h"
#include "solve/figure_context.h"
#include "terrain_figures.h"

namespace telvar::model {

std::optional<Figure> mfig_line_of_sight_profile(FigureContext& ctx) {
  const std::optional<std::vector<double>> d = engine_ctx_input_vector(ctx, "d");
  const std::optional<std::vector<double>> z = engine_ctx_input_vector(ctx, "z");
  if (!d || !z) return std::nullopt;
  const std::optional<std::vector<double>> visible = figkit_value_numbers(ctx.answer->values, "visible");
  if (!visible) return std::nullopt;
  const std::size_t n = d->size();
  if (z->size() != n || n < 2 || visible->size() != n) return std::nullopt;
  const std::optional<double> observer_h = engine_si_find(ctx.answer->si, "observer_height");
  const std::optional<double> target_h = engine_si_find(ctx.answer->si, "target_height");
  if (!observer_h || !target_h) return std::nullopt;

  const std::string curvature = engine_ctx_input_text(ctx, "curvature").value_or("");
  const bool lowered = curvature == "earth_refraction";
  std::vector<double> ground = *z;
  if (lowered)
    for (std::size_t i = 0; i < n; ++i)
      ground[i] -= (*d)[i] * (*d)[i] * (1 - k_los_refraction_coefficient) / (2 * k_los_earth_radius_m);
  const std::vector<MfigPoint> stated = mfig_points_from_xy(*d, *z);
  const std::vector<MfigPoint> terrain = mfig_points_from_xy(*d, ground);
  const std::vector<MfigPoint> targets = mfig_points_shift_y(terrain, *target_h);
  const MfigPoint observer{d->front(), ground.front() + *observer_h};
  std::vector<double> xs, ys;
  for (const std::vector<MfigPoint>* list : {&stated, &terrain, &targets})
    for (const MfigPoint& p : *list) {
      xs.push_back(p.x);
      ys.push_back(p.y);
    }
  xs.push_back(observer.x);
  ys.push_back(observer.y);
  std::optional<PlotFrame> frame = mfig_linear_frame(xs, ys, false);
  if (!frame) return std::nullopt;

  std::vector<MfigPoint> shape = terrain;
  shape.push_back({d->back(), frame->y.low});
  shape.push_back({d->front(), frame->y.low});
  mfig_plot_shape(*frame, shape, 3, lowered ? "lowered ground" : "terrain (input)");
  if (lowered) mfig_frame_line(*frame, stated, 2, "terrain (input)");
  // The hidden lines first: a visible one among many hidden ones stays on top, where it can be seen. The
  // key keeps the order of the points (the first point's kind first).
  if ((*visible)[1] != 0) mfig_legend_add(*frame, "visible", 1);
  std::size_t seen = 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((*visible)[i] == 0) {
      const MfigPoint sight[] = {observer, targets[i]};
      mfig_frame_dashed_line(*frame, sight, 0, "hidden");
    }
  for (std::size_t i = 1; i < n; ++i)
    if ((*visible)[i] != 0) {
      const MfigPoint sight[] = {observer, targets[i]};
      mfig_frame_line(*frame, sight, 1, "visible");
      ++seen;
    }
  mfig_frame_dots(*frame, std::span(targets).subspan(1), 3, "");
  mfig_frame_label(*frame, observer.x, observer.y, "observer +" + mfig_measure4(*observer_h) + " m");
  const std::string body = mfig_frame_finish(std::move(*frame), "distance along the profile (m)", "elevation (m)", "");

  const std::string drawn =
      lowered ? " The lowered ground is the terrain less the curvature-and-refraction drop d² (1 − " +
                    mfig_num6(k_los_refraction_coefficient) + ") / (2 × " + mfig_num6(k_los_earth_radius_m / 1000) +
                    " km), " + mfig_measure6((*z)[n - 1] - ground[n - 1]) +
                    " m at the last point, the ground the verdict is reached on; the line is the terrain as stated."
              : "";
  const std::string caption =
      "A terrain profile (elevations " + mfig_number_list_text(*z) + " m at " + mfig_number_list_text(*d) +
      " m) seen by an observer " + mfig_measure6(*observer_h) + " m above the first point, looking at targets " +
      mfig_measure6(*target_h) + " m above each point (curvature: " + curvature +
      "): sight lines are drawn solid where the model returns the point as visible and dashed where hidden; " +
      std::to_string(seen) + " of the " + std::to_string(n - 1) + " other points are visible." + drawn;
  return figkit_model_figure(ctx, "profile", "Line of sight along a terrain profile", caption, body, k_canvas_height);
}

}  // namespace telvar::model
