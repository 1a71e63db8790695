// The named-sound player and the movie helper, with the "sound" setting on and off.
#include "core/game.h"
#include "engine/animator.h"
#include "game/register_types.h"
#include "media/movie_helper.h"
#include "support/scene_fixture.h"

namespace ScriptTest {
namespace {

class MediaTest : public ScriptLevel {
protected:
    // Builds one string per audio event, the event's kind followed by its clip path when it has
    // one, so a played click reads "play Sound/click".
    Strings Events() const {
        Strings out;
        for (const auto& e : audioOut.Events())
            out.push_back(e.what + (e.clip.empty() ? "" : " " + e.clip));
        return out;
    }
};

TEST_F(MediaTest, AudioPlaysOneClipAtATime) {
    static Engine::AudioClip other;  // outlives the world that plays it
    other.path = "Sound/other";
    audio->clips.push_back({"click", &other});  // a second entry of a name is never played
    audio->PlayAudio("click", true);
    audio->PlayAudio("nothing", false);  // unknown: the loop keeps playing
    // The player works through an AudioSource on its own object, so loop and play state are read
    // from that component.
    auto* source = audio->Owner().GetComponent<Engine::AudioSource>();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->loop);
    audio->PlayAudio("door", false);  // cuts the loop off
    EXPECT_FALSE(source->loop);
    audio->StopAudio();
    EXPECT_FALSE(source->IsPlaying());
    for (const auto& e : audioOut.Events())
        EXPECT_NE(e.clip, "Sound/other");
}

// With the setting at 0 both calls are ignored, so the looping click started earlier goes on
// playing instead of being cut off.
TEST_F(MediaTest, SoundOffNeitherPlaysNorStops) {
    audio->PlayAudio("click", true);
    Puzzle::Player::SetSetting(Puzzle::Player::SettingSound, 0);
    // Taken after the first click was recorded, so the later comparison covers only the stop and
    // the play made while sound is off.
    const Strings before = Events();
    audio->StopAudio();
    audio->PlayAudio("door", false);
    EXPECT_EQ(Events(), before);
    EXPECT_TRUE(audio->Owner().GetComponent<Engine::AudioSource>()->IsPlaying());
    Puzzle::Player::SetSetting(Puzzle::Player::SettingSound, 1);
    audio->StopAudio();
    EXPECT_FALSE(audio->Owner().GetComponent<Engine::AudioSource>()->IsPlaying());
}

TEST_F(MediaTest, MovieHelperIsDrivenByNameFromAnimationEvents) {
    Puzzle::RegisterGameTypes();
    Engine::SceneObject& movie = Add("Movie");
    auto& own = movie.AddComponent<Engine::Animator>();
    // The source's own clip is what PlaySound plays, while PlaySoundAt picks from audioClips.
    // Giving them different clips lets the event list tell the two apart.
    movie.AddComponent<Engine::AudioSource>().clip = &door;
    auto& helper = movie.AddComponent<Util::MovieHelper>();
    auto& other = Add("Other").AddComponent<Engine::Animator>();
    // PlayMovie sets its trigger on this assigned animator, whereas Pause, Resume, Stop and
    // SetSpeed act on the Animator beside the helper. Two animators are needed to show the split.
    helper.animator = &other;
    helper.audioClips = {&click};
    driver.StepFrames(1);

    EXPECT_TRUE(helper.CallMethod("PlayMovie", std::string("Open")));
    EXPECT_TRUE(other.IsTriggerSet("Open"));
    EXPECT_FALSE(own.IsTriggerSet("Open"));
    EXPECT_TRUE(helper.CallMethod("Pause"));
    EXPECT_FALSE(own.IsEnabled());
    EXPECT_TRUE(helper.CallMethod("Resume"));
    EXPECT_TRUE(own.IsEnabled());
    EXPECT_TRUE(helper.CallMethod("Stop"));
    EXPECT_FALSE(own.IsEnabled());
    EXPECT_TRUE(helper.CallMethod("SetSpeed", 0.5f));
    EXPECT_EQ(own.speed, 0.5f);

    // The true result means only that the method name was found. The one-entry list makes 0 the
    // sole valid index, so -1 and 1 fall just outside it.
    EXPECT_TRUE(helper.CallMethod("PlaySoundAt", -1));
    EXPECT_TRUE(helper.CallMethod("PlaySoundAt", 1));
    EXPECT_TRUE(Events().empty()) << "indexes outside the clips play nothing";
    EXPECT_TRUE(helper.CallMethod("PlaySoundAt", 0));
    EXPECT_TRUE(helper.CallMethod("PlaySound"));
    EXPECT_EQ(Events(), (Strings{"play Sound/click", "play Sound/door"}));
    Puzzle::Player::SetSetting(Puzzle::Player::SettingSound, 0);
    helper.PlaySound();
    helper.PlaySoundAt(0);
    EXPECT_EQ(Events().size(), 2u);

    EXPECT_TRUE(helper.CallMethod("Deactive"));
    EXPECT_FALSE(movie.ActiveSelf());
}

TEST_F(MediaTest, MovieHelperWithoutItsComponentsDoesNothing) {
    auto& helper = Add("Bare").AddComponent<Util::MovieHelper>();
    driver.StepFrames(1);
    helper.PlayMovie("Open");
    helper.Stop();
    helper.Resume();
    helper.SetSpeed(2);
    helper.PlaySound();
    // Index 0 is now in range but holds no clip, which must be tolerated like an absent component.
    helper.audioClips = {nullptr};
    helper.PlaySoundAt(0);
    EXPECT_TRUE(Events().empty());
}

}  // namespace
}  // namespace ScriptTest
