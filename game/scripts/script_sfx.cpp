// The script file script_sfx, its sound half: every sound effect of the game
// goes through sfx_Play, which picks an emitter, the gain from the player's
// volume settings, a pitch and a distance falloff, and plays the sound as the
// sound manager; the emitter routines give instances their emitters, move and
// free them; the event sounds fix the sound of recurring events; and the
// volume, pause and ambience routines act on sound as a whole. The music
// routines of the file are in script_sfx_music.cpp.
#include <math.h>

#include <initializer_list>

#include "game/names/Names.h"

#include "game/assets/Assets.h"

using game::assets::oSoundManager;
using game::assets::oStage;
using game::assets::oMenu;
using game::assets::oMusic;
using game::assets::oVorido;
using game::assets::kZiv;
using game::assets::kRirar;
using game::assets::kRivaza;
using game::assets::kZader;
using game::assets::kAlwaysActiveA;
using game::assets::oGoal_Spring;
using game::assets::kEnemy;
using game::assets::pPlayer;
using game::assets::kSoundMountHitVorido;
using game::assets::kSoundMountHitZiv;
using game::assets::kSoundMountHitRirar;
using game::assets::kSoundMountHitRivaza;
using game::assets::kSoundMountHitZader;
using game::assets::kSoundHurt;
using game::assets::kSoundHurtTurtle;
using game::assets::kSoundSecretFound;
using game::assets::kSoundSecretFoundAlt;
using game::assets::kSoundSplash;
using game::assets::kSoundSplashHeavy;
using game::assets::kSoundCoin;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// Gains as the settings give them: effects at a tenth of their setting,
// music at 0.045 of its own.
constexpr double kSoundVolumeStep = 0.1;
constexpr double kMusicVolumeStep = 0.045;

// A sound the audio engine does not report as playing is started again, up
// to this many attempts after the first.
constexpr int kPlayRetries = 5;

// Distance falloff of emitter sounds: the linear model, full gain up to the
// reference distance, silent at the maximum; callers within the view's
// height (or just below it) are heard from further away.
constexpr int kLinearFalloff = 3;
constexpr double kFalloffReference = 120;
constexpr double kFalloffNear = 170;
constexpr double kFalloffWide = 280;
constexpr double kBelowView = 30;

// Positions below this are instances parked outside the room: their
// emitters sound from the listener point.
constexpr double kParkedEdge = -1000;

// "Keep the current sound" for the ambience loops.
constexpr int kKeepSound = -4;

// The pose a hurt player shows.
constexpr int kHurtPose = 14;

// The hurt sound of a player that a mount has transformed, by the mount.
struct MountHurt {
    int32_t mount;
    int32_t sound;
    double gain;
};
constexpr MountHurt kMountHurts[] = {
    {oVorido, kSoundMountHitVorido, 0.8}, {kZiv, kSoundMountHitZiv, 0.8},     {kRirar, kSoundMountHitRirar, 0.8},
    {kRivaza, kSoundMountHitRivaza, 0.4}, {kZader, kSoundMountHitZader, 0.8},
};

}  // namespace

// function sfx_Play(sound, priority, loop, gain = 1, stopSound = -1,
// asMusic = false, randomPitch = 0, altPitch = false, pitch = 1): stops
// stopSound, then plays the sound as the sound manager (while it is visible)
// on the caller's emitter, on a fresh emitter of the manager at the listener
// point, or without position; gives the new voice, or -1.
struct SfxPlayFrame : kwl::Frame {
    void Run();
    void ChooseEmitter();
    void RefreshPosition();
    void PlayLoop(bool onEmitter, const Val& level);

    Val sound, priority, loop, gain, stopSound, asMusic, randomPitch, altPitch, pitch;
    Val emitter, handle, played;
    int attempts = 0;
};
KWL_ROUTINE_FRAME(kwl_Script_sfx_Play, SfxPlayFrame, 9);

