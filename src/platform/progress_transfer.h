// Taking progress along: in the web build, a file offered for download and one picked by
// the player, and whether the browser keeps what the game writes
// (progress_transfer_web.cpp). The desktop's saves are plain files the player can copy,
// so there this offers nothing (progress_transfer_desktop.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Platform::ProgressTransfer {

// Whether export and import are offered at all.
bool Available();
// Hands the bytes to the player as a downloaded file of that name.
void Offer(std::span<const std::uint8_t> bytes, const std::string& fileName);
// Asks the player for a file; its bytes arrive later through TakePicked.
void Pick();
// The bytes of the file picked since the last call, once.
std::optional<std::vector<std::uint8_t>> TakePicked();
// False once the browser has refused to keep the game's files (private mode, quota).
bool StorageKept();
// Starts the game again from its files once they are stored, with a note for NoteAtStart.
void Restart(const std::string& note);
// The note the run before this one left with Restart, once; empty when there is none.
std::string NoteAtStart();

}  // namespace Platform::ProgressTransfer
