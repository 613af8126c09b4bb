// Sound effects on the booted game: sfx_Play's emitters, gains, pitches and
// replacement; the emitter routines; the event sounds, the volume setting and
// the ambience loops.
#include <set>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

KWL_BUILTIN(audio_sound_get_gain);
KWL_BUILTIN(audio_sound_get_pitch);
KWL_BUILTIN(audio_emitter_get_gain);
KWL_BUILTIN(audio_emitter_get_x);
KWL_BUILTIN(audio_emitter_get_y);
KWL_BUILTIN(audio_stop_all);
KWL_BUILTIN(random_set_seed);

namespace {

std::vector<std::string>* g_heard = nullptr;

}  // namespace

KWL_ROUTINE_NAMED(sfxtest_sfx_Play, "sfxtest_sfx_Play", 9) {
    g_heard->push_back(gametest::DescribeCall("sfx_Play", *this));
    Return(Eq(arg(0), -1) ? -1 : 77);
}

namespace {

Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// An object with no events of its own.
constexpr int32_t kPlain = a::kDropDepthDown;

class Sfx : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_heard = &heard;
        sm = frame->Call(fn::instance_find, Obj(a::oSoundManager), 0);
        global[g::room_JustStarted] = 0;
        global[g::option_Audio_Master] = 10;
        global[g::option_Audio_Music] = 10;
        global[g::option_Audio_Sound] = 5;
        Of(sm)[master] = 1;
        Of(sm)[listenerX] = 260;
        Of(sm)[listenerY] = 130;
    }
    void TearDown() override {
        frame->Call(audio_stop_all);
        g_heard = nullptr;
        Stage::TearDown();
    }
    Val Play(const Val& caller, const Val& sound, bool loop, double gain, const Val& stop = -1) {
        return On(caller, sfx_Play, sound, 100, loop, gain, stop);
    }
    bool Playing(const Val& voice) { return IsTrue(frame->Call(fn::audio_is_playing, voice)); }
    double EmitterX(const Val& e) { return ToReal(frame->Call(audio_emitter_get_x, e)); }
    double EmitterY(const Val& e) { return ToReal(frame->Call(audio_emitter_get_y, e)); }
    bool Heard(const std::string& call) { return std::find(heard.begin(), heard.end(), call) != heard.end(); }

    Val sm;
    std::vector<std::string> heard;
};

// A one-shot sound plays on the caller's emitter, which follows the caller
// unless the caller places it itself; the emitter's gain is the sound's
// gain times the effect and master volumes.
TEST_F(Sfx, EffectsPlayOnTheCallersEmitterWhichFollowsIt) {
    // The script file publishes its routines as globals of their names.
    EXPECT_TRUE(IsMethod(global[g::sfx_Play]));
    EXPECT_TRUE(IsMethod(global[g::emitter_Position]));
    Val inst = Create(100, 50, kPlain);
    On(inst, emitter_Create);
    Val emitter = Of(inst)[sEmitter];
    EXPECT_EQ(EmitterX(emitter), 100);
    Of(inst)[x] = 300;
    Val voice = Play(inst, Snd(100), false, 0.8);
    EXPECT_TRUE(Playing(voice));
    EXPECT_EQ(EmitterX(emitter), 300);
    EXPECT_EQ(EmitterY(emitter), 50);
    EXPECT_NEAR(ToReal(frame->Call(audio_emitter_get_gain, emitter)), 0.8 * 0.5, 1e-6);
    Of(inst)[pEmitter] = 1;
    Of(inst)[x] = 500;
    Play(inst, Snd(100), false, 0.8);
    EXPECT_EQ(EmitterX(emitter), 300) << "the caller keeps it placed";
    // A freed emitter is made again.
    On(inst, emitter_Clear);
    EXPECT_FALSE(IsTrue(frame->Call(fn::audio_emitter_exists, emitter)));
    EXPECT_TRUE(Playing(Play(inst, Snd(100), false, 0.8)));
    EXPECT_TRUE(IsTrue(frame->Call(fn::audio_emitter_exists, Of(inst)[sEmitter])));
    // A parked coordinate takes the listener's.
    On(inst, emitter_Position, -5000, 300);
    EXPECT_EQ(EmitterX(Of(inst)[sEmitter]), 260);
    EXPECT_EQ(EmitterY(Of(inst)[sEmitter]), 300);
}

