// The octopus boss's smaller events: alarm 3 ends a volley, a bucket it
// touches is pushed, its animation end moves the intro and outro stages on
// and closes the fight's poses, and its draw end draws the hat blown away.
#include "game/objects/bosses/oDevidoza.h"

using namespace devidoza;

namespace {

// The stage in which the twister blows the hat away.
constexpr double kStageHatFlying = 11;
// The first stage of the outro.
constexpr double kOutro = 100;
// The fight's poses.
constexpr double kPoseHurt = 1;
constexpr double kPoseShoot = 2;
// Angry dives that follow the hurt pose.
constexpr double kAngryDives = 2;
constexpr double kHatAlpha = 0.7;

bool Showing(kwl::Frame& f, int32_t sprite) { return kwl::Eq(f.self[sprite_index], Spr(sprite)); }

void StageAnimationEnd(kwl::Frame& f) {
    if (Showing(f, a::kSpriteDevidozaHatLost)) {
        f.self[sprite_index] = Spr(a::kSpriteDevidozaIdle);
        f.self[isCutscene_Cinematic] += 1;
        for (auto tentacle : f.With(Obj(a::oDevidozaTentacle))) {
            f.self[poseChange] = 0;
            f.self[image_index] = 0;
            f.Call(spawn_in, 0);
        }
    } else if (Showing(f, a::kSpriteDevidozaShowOffStart)) {
        f.self[sprite_index] = Spr(a::kSpriteDevidozaShowOff);
        f.self[pause_Action] += 1;
    } else if (Showing(f, a::kSpriteDevidozaShowOff)) {
        f.self[pause_Action] += 1;
    } else if (Showing(f, a::kSpriteDevidozaPoseA)) {
        f.self[sprite_index] = Spr(a::kSpriteDevidozaPoseB);
        Play(f, a::kSoundDevidozaPose, 1.0);
    } else if (Showing(f, a::kSpriteDevidozaPoseB)) {
        f.self[sprite_index] = Spr(a::kSpriteDevidozaPoseC);
        if (kwl::Ge(f.self[isCutscene_Cinematic], kOutro)) f.self[isCutscene_Cinematic] += 1;
    } else if (Showing(f, a::kSpriteDevidozaPoseC)) {
        f.self[sprite_index] = Spr(a::kSpriteDevidozaIdle);
        if (kwl::Le(f.self[isCutscene_Cinematic], kOutro)) f.self[isCutscene_Cinematic] += 1;
    }
}

}  // namespace

KWL_EVENT(kwl_Object_oDevidoza_Alarm_3) {
    self[canShoot] = 0;
    self[shootCount] = 0;
}

// Pushed the way the boss faces, unless any player rides a bucket.
KWL_EVENT(kwl_Object_oDevidoza_Collision_oBucket) {
    for (auto bucket : With(other)) {
        if (Not(Call(check_State_BUCKET, Obj(a::pPlayer)))) self[x] += other[image_xscale];
    }
}

KWL_EVENT(kwl_Object_oDevidoza_Other_7) {
    if (Ne(self[isCutscene_Cinematic], 0)) {
        StageAnimationEnd(*this);
    } else if (Eq(self[spritePose], kPoseShoot)) {
        self[spritePose] = 0;
    } else if (Eq(self[spritePose], kPoseHurt)) {
        self[isAngry] = kAngryDives;
    }
}

// The hat flies on top of everything while the twister carries it off.
KWL_EVENT(kwl_Object_oDevidoza_Draw_73) {
    if (Ne(self[isCutscene_Cinematic], kStageHatFlying)) return;
    Call(fn::draw_sprite_ext, Spr(a::kSpriteHatThrown), self[hatFrame], self[hatX], self[hatY], self[drawSquish_X],
         self[drawSquish_Y], self[image_angle], self[image_blend], kHatAlpha);
}
