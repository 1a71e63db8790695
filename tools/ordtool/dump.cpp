// ordtool dump FILE [--as TYPE]: a record file as JSON on stdout.
#include <cstdio>
#include <optional>
#include <string>

#include "authoring/json_form.h"
#include "engine/echo.h"
#include "ordtool/commands.h"
#include "platform/file.h"

namespace OrdTool {

int RunDump(const Args& args) {
    std::optional<std::string> path;
    std::optional<RecordType> as;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--as") {
            if (i + 1 < args.size()) as = TypeFromShortName(args[i + 1]);
            if (i + 1 == args.size() || !as) {
                PrintError("dump: --as takes one of scene, loca, player, settings");
                return kExitUsage;
            }
            ++i;
        } else if (!path && !args[i].starts_with("-")) {
            path = args[i];
        } else {
            PrintError("dump: unexpected argument \"" + Engine::Echo(args[i]) + "\"");
            return kExitUsage;
        }
    }
    if (!path) {
        PrintError("dump: no file given");
        return kExitUsage;
    }
    std::string why;
    const auto bytes = Platform::File::ReadAll(*path, &why);
    if (!bytes) {
        PrintError(*path + ": " + why);
        return kExitBadData;
    }
    const ReadResult read = FromBytes(*bytes, as);
    if (!read.document) {
        PrintError(*path + ": " + read.error);
        return read.needsType ? kExitUsage : kExitBadData;
    }
    const std::string text = FormatJson(ToJson(*read.document));
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!read.complete) {
        PrintError(*path +
                   ": the record is incomplete (cut short or damaged); printed as far "
                   "as it was read");
        return kExitBadData;
    }
    if (ToBytes(*read.document) != *bytes) {
        // Readable, but not as the writer lays it out (a field holding its default, bytes
        // after the end, another header): building the dump gives other bytes.
        PrintError("note: " + *path +
                   " is not in the layout ordtool build writes; building "
                   "this dump gives different bytes");
    }
    return kExitOk;
}

}  // namespace OrdTool
