/*
 * Checks the log and the crash reports by reading back the real files they leave in the test data
 * folder, which the fixture clears before each of its tests. Lines written with log_line are
 * compared with their stamps, and a panic caught by app_panic_guard on a worker thread must leave
 * both a report file and a log line that names it. The two tests outside the fixture need no log:
 * one reads a pipe in a child process, the other compares the module named for an address with
 * what the dynamic loader says.
 */
#include "diagnostics/log.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <set>

#include <fmt/format.h>

#include "desktop_test_support.h"
#include "said_by_child.h"
#include "test_timing.h"
#include "window/platform_crash.h"
#include "window/data_folder.h"
#include "platform/platform_thread.h"
#include "window/renderer.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

fs::path log_path() { return testing::test_data_folder() / "telvar.log"; }

// The folder is listed in no particular order, so callers must not take the first entry for the
// oldest. The list is complete before it is returned, which lets SetUp delete the files without
// changing a folder it is still walking through.
std::vector<fs::path> crash_reports() {
  std::vector<fs::path> reports;
  for (const auto& entry : fs::directory_iterator(testing::test_data_folder()))
    if (entry.path().filename().string().starts_with("crash-")) reports.push_back(entry.path());
  return reports;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_local_app_data();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with its log going
    // to a folder other than the one read back here.
    ASSERT_EQ(data_folder(), testing::test_data_folder());
    // Removing a file that is not there is no error, so the first run needs no special case.
    fs::remove(log_path());
    for (const fs::path& report : crash_reports()) fs::remove(report);
  }
};

