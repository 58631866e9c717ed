// Outside input and outside programs at their worst: files that never end or are not files, children that
// hang, stop reading or flood their output, a program killed with its children running, and the stop
// signals.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform_fs.h"
#include "platform/platform_init.h"
#include "platform/platform_process.h"
#include "platform/platform_signals.h"
#include "platform/platform_thread.h"
#include "said_by_child.h"
#include "test_timing.h"

namespace {

namespace fs = std::filesystem;
namespace pf = telvar::platform;
using Clock = std::chrono::steady_clock;

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "platform-limits-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

using telvar::test::k_hang_seconds;
using telvar::test::said_by_child;

// --- Room for threads ---

// Under an address-space limit just past what the process holds, no thread's stack fits: the check says
// so (a library that would start one is left uncalled) instead of a thread start that fails.
TEST(ReliabilityThreadRoom, ALimitAlreadyMetLeavesNoRoom) {
  const std::string said = said_by_child([] {
    const bool before = pf::memory_room_for(2, 0);
    if (!telvar::test::limit_address_space_to_held_and(std::size_t{1} << 20)) return std::string("no limit");
    return std::string(before ? "room" : "none") + (pf::memory_room_for(2, 0) ? " room" : " none") +
           (pf::memory_room_for(0, 4096) ? " room" : " none");
  });
  EXPECT_EQ(said, "room none room");
}

// A refused allocation thrown through std::call_once (the C library's own frame) is caught where it is
// awaited once the program's start has loaded the unwinder, instead of ending the program.
TEST(ReliabilityThreadRoom, RefusedMemoryThroughCallOnceIsCaught) {
  const std::string said = said_by_child([] {
    pf::unwinding_linked();
    if (!telvar::test::limit_address_space_to_held_and(std::size_t{1} << 20)) return std::string("no limit");
    std::once_flag flag;
    try {
      std::call_once(flag, [] { throw std::bad_alloc(); });
    } catch (const std::bad_alloc&) {
      return std::string("caught");
    }
    return std::string("not thrown");
  });
  EXPECT_EQ(said, "caught");
}

// --- Bounded reads ---

TEST(HostileRead, FilesAreReadWithinTheirBoundAndOnlyWhenRegular) {
  Scratch scratch;
  const fs::path fifo = scratch.path() / "fifo";  // no writer: opening it for good would hang
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path large = scratch.path() / "large";
  std::ofstream(large).close();
  fs::resize_file(large, 1001);  // sparse: its size is what counts
  const fs::path small = scratch.path() / "small";
  std::ofstream(small, std::ios::binary) << std::string("a\0b", 3);
  struct Case {
    fs::path file;
    const char* expected;  // the text read, or the refusal
    bool read;
  };
  const Case cases[] = {
      {"/dev/zero", "not a regular file", false},
      {fifo, "not a regular file", false},
      {scratch.path(), "not a regular file", false},
      {large, "1001 bytes, more than the limit of 1000 bytes", false},
      {scratch.path() / "missing", "No such file or directory", false},
      {small, "a\0b", true},
  };
  for (const Case& c : cases) {
    const auto start = Clock::now();
    auto text = pf::read_file_bounded(c.file, 1000);
    EXPECT_LT(seconds_since(start), k_hang_seconds) << c.file;
    ASSERT_EQ(text.ok(), c.read) << c.file;
    if (c.read)
      EXPECT_EQ(*text, std::string(c.expected, 3));
    else
      EXPECT_EQ(text.error().message, c.expected) << c.file;
  }
  // A file exactly at the bound is read whole.
  fs::resize_file(large, 1000);
  auto whole = pf::read_file_bounded(large, 1000);
  ASSERT_TRUE(whole) << whole.error().message;
  EXPECT_EQ(whole->size(), 1000u);
}

// --- Replacing writes ---

std::string content_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A write never leaves a file half written, never touches what is not a regular file, and leaves nothing
// of its own behind.
TEST(HostileWrite, AFileIsReplacedWholeOrLeftAsItWas) {
  Scratch scratch;
  const fs::path old_file = scratch.path() / "old.txt";
  std::ofstream(old_file, std::ios::binary) << "the older text";
  ::chmod(old_file.c_str(), 0640);
  const fs::path fifo = scratch.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path link = scratch.path() / "link.txt";
  fs::create_symlink(old_file, link);

  // Refused and left alone, at once (a pipe without a reader cannot hang it).
  struct Refusal {
    fs::path file;
    const char* reason;
  };
  for (const Refusal& r : {Refusal{"/dev/null", "not a regular file"}, Refusal{fifo, "not a regular file"},
                           Refusal{scratch.path(), "Is a directory"},
                           Refusal{scratch.path() / "no" / "x.txt", "No such file or directory"}}) {
    const auto start = Clock::now();
    auto written = pf::write_file_replacing(r.file, "x");
    EXPECT_LT(seconds_since(start), k_hang_seconds) << r.file;
    ASSERT_FALSE(written) << r.file;
    EXPECT_EQ(written.error().message, r.reason) << r.file;
  }
  struct stat device {};
  ASSERT_EQ(::stat("/dev/null", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  struct stat pipe {};
  ASSERT_EQ(::lstat(fifo.c_str(), &pipe), 0);
  EXPECT_TRUE(S_ISFIFO(pipe.st_mode));

  // Replaced through the link: the link stays, the file it names takes the text and keeps its mode.
  ASSERT_TRUE(pf::write_file_replacing(link, "the newer text"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(content_of(old_file), "the newer text");
  struct stat replaced {};
  ASSERT_EQ(::stat(old_file.c_str(), &replaced), 0);
  EXPECT_EQ(replaced.st_mode & 07777, 0640u);

  // A new file gets the usual mode.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(pf::write_file_replacing(scratch.path() / "new.txt", std::string("a\0b", 3)));
  ::umask(mask);
  EXPECT_EQ(content_of(scratch.path() / "new.txt"), std::string("a\0b", 3));
  struct stat made {};
  ASSERT_EQ(::stat((scratch.path() / "new.txt").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 0644u);

  // A disk that fills up during the write (a file size limit stands for it): the older file is whole.
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
  struct rlimit limit {}, saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  limit = saved;
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  auto full = pf::write_file_replacing(old_file, std::string(100000, 'z'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &before, nullptr);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().message, "File too large");
  EXPECT_EQ(content_of(old_file), "the newer text");
  EXPECT_EQ(names_in(scratch.path()), (std::vector<std::string>{"fifo", "link.txt", "new.txt", "old.txt"}));
}

// A link is never replaced by a file: one to a name not yet made makes the file there, one whose target's
// folder is missing and a loop of links are refused, each link left as it was.
TEST(ReliabilityLinkedNames, ALinkLeadsToItsFileOrIsRefused) {
  Scratch scratch;
  const fs::path to_new = scratch.path() / "to_new.txt", to_nowhere = scratch.path() / "to_nowhere.txt";
  fs::create_symlink("made.txt", to_new);
  fs::create_symlink("missing/x.txt", to_nowhere);
  fs::create_symlink("loop_b", scratch.path() / "loop_a");
  fs::create_symlink("loop_a", scratch.path() / "loop_b");
  fs::create_symlink("to_new.txt", scratch.path() / "chain.txt");

  ASSERT_TRUE(pf::write_file_replacing(to_new, "made through the link"));
  EXPECT_EQ(content_of(scratch.path() / "made.txt"), "made through the link");
  ASSERT_TRUE(pf::write_file_replacing(scratch.path() / "chain.txt", "through two links"));
  EXPECT_EQ(content_of(scratch.path() / "made.txt"), "through two links");
  const std::pair<fs::path, const char*> refused[] = {{to_nowhere, "No such file or directory"},
                                                       {scratch.path() / "loop_a", "Too many levels of symbolic links"}};
  for (const auto& [name, reason] : refused) {
    auto written = pf::write_file_replacing(name, "x");
    ASSERT_FALSE(written) << name;
    EXPECT_EQ(written.error().message, reason) << name;
  }
  for (const char* link : {"chain.txt", "loop_a", "loop_b", "to_new.txt", "to_nowhere.txt"})
    EXPECT_TRUE(fs::is_symlink(scratch.path() / link)) << link;
  EXPECT_EQ(names_in(scratch.path()),
            (std::vector<std::string>{"chain.txt", "loop_a", "loop_b", "made.txt", "to_new.txt", "to_nowhere.txt"}));
}

// Where no new file can be made beside it (a folder its user cannot write), a file is never written in
// place: a write that failed there would cut it. Run as an ordinary user (nobody, when the tests run as
// root, who may write anywhere).
TEST(HostileWrite, AFolderThatTakesNoNewFileLeavesTheFileWhole) {
  Scratch scratch;
  const fs::path folder = scratch.path() / "ro";
  fs::create_directory(folder);
  const fs::path file = folder / "st.json";
  std::ofstream(file, std::ios::binary) << std::string(20001, 's');
  constexpr uid_t k_nobody = 65534;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(file.c_str(), k_nobody, k_nobody), 0);
    ::chmod(scratch.path().c_str(), 0755);
  }
  ::chmod(file.c_str(), 0666);
  ::chmod(folder.c_str(), 0555);
  const std::string said = said_by_child([&]() -> std::string {
    if (::geteuid() == 0 && (::setgid(k_nobody) != 0 || ::setuid(k_nobody) != 0)) ::_exit(3);
    struct rlimit limit {8192, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto written = pf::write_file_replacing(file, std::string(30000, 'n'));
    return written ? "written" : written.error().message;
  });
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(said, "cannot make a new file beside it: Permission denied");
  EXPECT_EQ(fs::file_size(file), 20001u);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"st.json"});
}

// A file made new for a program to write by name, and one opened for writing: whatever else is at the
// name is refused at once and left alone, a pipe without a reader among them.
TEST(HostileWrite, NewFilesAreNeverMadeThroughWhatIsPlanted) {
  Scratch scratch;
  const fs::path target = scratch.path() / "target.txt";
  std::ofstream(target, std::ios::binary) << "kept";
  const fs::path link = scratch.path() / "link", dangling = scratch.path() / "dangling";
  fs::create_symlink(target, link);
  fs::create_symlink(scratch.path() / "made-through", dangling);
  const fs::path fifo = scratch.path() / "fifo", folder = scratch.path() / "folder";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  struct Case {
    fs::path file;
    const char* made;    // create_new_file's refusal
    const char* opened;  // open_file_for_writing's; empty: opened
  };
  const Case cases[] = {
      {link, "it is a symbolic link", ""},
      {dangling, "it is a symbolic link", ""},
      {fifo, "it is not a regular file", "not a regular file"},
      {folder, "it is a folder", "Is a directory"},
      {"/dev/null", "it is not a regular file", "not a regular file"},
  };
  for (const Case& c : cases) {
    auto made = pf::create_new_file(c.file);
    ASSERT_FALSE(made) << c.file;
    EXPECT_EQ(made.error().message, c.made) << c.file;
    // A run's own work file is made only where nothing at all is.
    auto fresh = pf::write_new_file(c.file, "x");
    ASSERT_FALSE(fresh) << c.file;
    EXPECT_EQ(fresh.error().message, "it exists already") << c.file;
    auto opened = pf::open_file_for_writing(c.file);
    EXPECT_EQ(opened ? std::string() : opened.error().message, c.opened) << c.file;
    if (opened) ::close(*opened);
  }
  EXPECT_EQ(content_of(target), "");  // opened through the link: the file it names, emptied
  EXPECT_TRUE(fs::is_fifo(fifo));
  ASSERT_FALSE(pf::write_new_file(target, "x"));
  const fs::path fresh = scratch.path() / "fresh";
  ASSERT_TRUE(pf::write_new_file(fresh, "new"));
  EXPECT_EQ(content_of(fresh), "new");
  // A regular file left at the name is replaced by a new, empty one.
  ASSERT_TRUE(pf::create_new_file(target));
  EXPECT_EQ(content_of(target), "");
  EXPECT_FALSE(fs::is_symlink(target));
}

// The program's own standard output or error, reached by any name (/dev/stdout, a link, the file it is
// appended to), is never a file to write: it would replace the program's report.
TEST(HostileWrite, TheProgramsOwnOutputIsNeverAFileToWrite) {
  Scratch scratch;
  const fs::path log = scratch.path() / "run.log";
  std::ofstream(log, std::ios::binary) << "earlier lines\n";
  fs::create_symlink(log, scratch.path() / "link.json");
  const std::string said = said_by_child([&] {
    const int out = ::open(log.c_str(), O_WRONLY | O_APPEND);
    if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) ::_exit(3);
    std::string lines;
    for (const fs::path& name : {fs::path("/dev/stdout"), log, scratch.path() / "link.json"}) {
      auto written = pf::write_file_replacing(name, "{}");
      lines += (written ? std::string("written") : written.error().message) + "\n";
      auto opened = pf::open_file_for_writing(name);
      lines += (opened ? std::string("opened") : opened.error().message) + "\n";
    }
    return lines + pf::standard_stream_of(log).value_or("none") + "\n";
  });
  const std::string refusal = "it is this program's standard output\n";
  std::string expected;
  for (int i = 0; i < 6; ++i) expected += refusal;
  EXPECT_EQ(said, expected + "standard output\n");
  EXPECT_EQ(content_of(log), "earlier lines\n");
  EXPECT_EQ(pf::standard_stream_of(log), std::nullopt);
}

// A pipe reached through the links of /proc (/dev/stdout, /dev/fd/N), whose last link names no path
// ("pipe:[N]"), is named as what it is, never as a missing file.
TEST(ReliabilityWrite, APipeBehindLinksIsNamedAsWhatItIs) {
  Scratch scratch;
  fs::create_symlink("/dev/stdout", scratch.path() / "out.png");
  const std::string said = said_by_child([&] {
    int to_stdout[2], other[2];
    if (::pipe(to_stdout) != 0 || ::pipe(other) != 0 || ::dup2(to_stdout[1], STDOUT_FILENO) < 0) ::_exit(3);
    std::string lines;
    for (const fs::path& name : {fs::path("/dev/stdout"), scratch.path() / "out.png",
                                 fs::path("/dev/fd/" + std::to_string(other[1]))}) {
      auto written = pf::write_file_replacing(name, "{}");
      lines += (written ? std::string("written") : written.error().message) + "\n";
    }
    return lines;
  });
  EXPECT_EQ(said, "it is this program's standard output\nit is this program's standard output\nnot a regular file\n");
  EXPECT_TRUE(fs::is_symlink(scratch.path() / "out.png"));
}

// --- Deadlines ---

class HostileChild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pf::platform_init(); }
};

