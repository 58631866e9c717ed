/*
 * Exercises the platform layer against the real system: environment variables, data and temp
 * folders, clocks, named threads and child processes. Many tests walk a table of cases, call a
 * function that returns either a value or an error, and compare the whole error message, so
 * rewording a message in the library means changing the table here. The environment belongs to the
 * whole process, so a test that changes it first makes an EnvGuard, and files go into a
 * ScratchFolder; both undo their work in their destructors, also when an ASSERT leaves the test
 * early. The child process tests share a fixture that initialises the platform before the first of
 * them runs.
 */
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_clock.h"
#include "platform/platform_env.h"
#include "platform/platform_fs.h"
#include "platform/platform_init.h"
#include "platform/platform_process.h"
#include "platform/platform_thread.h"
#include "test_timing.h"

// --- Fixtures ---
// --- Environment and folders ---
// --- Clocks ---
// --- Threads ---
// --- Child processes ---

namespace {

namespace fs = std::filesystem;
namespace pf = telvar::platform;

// --- Fixtures ---

// Saves the given variables and puts them back as they were, set or unset.
class EnvGuard {
 public:
  // The loop reads the member names_, since the parameter has been moved from by then. Values are
  // saved in the order of the names, so one index serves both lists.
  explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& name : names_) saved_.push_back(pf::env_get(name));
  }
  ~EnvGuard() {
    // A variable that was not set was saved as nullopt, and passing that on removes it again
    // instead of leaving it set to an empty text.
    for (std::size_t i = 0; i < names_.size(); ++i) pf::env_set(names_[i], saved_[i]);
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> saved_;
};

// A fresh folder removed with everything in it at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp writes the chosen name over the six X's in place, so it needs a writable string that
    // lives through the call.
    std::string pattern = (fs::temp_directory_path() / "platform-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    // With an error_code a failed removal is reported there and dropped; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Uses lstat, so a symbolic link is reported with its own mode and not that of its target.
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  // Drops the file type and keeps the permission, set-id and sticky bits: a private folder's
  // 040700 becomes 0700, while a sticky one would give 01700 and fail a comparison with 0700.
  return info.st_mode & 07777;
}

// --- Environment and folders ---

// The heap's reserve is marked for large pages where the system offers them (transparent huge pages not
// "never"), and allocation goes on as before. Under AddressSanitizer the heap is the sanitizer's.
TEST(PlatformHeap, ReserveMarkedForLargePages) {
  pf::heap_in_large_pages();
  // 8 MiB, and filling it writes to every page, so the memory is really used and not just
  // promised.
  std::vector<char> block(std::size_t{8} << 20, 'x');
  EXPECT_EQ(block.back(), 'x');
#if defined(__SANITIZE_ADDRESS__)
  // GCC announces the sanitizer with this macro, clang through __has_feature. In such a build the
  // test ends here, having checked only that allocation works.
  return;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  // The nested #if is needed because a compiler without __has_feature could not parse the call,
  // even behind a defined() on the same line.
  return;
#endif
#endif
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  // The kernel lists all modes on one line with the active one in brackets, as in "always
  // [madvise] never". A system without this file, or with large pages off, has nothing to check.
  if (!std::getline(mode, modes) || modes.find("[never]") != std::string::npos) return;
  std::ifstream maps("/proc/self/smaps");
  bool marked = false;
  // smaps gives each mapping a VmFlags line, where "hg" is the mark left by a request for huge
  // pages. The space before it keeps the match at the start of a flag, and one marked mapping is
  // enough.
  for (std::string line; std::getline(maps, line);)
    if (line.starts_with("VmFlags:") && line.find(" hg") != std::string::npos) marked = true;
  EXPECT_TRUE(marked);
}

TEST(PlatformEnv, SetGetUnsetAndEmptyIsAValue) {
  EnvGuard guard({"TELVAR_PLATFORM_TEST"});
  pf::env_set("TELVAR_PLATFORM_TEST", "a b");
  EXPECT_EQ(pf::env_get("TELVAR_PLATFORM_TEST"), "a b");
  pf::env_set("TELVAR_PLATFORM_TEST", "");
  EXPECT_EQ(pf::env_get("TELVAR_PLATFORM_TEST"), "");
  // nullopt removes the variable, so the next read must give nullopt and not the empty text that
  // was a valid value just above.
  pf::env_set("TELVAR_PLATFORM_TEST", std::nullopt);
  EXPECT_EQ(pf::env_get("TELVAR_PLATFORM_TEST"), std::nullopt);
}

