/*
 * Orders a row of draggable cells and runs a tray that holds pieces for a board. A Queue keeps its
 * cells in row order: a drop sorts them by where they now lie, lays the row out again from
 * startObject and compares each value with its index. In Slots a slot is filled while its object
 * is active: AddSlot copies a board cell into the first free slot, OnDrop passes a released piece
 * to the board, and RemoveSlot switches its slot off. The tray's script calls collect the slots
 * first, as they may come before Start.
 */
#include "puzzles/queue.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/game.h"
#include "core/lint_facts.h"
#include "core/scene.h"
#include "core/script_args.h"
#include "elements/dragable.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "puzzles/pipe.h"
#include "puzzles/puzzle_types.h"

namespace Puzzle {
namespace Puzzles {

namespace {

constexpr std::string_view kChannel = "script";

// Null first; then by reference, equal references tied.
template <class Sort>
int CompareBy(const Engine::Component* a, const Engine::Component* b, bool greaterFirst) {
    // A negative result puts a first. For references 10 and 20 that is -1 with greaterFirst off
    // and 1 with it on.
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    const float ra = Sort::Reference(*a);
    const float rb = Sort::Reference(*b);
    if (ra == rb) return 0;
    return (greaterFirst ? ra < rb : ra > rb) ? 1 : -1;
}

}  // namespace

// Adds half the scaled width to the position, which is the right edge of a cell with a centred
// pivot. Cells of unequal width are therefore ordered by their right edges, not their centres: one
// 40 wide at 100 ties with one 20 wide at 110.
float Queue::LeftSort::Reference(const Engine::Component& cell) {
    return cell.Rect().WorldPosition().x +
           0.5f * (cell.Rect().Size().x * cell.Rect().WorldScale().x);
}

int Queue::LeftSort::Compare(const Engine::Component* a, const Engine::Component* b) {
    return CompareBy<LeftSort>(a, b, false);
}

float Queue::TopSort::Reference(const Engine::Component& cell) {
    return cell.Rect().WorldPosition().y +
           0.5f * (cell.Rect().Size().y * cell.Rect().WorldScale().y);
}

int Queue::TopSort::Compare(const Engine::Component* a, const Engine::Component* b) {
    return CompareBy<TopSort>(a, b, true);
}

// Places the cells in their present order, so callers sort first. Returns false, moving nothing,
// when there is no startObject.
bool Queue::Layout() {
    Engine::SceneObject* origin = startObject.Get();
    if (!origin) {
        // Every drop without a startObject comes through here, so the flag keeps the warning to
        // one per queue.
        if (!reportedNoStart) {
            reportedNoStart = true;
            Engine::Log::Warning(kChannel, "Queue \"" + puzzlerName +
                                               "\": no startObject to lay the row out from; "
                                               "released cells go back.");
        }
        return false;
    }
    const Engine::Vec3 from = origin->Rect().WorldPosition();
    if (direction == Direction::Horizontal) {
        float a = from.x;
        for (Elements::Cell* cell : cells) {
            Engine::RectTransform& rect = cell->Rect();
            const float w = rect.Size().x * rect.WorldScale().x;
            const Engine::Vec3 p = rect.WorldPosition();
            // Half the cell's own size turns its leading edge into a centre. From 100 with spacing
            // 10, cells 50 and 30 wide land at 125 and 175.
            rect.SetWorldPosition({a + 0.5f * w, p.y, p.z});
            a += w + spacing;
        }
    } else {
        float a = from.y;
        for (Elements::Cell* cell : cells) {
            Engine::RectTransform& rect = cell->Rect();
            const float h = rect.Size().y * rect.WorldScale().y;
            const Engine::Vec3 p = rect.WorldPosition();
            rect.SetWorldPosition({p.x, a + 0.5f * h, p.z});
            a += h + spacing;
        }
    }
    return true;
}

bool Queue::OnDrop(Elements::Cell& /*cell*/) {
    // Leaves before sorting, so the order stays as it was; Layout warns and its false tells the
    // caller the drop was not taken.
    if (!startObject.Get()) return Layout();
    if (direction == Direction::Horizontal) {
        std::stable_sort(cells.begin(), cells.end(), LeftSort());
    } else {
        // The row grows upward from the start, so the lowest cell comes first.
        std::stable_sort(cells.begin(), cells.end(),
                         [](const Engine::Component* a, const Engine::Component* b) {
                             // Compare puts the higher top edge first, so the test is reversed:
                             // tops at 10 and 50 give 1, and the cell at 10 leads.
                             return TopSort::Compare(a, b) > 0;
                         });
    }
    // The row is in its new order and place before dropAction runs.
    Layout();
    Core::RunGroup(dropAction);
    // Solved means values 0, 1, 2 and so on from the start of the row. Nothing remembers an
    // earlier success, so completeAction runs again after each drop that leaves the row in order.
    bool solved = true;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i]->Value() != static_cast<int>(i)) {
            solved = false;
            break;
        }
    }
    if (solved) Core::RunGroup(completeAction);
    return true;
}

