// The boss 4 director's last scenes. The defeat holds the players while the
// boss spins up, bursts into effects and pieces and is destroyed; a lead bee
// appears at the arena centre, looks about, is joined by three more, and the
// four fly off to the left. When no bee is left the release unlocks the
// camera, gives the stage its music back and ends the cinematic mode.
#include "game/objects/bosses/oCutscene_Boss4.h"

using namespace boss4;

namespace {

// The defeat's timeline (frames of the scene).
constexpr double kDefeatSound = 1;
constexpr double kBurstFrame = 120;
constexpr double kShakeEnd = 180;
constexpr double kLookRight = 210;
constexpr double kLookLeft = 225;
constexpr double kLookRightAgain = 240;
constexpr double kEscortFrame = 270;
// The boss spins up by this much animation speed a frame.
constexpr double kSpinUp = 0.025;
constexpr double kShake = 2;
// The burst: two impacts offset from the boss, a spark, nine pieces in
// alternate directions of which the first five leave with extra lift.
constexpr double kImpactOffsetX = 5;
constexpr double kImpactOffsetY = 15;
constexpr double kBurstDepth = 10;
constexpr double kPiecesDepth = 20;
constexpr int kPieces = 9;
constexpr int kLiftedPieces = 4;  // pieces 0 to this one
constexpr double kPieceLift = 2;
constexpr double kPieceGrey = 175;
constexpr double kSecondImpactFrame = 2;
// The lead bee sits behind the boss's depth, the escort in front; the
// escort's formation behind the lead bee.
constexpr double kLeadDepth = 10;
constexpr double kEscortDepth = 10;
constexpr int kEscort = 3;
constexpr double kFormationX[] = {240, 280, 320};
constexpr double kFormationY[] = {0, -15, 15};
// The flight off: the lead bee's speed, the escort's factor on it.
constexpr double kFlightSpeed = 2.35;
constexpr double kEscortFactor = 1.25;
// The music controller's alarm that gives the stage its own track again.
constexpr int kStageTrackAlarm = 0;

}  // namespace

bool Boss4Step::Defeat() {
    self[scene_Time] += 1;
    for (auto player : With(Obj(a::pPlayer))) {
        Call(reset_Walk);
        self[speed_H] = 0;
    }
    for (auto boss : With(Obj(kBoss))) self[image_speed] += kSpinUp;
    Val t = self[scene_Time];
    if (Eq(t, kDefeatSound)) {
        for (auto stage : With(Obj(a::oStage))) Call(sfx_Play, Snd(a::kSoundBoss4Defeat), 100, 0);
    } else if (Eq(t, kBurstFrame)) {
        Burst();
        for (auto stage : With(Obj(a::oStage))) {
            Call(sfx_Play, Snd(a::kSoundBoss4Blast), 100, 0);
            Call(sfx_Play, Snd(a::kSoundBoss4Burst), 100, 0);
        }
        LeadBee();
    } else if (Eq(t, kLookRight) || Eq(t, kLookLeft) || Eq(t, kLookRightAgain)) {
        double facing = Eq(t, kLookLeft) ? -1 : 1;
        for (auto lead : With(Val(self[cutsceneActor][0]))) Call(set_Direction, facing, undefined);
    }
    if (Ge(t, kBurstFrame) && Le(t, kShakeEnd)) {
        Val shakeX = IRandomRange(-kShake, kShake);
        Val shakeY = IRandomRange(-kShake, kShake);
        Call(screenshake_Impact, shakeX, shakeY);
    }
    if (Eq(t, kEscortFrame)) Escort();
    if (!Ge(t, kEscortFrame)) return false;
    if (Not(Call(fn::instance_exists, Obj(a::oBeevy)))) {
        self[scene] += 1;
        return true;
    }
    for (int i = 0; i <= kEscort; ++i) {
        double factor = i > 0 ? kEscortFactor : 1;
        for (auto actor : With(Val(self[cutsceneActor][i]))) {
            Call(set_Direction, -1, undefined);
            self[x] += kFlightSpeed * self[object_Direction] * factor;
        }
    }
    return false;
}

