/*
 * Turns family names and characters into font file paths by asking fontconfig's current
 * configuration. Both lookups build a pattern, run the same two substitution passes over it, then
 * either take the single best match or walk a sorted list. Nothing is kept between calls but the
 * count of users.
 */
#include <fontconfig/fontconfig.h>

#include "frontend/font_lookup.h"

namespace Frontend::FontLookup {
namespace {
// Libraries open that use fontconfig; the last to go releases its configuration and caches.
int users = 0;
}  // namespace

bool Start(std::string* error) {
    // A failed FcInit leaves the count at zero, so the next Start tries again and no Stop is owed.
    if (users == 0 && !FcInit()) {
        if (error) *error = "cannot start fontconfig";
        return false;
    }
    ++users;
    return true;
}

void Stop() {
    if (users > 0 && --users == 0) FcFini();
}

std::string Match(const char* family, bool exact) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) return {};
    if (!exact) FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration's rules go first, then defaults fill what is still unset; FcFontMatch
    // expects both done.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    if (match) {
        FcChar8* found = nullptr;
        FcChar8* name = nullptr;
        // Fontconfig answers with a near face when the family is missing, so exact compares the
        // first family name, ignoring case: "dejavu sans" accepts "DejaVu Sans" but not "DejaVu
        // Serif".
        const bool sameFamily =
            !exact || (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
                       FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0);
        if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &found) == FcResultMatch) {
            // The path belongs to the match, so it is copied before that is destroyed.
            file = reinterpret_cast<const char*>(found);
        }
        FcPatternDestroy(match);
    }
    return file;
}

std::string Covering(char32_t codePoint) {
    // The installed faces nearest to a plain sans face, best first; the first that has the
    // character wins.
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (pattern) {
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // FcFalse leaves the sorted list untrimmed.
        if (FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
            for (int i = 0; i < set->nfont && file.empty(); ++i) {
                FcCharSet* has = nullptr;
                FcChar8* found = nullptr;
                if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch &&
                    FcCharSetHasChar(has, codePoint) &&
                    FcPatternGetString(set->fonts[i], FC_FILE, 0, &found) == FcResultMatch) {
                    file = reinterpret_cast<const char*>(found);
                }
            }
            FcFontSetDestroy(set);
        }
        FcPatternDestroy(pattern);
    }
    return file;
}

}  // namespace Frontend::FontLookup
