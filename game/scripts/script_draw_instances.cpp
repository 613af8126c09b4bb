// The script file script_draw, its instance half: the draw variables every
// drawn instance carries, its draw family, the stage's replay of its
// instances into the ice map, the stage objects' draw events, the parallax
// backgrounds with their fog, the shared animation counters and the debug
// views of hidden objects.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

constexpr double kWhite = 16777215;
// The crate's flash: its silhouette in pale blue-white (0xBBGGRR).
constexpr double kCrateFlash = 15655112;
// The engine's value for "no instance", the default surface argument.
constexpr double kNoone = -4;

// The families whose descendants keep their own draw position, in the order
// they are tried; the first that is an ancestor names the family.
constexpr int32_t kOffsetFamilies[] = {a::pEnemy_1_Collision, a::pPlayer,          a::kFogFamily,
                                       a::kBackgroundFamily,  a::kSceneryFamily,   a::pPlatform_AttackPillar,
                                       a::kObjectLayerFamily, a::pCrate,           a::kStatues};
// Objects that keep their own draw position though no family above holds
// them.
constexpr int32_t kOffsetObjects[] = {a::oCheckpoint, a::oHeal, a::oHueTongue, a::pEnemyDeath};

}  // namespace

// ---- the draw variables and the draw family ----

// function draw_Variables(): every draw variable of the caller at its start
// value; the positions, scales, angle, frame and sprite are copied from the
// instance as it is now.
KWL_ROUTINE(kwl_Script_draw_Variables, 0) {
    self[draw] = 0;
    self[drawSetup] = 0;
    self[drawOffset_X] = self[x];
    self[drawOffset_Y] = self[y];
    self[drawOffset_X2] = self[x];
    self[drawOffset_Y2] = self[y];
    self[drawOffset_X3] = self[x];
    self[drawOffset_Y3] = self[y];
    self[drawSlopeOffset_Y] = 0;
    self[drawSquish_X] = self[image_xscale];
    self[drawSquish_Y] = self[image_yscale];
    self[drawSquish_X2] = self[image_xscale];
    self[drawSquish_Y2] = self[image_yscale];
    self[drawDouble] = -1;
    self[drawDoubleLength] = -1;
    self[drawAlpha] = 1;
    self[drawAngle] = self[image_angle];
    self[drawIndex] = self[image_index];
    self[drawSprite] = self[sprite_index];
    self[drawCharacter] = 0;
    self[drawColour] = kWhite;
    self[drawFlashes] = 0;
    self[drawMountX] = 0;
    self[drawMountY] = 0;
    self[drawOtherAlpha] = 0;
    self[drawOtherCharacter] = 0;
    self[drawOtherIndex] = 0;
    self[drawOtherPlayer] = 0;
    self[drawOtherSprite] = Spr(a::kSpriteEmpty);
    self[drawShader] = 0;
    self[drawSmear] = 0;
    self[drawSmearSprite] = Spr(a::kSpriteEmpty);
    self[drawSpotlight] = 1;
}

// function get_DrawType(object = object_index): the caller's draw family and
// whether it keeps its own draw position, decided once per instance.
KWL_ROUTINE(kwl_Script_get_DrawType, 1) {
    Val object = arg(0, self[object_index]);
    if (IsTrue(Call(fn::variable_instance_exists, self[id], "hasOffset"_s))) return;
    self[drawType] = object;
    self[hasOffset] = 0;
    for (int32_t family : kOffsetFamilies) {
        bool hit = IsTrue(Call(fn::object_is_ancestor, object, Obj(family)));
        if (family == a::kStatues && Eq(self[object_index], Obj(family))) hit = true;
        if (!hit) continue;
        self[hasOffset] = 1;
        self[drawType] = Obj(family);
        return;
    }
    if (IsTrue(Call(fn::object_is_ancestor, object, Obj(a::kMovingPlatforms)))) {
        self[hasOffset] = 1;
        return;
    }
    for (int32_t own : kOffsetObjects) {
        if (Eq(self[drawType], Obj(own))) self[hasOffset] = 1;
    }
}

// ---- the replay into the ice map ----

