// The player batcher's pair animations, run after every mount branch while a
// scripted animation holds the player: the dance timed to the fanfare, the
// heal (the partner hops over), the two piggyback transitions (the partner
// climbs on or gets off) and the tag-team trade, in that order in one frame.
//
// The hops share one shape: the partner walks the straight path from where it
// was to where the animation ends in `animation_Counter_2` steps, and an arc
// of (length / 2 - step) x height is taken off its y each step. The arc terms
// sum to zero over the animation, so it peaks half-way and lands on the path.
#include "game/objects/player/oPlayerBatcher.h"

#include <iterator>

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::pPlayer;
using game::assets::oSoundManager;
using game::assets::oGoal_Spring;
using game::assets::kMarkerStop;
using game::assets::oMusic;
using game::assets::kHealDuckSprite;
using game::assets::kHealTurtleSprite;

// The chaos modifier that swaps the duck's and the turtle's forms.
constexpr int kFormSwap = 87;

// The fanfare position, in seconds, that every skipped or finished dance
// reads as.
constexpr double kFanfareEnd = 8;

// Pair animation lengths, in frames.
constexpr double kHealFrames = 30;
constexpr double kClimbOnFrames = 15;
constexpr double kGetOffFrames = 30;
constexpr double kTradeFrames = 30;
// Frames an animation lingers after its length unless the player is hasty.
constexpr double kLinger = 5;

}  // namespace

void PlayerBatcherStep::PairAnimations() {
    if (Not(self[isAnimating])) return;
    turtleForm = self[isTurtle];
    formSwap = Call(modifier_Check, kFormSwap);
    if (IsTrue(formSwap)) turtleForm = Abs(1 - turtleForm);
    if (IsTrue(self[animation_Dance])) DanceAnimation();
    if (IsTrue(self[animation_Heal])) HealAnimation();
    if (Eq(self[animation_Piggyback], 1)) ClimbOnAnimation();
    if (Eq(self[animation_Piggyback], 2)) GetOffAnimation();
    if (IsTrue(self[animation_TagTeam])) TagTeamAnimation();
}

// One step of the partner's hop toward the recorded player position: the
// straight path's share of the frame, less the arc of the given height.
void PlayerBatcherStep::PartnerHop(double height) {
    Val steps = self[animation_Counter_2];
    Val step = self[animation_Counter_1];
    Val upright = self[direction_V];
    Val dx = self[animation_Player_X] - self[animation_Companion_X];
    Val dy = self[animation_Player_Y] - self[animation_Companion_Y];
    for (auto partner : With(self[otherPlayer])) {
        self[x] += (dx - self[offset_X]) / steps;
        self[y] += (dy - self[offset_Y]) / steps * upright;
        self[y] -= (steps * 0.5 - step) * height * upright;
    }
}

// ---- the dance ----

// The dance's stages follow the fanfare's track position; without a playing
// fanfare the dance holds its stage and pose.
void PlayerBatcherStep::DanceAnimation() {
    Val fanfarePlaying = Call(fn::instance_exists, Obj(oSoundManager));
    for (auto manager : With(Obj(oSoundManager))) {
        if (Not(Call(fn::audio_is_playing, self[music_Fanfare]))) fanfarePlaying = 0;
    }
    if (Not(fanfarePlaying)) return;
    Val fanfarePos = Call(fn::audio_sound_get_track_position, Of(Obj(oSoundManager))[music_Fanfare]);
    Val stage = self[animation_Dance];
    if (IsTrue(self[act_Jump]) && Gt(stage, 1) && Le(stage, 5 - 2 * turtleForm)) {
        self[animation_Dance] = 6;
        fanfarePos = kFanfareEnd;
        for (auto prompt : With(Obj(kMarkerStop))) Call(fn::instance_destroy);
        for (auto cue : With(Obj(oGoal_Spring))) {
            if (Gt(Call(fn::alarm_get, 0), 1)) self[alarm][0] = 1;
        }
    }
    // The track positions at which each stage gives way to the next; the
    // turtle's short dance leaves stage 3 straight for the final pose.
    struct Advance {
        double stage, after, to;
    };
    static const Advance turtle[] = {{1, 0.85, 2}, {2, 1.14, 3}, {3, 7.2, 6}};
    static const Advance duck[] = {{1, 0.75, 2}, {2, 1.14, 3}, {3, 5.6, 4}, {4, 6.8, 5}, {5, 7.2, 6}};
    bool isTurtleDance = IsTrue(self[isTurtle]);
    const Advance* table = isTurtleDance ? turtle : duck;
    size_t rows = isTurtleDance ? std::size(turtle) : std::size(duck);
    stage = self[animation_Dance];
    for (size_t i = 0; i < rows; ++i) {
        if (Eq(stage, table[i].stage)) {
            if (Gt(fanfarePos, table[i].after)) {
                self[animation_Dance] = table[i].to;
                self[image_index] = 0;
            }
            break;
        }
    }
    self[sprite_Loop] = 0;
    stage = self[animation_Dance];
    if (Eq(stage, 1)) return;
    if (Ge(stage, 2) && Le(stage, 5)) {
        self[object_Sprite] = (IsTrue(formSwap) ? 97 : 16) + stage - 2;
        return;
    }
    self[object_Sprite] = Gt(Abs(self[speed_H]), 1) ? 51 : 72;
    self[sprite_Loop] = 1;
}

