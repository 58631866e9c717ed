// The figures request the desktop sends for a solve request: no drawing here, so that the parts of the
// desktop that need no window (the sentence reader) can ask for the same figures as the window.
#pragma once

#include <string>
#include <string_view>

namespace telvar::desktop {

// The figures request for a solve request's text: the same request with the engine's clock switched off
// and the window's solve cap asked for (the answer that the solve left in the thread's memo is still the
// one reused). The figures' re-solves are counted, not timed, so that a figure is a function of its
// inputs alone: the same in the window a person uses, a script, a recording, a course lesson or a
// sentence, on every machine and under any load, where a clock drew a coarser curve on a busy machine.
// Text that is not a JSON object is passed on unchanged.
std::string compute_figures_request(std::string_view request);

}  // namespace telvar::desktop
