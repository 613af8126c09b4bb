// The goal spring, oGoal_Spring: the pad a player lands on to finish a stage.
// The landing decides between a full and a partial launch, records the clear
// (timers, per-stage clear arrays, the overworld hand-over, achievements,
// the fanfare) and saves; the pad's alarms then cover the screen and warp
// back to the overworld room the players came from.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

using game::assets::kGoalClearedAtLanding;
using game::assets::kGoalLedge;
using game::assets::kMarkerPathH;
using game::assets::kMarkerPathHEndless;
using game::assets::kMarkerStop;
using game::assets::kSoundFanfareCredits;
using game::assets::kSoundFanfareDuck;
using game::assets::kSoundFanfareFull;
using game::assets::kSoundFanfarePartial;
using game::assets::kSoundGoalFull;
using game::assets::kSoundGoalPartial;
using game::assets::oCamera;
using game::assets::oGoal_Pole;
using game::assets::oMusic;
using game::assets::oSoundManager;
using game::assets::pPlayer;
using game::assets::s31;
using game::assets::s43;
using game::assets::s62;
using game::assets::sGoal_Spring;

namespace {

// The chaos modifier that hides the goal.
constexpr double kModifierHideGoal = 92;
// Pad travel from rest to fully pressed, in pixels.
constexpr double kTravel = 15;
// mount id of a player on foot.
constexpr double kOnFoot = -4;
// Player base states that change the push: a ground pound adds a full
// unit, a dive half a unit, a plain fall takes half a unit away.
constexpr double kStateFall = 20;
constexpr double kStateDive = 26;
constexpr double kStatePound = 21;
// The player state a backward walk-off keeps for the moonwalk.
constexpr double kStateWalkBack = 17;
// stageType once the stage is cleared.
constexpr double kStageCleared = 10;
// Music table row of the credits.
constexpr double kCreditsTrack = 62;
// Achievements the clear can unlock, and how many stages or conditions each needs.
constexpr double kAchievementAllStages = 20;
constexpr double kAchievementAllBroke = 28;
constexpr double kAchievementAllPacifist = 22;
constexpr double kAchievementNoJump = 6;
constexpr double kStagesForAll = 60;
constexpr double kConditionsForAll = 40;
// The placed instances of stage 31 that the landing clears away.
constexpr double kStage31Blockers[] = {118667, 118668};

}  // namespace

KWL_EVENT(kwl_Object_oGoal_Spring_Create_0) {
    EventInherited();
    self[isActive] = 0;
    Call(text_Variables, undefined, 1);
    self[secretExit] = 0;
    self[strength] = 0;
    self[strength_Full] = 3.6;
    self[strength_Part] = 0.4;
    self[outcome] = 0;
    self[springSurface] = -1;
    self[startY] = self[y];
    self[finishY] = self[y] + kTravel;
    self[startBBox_Left] = self[bbox_left];
    self[startBBox_Top] = self[bbox_top];
    self[player_ID] = noone;
    Call(emitter_Create);
    self[credits] = Eq(self[room], Rm(s43));
}

// The pad's spring motion: a push drives it down, and once the push has
// faded it rises back twice as fast.
KWL_EVENT(kwl_Object_oGoal_Spring_Step_0) {
    self[y] += self[strength] * 2;
    self[strength] -= 0.1;
    if (Lt(self[strength], 0)) self[strength] -= 0.1;
    if (Lt(self[strength], -1)) self[strength] = -1;
    if (Le(self[y], self[startY])) self[y] = self[startY];
    if (Ge(self[y], self[finishY])) self[y] = self[finishY];
}

KWL_EVENT(kwl_Object_oGoal_Spring_Step_2) {
    self[draw] = Not(Call(modifier_Check, kModifierHideGoal));
    self[visible] = self[draw];
    if (IsTrue(self[draw])) {
        self[sW] = Call(fn::sprite_get_width, Spr(sGoal_Spring));
        self[sW2] = self[sW] * 0.5;
        self[sH] = Call(fn::sprite_get_height, Spr(sGoal_Spring));
        self[sHScale] = (self[sH] - (self[y] - self[startY])) / self[sH];
        if (Not(Call(fn::surface_exists, self[springSurface]))) {
            self[springSurface] = Call(fn::surface_create, self[sW], self[sH]);
        }
        self[drawOffset_X] = self[startBBox_Left] + 2;
        self[drawOffset_Y] = self[startBBox_Top] + 5;
    } else {
        EventPerform(7, 5);
    }
}