// The boss bursts into two impacts, a spark and nine grey pieces, and is
// destroyed.
void Boss4Step::Burst() {
    for (auto boss : With(Obj(kBoss))) {
        Val bx = self[x];
        Val by = self[y];
        Val burstDepth = self[depth] - kBurstDepth;
        Call(effect, Obj(a::oEffect), Spr(a::kSpriteImpact), bx - kImpactOffsetX, by - kImpactOffsetY, burstDepth);
        Val second = Call(effect, Obj(a::oEffect), Spr(a::kSpriteImpact), bx + kImpactOffsetX, by + kImpactOffsetY,
                          burstDepth);
        Of(second)[image_index] = kSecondImpactFrame;
        Call(effect, Obj(a::oEffect), Spr(a::kSparkSprite), bx, by, burstDepth);
        for (int i = 0; i < kPieces; ++i) {
            Val grey = Call(fn::make_colour_hsv, 0, 0, kPieceGrey);
            Val piece = Call(effect, Obj(a::oEffect), Spr(a::kSpriteBoss4Piece), bx, by, self[depth] - kPiecesDepth + i,
                             grey, undefined, undefined, 0);
            Val side = Call(isEven, i) - Call(isOdd, i);
            double lift = i <= kLiftedPieces ? kPieceLift : 0;
            Of(piece)[image_index] = i;
            Of(piece)[falls] = 1;
            Of(piece)[speed_H] = IRandomRange(1, 2) * side;
            Of(piece)[speed_V] = -(IRandomRange(1, 2) + lift);
        }
        Call(object_Destroy, undefined, undefined);
    }
}

// The lead bee appears at the arena centre, facing left, behind the others.
void Boss4Step::LeadBee() {
    self[cutsceneActor][0] =
        Call(fn::instance_create_layer, self[bbox_midx], self[bbox_midy], "Enemies"_s, Obj(a::kBoss4LeadBee));
    for (auto lead : With(Val(self[cutsceneActor][0]))) {
        self[accessoryVariants][0] = 3;
        self[accessoryVariants][3] = 2;
        Call(object_GloballyLoad, 1, 0, 0);
        Call(spawn_out, undefined);
        Call(spawn_in, undefined);
        self[facesPlayer] = 0;
        Call(set_Direction, -1, -1);
        self[depth] += kLeadDepth;
    }
}

// Three bees join the lead bee in formation behind it; like the waves' later
// columns they can only be hit from behind.
void Boss4Step::Escort() {
    for (int i = 1; i <= kEscort; ++i) {
        self[cutsceneActor][i] =
            Call(fn::instance_create_layer, self[bbox_midx], self[bbox_midy], "Enemies"_s, Obj(a::kBoss4Bee));
        for (auto bee : With(Val(self[cutsceneActor][i]))) {
            Call(object_GloballyLoad, 1, 0, 0);
            Call(spawn_out, undefined);
            Call(spawn_in, undefined);
            self[facesPlayer] = 0;
            Call(set_Direction, -1, -1);
            self[depth] -= kEscortDepth;
            self[accessoryVariants][0] = 3;
            self[canBeGroundPounded] = 0;
            self[canBeJumped] = 0;
            self[accessoryVariants][2] = 4;
            self[canBeAttacked_Front] = 0;
            self[canBeAttacked_Back] = 1;
        }
    }
    for (int i = 1; i <= kEscort; ++i) {
        for (auto bee : With(Val(self[cutsceneActor][i]))) {
            self[x] += kFormationX[i - 1];
            self[y] += kFormationY[i - 1];
        }
    }
}

// Scene 5: one step that hands the stage back.
void Boss4Step::Release() {
    self[scene] += 1;
    Call(camera_Unlock);
    for (auto music : With(Obj(a::oMusic))) self[alarm][kStageTrackAlarm] = 1;
    Call(cutscene, 1, 0);
}
