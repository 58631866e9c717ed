// The sentence reader's record of the window, read from the window's own state: what the window shows
// and its snapshot writes for scripts, with a copy of the open page's form to plan on.
#pragma once

#include "intent/intent_screen.h"

namespace telvar::desktop {

struct App;

IntentScreen action_intent_screen(const App& app);

}  // namespace telvar::desktop
