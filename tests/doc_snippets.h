// The JSON examples of a documentation page, as a level author would copy them: the
// ```json blocks of one "## heading" section, in order. Tests play them so that the docs
// cannot drift from what works.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace DocSnippets {

// docs/<page> of the source tree.
inline std::string Page(const std::string& page) {
    std::ifstream in(std::filesystem::path(PUZZLEBOX_SOURCE_DIR) / "docs" / page, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> JsonBlocks(const std::string& doc, const std::string& heading) {
    std::vector<std::string> blocks;
    std::size_t at = doc.find("\n## " + heading);
    const std::size_t end = at == std::string::npos ? at : doc.find("\n## ", at + 1);
    while (at != std::string::npos) {
        at = doc.find("```json\n", at);
        if (at == std::string::npos || at > end) break;
        const std::size_t from = at + 8;
        const std::size_t to = doc.find("```", from);
        blocks.push_back(doc.substr(from, to - from));
        at = to + 3;
    }
    return blocks;
}

// A snippet of objects placed in a level of their own whose script is the data asset
// "Doc/script".
inline std::string InLevel(const std::string& snippet) {
    return R"({"name": "Level", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Doc/script"}],
      "children": [)" +
           snippet + "]}";
}

}  // namespace DocSnippets