TEST_F(Sfx, WithoutEmittersASoundPlaysAtTheListenerOrWithoutPosition) {
    Val inst = Create(900, 900, kPlain);
    Val before = Of(sm)[sEmitter];
    Val voice = Play(inst, Snd(100), false, 0.6);
    EXPECT_TRUE(Playing(voice));
    Val fresh = Of(sm)[sEmitter];
    EXPECT_FALSE(Eq(fresh, before));
    EXPECT_EQ(EmitterX(fresh), 260);
    EXPECT_EQ(EmitterY(fresh), 130);
    // A loop without a looping emitter plays without position at the whole
    // gain product; a music-channel sound takes the music volume.
    Val looped = Play(inst, Snd(101), true, 0.6);
    EXPECT_NEAR(ToReal(frame->Call(audio_sound_get_gain, looped)), 0.6 * 0.5, 1e-6);
    Val tune = On(inst, sfx_Play, Snd(102), 100, false, 1, -1, true);
    EXPECT_NEAR(ToReal(frame->Call(audio_sound_get_gain, tune)), 0.45, 1e-6);
}

// Stopping only, an invisible manager, and the replacement of a stored
// sound.
TEST_F(Sfx, AStoredSoundIsReplacedOrStopped) {
    Val inst = Create(0, 0, kPlain);
    Val first = Play(inst, Snd(100), true, 1);
    Val second = Play(inst, Snd(101), true, 1, first);
    EXPECT_FALSE(Playing(first));
    EXPECT_TRUE(Playing(second));
    EXPECT_EQ(ToReal(Play(inst, -1, false, 1, second)), -1);
    EXPECT_FALSE(Playing(second));
    Val third = Play(inst, Snd(100), true, 1);
    Of(sm)[visible] = 0;
    EXPECT_EQ(ToReal(Play(inst, Snd(101), true, 1, third)), -1);
    EXPECT_FALSE(Playing(third));
    Of(sm)[visible] = 1;
}

// The alternating step flips for every caller; a random pitch moves by
// whole tenths and leaves the step alone.
TEST_F(Sfx, PitchesAlternateOrMoveByRandomTenths) {
    Val a = Create(0, 0, kPlain);
    Val b = Create(0, 0, kPlain);
    Of(sm)[sfx_AltPitch] = 0.1;
    auto pitchOf = [&](const Val& voice) { return ToReal(frame->Call(audio_sound_get_pitch, voice)); };
    EXPECT_NEAR(pitchOf(On(a, sfx_Play, Snd(100), 100, false, 1, -1, false, 0, true, 1)), 1.1, 1e-6);
    EXPECT_NEAR(pitchOf(On(b, sfx_Play, Snd(100), 100, false, 1, -1, false, 0, true, 1)), 0.9, 1e-6);
    frame->Call(random_set_seed, 7);
    std::set<int> seen;
    for (int n = 0; n < 40; ++n) {
        const double p = pitchOf(On(a, sfx_Play, Snd(100), 100, false, 1, -1, false, 2.7, true, 1));
        seen.insert(int(std::lround(p * 10)));
    }
    EXPECT_EQ(seen, (std::set<int>{8, 9, 10, 11, 12}));
    EXPECT_NEAR(ToReal(Of(sm)[sfx_AltPitch]), 0.1, 1e-9);
}

// ---- event sounds ----

