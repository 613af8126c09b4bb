// The moth huts, pScenery_MothHut and its five children: a locked building
// that opens once its row of the hut table holds the coins it needs. Players
// pay moon coins into it one press of Up at a time (the collision event); the
// deposit that fills it starts a short cinematic, after which the hut opens
// and its warp object and door come to life one after the other. A hut opened
// before is shown open as soon as its room starts.
//
// isActive: 0 closed, 1 opening (the sprite animates), 2 open. Each countdown
// counts down to 0, acts, and rests at -1.
#include "game/objects/collectibles/Collectibles.h"

using namespace game::assets;

namespace {

// The open looks of huts 1 to 5.
constexpr int32_t kOpenLooks[] = {kSpriteMothHut1Open, kSpriteMothHut2Open, kSpriteMothHut3Open,
                                  kSpriteMothHut4Open, kSpriteMothHut5Open};
// The countdowns' starts: the unlock's, then from the open look the warp
// object's, the door's and the cinematic's end.
constexpr double kHutDelay = 90;
constexpr double kWarpDelay = 30;
constexpr double kDoorDelay = 270;
constexpr double kCutsceneAfterDoor = 30;
// Points of the unlock countdown: the build-up sound, then the shake.
constexpr double kBuildUpAt = 66;
constexpr double kShakeAt = 60;
// Hut 1 changes its looks once this stage is cleared.
constexpr double kHut1Stage = 7;
// Where a hut restored open puts players who did not come through a door.
constexpr double kArrivalX = 40;
constexpr double kArrivalY = 330;
constexpr double kHut2ArrivalX = 25;
constexpr double kHut2ArrivalY = 530;
// The companion's place beside a hut restored open.
constexpr double kMothOffsetX = -90;
constexpr double kMothOffsetY = 10;
// The achievement the end of the cinematic updates.
constexpr double kHutAchievement = 3;
// The player states that may deposit: standing, or the deposit pose (which
// a deposit puts the player in) past its second frame.
constexpr double kIdleState = 0;
constexpr double kDepositState = 13;
// The deposit sounds by fill level 0 to 10 (two levels a sound, the last
// three levels the full one).
constexpr int32_t kDepositSounds[] = {kSoundDeposit1, kSoundDeposit1, kSoundDeposit2, kSoundDeposit2,
                                      kSoundDeposit3, kSoundDeposit3, kSoundDeposit4, kSoundDeposit4,
                                      kSoundDeposit5, kSoundDeposit5, kSoundDeposit5};

// The button prompts unlocked; those standing on the hut go.
void UnlockPrompts(kwl::Frame& f, const Val& hut) {
    for (auto prompt : f.With(Obj(oButtonPrompt))) {
        f.self[isUnlocked] = 1;
        if (IsTrue(f.Call(fn::place_meeting, f.self[x], f.self[y], hut))) f.Call(object_Destroy);
    }
}

// A hut whose row was already full at room start: open, with everything it
// drives already active, and the players put at the hut unless a door
// brought them.
void RestoreOpen(kwl::Frame& f) {
    Val hut = f.self[id];
    f.self[isActive] = 2;
    f.self[sprite_index] = f.self[spriteArray][f.self[hutNumber] - 1];
    f.self[image_index] = 0;
    UnlockPrompts(f, hut);
    for (auto moth : f.With(Obj(oVaduv))) {
        f.self[x] = f.self[origin_X] + kMothOffsetX;
        f.self[y] = f.self[origin_Y] + kMothOffsetY;
        f.self[isActive] = 1;
    }
    for (auto each : f.With(Obj(oStageType))) f.self[isUnlocked] = 1;
    for (auto each : f.With(Obj(kBonusWarp))) f.self[isActive] = 2;
    for (auto door : f.With(Obj(pScenery_MothHut_Door))) f.self[isActive] = 2;
    for (auto warp : f.With(Obj(oScenery_LampMechanism))) {
        f.self[isActive] = 2;
        f.self[sprite_index] = Spr(kSpriteLampMechanismDone);
    }
    f.self[hutDelay] = -1;
    f.self[warpDelay] = -1;
    f.self[doorDelay] = -1;
    if (Eq(f.self[room], f.global[g::player_Door][0])) return;
    Val number = f.self[hutNumber];
    for (auto player : f.With(Obj(pPlayer))) {
        if (Eq(number, 2)) {
            f.self[x] = kHut2ArrivalX;
            f.self[y] = kHut2ArrivalY;
        } else if (Eq(number, 1) || Eq(number, 3) || Eq(number, 4) || Eq(number, 5)) {
            f.self[x] = kArrivalX;
            f.self[y] = kArrivalY;
        }
        f.Call(player_Respawn, undefined, 0);
    }
}

// Closed: the hut follows its row until full; once full it waits for the
// last coin's flight, starting the cinematic, then counts down to opening.
void Closed(kwl::Frame& f, const Val& cut) {
    if (Lt(f.self[coins], f.self[threshold])) {
        f.self[coins] = f.global[g::array_MothHut][f.self[h]][0];
    } else if (IsTrue(f.Call(fn::instance_exists, Obj(oMothHut_Coin)))) {
        if (Not(cut)) {
            f.Call(cutscene, 1, 1);
            f.Call(music_Fade, 0, 0);
            for (auto player : f.With(Obj(pPlayer))) {
                if (IsTrue(f.Call(player_CanInteract))) f.Call(set_Direction, 1, 1);
            }
            for (auto player : f.With(Obj(pPlayer))) {
                f.Call(reset_Walk);
                f.Call(reset_Movement, 1);
            }
            f.Call(game_Save);
        }
    } else if (Eq(f.self[hutDelay], -1)) {
    } else if (Eq(f.self[hutDelay], kBuildUpAt)) {
        f.self[hutDelay] -= 1;
        f.Call(sfx_Play, Snd(kSoundHutBuildUp), 80, 0, 1);
    } else if (Eq(f.self[hutDelay], kShakeAt)) {
        f.self[hutDelay] -= 1;
        f.Call(screenshake_Impact, undefined, 3);
    } else if (Eq(f.self[hutDelay], 0)) {
        f.self[hutDelay] -= 1;
        f.self[isActive] = 1;
        f.global[g::array_Events][1] += f.self[t];
        UnlockPrompts(f, f.self[id]);
        f.Call(sfx_Play, Snd(kSoundHutOpens), 80, 0, 1);
    } else {
        f.self[hutDelay] -= 1;
    }
    f.self[image_index] = 0;
}

// Opening: the ground shakes on the animation's first frames.
void Opening(kwl::Frame& f) {
    if (Eq(f.self[image_index], 1)) f.Call(screenshake_Impact, 1, -1);
    else if (Eq(f.self[image_index], 2)) f.Call(screenshake_Impact, -1, -2);
    else if (Eq(f.self[image_index], 3)) f.Call(screenshake_Impact, 2, -4);
}

// Open: the warp object, the door, then the end of the cinematic.
void Open(kwl::Frame& f) {
    if (Eq(f.self[warpDelay], 0)) {
        f.self[warpDelay] -= 1;
        for (auto warp : f.With(Obj(oScenery_LampMechanism))) f.self[isActive] = 1;
        f.Call(sfx_Play, Snd(kSoundHutWarpActive), 80, 0, 0.6);
    } else if (Ne(f.self[warpDelay], -1)) {
        f.self[warpDelay] -= 1;
    }
    if (Eq(f.self[doorDelay], 0)) {
        f.self[doorDelay] -= 1;
        for (auto door : f.With(Obj(pScenery_MothHut_Door))) f.self[isActive] = 1;
        f.Call(sfx_Play, Snd(kSoundHutDoorActive), 80, 0, 1);
    } else if (Ne(f.self[doorDelay], -1)) {
        f.self[doorDelay] -= 1;
    }
    if (Eq(f.self[cutsceneDelay], 0)) {
        f.self[cutsceneDelay] -= 1;
        for (auto prompt : f.With(Obj(oButtonPrompt))) f.self[isUnlocked] = 1;
        f.Call(cutscene, 1, 0);
        f.Call(music_Fade, 1, 60);
        f.Call(achievement_Update, kHutAchievement);
    } else if (Ne(f.self[cutsceneDelay], -1)) {
        f.self[cutsceneDelay] -= 1;
    }
}

}  // namespace

