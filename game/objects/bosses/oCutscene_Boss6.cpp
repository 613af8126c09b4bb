// The boss 6 director's set-up, its stars' alarm and the drawing of the two
// health bars on the GUI layer. The end step that runs the encounter is the
// frame class of oCutscene_Boss6.h.
#include "game/objects/bosses/oCutscene_Boss6.h"

using namespace boss6;

namespace {

// The enemies of the chase, in the order they enter.
constexpr int32_t kChaseEnemies[] = {
    a::kBoss4LeadBee, a::kHopper, a::kRegeneratorB, a::kRegionEnemyB, a::kHopper, a::kRegeneratorB,
    a::kRegionEnemyB, a::kHopper, a::kBoss6ChaseEnemy, a::kBoss4Bee, a::kRegionEnemyB, a::kRegeneratorB,
};
constexpr int kChaseEnemyCount = sizeof kChaseEnemies / sizeof kChaseEnemies[0];
// The chase's first enemy enters after this many frames.
constexpr double kEnemyDelay = 150;
// Both bars start this far outside their places.
constexpr double kBarsOutside = 50;
// Where the bars sit on the GUI layer.
constexpr double kLeftBarX = 5;
constexpr double kRightBarX = 304;
constexpr double kBarY = 5;

}  // namespace

KWL_EVENT(kwl_Object_oCutscene_Boss6_Create_0) {
    self[isActive] = 0;
    self[sprite_index] = Spr(a::kMarkerSprite);
    self[scene] = 1;
    self[scene_Time] = 0;
    self[cameraStop] = 0;
    self[pause_Action] = 0;
    self[waterFade] = 0;
    self[transition] = -4;
    self[enemyCountdown] = kEnemyDelay;
    self[enemyValue] = 0;
    self[enemyType] = -1;
    for (int i = kChaseEnemyCount - 1; i >= 0; --i) self[enemyType][i] = Obj(kChaseEnemies[i]);
    self[aLength] = Call(fn::array_length, self[enemyType]);
    self[healthBarSFX] = 0;
    self[healthBarFrames] = Call(fn::sprite_get_number, Spr(a::sBoss6Bar_Right)) - 1;
    self[healthBar] = -1;
    self[healthBar][kRowSprite][kRightBar] = Spr(a::sBoss6Bar_Right);
    self[healthBar][kRowFrame][kRightBar] = self[healthBarFrames];
    self[healthBar][kRowX][kRightBar] = kRightBarX;
    self[healthBar][kRowY][kRightBar] = kBarY;
    self[healthBar][kRowSprite][kLeftBar] = Spr(a::sBoss6Bar_First);
    self[healthBar][kRowFrame][kLeftBar] = self[healthBarFrames];
    self[healthBar][kRowX][kLeftBar] = kLeftBarX;
    self[healthBar][kRowY][kLeftBar] = kBarY;
    self[healthBarFreeze] = 0;
    self[healthBarOff] = 0;
    self[healthBarOffsetX] = kBarsOutside;
    self[healthBarOffsetY] = 0;
    self[gain] = 0;
    self[starsAlpha] = 0;
    self[spawnerFlame] = -4;
    self[alarm][0] = 1;
}

// The stars of the closing scenes start at the director's opacity: unseen.
KWL_EVENT(kwl_Object_oCutscene_Boss6_Alarm_0) {
    Val me = self[id];
    for (auto star : With(Obj(a::kBonusBackgroundSemiFar))) self[image_alpha] = Of(me)[starsAlpha];
    for (auto star : With(Obj(a::kBonusBackgroundFar))) self[image_alpha] = Of(me)[starsAlpha];
    for (auto star : With(Obj(a::kBonusBackgroundStatic))) self[image_alpha] = Of(me)[starsAlpha];
}

// The right bar, then the left one on top: each pushed outward by the
// sideways offset and raised by the lift.
KWL_EVENT(kwl_Object_oCutscene_Boss6_Draw_75) {
    Call(fn::draw_sprite, self[healthBar][kRowSprite][kRightBar], self[healthBar][kRowFrame][kRightBar],
         self[healthBar][kRowX][kRightBar] + self[healthBarOffsetX],
         self[healthBar][kRowY][kRightBar] - self[healthBarOffsetY]);
    Call(fn::draw_sprite, self[healthBar][kRowSprite][kLeftBar], self[healthBar][kRowFrame][kLeftBar],
         self[healthBar][kRowX][kLeftBar] - self[healthBarOffsetX],
         self[healthBar][kRowY][kLeftBar] - self[healthBarOffsetY]);
}
