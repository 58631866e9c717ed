// The built program opening its window on a virtual display, its icon, and its crash reports from a
// child process.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <span>

#include "desktop_test_support.h"
#include "window/window_icon.h"

// Last: Xlib's macros (None, Status, Bool...) would reach every header after it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

// The built program runs as a child process on a virtual display and is judged from outside, by
// its log, crash reports, exit status and the X properties of its window. SetUp makes a temporary
// folder, env() hands it to the child as LOCALAPPDATA, and the tests then read what the child
// wrote under TELVAR in it. A child left running must be killed before any assertion that can
// leave the test. The WindowIconPicture tests need neither display nor child: they decode pictures
// in this process, and the last test compares the same embedded picture with what the X server
// holds.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no child starts without a
    // display.
    ASSERT_FALSE(display_.display().empty()) << "Xvfb could not start: " << display_.error();
    local_ = testing::make_temp_folder("telvar-window-");
    data_ = local_ / "TELVAR";
  }

  // The empty WAYLAND_DISPLAY hides the Wayland session of whoever runs the tests, and
  // LIBGL_ALWAYS_SOFTWARE asks Mesa to draw without a graphics card. TELVAR_CRASH_TEST is added
  // only when a crash is wanted.
  std::vector<std::pair<std::string, std::string>> env(const char* crash_test = nullptr) const {
    std::vector<std::pair<std::string, std::string>> vars = {
        {"DISPLAY", display_.display()}, {"WAYLAND_DISPLAY", ""}, {"LOCALAPPDATA", local_.string()},
        {"TELVAR_RENDERER", "glow"},     {"LIBGL_ALWAYS_SOFTWARE", "1"}};
    if (crash_test != nullptr) vars.emplace_back("TELVAR_CRASH_TEST", crash_test);
    return vars;
  }

  // The program with its window, output dropped; the test ends it.
  Result<platform::Child> start_window() const {
    platform::SpawnOptions options;
    // Nobody reads this child's streams while it runs, and a pipe left unread could fill and block
    // it.
    options.stdin_mode = platform::StreamMode::Null;
    options.stdout_mode = platform::StreamMode::Null;
    options.stderr_mode = platform::StreamMode::Null;
    options.extra_env = env();
    return platform::process_spawn(testing::telvar_program(), {}, options);
  }

  // The order is whatever the file system gives, so found[0] need not be the older report. The
  // iterator throws when data_ does not exist: call this only after the program has made the
  // folder.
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
  auto child = start_window();
  ASSERT_TRUE(child) << child.error().message;
  const fs::path log = data_ / "telvar.log";
  const bool opened = testing::wait_for_text(log, "window open (renderer glow)\n", test::k_hang_seconds);
  // No exit status within 300 ms means that the program is still running after it logged its
  // window.
  EXPECT_FALSE(child->wait_for(std::chrono::milliseconds(300))) << "the window closed by itself";
  // Killed before the ASSERT below, which returns from the test when it fails.
  child->kill();
  ASSERT_TRUE(opened) << read_file(log);
  // regex_match must cover the whole log: a third line, such as one about another renderer, fails
  // the test.
  EXPECT_TRUE(std::regex_match(read_file(log),
                               std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC start TELVAR Orvalis 1\\.5\\.0; "
                                          "renderers to try: glow, dx12, vulkan\n"
                                          "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC window open \\(renderer glow\\)\n")))
      << read_file(log);
}

