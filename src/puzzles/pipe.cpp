/*
 * Keeps one openings mask per cell in matrix and works out from these masks which cells connect to
 * the start. Collect gathers and checks the cells once, and UpdateAllPipes then fills matrix from
 * them; until that has happened matrix is empty and the other operations do nothing or refuse.
 * Adding, removing or turning a pipe updates the mask and the cell's value, publishes the change
 * to the scene, runs the authored group and then calls CheckConnection. That search reports each
 * cell's state and, once the end is reached, disables the puzzle and runs completeAction. A
 * dropped piece arrives through PipeCell::Drop and OnDrop, which passes it to AddPipe.
 */
#include "puzzles/pipe.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "core/game.h"
#include "core/scene.h"
#include "core/script_args.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/scene_object.h"
#include "puzzles/puzzle_types.h"
#include "puzzles/queue.h"

namespace Puzzle {
namespace Puzzles {

namespace {

constexpr std::string_view kChannel = "script";

using Elements::PipeCell;

}  // namespace

// In C++ the remainder keeps the sign of the dividend, so the count is added and the remainder
// taken again. -1 gives -1, then 3, which is West; 5 gives 1, which is East.
int PipePuzzle::WrapDirection(int direction) {
    return ((direction % kDirectionCount) + kDirectionCount) % kDirectionCount;
}

// For example, an LPipe turned by 5 wraps to 1 and yields 3, bits 0 and 1: open right and down.
int PipePuzzle::Mask(int type, int direction) {
    if (type < 0 || type >= kTypeCount) return 0;
    return pipeValues[static_cast<std::size_t>(type)]
                     [static_cast<std::size_t>(WrapDirection(direction))];
}

const char* PipePuzzle::DirectionName(int direction) {
    static constexpr const char* names[kDirectionCount] = {"North", "East", "South", "West"};
    return names[WrapDirection(direction)];
}

bool PipePuzzle::GridFits() const {
    if (width <= 0 || height <= 0) return false;
    // The product is taken in long long because two large authored sizes could overflow int.
    if (static_cast<long long>(width) * height != static_cast<long long>(cells.size()))
        return false;
    return std::all_of(cells.begin(), cells.end(), [](const Elements::Cell* cell) {
        return dynamic_cast<const PipeCell*>(cell) != nullptr;
    });
}

// Measured against matrix, so the answer is also false while no grid is loaded.
bool PipePuzzle::EndsFit() const {
    const auto inside = [this](int index) {
        return index >= 0 && static_cast<std::size_t>(index) < matrix.size();
    };
    return inside(start) && inside(end);
}

// The unchecked cast relies on matrix being filled only after GridFits has confirmed that every
// cell is a PipeCell. Any new code that fills matrix must keep that order.
PipeCell* PipePuzzle::GridCell(int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= matrix.size()) return nullptr;
    return static_cast<PipeCell*>(cells[static_cast<std::size_t>(position)]);
}

// The pointer leads into matrix, so it shows later changes to the cell but must not be kept across
// UpdateAllPipes, which reassigns the vector.
const int* PipePuzzle::MaskAt(int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= matrix.size()) return nullptr;
    return &matrix[static_cast<std::size_t>(position)];
}

// The three variables are shared by all cells and overwritten by the next report, so the group
// that reads them has to run straight after.
void PipePuzzle::Report(int position, int direction, int mask) {
    Core::Scene* scene = Game::ActiveScene();
    if (!scene) return;
    scene->SetData(puzzlerName, std::to_string(position));
    scene->SetData(puzzlerName + "Dir", std::to_string(direction));
    scene->SetData(puzzlerName + "Value", std::to_string(mask));
}

void PipePuzzle::Start() {
    Collect();
}

