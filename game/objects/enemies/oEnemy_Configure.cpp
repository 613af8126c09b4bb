// The enemy kinds without behaviour of their own: each one's Room Start (or
// Create) only configures the instance on top of its parent's settings: the
// row of its sprite table, which of the players' attacks hurt it, whether it
// hovers, and a few values of its own. Everything it does afterwards comes
// from the enemy parents and the enemy batcher.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

// Hovering is switched on in the saved settings first, so that the hover
// start re-applies the movement with it.
void Hover(kwl::Frame& f, const Val& amplitude, const Val& speed, const Val& third) {
    f.self[saved_canHover] = 1;
    f.Call(hover_Start, amplitude, speed, third);
}

// A shelled enemy's face: an attack on the side it faces, and a thrown
// turtle, glance off it; its back and a jump onto it still hurt it.
void ShelledFront(kwl::Frame& f) {
    f.self[deflectsTurtle] = 1;
    f.self[deflectsAttacks] = 1;
    f.self[canBeAttacked_Front] = 0;
}

// The corkers and shooters skip their pattern's Room Start: their own
// movement, their accessory, sprites and attacks, and their shot delay.
void Shooter(kwl::Frame& f, int direction, int delay) {
    f.Call(enemy_Movement, 0, 1, 90, 1, 0, direction, 0, 0, 0, 2, f.self[saved_DealsDamage], undefined);
    f.self[accessoryVariants][0] = 1;
    f.Call(enemy_SpriteMatrix, undefined);
    f.Call(enemy_Vulnerabilities, 1, undefined);
    f.self[fireDelay] = delay;
}

// A plain enemy's room start over its family's: the rows of its sprite
// table and the vulnerabilities of a plain enemy (every attack hurts it and
// it can die).
void PlainEnemy(kwl::Frame& f) {
    f.EventInherited();
    f.Call(enemy_SpriteMatrix, undefined);
    f.Call(enemy_Vulnerabilities, 1, undefined);
}

}  // namespace

// ---- saws ----

namespace {

// A free saw: the sprite table's first row, hurt by nothing that hurts the
// player, not counted among the bonus's enemies, bouncing turtles off, hovering.
// The two saw shells of the flying family, saws whose nearness the stage
// manager's saw sound follows, take it too.
void FreeSaw(kwl::Frame& f) {
    f.EventInherited();
    f.Call(enemy_SpriteMatrix, 0);
    f.Call(enemy_Vulnerabilities, undefined, 0);
    f.global[g::Bonus_Enemies] = f.global[g::Bonus_Enemies] - 1;
    f.self[deflectsTurtle] = 1;
    Hover(f, undefined, undefined, undefined);
}

// A floor saw placed upside down sits `drop` lower.
void FloorSaw(kwl::Frame& f, int drop) {
    f.EventInherited();
    f.Call(enemy_SpriteMatrix, 1);
    if (Not(f.self[image_yscale])) {
        f.self[y] = f.self[y] + drop;
        f.self[origin_Y] = f.self[origin_Y] + drop;
    }
    f.self[canRandomize] = 0;
}

void WallSaw(kwl::Frame& f) {
    f.EventInherited();
    f.Call(enemy_SpriteMatrix, 2);
    f.self[canRandomize] = 0;
}

}  // namespace

KWL_EVENT(kwl_Object_oLilSaw_Other_4) { FreeSaw(*this); }
KWL_EVENT(kwl_Object_oLilSaw_Floor_Other_4) { FloorSaw(*this, 3); }
KWL_EVENT(kwl_Object_oLilSaw_Wall_Other_4) { WallSaw(*this); }
KWL_EVENT(kwl_Object_oBigSaw_Other_4) { FreeSaw(*this); }
KWL_EVENT(kwl_Object_oBigSaw_Floor_Other_4) { FloorSaw(*this, 2); }
KWL_EVENT(kwl_Object_oBigSaw_Wall_Other_4) { WallSaw(*this); }
KWL_EVENT(kwl_Object_kHardShellB_Other_4) { FreeSaw(*this); }
KWL_EVENT(kwl_Object_kHardShellC_Other_4) { FreeSaw(*this); }