TEST(PlatformDataFolder, FirstUsableBaseWinsAndIsMadePrivate) {
  EnvGuard guard({"LOCALAPPDATA", "APPDATA", "XDG_DATA_HOME", "HOME"});
  ScratchFolder scratch;
  const fs::path root = scratch.path();
  struct Case {
    std::optional<std::string> local, roaming, xdg, home;
    fs::path expected;
  };
  // The order of preference is LOCALAPPDATA, APPDATA, XDG_DATA_HOME, then HOME with .local/share
  // below it. In the third row an empty and a relative value are both passed over, so the XDG
  // folder is taken.
  const Case cases[] = {
      {(root / "local").string(), (root / "roaming").string(), (root / "xdg").string(), (root / "home").string(),
       root / "local" / "TELVAR"},
      {std::nullopt, (root / "roaming").string(), (root / "xdg").string(), (root / "home").string(),
       root / "roaming" / "TELVAR"},
      {"", "relative/folder", (root / "xdg").string(), (root / "home").string(), root / "xdg" / "TELVAR"},
      {std::nullopt, std::nullopt, "", (root / "home").string(), root / "home" / ".local" / "share" / "TELVAR"},
  };
  for (const Case& c : cases) {
    // All four variables are written on each pass, unset ones included; otherwise the first row's
    // LOCALAPPDATA would still win in the second.
    pf::env_set("LOCALAPPDATA", c.local);
    pf::env_set("APPDATA", c.roaming);
    pf::env_set("XDG_DATA_HOME", c.xdg);
    pf::env_set("HOME", c.home);
    auto folder = pf::data_folder();
    ASSERT_TRUE(folder) << folder.error().message;
    EXPECT_EQ(*folder, c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected));
    EXPECT_EQ(mode_of(c.expected), 0700u) << c.expected;
  }
  // Parents made on the way are private too; a second call takes the folder as it is.
  EXPECT_EQ(mode_of(root / "home" / ".local"), 0700u);
  EXPECT_EQ(mode_of(root / "home" / ".local" / "share"), 0700u);
  EXPECT_TRUE(pf::data_folder());
}

// A base where the folder cannot be made gives way to the next; with none usable the folder is the
// private one in the temp folder.
TEST(PlatformDataFolder, AnUnusableBaseGivesWayToTheNext) {
  // TMPDIR is guarded as well, because the last resort is looked up through it.
  EnvGuard guard({"LOCALAPPDATA", "APPDATA", "XDG_DATA_HOME", "HOME", "TMPDIR"});
  ScratchFolder scratch;
  const fs::path root = scratch.path();
  // A regular file as a base fails for root too, since nothing can be made below a file; a folder
  // without write permission would not stop root.
  std::ofstream(root / "file") << "not a folder";
  fs::create_directories(root / "home");
  fs::create_directories(root / "tmp");
  struct Case {
    std::optional<std::string> xdg, home;
    fs::path expected;
  };
  // In the first row only XDG_DATA_HOME is unusable, so HOME takes over. In the second both fail,
  // and the name in the temp folder carries the effective user id, telvar-1000 for user 1000,
  // which keeps users of one temp folder apart.
  const Case cases[] = {
      {(root / "file").string(), (root / "home").string(), root / "home" / ".local" / "share" / "TELVAR"},
      {(root / "file" / "below").string(), (root / "file").string(),
       root / "tmp" / fmt::format("telvar-{}", ::geteuid())},
  };
  for (const Case& c : cases) {
    pf::env_set("LOCALAPPDATA", std::nullopt);
    pf::env_set("APPDATA", std::nullopt);
    pf::env_set("XDG_DATA_HOME", c.xdg);
    pf::env_set("HOME", c.home);
    pf::env_set("TMPDIR", (root / "tmp").string());
    auto folder = pf::data_folder();
    ASSERT_TRUE(folder) << folder.error().message;
    EXPECT_EQ(*folder, c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected));
  }
}