void PipePuzzle::Collect() {
    if (collected) return;
    // Set before the checks, so a broken layout is reported once and not examined again on later
    // calls.
    collected = true;
    Puzzler::Start();
    const std::string who = "PipePuzzle \"" + puzzlerName + "\": ";
    const std::string grid = std::to_string(width) + " x " + std::to_string(height) + " grid";
    // Checked ahead of GridFits, which would also fail on a wrong cell but could not say which one
    // it was.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!dynamic_cast<const PipeCell*>(cells[i])) {
            Engine::Log::Warning(kChannel, who + "cell " + std::to_string(i) + " (\"" +
                                               cells[i]->Owner().Name() +
                                               "\") is not a PipeCell; the puzzle stays unloaded.");
            return;
        }
    }
    if (!GridFits()) {
        Engine::Log::Warning(kChannel, who + std::to_string(cells.size()) +
                                           " cells do not fill its " + grid +
                                           "; the puzzle stays unloaded.");
        return;
    }
    const long long count = static_cast<long long>(width) * height;
    // A bad start or end only warns. The grid still loads and its pipes can be changed, but
    // CheckConnection then skips the search.
    for (const auto& [label, index] : {std::pair{"start", start}, std::pair{"end", end}}) {
        if (index < 0 || index >= count) {
            Engine::Log::Warning(kChannel, who + label + " " + std::to_string(index) +
                                               " is outside its " + grid +
                                               "; nothing joins and it never completes.");
        }
    }
}

void PipePuzzle::CallPuzzler(const std::vector<std::string>& args) {
    Collect();
    if (args.empty()) return;
    if (args[0] == "Update") {
        UpdateAllPipes();
    } else if (args[0] == "RemovePipe") {
        const std::optional<int> position =
            args.size() > 1 ? Core::ParseInt(args[1]) : std::nullopt;
        if (!position) {
            Engine::Log::Warning(
                kChannel, "PipePuzzle \"" + puzzlerName + "\": RemovePipe needs a cell index, " +
                              (args.size() > 1 ? "got \"" + args[1] + "\"" : "got none") +
                              "; nothing changes.");
            return;
        }
        // RemovePipe would ignore such a position silently, so the script's mistake is reported
        // here, with separate wording for a grid that is not loaded yet.
        if (matrix.empty() || !GridCell(*position)) {
            Engine::Log::Warning(
                kChannel,
                "PipePuzzle \"" + puzzlerName + "\": RemovePipe " + std::to_string(*position) +
                    (matrix.empty() ? " before the first Update" : " names no cell of the grid") +
                    "; nothing changes.");
            return;
        }
        RemovePipe(*position);
    }
}

void PipePuzzle::UpdateAllPipes() {
    Collect();
    if (!GridFits()) return;  // reported at start
    matrix.assign(cells.size(), 0);
    for (std::size_t p = 0; p < cells.size(); ++p) {
        const auto* cell = static_cast<const PipeCell*>(cells[p]);
        // The check is held back until all cells are in, since a search now would see zeros for
        // the cells still to come. A 3 x 3 grid thus runs setPipeAction 9 times, then
        // statusPipeAction 9 times. A cell authored as NPipe loads as 0, not Empty, so it takes no
        // dropped piece until RemovePipe clears it.
        AddPipe(static_cast<int>(p), static_cast<int>(cell->type),
                static_cast<int>(cell->direction), false);
    }
    CheckConnection();
}

// Direction is wrapped and an unknown type becomes NPipe, so the cell never stores a value outside
// its enums. Type 0 with direction 5 is stored as an SPipe facing East with mask 1; type 9 gives
// an NPipe with mask 0.
void PipePuzzle::AddPipe(int position, int type, int direction, bool check) {
    PipeCell* cell = GridCell(position);
    if (!cell) return;
    const int turned = WrapDirection(direction);
    const bool known = type >= 0 && type < kTypeCount;
    cell->direction = static_cast<PipeDirection>(turned);
    cell->type = known ? static_cast<PipeType>(type) : PipeType::NPipe;
    const int mask = Mask(type, turned);
    matrix[static_cast<std::size_t>(position)] = mask;
    cell->SetValue(mask);
    Report(position, turned, mask);
    Core::RunGroup(setPipeAction);
    if (check) CheckConnection();
}

