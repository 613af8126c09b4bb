// The enemy batcher's last two passes, paused or not: the drawing values of
// every enemy and every death actor (whether it is drawn, its outline
// surface and colour, offsets, scales, alpha, the parts of a few kinds and
// the copies across a wrapping room), then the dust under moving enemies.
#include "game/objects/enemies/oInstanceBatcher_Enemies.h"

#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The outline surface is this much larger than the enemy on each axis.
constexpr int kSurfaceMargin = 4;
// The corked shooter's cork string is drawn a twelfth per pixel of its length
// (less the shooter's lip for a sideways one).
constexpr double kStringScale = 0.0833;
constexpr int kSidewaysLip = 13;
// The string looks stretched once the cork is this far out on its way back.
constexpr int kStringStretched = 5;
// Dust rises from these heights above the feet of each kind (the first kind
// takes the batcher's height_Beevy).
constexpr double kDustHeight[] = {0, 5, 5, 10, 1, 1, 5, 15};
// Frames between dust puffs, counted on one frame in five.
constexpr int kDustInterval = 12;
constexpr int kDustStep = 5;

}  // namespace

// Answers false when an enemy marked for destruction was destroyed: the rest
// of the end step waits for the next frame.
bool EnemyBatcherEndStep::DrawValues() {
    Val wave = Call(fn::sin, framesUnpaused * 0.25) * 0.5;
    if (!DrawValuesOf(Obj(a::pEnemy_1_Collision), wave)) return false;
    for (auto actor : With(Obj(a::pEnemyDeath))) {
        self[drawFlash] = IsTrue(flashes) && IsTrue(self[effect_HitFlash]) && Le(self[effect_HitFlash], 3);
        self[noFlash] = Call(isEven, self[effect_HitFlash]);
        self[effect_HitFlash] = Clamp(self[effect_HitFlash] - 1, 0, 9999);
        self[hp] = 0;
        self[isProjectile] = 1;
    }
    return DrawValuesOf(Obj(a::pEnemyDeath), wave);
}

bool EnemyBatcherEndStep::DrawValuesOf(const Val& family, const Val& wave) {
    for (auto enemy : With(family)) {
        if (Eq(self[destroy], 9999)) {
            Call(fn::instance_destroy);
            return false;
        }
        self[check_LANDING] = Clamp(self[check_LANDING] - 1, 0, 9999);
        bool shown = (Not(chaos90) && IsTrue(self[isInView]) && IsTrue(self[isSpawned])) || Eq(self[draw], 9999);
        self[draw] = shown;
        self[visible] = self[draw];
        if (!shown) continue;
        Call(set_Rounding);
        if (IsTrue(self[multiplayerBuff] * self[isMultiplayer])) {
            self[mpDraw] = true;
        } else if (IsTrue(self[isProjectile])) {
            self[mpDraw] = false;
        } else {
            self[mpDraw] = IsTrue(chaos81);
        }
        bool shader = (IsTrue(self[mpDraw]) && IsTrue(self[hp])) ||
                      (IsTrue(self[isSpawnLinked]) && IsTrue(debugCollision)) || IsTrue(shadowTeam);
        self[drawShader] = shader;
        if (shader) {
            if (Not(Call(fn::surface_exists, self[enemySurface]))) {
                self[enemySurface] = Call(fn::surface_create, self[w] + kSurfaceMargin, self[h] + kSurfaceMargin);
                Val texture = Call(fn::surface_get_texture, self[enemySurface]);
                self[pW] = Call(fn::texture_get_texel_width, texture);
                self[pH] = Call(fn::texture_get_texel_height, texture);
            }
            self[surfaceX] = self[roundX] - self[w_025];
            self[surfaceY] = self[roundY] - self[h] + self[drawOffset_Y3];
        }
        if (Eq(self[drawSetup], 0)) {
            self[drawSetup] = 1;
            self[drawAngle] = 0;
            self[outlineSize] = chaosSize * 1;
            for (auto stage : With(Obj(a::oStage))) {
                Val colours;
                bool perFrame = false;
                if (IsTrue(shadowTeam)) {
                    colours = self[col_ShadowTeam];
                } else if (IsTrue(debugCollision) && IsTrue(other[isSpawnLinked])) {
                    colours = self[col_SpawnLink];
                } else {
                    colours = self[colour_MultiplayerBuff];
                    perFrame = true;
                }
                other[cAll] = colours[0];
                other[cR] = colours[1];
                other[cG] = colours[2];
                other[cB] = colours[3];
                if (perFrame) other[drawSetup] = 0;
            }
        }
        self[drawAlpha] = self[image_alpha] * self[chaos_VISIBILITY];
        self[drawOffset_X] = self[roundX] + self[chaos_JIGGLING_X];
        self[drawOffset_Y] = self[roundY] + Call(fn::floor, self[drawSlopeOffset_Y]) + self[chaos_JIGGLING_Y];
        self[drawSquish_X] = self[squish_XScale] * self[object_Direction] * chaosSizeX;
        self[drawSquish_Y] = self[squish_YScale] * Sign(self[image_yscale]) * chaosSizeY;
        Val base = self[baseObject];
        if (Eq(base, Obj(a::oCork))) {
            if (IsTrue(self[image_angle])) {
                self[drawOffset_Y] += wave;
            } else {
                self[drawOffset_X] += wave;
            }
        } else if (Eq(base, Obj(a::oPCorkerDown)) || Eq(base, Obj(a::oPCorkerSide))) {
            CorkedShooterDrawValues();
        } else if (Eq(base, Obj(a::kEnemyHeavy))) {
            self[subSprite1] = self[petals] - 1;
        }
        if (IsTrue(self[accessories])) {
            bool any = false;
            for (int i = 0; Lt(i, self[accessories]); ++i) {
                if (IsTrue(self[accessoryVariants][i])) any = true;
            }
            if (!any) self[accessories] = 0;
        }
        self[drawDouble] = Call(fn::array_create, 1, 1);
        bool wrapH = IsTrue(other[g_Room_WrapH]);
        bool wrapV = IsTrue(other[g_Room_WrapV]);
        if (wrapH || wrapV) {
            Val dx = -Sign(self[x] - self[room_width] * 0.5);
            Val dy = -Sign(self[y] - self[room_height] * 0.5);
            self[drawDouble_X] = self[drawOffset_X];
            self[drawDouble_Y] = self[drawOffset_Y];
            if (wrapH && Ne(dx, 0)) {
                self[drawDouble][Call(fn::array_length, self[drawDouble])] = 2;
                self[drawDouble_X] += dx * self[room_width];
            }
            if (wrapV && Ne(dy, 0)) {
                self[drawDouble][Call(fn::array_length, self[drawDouble])] = 3;
                self[drawDouble_Y] += dy * self[room_height];
            }
        }
        self[drawDoubleLength] = Call(fn::array_length, self[drawDouble]) - 1;
    }
    return true;
}

