// The script file script_player, its rides and extras: the mount link,
// mounting, dismounting, petting and the stage-wide mount transformation; the
// bucket link and the bucket ride; the ground-pound landing; the jump buffer
// and the duck's shell jump; the tongue grapple and the deflate puffs; button
// prompts and the room lock-out.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::oCamera;
using game::assets::oVaduv;
using game::assets::kSpriteImpact;
using game::assets::kSpriteMountHitVorido;
using game::assets::kSpriteMountHitZiv;
using game::assets::kSpriteMountHitRirar;
using game::assets::kSpriteMountHitRivaza;
using game::assets::kSpriteMountHitZader;
using game::assets::kSpriteJumpPuffSlow;
using game::assets::kSpriteJumpPuffFast;
using game::assets::kSoundMountHitVorido;
using game::assets::kSoundMountHitZiv;
using game::assets::kSoundMountHitRirar;
using game::assets::kSoundCryZader;
using game::assets::kSoundCryZiv;
using game::assets::kSoundCryRirar;
using game::assets::kSoundCryRivaza;
using game::assets::kSoundCryVorido;
using game::assets::kSpriteImpactPound;
using game::assets::oEvent_s20_Mount;
using game::assets::oMusic;
using game::assets::oStageType;
using game::assets::kBootControllerC;
using game::assets::kClimbable;
using game::assets::oSticky_V;
using game::assets::kHookTrade;
using game::assets::kJumpBufferNear;
using game::assets::kMovingPlatforms;
using game::assets::oRaybow;

using game::assets::kSoundDuckHopOff;
using game::assets::kSoundMountHop;
using game::assets::kSoundMountHopJump;
using game::assets::kSoundMountPuff;
using game::assets::kSoundPartnerLand;
using game::assets::kSoundPetting;
using game::assets::kSoundRegionShift;
using game::assets::kSoundShell;
using game::assets::kSparkSprite;
using game::assets::kSpriteFlowerTarget;
using game::assets::kSpriteFlyMount;
using game::assets::kSpriteFlyStart;
using game::assets::kSpriteDustMount;
using game::assets::kSpriteLandPuff;
using game::assets::kSpriteMountPuff;
using game::assets::kSpritePettingHearts;

namespace {

// The five mount kinds, known by their object indices.
using game::assets::oVorido;
using game::assets::kZiv;
using game::assets::kRirar;
using game::assets::kRivaza;
using game::assets::kZader;

using game::assets::oEffect;
using game::assets::oWater;
using game::assets::oStage;
using game::assets::pPlayer;
using game::assets::pCollision_Solid;
using game::assets::kBucketObstacle;
using game::assets::oGUI_ButtonPrompt;

}  // namespace

#define OBJ(n) AssetRef(REF_OBJECT, n)
#define MEETS(px, py, target) IsTrue(Call(fn::place_meeting, px, py, target))

// ---- the mount link ----

// function set_Mount(mountObject = -4, mountFlag, keepState = false): this
// player rides the mount object (or none); its record and sprite table follow.
// Where one person plays (or tag team), the companion takes the same mount
// unless its partner is being thrown.
KWL_ROUTINE(kwl_Script_set_Mount, 3) {
    Val mount = arg(0, -4);
    Val flag = arg(1);
    Val keepState = arg(2, 0);
    if (IsUndefined(flag)) flag = Ne(mount, -4);
    auto apply = [&] {
        if (Not(keepState)) self[state_MOUNT_ID] = mount;
        global[g::player_MountID][self[player]][0] = mount;
        global[g::player_MountID][self[player]][1] = flag;
        Call(player_CreateMatrix);
    };
    apply();
    if (Eq(global[g::option_Controls_Multiplayer], 1) && Not(global[g::option_Controls_Multiplayer_TagTeam])) return;
    for (auto partner : With(self[otherPlayer])) {
        if (Not(Has(self, isCompanion)) || Not(self[isCompanion])) continue;
        bool thrown = false;
        for (auto leader : With(self[otherPlayer])) thrown = IsTrue(self[substate_THROW_PLAYER]);
        if (!thrown) apply();
    }
}

// ---- mounting ----

// function player_Mount(mount, landingDepth = 15, force = false): a player
// landing on a mount from above rides it; the mount instance is destroyed and
// the player takes its form.
KWL_ROUTINE(kwl_Script_player_Mount, 3) {
    Val mount = arg(0);
    Val landingDepth = arg(1, 15);
    Val force = arg(2, 0);
    if (Not(Call(player_CanInteract))) return;
    if (Not(force)) {
        if (Ne(self[state_MOUNT_ID], -4)) return;
        bool falling = false;
        Val speedV = self[speed_V];
        Val gravityStrength = self[gravity_Strength];
        if (IsNumber(speedV) && IsNumber(gravityStrength)) falling = Gt(speedV, gravityStrength);
        if (!falling && Ne(self[baseState], 21)) return;
        if (IsTrue(self[onGround])) return;
        if (Gt(self[bbox_bottom], Of(mount)[bbox_top] + landingDepth)) return;
    }
    bool wasSwimming = Eq(self[baseState], 34);
    Call(reset_PlayerState, undefined, undefined, undefined, undefined, undefined, undefined, undefined, 0);
    Call(reset_Piggyback, 1, 0, 1);
    self[wasGliding_Reglide] = 3;
    self[pause_Piggyback_Throw] = 0;
    other[dismounting] = 10;
    if (wasSwimming) {
        Val rider = self[id];
        for (auto water : With(OBJ(oWater))) {
            if (!MEETS(self[x], self[y], rider)) continue;
            Of(rider)[state_SWIM_ID] = self[id];
            for (auto back : With(rider)) Call(set_State, 34);
            break;
        }
    } else {
        Call(set_State, 0);
    }
    self[x] = Of(mount)[x];
    self[y] = Of(mount)[y];
    Call(set_Mount, other[state_MOUNT_ID]);
    Call(sfx_Play, AssetRef(REF_SOUND, kSoundPartnerLand), 100, 0);
    self[alarm][0] = Call(fn::ceil, 9 * global[g::ImageGameSpeedMultiplier]);
    Call(set_Direction, other[object_Direction], other[object_Direction]);
    bool special = false;
    Val kind = self[state_MOUNT_ID];
    if (Eq(kind, OBJ(kZader))) self[drawEcho][0] = 1;
    if (Eq(kind, OBJ(kZader)) || Eq(kind, OBJ(kRivaza))) {
        special = true;
        Call(reset_Piggyback);
        for (auto event : With(OBJ(oEvent_s20_Mount))) {
            for (auto music : With(OBJ(oMusic))) Call(music_Pause);
            self[music] = 60;
        }
    }
    if (Not(self[substate_THROW_PLAYER])) {
        for (auto partner : With(self[otherPlayer])) {
            if (IsTrue(self[isCompanion])) self[visible] = 0;
        }
    }
    self[flag_Style] = 0;
    self[object_Sprite] = 35;
    self[object_Hitbox] = 35;
    Call(setSprite, undefined, 1);
    Call(player_ClearSounds);
    Call(collision_PositionCorrection);
    if (IsTrue(self[isMultiplayer_FreeRoam])) {
        if (special) {
            for (auto partner : With(self[otherPlayer])) Call(player_WarpToOtherPlayer);
        }
    } else {
        if (special) {
            Val riderMount = self[state_MOUNT_ID];
            for (auto partner : With(self[otherPlayer])) {
                if (IsTrue(self[isCompanion])) Call(set_Mount, riderMount);
            }
        }
        Call(pause_Target, 1, 0, 0, 10);
    }
    if (Not(self[invincibility])) Call(set_Invincibility, 1);
    for (auto gone : With(mount)) Call(object_Destroy);
}

