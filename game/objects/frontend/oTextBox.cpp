// Text widgets that draw through the game's text queue: oTextBox, a static
// label queued anew every end step while it is shown, and oTextEffect, a
// floating text that travels by its speed, may flicker between two colours,
// ends after a travel distance or when it leaves the activation region
// (playing an end sprite when it has one) and then destroys itself.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oMenu;
using game::assets::kMarkerSprite;            // its animation end changes nothing
using game::assets::kSpriteFloatingTextEnd;  // the score pop-ups' end sprite
constexpr double kWhite = 16777215;
constexpr double kBoxFont = 6;
constexpr double kTextFont = 2;
constexpr double kGuiTextPass = 64;

}  // namespace

KWL_EVENT(kwl_Object_oTextBox_Create_0) {
    Call(object_Variables);
    self[text] = "YOUR TEXT HERE"_s;
    self[align] = 1;
    self[font] = Call(font_Set, kBoxFont, 1);
    self[colour] = kWhite;
    self[event] = 0;
    self[draw] = 1;
    self[breaks] = 1;
    self[x] = self[x] + 2;
    self[y] = self[y] + 8;
}

KWL_EVENT(kwl_Object_oTextBox_Step_2) {
    if (Not(self[draw])) return;
    Call(store_Text, self[x], self[y], self[text], self[font], self[colour], self[align], undefined, undefined,
         undefined, undefined, self[event]);
}

KWL_EVENT(kwl_Object_oTextEffect_Create_0) {
    Call(object_Variables);
    self[pauses] = 1;
    self[distance] = -1;
    self[deleteDistance] = 0;
    self[text] = ""_s;
    self[textColour] = kWhite;
    self[textFlicker] = 0;
    self[textFlickerColour] = kWhite;
    self[textFont] = Call(font_Set, kTextFont, undefined);
    self[textOutline] = 1;
    self[textEndFlash] = 0;
    self[tColour] = self[textColour];
    self[endSprite] = -1;
}

namespace {

bool MenuHolds(kwl::Frame& f) {
    return IsTrue(f.global[g::pause_All]) && IsTrue(f.self[pauses]) &&
           IsTrue(f.Call(fn::instance_exists, kwl::Frame::AssetRef(REF_OBJECT, oMenu)));
}

}  // namespace

KWL_EVENT(kwl_Object_oTextEffect_Step_1) {
    if (Not(self[isInView]) || Ge(self[distance], self[deleteDistance])) {
        if (Eq(self[sprite_index], AssetRef(REF_SPRITE, kSpriteFloatingTextEnd))) {
            if (Ge(self[image_index], 1)) self[text] = ""_s;
            self[image_blend] = self[textColour];
        }
        if (Gt(self[endSprite], -1)) {
            self[speed_H] = 0;
            self[speed_V] = 0;
            if (Ne(self[sprite_index], self[endSprite])) {
                self[sprite_index] = self[endSprite];
                self[image_index] = 0;
            }
        } else {
            Call(object_Destroy);
            return;
        }
    }
    const bool flickerOn = IsTrue(self[textFlicker]) &&
                           IsTrue(Call(isEven, Call(fn::floor, global[g::frameCount_Room] * 0.5)));
    self[tColour] = flickerOn ? Val(self[textFlickerColour]) : Val(self[textColour]);
    if (MenuHolds(*this)) return;
    self[x] = self[x] + self[speed_H];
    self[y] = self[y] + self[speed_V];
    if (IsTrue(self[deleteDistance])) {
        Val travel = Abs(self[speed_H]) + Abs(self[speed_V]);
        self[distance] = self[distance] + travel;
        if (IsTrue(self[textEndFlash]) && Ge(self[distance], self[deleteDistance] - travel * 2)) {
            self[textOutline] = 0;
            self[textColour] = kWhite;
        }
    }
}

KWL_EVENT(kwl_Object_oTextEffect_Step_2) {
    if (MenuHolds(*this)) return;
    Call(store_Text, self[x] - global[g::view_X], self[y] - global[g::view_Y], self[text], self[textFont],
         self[tColour], 1, self[textOutline], undefined, undefined, undefined, kGuiTextPass);
}

KWL_EVENT(kwl_Object_oTextEffect_Other_7) {
    if (Eq(self[sprite_index], AssetRef(REF_SPRITE, kMarkerSprite))) return;
    self[image_speed] = Call(imageSpeed_Scale, 0);
    self[image_index] = self[image_number] - 1;
    if (Gt(self[endSprite], -1)) Call(object_Destroy);
}