// The order of a replay list: ascending depth (the runner's sort takes the
// difference as a whole number, so depths less than 1 apart tie).
KWL_ROUTINE_NAMED(preDraw_Instances_ByDepth, "kwl_Script_anon@21746@preDraw_Instances@script_draw", 2) {
    Return(Of(arg(0))[depth] - Of(arg(1))[depth]);
}

// function preDraw_Instances(layer = -1, x = -x, y = -y, index = 0): the
// visible instances of the stage manager's list for that layer, sorted
// front to back, in drawInstance[index], their count in iLength[index].
KWL_ROUTINE(kwl_Script_preDraw_Instances, 8) {
    Val name = arg(0, -1);
    Val slot = arg(3, 0);
    Val count = 0;
    Val owner = self[id];
    self[drawInstance][slot] = -1;
    Val list = -1;
    Val size = -1;
    if (Eq(name, "FG_Scenery_Rear"_s)) {
        list = self[list_foregrounds];
        size = self[listSize_foregrounds];
    } else if (Eq(name, "Background_Static_1"_s)) {
        list = self[list_backgrounds];
        size = self[listSize_backgrounds];
    } else if (Eq(name, "Objects"_s)) {
        list = self[list_instances];
        size = self[listSize_instances];
    }
    if (IsTrue(size)) {
        for (Val n = 0; Lt(n, size); n += 1) {
            Val current = Call(fn::ds_list_find_value, list, n);
            if (Not(Call(fn::instance_exists, current))) continue;
            for (auto inst : With(current)) {
                if (Not(self[visible])) continue;
                current = self[id];
                Of(owner)[drawInstance][slot][count] = current;
                count += 1;
            }
        }
    }
    self[iLength][slot] = count;
    if (Gt(count, 1)) {
        Val ordered = self[drawInstance][slot];
        Call(fn::array_sort, ordered, Method(preDraw_Instances_ByDepth));
        self[drawInstance][slot] = ordered;
    }
}

