// Where the text's font files come from: fontconfig on the desktop, the faces shipped with
// the page in the web build (font_lookup_desktop.cpp, font_lookup_web.cpp).
#pragma once

#include <string>

namespace Frontend::FontLookup {

// Counted: the last Stop releases what Start set up. False with error set when the
// lookup cannot start.
bool Start(std::string* error);
void Stop();

// The best scalable font file for a family name; with exact, only when the answer really
// is that family rather than a substitute. Empty when there is none.
std::string Match(const char* family, bool exact);

// The face nearest to a plain sans face that has the character; empty when none has it.
std::string Covering(char32_t codePoint);

}  // namespace Frontend::FontLookup
