#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "launch/command_line.h"
#include "diagnostics/log.h"
#include "platform/platform_init.h"
#include "platform/platform_thread.h"
#include "solve/engine_start.h"

int main(int argc, char** argv) {
  telvar::platform::platform_init();
  telvar::engine_start();
  telvar::platform::set_current_thread_name("main");
  const telvar::desktop::Args args(argv + 1, argv + argc);
  // A panic that reaches main is reported (once the handlers are installed) and ends the program with
  // the status a panicked program has.
  constexpr int k_panic_status = 101;
  int status = k_panic_status;
  telvar::desktop::app_panic_guard([&] { status = telvar::desktop::app_main(args); });
  // Workers are never joined and may still run: the program ends without running static destructors
  // under them. The log is written line by line; only the standard streams hold anything back.
  std::fflush(stdout);
  std::fflush(stderr);
  std::quick_exit(status);
}