void SfxPlayFrame::Run() {
    sound = arg(0);
    priority = arg(1);
    loop = arg(2);
    gain = arg(3, 1);
    stopSound = arg(4, -1);
    asMusic = arg(5, false);
    randomPitch = arg(6, 0);
    altPitch = arg(7, false);
    pitch = arg(8, 1);
    emitter = -1;
    handle = -1;
    ChooseEmitter();
    for (auto manager : With(Obj(oSoundManager))) {
        attempts = 0;
        Val channel = IsTrue(asMusic) ? global[g::option_Audio_Music] * kMusicVolumeStep
                                      : global[g::option_Audio_Sound] * kSoundVolumeStep;
        Val masterGain = self[master];
        if (IsTrue(Call(fn::audio_exists, stopSound))) Call(fn::audio_stop_sound, stopSound);
        if (Not(sound) || Not(self[visible])) continue;
        if (Ne(randomPitch, 0)) {
            const double bound = trunc(ToReal(randomPitch));
            played = pitch + 0.1 * IRandomRange(-bound, bound);
        } else if (IsTrue(altPitch)) {
            played = pitch + self[sfx_AltPitch];
            self[sfx_AltPitch] = -self[sfx_AltPitch];
        } else {
            played = pitch;
        }
        if (IsTrue(asMusic) || Eq(emitter, -1)) {
            PlayLoop(false, gain * channel * masterGain);
            continue;
        }
        Call(fn::audio_falloff_set_model, kLinearFalloff);
        Val callerY = other[y];
        const bool inView = Le(global[g::view_Y], callerY) && Le(callerY, global[g::view_Y2] + kBelowView);
        Call(fn::audio_emitter_falloff, emitter, kFalloffReference, inView ? kFalloffWide : kFalloffNear, 1);
        Call(fn::audio_emitter_gain, emitter, gain * channel * masterGain);
        PlayLoop(true, undefined);
    }
    Return(handle);
}

// Up to six attempts until the engine reports the voice playing; a plain
// sound stops its failed attempt before the next.
void SfxPlayFrame::PlayLoop(bool onEmitter, const Val& level) {
    while (Not(Call(fn::audio_is_playing, handle))) {
        if (onEmitter) {
            handle = Call(fn::audio_play_sound_on, emitter, sound, loop, priority, undefined, undefined, played);
        } else {
            if (Ne(handle, -1)) Call(fn::audio_stop_sound, handle);
            handle = Call(fn::audio_play_sound, sound, priority, loop, level, undefined, played);
        }
        if (attempts >= kPlayRetries) break;
        ++attempts;
    }
}

// The caller's looping or one-shot emitter (made again when it is gone), or
// for a one-shot sound of an instance without emitters a fresh emitter of
// the sound manager at the listener point.
void SfxPlayFrame::ChooseEmitter() {
    kwl::Var& kind = IsTrue(loop) ? lEmitter : sEmitter;
    if (Has(self, kind)) {
        if (IsTrue(Call(fn::audio_emitter_exists, self[kind]))) {
            if (Not(self[pEmitter])) RefreshPosition();
        } else {
            Call(emitter_Create);
        }
        emitter = self[kind];
        return;
    }
    if (IsTrue(loop)) return;
    for (auto manager : With(Obj(oSoundManager))) {
        Call(emitter_Create);
        Call(emitter_Position, self[listenerX], self[listenerY]);
        emitter = self[sEmitter];
    }
}

void SfxPlayFrame::RefreshPosition() {
    if (Eq(self[object_index], Obj(oSoundManager))) {
        Call(emitter_Position, self[listenerX], self[listenerY]);
    } else {
        Call(emitter_Position);
    }
}

// function emitter_Create(): gives the caller a new pair of emitters, placed
// at the caller; the caller's own code may keep them placed (pEmitter).
KWL_ROUTINE(kwl_Script_emitter_Create, 0) {
    self[sEmitter] = Call(fn::audio_emitter_create);
    self[lEmitter] = Call(fn::audio_emitter_create);
    self[pEmitter] = 0;
    Call(emitter_Position);
}

// function emitter_Clear(): frees the caller's emitters; the variables keep
// the freed numbers.
KWL_ROUTINE(kwl_Script_emitter_Clear, 0) {
    for (kwl::Var* kind : {&sEmitter, &lEmitter}) {
        if (Has(self, *kind) && IsTrue(Call(fn::audio_emitter_exists, self[*kind]))) {
            Call(fn::audio_emitter_free, self[*kind]);
        }
    }
}

// function emitter_Position(posX = x, posY = y): places the caller's
// emitters; a coordinate below -1000 (an instance parked outside the room)
// takes the sound manager's listener point instead.
KWL_ROUTINE(kwl_Script_emitter_Position, 2) {
    Val px = arg(0, self[x]);
    Val py = arg(1, self[y]);
    for (auto manager : With(Obj(oSoundManager))) {
        if (Lt(px, kParkedEdge)) px = self[listenerX];
        if (Lt(py, kParkedEdge)) py = self[listenerY];
        break;
    }
    for (kwl::Var* kind : {&sEmitter, &lEmitter}) {
        if (!Has(self, *kind)) continue;
        if (IsTrue(Call(fn::audio_emitter_exists, self[*kind]))) {
            Call(fn::audio_emitter_position, self[*kind], px, py, 0);
        }
    }
}

