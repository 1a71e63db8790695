// The script vocabulary's names as constants, spelled like the names they hold. The
// registries (Condition, Action) are the authority on what is accepted.
#pragma once

#include <string_view>

namespace Puzzle {
namespace Data {

// Not an enumeration despite the name: the members are string views, so they have no number or
// order and cannot label a switch. Being static constexpr they are implicitly inline, and any
// number of sources can include them without a separate definition.
struct ConditionEnum {
    static constexpr std::string_view HasItem = "HasItem";
    static constexpr std::string_view UsingItem = "UsingItem";
    static constexpr std::string_view Completed = "Completed";
    static constexpr std::string_view NotCompleted = "NotCompleted";
    static constexpr std::string_view GetData = "GetData";
    static constexpr std::string_view GetGlobal = "GetGlobal";
    static constexpr std::string_view IsEditor = "IsEditor";
};

// Nothing ties an identifier to the text in its quotes, so a slip in the text still compiles and
// shows up only when a lookup by that name fails; rename both together. Comparing with == looks at
// each character, case included: "SetEnable" does not equal "setEnable". The views point at string
// literals, so a copy stays valid for the whole run.
struct ActionEnum {
    static constexpr std::string_view RunAction = "RunAction";
    static constexpr std::string_view SwitchScene = "SwitchScene";
    static constexpr std::string_view SetVisible = "SetVisible";
    static constexpr std::string_view SetEnable = "SetEnable";
    static constexpr std::string_view SetData = "SetData";
    static constexpr std::string_view PlayMovie = "PlayMovie";
    static constexpr std::string_view StopMovie = "StopMovie";
    static constexpr std::string_view ResetMovie = "ResetMovie";
    static constexpr std::string_view StartParticle = "StartParticle";
    static constexpr std::string_view StopParticle = "StopParticle";
    static constexpr std::string_view PlaceObject = "PlaceObject";
    static constexpr std::string_view MoveObject = "MoveObject";
    static constexpr std::string_view SetGlobal = "SetGlobal";
    static constexpr std::string_view UploadGlobal = "UploadGlobal";
    static constexpr std::string_view DownloadGlobal = "DownloadGlobal";
    static constexpr std::string_view CallPuzzler = "CallPuzzler";
    static constexpr std::string_view CallElement = "CallElement";
    static constexpr std::string_view ActiveItem = "ActiveItem";
    static constexpr std::string_view AddItem = "AddItem";
    static constexpr std::string_view RemoveItem = "RemoveItem";
    // One letter short of ConditionEnum::Completed. Both are string views, so using one for the
    // other still compiles, and == between them is simply false.
    static constexpr std::string_view Complete = "Complete";
    static constexpr std::string_view SetButtonState = "SetButtonState";
    static constexpr std::string_view SetToggle = "SetToggle";
    static constexpr std::string_view SetRaycast = "SetRaycast";
    static constexpr std::string_view PlaySound = "PlaySound";
    static constexpr std::string_view StopSound = "StopSound";
    static constexpr std::string_view ShowComplete = "ShowComplete";
    static constexpr std::string_view ShowReset = "ShowReset";
    static constexpr std::string_view RemoveMaterial = "RemoveMaterial";
};

}  // namespace Data
}  // namespace Puzzle
