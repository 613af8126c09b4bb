// The overworld panel's drawing and room hooks: the begin step empties its
// text queues, the room start and room end put it in its idle state at every
// room change (it lives through them), and Draw GUI draws what the end step
// prepared: the menu box, the shop's dimming sheet, cursor and coin icon,
// the row of collectible flags, the counter's icon, then the queued texts.
#include "game/objects/overworld/oGUI_Overworld.h"

#include "game/assets/Assets.h"

namespace {

using game::assets::kSpriteMenuDescription;  // the menu box
using game::assets::kSpriteMothCursor;       // marks the selected offer
using game::assets::kSpriteRowHighlight;     // over the collectible just taken
using game::assets::kSpriteStarCoin;         // the shop's coin counter
using game::assets::kSpriteStatsClear;
using game::assets::kSpriteStatsClearMissing;
using game::assets::kSpriteStatsCloud;
using game::assets::kSpriteStatsCloudMissing;
using game::assets::kSpriteStatsComet;
using game::assets::kSpriteStatsCometMissing;
using game::assets::kSpriteStatsMoon;
using game::assets::kSpriteStatsMoonMissing;
using game::assets::kSpriteStatsShard;
using game::assets::kSpriteStatsShardMissing;
using game::assets::kSpriteStatsSun;
using game::assets::kSpriteStatsSunMissing;
using game::assets::oCloudCoin;
using game::assets::oCometCoin;
using game::assets::oCometShard;
using game::assets::oMoonCoin;
using game::assets::oSunCoin;
using game::assets::sPixel;  // the dimming sheet, stretched over the screen
using namespace panel;

constexpr double kBlack = 0;

// One column of the row at x: its filled icon (animated) when the flag
// holds, else its empty one; then the highlight on top when asked.
void Column(kwl::Frame& f, const Val& x, const In& flag, int32_t filled, int32_t empty, bool highlight) {
    if (IsTrue(flag)) {
        f.Call(fn::draw_sprite, Spr(filled), f.self[iF], x, f.self[statsY]);
    } else {
        f.Call(fn::draw_sprite, Spr(empty), 0, x, f.self[statsY]);
    }
    if (highlight) f.Call(fn::draw_sprite, Spr(kSpriteRowHighlight), f.self[gui_Icon_Frame], x, f.self[statsY]);
}

bool Highlighted(kwl::Frame& f, int32_t kind) { return Eq(f.self[gui_Icon_Type], Obj(kind)); }
bool Highlighted(kwl::Frame& f, int32_t kind, int i) {
    return Highlighted(f, kind) && Eq(f.self[gui_Icon_Number] - 1, i);
}

// The row, column by column from statsX. statsX itself stays the row's
// origin: while a message keeps the end step from laying the row out again,
// the row is drawn where it was instead of creeping right every frame.
void StatsRowColumns(kwl::Frame& f) {
    Val x = f.self[statsX];
    Column(f, x, f.self[cStage], kSpriteStatsClear, kSpriteStatsClearMissing, false);
    x += 15;
    Column(f, x, f.self[cCloud], kSpriteStatsCloud, kSpriteStatsCloudMissing, Highlighted(f, oCloudCoin));
    x += 15;
    if (Not(f.self[drawShards])) {
        if (Eq(f.self[c], 5)) {
            Column(f, x, f.self[cComet], kSpriteStatsComet, kSpriteStatsCometMissing, Highlighted(f, oCometCoin));
            x += 12;
        } else {
            x -= 2;
            for (int i = 0; i < 5; ++i) {
                Column(f, x, f.self[cShards][i], kSpriteStatsShard, kSpriteStatsShardMissing,
                       Highlighted(f, oCometShard, i));
                x += 9;
            }
            x += 2;
        }
    }
    const double moons = ToReal(f.Call(fn::floor, f.self[aLength]));
    for (int i = 0; i < moons; ++i) {
        Column(f, x, f.self[cMoon][i], kSpriteStatsMoon, kSpriteStatsMoonMissing, Highlighted(f, oMoonCoin, i));
        x += 12;
    }
    if (IsTrue(f.self[cSun])) {
        Column(f, x, f.global[g::collected_SunCoin], kSpriteStatsSun, kSpriteStatsSunMissing, Highlighted(f, oSunCoin));
    }
}

}  // namespace

KWL_EVENT(kwl_Object_oGUI_Overworld_Step_1) {
    Call(text_Variables, 9999 + (IsTrue(global[g::room_JustStarted]) ? 1 : 0));
}

KWL_EVENT(kwl_Object_oGUI_Overworld_Other_4) {
    // The queues kept through the room end are released before the fresh
    // set-up makes four new ones.
    if (Has(self, list_Text) && IsTrue(Call(fn::is_array, self[list_Text]))) {
        for (int q = 3; q >= 0; --q) Call(fn::ds_list_destroy, self[list_Text][q]);
    }
    Call(text_Variables);
    self[starSteal] = 0;
    self[starPause] = 0;
    self[starPauseMax] = 3;
    self[starSpeed] = 50;
}

KWL_EVENT(kwl_Object_oGUI_Overworld_Other_5) {
    self[offsetY] = -20;
    self[menuType] = ""_s;
    global[g::HUD_MenuType][0] = ""_s;
    global[g::HUD_StageNumber] = -1;
    self[mothMenu] = 0;
    self[menuDepth] = 0;
    self[mothMenuAlpha] = 0;
    self[mothSlotValue] = 0;
    self[gui_Icon_Frame] = 0;
    self[gui_Icon_Type] = 0;
    self[gui_Icon_Number] = 0;
    Call(clear_Surface_Text);
    self[statsX] = 9999;
    self[textX] = 9999;
}

KWL_EVENT(kwl_Object_oGUI_Overworld_Draw_64) {
    const bool box = Eq(self[draw], 2);
    if (box) {
        Call(fn::draw_sprite_ext, Spr(kSpriteMenuDescription), 1, 160, self[textY], 1, 2, 0, kWhite, 1);
        if (IsTrue(self[drawMoonIcon])) {
            Call(fn::draw_sprite_ext, Spr(kSpriteStatsMoon), self[iF], self[mx], self[my], self[squish_XScale],
                 self[squish_YScale], 0, kWhite, 1);
        }
    }
    if ((box || Eq(self[draw], 1)) && IsTrue(self[drawStageStats])) {
        if (IsTrue(self[mothMenu])) {
            Call(fn::draw_sprite_ext, Spr(sPixel), 0, -160, -180, 640, 360, 0, kBlack, self[mothMenuAlpha]);
            Call(fn::draw_sprite, Spr(kSpriteMothCursor), self[iF], self[statsX] + self[mothSlot][self[mothSlotValue]][2],
                 self[statsY] + 7 - self[guiTransitions][0] + self[guiTransitions][1]);
        }
        if (IsTrue(self[mothMode])) {
            Call(fn::draw_sprite, Spr(kSpriteStarCoin), self[iF], 8 - self[guiTransitions][2] + self[guiTransitions][3],
                 self[statsY] + 13);
        }
        StatsRowColumns(*this);
        Call(fn::draw_sprite, self[gui_TextIcon_Sprite], self[iF], self[gui_TextIcon_X], self[gui_TextIcon_Y]);
    }
    Call(draw_TextSurface);
}
