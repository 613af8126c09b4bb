// The steered Devidoza avatar's contacts (a dirt ball costs a hit point, a
// twister pulls it to the top of its range and defeats it there), its chain
// of poses, and its drawing: back tentacle, body, hat and front tentacle,
// with a white pass over them while a hit flash runs.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Steps of immunity after a dirt ball; a twister's catch is for good.
constexpr double kHitImmunity = 30;
constexpr double kForGood = 9999;
// The bar frame is 7 per hit point lost; 28 shows an empty bar.
constexpr double kBarEmpty = 28;
constexpr double kBarPerHitPoint = 7;
// Hit-stop after a dirt ball, in frames.
constexpr double kHitStop = 5;
// Times the hurt animation plays before the base pose returns.
constexpr double kHurtLoops = 3;
constexpr double kWhite = 16777215;

bool Showing(kwl::Frame& f, int32_t sprite) { return kwl::Eq(f.self[sprite_index], Spr(sprite)); }

// The pose of a hit: hurt from its first frame, both timers ending next step.
void Hurt(kwl::Frame& f) {
    f.self[sprite_index] = Spr(a::kSpriteDevidozaAvatarHurt);
    f.self[image_index] = 0;
    f.self[collisionPause2] = 0;
    f.self[pause_Action] = 1;
    f.self[pause_Action2] = 1;
}

}  // namespace

KWL_EVENT(kwl_Object_oPlayer_Devidoza_Collision_oDirtBall) {
    if (!Eq(self[collisionPause], 0)) return;
    self[hp] -= 1;
    CallMethod(self[vibrateController]);
    for (auto director : With(Obj(a::oCutscene_Boss6))) {
        self[healthBar][1][0] = kBarEmpty - kBarPerHitPoint * other[hp];
    }
    self[collisionPause] = kHitImmunity;
    Hurt(*this);
    self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundDevidozaHit), 100, 0, 1, self[sfx_Action]);
    Call(squish_Set, 1.05, 1.25);
    Call(screenshake_Impact, 2, -3);
    self[drawFlashes] = 2 * global[g::option_Gameplay_Flashes];
    Call(pause_Target, 1, 0, 0, kHitStop);
    for (auto ball : With(other)) Call(enemy_Damage, undefined, 0, 0);
    // The storm attacks at once when the avatar is down to its last point,
    // otherwise it waits out the avatar's immunity.
    for (auto storm : With(Obj(a::oVirazStorm))) {
        if (Eq(other[hp], 1)) {
            self[pause_Action] = self[attackFrequency];
        } else {
            self[pause_Action] += other[collisionPause];
        }
    }
}

KWL_EVENT(kwl_Object_oPlayer_Devidoza_Collision_oTwister) {
    if (!Eq(self[collisionPause], 0) || Le(self[hp], 0)) return;
    for (auto storm : With(Obj(a::oVirazStorm))) {
        self[isActive] = 0;
        self[pause_Action] = kForGood;
    }
    if (Eq(self[y], self[diveYTop])) {
        // Caught at the top: defeated.
        self[collisionPause] = kForGood;
        Hurt(*this);
        self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundDevidozaHit), 100, 0, 1, self[sfx_Action]);
        Call(sfx_Play, Snd(a::kSoundDevidozaCaught), 100, 0, 1);
        Call(squish_Set, 1.05, 1.25);
        Call(screenshake_Impact, 4, -5);
        self[drawFlashes] = 9 * global[g::option_Gameplay_Flashes];
        self[twister] = 2;
        for (auto director : With(Obj(a::oCutscene_Boss6))) self[healthBar][1][0] = self[healthBarFrames];
        return;
    }
    // Lower down it is pulled up first, with the controls locked.
    if (Ne(self[diveYTarget], self[diveYTop])) {
        self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundDevidozaPulledUp), 100, 0, 1, self[sfx_Action]);
    }
    self[diveYTarget] = self[diveYTop];
    self[pause_Action2] = kForGood;
}

KWL_EVENT(kwl_Object_oPlayer_Devidoza_Other_7) {
    if (Showing(*this, a::kSpriteDevidozaAvatarEnter1)) {
        self[sprite_index] = Spr(a::kSpriteDevidozaAvatarEnter2);
    } else if (Showing(*this, a::kSpriteDevidozaAvatarEnter2) || Showing(*this, a::kSpriteDevidozaAvatarAttack)) {
        self[sprite_index] = Spr(a::kSpriteDevidozaAvatarBase);
    } else if (Showing(*this, a::kSpriteDevidozaAvatarHurt)) {
        self[collisionPause2] += 1;
        if (Ge(self[collisionPause2], kHurtLoops)) {
            self[collisionPause2] = 0;
            self[sprite_index] = Spr(a::kSpriteDevidozaAvatarBase);
        }
    }
}

// Back tentacle two frames ahead of the front one; a second pass in white
// while a flash runs.
KWL_EVENT(kwl_Object_oPlayer_Devidoza_Draw_0) {
    Val passes = Sign(self[drawFlashes]) + 1;
    for (Val i = 0; Lt(i, passes); i += 1) {
        const bool white = Eq(i, 1);
        if (white) Call(fn::gpu_set_fog, true, kWhite, 0, 1);
        Call(fn::draw_sprite_ext, self[tentacleSprite_Back], self[tentacleFrame] + 2, self[tBX], self[tBY],
             self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], 1);
        Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
             self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], 1);
        Call(fn::draw_sprite_ext, self[hatSprite], self[image_index], self[drawOffset_X], self[drawOffset_Y],
             self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], 1);
        Call(fn::draw_sprite_ext, self[tentacleSprite_Front], self[tentacleFrame], self[tFX], self[tFY],
             self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], 1);
        if (white) Call(fn::gpu_set_fog, false, kWhite, 0, 0);
    }
}
