// The text table's CSV form. Sections: records and separators · cells and placeholders ·
// columns of the header · rows into the table, with an error for every cell that is not
// right.
#include "authoring/loca_csv.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string_view>

#include "core/placeholders.h"
#include "engine/languages.h"
#include "records/serializer.h"
#include "records/utf8.h"

namespace OrdTool {

namespace {

// Reads a text table from CSV bytes and builds the localisation record, or its ord file bytes
// through CompileLocaCsv. The text is first cut into rows of plain strings, then the header row
// assigns a meaning to each column, and the rows below it are checked cell by cell against that
// assignment. Problems are collected with row number and column letters and reading goes on where
// it can, so one run shows many of them; a single new error withholds the table. Placeholders in a
// translation are compared with those of the English cell in the same row.
constexpr std::size_t kMaxText = 0xFFFF;  // longest string a record can carry

// Fields are already unquoted, with line breaks inside quoted cells stored as a single newline.
// Rows may be shorter or longer than the header, so an index must be checked against fields.size()
// before use.
struct RawRow {
    int row = 0;  // as a spreadsheet numbers it: records, not lines
    std::vector<std::string> fields;
};

std::string ColumnLetters(std::size_t index) {
    std::string letters;
    // Spreadsheet letters have no zero digit, hence the n - 1 in both places. Index 25 gives Z;
    // index 26 starts with n = 27, yields A, goes on with n = 1 and yields A again: AA.
    for (std::size_t n = index + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

// The separator a spreadsheet chose: the commonest of comma, semicolon and tab outside
// quotes on the header line; comma when there is none.
char FindSeparator(std::string_view text) {
    std::map<char, int> counts{{',', 0}, {';', 0}, {'\t', 0}};
    bool quoted = false;
    for (char c : text) {
        // A doubled quote flips the flag twice and so leaves it unchanged. While it is set,
        // separators and line breaks belong to the cell and are skipped.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        if (auto it = counts.find(c); it != counts.end()) ++it->second;
    }
    char best = ',';
    for (char c : {';', '\t'}) {
        // The comparison is strict, so a tie keeps the earlier choice: comma before semicolon
        // before tab. The header id;en;de counts two semicolons and no comma, which selects the
        // semicolon.
        if (counts[c] > counts[best]) best = c;
    }
    return best;
}

// Each turn of the main loop starts at the beginning of a field and reads it to its separator,
// line break or the end of the text. Text that breaks the quoting rules is reported, and the rows
// are returned all the same.
std::vector<RawRow> SplitRecords(std::string_view text, std::vector<CsvError>& errors) {
    const char sep = FindSeparator(text);
    std::vector<RawRow> rows;
    RawRow current{1, {}};
    std::string field;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto endField = [&] {
        current.fields.push_back(std::move(field));
        // A moved-from string has an unspecified value, so it is emptied before the next field is
        // collected in it.
        field.clear();
    };
    auto endRow = [&] {
        endField();
        rows.push_back(std::move(current));
        // The number comes from the rows stored so far, so blank rows count and a quoted cell
        // spanning several lines does not shift it.
        current = RawRow{static_cast<int>(rows.size()) + 1, {}};
    };
    // The number of finished fields is the index of the one being read. This holds only until
    // endField runs, so errors are recorded before it.
    auto here = [&] { return ColumnLetters(current.fields.size()); };
    while (i < n) {
        if (text[i] == '"') {
            const int startRow = current.row;
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = text[i];
                if (c == '"') {
                    // Two quotes inside a quoted field stand for one: "a ""b""" is read as a "b".
                    // The second must be looked at before the first can be taken as the closing
                    // quote.
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (c == '\r') {
                    // A line break inside a cell, whichever way it was saved.
                    field += '\n';
                    i += (i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
                    continue;
                }
                field += c;
                ++i;
            }
            // Without a closing quote the rest of the file has gone into this field, so there are
            // no further rows to find. The error names the row in which the quote was opened.
            if (!closed) {
                errors.push_back({startRow, here(), "a quoted field is not closed"});
                endRow();
                return rows;
            }
            if (i < n && text[i] != sep && text[i] != '\r' && text[i] != '\n') {
                errors.push_back({current.row, here(),
                                  "text after the closing quote; a quote inside a quoted field "
                                  "is written twice"});
                // Skips to the end of the field so that the code below finds a separator or line
                // break, as it does after a good field.
                while (i < n && text[i] != sep && text[i] != '\r' && text[i] != '\n')
                    ++i;
            }
        } else {
            bool strayQuote = false;
            while (i < n && text[i] != sep && text[i] != '\r' && text[i] != '\n') {
                // The quote is kept as text and the flag only remembers it, so a field with
                // several of them gives one error.
                strayQuote = strayQuote || text[i] == '"';
                field += text[i++];
            }
            if (strayQuote) {
                errors.push_back({current.row, here(),
                                  "a quote inside a field that is not quoted; quote the whole "
                                  "field and write the quote twice"});
            }
        }
        if (i == n) break;
        if (text[i] == sep) {
            ++i;
            endField();
            if (i == n) break;
            continue;
        }
        // A carriage return with a line feed is one break; either of them alone is one too.
        // Counting the pair as two would add an empty row after each record and shift the row
        // numbers.
        i += (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
        endRow();
    }
    // Picks up a last line without a line break. After "a," one field is finished, so endRow adds
    // the empty second one; after a final line break nothing is pending and no row is added.
    if (!field.empty() || !current.fields.empty()) endRow();
    return rows;
}

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

// Changes ASCII letters only and does not depend on the locale, so the bytes of other UTF-8
// characters stay as they are.
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// A row without any fields is blank too. Blank rows are passed over both before the header and
// between the texts.
bool IsBlank(const RawRow& row) {
    return std::all_of(row.fields.begin(), row.fields.end(),
                       [](const std::string& f) { return Trim(f).empty(); });
}

// The keys of the placeholders of text, in order.
std::vector<std::string> PlaceholderKeys(std::string_view text) {
    std::vector<std::string> keys;
    std::size_t pos = 0;
    std::string_view token;
    // NextPlaceholder moves pos forward and sets token for each hit, so both have to live outside
    // the loop.
    while (Puzzle::Core::NextPlaceholder(text, pos, token))
        keys.emplace_back(Puzzle::Core::PlaceholderKey(token));
    return keys;
}

bool IsIndex(const std::string& key) {
    // Nine digits at most keep the number at or below 999999999, which fits a 32-bit int.
    return !key.empty() && key.size() <= 9 &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Describe(const std::set<std::string>& keys) {
    if (keys.empty()) return "no placeholders";
    std::string out = keys.size() == 1 ? "the placeholder " : "the placeholders ";
    // The heading already ends in a space, so one is added only between keys: {0, 1} gives "the
    // placeholders {{0}} {{1}}". The set sorts them as text, which puts 10 before 2.
    for (const std::string& k : keys)
        out += (out.ends_with(' ') ? "" : " ") + ("{{" + k + "}}");
    return out;
}

using TextField = std::string Loca::Language::*;

// Field is set when kind is Text and null otherwise, so kind must be tested before it is used. A
// column whose name is not recognised stays Unnamed after its error.
struct Column {
    enum class Kind { Id, Note, Text, Unnamed } kind = Kind::Unnamed;
    std::string name;  // as the header has it, trimmed
    TextField field = nullptr;
};

bool ValidUtf8(std::string_view s) {
    return VantorLib::Order::Utf8::IsValid(
        {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

}  // namespace

std::string CsvError::ToString() const {
    std::string where;
    // Row 0 stands for the file as a whole and is left out. A full location reads "row 3, column C
    // (de): " before the message, and an error with neither part is the message alone.
    if (row > 0) where = "row " + std::to_string(row);
    if (!column.empty()) where += (where.empty() ? "" : ", ") + ("column " + column);
    return (where.empty() ? "" : where + ": ") + message;
}

std::optional<Loca::Loca> LocaFromCsv(std::span<const std::uint8_t> bytes,
                                      const LocaCsvOptions& options,
                                      std::vector<CsvError>& errors) {
    const std::size_t before = errors.size();
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The UTF-8 byte order mark would otherwise become part of the first header name, and "id"
    // would not be recognised there.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Tested before splitting, because UTF-16 text cut up as bytes would give a flood of
    // misleading errors.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        errors.push_back({0, "", "the file is UTF-16; save it as CSV in UTF-8"});
        return std::nullopt;
    }
    const std::vector<RawRow> rows = SplitRecords(text, errors);

    // Blank rows above the header are allowed; the row number stored with it still says where it
    // really stands.
    auto header =
        std::find_if(rows.begin(), rows.end(), [](const RawRow& r) { return !IsBlank(r); });
    if (header == rows.end()) {
        errors.push_back({0, "", "the file has no header row (id and language codes)"});
        return std::nullopt;
    }

    // Runs parallel to the header's fields: columns[c] describes cell c of the rows below.
    std::vector<Column> columns;
    int idColumn = -1;
    int enColumn = -1;
    std::map<std::string, std::string> seen;  // header name -> column letters
    for (std::size_t c = 0; c < header->fields.size(); ++c) {
        Column column;
        column.name = Trim(header->fields[c]);
        const std::string name = Lower(column.name);
        const std::string letters = ColumnLetters(c);
        if (!name.empty()) {
            // emplace keeps the first entry for a name, so the message can point to the column
            // that had it already. Names are compared in lower case, so EN and en clash.
            if (auto [it, fresh] = seen.emplace(name, letters); !fresh) {
                errors.push_back({header->row, letters,
                                  "\"" + column.name + "\" is already column " + it->second});
            }
        }
        if (name == "id") {
            column.kind = Column::Kind::Id;
            idColumn = static_cast<int>(c);
        } else if (name == "note") {
            column.kind = Column::Kind::Note;
        } else if (!name.empty()) {
            if (const Engine::SpokenLanguage* language = Engine::FindSpokenLanguage(name)) {
                column.kind = Column::Kind::Text;
                column.field = language->text;
                // Remembered as the reference for placeholders. A header without English is
                // accepted, and the comparison is then left out.
                if (language->code == "en") enColumn = static_cast<int>(c);
            }
            if (column.kind != Column::Kind::Text) {
                errors.push_back({header->row, letters,
                                  "unknown column \"" + column.name +
                                      "\"; the header names id, note and the language codes " +
                                      Engine::SpokenLanguageCodes()});
            }
        }
        columns.push_back(std::move(column));
    }
    // Without ids no row could be stored or checked for duplicates, so this header error ends the
    // work, while the ones above let the rows be checked as well.
    if (idColumn < 0) {
        errors.push_back({header->row, "", "the header has no \"id\" column"});
        return std::nullopt;
    }
    // Gives "C (de)" for a named column and just "F" for one that has no name or lies beyond the
    // header.
    auto columnName = [&](std::size_t c) {
        const std::string letters = ColumnLetters(c);
        return c < columns.size() && !columns[c].name.empty()
                   ? letters + " (" + columns[c].name + ")"
                   : letters;
    };

    Loca::Loca table;
    std::map<std::string, int> idRows;
    for (auto row = header + 1; row != rows.end(); ++row) {
        if (IsBlank(*row)) continue;
        // Spaces around an id are a slip of the keyboard, not part of it.
        const std::string id = static_cast<std::size_t>(idColumn) < row->fields.size()
                                   ? Trim(row->fields[idColumn])
                                   : "";
        Loca::Language entry;
        bool good = true;
        // Marks the row as bad as well as recording the error, which keeps its entry out of the
        // table while the remaining cells are still checked.
        auto fail = [&](std::size_t c, std::string message) {
            errors.push_back({row->row, columnName(c), std::move(message)});
            good = false;
        };

        if (id.empty()) {
            fail(static_cast<std::size_t>(idColumn), "the row has no id");
        } else if (!ValidUtf8(id)) {
            fail(static_cast<std::size_t>(idColumn),
                 "the id is not UTF-8; save the file as CSV in UTF-8");
        } else if (std::any_of(id.begin(), id.end(),
                               [](char c) { return static_cast<unsigned char>(c) <= ' '; })) {
            // The test above compares unsigned bytes. With a signed char the bytes of non-ASCII
            // letters would be negative and count as control characters.
            fail(static_cast<std::size_t>(idColumn),
                 "the id \"" + id + "\" holds a space or a control character");
        } else if (auto [it, fresh] = idRows.emplace(id, row->row); !fresh) {
            // The id is recorded last in the chain, so empty or malformed ids are not remembered.
            // emplace does not replace, so a third use still names the first row.
            fail(static_cast<std::size_t>(idColumn),
                 "the id \"" + id + "\" is already on row " + std::to_string(it->second));
        }
        entry.id = id;

        // Collected before the loop over the cells because the English column may stand to the
        // right of other languages.
        std::set<std::string> enKeys;
        bool hasEnglish = false;
        if (enColumn >= 0 && static_cast<std::size_t>(enColumn) < row->fields.size()) {
            // Separates an empty English cell, which gives nothing to compare with, from English
            // text without placeholders, which requires that translations have none either.
            hasEnglish = !row->fields[enColumn].empty();
            for (const std::string& k : PlaceholderKeys(row->fields[enColumn]))
                enKeys.insert(k);
        }
        // The larger of the two widths is used so that cells beyond the header are noticed and
        // cells missing from a short row count as empty.
        const std::size_t width = std::max(row->fields.size(), columns.size());
        for (std::size_t c = 0; c < width; ++c) {
            const std::string cell = c < row->fields.size() ? row->fields[c] : "";
            // The index is tested first; a row longer than the header would otherwise read past
            // the end of columns.
            if (c >= columns.size() || columns[c].kind == Column::Kind::Unnamed) {
                if (!Trim(cell).empty()) fail(c, "a value in a column without a name in row 1");
                continue;
            }
            const Column& column = columns[c];
            if (column.kind != Column::Kind::Text) continue;
            // Not trimmed, unlike an id: a cell holding only spaces is a text and is stored as
            // such.
            if (cell.empty()) {
                if (options.requireAll) fail(c, "no text");
                continue;
            }
            if (!ValidUtf8(cell)) {
                fail(c, "the text is not UTF-8; save the file as CSV in UTF-8");
                continue;
            }
            std::string value;
            value.reserve(cell.size());
            bool control = false;
            for (char ch : cell) {
                if (ch == '\n') {
                    // One byte becomes two, a backslash and an n, so the length limit is checked
                    // on the converted value and not on the cell.
                    value += "\\n";  // the game's line break
                } else {
                    control = control || (static_cast<unsigned char>(ch) < ' ' && ch != '\t');
                    value += ch;
                }
            }
            if (control) fail(c, "the text holds a control character");
            if (value.size() > kMaxText) {
                fail(c, "the text is longer than 65535 bytes");
                continue;
            }
            std::set<std::string> keys;
            for (const std::string& k : PlaceholderKeys(value)) {
                if (!IsIndex(k)) {
                    fail(c, "the placeholder {{" + k + "}} is not a number ({{0}}, {{1}}, …)");
                }
                keys.insert(k);
            }
            // Sets are compared, so order and repeats do not matter: "{{1}} / {{0}}" matches
            // "{{0}} of {{1}}", but a text that lacks {{1}} is reported.
            if (hasEnglish && static_cast<int>(c) != enColumn && keys != enKeys) {
                fail(c,
                     "the text has " + Describe(keys) + " where English has " + Describe(enKeys));
            }
            // The member pointer from the header selects the language's string in the entry, so no
            // list of languages is needed here.
            entry.*column.field = std::move(value);
        }
        if (good) table.languages.push_back(std::move(entry));
    }
    if (table.languages.size() > 0xFFFF) {
        errors.push_back({0, "", "more than 65535 texts"});
    }
    // Counts from the size on entry, so errors from splitting and from the header withhold the
    // table as well, even when every row was good.
    if (errors.size() != before) return std::nullopt;
    return table;
}

std::optional<std::vector<std::uint8_t>> CompileLocaCsv(const std::string& file,
                                                        const std::vector<std::uint8_t>& bytes,
                                                        std::vector<std::string>& out) {
    std::vector<CsvError> errors;
    const auto table = LocaFromCsv(bytes, {}, errors);
    // Problems are passed on as lines beginning with the file name, before the result is tested,
    // so a failed compile also leaves its reasons in out.
    for (const CsvError& e : errors)
        out.push_back(file + ": " + e.ToString());
    if (!table) return std::nullopt;
    return VantorLib::Order::Serializer::WriteFile(*table, "");
}

}  // namespace OrdTool
