// The script file script_objects: the object magnet, the camera magnet,
// the small effects (bubbles, crate debris, spike pieces), psychic objects
// and conveyors.
#include <cmath>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

using game::assets::pPlayer;
using game::assets::oCamera;
using game::assets::kPlayerOne;
using game::assets::oBubble;
using game::assets::oEffect;
using game::assets::kParticleHolder;
using game::assets::kSpriteSpikePiece;
constexpr int kBubbleCap = 35;
// Pushers of kind 524 take an impact pause; kind 403 pushes one way only.
using game::assets::kDoubleClang;
using game::assets::oFileEraser;  // deflects by the push alone
// A companion of this kind keeps its throw trail when pushed.
using game::assets::kEnemyNoSplash;

}  // namespace

// function object_Magnet(inst, targetX, targetY, step = 0): pulls inst toward
// the point, each axis on its own: a fixed step a call (never shortened, so
// it may overshoot), or with step 0 a thirtieth of the remaining distance,
// snapping onto the point within a pixel while a player warps. Vertically
// it is the instance's y less its box height that is pulled, so it settles
// one box height below the target.
KWL_ROUTINE(kwl_Script_object_Magnet, 4) {
    Val inst = arg(0);
    Val targetX = arg(1);
    Val targetY = arg(2);
    Val step = arg(3, 0);
    if (!IsUndefined(targetX)) {
        Val d = Of(inst)[x] - targetX;
        if (Ne(step, 0)) {
            Of(inst)[x] = Of(inst)[x] + step * Sign(-d);
        } else if (Lt(Abs(d), 1) && IsTrue(global[g::player_Warping])) {
            Of(inst)[x] = targetX;
        } else {
            Of(inst)[x] = Of(inst)[x] + (d / 60) * -2;
        }
    }
    if (!IsUndefined(targetY)) {
        Val h = Of(inst)[bbox_bottom] - Of(inst)[bbox_top];
        Val d = Of(inst)[y] - h - targetY;
        if (IsTrue(step)) {
            Of(inst)[y] = Of(inst)[y] + step * Sign(-d);
        } else if (Lt(Abs(d), 1) && IsTrue(global[g::player_Warping])) {
            Of(inst)[y] = targetY + h;
        } else {
            Of(inst)[y] = Of(inst)[y] + (d / 60) * -2;
        }
    }
}

// function object_Deflected(target, pauseFrames, push, lift): knocks the
// target's actors away from the caller: each gets half the lift as its
// vertical speed and a push away from the caller's x (or, when the caller
// pushes itself, against its facing) in PlayerState 16. A pushed player
// faces against the push with its held actions locked; one that was being
// launched has its launch used up, which also cancels the caller's impact
// pause for the rest of the call.
KWL_ROUTINE(kwl_Script_object_Deflected, 4) {
    Val target = arg(0);
    Val pauseFrames = arg(1);
    Val push = arg(2);
    Val lift = arg(3);
    Val pusher = self[id];
    for (auto inst : With(target)) {
        self[speed_V] = lift * 0.5;
        if (IsTrue(self[isPlayer])) {
            if (IsTrue(Call(set_State_Conditionally, 0, undefined, 26)) && IsTrue(global[g::gameplay_Player_Multi])) {
                Call(tradeControl, 0);
            }
            if (Eq(self[baseState], 8) || Eq(self[state], 9)) {
                self[fire_Distance] = self[fire_Distance_Max];
                pauseFrames = 0;
            }
        } else if (IsTrue(self[isCompanion]) && Ne(Call(object_BaseVariant), Obj(kEnemyNoSplash))) {
            self[throwTrail] = -10;
        }
        Val d;
        if (Eq(target, pusher)) {
            d = -self[object_Direction];
        } else {
            d = self[x] - other[x];
            if (Eq(other[baseObject], Obj(kDoubleClang))) {
                other[pause_Frames] = pauseFrames;
                other[image_speed] = Call(imageSpeed_Scale);
                other[image_index] = 0;
            } else if (Eq(other[baseObject], Obj(oFileEraser))) {
                d = -Sign(push);
            }
            if (Eq(d, 0)) d = other[object_Direction];
            d = Sign(d);
        }
        self[accel_Deflect] = push * d;
        if (IsTrue(self[isPlayer])) {
            Call(set_Direction, -Sign(self[accel_Deflect]));
            if (Eq(self[object_Direction], 0)) {
                Call(set_Direction, Sign(self[image_xscale]));
                self[accel_Deflect] = 4 * self[object_Direction];
            }
            Val minigame = global[g::mode_Minigame];
            if (Eq(minigame, 1) || Eq(minigame, 2)) {
                Call(set_Direction, -self[object_Direction]);
            } else if (Eq(minigame, 3)) {
                Call(set_Direction, 1);
            }
            Call(lock_Actions);
        }
        Call(reset_Walk);
        Call(set_State, 16);
        self[speed_H] = self[accel_Deflect];
    }
}

