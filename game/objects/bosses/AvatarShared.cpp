// What the two boss-fight avatars share: the outcome of one contact (a strike
// pose that lands recoils the avatar, anything else may hurt it), the rumble
// of the living players' pads, each avatar's contact with enemies, the
// animation chain of its poses and its drawing with a white flash after a
// hurt.
#include "game/objects/bosses/AvatarShared.h"

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Contact cool-downs in frames: after any contact, and after a hurt.
constexpr double kContactPause = 36;
constexpr double kHurtPause = 60;
// How far the probe moves the avatar back against its strike.
constexpr double kProbe = 30;
// Hit-stop after a strike that lands, and after a hurt of the Ruzova variant.
constexpr double kStrikeImpact = 5;
constexpr double kHurtImpact = 10;
// The sideways recoil: base and the part that follows the avatar's motion.
constexpr double kRecoilBase = 2.175;
constexpr double kRecoilMotion = 0.725;
// The bounce of an up or down strike (the double next to 4.2 towards zero).
constexpr double kBounce = -4.199999999999999;
// The health bar's empty value, and what one point of each avatar is worth on it.
constexpr double kBarEmpty = 28;
constexpr double kCaptPiptBarStep = 7;
constexpr double kRuzovaBarStep = 4;
// The director's scene from which enemies can hurt the Ruzova avatar.
constexpr double kLateScene = 11;
// Frames the animation end holds before the Capt. Pipt avatar acts again.
constexpr double kRecoverPause = 9;
// The frame from which the Ruzova avatar's ram loops.
constexpr double kRamLoopFrame = 18;
constexpr double kWhite = 16777215;

bool Showing(kwl::Frame& f, int32_t sprite) { return kwl::Eq(f.self[sprite_index], Spr(sprite)); }

// The strike the current pose makes: how far the probe moves back on each axis.
struct Strike {
    double h = 0;
    double v = 0;
    bool any() const { return h != 0 || v != 0; }
};

Strike StrikeOf(kwl::Frame& f) {
    if (Showing(f, a::kSpriteAvatarStrikeDown)) return {0, kProbe};
    if (Showing(f, a::kSpriteAvatarStrikeForward) || Showing(f, a::kSpriteAvatarStrikeForwardAir)) return {kProbe, 0};
    if (Showing(f, a::kSpriteAvatarStrikeUp) || Showing(f, a::kSpriteAvatarStrikeUpAir)) return {0, -kProbe};
    return {};
}

// The strike and recoil both variants share. Returns true when the avatar
// was in a strike pose (it recoiled); *landed tells whether the strike freed
// the touched instance, in which case the avatar cannot be hurt.
bool StrikeAndRecoil(kwl::Frame& f, bool* landed) {
    *landed = false;
    const Strike strike = StrikeOf(f);
    if (!strike.any()) return false;
    Val touched = f.other[id];
    if (strike.h != 0) {
        *landed = kwl::Not(f.Call(fn::place_meeting, f.self[x] - strike.h * f.self[object_Direction], f.self[y],
                                  touched));
    } else {
        *landed = kwl::Not(f.Call(fn::place_meeting, f.self[x], f.self[y] - strike.v, touched));
    }
    if (*landed) f.self[pause_Impact] = kStrikeImpact;
    Val s = Sign(f.self[speed_H]);
    Val d = kwl::Eq(s, 0) ? Val(f.self[object_Direction]) : s;
    if (strike.h != 0) {
        f.self[speed_H] = (kRecoilBase + kRecoilMotion * s) * -d;
        f.self[speed_V] = 0;
    }
    if (strike.v != 0) f.self[speed_V] = (strike.v > 0 ? 1 : -1) * kBounce;
    return true;
}

// The shake of a hurt, away from the avatar's facing and its vertical motion.
void HurtShake(kwl::Frame& f) {
    f.Call(screenshake_Impact, -f.self[object_Direction] * 4, Sign(f.self[speed_V]) * -4);
}

// Element [1][0] of the director's health bar: the avatar's points lost.
void MarkAvatarBar(kwl::Frame& f, double step) {
    for (auto director : f.With(Obj(a::oCutscene_Boss6))) {
        f.self[healthBar][1][0] = kBarEmpty - f.other[hp] * step;
    }
}

