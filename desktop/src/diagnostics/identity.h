// The program's identity texts, shown by --version, the window title and reports.
#pragma once

#include <string>

namespace telvar::desktop {

inline constexpr const char* k_version = "1.5.0";
inline constexpr const char* k_model_id = "orvalis";
inline constexpr const char* k_maker = "TELVAR";

std::string app_name();     // "TELVAR Orvalis"
std::string app_id_text();  // "telvar-orvalis"

}  // namespace telvar::desktop
