// The script file script_draw: the game's drawing routines. The text
// system, the timer display, the prompt and pulse variables and the start
// frame are in script_draw_text.cpp.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kOverlaySprite;
using game::assets::oWater;

// function draw_HiddenObjects(show = 1 - option_Debug_Collision): the
// objects that hide themselves follow their own hide flag.
KWL_ROUTINE(kwl_Script_draw_HiddenObjects, 1) {
    Val show = arg(0, 1 - global[g::option_Debug_Collision]);
    namespace a = game::assets;
    for (int32_t object : {a::kRevivedOnMenuB, a::kRevivedOnMenuC, a::kClimbable, a::kInteraction, a::oMovement_SpawnLink,
                           a::kRevivedOnMenuA}) {
        for (auto inst : With(AssetRef(REF_OBJECT, object))) {
            self[visible] = 1;
            if (IsTrue(show)) self[visible] = Not(self[hide]);
        }
    }
}

// ---- drawing scripts the stage manager's ice floor, debug views and HUD
// call, in their least form ----

// function font_Set(style, fixed = false): the font row of a style (0-4) in
// the current language; styles 0 and 1 are the same row in every language,
// and a fixed style is a row already.
KWL_ROUTINE(kwl_Script_font_Set, 2) {
    Val style = arg(0);
    if (IsTrue(arg(1)) || Eq(style, 0) || Eq(style, 1)) {
        Return(style);
        return;
    }
    Val language = global[g::option_Language];
    for (int latinOrCyrillic : {2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16}) {
        if (Eq(language, latinOrCyrillic)) {
            Return(style + 3);
            return;
        }
    }
    for (int eastAsian : {8, 9, 10, 11}) {
        if (Eq(language, eastAsian)) {
            Return(style + 6);
            return;
        }
    }
    if (Eq(language, 17)) {
        Return(style + 9);
        return;
    }
    Return(style);
}

// function text_LineBreakShift(text, row): the row's extra shift for a text
// that holds a line break, else 0.
KWL_ROUTINE(kwl_Script_text_LineBreakShift, 2) {
    Val hasBreak = Ne(Call(fn::string_pos, "\n"_s, arg(0)), 0) ? 1 : 0;
    Return(global[g::fontParameters][arg(1)][4] * hasBreak);
}

// function preDraw_Instances(layer, x, y, slot): the visible instances of the
// caller's list for that layer, in list order, in drawInstance[slot].
KWL_ROUTINE(kwl_Script_preDraw_Instances, 8) {
    Val name = arg(0);
    Val slot = arg(3);
    Val list = -1;
    Val size = 0;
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
    self[drawInstance][slot] = -1;
    Val count = 0;
    for (Val n = 0; Lt(n, size); n += 1) {
        Val inst = Call(fn::ds_list_find_value, list, n);
        if (Not(Call(fn::instance_exists, inst))) continue;
        if (Not(Of(inst)[visible])) continue;
        self[drawInstance][slot][count] = inst;
        count += 1;
    }
    self[iLength][slot] = count;
}

// function draw_IceMap(): the ice floor's surface over the room; the ice
// picture inside it comes with the ice shader passes.
KWL_ROUTINE(kwl_Script_draw_IceMap, 0) {
    if (Not(self[draw]) || Not(Call(fn::surface_exists, self[surface_Ice]))) return;
    Call(fn::draw_surface, self[surface_Ice], self[floorVX_Offset], self[floorVY_Offset]);
}

// function draw_Hitbox(alpha = 0.75): the caller's bounding box, while it is
// in view.
KWL_ROUTINE(kwl_Script_draw_Hitbox, 1) {
    Val alpha = arg(0, 0.75);
    if (Not(self[isInView])) return;
    Call(fn::draw_sprite_ext, AssetRef(REF_SPRITE, kOverlaySprite), 0, self[bbox_left], self[bbox_top], self[bbox_right] - self[bbox_left], self[bbox_bottom] - self[bbox_top], 0, 8052214, alpha);
}

// function surface_Water(free = 0): with free, the caller's water surfaces
// that exist are freed; without, every water surface variable is set to -1.
KWL_ROUTINE(kwl_Script_surface_Water, 1) {
    const kwl::Var* surfaces[] = {&instanceSurface, &instanceSurface2, &tileSurface, &tileSurfaceRear, &waterSurface,
                                  &resizeSurface, &resizeInstanceSurface, &resizeTileSurface, &resizeTileSurfaceRear};
    if (Not(arg(0, 0))) {
        for (const kwl::Var* surface : surfaces) self[*surface] = -1;
        return;
    }
    for (const kwl::Var* surface : surfaces) {
        if (!Has(self, *surface)) continue;
        if (IsTrue(Call(fn::surface_exists, self[*surface]))) Call(fn::surface_free, self[*surface]);
    }
}