// ---- flyers and floaters ----

KWL_EVENT(kwl_Object_oLuftish_Other_4) {
    EventInherited();
    Hover(*this, 0.2, undefined, 1);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
    self[canBeJumped] = 0;
    self[canBeGroundPounded] = 0;
}

KWL_EVENT(kwl_Object_oZudozi_Other_4) {
    EventInherited();
    Hover(*this, 0.05, undefined, 1);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 0, 0);
    self[canRandomize] = 0;
}

KWL_EVENT(kwl_Object_oVizivo_Other_4) {
    EventInherited();
    Hover(*this, 0.05, undefined, 1);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 0, 0);
    self[canRandomize] = 0;
}

KWL_EVENT(kwl_Object_oDreadmaw_Other_4) {
    EventInherited();
    Hover(*this, 0.05, undefined, 1);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 0, 0);
    self[canRandomize] = 0;
}

// A plain flyer's room start: a gentle hover over the family's settings, its
// sprite rows and a plain enemy's vulnerabilities. The flyers of the flying
// family whose objects the game names by their number only take it too:
// without the hover's start the flying pass would bob them by timers never
// set; their own set-up rows, paths and looks come from the enemy set-up.
// The bubble blower's look follows its movement and it blows its bubbles by
// the enemy parents alone.
namespace {

void PlainFlyer(kwl::Frame& f) {
    f.EventInherited();
    Hover(f, 0.1, undefined, 1);
    f.Call(enemy_SpriteMatrix, undefined);
    f.Call(enemy_Vulnerabilities, 1, undefined);
}

}  // namespace

KWL_EVENT(kwl_Object_kFlyerA_Other_4) { PlainFlyer(*this); }
KWL_EVENT(kwl_Object_kFlyerB_Other_4) { PlainFlyer(*this); }
KWL_EVENT(kwl_Object_kSlowFlyer_Other_4) { PlainFlyer(*this); }
// The still enemy and the pushed enemy it turns into cannot die: only
// `canDie` is cleared, so whatever their set-up made them open to stays, and
// a hit that lands on either is refused. A player's shot that meets the still
// one while it stands still turns it into a pushed one, and a shot that meets
// a pushed one pushes it the shot's way.
namespace {

void CannotDie(kwl::Frame& f) { f.Call(enemy_Vulnerabilities, -1, 0); }

}  // namespace

KWL_EVENT(kwl_Object_kStillEnemy_Other_4) {
    PlainFlyer(*this);
    CannotDie(*this);
}

// Its chase comes from the stalking family's room start.
KWL_EVENT(kwl_Object_kPushedEnemy_Other_4) {
    EventInherited();
    CannotDie(*this);
}

KWL_EVENT(kwl_Object_oCawbie_Other_4) { PlainFlyer(*this); }

// The third hard shell: a plain flyer with a shell's face.
KWL_EVENT(kwl_Object_kHardShellD_Other_4) {
    PlainFlyer(*this);
    ShelledFront(*this);
}

KWL_EVENT(kwl_Object_oDraggard_Other_4) {
    EventInherited();
    Hover(*this, 0.2, undefined, 1);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
}

KWL_EVENT(kwl_Object_oDraggawn_Other_4) {
    EventInherited();
    Hover(*this, 0.2, undefined, 1);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
    self[regenerates] = 1;
}

// The two regenerating walkers: their looks and the vulnerabilities of a
// plain enemy, the smaller one's as the larger one's. Each regrows only
// under the regrowth marker, which gives it `regenerates`; its regrowth
// poses come from the sprite choice.
KWL_EVENT(kwl_Object_kRegenerator_Other_4) { PlainEnemy(*this); }
KWL_EVENT(kwl_Object_kRegeneratorB_Other_4) { PlainEnemy(*this); }

KWL_EVENT(kwl_Object_oFeesh_Other_4) {
    EventInherited();
    Hover(*this, 0.2, undefined, 1);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
}

