// What a new App is opened with: the parts of the command line (or a script) that the application
// state reads (the launch adds what only the window start needs), and what drives a window that no
// person drives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace telvar::desktop {

struct AppOptions {
  std::optional<std::uint64_t> enlarge;
  std::optional<std::string> open;
  std::optional<std::string> theme;
  std::optional<std::string> ask;
  std::optional<float> scale;
};

struct App;

// What drives the window in place of a person (the automation's step runner), given the App once a
// frame. The App owns it and knows nothing of scripts.
struct AppDriver {
  virtual ~AppDriver() = default;
  virtual void frame(App& app) = 0;
  // The window is closing before the run's end, for `reason`: a run ends here as its end would (a
  // recording is stopped and kept), failed.
  virtual void abandon(const std::string& reason) { (void)reason; }
  // What the program exits with once the window has closed normally.
  virtual int exit_status() const { return 0; }
};

}  // namespace telvar::desktop