// ---- the heal ----

void PlayerBatcherStep::HealAnimation() {
    bool mounted = Ne(self[state_MOUNT_ID], -4);
    if (Eq(self[animation_Counter_1], 0)) {
        if (Eq(self[animation_Counter_2], 0)) {
            Val sprite = Spr(IsTrue(turtleForm) ? kHealTurtleSprite : kHealDuckSprite);
            for (auto partner : With(self[otherPlayer])) {
                self[sprite_index] = sprite;
                Call(set_Direction, other[object_Direction], other[image_xscale]);
                Call(fn::ds_queue_clear, self[queue_Companion]);
            }
        }
        self[animation_Counter_2] = kHealFrames;
    }
    if (!Eq(self[animation_Counter_2], kHealFrames)) return;
    Val partner = self[otherPlayer];
    if (Le(self[animation_Counter_1], self[animation_Counter_2])) {
        if (mounted) {
            Of(partner)[object_Sprite] = 0;
            Call(player_SetCharacter);
            for (auto each : With(partner)) Call(player_SetCharacter);
        } else {
            Of(partner)[object_Sprite] = 42;
        }
        Of(partner)[sprite_Loop] = 0;
        PartnerHop(0.25);
    } else {
        Of(partner)[object_Sprite] = mounted ? 0 : 35;
    }
    self[animation_Counter_1] += 1;
    Val elapsed = self[animation_Counter_1];
    Val length = self[animation_Counter_2];
    if (((IsTrue(self[isHasty]) || mounted) && Ge(elapsed, length)) || Ge(elapsed, length + kLinger)) {
        Call(pause_Target, 0, 0, 0, undefined);
        self[animation_Heal] = 0;
        // The story's first heal lets its event handler go on and saves once.
        if (Eq(global[g::array_Events][0], 1)) {
            for (auto handler : With(Obj(oMusic))) self[alarm][0] = 1;
            global[g::array_Events][0] = 2;
            Call(game_Save, undefined, undefined, undefined);
        }
    }
}

// ---- the piggyback transitions ----

