#include "platform_fs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform_env.h"
#include "platform_internal.h"

namespace telvar::platform {
namespace fs = std::filesystem;

namespace {

// --- Per-user base folder ---

std::optional<fs::path> usable_base(const std::optional<std::string>& value) {
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return fs::path(*value);
}

std::optional<fs::path> home_folder() {
  if (auto home = usable_base(env_get("HOME"))) return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return std::nullopt;
  return usable_base(std::string(found->pw_dir));
}

// Every per-user base that is set, in the order they are tried.
std::vector<fs::path> per_user_bases() {
  std::vector<fs::path> bases;
  for (const char* name : {"LOCALAPPDATA", "APPDATA", "XDG_DATA_HOME"})
    if (auto base = usable_base(env_get(name))) bases.push_back(*base);
  if (auto home = home_folder()) bases.push_back(*home / ".local" / "share");
  return bases;
}

// --- Folder creation ---

// Makes `folder` and its missing parents with mode 0700; gives 0 or the errno of the failure.
int make_folders(const fs::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  fs::path prefix;
  for (const fs::path& part : folder) {
    prefix /= part;
    // An existing part is fine; one that is not a folder makes the next mkdir fail with ENOTDIR.
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  if (::stat(folder.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

Error refusal(const fs::path& folder, const char* reason) {
  return detail::os_error(fmt::format("refusing folder {}: {}", folder.string(), reason));
}

// --- Opening files ---

// ::open again after an interruption; a file it makes gets 0666 less the umask. The descriptor, or -1 with errno.
int open_retrying(const fs::path& file, int flags) {
  int fd;
  do fd = ::open(file.c_str(), flags, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

// --- Public entry points ---

Result<fs::path> make_private_folder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return detail::os_error(fmt::format("cannot create folder {}: {}", folder.string(), detail::errno_text(errno)));
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0)
    return detail::os_error(fmt::format("cannot inspect folder {}: {}", folder.string(), detail::errno_text(errno)));
  if (S_ISLNK(info.st_mode)) return refusal(folder, "it is a symbolic link");
  if (!S_ISDIR(info.st_mode)) return refusal(folder, "it is not a directory");
  if (info.st_uid != ::geteuid()) return refusal(folder, "it belongs to another user");
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) return refusal(folder, "other users have access to it");
  return folder;
}

Result<fs::path> data_folder() {
  // A base where the folder cannot be made (a file in its place, a read-only disk) gives way to the next,
  // so the log and crash reports always have a place.
  for (const fs::path& base : per_user_bases()) {
    fs::path folder = base / "TELVAR";
    if (make_folders(folder) == 0) return folder;
  }
  return make_private_folder(temp_folder() / fmt::format("telvar-{}", ::geteuid()));
}

fs::path temp_folder() {
  std::optional<std::string> tmpdir = env_get("TMPDIR");
  if (tmpdir && !tmpdir->empty()) return fs::path(*tmpdir);
  return fs::path("/tmp");
}

Result<std::string> read_file_bounded(const fs::path& file, std::size_t limit) {
  // Non-blocking, so that opening a FIFO returns at once; fstat then tells what was opened.
  const int fd = open_retrying(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return detail::os_error(detail::errno_text(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return detail::os_error(detail::errno_text(errno));
  if (!S_ISREG(info.st_mode)) return detail::os_error("not a regular file");
  const auto too_large = [&](std::uint64_t size) {
    return detail::os_error(fmt::format("{} bytes, more than the limit of {} bytes", size, limit));
  };
  if (static_cast<std::uint64_t>(info.st_size) > limit) return too_large(static_cast<std::uint64_t>(info.st_size));
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t have = 0;
  // One byte past the limit tells a file that grew while it was read.
  for (;;) {
    if (have == text.size()) {
      if (text.size() > limit) return too_large(text.size());
      text.resize(std::min(limit + 1, std::max<std::size_t>(text.size() * 2, 4096)));
    }
    const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return detail::os_error(detail::errno_text(errno));
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  if (have > limit) return too_large(have);
  text.resize(have);
  return text;
}

int detail::write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

namespace {

// Whether `info` is the file that descriptor 1 or 2 writes to.
std::optional<std::string> standard_stream_of_stat(const struct stat& info) {
  for (const auto& [fd, name] : {std::pair{STDOUT_FILENO, "standard output"}, std::pair{STDERR_FILENO, "standard error"}}) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && stream.st_dev == info.st_dev && stream.st_ino == info.st_ino) return name;
  }
  return std::nullopt;
}

Error own_stream_refusal(const std::string& stream) {
  return detail::os_error(fmt::format("it is this program's {}", stream));
}

}  // namespace

std::optional<std::string> standard_stream_of(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  return standard_stream_of_stat(info);
}

fs::path link_end(const fs::path& file) {
  constexpr int k_most_links = 40;
  fs::path at = file;
  for (int hop = 0; hop < k_most_links; ++hop) {
    struct stat link {};
    if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return at;
    std::error_code error;
    const fs::path next = fs::read_symlink(at, error);
    if (error) return at;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return at;
}

Result<StagedFile> write_file_staged(const fs::path& given, std::string_view bytes) {
  const auto failed = [](int error) { return detail::os_error(detail::errno_text(error)); };
  // What is there is asked of the system, which follows every link as a write would: a link of /proc
  // (/dev/stdout, /dev/fd/N) reads as "pipe:[N]", a name that leads nowhere, though the pipe is there.
  struct stat old {};
  const bool exists = ::stat(given.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return failed(errno);
  if (exists)
    if (auto stream = standard_stream_of_stat(old)) return own_stream_refusal(*stream);
  if (exists && S_ISDIR(old.st_mode)) return failed(EISDIR);
  if (exists && !S_ISREG(old.st_mode)) return detail::os_error("not a regular file");
  const fs::path file = link_end(given);

  // A short name of its own, so that a name near the system's limit still has room beside it.
  static std::atomic<std::uint64_t> serial{0};
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = folder / fmt::format(".telvar-{}-{}.partial", ::getpid(), serial.fetch_add(1));
    fd = open_retrying(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno != EEXIST) break;
  }
  // Written in place, a write that fails (a full disk, a file size limit) would cut the older file: a
  // folder that takes no new file is a refusal, whatever the file's own permissions.
  if (fd < 0 && exists)
    return detail::os_error(fmt::format("cannot make a new file beside it: {}", detail::errno_text(errno)));
  if (fd < 0) return failed(errno);
  int error = 0;
  if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  if (error == 0) error = detail::write_all(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return failed(error);
  }
  return StagedFile{std::move(temporary), std::move(file)};
}

Result<std::monostate> staged_file_commit(const StagedFile& staged) {
  if (::rename(staged.temporary.c_str(), staged.file.c_str()) == 0) return std::monostate{};
  const int error = errno;
  ::unlink(staged.temporary.c_str());
  return detail::os_error(detail::errno_text(error));
}

void staged_file_drop(const StagedFile& staged) { ::unlink(staged.temporary.c_str()); }

Result<std::monostate> write_file_replacing(const fs::path& file, std::string_view bytes) {
  auto staged = write_file_staged(file, bytes);
  if (!staged) return staged.error();
  return staged_file_commit(*staged);
}

namespace {

// Makes `file` where nothing is at its name, never through a link: its descriptor, or -1 with errno.
int open_exclusive(const fs::path& file) {
  return open_retrying(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

Result<std::monostate> create_new_file(const fs::path& file) {
  struct stat found {};
  if (::lstat(file.c_str(), &found) == 0) {
    if (S_ISLNK(found.st_mode)) return detail::os_error("it is a symbolic link");
    if (S_ISDIR(found.st_mode)) return detail::os_error("it is a folder");
    if (!S_ISREG(found.st_mode)) return detail::os_error("it is not a regular file");
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) return detail::os_error(detail::errno_text(errno));
  } else if (errno != ENOENT) {
    return detail::os_error(detail::errno_text(errno));
  }
  const int fd = open_exclusive(file);
  if (fd < 0) return detail::os_error(detail::errno_text(errno));
  ::close(fd);
  return std::monostate{};
}

Result<std::monostate> write_new_file(const fs::path& file, std::string_view bytes) {
  const int fd = open_exclusive(file);
  if (fd < 0 && errno == EEXIST) return detail::os_error("it exists already");
  if (fd < 0) return detail::os_error(detail::errno_text(errno));
  int error = detail::write_all(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(file.c_str());
    return detail::os_error(detail::errno_text(error));
  }
  return std::monostate{};
}

Result<bool> folder_take_name(const fs::path& work, const fs::path& folder) {
  // Another run may take or give up the name between the steps: a few rounds settle it.
  constexpr int k_rounds = 8;
  for (int round = 0; round < k_rounds; ++round) {
    if (::renameat2(AT_FDCWD, work.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) == 0) return false;
    if (errno != EEXIST) return detail::os_error(detail::errno_text(errno));
    struct stat found {};
    if (::lstat(folder.c_str(), &found) != 0) {
      if (errno == ENOENT) continue;
      return detail::os_error(detail::errno_text(errno));
    }
    if (!S_ISDIR(found.st_mode)) return detail::os_error("it is not a folder");
    if (::renameat2(AT_FDCWD, work.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0) return true;
    if (errno != ENOENT) return detail::os_error(detail::errno_text(errno));
  }
  return detail::os_error("another run kept taking and giving up the name");
}

Result<int> open_file_for_writing(const fs::path& file) {
  // Non-blocking, so that a pipe is never waited on: without a reader the open fails, with one fstat
  // refuses it.
  const int fd = open_retrying(file, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENXIO) return detail::os_error("not a regular file");
  if (fd < 0) return detail::os_error(detail::errno_text(errno));
  struct stat info {};
  int error = ::fstat(fd, &info) != 0 ? errno : 0;
  if (error == 0)
    if (auto stream = standard_stream_of_stat(info)) {
      ::close(fd);
      return own_stream_refusal(*stream);
    }
  if (error == 0 && !S_ISREG(info.st_mode)) {
    ::close(fd);
    return detail::os_error("not a regular file");
  }
  if (error == 0 && ::ftruncate(fd, 0) != 0) error = errno;
  if (error == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
  if (error != 0) {
    ::close(fd);
    return detail::os_error(detail::errno_text(error));
  }
  return fd;
}

Result<fs::path> own_executable_path() {
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return detail::os_error(fmt::format("cannot find the program's own path: {}", ec.message()));
  return path;
}

}  // namespace telvar::platform