// ---- dismounting ----

// function player_Dismount(cause = 0, speedH = speed_H, speedV = speed_V,
// cancel = 0, blocker = -4): the rider gets off by jumping (0), by a hit
// (above 0.5) or through a statue (-1). A new mount instance stands where the
// rider was, unless a hidden free-roam companion takes the mount over.
KWL_ROUTINE(kwl_Script_player_Dismount, 5) {
    Val cause = arg(0, 0);
    Val speedH = arg(1, self[speed_H]);
    Val speedV = arg(2, self[speed_V]);
    Val cancel = arg(3, 0);
    Val blocker = arg(4, -4);
    if (IsTrue(cancel)) return;
    Val mountKind = self[state_MOUNT_ID];
    bool wasSwimming = Eq(self[baseState], 34);
    bool inWater = MEETS(self[x], self[y] + 1, OBJ(oWater));
    Val newMount = -4;
    Val rider = self[id];
    bool dropTrackers = true;
    bool hit = Gt(cause, 0.5);

    self[drawEcho][0] = 0;
    Call(set_Direction, undefined, self[object_Direction]);
    Call(player_ClearSounds);
    Call(canNoLonger);
    Call(collision_PositionCorrection);
    self[wasWarping] = 0;
    for (auto partner : With(self[otherPlayer])) self[wasWarping] = 0;
    // Every stage entry zone lets go of its occupant: the rider on foot is
    // taken in afresh by the zone it stands in.
    for (auto each : With(OBJ(oStageType))) self[isActive] = 0;

    // The hidden companion of a free-roam rider takes control back.
    auto handBack = [&] {
        Val nugget = self[tracker_NuggetHead];
        for (auto leader : With(self[otherPlayer])) {
            Call(tradeControl, 1, 1, 1);
            self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 255);
            dropTrackers = false;
            self[tracker_NuggetHead] = nugget;
            Val leaderId = self[id];
            for (auto tracked : With(nugget)) self[tracker] = leaderId;
        }
    };
    for (auto partner : With(self[otherPlayer])) {
        bool hidden = IsTrue(self[isMultiplayer_FreeRoam]) && IsTrue(self[isCompanion]) && Not(self[visible]);
        if (hit && hidden) {
            handBack();
            Call(set_Mount, -4);
        }
        if (Eq(cause, 0) && hidden) {
            handBack();
            Call(set_Mount, mountKind);
            self[object_Sprite] = 35;
            self[object_Hitbox] = 35;
            self[onGround] = Of(self[otherPlayer])[onGround];
            self[speed_V] = 0;
            Call(setSprite, undefined, 1);
            self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 255);
        } else {
            newMount = Call(fn::instance_create_layer, Of(rider)[x], Of(rider)[y], "Player"_s, mountKind);
            Val facing = Of(rider)[object_Direction];
            Val riderSpeed = Of(rider)[speed_H];
            for (auto made : With(newMount)) {
                self[dismounting] = 30;
                Call(set_Direction, facing, facing);
                if (!hit && Ne(riderSpeed, 0) && Ne(self[object_Direction], Sign(riderSpeed))) {
                    Val turned = -self[object_Direction];
                    Call(set_Direction, turned, turned);
                    self[isTurning] = 6;
                }
                self[depth] += 10;
            }
        }
    }

    // Placing the rider by the mount's shape. The placement puts the rider's
    // mask centre where the mount's was and then lowers it out of solids
    // (10 px further with a statue as blocker, whose bottom lies at the
    // rider's feet); for a rider standing on the ground that lowering meets
    // the ground itself and would push the rider through it, lost under the
    // floor. A rider that stood on the ground is therefore never left lower
    // than it stood.
    const bool standing = IsTrue(self[onGround]);
    const Val standingY = self[y];
    if (Eq(mountKind, OBJ(oVorido))) {
        self[substate_ATTACK] = 0;
        self[y] = self[bbox_top];
    } else if (Eq(mountKind, OBJ(kZiv)) || Eq(mountKind, OBJ(kRirar)) || Eq(mountKind, OBJ(kRivaza))) {
        self[y] = self[bbox_top] + self[object_Height] * 0.5;
    } else if (Eq(mountKind, OBJ(kZader))) {
        blocker = -4;
        self[y] = self[bbox_bottom] - self[object_Height] * 0.5 + 30;
        for (int lifts = 0; MEETS(self[x], self[y], OBJ(pCollision_Solid)); ++lifts) {
            self[y] -= 5;
            if (lifts >= 20) break;
        }
    }
    Val lowerProbe = 0;
    Val riderBottom = self[bbox_bottom];
    for (auto below : With(blocker)) {
        if (Gt(self[bbox_bottom], riderBottom - 10)) lowerProbe = 10;
    }
    for (int drops = 0; MEETS(self[x], self[y] + lowerProbe, OBJ(pCollision_Solid)); ++drops) {
        self[y] += 5;
        if (drops >= 20) break;
    }
    if (standing && Gt(self[y], standingY)) self[y] = standingY;

    Call(reset_PlayerState, undefined, undefined, undefined, undefined, undefined, undefined, undefined, 0);
    Call(reset_Piggyback, undefined, 0, undefined);
    Call(set_Mount, -4);
    self[hold_Piggyback_Lock] = 1;
    for (auto partner : With(self[otherPlayer])) {
        if (IsTrue(self[isCompanion])) self[visible] = 1;
    }
    if (dropTrackers) {
        if (Ne(self[tracker_NuggetHead], -4)) {
            for (auto tracked : With(self[tracker_NuggetHead])) Call(object_Destroy);
        }
        self[tracker_NuggetHead] = -4;
    }
    if (Ne(self[tracker_HueTongue], -4)) {
        for (auto tongue : With(self[tracker_HueTongue])) Call(object_Destroy);
    }
    self[tracker_HueTongue] = -4;
    self[substate_CANNON_GROUNDLOCK] = 0;
    self[substate_GROUNDPOUND_LANDING] = 0;
    if (wasSwimming || inWater) {
        self[cooldown_Waterline] = 30;
        for (auto water : With(OBJ(oWater))) {
            if (!MEETS(self[x], self[y], rider)) continue;
            Of(rider)[state_SWIM_ID] = self[id];
            for (auto back : With(rider)) Call(set_State, 34);
            wasSwimming = true;
            break;
        }
    }

    if (Eq(cause, -1)) {
        for (auto partner : With(self[otherPlayer])) {
            if (IsTrue(self[isCompanion])) Call(set_Mount, -4);
        }
    } else if (hit) {
        if (Eq(speedH, 0)) speedH = self[object_Direction];
        self[object_Sprite] = 14;
        self[image_index] = 0;
        if (Ne(newMount, -4)) {
            Val riderId = rider;
            for (auto made : With(newMount)) {
                self[depth] -= 20;
                struct HitLook {
                    int mount, sprite, sound;  // sound -1: none
                    bool stops;                // the mount's fall stops
                };
                static const HitLook kLooks[] = {
                    {oVorido, kSpriteMountHitVorido, kSoundMountHitVorido, false},
                    {kZiv, kSpriteMountHitZiv, kSoundMountHitZiv, true},
                    {kRirar, kSpriteMountHitRirar, kSoundMountHitRirar, true},
                    {kRivaza, kSpriteMountHitRivaza, -1, true},
                    {kZader, kSpriteMountHitZader, -1, false},
                };
                for (const HitLook& look : kLooks) {
                    if (Ne(mountKind, OBJ(look.mount))) continue;
                    self[sprite_index] = AssetRef(REF_SPRITE, look.sprite);
                    if (look.sound >= 0) Call(sfx_Play, AssetRef(REF_SOUND, look.sound), 100, 0, 0.8);
                    if (look.stops) speedV = 0;
                    if (look.mount == oVorido) {
                        self[isRunning] = MEETS(self[x], self[y], OBJ(oWater)) ? 2 : 0;
                        // The knocked-off rider drops 8 pixels, but never
                        // into a solid: a Vorido resting on a pool's bottom
                        // has the floor right under the rider, and a rider
                        // put inside the floor falls through it and out of
                        // the room. The drop stops on the floor instead.
                        for (auto knocked : With(riderId)) {
                            for (int drop = 0; drop < 8 && !MEETS(self[x], self[y] + 1, OBJ(pCollision_Solid)); ++drop) {
                                self[y] += 1;
                            }
                        }
                    } else {
                        self[isRunning] = 2;
                    }
                }
                self[inherit_Speed_V] = speedV + Sign(speedV);
            }
        }
        Call(pause_Target, 1, 0, 0, 10);
    } else {
        self[sfx_Action] = Call(sfx_Play, AssetRef(REF_SOUND, kSoundDuckHopOff), 100, 0, undefined, self[sfx_Action]);
        self[object_Sprite] = 42;
        Val jumpCut = 0;
        double wet = inWater ? 1 : 0;
        if (Eq(mountKind, OBJ(oVorido))) {
            jumpCut = 1 + 0.65 * wet;
        } else {
            if (IsTrue(self[onGround]) || MEETS(self[x], self[y], OBJ(oWater))) jumpCut += 1.5;
            if (Gt(jumpCut, 0)) jumpCut += 0.3 * wet;
            else jumpCut += 1.35 * wet;
        }
        if (Gt(jumpCut, 0) && !MEETS(self[x], self[y] - 20, OBJ(oWater))) {
            jumpCut -= 1;
            self[cooldown_Waterline] = -2;
        }
        Call(action_Jump, 2.3 - jumpCut, 1);
        if (Not(self[isMultiplayer_FreeRoam])) {
            for (auto partner : With(self[otherPlayer])) Call(set_Mount, -4);
        }
    }

    if (IsTrue(self[substate_THROW_PLAYER])) {
        for (auto partner : With(self[otherPlayer])) self[object_Sprite] = 54;
    }
    self[check_LANDING] = 3;
    self[check_ONGROUND] = 3;
    Call(setSprite, undefined, 1);
    Call(lock_Actions);
    self[buffer_GroundPound] = 4;
    if (Ne(newMount, -4)) {
        Val wasWet = wasSwimming;
        for (auto made : With(newMount)) {
            Call(collision_PositionCorrection, undefined, 5);
            if (Ne(mountKind, OBJ(oVorido))) {
                Val inherit = speedH + Sign(speedH);
                if (IsTrue(wasWet)) inherit *= 0.5;
                self[inherit_Speed_H] = inherit;
            }
        }
    }
}