// function draw_Water(), in its least form: the body's fill and surface line
// painted onto its water surface, which is drawn at the view's corner.
KWL_ROUTINE(kwl_Script_draw_Water, 0) {
    if (Not(self[draw]) || Not(Call(fn::surface_exists, self[waterSurface]))) return;
    Val pixel = AssetRef(REF_SPRITE, kOverlaySprite);
    Val width = self[surfaceWidth] - self[lavaOffset] * 2;
    Call(fn::surface_set_target, self[waterSurface]);
    Call(fn::draw_clear_alpha, 0, 0);
    Call(fn::draw_sprite_ext, pixel, 0, self[tXr], self[tYwater], width, self[waterHeight], 0, self[waterFill], self[waterAlpha]);
    Call(fn::draw_sprite_ext, pixel, 0, self[tXr], self[tYwater], width, 1, 0, self[waterOutline], self[waterOutlineAlpha]);
    Call(fn::surface_reset_target);
    Call(fn::draw_surface, self[waterSurface], self[vXb] - self[fracVX], self[vYb] - self[fracVY]);
}

// ---- the actor drawing set-up, in its least form ----

// function draw_Variables(): the caller's drawing variables at rest.
KWL_ROUTINE(kwl_Script_draw_Variables, 0) {
    self[draw] = 1;
    self[drawSetup] = 0;
    self[drawOffset_X] = 0;
    self[drawOffset_Y] = 0;
    self[drawSlopeOffset_Y] = 0;
    self[drawSquish_X] = 1;
    self[drawSquish_Y] = 1;
    // No copy to draw until the caller's batcher lists this frame's copies.
    self[drawDouble] = -1;
    self[drawDoubleLength] = -1;
    self[drawAlpha] = 1;
    self[drawColour] = 16777215;
    self[drawAngle] = 0;
    self[drawIndex] = 0;
    self[drawSprite] = -1;
    self[drawSpotlight] = 0;
    self[drawWaterDistance] = 0;
    self[drawFlashes] = 0;
}

// function get_DrawType(object = object_index): the drawing family, chosen
// once per instance; every family draws plainly for now.
KWL_ROUTINE(kwl_Script_get_DrawType, 1) {
    if (Has(self, hasOffset)) return;
    self[drawType] = 0;
    self[hasOffset] = 0;
}

// function clear_Surface_Ice(): the caller's ice surfaces are freed.
KWL_ROUTINE(kwl_Script_clear_Surface_Ice, 0) {
    const kwl::Var* surfaces[] = {&surface_Ice, &surface_Ice_Instances, &surface_Ice_RearInstances, &surface_Ice_RearTiles,
                                  &surface_Ice_Tiles, &resizeSurface};
    for (const kwl::Var* surface : surfaces) {
        if (Has(self, *surface) && IsTrue(Call(fn::surface_exists, self[*surface]))) Call(fn::surface_free, self[*surface]);
    }
}


// function drawEvent_Player(x = drawOffset_X, y = drawOffset_Y, x2, y2, bubbleX,
// bubbleY): draws one copy of the calling player. Least form: the character
// sprite at (x, y) with its draw scale, angle, colour and alpha; the carried
// partner, the bubble and the overlays come with the full drawing scripts.
KWL_ROUTINE(kwl_Script_drawEvent_Player, 6) {
    Val px = arg(0, self[drawOffset_X]);
    Val py = arg(1, self[drawOffset_Y]);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], px, py, self[drawSquish_X], self[drawSquish_Y],
         self[image_angle], self[image_blend], self[image_alpha]);
}

// function preDraw_Player(): the values the player's draw reads this frame.
// Least form: one plain copy at the player's position with its facing and
// squash; drawn while visible, with the silhouette over opaque water, and
// the silhouette fading in while the player is in clear water.
KWL_ROUTINE(kwl_Script_preDraw_Player, 0) {
    self[drawOffset_X] = self[x];
    self[drawOffset_Y] = self[y];
    self[drawSquish_X] = self[image_xscale] * self[squish_XScale];
    self[drawSquish_Y] = self[image_yscale] * self[squish_YScale];
    self[drawDouble] = Call(fn::array_create, 1, 1);
    self[drawDoubleLength] = 0;
    self[doubleMount] = 0;
    self[draw] = IsTrue(self[visible]) ? 1 : 0;
    if (IsTrue(self[draw]) && Not(self[isDead]) && Ge(global[g::water_Alpha], 1)) self[draw] = 2;
    if (Not(self[invincibility]) || IsTrue(self[checkpointLockout])) self[visible] = IsTrue(self[draw]);
    Val water = Call(fn::instance_place, self[x], self[y], AssetRef(REF_OBJECT, oWater));
    if (Ne(water, -4) && Eq(Of(water)[waterType], 0)) {
        self[silhouetteAlpha] = Call(fn::min, self[silhouetteAlpha] + 0.2, 1);
    }
}

