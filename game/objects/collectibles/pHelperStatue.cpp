// The helper statues, pHelperStatue and its children: a pedestal with a
// figure on it. A holding statue (statue = a creature's object) gives its
// creature to the player who strikes, drops onto or bumps it; an empty one
// (statue = -1) takes a riderless creature back, settles its figure onto the
// pedestal, bursts and leaves a reward collectible in its place.
//
// collisionSuccess carries the shared states: noone untouched, a player's id
// while in use, kSpent once the statue has given its creature away.
#include "game/objects/collectibles/Collectibles.h"

using namespace game::assets;

namespace {

// collisionSuccess of a statue that has given its creature away.
constexpr double kSpent = 9999;
// Activation strengths: a bump releases at the second animation end, an
// attack or a drop at the first; release comes at kRelease.
constexpr double kBump = 1;
constexpr double kStrike = 1.5;
constexpr double kRelease = 2;
// A player whose feet are within this many pixels of the statue's top stands
// on it and does not activate it.
constexpr double kTopMargin = 10;
// The fall: at most this many pixels a step.
constexpr double kMaxFall = 4;
// The figure's resting offset in an empty statue: sideways per unit of
// image_xscale, and up.
constexpr double kRestX = 3;
constexpr double kRestY = 25;
// The empty statue's sequence: settling lasts at least kSettle steps, the
// spin-up ends at kSpinUp, the burst holds the counter above it.
constexpr double kSettle = 30;
constexpr double kSpinUp = 60;
// The burst's frame at which the reward comes out.
constexpr double kRewardFrame = 3;
// A player this near starts an empty statue in the shuffled-collectibles
// randomizer, in stages of this type and above.
constexpr double kRandomizerReach = 60;
constexpr double kRandomizerStageType = 4;
// The default player state, in which a player dropping onto a statue only
// hops up a little.
constexpr double kDefaultState = 34;
// The partner's sprite while it carries a player off a statue.
constexpr double kCarrySprite = 42;

// The creatures and the figures their statues show, matched in this order.
struct Figure {
    int32_t creature;
    int32_t sprite;
};
constexpr Figure kFigures[] = {
    {oVorido, kSpriteFigureVorido}, {kZiv, kSpriteFigureHue},       {kRirar, kSpriteFigureRirar},
    {kRivaza, kSpriteFigureNugget}, {kZader, kSpriteFigureZader},
};

// The figure sprite of a creature object; undefined for one not in the table.
Val FigureOf(const Val& creature) {
    for (const Figure& f : kFigures) {
        if (Eq(creature, Obj(f.creature))) return Spr(f.sprite);
    }
    return undefined;
}

void HoldingCollision(kwl::Frame& f);
void EmptyCollision(kwl::Frame& f);
void HoldingStep(kwl::Frame& f);
void EmptyStep(kwl::Frame& f);
void Reward(kwl::Frame& f);

}  // namespace

KWL_EVENT(kwl_Object_pHelperStatue_Create_0) {
    EventInherited();
    Call(object_Variables);
    Call(object_GloballyLoad, 0, 0, undefined);
    self[collisionSuccess] = noone;
    self[drawOffset_X3] = 0;
    self[drawOffset_Y3] = 0;
    self[statue] = -1;
    if (Ne(self[object_index], Obj(kStatues))) {
        self[baseSprite] = Spr(kSpritePedestal);
    } else {
        self[drawAlpha] = 0;
        self[baseSprite] = self[sprite_index];
    }
    // A player placed later in the same room has not run its create event
    // yet and rides nothing.
    for (auto player : With(Obj(pPlayer))) {
        if (Not(Call(fn::variable_instance_exists, self[id], "state_MOUNT_ID"_s))) continue;
        if (Eq(self[state_MOUNT_ID], Obj(kRivaza))) {
            Call(fn::instance_activate_object, Obj(kRivazaLeftover));
            for (auto leftover : With(Obj(kRivazaLeftover))) Call(fn::instance_destroy);
            break;
        }
    }
    self[spawnCounter] = 0;
    self[coinObject] = Obj(oCloudCoin);
    self[coinNumber] = 1;
    self[coinSpawned] = 0;
    self[destroyAll] = 0;
    self[redeemMount] = noone;
    self[ignoreTriggers] = 1;
    self[startMask] = self[baseSprite];
    self[windFrame] = 0;
    self[windFrames] = Call(fn::sprite_get_number, Spr(sHelperStatue_Burst)) + 1;
    self[windFrameRate] = global[g::FPS][10];
    Call(emitter_Create);
}