// ---- event sounds ----

// function sound_Coin(): the coin sound on the stage manager; a new one cuts
// off the last.
KWL_ROUTINE(kwl_Script_sound_Coin, 0) {
    for (auto manager : With(Obj(oStage))) {
        self[sfx_Coin] = Call(sfx_Play, Snd(kSoundCoin), 100, false, 0.9, self[sfx_Coin]);
    }
}

// function sound_Damage(setPose = true): the calling player's hurt sound,
// by the mount that transformed it, else by its character.
KWL_ROUTINE(kwl_Script_sound_Damage, 1) {
    Val setPose = arg(0, true);
    if (IsTrue(setPose)) self[object_Sprite] = kHurtPose;
    if (IsTrue(self[mountTransformation])) {
        for (const MountHurt& hurt : kMountHurts) {
            if (Eq(self[state_MOUNT_ID], Obj(hurt.mount))) Call(sfx_Play, Snd(hurt.sound), 100, false, hurt.gain);
        }
        return;
    }
    Call(sfx_Play, Snd(IsTrue(self[isTurtle]) ? kSoundHurtTurtle : kSoundHurt), 101, false, 0.8);
}

// function sound_SecretFound(primary = true): the secret-found jingle on the
// stage manager.
KWL_ROUTINE(kwl_Script_sound_SecretFound, 1) {
    Val primary = arg(0, true);
    for (auto manager : With(Obj(oStage))) {
        Call(sfx_Play, Snd(IsTrue(primary) ? kSoundSecretFound : kSoundSecretFoundAlt), 100, false, 1);
    }
}

// function sound_Splash(splashKind = 1): the caller's splash into water, in
// place of whatever action sound it was playing.
KWL_ROUTINE(kwl_Script_sound_Splash, 1) {
    Val splashKind = arg(0, 1);
    if (Eq(splashKind, 1)) {
        self[sfx_Action] = Call(sfx_Play, Snd(kSoundSplash), 80, false, 0.5, self[sfx_Action]);
    } else if (Eq(splashKind, 2)) {
        self[sfx_Action] = Call(sfx_Play, Snd(kSoundSplashHeavy), 80, false, 0.5, self[sfx_Action]);
    }
}

// function sound_Menu(sound, volumeDivisor = 1, overlap = false, target = oMenu,
// gain = 1): the menu sound, played as each instance of target; a new one
// cuts off the instance's last unless it may overlap. Gives the voice, or -1.
KWL_ROUTINE(kwl_Script_sound_Menu, 5) {
    Val sound = arg(0);
    Val volumeDivisor = arg(1, 1);
    Val overlap = arg(2, false);
    Val target = arg(3, Obj(oMenu));
    Val gain = arg(4, 1);
    Val result = -1;
    for (auto each : With(target)) {
        if (Not(volumeDivisor)) continue;
        if (Gt(volumeDivisor, 1)) gain = gain / volumeDivisor;
        if (IsTrue(overlap)) {
            result = Call(sfx_Play, sound, 100, false, gain);
        } else {
            // An instance that has played no menu sound yet has nothing to
            // cut off.
            Val last = Has(self, menuSound) ? Val(self[menuSound]) : Val(-1);
            self[menuSound] = Call(sfx_Play, sound, 100, false, gain, last);
            result = self[menuSound];
        }
    }
    Return(result);
}

// ---- sound as a whole ----

// function sound_volume(kind, value): the music (0) or effect (1) volume
// setting, 0 to 10; an open menu redraws its page.
KWL_ROUTINE(kwl_Script_sound_volume, 2) {
    Val kind = arg(0);
    Val value = arg(1);
    if (Gt(value, 10)) {
        value = 10;
    } else if (Lt(value, 0)) {
        value = 0;
    }
    if (Eq(kind, 0)) {
        global[g::option_Audio_Music] = value;
    } else if (Eq(kind, 1)) {
        global[g::option_Audio_Sound] = value;
    }
    for (auto menu : With(Obj(oMenu))) self[refresh] = 1;
}

