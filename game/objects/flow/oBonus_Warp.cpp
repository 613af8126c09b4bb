// The bonus warp, oBonus_Warp: the entrance of a bonus room, or, when its
// nonBonus flag is set, a plain room warp. A counted touch captures the
// players (alarm 1), covers the screen (alarm 2) and switches to the target
// room (alarm 0), leaving the return point for the warp-back marker. On a
// bonus entrance a jump between the skip window's bounds shortens the wait
// (alarm 3). A dying player who touches a bonus entrance gets the entrance's
// music and cover but no warp.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

using game::assets::kBonusCondition_Default;
using game::assets::kBonusGateSprite;
using game::assets::kSoundBonusWarpOpen;
using game::assets::kSoundRoomWarpAppear;
using game::assets::kSpriteBonusWarpClose;
using game::assets::kSpriteBonusWarpCollected;
using game::assets::kSpriteBonusWarpIdle;
using game::assets::kSpriteRoomWarpPicture;
using game::assets::kSpriteTransitionRetry;
using game::assets::oCamera;
using game::assets::oGUI_ButtonPrompt;
using game::assets::oGUI_ScreenTransition;
using game::assets::oMusic;
using game::assets::oStage;
using game::assets::pPlayer;
using game::assets::s21b1;
using game::assets::s22b3;

namespace {

// player_Warping while the players are carried into the warp.
constexpr double kWarping = 600;
// Poses of a warping player on foot and riding a mount.
constexpr double kPoseWarp = 59;
constexpr double kPoseWarpMounted = 77;
// Steps from the touch to the cover.
constexpr double kCoverDelay = 90;
// Steps from the cover to the warp: a plain warp, and a bonus entrance
// (held as 379 whole steps).
constexpr double kPlainWait = 30;
constexpr double kBonusWait = 379.2;
// A cover held until the warp shortens it.
constexpr double kHold = 9999;
// The stage object's death alarm: after a dying touch of a bonus entrance,
// of a plain warp, and after a skip.
constexpr double kDeathBonusAlarm = 537;
constexpr double kDeathPlainAlarm = 600;
constexpr double kDeathSkipAlarm = 129;
// collided values of a bonus entrance: the button prompts go at this count,
// the skip window closes after the last, and this marks a skip done.
constexpr double kPromptsDismissed = 390;
constexpr double kSkipWindowEnd = 411;
constexpr double kSkipped = 9999;
// The skip window opens after this many seconds (fewer in hasty play).
constexpr double kSkipSeconds = 2.45;
constexpr double kSkipSecondsHasty = 1.5;
// Where the music restarts after a skip, in seconds.
constexpr double kSkipMusicPosition = 6.82;
// A player that is being carried or locked in a state no touch counts in.
constexpr double kStateNoWarp = 40;
// From this solo mode on, a dying player's touch is ignored.
constexpr double kSoloNoDeathWarp = 3;

}  // namespace

KWL_EVENT(kwl_Object_oBonus_Warp_Create_0) {
    EventInherited();
    Call(emitter_Create);
    self[drawSpotlight] = 0;
    self[target_Room] = self[room];
    self[target_WarpBack] = noone;
    self[nonBonus] = 1;
    self[deathBonus] = 0;
    self[collided] = 0;
    self[condition] = Obj(kBonusCondition_Default);
    self[mX] = 0;
    self[mY] = 0;
    self[returnEvent] = noone;
    self[isActive] = 2;
    self[isInView] = 0;
    self[isCollected] = 0;
    self[coinNumber] = 1;
    self[hasCoin] = -1;
    self[hasCoinNumber] = -1;
    self[chaos_Magnet] = 0;
    self[chaos_Repel] = 0;
    self[mH] = 0;
    self[mV] = 0;
    self[transition] = noone;
    self[startDepth] = self[depth];
    self[alarm][11] = 1;
}