TEST_F(Sfx, EventSoundsPickTheirSoundAndWhoPlaysIt) {
    gametest::ScriptSwap swap(sfx_Play, sfxtest_sfx_Play);
    Val p = Player(0, 0, 0);
    Of(p)[mountTransformation] = 0;
    Of(p)[isTurtle] = 1;
    Of(p)[object_Sprite] = 3;
    On(p, sound_Damage, false);
    EXPECT_EQ(heard.back(), "sfx_Play(344,101,0,0.8)");
    EXPECT_EQ(V(p, object_Sprite), 3);
    struct Mount {
        int32_t object;
        const char* call;
    };
    Of(p)[mountTransformation] = 1;
    for (const Mount& m : {Mount{a::oVorido, "sfx_Play(272,100,0,0.8)"}, Mount{a::kRivaza, "sfx_Play(291,100,0,0.4)"},
                           Mount{a::kZader, "sfx_Play(300,100,0,0.8)"}}) {
        Of(p)[state_MOUNT_ID] = Obj(m.object);
        On(p, sound_Damage);
        EXPECT_EQ(heard.back(), m.call);
    }
    EXPECT_EQ(V(p, object_Sprite), 14);
    heard.clear();
    Of(p)[state_MOUNT_ID] = Obj(a::oStage);
    On(p, sound_Damage);
    EXPECT_TRUE(heard.empty()) << "no hurt sound for another mount";

    Of(p)[sfx_Action] = 5;
    On(p, sound_Splash, 3);
    EXPECT_TRUE(heard.empty());
    On(p, sound_Splash);
    EXPECT_EQ(heard.back(), "sfx_Play(400,80,0,0.5,5)");
    EXPECT_EQ(V(p, sfx_Action), 77);

    // The coin and secret sounds play as the stage manager, only when it is
    // there; the coin replaces its last one.
    frame->Call(sound_Coin);
    EXPECT_TRUE(heard.size() == 1);
    Manager();
    Of(manager)[sfx_Coin] = 9;
    frame->Call(sound_Coin);
    EXPECT_EQ(heard.back(), "sfx_Play(160,100,0,0.9,9)");
    frame->Call(sound_SecretFound, false);
    EXPECT_EQ(heard.back(), "sfx_Play(325,100,0,1)");

    // Menu sounds: none without a menu; a divisor of 0 plays nothing, 2
    // halves the gain; overlapping ones keep the stored sound.
    EXPECT_EQ(ToReal(frame->Call(sound_Menu, Snd(5))), -1);
    EXPECT_EQ(ToReal(frame->Call(sound_Menu, Snd(5), 0, false, manager)), -1);
    Of(manager)[menuSound] = 4;
    EXPECT_EQ(ToReal(frame->Call(sound_Menu, Snd(5), 2, false, manager)), 77);
    EXPECT_EQ(heard.back(), "sfx_Play(5,100,0,0.5,4)");
    EXPECT_EQ(M(menuSound), 77);
    frame->Call(sound_Menu, Snd(6), 1, true, manager, 0.3);
    EXPECT_EQ(heard.back(), "sfx_Play(6,100,0,0.3)");
}

TEST_F(Sfx, TheVolumeSettingIsClampedAndTheMenuAskedToRedraw) {
    Val menu = Create(0, 0, a::oMenu);
    struct Case {
        double kind, value, music, sound;
    };
    for (const Case& c : {Case{0, 12, 10, 5}, Case{1, -3, 10, 0}, Case{0, 4, 4, 0}, Case{2, 7, 4, 0}}) {
        Of(menu)[refresh] = 0;
        frame->Call(sound_volume, c.kind, c.value);
        EXPECT_EQ(G(g::option_Audio_Music), c.music) << c.kind << " " << c.value;
        EXPECT_EQ(G(g::option_Audio_Sound), c.sound) << c.kind << " " << c.value;
        EXPECT_EQ(V(menu, refresh), 1);
    }
}

// The stage manager's ambience loops: a new sound replaces its loop only, a
// stop wins over a new sound, and no arguments re-apply the gain.
TEST_F(Sfx, AmbienceLoopsAreStartedReplacedAndStopped) {
    frame->Call(sound_Ambience, Snd(80));  // no stage manager: nothing
    Manager();
    Of(manager)[ambience1] = -1;
    Of(manager)[ambience2] = -1;
    frame->Call(sound_Ambience, Snd(80), Snd(81), false, false, 0.7, 1);
    Val one = Of(manager)[ambience1];
    Val two = Of(manager)[ambience2];
    EXPECT_TRUE(Playing(one));
    EXPECT_TRUE(Playing(two));
    frame->Call(fn::audio_sound_gain, one, 0.01, 0);
    frame->Call(sound_Ambience);
    EXPECT_NEAR(ToReal(frame->Call(audio_sound_get_gain, one)), 0.5, 1e-6);
    frame->Call(sound_Ambience, Snd(82));
    EXPECT_FALSE(Playing(one));
    EXPECT_TRUE(Playing(Of(manager)[ambience1]));
    EXPECT_TRUE(Eq(Of(manager)[ambience2], two));
    frame->Call(sound_Ambience, undefined, Snd(83), false, true);
    EXPECT_EQ(M(ambience2), -1);
    EXPECT_FALSE(Playing(two));
}

}  // namespace
