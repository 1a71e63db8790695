// "ordtool solve CONTENT_DIR LEVEL": explores the level with the game's runtime and reports
// whether it can be solved, its dead ends, the groups never run and the items never used.
// Exit status: 0 solved with no dead end, 1 a problem found, 2 usage or content that does
// not load.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "authoring/solver.h"
#include "ordtool/commands.h"

namespace OrdTool {

namespace {

// Turns the words into SolveOptions, runs Authoring::Solve once and prints its report, then writes
// the JSON and the replay if they were asked for. Argument errors leave through Usage, whose
// return value is the exit status. Printing comes before either write, so a failed write still
// leaves the report on stdout, though the status is then kExitBadData whatever the report says.
int Usage(const std::string& why) {
    if (!why.empty()) PrintError(why);
    std::cerr << "usage: ordtool solve CONTENT_DIR LEVEL [--json REPORT.json] "
                 "[--write-replay FILE] [--budget SECONDS] [--states N] [--jobs N] "
                 "[--no-snapshot] [--progress]\n";
    return kExitUsage;
}

// Closing before the test flushes the buffer, so a write that fails only at the flush also returns
// false. Binary mode keeps the newlines as given.
bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

// The whole text must be a number that fits T, the type of the option's own field: "12x" parses 12
// but stops at the x and fails, as does an empty text.
template <class T>
bool Number(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

int RunSolve(const Args& args) {
    Authoring::SolveOptions options;
    std::string json, replay;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Captures i by reference, so taking a value also moves the loop past it. With no word
        // left it returns false and changes nothing.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--json") {
            if (!value(json)) return Usage("--json needs a file");
        } else if (a == "--write-replay") {
            if (!value(replay)) return Usage("--write-replay needs a file");
        } else if (a == "--budget") {
            // The negated comparison also refuses a NaN, for which both "<= 0" and "> 86400" would
            // be false. Exactly 86400 passes.
            if (!value(v) || !Number(v, options.budgetSeconds) || !(options.budgetSeconds > 0) ||
                options.budgetSeconds > 86400)
                return Usage("--budget needs seconds (above 0, at most a day)");
        } else if (a == "--states") {
            if (!value(v) || !Number(v, options.stateCap) || options.stateCap < 1)
                return Usage("--states needs a count above 0");
        } else if (a == "--jobs") {
            if (!value(v) || !Number(v, options.jobs) || options.jobs < 1 || options.jobs > 256)
                return Usage("--jobs needs a count from 1 to 256");
        } else if (a == "--no-snapshot") {
            options.snapshot = false;
        } else if (a == "--progress") {
            options.progress = true;
        } else if (!a.empty() && a[0] == '-') {
            // A lone "-" ends up here too, while an empty word counts as positional.
            return Usage("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) return Usage("");
    options.content = positional[0];
    options.level = positional[1];
    // A level is a template name: no path may reach outside Prefab/Level/.
    if (options.level.empty() || options.level.find_first_of("/\\") != std::string::npos ||
        options.level.find("..") != std::string::npos ||
        options.level.find('\0') != std::string::npos) {
        // The ".." test matches anywhere in the name, so "a..b" is refused even without a
        // separator.
        return Usage("LEVEL is a level's name, such as Level_7");
    }

    std::string error;
    const std::optional<Authoring::SolveReport> report = Authoring::Solve(options, &error);
    if (!report) {
        PrintError(error);
        return kExitUsage;
    }
    std::cout << Authoring::ReportText(*report);
    if (!json.empty() && !WriteText(json, Authoring::ReportJson(*report))) {
        PrintError("cannot write " + json + ": " + std::strerror(errno));
        return kExitBadData;
    }
    if (!replay.empty()) {
        // An unsolved level is not a write failure: the message is printed, a file already at that
        // path stays as it was, and HasProblem still decides the exit status.
        if (!report->solved) {
            PrintError("no solution found: " + replay + " is not written");
        } else if (!WriteText(replay, report->solution)) {
            PrintError("cannot write " + replay + ": " + std::strerror(errno));
            return kExitBadData;
        }
    }
    return Authoring::HasProblem(*report) ? kExitBadData : kExitOk;
}

}  // namespace OrdTool
