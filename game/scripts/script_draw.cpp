// The script file script_draw: the game's drawing routines. Here so far: the
// font rows of each language with the character-width cache the boot script
// fills in its least form, and least forms of the text queue.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kOverlaySprite;
using game::assets::oStage;
using game::assets::oWater;

namespace {

// The font rows' layout: for each row its text y offset, line-break shift,
// the language whose press-any-button text is its width sample, and its width
// correction (the text x offset is 0 in every row).
struct FontRowLayout {
    double yOffset;
    double lineBreakShift;
    int sampleLanguage;
    double widthCorrection;
};
constexpr FontRowLayout kFontRows[] = {
    {0, 0, 0, 0},  {0, 0, 0, 0},    {0, 0, 0, 0},     {0, 0, 0, 0},  {0, 0, 0, -4},  {-1, -1, 0, 0},
    {-2.5, 0, 0, 0}, {-8, 0, 0, -3}, {-1.5, 0, 11, 0}, {-2.5, 0, 11, 0}, {0, 0, 11, -3}, {-3.5, -1, 17, 0},
    {-3, 0, 17, 0}, {0, 0, 17, -3},
};
constexpr int kSampleKey = 90;  // each language's press-any-button prompt

}  // namespace

// function store_CharWidths(): the font rows' layout numbers and width
// samples; the fonts and their measured widths (columns 0 and 1) come with
// the font assets, the other font globals with the full drawing scripts.
KWL_ROUTINE(kwl_Script_store_CharWidths, 0) {
    global[g::fontParameters] = -1;
    for (int row = 13; row >= 0; --row) {
        const FontRowLayout& layout = kFontRows[row];
        global[g::fontParameters][row][6] = layout.widthCorrection;
        global[g::fontParameters][row][5] = global[g::translation][layout.sampleLanguage][kSampleKey];
        global[g::fontParameters][row][4] = layout.lineBreakShift;
        global[g::fontParameters][row][3] = layout.yOffset;
        global[g::fontParameters][row][2] = 0;
    }
    global[g::fontSpaces] = Call(fn::array_create, 0);
    global[g::fontMenuOffset] = Call(fn::array_create, 0);
    global[g::keyWidth] = Call(fn::array_create, 0);
}

// ---- the text queue of the stage manager, in its least form ----

// function text_Variables(mode = -1, withTimers = 0): mode -1 gives the caller
// its text queue; 9999 empties the four queues; 10000 does nothing.
KWL_ROUTINE(kwl_Script_text_Variables, 2) {
    Val mode = arg(0, -1);
    if (Eq(mode, -1)) {
        self[list_Text] = -1;
        self[list_Text_Offset] = -1;
        for (int pass = 3; pass >= 0; --pass) {
            self[list_Text][pass] = Call(fn::ds_list_create);
            self[list_Text_Offset][pass] = 0;
        }
        self[textSurface] = -1;
        self[textSurface_GUI] = -1;
        self[flushText] = 0;
        self[coordShift] = -1;
        self[csCount] = 0;
    } else if (Eq(mode, 9999)) {
        if (Not(Has(self, list_Text))) return;
        if (Not(Call(fn::is_array, self[list_Text]))) return;
        for (int pass = 0; pass < 4; ++pass) {
            Call(fn::ds_list_clear, self[list_Text][pass]);
            self[list_Text_Offset][pass] = 0;
        }
    }
}

// function store_Text(x, y, text, font, colour, align, ..., event): queues a
// text on the stage manager for a draw event (8, 73, 64, 75).
KWL_ROUTINE(kwl_Script_store_Text, 11) {
    Val pass = arg(10);
    Val queue = 0;
    if (Eq(pass, 73)) queue = 1;
    if (Eq(pass, 64)) queue = 2;
    if (Eq(pass, 75)) queue = 3;
    Val text = Call(fn::string, arg(2));
    Val owner = self[id];
    if (Not(self[canDrawText])) owner = AssetRef(REF_OBJECT, oStage);
    for (auto manager : With(owner)) Call(fn::ds_list_add, self[list_Text][queue], text);
}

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

// function draw_TextSurface(pass): draws the texts queued for the pass; the
// queue is kept until the text surface comes (the begin step empties it).
KWL_ROUTINE(kwl_Script_draw_TextSurface, 1) {}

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
// that exist are freed.
KWL_ROUTINE(kwl_Script_surface_Water, 1) {
    if (Not(arg(0, 0))) return;
    const kwl::Var* surfaces[] = {&instanceSurface, &instanceSurface2, &tileSurface, &tileSurfaceRear, &waterSurface,
                                  &resizeSurface, &resizeInstanceSurface, &resizeTileSurface, &resizeTileSurfaceRear};
    for (const kwl::Var* surface : surfaces) {
        if (!Has(self, *surface)) continue;
        if (IsTrue(Call(fn::surface_exists, self[*surface]))) Call(fn::surface_free, self[*surface]);
    }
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

// function draw_StartFrame(setImage = 1): a start frame taken from the
// caller's place in the room (clamped into the room), so neighbours do not
// animate in step; sprites of one or two frames start at 0. With setImage the
// frame becomes image_index; without, it is kept in startFrame and the
// caller's own animation stops (the batcher animates it from there).
KWL_ROUTINE(kwl_Script_draw_StartFrame, 1) {
    Val setImage = arg(0, 1);
    Val xc = Call(fn::clamp, self[x], 1, self[room_width]);
    Val yc = Call(fn::clamp, self[y], 1, self[room_height]);
    Val frame = 0;
    if (Gt(self[image_number] - 1, 1)) frame = (Call(fn::floor, xc / 10) + Call(fn::floor, yc / 10)) * 0.5;
    if (IsTrue(setImage)) {
        self[image_index] = frame;
    } else {
        self[startFrame] = frame;
        self[image_speed] = Call(imageSpeed_Scale, 0);
    }
}

// function clear_Surface_Ice(): the caller's ice surfaces are freed.
KWL_ROUTINE(kwl_Script_clear_Surface_Ice, 0) {
    const kwl::Var* surfaces[] = {&surface_Ice, &surface_Ice_Instances, &surface_Ice_RearInstances, &surface_Ice_RearTiles,
                                  &surface_Ice_Tiles, &resizeSurface};
    for (const kwl::Var* surface : surfaces) {
        if (Has(self, *surface) && IsTrue(Call(fn::surface_exists, self[*surface]))) Call(fn::surface_free, self[*surface]);
    }
}

// function clear_Surface_Text(lists = !persistent): the caller's text
// surfaces are freed, and with lists its text lists.
KWL_ROUTINE(kwl_Script_clear_Surface_Text, 1) {
    Val lists = arg(0, Not(self[persistent]));
    if (Has(self, textSurface) && IsTrue(Call(fn::surface_exists, self[textSurface]))) Call(fn::surface_free, self[textSurface]);
    if (Has(self, textSurface_GUI) && IsTrue(Call(fn::surface_exists, self[textSurface_GUI]))) Call(fn::surface_free, self[textSurface_GUI]);
    if (Not(lists) || !Has(self, list_Text) || Not(Call(fn::is_array, self[list_Text]))) return;
    for (Val i = 0; Lt(i, Call(fn::array_length, self[list_Text])); i += 1) {
        if (IsTrue(Call(fn::ds_exists, self[list_Text][i], 2))) Call(fn::ds_list_destroy, self[list_Text][i]);
    }
    self[list_Text] = -1;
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
