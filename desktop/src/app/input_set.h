// A set action on a form's inputs, as the window applies it and as the sentence reader applies it to
// its copy of the form: one function, so a later clause sees the value and unit the window will show.
#pragma once

#include <string>

#include "app/action.h"
#include "base/result.h"
#include "data/capability_spec.h"

namespace telvar::desktop {

// Stores the set's value (and unit) in the form's input it names, never the target: a choice or a
// boolean as the field writes it, a unit read off the value when the set names none. Everything is
// checked before anything is stored: a refused set leaves the form as it was and says why.
Result<InputField*, std::string> app_set_input(CapSpec& form, const act::Set& set);

}  // namespace telvar::desktop