// ---- the enemy and enemy-body draws, in their least form ----

// function drawEvent_Enemy(offsetX = 0, offsetY = 0, ...): draws one copy of
// the calling enemy moved by the offsets. Least form: its sprite with its
// scale, angle, colour and alpha; the enemy's overlays and surfaces come with
// the full drawing scripts. An enemy without a sprite draws nothing.
KWL_ROUTINE(kwl_Script_drawEvent_Enemy, 7) {
    Val offsetX = arg(0, 0);
    Val offsetY = arg(1, 0);
    if (Not(Call(fn::sprite_exists, self[sprite_index]))) return;
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x] + offsetX, self[y] + offsetY,
         self[image_xscale], self[image_yscale], self[image_angle], self[image_blend], self[image_alpha]);
}

// function drawEvent_EnemyDeath(offsetX = 0, offsetY = 0): draws the calling
// enemy body. Least form: its sprite as drawEvent_Enemy draws an enemy.
KWL_ROUTINE(kwl_Script_drawEvent_EnemyDeath, 2) {
    Val offsetX = arg(0, 0);
    Val offsetY = arg(1, 0);
    if (Not(Call(fn::sprite_exists, self[sprite_index]))) return;
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x] + offsetX, self[y] + offsetY,
         self[image_xscale], self[image_yscale], self[image_angle], self[image_blend], self[image_alpha]);
}

// function colour_RGB(colour): the calling instance's cR, cG and cB become the
// colour's red, green and blue (red in the low byte), each from 0 to 1.
KWL_ROUTINE(kwl_Script_colour_RGB, 1) {
    Val colour = arg(0);
    self[cR] = Call(fn::colour_get_red, colour) * (1.0 / 255);
    self[cG] = Call(fn::colour_get_green, colour) * (1.0 / 255);
    self[cB] = Call(fn::colour_get_blue, colour) * (1.0 / 255);
}

// function drawEvent_Heal(x, y, x2, y2): the bubble, mirrored with the
// pickup's facing and bobbing, then the pickup over it, never mirrored.
KWL_ROUTINE(kwl_Script_drawEvent_Heal, 4) {
    Val dx = arg(0, self[drawOffset_X]);
    Val dy = arg(1, self[drawOffset_Y]);
    Val dx2 = arg(2, self[drawOffset_X2]);
    Val dy2 = arg(3, self[drawOffset_Y2]);
    Call(fn::draw_sprite_ext, self[bubbleSprite], self[image_index], dx2, dy2, self[drawSquish_X2], self[drawSquish_Y2],
         self[image_angle], self[image_blend], self[drawAlpha]);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], dx, dy, self[absDrawSquish_X], self[drawSquish_Y],
         self[image_angle], self[image_blend], self[drawAlpha]);
}

// function drawEvent_Background(x = drawOffset_X, y = drawOffset_Y, shade =
// true): the background layer's sprite. A shaded layer behind the near
// background sets the fog shader with its own tint and strength; one in
// front of it only gives its strength to the shader a fog bracket has set.
KWL_ROUTINE(kwl_Script_drawEvent_Background, 3) {
    Val dx = arg(0, self[drawOffset_X]);
    Val dy = arg(1, self[drawOffset_Y]);
    Val shade = arg(2, 1);
    if (Not(shade)) {
        Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], dx, dy, self[image_xscale], self[image_yscale],
             self[image_angle], self[image_blend], self[image_alpha]);
        return;
    }
    bool ownShader = Lt(self[depth], global[g::layer_Background_Near]);
    if (ownShader) {
        Call(fn::shader_set, AssetRef(REF_SHADER, game::assets::kShaderFog));
        Call(fn::shader_set_uniform_f, global[g::u_Colour_Fog], self[cR], self[cG], self[cB]);
    }
    Call(fn::shader_set_uniform_f, global[g::u_Intensity_Fog], self[backlight]);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], dx, dy, self[image_xscale], self[image_yscale],
         self[image_angle], self[image_blend], self[image_alpha]);
    if (ownShader) Call(fn::shader_reset);
}