// The corked shooter's back piece, its cork string and the mouth it shoots
// from.
void EnemyBatcherEndStep::CorkedShooterDrawValues() {
    self[drawBack] = Eq(self[poseVariant], 2) && Le(self[image_index], 4);
    self[drawSquish_X2] = self[object_Direction];
    self[drawSquish_Y2] = self[drawSquish_Y];
    if (IsTrue(self[cork]) && IsTrue(self[pause_Action2])) {
        for (auto cork : With(self[cork])) {
            Val length = Call(fn::point_distance, self[x], self[y], other[x], other[y]);
            if (Eq(other[shoot_Direction], 1)) length -= kSidewaysLip;
            other[drawSquish_X2] = length * kStringScale * other[object_Direction];
            bool stretched = IsTrue(self[isActive]) && Gt(self[cork_Distance], kStringStretched);
            other[subSprite1] = Spr(stretched ? a::kSpriteCorkString : a::kSpriteCorkStringSlack);
        }
    } else {
        self[subSprite1] = Spr(a::kSpriteWakeFirstFrame);
    }
    if (Eq(self[shoot_Direction], 1)) {
        self[drawOffset_X2] = self[drawOffset_X] + self[object_Direction] * 8;
        self[drawOffset_Y2] = self[drawOffset_Y] - 10 + 0.5;
    } else if (Eq(self[shoot_Direction], 2)) {
        self[drawAngle] = 270;
        self[drawOffset_X2] = self[drawOffset_X] - 0.5;
        self[drawOffset_Y2] = self[drawOffset_Y] - 3;
    }
}

// Dust under the feet of moving enemies of the listed kinds, one puff every
// twelve counted frames; none while turning.
void EnemyBatcherEndStep::Dust() {
    if (IsTrue(self[g_Pause_Enemies]) || Ne(wave5, 1) || Not(particles)) return;
    Val count = self[enemies_ArrayLength];
    for (int i = 0; Lt(i, count); ++i) {
        Val h = i == 0 ? Val(self[height_Beevy]) : Val(kDustHeight[i < 8 ? i : 7]);
        Val kind = self[targetEnemy][i];
        for (auto enemy : With(kind)) {
            if (Not(self[isSpawned]) || (Eq(self[speed_H], 0) && Eq(self[speed_V], 0))) continue;
            if (IsTrue(self[isTurning])) {
                self[timer_Particle] = 1;
            } else {
                self[timer_Particle] -= kDustStep;
            }
            if (IsTrue(self[timer_Particle])) continue;
            int type = i;
            if (Eq(self[baseObject], Obj(a::kHookTrade))) {
                if (IsTrue(self[isDrop])) type = 1;
                if (IsTrue(self[isFall])) type = 8;
                if (IsTrue(self[isThrow])) type = 9;
            }
            for (auto holder : With(Obj(a::kParticleHolder))) {
                Call(fn::part_particles_create, self[particle_System], other[x], other[y] - h, self[particle_BugDust][type], 1);
            }
            self[timer_Particle] = kDustInterval;
        }
    }
}
