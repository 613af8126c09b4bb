// The room-start set-up of the five bosses. Each boss is an enemy by its
// creation step; here it becomes a boss: its vulnerabilities and movement
// settings, hit points, the boss mark, the global boss_ID that names it, a
// 60-frame wait for its director, staying loaded outside the view and out of
// the randomizer's reach. The directors drive the fights from outside.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

// Frames a boss waits for its director after the set-up.
constexpr double kDirectorWait = 60;
// Hover timer of the hovering bosses.
constexpr double kHoverTimerMax = 0.3;

// The movement set-up every boss runs: custom settings, loaded globally, a
// 90-frame action window, no hovering, facing right, standing still.
void BossMovement(kwl::Frame& f, const Val& landingTurn, const Val& moveSpeed, const Val& dealsDamage) {
    f.Call(enemy_Movement, 1, 0, 90, landingTurn, 0, 1, 0, 0, 0, moveSpeed, dealsDamage, kwl::undefined);
}

// What makes every boss one: its hit points, calm, the boss mark and the
// global that names it, the wait for its director, staying loaded outside
// the view and out of the randomizer's reach.
void MarkBoss(kwl::Frame& f, double hp, const Val& bossId) {
    f.self[names::hp] = hp;
    f.self[last_hp] = f.self[names::hp];
    f.self[isAngry] = 0;
    f.global[g::boss_ID] = bossId;
    f.self[isBoss] = 1;
    f.self[pause_Action] = kDirectorWait;
    f.self[globallyLoaded] = 1;
    f.self[canRandomize] = 0;
}

}  // namespace

KWL_EVENT(kwl_Object_oBV_Other_4) {
    Call(enemy_Vulnerabilities, 1);
    self[canBeAttacked_Front] = 0;
    self[canBeAttacked_Back] = 0;
    self[canBeTurtled] = -1;
    self[deflectsTurtle] = -1;
    BossMovement(*this, 0, 0, 1);
    self[saved_canCollide] = 0;
    self[canCollide] = 0;
    self[saved_canHover] = 1;
    self[visualHover] = 1;
    self[soundLoops] = 1;
    Call(hover_Start, kHoverTimerMax, undefined, self[visualHover]);
    self[isEnemy] = 0;
    self[lastSprite] = self[sprite_index];
    self[isFlying] = 1;
    MarkBoss(*this, 4, self[object_index]);
}

KWL_EVENT(kwl_Object_oCaptPipt_Other_4) {
    Call(enemy_Vulnerabilities);
    self[canBeGroundPounded] = 1;
    self[canBeJumped] = 1;
    self[canBeTurtled] = 0;
    self[canBeAttacked_Front] = 0;
    self[canBeAttacked_Back] = 0;
    BossMovement(*this, 0, 1, 1);
    self[saved_canCollide] = 1;
    MarkBoss(*this, 3, self[id]);
}

KWL_EVENT(kwl_Object_oViraz_Other_4) {
    Val dealsDamage = self[saved_DealsDamage];
    Call(enemy_Vulnerabilities, 1);
    BossMovement(*this, 1, 1, dealsDamage);
    self[saved_canShoot] = 1;
    self[saved_shoot_Direction] = 1;
    Call(enemy_Shooting_Settings);
    Call(spawn_EnemyAttributes);
    self[saved_DealsDamage] = 1;
    self[saved_canCollide] = 1;
    self[saved_canHover] = 1;
    Call(hover_Start, kHoverTimerMax);
    self[isEnemy] = 0;
    self[bowCount] = 0;
    self[lastSprite] = self[sprite_index];
    self[isFlying] = 0;
    self[roar] = 0;
    MarkBoss(*this, 999, self[object_index]);
}

KWL_EVENT(kwl_Object_oRuzova_Other_4) {
    Call(enemy_Vulnerabilities, 1);
    BossMovement(*this, 0, 0, 1);
    self[saved_canCollide] = 1;
    self[saved_canHover] = 1;
    Call(hover_Start, kHoverTimerMax);
    self[isEnemy] = 0;
    self[bowCount] = 0;
    self[lastSprite] = self[sprite_index];
    self[isFlying] = 0;
    MarkBoss(*this, 1, self[object_index]);
}

// The octopus boss also starts its position, dive, tentacle and hat state.
KWL_EVENT(kwl_Object_oDevidoza_Other_4) {
    Call(enemy_Vulnerabilities);
    self[canBeGroundPounded] = 1;
    self[canBeJumped] = 1;
    self[canBeTurtled] = 1;
    self[canBeAttacked_Front] = 1;
    self[canBeAttacked_Back] = 1;
    self[shootCount] = 0;
    BossMovement(*this, 0, 1, 1);
    self[saved_canShoot] = 1;
    self[saved_shoot_Direction] = 1;
    self[saved_canHover] = 1;
    self[saved_canCollide] = 0;
    self[hover_Timer_Max] = kHoverTimerMax;
    self[hover_Timer_Speed] = 1;
    self[position] = 2;
    self[isDiving] = 0;
    self[pSwimming] = 0;
    self[pause_SwimCheck] = 1;
    self[spritePose] = 0;
    self[vAlign_Tentacles] = 0;
    self[vDistance_Tentacles] = 0;
    self[vDirection_Tentacles] = 0;
    self[diveDirection] = 0;
    self[diveDistance] = 0;
    self[travelDistance] = 280 - self[object_Width];
    self[isCutscene_Cinematic] = 10;
    self[cameraStop] = 0;
    self[hatX] = self[x];
    self[hatY] = self[y];
    self[hatY_Destination] = self[y];
    self[hatFrame] = 0;
    self[hatFrame_Max] = Call(fn::sprite_get_number, AssetRef(REF_SPRITE, a::kSpriteHatThrown)) - 1;
    MarkBoss(*this, 3, self[id]);
}
