// The action registry: the 29 actions a level script's commands name, by name.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/script_args.h"

namespace Puzzle {
namespace Core {

class Action {
public:
    using Handler = void (*)(const Args& args);

    struct Entry {
        std::string_view name;
        Handler handler;
        ArgList args;
        std::string_view summary;  // what it does, for the vocabulary docs
    };

    // Runs one action by name. An unknown name logs "No exist action: " + name; a command
    // missing an argument the action reads logs one line naming both and is skipped.
    static void Execute(std::string_view action, const Args& args);

    // The 29 entries, in registry order.
    static std::span<const Entry> Entries();
    static const Entry* Find(std::string_view name);

    // Flow, objects and data.
    static void RunAction(const Args& args);
    static void SwitchScene(const Args& args);
    static void SetVisible(const Args& args);
    static void SetEnable(const Args& args);
    static void SetData(const Args& args);
    static void PlaceObject(const Args& args);
    static void MoveObject(const Args& args);
    static void SetGlobal(const Args& args);
    static void UploadGlobal(const Args& args);
    static void DownloadGlobal(const Args& args);
    static void CallPuzzler(const Args& args);
    static void CallElement(const Args& args);
    static void SetButtonState(const Args& args);
    static void SetToggle(const Args& args);
    static void SetRaycast(const Args& args);
    static void RemoveMaterial(const Args& args);
    // Items, completion, media and effects.
    static void PlayMovie(const Args& args);
    static void StopMovie(const Args& args);
    static void ResetMovie(const Args& args);
    static void StartParticle(const Args& args);
    static void StopParticle(const Args& args);
    static void ActiveItem(const Args& args);
    static void AddItem(const Args& args);
    static void RemoveItem(const Args& args);
    static void Complete(const Args& args);
    static void PlaySound(const Args& args);
    static void StopSound(const Args& args);
    static void ShowComplete(const Args& args);
    static void ShowReset(const Args& args);
};

}  // namespace Core
}  // namespace Puzzle
