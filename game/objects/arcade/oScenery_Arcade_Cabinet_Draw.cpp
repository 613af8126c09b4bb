// The arcade cabinet's drawing: on its layer the body, the bump overlay and
// the cartridge of an insertion (in front while it rises, behind once it
// falls); on the GUI layer the fade, the title card with its flash copy, and
// the queued texts.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

constexpr double kBump = 2;
constexpr double kInserting = 3;
constexpr double kCardClosed = -1;
constexpr double kWhite = 16777215;
constexpr double kFlashGrey = 175;

}  // namespace

KWL_EVENT(kwl_Object_oScenery_Arcade_Cabinet_Draw_0) {
    const bool inserting = Eq(self[isActive], kInserting);
    if (inserting && Ne(self[cutsceneTimer], 0)) {
        Call(fn::draw_sprite, self[cartridge], self[cartridgeFrame], self[cartridgeX], self[cartridgeY]);
    }
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x], self[y], self[squish_XScale2],
         self[squish_YScale2], self[image_angle], self[image_blend], self[image_alpha]);
    Val overlayFrame = Eq(self[isActive], kBump) ? Val(self[image_index]) : Val(0);
    Call(fn::draw_sprite_ext, Spr(a::kSpriteCabinetOverlay), overlayFrame, self[x], self[y], self[squish_XScale2],
         self[squish_YScale2], self[image_angle], self[image_blend], self[image_alpha]);
    if (inserting && Eq(self[cutsceneTimer], 0)) {
        Call(fn::draw_sprite, self[cartridge], self[cartridgeFrame], self[cartridgeX], self[cartridgeY]);
    }
}

KWL_EVENT(kwl_Object_oScenery_Arcade_Cabinet_Draw_64) {
    if (Ne(self[screenFade], 0)) {
        Call(fn::draw_sprite_ext, Spr(a::kSpriteCabinetFade), 0, 160, 90, 1, 1, 0, kWhite, self[screenFade]);
    }
    if (Ne(self[menu], kCardClosed)) {
        Call(fn::draw_sprite_ext, Spr(a::kSpriteMinigameTitleCards), self[minigameFrame], self[drawOffset_X2],
             self[drawOffset_Y2], self[squish_XScale], self[squish_YScale], 0, self[image_blend], self[image_alpha]);
        Call(fn::draw_sprite_ext, Spr(a::kSpriteMinigameTitleCards), self[minigameFrame], self[drawOffset_X2],
             self[drawOffset_Y2], self[squish_XScale], self[squish_YScale], 0, Call(fn::make_colour_hsv, 0, 0, kFlashGrey),
             self[drawFlash]);
    }
    Call(draw_TextSurface, undefined);
}