TEST(PlatformPrivateFolder, AcceptsOnlyOwnPrivateRealFolders) {
  ScratchFolder scratch;
  const fs::path root = scratch.path();
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    const char* refusal;  // nullptr: accepted
  };
  // The first row prepares nothing, so the function must make the folder itself. The "open" row
  // sets its mode with chmod, as the mode given to mkdir is cut by the umask and might not come
  // out as 0755.
  const Case cases[] = {
      {"new", [](const fs::path&) {}, nullptr},
      {"existing", [](const fs::path& p) { ::mkdir(p.c_str(), 0700); }, nullptr},
      {"symlink",
       [&](const fs::path& p) {
         ::mkdir((root / "target").c_str(), 0700);
         // The target is itself a private folder of this user, so the link is the only thing left
         // to refuse.
         fs::create_directory_symlink(root / "target", p);
       },
       "it is a symbolic link"},
      {"open",
       [](const fs::path& p) {
         ::mkdir(p.c_str(), 0700);
         ::chmod(p.c_str(), 0755);
       },
       "other users have access to it"},
      {"file", [](const fs::path& p) { std::ofstream(p) << "x"; }, "it is not a directory"},
  };
  for (const Case& c : cases) {
    const fs::path folder = root / c.name;
    c.prepare(folder);
    auto made = pf::make_private_folder(folder);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(made) << c.name << ": " << made.error().message;
      EXPECT_EQ(mode_of(folder), 0700u) << c.name;
      continue;
    }
    ASSERT_FALSE(made) << c.name;
    // The whole message is compared, so each row must be refused for its own reason and not just
    // refused.
    EXPECT_EQ(made.error().message, "refusing folder " + folder.string() + ": " + c.refusal);
  }
}

TEST(PlatformPrivateFolder, RefusesAnotherUsersFolder) {
  // Only root may hand a folder to another user; for others the test is reported as skipped rather
  // than passed.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  ScratchFolder scratch;
  const fs::path folder = scratch.path() / "theirs";
  ::mkdir(folder.c_str(), 0700);
  // The mode stays 0700, so the owner alone is what makes the folder unacceptable.
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  auto made = pf::make_private_folder(folder);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message, "refusing folder " + folder.string() + ": it belongs to another user");
}

TEST(PlatformFolders, TempFolderAndOwnExecutable) {
  EnvGuard guard({"TMPDIR"});
  // The test does not make this folder: the value is expected back as it was set.
  pf::env_set("TMPDIR", "/var/tmp/x");
  EXPECT_EQ(pf::temp_folder(), fs::path("/var/tmp/x"));
  // An empty TMPDIR counts as unset and falls back to /tmp.
  pf::env_set("TMPDIR", "");
  EXPECT_EQ(pf::temp_folder(), fs::path("/tmp"));
  auto self = pf::own_executable_path();
  ASSERT_TRUE(self);
  EXPECT_TRUE(self->is_absolute());
  // This is the file name of the test program, so renaming that program means changing this line.
  EXPECT_EQ(self->filename(), "engine_tests");
}

// --- Clocks ---

TEST(PlatformClock, MonotonicNeverGoesBack) {
  std::uint64_t last = pf::monotonic_ns();
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t now = pf::monotonic_ns();
    // Equal readings are allowed, since two calls may fall within one step of the clock. ASSERT
    // stops at the first step back instead of reporting up to a thousand.
    ASSERT_GE(now, last);
    last = now;
  }
  const std::uint64_t before = pf::monotonic_ns();
  ::usleep(2000);
  // 2000 microseconds are 2,000,000 ns. Only the lower bound is checked, because a busy system may
  // wake the thread much later.
  EXPECT_GE(pf::monotonic_ns() - before, 2'000'000u);
}