// The marker children: each holds its creature.
KWL_EVENT(kwl_Object_oHelperStatue_Vorido_Create_0) {
    EventInherited();
    self[statue] = Obj(oVorido);
}
KWL_EVENT(kwl_Object_oHelperStatue_Hue_Create_0) {
    EventInherited();
    self[statue] = Obj(kZiv);
}
KWL_EVENT(kwl_Object_oHelperStatue_Rirar_Create_0) {
    EventInherited();
    self[statue] = Obj(kRirar);
}
KWL_EVENT(kwl_Object_oHelperStatue_Nugget_Create_0) {
    EventInherited();
    self[statue] = Obj(kRivaza);
}
KWL_EVENT(kwl_Object_oHelperStatue_Zader_Create_0) {
    EventInherited();
    self[statue] = Obj(kZader);
}

KWL_EVENT(kwl_Object_pHelperStatue_Step_2) {
    // A player who enters a bonus room on a creature finds the statues spent.
    if (Eq(self[collisionSuccess], noone) && Ne(self[object_index], Obj(kStatues)) &&
        IsTrue(global[g::room_JustStarted]) && IsTrue(global[g::isBonus])) {
        for (auto player : With(Obj(pPlayer))) {
            if (IsTrue(self[isPlayer]) && Ne(self[state_MOUNT_ID], noone)) {
                other[collisionSuccess] = self[id];
                other[sprite_index] = Spr(kSpriteStatueSpent);
                other[mask_index] = other[startMask];
                break;
            }
        }
    }
    if (IsTrue(global[g::pause_All]) || IsTrue(global[g::room_JustStarted])) return;
    Call(emitter_Position, undefined, undefined);
    if (Eq(global[g::timer_Wave_2], 1)) Call(activate_ActorRegion);
    if (Eq(self[collisionSuccess], kSpent)) {
        self[sprite_index] = Spr(kSpriteStatueSpent);
        self[mask_index] = self[startMask];
    }
    self[speed_V] = Clamp(self[speed_V] + global[g::gravity], 0, kMaxFall);
    self[onGround] = IsTrue(Call(collision_Actor, 0, 0, 0, undefined, undefined, 0, undefined, undefined)) ? 1 : 0;
    if (Eq(self[statue], -1)) EmptyStep(*this);
    else HoldingStep(*this);
    self[drawOffset_X] = self[x] + self[chaos_JIGGLING_X];
    self[drawOffset_Y] = Call(fn::ceil, self[y]) + self[chaos_JIGGLING_Y];
    self[drawOffset_X2] = self[drawOffset_X] - self[drawOffset_X3];
    self[drawOffset_Y2] = self[drawOffset_Y] - self[drawOffset_Y3];
    if (Not(self[coinSpawned])) {
        self[drawSquish_X] = self[image_xscale] * global[g::modifier_Chaos_SIZE_X];
        self[drawSquish_Y] = self[image_yscale] * global[g::modifier_Chaos_SIZE_Y];
        self[drawAlpha] = self[image_alpha] * self[chaos_VISIBILITY];
    }
}

// The guard both kinds share: nothing while the players are paused or the
// moth is flying, once the statue is in use, for a toucher that is neither a
// player nor a partner being thrown, or for a rider of the wrong creature.
KWL_EVENT(kwl_Object_pHelperStatue_Collision_pPlayer) {
    if (IsTrue(global[g::pause_Player]) || IsTrue(global[g::mothMode][0])) return;
    if (Ne(self[collisionSuccess], noone)) return;
    Val partner = other[otherPlayer];
    bool counts = IsTrue(other[isPlayer]) ||
                  (IsTrue(Call(fn::instance_exists, partner)) && IsTrue(Of(partner)[substate_THROW_PLAYER]));
    if (!counts) return;
    if (Ne(self[redeemMount], noone) && Ne(self[redeemMount], other[state_MOUNT_ID])) return;
    if (Eq(self[statue], -1)) EmptyCollision(*this);
    else HoldingCollision(*this);
}