// function camera_Magnet(): run by a camera magnet each frame. While the
// camera's target is near, the camera eases toward an aim point between the
// target and the magnet, its framing drifts back to the view's centre, and
// the view is nudged onto the magnet until each axis locks. When the target
// leaves (or the linked field says the player left) the camera is let go.
KWL_ROUTINE(kwl_Script_camera_Magnet, 0) {
    if (IsTrue(global[g::pause_Player]) || IsTrue(global[g::mothMode][0])) return;
    Val tx = Of(Obj(kPlayerOne))[x];
    Val ty = Of(Obj(kPlayerOne))[y];
    Val dx = Call(fn::point_distance, self[x], self[y], tx, self[y]);
    Val dy = Call(fn::point_distance, self[x], self[y], self[x], ty);
    Val divisor = 40;
    bool recentre = false;
    Val aimX = 0;
    Val aimY = 0;
    if (Lt(dx, 192)) {
        if (Lt(dx, 128)) {
            aimX = self[x];
        } else {
            aimX = tx + Sign(self[x] - tx) * dx * 0.5;
            divisor = 25;
        }
        recentre = true;
    } else {
        for (auto camera : With(Obj(oCamera))) aimX = tx + self[cX_Lock];
        divisor = 15;
    }
    if (Not(self[fieldActivated]) && Lt(dx, 288)) {
        if (Lt(dy, 162)) {
            // 180 x 0.7 in doubles: one step below 126.
            if (Lt(dy, 180 * 0.7)) {
                aimY = self[y];
            } else {
                aimY = ty + Sign(self[y] - ty) * dy * 0.5;
            }
            recentre = true;
        } else {
            aimY = ty;
        }
        for (auto camera : With(Obj(oCamera))) {
            self[wasMagnetised] = 0;
            self[snapX] = 0;
            self[snapY] = 0;
            self[isMagnetised] = 1;
            self[ignoreX] = other[ignoreX];
            self[ignoreY] = other[ignoreY];
            Val mx = IsTrue(self[ignoreX]) ? Val(0) : Val(aimX - self[x]);
            Val my = IsTrue(self[ignoreY]) ? Val(0) : Val(aimY - self[y]);
            if (Gt(Abs(mx), 1)) self[x] = self[x] + mx / divisor;
            if (Gt(Abs(my), 1)) self[y] = self[y] + my / divisor;
            if (recentre) {
                if (Not(self[ignoreX]) && Not(other[magnetLock_X])) {
                    Val off = self[cW_Half] - self[cW_Position];
                    self[cW_Position] = self[cW_Position] + Sign(off) * 0.5;
                    if (Lt(Abs(off), 0.5)) self[cW_Position] = self[cW_Half];
                }
                if (Not(self[ignoreY]) && Not(other[magnetLock_Y])) {
                    Val off = self[cH_Half] - self[cH_Position];
                    self[cH_Position] = self[cH_Position] + Sign(off) * 0.5;
                    if (Le(Abs(off), 0.5)) self[cH_Position] = self[cH_Half];
                }
            }
            Val vx = global[g::view_X] + 160;
            Val vy = global[g::view_Y] + 90;
            Val offX = other[x] - vx;
            Val offY = other[y] - vy;
            Val sx = Min(Abs(offX) * 0.05, 1);
            Val sy = Min(Abs(offY) * 0.05, 1);
            if (Not(self[ignoreX])) {
                if (Not(other[magnetLock_X]) && Gt(Abs(offX), 1)) {
                    self[x] = self[x] + Sign(offX) * sx;
                } else {
                    other[magnetLock_X] = 1;
                }
            }
            if (Not(self[ignoreY])) {
                if (Not(other[magnetLock_Y]) && Gt(Abs(offY), 1)) {
                    self[y] = self[y] + Sign(offY) * sy;
                } else {
                    other[magnetLock_Y] = 1;
                }
            }
        }
        return;
    }
    bool release = IsTrue(self[fieldActivated]) || Lt(dx, 320);
    for (auto camera : With(Obj(oCamera))) {
        if (release && IsTrue(self[isMagnetised])) {
            for (auto magnet : With(other)) Call(camera_Demagnetise);
        }
    }
    self[magnetLock_X] = 0;
    self[magnetLock_Y] = 0;
}