void PipePuzzle::RemovePipe(int position) {
    PipeCell* cell = GridCell(position);
    if (!cell) return;
    // Empty is 16, which sets only bit 4. The search tests bits 0 to 3, so a cleared cell joins
    // nothing, yet it stays distinct from an NPipe's 0. The cell itself is given the NPipe value.
    matrix[static_cast<std::size_t>(position)] = Empty;
    cell->SetValue(Mask(static_cast<int>(PipeType::NPipe), 0));
    cell->direction = PipeDirection::East;
    Core::Scene* scene = Game::ActiveScene();
    if (scene) {
        scene->SetData(puzzlerName, std::to_string(position));
        scene->SetData(puzzlerName + "Dir", "0");
        scene->SetData(puzzlerName + "Value", std::to_string(Empty));
    }
    Core::RunGroup(setPipeAction);
    CheckConnection();
}

void PipePuzzle::RotatePipe(int position) {
    PipeCell* cell = GridCell(position);
    // A cleared cell holds no piece to turn.
    if (!cell || matrix[static_cast<std::size_t>(position)] == Empty) return;
    // West wraps to North: an LPipe at 3 with mask 12 goes to 4, then 0, and its mask becomes 9.
    const int turned = WrapDirection(static_cast<int>(cell->direction) + 1);
    cell->direction = static_cast<PipeDirection>(turned);
    const int mask = Mask(static_cast<int>(cell->type), turned);
    matrix[static_cast<std::size_t>(position)] = mask;
    cell->SetValue(mask);
    Report(position, turned, mask);
    Core::RunGroup(rotatePipeAction);
    CheckConnection();
}

// Searches depth first from start with an explicit stack. The start cell counts as joined whatever
// it holds, and another cell joins only when both sides of the shared edge are open. Without valid
// ends the search is skipped, but every cell is still reported, as "false".
void PipePuzzle::CheckConnection() {
    if (matrix.empty()) return;
    const std::size_t count = matrix.size();
    std::vector<char> joined(count, 0);
    const bool ends = EndsFit();
    if (ends) {
        std::vector<char> visited(count, 0);
        std::vector<int> stack{start};
        while (!stack.empty()) {
            const int c = stack.back();
            stack.pop_back();
            // Cells are marked when popped, so one reached from two sides may be stacked twice. By
            // the time the second copy comes up, everything reachable through the first has been
            // visited, and it adds nothing.
            visited[static_cast<std::size_t>(c)] = 1;
            joined[static_cast<std::size_t>(c)] = 1;
            const int m = matrix[static_cast<std::size_t>(c)];
            const int row = c / width;
            const int column = c % width;
            for (int i = 0; i < 4; ++i) {
                const int r = row + movement[i][0];
                const int k = column + movement[i][1];
                // Row and column are tested separately because the flat index would run on into
                // the next row: in a grid 3 wide, stepping right from cell 2 gives column 3 and is
                // refused, not taken as cell 3.
                if (r < 0 || k < 0 || r >= height || k >= width) continue;
                const int next = r * width + k;
                if (visited[static_cast<std::size_t>(next)]) continue;
                // Mask 5 with mask 4 on its right joins: bit 0 of 5 is set, and scan[0] is 2,
                // whose bit is set in 4. Mask 10 on the right would not, as its bit 2 is clear.
                if ((m >> i & 1) && (matrix[static_cast<std::size_t>(next)] >> scan[i] & 1))
                    stack.push_back(next);
            }
        }
    }
    for (std::size_t p = 0; p < count; ++p) {
        // The scene is fetched again for each cell because a group runs in between. The joined
        // flags were settled before the first group, so a group that alters a pipe does not change
        // the results still being reported.
        if (Core::Scene* scene = Game::ActiveScene()) {
            scene->SetData(puzzlerName, std::to_string(p));
            scene->SetData(puzzlerName + "Value", joined[p] ? "true" : "false");
        }
        Core::RunGroup(statusPipeAction);
    }
    // Testing ends first keeps an out-of-range end from indexing joined. The puzzle is disabled
    // before completeAction, so that group starts with it already off.
    if (ends && joined[static_cast<std::size_t>(end)]) {
        SetEnable(false);
        Core::RunGroup(completeAction);
    }
}

