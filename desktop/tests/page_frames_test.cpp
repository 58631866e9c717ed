// The top bar and the About window in the App's frames: what they record and what their clicks queue.
#include <gtest/gtest.h>

#include "app/top_bar.h"
#include "app_test_support.h"

namespace telvar::desktop {
namespace {

using PageAppFrames = testing::HeadlessApp;

TEST_F(PageAppFrames, ThemeSwitchAndAboutWindow) {
  App& app = start();
  run_frame();
  run_frame();
  for (const char* name : {"top_bar", "nav_button", "home_button", "theme_button", "about_button"})
    EXPECT_TRUE(app.last_rects.rectangles.count(name)) << name;
  const bool dark = app.dark;
  click("theme_button");
  EXPECT_NE(app.dark, dark);  // one click, one flip
  click("about_button");
  EXPECT_TRUE(app.about_open);
  for (int i = 0; i < 3; ++i) run_frame();  // an overlay sizes itself to its contents in its first frames
  EXPECT_TRUE(app.last_rects.rectangles.count("about"));
}

}  // namespace
}  // namespace telvar::desktop