KWL_EVENT(kwl_Object_oFiranhaSwim_Other_4) {
    EventInherited();
    Hover(*this, 0.2, undefined, 1);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
}

KWL_EVENT(kwl_Object_oVozudiSwim_Other_4) {
    EventInherited();
    Hover(*this, 0.2, 0.5, undefined);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
}

KWL_EVENT(kwl_Object_oThrillHex_Create_0) {
    EventInherited();
    global[g::Bonus_Enemies] = global[g::Bonus_Enemies] - 1;
}

KWL_EVENT(kwl_Object_oThrillHex_Other_4) {
    EventInherited();
    Hover(*this, 0.1, undefined, 1);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 0, 0);
    self[canBeTurtled] = 1;
    self[canRandomize] = 0;
}

KWL_EVENT(kwl_Object_kRegionEnemyA_Other_4) { PlainFlyer(*this); }

// ---- bees ----

KWL_EVENT(kwl_Object_oBeevy_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 0);
    Hover(*this, 0.2, undefined, 1);
    Call(enemy_Vulnerabilities, 1, undefined);
}

KWL_EVENT(kwl_Object_oBeevy_Forest_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 0);
}

KWL_EVENT(kwl_Object_oBeevy_Snow_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 1);
}

KWL_EVENT(kwl_Object_oBeevy_Volcano_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 2);
}

// Every attack lands on it, but it never dies.
KWL_EVENT(kwl_Object_oBeevy_Indestructible_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 3);
    Call(enemy_Vulnerabilities, 1, 0);
}

// ---- walkers ----

KWL_EVENT(kwl_Object_oMinchi_Other_4) {
    EventInherited();
    Call(enemy_Vulnerabilities, 1, undefined);
    Call(enemy_SpriteMatrix, 0);
}

KWL_EVENT(kwl_Object_oMinchi_Forest_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 0);
}

KWL_EVENT(kwl_Object_oMinchi_Snow_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 1);
    self[canBeGroundPounded] = 0;
    self[canBeJumped] = 0;
}

KWL_EVENT(kwl_Object_oMinchi_Lava_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 2);
    self[canBeAttacked_Back] = 0;
    self[canBeGroundPounded] = 0;
    self[canBeJumped] = 0;
}

KWL_EVENT(kwl_Object_oBigMinchi_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
    self[canBeJumped] = 0;
    self[canBeGroundPounded] = 0;
}

KWL_EVENT(kwl_Object_oMonchi_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
    ShelledFront(*this);
}

KWL_EVENT(kwl_Object_oPenGwen_Other_4) { PlainEnemy(*this); }

KWL_EVENT(kwl_Object_oPenGwen_P_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 0);
}

KWL_EVENT(kwl_Object_oPenGwen_G_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 1);
}

KWL_EVENT(kwl_Object_oPenGwen_Bread_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 2);
}

KWL_EVENT(kwl_Object_oPenGwen_Fred_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 3);
}

KWL_EVENT(kwl_Object_oPenGwenSwim_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 0);
    Hover(*this, 0.1, undefined, 1);
    Call(enemy_Vulnerabilities, 1, undefined);
}

KWL_EVENT(kwl_Object_oPenGwenSwim_P_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 0);
}

KWL_EVENT(kwl_Object_oPenGwenSwim_G_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 1);
}

// Only the turtle move hurts it.
KWL_EVENT(kwl_Object_oPeppastep_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
    self[canBeJumped] = 0;
    self[canBeGroundPounded] = 0;
    self[canBeAttacked_Front] = 0;
    self[canBeAttacked_Back] = 0;
}

KWL_EVENT(kwl_Object_oPip_Other_4) { PlainEnemy(*this); }

// Every attack hits it, but it never dies.
KWL_EVENT(kwl_Object_oPipFall_Other_4) {
    EventInherited();
    Hover(*this, 0.1, undefined, 1);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, 0);
}

