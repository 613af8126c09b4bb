// The octopus boss's fight: woken by the end of the cinematic, it fires
// volleys from one of two spots at the sides of the water, flinches and
// grows angry when hurt, and dives to come up at the spot away from the
// players. Angry, it shoots shorter and faster volleys and ignores players
// behind it; every ascent calms it by one.
#include "game/objects/bosses/oDevidoza.h"

namespace devidoza {

namespace {

// Steps before the first volley once the fight begins.
constexpr double kWakeWait = 90;
// Steps between swim checks once a player was found in the water.
constexpr double kSwimCheckWait = 60;
// The player state of swimming.
constexpr double kStateSwimming = 16;
// The fight's poses.
constexpr double kPoseIdle = 0;
constexpr double kPoseHurt = 1;
constexpr double kPoseShoot = 2;
// The hurt pause and the pause before a volley after a dive.
constexpr double kHurtPause = 15;
constexpr double kSurfacePause = 45;
// Steps down to the bottom of a dive, and up and down together.
constexpr double kDiveBottom = 60;
constexpr double kDiveEnd = 120;
// The boss stays under while a player is this near its spot.
constexpr double kSpotGuard = 80;
// How much faster than its move speed the boss dives.
constexpr double kDiveSpeed = 2.5;
// What a shot takes: its life, and where it leaves the boss.
constexpr double kShotLife = 120;
constexpr double kMuzzle = 45;
constexpr double kMuzzleRise = 10;
constexpr double kShotDepth = 5;
// Steps after which a waving shot starts to wave.
constexpr double kWaveDelay = 12;

}  // namespace

void EndStep::Fight() {
    if (Not(global[g::cutscene_Cinematic]) && Not(self[isActive])) {
        self[isActive] = 1;
        self[pause_Action] = kWakeWait;
    }
    if (Not(self[isActive])) return;
    m_phase = 3 - self[hp];
    Val angerLimit = 3 + 6 * self[isAngry];
    if (Gt(self[meter_Anger], angerLimit)) {
        self[meter_Anger] = 0;
        self[canShoot] = 0;
        self[shootCount] = 0;
        self[pause_Action] = 0;
    }
    self[pause_SwimCheck] -= 1;
    self[pause_Action] -= 1;
    SwimCheck();
    Face();
    if (Ne(self[last_hp], self[hp])) {
        self[last_hp] = self[hp];
        self[alarm][3] = 1;
        self[pause_Action] = kHurtPause;
        self[spritePose] = kPoseHurt;
        self[image_index] = 0;
        self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundDevidozaHurt), 100, 0, 1.0, self[sfx_Action]);
    } else if (IsTrue(self[canShoot])) {
        Volley();
    } else {
        Dive();
    }
    ChooseSprite();
}

// The first player that counts decides: any player once the check's pause
// is over, otherwise only one riding a bucket or swimming. The floating
// bucket marks the water's surface. A room without a bucket (the first
// boss's own room has none) has no surface to compare with: reading the
// height of a bucket that is not there would be a read of a missing
// instance, a runtime error in every frame of the fight, so the height test
// is left out and only a swimming player counts as in the water.
void EndStep::SwimCheck() {
    Val checkPaused = self[pause_SwimCheck];
    Val bucket = Call(fn::instance_find, Obj(a::oBucket), 0);
    bool hasSurface = IsTrue(Call(fn::instance_exists, bucket));
    Val surface = hasSurface ? Val(Of(bucket)[y]) : Val(0);
    for (auto player : With(Obj(a::pPlayer))) {
        bool counts = Not(checkPaused) || IsTrue(Call(check_State_BUCKET, undefined)) ||
                      Eq(self[baseState], kStateSwimming);
        if (!counts) continue;
        if ((hasSurface && Gt(self[y], surface)) || Eq(self[baseState], kStateSwimming)) {
            other[pSwimming] = 1;
            other[pause_SwimCheck] = kSwimCheckWait;
        } else {
            other[pSwimming] = 0;
        }
        break;
    }
}

// It faces the middle from its spot; a calm boss ends its volley when the
// first player gets behind it.
void EndStep::Face() {
    Val first = Call(fn::instance_find, Obj(a::pPlayer), 0);
    bool calm = Not(self[isAngry]);
    bool behind;
    if (Eq(self[position], 0)) {
        Call(set_Direction, 1, 1);
        behind = calm && Lt(Of(first)[x], self[bbox_left]);
    } else {
        Call(set_Direction, -1, -1);
        behind = calm && Gt(Of(first)[x], self[bbox_right]);
    }
    if (behind) {
        self[alarm][3] = 1;
        self[pause_Action] = 0;
    }
}

// Each shot is fired halfway through the shooting pose.
void EndStep::Volley() {
    Val volleySize = 3 + m_phase - self[isAngry];
    if (!(Lt(self[shootCount], volleySize) && Not(self[pause_Action]))) return;
    if (Ne(self[spritePose], kPoseShoot)) {
        self[spritePose] = kPoseShoot;
        self[image_index] = 0;
        self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundDevidozaShoot), 100, 0, 0.4, self[sfx_Action]);
    } else if (Ge(self[image_index], Call(fn::floor, self[image_number] * 0.5))) {
        Shoot();
    }
}

