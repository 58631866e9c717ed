/*
 * Maps renderer names to enum values and back, holds the current choice in one atomic byte, and
 * works out the order in which renderers are tried. The avoid list is written with renderer_name
 * and read back through app_renderer_parse, so each name the first returns for an enumerator must
 * stay an alias of the second. renderer_try_list touches no file: it only reports through a flag
 * that the stored list is exhausted.
 */
#include "window/renderer.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "window/data_folder.h"
#include "platform/platform_fs.h"

namespace telvar::desktop {

// --- Names ---

const char* renderer_name(Renderer renderer) {
  switch (renderer) {
    case Renderer::Dx12: return "dx12";
    case Renderer::Vulkan: return "vulkan";
    case Renderer::Gl: return "gl";
    case Renderer::Glow: return "glow";
  }
  return "none";
}

namespace {

// Unlike std::isspace, this does not depend on the locale and takes negative char values.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Only `text` is folded, so `lower` must already be lower case or it can fail to match.
bool equals_ascii_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

struct Alias {
  std::string_view name;
  Renderer renderer;
};

// "gl" and "opengl" are different renderers here: the first is Gl, the second Glow.
constexpr Alias k_aliases[] = {
    {"dx12", Renderer::Dx12}, {"d3d12", Renderer::Dx12},   {"directx", Renderer::Dx12},
    {"vk", Renderer::Vulkan}, {"vulkan", Renderer::Vulkan}, {"gl", Renderer::Gl},
    {"gles", Renderer::Gl},   {"wgpu-gl", Renderer::Gl},    {"glow", Renderer::Glow},
    {"opengl", Renderer::Glow},
};

// Gl is missing, so renderer_try_list offers it only on request.
constexpr Renderer k_defaults[] = {Renderer::Dx12, Renderer::Vulkan, Renderer::Glow};

std::atomic<std::uint8_t> g_in_use{k_no_renderer_code};
static_assert(std::atomic<std::uint8_t>::is_always_lock_free, "the crash handler reads it");

}  // namespace

std::optional<Renderer> app_renderer_parse(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  for (const Alias& alias : k_aliases)
    if (equals_ascii_lower(text, alias.name)) return alias.renderer;
  return std::nullopt;
}

namespace {
// The order here is the order renderer_system_names prints.
constexpr Renderer k_system_renderers[] = {
#if defined(_WIN32)
    Renderer::Dx12,
#endif
    Renderer::Vulkan, Renderer::Gl, Renderer::Glow};
}  // namespace

std::optional<Renderer> renderer_of_system(std::string_view text) {
  const std::optional<Renderer> renderer = app_renderer_parse(text);
  // A known name can still fail here: off Windows "dx12" parses but is not in the list.
  if (renderer && std::find(std::begin(k_system_renderers), std::end(k_system_renderers), *renderer) !=
                      std::end(k_system_renderers))
    return renderer;
  return std::nullopt;
}

std::string renderer_system_names(std::string_view separator) {
  std::string names;
  for (Renderer r : k_system_renderers) names += (names.empty() ? "" : std::string(separator)) + renderer_name(r);
  return names;
}

// --- Renderer in use ---

std::optional<Renderer> app_renderer_in_use() {
  const std::uint8_t code = g_in_use.load(std::memory_order_acquire);
  // Glow is the highest code, so 4 to 255 read as no renderer; an enumerator added after it must
  // move this bound.
  if (code > static_cast<std::uint8_t>(Renderer::Glow)) return std::nullopt;
  return static_cast<Renderer>(code);
}

void app_set_renderer_in_use(Renderer renderer) {
  g_in_use.store(static_cast<std::uint8_t>(renderer), std::memory_order_release);
}

// --- Renderer file ---

std::filesystem::path log_renderer_file_path() { return data_folder() / "renderer.txt"; }

std::vector<Renderer> renderer_avoid_list_from_text(std::string_view text) {
  std::vector<Renderer> avoid;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline leaves `text` empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.starts_with("avoid=")) continue;
    line.remove_prefix(6);
    for (;;) {
      const std::size_t comma = line.find(',');
      // Unknown and empty names are skipped: "avoid=vulkan,,foo,dx12" gives Vulkan, Dx12.
      if (auto renderer = app_renderer_parse(line.substr(0, comma))) avoid.push_back(*renderer);
      if (comma == std::string_view::npos) break;
      line.remove_prefix(comma + 1);
    }
  }
  return avoid;
}

std::vector<Renderer> log_read_avoid_renderers() {
  // With an empty folder the path would be a bare "renderer.txt", relative to the working
  // directory.
  if (data_folder().empty()) return {};
  auto text = platform::read_file_bounded(log_renderer_file_path(), 64 * 1024);
  if (!text) return {};
  return renderer_avoid_list_from_text(*text);
}

void log_write_avoid_renderers(const std::vector<Renderer>& avoid) {
  if (data_folder().empty()) return;
  std::string line = "avoid=";
  for (std::size_t i = 0; i < avoid.size(); ++i) {
    if (i > 0) line += ',';
    line += renderer_name(avoid[i]);
  }
  line += '\n';
  [[maybe_unused]] auto written = platform::write_file_replacing(log_renderer_file_path(), line);
}

// --- Try list ---

std::vector<Renderer> renderer_try_list(std::optional<Renderer> requested, const std::vector<Renderer>& avoid,
                                        bool& reset_avoid_file) {
  auto avoided = [&](Renderer r) { return std::find(avoid.begin(), avoid.end(), r) != avoid.end(); };
  reset_avoid_file = std::all_of(std::begin(k_defaults), std::end(k_defaults), avoided);
  std::vector<Renderer> list;
  auto add = [&](Renderer r) {
    if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
  };
  // The request goes first even when it is avoided.
  if (requested) add(*requested);
  for (Renderer r : k_defaults)
    if (reset_avoid_file || !avoided(r)) add(r);
  // `add` drops repeats, so this pass appends just the avoided defaults: Gl requested with Dx12
  // avoided gives Gl, Vulkan, Glow, Dx12.
  for (Renderer r : k_defaults) add(r);
  return list;
}

}  // namespace telvar::desktop
