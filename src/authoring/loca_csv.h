// The localisation table's source: one UTF-8 CSV file, a row per text id and a column per
// language code, as a spreadsheet saves it.
//
//   id,note,zh,en,de,fr,pt,es,it,ko,ja,ru
//   level_1.locked,Shown when the door is tapped,门锁着。,The door is locked.,…
//
// Read as spreadsheets write it: an optional byte order mark, CRLF or LF line ends, fields
// quoted with double quotes (a quote inside doubled) that may hold the separator and line
// breaks, and the separator found in the header (comma, semicolon or tab). The header names
// "id", any of the ten language codes and "note" (for translators, not compiled), in any
// order. Blank rows are skipped; a line break inside a text becomes the two characters
// backslash and n that the game shows as one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/loca.h"

namespace OrdTool {

// One problem, placed as a spreadsheet shows it: row 1 is the header, columns are lettered.
struct CsvError {
    int row = 0;         // 0: the file as a whole
    std::string column;  // "C (de)"; empty for a whole row
    std::string message;
    std::string ToString() const;
};

struct LocaCsvOptions {
    bool requireAll = false;  // every row must have a text in every language column
};

// The table's entries in row order; none when there is any error, every error appended.
std::optional<Loca::Loca> LocaFromCsv(std::span<const std::uint8_t> bytes,
                                      const LocaCsvOptions& options, std::vector<CsvError>& errors);

// The table's ord file from its CSV, with every error as "FILE: error" in out; none when
// the CSV does not read.
std::optional<std::vector<std::uint8_t>> CompileLocaCsv(const std::string& file,
                                                        const std::vector<std::uint8_t>& bytes,
                                                        std::vector<std::string>& out);

}  // namespace OrdTool
