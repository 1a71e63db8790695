// ordtool: dump record files as JSON, build them from JSON, lint level scripts, list the
// component types, explore a level for its solution and its dead ends.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/echo.h"
#include "game/register_types.h"
#include "ordtool/commands.h"
#include "ordtool/lint.h"

namespace {

// run gets the words after the command's name, and what it returns becomes the exit code of the
// process.
struct Subcommand {
    const char* name;
    int (*run)(const OrdTool::Args&);
    const char* usage;
};

const Subcommand kSubcommands[] = {
    {"dump", OrdTool::RunDump, "ordtool dump FILE [--as scene|loca|player|settings]"},
    {"build", OrdTool::RunBuild,
     "ordtool build FILE.json -o OUT [--define TEXT] [--allow-unknown]"},
    {"lint", OrdTool::RunLint, "ordtool lint SCRIPT [--template TEMPLATE]"},
    {"types", OrdTool::RunTypes, "ordtool types [--json | --markdown]"},
    {"loca", OrdTool::RunLoca,
     "ordtool loca TABLE.csv -o OUT [--define TEXT] [--complete]\n"
     "  ordtool loca check CONTENT_DIR"},
    {"solve", OrdTool::RunSolve,
     "ordtool solve CONTENT_DIR LEVEL [--json REPORT.json] [--write-replay FILE] "
     "[--budget SECONDS]"},
};

// The caller picks the stream: stdout when help was asked for, stderr when the command line was
// wrong.
void PrintUsage(std::FILE* to) {
    std::fputs("usage:\n", to);
    for (const Subcommand& s : kSubcommands)
        std::fprintf(to, "  %s\n", s.usage);
}

}  // namespace

namespace OrdTool {
void PrintError(const std::string& message) {
    const std::string line = "ordtool: " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);  // a NUL in a path does not end it
}
}  // namespace OrdTool

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return OrdTool::kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        PrintUsage(stdout);
        return OrdTool::kExitOk;
    }
    // Every subcommand reads kinds or the vocabulary through the game's one list.
    Puzzle::RegisterGameTypes();
    for (const Subcommand& s : kSubcommands) {
        if (name == s.name) return s.run(OrdTool::Args(argv + 2, argv + argc));
    }
    OrdTool::PrintError("unknown command \"" + Engine::Echo(name) + "\"");
    PrintUsage(stderr);
    return OrdTool::kExitUsage;
}