// A creature touching an empty statue is taken in: its figure shows where
// the creature stood and the creature goes.
KWL_EVENT(kwl_Object_pHelperStatue_Collision_pMount) {
    if (Ne(self[statue], -1) || Ne(self[spawnCounter], 0) || IsTrue(self[coinSpawned])) return;
    if (Ne(self[redeemMount], noone) && Ne(self[redeemMount], other[object_index])) return;
    Val figure = FigureOf(other[object_index]);
    if (!IsUndefined(figure)) other[sprite_index] = figure;
    self[sfx_Action] = Call(sfx_Play, Snd(kSoundStatueTakeIn), 100, 0, undefined, self[sfx_Action]);
    self[sprite_index] = other[sprite_index];
    self[image_index] = 0;
    self[drawOffset_X3] = Call(fn::round, self[x] - other[x]);
    self[drawOffset_Y3] = Call(fn::round, self[y] - other[y]);
    self[drawOffset_X2] = self[drawOffset_X] - self[drawOffset_X3];
    self[drawOffset_Y2] = self[drawOffset_Y] - self[drawOffset_Y3];
    self[drawAlpha] = 1;
    self[spawnCounter] = 1;
    for (auto creature : With(other)) Call(object_Destroy, undefined, undefined);
}

// The figure's animation end: an activated statue grows stronger and, strong
// enough, releases its creature where the risen figure stood.
KWL_EVENT(kwl_Object_pHelperStatue_Other_7) {
    if (Eq(self[statue], -1)) return;
    self[isActive] += Sign(self[isActive]) * 0.5;
    if (Lt(self[isActive], kRelease)) return;
    self[collisionSuccess] = kSpent;
    self[sprite_index] = Spr(kSpritePedestal);
    self[drawOffset_Y3] = 0;
    self[isActive] = 0;
    self[sfx_Action] = Call(sfx_Play, Snd(kSoundStatueRelease), 100, 0, 0.7, self[sfx_Action]);
    Val creature = Call(fn::instance_create_layer, self[x], self[drawOffset_Y2], "Objects"_s, self[statue]);
    Val facing = self[image_xscale];
    for (auto made : With(creature)) {
        self[depth] -= 10;
        Call(set_Direction, facing, facing);
        if (Eq(self[object_index], Obj(kZader))) {
            self[y] -= 5;
            self[speed_V] = -2.65;
        } else if (Eq(self[object_index], Obj(oVorido))) {
            self[speed_V] = -2.65;
        } else {
            self[speed_V] = -2;
        }
    }
}

KWL_EVENT(kwl_Object_pHelperStatue_Draw_0) {
    Call(drawEvent_HelperStatue, undefined, undefined, undefined, undefined);
}

