// The small routines that the course run and its lessons apply to the course file's data: the slug that
// names a lesson, the shallow merge of settings, and paths resolved against the folder they were
// written in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace telvar::desktop {

// The name of a lesson after the course file (folders, files, result lines, --only): the id trimmed,
// ASCII letters and digits lower-cased, "_" kept, everything else a single "-" between the pieces;
// "lesson" when nothing is left.
std::string lesson_slug(std::string_view id);

// `base`'s members (none when it is no object) with `over`'s put over them: a member already there keeps
// its place and takes the new value whole (nested objects are not merged), a new one is appended.
Json json_merge(const Json& base, const Json& over);

// A relative `path` joined to `folder`; an absolute one unchanged.
std::string resolve_path(const std::filesystem::path& folder, std::string_view path);

// Narration settings whose text members "piper", "voice", "pronunciations" and "cache" are resolved
// against `folder`; everything else, and a value that is no object, unchanged.
Json narration_resolve_paths(const Json& narration, const std::filesystem::path& folder);

// The first member of the course file that nothing reads (the course, its "defaults", a lesson or its
// "thumbnail"), named with the nearest member there is: a misspelt "defualts" would record every lesson
// at other settings without a word. So would a member of another kind than it takes ("tags" as one text,
// a thumbnail's "at" as "2"), and a lesson that gives both "script" and "steps".
std::optional<std::string> course_unknown_member(const Json& course);

// A course or script file's whole text; the error's message is the system's, or "stream did not contain
// valid UTF-8".
Result<std::string> course_read_text(const std::filesystem::path& file);

}  // namespace telvar::desktop
