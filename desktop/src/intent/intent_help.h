// The help text of the sentence reader: what it understands, each item with an example taken from this
// program's model (a capability's name from the index, an input and its value from a worked example, an
// output's meaning, a figure's title), so that every example plans as typed on the page it speaks of.
#pragma once

#include <string>
#include <vector>

#include "intent/intent_screen.h"

namespace telvar::desktop {

// The examples of one capability; an empty text where the capability has none of that sort.
struct IntentHelpExamples {
  std::string capability;  // the capability the examples act on
  std::string open;        // "open the geodesic destination"
  std::string open_home;   // the same page by a name that opens it from the start page
  std::string set;         // "set distance to 100 km"
  std::string twice;       // "double distance"
  std::string smaller;     // "make distance smaller"
  std::string increase;    // "increase distance by 10%"
  std::string search;      // "search for ellipsoidal geodesy"
  std::string enlarge;     // "show me the <figure title> bigger"
  std::string value;       // "what is the latitude of the destination?"
};

// The examples for the screen: from the capability of this model that is open, else from the first
// capability of the model's index that gives an example of every sort. Built once per capability.
const IntentHelpExamples& intent_help_examples(const IntentScreen& screen);
// The help text with those examples.
std::string intent_help_text(const IntentScreen& screen);

}  // namespace telvar::desktop
