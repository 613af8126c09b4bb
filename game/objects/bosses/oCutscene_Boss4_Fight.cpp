// The boss 4 fight: the director drives the boss through a cycle of actions
// (return to the centre, summon a wave of bees, wait for the wave to clear,
// fly a path, come back) until the boss reaches the centre with no hit
// points left. The player's hit on the boss, handled outside, restarts the
// cycle at the return to the centre.
#include "game/objects/bosses/oCutscene_Boss4.h"

using namespace boss4;

namespace {

// The actions of the cycle.
constexpr double kWaitForWave = -1;
constexpr double kSummoning = 0;
constexpr double kReturn = 1;
constexpr double kSummon = 2;
constexpr double kStartFlight = 3;
constexpr double kFly = 4;
constexpr double kComeBack = 5;

// The phase speed: kBaseSpeed at full hit points, kSpeedPerHit faster per hit
// taken; the last phase flies at kLastPhaseSpeed but follows its path at
// kLastPhasePathSpeed.
constexpr double kFullHp = 4;
constexpr double kBaseSpeed = 1.75;
constexpr double kSpeedPerHit = 0.25;
constexpr double kLastPhaseSpeed = 2.5;
constexpr double kLastPhasePathSpeed = 2;
// The return to the centre closes a tenth of the distance a step and stops
// within kCentreReach.
constexpr double kReturnRate = 0.1;
constexpr double kCentreReach = 1;
// A turn lasts this many steps; the boss faces the other way at kTurnFlip.
constexpr double kTurnSteps = 6;
constexpr double kTurnFlip = 3;
// The summoning animation's sound comes past this frame.
constexpr double kSummonFrame = 8;
constexpr double kSummonPitch = 0.5;
constexpr double kSummonGain = 1.25;
constexpr double kSummonLastGain = 1.5;
// The come-back ends once the turning sprite is past this frame.
constexpr double kComeBackFrame = 2.5;
// The cannon: its squashes, its shot (object, direction, speed, height above
// the boss, depth behind it, scale) and the shot's sound.
constexpr double kShotDirection = 2;
constexpr double kShotSpeed = 2.65;
constexpr double kShotRise = 5;
constexpr double kShotDepth = 10;
constexpr double kShotScale = 1;
constexpr double kShotGain = 0.6;
// How far the boss may sink below its last height before it shows its
// after-shot sprite.
constexpr double kSinkReach = 1;

// The bee waves: the first column's distance from the centre and the spacing
// of the columns, each kSpeedSpread further per unit of phase speed; the
// rows' offsets from the bottom row line; the pattern digits.
constexpr double kFirstColumn = 320 + 100;
constexpr double kColumnSpacing = 130;
constexpr double kSpeedSpread = 20;
constexpr double kBeeLine = 25;
constexpr double kTopRow = -25;
constexpr double kMiddleRow = 0;
constexpr double kBottomRow = 25;
constexpr double kTopDigit = 100;
constexpr double kMiddleDigit = 10;
constexpr double kBottomDigit = 1;
// The last phase sends its two waves from the first forced pattern on.
constexpr double kLastPhasePattern = 3;
constexpr double kMaxSummons = 9999;
// What the bees of the columns behind the first carry and refuse.
constexpr int kAccessoryFirst = 3;
constexpr int kAccessoryFirstValue = 2;
constexpr int kAccessoryOther = 0;
constexpr int kAccessoryOtherValue = 3;
constexpr int kAccessorySecond = 2;
constexpr int kAccessorySecondValue = 4;
constexpr double kBeeDistance = 9999;

}  // namespace

void Boss4Step::Fight() {
    actionNow = self[action];
    for (auto boss : With(Obj(kBoss))) {
        FightUpkeep();
        if (Eq(actionNow, kReturn)) {
            ReturnToCentre();
        } else if (Eq(actionNow, kSummon)) {
            for (auto director : With(me)) BeeWaves();
        } else if (Eq(actionNow, kSummoning)) {
            SummonAnimation();
        } else if (Eq(actionNow, kWaitForWave)) {
            WaitForWave();
        } else if (Eq(actionNow, kStartFlight)) {
            StartFlight();
        } else if (Eq(actionNow, kFly)) {
            FlyPath();
        } else if (Eq(actionNow, kComeBack)) {
            ComeBack();
        }
    }
}

