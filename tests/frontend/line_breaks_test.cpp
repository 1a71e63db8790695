// Where lines may wrap: the Unicode rules and the katakana tailoring, on the cases the
// design names, for the desktop's libunibreak and the web build's plain rules alike; and
// both agreeing on every text of the bundled table, so the two builds wrap the game alike.
#include "frontend/line_breaks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "authoring/loca_csv.h"
#include "frontend/text.h"

namespace {

using Frontend::DecodeUtf8;
using Breaker = std::vector<bool> (*)(std::u32string_view);

// The places a line may start, as the text with "|" before each.
std::string Marked(const std::string& utf8, Breaker breaker) {
    const std::u32string text = DecodeUtf8(utf8);
    const std::vector<bool> before = breaker(text);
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
        // Korean wraps at its spaces only, digits and brackets kept with their word.
        {"오후 4시 40분(빨강)에", "오후 |4시 |40분(빨강)에"},
        {"光っている", "光っ|て|い|る"},
        {"《谜盒》团队：“发”", "《谜|盒》|团|队：“发”"},
        {"Mais … non", "Mais … |non"},
        {"nlohmann/json 1/2", "nlohmann/|json |1/2"},
    };
    for (const Breaker breaker :
         {&Frontend::LineBreakOpportunities, &Frontend::PlainLineBreakOpportunities}) {
        const char* name =
            breaker == &Frontend::LineBreakOpportunities ? "libunibreak" : "plain rules";
        for (const Case& c : cases)
            EXPECT_EQ(Marked(c.text, breaker), c.marked) << name << ": " << c.text;
    }
}

TEST(LineBreaks, DesktopAndWebAgreeOnEveryBundledText) {
    const auto csv = std::filesystem::path(PUZZLEBOX_SOURCE_DIR) / "content" / "Loca" / "Loca.csv";
    std::ifstream in(csv, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<OrdTool::CsvError> errors;
    const auto table = OrdTool::LocaFromCsv(bytes, {}, errors);
    ASSERT_TRUE(table) << csv;
    std::size_t texts = 0;
    for (const Loca::Language& row : table->languages) {
        for (const std::string* text : {&row.zh, &row.en, &row.de, &row.fr, &row.pt, &row.es,
                                        &row.it, &row.ko, &row.ja, &row.ru}) {
            // The game splits at its line breaks (backslash n) before asking.
            std::size_t start = 0;
            while (start <= text->size()) {
                std::size_t end = text->find("\\n", start);
                if (end == std::string::npos) end = text->size();
                const std::string line = text->substr(start, end - start);
                EXPECT_EQ(Marked(line, &Frontend::PlainLineBreakOpportunities),
                          Marked(line, &Frontend::LineBreakOpportunities))
                    << row.id;
                ++texts;
                start = end + 2;
            }
        }
    }
    EXPECT_GT(texts, 1000u);
}

}  // namespace
