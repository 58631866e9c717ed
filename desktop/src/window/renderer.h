// The ways the window can be drawn, the renderer in use, and the renderer file that remembers which
// renderers crashed natively so that the next start tries them last.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvar::desktop {

enum class Renderer : std::uint8_t { Dx12 = 0, Vulkan = 1, Gl = 2, Glow = 3 };

// The code written where a byte is needed and no renderer is chosen.
inline constexpr std::uint8_t k_no_renderer_code = 255;

// "dx12", "vulkan", "gl" or "glow": what logs, reports and the renderer file show.
const char* renderer_name(Renderer renderer);

// Reads a renderer name or alias, trimmed and without regard to ASCII case; nothing for other texts.
// Allocation-free, so the native-crash handler can use it.
std::optional<Renderer> app_renderer_parse(std::string_view text);

// The renderer `text` names when this system can draw with it (Direct3D 12 exists on Windows only), as
// the command line and a script read it; nothing for any other text.
std::optional<Renderer> renderer_of_system(std::string_view text);
// The names of the renderers this system can draw with, in the order they are listed.
std::string renderer_system_names(std::string_view separator);

// The renderer the window start chose last; nothing before its first attempt. Any thread may read it,
// also a crash handler: it is one lock-free atomic byte.
std::optional<Renderer> app_renderer_in_use();
void app_set_renderer_in_use(Renderer renderer);

// The renderer file "renderer.txt" in the data folder and its avoid list ("avoid=vulkan,dx12").
std::filesystem::path log_renderer_file_path();
// Every line that starts with exactly "avoid=" counts, in file order, duplicates kept; a missing or
// unreadable file gives an empty list.
std::vector<Renderer> log_read_avoid_renderers();
// Replaces the file with one "avoid=" line; write errors are ignored.
void log_write_avoid_renderers(const std::vector<Renderer>& avoid);

// The avoid list read from a file's text (shared by the reader above and the crash handler).
std::vector<Renderer> renderer_avoid_list_from_text(std::string_view text);

// The renderers to try: the requested one first, then the defaults dx12, vulkan and glow that `avoid`
// does not name, then the avoided defaults. Sets `reset_avoid_file` when every default is avoided, in
// which case the caller empties the renderer file and all three defaults count as not avoided.
std::vector<Renderer> renderer_try_list(std::optional<Renderer> requested, const std::vector<Renderer>& avoid,
                                        bool& reset_avoid_file);

}  // namespace telvar::desktop