// Every step, per boss: its phase speed and path speed, squash and hover,
// and its turn when it moves against its facing.
void Boss4Step::FightUpkeep() {
    if (Eq(self[hp], 1)) {
        phaseSpeed = kLastPhaseSpeed;
        self[path_speed] = kLastPhasePathSpeed;
    } else {
        phaseSpeed = kBaseSpeed + (kFullHp - self[hp]) * kSpeedPerHit;
        self[path_speed] = phaseSpeed;
    }
    Call(squish_Return);
    Call(hover_Update, self[visualHover]);
    if (Ne(self[sprite_index], Spr(a::kSpriteLockedAngry))) {
        if (Ne(Of(me)[isTurning], 0)) {
            Of(me)[isTurning] -= 1;
            if (Eq(Of(me)[isTurning], kTurnFlip)) {
                Val facing = -Val(self[object_Direction]);
                Call(set_Direction, facing, facing);
            } else if (Eq(Of(me)[isTurning], 0)) {
                self[sprite_index] = Spr(a::kSpriteBoss4Flying);
            }
        } else if ((Gt(self[x], Of(me)[last_X]) && Not(self[object_Direction])) ||
                   (Lt(self[x], Of(me)[last_X]) && IsTrue(self[object_Direction]))) {
            Of(me)[isTurning] = kTurnSteps;
            self[sprite_index] = Spr(a::kSpriteBoss4Turning);
        }
    }
    Of(me)[last_X] = self[x];
}

// Back to the centre; there the fight ends when the boss has no hit points
// left, else the next wave is summoned.
void Boss4Step::ReturnToCentre() {
    Call(set_Direction, 1, 1);
    Val dx = Of(me)[bbox_midx] - self[x];
    Val dy = Of(me)[bbox_midy] - self[y];
    bool movingX = Gt(Abs(dx), kCentreReach);
    bool movingY = Gt(Abs(dy), kCentreReach);
    self[x] += dx * kReturnRate * (movingX ? 1 : 0);
    self[y] += dy * kReturnRate * (movingY ? 1 : 0);
    if (movingX || movingY) return;
    self[phasedOut] = 0;
    if (Le(self[hp], 0)) {
        if (Not(global[g::cutscene_Cinematic])) Call(cutscene, 1, 1);
        Of(me)[scene] += 1;
        Of(me)[scene_Time] = 0;
    } else {
        self[sprite_index] = Spr(a::kSpriteBoss4Ready);
        Of(me)[action] = kSummon;
    }
}

void Boss4Step::SummonAnimation() {
    if (!Gt(self[image_index], kSummonFrame)) return;
    if (Eq(self[sprite_index], Spr(a::kSpriteBoss4SummonLast))) {
        Call(sfx_Play, Snd(a::kSoundBoss4SummonLast), 100, 0, kSummonLastGain, undefined, undefined, undefined,
             undefined, kSummonPitch);
    } else if (Eq(self[sprite_index], Spr(a::kSpriteBoss4SummonFromRight))) {
        Call(sfx_Play, Snd(a::kSoundBoss4SummonRight), 100, 0, kSummonGain, undefined, undefined, undefined,
             undefined, kSummonPitch);
    } else if (Eq(self[sprite_index], Spr(a::kSpriteBoss4SummonFromLeft))) {
        Call(sfx_Play, Snd(a::kSoundBoss4SummonLeft), 100, 0, kSummonGain, undefined, undefined, undefined,
             undefined, kSummonPitch);
    }
    Of(me)[action] = kWaitForWave;
}

// Once every bee is gone the boss calms down and turns to the side its bees
// came from, ready to fly.
void Boss4Step::WaitForWave() {
    if (IsTrue(Call(fn::instance_exists, Obj(a::oBeevy)))) return;
    self[isAngry] = 0;
    Call(sfxAction_Stop);
    self[path_position] = 0;
    Of(me)[action] = kStartFlight;
    Of(me)[scene_Time] = 0;
    self[sprite_index] = Spr(a::kSpriteBoss4AfterWave);
    double d = IsTrue(Of(me)[summonDirection]) ? 1 : -1;
    Call(set_Direction, d, d);
}

