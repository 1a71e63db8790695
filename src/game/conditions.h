// The conditions a level script's condition groups test, as the rows of the
// vocabulary table that RegisterGameTypes installs.
#pragma once

#include <span>

#include "core/vocabulary.h"

namespace Puzzle {

std::span<const Core::Condition::Entry> GameConditions();

}  // namespace Puzzle