TEST(PlatformClock, UtcTextFormat) {
  struct Case {
    pf::UtcTime time;
    const char* text;
  };
  // Milliseconds are dropped, not rounded: 23:59:59 with 999 ms stays in 1999.
  const Case cases[] = {
      {{2024, 2, 29, 3, 4, 5, 678}, "2024-02-29 03:04:05"},
      {{1999, 12, 31, 23, 59, 59, 999}, "1999-12-31 23:59:59"},
      {{12345, 1, 1, 0, 0, 0, 0}, "9999-01-01 00:00:00"},  // clamped, never longer
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pf::utc_text(c.time), c.text);
    char buffer[pf::k_utc_text_size];
    // The length leaves out the terminator: 10 characters of date, a space and 8 of time make 19.
    // The string comparison below then checks that the terminator was written.
    ASSERT_EQ(pf::utc_text_into(c.time, buffer, sizeof buffer), 19u);
    EXPECT_STREQ(buffer, c.text);
  }
  // One byte too small: the call must return 0 and leave the buffer alone instead of writing a cut
  // text.
  char small[pf::k_utc_text_size - 1] = "untouched";
  EXPECT_EQ(pf::utc_text_into(cases[0].time, small, sizeof small), 0u);
  EXPECT_STREQ(small, "untouched");
}

TEST(PlatformClock, UtcNowAgreesWithTheSystemCalendar) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // If the system's second is the same before and after utc_now(), the reading between them lies
    // in that second, so the fields can be compared exactly.
    const std::time_t before = std::time(nullptr);
    const pf::UtcTime now = pf::utc_now();
    if (std::time(nullptr) != before) continue;  // a second boundary in between: try again
    std::tm expected{};
    ::gmtime_r(&before, &expected);
    // tm counts years from 1900 and months from 0, so 2024 is held as 124 and January as 0.
    EXPECT_EQ(now.year, expected.tm_year + 1900);
    EXPECT_EQ(now.month, expected.tm_mon + 1);
    EXPECT_EQ(now.day, expected.tm_mday);
    EXPECT_EQ(now.hour, expected.tm_hour);
    EXPECT_EQ(now.minute, expected.tm_min);
    EXPECT_EQ(now.second, expected.tm_sec);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LT(now.millisecond, 1000);
    return;
  }
  FAIL() << "the clock kept crossing second boundaries";
}

// --- Threads ---

// About 1 KiB of stack per level that the optimiser cannot drop.
int deep(int depth) {
  // volatile makes the store and the loads really happen, so each level needs its own array.
  volatile char frame[1024];
  // The remainder keeps the index within 0 to 1023; at depth 40,000 it is 64, and the value cut to
  // a char is 64 as well.
  frame[depth % sizeof frame] = static_cast<char>(depth);
  if (depth == 0) return frame[0];
  // The stored char and the subtracted one cancel, leaving deep(depth - 1) + 1, so deep(n) returns
  // n. Work left after the call also keeps the recursion from being turned into a loop by a tail
  // call.
  return deep(depth - 1) + frame[depth % sizeof frame] - static_cast<char>(depth) + 1;
}

TEST(PlatformThread, BigStackAndName) {
  int result = -1;
  std::string seen_name;
  char system_name[16] = {};
  // The function writes to this test's locals by reference, so they may be read only after join(),
  // and must outlive the thread.
  auto thread = pf::thread_start("worker-compute-1", std::size_t{64} << 20, [&] {
    result = deep(40'000);  // about 40 MiB: beyond a default 8 MiB stack
    seen_name = pf::current_thread_name();
    ::pthread_getname_np(::pthread_self(), system_name, sizeof system_name);
  });
  ASSERT_TRUE(thread) << thread.error().message;
  EXPECT_TRUE(thread->joinable());
  thread->join();
  EXPECT_FALSE(thread->joinable());
  EXPECT_EQ(result, 40'000);
  EXPECT_EQ(seen_name, "worker-compute-1");
  EXPECT_STREQ(system_name, "worker-compute-");  // the system keeps 15 bytes
}

TEST(PlatformThread, SystemNameIsCutAtACharacterBoundary) {
  std::string seen_name;
  char system_name[16] = {};
  // 14 letters, a two-byte character and a z make 17 bytes, so the system name must stop at 14.
  // The escape \xA9 ends where it should because z is not a hex digit.
  const std::string name = "abcdefghijklmn\xC3\xA9z";  // the 15-byte cut would split the é
  {
    auto thread = pf::thread_start(name, 0, [&] {
      seen_name = pf::current_thread_name();
      ::pthread_getname_np(::pthread_self(), system_name, sizeof system_name);
    });
    ASSERT_TRUE(thread);
    // Moving hands the running thread to the new handle and leaves the old one with nothing to
    // join. The inner block makes the new handle go, and so join, before the names are read below.
    pf::Thread moved = std::move(*thread);
    EXPECT_FALSE(thread->joinable());
  }  // joined on destruction
  EXPECT_EQ(seen_name, name);
  EXPECT_STREQ(system_name, "abcdefghijklmn");
}

TEST(PlatformThread, CurrentThreadName) {
  // The name belongs to the thread that runs the other tests too, so it is put back at the end.
  const std::string saved = pf::current_thread_name();
  pf::set_current_thread_name("main");
  EXPECT_EQ(pf::current_thread_name(), "main");
  pf::set_current_thread_name(saved);
}

// --- Child processes ---

class PlatformProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pf::platform_init(); }
};