// ---- petting ----

// function player_Petting(cycles = 3): the rider pets its mount, which cries;
// a petting in progress is not restarted, and a stage transformation allows
// none.
KWL_ROUTINE(kwl_Script_player_Petting, 1) {
    Val cycles = arg(0, 3);
    if (IsTrue(self[mountTransformation])) return;
    if (Ne(self[isPetting], 0)) return;
    self[isPetting] = cycles;
    self[isTurning] = 0;
    Call(achievement_Update, 18, undefined);
    Call(sfx_Play, AssetRef(REF_SOUND, kSoundPetting), 100, 0);
    Val made = Call(effect, OBJ(oEffect), AssetRef(REF_SPRITE, kSpritePettingHearts), self[x], self[y], global[g::layer_Objects]);
    for (auto puff : With(made)) self[image_speed] = 1.5;
    struct Cry {
        int mount, sound, raise;
    };
    static const Cry kCries[] = {
        {kZader, kSoundCryZader, 15}, {kZiv, kSoundCryZiv, 10},         {kRirar, kSoundCryRirar, 20},
        {kRivaza, kSoundCryRivaza, 10}, {oVorido, kSoundCryVorido, 10},
    };
    for (const Cry& cry : kCries) {
        if (Ne(self[state_MOUNT_ID], OBJ(cry.mount))) continue;
        Call(sfx_Play, AssetRef(REF_SOUND, cry.sound), 100, 0);
        for (auto puff : With(made)) self[y] -= cry.raise;
        break;
    }
    Call(squish_Set, 1.4, 0.7);
}