// function effect_Variables(): the actor set of a visual-only effect.
KWL_ROUTINE(kwl_Script_effect_Variables, 0) {
    Call(object_Variables);
    self[actorType] = 0;
    self[isInView] = 1;
    self[ignoreTriggers] = 0;
}

// function effect_Bubble(x = x, y = bbox_top, offsetX = random -5..5,
// offsetY = random -5..5, enabled = water see-through and particles on,
// speed = 0, sprite = -1): one bubble rising from the point (the vertical
// offset counts half), on the front objects layer; none while 35 are alive.
// A bubble that starts inside its water takes that water's kind.
KWL_ROUTINE(kwl_Script_effect_Bubble, 7) {
    Val atX = arg(0, self[x]);
    Val atY = arg(1, self[bbox_top]);
    Val offsetX = arg(2);
    if (IsUndefined(offsetX)) offsetX = IRandomRange(-5, 5);
    Val offsetY = arg(3);
    if (IsUndefined(offsetY)) offsetY = IRandomRange(-5, 5);
    Val enabled = arg(4);
    // Before any room has set the water's opacity there is no water to see
    // bubbles in.
    if (IsUndefined(enabled)) {
        enabled = Has(g::water_Alpha) && Lt(global[g::water_Alpha], 1) && IsTrue(global[g::option_Gameplay_Particles]);
    }
    Val speed = arg(5, 0);
    Val sprite = arg(6, -1);
    if (Not(enabled) || Ge(Call(fn::instance_number, Obj(oBubble)), kBubbleCap)) return;
    Val bubble = Call(fn::instance_create_layer, atX + offsetX, atY + offsetY * 0.5, "Objects_Front"_s, Obj(oBubble));
    if (Not(Call(fn::instance_exists, bubble))) return;
    for (auto inst : With(bubble)) {
        self[depth] = self[depth] - 50;
        self[speed_H] = speed;
        if (Ne(sprite, -1)) self[sprite_index] = sprite;
        // A bubble made before its actor set has no swim link yet: no water.
        if (!Has(self, state_SWIM_ID)) continue;
        for (auto water : With(self[state_SWIM_ID])) {
            if (IsTrue(Call(fn::place_meeting, self[x], self[y], other[id]))) {
                other[waterType] = self[waterType];
                other[returnWaterType] = self[waterType];
                break;
            }
        }
    }
}