TEST_F(PlatformProcess, ArgumentsReachTheProgramUntouched) {
  // A shell would split, expand or act on these: $HOME would be replaced and ; would end the
  // command. echo prints its arguments joined by single spaces, so they must come out exactly as
  // given.
  const std::vector<std::string> args = {"a b", "'c'", "\"d\"", ";", "echo", "$HOME", "*", "|", "x\\y"};
  auto child = pf::process_spawn("/bin/echo", args);
  ASSERT_TRUE(child) << child.error().message;
  auto out = child->read_stdout_all();
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "a b 'c' \"d\" ; echo $HOME * | x\\y\n");
  EXPECT_EQ(child->wait(), 0);
}

TEST_F(PlatformProcess, ExitStatusIsTheCodeOr128PlusTheSignal) {
  struct Case {
    std::vector<std::string> script;
    int status;
  };
  const Case cases[] = {
      {{"-c", "exit 0"}, 0},
      {{"-c", "exit 3"}, 3},
      {{"-c", "kill -TERM $$"}, 128 + 15},
  };
  for (const Case& c : cases) {
    auto child = pf::process_spawn("sh", c.script);  // no slash: found in PATH
    ASSERT_TRUE(child) << child.error().message;
    EXPECT_EQ(child->wait(), c.status) << c.script[1];
    // The system hands out a child's status only once, so the second answer must come from what
    // the handle kept.
    EXPECT_EQ(child->wait(), c.status) << "a second wait gives the same";
  }
}

TEST_F(PlatformProcess, CommunicateMovesLargeTextBothWays) {
  std::string input;
  // Stops at the first line that reaches 8 MiB. The running number makes lost, repeated or
  // reordered parts show up in the comparison.
  for (int i = 0; input.size() < (8u << 20); ++i) input += std::to_string(i) + " some text\n";
  // cat copies its input to stdout; the shell also writes a large stderr while reading it.
  auto child = pf::process_spawn("sh", {"-c", "cat; head -c 3000000 /dev/zero >&2; exit 5"});
  ASSERT_TRUE(child);
  // Input and both outputs are far larger than a pipe holds, so communicate must read while it
  // writes: feeding all the input first would block once cat's output had filled its pipe.
  auto output = child->communicate(input);
  ASSERT_TRUE(output) << output.error().message;
  EXPECT_EQ(output->out.size(), input.size());
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
  EXPECT_TRUE(output->out == input);
  EXPECT_EQ(output->err, std::string(3000000, '\0'));
  EXPECT_EQ(output->status, 5);
}

TEST_F(PlatformProcess, ChildThatStopsReadingIsNotAnError) {
  auto child = pf::process_spawn("sh", {"-c", "echo done"});
  ASSERT_TRUE(child);
  // The child never reads, and 4 MiB cannot fit in the pipe, so the write is cut short when the
  // child ends. communicate takes that as normal and still returns the output and status.
  auto output = child->communicate(std::string(4u << 20, 'x'));
  ASSERT_TRUE(output) << output.error().message;
  EXPECT_EQ(output->out, "done\n");
  EXPECT_EQ(output->status, 0);

  auto gone = pf::process_spawn("/bin/true", {});
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->wait(), 0);
  // A direct write does report the broken pipe, unlike communicate. Waiting first makes sure the
  // child's reading end is closed by now.
  auto written = gone->write_stdin("more");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "cannot write to /bin/true: Broken pipe");
}

