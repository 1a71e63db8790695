// The shell: the process-wide UI that starts the game at the main menu, opens numbered
// levels behind a transition overlay, shows the level list with its locks, holds the
// inventory bar and the shell's effects, and turns the named events of buttons into those
// moves. Scripts reach it through Game::UI(), which stays null until the shell exists;
// every caller must then do nothing.
//
// Exactly one level template lives under `container` at a time. While one is being
// replaced (DestroyPuzzle has run, the new level's scene has not started yet)
// Game::ActiveScene() is null.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"

namespace Puzzle {
namespace UI {

class ItemBar;
class LevelItem;

class GameUI : public Engine::Component {
public:
    static constexpr float switchDelay = 0.6f;      // seconds between the overlay and the swap
    static constexpr float helpEffectTime = 60.0f;  // seconds a level runs before the hint glows
    static constexpr int levelCount = 20;
    static constexpr std::string_view levelPrefix = "Prefab/Level/";
    static constexpr std::string_view menuPath = "Prefab/Level/Level_0";

    // Authored.
    Engine::Ref<Engine::SceneObject> container;
    Engine::Ref<Engine::SceneObject> transaction;
    Engine::Ref<Engine::SceneObject> levelSelect;
    Engine::Ref<Engine::SceneObject> helpPanel;
    Engine::Ref<Engine::SceneObject> settingPanel;
    Engine::Ref<Engine::SceneObject> itemPanel;
    Engine::Ref<Engine::SceneObject> topBar;
    Engine::Ref<Engine::SceneObject> bottomBar;
    Engine::Ref<Engine::SceneObject> completeEffect;
    Engine::Ref<Engine::SceneObject> resetScene;
    Engine::Ref<Engine::Image> helpContent;
    Engine::Ref<Engine::SceneObject> helpEffect;
    Engine::Ref<Engine::SceneObject> helpAnimation;
    Engine::Ref<Engine::SceneObject> helpShowBtn;
    Engine::Ref<Engine::SceneObject> helpNoAd;
    // A hint told in stages (Puzzle.UI.HintStages on the level): the nudge's localised text
    // and the button that goes on to the picture. Optional.
    Engine::Ref<Engine::SceneObject> helpText;
    Engine::Ref<Engine::SceneObject> helpPictureBtn;
    Engine::Ref<Engine::SceneObject> soundOn;
    Engine::Ref<Engine::SceneObject> soundOff;
    // The music loop's player (Puzzle.Music) and the music switch's faces. Optional.
    Engine::Ref<Engine::SceneObject> music;
    Engine::Ref<Engine::SceneObject> musicOn;
    Engine::Ref<Engine::SceneObject> musicOff;
    // The colour-marks switch's faces. Optional.
    Engine::Ref<Engine::SceneObject> marksOn;
    Engine::Ref<Engine::SceneObject> marksOff;
    // A short notice over everything (a save that could not be written or read); its
    // localised text is a child's. Shown noticeSeconds, one after another.
    Engine::Ref<Engine::SceneObject> notice;
    bool showAd = false;
    static constexpr float noticeSeconds = 5.0f;

    void Awake() override;  // becomes Game::UI()
    // Hands the sound player on its own object to Game::GameAudio(); the sound faces,
    // StartGame (or the start level), the video SDK.
    void Start() override;
    // Delivers the video SDK's callbacks; counts the level's time for the hint glow; shows
    // the store's notices.
    void Update(float deltaTime) override;
    // The video SDK's, the hint glow's mark, and a notice's end.
    float NextWake() const override;

    // Before the first frame: open this level at once instead of the main menu, the shell
    // around it as a switch would leave it (the app's --level).
    void SetStartLevel(std::string name) { startLevel = std::move(name); }

    // Closes every panel and effect and loads the main menu.
    void StartGame();
    // Opens the level of that name ("Level_7"): the overlay now, the template 0.6 s later.
    // While the world says pictures are being decoded (a window, World::PicturesPending)
    // the overlay, once it hides the screen, holds until they are in.
    // A name without a number after its first "_" is logged and changes nothing; a level
    // whose template does not load is logged and leads to the level list instead.
    virtual void SwitchScene(const std::string& name);
    // The timed routine's step that finishes a switch: the bars, the template, the effect.
    void LoadScene(const std::string& path);
    // Replaces the current level template by the one at path at once, named by the path.
    void LoadSceneNow(const std::string& path);
    // Destroys the current level and stops the sound it played.
    // Each switch is logged with its time ("Loaded Prefab/Level/Level_7 in 12.3 ms"). A
    // window asks for the line after the level's first frame is drawn, so that the time
    // includes its pictures (LoadedShown); otherwise it is logged at once and times the
    // template and its instantiation.
    void SetLoadedLogAfterDraw(bool after) { loadedAfterDraw = after; }
    void LoadedShown();
    void DestroyPuzzle();
    void UnLoadPuzzle();
    void ShowLevels();
    void ShowMain();
    // A named event of a button; unknown names do nothing. The parameter is read by "Load".
    void UIEvent(const std::string& name, const std::string& param);
    // The phone's Back key (and Escape): closes an open panel, else does what the on-screen
    // Back does. False on the main menu, where the app should close.
    bool OnBackKey();