KWL_EVENT(kwl_Object_pScenery_MothHut_Create_0) {
    EventInherited();
    Call(scenery_MothHutNumber);
    self[mask_index] = Spr(kSpriteMothHutMask);
    self[depth] += 50;
    self[h] = self[hutNumber] - 1;
    self[t] = Gt(self[hutNumber], 1);
    self[holdLock] = 0;
    self[coinIncrement] = 0;
    self[threshold] = global[g::array_MothHut][self[h]][1];
    if (IsTrue(global[g::mode_Randomizer]) &&
        (IsTrue(global[g::option_Randomizer_Explorer]) || IsTrue(global[g::option_Randomizer_Order_Stages]))) {
        self[coins] = self[threshold];
    } else {
        self[coins] = global[g::array_MothHut][self[h]][0];
    }
    self[hutDelay] = kHutDelay;
    self[warpDelay] = kWarpDelay;
    self[doorDelay] = kDoorDelay;
    self[cutsceneDelay] = self[doorDelay] + kCutsceneAfterDoor;
    self[spriteArray] = Call(fn::array_create, 5, 0);
    for (int n = 0; n < 5; ++n) self[spriteArray][n] = Spr(kOpenLooks[n]);
    self[bbox_mid] = self[bbox_left] + (self[bbox_right] - self[bbox_left]) * 0.5;
    if (Eq(self[hutNumber], 1) &&
        Ge(global[g::array_StageClears][Call(convert_ToStageClearIndex, kHut1Stage)], 1)) {
        self[sprite_index] = Spr(kSpriteMothHut1Cleared);
        self[spriteArray][0] = Spr(kSpriteMothHut1OpenCleared);
    }
    self[alarm][0] = 1;
    Call(emitter_Create);
}

