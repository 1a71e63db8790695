// Where lines may wrap: the Unicode rules and the katakana tailoring, on the cases the
// design names.
#include "frontend/line_breaks.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/text.h"

namespace {

using Frontend::DecodeUtf8;
using Frontend::LineBreakOpportunities;

// The places a line may start, as the text with "|" before each.
std::string Marked(const std::string& utf8) {
    const std::u32string text = DecodeUtf8(utf8);
    const std::vector<bool> before = LineBreakOpportunities(text);
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (before[i]) out += U'|';
        out += text[i];
    }
    std::string bytes;
    for (const char32_t c : out) {
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

TEST(LineBreaks, FollowTheUnicodeRulesAndKeepKatakanaWordsWhole) {
    struct Case {
        const char* text;
        const char* marked;
    };
    const Case cases[] = {
        {"Drag the key.", "Drag |the |key."},
        // No line starts with 、。」 or a small kana.
        {"暗い。鍵を、「取る」ね", "暗|い。|鍵|を、|「取|る」|ね"},
        {"ランプの電球", "ランプ|の|電|球"},
        {"フォントを見る", "フォント|を|見|る"},
        // French keeps " :" and " !" with the word before.
        {"Attention : la porte !", "Attention : |la |porte !"},
        {"Straße-Tür", "Straße-|Tür"},
        {"门锁着。", "门|锁|着。"},
        {"문이 잠겨 있다.", "문이 |잠겨 |있다."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Marked(c.text), c.marked) << c.text;
}

}  // namespace
