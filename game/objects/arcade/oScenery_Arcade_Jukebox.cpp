// The arcade hub's jukebox, oScenery_Arcade_Jukebox: it bounces on two
// frames of its animation and, with particles on, releases a music note on
// each; a player on the ground in front of it who holds up opens the menu on
// its jukebox page. The opening, shared with the achievements poster, is
// OpenMenuOnHold below.
#include "game/objects/arcade/oScenery_Arcade.h"

namespace a = game::assets;
using arcade::Obj;

namespace {

// The menu this prop has open: none.
constexpr double kNoMenu = -1;
// The menu's jukebox page.
constexpr double kJukeboxPage = 3;
// The menu starts active after its opening steps.
constexpr double kMenuOpening = 6;
// The weights that fold the held directions into one number each, as the
// menu encodes them.
constexpr double kLeftWeight = 1000;
constexpr double kRightWeight = 100;
constexpr double kUpWeight = 10;
// The frames that bounce, and the squash each gives.
constexpr double kBeatFrame = 0;
constexpr double kOffBeatFrame = 6;
// A note rises slowly and speeds up.
constexpr double kNoteSpeedMax = 0.05;
constexpr double kNoteSpeedGain = 0.02;
constexpr double kUpwards = 90;

}  // namespace

namespace arcade {

void OpenMenuOnHold(kwl::Frame& f, double page, bool freshHold, bool unlockedOnly) {
    Val prop = f.self[id];
    if (Not(f.Call(fn::instance_exists, Obj(a::oMenu))) && Ne(f.self[menu], kNoMenu)) {
        // The menu has closed: up must be let go before it opens again.
        f.self[menu] = kNoMenu;
        f.self[holdLock] = 1;
        return;
    }
    if (!Eq(f.self[menu], kNoMenu)) return;
    if (unlockedOnly && Not(f.self[isUnlocked])) return;
    bool accepted = false;
    for (auto player : f.With(f.other)) accepted = IsTrue(f.Call(player_Door_Enter, prop, 1, 0));
    if (!accepted) return;
    Val controller = f.other[object_index];
    // In the prop's scope with the player as other: the menu is controlled
    // by the player's object.
    f.self[menu] = f.Call(menu_Open, undefined);
    Val opened = f.self[menu];
    f.Of(opened)[menuType] = page;
    f.Of(opened)[currentSelection] = f.Of(opened)[menu];
    f.Of(opened)[menuHorizontal] = -1;
    if (freshHold) f.Of(opened)[menuInputHold] = -1;
    f.Of(opened)[menuInputHold][1] = f.Of(opened)[menuInputHold_Max] - 1;
    f.Of(opened)[menuInputHold][2] = f.Of(opened)[menuInputHold_Max] - 1;
    f.Of(opened)[lastInputH] = f.Of(controller)[act_Menu_Left] * kLeftWeight + f.Of(controller)[act_Menu_Right] * kRightWeight;
    f.Of(opened)[lastInputV] = f.Of(controller)[act_Menu_Up] * kUpWeight + f.Of(controller)[act_Menu_Down];
    f.Of(opened)[menuActive] = kMenuOpening;
}

}  // namespace arcade

KWL_EVENT(kwl_Object_oScenery_Arcade_Jukebox_Create_0) {
    EventInherited();
    // The band the notes appear in: the box's span moved 5 to the left,
    // from 10 to 5 pixels above its top.
    self[bbox_left1] = self[bbox_left] - 5;
    self[bbox_right1] = self[bbox_right] - 5;
    self[bbox_mid] = self[bbox_left1] + (self[bbox_right1] - self[bbox_left1]) * 0.5;
    self[bbox_top1] = self[bbox_top] - 10;
    self[bbox_top2] = self[bbox_top] - 5;
    Call(player_Door_Enter);
    self[menu] = kNoMenu;
}

KWL_EVENT(kwl_Object_oScenery_Arcade_Jukebox_Step_2) {
    int note = 0;
    Val frameNow = Call(fn::floor, self[image_index]);
    if (Ne(self[last_Frame], frameNow)) {
        self[last_Frame] = frameNow;
        if (Eq(self[last_Frame], kBeatFrame)) {
            Call(squish_Set, 1.2, 0.9);
            note = ToInt(IRandomRange(2, 3));
        } else if (Eq(self[last_Frame], kOffBeatFrame)) {
            Call(squish_Set, 1.3, 0.8);
            note = 1;
        }
    } else {
        Call(squish_Return);
    }
    if (Not(global[g::option_Gameplay_Particles]) || note == 0) return;
    Val noteX = IRandomRange(self[bbox_left1], self[bbox_right1]);
    Val noteY = IRandomRange(self[bbox_top1], self[bbox_top2]);
    // Right of the middle leans left, left of it leans right.
    Val direction = kUpwards + (noteX - self[bbox_mid]);
    Val particles = Obj(a::kParticleHolder);
    Val type = note == 1   ? Val(Of(particles)[particle_MusicNote_1])
               : note == 2 ? Val(Of(particles)[particle_MusicNote_2])
                           : Val(Of(particles)[particle_MusicNote_3]);
    Call(fn::part_type_speed, type, 0, kNoteSpeedMax, kNoteSpeedGain, 0);
    Call(fn::part_type_direction, type, direction, direction, 0, 0);
    Call(fn::part_type_color1, type, global[g::colourWheel][global[g::frameCount_ColourWheel]]);
    Call(fn::part_particles_create, Of(particles)[particle_System], noteX, noteY, type, 1);
}

KWL_EVENT(kwl_Object_oScenery_Arcade_Jukebox_Collision_pPlayer) { arcade::OpenMenuOnHold(*this, kJukeboxPage, true); }

// The squash takes the place of the instance's own scale.
KWL_EVENT(kwl_Object_oScenery_Arcade_Jukebox_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x], self[y], self[squish_XScale],
         self[squish_YScale], self[image_angle], self[image_blend], self[image_alpha]);
}