TEST_F(WindowTest, NativeCrashIsReportedAndItsRendererAvoided) {
  // The second run starts with the first one's renderer.txt in place, which is what shows that
  // glow is not listed twice.
  for (int run = 0; run < 2; ++run) {
    const auto result = testing::run_telvar({}, env("native"));
    EXPECT_EQ(result.status, 128 + 11);  // SIGSEGV, after the report
  }
  const auto found = reports();
  ASSERT_EQ(found.size(), 2u);  // also when both crashes fell in the same second
  const std::string report = read_file(found[0]);
  // Symbolic links are resolved, so that the path can be compared with the one in the report.
  const std::string program = fs::canonical(testing::telvar_program()).string();
  EXPECT_TRUE(std::regex_match(report, std::regex("TELVAR Orvalis 1\\.5\\.0 \\(linux x86_64\\)\n"
                                                  "renderer: glow\n"
                                                  "time: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC\n"
                                                  "kind: native crash\n"
                                                  "exception: 0xC0000005 access violation\n"
                                                  "address: 0x[0-9a-f]+\n"
                                                  "module: .* \\(offset 0x[0-9a-f]+\\)\n")))
      << report;
  // The pattern above takes any module; the exact path is searched as plain text, since a path may
  // hold characters that mean something in a regular expression.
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
  // The leading line break ties "kind" to the start of a line, and the one string also fixes the
  // order of the four fields. It stops at "at: ", as the source position may move.
  EXPECT_NE(report.find("\nkind: panic\nthread: main\nmessage: crash test (TELVAR_CRASH_TEST=panic)\nat: "),
            std::string::npos)
      << report;
  const std::string log = read_file(data_ / "telvar.log");
  EXPECT_NE(log.find(" UTC panic in thread main: crash test (TELVAR_CRASH_TEST=panic) ("), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(data_ / "renderer.txt"));  // a panic is no renderer fault
}

// --- The window's icon ---

TEST(WindowIconPicture, TheEmbeddedPictureDecodesTo256SquareRgba) {
  const std::optional<PngPixels>& icon = window_icon();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 256u);
  EXPECT_EQ(icon->height, 256u);
  // Fatal, because the loop below reads four bytes at a time up to this size: 256 x 256 x 4 =
  // 262144.
  ASSERT_EQ(icon->rgba.size(), 256u * 256 * 4);
  // Not blank: opaque pixels of more than one colour, and see-through corners around a rounded square.
  std::size_t opaque = 0;
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i < icon->rgba.size(); i += 4) {
    if (icon->rgba[i + 3] != 255) continue;
    ++opaque;
    // Red, green and blue are packed into one number, so that the set counts distinct colours:
    // 255, 0, 0 becomes 0xff0000.
    colours.insert(static_cast<std::uint32_t>(icon->rgba[i]) << 16 | icon->rgba[i + 1] << 8 | icon->rgba[i + 2]);
  }
  EXPECT_GT(opaque, 256u * 256 / 2);
  EXPECT_GE(colours.size(), 2u);
  EXPECT_EQ(icon->rgba[3], 0);  // the top left corner
}

TEST(WindowIconPicture, WhatDoesNotDecodeToTheIconsSizeGivesNoIcon) {
  // A valid PNG of 1 x 1 pixel, and the same with a header that claims 100000 x 100000 pixels.
  const std::vector<unsigned char> png = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00,
      0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05,
      0x00, 0x01, 0xff, 0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42,
      0x60, 0x82};
  const std::string one_pixel(png.begin(), png.end());
  const std::vector<unsigned char> huge_header = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x01, 0x86, 0xa0, 0x00, 0x01, 0x86, 0xa0, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa8, 0x52, 0x0b, 0xc8};
  // Only the header is swapped; the bytes after it remain those of the valid picture.
  const std::string huge = std::string(huge_header.begin(), huge_header.end()) + one_pixel.substr(huge_header.size());
  // The span points into the string and copies nothing, so the string must outlive its use.
  const auto bytes = [](const std::string& text) {
    return std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  };
  // The limit is counted in pixels, and a picture that just reaches it, 1 of 1, is accepted.
  const auto decoded = png_decode(bytes(one_pixel), 1);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->rgba, (std::vector<std::uint8_t>{0xff, 0, 0, 0xff}));
  EXPECT_FALSE(window_icon_from(bytes(one_pixel)));  // decodes, but is not 256 x 256
  // The header claims 10,000,000,000 pixels against a limit of 65536.
  const auto refused = png_decode(bytes(huge), 256 * 256);  // before anything is allocated for it
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the picture is larger than allowed");
  EXPECT_FALSE(window_icon_from(bytes(huge)));
  // In turn: no bytes at all, another format's signature, a PNG cut off after 40 bytes, and 300
  // bytes of 0xff.
  for (const std::string& bad : {std::string(), std::string("GIF89a"), one_pixel.substr(0, 40), std::string(300, '\xff')})
    EXPECT_FALSE(window_icon_from(bytes(bad))) << bad.size();
}