KWL_EVENT(kwl_Object_oGoal_Spring_Draw_0) {
    if (IsTrue(Call(fn::surface_exists, self[springSurface]))) {
        Call(fn::surface_set_target, self[springSurface]);
        Call(fn::draw_clear_alpha, 1, 0);
        Call(fn::draw_sprite_ext, Spr(sGoal_Spring), 0, self[sW2], self[sH], 1, self[sHScale], 0, 0xFFFFFF, 1);
        Call(fn::surface_reset_target);
        Call(fn::draw_surface, self[springSurface], self[drawOffset_X], self[drawOffset_Y]);
    }
    Call(fn::draw_self);
}

KWL_EVENT(kwl_Object_oGoal_Spring_Other_5) {
    if (IsTrue(Call(fn::surface_exists, self[springSurface]))) Call(fn::surface_free, self[springSurface]);
    Call(object_GarbageCollect);
}

namespace {

// An invisible wall of the goal, made at depth layer_Movements.
Val Wall(kwl::Frame& f, const Val& atX, const Val& atY, int32_t object, double yScale, const Val& shown,
         double xScale = 1) {
    Val wall = f.Call(fn::instance_create_depth, atX, atY, f.global[g::layer_Movements], Obj(object));
    if (xScale != 1) f.Of(wall)[image_xscale] = xScale;
    f.Of(wall)[image_yscale] = yScale;
    f.Of(wall)[visible] = shown;
    f.Of(wall)[ignoreEnemies] = 1;
    return wall;
}

}  // namespace

KWL_EVENT(kwl_Object_oGoal_Spring_Alarm_0) {
    if (IsTrue(self[outcome])) {
        Wall(*this, self[x] + 80, self[finishY] + 180, kMarkerPathH, 41, false);
        Wall(*this, self[x] + 100, self[finishY] + 180, kMarkerPathHEndless, 41, false);
        self[alarm][1] = 60;
    } else {
        self[alarm][1] = 30;
    }
}

KWL_EVENT(kwl_Object_oGoal_Spring_Alarm_1) {
    Call(screenTransition, 60, 24, 6);
    self[alarm][2] = 60;
    if (Not(self[credits])) Call(music_Fade, 0, 500, 1);
}

// The warp out, to the overworld room the players came from (or on from the
// credits).
KWL_EVENT(kwl_Object_oGoal_Spring_Alarm_2) {
    Call(cutscene, 1, 0);
    self[speed_H] = 0;
    Call(player_Checkpoint_Clear, 1);
    Call(reset_StageState);
    Val target = global[g::overworldMode][1];
    if (IsTrue(self[credits])) {
        global[g::overworld_Return] = 1;
        target = Rm(s62);
    } else {
        global[g::overworld_Return] = 0;
    }
    Call(WarpTo, target, 0, 0, 0);
}

KWL_EVENT(kwl_Object_oGoal_Spring_Alarm_3) {
    Wall(*this, self[x] - 30, self[finishY], kMarkerPathHEndless, 3, false, 5);
    for (auto each : With(Obj(pPlayer))) {
        Call(action_Jump, 0.8);
        Call(lock_Actions);
        Call(cancel_Jump_Add);
    }
}

// ---- the landing: collision with a player ----

struct GoalLanding : kwl::Frame {
    Val goal;         // the goal spring
    Val lander;       // the touching player-side instance
    double wait = 1;  // alarm 0 waits 60 steps times this
    Val fanfare;      // the fanfare sound and its gain
    double fanfareGain = 1;
    Val c, e;         // the exit's clear index and which exit (0 or 1)

    void Run();
    bool Land();
    void RecordFirst();
    void Launch();
    void RecordSecond();
    void Hold();
    void Walls();
};
KWL_EVENT_FRAME(kwl_Object_oGoal_Spring_Collision_pPlayer, GoalLanding);

void GoalLanding::Run() {
    if (IsTrue(global[g::room_JustStarted])) return;
    if (IsTrue(self[isActive])) return;
    goal = self[id];
    lander = other[id];
    bool counted = false;
    for (auto each : With(lander)) counted = Land();
    if (counted && IsTrue(self[isActive]) && Not(Of(lander)[isDying])) Walls();
}

