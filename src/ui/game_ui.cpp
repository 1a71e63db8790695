// The shell. Sections: lifecycle · switching levels · level list and menu · events ·
// inventory, effects and panels.
#include "ui/game_ui.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "core/game.h"
#include "core/scene.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/component_sort.h"
#include "engine/log.h"
#include "engine/world.h"
#include "loca/loca_text.h"
#include "media/audio.h"
#include "media/music.h"
#include "media/rate_util.h"
#include "platform/ad.h"
#include "player/player.h"
#include "ui/colour_mark.h"
#include "ui/hint_stages.h"
#include "ui/item_bar.h"
#include "ui/level_item.h"
#include "ui/settings.h"

namespace Puzzle {
namespace UI {

namespace {

constexpr std::string_view kChannel = "shell";

// Does nothing for an empty reference, so the shell's optional objects need no check at the call.
void SetActive(const Engine::Ref<Engine::SceneObject>& object, bool active) {
    if (Engine::SceneObject* o = object.Get()) o->SetActive(active);
}

// Asks the hierarchy, not the object's own flag: a panel under an inactive parent counts as
// closed.
bool IsActive(const Engine::Ref<Engine::SceneObject>& object) {
    Engine::SceneObject* o = object.Get();
    return o && o->ActiveInHierarchy();
}

// The result serves twice: as the level's key in the completed list, and as the template name
// SwitchScene appends to levelPrefix.
std::string LevelName(int number) {
    return "Level_" + std::to_string(number);
}

}  // namespace

void ShowNumber(Engine::SceneObject* object, int number) {
    if (!object) return;
    if (auto* localised = object->GetComponent<Loca::LocaText>()) {
        localised->SetReplace({std::to_string(number)});
    } else if (auto* text = object->GetComponent<Engine::Text>()) {
        text->text = std::to_string(number);
    }
}

// --- Lifecycle ------------------------------------------------------------------------------

void GameUI::Awake() {
    Game::SetUI(this);
}

void GameUI::Start() {
    if (Audio* audio = Owner().GetComponent<Audio>()) Game::SetGameAudio(audio);
    ShowSoundFaces(Player::GetSetting(Player::SettingSound) != 0);
    // Without a stored value music counts as on. ToggleMusic reads it the same way, so the first
    // press on a fresh profile stores 0.
    const bool musicOnSetting =
        !Player::HasSetting(Music::SettingMusic) || Player::GetSetting(Music::SettingMusic) != 0;
    SetActive(musicOn, musicOnSetting);
    SetActive(musicOff, !musicOnSetting);
    SetActive(marksOn, ColourMark::On());
    SetActive(marksOff, !ColourMark::On());
    if (startLevel.empty()) {
        StartGame();
    } else {
        // As a switch leaves the shell, without the overlay and the wait.
        StartGame();
        // Taken out only after StartGame, which tests startLevel to skip the menu and also hides
        // the bars shown below. Emptying it lets a later StartGame open the menu again.
        const std::string name = std::exchange(startLevel, {});
        currentLevel = LevelNumber(name).value_or(0);
        ShowNumber(topBar ? topBar->FindChild("LevelText") : nullptr, currentLevel);
        SetActive(topBar, true);
        SetActive(bottomBar, true);
        LoadSceneNow(std::string(levelPrefix) + name);
    }
    if (showAd) {
        Platform::Ad::Initialize();
        // The callbacks can outlive the shell, so they hold a reference that is checked on each
        // call instead of a bare this.
        Engine::Ref<GameUI> self(this);
        Platform::Ad::OnAdRewardSuccess([self](const std::string& ret) {
            if (GameUI* ui = self.Get()) ui->OnAdSuccess(ret);
        });
        Platform::Ad::OnAdRewardFailed([self](const std::string& ret) {
            if (GameUI* ui = self.Get()) ui->OnAdSkipped(ret);
        });
        // A video that cannot be shown says so too, or the player would wait for nothing.
        Platform::Ad::OnAdShowFailed([self](const std::string& ret) {
            if (GameUI* ui = self.Get()) ui->OnAdFailed(ret);
        });
    }
}

void GameUI::Update(float deltaTime) {
    // These three run before the active-scene check, so video callbacks, notices and the held
    // cover go on while a level is being swapped.
    Platform::Ad::Update(deltaTime);
    ShowNotices(deltaTime);
    HoldCover();
    // Between a level's destruction and its successor's start there is no active scene, and
    // no time counts. Asked for once, in the frame that crosses the mark.
    if (!Game::ActiveScene()) return;
    // True in one frame per level: at 59.99 s a step of 0.02 s crosses 60, and the next frame
    // starts at 60.01 and fails the first test. A frame that ends on exactly 60 leaves the
    // crossing to the next one.
    if (levelTime <= helpEffectTime && levelTime + deltaTime > helpEffectTime) ShowHelpEffect();
    levelTime += deltaTime;
}

void GameUI::ShowNotices(float deltaTime) {
    for (const Player::Notice told : Player::TakeNotices())
        noticeQueue.emplace_back(Player::NoticeLocaId(told));
    Engine::SceneObject* panel = notice.Get();
    if (!panel) {
        noticeQueue.clear();  // a shell without the panel has nowhere to show them
        return;
    }
    // Later notices wait in the queue while one is up. In the frame its time runs out the panel
    // goes off and, if an id is waiting, comes on again below with the new text.
    if (noticeLeft > 0) {
        noticeLeft -= deltaTime;
        if (noticeLeft > 0) return;
        panel->SetActive(false);
    }
    if (noticeQueue.empty()) return;
    // Copied, because the erase destroys the string at the front.
    const std::string id = noticeQueue.front();
    noticeQueue.erase(noticeQueue.begin());
    panel->SetActive(true);
    for (Loca::LocaText* text : panel->GetComponentsInChildren<Loca::LocaText>(true)) {
        text->locaId = id;
        text->UpdateText();
    }
    noticeLeft = noticeSeconds;
}

void GameUI::HoldCover() {
    // A window decodes the new level's pictures beside its frames: the cover, once it hides
    // the screen, stays until the room is whole. Headless runs never wait for pictures.
    Engine::SceneObject* cover = transaction.Get();
    auto* animator = cover ? cover->GetComponent<Engine::Animator>() : nullptr;
    if (!animator) return;
    const auto* image = cover->GetComponent<Engine::Image>();
    // Only an opaque cover is held. Stopping the animator earlier would freeze a half-faded
    // overlay with the unfinished room showing through it.
    const bool hides = cover->ActiveInHierarchy() && image && image->color.a >= 0.999f;
    const bool hold = hides && GetWorld().PicturesPending();
    // The speed is saved only on the change to held. Saving it again in the next held frame would
    // store the 0 written here, and the release would leave the animator stopped.
    if (hold && !coverHeld) {
        coverSpeed = animator->speed;
        animator->speed = 0;
    } else if (!hold && coverHeld) {
        animator->speed = coverSpeed;
    }
    coverHeld = hold;
}

// Gives the seconds until the earliest moment Update has something to do. With the level at 45 s,
// a notice with 3.2 s left and no write in flight, the candidates are 15.01, 3.2 and the video
// SDK's own time. A queued notice with none on screen gives 0, an immediate wake.
float GameUI::NextWake() const {
    // The frame that crosses the hint glow's mark, a little after it.
    const float glow = Game::ActiveScene() && levelTime <= helpEffectTime
                           ? helpEffectTime - levelTime + 0.01f
                           : NeverWake;
    // A notice shown goes when its time is up; one the store has yet to hand over (a write
    // on the writer's thread) is looked for now and then.
    float shown = noticeLeft > 0 ? noticeLeft : noticeQueue.empty() ? NeverWake : 0;
    if (Player::WritesInFlight()) shown = std::min(shown, 0.1f);
    return std::min({glow, shown, Platform::Ad::NextWake()});
}

void GameUI::StartGame() {
    if (Settings* settings = settingPanel ? settingPanel->GetComponent<Settings>() : nullptr)
        settings->CloseSubPanels();
    for (const auto* object : {&transaction, &completeEffect, &resetScene, &levelSelect, &helpPanel,
                               &settingPanel, &topBar, &bottomBar}) {
        SetActive(*object, false);
    }
    levelButtons.clear();
    if (Engine::SceneObject* list = levelSelect.Get()) {
        std::vector<LevelItem*> found = list->GetComponentsInChildren<LevelItem>(true);
        std::sort(found.begin(), found.end(), Util::ComponentSort());
        // ShowLevels treats index i as level i + 1, so this sorted order decides which button
        // stands for which level.
        for (LevelItem* item : found)
            levelButtons.emplace_back(item);
    }
    if (!startLevel.empty()) return;  // Start opens the level itself
    LoadSceneNow(std::string(menuPath));
}

// --- Switching levels -----------------------------------------------------------------------

std::string_view NameField(std::string_view name) {
    const std::size_t first = name.find('_');
    if (first == std::string_view::npos) return {};
    const std::size_t begin = first + 1;
    // Without a second "_" find returns npos, which min turns into the end of the name.
    // "Level_7_b" gives begin 6 and end 7, hence "7"; "Level_" gives an empty field. The result is
    // a view into the caller's string and must not outlive it.
    const std::size_t end = std::min(name.find('_', begin), name.size());
    return name.substr(begin, end - begin);
}

void ClosePanel(const Engine::Ref<Engine::SceneObject>& panel) {
    Engine::SceneObject* o = panel.Get();
    if (!o) return;
    if (auto* animator = o->GetComponent<Engine::Animator>()) {
        // Only the trigger is set here; taking the panel off the screen is left to its animation.
        animator->SetTrigger("Hide");
    } else {
        o->SetActive(false);
    }
}

std::optional<int> GameUI::LevelNumber(std::string_view name) {
    const std::string_view digits = NameField(name);
    if (digits.empty()) return std::nullopt;
    int value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole field has to be used up: "7a" parses 7 but stops at the "a" and gives none, and so
    // does a number too large for an int.
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

void GameUI::SwitchScene(const std::string& name) {
    const std::optional<int> number = LevelNumber(name);
    if (!number) {
        Engine::Log::Warning(kChannel, "SwitchScene: \"" + name +
                                           "\" is not a level name (Level_ and a number); "
                                           "the switch is skipped.");
        return;
    }
    const std::string path = std::string(levelPrefix) + name;
    std::string error;
    // Tried before anything else changes, so on failure currentLevel and the number in the top bar
    // still belong to the old level.
    if (!GetWorld().GetTemplates().Load(path, &error)) {
        // A dead end otherwise: the bars over an empty container.
        Engine::Log::Warning(kChannel, "SwitchScene: no level " + name + " (" + error +
                                           "); showing the level list instead.");
        UnLoadPuzzle();
        SetActive(levelSelect, false);
        Invoke("ShowLevels", switchDelay);
        return;
    }
    SetActive(transaction, true);
    SetActive(levelSelect, false);
    // Set at once, while the old template stays in sceneObject until the routine below runs. For
    // switchDelay seconds the number is therefore ahead of the level on screen.
    currentLevel = *number;
    Engine::Ref<GameUI> self(this);
    // The path is captured by value because this call returns long before the routine runs, and
    // the shell is looked up again at that time.
    StartRoutine(Engine::Routine::After(switchDelay, [self, path] {
        if (GameUI* ui = self.Get()) ui->LoadScene(path);
    }));
    ShowNumber(topBar ? topBar->FindChild("LevelText") : nullptr, currentLevel);
}

void GameUI::LoadScene(const std::string& path) {
    SetActive(topBar, true);
    SetActive(bottomBar, true);
    LoadSceneNow(path);
    // A glow left from the previous level would otherwise carry over, although levelTime has just
    // gone back to 0.
    HideHelpEffect();
}

void GameUI::LoadSceneNow(const std::string& path) {
    LoadedShown();  // a switch before the last one was drawn: its line goes first
    loadStart = std::chrono::steady_clock::now();
    // The old level goes before the new template is tried, so each early return below leaves the
    // container without a level and sceneObject empty.
    DestroyPuzzle();
    levelTime = 0;
    Engine::SceneObject* parent = container.Get();
    if (!parent) {
        Engine::Log::Warning(kChannel, "The shell has no container; " + path + " is not loaded.");
        return;
    }
    std::string error;
    if (!GetWorld().GetTemplates().Load(path, &error)) {
        Engine::Log::Warning(kChannel, "Cannot load " + path + ": " + error);
        return;
    }
    Engine::SceneObject* instance = GetWorld().Instantiate(path, *parent);
    if (!instance) return;  // logged by the engine
    sceneObject = instance;
    Engine::RectTransform& rect = instance->Rect();
    rect.SetLocalScale({1, 1, 1});
    rect.SetLocalPosition(parent->Rect().LocalPosition());
    rect.SetLocalRotation(0);
    // OnBackKey compares this name with menuPath to recognise the main menu, so it has to stay the
    // exact template path.
    instance->SetName(path);
    // Set only once the level stands, so a failed load logs no "Loaded" line. LoadedShown empties
    // it again, which makes a second call do nothing.
    loadedPath = path;
    if (!loadedAfterDraw) LoadedShown();
    PlayMusicFor(path);
}

void GameUI::LoadedShown() {
    if (loadedPath.empty()) return;
    const std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - loadStart;
    char ms[32];
    std::snprintf(ms, sizeof ms, " in %.1f ms", took.count());
    Engine::Log::Info(kChannel, "Loaded " + std::exchange(loadedPath, {}) + ms);
}

void GameUI::DestroyPuzzle() {
    Engine::SceneObject* current = sceneObject.Get();
    // With no level loaded the call ends here, so a DestroyPuzzle that finds the level already
    // gone is harmless.
    if (!current) return;
    if (Audio* audio = Game::GameAudio()) audio->StopAudio();
    // A hint left open would speak of the level that is gone, and a drag would drop on it.
    SetActive(helpPanel, false);
    if (ItemBar* bar = Bar()) bar->CancelDrags();
    current->Destroy();
    // Update stops counting levelTime while this is null, so the gap between two levels does not
    // bring the hint glow nearer.
    Game::SetActiveScene(nullptr);
    sceneObject.Reset();
}

void GameUI::UnLoadPuzzle() {
    SetActive(transaction, true);
    // What follows is up to the caller, which queues ShowMain or ShowLevels after this with the
    // same delay. DestroyPuzzle has to run first: after ShowMain it would destroy the menu just
    // loaded.
    Invoke("DestroyPuzzle", switchDelay);
}

// --- Level list and menu --------------------------------------------------------------------

void GameUI::ShowMain() {
    SetActive(levelSelect, false);
    SetActive(topBar, false);
    SetActive(bottomBar, false);
    LoadSceneNow(std::string(menuPath));
}

void GameUI::ShowLevels() {
    // The list has no template of its own, so it asks for the menu's music by the menu's path.
    PlayMusicFor(menuPath);
    SetActive(levelSelect, true);
    SetActive(topBar, false);
    SetActive(bottomBar, false);
    // The first level not completed; with all done this is 21.
    int n = 1;
    while (Player::PuzzleCompleted(LevelName(n)))
        ++n;
    // Bounded by the buttons StartGame found, so the index below stays inside levelButtons.
    const int count = std::min<int>(levelCount, static_cast<int>(levelButtons.size()));
    if (count < levelCount && !reportedButtons) {
        reportedButtons = true;
        Engine::Log::Warning(kChannel, "The level list has " + std::to_string(count) +
                                           " level buttons instead of " +
                                           std::to_string(levelCount) + "; only those are shown.");
    }
    for (int i = 0; i < count; ++i) {
        LevelItem* item = levelButtons[static_cast<std::size_t>(i)].Get();
        if (!item) continue;
        // The index i is one less than the level number, while n is a level number. With levels 1
        // and 2 completed n is 3: i = 0 and 1 are solved, i = 2 is open, i = 3 is visible but
        // locked, and the rest are hidden. With n = 21 all are solved and none is locked.
        item->SetVisible(i <= n);
        item->SetLock(i == n);
        item->SetSolved(i + 1 < n);
        item->ShowName(i + 1, i < n);
        ShowNumber(item->Owner().FindChild("Button/Text"), i + 1);
    }
    // How far the player is: solved levels of all, wherever the gaps are.
    if (Engine::SceneObject* progress =
            levelSelect ? levelSelect->FindChild("Progress") : nullptr) {
        int solved = 0;
        for (int k = 1; k <= levelCount; ++k)
            solved += Player::PuzzleCompleted(LevelName(k)) ? 1 : 0;
        if (auto* text = progress->GetComponent<Loca::LocaText>())
            text->SetReplace({std::to_string(solved), std::to_string(levelCount)});
    }
    if (Engine::SceneObject* list = levelSelect.Get()) {
        if (Engine::SceneObject* view = list->FindChild("InfoGroup/ScrollView")) {
            if (auto* scroll = view->GetComponent<Engine::ScrollView>())
                scroll->SetVerticalNormalizedPosition(0);
        }
    }
}

// --- Events ---------------------------------------------------------------------------------

void GameUI::UIEvent(const std::string& name, const std::string& param) {
    if (name == "Back") {
        // Back goes up one step: from the list to the main menu, from a level to the list.
        const bool fromList = IsActive(levelSelect);
        UnLoadPuzzle();
        Invoke(fromList ? "ShowMain" : "ShowLevels", switchDelay);
    } else if (name == "Load") {
        SwitchScene(param);
    } else if (name == "Continue") {
        // Picks the lowest level not yet completed, even if later ones are done. When none is left
        // the list opens instead.
        for (int k = 1; k <= levelCount; ++k) {
            if (!Player::PuzzleCompleted(LevelName(k))) {
                SwitchScene(LevelName(k));
                return;
            }
        }
        Invoke("ShowLevels", switchDelay);
    } else if (name == "Setting") {
        SetActive(settingPanel, true);
    } else if (name == "Help") {
        ShowHelp();
    } else if (name == "ShowAd") {
        ShowAd();
    } else if (name == "HideHelp") {
        HideHelp();
    } else if (name == "HintPicture") {
        ShowHintPicture();
    } else if (name == "Complete") {
        SetActive(completeEffect, true);
    } else if (name == "Reset") {
        SetActive(resetScene, true);
    } else if (name == "Rate") {
        Platform::RateUtil::Rate();
    } else if (name == "Sound") {
        ToggleSound();
    } else if (name == "Music") {
        ToggleMusic();
    } else if (name == "ColourMarks") {
        ToggleColourMarks();
    }
}

bool GameUI::OnBackKey() {
    // A video on screen closes first; the game under it stays where it is.
    if (Platform::Ad::OnBackKey()) return true;
    // A switch is under way: the overlay covers the screen until it is done.
    if (IsActive(transaction)) return true;
    if (IsActive(settingPanel)) {
        Settings* settings = settingPanel->GetComponent<Settings>();
        // Each press closes one layer: an open sub-panel first, and the settings panel itself only
        // when there was none to close.
        if (!settings || !settings->CloseOpenSubPanel()) HideSetting();
        return true;
    }
    if (IsActive(helpPanel)) {
        HideHelp();
        return true;
    }
    Engine::SceneObject* current = sceneObject.Get();
    // An empty container counts as the menu too, so with list and bar hidden Back still leaves the
    // app when no template could be loaded.
    const bool onMenu =
        !IsActive(levelSelect) && !IsActive(topBar) && (!current || current->Name() == menuPath);
    if (onMenu) return false;
    UIEvent("Back", "");
    return true;
}

void GameUI::ToggleSound() {
    if (Player::GetSetting(Player::SettingSound) == 1) {
        // Stopped while the setting still allows it: the sound player stops nothing once
        // sound is off, and a loop would play on.
        if (Audio* audio = Game::GameAudio()) audio->StopAudio();
        for (auto* source : GetWorld().Root().GetComponentsInChildren<Engine::AudioSource>(true))
            source->Stop();
        Player::SetSetting(Player::SettingSound, 0);
        ShowSoundFaces(false);
    } else {
        Player::SetSetting(Player::SettingSound, 1);
        ShowSoundFaces(true);
        // Switching sound off stopped the audio sources under the root, so a music loop among them
        // has to be asked for again.
        RefreshMusic();
    }
}

void GameUI::ToggleMusic() {
    const bool on =
        !Player::HasSetting(Music::SettingMusic) || Player::GetSetting(Music::SettingMusic) != 0;
    Player::SetSetting(Music::SettingMusic, on ? 0 : 1);
    SetActive(musicOn, !on);
    SetActive(musicOff, on);
    RefreshMusic();
}

void GameUI::ToggleColourMarks() {
    const bool on = !ColourMark::On();
    // Stored before ApplyAll, which is not handed the new state.
    Player::SetSetting(ColourMark::SettingColourMarks, on ? 1 : 0);
    SetActive(marksOn, on);
    SetActive(marksOff, !on);
    ColourMark::ApplyAll(GetWorld().Root());
}

void GameUI::PlayMusicFor(std::string_view templatePath) {
    if (Music* player = music ? music->GetComponent<Music>() : nullptr)
        player->PlayFor(templatePath);
}

void GameUI::RefreshMusic() {
    if (Music* player = music ? music->GetComponent<Music>() : nullptr) player->Refresh();
}

void GameUI::ShowSoundFaces(bool on) {
    SetActive(soundOn, on);
    SetActive(soundOff, !on);
}

// --- Inventory, effects and panels ----------------------------------------------------------

ItemBar* GameUI::Bar() const {
    Engine::SceneObject* panel = itemPanel.Get();
    return panel ? panel->GetComponent<ItemBar>() : nullptr;
}

void GameUI::AddItem(const std::string& name) {
    if (ItemBar* bar = Bar()) bar->AddSlot(name);
}

void GameUI::RemoveItem(const std::string& name) {
    if (ItemBar* bar = Bar()) bar->RemoveSlot(name);
}

void GameUI::ResetItem() {
    if (ItemBar* bar = Bar()) bar->UpdateItems(false);
}

void GameUI::ShowCompleteEffect() {
    SetActive(completeEffect, true);
}

void GameUI::ShowResetEffect() {
    SetActive(resetScene, true);
}

void GameUI::ShowHelpEffect() {
    SetActive(helpEffect, true);
}

void GameUI::HideHelpEffect() {
    SetActive(helpEffect, false);
}

void GameUI::HideSetting() {
    // Sub-panels are closed along with the panel, so that none is still open the next time it is
    // shown.
    if (Settings* settings = settingPanel ? settingPanel->GetComponent<Settings>() : nullptr)
        settings->CloseSubPanels();
    ClosePanel(settingPanel);
}

std::string GameUI::HintPicturePath(int level) {
    return "Help/Pic/L_" + std::to_string(level);
}

void GameUI::ShowHelp() {
    SetActive(helpPanel, true);
    SetActive(helpNoAd, false);
    // Both fields start from the plain case, a single picture and no stage, so nothing from an
    // earlier hint survives. A stage found below replaces the picture only if it names one of its
    // own.
    hintStage = -1;
    hintPicture = HintPicturePath(currentLevel);
    const HintStages* stages = nullptr;
    if (Engine::SceneObject* level = sceneObject.Get())
        stages = level->GetComponentInChildren<HintStages>();
    Core::Scene* scene = Game::ActiveScene();
    // Stages need the level's HintStages, a running scene to test them against and a text object
    // to show them in. If one is absent hintStage stays -1 and the picture, or its lock, is shown
    // directly.
    if (stages && scene && helpText) hintStage = stages->Current(*scene);
    if (hintStage < 0) {
        SetActive(helpText, false);
        SetActive(helpPictureBtn, false);
        ShowHintPictureAt(hintPicture);
        return;
    }
    const HintStage& stage = stages->stages[static_cast<std::size_t>(hintStage)];
    if (!stage.picture.empty()) hintPicture = stage.picture;
    Engine::Log::Info(kChannel, "Hint stage " + std::to_string(hintStage + 1) + " of " +
                                    LevelName(currentLevel) + ": " + stage.text);
    SetActive(helpText, true);
    if (auto* text = helpText->GetComponent<Loca::LocaText>()) {
        text->locaId = stage.text;
        text->UpdateText();
    }
    SetActive(helpPictureBtn, true);
    // Picture and lock both stay hidden during the text nudge; ShowHintPictureAt decides between
    // them once the player asks for the picture.
    if (Engine::Image* picture = helpContent.Get()) picture->Owner().SetActive(false);
    SetActive(helpShowBtn, false);
    SetActive(helpAnimation, false);
}

void GameUI::ShowHintPicture() {
    // The event uses the hintPicture that ShowHelp stored, so it counts only while that panel is
    // open.
    if (!IsActive(helpPanel)) return;
    SetActive(helpText, false);
    SetActive(helpPictureBtn, false);
    ShowHintPictureAt(hintPicture);
}

void GameUI::ShowHintPictureAt(const std::string& path) {
    Engine::Image* picture = helpContent.Get();
    if (picture) {
        // A level without a picture shows none, quietly: asking the resources for a
        // missing sprite would log it.
        Engine::Resources& resources = GetWorld().GetResources();
        picture->sprite =
            resources.Resolve(path, {".svg", ".png"}) ? resources.LoadSprite(path) : nullptr;
        picture->SetEnabled(picture->sprite != nullptr);  // not a blank box in its colour
    }
    // OnAdSuccess writes the same key, "Ad_7" for level 7. The sprite above is loaded even when
    // locked, so the reward only has to activate the picture's object. With showAd off nothing is
    // locked.
    const bool locked = showAd && !Player::PuzzleCompleted("Ad_" + std::to_string(currentLevel));
    if (picture) picture->Owner().SetActive(!locked);
    SetActive(helpShowBtn, locked);
    SetActive(helpAnimation, locked);
}

void GameUI::HideHelp() {
    ClosePanel(helpPanel);
}

void GameUI::ShowAd() {
    // Remembered now: the reward may come after the player has moved on. A request that
    // finds no video leaves one still playing its own.
    const int pending = std::exchange(adLevel, currentLevel);
    // If level 4's video is still playing and a request from level 5 finds none, adLevel goes from
    // 4 to 5 and back to 4, so the reward still unlocks level 4.
    if (!Platform::Ad::ShowAd()) {
        adLevel = pending;
        ShowNoVideo();
    }
}

void GameUI::OnAdSuccess(const std::string&) {
    // Taking the level out also clears it, so a second reward for the same video finds 0 and stops
    // at the range check.
    const int level = std::exchange(adLevel, 0);
    // Only a video this shell asked for, in a level, unlocks anything.
    if (level < 1 || level > levelCount) return;
    // The unlock lives in the same list as completed levels. Its "Ad_" prefix keeps it out of the
    // progress count, which asks only for "Level_" names.
    Player::CompletePuzzle("Ad_" + std::to_string(level));
    // The unlock is already stored, so a player who has moved on finds it on return, and the hint
    // panel of the level open now is left alone.
    if (level != currentLevel) return;
    if (Engine::Image* picture = helpContent.Get()) picture->Owner().SetActive(true);
    SetActive(helpShowBtn, false);
    SetActive(helpAnimation, false);
}

void GameUI::OnAdFailed(const std::string&) {
    // With the request forgotten, a reward that still arrives unlocks nothing.
    adLevel = 0;
    ShowNoVideo();
}

void GameUI::OnAdSkipped(const std::string&) {
    adLevel = 0;
    ShowNoVideo(true);
}

// Replaces picture and lock by the notice. ShowHelp hides the notice again and decides afresh what
// to show, so reopening the hint offers the video once more.
void GameUI::ShowNoVideo(bool skipped) {
    if (Engine::Image* picture = helpContent.Get()) picture->Owner().SetActive(false);
    SetActive(helpShowBtn, false);
    SetActive(helpAnimation, false);
    SetActive(helpNoAd, true);
    // The same object serves both messages, so its id is set on each call and the text refreshed,
    // or the previous message would remain.
    if (auto* text = helpNoAd ? helpNoAd->GetComponent<Loca::LocaText>() : nullptr) {
        text->locaId = skipped ? "shell.hint_skipped" : "shell.hint_no_video";
        text->UpdateText();
    }
}

}  // namespace UI
}  // namespace Puzzle