// "Arrange" puts the row in its solved order by value, but runs neither dropAction nor
// completeAction.
void Queue::CallPuzzler(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "Arrange") return;
    std::stable_sort(
        cells.begin(), cells.end(),
        [](const Elements::Cell* a, const Elements::Cell* b) { return a->Value() < b->Value(); });
    Layout();
}

void Queue::SetEnable(bool enabled) {
    Puzzler::SetEnable(enabled);
    for (Elements::Cell* cell : cells) {
        if (auto* dragable = cell->Owner().GetComponent<Elements::Dragable>())
            dragable->SetEnable(enabled);
    }
}

// --- Slots ----------------------------------------------------------------------------------

void Slots::Start() {
    Collect();
}

void Slots::Collect() {
    // Collecting twice would switch off slots that already hold pieces, so the flag is set before
    // any work.
    if (collected) return;
    collected = true;
    Puzzler::Start();
    for (Elements::Cell* cell : cells) {
        // The slot's laid-out position is recorded here, before AddSlot moves the piece onto the
        // board cell it came from.
        if (auto* dragable = cell->Owner().GetComponent<Elements::Dragable>())
            dragable->SetStartPosition(cell->Rect().WorldPosition());
        cell->Owner().SetActive(false);
    }
}

Elements::Cell* Slots::FreeSlot() const {
    for (Elements::Cell* cell : cells) {
        if (!cell->Owner().ActiveInHierarchy()) return cell;
    }
    return nullptr;
}

void Slots::CallPuzzler(const std::vector<std::string>& args) {
    Collect();
    if (args.empty()) return;
    if (args[0] == "RequestSlot") {
        RequestSlot();
    } else if (args[0] == "AddSlot") {
        const std::optional<int> position =
            args.size() > 1 ? Core::ParseInt(args[1]) : std::nullopt;
        if (!position) {
            Engine::Log::Warning(kChannel, "Slots \"" + puzzlerName +
                                               "\": AddSlot needs a cell index of the pipe "
                                               "puzzle, " +
                                               (args.size() > 1 ? "got \"" + args[1] + "\""
                                                                : std::string("got none")) +
                                               "; nothing changes.");
            return;
        }
        AddSlot(*position);
    }
}

void Slots::RequestSlot() {
    Collect();
    Elements::Cell* slot = FreeSlot();
    const auto at = std::find(cells.begin(), cells.end(), slot);
    // A full tray reports -1; with the first two of three slots filled the answer is 2. The slot
    // is only named, not reserved.
    const int index = slot ? static_cast<int>(at - cells.begin()) : -1;
    if (Core::Scene* scene = Game::ActiveScene())
        scene->SetData(puzzlerName, std::to_string(index));
}

