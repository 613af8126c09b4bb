// The hurt actor, oPlayer_Damage: the knocked-out picture of a player that a
// hit has put out of play. player_Damage makes one and tells it whom it
// stands for (collisionTarget, the struck player). One step later it takes
// the struck player out of play, handing the lead, the mount and the look
// over to the partner; it then counts the hit stun in h while its body is
// knocked back, slides the struck player back to the spot it was hit on and,
// when the count ends, puts it back in play (or, in tag-team play, waits for
// the partner to tag in). The body flies into an absorbing target, fades or
// falls out of reach, and the actor removes itself.
//
// The actor carries the whole player variable set, so the player scripts
// (setSprite, collision_Actor, set_Direction, poses) work on it as on a player.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

using game::assets::pPlayer;
// What the body faces on set-up when it is in the room.
using game::assets::oGoal_Pole;
// What absorbs the body, and the region that keeps it alive after the count.
using game::assets::oHeal;
using game::assets::oStage_InView;
// What the struck player is pushed down out of at the finish.
using game::assets::kPlayerBarrier;
// Mounts a struck player keeps.
using game::assets::kRivaza;
using game::assets::kZader;

// The timer's value once the count is over.
constexpr int32_t kCountOver = 9999;
// Frames per unit of the hit stun.
constexpr int32_t kHitStun = 18;
// The knocked-out pose, and the pose of a player sliding back.
constexpr int32_t kPoseKnockedOut = 14;
constexpr int32_t kPoseSliding = 72;
// Player states in which the struck player is in a cannon's hands.
bool InCannon(const Val& state) { return Eq(state, 7) || Eq(state, 8) || Eq(state, 9); }

// The body's motion.
constexpr double kHop = -1.4;
// The bounce off an obstacle: three hops, as the double -1.4 x 3 (one unit in
// the last place nearer zero than -4.2).
constexpr double kBounce = kHop * 3;
constexpr double kDrift = 0.5;
constexpr double kTopSpeed = 2.9;
constexpr double kSwimGravity = 0.03375;
constexpr double kFallCap = 4;
constexpr int32_t kStuckLimit = 5;
// One-pixel moves the set-up makes to free the struck player from solids
// before it gives up: a way out is found within a player's height plus the
// few pixels of the climb limit, far fewer than this.
constexpr int32_t kMaxFreeingMoves = 256;
constexpr int32_t kAbsorbReach = 150;
constexpr double kFlightSteps = 12;

// Tag-in sounds: the duck's, then the turtle's (a cry, then the action sound,
// which is the character's jump).
using game::assets::kSoundJump;
using game::assets::kSoundJumpDuck;
using game::assets::kSoundJumpTurtle;
using game::assets::kSoundTagTeam;
constexpr int32_t kDuckCry = kSoundTagTeam, kDuckAction = kSoundJumpDuck;
constexpr int32_t kTurtleCry = kSoundJump, kTurtleAction = kSoundJumpTurtle;

}  // namespace

KWL_EVENT(kwl_Object_oPlayer_Damage_Create_0) {
    Call(object_Variables);
    Call(player_Respawn, 1, undefined);
    Call(collision_Lists, undefined, undefined);
    Call(player_CreateMatrix);
    Call(reset_Animation);
    self[init] = 0;
    Call(set_Invincibility, 0, undefined);
    for (kwl::Var* v : {&tagPause, &screenFade, &lastEvenFrame, &collisionTarget, &otherPlayer, &wasAttacking, &startX,
                        &startY, &h}) {
        self[*v] = 0;
    }
    // The set-up waits one step, for the creator to say whom the actor stands for.
    self[alarm][0] = 1;
    self[spawningEffect] = 0;
    self[object_Sprite] = 0;
    Call(object_GloballyLoad, 0, 0, undefined);
}

// ---- the set-up, one step after creation ----

namespace {

struct DamageSetUp : kwl::Frame {
    void Run();
    void FreeFromSolids();
    void OnePlayerHandOver();