// Returning false refuses the piece, and PipeCell::Drop passes that on. An accepted piece is not
// moved into the grid: its type and direction are copied to the cell under it.
bool PipePuzzle::OnDrop(Elements::Cell& cell) {
    Collect();
    if (matrix.empty()) return false;  // no layout before the first "Update"
    const auto* piece = dynamic_cast<const PipeCell*>(&cell);
    if (!piece) return false;
    Elements::Cell* target = GetCellByPosition(piece->Rect().WorldPosition());
    if (!target) return false;
    const auto at = std::find(cells.begin(), cells.end(), target);
    if (at == cells.end()) return false;
    const int position = static_cast<int>(at - cells.begin());
    // Only cleared cells take a piece.
    if (matrix[static_cast<std::size_t>(position)] != Empty) return false;
    // The connection check happens inside this call, so when the piece finishes the chain,
    // completeAction runs before dropPipeAction.
    AddPipe(position, static_cast<int>(piece->type), static_cast<int>(piece->direction), true);
    Core::RunGroup(dropPipeAction);
    return true;
}

// Binds field, method and enum names to their members. The strings are separate from the C++
// names, so renaming a member does not rename what is registered.
void RegisterPipeTypes() {
    using Elements::PipeCell;
    using Type = PipePuzzle::PipeType;
    using Direction = PipePuzzle::PipeDirection;
    auto& registry = Engine::TypeRegistry::Instance();
    registry.Register<PipePuzzle>("Puzzle.Puzzles.PipePuzzle")
        .Base<Core::Puzzler>()
        .Field("width", &PipePuzzle::width)
        .Field("height", &PipePuzzle::height)
        .Field("start", &PipePuzzle::start)
        .Field("end", &PipePuzzle::end)
        .Field("rotatePipeAction", &PipePuzzle::rotatePipeAction)
        .Field("setPipeAction", &PipePuzzle::setPipeAction)
        .Field("dropPipeAction", &PipePuzzle::dropPipeAction)
        .Field("statusPipeAction", &PipePuzzle::statusPipeAction)
        .Field("completeAction", &PipePuzzle::completeAction)
        .Method("UpdateAllPipes", &PipePuzzle::UpdateAllPipes)
        .Method("RemovePipe", &PipePuzzle::RemovePipe)
        .Method("RotatePipe", &PipePuzzle::RotatePipe)
        .Method("CheckConnection", &PipePuzzle::CheckConnection);
    // No lint declaration: N, N"Dir" and N"Value" all begin with the puzzle's name, which
    // is what the lint allows a kind that declares nothing.
    registry.Register<PipeCell>("Puzzle.Elements.PipeCell")
        .Base<Elements::Cell>()
        .EnumField("type", &PipeCell::type,
                   {{"SPipe", Type::SPipe},
                    {"LPipe", Type::LPipe},
                    {"IPipe", Type::IPipe},
                    {"TPipe", Type::TPipe},
                    {"XPipe", Type::XPipe},
                    {"NPipe", Type::NPipe}})
        .EnumField("direction", &PipeCell::direction,
                   {{"North", Direction::North},
                    {"East", Direction::East},
                    {"South", Direction::South},
                    {"West", Direction::West},
                    {"Count", Direction::Count}});
}

}  // namespace Puzzles

namespace Elements {

void PipeCell::Clone(const Cell& cell) {
    Cell::Clone(cell);
    // When the source is a plain cell, type and direction keep the values they had.
    if (const auto* pipe = dynamic_cast<const PipeCell*>(&cell)) {
        type = pipe->type;
        direction = pipe->direction;
    }
}

// The slot is given up only after OnDrop accepts, so a refused piece stays in its tray. A piece
// without a puzzler is refused, and one whose puzzler is not a Slots has no slot to remove.
bool PipeCell::Drop() {
    Core::Puzzler* owner = puzzler.Get();
    if (!owner || !owner->OnDrop(*this)) return false;
    if (auto* tray = dynamic_cast<Puzzles::Slots*>(owner)) tray->RemoveSlot(*this);
    return true;
}

}  // namespace Elements
}  // namespace Puzzle
