// Stage 22's and stage 24's events: the jellibonz, which appear and vanish in
// two alternating groups once a player has touched their event, with a sound
// at each swap louder the more of them come out in view; the zone that moves
// stage 22's aurora out of sight; and stage 24's change from sunset to
// aurora, which fades the sunset out and the aurora in to half opacity and
// almost stops the day-night clock.
#include "game/assets/Assets.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;

namespace {

using stage_events::Placed;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The jellibonz and their event's states.
constexpr int32_t kJellibonz = a::kPausedSprites;
constexpr double kWaiting = -1;
constexpr double kWaking = 0;
constexpr double kRunning = 1;
constexpr double kSwapSteps = 120;
constexpr double kSoundPriority = 80;
// The swap's gain: a quarter per jellibonz coming out in view, between a
// half and full.
constexpr double kGainPerBonz = 0.25;
constexpr double kLeastGain = 0.5;
// Stage 22's aurora is parked this far down.
constexpr double kOutOfSight = 9999;
// Stage 24: the sunset's fade per step, the aurora's, and the aurora's
// ceiling; the day-night clock's speed once the aurora is on.
constexpr int32_t kSunset = 130016;
constexpr double kSunsetFade = 0.005;
constexpr double kAuroraFade = 0.001;
constexpr double kAuroraCeiling = 0.5;
constexpr double kSlowClock = 0.00001;

// Every jellibonz woken and set vanishing, as the room starts.
void StartVanishing(kwl::Frame& f) {
    f.Call(fn::instance_activate_object, Obj(kJellibonz));
    for (auto bonz : f.With(Obj(kJellibonz))) {
        f.self[sprite_index] = f.self[spawnOutSprite];
        f.self[image_index] = 0;
        f.self[isActive] = 0;
    }
}

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s22_Jellibonz_Create_0) {
    EventInherited();
    self[isActive] = kWaiting;
    self[bonzToggle] = 0;
    self[bonzTimer] = 1;
    self[bonzTimerMax] = kSwapSteps;
    self[alarm][0] = 1;
}

KWL_EVENT(kwl_Object_oEvent_s22_Jellibonz_Alarm_0) { StartVanishing(*this); }

// Any of the player family, paused or not.
KWL_EVENT(kwl_Object_oEvent_s22_Jellibonz_Collision_pPlayer) {
    if (!Eq(self[isActive], kWaiting)) return;
    for (auto manager : With(Obj(a::oStage))) Call(sfx_Play, Snd(a::kSoundJellibonzWake), kSoundPriority, false);
    self[isActive] = kRunning;
}

KWL_EVENT(kwl_Object_oEvent_s22_Jellibonz_Step_1) {
    if (IsTrue(global[g::pause_All])) return;
    if (Eq(self[isActive], kRunning)) {
        if (Eq(self[bonzTimer], 0)) return;
        self[bonzTimer] -= 1;
        if (!Eq(self[bonzTimer], 0)) return;
        self[bonzTimer] = self[bonzTimerMax];
        self[bonzToggle] = Eq(self[bonzToggle], 1) ? 0 : 1;
        Call(fn::instance_activate_object, Obj(kJellibonz));
        Val toggle = self[bonzToggle];
        double seen = 0;
        for (auto bonz : With(Obj(kJellibonz))) {
            if (Eq(self[bonzCycle], toggle)) {
                // Its animation end makes it active.
                self[sprite_index] = self[spawnInSprite];
                self[image_index] = 0;
                seen += ToReal(Call(inView));
            } else {
                if (IsTrue(self[isActive])) {
                    self[sprite_index] = self[spawnOutSprite];
                    self[image_index] = 0;
                }
                self[isActive] = 0;
            }
        }
        Val gain = Clamp(seen * kGainPerBonz, kLeastGain, 1);
        for (auto manager : With(Obj(a::oStage))) {
            Call(sfx_Play, Snd(a::kSoundJellibonzSwap), kSoundPriority, false, gain, undefined, undefined, undefined,
                 true);
        }
    } else if (Eq(self[isActive], kWaking)) {
        Call(fn::instance_activate_object, Obj(kJellibonz));
        self[isActive] = kRunning;
    }
}

KWL_EVENT(kwl_Object_oEvent_s22_RemoveAurora_Create_0) {
    EventInherited();
    self[isActive] = 0;
}

// Any of the player family, paused or not.
KWL_EVENT(kwl_Object_oEvent_s22_RemoveAurora_Collision_pPlayer) {
    if (IsTrue(self[isActive])) return;
    for (auto aurora : With(Obj(a::kAuroraBackground))) self[startY] = kOutOfSight;
    self[isActive] = 1;
}

KWL_EVENT(kwl_Object_oEvent_s24_SunsetToAurora_Create_0) {
    EventInherited();
    for (auto aurora : With(Obj(a::kAuroraBackground))) self[image_alpha] = 0;
}

// Runs paused too.
KWL_EVENT(kwl_Object_oEvent_s24_SunsetToAurora_Step_0) {
    if (Eq(self[isActive], 0)) {
        for (auto aurora : With(Obj(a::kAuroraBackground))) self[image_alpha] = 0;
        return;
    }
    if (IsTrue(global[g::room_JustStarted])) {
        for (auto sunset : With(Placed(kSunset))) self[image_alpha] = 0;
        for (auto aurora : With(Obj(a::kAuroraBackground))) self[image_alpha] = 1;
        return;
    }
    for (auto sunset : With(Placed(kSunset))) {
        self[image_alpha] = Clamp(self[image_alpha] - kSunsetFade, 0, 1);
    }
    for (auto aurora : With(Obj(a::kAuroraBackground))) {
        self[image_alpha] = Clamp(self[image_alpha] + kAuroraFade, 0, kAuroraCeiling);
    }
}

// Not in the room's first frame, and only by a character that can collide.
KWL_EVENT(kwl_Object_oEvent_s24_SunsetToAurora_Collision_pPlayer) {
    if (IsTrue(self[isActive]) || IsTrue(Call(room_FirstFrame))) return;
    Val event = self[id];
    for (auto character : With(other)) {
        if (!IsTrue(Call(player_CanCollide, self[id]))) return;
        Of(event)[isActive] = 1;
        for (auto clock : With(Obj(a::oDayNight))) self[timeSpeed] = kSlowClock;
    }
}