void Slots::AddSlot(int position) {
    Collect();
    const std::string who = "Slots \"" + puzzlerName + "\": AddSlot " + std::to_string(position);
    Core::Puzzler* board = puzzler.Get();
    if (!board) {
        Engine::Log::Warning(kChannel, who + ": the tray has no puzzler; nothing changes.");
        return;
    }
    board->StartNow();  // an "init" may ask before the board has its cells
    const Elements::Cell* source = board->GetCell(position);
    if (!source) {
        Engine::Log::Warning(
            kChannel, who + " names no cell of \"" + board->puzzlerName + "\"; nothing changes.");
        return;
    }
    Elements::Cell* free = FreeSlot();
    if (!free) return;  // a full tray takes nothing, silently
    // Checked before the slot is switched on, so a refusal leaves the tray unchanged.
    auto* slot = dynamic_cast<Elements::PipeCell*>(free);
    if (!slot) {
        Engine::Log::Warning(kChannel, who + ": slot \"" + free->Owner().Name() +
                                           "\" is not a PipeCell; nothing changes.");
        return;
    }
    // Being active is what marks the slot as taken; from here FreeSlot passes over it.
    slot->Owner().SetActive(true);
    slot->Clone(*source);
    if (Core::Scene* scene = Game::ActiveScene()) {
        // The variables go under the board's name, not the tray's, and must be set before
        // setSlotAction reads them. An LPipe turned East gives "East" and "3", open right and
        // down.
        const std::string& n = board->puzzlerName;
        const int turn = static_cast<int>(slot->direction);
        scene->SetData(n, std::to_string(position));
        scene->SetData(n + "Dir", PipePuzzle::DirectionName(turn));
        scene->SetData(n + "Value",
                       std::to_string(PipePuzzle::Mask(static_cast<int>(slot->type), turn)));
    }
    Core::RunGroup(setSlotAction);
    // Without a Dragable the slot is not moved to the board, since nothing here would bring it
    // back.
    if (auto* dragable = slot->Owner().GetComponent<Elements::Dragable>()) {
        // The piece travels from the board into its slot.
        slot->Rect().SetWorldPosition(source->Rect().WorldPosition());
        dragable->StartMove();
    }
}

void Slots::RemoveSlot(Elements::Cell& cell) {
    // Cells that are not in this tray are ignored, so a piece from elsewhere is never switched off
    // here.
    if (std::find(cells.begin(), cells.end(), &cell) == cells.end()) return;
    cell.Owner().SetActive(false);
}

// Returns the board's verdict, or false without a board. The slot is not freed here; that is left
// to RemoveSlot.
bool Slots::OnDrop(Elements::Cell& cell) {
    Core::Puzzler* board = puzzler.Get();
    return board ? board->OnDrop(cell) : false;
}

void RegisterQueueTypes() {
    // The type names must match the strings given to DeclareSolverKind in puzzle_types.cpp, so
    // rename them together.
    auto& registry = Engine::TypeRegistry::Instance();
    registry.Register<Queue>("Puzzle.Puzzles.Queue")
        .Base<Core::Puzzler>()
        .EnumField("direction", &Queue::direction,
                   {{"Horizontal", Queue::Direction::Horizontal},
                    {"Vertical", Queue::Direction::Vertical}})
        .Field("spacing", &Queue::spacing)
        .Field("startObject", &Queue::startObject)
        .Field("completeAction", &Queue::completeAction)
        .Field("dropAction", &Queue::dropAction);
    Core::DeclareLintFields("Puzzle.Puzzles.Queue", {});  // sets no variables
    registry.Register<Slots>("Puzzle.Puzzles.Slots")
        .Base<Core::Puzzler>()
        .Field("puzzler", &Slots::puzzler)
        .Field("setSlotAction", &Slots::setSlotAction)
        .Method("RequestSlot", &Slots::RequestSlot)
        .Method("AddSlot", &Slots::AddSlot);
    // RequestSlot writes the tray's own variable; AddSlot writes the pipe puzzle's.
    Core::DeclareLintFields("Puzzle.Puzzles.Slots", {{"puzzlerName"}, {}});
}

}  // namespace Puzzles
}  // namespace Puzzle
