/*
 * Ties the shell's C++ types to the names by which the engine's type registry knows them, with the
 * fields and methods reachable by name, and tells the solver what moves some of these components
 * offer. RegisterUiTypes is the only entry point: it fills the registry once, then declares the
 * solver kinds under the same type names. Later, the solver's callbacks get a component and an
 * output list, and append moves to the list without carrying any out. They keep no state between
 * calls, so their moves follow the level and the bar as they are at that moment.
 */
#include "ui/ui_types.h"

#include <string>
#include <utility>
#include <vector>

#include "core/game.h"
#include "core/scene.h"
#include "core/solver_moves.h"
#include "elements/dropper.h"
#include "engine/registry.h"
#include "ui/colour_mark.h"
#include "ui/device_layout.h"
#include "ui/game_ui.h"
#include "ui/hint_stages.h"
#include "ui/item_bar.h"
#include "ui/keep_upright.h"
#include "ui/level_item.h"
#include "ui/progress_transfer.h"
#include "ui/settings.h"
#include "ui/toggle_button.h"
#include "ui/ui_button.h"

namespace Puzzle {
namespace UI {

namespace {

// --- What the solver may do (core/solver_moves.h) -------------------------------------------

// Every item in the bar dragged onto every dropper of the level that is on.
void ItemBarMoves(Engine::Component& c, std::vector<Core::SolverMove>& out) {
    // Droppers belong to the level, not to the bar, so with no active scene there is nothing to
    // drag onto and the list stays as it came.
    Core::Scene* scene = Game::ActiveScene();
    if (!scene) return;
    // Fetched once, before the loops, because every slot is paired with the same droppers.
    const auto droppers = scene->Owner().GetComponentsInChildren<Elements::Dropper>(false);
    // The cast is unchecked. It holds because this function is declared below for the ItemBar type
    // name alone; declaring it for another type would make the cast invalid.
    for (UIItem* slot : static_cast<ItemBar&>(c).Slots()) {
        // The null test must come first, as the other two go through the pointer. A slot with no
        // item name or one that is hidden offers no move.
        if (!slot || slot->ItemName().empty() || !slot->Owner().ActiveInHierarchy()) continue;
        for (const Elements::Dropper* dropper : droppers) {
            // A dropper that is switched off is passed over here, for each slot anew.
            if (!dropper->IsActiveAndEnabled()) continue;
            // One move per pair: two filled slots and three enabled droppers give six. An item
            // named "key" and a dropper on "Door" read "drag the key onto Door".
            out.push_back(Core::SolverDrag(
                slot->Owner(), Core::SolverCenter(dropper->Owner()), &dropper->Owner(),
                "drag the " + slot->ItemName() + " onto " + dropper->Owner().Name()));
        }
    }
}
// Uses only the component's owner, never its concrete type, so one function can serve several
// kinds.
void Tap(Engine::Component& c, std::vector<Core::SolverMove>& out) {
    out.push_back(Core::SolverTap(c.Owner()));
}

}  // namespace

void RegisterUiTypes() {
    static bool registered = false;
    // The exchange returns the old value while setting the flag: the first call sees false and
    // goes on, each later one sees true and leaves before anything is registered twice.
    if (std::exchange(registered, true)) return;
    auto& registry = Engine::TypeRegistry::Instance();

    // The strings are the contract with whatever refers to these members by name. Renaming a C++
    // member only needs its pointer changed here; changing a string breaks every reference that
    // uses the old one.
    registry.Register<GameUI>("Puzzle.UI.GameUI")
        .Field("container", &GameUI::container)
        .Field("transaction", &GameUI::transaction)
        .Field("levelSelect", &GameUI::levelSelect)
        .Field("helpPanel", &GameUI::helpPanel)
        .Field("settingPanel", &GameUI::settingPanel)
        .Field("itemPanel", &GameUI::itemPanel)
        .Field("topBar", &GameUI::topBar)
        .Field("bottomBar", &GameUI::bottomBar)
        .Field("notice", &GameUI::notice)
        .Field("completeEffect", &GameUI::completeEffect)
        .Field("resetScene", &GameUI::resetScene)
        .Field("helpContent", &GameUI::helpContent)
        .Field("helpEffect", &GameUI::helpEffect)
        .Field("helpAnimation", &GameUI::helpAnimation)
        .Field("helpShowBtn", &GameUI::helpShowBtn)
        .Field("helpNoAd", &GameUI::helpNoAd)
        .Field("helpText", &GameUI::helpText)
        .Field("helpPictureBtn", &GameUI::helpPictureBtn)
        .Field("soundOn", &GameUI::soundOn)
        .Field("soundOff", &GameUI::soundOff)
        .Field("music", &GameUI::music)
        .Field("musicOn", &GameUI::musicOn)
        .Field("musicOff", &GameUI::musicOff)
        .Field("marksOn", &GameUI::marksOn)
        .Field("marksOff", &GameUI::marksOff)
        .Field("showAd", &GameUI::showAd)
        .Method("StartGame", &GameUI::StartGame)
        .Method("SwitchScene", &GameUI::SwitchScene)
        .Method("LoadSceneNow", &GameUI::LoadSceneNow)
        .Method("DestroyPuzzle", &GameUI::DestroyPuzzle)
        .Method("UnLoadPuzzle", &GameUI::UnLoadPuzzle)
        .Method("ShowLevels", &GameUI::ShowLevels)
        .Method("ShowMain", &GameUI::ShowMain)
        .Method("ShowCompleteEffect", &GameUI::ShowCompleteEffect)
        .Method("ShowResetEffect", &GameUI::ShowResetEffect)
        .Method("ShowHelpEffect", &GameUI::ShowHelpEffect)
        .Method("HideHelpEffect", &GameUI::HideHelpEffect)
        .Method("HideSetting", &GameUI::HideSetting)
        .Method("ShowHelp", &GameUI::ShowHelp)
        .Method("HideHelp", &GameUI::HideHelp)
        .Method("ShowAd", &GameUI::ShowAd)
        .Method("ResetItem", &GameUI::ResetItem);

    // Declares no members of its own. The base links it to Button, from which it inherits the
    // targetGraphic and colors that SetState reads.
    registry.Register<Util::ToggleButton>("Util.ToggleButton").Base<Engine::Button>();

    registry.RegisterRecord<Util::IconData>("Util.IconData")
        .Field("name", &Util::IconData::name)
        .Field("icon", &Util::IconData::icon);
    registry.Register<ItemBar>("Puzzle.UI.ItemBar")
        .Field("icons", &ItemBar::icons)
        .Field("dropOutline", &ItemBar::dropOutline)
        .Method("ShowItemBar", &ItemBar::ShowItemBar)
        .Method("HideItemBar", &ItemBar::HideItemBar);
    // No fields or methods are listed, so nothing inside a UIItem can be set or called by name
    // through this entry.
    registry.Register<UIItem>("Puzzle.UI.UIItem");
    registry.Register<ColourMark>("Puzzle.UI.ColourMark").Field("symbols", &ColourMark::symbols);
    registry.Register<KeepUpright>("Puzzle.UI.KeepUpright");

    registry.RegisterRecord<HintStage>("Puzzle.UI.HintStage")
        .Field("condition", &HintStage::condition)
        .Field("text", &HintStage::text)
        .Field("picture", &HintStage::picture);
    registry.Register<HintStages>("Puzzle.UI.HintStages").Field("stages", &HintStages::stages);

    registry.Register<LevelItem>("Puzzle.UI.LevelItem")
        .Field("lockName", &LevelItem::lockName)
        .Field("iconName", &LevelItem::iconName)
        .Field("buttonName", &LevelItem::buttonName)
        .Field("solvedName", &LevelItem::solvedName)
        .Field("nameName", &LevelItem::nameName);

    registry.Register<ProgressTransfer>("Puzzle.UI.ProgressTransfer")
        .Field("btnExport", &ProgressTransfer::btnExport)
        .Field("btnImport", &ProgressTransfer::btnImport)
        .Field("btnRate", &ProgressTransfer::btnRate)
        .Field("btnMore", &ProgressTransfer::btnMore)
        .Field("notice", &ProgressTransfer::notice)
        .Field("noticeSeconds", &ProgressTransfer::noticeSeconds)
        .Method("Export", &ProgressTransfer::Export)
        .Method("Import", &ProgressTransfer::Import);

    // CloseOpenSubPanel and CloseSubPanels are not listed, so they can be reached from C++ but not
    // by name through this entry.
    registry.Register<Settings>("Puzzle.UI.Settings")
        .Field("btnContinue", &Settings::btnContinue)
        .Field("btnReset", &Settings::btnReset)
        .Field("btnLanguage", &Settings::btnLanguage)
        .Field("btnTeam", &Settings::btnTeam)
        .Field("panelTeam", &Settings::panelTeam)
        .Field("panelReset", &Settings::panelReset)
        .Field("panelLanguage", &Settings::panelLanguage)
        .Field("panelMore", &Settings::panelMore)
        .Method("HidePanel", &Settings::HidePanel)
        .Method("ShowTeam", &Settings::ShowTeam)
        .Method("HideTeam", &Settings::HideTeam)
        .Method("ShowReset", &Settings::ShowReset)
        .Method("HideReset", &Settings::HideReset)
        .Method("ShowMoreGame", &Settings::ShowMoreGame)
        .Method("HideMoreGame", &Settings::HideMoreGame)
        .Method("ShowLanguage", &Settings::ShowLanguage)
        .Method("HideLanguage", &Settings::HideLanguage)
        .Method("ResetGame", &Settings::ResetGame);
    // The leading colons start the lookup at the global namespace. Without them, a Device or
    // Platform namespace inside Puzzle would be found first.
    registry.Register<::Device::IPhoneXVertical>("Device.IPhoneXVertical");
    registry.Register<::Device::IPhoneXVerticalBg>("Device.IPhoneXVerticalBg");
    registry.Register<::Platform::Version>("Platform.Version");

    // Needs no method entry, since clicks arrive through the pointer click interface. The two
    // strings decide what a click sends, such as "Load" with a level name.
    registry.Register<UIButton>("Puzzle.UI.UIButton")
        .Field("eventName", &UIButton::eventName)
        .Field("eventParam", &UIButton::eventParam);
    // The kind names here repeat the registered type names letter for letter; a renamed type has
    // to change in both places. Of the three callbacks only the first, which lists moves, is
    // supplied.
    Core::DeclareSolverKind("Puzzle.UI.ItemBar", {ItemBarMoves, nullptr, nullptr});
    Core::DeclareSolverKind("Puzzle.UI.UIButton", {Tap, nullptr, nullptr});
    Core::DeclareSolverKind("Util.ToggleButton", {Tap, nullptr, nullptr});
}

}  // namespace UI
}  // namespace Puzzle
