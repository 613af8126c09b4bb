// Stage 21's train section: the music zones, each acting once on a player's
// touch (back to the stage track's first slot, on to its second, or silence
// under the train's ambience); the fade that keeps the train pieces'
// transparency in step with the piece the first player stands in front of;
// and the bump that jolts the screen in pairs once a player has touched it.
#include "game/assets/Assets.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;

namespace {

using stage_events::Placed;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

constexpr double kUntouchable = 40;
// The music zones' actions.
constexpr double kFirstSlot = 1;
constexpr double kSecondSlot = 2;
constexpr double kTrainAmbience = 3;
constexpr double kAmbienceGain = 0.9;
// The train pieces, by their placed ids.
constexpr int32_t kPieceA = 131407;
constexpr int32_t kPieceB = 131408;
constexpr int32_t kPieceC = 131409;
constexpr int32_t kPieceD = 131410;
// Instances flagged one step after the fade is made.
constexpr int32_t kFlaggedShard = 131660;
constexpr int32_t kFlaggedCarrier = 131473;
// The bump: the first wait is drawn from this range; then 30 steps to the
// second of a pair and 90 to the next pair.
constexpr double kFirstBumpLeast = 30;
constexpr double kFirstBumpMost = 60;
constexpr double kPairGap = 30;
constexpr double kPairPause = 60;
constexpr double kShake = 4;
constexpr double kBumpPriority = 100;
constexpr double kBumpGain = 0.3;
constexpr double kBumpPitch = 0.8;

// The train's ambience as the first layer.
void Ambience(kwl::Frame& f) { f.Call(sound_Ambience, Snd(a::kSoundTrainAmbience), undefined, undefined, undefined, kAmbienceGain, undefined); }

// The controller starts the stage track's intro afresh.
void ResetIntro(kwl::Frame& f) {
    for (auto music : f.With(Obj(a::oMusic))) {
        f.self[jukeboxMode][0] = -1;
        f.self[bgm_intro] = 0;
        f.self[bgm_hasIntro] = 1;
        f.self[bgm_introTrack] = 0;
    }
}

// Whether a controller plays the given slot.
bool PlaysSlot(kwl::Frame& f, double slot) {
    bool plays = false;
    for (auto music : f.With(Obj(a::oMusic))) {
        if (Eq(f.self[jukeboxMode][1], slot)) plays = true;
    }
    return plays;
}

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s21_SetMusic_Create_0) {
    EventInherited();
    self[scene] = 0;
}

// A zone whose controller already plays the wanted slot stays and tests
// again; any other touch acts and removes the zone.
KWL_EVENT(kwl_Object_oEvent_s21_SetMusic_Collision_pPlayer) {
    if (IsTrue(global[g::pause_All])) return;
    if (Not(other[isPlayer]) || Eq(other[state], kUntouchable)) return;
    if (Eq(self[scene], kFirstSlot)) {
        if (PlaysSlot(*this, 0)) return;
        if (Not(global[g::player_Checkpoint])) {
            Ambience(*this);
            Call(music_Stop);
            ResetIntro(*this);
            Call(music_setTrack, 1, 0, undefined, undefined, undefined);
        }
    } else if (Eq(self[scene], kSecondSlot)) {
        if (IsTrue(global[g::player_Checkpoint])) {
            if (PlaysSlot(*this, 1)) return;
            Call(music_Fade, 1, 0, 1, 0);
            Call(music_Resume);
        } else {
            Call(music_Stop);
            ResetIntro(*this);
            Call(music_setTrack, 1, 0, undefined, 1, undefined);
        }
    } else if (Eq(self[scene], kTrainAmbience)) {
        Ambience(*this);
        Call(music_Fade, 0, 0, 1, 0);
        Call(music_Pause);
    }
    Call(fn::instance_destroy);
}

KWL_EVENT(kwl_Object_oEvent_s21_SyncTrainFade_Create_0) {
    EventInherited();
    self[alarm][0] = 1;
}

KWL_EVENT(kwl_Object_oEvent_s21_SyncTrainFade_Alarm_0) {
    for (auto shard : With(Placed(kFlaggedShard))) self[skipAlpha] = 1;
    for (auto carrier : With(Placed(kFlaggedCarrier))) self[skipAlpha] = 1;
}

namespace {

// The piece's transparency, copied to the others given.
void CopyAlpha(kwl::Frame& f, int32_t from, std::initializer_list<int32_t> to) {
    Val alpha = f.Of(Placed(from))[image_alpha];
    for (int32_t piece : to) {
        for (auto each : f.With(Placed(piece))) f.self[image_alpha] = alpha;
    }
}

}  // namespace

// Only the first controlled player counts; the fourth piece only follows.
KWL_EVENT(kwl_Object_oEvent_s21_SyncTrainFade_Step_2) {
    for (auto player : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer])) continue;
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], Placed(kPieceA)))) {
            CopyAlpha(*this, kPieceA, {kPieceC, kPieceB, kPieceD});
        } else if (IsTrue(Call(fn::place_meeting, self[x], self[y], Placed(kPieceB)))) {
            CopyAlpha(*this, kPieceB, {kPieceA, kPieceD});
        } else if (IsTrue(Call(fn::place_meeting, self[x], self[y], Placed(kPieceD)))) {
            CopyAlpha(*this, kPieceD, {kPieceA, kPieceB});
        }
        break;
    }
}

KWL_EVENT(kwl_Object_oEvent_s21_TrainBump_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[scene_Time] = 0;
    self[scene] = IRandomRange(kFirstBumpLeast, kFirstBumpMost);
    self[bumpCount] = 0;
}

KWL_EVENT(kwl_Object_oEvent_s21_TrainBump_Collision_pPlayer) {
    if (Not(global[g::pause_All]) && Not(self[isActive]) && IsTrue(other[isPlayer])) self[isActive] = 1;
}

// Bumps in pairs: the wait after a bump is 30 steps, or 90 after the second
// of a pair; the first of a pair shakes 3, the second 4.
KWL_EVENT(kwl_Object_oEvent_s21_TrainBump_Step_0) {
    if (IsTrue(global[g::pause_All]) || Not(self[isActive])) return;
    self[scene_Time] += 1;
    if (Lt(self[scene_Time], self[scene])) return;
    self[scene] = kPairGap + kPairPause * self[bumpCount];
    self[scene_Time] = 0;
    self[bumpCount] = Eq(self[bumpCount], 0) ? 1 : 0;
    Call(screenshake_Impact, undefined, kShake - self[bumpCount]);
    for (auto manager : With(Obj(a::oStage))) {
        Call(sfx_Play, Snd(a::kSoundTrainBump), kBumpPriority, 0, kBumpGain, undefined, undefined, undefined, 1, kBumpPitch);
    }
}