// The partner climbs onto the player's back.
void PlayerBatcherStep::ClimbOnAnimation() {
    Val partner = self[otherPlayer];
    if (Eq(self[animation_Counter_1], 0)) {
        if (Eq(self[animation_Counter_2], 0)) {
            self[object_Sprite] = 35;
            Call(fn::ds_queue_clear, Of(partner)[queue_Companion]);
        }
        self[animation_Counter_2] = kClimbOnFrames;
    }
    if (!Eq(self[animation_Counter_2], kClimbOnFrames)) return;
    if (Le(self[animation_Counter_1], self[animation_Counter_2])) {
        if (Eq(self[animation_Counter_1], 5)) Call(gamepad_Vibrate, 0.1, 0.1, 0.2, undefined);
        if (IsTrue(turtleForm)) {
            Of(partner)[object_Sprite] = 42;
            Of(partner)[sprite_Loop] = 0;
        } else {
            self[object_Sprite] = 40;
            Of(partner)[object_Sprite] = 59;
            Of(partner)[sprite_Loop] = 1;
            Of(partner)[image_speed] = Call(imageSpeed_Scale, undefined, undefined);
        }
        self[isTurning] = 0;
        Of(partner)[image_xscale] = self[image_xscale];
        Of(partner)[object_Direction] = self[object_Direction];
        PartnerHop(0.3);
        if (Eq(self[animation_Counter_1], self[animation_Counter_2])) {
            // Seated: exactly on the back, a pixel up or down by character.
            Val upright = self[direction_V];
            Val seatX = self[animation_Player_X];
            Val seatY = self[animation_Player_Y];
            for (auto each : With(partner)) {
                self[object_Sprite] = 37;
                self[x] = seatX - self[offset_X];
                self[y] = seatY - self[offset_Y] * upright;
                self[y] += IsTrue(self[isDuck]) ? -1 : 1;
            }
        }
    }
    self[animation_Counter_1] += 1;
    Val elapsed = self[animation_Counter_1];
    Val length = self[animation_Counter_2];
    if ((IsTrue(self[isHasty]) && Ge(elapsed, length)) || Ge(elapsed, length + kLinger)) {
        Call(pause_Target, 0, 1, 0, undefined);
        self[animation_Piggyback] = 0;
        self[force_Piggyback] = 0;
        self[buffer_PiggybackAttack] = self[buffer_PiggybackAttack_Window];
        Call(pause_BufferActions, undefined, undefined, 0, undefined);
    }
}

// The partner gets off the player's back: it steps out to its offset and
// hops in place.
void PlayerBatcherStep::GetOffAnimation() {
    Val partner = self[otherPlayer];
    Val upright = self[direction_V];
    if (Eq(self[animation_Counter_1], 0)) {
        if (Eq(self[animation_Counter_2], 0)) {
            self[object_Sprite] = 35;
            for (auto each : With(partner)) {
                self[x] += self[offset_X];
                self[y] += self[offset_Y] * upright;
            }
        }
        self[animation_Counter_2] = kGetOffFrames;
    }
    if (!Eq(self[animation_Counter_2], kGetOffFrames)) return;
    self[isTurning] = 0;
    Of(partner)[image_xscale] = self[image_xscale];
    Of(partner)[object_Direction] = self[object_Direction];
    Val step = self[animation_Counter_1];
    Val steps = self[animation_Counter_2];
    if (Le(step, steps)) {
        if (Eq(step, 5)) Call(gamepad_Vibrate, 0.1, 0.1, 0.2, undefined);
        Of(partner)[object_Sprite] = 42;
        Of(partner)[sprite_Loop] = 0;
        Of(partner)[y] -= (steps * 0.5 - step) * 0.3 * upright;
    } else {
        Of(partner)[object_Sprite] = 35;
    }
    if (Eq(step, steps)) {
        for (auto each : With(partner)) self[y] += IsTrue(self[isDuck]) ? Val(upright) : Val(-upright);
    }
    self[animation_Counter_1] += 1;
    Val elapsed = self[animation_Counter_1];
    bool quick = IsTrue(self[isHasty]) || IsTrue(self[isMultiplayer_FreeRoam]);
    if (!((quick && Ge(elapsed, steps)) || Ge(elapsed, steps + kLinger))) return;
    self[object_Sprite] = 35;
    Call(pause_Target, 0, 1, 0, undefined);
    Call(reset_Piggyback, undefined, 0, undefined);
    self[animation_Piggyback] = 0;
    self[force_Piggyback] = 0;
    for (auto each : With(partner)) Call(companion_ResetOffset);
    if (IsTrue(self[isMultiplayer_FreeRoam])) {
        // In free roam the partner's player takes over as it lands.
        Call(tradeControl, 1, undefined, undefined);
        self[force_Piggyback] = 0;
        for (auto each : With(partner)) {
            Call(action_Jump, 0, undefined);
            Call(reset_Actions);
        }
    } else {
        Call(pause_BufferActions, undefined, undefined, 0, undefined);
    }
}