// Each line is given as soon as the child has written it, not when the output ends.
TEST_F(PlatformProcess, OutputLineByLine) {
  pf::SpawnOptions options;
  options.stdin_mode = pf::StreamMode::Pipe;
  auto child = pf::process_spawn("sh", {"-c", "echo one; printf 'two\\r\\n\\n'; read go; printf last"}, options);
  ASSERT_TRUE(child);
  // Lines keep their endings unchanged, \r included. A blank line is thus "\n" and cannot be
  // mistaken for the end of the output.
  const std::vector<std::string> early = {"one\n", "two\r\n", "\n"};
  for (const std::string& expected : early) {
    auto line = child->read_stdout_line();  // the child waits for its input meanwhile
    // Two layers are checked: the outer one is false on an error, the inner one is empty at the
    // end of the output.
    ASSERT_TRUE(line && *line) << expected;
    EXPECT_EQ(**line, expected);
  }
  // This releases the child's "read go". Its last text has no newline and is given as a line once
  // the output ends.
  ASSERT_TRUE(child->write_stdin("go\n"));
  auto last = child->read_stdout_line();
  ASSERT_TRUE(last && *last);
  EXPECT_EQ(**last, "last");
  // Asking again at the end gives the end again, not an error and not a wait.
  for (int again = 0; again < 2; ++again) {
    auto end = child->read_stdout_line();
    ASSERT_TRUE(end);
    EXPECT_FALSE(*end);
  }
  EXPECT_EQ(child->wait(), 0);

  options.stdout_mode = pf::StreamMode::Null;
  auto unpiped = pf::process_spawn("/bin/true", {}, options);
  ASSERT_TRUE(unpiped);
  EXPECT_FALSE(unpiped->stdout_piped());
  auto refused = unpiped->read_stdout_line();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "cannot read from /bin/true: its standard output is not a pipe");
}

// A wait that ran on to the child's end would see it end (its status, not nothing), past the hang guard.
TEST_F(PlatformProcess, WaitForTimesOutThenKill) {
  auto child = pf::process_spawn("sleep", {"60"});
  ASSERT_TRUE(child);
  const std::uint64_t start = pf::monotonic_ns();
  EXPECT_EQ(child->wait_for(std::chrono::milliseconds(200)), std::nullopt);
  const std::uint64_t waited = pf::monotonic_ns() - start;
  // 200 ms in nanoseconds: the wait must last its full time and not return early with nothing.
  EXPECT_GE(waited, 200'000'000u);
  child->kill();
  EXPECT_EQ(child->wait_for(telvar::test::k_hang_time), 128 + 9);
  // wait_for has already collected the child, so wait must return the same kept status, 137.
  EXPECT_EQ(child->wait(), 128 + 9);

  auto quick = pf::process_spawn("/bin/true", {});
  ASSERT_TRUE(quick);
  EXPECT_EQ(quick->wait_for(telvar::test::k_hang_time), 0);
}

TEST_F(PlatformProcess, ProgramThatCannotStartIsAnError) {
  ScratchFolder scratch;
  const fs::path not_executable = scratch.path() / "script";
  // The file is made without an execute bit, and without one even root is refused.
  std::ofstream(not_executable) << "#!/bin/sh\n";
  struct Case {
    fs::path program;
    std::string message;
  };
  const Case cases[] = {
      {"/nonexistent/telvar-program", "cannot start /nonexistent/telvar-program: No such file or directory"},
      {"telvar-no-such-program", "cannot start telvar-no-such-program: No such file or directory"},
      {not_executable, "cannot start " + not_executable.string() + ": Permission denied"},
  };
  for (const Case& c : cases) {
    auto child = pf::process_spawn(c.program, {"x"});
    // The failure must come back from the spawn itself, not later as the exit status of a child
    // that could not run the program.
    ASSERT_FALSE(child) << c.program;
    EXPECT_EQ(child.error().kind, "OSError");
    EXPECT_EQ(child.error().message, c.message);
  }
  pf::SpawnOptions elsewhere;
  elsewhere.working_folder = scratch.path() / "missing";
  auto child = pf::process_spawn("/bin/true", {}, elsewhere);
  ASSERT_FALSE(child);
  // /bin/true exists, so the missing item is the working folder; the message still names the
  // program.
  EXPECT_EQ(child.error().message, "cannot start /bin/true: No such file or directory");
}