// The director's scene number; 0 without a director.
Val DirectorScene(kwl::Frame& f) {
    Val scene = 0;
    for (auto director : f.With(Obj(a::oCutscene_Boss6))) scene = f.self[names::scene];
    return scene;
}

void Vibrate(kwl::Frame& f) {
    for (auto each : f.With(Obj(a::pPlayer))) {
        if (kwl::Not(f.global[g::player_isDead][f.self[player]])) f.Call(gamepad_Vibrate, 0.5, 0.5, 0.3);
    }
}

// The avatar's sprite at its drawing position and scales; a second pass in
// white while it flashes, none at all while drawFlashes is below 0.
template <typename Layers>
void DrawAvatar(kwl::Frame& f, Layers layers) {
    Val passes = f.Call(fn::floor, Sign(f.self[drawFlashes]) + 1);
    for (Val i = 0; kwl::Lt(i, passes); i += 1) {
        bool white = kwl::Eq(i, 1);
        if (white) f.Call(fn::gpu_set_fog, true, kWhite, 0, 1);
        f.Call(fn::draw_sprite_ext, f.self[sprite_index], f.self[image_index], f.self[drawOffset_X],
               f.self[drawOffset_Y], f.self[drawSquish_X], f.self[drawSquish_Y], f.self[image_angle],
               f.self[image_blend], 1);
        layers();
        if (white) f.Call(fn::gpu_set_fog, false, kWhite, 0, 0);
    }
}

}  // namespace

// ---- the contact methods ----

KWL_ROUTINE_NAMED(avatar_CaptPipt_attackOutcome, "kwl_Script_attackOutcome@kwl_Object_oPlayer_CaptPipt_Create_0", 2) {
    Val canHurt = arg(0, 1);
    Val source = arg(1);
    // The same contact again while the cool-down runs counts once.
    if (IsTrue(self[collisionPause]) && Eq(self[collisionSuccess], source)) {
        Return(0);
        return;
    }
    self[collisionSuccess] = source;
    self[collisionPause] = kContactPause;
    Val result = 0;
    bool landed = false;
    if (StrikeAndRecoil(*this, &landed)) result = 1;
    if (!landed && IsTrue(canHurt)) {
        self[collisionPause] = kHurtPause;
        self[hp] -= 1;
        MarkAvatarBar(*this, kCaptPiptBarStep);
        self[drawFlashes] = 2 * global[g::option_Gameplay_Flashes];
        HurtShake(*this);
        Call(sfx_Play, Snd(a::kSoundBossHit), 100, 0, undefined, undefined, undefined, undefined, undefined, 1.1);
        Call(sfx_Play, Snd(a::kSoundAvatarHurt), 100, 0, undefined, undefined, undefined, undefined, undefined, 0.7);
        Call(pause_Target, 1, 0, 0, 10);
        result = -1;
    }
    Return(result);
}

// The Ruzova variant: every contact in the cool-down is refused; a hurt keeps
// the result of the strike test and leaves the health bar alone.
KWL_ROUTINE_NAMED(avatar_Ruzova_attackOutcome, "kwl_Script_attackOutcome@kwl_Object_oPlayer_Ruzova_Create_0", 1) {
    Val canHurt = arg(0, 1);
    if (IsTrue(self[collisionPause])) {
        Return(0);
        return;
    }
    self[collisionPause] = kContactPause;
    Val result = 0;
    bool landed = false;
    if (StrikeAndRecoil(*this, &landed)) result = 1;
    if (!landed && IsTrue(canHurt)) {
        self[hp] -= 1;
        self[pause_Impact] = kHurtImpact;
        self[drawFlashes] = 2 * global[g::option_Gameplay_Flashes];
        HurtShake(*this);
        Call(pause_Target, 1, 0, 0, 10);
    }
    Return(result);
}

KWL_ROUTINE_NAMED(avatar_CaptPipt_vibrateController,
                  "kwl_Script_vibrateController@kwl_Object_oPlayer_CaptPipt_Create_0", 0) {
    Vibrate(*this);
}

KWL_ROUTINE_NAMED(avatar_Ruzova_vibrateController, "kwl_Script_vibrateController@kwl_Object_oPlayer_Ruzova_Create_0",
                  0) {
    Vibrate(*this);
}

// ---- enemy contact ----

