// What a driven window draws while it waits: no frame that nothing asked for while a worker computes,
// and a wait for events that lasts until something is due.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <limits>
#include <string>
#include <thread>

#include "app_test_support.h"
#include "automation/step_runner.h"
#include "platform/platform_signals.h"
#include "window/platform_window_internal.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;
constexpr double k_inf = std::numeric_limits<double>::infinity();

TEST(PerfWindowFrames, AWindowThatDrawsOnRequestWaitsUntilSomethingIsDue) {
  struct Row {
    double wake_at;
    double now;
    bool on_request;
    double wait;
  };
  const Row rows[] = {
      {k_inf, 5.0, true, k_inf},  // nothing due: until an event
      {7.5, 5.0, true, 2.5},      // a delayed redraw
      {4.0, 5.0, true, 0.0},      // one already due
      {k_inf, 5.0, false, 0.1},   // a person's window also draws every tenth of a second
      {5.05, 5.0, false, 0.05},
  };
  for (const Row& row : rows) {
    const double wait = detail::frame_wait_seconds(row.wake_at, row.now, row.on_request);
    if (std::isinf(row.wait))
      EXPECT_TRUE(std::isinf(wait)) << wait;
    else
      EXPECT_NEAR(wait, row.wait, 1e-12) << row.wake_at << " " << row.on_request;
  }
}

// Sample points of the empirical semivariogram, written as a vector input: enough pairs that its answer
// and figures take many frames.
std::string samples(int n, int step, int offset) {
  std::string out = "[";
  for (int i = 0; i < n; ++i) out += (i ? ", " : "") + std::to_string((step * i + offset) % 1000) + ".5";
  return out + "]";
}

class PerfWindowRunner : public testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    folder_ = testing::make_temp_folder("telvar-perf-window-");
  }
  StepRunner& runner() { return dynamic_cast<RunnerDriver&>(*app_->automation).runner; }
  fs::path folder_;
};

TEST_F(PerfWindowRunner, ASettlingStepAsksForNoFrameWhileTheComputationRuns) {
  const int n = 1500;
  const std::string script = "[\"open orvalis/orv_empirical_semivariogram\", \"set bin_edges [0, 100, 200, 400]\"," +
                             std::string(" {\"action\": \"set\", \"input\": \"x\", \"value\": \"") + samples(n, 37, 0) +
                             "\"}, {\"action\": \"set\", \"input\": \"y\", \"value\": \"" + samples(n, 53, 7) +
                             "\"}, {\"action\": \"set\", \"input\": \"z\", \"value\": \"" + samples(n, 11, 3) +
                             "\"}, \"wait idle\"]";
  auto parsed = script_parse(script);
  ASSERT_TRUE(parsed) << parsed.error();
  LaunchOptions options;
  options.automation = AutomationStart{std::move(*parsed), folder_.string(), true};
  start(options);

  // Frames run by hand: each one the window draws while the whole request computes is counted with the
  // frames it asked for at once.
  ::testing::internal::CaptureStdout();
  int computing = 0, asked = 0, asleep = 0;
  const bool finished = frames_until([&] {
    const CapPage* page = app_->cap_page();
    const auto* settling = std::get_if<runner::Settling>(&runner().state);
    if (page != nullptr && page->computing && settling != nullptr && runner().step_count >= 5) {
      ++computing;
      if (last_delay_.load() == 0) ++asked;
      if (settling->asleep) ++asleep;
    }
    last_delay_ = -1;
    return std::holds_alternative<runner::Finished>(runner().state);
  }, 600);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(finished) << out;
  EXPECT_NE(out.find(R"({"done":true,"steps":6,"ok":true})"), std::string::npos) << out;
  // The first visit of the step sees the computation start; every later one sleeps until the worker ends.
  ASSERT_GE(computing, 10) << "the computation ended too soon to show the frames it is drawn in";
  EXPECT_LE(asked, 2) << computing << " frames";
  EXPECT_GE(asleep, computing - 2);
}

TEST(PerfWindowSignal, AStopSignalWakesTheWatchOnceAndAnEndedWatchCallsNothing) {
  platform::stop_signals_install();
  platform::stop_signal_reset();
  std::atomic<int> woken{0};
  { platform::StopSignalWatch quiet([&] { ++woken; }); }
  EXPECT_EQ(woken.load(), 0);
  const auto woken_to = [&](int count) {
    const auto until = std::chrono::steady_clock::now() + test::k_hang_time;
    while (woken.load() < count && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  {
    platform::StopSignalWatch watch([&] { ++woken; });
    ASSERT_EQ(::raise(SIGHUP), 0);
    woken_to(1);
  }
  EXPECT_EQ(woken.load(), 1);
  EXPECT_EQ(platform::stop_signal(), SIGHUP);
  // A signal caught before the watch starts wakes it at once.
  {
    platform::StopSignalWatch late([&] { ++woken; });
    woken_to(2);
  }
  platform::stop_signal_reset();
  EXPECT_EQ(woken.load(), 2);
}

}  // namespace
}  // namespace telvar::desktop