// With the lander as self and the goal as other. True when the landing went
// on to the record and the launch (a dying lander spends the goal without it).
bool GoalLanding::Land() {
    if (Lt(self[speed_V], 0) || IsTrue(self[onGround])) return false;
    self[player_ID] = self[id];
    Val partner = self[otherPlayer];
    bool thrown = IsTrue(Call(fn::instance_exists, partner)) && IsTrue(Of(partner)[isPlayer]) &&
                  IsTrue(Of(partner)[substate_THROW_PLAYER]);
    if (IsTrue(self[isPlayer]) || thrown) other[strength] = other[strength_Part];
    if (Not(self[isPlayer])) {
        self[speed_H] += self[object_Direction] * 0.1;
        self[speed_V] = 0;
        return false;
    }
    global[g::activeBucket] = 0;
    if (IsTrue(global[g::gameplay_Player_Multi])) {
        for (auto partner : With(self[otherPlayer])) {
            if (IsTrue(self[isPlayer])) Call(player_WarpToOtherPlayer);
        }
    }
    Val part = other[strength_Part];
    if (Not(global[g::mode_Randomizer]) && Eq(self[state_MOUNT_ID], kOnFoot)) {
        if (Eq(self[baseState], kStateFall)) other[strength] -= part * 0.5;
        if (Eq(self[baseState], kStateDive)) other[strength] += part * 0.5;
        if (Eq(self[baseState], kStatePound)) other[strength] += part;
    } else {
        self[speed_V] = 4;
        Call(set_LastGroundY);
    }
    if (Ge(self[speed_V], other[strength_Full])) other[strength] += part;
    if (Ge(other[strength], other[strength_Full] * 0.6)) other[strength] = 2.16;
    if (IsTrue(self[isDying])) {
        self[speed_V] = 0;
        other[isActive] = 1;
        other[strength] = part * 2;
        Val pushed = other[strength];
        for (auto pole : With(Obj(oGoal_Pole))) self[strength] = pushed;
        Call(sfx_Play, Snd(kSoundGoalPartial), 100, 0);
        return false;
    }
    RecordFirst();
    Launch();
    RecordSecond();
    Hold();
    return true;
}

void GoalLanding::RecordFirst() {
    if (Eq(self[room], Rm(s31))) {
        for (double blocker : kStage31Blockers) Call(fn::instance_destroy, blocker);
    }
    for (auto camera : With(Obj(oCamera))) self[hardLockX] = 0;
    global[g::timer_Stop] = 2;
    global[g::timer_Full] = Call(timer_Format, global[g::timer_Full], 0);
    global[g::timer_Part] = Call(timer_Format, global[g::timer_Part], 1, 1);
    Val s = global[g::stageNumber] - 1;
    if (Lt(global[g::array_StageClears_Pacifist][s], 2)) global[g::array_StageClears_Pacifist][s] = global[g::isPacifist];
    if (Lt(global[g::array_StageClears_Broke][s], 2)) global[g::array_StageClears_Broke][s] = global[g::isBroke];
    Call(reset_Broke);
    Call(reset_Pacifist);
    if (Not(global[g::array_SpeedrunTimes][s]) || Gt(global[g::array_SpeedrunTimes][s], global[g::timer_Part])) {
        global[g::array_SpeedrunTimes][s] = global[g::timer_Part];
    }
    c = Call(convert_ToStageClearIndex, global[g::stageNumber]);
    e = Sign(other[secretExit]);
    global[g::overworldMode][3] = Eq(global[g::array_StageClears][c + e], 0);
    if (IsTrue(global[g::mode_Randomizer]) &&
        (IsTrue(global[g::option_Randomizer_Explorer]) || IsTrue(global[g::option_Randomizer_Order_Stages]))) {
        global[g::overworldMode][1] = global[g::overworldMode][6];
        global[g::overworldMode][4] = 1;
        if (Lt(global[g::array_StageClears][c], 2)) global[g::array_StageClears][c] = 1;
        if (Lt(global[g::array_StageClears][c + 1], 2)) global[g::array_StageClears][c + 1] = 1;
    } else {
        global[g::overworldMode][4] = e;
        if (Lt(global[g::array_StageClears][c + e], 2)) global[g::array_StageClears][c + e] = 1;
    }
    Call(music_LeaveRoom);
    for (auto cleared : With(Obj(kGoalClearedAtLanding))) Call(object_Destroy);
}

