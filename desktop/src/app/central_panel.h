// The central panel of the window: the banner of a question that was not read, then the page that the
// App names: the model page, or a capability page with its header, how a question was read, and its
// answer, inputs, figures and explanation laid out narrow, wide, or wide with the figures and the
// explanation as tabs.
#pragma once

#include "app/app.h"
#include "theme/palette.h"

namespace telvar::desktop {

// Fills the current window's available area. Clicks become actions in the App's queue, in click order;
// an edited input stamps the edit time; the named rectangles and the layout name go into the frame's
// record.
void app_central_panel(App& app, const Palette& palette);

}  // namespace telvar::desktop