void EndStep::Shoot() {
    bool angry = IsTrue(self[isAngry]);
    Val volleySize = 3 + m_phase - self[isAngry];
    self[shootCount] += 1;
    self[pause_Action] = 45 + (45 - 10 * m_phase);
    if (angry) self[pause_Action] -= 15 * m_phase;
    if (Eq(self[shootCount], volleySize)) {
        self[alarm][3] = 1;
        self[pause_Action] = angry ? Val(60) : Val(60 * (3 + (1.5 - 0.25 * m_phase)));
    }
    Val facing = self[object_Direction];
    self[move_Speed] = Abs(self[move_Speed]) * facing;
    Val speed = self[move_Speed] * (2 + m_phase * 0.1 + self[isAngry] * 0.25);
    Val shotX = self[x] - self[object_Width] * 0.5 * facing + kMuzzle * facing;
    Val shot = Call(action_Shoot, Obj(kShot), self[shoot_Direction], speed, shotX, self[bbox_bottom] - kMuzzleRise,
                    global[g::layer_Objects_Front] - kShotDepth);
    Of(shot)[lifeSpan] = kShotLife;
    Of(shot)[move_Direction] = 1;
    Of(shot)[hover_Timer_Max] = -1;
    Of(shot)[hover_Timer_Speed] = 0;
    // Calm at two hit points the odd shots wave, at one the even ones;
    // angry at one, the odd ones again.
    Val weight = self[hp] + (angry ? 1 : 0);
    bool odd = IsTrue(Call(isOdd, self[shootCount]));
    bool even = IsTrue(Call(isEven, self[shootCount]));
    if (Le(weight, 2) && ((odd && Eq(weight, 2)) || (even && Ne(weight, 2)))) {
        Of(shot)[move_Direction] = 1;
        Of(shot)[hover_Timer_Max] = -1;
        Of(shot)[hover_Timer_Speed] = (0.8 - 0.3 * (2 - weight)) * facing;
        Of(shot)[alarm][0] = kWaveDelay;
    }
}

void EndStep::Dive() {
    if (Not(self[isDiving])) {
        if (Not(self[pause_Action])) {
            Play(*this, a::kSoundDevidozaDive, 1.25);
            self[isDiving] = 1;
            self[diveDirection] = 1;
            self[diveDistance] = 0;
        }
        return;
    }
    Val step = Abs(self[move_Speed]) * kDiveSpeed * self[diveDirection];
    self[y] += step;
    self[diveDistance] += 1;
    if (Eq(self[diveDistance], kDiveBottom)) {
        Relocate(step);
    } else if (Eq(self[diveDistance], kDiveEnd)) {
        self[diveDirection] = 1;
        self[diveDistance] = 0;
        Play(*this, a::kSoundDevidozaSurface, 1.0);
        self[isDiving] = 0;
        self[canShoot] = 1;
        self[meter_Anger] = 0;
        self[pause_Action] = kSurfacePause;
    }
}

// At the bottom the boss moves to the other spot when no player is nearer
// to it than to this one, and comes up once no player is near the spot it
// is at; until then it waits at the bottom.
void EndStep::Relocate(const Val& step) {
    auto distance = [&](const Val& offset) { return Call(distanceFrom, Obj(a::pPlayer), undefined, 0, offset); };
    Val travel = self[travelDistance];
    if (Eq(self[position], 0)) {
        if (Le(distance(0), distance(travel))) {
            self[position] = 2;
            self[x] += travel;
        }
    } else if (Le(distance(0), distance(-travel))) {
        self[position] = 0;
        self[x] -= travel;
    }
    if (Lt(distance(0), kSpotGuard)) {
        self[diveDistance] -= 1;
        self[y] -= step;
        self[vAlign_Tentacles] = self[origin_Y] + self[object_Height];
        return;
    }
    self[diveDirection] = -self[diveDirection];
    self[spritePose] = kPoseIdle;
    if (IsTrue(self[isAngry])) {
        self[canBeJumped] = 0;
        self[canBeTurtled] = 0;
        self[isAngry] -= 1;
    }
    if (Not(self[isAngry])) {
        self[canBeJumped] = 1;
        self[canBeTurtled] = 1;
    }
}

void EndStep::ChooseSprite() {
    bool angry = IsTrue(self[isAngry]);
    if (Eq(self[spritePose], kPoseShoot)) {
        self[object_Sprite] = Spr(angry ? a::kSpriteDevidozaShootAngry : a::kSpriteDevidozaShoot);
    } else if (Eq(self[spritePose], kPoseHurt)) {
        self[object_Sprite] = Spr(a::kSpriteDevidozaHurt);
    } else {
        self[object_Sprite] = Spr(angry ? a::kSpriteDevidozaIdleAngry : a::kSpriteDevidozaIdle);
    }
    self[sprite_index] = self[object_Sprite];
}

}  // namespace devidoza