// A child past its deadline is ended and named, and the wait returns with the deadline's error: one that
// outlasted it would end only with the child, past the hang guard.
TEST_F(HostileChild, ChildrenPastTheirDeadlineAreEndedAndNamed) {
  struct Case {
    const char* what;
    std::function<telvar::Error(pf::Child&)> wait;
  };
  const Case cases[] = {
      {"communicate with one that never ends",
       [](pf::Child& c) { return c.communicate("x", pf::deadline_in(0.3)).error(); }},
      {"a write to one that stops reading",
       [](pf::Child& c) { return c.write_stdin(std::string(8 << 20, 'x'), pf::deadline_in(0.3)).error(); }},
      {"a line from one that says nothing",
       [](pf::Child& c) { return c.read_stdout_line(pf::deadline_in(0.3)).error(); }},
      {"the end of one that never ends", [](pf::Child& c) { return c.finish(pf::deadline_in(0.3)).error(); }},
  };
  for (const Case& c : cases) {
    auto child = pf::process_spawn("sleep", {"60"});
    ASSERT_TRUE(child);
    const auto start = Clock::now();
    const telvar::Error error = c.wait(*child);
    EXPECT_LT(seconds_since(start), k_hang_seconds) << c.what;
    EXPECT_EQ(error.kind, "TimeoutError") << c.what;
    EXPECT_EQ(error.message, "sleep ran past its deadline of 0.3 s and was ended") << c.what;
    EXPECT_EQ(child->wait_for(std::chrono::milliseconds(0)), 128 + SIGKILL) << c.what;
  }
}

