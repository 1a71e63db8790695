// The shell's "Export progress" and "Import progress", where the platform offers them (the
// web build, whose saves are locked in one browser otherwise): the settings window's two
// buttons take the places of the store rating and the other games, which a browser has
// not. Export downloads one file with the save and the settings; Import reads one back,
// checked as a damaged save is, and starts the game again from it, or refuses it whole
// with a notice and keeps the progress. The same notice says once that the browser keeps
// nothing, when it refuses storage.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

namespace Puzzle {
namespace UI {

class ProgressTransfer : public Engine::Component {
public:
    static constexpr std::string_view fileName = "puzzlebox-progress.pbx";
    static constexpr std::string_view importedText = "shell.progress_imported";
    static constexpr std::string_view refusedText = "shell.progress_refused";
    static constexpr std::string_view notKeptText = "shell.progress_not_kept";

    // Authored.
    Engine::Ref<Engine::SceneObject> btnExport;
    Engine::Ref<Engine::SceneObject> btnImport;
    Engine::Ref<Engine::SceneObject> btnRate;  // the buttons the two stand in for
    Engine::Ref<Engine::SceneObject> btnMore;
    Engine::Ref<Engine::SceneObject> notice;  // a LocaText on it or its children shows the text
    float noticeSeconds = 4;

    void Start() override;
    void Update(float deltaTime) override;

    void Export();
    void Import();  // asks for the file; it is read when it arrives
    // Reads a progress file; false (with the notice) when it is refused.
    bool ImportBytes(const std::vector<std::uint8_t>& bytes);

    void ShowNotice(std::string_view locaId);

private:
    float noticeLeft = 0;
    bool toldNotKept = false;
};

}  // namespace UI
}  // namespace Puzzle