// ---- the tag-team trade ----

// Whether nothing the player stands on lies one pixel below it.
bool PlayerBatcherStep::NothingBelow() {
    return Eq(Call(collision_Lister, undefined, undefined, 1, 0, 1, 2, 3, 4, 5, 6), -1);
}

// Phase A moves the player toward the recorded front position while the
// partner is posed; phase B (30 frames) moves the two past each other; at the
// end control passes to the other character.
void PlayerBatcherStep::TagTeamAnimation() {
    bool fromWaterOrCannon = Eq(self[baseState], 34) || Eq(self[baseState], 7);
    if (Eq(self[animation_Counter_1], 0)) TagTeamApproach(fromWaterOrCannon);
    if (IsTrue(self[isHasty]) || fromWaterOrCannon) {
        self[lock_Pose] = 0;
        self[image_alpha] = 1;
        self[animation_Counter_2] = kTradeFrames;
    } else {
        if (Eq(self[animation_Counter_2], 10)) self[object_Sprite] = 35;
        if (Gt(self[animation_Counter_2], 16) && Lt(self[animation_Counter_2], kTradeFrames)) {
            self[animation_Counter_2] = kTradeFrames;
        }
        self[sprite_Alt] = 0;
        if (Lt(self[animation_Counter_2], kTradeFrames)) self[sprite_Alt] = 1;
    }
    if (Ge(self[animation_Counter_2], kTradeFrames)) TagTeamPass(fromWaterOrCannon);
}

// Phase A: set up on the very first frame, then one step of the approach.
void PlayerBatcherStep::TagTeamApproach(bool fromWaterOrCannon) {
    Val partner = self[otherPlayer];
    if (Eq(self[animation_Counter_2], 0)) {
        Call(player_TagTeam);
        Val base = self[baseState];
        if (Eq(base, 7) || Eq(base, 34)) {
            // Out of a cannon or the water the poses stay.
        } else if (Eq(base, 26)) {
            self[object_Sprite] = 37;
            self[sprite_Loop] = 0;
            self[lock_Pose] = 2;
            Of(partner)[object_Sprite] = 40;
            Of(partner)[sprite_Loop] = 0;
        } else {
            self[object_Sprite] = 42;
            self[sprite_Loop] = 0;
        }
        Call(setSprite, undefined, 1);
    } else {
        self[lock_Pose] = 0;
        self[image_alpha] = 1;
    }
    Val c = self[animation_Counter_2];
    if (Ne(self[state], 29) && (IsTrue(self[isMultiplayer_FreeRoam]) || Eq(self[baseState], 26))) {
        // Carrying, or in free roam: the two only settle onto the ground.
        if (Not(self[onGround]) && NothingBelow()) {
            self[y] += 0.1;
            Of(partner)[y] += 0.1;
        }
    } else if (Le(c, 10)) {
        Val frontX = self[animation_Player_X];
        Val frontY = self[animation_Player_Y];
        Val backX = self[animation_Companion_X];
        Val backY = self[animation_Companion_Y];
        if (IsTrue(self[isHasty])) {
            self[x] = frontX;
            self[y] = frontY;
        } else if (fromWaterOrCannon) {
            self[x] += (frontX - backX) * 0.5;
            self[y] -= (backY - frontY) * 0.75;
        } else {
            self[x] += (frontX - backX) * 0.04545;
            if (IsTrue(turtleForm)) self[x] -= 0.25 * self[object_Direction];
            self[y] -= (5 - c) * 0.7 * self[direction_V];
        }
    } else if (Le(c, 16) && !fromWaterOrCannon) {
        self[y] -= (self[animation_Companion_Y] - self[animation_Player_Y]) / 6;
    }
    self[animation_Counter_2] += 1;
}