    Val actor;   // the hurt actor
    Val struck;  // the player it stands for
};

// Pushes the struck player (self) out of solids: up while there is solid
// below as well (at most five pixels once there is solid far above too),
// down otherwise. Squeezed between a floor and a ceiling too thin to count
// as solid far above, the two rules send it up and down by turns without
// end; after kMaxFreeingMoves moves without getting free it is put back
// where it was.
void DamageSetUp::FreeFromSolids() {
    const Val startY = self[y];
    int32_t counter = 0;
    int32_t moves = 0;
    while (IsTrue(Call(collision_Lister, undefined, 0, 0, 0, 1, 2))) {
        if (moves++ == kMaxFreeingMoves) {
            self[y] = startY;
            return;
        }
        if (IsTrue(Call(collision_Lister, undefined, 0, 5, 0, 1, 2))) {
            self[y] -= 1;
            if (IsTrue(Call(collision_Lister, undefined, 0, -20, 0, 1, 2))) counter += 1;
            if (counter >= 5) break;
        } else {
            self[y] += 1;
        }
    }
}

// One-player control: the partner takes over the struck player's lead,
// facing, mount and character, and the game pauses on the hit.
void DamageSetUp::OnePlayerHandOver() {
    if (Eq(self[baseState], 1)) Of(actor)[wasAttacking] = 1;
    Val partner = self[otherPlayer];
    Of(partner)[direction_V] = self[direction_V];
    if (Not(self[direction_V])) Of(partner)[speed_V] = -2.8;
    Call(reset_Piggyback, undefined, undefined, undefined);
    if (IsTrue(self[isExposed])) {
        self[isCompanion] = 0;
        self[image_alpha] = 0;
        return;
    }
    Val mount = self[state_MOUNT_ID];
    if (Ne(mount, -4) && Ne(mount, Obj(kZader)) && Ne(mount, Obj(kRivaza))) {
        for (auto each : With(partner)) Call(set_Mount, mount, undefined, undefined);
        Call(set_Mount, -4, undefined, undefined);
    }
    Call(player_TagTeam);
    Of(partner)[image_alpha] = 0;
    if (Not(self[isAnimating])) Call(pause_Target, 1, 0, 1, undefined);
}

void DamageSetUp::Run() {
    actor = self[id];
    struck = self[collisionTarget];
    if (Eq(self[init], 0)) {
        Call(object_Variables);
        self[h] = 0;
        self[distance_X] = 0;
        self[distance_Y] = 0;
        self[duration_HitStun] = kHitStun;
        self[gravity_Strength] = global[g::gravity];
        self[speed_V] = kHop;
        self[isCompanion] = 1;
        self[init] = 1;
    }
    // The struck character's look.
    self[player_Character] = Of(struck)[player_Character];
    self[isTurtle] = Of(struck)[isTurtle];
    Call(setSprite, kPoseKnockedOut, undefined);
    for (auto each : With(struck)) Call(sound_Damage, 0);
    self[x] = self[startX];
    self[y] = self[startY];
    for (auto each : With(struck)) {
        Val facing = self[object_Direction];
        for (auto back : With(other)) Call(set_Direction, facing, facing);
        FreeFromSolids();
    }
    if (IsTrue(Call(fn::instance_exists, Obj(oGoal_Pole)))) {
        Val targetX = Of(Obj(oGoal_Pole))[x];
        Val facing = Eq(targetX, self[x]) ? Val(1) : Sign(targetX - self[x]);
        Call(set_Direction, facing, undefined);
    }
    self[thisX] = self[x];
    self[thisY] = self[y];
    self[last_X] = self[x];
    self[stuck_Count] = 0;
    bool twoPlayers = IsTrue(global[g::option_Controls_Multiplayer]);
    for (auto each : With(Obj(pPlayer))) {
        global[g::player_PauseFrames][self[player]] = 0;
        Call(reset_Animation);
        if (!twoPlayers) {
            Call(reset_Piggyback, undefined, undefined, undefined);
            self[pause_Piggyback_Throw] = 0;
        }
        Call(player_ClearSounds, undefined, undefined);
    }
    if (twoPlayers) {
        // Two-player control hands nothing over; a partner in a cannon's
        // hands takes the struck player's state.
        for (auto each : With(struck)) {
            if (InCannon(self[state])) {
                for (auto partner : With(self[otherPlayer])) Call(player_InheritStats, undefined, undefined, 0);
            }
        }
    } else {
        for (auto each : With(struck)) OnePlayerHandOver();
    }
    if (twoPlayers && IsTrue(global[g::option_Controls_Multiplayer_TagTeam])) {
        for (auto each : With(struck)) {
            if (Not(self[isAnimating])) Call(pause_Target, 1, 0, 1, undefined);
        }
    }
    for (auto each : With(Obj(pPlayer))) {
        if (Not(self[isMultiplayer_FreeRoam])) Call(set_Invincibility, self[invincibility_Window], undefined);
    }
    Call(game_Save, undefined, undefined, undefined);
}

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oPlayer_Damage_Alarm_0, DamageSetUp);