// The room choice: the randomizer's counterpart of the target, and from a
// stage room's name ("s" + stage, "b" + bonus) whether it is a bonus room.
KWL_EVENT(kwl_Object_oBonus_Warp_Alarm_11) {
    if (Ne(self[target_Room], Rm(s22b3)) && Ne(self[target_Room], Rm(s21b1))) {
        self[target_Room] = Call(randomizer_RoomSwitch, self[target_Room], 0);
    }
    Val name = Call(fn::room_get_name, self[target_Room]);
    if (Ne(Call(fn::string_char_at, name, 1), "s"_s)) return;
    Val parts = Call(fn::string_split, name + "b"_s, "b"_s);
    Val stagePart = Call(fn::string_split, parts[0], "s"_s);
    Val stage = Call(fn::real, stagePart[1]) - 1;
    if (Ne(parts[1], ""_s)) {
        Val bonus = Call(fn::real, parts[1]);
        self[coinNumber] = bonus;
        self[isCollected] = Gt(global[g::array_MoonCoins][stage][bonus - 1], 0);
        self[nonBonus] = -1;
    } else {
        self[nonBonus] = 1;
    }
}

KWL_EVENT(kwl_Object_oBonus_Warp_Step_1) {
    if (IsTrue(global[g::room_JustStarted])) return;
    if (Gt(self[alarm][11], 0.5)) {
        EventPerform(2, 11);
        self[alarm][11] = 0;
    }
    if (IsTrue(self[isInView]) && IsTrue(self[isActive])) {
        self[visible] = 1;
        if (Eq(self[isActive], 1)) {
            if (Ne(self[sprite_index], Spr(kBonusGateSprite))) {
                self[image_index] = 0;
                self[sprite_index] = Spr(kBonusGateSprite);
            }
            Call(sfx_Play, Snd(kSoundBonusWarpOpen), 100, 0, 0.8);
            self[isActive] = 2;
        }
        if (Eq(self[sprite_index], Spr(kBonusGateSprite)) && Ge(self[image_index], 8) && Le(self[image_index], 12) &&
            IsTrue(Call(isEven, global[g::frameCount_WithoutPauses] * 0.5))) {
            Val shakeX = IRandomRange(-2, 2);
            Val shakeY = IRandomRange(-2, 2);
            Call(screenshake_Impact, shakeX, shakeY);
        }
    }
    if (IsTrue(global[g::player_Warping]) && Eq(global[g::player_MagnetID], self[id])) {
        Val warpX = self[x];
        Val warpY = self[y];
        for (auto each : With(Obj(pPlayer))) Call(object_Magnet, self[id], warpX, warpY);
    }
    if (Ne(self[transition], noone)) {
        Val frameIndex = self[image_index];
        Val offsetX = self[x] - global[g::view_X];
        Val offsetY = self[y] - global[g::view_Y];
        for (auto cover : With(self[transition])) {
            self[drawIndex] = frameIndex;
            self[drawOffset_X] = offsetX;
            self[drawOffset_Y] = offsetY;
        }
    }
    if (IsTrue(self[nonBonus])) return;
    if (Not(self[collided])) return;
    self[collided] += 1;
    double seconds = IsTrue(global[g::option_Gameplay_Hasty]) ? kSkipSecondsHasty : kSkipSeconds;
    if (Eq(self[collided], kPromptsDismissed)) self[alarm][4] = 1;
    if (Gt(self[collided], 60 * seconds) && Le(self[collided], kSkipWindowEnd)) {
        for (auto each : With(Obj(pPlayer))) {
            if (Not(self[act_Jump])) continue;
            if (IsTrue(self[isDying])) {
                other[alarm][3] = 1;
                for (auto manager : With(Obj(oStage))) self[alarm][0] = kDeathSkipAlarm;
                other[collided] = kSkipped;
            } else {
                other[alarm][3] = 1;
                other[collided] = kSkipped;
            }
        }
    }
}