// ---- the stage-wide mount transformation ----

// function set_MountTransformation(transformation = 0, mountObject = -4): the
// stage turns every player into a mount, or back. A request on a room's first
// frame arms the stage object, which repeats it five frames later (that call
// mounts the players) and plays the mount's sound after thirty.
KWL_ROUTINE(kwl_Script_set_MountTransformation, 2) {
    Val transformation = arg(0, 0);
    Val mountObject = arg(1, -4);
    if (IsTrue(global[g::mothMode][0])) return;
    Val previous = global[g::player_MountTransformation];
    global[g::player_MountTransformation] = transformation;
    for (auto each : With(OBJ(pPlayer))) Call(inputs_Clear);
    for (auto each : With(OBJ(kBootControllerC))) {
        EventPerform(3, 1);
        EventPerform(3, 0);
        EventPerform(3, 2);
    }
    for (auto each : With(OBJ(pPlayer))) {
        self[mountTransformation] = transformation;
        if (IsTrue(self[isPlayer]) && IsTrue(previous)) {
            Call(set_Mount, mountObject);
            Call(tradeControl, 0);
        }
    }
    if (IsTrue(previous) || Ne(global[g::option_Controls_Multiplayer], 1) ||
        IsTrue(global[g::option_Controls_Multiplayer_TagTeam])) {
        for (auto each : With(OBJ(pPlayer))) {
            if (IsTrue(self[isPlayer])) continue;
            Call(set_Mount, Of(self[otherPlayer])[state_MOUNT_ID]);
            Call(player_CreateMatrix);
        }
    }
    if (Not(Call(room_FirstFrame))) return;
    for (auto manager : With(OBJ(oStage))) {
        self[mountTransformation] = transformation;
        self[mountTransformationObject] = mountObject;
        if (Not(global[g::player_Checkpoint])) self[alarm][9] = 30;
        self[alarm][11] = 5;
    }
}

// ---- the bucket link ----

// function check_State_BUCKET(target = self): how many of the target's
// instances ride a bucket.
KWL_ROUTINE(kwl_Script_check_State_BUCKET, 1) {
    Val target = arg(0, Val(self));
    Val count = 0;
    for (auto inst : With(target)) {
        if (Eq(self[baseState], 5) || Eq(self[state], 29)) count += 1;
    }
    Return(count);
}

// function set_State_BUCKET(target = self, bucket): the target rides bucket.
KWL_ROUTINE(kwl_Script_set_State_BUCKET, 2) {
    Val target = arg(0, Val(self));
    Val bucket = arg(1);
    for (auto inst : With(target)) {
        Call(set_State, 5);
        self[state_BUCKET_ID] = bucket;
    }
}

// function clear_State_BUCKET(target = self): the target leaves its bucket;
// the link keeps naming it.
KWL_ROUTINE(kwl_Script_clear_State_BUCKET, 1) {
    Val target = arg(0, Val(self));
    for (auto inst : With(target)) {
        Call(set_State_Conditionally, 26, 0, 29);
        Call(set_State_Conditionally, 0, undefined, 5);
    }
}

// ---- the bucket ride ----

// function player_Bucket(): one frame of riding: shared steering, the push
// clear of walls after a landing, the bounce off walls, carrying the bucket
// along and keeping the rider seated in it.
KWL_ROUTINE(kwl_Script_player_Bucket, 0) {
    if (Not(Call(check_State_BUCKET))) return;
    Call(reset_DropDash);
    if (Eq(self[state_BUCKET_ID], -4)) return;
    // Whether self's mask, moved by d, meets a wall a bucket cannot pass.
    auto blocked = [&](const Val& d) {
        if (MEETS(self[x] + d, self[y], OBJ(kBucketObstacle))) return true;
        return Ne(Call(collision_Lister, undefined, d, undefined, 0, 1, 2), -1);
    };

    Val bucketId = self[state_BUCKET_ID];
    Val partner = self[otherPlayer];
    bool hasPartner = IsTrue(Call(fn::instance_exists, partner));
    if (hasPartner && IsTrue(Of(partner)[isPlayer]) && IsTrue(Call(check_State_BUCKET, partner)) &&
        Eq(Of(partner)[state_BUCKET_ID], bucketId)) {
        bool left = IsTrue(self[act_Left]), right = IsTrue(self[act_Right]);
        bool partnerLeft = IsTrue(Of(partner)[act_Left]), partnerRight = IsTrue(Of(partner)[act_Right]);
        if ((left && partnerRight) || (right && partnerLeft)) {
            for (auto each : With(OBJ(pPlayer))) {
                self[accel_Move] = 0;
                self[accel_Run] = 0;
            }
        } else if (left || right) {
            for (auto p : With(partner)) {
                if (Not(self[act_Left]) && Not(self[act_Right])) {
                    self[accel_Move] = other[accel_Move];
                    self[accel_Run] = other[accel_Run];
                    self[move_Direction_H] = other[move_Direction_H];
                }
                Call(set_Direction, other[object_Direction], other[object_Direction]);
            }
        }
    }

    Val rider = self[id];
    for (auto bucket : With(bucketId)) {
        if (IsTrue(self[substate_PUSHING]) || Ne(self[substate_PUSHING], 0)) {
            --self[substate_PUSHING];
            Val step = Sign(self[bbox_right] - self[bbox_left]) * (Ne(self[substate_PUSHING], 0) ? 5 : 1);
            if (Eq(step, 0)) {
                self[substate_PUSHING] = 0;
            } else {
                for (int pass = 0; pass < 2; ++pass) {
                    Val probe = step;
                    if (!blocked(probe)) probe = 0;
                    self[x] -= probe;
                    Of(rider)[x] -= probe;
                    step = -step;
                }
            }
        } else {
            bool wall = blocked(Of(rider)[speed_H]);
            self[substate_PUSHING] = wall;
            if (wall) {
                self[move_Accel_H] = -2 * self[move_Accel_H];
                self[speed_H] = -2 * self[speed_H];
                for (auto r : With(rider)) {
                    self[sfx_Action] =
                        Call(sfx_Play, AssetRef(REF_SOUND, kSoundShell), 75, 0, undefined, self[sfx_Action], undefined, 1);
                    self[accel_Move] = -2 * self[accel_Move];
                    self[speed_H] = -2 * self[speed_H];
                }
            }
        }
        for (auto r : With(rider)) {
            // self is the rider, other the bucket.
            if (!blocked(self[speed_H]) && Ne(other[x], self[x])) {
                other[x] += self[speed_H];
                other[move_Accel_H] = self[speed_H];
                Val distance = Abs(other[x] - self[x]);
                if (Le(distance, 2) || (IsTrue(self[isMultiplayer_FreeRoam]) && Le(distance, 5))) {
                    other[x] = self[x];
                } else {
                    Val dir = Sign(other[x] - self[x]);
                    other[x] -= 2 * dir;
                    self[x] += 0.5 * dir;
                    Val mate = self[otherPlayer];
                    if (hasPartner && IsTrue(Of(mate)[isPlayer]) && Eq(Of(mate)[state_BUCKET_ID], bucketId) &&
                        IsTrue(Call(check_State_BUCKET, mate))) {
                        Val dir2 = Sign(other[x] - Of(mate)[x]);
                        Of(mate)[x] += 0.5 * dir2;
                    }
                }
            }
            if (Ge(self[speed_V], 0) && MEETS(self[x], self[y] + 5, bucketId)) {
                self[onGround] = 1;
                self[speed_V] = 0;
                self[y] = other[y] - 10;
            }
        }
    }
}