// function draw_Instances(object = object_index, layer = -1, x = -x, y = -y,
// index = 0, skipBackgrounds = 0, surface = -4): drawInstance[index] drawn
// back to front, each instance by its family, moved by (-x, -y).
KWL_ROUTINE(kwl_Script_draw_Instances, 7) {
    Val object = arg(0, self[object_index]);
    Val offsetX = arg(2, -self[x]);
    Val offsetY = arg(3, -self[y]);
    Val slot = arg(4, 0);
    Val skipBackgrounds = arg(5, 0);
    Val surface = arg(6, kNoone);
    Val i = Call(fn::floor, self[iLength][slot]);
    for (Val times = i; Gt(times, 0); times -= 1) {
        i -= 1;
        Val target = self[drawInstance][slot][i];
        for (auto inst : With(target)) {
            if (IsTrue(self[hasOffset])) {
                self[drawOffset_XX] = self[drawOffset_X] - offsetX;
                self[drawOffset_YY] = self[drawOffset_Y] - offsetY;
            } else {
                self[drawOffset_XX] = self[x] - offsetX;
                self[drawOffset_YY] = self[y] - offsetY;
                self[drawSquish_X] = self[image_xscale];
                self[drawSquish_Y] = self[image_yscale];
                self[drawAlpha] = self[image_alpha];
            }
            Val dx = self[drawOffset_XX];
            Val dy = self[drawOffset_YY];
            Val type = self[drawType];
            if (Eq(type, Obj(a::pEnemy_1_Collision))) {
                Call(drawEvent_Enemy, dx, dy, undefined, undefined, undefined, undefined, surface);
            } else if (Eq(type, Obj(a::pPlayer))) {
                Val partner = self[otherPlayer];
                Call(drawEvent_Player, dx, dy, Of(partner)[drawOffset_X] - offsetX, Of(partner)[drawOffset_Y] - offsetY,
                     self[bubbleX] - offsetX, self[bubbleY] - offsetY);
            } else if (Eq(type, Obj(a::kFogFamily)) || Eq(type, Obj(a::kBackgroundFamily))) {
                if (Not(skipBackgrounds)) Call(drawEvent_Background_Fog, dx, dy, undefined);
            } else if (Eq(type, Obj(a::kSceneryFamily))) {
                Call(drawEvent_Scenery, dx, dy);
            } else if (Eq(type, Obj(a::pPlatform_AttackPillar))) {
                Call(drawEvent_AttackPillar, dx, dy);
            } else if (Eq(type, Obj(a::kObjectLayerFamily))) {
                Call(drawEvent_PropellerPlatform, dx, dy, self[drawOffset_X2] - offsetX, self[drawOffset_Y2] - offsetY);
            } else if (Eq(type, Obj(a::pCrate))) {
                Call(drawEvent_Crate, dx, dy);
            } else if (Eq(type, Obj(a::kStatues))) {
                Call(drawEvent_HelperStatue, dx, dy, self[drawOffset_X2] - offsetX, self[drawOffset_Y2] - offsetY);
            } else if (Eq(type, Obj(a::pBreakableWall))) {
                Call(drawEvent_BreakableWall, dx, dy);
            } else if (Eq(type, Obj(a::oCheckpoint))) {
                if (IsTrue(self[draw])) Call(drawEvent_Checkpoint, dx, dy);
            } else if (Eq(type, Obj(a::oHeal))) {
                Call(drawEvent_Heal, dx, dy, self[drawOffset_X2] - offsetX, self[drawOffset_Y2] - offsetY);
            } else if (Eq(type, Obj(a::oHueTongue))) {
                Call(drawEvent_HueTongue, dx, dy - 1, self[drawOffset_X2] - offsetX);
            } else if (Eq(type, Obj(a::pEnemyDeath))) {
                Call(drawEvent_EnemyDeath, dx, dy);
            } else if (Eq(type, Obj(a::kBonusWarp)) || Eq(type, Obj(a::kReturnPoint))) {
                Call(drawEvent_Warp, dx, dy, 0);
            } else if (Eq(type, Obj(a::oWater))) {
                // Water bodies draw through their own surfaces, never here.
            } else if (Eq(type, Obj(a::oEffect)) && Eq(object, Obj(a::oWater))) {
                // Effects stay out of the water's replay.
            } else {
                Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], dx, dy, self[drawSquish_X],
                     self[drawSquish_Y], self[image_angle], self[image_blend], self[drawAlpha]);
            }
        }
    }
}

// ---- stage objects drawn at a position of the caller's choice ----

// function drawEvent_AttackPillar(x = drawOffset_X, y = drawOffset_Y): the
// pillar, then its gear over it.
KWL_ROUTINE(kwl_Script_drawEvent_AttackPillar, 2) {
    Val atX = arg(0, self[drawOffset_X]);
    Val atY = arg(1, self[drawOffset_Y]);
    Call(fn::draw_sprite, self[sprite_index], self[image_index], atX, atY);
    Call(fn::draw_sprite, self[gearSprite], self[gearFrame], atX, atY);
}

// function drawEvent_PropellerPlatform(x, y, x2, y2): the propeller at the
// second position, then the platform over it.
KWL_ROUTINE(kwl_Script_drawEvent_PropellerPlatform, 4) {
    Val atX = arg(0, self[drawOffset_X]);
    Val atY = arg(1, self[drawOffset_Y]);
    Val atX2 = arg(2, self[drawOffset_X2]);
    Val atY2 = arg(3, self[drawOffset_Y2]);
    // A body without a propeller of its own is drawn alone.
    if (Has(self, propellerSprite)) Call(fn::draw_sprite, self[propellerSprite], self[image_index], atX2, atY2);
    Call(fn::draw_sprite, self[platformSprite], self[image_index], atX, atY);
}

// function drawEvent_BreakableWall(x = x, y = y): the instance's own draw,
// moved to (x, y).
KWL_ROUTINE(kwl_Script_drawEvent_BreakableWall, 2) {
    Val atX = arg(0, self[x]);
    Val atY = arg(1, self[y]);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[image_xscale], self[image_yscale],
         self[image_angle], self[image_blend], self[image_alpha]);
}