KWL_EVENT(kwl_Object_pScenery_MothHut_Alarm_0) {
    for (auto prompt : With(Obj(oButtonPrompt))) {
        self[collisionClear_Window] = 1;
        self[collisionClear] = self[collisionClear_Window];
    }
}

KWL_EVENT(kwl_Object_pScenery_MothHut_Step_0) {
    Val justStarted = global[g::room_JustStarted];
    Val frameCount = global[g::frameCount_Room];
    Val cut = global[g::cutscene];
    if (Not(Call(fn::place_meeting, self[x], self[y], Obj(pPlayer)))) self[holdLock] = 1;
    // A full hut is restored open on the room's first counted step, while
    // the room's opening frames still run: the stage manager keeps
    // room_JustStarted set until frameCount_Room reaches 30 (it jumps there
    // on the room's 15th frame), so a restore that waited for the flag to
    // clear would never see the count at 1, and the full hut would run its
    // unlock countdown again on every visit, with its sounds and, for huts 2
    // to 5, another count in the events record. An open hut is not restored
    // twice when the count starts over after a linked run's transition.
    if (Eq(frameCount, 1) && Ge(self[coins], self[threshold]) && Ne(self[isActive], 2)) {
        RestoreOpen(*this);
        return;
    }
    if (IsTrue(justStarted)) return;
    if (Eq(self[isActive], 0)) Closed(*this, cut);
    else if (Eq(self[isActive], 1)) Opening(*this);
    else Open(*this);
}

// The coin deposit: one moon coin per press of Up from a player standing at
// a closed hut, while the game's collected moon coins are not all spent on
// the huts.
KWL_EVENT(kwl_Object_pScenery_MothHut_Collision_pPlayer) {
    if (IsTrue(global[g::pause_All])) return;
    Val hut = self[id];
    Val deposited = global[g::array_MothHut][self[h]][0];
    if (Ge(self[coins], self[threshold])) return;
    Val remaining = 0;
    for (auto manager : With(Obj(oStage))) remaining = self[total_MoonCoins];
    double rows = ToReal(Call(fn::array_length, global[g::array_MothHut]));
    for (int i = 0; i < rows; ++i) {
        remaining -= global[g::array_MothHut][i][0];
        if (Le(remaining, 0)) {
            remaining = 0;
            break;
        }
    }
    for (auto manager : With(Obj(oStage))) self[remaining_MoonCoins] = remaining;
    if (Eq(remaining, 0)) return;
    bool eligible = false;
    for (auto player : With(other)) {
        eligible = IsTrue(Call(player_CanInteract)) && IsTrue(self[onGround]) &&
                   (Eq(self[baseState], kIdleState) || (Eq(self[baseState], kDepositState) && Gt(self[image_index], 1)));
    }
    if (!eligible) return;
    if (Not(other[act_Up])) {
        self[holdLock] = 0;
        return;
    }
    if (IsTrue(self[holdLock])) return;
    deposited += 1;
    global[g::array_MothHut][self[h]][0] = deposited;
    self[coins] = global[g::array_MothHut][self[h]][0];
    self[coinIncrement] = Call(fn::round, self[coins] / self[threshold] * 10);
    self[holdLock] = 1;
    int32_t sound = kSoundDeposit1;
    for (int level = 0; level <= 10; ++level) {
        if (Eq(self[coinIncrement], level)) sound = kDepositSounds[level];
    }
    Call(sfx_Play, Snd(sound), 80, 0, 0.5);
    for (auto icon : With(Obj(oGUI_Overworld))) Call(squish_Set, 1.2, 0.8);
    other[x] += Sign(Call(fn::round, self[bbox_mid] - other[x])) * 0.5;
    Val coin = Call(fn::instance_create_layer, self[bbox_left] + 8, self[bbox_bottom] - 19, "Objects_Front"_s,
                    Obj(oMothHut_Coin));
    Of(coin)[coinDepth] = self[coins];
    Of(coin)[depth] += 50 - Of(coin)[coinDepth];
    if (Gt(self[coins], 1)) {
        for (auto prompt : With(Obj(oButtonPrompt))) {
            self[isUnlocked] = 0;
            self[isActive] = 0;
        }
    }
    for (auto player : With(other)) {
        self[image_index] = 0;
        Call(set_State, kDepositState);
        Call(reset_Walk);
        Call(reset_Movement, 1);
    }
}

KWL_EVENT(kwl_Object_pScenery_MothHut_Other_7) {
    if (Ne(self[isActive], 1)) return;
    self[isActive] = 2;
    self[sprite_index] = self[spriteArray][self[hutNumber] - 1];
    self[image_index] = 0;
}

KWL_EVENT(kwl_Object_pScenery_MothHut_Other_5) { Call(emitter_Clear); }
