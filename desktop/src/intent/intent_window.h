// The phrases that concern the window rather than a capability: quitting, going home, the navigation
// panel, the theme, the About box, the version, screenshots, copying the answer and closing things.
#pragma once

#include <vector>

#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

IntentAnswer intent_read_quit(const std::vector<IntentWord>& words, IntentScreen& screen);
IntentAnswer intent_read_home(const std::vector<IntentWord>& words, IntentScreen& screen);
IntentAnswer intent_read_nav(const std::vector<IntentWord>& words, IntentScreen& screen);
IntentAnswer intent_read_theme(const std::vector<IntentWord>& words, IntentScreen& screen);
IntentAnswer intent_read_about(const std::vector<IntentWord>& words, IntentScreen& screen);
IntentAnswer intent_read_version(const std::vector<IntentWord>& words, IntentScreen& screen);
IntentAnswer intent_read_screenshot(const std::vector<IntentWord>& words, IntentScreen& screen);
IntentAnswer intent_read_copy(const std::vector<IntentWord>& words, IntentScreen& screen);
IntentAnswer intent_read_close(const std::vector<IntentWord>& words, IntentScreen& screen);

}  // namespace telvar::desktop
