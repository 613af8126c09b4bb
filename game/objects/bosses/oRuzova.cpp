// The Ruzova boss: gravity and four methods its director calls (clear the
// action state, fall one step, jump, turn to face a player), and the chain of
// its animations. Its set-up at room start is with the other bosses'.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// Speed added to the fall on each gravity step, and the fastest fall.
constexpr double kGravity = 0.135;
constexpr double kMaxFall = 3.2;
// Upward speeds are left practically free.
constexpr double kMaxRise = -9999;
// Frames the boss holds while it turns round.
constexpr double kTurnPause = 15;

bool Showing(kwl::Frame& f, int32_t sprite) { return kwl::Eq(f.self[sprite_index], Spr(sprite)); }

}  // namespace

// Open to ground pounds, jumps and shells; not to attacks from the front or back.
KWL_ROUTINE_NAMED(ruzova_bossClear, "kwl_Script_bossClear@kwl_Object_oRuzova_Create_0", 0) {
    self[onGround] = 0;
    self[isFlying] = 0;
    self[pause_Action2] = 0;
    self[pause_Action3] = 0;
    Call(enemy_Vulnerabilities, 1);
    self[canBeAttacked_Front] = 0;
    self[canBeAttacked_Back] = 0;
}

KWL_ROUTINE_NAMED(ruzova_bossGravity, "kwl_Script_bossGravity@kwl_Object_oRuzova_Create_0", 0) {
    Call(squish_Return);
    self[speed_V] = Clamp(self[speed_V] + self[gravity_Strength], kMaxRise, kMaxFall);
    Call(collision_Actor, undefined, undefined, undefined, undefined, undefined, undefined, undefined, 1);
}

// The director sets the speeds; this starts the look and the sound.
KWL_ROUTINE_NAMED(ruzova_bossJump, "kwl_Script_bossJump@kwl_Object_oRuzova_Create_0", 0) {
    self[sprite_index] = Spr(a::kSpriteRuzovaJump);
    self[image_alpha] = 1;
    self[phasedOut] = 0;
    Call(sfx_Play, Snd(a::kSoundRuzovaJump), 90, 0, 0.9);
}

// Starts a turn, from rest only, when targetX lies behind the boss; the
// facing flips when the turn animation ends.
KWL_ROUTINE_NAMED(ruzova_bossFacePlayer, "kwl_Script_bossFacePlayer@kwl_Object_oRuzova_Create_0", 1) {
    if (!Showing(*this, a::kSpriteRuzovaRest) && !Showing(*this, a::kSpriteRuzovaStand)) return;
    Val turn = Sign(arg(0) - self[x]) - self[object_Direction];
    if (Eq(turn, 0)) return;
    self[sprite_index] = Spr(a::kSpriteRuzovaTurn);
    self[pause_Action] = kTurnPause;
    self[speed_H] = 0;
}

KWL_EVENT(kwl_Object_oRuzova_Create_0) {
    EventInherited();
    self[gravity_Strength] = kGravity;
    self[starTimer] = 0;
    self[bossClear] = Method(ruzova_bossClear);
    self[bossGravity] = Method(ruzova_bossGravity);
    self[bossJump] = Method(ruzova_bossJump);
    self[bossFacePlayer] = Method(ruzova_bossFacePlayer);
}

KWL_EVENT(kwl_Object_oRuzova_Other_7) {
    if (Showing(*this, a::kSpriteRuzovaBow)) {
        self[sprite_index] = Spr(a::kSpriteRuzovaRest);
    } else if (Showing(*this, a::kSpriteRuzovaLoop)) {
        // The first frame plays once; the loop runs from frame 1.
        self[image_index] = 1;
    } else if (Showing(*this, a::kSpriteRuzovaTurnBack) || Showing(*this, a::kSpriteRuzovaTurn)) {
        self[sprite_index] = Spr(a::kSpriteRuzovaRest);
        Val turned = -self[object_Direction];
        Call(set_Direction, turned, turned);
    } else if (Showing(*this, a::kSpriteRuzovaStartRise)) {
        self[sprite_index] = Spr(a::kSpriteRuzovaRise);
    } else if (Showing(*this, a::kSpriteRuzovaSpin) || Showing(*this, a::kSpriteRuzovaJump)) {
        if (Showing(*this, a::kSpriteRuzovaSpin)) {
            Call(sfx_Play, Snd(a::kSoundRuzovaSpin), 100, 0, 0.7, undefined, undefined, undefined, 1, undefined);
        }
        self[canBeAttacked_Back] = 0;
        self[canBeAttacked_Front] = 0;
    } else if (Showing(*this, a::kSpriteRuzovaLandA) || Showing(*this, a::kSpriteRuzovaLandB) ||
               Showing(*this, a::kSpriteRuzovaLandC)) {
        self[sprite_index] = Spr(a::kSpriteRuzovaJump);
        CallMethod(self[bossClear]);
    } else if (Showing(*this, a::kSpriteRuzovaSpinStart)) {
        self[sprite_index] = Spr(a::kSpriteRuzovaSpin);
    }
}
