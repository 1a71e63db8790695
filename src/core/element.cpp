/*
 * Supplies the default behaviour that elements and puzzlers build on, and lets them run script
 * groups. A puzzler gathers its cells in Start, orders them and makes itself their owner; lookups
 * by index or position read that list, so before Start they find nothing. The click, call and drop
 * hooks do nothing here and are left to derived kinds.
 */
#include "core/element.h"

#include <algorithm>

#include "core/game.h"
#include "core/scene.h"
#include "engine/component_sort.h"
#include "engine/scene_object.h"

namespace Puzzle {
namespace Core {

void RunGroup(const std::string& name) {
    if (name.empty()) return;
    if (Scene* scene = Game::ActiveScene()) scene->Run(name);
}

// Corners (10, 20) and (40, 60) give a rectangle at (10, 20), 30 wide and 40 high.
Engine::Rect DropRect(const Engine::RectTransform& rect) {
    const auto corners = rect.WorldCorners();
    return {corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
}

void Element::SetEnable(bool enabled) {
    SetEnabled(enabled);
}

void Element::CallElement(const std::vector<std::string>& /*args*/) {}

void Puzzler::Start() {
    cells = Owner().GetComponentsInChildren<Elements::Cell>(false);
    // Stable, so cells whose objects share a sibling index keep their depth-first order.
    std::stable_sort(cells.begin(), cells.end(), Util::ComponentSort());
    for (Elements::Cell* cell : cells)
        cell->SetParent(this);
    // Dropped so that a position lookup made before the cells were collected cannot leave its
    // empty list in force.
    rects.clear();
    rectsBuilt = false;
}

// Before Start there are no cells to reach, so only the puzzler itself changes.
void Puzzler::SetEnable(bool enabled) {
    for (Elements::Cell* cell : cells)
        cell->SetEnable(enabled);
    SetEnabled(enabled);
}

void Puzzler::OnClickCell(Elements::Cell& /*cell*/) {}

void Puzzler::CallPuzzler(const std::vector<std::string>& /*args*/) {}

bool Puzzler::OnDrop(Elements::Cell& /*cell*/) {
    return false;
}

Elements::Cell* Puzzler::GetCell(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= cells.size()) return nullptr;
    return cells[static_cast<std::size_t>(index)];
}

Elements::Cell* Puzzler::GetCellByPosition(Engine::Vec3 p) {
    // Taken once: cells that move later keep answering with their first rectangle.
    if (!rectsBuilt) {
        rects.clear();
        rects.reserve(cells.size());
        for (Elements::Cell* cell : cells)
            rects.push_back(DropRect(cell->Rect()));
        rectsBuilt = true;
    }
    for (std::size_t j = 0; j < rects.size() && j < cells.size(); ++j) {
        if (rects[j].Contains(p.XY())) return cells[j];
    }
    return nullptr;
}

}  // namespace Core
}  // namespace Puzzle