// Output is drained while the input is written, so a child that floods its error output before it reads
// cannot block the writer (a blocked writer would reach its deadline and fail); only the tail of a flood
// is kept.
TEST_F(HostileChild, FloodsAreDrainedWhileWritingAndOnlyTheirTailKept) {
  pf::SpawnOptions options;
  options.output_limit = 1000;
  auto child = pf::process_spawn("sh", {"-c", "head -c 20000000 /dev/zero >&2; echo last >&2; cat >/dev/null"},
                                 options);
  ASSERT_TRUE(child);
  auto written = child->write_stdin(std::string(1 << 20, 'x'), pf::deadline_in(k_hang_seconds));
  ASSERT_TRUE(written) << written.error().message;
  auto done = child->finish(pf::deadline_in(k_hang_seconds));
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(done->status, 0);
  EXPECT_LE(done->err.size(), 2000u);
  EXPECT_TRUE(done->err.ends_with(std::string("\0last\n", 6))) << done->err.size();
}

// Children end with the program that started them, even when it is killed and cannot clean up: the child
// itself, and what it started in its group (a speech program's own child, left running in the background).
TEST_F(HostileChild, ChildrenEndWithAKilledParent) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // of sh; the process to follow says its id on its first line
  };
  const Case cases[] = {
      {"the child", {"-c", "echo $$; exec sleep 60"}},
      {"the child's child", {"-c", "sleep 1093 & echo $!; exec sleep 60"}},
  };
  for (const Case& c : cases) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
      ::close(ends[0]);
      auto child = pf::process_spawn("sh", c.args);
      auto line = child ? child->read_stdout_line(pf::deadline_in(30)) : telvar::Error{"x", "x"};
      const pid_t pid = line && *line ? static_cast<pid_t>(std::atoi((*line)->c_str())) : -1;
      [[maybe_unused]] const ssize_t sent = ::write(ends[1], &pid, sizeof pid);
      ::kill(::getpid(), SIGKILL);  // no destructor runs
    }
    ::close(ends[1]);
    pid_t follow = -1;
    ASSERT_EQ(::read(ends[0], &follow, sizeof follow), static_cast<ssize_t>(sizeof follow)) << c.what;
    ::close(ends[0]);
    ::waitpid(parent, nullptr, 0);
    ASSERT_GT(follow, 0) << c.what;
    const bool ended = telvar::test::process_ends(std::to_string(follow));
    EXPECT_TRUE(ended) << c.what << " " << follow << " outlived the killed program";
    if (!ended) ::kill(follow, SIGKILL);
  }
}

