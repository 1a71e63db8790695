// The level solver behind "ordtool solve": a breadth-first explorer of one level, run on the
// game's own runtime headless. From a fresh save it tries every input a player has (the
// moves each component kind declares, core/solver_moves.h), lets the world settle after
// each, and tells states apart by what can change what happens next. It reports the
// shortest solution it found as a replay, the reachable states from which the level can no
// longer be completed, the script groups no state ever ran and the items never used.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Authoring {

struct SolveOptions {
    std::filesystem::path content;  // the content folder (sources are compiled as needed)
    std::string level;              // "Level_7"
    double budgetSeconds = 60;      // wall-clock bound of the search
    std::size_t stateCap = 50000;   // bound on distinct states
    int jobs = 0;                   // worker processes; 0: one per CPU this process may use
    // How a state is reached again to try its moves: false re-plays its inputs from the
    // fresh level for every move; true re-plays them once and snapshots the world (a fork)
    // for each move. Both give the same answer; the snapshot is the faster (docs/solver.md).
    bool snapshot = true;
    bool progress = false;  // a line on stderr per depth
};

struct DeadEnd {
    std::string replay;  // the inputs that reach it from the fresh level, as a replay
    std::string reason;  // the move that lost the level and what it changed
    bool intended = false;
};

struct SolveReport {
    std::string level;
    bool solved = false;
    int inputs = 0;          // inputs of the shortest solution
    std::size_t states = 0;  // distinct states reached
    double seconds = 0;
    bool exhaustive = false;        // every reachable state was expanded within the bounds
    std::string limit;              // why not: "budget", "state cap"
    std::string solution;           // the shortest solution as a replay (empty when unsolved)
    std::vector<DeadEnd> deadEnds;  // one per cause, intended ones included
    std::vector<std::string> neverRunGroups;  // in script order
    std::vector<std::string> unusedItems;
    std::size_t moves = 0;   // moves tried
    long long frames = 0;    // frames the workers stepped
    double loadSeconds = 0;  // the level's first load
};

// Runs the search. None, with error set, when the level does not load.
std::optional<SolveReport> Solve(const SolveOptions& options, std::string* error);

// Whether the report shows a problem: unsolved, or a dead end that is not marked intended.
bool HasProblem(const SolveReport& report);

std::string ReportText(const SolveReport& report);
// {"level", "solved", "inputs", "states", "seconds", "exhaustive", "dead_ends": [{"replay",
// "reason"}], "never_run_groups", "unused_items"} and a few figures more.
std::string ReportJson(const SolveReport& report);

// The scene variable whose value marks a state's dead end as one the level wants.
inline constexpr const char* kIntendedDeadEndVariable = "intendedDeadEnd";

}  // namespace Authoring
