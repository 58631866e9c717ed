// The figures request the desktop sends for a solve request: no drawing here, so that the parts of the
// desktop that need no window (the sentence reader) can ask for the same figures as the window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace telvar::desktop {

// How an answer's figures are planned. The window a person uses stops the figures' re-solves at the
// engine's time limit, so that it stays quick on a slow machine; a driven run (a script, a recording, a
// course lesson, a sentence) counts only their work, so that its figures, and the frames that show them,
// are the same on every machine and under any load. Both get the window's solve cap: a driven run shows
// the figures that the window shows whenever the window finishes within its time.
enum class FigurePlanning : std::uint8_t { Timed, WorkOnly };

// The figures request for a solve request's text: the same request, for WorkOnly with the engine's clock
// switched off and the window's solve cap asked for (the answer that the solve left in the thread's memo
// is still the one reused). Text that is not a JSON object is passed on unchanged.
std::string compute_figures_request(std::string_view request, FigurePlanning planning);

}  // namespace telvar::desktop
