// ordtool loca: the localisation table compiled from its CSV source as spreadsheets save it,
// errors placed by row and column, and the bundled table against the templates that use it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "records/loca.h"
#include "records/serializer.h"
#include "tools/ordtool_run.h"

using VantorLib::Order::Serializer;

namespace {

// Runs the loca command of ordtool on small CSV tables and checks the ord file it writes, its exit
// code and its messages. In every test but the usage one, Compile writes the text to table.csv,
// runs the tool and reads table.ord back into a record, while the raw run stays in the fixture for
// checks on stderr and the exit code. En builds the entries that tests compare with. The last test
// sends the bundled table down the same path, then walks the JSON templates for ids that the table
// lacks.
Loca::Language En(std::string id, std::string en) {
    Loca::Language e;
    e.id = std::move(id);
    e.en = std::move(en);
    return e;
}

class LocaCsvTest : public OrdtoolTest {
protected:
    // Compiles text; the table read back from the ord file, none when ordtool failed.
    std::optional<Loca::Loca> Compile(const std::string& text,
                                      const std::vector<std::string>& extra = {}) {
        WriteText("table.csv", text);
        std::vector<std::string> args{"loca", Path("table.csv"), "-o", Path("table.ord")};
        args.insert(args.end(), extra.begin(), extra.end());
        last = Run(args);
        // After a failure table.ord may be absent or left over from an earlier run, so it is not
        // read; last still tells the caller why the run failed.
        if (last.exit != 0) return std::nullopt;
        bool complete = false;
        auto table = Serializer::ReadFile<Loca::Loca>(ReadBytes("table.ord"), &complete);
        // A table that was not read to its end fails the test here but is still returned, since
        // EXPECT does not leave the function.
        EXPECT_TRUE(complete);
        return table;
    }
    // Each Compile overwrites this, so check it before compiling again.
    ToolRun last;
};

TEST_F(LocaCsvTest, ReadsWhatSpreadsheetsSave) {
    Loca::Language both = En("door", "The door, \"locked\".");
    both.de = "Die Tür, „zu“.";
    // In C++ source \\n is a backslash and the letter n, two characters. A line break inside a
    // cell must become just that, whether the cell holds CR LF, as en does below, or a bare LF, as
    // ru does.
    Loca::Language lines = En("two", "one\\ntwo");
    lines.ru = "раз\\nдва";
    // The two cases with an empty entries list are not expected to give an empty table; the loop
    // checks them field by field.
    const struct {
        const char* what;
        std::string csv;
        std::vector<Loca::Language> entries;
    } cases[] = {
        {"plain", "id,en\nhello,Hello\n", {En("hello", "Hello")}},
        {"byte order mark, CRLF, no final line end",
         "\xEF\xBB\xBFid,en\r\nhello,Hello\r\nbye,Bye",
         {En("hello", "Hello"), En("bye", "Bye")}},
        {"quoted separators and quotes, columns in any order, a note",
         "note,de,id,en\r\n\"Context, for translators\",\"Die Tür, „zu“.\",door,\"The door, "
         "\"\"locked\"\".\"\r\n",
         {both}},
        {"line breaks inside cells become backslash-n",
         "id,en,ru\n two,\"one\r\ntwo\",\"раз\nдва\"\n",
         {}},
        {"semicolons, as European spreadsheets save",
         "id;en;de\nhello;Hello, you;\n",
         {En("hello", "Hello, you")}},
        {"tabs", "id\ten\nhello\tHello\n", {En("hello", "Hello")}},
        {"blank rows and empty trailing columns",
         "id,en,,\n,,,\nhello,Hello,,\n\n,,\n",
         {En("hello", "Hello")}},
        {"upper-case header, empty cells are no text", "ID,EN,DE\nhello,,Hallo\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto table = Compile(c.csv);
        ASSERT_TRUE(table) << last.err;
        EXPECT_EQ(last.err, "");
        // The branch is picked by the start of the label. If the label changes alone, the case
        // falls through to the last branch, which compares a table of one row with an empty list
        // and fails.
        if (std::string(c.what).starts_with("line breaks")) {
            ASSERT_EQ(table->languages.size(), 1u);
            EXPECT_EQ(table->languages[0].en, lines.en);
            EXPECT_EQ(table->languages[0].ru, lines.ru);
            EXPECT_EQ(table->languages[0].id, "two") << "spaces around the id are not kept";
        } else if (std::string(c.what).starts_with("upper-case")) {
            ASSERT_EQ(table->languages.size(), 1u);
            // The row hello,,Hallo is kept for its German text even though its English cell is
            // empty, and without --complete that gives no message.
            EXPECT_EQ(table->languages[0].en, "");
            EXPECT_EQ(table->languages[0].de, "Hallo");
        } else {
            EXPECT_EQ(table->languages, c.entries);
        }
    }
}

TEST_F(LocaCsvTest, WritesTheKnownBytes) {
    // The table of one entry, id ab with English abc, as the game's own writer lays it out.
    ASSERT_TRUE(Compile("id,en\nab,abc\n"));
    Loca::Loca expected;
    expected.languages = {En("ab", "abc")};
    EXPECT_EQ(ReadBytes("table.ord"), Serializer::WriteFile(expected, ""));
    // The comparison above would still hold if the tool and the serializer changed together; the
    // fixed size catches a change that makes the file longer or shorter.
    EXPECT_EQ(ReadBytes("table.ord").size(), 33u);
}

// Rows are counted as lines of the sheet, with the header as row 1 and blank rows included: in "id
// twice" the rows are header, a, blank, b, a, so the second a is on row 5. The UTF-16 sample
// passes its length, 6, because its zero bytes would otherwise end the string early.
TEST_F(LocaCsvTest, ErrorsNameTheRowAndColumnAndWriteNothing) {
    const struct {
        const char* what;
        std::string csv;
        std::string error;  // a line of stderr after the file name
        // Defaults to no extra arguments, so only the --complete case has to name them.
        std::vector<std::string> extra = {};
    } cases[] = {
        {"unknown column", "id,en,nl\na,b,c\n",
         "row 1, column C: unknown column \"nl\"; the header names id, note and the language "
         "codes zh en de fr pt es it ko ja ru"},
        {"no id column", "en,de\nHello,Hallo\n", "row 1: the header has no \"id\" column"},
        {"column twice", "id,en,en\na,b,c\n", "row 1, column C: \"en\" is already column B"},
        {"no id", "id,en\n,Hello\n", "row 2, column A (id): the row has no id"},
        {"id twice", "id,en\na,x\n\nb,y\na,z\n",
         "row 5, column A (id): the id \"a\" is already on row 2"},
        {"space in an id", "id,en\nmy text,x\n",
         "row 2, column A (id): the id \"my text\" holds a space or a control character"},
        {"quote not closed", "id,en\na,\"Hello\nb,x\n",
         "row 2, column B: a quoted field is not closed"},
        {"stray quote", "id,en\na,say \"hi\"\n",
         "row 2, column B: a quote inside a field that is not quoted; quote the whole field and "
         "write the quote twice"},
        {"text after a closing quote", "id,en\na,\"hi\" there\n",
         "row 2, column B: text after the closing quote; a quote inside a quoted field is "
         "written twice"},
        {"not UTF-8", "id,en,fr\na,x,caf\xE9\n",
         "row 2, column C (fr): the text is not UTF-8; save the file as CSV in UTF-8"},
        {"UTF-16", std::string("\xFF\xFEi\0d\0", 6), "the file is UTF-16; save it as CSV in UTF-8"},
        {"placeholder that is not a number", "id,en\na,Hi {{name}}\n",
         "row 2, column B (en): the placeholder {{name}} is not a number ({{0}}, {{1}}, …)"},
        {"translation that lost a placeholder", "id,en,de\na,Level {{0}},Level\n",
         "row 2, column C (de): the text has no placeholders where English has the placeholder "
         "{{0}}"},
        {"value under no header", "id,en\na,x,y\n",
         "row 2, column C: a value in a column without a name in row 1"},
        {"empty file", "", "the file has no header row (id and language codes)"},
        {"missing text with --complete",
         "id,en,de\na,x,\n",
         "row 2, column C (de): no text",
         {"--complete"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a file left by an earlier run could be taken for output of the failing one.
        std::filesystem::remove(Path("table.ord"));
        EXPECT_FALSE(Compile(c.csv, c.extra));
        EXPECT_EQ(last.exit, 1);
        // The search covers the file name, the whole message and the line end, so a message with
        // words added at its end fails, while other lines may stand around it.
        EXPECT_NE(last.err.find("ordtool: " + Path("table.csv") + ": " + c.error + "\n"),
                  std::string::npos)
            << last.err;
        EXPECT_FALSE(std::filesystem::exists(Path("table.ord")));
    }

    // Every error of a file at once, not only the first.
    EXPECT_FALSE(Compile("id,en,xx\n,a\nb,\"c\" d\n"));
    EXPECT_NE(last.err.find("row 1, column C"), std::string::npos);
    EXPECT_NE(last.err.find("row 2, column A (id)"), std::string::npos);
    // The fault in the quoting of row 3 must not hide the errors found in the header and in row 2.
    EXPECT_NE(last.err.find("row 3, column B"), std::string::npos);
}

TEST_F(LocaCsvTest, UsageErrors) {
    // A wrong command line exits with 2; a file that cannot be opened, as in the last call, exits
    // with 1.
    EXPECT_EQ(Run({"loca", Path("table.csv")}).exit, 2);
    EXPECT_EQ(Run({"loca", Path("table.csv"), "-o"}).exit, 2);
    EXPECT_EQ(Run({"loca", Path("missing.csv"), "-o", Path("out.ord")}).exit, 1);
}

// Every locaId a bundled template names has a row in the bundled table.
TEST_F(LocaCsvTest, TheBundledTableHasEveryTextTheTemplatesUse) {
    const std::filesystem::path content = std::filesystem::path(PUZZLEBOX_SOURCE_DIR) / "content";
    // If this file cannot be opened the text is empty, and Compile fails as it does for the empty
    // file above.
    std::ifstream in(content / "Loca" / "Loca.csv", std::ios::binary);
    const auto table = Compile({std::istreambuf_iterator<char>(in), {}});
    ASSERT_TRUE(table) << last.err;
    std::set<std::string> ids;
    for (const auto& e : table->languages)
        ids.insert(e.id);

    // Held in a std::function because a lambda cannot call itself by name; it captures walk by
    // reference.
    std::function<void(const nlohmann::json&, const std::string&)> walk =
        [&](const nlohmann::json& j, const std::string& file) {
            if (j.is_object()) {
                // A locaId that is not a string is passed over, while an empty one fails, because
                // a table row without an id is refused. The walk goes on into the object's other
                // values either way, so nested ids are found too.
                if (auto id = j.find("locaId"); id != j.end() && id->is_string()) {
                    EXPECT_TRUE(ids.contains(id->get<std::string>()))
                        << file << " uses " << *id << ", which the table lacks";
                }
                for (const auto& [key, value] : j.items())
                    walk(value, file);
            } else if (j.is_array()) {
                for (const auto& value : j)
                    walk(value, file);
            }
        };
    int templates = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content / "Prefab")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream file(entry.path());
        walk(nlohmann::json::parse(file), entry.path().string());
        ++templates;
    }
    // With no template found the loop would check nothing and the test would pass, so at least one
    // is required.
    EXPECT_GT(templates, 0);
}

}  // namespace