// ---- the end step: the count, the body, the slide back and the finish ----

namespace {

struct DamageEndStep : kwl::Frame {
    void Run();
    void Count();
    void SlideBack();
    void Finish();
    void ExitMove();
    void TagInWait();
    void Body();
    void Fall();
    void Flight(const Val& target);

    Val actor;
    Val struck;
    Val stun;             // the hit stun's unit
    bool twoPlayers = false;
    bool tagTeam = false;
};

void DamageEndStep::Run() {
    actor = self[id];
    struck = self[collisionTarget];
    twoPlayers = IsTrue(global[g::option_Controls_Multiplayer]);
    tagTeam = IsTrue(global[g::option_Controls_Multiplayer_TagTeam]);
    self[visible] = Not(global[g::player_MountTransformation]);
    bool multiplayer = Eq(global[g::option_Controls_Multiplayer], 1);
    self[isMultiplayer] = multiplayer ? 1 : 0;
    self[isMultiplayer_FreeRoam] = multiplayer && !tagTeam ? 1 : 0;
    self[isMultiplayer_Tag] = multiplayer && tagTeam ? 1 : 0;
    // An actor made upside down stands the right way up.
    if (Not(self[direction_V])) {
        self[y] += 20 + self[isDuck] * 3;
        self[thisY] = self[y];
        self[direction_V] = 1;
        self[image_yscale] = self[direction_V];
    }
    if (IsTrue(self[init])) {
        // The stun's unit is set with the rest of the set-up in alarm 0; the
        // end steps before it (the one of the frame of the hit among them)
        // leave the count alone.
        stun = self[duration_HitStun];
        Count();
        SlideBack();
        if (Ge(self[h], stun * 2 + 10) && Lt(self[h], stun * 4)) self[h] = kCountOver;
        if (Eq(self[h], kCountOver)) {
            if (Not(self[invincibility])) {
                if (Eq(self[invincibility], -1)) {
                    TagInWait();
                } else if (Eq(self[invincibility], 0)) {
                    Finish();
                }
            }
        } else {
            self[h] += 1;
        }
    }
    self[drawSquish_X] = Call(chaosMode_ScalePlayer, self[image_xscale] * global[g::modifier_Chaos_SIZE_X], undefined);
    self[drawSquish_Y] = Call(chaosMode_ScalePlayer, self[image_yscale] * global[g::modifier_Chaos_SIZE_Y], 0);
}

// From half the stun on the body moves (or, in tag-team play, everyone
// freezes and the count runs at double speed); after the count the body goes
// on moving whenever the game runs.
void DamageEndStep::Count() {
    Val timer = self[h];
    bool over = Eq(timer, kCountOver);
    bool paused = IsTrue(global[g::pause_All]);
    bool tagPaused = over && paused && tagTeam;
    self[tagPause] = tagPaused ? 1 : 0;
    bool counting = tagPaused || (Ge(timer, stun * 0.5) && !over) || (over && !paused) || (over && paused && tagTeam);
    if (!counting) return;
    if (Eq(timer, stun)) self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 175);
    if (!tagPaused && (IsTrue(self[invincibility]) || !tagTeam)) {
        Body();
    } else {
        for (auto each : With(Obj(pPlayer))) self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
        if (Lt(self[h], kCountOver)) self[h] += 1;
    }
}