TEST_F(PlatformProcess, OptionsFolderEnvironmentAndStreams) {
  ScratchFolder scratch;
  EnvGuard guard({"TELVAR_PLATFORM_A"});
  pf::env_set("TELVAR_PLATFORM_A", "parent");
  pf::SpawnOptions options;
  options.working_folder = scratch.path();
  // The first variable overrides the parent's value and the second is new, so the child prints
  // "child|x y".
  options.extra_env = {{"TELVAR_PLATFORM_A", "child"}, {"TELVAR_PLATFORM_B", "x y"}};
  options.stderr_mode = pf::StreamMode::Null;
  auto child = pf::process_spawn(
      "sh", {"-c", "pwd; echo \"$TELVAR_PLATFORM_A|$TELVAR_PLATFORM_B\"; echo hidden >&2; read line; echo \"$line\""},
      options);
  ASSERT_TRUE(child) << child.error().message;
  auto output = child->communicate("fed\n");
  ASSERT_TRUE(output) << output.error().message;
  EXPECT_EQ(output->out, scratch.path().string() + "\nchild|x y\nfed\n");
  // A stream sent to Null leaves its text empty in communicate, whereas reading that stream
  // directly is an error.
  EXPECT_EQ(output->err, "");
  EXPECT_FALSE(child->read_stderr_all());  // not a pipe

  pf::SpawnOptions quiet;
  quiet.stdin_mode = pf::StreamMode::Null;
  quiet.stdout_mode = pf::StreamMode::Null;
  // With Null as its input, read meets the end at once and fails, so the shell goes on to write
  // "eof" to its error output.
  auto silent = pf::process_spawn("sh", {"-c", "read line || echo eof >&2; echo lost"}, quiet);
  ASSERT_TRUE(silent);
  EXPECT_FALSE(silent->read_stdout_all());
  EXPECT_EQ(*silent->read_stderr_all(), "eof\n");
  auto refused = silent->communicate("input");  // there is no pipe to feed it into
  ASSERT_FALSE(refused);
  // The refused call leaves the child able to be waited for; 0 is the status of its last echo.
  EXPECT_EQ(silent->wait(), 0);
}

TEST_F(PlatformProcess, ChildStartsWithSigpipeAtDefault) {
  // This program ignores SIGPIPE; a child must not inherit that (bit 13 of the ignored mask).
  auto child = pf::process_spawn("grep", {"SigIgn", "/proc/self/status"});
  ASSERT_TRUE(child);
  auto line = child->read_stdout_all();
  ASSERT_TRUE(line);
  // The line is "SigIgn:", a tab and a hexadecimal mask; strtoull skips the tab. Signal n has bit
  // n - 1, so SIGPIPE, 13, is 1 << 12, or 0x1000.
  const unsigned long long ignored = std::strtoull(line->c_str() + line->find(':') + 1, nullptr, 16);
  EXPECT_EQ(ignored & (1ull << 12), 0u) << *line;
  EXPECT_EQ(child->wait(), 0);
}

TEST_F(PlatformProcess, ChildrenDoNotInheritEachOthersPipes) {
  auto first = pf::process_spawn("cat", {});
  ASSERT_TRUE(first);
  // Started while `first` is running: had it inherited first's stdin, cat would not see its end before
  // `second` ends, past the hang guard.
  auto second = pf::process_spawn("sleep", {"60"});
  ASSERT_TRUE(second);
  ASSERT_TRUE(first->write_stdin("hello"));
  first->close_stdin();
  // ASSERT matters here: if cat were still running, the read below would wait for the end of its
  // output and hang the test.
  ASSERT_EQ(first->wait_for(telvar::test::k_hang_time), 0);
  EXPECT_EQ(*first->read_stdout_all(), "hello");
  // `second` is killed and reaped when its handle goes.
}

}  // namespace
