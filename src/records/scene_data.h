// The records of a level script: named condition groups and named exec groups of guarded
// command lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/fields.h"
#include "records/inline_strings.h"

namespace Puzzle::Data {

namespace Ord = VantorLib::Order::Fields;

// The arguments of a command or a condition, held inside the record up to four: authored
// scripts give one to three, and a longer list still reads whole.
using Arguments = VantorLib::Order::InlineStrings<4>;

struct Condition : Ord::RecordBase<Condition> {
    std::string name;  // a condition of the condition registry
    Arguments args;

    static constexpr std::string_view kQualifiedName = "Puzzle.Data.condition";
    static constexpr auto Fields() {
        return std::tuple{Ord::Str("name", &Condition::name),
                          Ord::StrList("args", &Condition::args)};
    }
    friend bool operator==(const Condition&, const Condition&) = default;
};

struct ConditionGroup : Ord::RecordBase<ConditionGroup> {
    std::string name;
    std::vector<Condition> conditions;
    bool orFlag = false;   // any condition holds, instead of all
    bool notFlag = false;  // the result is negated

    static constexpr std::string_view kQualifiedName = "Puzzle.Data.condition_group";
    static constexpr auto Fields() {
        return std::tuple{Ord::Str("name", &ConditionGroup::name),
                          Ord::List("conditions", &ConditionGroup::conditions),
                          Ord::Flag("orFlag", &ConditionGroup::orFlag),
                          Ord::Flag("notFlag", &ConditionGroup::notFlag)};
    }
    friend bool operator==(const ConditionGroup&, const ConditionGroup&) = default;
};

struct Command : Ord::RecordBase<Command> {
    std::string name;  // an action of the action registry
    Arguments args;
    float delay = 0;         // seconds before the first run
    std::int32_t range = 0;  // number of runs; 0 or less runs once
    float delayStep = 0;     // seconds added to delay for each further run

    static constexpr std::string_view kQualifiedName = "Puzzle.Data.command";
    static constexpr auto Fields() {
        return std::tuple{Ord::Str("name", &Command::name), Ord::StrList("args", &Command::args),
                          Ord::Float("delay", &Command::delay), Ord::Int("range", &Command::range),
                          Ord::Float("delayStep", &Command::delayStep)};
    }
    friend bool operator==(const Command&, const Command&) = default;
};

struct Executor : Ord::RecordBase<Executor> {
    std::string condition;  // condition group that must hold; no text means always
    std::vector<Command> cmds;

    static constexpr std::string_view kQualifiedName = "Puzzle.Data.executor";
    static constexpr auto Fields() {
        return std::tuple{Ord::Str("condition", &Executor::condition),
                          Ord::List("cmds", &Executor::cmds)};
    }
    friend bool operator==(const Executor&, const Executor&) = default;
};

struct ExecGroup : Ord::RecordBase<ExecGroup> {
    std::string name;
    std::vector<Executor> execs;

    static constexpr std::string_view kQualifiedName = "Puzzle.Data.exec_group";
    static constexpr auto Fields() {
        return std::tuple{Ord::Str("name", &ExecGroup::name),
                          Ord::List("execs", &ExecGroup::execs)};
    }
    friend bool operator==(const ExecGroup&, const ExecGroup&) = default;
};

// Root of a level script.
struct SceneData : Ord::RecordBase<SceneData> {
    std::vector<ConditionGroup> conditions;
    std::vector<ExecGroup> execs;

    static constexpr std::string_view kQualifiedName = "Puzzle.Data.scene_data";
    static constexpr auto Fields() {
        return std::tuple{Ord::List("conditions", &SceneData::conditions),
                          Ord::List("execs", &SceneData::execs)};
    }
    friend bool operator==(const SceneData&, const SceneData&) = default;
};

}  // namespace Puzzle::Data
