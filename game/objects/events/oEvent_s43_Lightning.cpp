// Stage 43's lightning: a trigger that works with the storm cloud. While it
// waits it watches the players: one within 300 pixels makes the cloud look
// alert, one within 100 makes it show its strike warning with a sound. A
// player's touch brings the strike: the music stops, the cloud strikes, the
// lighting flashes at once and every player character is struck dead, each
// with its damage sound, rumble, hit pause and spark. The trigger is then
// spent. Its alarm, set elsewhere, starts the screen transition.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// How near a player makes the cloud warn of a strike, and look alert.
constexpr double kWarnRange = 100;
constexpr double kAlertRange = 300;
// The warning sound's pitch; the cloud's squash as it strikes.
constexpr double kWarnPitch = 0.8;
constexpr double kStrikeSquishX = 1.1;
constexpr double kStrikeSquishY = 1.3;
// The hit pause of a struck player; where its spark goes.
constexpr double kHitPause = 10;
constexpr double kSparkBelow = 5;
constexpr double kSparkInFront = 50;
// The runner's event kind and number of an end step.
constexpr double kStepEvent = 3;
constexpr double kEndStep = 2;
// The transition: its first half (shorter when hasty), second half, pause
// between them, and the directions of the two halves.
constexpr double kFirstHalf = 30;
constexpr double kHastyCut = 6;
constexpr double kSecondHalf = 60;
constexpr double kTransitionPause = 150;
constexpr double kFirstDirection = 6;
constexpr double kSecondDirection = 0;

// The cloud's alert look, which it also keeps when it strikes.
void CloudAlert(kwl::Frame& f) {
    f.self[sprite_index] = Spr(a::kSpriteStormAlert);
    f.self[bodySprite] = Spr(a::kSpriteStormBody);
    f.self[mouthSprite] = Spr(a::kSpriteStormMouth);
}

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s43_Lightning_Create_0) {
    EventInherited();
    self[isActive] = 0;
}

KWL_EVENT(kwl_Object_oEvent_s43_Lightning_Alarm_0) {
    Val firstHalf = kFirstHalf - kHastyCut * global[g::option_Gameplay_Hasty];
    self[transition] = Call(screenTransition, firstHalf, kSecondHalf, kTransitionPause, Spr(a::kSpriteTransition),
                            undefined, undefined, undefined, kFirstDirection, kSecondDirection);
}

// The first player within warning range decides the frame; players merely
// within alert range leave the scan going on.
KWL_EVENT(kwl_Object_oEvent_s43_Lightning_Step_0) {
    if (IsTrue(global[g::pause_All]) || IsTrue(self[isActive])) return;
    Val trigger = self[id];
    for (auto player : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer])) continue;
        Val gap = Call(fn::distance_to_object, trigger);
        if (Lt(gap, kWarnRange)) {
            for (auto cloud : With(Obj(a::oVirazStorm))) {
                if (Ne(self[sprite_index], Spr(a::kSpriteStormWarning))) {
                    self[sprite_index] = Spr(a::kSpriteStormWarning);
                    Call(sfx_Play, Snd(a::kSoundStormWarning), 100, 0, 1, undefined, undefined, undefined, undefined,
                         kWarnPitch);
                }
            }
            break;
        }
        if (Lt(gap, kAlertRange)) {
            for (auto cloud : With(Obj(a::oVirazStorm))) CloudAlert(*this);
        }
    }
}

KWL_EVENT(kwl_Object_oEvent_s43_Lightning_Collision_pPlayer) {
    if (Not(other[isPlayer])) return;
    if (IsTrue(self[isActive])) return;
    Call(music_Stop);
    for (auto cloud : With(Obj(a::oVirazStorm))) {
        CloudAlert(*this);
        self[image_index] = 0;
        Call(squish_Set, kStrikeSquishX, kStrikeSquishY);
    }
    // The flash: the lighting's end step runs now, with lightning on and
    // its countdown at zero.
    for (auto lighting : With(Obj(a::oDayNight))) {
        global[g::weather_Lightning] = 1;
        self[countdown] = 0;
        EventPerform(kStepEvent, kEndStep);
        global[g::weather_Lightning] = 0;
    }
    bool thunder = false;
    for (auto struck : With(Obj(a::pPlayer))) {
        self[isDead] = 1;
        self[isDying] = 2;
        Call(player_ClearSounds);
        Call(gamepad_Vibrate, 1, 1, 1);
        if (IsTrue(self[isPlayer])) {
            Call(sound_Damage);
            if (Not(self[isMultiplayer_FreeRoam])) Call(pause_Target, 1, 0, 0, kHitPause);
            Call(effect, Obj(a::oEffect), Spr(a::kSpriteStrikeSpark), self[x], self[y] + kSparkBelow,
                 global[g::layer_Player] - kSparkInFront, undefined, undefined, 0, 0);
        }
        if (!thunder) {
            Call(sfx_Play, Snd(a::kSoundThunder1), 100, 0);
            thunder = true;
        }
    }
    self[isActive] = 1;
}
