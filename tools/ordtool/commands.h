// The ordtool subcommands. Each takes the arguments after its name, prints its own errors
// on stderr and returns the process exit code: 0 done, 1 the data is bad or a file could
// not be read or written, 2 a usage error or a JSON document with errors.
#pragma once

#include <string>
#include <vector>

namespace OrdTool {

using Args = std::vector<std::string>;

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadData = 1;
inline constexpr int kExitUsage = 2;

int RunDump(const Args& args);
int RunBuild(const Args& args);
int RunTypes(const Args& args);
int RunLoca(const Args& args);
int RunLocaCheck(const Args& args);  // "loca check CONTENT_DIR"
int RunSolve(const Args& args);

// "ordtool: " + message, on stderr.
void PrintError(const std::string& message);

}  // namespace OrdTool