void GoalLanding::Launch() {
    bool full = (Ge(self[speed_V], other[strength_Full]) || Eq(self[baseState], kStatePound)) &&
                Le(self[last_GroundY], self[y]);
    if (full) {
        fanfare = Snd(IsTrue(self[isDuck]) ? kSoundFanfareDuck : kSoundFanfareFull);
        if (IsTrue(global[g::mode_Randomizer])) {
            global[g::array_StageClears][c] = 2;
            global[g::array_StageClears][c + 1] = 2;
        } else {
            global[g::array_StageClears][c + e] = 2;
        }
        other[outcome] = 1;
        other[strength] = 4;
        self[speed_V] = 4;
        Call(gamepad_Vibrate, 0.7, 0.7, 0.2);
        Call(sfx_Play, Snd(kSoundGoalFull), 100, 0);
        if (Ne(self[state_MOUNT_ID], kOnFoot)) {
            wait = 1;
        } else {
            wait = 7.4;
            self[animation_Dance] = 1;
            self[image_index] = 0;
        }
    } else {
        fanfare = Snd(kSoundFanfarePartial);
        Call(gamepad_Vibrate, 0.3, 0.3, 0.1);
        Call(sfx_Play, Snd(kSoundGoalPartial), 100, 0);
        self[animation_Moonwalk] = Not(self[object_Direction]) && Eq(self[state], kStateWalkBack);
        if (Not(self[animation_Moonwalk])) Call(set_Direction, 1, 1);
    }
}

void GoalLanding::RecordSecond() {
    if (IsTrue(other[credits])) {
        fanfare = Snd(kSoundFanfareCredits);
        fanfareGain = 0;
        for (auto music : With(Obj(oMusic))) {
            global[g::trackTime_Stage] = 0;
            Call(music_setTrack, 1, 1, kCreditsTrack, 0, 1);
            self[jukeboxMode][0] = kCreditsTrack;
        }
    } else {
        fanfareGain = 1;
    }
    // Stages with either exit at 2, walking the pairs from the end.
    double n = ToReal(Call(fn::array_length, global[g::array_StageClears]));
    int cleared = 0;
    for (int pair = int(n * 0.5); pair > 0; --pair) {
        n -= 2;
        if (Ge(global[g::array_StageClears][n], 2) || Ge(global[g::array_StageClears][n + 1], 2)) ++cleared;
    }
    if (cleared >= kStagesForAll) Call(achievement_Update, kAchievementAllStages, 0);
    if (Ge(Call(count_Broke), kConditionsForAll)) Call(achievement_Update, kAchievementAllBroke, 0);
    if (Ge(Call(count_Pacifist), kConditionsForAll)) Call(achievement_Update, kAchievementAllPacifist, 0);
    Call(stage_Completion);
    if (Not(global[g::achievement_JumpFlag])) Call(achievement_Update, kAchievementNoJump);
    Val sound = fanfare;
    double gain = fanfareGain;
    for (auto manager : With(Obj(oSoundManager))) {
        self[music_Fanfare] = Call(sfx_Play, sound, 100, 0, gain, undefined, 1);
    }
}

void GoalLanding::Hold() {
    if (Le(other[strength], other[strength_Full])) Call(action_Jump, 0.8);
    Call(lock_Actions);
    Call(cancel_Jump_Add);
    other[isActive] = 1;
    Val pushed = other[strength];
    for (auto pole : With(Obj(oGoal_Pole))) self[strength] = pushed;
    global[g::stageType] = kStageCleared;
    Call(game_Save);
}

// On the goal after a counted landing: the walls that keep the players on
// the pad and the alarms of the exit sequence.
void GoalLanding::Walls() {
    Val shown = global[g::option_Debug_Collision];
    int32_t wallObject = kMarkerPathH;
    if (IsTrue(self[outcome])) {
        wallObject = kMarkerStop;
        self[alarm][3] = 30;
    }
    Wall(*this, self[x] - 25, self[finishY] + 180, wallObject, 40, shown, 5);
    Val ledge = Call(fn::instance_create_depth, self[x] - 16, self[finishY] - 10, global[g::layer_Collision],
                     Obj(kGoalLedge));
    Of(ledge)[image_xscale] = 3.2;
    Of(ledge)[visible] = shown;
    if (IsTrue(self[outcome])) {
        Wall(*this, self[x] + 80, self[finishY] + 190, kMarkerStop, 42, shown);
        self[alarm][0] = 60 * wait;
    } else {
        self[alarm][0] = 60;
    }
}
