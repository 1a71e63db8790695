#include <emscripten.h>

#include <utility>

#include "platform/progress_transfer.h"

namespace {

// A picked file larger than this is no progress file; it is refused unread.
constexpr int kMaxPickedBytes = 64 * 1024 * 1024;

std::optional<std::vector<std::uint8_t>>& Picked() {
    static std::optional<std::vector<std::uint8_t>> picked;
    return picked;
}

// clang-format off
EM_JS(void, OfferFile, (const std::uint8_t* bytes, int size, const char* name), {
    const copy = HEAPU8.slice(bytes, bytes + size);
    const url = URL.createObjectURL(new Blob([copy], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
});

EM_JS(void, PickFile, (int maxBytes), {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.pbx,application/octet-stream';
    input.onchange = () => {
        const file = input.files && input.files[0];
        if (!file) return;
        if (file.size > maxBytes) {
            Module._puzzlebox_web_picked(0, -1);
            return;
        }
        file.arrayBuffer().then((buffer) => {
            const bytes = new Uint8Array(buffer);
            const at = Module._malloc(Math.max(1, bytes.length));
            HEAPU8.set(bytes, at);
            Module._puzzlebox_web_picked(at, bytes.length);
            Module._free(at);
        });
    };
    input.click();
});

EM_JS(int, StorageRefused, (), {
    return Module.storageRefused ? 1 : 0;
});

EM_JS(void, RestartPage, (const char* note), {
    try {
        sessionStorage.setItem('puzzlebox.note', UTF8ToString(note));
    } catch (e) {
        // No session storage: the restart goes without its note.
    }
    Module.whenPersisted(() => location.reload());
});

EM_JS(int, TakeNote, (char* out, int size), {
    let note = "";
    try {
        note = sessionStorage.getItem('puzzlebox.note') || "";
        sessionStorage.removeItem('puzzlebox.note');
    } catch (e) {
        // Nothing to take.
    }
    return stringToUTF8(note, out, size);
});
// clang-format on

}  // namespace

namespace Platform::ProgressTransfer {

bool Available() {
    return true;
}

void Offer(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    OfferFile(bytes.data(), static_cast<int>(bytes.size()), fileName.c_str());
}

void Pick() {
    PickFile(kMaxPickedBytes);
}

std::optional<std::vector<std::uint8_t>> TakePicked() {
    return std::exchange(Picked(), std::nullopt);
}

bool StorageKept() {
    return StorageRefused() == 0;
}

void Restart(const std::string& note) {
    RestartPage(note.c_str());
}

std::string NoteAtStart() {
    char note[128] = {};
    const int length = TakeNote(note, sizeof note);
    return std::string(note, static_cast<std::size_t>(length > 0 ? length : 0));
}

}  // namespace Platform::ProgressTransfer

extern "C" {

// The page's file picker: the bytes of the file the player chose (size -1: one refused
// unread for its size, which reads as no progress file).
EMSCRIPTEN_KEEPALIVE void puzzlebox_web_picked(const std::uint8_t* bytes, int size) {
    if (size < 0) {
        Picked().emplace();
    } else {
        Picked().emplace(bytes, bytes + size);
    }
}

}  // extern "C"
