#include "platform/progress_transfer.h"

namespace Platform::ProgressTransfer {

bool Available() {
    return false;
}

void Offer(std::span<const std::uint8_t>, const std::string&) {}

void Pick() {}

std::optional<std::vector<std::uint8_t>> TakePicked() {
    return std::nullopt;
}

bool StorageKept() {
    // No browser here can refuse storage; this does not test the disk.
    return true;
}

void Restart(const std::string&) {}

std::string NoteAtStart() {
    return {};
}

}  // namespace Platform::ProgressTransfer
