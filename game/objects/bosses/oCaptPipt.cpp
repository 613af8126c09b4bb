// The Capt. Pipt boss: the gravity its director applies each step, and the
// animation end that carries its angry turn through (the angry look for at
// least 30 steps, then a crouch and calm again), jumps when the crouch ends
// and starts its hover with the looping action sound. The set-up at room
// start is with the other bosses'; the director runs the fight.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

bool Showing(kwl::Frame& f, int32_t sprite) { return kwl::Eq(f.self[sprite_index], Spr(sprite)); }

constexpr double kGravity = 0.27;
constexpr double kMaxFall = 4;
// Upward speeds are left practically free.
constexpr double kMaxRise = -9999;
// The angry turn's stages, as the director starts it and this carries it on.
constexpr double kAngryStart = 5;
constexpr double kAngryHold = 6;
// Steps the angry look holds at least, and the calm that follows it.
constexpr double kAngryHoldTime = 30;
constexpr double kCalmTime = 600;
constexpr double kJumpSpeed = -2.8;
constexpr double kJumpPause = 15;
constexpr double kHoverTimerMax = 0.5;

}  // namespace

KWL_ROUTINE_NAMED(captPipt_bossGravity, "kwl_Script_bossGravity@kwl_Object_oCaptPipt_Create_0", 0) {
    Call(squish_Return, undefined, undefined, undefined);
    self[speed_V] = Clamp(self[speed_V] + kGravity, kMaxRise, kMaxFall);
    Call(collision_Actor, undefined, undefined, undefined, undefined, undefined, undefined, undefined, 1);
}

KWL_EVENT(kwl_Object_oCaptPipt_Create_0) {
    EventInherited();
    self[bossGravity] = Method(captPipt_bossGravity);
}

KWL_EVENT(kwl_Object_oCaptPipt_Other_7) {
    if (Eq(self[isAngry], kAngryStart)) {
        self[sprite_index] = Spr(a::kSpritePiptAngry);
        self[image_index] = 0;
        self[pause_Action] = kAngryHoldTime;
        self[isAngry] = kAngryHold;
        return;
    }
    if (Eq(self[isAngry], kAngryHold)) {
        if (!Eq(self[pause_Action], 0)) return;
        self[sprite_index] = Spr(a::kSpritePiptCrouch);
        self[pause_Action] = kCalmTime;
        self[isAngry] = 0;
        Call(sfx_Play, Snd(a::kSoundPiptAngry), 90, 0, undefined, undefined, undefined, undefined, undefined,
             undefined);
        return;
    }
    if (Showing(*this, a::kSpritePiptCrouch)) {
        self[sprite_index] = Spr(a::kSpritePiptJump);
        self[speed_V] = kJumpSpeed;
        self[pause_Action] = kJumpPause;
        Call(sfx_Play, Snd(a::kSoundPiptJump), 90, 0, undefined, undefined, undefined, undefined, undefined,
             undefined);
    } else if (Showing(*this, a::kSpritePiptHoverStart)) {
        self[sprite_index] = Spr(a::kSpritePiptHover);
        self[saved_canHover] = 1;
        self[canHover] = 1;
        Call(hover_Start, kHoverTimerMax, undefined, undefined);
        self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundPiptHover), 100, 1, 1, self[sfx_Action], undefined, undefined,
                                undefined, undefined);
        self[isActive] = self[isActive] + 1;
    }
}