// Any enemy can be struck; only enemy shots can hurt this avatar.
KWL_EVENT(kwl_Object_oPlayer_CaptPipt_Collision_pEnemy_1_Collision) {
    if (IsTrue(global[g::cutscene])) return;
    Val source = other[id];
    Val isShot = Eq(other[baseObject], Obj(a::kNoBonusC)) ? 1 : 0;
    Val outcome = CallMethod(self[attackOutcome], isShot, source);
    if (Eq(outcome, 0)) return;
    for (auto enemy : With(other)) Call(enemy_Damage);
    CallMethod(self[vibrateController]);
}

// Late in the fight every damaging enemy hurts this avatar, once a cool-down,
// and is itself hit on every frame of contact.
KWL_EVENT(kwl_Object_oPlayer_Ruzova_Collision_pEnemy_1_Collision) {
    if (IsTrue(global[g::cutscene])) return;
    if (Lt(DirectorScene(*this), kLateScene)) return;
    for (auto enemy : With(other)) {
        if (Not(self[dealsDamage])) return;
        Call(enemy_Damage, undefined, 0, 0);
    }
    if (IsTrue(self[collisionPause])) return;
    self[collisionPause] = kHurtPause;
    self[hp] -= 1;
    MarkAvatarBar(*this, kRuzovaBarStep);
    self[drawFlashes] = 2 * global[g::option_Gameplay_Flashes];
    HurtShake(*this);
    Call(pause_Target, 1, 0, 0, 10);
    CallMethod(self[vibrateController]);
}

// ---- animation end ----

KWL_EVENT(kwl_Object_oPlayer_CaptPipt_Other_7) {
    bool hold = false;
    if (Showing(*this, a::kSpriteAvatarFall) || Showing(*this, a::kSpriteAvatarRise) ||
        Showing(*this, a::kSpriteAvatarLand)) {
        hold = true;
    } else if (Showing(*this, a::kSpriteAvatarStrikeForwardAir) || Showing(*this, a::kSpriteAvatarStrikeUpAir) ||
               Showing(*this, a::kSpriteAvatarStrikeEnd)) {
        self[sprite_index] = Spr(a::kSpriteAvatarRecover);
        self[pause_Action] = kRecoverPause;
    } else if (Showing(*this, a::kSpriteAvatarStrikeDown) || Showing(*this, a::kSpriteAvatarStrikeForward) ||
               Showing(*this, a::kSpriteAvatarStrikeUp)) {
        self[sprite_index] = Spr(Lt(self[speed_V], 0) ? a::kSpriteAvatarRise : a::kSpriteAvatarFall);
        self[pause_Action] = kRecoverPause;
        hold = true;
    }
    if (hold) self[image_index] = self[image_number] - 1;
}

KWL_EVENT(kwl_Object_oPlayer_Ruzova_Other_7) {
    if (Showing(*this, a::kSpriteRuzovaAvatarFly)) {
        if (!Eq(self[isActive], 1)) {
            Call(sfx_Play, Snd(a::kSoundRuzovaAvatarJump), 100, 0, 0.7, undefined, undefined, undefined, 1);
        }
    } else if (Showing(*this, a::kSpriteRuzovaAvatarRun)) {
        self[sprite_index] = Spr(a::kSpriteRuzovaAvatarFly);
        self[image_index] = 0;
    } else if (Showing(*this, a::kSpriteRuzovaAvatarImpact) || Showing(*this, a::kSpriteRuzovaAvatarRam)) {
        // The impact hands over to the ram's loop from its frame 18; a ram
        // that has hit its target falls.
        self[sprite_index] = Spr(a::kSpriteRuzovaAvatarRam);
        self[image_index] = kRamLoopFrame;
        if (IsTrue(self[pause_Action])) self[isActive] = 3;
    } else if (Showing(*this, a::kSpriteRuzovaAvatarDefeat)) {
        self[image_index] = self[image_number] - 1;
    }
}

// ---- drawing ----

KWL_EVENT(kwl_Object_oPlayer_CaptPipt_Draw_0) {
    DrawAvatar(*this, [] {});
}

// The riders' layers lie on the body: the duck's, then the turtle's.
KWL_EVENT(kwl_Object_oPlayer_Ruzova_Draw_0) {
    DrawAvatar(*this, [this] {
        for (kwl::Var* layer : {&duckSprite, &turtleSprite}) {
            Call(fn::draw_sprite_ext, self[*layer][1], self[image_index], self[drawOffset_X], self[drawOffset_Y],
                 self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], 1);
        }
    });
}
