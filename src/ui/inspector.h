// The inspector an author opens over a running level (F1 in a window): every active
// object's rectangle and name, which of them catch taps and which accept drops, and a
// panel with the level's scene variables, the held items and the last log lines. This is
// what it shows; the front end draws it.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/math.h"

namespace Engine {
class World;
}

namespace Puzzle {
namespace UI {

struct InspectorBox {
    std::array<Engine::Vec2, 4> corners;  // world space (y up): lower-left, then clockwise
    std::string name;
    bool catchesTaps = false;   // an enabled graphic that takes hits
    bool acceptsDrops = false;  // a dropper or a cell
};

struct InspectorView {
    std::vector<InspectorBox> boxes;  // in drawing order
    std::vector<std::string> lines;   // the panel, top to bottom
};

// The last log lines, kept while the inspector may be opened.
class LogTail {
public:
    static constexpr std::size_t kept = 8;
    void Add(std::string line);
    const std::deque<std::string>& Lines() const { return lines; }

private:
    std::deque<std::string> lines;
};

// What the inspector shows of the world now. Objects with an empty rectangle are left out.
InspectorView BuildInspector(Engine::World& world, const LogTail& log);

}  // namespace UI
}  // namespace Puzzle