// function effect_Crate_Explode(factorH = 0, factorV = 0, debris = 0,
// layer = ""): four or five debris pieces fly up and out to alternating
// sides, right first. A factor replaces the direction of that axis by its
// own sign and scales the random speed; an empty layer name spreads the
// pieces over "Objects" (one in three) and "Water_Front".
KWL_ROUTINE(kwl_Script_effect_Crate_Explode, 4) {
    namespace a = game::assets;
    static const int32_t kSprites[6][3] = {
        {a::kSpriteDebrisSet0Piece0, a::kSpriteDebrisSet0Piece1, a::kSpriteDebrisSet0Piece2},
        {a::kSpriteDebrisSet1Piece0, a::kSpriteDebrisSet1Piece1, a::kSpriteDebrisSet1Piece2},
        {a::kSpriteDebrisSet2Piece0, a::kSpriteDebrisSet2Piece1, a::kSpriteDebrisSet2Piece2},
        {a::kSpriteDebrisSet3Piece0, a::kSpriteDebrisSet3Piece1, a::kSpriteDebrisSet3Piece2},
        {a::kSpriteDebrisSet4Piece0, a::kSpriteDebrisSet4Piece1, a::kSpriteDebrisSet4Piece2},
        {a::kSpriteDebrisSet5Piece0, a::kSpriteDebrisSet5Piece1, a::kSpriteDebrisSet5Piece2},
    };
    Val factorH = arg(0, 0);
    Val factorV = arg(1, 0);
    Val debris = arg(2, 0);
    Val layer = arg(3, ""_s);
    int count = ToInt(IRandomRange(4, 5));
    int piece = 0;
    int side = 1;
    for (int n = 0; n < count; ++n, side = -side) {
        Val on = layer;
        if (Eq(layer, ""_s)) on = Eq(IRandomRange(0, 2), 0) ? Val("Objects"_s) : Val("Water_Front"_s);
        Val offset = IRandomRange(1, 5) * side;
        Val made = Call(fn::instance_create_layer, self[x] + offset, self[bbox_top] + 10 + offset, on, Obj(oEffect));
        if (Not(Call(fn::instance_exists, made))) continue;
        for (auto inst : With(made)) {
            self[sprite_Loop] = 1;
            Val d = Sign(offset);
            self[speed_H] = d * 0.5 + d * IRandomRange(1, 5) * 0.1;
            self[speed_V] = -2.8 - IRandomRange(11, 20) * 0.1;
            if (Ne(factorH, 0)) self[speed_H] = Abs(self[speed_H]) * factorH;
            if (Ne(factorV, 0)) self[speed_V] = Abs(self[speed_V]) * factorV;
            self[falls] = 1;
            self[image_xscale] = d;
            self[image_index] = 3 * side;
            self[depth] = self[depth] + 50;
            for (int set = 0; set < 6; ++set) {
                if (Eq(debris, set)) self[sprite_index] = Spr(kSprites[set][piece]);
            }
        }
        if (piece >= 2) {
            piece = 0;
        } else {
            piece += ToInt(IRandomRange(1, 2));
            if (piece > 2) piece = 0;
        }
    }
}

// function effect_Boss2_SpikeRing(direction): one spike piece thrown up and
// toward the direction (-1 or 1).
KWL_ROUTINE(kwl_Script_effect_Boss2_SpikeRing, 1) {
    Val d = arg(0);
    Val offset = IRandomRange(1, 5);
    Val made = Call(fn::instance_create_layer, self[x] + offset, self[bbox_top] + 10 + offset, "Water_Front"_s,
                    Obj(oEffect));
    if (Not(Call(fn::instance_exists, made))) return;
    for (auto inst : With(made)) {
        self[sprite_index] = Spr(kSpriteSpikePiece);
        self[sprite_Loop] = 1;
        self[speed_H] = d + d * IRandomRange(1, 5) * 0.1;
        self[speed_V] = -5.6 - IRandomRange(11, 20) * 0.1;
        self[falls] = 1;
        self[depth] = self[depth] + 50;
    }
}

namespace {

// One burst of particle pairs along the caller's top edge.
struct EdgeBurst {
    const kwl::Var& type;
    int passes;
    int directionLow, directionHigh;
    double yLow, yHigh;
    double speedLow, speedHigh;
    double lifeLow, lifeHigh;
    const kwl::Global& colour;
};

}  // namespace