// function drawEvent_Crate(x = drawOffset_X, y = drawOffset_Y): the crate,
// never mirrored; while it flashes, as a pale silhouette.
KWL_ROUTINE(kwl_Script_drawEvent_Crate, 2) {
    Val atX = arg(0, self[drawOffset_X]);
    Val atY = arg(1, self[drawOffset_Y]);
    bool flashing = IsTrue(self[flash]);
    if (flashing) Call(fn::gpu_set_fog, true, kCrateFlash, 0, 1);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[absDrawSquish_X], self[drawSquish_Y],
         self[image_angle], self[image_blend], self[drawAlpha]);
    if (flashing) Call(fn::gpu_set_fog, false, kWhite, 0, 0);
}

// function drawEvent_HelperStatue(x, y, x2, y2): the base, scaled only by
// the chaos size and faded only by the chaos visibility, then the statue at
// the second position.
KWL_ROUTINE(kwl_Script_drawEvent_HelperStatue, 4) {
    Val atX = arg(0, self[drawOffset_X]);
    Val atY = arg(1, self[drawOffset_Y]);
    Val atX2 = arg(2, self[drawOffset_X2]);
    Val atY2 = arg(3, self[drawOffset_Y2]);
    Call(fn::draw_sprite_ext, self[baseSprite], self[windFrame], atX, atY, global[g::modifier_Chaos_SIZE_X],
         global[g::modifier_Chaos_SIZE_Y], self[image_angle], self[image_blend], self[chaos_VISIBILITY]);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX2, atY2, self[drawSquish_X], self[drawSquish_Y],
         self[image_angle], self[image_blend], self[drawAlpha]);
}

// function drawEvent_Scenery(x = drawOffset_X, y = drawOffset_Y): the
// instance's own draw, moved to (x, y).
KWL_ROUTINE(kwl_Script_drawEvent_Scenery, 2) {
    Val atX = arg(0, self[drawOffset_X]);
    Val atY = arg(1, self[drawOffset_Y]);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[image_xscale], self[image_yscale],
         self[image_angle], self[image_blend], self[image_alpha]);
}

// ---- backgrounds, fog and the shared animation counters ----

// function drawEvent_Background(x = drawOffset_X, y = drawOffset_Y, fog = 1):
// the background's sprite; fogged through the fog shader in front of the
// near background, behind it through whatever shader is set.
KWL_ROUTINE(kwl_Script_drawEvent_Background, 3) {
    Val atX = arg(0, self[drawOffset_X]);
    Val atY = arg(1, self[drawOffset_Y]);
    Val fog = arg(2, 1);
    if (Not(fog)) {
        Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[image_xscale], self[image_yscale],
             self[image_angle], self[image_blend], self[image_alpha]);
        return;
    }
    if (Lt(self[depth], global[g::layer_Background_Near])) {
        Call(fn::shader_set, kwl::Frame::AssetRef(REF_SHADER, a::kShaderFog));
        Call(fn::shader_set_uniform_f, global[g::u_Colour_Fog], self[cR], self[cG], self[cB]);
        Call(fn::shader_set_uniform_f, global[g::u_Intensity_Fog], self[backlight]);
        Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[image_xscale], self[image_yscale],
             self[image_angle], self[image_blend], self[image_alpha]);
        Call(fn::shader_reset);
        return;
    }
    Call(fn::shader_set_uniform_f, global[g::u_Intensity_Fog], self[backlight]);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[image_xscale], self[image_yscale],
         self[image_angle], self[image_blend], self[image_alpha]);
}

// function drawEvent_Background_Fog(x, y, fog = 1): the background with the
// fixed fog: a copy fogged in bgColour, then the plain copy over it at the
// backlight's alpha, for a layer set to fog.
KWL_ROUTINE(kwl_Script_drawEvent_Background_Fog, 3) {
    Val atX = arg(0, self[drawOffset_X]);
    Val atY = arg(1, self[drawOffset_Y]);
    Val fog = arg(2, 1);
    if (IsTrue(fog) && (IsTrue(self[bgParallaxDepth]) || IsTrue(self[silhouette]))) {
        Call(fn::gpu_set_fog, true, self[bgColour], 0, 1);
        Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[image_xscale], self[image_yscale],
             self[image_angle], self[image_blend], self[image_alpha]);
        Call(fn::gpu_set_fog, false, kWhite, 0, 0);
        Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[image_xscale], self[image_yscale],
             self[image_angle], self[image_blend], self[backlight]);
        return;
    }
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[image_xscale], self[image_yscale],
         self[image_angle], self[image_blend], self[image_alpha]);
}

