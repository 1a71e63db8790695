#include <string_view>

#include "frontend/font_lookup.h"

namespace Frontend::FontLookup {
namespace {

// The faces the page ships, cut down to the glyphs of the text table (scripts/web.sh).
struct Face {
    std::string_view family;
    const char* file;
};
constexpr Face Shipped[] = {
    {"DejaVu Sans", "/fonts/DejaVuSans.ttf"},
    {"Droid Sans Fallback", "/fonts/DroidSansFallbackFull.ttf"},
    {"NanumGothic", "/fonts/NanumGothic.ttf"},
};

}  // namespace

bool Start(std::string*) {
    return true;
}

void Stop() {}

std::string Match(const char* family, bool exact) {
    for (const Face& face : Shipped) {
        if (face.family == family) return face.file;
    }
    return exact ? std::string() : std::string(Shipped[0].file);
}

// Only the shipped faces are there, and the text already tries each of them.
std::string Covering(char32_t) {
    return {};
}

}  // namespace Frontend::FontLookup