KWL_EVENT(kwl_Object_oBonus_Warp_Collision_pPlayer) {
    if (IsTrue(global[g::mothMode][0])) return;
    if (Ge(global[g::mode_Solo], kSoloNoDeathWarp) && IsTrue(other[isDying])) return;
    if (IsTrue(Call(fn::instance_exists, Obj(oGUI_ScreenTransition)))) return;
    if (Not(self[isActive]) || IsTrue(other[checkpointLockout]) || IsTrue(global[g::cutscene]) ||
        IsTrue(global[g::pause_Player])) {
        return;
    }
    bool counts = IsTrue(other[isPlayer]);
    if (!counts && IsTrue(other[isCompanion])) {
        Val partner = other[otherPlayer];
        counts = IsTrue(Call(fn::instance_exists, partner)) && IsTrue(Of(partner)[substate_THROW_PLAYER]);
    }
    if (!counts || Eq(other[baseState], kStateNoWarp) || IsTrue(global[g::player_Warping])) return;
    if (IsTrue(self[collided])) return;
    self[collided] = 1;
    self[alarm][1] = 1;
    bool dying = IsTrue(other[isDying]);
    if (dying && Not(self[nonBonus])) {
        for (auto manager : With(Obj(oStage))) {
            self[alarm][0] = kDeathBonusAlarm;
            if (IsTrue(global[g::player_DiedTogether])) global[g::player_DiedTogether] = self[alarm][0] + 3;
        }
        if (IsTrue(global[g::isBoss])) {
            Call(music_FocusLayer, 1, 0);
        } else {
            global[g::isBonus] = 1;
            for (auto music : With(Obj(oMusic))) {
                Call(music_SavePosition);
                self[bgm_hasIntro] = 1;
                self[bgm_intro] = 0;
                Call(music_setTrack, 1, 0);
            }
            global[g::isBonus] = -1;
        }
        self[deathBonus] = 1;
        self[alarm][2] = kCoverDelay;
    } else if (IsTrue(self[nonBonus])) {
        if (dying) {
            for (auto manager : With(Obj(oStage))) self[alarm][0] = kDeathPlainAlarm;
        }
        self[alarm][2] = kCoverDelay;
    } else {
        self[alarm][2] = kCoverDelay;
        global[g::isBonus] = 1;
        global[g::Bonus_Condition] = self[condition];
        if (IsTrue(global[g::isBoss])) {
            Call(music_FocusLayer, 1, 0);
        } else {
            for (auto music : With(Obj(oMusic))) {
                Call(music_SavePosition);
                self[bgm_hasIntro] = 1;
                self[bgm_intro] = 0;
                self[alarm][0] = 1;
            }
        }
    }
}

// The capture: the players are pulled in and the camera follows the warp.
KWL_EVENT(kwl_Object_oBonus_Warp_Alarm_1) {
    self[depth] = self[startDepth];
    global[g::player_Warping] = kWarping;
    global[g::player_MagnetID] = self[id];
    for (auto camera : With(Obj(oCamera))) self[target_Object] = global[g::player_MagnetID];
    global[g::returnEvent] = self[returnEvent];
    bool soundPlayed = false;
    for (auto each : With(Obj(pPlayer))) {
        Call(reset_PlayerState);
        self[sprite_Loop] = 1;
        self[pause_Piggyback_Throw] = 0;
        self[throw_Duration] = 0;
        Call(pause_Target, 0, 1, 0);
        if (IsTrue(self[isPlayer])) {
            Call(player_ClearSounds);
            if (!soundPlayed) Call(sfx_Play, Snd(kSoundRoomWarpAppear), 90, 0, 0.6);
            soundPlayed = true;
        }
        if (Ne(self[state_MOUNT_ID], noone)) {
            self[object_Sprite] = kPoseWarpMounted;
            for (auto tongue : With(self[tracker_HueTongue])) Call(object_Destroy);
            self[substate_ATTACK] = 0;
            self[tracker_HueTongue] = noone;
        } else {
            self[object_Sprite] = kPoseWarp;
        }
    }
}