// Phase B: the two pass each other along the recorded positions.
void PlayerBatcherStep::TagTeamPass(bool fromWaterOrCannon) {
    Val partner = self[otherPlayer];
    self[animation_Counter_2] = kTradeFrames;
    Val step = self[animation_Counter_1];
    Val steps = self[animation_Counter_2];
    Val upright = self[direction_V];
    Val frontX = self[animation_Player_X];
    Val frontY = self[animation_Player_Y];
    Val backX = self[animation_Companion_X];
    Val backY = self[animation_Companion_Y];
    if (Le(step, steps)) {
        if (Eq(step, 5)) Call(gamepad_Vibrate, 0.1, 0.1, 0.2, undefined);
        self[sprite_Loop] = 1;
        if (!fromWaterOrCannon) {
            if (Ge(step, 0) && Le(step, 21)) {
                self[object_Sprite] = 66;
                self[sprite_Loop] = 0;
                if (Eq(step, 0)) self[image_index] = 0;
            } else {
                self[object_Sprite] = IsTrue(self[isHasty]) ? 51 : 72;
            }
            Of(partner)[image_speed] = Call(imageSpeed_Scale, undefined, undefined);
            Of(partner)[object_Sprite] = 60;
            Of(partner)[y] -= (steps * 0.5 - step) * 0.3 * upright;
            if (Not(self[isHasty]) && IsTrue(turtleForm)) self[x] += 0.09225 * self[object_Direction];
        }
        if (IsTrue(self[isMultiplayer_FreeRoam])) {
            self[x] = frontX;
        } else if (Not(self[isHasty])) {
            self[x] += (frontX - backX) / (steps * 2);
        }
        Of(partner)[sprite_Loop] = 1;
        Of(partner)[x] += (backX - frontX) / steps;
        Of(partner)[y] += (backY - frontY) / steps * upright;
    } else {
        Of(partner)[object_Sprite] = 35;
        self[x] = frontX;
        self[y] = frontY;
    }
    self[animation_Counter_1] += 1;
    if (Eq(self[baseState], 26) && Ne(self[state], 29)) {
        double drift = IsTrue(self[isMultiplayer_FreeRoam]) ? 0.2 : 0;
        if (IsTrue(turtleForm)) {
            Val shift = drift * self[object_Direction] * 0.5;
            self[x] += shift;
            Of(partner)[x] += shift;
        }
        if (Not(self[onGround]) && NothingBelow()) {
            self[y] += 0.3 - drift;
            Of(partner)[y] += 0.3 - drift;
        }
    }
    if (Ge(self[animation_Counter_1], self[animation_Counter_2])) TagTeamEnd();
}

// The trade's end: control passes over and both characters stand at rest.
void PlayerBatcherStep::TagTeamEnd() {
    Val partner = self[otherPlayer];
    if (IsTrue(self[isMultiplayer])) {
        if (IsTrue(self[isMultiplayer_FreeRoam])) {
            Call(tradeControl, 1, 0, 1);
            for (auto each : With(partner)) Call(tradeControl, 0, 0, undefined);
            if (Eq(self[baseState], 1)) {
                Val ownX = self[x];
                Val ownY = self[y];
                self[x] = Of(partner)[x];
                self[y] = Of(partner)[y];
                Of(partner)[x] = ownX;
                Of(partner)[y] = ownY;
            }
            Call(fn::ds_queue_clear, self[queue_Companion]);
            Call(fn::ds_queue_clear, Of(partner)[queue_Companion]);
        }
        Call(player_TagTeam);
        for (auto each : With(Obj(pPlayer))) self[onGround] = 0;
        if (IsTrue(self[isMultiplayer_Tag])) {
            self[activePlayers] = 2;
            Call(tradeControl, 1, 0, 1);
            for (auto each : With(partner)) {
                Call(player_ChangePlaces, 0);
                global[g::option_Controls_Multiplayer_TagTeam] = self[player] + 1;
                Call(player_InheritStats, self[otherPlayer], undefined, undefined);
                other[drawOffset_X] = self[drawOffset_X];
                other[drawOffset_Y] = self[drawOffset_Y];
            }
            Call(player_MultiplayerTagCheck);
            self[pause_Frames] = 2;
        }
    }
    Call(pause_BufferActions, undefined, undefined, undefined, 0);
    self[object_Sprite] = 35;
    Of(partner)[object_Sprite] = 35;
    Call(pause_Target, 0, 0, 0, undefined);
    Call(reset_Climb, undefined, undefined);
    Call(player_Uncollide);
    self[animation_TagTeam] = 0;
}
