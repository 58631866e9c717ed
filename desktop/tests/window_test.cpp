// The built program opening its window on a virtual display, and its crash reports from a child process.
#include <gtest/gtest.h>

#include <regex>

#include "desktop_test_support.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display_.display().empty()) << "Xvfb could not start: " << display_.error();
    local_ = testing::make_temp_folder("telvar-window-");
    data_ = local_ / "TELVAR";
  }

  std::vector<std::pair<std::string, std::string>> env(const char* crash_test = nullptr) const {
    std::vector<std::pair<std::string, std::string>> vars = {
        {"DISPLAY", display_.display()}, {"WAYLAND_DISPLAY", ""}, {"LOCALAPPDATA", local_.string()},
        {"TELVAR_RENDERER", "glow"},     {"LIBGL_ALWAYS_SOFTWARE", "1"}};
    if (crash_test != nullptr) vars.emplace_back("TELVAR_CRASH_TEST", crash_test);
    return vars;
  }

  std::vector<fs::path> reports() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(data_))
      if (entry.path().filename().string().starts_with("crash-")) found.push_back(entry.path());
    return found;
  }

  testing::VirtualDisplay display_;
  fs::path local_;
  fs::path data_;
};

TEST_F(WindowTest, OpensOnGlow) {
  platform::SpawnOptions options;
  options.stdin_mode = platform::StreamMode::Null;
  options.stdout_mode = platform::StreamMode::Null;
  options.stderr_mode = platform::StreamMode::Null;
  options.extra_env = env();
  auto child = platform::process_spawn(testing::telvar_program(), {}, options);
  ASSERT_TRUE(child) << child.error().message;
  const fs::path log = data_ / "telvar.log";
  const bool opened = testing::wait_for_text(log, "window open (renderer glow)\n", 20);
  EXPECT_FALSE(child->wait_for(std::chrono::milliseconds(300))) << "the window closed by itself";
  child->kill();
  ASSERT_TRUE(opened) << read_file(log);
  EXPECT_TRUE(std::regex_match(read_file(log),
                               std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC start TELVAR Orvalis 1\\.5\\.0; "
                                          "renderers to try: glow, dx12, vulkan\n"
                                          "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC window open \\(renderer glow\\)\n")))
      << read_file(log);
}

TEST_F(WindowTest, NativeCrashIsReportedAndItsRendererAvoided) {
  for (int run = 0; run < 2; ++run) {
    const auto result = testing::run_telvar({}, env("native"));
    EXPECT_EQ(result.status, 128 + 11);  // SIGSEGV, after the report
  }
  const auto found = reports();
  ASSERT_EQ(found.size(), 2u);  // also when both crashes fell in the same second
  const std::string report = read_file(found[0]);
  const std::string program = fs::canonical(testing::telvar_program()).string();
  EXPECT_TRUE(std::regex_match(report, std::regex("TELVAR Orvalis 1\\.5\\.0 \\(linux x86_64\\)\n"
                                                  "renderer: glow\n"
                                                  "time: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC\n"
                                                  "kind: native crash\n"
                                                  "exception: 0xC0000005 access violation\n"
                                                  "address: 0x[0-9a-f]+\n"
                                                  "module: .* \\(offset 0x[0-9a-f]+\\)\n")))
      << report;
  EXPECT_NE(report.find("module: " + program + " (offset 0x"), std::string::npos) << report;
  const std::string log = read_file(data_ / "telvar.log");
  EXPECT_NE(log.find(" UTC native crash 0xC0000005 in " + program + " (offset 0x"), std::string::npos) << log;
  EXPECT_NE(log.find("; report " + found[0].string() + "\n"), std::string::npos) << log;
  // Tried last next time, and listed once however often it crashes.
  EXPECT_EQ(read_file(data_ / "renderer.txt"), "avoid=glow\n");
}

TEST_F(WindowTest, PanicAtStartIsReported) {
  const auto result = testing::run_telvar({}, env("panic"));
  EXPECT_EQ(result.status, 101);
  EXPECT_NE(result.err.find("thread 'main' panicked at "), std::string::npos) << result.err;
  const auto found = reports();
  ASSERT_EQ(found.size(), 1u);
  const std::string report = read_file(found[0]);
  EXPECT_NE(report.find("\nrenderer: glow\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nkind: panic\nthread: main\nmessage: crash test (TELVAR_CRASH_TEST=panic)\nat: "),
            std::string::npos)
      << report;
  const std::string log = read_file(data_ / "telvar.log");
  EXPECT_NE(log.find(" UTC panic in thread main: crash test (TELVAR_CRASH_TEST=panic) ("), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(data_ / "renderer.txt"));  // a panic is no renderer fault
}

}  // namespace
}  // namespace telvar::desktop
