// The jigsaw's saved state: which pieces were added, where, and which are home. Stored as a
// status in the same tagged layout as every other record, so a damaged save can only ever
// decode to this type or to nothing.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/fields.h"

namespace Puzzle::Puzzles {

namespace Ord = VantorLib::Order::Fields;

struct Piece : Ord::RecordBase<Piece> {
    std::int32_t id = 0;  // index of the piece's cell
    bool ok = false;      // home and locked
    float x = 0;          // world position where it was added
    float y = 0;

    static constexpr std::string_view kQualifiedName = "Puzzle.Puzzles.piece";
    static constexpr auto Fields() {
        return std::tuple{Ord::Int("id", &Piece::id), Ord::Flag("ok", &Piece::ok),
                          Ord::Float("x", &Piece::x), Ord::Float("y", &Piece::y)};
    }
    friend bool operator==(const Piece&, const Piece&) = default;
};

struct Pieces : Ord::RecordBase<Pieces> {
    std::vector<Piece> pieces;  // in the order of adding

    static constexpr std::string_view kQualifiedName = "Puzzle.Puzzles.pieces";
    static constexpr auto Fields() { return std::tuple{Ord::List("pieces", &Pieces::pieces)}; }
    friend bool operator==(const Pieces&, const Pieces&) = default;
};

}  // namespace Puzzle::Puzzles
