// The script file script_draw: the game's drawing routines and the file's
// top-level code. The text system, the timer display, the prompt and pulse
// variables and the start frame are in script_draw_text.cpp; the draw
// variables, the ice map's replay, the stage objects, backgrounds and debug
// views in script_draw_instances.cpp; enemies and the player in
// script_draw_actors.cpp; button prompts in script_draw_prompts.cpp; the
// water, ice and warp surfaces in script_draw_surfaces.cpp.
#include <initializer_list>

#include "game/names/Names.h"

// ---- font rows ----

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

// The file's top-level code: each of its scripts callable through a global
// of its own name, as a method bound to the global object.
namespace {

struct Binding {
    const kwl::Global& name;
    const kwl::Script& script;
};
const Binding kBindings[] = {
    {g::draw_Variables, draw_Variables},
    {g::draw_HiddenObjects, draw_HiddenObjects},
    {g::draw_AnimateFrames, draw_AnimateFrames},
    {g::drawEvent_Background, drawEvent_Background},
    {g::drawEvent_Background_Fog, drawEvent_Background_Fog},
    {g::store_Binding, store_Binding},
    {g::draw_Binding, draw_Binding},
    {g::draw_ButtonPrompt, draw_ButtonPrompt},
    {g::draw_Collision, draw_Collision},
    {g::draw_Hitbox, draw_Hitbox},
    {g::drawEvent_Enemy, drawEvent_Enemy},
    {g::drawEvent_HueTongue, drawEvent_HueTongue},
    {g::drawEvent_EnemyDeath, drawEvent_EnemyDeath},
    {g::draw_Enemy, draw_Enemy},
    {g::preDraw_Instances, preDraw_Instances},
    {g::get_DrawType, get_DrawType},
    {g::draw_Instances, draw_Instances},
    {g::preDraw_Player, preDraw_Player},
    {g::drawEvent_AttackPillar, drawEvent_AttackPillar},
    {g::drawEvent_PropellerPlatform, drawEvent_PropellerPlatform},
    {g::drawEvent_BreakableWall, drawEvent_BreakableWall},
    {g::drawEvent_Checkpoint, drawEvent_Checkpoint},
    {g::drawEvent_Crate, drawEvent_Crate},
    {g::drawEvent_Heal, drawEvent_Heal},
    {g::drawEvent_HelperStatue, drawEvent_HelperStatue},
    {g::drawEvent_Player, drawEvent_Player},
    {g::drawEvent_Scenery, drawEvent_Scenery},
    {g::draw_Raybow, draw_Raybow},
    {g::colour_RGB, colour_RGB},
    {g::clear_Surface_Text, clear_Surface_Text},
    {g::text_Pulse, text_Pulse},
    {g::binding_Variables, binding_Variables},
    {g::text_Variables, text_Variables},
    {g::font_Set, font_Set},
    {g::store_CharWidths, store_CharWidths},
    {g::store_Text, store_Text},
    {g::text_LineBreakShift, text_LineBreakShift},
    {g::draw_textQueue, draw_textQueue},
    {g::draw_Text_Characters, draw_Text_Characters},
    {g::draw_Text, draw_Text},
    {g::draw_Text_Outline, draw_Text_Outline},
    {g::surface_Water, surface_Water},
    {g::surface_InOut, surface_InOut},
    {g::clear_Surface_Ice, clear_Surface_Ice},
    {g::draw_StartFrame, draw_StartFrame},
    {g::draw_TextSurface, draw_TextSurface},
    {g::get_CharWidth, get_CharWidth},
    {g::draw_Timer, draw_Timer},
    {g::draw_IceMap, draw_IceMap},
    {g::draw_Water, draw_Water},
    {g::predraw_Warp, predraw_Warp},
    {g::drawEvent_Warp, drawEvent_Warp},
    {g::draw_Warp, draw_Warp},
};

}  // namespace

KWL_ROUTINE(kwl_GlobalScript_script_draw, 0) {
    for (const Binding& binding : kBindings) global[binding.name] = Method(binding.script.routine);
}
