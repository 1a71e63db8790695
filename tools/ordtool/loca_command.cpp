// ordtool loca TABLE.csv -o OUT [--define TEXT] [--complete]: the localisation table's ord
// file from its CSV source.
#include <optional>
#include <string>

#include "authoring/loca_csv.h"
#include "ordtool/commands.h"
#include "platform/file.h"
#include "records/serializer.h"

namespace OrdTool {

// Parses the flags in one pass, then reads the CSV, builds the table and writes it. Each stage
// returns on failure, so a bad argument or a bad table leaves OUT untouched. A first word of
// "check" hands the remaining words to RunLocaCheck instead. Argument errors give kExitUsage; a
// failed read, parse or write gives kExitBadData.
int RunLoca(const Args& args) {
    if (!args.empty() && args[0] == "check")
        return RunLocaCheck(Args(args.begin() + 1, args.end()));
    std::optional<std::string> input, output;
    std::string define;
    LocaCsvOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o" || a == "--define") {
            if (i + 1 == args.size()) {
                PrintError("loca: " + a + " needs a value");
                return kExitUsage;
            }
            if (a == "-o") {
                // The increment consumes the value, so the loop does not take it for an argument
                // of its own. The value may start with a dash, and a repeated flag keeps the last
                // one.
                output = args[++i];
            } else {
                define = args[++i];
            }
        } else if (a == "--complete") {
            options.requireAll = true;
        } else if (!input && !a.starts_with("-")) {
            input = a;
        } else {
            PrintError("loca: unexpected argument \"" + a + "\"");
            return kExitUsage;
        }
    }
    if (!input || !output) {
        PrintError("loca: usage: ordtool loca TABLE.csv -o OUT [--define TEXT] [--complete]");
        return kExitUsage;
    }
    // Counts bytes, not characters: 65535 pass and 65536 are refused, before the table is read.
    if (define.size() > 0xFFFF) {
        PrintError("loca: --define text is longer than 65535 bytes");
        return kExitUsage;
    }
    std::string why;
    const auto bytes = Platform::File::ReadAll(*input, &why);
    if (!bytes) {
        PrintError(*input + ": " + why);
        return kExitBadData;
    }
    std::vector<CsvError> errors;
    const auto table = LocaFromCsv(*bytes, options, errors);
    if (!table) {
        for (const CsvError& e : errors)
            PrintError(*input + ": " + e.ToString());
        return kExitBadData;
    }
    const auto ord = VantorLib::Order::Serializer::WriteFile(*table, define);
    if (!Platform::File::WriteAtomic(*output, ord, &why)) {
        PrintError(*output + ": " + why);
        return kExitBadData;
    }
    return kExitOk;
}

#ifdef ORDTOOL_NO_FRONTEND
// Takes the place of the definition in loca_check.cpp so that RunLoca still links; building both
// would define the function twice.
int RunLocaCheck(const Args&) {
    PrintError("loca check: this ordtool was built without the front end, which measures texts");
    return kExitUsage;
}
#endif

}  // namespace OrdTool