// A child is done when it exits: what it left running holds its pipes in vain, and is ended with its group;
// so is what a child still running has started when the program ends.
TEST_F(HostileChild, WhatAChildLeavesRunningEndsWithIt) {
  auto child = pf::process_spawn("sh", {"-c", "sleep 1000 & echo $!; echo said >&2"});
  ASSERT_TRUE(child);
  auto done = child->communicate("", pf::deadline_in(30));
  ASSERT_TRUE(done) << done.error().message;  // not past its deadline, waiting on the sleep's pipes
  EXPECT_EQ(done->err, "said\n");
  const std::string pid = done->out.substr(0, done->out.find('\n'));
  ASSERT_FALSE(pid.empty());
  EXPECT_TRUE(telvar::test::process_ends(pid)) << "sleep " << pid << " outlived its parent";

  // A program that ends while its child runs ends what the child started too, not only the child.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    ::close(ends[0]);
    auto running = pf::process_spawn("sh", {"-c", "sleep 1000 & echo $!; exec sleep 1000"});
    auto line = running ? running->read_stdout_line(pf::deadline_in(30)) : telvar::Error{"x", "x"};
    const std::string said = line && *line ? **line : "";
    [[maybe_unused]] const ssize_t sent = ::write(ends[1], said.data(), said.size());
    std::exit(0);  // the handle is never destroyed: the program's end must do it
  }
  ::close(ends[1]);
  std::string said(32, '\0');
  const ssize_t got = ::read(ends[0], said.data(), said.size());
  ::close(ends[0]);
  ::waitpid(program, nullptr, 0);
  said.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  const std::string background = said.substr(0, said.find('\n'));
  ASSERT_FALSE(background.empty());
  const bool ended = telvar::test::process_ends(background);
  EXPECT_TRUE(ended) << "sleep " << background << " outlived the program";
  if (!ended) ::kill(std::stoi(background), SIGKILL);
}