// The top-level windows of the X server whose class is `app_id`.
std::vector<Window> windows_of_class(Display* display, const std::string& app_id) {
  std::vector<Window> found;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // Only direct children of the root are listed, so a window that a window manager had put inside
  // a frame would not be found.
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return found;
  for (unsigned i = 0; i < count; ++i) {
    XClassHint hint{};
    if (XGetClassHint(display, children[i], &hint) == 0) continue;
    if (hint.res_class != nullptr && app_id == hint.res_class) found.push_back(children[i]);
    // Xlib allocates both strings for the caller, so they are freed whether or not the class
    // matched.
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  XFree(children);
  return found;
}

// The window's _NET_WM_ICON: width, height, then one ARGB value a pixel; empty when it has none.
std::vector<unsigned long> net_wm_icon(Display* display, Window window) {
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  // The length counts 32-bit items: 1 << 20 leaves ample room for the 65538 of a 256 pixel icon.
  // The False after it leaves the property on the window.
  if (XGetWindowProperty(display, window, icon, 0, 1L << 20, False, XA_CARDINAL, &type, &format, &items, &left,
                         &data) == Success &&
      data != nullptr && format == 32) {
    // Format 32 arrives as an array of longs, whatever their size.
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    values.assign(longs, longs + items);
  }
  // Also reached when data came in another format and was not copied.
  if (data != nullptr) XFree(data);
  return values;
}

class WindowIcon : public WindowTest {};

TEST_F(WindowIcon, TheOpenWindowCarriesThe256PixelIcon) {
  auto child = start_window();
  ASSERT_TRUE(child) << child.error().message;
  const bool opened =
      testing::wait_for_text(data_ / "telvar.log", "window open (renderer glow)\n", test::k_hang_seconds);
  Display* display = XOpenDisplay(display_.display().c_str());
  std::vector<unsigned long> icon;
  if (opened && display != nullptr) {
    const auto until = std::chrono::steady_clock::now() + test::k_hang_time;
    // The log line does not prove that the icon can already be read from the server, so it is
    // polled every 50 ms until the time limit.
    while (icon.empty() && std::chrono::steady_clock::now() < until) {
      for (Window window : windows_of_class(display, "telvar-orvalis"))
        if (icon = net_wm_icon(display, window); !icon.empty()) break;
      if (icon.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // The connection is closed and the child killed before the assertions, so that a failing one
  // leaves neither behind.
  if (display != nullptr) XCloseDisplay(display);
  child->kill();
  ASSERT_TRUE(opened) << read_file(data_ / "telvar.log");
  ASSERT_NE(display, nullptr);
  ASSERT_EQ(icon.size(), 2u + 256 * 256);
  EXPECT_EQ(icon[0], 256u);
  EXPECT_EQ(icon[1], 256u);
  // The pixels are the embedded picture's, as ARGB.
  const PngPixels& picture = *window_icon();
  // The top left corner, then row 128, column 128 (32896), then row 40, column 60 (10300).
  for (const std::size_t at : {std::size_t{0}, std::size_t{128 * 256 + 128}, std::size_t{40 * 256 + 60}}) {
    const std::uint8_t* p = &picture.rgba[at * 4];
    // Alpha is widened before the shift: as an int, 255 << 24 would be negative and fill the upper
    // half of a 64-bit long with ones.
    const unsigned long argb = static_cast<unsigned long>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
    EXPECT_EQ(icon[2 + at] & 0xffffffffu, argb) << at;  // Xlib widens each 32-bit item as a signed long
  }
}

}  // namespace
}  // namespace telvar::desktop
