#include "lib/system_fonts.h"

namespace tiklon {

// Until the font list lands there is nothing to warm.
void warm_system_font_cache() {}

}  // namespace tiklon