namespace {

// A holding statue touched past the shared guard: a strike or a drop
// activates it at full strength, a bump at the lower one; a player standing
// on top does nothing (though destroyAll still clears the statue's siblings).
void HoldingCollision(kwl::Frame& f) {
    if (IsTrue(f.self[destroyAll])) {
        Val kind = f.self[object_index];
        f.Call(fn::instance_activate_object, kind);
        for (auto sibling : f.With(kind)) {
            if (Ne(f.self[id], f.other[id])) f.Call(fn::instance_destroy);
        }
    }
    double h = 0;
    if (Gt(f.other[bbox_bottom], f.self[bbox_top] + kTopMargin)) {
        if (IsTrue(f.Call(object_Attackable, undefined, -f.self[object_Height] * 0.5, undefined, undefined))) {
            h = kStrike;
        } else if (Gt(f.other[speed_V], 0) && Not(f.other[onGround])) {
            for (auto player : f.With(f.other)) {
                if (Eq(f.self[baseState], kDefaultState)) f.self[speed_V] = -1.25;
                else f.Call(action_Bounce, undefined, undefined);
                f.Call(effect_Impact_Jump, undefined);
            }
            h = kStrike;
        } else {
            h = kBump;
        }
    }
    if (h == 0) return;
    f.self[sfx_Action] = f.Call(sfx_Play, Snd(kSoundStatueActivate), 100, 0, 0.7, f.self[sfx_Action]);
    f.self[collisionSuccess] = f.other[id];
    f.self[isActive] = h;
    Val figure = FigureOf(f.self[statue]);
    if (!IsUndefined(figure)) f.self[sprite_index] = figure;
    f.self[image_index] = 0;
}

// A rider brought to an empty statue gets off (carried off by a free-roaming
// partner first), and the targeted objects nearby are nudged onto the statue.
void EmptyCollision(kwl::Frame& f) {
    Val statueId = f.self[id];
    for (auto player : f.With(f.other)) {
        if (Not(f.self[isPlayer]) || Eq(f.self[state_MOUNT_ID], noone)) break;
        if (IsTrue(f.global[g::mode_Randomizer]) && IsTrue(f.global[g::option_Randomizer_Position_Collectibles])) break;
        if (IsTrue(f.self[isMultiplayer_FreeRoam])) {
            Val facing = f.self[object_Direction];
            for (auto partner : f.With(f.self[otherPlayer])) {
                f.Call(tradeControl, 1, 1, undefined);
                f.other[y] = f.self[bbox_top] + 5;
                f.self[object_Sprite] = kCarrySprite;
                f.Call(set_Direction, facing, facing);
                f.Call(set_Mount, noone, undefined, undefined);
            }
        }
        f.Call(player_Dismount, -1, undefined, undefined, undefined, statueId);
        for (auto target : f.With(Obj(kTargetedObject))) {
            for (int n = 0; n < 7; ++n) {
                if (IsTrue(f.Call(fn::place_meeting, f.self[x], f.self[y], statueId))) break;
                f.self[x] += Sign(f.Of(statueId)[x] - f.self[x]);
                f.self[y] += Sign(f.Of(statueId)[y] - f.self[y]);
            }
        }
    }
}

// An activated holding statue's figure turns faster and rises.
void HoldingStep(kwl::Frame& f) {
    if (Not(f.self[isActive])) return;
    f.self[image_speed] = f.Call(imageSpeed_Scale, 1 + (f.self[isActive] - 0.5) * 0.25, undefined);
    f.self[drawOffset_Y3] += 0.5;
}

// The empty statue's sequence: the figure settles onto its rest, spins up,
// then fades in the pedestal's burst, out of which the reward comes.
void EmptyStep(kwl::Frame& f) {
    if (Ne(f.self[spawnCounter], 0)) {
        Val sx = Sign(f.self[drawOffset_X3] - f.self[image_xscale] * kRestX);
        Val sy = Sign(f.self[drawOffset_Y3] - kRestY);
        if (Eq(sx, 0) && Eq(sy, 0) && Gt(f.self[spawnCounter], kSettle)) {
            if (Gt(f.self[spawnCounter], kSpinUp)) {
                if (Gt(f.self[drawAlpha], 0)) f.self[drawAlpha] -= 0.1;
                f.self[drawSquish_X] *= 0.75;
                f.self[drawSquish_Y] *= 0.95;
                if (Not(f.self[coinSpawned])) {
                    f.self[baseSprite] = Spr(sHelperStatue_Burst);
                    f.self[windFrame] = 0;
                    f.self[depth] = f.global[g::layer_Objects];
                    for (auto manager : f.With(Obj(oStage))) f.Call(sfx_Play, Snd(kSoundStatueBurst), 70, 0, 0.7);
                    f.self[coinSpawned] = 1;
                }
                if (Lt(f.self[drawAlpha], 0.1)) {
                    f.self[spawnCounter] = 0;
                    f.self[drawAlpha] = 1;
                    f.self[drawOffset_X3] = 0;
                    f.self[drawOffset_Y3] = 0;
                    f.self[drawSquish_X] = f.self[image_xscale] * f.global[g::modifier_Chaos_SIZE_X];
                    f.self[drawSquish_Y] = f.self[image_yscale] * f.global[g::modifier_Chaos_SIZE_Y];
                    f.self[sprite_index] = Spr(kSpriteStatueSpent);
                    f.self[mask_index] = f.self[startMask];
                }
            } else {
                f.self[image_speed] += 0.05;
                f.self[spawnCounter] += 1;
            }
        } else {
            f.self[drawOffset_X3] -= sx;
            f.self[drawOffset_Y3] -= sy;
            if (Le(f.self[spawnCounter], kSettle)) f.self[spawnCounter] += 1;
        }
        if (Gt(f.self[image_speed], 1)) f.self[windFrameRate] = f.global[g::FPS][20] * f.self[image_speed];
    } else {
        f.self[windFrameRate] = f.global[g::FPS][20];
        if (IsTrue(f.global[g::mode_Randomizer]) && IsTrue(f.global[g::option_Randomizer_Position_Collectibles]) &&
            Ge(f.global[g::stageType], kRandomizerStageType) && Not(f.self[coinSpawned]) &&
            Lt(f.Call(fn::distance_to_object, Obj(pPlayer)), kRandomizerReach)) {
            f.self[sfx_Action] = f.Call(sfx_Play, Snd(kSoundStatueTakeIn), 100, 0, undefined, f.self[sfx_Action]);
            f.self[spawnCounter] = 1;
        }
    }
    f.self[windFrame] += f.self[windFrameRate];
    if (Eq(f.self[baseSprite], Spr(sHelperStatue_Burst))) {
        if (Eq(f.self[coinSpawned], 1) && Eq(f.Call(fn::floor, f.self[windFrame]), kRewardFrame)) {
            f.self[coinSpawned] = 2;
            Reward(f);
        }
        if (Ge(f.self[windFrame], f.self[windFrames] - 1)) {
            f.self[windFrame] = f.self[windFrames] - 1;
            f.Call(object_Destroy, undefined, undefined);
        }
    } else if (Ge(f.self[windFrame], f.self[windFrames])) {
        f.self[windFrame] = 0;
        f.self[image_index] = 0;
    }
}

// The effect of a reward's appearance at its position.
Val RewardEffect(kwl::Frame& f, int32_t sprite) {
    return f.Call(effect, Obj(oEffect), Spr(sprite), f.self[x], f.self[y], f.global[g::layer_Objects_Front] + 1,
                  undefined, undefined, undefined, undefined);
}

// The reward comes out above the figure's last place, readied by its kind.
void Reward(kwl::Frame& f) {
    Val number = f.self[coinNumber];
    Val reward = f.Call(fn::instance_create_layer, f.self[drawOffset_X2] + 2.5, f.self[drawOffset_Y2] - 10,
                        "Objects"_s, f.self[coinObject]);
    for (auto made : f.With(reward)) {
        f.self[depth] -= 50;
        Val kind = f.self[object_index];
        if (Eq(kind, Obj(oMoonCoin))) {
            Val burst = RewardEffect(f, kSpriteMoonCoinBurst);
            f.Of(burst)[image_index] = 19;
            f.self[stageNumber] = f.global[g::stageNumber] - 1;
            f.self[coinNumber] = f.global[g::bonusNumber];
            f.self[image_speed] = f.Call(imageSpeed_Scale, 5, undefined);
            f.self[alarm][1] = 0;
            if (IsTrue(f.Call(inView, f.self[x], f.self[y], undefined, undefined)) &&
                IsTrue(f.Call(bonus_ConditionMet)) && Not(f.self[bonus_ObjectiveMet])) {
                f.self[spawnAnimation] = 32;
                f.self[intangible] = 0;
                f.self[bonus_ObjectiveMet] = 1;
                f.EventPerform(2, 1);
            }
        } else if (Eq(kind, Obj(oCometShard)) || Eq(kind, Obj(oCartridge))) {
            f.self[coinNumber] = number;
            f.self[image_speed] = f.Call(imageSpeed_Scale, 5, undefined);
            RewardEffect(f, kSpritePettingHearts);
        } else if (Eq(kind, Obj(oCometCoin))) {
            f.self[spawnAnimation] = 1;
            Val burst = RewardEffect(f, kSpriteGuiCollectible);
            f.Of(burst)[image_index] = 10;
            f.self[image_speed] = f.Call(imageSpeed_Scale, 5, undefined);
            f.self[alarm][1] = 0;
            f.EventPerform(2, 1);
            f.self[spawnAnimation] = -1;
        } else if (Eq(kind, Obj(oCloudCoin)) || Eq(kind, Obj(oRecord))) {
            f.self[image_speed] = f.Call(imageSpeed_Scale, 5, undefined);
            f.self[alarm][1] = 0;
            f.EventPerform(2, 1);
            RewardEffect(f, kSpritePettingHearts);
        } else {
            RewardEffect(f, kSpritePettingHearts);
            f.self[speed_V] = -2.8;
            f.self[image_speed] = f.Call(imageSpeed_Scale, 1, undefined);
        }
    }
}

}  // namespace