// ---- the ground-pound landing ----

// function player_GroundPoundLanding(): a ground pound meets the ground: the
// impact, the squash, the sound and rumble, the end of the pound and the
// landing timers.
KWL_ROUTINE(kwl_Script_player_GroundPoundLanding, 0) {
    Call(effect, OBJ(oEffect), AssetRef(REF_SPRITE, kSpriteDustMount), self[x], self[y] - 2,
         Call(fn::layer_get_depth, "Player"_s) - 1, undefined, undefined, 0, undefined);
    Call(squish_Set, 1.4, 0.5);
    Call(sfx_Play, AssetRef(REF_SOUND, kSoundMountPuff), 100, 0, 0.8);
    Call(gamepad_Vibrate, 1, 1, 0.2);
    Call(reset_DropDash);
    Call(reset_GroundPound, 0);
    self[wasGroundPounding] = 10;
    self[substate_GROUNDPOUND_LANDING] = 5;
    global[g::player_PauseFrames][self[player]] = 0;
}

// ---- the jump buffer and the shell jump ----

// function player_Buffer_Jump(): while jump is held, counts the frames of the
// press so a press made shortly before a jump is possible still jumps, and a
// button held on does not jump again.
KWL_ROUTINE(kwl_Script_player_Buffer_Jump, 0) {
    int bufferMode = 0;
    if (Gt(self[speed_V], -0.24)) {
        bufferMode = 1;
    } else if (Ne(self[baseState], 24) && IsTrue(Call(fn::instance_exists, OBJ(kClimbable))) &&
               Lt(Call(fn::distance_to_object, OBJ(kClimbable)), 15)) {
        bufferMode = 2;
        self[buffer_Jump] += 1;
    } else if (Lt(self[buffer_Jump], self[buffer_Jump_Window])) {
        bufferMode = 2;
    } else {
        self[buffer_Jump] = self[buffer_Jump_Window];
        return;
    }
    Val bufferWindow;
    bool near = false;
    for (int object : {kHookTrade, oSticky_V, kJumpBufferNear, kMovingPlatforms}) {
        if (IsTrue(Call(fn::instance_exists, OBJ(object))) && Lt(Call(fn::distance_to_object, OBJ(object)), 10)) {
            near = true;
            break;
        }
    }
    if (near) bufferWindow = self[buffer_Jump_Window] * 1.2;
    else if (Eq(self[baseState], 20)) bufferWindow = self[buffer_Jump_Window] * 1.8;
    else bufferWindow = self[buffer_Jump_Window];
    if (Not(self[hold_Jump_Buffer]) && Eq(self[buffer_Jump], self[buffer_Jump_Window])) self[buffer_Jump] = bufferWindow;
    if (Not(self[isPaused]) && Lt(self[buffer_Jump], bufferWindow)) self[buffer_Jump] += 1;
    self[hold_Jump_Buffer] = Gt(self[buffer_Jump], 0) && Lt(self[buffer_Jump], bufferWindow);
    if (bufferMode == 1) self[hold_Jump] = self[hold_Jump_Window];
}

// function player_ShellJump(skipBounce = 0): the thrown duck lands on its
// partner and bounces off high, or strikes it from the side and makes it jump.
KWL_ROUTINE(kwl_Script_player_ShellJump, 1) {
    Val skipBounce = arg(0, 0);
    Val partner = self[otherPlayer];
    if (Eq(self[baseState], 10) || IsTrue(Of(partner)[wasWarping]) || Eq(Of(partner)[baseState], 40)) return;
    bool shellJumped = false;
    Val probeExtra = 0;
    for (auto p : With(partner)) {
        if (Eq(self[state], 34)) probeExtra = 5;
    }
    bool bounce = IsTrue(self[isDuck]) && Not(self[onGround]) && Eq(self[substate_THROW_PLAYER], 1) &&
                  Ne(self[baseState], 7) && Ne(self[baseState], 1) && Not(skipBounce) &&
                  Not(Call(check_State_BUCKET, partner)) &&
                  (MEETS(self[x] + self[speed_H], self[y] + self[speed_V] + probeExtra, partner) ||
                   MEETS(self[x] + self[speed_H], self[y] + self[speed_V] * 0.5 + probeExtra, partner));
    if (bounce) {
        for (auto p : With(partner)) {
            if (Not(self[onGround]) && Eq(self[state_SWIM_ID], -4)) Call(achievement_Update, 4);
        }
        Call(action_Jump, 1.45);
        Call(reset_Glide);
        Call(set_LastGroundY, 50);
        Call(sfx_Play, AssetRef(REF_SOUND, IsTrue(self[act_Jump]) ? kSoundMountHopJump : kSoundMountHop), 75, 0);
        Call(effect_Jump, "Player"_s, partner);
        Call(reset_Piggyback, undefined, undefined, 0);
        Call(tradeControl, 0, undefined, 1);
        Call(screenshake_Impact);
        Call(gamepad_Vibrate, 0.7, 0.7, 0.2);
        if (Ne(self[state_SWIM_ID], -4)) self[cooldown_Waterline] = -30;
        shellJumped = true;
    } else {
        Val halfWidth = self[object_Width] * 0.5;
        Val excess = Abs(Of(partner)[speed_H]) - self[maxSpeed_H];
        bool strike = IsTrue(self[isDuck]) && Eq(self[substate_THROW_PLAYER], 1) &&
                      (Le(excess, Call(fn::math_get_epsilon)) || Eq(self[baseState], 1)) &&
                      (MEETS(self[x] + self[speed_H] - halfWidth, self[y], partner) ||
                       MEETS(self[x] + self[speed_H] + halfWidth, self[y], partner));
        if (strike) {
            for (auto p : With(partner)) Call(set_Direction, other[object_Direction], other[object_Direction]);
            if (Eq(self[baseState], 1)) {
                Call(action_Attack_Success, 1);
                Call(effect_Impact_Attack, undefined, undefined, undefined, undefined);
                Call(reset_Piggyback, undefined, undefined, undefined);
                for (auto p : With(partner)) {
                    Call(set_State, 0);
                    Call(action_Jump);
                }
            } else if (IsTrue(self[onGround])) {
                Call(reset_Piggyback, undefined, undefined, undefined);
                for (auto p : With(partner)) {
                    Call(set_State, 0);
                    Call(action_Jump);
                }
            }
            shellJumped = true;
        }
    }
    // A linked mount is an object index, never -4.
    if (shellJumped && Ne(self[state_MOUNT_ID], -4)) {
        self[substate_THROW_PLAYER] = 0;
        for (auto p : With(partner)) {
            if (Not(self[isCompanion])) continue;
            self[visible] = 0;
            self[state_MOUNT_ID] = other[state_MOUNT_ID];
            global[g::player_MountID][self[player]][0] = other[state_MOUNT_ID];
            Call(player_CreateMatrix);
        }
    }
}

