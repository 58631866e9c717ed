// Folders the program keeps its files in, and the path of its own executable.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.h"

namespace telvar::platform {

// The program's data folder (log, crash reports, renderer file), made on first use with mode 0700 and
// any missing parents. It is the folder "TELVAR" under the first per-user base found: LOCALAPPDATA,
// else APPDATA (as on Windows), else XDG_DATA_HOME, else ~/.local/share (HOME, else the password
// database). Empty or relative values are skipped, as they would put the folder wherever the program
// was started, and so is a base where the folder cannot be made. Only when no per-user base is usable
// is it the private folder "telvar-<uid>" in the temp folder, made and checked by make_private_folder.
Result<std::filesystem::path> data_folder();

// Makes `folder` (its parent must exist) with mode 0700, or takes the one already there, and checks
// without following a symbolic link that it is a directory owned by the current user with no group or
// other permissions. Anything else is refused: in a shared folder such as /tmp another user could have
// put it there first.
Result<std::filesystem::path> make_private_folder(const std::filesystem::path& folder);

// TMPDIR when set and not empty, else /tmp. Shared between users: keep private files in a
// make_private_folder folder.
std::filesystem::path temp_folder();

// A regular file's whole content when it holds at most `limit` bytes. Anything else is refused with a
// message: "not a regular file" (a device such as /dev/zero, a pipe, a folder), "{size} bytes, more than
// the limit of {limit} bytes", or the system's reason. A pipe is never opened for good, so a FIFO
// with no writer cannot hang the caller.
Result<std::string> read_file_bounded(const std::filesystem::path& file, std::size_t limit);

// Writes `bytes` as the whole content of `file`. They go into a new file beside it that is then renamed
// over it, so a write that fails (a full disk) leaves an older file as it was, never half written, and
// leaves nothing else behind. A path that exists and is not a regular file is refused and left alone: a
// folder with the system's "Is a directory", a device or a pipe with "not a regular file"; through a symbolic link the file it names is
// replaced, or made when it is not there yet (a link whose target's folder is missing is refused, and no
// link is ever replaced by a file). A replaced file keeps its mode; a new one gets 0666 less the umask. In a folder where no new
// file can be made the write is refused ("cannot make a new file beside it: {reason}"), the file left whole.
Result<std::monostate> write_file_replacing(const std::filesystem::path& file, std::string_view bytes);

// The name a link at `file` leads to, followed link by link as the system follows it, also to a name not
// yet made (which is where a file written by name is made, the link kept); `file` itself when it is no
// link. A loop stops on a link, which the caller's stat then names. Every file the program writes by name
// is written there: the file the user named through the link is replaced, never the link.
std::filesystem::path link_end(const std::filesystem::path& file);

// write_file_replacing in two steps, for files that are to take their names together once all are
// written: the bytes under a new name beside the file (refused as write_file_replacing refuses), then
// the rename over it (over the file a link names), or the removal of the new file.
struct StagedFile {
  std::filesystem::path temporary;
  std::filesystem::path file;
};
Result<StagedFile> write_file_staged(const std::filesystem::path& file, std::string_view bytes);
// A rename that fails removes the new file and gives the system's reason.
Result<std::monostate> staged_file_commit(const StagedFile& staged);
void staged_file_drop(const StagedFile& staged);

// Makes `file` new and empty, for a program that writes it by name: a regular file left there (by a run
// that was killed) is removed first. A path that is anything else is refused and left alone: "it is a
// symbolic link", "it is a folder", "it is not a regular file". The file is created exclusively, never through a
// link, so nothing planted at the name is written through.
Result<std::monostate> create_new_file(const std::filesystem::path& file);

// Makes `file` with `bytes` in it, only where nothing at all is at its name ("it exists already" for a file,
// a folder or a link, dangling or not): for the files a run makes for itself, which are then its alone,
// never written through anything planted. A write that fails removes the file it made.
Result<std::monostate> write_new_file(const std::filesystem::path& file, std::string_view bytes);

// Gives the folder `work` the name `folder`, where nothing is at that name or a folder is. A folder there
// trades places with `work` in one step, so that the name never holds half of either: it is then at
// `work`, and the result is true. A link, a file or anything else at the name is refused and left alone
// ("it is not a folder").
Result<bool> folder_take_name(const std::filesystem::path& work, const std::filesystem::path& folder);

// "standard output" or "standard error" when `file` (links followed) is what this program's standard output
// or error writes to, else nothing. Writing there would replace the program's own report lines, or the
// log they are appended to, so the writers here refuse it ("it is this program's standard output").
std::optional<std::string> standard_stream_of(const std::filesystem::path& file);

// Opens `file` for writing, made when missing and emptied, as write_file_replacing checks it: anything
// but a regular file is refused at once ("Is a directory", "not a regular file"), a pipe without a reader
// among them. Gives the descriptor (close-on-exec, blocking).
Result<int> open_file_for_writing(const std::filesystem::path& file);

// The bound on the files a person hands the program to read (scripts, courses, pronunciation lists).
inline constexpr std::size_t k_text_file_limit = std::size_t{16} << 20;

// The absolute path of the running program.
Result<std::filesystem::path> own_executable_path();

}  // namespace telvar::platform