// The flight starts once the boss shows its flying sprite: the path of its
// phase, forward when the bees came from the left, else a reversed copy.
void Boss4Step::StartFlight() {
    if (!Eq(self[sprite_index], Spr(a::kSpriteBoss4Flying))) return;
    for (auto director : With(me)) {
        Val hpNow = Of(Obj(kBoss))[hp];
        Val path;
        if (Eq(hpNow, 4) || Eq(hpNow, 3)) {
            path = PathRef(a::kPathBoss4Swoop);
        } else if (Eq(hpNow, 2)) {
            path = PathRef(a::kPathBoss4Wave);
        } else if (Eq(hpNow, 1)) {
            path = PathRef(a::kPathBoss4Bumps);
            self[summonDirection] = -Val(self[summonDirection]);
        }
        Of(self).Call(path_Clear);
        // Hit points outside the fight's four phases choose no path: the
        // boss is left where it is rather than started on none.
        if (IsUndefined(path)) continue;
        if (IsTrue(self[summonDirection])) {
            for (auto each : With(Obj(kBoss))) {
                Call(set_Direction, 1, 1);
                Call(fn::path_start, path, phaseSpeed, 0, false);
            }
        } else {
            self[reversePath] = Call(fn::path_duplicate, path);
            Call(fn::path_reverse, self[reversePath]);
            for (auto each : With(Obj(kBoss))) {
                Call(set_Direction, -1, -1);
                Call(fn::path_start, Of(me)[reversePath], phaseSpeed, 0, false);
            }
        }
    }
    Of(me)[last_Y] = self[y];
    Of(me)[action] = kFly;
}

void Boss4Step::FlyPath() {
    if (Ne(self[path_position], 1)) {
        if (Eq(self[hp], 1)) Cannon();
        return;
    }
    Of(me)[cannonFlag] = 0;
    Of(me)[action] = kComeBack;
}

// In the last phase the boss fires each time its path turns upward and is
// re-armed when it turns downward.
void Boss4Step::Cannon() {
    if (IsTrue(Of(me)[cannonFlag])) {
        if (Gt(self[y], Of(me)[last_Y])) {
            Call(squish_Set, 1.1, 0.9);
            self[sprite_index] = Spr(a::kSpriteBoss4AfterShot);
            Of(me)[cannonFlag] = 0;
        }
    } else if (Lt(self[y], Of(me)[last_Y])) {
        Call(squish_Set, 1.25, 1.25);
        self[sprite_index] = Spr(a::kSpriteBoss4Shot);
        Of(me)[cannonFlag] = 1;
        Val shot = Call(action_Shoot, Obj(a::kBreakingShot), kShotDirection, kShotSpeed, self[x], self[y] - kShotRise,
                        self[depth] + kShotDepth, kShotScale);
        for (auto each : With(shot)) Call(sfx_Play, Snd(a::kSoundBreakingShot), 100, 0, kShotGain);
    } else if (Gt(self[y], Of(me)[last_Y] + kSinkReach)) {
        self[sprite_index] = Spr(a::kSpriteBoss4AfterShot);
    }
    Of(me)[last_Y] = self[y];
}

// Back to the centre at the phase speed, turning; once there with the turn
// far enough on, the next wave.
void Boss4Step::ComeBack() {
    self[sprite_index] = Spr(a::kSpriteBoss4Turning);
    Val dx = Of(me)[bbox_midx] - self[x];
    Val dy = Of(me)[bbox_midy] - self[y];
    bool movingX = Gt(Abs(dx), phaseSpeed);
    bool movingY = Gt(Abs(dy), phaseSpeed);
    self[x] += Sign(dx) * phaseSpeed * (movingX ? 1 : 0);
    self[y] += Sign(dy) * phaseSpeed * (movingY ? 1 : 0);
    if (movingX || movingY) return;
    if (Eq(self[sprite_index], Spr(a::kSpriteBoss4Turning)) && Gt(self[image_index], kComeBackFrame)) {
        Of(me)[action] = kSummon;
        self[isAngry] = 2;
        self[sprite_index] = Spr(a::kSpriteBoss4Ready);
    }
}