KWL_EVENT(kwl_Object_oPipPop_Other_4) {
    EventInherited();
    self[trackTarget] = -4;
    self[beware] = 0;
    Hover(*this, 0.1, undefined, 1);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
}

KWL_EVENT(kwl_Object_oPipStickSide_Other_4) {
    EventInherited();
    self[canBeAttacked_Front] = 0;
}

KWL_EVENT(kwl_Object_oPipStickUp_Other_4) {
    EventInherited();
    self[canBeJumped] = 0;
    self[canBeGroundPounded] = 0;
}

// Nothing hurts it and it cannot die, except from above; it deflects the
// other contacts.
KWL_EVENT(kwl_Object_oPipWheel_Other_4) {
    EventInherited();
    Call(enemy_Vulnerabilities, undefined, 0);
    self[canBeJumped] = 1;
    self[canBeGroundPounded] = 1;
    self[deflectsAttacks] = 1;
    self[deflectsIdle] = 1;
    self[deflectsTurtle] = 1;
    Call(enemy_SpriteMatrix, 0);
}

KWL_EVENT(kwl_Object_oPipWheel_Wood_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 0);
}

KWL_EVENT(kwl_Object_oPipWheel_Metal_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 1);
}

KWL_EVENT(kwl_Object_oVozudi_Other_4) { PlainEnemy(*this); }

KWL_EVENT(kwl_Object_oHoppet_Other_4) { PlainEnemy(*this); }

// Only turtle hits and attacks hurt it; it ignores water.
KWL_EVENT(kwl_Object_oFiranha_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 0, undefined);
    self[canBeTurtled] = 1;
    self[canBeAttacked_Front] = 1;
    self[canBeAttacked_Back] = 1;
    self[saved_IgnoresWater] = 1;
}

// ---- staunchins ----

KWL_EVENT(kwl_Object_oStaunchinFollow_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, undefined, 0);
    self[deflectsTurtle] = 1;
}

KWL_EVENT(kwl_Object_oStaunchinPattern_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, undefined);
    Hover(*this, 0.2, 0.5, undefined);
    Call(enemy_Vulnerabilities, undefined, 0);
    self[deflectsTurtle] = 1;
}

// ---- shooters and still enemies ----

KWL_EVENT(kwl_Object_oPCorkerDown_Other_4) { Shooter(*this, 2, 30); }
KWL_EVENT(kwl_Object_oPCorkerSide_Other_4) { Shooter(*this, 1, 30); }
KWL_EVENT(kwl_Object_oPShooterDown_Other_4) { Shooter(*this, 2, 120); }
KWL_EVENT(kwl_Object_oPShooterSide_Other_4) { Shooter(*this, 1, 120); }

KWL_EVENT(kwl_Object_oHorumoru_Other_4) {
    EventInherited();
    Call(enemy_Vulnerabilities, 1, undefined);
    self[canBeJumped] = 0;
    self[canBeGroundPounded] = 0;
    self[deflectsJumps] = 1;
    Call(enemy_SpriteMatrix, 1);
    self[accessoryVariants][0] = 1;
    self[fireDelay] = 120;
}

KWL_EVENT(kwl_Object_oHorumoru_Cave_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 0);
}

KWL_EVENT(kwl_Object_oHorumoru_Volcano_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 1);
}

KWL_EVENT(kwl_Object_oHorumoru_Ice_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 2);
}

KWL_EVENT(kwl_Object_oHorumoru_Sky_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, 3);
}

KWL_EVENT(kwl_Object_oTaptap_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
    self[accessoryVariants][0] = 1;
}

// The target's flying depth never comes: its alarm 10 is left at 0, which
// the alarm pass counts past without firing.
KWL_EVENT(kwl_Object_oTarget_Create_0) {
    EventInherited();
    self[alarm][10] = 0;
}

KWL_EVENT(kwl_Object_oTarget_Other_4) {
    EventInherited();
    Hover(*this, undefined, undefined, 1);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
}

KWL_EVENT(kwl_Object_oThrillNeck_Other_4) { PlainEnemy(*this); }

