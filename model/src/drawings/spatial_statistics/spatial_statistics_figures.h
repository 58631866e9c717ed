// The model figures of the spatial-statistics capabilities: the Moran scatter plots, each against the lag
// the model's spatial-lag capability returns (one re-solve), and the maps of the neighbours a returned
// weights matrix joins. Each builder gives one figure, or nothing when an input, an output or the re-solve
// it needs is missing.
#pragma once

#include <optional>

#include "figures/document.h"
#include "drawings/mfig_route.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// "Moran scatter plot": deviations from the mean against the lag's, the dashed cross at zero and, for
// row-standardised weights, the line of slope I through the origin.
std::optional<Figure> mfig_morans_i(FigureContext& ctx);
inline constexpr MfigRouteDecl k_morans_i_route = figure_route<mfig_morans_i>("mfig_morans_i", 1, "orv_morans_i");
// "Local Moran's I by unit and quadrant": the same scatter, each unit coloured by its returned quadrant
// and labelled with its local I.
std::optional<Figure> mfig_local_morans_i(FigureContext& ctx);
inline constexpr MfigRouteDecl k_local_morans_i_route =
    figure_route<mfig_local_morans_i>("mfig_local_morans_i", 1, "orv_local_morans_i");
// "x against the neighbours' y": each unit's x against the lag of y.
std::optional<Figure> mfig_bivariate_morans_i(FigureContext& ctx);
inline constexpr MfigRouteDecl k_bivariate_morans_i_route =
    figure_route<mfig_bivariate_morans_i>("mfig_bivariate_morans_i", 1, "orv_bivariate_morans_i");

// "Distance-band neighbours": the band as a dashed circle round every point and a link for every pair the
// returned W joins (either way).
std::optional<Figure> mfig_distance_band_weights(FigureContext& ctx);
inline constexpr MfigRouteDecl k_distance_band_weights_route =
    figure_route<mfig_distance_band_weights>("mfig_distance_band_weights", 1, "orv_distance_band_weights");
// "k-nearest-neighbour links": an arrow from every point to each neighbour its row of W gives it.
std::optional<Figure> mfig_knn_weights(FigureContext& ctx);
inline constexpr MfigRouteDecl k_knn_weights_route =
    figure_route<mfig_knn_weights>("mfig_knn_weights", 1, "orv_knn_weights");

// The autocorrelation networks: the units on a ring linked where W (either way) is not 0.
// "Clustering of high values: General G": nodes above or below the mean.
std::optional<Figure> mfig_general_g_network(FigureContext& ctx);
inline constexpr MfigRouteDecl k_general_g_network_route =
    figure_route<mfig_general_g_network>("inline: General G network", 1, "orv_getis_ord_general_g");
// "Neighbour differences behind Geary's C": each link labelled with its squared difference.
std::optional<Figure> mfig_gearys_c_network(FigureContext& ctx);
inline constexpr MfigRouteDecl k_gearys_c_network_route =
    figure_route<mfig_gearys_c_network>("inline: Geary's C network", 1, "orv_gearys_c");
// "Hot and cold spots: local Gi": nodes coloured by the returned z-scores.
std::optional<Figure> mfig_local_gi_network(FigureContext& ctx);
inline constexpr MfigRouteDecl k_local_gi_network_route =
    figure_route<mfig_local_gi_network>("inline: local Gi hot and cold spots", 1, "orv_local_getis_ord_gi");
// "Join counts on a binary map": only when the recounted joins equal the returned BB, BW and WW.
std::optional<Figure> mfig_join_counts_network(FigureContext& ctx);
inline constexpr MfigRouteDecl k_join_counts_network_route =
    figure_route<mfig_join_counts_network>("inline: join-count network", 1, "orv_join_counts");

}  // namespace telvar::model