// function psychic(psychicTime = platform_Psychic): while psychic time runs
// the caller's sprite is hidden and particles in the water's colours trace
// its top edge, filling in from both ends; they blink through the last three
// seconds. With particles off the sprite shows, blinking the same way. Once
// the time is out the caller is hidden.
KWL_ROUTINE(kwl_Script_psychic, 1) {
    Val time = arg(0, global[g::platform_Psychic]);
    if (Not(time)) {
        self[fadeIn] = 0;
        self[image_alpha] = 0;
        return;
    }
    Val alpha = 1;
    for (int i = 1; i <= 3; ++i) {
        if (Ge(time / 60, i - 0.5) && Le(time / 60, i)) {
            alpha = 0.5;
            break;
        }
    }
    self[image_alpha] = 0;
    if (IsTrue(global[g::pause_All])) return;
    if (Not(global[g::option_Gameplay_Particles])) {
        self[image_alpha] = alpha;
        return;
    }
    Val half = (self[bbox_right] - self[bbox_left]) * 0.5;
    if (Not(Call(fn::variable_instance_exists, self[id], "fadeIn"_s))) self[fadeIn] = half;
    if (Ge(self[fadeIn], half)) {
        self[fadeIn] = half;
    } else {
        self[fadeIn] = self[fadeIn] + 2;
    }
    // A box of no width has no edge to fill in: it counts as fully shown.
    Val share = Gt(half, 0) ? Val(self[fadeIn] / half) : Val(1);
    double count = ToReal(Call(fn::ceil, self[image_xscale] * share));
    int highlights = static_cast<int>(std::trunc(count * 0.5));
    int sparkles = ToInt(Call(fn::round, count * 0.25));
    // Each pass sets the type afresh, so its particles carry the blink and
    // the colours of the moment; the two ends share direction and height.
    auto emit = [&](const EdgeBurst& b) {
        Val holder = Obj(kParticleHolder);
        for (int n = 0; n < b.passes; ++n) {
            Val direction = IRandomRange(b.directionLow, b.directionHigh);
            Val left = IRandomRange(self[bbox_left], self[bbox_left] + self[fadeIn]);
            Val right = IRandomRange(self[bbox_right] - self[fadeIn], self[bbox_right]);
            Val at = IRandomRange(self[bbox_top] + b.yLow, self[bbox_top] + b.yHigh);
            Val type = Of(holder)[b.type];
            Call(fn::part_type_speed, type, b.speedLow, b.speedHigh, 0.02, 0);
            Call(fn::part_type_direction, type, direction, direction, 0, 0);
            Call(fn::part_type_alpha3, type, alpha, alpha, 0);
            Call(fn::part_type_life, type, b.lifeLow, b.lifeHigh);
            Call(fn::part_type_color1, type, global[b.colour]);
            Val system = Of(holder)[particle_System];
            Call(fn::part_particles_create, system, left, at, type, 1);
            Call(fn::part_particles_create, system, right, at, type, 1);
        }
    };
    // The room's particle holder is made by the stage manager's set-up, which
    // may come after a psychic instance's creation in the room's order, while
    // the psychic time is still what the last room left (the title, held
    // paused, keeps the 1 its set-up gives). Without a holder there is nowhere
    // to make the particles: reading its system and types would only raise
    // runtime errors, so this call makes none and the instance stays hidden.
    if (Not(Call(fn::instance_exists, Obj(kParticleHolder)))) return;
    emit({particle_PsychicHighlight, highlights, 260, 280, 3, 6, 0.2, 0.25, 20, 40, g::water_Colour_Fill});
    emit({particle_PsychicFloor, sparkles, 220, 320, 2, 4, 0.1, 0.2, 20, 30, g::water_Colour_Splash});
}

// function conveyor_Variables(): the caller carries actors sideways the way
// its horizontal scale points, one pixel a frame.
KWL_ROUTINE(kwl_Script_conveyor_Variables, 0) {
    self[move_Direction_H] = Sign(self[image_xscale]);
    self[speed_H] = 1;
    self[speed_V] = 0;
}
