/*
 * Turns the values of a course file into forms its lessons can use: names fit for files, merged
 * settings, absolute or folder-based paths, and file text known to be UTF-8. The functions share
 * no state and leave their arguments unchanged, handing back new values. The check of the course's
 * members stops at the first fault and returns it as a sentence, with no value meaning that none
 * was found. Its tables of allowed names and of value kinds are separate, so a new member has to
 * be entered in the first and, if its kind matters, in the second.
 */
#include "course/course_data.h"

#include <fmt/format.h>

#include "action/action_readers.h"
#include "base/unicode.h"
#include "platform/platform_fs.h"

namespace telvar::desktop {

// Characters that are not kept only set a flag, and the "-" is written when the next kept one
// arrives. So "Supply & Demand" becomes "supply-demand": the space, "&" and space owe a single
// dash, paid before the "d". A dash owed at the end is never written.
std::string lesson_slug(std::string_view id) {
  std::string slug;
  bool cut = false;  // a "-" is owed before the next kept character
  const std::string_view trimmed = unicode::trim_white_space(id);
  // The loop has no step of its own: utf8_next moves `at` past the character it reads.
  for (std::size_t at = 0; at < trimmed.size();) {
    const char32_t c = unicode::utf8_next(trimmed, at);
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!keep) {
      cut = true;
      continue;
    }
    // Nothing is owed before the first kept character, so "(2) Tax" gives "2-tax" with no leading
    // dash.
    if (cut && !slug.empty()) slug.push_back('-');
    cut = false;
    slug.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
  }
  return slug.empty() ? "lesson" : slug;
}

// A null in `over` counts as a value and replaces the one in `base`; an `over` that is no object
// changes nothing.
Json json_merge(const Json& base, const Json& over) {
  Json merged = base.is_object() ? base : Json::object();
  if (over.is_object())
    for (const auto& [key, value] : over.pairs()) merged.set(key, value);
  return merged;
}

// The join is plain text work: ".." is not folded, so "../v" in "/c" gives "/c/../v".
std::string resolve_path(const std::filesystem::path& folder, std::string_view path) {
  const std::filesystem::path given(path);
  if (given.is_absolute()) return std::string(path);
  return (folder / given).string();
}

Json narration_resolve_paths(const Json& narration, const std::filesystem::path& folder) {
  Json resolved = narration;
  if (!resolved.is_object()) return resolved;
  // The texts are read from `narration` while `resolved` is written, so setting a member cannot
  // disturb the text `path` points at.
  for (const char* key : {"piper", "voice", "pronunciations", "cache"})
    if (const std::string* path = narration.find_string(key)) resolved.set(key, resolve_path(folder, *path));
  return resolved;
}

// Works from the outside in: the course, its defaults, then the lessons in order, at each level
// unknown names before wrong kinds. A misspelt name is therefore reported ahead of a wrong kind
// beside it.
std::optional<std::string> course_unknown_member(const Json& course) {
  static constexpr std::string_view k_course[] = {"course",   "description", "lessons",  "defaults",
                                                  "footer",   "tags",        "language", "category_id"};
  static constexpr std::string_view k_defaults[] = {"size", "theme", "renderer", "scale", "record", "narration"};
  static constexpr std::string_view k_lesson[] = {"id", "script", "steps", "title", "description", "tags", "thumbnail"};
  static constexpr std::string_view k_thumbnail[] = {"at", "title", "kicker"};
  // "lessons" is allowed by name but has no kind here; a value that is no list simply ends the
  // check further down.
  static constexpr MemberRule k_course_kinds[] = {
      {"course", MemberKind::Text}, {"description", MemberKind::Text}, {"defaults", MemberKind::Object},
      {"footer", MemberKind::Text}, {"tags", MemberKind::TextList},    {"language", MemberKind::Text},
      {"category_id", MemberKind::Text}};
  // A lesson's video takes its name from the slug: "record" holds only its other settings.
  static constexpr MemberRule k_defaults_kinds[] = {
      {"size", MemberKind::Text},     {"theme", MemberKind::Text},  {"renderer", MemberKind::Text},
      {"scale", MemberKind::Number}, {"record", MemberKind::Object}, {"narration", MemberKind::Object}};
  // A lesson without a text "id" fails on its own, the others still running.
  static constexpr MemberRule k_lesson_kinds[] = {
      {"script", MemberKind::Text},      {"steps", MemberKind::List}, {"title", MemberKind::Text},
      {"description", MemberKind::Text}, {"tags", MemberKind::TextList}, {"thumbnail", MemberKind::Object}};
  static constexpr MemberRule k_thumbnail_kinds[] = {
      {"at", MemberKind::Number}, {"title", MemberKind::Text}, {"kicker", MemberKind::Text}};
  if (!course.is_object()) return std::nullopt;
  if (auto fault = action_unknown_key(course, "the course", "member", k_course)) return fault;
  if (auto fault = action_member_kind_fault(course, " of the course", k_course_kinds)) return fault;
  if (const Json* defaults = course.find("defaults"); defaults != nullptr && defaults->is_object()) {
    if (auto fault = action_unknown_key(*defaults, R"("defaults")", "member", k_defaults)) return fault;
    if (auto fault = action_member_kind_fault(*defaults, R"( in "defaults")", k_defaults_kinds)) return fault;
  }
  const Json* lessons = course.find("lessons");
  if (lessons == nullptr || !lessons->is_array()) return std::nullopt;
  // Counts from 1 and includes entries that are no object, so "lesson 3" is the third entry of the
  // list as written.
  std::size_t number = 0;
  for (const Json& lesson : lessons->items()) {
    ++number;
    if (!lesson.is_object()) continue;
    const std::string what = fmt::format("lesson {}", number);
    if (auto fault = action_unknown_key(lesson, what, "member", k_lesson)) return fault;
    if (auto fault = action_member_kind_fault(lesson, " of " + what, k_lesson_kinds)) return fault;
    // The script would win and the steps be dropped without a word.
    if (lesson.find_string("script") != nullptr && lesson.find("steps") != nullptr && !lesson.find("steps")->is_null())
      return fmt::format(R"({} gives both "script" and "steps": give one)", what);
    if (const Json* thumbnail = lesson.find("thumbnail"); thumbnail != nullptr && thumbnail->is_object()) {
      if (auto fault = action_unknown_key(*thumbnail, what + R"('s "thumbnail")", "member", k_thumbnail)) return fault;
      if (auto fault = action_member_kind_fault(*thumbnail, " of " + what + R"('s "thumbnail")", k_thumbnail_kinds))
        return fault;
    }
  }
  return std::nullopt;
}

// The read is bounded by the platform's text file limit, and a failed read is passed on as it
// came.
Result<std::string> course_read_text(const std::filesystem::path& file) {
  auto text = platform::read_file_bounded(file, platform::k_text_file_limit);
  if (!text) return text;
  // The decoder's error names the first byte that is no UTF-8 and where it stands.
  if (!unicode::utf8_valid(*text)) {
    // Decoding is done only after the validity test has failed, to obtain its message; the fixed
    // text covers a decoder that reports no error.
    auto decoded = unicode::utf8_decode(*text);
    return Error{"UnicodeDecodeError", decoded ? std::string("the text is not UTF-8") : decoded.error().message};
  }
  return text;
}

}  // namespace telvar::desktop