// ---- grapple and deflate ----

// function player_Rirar_Deflate(deflate = flag_Style, withSound = check_LANDING
// is 8): the deflate sound and two bubble puffs at the sides.
KWL_ROUTINE(kwl_Script_player_Rirar_Deflate, 2) {
    Val deflate = arg(0, self[flag_Style]);
    Val withSound = arg(1, Eq(self[check_LANDING], 8));
    if (Not(deflate)) return;
    if (IsTrue(withSound)) {
        Call(sfx_Play, AssetRef(REF_SOUND, kSoundRegionShift), 90, 0, 0.3, undefined, undefined, 1, undefined, 1.2);
    }
    Call(effect_Bubble, self[bbox_left] - 7, self[bbox_top] + 10, undefined, undefined, undefined, undefined, undefined);
    Call(effect_Bubble, self[bbox_right] + 7, self[bbox_top] + 10, undefined, undefined, undefined, undefined, undefined);
}

// function player_Hue_Grapple(flowerTarget = 1): self is the grapple point,
// other the tongue. A tongue shot by the controlled rider of the tongue mount
// catches the point; while they touch, tongue and rider are pulled to it five
// pixels a frame per axis and then held there.
KWL_ROUTINE(kwl_Script_player_Hue_Grapple, 1) {
    Val flowerTarget = arg(0, 1);
    Val targetId = self[id];
    Val tongueId = other[id];
    if (Not(self[isActive])) {
        for (auto tongue : With(tongueId)) {
            for (auto shooter : With(self[tracker])) {
                if (Not(self[isPlayer]) || Ne(self[state_MOUNT_ID], OBJ(kZiv))) continue;
                Of(targetId)[isActive] = 1;
                self[substate_ATTACK] = 1;
                Val hasty = self[isHasty];
                for (auto t : With(tongueId)) {
                    self[flower] = targetId;
                    Call(collision_Projectile_Player, 1.25 - 0.25 * hasty, 1, 0, undefined);
                    // The contact above has already turned a tongue on its
                    // way out back (its direction is negative now), so this
                    // truth test turns nothing more: the caught tongue draws
                    // back once, from where it touched. Turning any non-zero
                    // direction here would send it out again, pushing the
                    // rider back before the pull.
                    if (IsTrue(self[tongueDirection])) self[tongueDirection] = -self[tongueDirection];
                }
            }
        }
        return;
    }
    for (auto tongue : With(tongueId)) {
        Val pullX = other[x] - self[x];
        Val pullY = other[y] - self[y];
        if (Lt(Abs(pullX), 5)) pullX = 0;
        if (Lt(Abs(pullY), 5)) pullY = 0;
        if (Eq(other[isActive], 1) && Eq(pullX + pullY, 0)) other[isActive] = 2;
        Val tracked = self[tracker];
        if (Eq(other[isActive], 1)) {
            pullX = Sign(pullX) * 5;
            pullY = Sign(pullY) * 5;
            self[x] += pullX;
            self[y] += pullY;
            Of(tracked)[x] += pullX;
            Of(tracked)[y] += pullY;
        } else {
            Val facing = Of(tracked)[object_Direction];
            self[x] = other[x] - facing;
            if (IsTrue(flowerTarget)) {
                self[y] = other[y] + 1;
                Of(tracked)[y] = self[y] + 6;
            }
            if (Eq(other[isActive], 2)) {
                Call(effect_Impact_Attack, 2 * facing, 13, 15, global[g::layer_Objects] + 10);
                for (auto point : With(targetId)) {
                    self[isActive] = 3;
                    if (IsTrue(flowerTarget)) self[sprite_index] = AssetRef(REF_SPRITE, kSpriteFlowerTarget);
                    self[image_index] = 0;
                }
            }
        }
    }
}

// ---- prompts and the room lock-out ----

// function player_ButtonPrompt(action, offsetX = 0, offsetY = -30): queues the
// binding the last-used device has for the action, at a point relative to the
// caller, for the prompt object to draw.
KWL_ROUTINE(kwl_Script_player_ButtonPrompt, 3) {
    Val action = arg(0);
    Val offsetX = arg(1, 0);
    Val offsetY = arg(2, -30);
    Val device = global[g::controls_LastDevice] * 2;
    Val binding;
    if (Eq(action, 153)) binding = global[g::binding_Up][device];
    else if (Eq(action, 154)) binding = global[g::binding_Down][device];
    else if (Eq(action, 155)) binding = global[g::binding_Left][device];
    else if (Eq(action, 156)) binding = global[g::binding_Right][device];
    else if (Eq(action, 158)) binding = global[g::binding_Attack][device];
    else if (Eq(action, 157)) binding = global[g::binding_Jump][device];
    else if (Eq(action, 160)) binding = global[g::binding_Piggyback][device];
    else if (Eq(action, 159)) binding = global[g::binding_TagTeam][device];
    else binding = global[g::binding_Confirm][device];
    Val px = Call(fn::floor, self[x] + offsetX);
    Val py = Call(fn::floor, self[y] + offsetY);
    for (auto prompts : With(OBJ(oGUI_ButtonPrompt))) {
        Call(fn::ds_queue_enqueue, self[queue_ButtonPrompts], binding);
        Call(fn::ds_queue_enqueue, self[queue_ButtonPrompts], px);
        Call(fn::ds_queue_enqueue, self[queue_ButtonPrompts], py);
    }
}