    // The inventory bar shows a newly held item / redraws after one was taken away.
    virtual void AddItem(const std::string& name);
    virtual void RemoveItem(const std::string& name);
    void ResetItem();
    // Activate the shell's effect objects, which end themselves.
    virtual void ShowCompleteEffect();
    virtual void ShowResetEffect();
    // The hint button's attention effect, asked for once a level has run for 60 s (counted
    // from the frame its scene starts, and again for every level loaded).
    virtual void ShowHelpEffect();
    virtual void HideHelpEffect();
    void HideSetting();  // the settings panel's "Hide" animation closes it
    // The hint panel: the level's picture ("Help/Pic/L_" and its number), hidden behind a
    // rewarded video while showAd is set and the level's "Ad_" key is not in the completed
    // list.
    // With stages, the first stage that holds gives a text nudge and its picture waits for
    // "HintPicture" (ShowHintPicture), which shows it, or the lock, as a single picture is.
    void ShowHelp();
    void ShowHintPicture();
    void HideHelp();
    // The "ShowAd" event: asks for a video for the current level; none to be had shows
    // the no-video notice at once.
    void ShowAd();
    // The SDK's reward granted: unlocks the hint of the level that asked for the video,
    // whatever level is open now, and shows it if that level's hint is open.
    void OnAdSuccess(const std::string& placement);
    // No video could be shown: the no-video notice.
    void OnAdFailed(const std::string& placement);
    // The player closed the video before its end: the notice says the hint stays locked.
    void OnAdSkipped(const std::string& placement);

    // For tests and the debugger.
    int CurrentLevel() const { return currentLevel; }
    int AdLevel() const { return adLevel; }
    // The stage the hint panel showed last; -1: the level's single picture.
    int ShownHintStage() const { return hintStage; }
    Engine::SceneObject* CurrentTemplate() const { return sceneObject.Get(); }
    const std::vector<Engine::Ref<LevelItem>>& LevelButtons() const { return levelButtons; }

    // The number between the first "_" and the next one (or the end): "Level_7" gives 7.
    // None when that is not a decimal number.
    static std::optional<int> LevelNumber(std::string_view name);
    // "Help/Pic/L_7" for 7.
    static std::string HintPicturePath(int level);

    // The inventory bar on itemPanel; null when there is none.
    ItemBar* Bar() const;

private:
    void ToggleSound();
    void ToggleMusic();
    void ToggleColourMarks();
    void PlayMusicFor(std::string_view templatePath);
    void RefreshMusic();
    void ShowNoVideo(bool skipped = false);  // the hint panel's no-video state
    // The picture (or its lock) of the hint at path.
    void ShowHintPictureAt(const std::string& path);
    void ShowSoundFaces(bool on);
    void HoldCover();  // the switch's cover stays while the new room's pictures come in

    Engine::Ref<Engine::SceneObject> sceneObject;
    int currentLevel = 0;
    int adLevel = 0;  // the level whose video is playing; 0: none asked for
    int hintStage = -1;
    std::string hintPicture;  // the picture the open hint shows on request
    std::vector<Engine::Ref<LevelItem>> levelButtons;
    std::string startLevel;
    bool loadedAfterDraw = false;
    std::string loadedPath;  // a switch whose line waits for its first frame
    std::chrono::steady_clock::time_point loadStart;
    bool reportedButtons = false;  // a short level list is logged once
    float levelTime = 0;           // seconds the current level's scene has run
    bool coverHeld = false;        // the cover's animator is stopped (at coverSpeed before)
    float coverSpeed = 1;
    std::vector<std::string> noticeQueue;  // localisation ids not yet shown
    float noticeLeft = 0;                  // seconds the shown notice stays

    void ShowNotices(float deltaTime);
};

// Sets a shown number on an object's text: the localised text's replacement when it has
// one, else the text widget's own text.
void ShowNumber(Engine::SceneObject* object, int number);

// The part of an object's name between its first "_" and the next (or the end): "3" of
// "LevelButton_3", "ja" of "Toggle_ja"; empty without a "_".
std::string_view NameField(std::string_view name);

// Closes a panel with its own "Hide" animation; one without an animator just goes.
void ClosePanel(const Engine::Ref<Engine::SceneObject>& panel);

}  // namespace UI
}  // namespace Puzzle