KWL_EVENT(kwl_Object_oThrillNeckCannon_Other_4) { PlainEnemy(*this); }

KWL_EVENT(kwl_Object_oZooka_Other_4) { PlainEnemy(*this); }

// The harmless still enemies whose hits leave a pacifist run whole: a plain
// enemy's looks and vulnerabilities, so that a player's hit lands on them;
// the enemy set-up makes them harmless.
KWL_EVENT(kwl_Object_kNoPacifistA_Other_4) { PlainEnemy(*this); }
KWL_EVENT(kwl_Object_kNoPacifistB_Other_4) { PlainEnemy(*this); }

// The nugget head keeps its own look and stays when it is defeated.
KWL_EVENT(kwl_Object_oNuggetHead_Create_0) {
    EventInherited();
    self[dontDestroy] = 1;
    self[sprite_index] = AssetRef(REF_SPRITE, a::kSpriteNuggetHead);
    self[mask_index] = AssetRef(REF_SPRITE, a::kSpriteNuggetHeadMask);
    self[origin_Sprite] = self[sprite_index];
    self[tracker] = -4;
}

// ---- gadgets that act as enemies ----

// Invisible, and deflects every kind of contact without ever dying.
KWL_EVENT(kwl_Object_oDeflector_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, undefined, 0);
    self[deflectsAttacks] = 1;
    self[deflectsIdle] = 1;
    self[deflectsJumps] = 1;
    self[deflectsTurtle] = 1;
    Hover(*this, undefined, undefined, undefined);
    self[visible] = 0;
}

KWL_EVENT(kwl_Object_oFakeStageGoal_Create_0) {
    EventInherited();
    self[alarm][10] = 0;
}

KWL_EVENT(kwl_Object_oFakeStageGoal_Other_4) {
    EventInherited();
    Hover(*this, undefined, undefined, 1);
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
}

// Only a jump or a ground pound hurts it, and it never dies.
KWL_EVENT(kwl_Object_oFallingBlock_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 0, 0);
    self[canBeJumped] = 1;
    self[canBeGroundPounded] = 1;
}

// ---- shots configured at creation ----

KWL_EVENT(kwl_Object_oCork_Create_0) {
    EventInherited();
    Call(enemy_Variables, undefined);
    Call(enemy_Vulnerabilities, 1, 0);
    self[isSpawned] = 1;
    self[despawnTimer_Max] = 30;
    self[cork_Speed] = 0;
    self[cork_Distance] = 0;
    self[cork_Direction] = 1;
    self[drawSpotlight] = -1;
    // The enemy batcher's cork pass reads it from the cork's first step.
    self[isActive] = 0;
}

KWL_EVENT(kwl_Object_oDirtBall_Create_0) {
    EventInherited();
    Call(enemy_Vulnerabilities, 1, undefined);
    self[canBeAttacked_Back] = 0;
    self[canBeAttacked_Front] = 0;
    self[trailTimer] = 1;
    Call(enemy_SpriteMatrix, undefined);
    self[trailSprite] = AssetRef(REF_SPRITE, a::kSpriteTrailDefault);
    self[speed_H] = 1;
    self[collisionCheck_H] = 0;
}

KWL_EVENT(kwl_Object_oCannonball_Create_0) {
    EventInherited();
    Call(enemy_Vulnerabilities, 1, undefined);
    self[canBeAttacked_Front] = 0;
    self[canBeAttacked_Back] = 0;
    self[trailTimer] = 4;
    self[maxTrailTime] = 3;
}

KWL_EVENT(kwl_Object_oInkBubble_Create_0) {
    EventInherited();
    Call(enemy_Vulnerabilities, 1, undefined);
    self[trailTimer] = 1;
    self[upwardPush] = 0;
    self[upwardPushThreshold] = 10;
    self[upwardPushIncrement] = self[upwardPushThreshold] * 0.05;
    self[lifeSpan] = 90;
}

// The bubble rests on its last frame once its animation has played.
KWL_EVENT(kwl_Object_oInkBubble_Other_7) { self[image_index] = 2; }
