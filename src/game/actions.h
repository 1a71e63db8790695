// The actions a level script's commands name, as the rows of the vocabulary table that
// RegisterGameTypes installs.
#pragma once

#include <span>

#include "core/vocabulary.h"

namespace Puzzle {

std::span<const Core::Action::Entry> GameActions();

}  // namespace Puzzle
