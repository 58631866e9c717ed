#include <cstdio>
#include <cstring>
#include <string>

#include "identity.h"
#include "platform_init.h"
#include "platform_thread.h"

using namespace telvar::desktop;

int main(int argc, char** argv) {
  telvar::platform::platform_init();
  telvar::platform::set_current_thread_name("main");
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
      std::printf("%s %s (model %s)\n", app_name().c_str(), k_version, k_model_id);
      return 0;
    }
  }
  // The window and the automation modes are not built yet: say so rather than pretend success.
  std::fprintf(stderr, "%s: the window is not available in this build\n", app_id_text().c_str());
  return 1;
}
