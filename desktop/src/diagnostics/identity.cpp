#include "identity.h"

namespace telvar::desktop {

// The display name comes from the embedded model index once it exists; until then this program
// carries exactly one model whose display name is "Orvalis".
std::string app_name() { return std::string(k_maker) + " Orvalis"; }

std::string app_id_text() { return "telvar-" + std::string(k_model_id); }

}  // namespace telvar::desktop