// A second stop signal ends the program at once, as if it were not caught: the first may come while it
// waits on what cannot notice it. Another signal ends it at once too; the same one again straight away
// (`timeout` signals the program and then its process group) is the same stop.
TEST_F(HostileChild, ASecondStopSignalEndsTheProgram) {
  struct Case {
    int second;
    int pause_ms;
    int ends_by;  // 0: the program goes on
  };
  for (const Case c : {Case{SIGINT, 600, SIGINT}, Case{SIGTERM, 0, SIGTERM}, Case{SIGINT, 0, 0}}) {
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      pf::stop_signals_install();
      pf::stop_signal_reset();
      ::kill(::getpid(), SIGINT);
      if (pf::stop_signal() != SIGINT) ::_exit(3);
      std::this_thread::sleep_for(std::chrono::milliseconds(c.pause_ms));
      ::kill(::getpid(), c.second);
      ::_exit(pf::stop_signal() == SIGINT ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    if (c.ends_by == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), c.ends_by);
    }
  }
}

// A stop signal ends a wait that watches for it (one that did not would end at its deadline, with the
// deadline's error); the signal is kept for the run to see. A write or a line read leaves the child
// running for its caller; communicate and finish end it. A closed terminal's SIGHUP is one of them.
TEST_F(HostileChild, AStopSignalEndsAWatchedWait) {
  pf::stop_signals_install();
  struct Case {
    const char* what;
    std::function<telvar::Error(pf::Child&)> wait;
    bool ends_child;
    int signal = SIGTERM;
  };
  const Case cases[] = {
      {"communicate", [](pf::Child& c) { return c.communicate("", pf::deadline_in(30)).error(); }, true},
      {"a write to one that stops reading",
       [](pf::Child& c) { return c.write_stdin(std::string(8 << 20, 'x'), pf::deadline_in(30)).error(); }, false},
      {"a line from one that says nothing",
       [](pf::Child& c) { return c.read_stdout_line(pf::deadline_in(30)).error(); }, false},
      {"the end of one that never ends", [](pf::Child& c) { return c.finish(pf::deadline_in(30)).error(); }, true},
      {"communicate at a hang-up", [](pf::Child& c) { return c.communicate("", pf::deadline_in(30)).error(); }, true,
       SIGHUP},
  };
  for (const Case& c : cases) {
    pf::stop_signal_reset();
    pf::SpawnOptions options;
    options.stop_on_signal = true;
    auto child = pf::process_spawn("sleep", {"30"}, options);
    ASSERT_TRUE(child);
    std::thread signaller([signal = c.signal] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ::kill(::getpid(), signal);
    });
    const telvar::Error error = c.wait(*child);
    signaller.join();
    EXPECT_EQ(error.kind, "StopSignal") << c.what;
    EXPECT_EQ(error.message, c.signal == SIGHUP ? "stopped by a signal (SIGHUP)" : "stopped by a signal (SIGTERM)")
        << c.what;
    EXPECT_EQ(pf::stop_signal(), c.signal) << c.what;
    const std::optional<int> status = child->wait_for(std::chrono::milliseconds(0));
    if (c.ends_child) EXPECT_EQ(status, 128 + SIGKILL) << c.what;
    else EXPECT_EQ(status, std::nullopt) << c.what;
  }
  pf::stop_signal_reset();
  EXPECT_EQ(pf::stop_signal(), 0);
}

}  // namespace
