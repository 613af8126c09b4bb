// The run's sound manager and music controller, made by the boot splash and
// carried into the stage: the controller's starting state, the manager's
// listener and the evening-out of the looping action sounds, its room end,
// and pausing or stopping sounds.
#include "tests/game/StageFixture.h"

KWL_BUILTIN(audio_emitter_create);
KWL_BUILTIN(audio_emitter_get_gain);
KWL_BUILTIN(audio_is_paused);
KWL_BUILTIN(audio_stop_all);

namespace {

constexpr int32_t kSaw = 223;       // loop level 0.5, factor 1
constexpr int32_t kDrill = 430;     // loop level 0.4, factor 0.5
constexpr int32_t kCameraTarget = 697;

Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

class SoundManager : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        manager = frame->Call(fn::instance_find, Obj(a::oSoundManager), 0);
        music = frame->Call(fn::instance_find, Obj(a::oMusic), 0);
        global[g::room_JustStarted] = 0;
        global[g::player_Warping] = 0;
        global[g::option_Audio_Master] = 10;
        global[g::option_Audio_Sound] = 10;
        global[g::option_Audio_Music] = 10;
    }
    void TearDown() override {
        frame->Call(audio_stop_all);
        Stage::TearDown();
    }
    // An instance of a looping-sound kind, in view, its action sound playing
    // or not, with a looping emitter of its own.
    Val Looper(int32_t object, bool playing) {
        Val inst = Create(0, 0, object);
        Of(inst)[isInView] = 1;
        Of(inst)[lEmitter] = frame->Call(audio_emitter_create);
        Of(inst)[sfx_Action] = playing ? frame->Call(fn::audio_play_sound, Snd(1), 0, true) : Val(-1);
        return inst;
    }
    double Gain(const Val& inst) { return ToReal(frame->Call(audio_emitter_get_gain, Of(inst)[lEmitter])); }
    void EndStep() {
        for (auto each : frame->With(manager)) frame->Call(fn::event_perform, 3, 2);
    }

    Val manager, music;
};

TEST_F(SoundManager, TheRunHasOneOfEachAndTheMusicStartsSilentWithTheOverrideCleared) {
    EXPECT_EQ(ToReal(frame->Call(fn::instance_number, Obj(a::oSoundManager))), 1);
    ASSERT_EQ(ToReal(frame->Call(fn::instance_number, Obj(a::oMusic))), 1);
    // The room start has chosen the room's music since: a controller made
    // now shows the state at creation.
    Val music = Create(0, 0, a::oMusic);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(ToReal(Of(music)[track][slot]), -1);
        EXPECT_EQ(ToReal(Of(music)[bgm_track][slot]), -1);
    }
    EXPECT_EQ(ToReal(Of(music)[jukeboxMode][0]), -1);
    EXPECT_EQ(ToReal(Of(music)[jukeboxMode][1]), 0);
    EXPECT_EQ(ToReal(Of(music)[jukeboxMode][2]), 0);
    EXPECT_EQ(ToReal(Of(music)[last_Fade]), 1);
    EXPECT_EQ(ToReal(Of(music)[last_FocusTrack]), -1);
    EXPECT_EQ(ToReal(Of(music)[music_Paused]), 0);
    frame->Call(fn::instance_destroy, music);
    // The manager sits far outside the room with its listener there.
    EXPECT_EQ(ToReal(Of(manager)[x]), -6969);
    EXPECT_EQ(ToReal(Of(manager)[listenerY]), -6969);
    EXPECT_EQ(ToReal(Of(manager)[music_Fanfare]), -1);
}

// The listener follows the view only while the camera's target exists, and
// while the room has just started nothing past the listener is refreshed.
TEST_F(SoundManager, TheListenerFollowsTheViewWhileTheCameraTargetExists) {
    SetView(100, 40);
    EndStep();
    EXPECT_EQ(ToReal(Of(manager)[listenerX]), -6969);
    Create(0, 0, kCameraTarget);
    global[g::room_JustStarted] = 1;
    EndStep();
    EXPECT_EQ(ToReal(Of(manager)[listenerX]), 260);
    EXPECT_EQ(ToReal(Of(manager)[listenerY]), 130);
    EXPECT_EQ(ToReal(Of(manager)[master]), 0);
    global[g::room_JustStarted] = 0;
    EndStep();
    EXPECT_EQ(ToReal(Of(manager)[master]), 1);
}

// Three saws playing: 0.5 - 2 x 0.2 is raised to 0.4; one drill: 0.4 x 0.5;
// quiet music takes a further 0.2; a warp silences them all.
TEST_F(SoundManager, LoopingActionSoundsAreEvenedOutByHowManyPlay) {
    Create(0, 0, kCameraTarget);
    Val saws[] = {Looper(kSaw, true), Looper(kSaw, true), Looper(kSaw, true), Looper(kSaw, false)};
    Val drill = Looper(kDrill, true);
    EndStep();
    for (const Val& saw : saws) EXPECT_NEAR(Gain(saw), 0.4, 1e-6);
    EXPECT_NEAR(Gain(drill), 0.2, 1e-6);
    global[g::option_Audio_Music] = 0;
    EndStep();
    EXPECT_NEAR(Gain(saws[0]), 0.2, 1e-6);
    EXPECT_NEAR(Gain(drill), 0, 1e-6);
    global[g::option_Audio_Music] = 10;
    global[g::player_Warping] = 1;
    EndStep();
    EXPECT_NEAR(Gain(saws[0]), 0, 1e-6);
    global[g::player_Warping] = 0;
    EndStep();
    EXPECT_NEAR(Gain(saws[0]), 0.4, 1e-6);
}

TEST_F(SoundManager, LeavingTheRoomStopsTheFanfare) {
    Val fanfare = frame->Call(fn::audio_play_sound, Snd(2), 0, false);
    Of(manager)[music_Fanfare] = fanfare;
    for (auto each : frame->With(manager)) frame->Call(fn::event_perform, 7, 5);
    EXPECT_EQ(ToReal(Of(manager)[music_Fanfare]), -1);
    EXPECT_FALSE(IsTrue(frame->Call(fn::audio_is_playing, fanfare)));
}

// One sound is paused or stopped alone; pausing everything leaves the music
// playing when it was playing.
TEST_F(SoundManager, PausingOneSoundOrAllButTheMusic) {
    Val one = frame->Call(fn::audio_play_sound, Snd(1), 0, true);
    Val other = frame->Call(fn::audio_play_sound, Snd(2), 0, true);
    frame->Call(sound_Pause, one);
    EXPECT_TRUE(IsTrue(frame->Call(audio_is_paused, one)));
    EXPECT_FALSE(IsTrue(frame->Call(audio_is_paused, other)));
    frame->Call(sound_Pause, other, true);
    EXPECT_FALSE(IsTrue(frame->Call(fn::audio_is_playing, other)));

    Val effect = frame->Call(fn::audio_play_sound, Snd(3), 0, true);
    Val tune = frame->Call(fn::audio_play_sound, Snd(4), 0, true);
    Of(music)[track][0] = Snd(4);
    Of(music)[bgm_track][0] = tune;
    frame->Call(sound_Pause);
    EXPECT_TRUE(IsTrue(frame->Call(audio_is_paused, effect)));
    EXPECT_FALSE(IsTrue(frame->Call(audio_is_paused, tune)));
}

}  // namespace