// function sound_Pause(sound = -1, stop = false): pauses (or, with stop,
// stops) one sound; with no sound, stopping frees the emitters of the caller
// and of the object kinds that keep their own, and pausing pauses every sound
// but the music, which plays on when it was playing.
KWL_ROUTINE(kwl_Script_sound_Pause, 2) {
    Val sound = arg(0, -1);
    Val stop = arg(1, false);
    Call(fn::instance_activate_region, global[g::view_X] - 320, global[g::view_Y] - 180, 960, 540, true);
    if (Ne(sound, -1)) {
        Call(IsTrue(stop) ? fn::audio_stop_sound : fn::audio_pause_sound, sound);
        return;
    }
    if (IsTrue(stop)) {
        Call(emitter_Clear);
        for (int32_t kind : {kAlwaysActiveA, oGoal_Spring}) {
            for (auto each : With(Obj(kind))) Call(emitter_Clear);
        }
        for (auto each : With(Obj(kEnemy))) Call(clear_Enemy);
        for (auto each : With(Obj(pPlayer))) Call(emitter_Clear);
        return;
    }
    int playing = 0;
    for (auto music : With(Obj(oMusic))) {
        for (int i = 0; i < 3; ++i) {
            if (IsTrue(Call(fn::audio_is_playing, self[bgm_track][i]))) ++playing;
        }
    }
    Call(fn::audio_pause_all);
    if (playing >= 1) Call(music_Resume);
}

// function sound_Ambience(sound1 = -4, sound2 = -4, stop1 = false,
// stop2 = false, gain1 = 1, gain2 = 1): the stage manager's two ambience
// loops: a stop flag stops its loop, a new sound replaces it, and otherwise a
// playing loop takes the gain.
struct AmbienceFrame : kwl::Frame {
    void Run();
    void Loop(kwl::Var& voice, const Val& sound, const Val& stop, const Val& gain);
};
KWL_ROUTINE_FRAME(kwl_Script_sound_Ambience, AmbienceFrame, 6);

void AmbienceFrame::Run() {
    Val sound1 = arg(0, kKeepSound);
    Val sound2 = arg(1, kKeepSound);
    Val stop1 = arg(2, false);
    Val stop2 = arg(3, false);
    Val gain1 = arg(4, 1);
    Val gain2 = arg(5, 1);
    for (auto manager : With(Obj(oStage))) {
        Loop(ambience1, sound1, stop1, gain1);
        Loop(ambience2, sound2, stop2, gain2);
    }
}

void AmbienceFrame::Loop(kwl::Var& voice, const Val& sound, const Val& stop, const Val& gain) {
    if (IsTrue(stop)) {
        self[voice] = Call(sfx_Play, -1, 70, false, undefined, self[voice]);
    } else if (Ne(sound, kKeepSound)) {
        self[voice] = Call(sfx_Play, sound, 100, true, gain, self[voice]);
    } else if (IsTrue(Call(fn::audio_is_playing, self[voice]))) {
        Call(fn::audio_sound_gain, self[voice], gain * Call(sfxMasterVolume), 0);
    }
}

// The file's top-level code: each routine callable through a global of its
// name.
namespace {

struct Binding {
    const kwl::Global& name;
    const kwl::Script& script;
};
const Binding kBindings[] = {
    {g::music_CreateMatrix, music_CreateMatrix}, {g::music_Fade, music_Fade},
    {g::music_FocusLayer, music_FocusLayer},     {g::music_LeaveRoom, music_LeaveRoom},
    {g::music_GetPosition, music_GetPosition},   {g::music_SavePosition, music_SavePosition},
    {g::music_Pause, music_Pause},               {g::music_Resume, music_Resume},
    {g::music_Stop, music_Stop},                 {g::music_setTrack, music_setTrack},
    {g::music_setJukebox, music_setJukebox},     {g::sfx_Play, sfx_Play},
    {g::sound_volume, sound_volume},             {g::sound_Coin, sound_Coin},
    {g::sound_Damage, sound_Damage},             {g::sound_SecretFound, sound_SecretFound},
    {g::sound_Splash, sound_Splash},             {g::sound_Menu, sound_Menu},
    {g::sound_Pause, sound_Pause},               {g::sound_Ambience, sound_Ambience},
    {g::emitter_Create, emitter_Create},         {g::emitter_Clear, emitter_Clear},
    {g::emitter_Position, emitter_Position},
};

}  // namespace

KWL_ROUTINE(kwl_GlobalScript_script_sfx, 0) {
    for (const Binding& binding : kBindings) global[binding.name] = Method(binding.script.routine);
}
