// `ordtool lint SCRIPT [--template TEMPLATE]`: checks a level script (ord file or its JSON
// form) against the action and condition vocabulary and, with --template, against its
// level template. One line a finding on stdout; exit 1 when any is an error.
#pragma once

#include <string>
#include <vector>

namespace OrdTool {

// args are the words after "lint".
int RunLint(const std::vector<std::string>& args);

}  // namespace OrdTool