// Between two and three stuns the struck player, shown again, slides back
// to the spot it was hit on, one stun's slice a frame.
void DamageEndStep::SlideBack() {
    if (IsTrue(Of(struck)[isExposed]) || Not(Of(struck)[direction_V])) return;
    if (twoPlayers && !tagTeam) return;
    if (Ne(Of(struck)[state_MOUNT_ID], -4)) return;
    if (Lt(self[h], stun * 2) || Ge(self[h], stun * 3)) return;
    Of(struck)[image_alpha] = 1;
    Of(struck)[object_Sprite] = kPoseSliding;
    if (Eq(self[distance_X], 0)) self[distance_X] = Of(struck)[x] - self[thisX];
    if (Eq(self[distance_Y], 0)) self[distance_Y] = Of(struck)[y] - self[thisY];
    Val sliceX = self[distance_X] / stun;
    Val sliceY = self[distance_Y] / stun;
    Of(struck)[x] -= sliceX;
    Of(struck)[y] -= sliceY;
    // A launch in progress counts the slide as distance flown.
    if (IsTrue(Of(struck)[fire_Distance]) && Ne(Of(struck)[fire_Direction_H], 0)) {
        Of(struck)[fire_Distance] += Abs(sliceX);
    }
    if (IsTrue(Of(struck)[fire_Distance]) && Ne(Of(struck)[fire_Direction_V], 0)) {
        Of(struck)[fire_Distance] += Abs(sliceY);
    }
}

// The count is over: the struck player back in play on its spot.
void DamageEndStep::Finish() {
    Val partner = self[otherPlayer];
    if (IsTrue(Of(partner)[isCompanion])) {
        // The trade runs on the actor, whose otherPlayer is the partner: the
        // partner takes control and the actor's motion, in place of the
        // struck player.
        if (IsTrue(Of(partner)[isMultiplayer_Tag])) Call(tradeControl, 1, 0, 1);
        for (auto each : With(partner)) self[isCompanion] = 0;
    }
    if (IsTrue(Of(struck)[direction_V])) {
        Of(struck)[x] = self[thisX];
        Of(struck)[y] = self[thisY];
    }
    if (!twoPlayers) {
        for (auto each : With(struck)) {
            if (!InCannon(self[baseState])) ExitMove();
        }
    }
    for (auto each : With(Obj(pPlayer))) {
        if (Not(self[isMultiplayer_FreeRoam]) && Lt(self[invincibility], self[invincibility_Window])) {
            Call(set_Invincibility, self[invincibility_Window], undefined);
        }
    }
    bool release = true;
    for (auto each : With(Obj(pPlayer))) {
        if (IsTrue(self[isAnimating]) || IsTrue(self[isMultiplayer])) {
            release = false;
            break;
        }
    }
    if (release) {
        Call(cutscene, 0, 0);
        Call(pauseSet, 0, 0);
        Of(struck)[image_speed] = Call(imageSpeed_Scale, undefined, undefined);
    }
    bool waitForTagIn = IsTrue(Of(partner)[isMultiplayer_Tag]);
    Call(set_Invincibility, waitForTagIn ? -1 : 3, undefined);
}

// The struck player's way back into play (self the struck player, other the
// actor): the jump held, the attack it was making, a hop, or a stop; then
// out of solids.
void DamageEndStep::ExitMove() {
    Val partner = self[otherPlayer];
    if (IsTrue(self[act_Jump])) {
        Call(action_Jump, 1, undefined);
        self[hold_Jump_Lock] = 0;
    } else if (IsTrue(other[wasAttacking])) {
        self[speed_V] = -1;
        Call(action_Attack, undefined);
    } else if (Ne(self[baseState], 10) && Not(self[onGround]) && Not(Call(check_State_BUCKET, undefined)) &&
               Not(Call(check_State_BUCKET, partner))) {
        Call(action_Jump, 0.5, undefined);
    } else {
        self[speed_V] = 0;
    }
    Call(reset_DropDash, undefined);
    Call(reset_GroundPound, undefined);
    Call(reset_Climb, undefined, undefined);
    self[wasClimbing_H] = 0;
    self[wasClimbing_V] = 0;
    // Inside a solid: the first free neighbouring cell, a body's size away.
    if (IsTrue(Call(collision_Lister, undefined, 0, 0, 0, 1, 2))) {
        bool moved = false;
        for (int i = -1; i <= 1 && !moved; ++i) {
            for (int j = -1; j <= 1; ++j) {
                Val dx = self[object_Width] * i;
                Val dy = self[object_Height] * j;
                if (Not(Call(collision_Lister, undefined, dx, dy, 0, 1, 2))) {
                    self[x] += dx;
                    self[y] += dy;
                    moved = true;
                    break;
                }
            }
        }
    }
    while (IsTrue(Call(fn::place_meeting, self[x], self[y] - 1, Obj(kPlayerBarrier)))) self[y] += 1;
}