// The cover.
KWL_EVENT(kwl_Object_oBonus_Warp_Alarm_2) {
    double wait = kBonusWait;
    if (IsTrue(self[nonBonus])) {
        wait = kPlainWait;
        self[transition] = Call(screenTransition, 30, undefined, kHold, Spr(kSpriteRoomWarpPicture),
                                Spr(kSpriteRoomWarpPicture), self[image_index], self[image_index], 3, 6);
        Call(music_Fade, 0, 1500);
    } else {
        double direction = IsTrue(self[deathBonus]) ? 5 : 4;
        Val outTime = 30 - 12 * global[g::option_Gameplay_Hasty];
        self[transition] = Call(screenTransition, 60, outTime, kHold, Spr(kSpriteRoomWarpPicture),
                                Spr(kSpriteTransitionRetry), self[image_index], 0, direction, 0, undefined, undefined,
                                undefined, undefined, undefined, undefined, 2);
    }
    if (Not(self[deathBonus])) self[alarm][0] = wait;
}

// The skip.
KWL_EVENT(kwl_Object_oBonus_Warp_Alarm_3) {
    self[alarm][2] = kHold;
    if (Not(self[deathBonus])) self[alarm][0] = 60;
    if (Not(global[g::isBoss])) {
        Call(music_Stop);
        for (auto music : With(Obj(oMusic))) {
            for (int i = 0; i <= 2; ++i) {
                if (Eq(self[track][i], -1)) continue;
                self[bgm_track][i] = Call(fn::audio_play_sound, self[track][i], 1000, 0);
                Call(fn::audio_sound_set_track_position, self[bgm_track][i], kSkipMusicPosition);
            }
        }
    }
    self[alarm][4] = 1;
}

KWL_EVENT(kwl_Object_oBonus_Warp_Alarm_4) {
    for (auto prompt : With(Obj(oGUI_ButtonPrompt))) {
        if (IsTrue(self[promptTimer])) self[prompted] = 1;
    }
}

// The warp: the return point is the warp-back instance's position.
KWL_EVENT(kwl_Object_oBonus_Warp_Alarm_0) {
    if (IsTrue(self[deathBonus])) return;
    Call(randomizer_ClearGrid);
    Val toX = 0;
    Val toY = 0;
    for (auto back : With(self[target_WarpBack])) {
        toX = self[x];
        toY = self[y];
    }
    global[g::player_Checkpoint_WaterLevel_Y] = global[g::waterLevel_Y];
    for (auto cover : With(self[transition])) self[transitionPause] = 5;
    if (IsTrue(self[nonBonus])) Call(player_Checkpoint_Clear);
    Call(clear_Timer, self[target_Room]);
    Call(WarpTo, self[target_Room], toX, toY, Eq(self[nonBonus], -1));
    for (auto manager : With(Obj(oStage))) {
        if (IsTrue(self[guiCollectible_Animation])) Call(collectible_Save);
    }
}

KWL_EVENT(kwl_Object_oBonus_Warp_Step_2) {
    if (IsTrue(self[isActive])) {
        Call(predraw_Warp);
    } else {
        self[visible] = 0;
    }
}

KWL_EVENT(kwl_Object_oBonus_Warp_Draw_0) { Call(drawEvent_Warp); }

KWL_EVENT(kwl_Object_oBonus_Warp_Other_7) {
    Val ended = self[sprite_index];
    if (Eq(ended, Spr(kBonusGateSprite))) {
        self[sprite_index] = Spr(IsTrue(self[isCollected]) ? kSpriteBonusWarpCollected : kSpriteBonusWarpIdle);
    } else if (Eq(ended, Spr(kSpriteBonusWarpIdle))) {
        if (IsTrue(self[isCollected])) self[sprite_index] = Spr(kSpriteBonusWarpCollected);
    } else if (Eq(ended, Spr(kSpriteBonusWarpClose))) {
        Call(object_Destroy, 0);
    }
}

KWL_EVENT(kwl_Object_oBonus_Warp_Collision_oPlayer_Damage) {
    if (IsTrue(global[g::pause_All])) return;
    for (auto hurt : With(other)) Call(object_Destroy);
}