// One run of the wave spawner, as the director (other is the boss): one wave,
// or in the last phase two from opposite sides. Each column of the pattern
// places a bee per set digit, column behind column away from the centre.
void Boss4Step::BeeWaves() {
    self[arrayDirection] = -Val(self[arrayDirection]);
    bool lastPhase = Eq(Of(Obj(kBoss))[hp], 1);
    int waves = lastPhase ? 2 : 1;
    double forced = lastPhase ? kLastPhasePattern : 0;
    for (int wave = 0; wave < waves; ++wave) {
        self[summonDirection] = -Val(self[summonDirection]);
        int32_t columns = ToInt(Call(fn::array_length, self[beePattern][0]));
        Val column = IsTrue(self[arrayDirection]) ? Val(0) : Val(columns - 1);
        Val pattern = forced;
        if (Eq(pattern, 0)) {
            pattern = Of(Obj(kBoss))[hp] + self[summonCount];
            while (Ge(pattern, self[totalPatterns])) pattern = pattern - self[totalPatterns];
        }
        self[summonCount] = Clamp(self[summonCount] + 1, 0, kMaxSummons);
        for (int k = 0; k < columns; ++k) {
            Val v = self[beePattern][pattern][column];
            while (Gt(v, 0)) {
                double row;
                if (Ge(v, kTopDigit)) {
                    row = kTopRow;
                    v = v - kTopDigit;
                } else if (Ge(v, kMiddleDigit)) {
                    row = kMiddleRow;
                    v = v - kMiddleDigit;
                } else {
                    v = v - kBottomDigit;
                    row = kBottomRow;
                }
                Val spread = phaseSpeed * kSpeedSpread;
                Val distance = (kFirstColumn + spread) + (kColumnSpacing + spread) * k;
                Val beeX = self[bbox_midx] - self[summonDirection] * distance;
                Val beeY = (self[bbox_bottom] - kBeeLine) + row;
                PlaceBee(beeX, beeY, k == 0);
            }
            column = column + self[arrayDirection];
        }
        forced += 1;
    }
    self[action] = kSummoning;
    Val sprite = Spr(a::kSpriteBoss4SummonLast);
    if (!lastPhase) {
        sprite = Eq(self[summonDirection], 1) ? Spr(a::kSpriteBoss4SummonFromLeft) : Spr(a::kSpriteBoss4SummonFromRight);
    }
    other[sprite_index] = sprite;
}

// One bee of a wave, as the director. The first column's bees keep their own
// attack settings; the others can only be hit from behind.
void Boss4Step::PlaceBee(const Val& beeX, const Val& beeY, bool firstColumn) {
    Val bee = Call(fn::instance_create_layer, beeX, beeY, "Enemies"_s, Obj(a::kBoss4Bee));
    for (auto each : With(bee)) {
        if (firstColumn) {
            self[accessoryVariants][kAccessoryFirst] = kAccessoryFirstValue;
        } else {
            self[accessoryVariants][kAccessoryOther] = kAccessoryOtherValue;
            self[canBeGroundPounded] = 0;
            self[canBeJumped] = 0;
            self[accessoryVariants][kAccessorySecond] = kAccessorySecondValue;
            self[canBeAttacked_Front] = 0;
            self[canBeAttacked_Back] = 1;
        }
        self[origin_Direction] = Of(me)[summonDirection];
        Call(enemy_Movement, 1, 0, 0, 0, self[saved_canHover], 1, kBeeDistance, 0, 0,
             phaseSpeed * self[origin_Direction], self[saved_DealsDamage], undefined);
        Call(object_GloballyLoad, 1, 0, 0);
        Call(spawn_out, undefined);
        Call(spawn_in, undefined);
        self[isInView] = 0;
    }
}