// function player_LockOut(): whether the room is still in its first 32 frames.
KWL_ROUTINE(kwl_Script_player_LockOut, 0) { Return(Lt(global[g::frameCount_Room], 32)); }

// ---- movement effects ----

// function effect_DirectionChange(layerName, force, variant = 0, offsetX = 0,
// offsetY = 0, facing = sign(speed_H)): the turn puff, at most once every
// eight frames unless forced.
KWL_ROUTINE(kwl_Script_effect_DirectionChange, 6) {
    Val layerName = arg(0);
    Val force = arg(1);
    Val variant = arg(2, 0);
    Val offsetX = arg(3, 0);
    Val offsetY = arg(4, 0);
    Val facing = arg(5);
    if (IsUndefined(facing)) facing = Sign(self[speed_H]);
    if (Not(force) && Ne(self[effect_Cooldown], 0)) return;
    Val puff = Call(effect, OBJ(oEffect), AssetRef(REF_SPRITE, kSpriteMountPuff), self[x] + offsetX, self[y] + offsetY - 2,
                    Call(fn::layer_get_depth, layerName) - 1, undefined, undefined, 0);
    if (Eq(variant, 0) || Eq(variant, 5)) {
        if (Eq(self[state_MOUNT_ID], OBJ(kZiv))) offsetY = 3;
        else if (Eq(self[state_MOUNT_ID], OBJ(kRirar))) facing = -facing;
    } else if (Eq(variant, 2)) {
        offsetX = 5 * self[object_Direction];
        offsetY = 1;
        facing = -facing;
    }
    bool leads = Ne(self[baseState], 1) && Not(self[isCompanion]);
    bool companion = IsTrue(self[isCompanion]);
    Val direction = self[object_Direction];
    for (auto made : With(puff)) {
        if (leads) {
            self[x] += 0.75 * self[sprite_width] * facing + offsetX;
            self[y] += offsetY;
            self[image_xscale] = facing;
        } else {
            self[x] += offsetX;
            self[y] += offsetY;
            self[image_xscale] = -facing;
            if (companion) self[x] += 0.75 * self[sprite_width] * facing * direction;
        }
    }
    self[effect_Cooldown] = 8;
}

// function effect_Dropdash(layerName, force, colour = 0xFFFFFF, pauseFlag = 0):
// the drop-dash puff; a negative force lengthens the cooldown by its size.
KWL_ROUTINE(kwl_Script_effect_Dropdash, 4) {
    Val layerName = arg(0);
    Val force = arg(1);
    Val colour = arg(2, 16777215);
    Val pauseFlag = arg(3, 0);
    bool negative = IsNumber(force) && Lt(force, 0);
    if ((Not(force) || negative) && Ne(self[effect_Cooldown], 0)) return;
    Val px = self[x];
    Val py = self[y];
    Val alpha = 1;
    if (Eq(self[state_MOUNT_ID], OBJ(oVorido))) {
        px += 27 * self[object_Direction];
        py += 2;
        alpha = Eq(self[baseState], 34) ? 1 : 0;
    }
    Val puff = Call(effect, OBJ(oEffect), AssetRef(REF_SPRITE, kSpriteLandPuff), px, py, Call(fn::layer_get_depth, layerName) - 1,
                    colour, alpha, pauseFlag);
    Val direction = self[object_Direction];
    for (auto made : With(puff)) Call(set_Direction, direction, direction);
    self[effect_Cooldown] = 8;
    if (negative) self[effect_Cooldown] += Abs(force);
}

// function effect_Jump(layerName, target, colour = 0xFFFFFF, offsetX = 0,
// offsetY = -1): the jump puff at target, slow or fast by the caller's speed;
// left out on sticky ground and where it would float.
KWL_ROUTINE(kwl_Script_effect_Jump, 5) {
    Val layerName = arg(0);
    Val target = arg(1);
    Val colour = arg(2, 16777215);
    Val offsetX = arg(3, 0);
    Val offsetY = arg(4, -1);
    if (Not(Call(fn::instance_exists, target))) return;
    if (IsTrue(self[substate_STICKY_FLOOR]) || Eq(self[baseState], 33) ||
        MEETS(self[x] - 5 * self[object_Direction], self[y], OBJ(oSticky_V))) {
        return;
    }
    if (Eq(self[baseState], 19) || MEETS(self[x], self[y] + 5, OBJ(oRaybow))) return;
    int sprite = Lt(Abs(self[speed_H]), 1.45) ? kSpriteJumpPuffSlow : kSpriteJumpPuffFast;
    Val puff = Call(effect, OBJ(oEffect), AssetRef(REF_SPRITE, sprite), Of(target)[x] + offsetX,
                    Of(target)[y] + offsetY, Call(fn::layer_get_depth, layerName) - 1, colour, undefined, 0);
    Of(puff)[y] -= 1;
    bool isPlayerSide = (Has(self, isPlayer) && IsTrue(self[isPlayer])) || (Has(self, isCompanion) && IsTrue(self[isCompanion]));
    if (isPlayerSide && Eq(Of(target)[object_index], self[otherPlayer])) {
        Of(puff)[y] -= 8;
        Of(puff)[alarm][0] = 2;
    } else if (Has(self, isEnemy) && IsTrue(self[isEnemy]) && Eq(self[move_Pattern], 5)) {
        Of(puff)[y] += 5;
    }
    Val direction = self[object_Direction];
    Val yscale = self[image_yscale];
    for (auto made : With(puff)) {
        Call(set_Direction, direction, direction);
        self[image_yscale] = yscale;
    }
}