// Tag-team play: the partner stands frozen until its player presses jump,
// then tags in with the struck player's state.
void DamageEndStep::TagInWait() {
    for (auto partner : With(self[otherPlayer])) {
        self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
        if (Not(self[act_Jump])) continue;
        Call(player_InheritStats, self[otherPlayer], undefined, undefined);
        Call(action_Jump, 1, undefined);
        bool duck = IsTrue(self[isDuck]);
        Call(sfx_Play, Snd(duck ? kDuckCry : kTurtleCry), 100, 0, 0.8, undefined, undefined, undefined, undefined,
             undefined);
        self[sfx_Action] = Call(sfx_Play, Snd(duck ? kDuckAction : kTurtleAction), 100, 0, 0.5, self[sfx_Action],
                                undefined, undefined, undefined, undefined);
        Call(cutscene, 0, 0);
        Call(pauseSet, 0, 0);
        for (auto each : With(Obj(pPlayer))) {
            self[pause_Impact] = 0;
            self[cooldown_Waterline] = 30;
        }
        for (auto back : With(actor)) Call(set_Invincibility, 3, undefined);
    }
}

// ---- the knocked-out body ----

// Each frame the body flies into an absorbing target within reach, falls
// while it is opaque, or fades; it removes itself once gone.
void DamageEndStep::Body() {
    Val target = -1;
    if (IsTrue(Call(fn::instance_exists, Obj(oHeal)))) {
        Val bodyX = self[x];
        Val bodyY = self[y];
        for (auto each : With(Obj(oHeal))) {
            if (Le(Call(fn::point_distance, self[x], self[y], bodyX, bodyY), kAbsorbReach)) {
                target = self[id];
                break;
            }
        }
    }
    if (Not(target) && Ge(self[image_alpha], 1)) {
        Fall();
        return;
    }
    if (IsTrue(target)) {
        Flight(target);
    } else {
        self[image_alpha] -= 0.25;
    }
    if (Le(self[image_alpha], 0)) Call(object_Destroy, undefined, undefined);
    Call(particles_Warp_Create);
}

