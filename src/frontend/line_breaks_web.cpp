// The web build breaks lines by the plain rules (see line_breaks.h).
#include "frontend/line_breaks.h"

namespace Frontend {

std::vector<bool> LineBreakOpportunities(std::u32string_view text) {
    return PlainLineBreakOpportunities(text);
}

}  // namespace Frontend
