/*
 * Moves the player's progress out to a file and back in. Export packs the save and the settings
 * and offers them at once, while Import only opens the picker: Update polls for the picked bytes
 * and hands them to ImportBytes. A successful import restarts the game, and the note passed to the
 * restart is read back in Start to show the notice.
 */
#include "ui/progress_transfer.h"

#include "engine/log.h"
#include "loca/loca_text.h"
#include "platform/progress_transfer.h"
#include "player/player.h"
#include "player/progress_file.h"

namespace Puzzle {
namespace UI {
namespace {

constexpr std::string_view kChannel = "player";

void SetActive(const Engine::Ref<Engine::SceneObject>& object, bool on) {
    if (Engine::SceneObject* o = object.Get()) o->SetActive(on);
}

}  // namespace

void ProgressTransfer::Start() {
    const bool offered = Platform::ProgressTransfer::Available();
    SetActive(btnExport, offered);
    SetActive(btnImport, offered);
    if (offered) {
        SetActive(btnRate, false);
        SetActive(btnMore, false);
    }
    // Hidden before the note is checked, or the notice of a finished import would vanish again.
    SetActive(notice, false);
    const std::string note = Platform::ProgressTransfer::NoteAtStart();
    if (note == importedText) ShowNotice(importedText);
}

void ProgressTransfer::Update(float deltaTime) {
    // The flag is tested first, so storage is not asked about again once the player has been told.
    if (!toldNotKept && !Platform::ProgressTransfer::StorageKept()) {
        toldNotKept = true;
        Engine::Log::Warning(kChannel, "The browser keeps no files: progress will not be kept.");
        ShowNotice(notKeptText);
    }
    if (auto picked = Platform::ProgressTransfer::TakePicked()) ImportBytes(*picked);
    if (noticeLeft > 0) {
        // Runs down by frame time: 4 seconds at 0.5 per update last eight updates.
        noticeLeft -= deltaTime;
        if (noticeLeft <= 0) SetActive(notice, false);
    }
}

void ProgressTransfer::Export() {
    const std::vector<std::uint8_t> bytes =
        ProgressFile::Pack(Player::SaveBytes(), Player::SettingBytes());
    Platform::ProgressTransfer::Offer(bytes, std::string(fileName));
    Engine::Log::Info(kChannel, "Exported progress as " + std::string(fileName) + " (" +
                                    std::to_string(bytes.size()) + " bytes).");
}

void ProgressTransfer::Import() {
    Platform::ProgressTransfer::Pick();
}

bool ProgressTransfer::ImportBytes(const std::vector<std::uint8_t>& bytes) {
    std::string why;
    const auto parts = ProgressFile::Unpack(bytes, &why);
    // Player::Import runs only if the file unpacked; whichever step fails is expected to leave its
    // reason in why.
    if (!parts || !Player::Import(parts->save, parts->setting, &why)) {
        Engine::Log::Warning(kChannel,
                             "Import refused: " + why + "; the progress stays as it was.");
        ShowNotice(refusedText);
        return false;
    }
    // Everything (language, sound, the level list) starts again from the new files.
    Platform::ProgressTransfer::Restart(std::string(importedText));
    return true;
}

void ProgressTransfer::ShowNotice(std::string_view locaId) {
    Engine::SceneObject* box = notice.Get();
    if (!box) return;
    box->SetActive(true);
    for (Loca::LocaText* text : box->GetComponentsInChildren<Loca::LocaText>(true)) {
        text->locaId = std::string(locaId);
        text->UpdateText();
    }
    // A notice shown over another replaces its text and starts the full time again.
    noticeLeft = noticeSeconds;
}

}  // namespace UI
}  // namespace Puzzle