namespace {

// The impact of a jump or a ground pound on something: at the caller's leading
// edge, just behind the screen layer, with the caller's vertical flip.
void ImpactAhead(kwl::Frame& f, int sprite, const In& shake) {
    Val made = f.Call(effect, f.AssetRef(REF_OBJECT, oEffect), f.AssetRef(REF_SPRITE, sprite),
                      f.self[x] + f.self[object_Width] * 0.5 * f.self[object_Direction],
                      f.self[y] + f.self[object_Height] * f.self[direction_V], f.global[g::layer_Screen] + 10, undefined,
                      undefined, 0);
    f.Of(made)[image_yscale] = f.self[image_yscale];
    if (IsTrue(shake)) f.Call(screenshake_Impact);
}

}  // namespace

// function effect_Impact_Jump(shake = true): the impact of a jump on something.
KWL_ROUTINE(kwl_Script_effect_Impact_Jump, 1) { ImpactAhead(*this, kSpriteImpact, arg(0, 1)); }

// function effect_Impact_Groundpound(shake = true): the impact of a ground pound.
KWL_ROUTINE(kwl_Script_effect_Impact_Groundpound, 1) { ImpactAhead(*this, kSpriteImpactPound, arg(0, 1)); }

// function effect_Impact_Attack(offsetX = 0, offsetY = 0, shake = true, depth =
// layer_Screen + 10): the impact of an attack, ahead by the attacker's speed.
KWL_ROUTINE(kwl_Script_effect_Impact_Attack, 4) {
    Val offsetX = arg(0, 0);
    Val offsetY = arg(1, 0);
    Val shake = arg(2, 1);
    Val depth = arg(3);
    if (IsUndefined(depth)) depth = global[g::layer_Screen] + 10;
    Val px = self[x] + self[object_Width] * 0.25 * self[object_Direction] * Abs(self[speed_H]) + offsetX;
    Val py = self[y] + self[object_Height] * 0.25 * self[direction_V] + offsetY;
    Val made = Call(effect, OBJ(oEffect), AssetRef(REF_SPRITE, kSparkSprite), px, py, depth, undefined, undefined, 0);
    Of(made)[image_yscale] = self[image_yscale];
    if (IsTrue(shake)) Call(screenshake_Impact);
}

// function player_AddSmear(clear = false): the smear's next phase (0, 1, 2,
// then 0 again), or none at all with clear.
KWL_ROUTINE(kwl_Script_player_AddSmear, 1) {
    if (IsTrue(arg(0, 0))) {
        self[isSmearing] = 0;
        self[drawSmear] = 0;
        return;
    }
    if (Eq(self[isSmearing], 0)) self[isSmearing] = 1;
    else if (Eq(self[isSmearing], 1)) self[isSmearing] = 2;
    else self[isSmearing] = 0;
}

// ---- minigame sprites, the push pose and the moth ----

// function player_Minigame_SetSprite(flipAt = 3, stopOnFlip = 0, turnPose =
// 36, restartAnimation = 1): plays out a timed turn-around, then shows the
// pose object_Sprite names (the mounted row while riding) and lets the mask
// follow it.
KWL_ROUTINE(kwl_Script_player_Minigame_SetSprite, 4) {
    Val flipAt = arg(0, 3);
    Val stopOnFlip = arg(1, 0);
    Val turnPose = arg(2, 36);
    Val restartAnimation = arg(3, 1);
    if (IsTrue(self[isTurning]) || Ne(self[isTurning], 0)) {
        self[isTurning] -= 1;
        if (Eq(self[isTurning], flipAt)) {
            Call(set_Direction, -self[object_Direction], undefined);
            if (IsTrue(stopOnFlip)) {
                self[speed_H] = 0;
                Call(reset_Walk);
            }
        }
        self[object_Sprite] = turnPose;
        self[sprite_Loop] = 0;
    }
    int row = Ne(self[state_MOUNT_ID], -4) ? 3 : 0;
    Val sprite = self[spriteArray][row][0][self[object_Sprite]];
    Val frameIndex = self[image_index];
    if (Ne(self[sprite_index], sprite)) {
        self[sprite_index] = sprite;
        self[image_index] = IsTrue(restartAnimation) ? Val(0) : frameIndex;
    }
    Call(setHitbox, undefined, 0, undefined);
}

// function player_PushPose(direction): 0 while the standing player pushes
// against a wall in the direction it faces (the walk stops), else 1.
KWL_ROUTINE(kwl_Script_player_PushPose, 1) {
    Val direction = arg(0);
    if (IsTrue(self[onGround]) && Lt(Abs(self[speed_H]), 1) && Eq(self[object_Direction], direction)) {
        bool hard = Ne(Call(collision_Lister, undefined, 2 * direction, -4, 0), -1);
        self[substate_PUSHING] = hard;
        if (!hard) self[substate_PUSHING] = Ne(Call(collision_Lister, undefined, 2 * direction, -4, 1, 2), -1) ? 2 : 0;
    }
    if (IsTrue(self[substate_PUSHING]) || Ne(self[substate_PUSHING], 0)) {
        Call(reset_Walk);
        return Return(0);
    }
    Return(1);
}

// function moth_Position(posX, posY): players, camera and moth meet at one
// point; the moth swims when it starts in plain water.
KWL_ROUTINE(kwl_Script_moth_Position, 2) {
    Val posX = arg(0);
    Val posY = arg(1);
    for (auto each : With(OBJ(pPlayer))) {
        self[x] = posX;
        self[y] = posY;
    }
    for (auto camera : With(OBJ(oCamera))) {
        self[x] = posX;
        self[y] = posY;
    }
    Val moth;
    if (IsTrue(Call(fn::instance_exists, OBJ(oVaduv)))) {
        moth = OBJ(oVaduv);
    } else {
        moth = Call(fn::instance_create_layer, posX, posY, "Water_Front"_s, OBJ(oVaduv));
        for (auto made : With(moth)) self[depth] -= 50;
    }
    for (auto each : With(moth)) {
        self[depthLock] = 1;
        self[isActive] = 3;
        self[location] = 0;
        self[flyPointX_Start] = posX + 5;
        self[flyPointY_Start] = posY + 15;
        self[sprite_index] = AssetRef(REF_SPRITE, kSpriteFlyStart);
        self[image_speed] = Call(imageSpeed_Scale, 2);
        Call(set_State, 0);
        Val one = self[id];
        for (auto water : With(OBJ(oWater))) {
            if (Ne(self[object_index], OBJ(oWater)) || Eq(self[waterType], 2)) continue;
            if (!MEETS(self[x], self[y], one)) continue;
            for (auto m : With(one)) {
                self[sprite_index] = AssetRef(REF_SPRITE, kSpriteFlyMount);
                self[image_speed] = Call(imageSpeed_Scale);
                Call(set_State, 34);
            }
            break;
        }
    }
    Return(1);
}
