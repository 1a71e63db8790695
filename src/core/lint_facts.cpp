/*
 * Keeps two process-wide tables that component kinds fill as they register and the lint reads
 * back.
 */
#include "core/lint_facts.h"

#include <unordered_map>

namespace Puzzle {
namespace Core {

namespace {

// Built on first use, so a declaration made while other sources' statics initialise still finds a
// live table.
std::unordered_map<std::string, LintFields>& Declared() {
    static std::unordered_map<std::string, LintFields> declared;
    return declared;
}

std::vector<std::pair<std::string, LintReader>>& Readers() {
    static std::vector<std::pair<std::string, LintReader>> readers;
    return readers;
}

}  // namespace

void DeclareLintFields(std::string_view typeName, LintFields fields) {
    // Declaring a name again replaces its fields, whereas registering a reader again adds a second
    // entry.
    Declared()[std::string(typeName)] = std::move(fields);
}

void RegisterLintReader(std::string typeName, LintReader reader) {
    Readers().emplace_back(std::move(typeName), reader);
}

const LintFields* DeclaredLintFields(std::string_view typeName) {
    const auto it = Declared().find(std::string(typeName));
    return it == Declared().end() ? nullptr : &it->second;
}

const std::vector<std::pair<std::string, LintReader>>& LintReaders() {
    return Readers();
}

}  // namespace Core
}  // namespace Puzzle