// function draw_AnimateFrames(paused = 0): the HUD icon (12 frames a
// second), the space background (8) and the pointer (20) counters; while
// paused the space background stops, and the icon too in the early stage
// kinds. Each wraps to 0 past its frame count.
KWL_ROUTINE(kwl_Script_draw_AnimateFrames, 1) {
    Val paused = arg(0, 0);
    bool icon = true;
    bool space = true;
    if (IsTrue(paused)) {
        if (Le(global[g::stageType], 3)) icon = false;
        space = false;
    }
    if (icon) self[gui_Icon_Frame] += global[g::FPS][12];
    if (Gt(self[gui_Icon_Frame], self[gui_Icon_Frames])) self[gui_Icon_Frame] = 0;
    if (space) self[background_Space_Frame] += global[g::FPS][8];
    if (Gt(self[background_Space_Frame], self[background_Space_Frames])) self[background_Space_Frame] = 0;
    self[gui_Pointer_Frame] += global[g::FPS][20];
    if (Gt(self[gui_Pointer_Frame], self[gui_Pointer_Frames])) self[gui_Pointer_Frame] = 0;
}

// ---- debug views ----

// function draw_HiddenObjects(respectHide = 1 - option_Debug_Collision): the
// objects hidden in play follow their own hide flag, or all show while the
// collision view is on.
KWL_ROUTINE(kwl_Script_draw_HiddenObjects, 1) {
    Val respectHide = arg(0, 1 - global[g::option_Debug_Collision]);
    for (int32_t object : {a::kRevivedOnMenuB, a::kRevivedOnMenuC, a::kClimbable, a::kInteraction, a::oMovement_SpawnLink,
                           a::kRevivedOnMenuA}) {
        for (auto inst : With(Obj(object))) Call(draw_Collision, respectHide);
    }
}

// function draw_Collision(respectHide = 0): the caller shows unless it
// respects its hide flag and that is set.
KWL_ROUTINE(kwl_Script_draw_Collision, 1) {
    Val respectHide = arg(0, 0);
    if (IsTrue(respectHide)) {
        self[visible] = Abs(self[hide] - 1);
    } else {
        self[visible] = 1;
    }
}

// function draw_Hitbox(alpha = 0.75): the caller's bounding box, while it is
// in view: the one-pixel overlay sprite stretched over the box.
KWL_ROUTINE(kwl_Script_draw_Hitbox, 1) {
    Val alpha = arg(0, 0.75);
    if (Not(self[isInView])) return;
    Call(fn::draw_sprite_ext, Spr(a::kOverlaySprite), 0, self[bbox_left], self[bbox_top], self[bbox_right] - self[bbox_left],
         self[bbox_bottom] - self[bbox_top], 0, 8052214, alpha);
}

// function drawEvent_Checkpoint(x = drawOffset_X, y = drawOffset_Y): the
// checkpoint's flag, with the star behind the activating flag and in front
// of the flag that holds it.
KWL_ROUTINE(kwl_Script_drawEvent_Checkpoint, 2) {
    Val atX = arg(0, self[drawOffset_X]);
    Val atY = arg(1, self[drawOffset_Y]);
    bool starBehind = Eq(self[sprite_index], Spr(a::sCheckpoint_Activate));
    bool starInFront = Eq(self[sprite_index], Spr(a::kSpriteCheckpointStarLoop));
    auto star = [&]() {
        Call(fn::draw_sprite_ext, Spr(a::sCheckpoint_Star), self[starFrame], atX, atY, self[drawSquish_X],
             self[drawSquish_Y], self[image_angle], self[image_blend], self[drawAlpha]);
    };
    if (starBehind) star();
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[drawSquish_X], self[drawSquish_Y],
         self[image_angle], self[image_blend], self[drawAlpha]);
    if (starInFront) star();
}