TEST_F(LogTest, LinesCarryTheUtcStamp) {
  EXPECT_TRUE(std::regex_match(log_timestamp(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC)")));
  log_line("first");
  log_line("second: with a colon");
  const std::string text = testing::read_file(log_path());
  // The match covers the whole file, which SetUp left absent: an extra line, or a missing break
  // after the last one, fails as well.
  EXPECT_TRUE(std::regex_match(
      text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC first\n\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC second: with a colon\n)")))
      << text;
}

TEST_F(LogTest, StartsAgainPastTheLimit) {
  testing::write_file(log_path(), std::string(k_log_limit_bytes, 'x'));
  log_line("kept");  // exactly at the limit: appended
  // The size is judged before the line is added, so a file exactly at the limit still grows and
  // ends up above it.
  EXPECT_GT(fs::file_size(log_path()), static_cast<std::uintmax_t>(k_log_limit_bytes));
  // One byte more than the limit is enough for the old content to be dropped.
  testing::write_file(log_path(), std::string(k_log_limit_bytes + 1, 'x'));
  log_line("alone");
  const std::string text = testing::read_file(log_path());
  EXPECT_TRUE(text.ends_with(" UTC alone\n"));
  // Neither the stamp nor "alone" contains an x, so finding one would mean that some of the filler
  // survived.
  EXPECT_EQ(text.find('x'), std::string::npos);
}

TEST_F(LogTest, VersionBlockAndReportName) {
  const std::string block = log_version_line();
  // Another test in the same process may already have picked a renderer, so the expected name is
  // taken from the current state instead of being fixed.
  const std::string renderer = app_renderer_in_use() ? renderer_name(*app_renderer_in_use()) : "none yet";
  // Version and platform are written out here and again in the panic test below; a new version
  // number has to be changed in both.
  EXPECT_TRUE(std::regex_match(block, std::regex("TELVAR Orvalis 1\\.5\\.0 \\(linux x86_64\\)\nrenderer: " + renderer +
                                                 "\ntime: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC\n")))
      << block;
  const fs::path report = log_crash_report_path();
  EXPECT_EQ(report.parent_path(), testing::test_data_folder());
  EXPECT_TRUE(std::regex_match(report.filename().string(), std::regex(R"(crash-\d{14}\.log)")));
}

TEST_F(LogTest, PanicOnWorkerThreadsIsReported) {
  log_install_crash_handlers();
  // Two panics, named and unnamed thread, most likely within one second: both reports are kept.
  const std::pair<const char*, const char*> threads[] = {{"control-input", "control-input"}, {"", "unnamed"}};
  for (const auto& [name, shown] : threads) {
    // Starts as true so that a worker that never reaches the guard fails the check below; the
    // guard returns false once it has caught a panic.
    bool guarded = true;
    auto worker = platform::thread_start(name, 0, [&] {
      guarded = app_panic_guard([] { app_panic("worker failed: 42"); });
    });
    ASSERT_TRUE(worker);
    // The worker writes guarded through a reference, so it must be joined before the value is read
    // and before the variable goes out of scope.
    worker->join();
    EXPECT_FALSE(guarded);
  }
  // An exception that is not a panic of ours: its text, and the guard's location.
  auto worker = platform::thread_start("w", 0, [] { (void)app_panic_guard([] { throw 7; }); });
  ASSERT_TRUE(worker);
  worker->join();

  const auto reports = crash_reports();
  // Two reports from the loop and one from the int. Fewer would mean that one report had
  // overwritten another.
  ASSERT_EQ(reports.size(), 3u);
  // A set would merge reports with the same content, but these three differ in their thread names,
  // so none is lost. The bodies are matched by content because the files come in no fixed order.
  std::set<std::string> bodies;
  for (const fs::path& report : reports) bodies.insert(testing::read_file(report));
  const std::string log = testing::read_file(log_path());
  int unnamed = 0, named = 0, no_message = 0;
  for (const std::string& body : bodies) {
    EXPECT_TRUE(body.starts_with("TELVAR Orvalis 1.5.0 (linux x86_64)\nrenderer: ")) << body;
    EXPECT_NE(body.find("\nkind: panic\n"), std::string::npos);
    EXPECT_NE(body.find("\n\nbacktrace:\n"), std::string::npos);
    if (body.find("\nthread: unnamed\nmessage: worker failed: 42\nat: ") != std::string::npos) ++unnamed;
    if (body.find("\nthread: control-input\nmessage: worker failed: 42\nat: ") != std::string::npos) ++named;
    if (body.find("\nthread: w\nmessage: (no message)\nat: ") != std::string::npos) ++no_message;
    EXPECT_NE(body.find("log_test.cpp:"), std::string::npos) << body;  // where the panic was raised
  }
  // Exactly one of each kind shows that every panic got its own report, with none repeated in
  // place of another.
  EXPECT_EQ(unnamed, 1);
  EXPECT_EQ(named, 1);
  EXPECT_EQ(no_message, 1);
  // The log line ends with the report's full path, so a reader of the log can find the file.
  for (const fs::path& report : reports)
    EXPECT_NE(log.find("; report " + report.string() + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" UTC panic in thread control-input: worker failed: 42 ("), std::string::npos) << log;
}

// What a crashed program reads (the renderer file) may be a pipe that nobody writes: it reads as nothing
// and is never waited on. A regular file is read. Run in a child that a hang would leave silent.
TEST(ReliabilityCrashFiles, APipeIsNeverWaitedOn) {
  const fs::path folder = testing::make_temp_folder("telvar-crash-read-");
  const fs::path pipe = folder / "renderer.txt", file = folder / "plain.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  testing::write_file(file, "avoid=vulkan\n");
  const std::string said = test::said_by_child([&] {
    ::alarm(static_cast<unsigned>(test::k_hang_seconds));
    char out[64];
    // The same buffer serves both reads, so the pipe goes first and the file's text is what
    // remains to be printed.
    const std::size_t from_pipe = safe_read_file(pipe.c_str(), out, sizeof out);
    const std::size_t from_file = safe_read_file(file.c_str(), out, sizeof out);
    // The buffer is formatted as a C string, so the read must end its text with a null.
    // "avoid=vulkan" and its line break make the 13 bytes, and the pipe gives 0.
    return fmt::format("{} {} {}", from_pipe, from_file, out);
  });
  EXPECT_EQ(said, "0 13 avoid=vulkan\n");
}

TEST(ModuleOfAddress, NamesTheProgramAndItsOffset) {
  const auto address = reinterpret_cast<std::uintptr_t>(&log_module_of_address);
  const std::string module = log_module_of_address(address);
  // The link gives the program's full path, whereas the loader's own name for the main program may
  // be just what was typed to start it.
  const std::string exe = fs::read_symlink("/proc/self/exe").string();
  Dl_info info{};
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(address), &info), 0);
  // The load address can change from run to run; the distance from it does not, which makes the
  // offset useful in a report.
  const auto offset = address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  EXPECT_EQ(module, fmt::format("{} (offset 0x{:x})", exe, offset));
  // No module is mapped at address 1, so this takes the path for an address that belongs to
  // nothing.
  EXPECT_EQ(log_module_of_address(1), "unknown module");
}

}  // namespace
}  // namespace telvar::desktop