// The body hops, drifts in its facing once the hop tops out, bounces off
// what it runs into and falls through the stage; its pose follows its motion.
void DamageEndStep::Fall() {
    // Both players alive: nobody is knocked out any more. The body is gone
    // at once; the rest of the fall would only pose a removed instance (and
    // its pose lookup reads the actor's object, which no longer has one).
    if (IsTrue(global[g::gameplay_Player_BothAlive])) {
        Call(object_Destroy, undefined, undefined);
        return;
    }
    if (Ge(self[speed_V], 0)) self[speed_H] += self[object_Direction] * kDrift;
    Val hit = Call(collision_Actor, 1, undefined, undefined, undefined, undefined, undefined, undefined, undefined);
    bool swimming = Eq(self[baseState], 34);
    if (Ne(self[speed_H], 0)) {
        if (IsTrue(hit)) {
            self[stuck_Count] += 1;
            self[speed_V] = kBounce;
        } else {
            if (IsTrue(self[stuck_Count])) self[stuck_Count] -= 1;
            if (swimming) {
                if (Eq(self[state_SWIM_DIVING], 1)) {
                    self[speed_V] = -0.7;
                } else if (Not(self[state_SWIM_DIVING])) {
                    self[state_SWIM_DIVING] = 36;
                }
            }
        }
        self[image_xscale] = Sign(self[speed_H]);
        // Stuck against a wall: lifted over it.
        if (Ge(self[stuck_Count], kStuckLimit)) self[y] += kBounce;
    }
    if (Gt(Abs(self[speed_H]), kTopSpeed)) self[speed_H] = self[object_Direction] * kTopSpeed;
    if (IsTrue(self[state_SWIM_DIVING])) self[state_SWIM_DIVING] -= 1;
    self[last_X] = self[x];
    self[last_Y] = self[y];
    self[gravity_Strength] = swimming ? Val(kSwimGravity) : Val(global[g::gravity]);
    self[speed_V] += self[gravity_Strength] * self[gravity_Direction];
    if (Lt(self[stuck_Count], kStuckLimit)) {
        Call(collision_Actor, 0, undefined, undefined, undefined, undefined, undefined, undefined, undefined);
    }
    if (Ge(self[speed_V], 0)) {
        Val cap = swimming ? Val(self[speed_Swim]) : Val(kFallCap);
        if (Gt(self[speed_V], cap)) self[speed_V] = cap;
    }
    self[object_Sprite] = 72;
    self[sprite_Loop] = 1;
    if (Ge(self[speed_H], 1.45)) self[object_Sprite] = 51;
    if (Not(self[onGround])) {
        if (Lt(self[speed_V], 0)) {
            self[object_Sprite] = 42;
            self[sprite_Loop] = 0;
        }
        if (Ge(self[speed_V], 1)) {
            self[object_Sprite] = 23;
            self[sprite_Loop] = 0;
        }
    }
    if (swimming) self[object_Sprite] = 63;
    self[object_Hitbox] = 35;
    Call(setSprite, self[object_Sprite], 1);
    self[image_speed] = Call(imageSpeed_Scale, undefined, undefined);
    // After the count a body that has left the keeping region is gone.
    if (Eq(self[h], kCountOver) && Not(global[g::pause_Player]) &&
        Not(Call(fn::place_meeting, self[x], self[y], Obj(oStage_InView)))) {
        Call(object_Destroy, undefined, undefined);
    }
}

// The body flies to the target, fast from afar and easing in close, and
// fades once it sits on it.
void DamageEndStep::Flight(const Val& target) {
    Call(setSprite, 77, undefined);
    Val aimX = Of(target)[x];
    Val aimY = Of(target)[y] + self[sprite_height] * 0.5;
    self[image_speed] = Call(imageSpeed_Scale, undefined, undefined);
    Val dx = (aimX - self[x]) / kFlightSteps;
    Val dy = (aimY - self[y]) / kFlightSteps;
    if (Gt(Abs(dx), kTopSpeed)) dx = Sign(dx) * kTopSpeed * 1.5;
    if (Gt(Abs(dy), kTopSpeed)) dy = Sign(dy) * kTopSpeed * 1.5;
    self[x] += dx;
    self[y] += dy;
    if (Le(Abs(aimX - self[x]), kTopSpeed * 0.5)) self[x] = aimX;
    if (Le(Abs(aimY - self[y]), kTopSpeed * 0.5)) self[y] = aimY;
    if (Eq(self[x], aimX) && Eq(self[y], aimY)) self[image_alpha] -= 0.1;
}

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oPlayer_Damage_Step_2, DamageEndStep);

// A one-shot pose holds its last frame.
KWL_EVENT(kwl_Object_oPlayer_Damage_Other_7) {
    if (IsTrue(self[init]) && Not(self[sprite_Loop])) {
        self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
        self[image_index] = self[image_number] - 1;
    }
}

// The actor's object gives it no sprite, so on two frames it has none: the
// frame it is made on (its pose comes with the set-up, a step later) and a
// frame on which the stage manager has spawned it in at its start, which
// restores the sprite it was made with. Drawing sprite -1 would raise the
// runtime's missing-sprite errors; nothing is drawn on such a frame.
KWL_EVENT(kwl_Object_oPlayer_Damage_Draw_0) {
    if (Not(Call(fn::sprite_exists, self[sprite_index]))) return;
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x], self[y], self[drawSquish_X],
         self[drawSquish_Y], self[image_angle], self[image_blend], self[image_alpha]);
}

KWL_EVENT(kwl_Object_oPlayer_Damage_Destroy_0) { Call(object_GarbageCollect); }

KWL_EVENT(kwl_Object_oPlayer_Damage_Other_5) { Call(object_GarbageCollect); }
