// The sound manager, oSoundManager: the one instance, made at boot and kept
// across rooms, that every sound effect plays as. It keeps the listener at
// the view's corner, the master gain and its own emitters, evens out the
// looping action sounds of several object kinds by how many play at once,
// and stops the goal fanfare and frees emitters as each room ends.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

constexpr double kParked = -6969;
using game::assets::kBossLocked;
using game::assets::kBumper;
using game::assets::kEnemyNoSplash;
using game::assets::kHardShellA;
using game::assets::kHookTrade;
using game::assets::kLoopingWalker;
using game::assets::kRegenerator;
using game::assets::kRegeneratorB;
using game::assets::kPlayerOne;

// The object kinds whose looping action sounds the end step evens out, in
// the order it visits them: the loop level and the factor applied after.
struct LoopRow {
    int32_t object;
    double level, factor;
};
constexpr LoopRow kLoops[] = {
    {kBossLocked, 0.5, 1}, {kHookTrade, 0.4, 0.5}, {kHardShellA, 0.4, 0.9}, {kRegeneratorB, 0.5, 1},
    {kRegenerator, 0.5, 1}, {kLoopingWalker, 0.5, 1},   {kEnemyNoSplash, 0.5, 1},   {kBumper, 0.4, 0.5},
};
constexpr double kLevelStep = 0.2;
constexpr double kLevelFloor = 0.4;

}  // namespace

KWL_EVENT(kwl_Object_oSoundManager_Create_0) {
    Call(object_Variables);
    self[x] = kParked;
    self[y] = kParked;
    self[master] = 0;
    self[listenerX] = self[x];
    self[listenerY] = self[y];
    Call(emitter_Create);
    self[music_Fanfare] = -1;
}

KWL_EVENT(kwl_Object_oSoundManager_Step_2) {
    if (Not(Call(fn::instance_exists, AssetRef(REF_OBJECT, kPlayerOne)))) return;
    self[listenerX] = global[g::view_X1];
    self[listenerY] = global[g::view_Y1];
    Call(fn::audio_listener_position, self[listenerX], self[listenerY], 0);
    Call(fn::audio_listener_orientation, 0, 0, 1000, 0, -1, 0);
    if (IsTrue(global[g::room_JustStarted])) return;
    self[master] = global[g::option_Audio_Master] * 0.1;
    Val effectGain = global[g::option_Audio_Sound] * 0.1 * self[master];
    Call(emitter_Position, self[listenerX], self[listenerY]);
    for (const LoopRow& row : kLoops) {
        Val kind = AssetRef(REF_OBJECT, row.object);
        if (Not(Call(fn::instance_exists, kind))) continue;
        Val level = 0;
        if (Not(global[g::player_Warping])) {
            level = row.level;
            int playing = 0;
            for (auto each : With(kind)) {
                if (IsTrue(self[isInView]) && IsTrue(Call(fn::audio_is_playing, self[sfx_Action]))) ++playing;
            }
            if (playing > 1) level = level - (playing - 1) * kLevelStep;
            if (Lt(level, kLevelFloor)) level = kLevelFloor;
            level = level * row.factor;
            if (Le(global[g::option_Audio_Music], 0.5)) level = level - (1 - global[g::option_Audio_Music]) * kLevelStep;
        }
        for (auto each : With(kind)) Call(fn::audio_emitter_gain, self[lEmitter], level * effectGain);
    }
}

// Every room gives the sound manager a new pair of emitters.
KWL_EVENT(kwl_Object_oSoundManager_Other_4) { Call(emitter_Create); }

KWL_EVENT(kwl_Object_oSoundManager_Other_5) {
    self[music_Fanfare] = Call(sfx_Play, -1, 100, false, undefined, self[music_Fanfare], false);
    Call(sound_Pause, undefined, 1);
}
