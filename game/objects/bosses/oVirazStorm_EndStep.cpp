// The storm boss's end step: its timers and effects, the body and mouth
// anchors dragged behind it, the depth rule, and the attack of the mode the
// director chose: leftward volleys or the twister in modes 1 and 2, shots
// aimed at an avatar in modes 3 and 5.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Speed of a volley shot in mode 2; mode 1 fires at half of it.
constexpr double kVolleySpeed = -2.175;
// Speed of a mode-5 shot.
constexpr double kAimedSpeed = 2.9;
// Attacks before each mode's special attack.
constexpr double kActionsBeforeSpecial = 7;
// More live shots than this hold mode 3's fire.
constexpr double kMaxAimedShots = 8;
// Countdown values at which the roar announces the special attack.
constexpr double kRoarAt = 90;
constexpr double kAimedRoarAt = 60;

// The body and mouth sprites that go with a sprite of the storm's; the first
// match wins, and a sprite not listed keeps the pair it had.
struct LayerPair {
    int32_t sprite, body, mouth;
};
constexpr LayerPair kLayerPairs[] = {
    {a::kSpriteStormRoar, a::kSpriteStormRoarBody, a::kSpriteStormRoarMouth},
    {a::kSpriteStormAlone, a::kSpriteStormNoLayer, a::kSpriteStormNoLayer},
    {a::kSpriteStormEnter, a::kSpriteStormNoLayer, a::kSpriteStormNoLayer},
    {a::kSpriteStormHurt, a::kSpriteStormHurtBody, a::kSpriteStormHurtMouth},
    {a::kSpriteStormRest, a::kSpriteStormBody, a::kSpriteStormMouth},
    {a::kSpriteStormStrike, a::kSpriteStormStrikeBody, a::kSpriteStormStrikeMouth},
};
// Steps between two clouds.
constexpr double kCloudEveryMin = 15;
constexpr double kCloudEveryMax = 30;

class StormEndStep : public kwl::Frame {
public:
    void Run();

private:
    void DragAnchors();
    void Volley();
    void AimedAtCaptPipt();
    void AimedAtRuzova();
    void Layers();
    // Launches one enemy shot and faces it d; the caller's self stays the storm.
    Val Shoot(const Val& speed, const Val& spawnX, const Val& spawnY, const Val& xscale, const Val& d, bool sound);
    void CountDown() { self[pause_Action] = Clamp(self[pause_Action] - 1, 0, 9999); }
    void PlayShot() { Call(sfx_Play, Snd(a::kSoundStormShot), 100, 0, 1, undefined, undefined, undefined, 1, undefined); }
};

void StormEndStep::Run() {
    if (IsTrue(global[g::mothMode][0])) return;
    if (IsTrue(global[g::pause_All])) return;
    Call(squish_Return, undefined, undefined, undefined);
    if (IsTrue(self[canHover])) Call(hover_Update, 0);
    Call(emitter_Position, undefined, undefined);
    self[collisionPause] = Clamp(self[collisionPause] - 1, 0, 9999);
    DragAnchors();
    self[drawFlashes] = self[drawFlashes] - Sign(self[drawFlashes]);
    if (Eq(self[dynamicDepth], 2) &&
        Not(Call(fn::place_meeting, self[x], self[y], Obj(a::pScenery)))) {
        self[depth] = global[g::layer_Player] - 10;
        self[dynamicDepth] = 1;
    }
    Val mode = self[isActive];
    if (Eq(mode, 1) || Eq(mode, 2)) {
        Volley();
    } else if (Eq(mode, 3)) {
        AimedAtCaptPipt();
    } else if (Eq(mode, 5)) {
        AimedAtRuzova();
    }
    Layers();
}

// The body anchor closes part of its gap to the storm each step; the mouth
// sits between them, measured from the gap before the body moved.
void StormEndStep::DragAnchors() {
    for (auto mouth : With(Obj(a::kStormMouthAnchor))) {
        Val m = self[id];
        for (auto body : With(Obj(a::kStormBodyAnchor))) {
            Val b = self[id];
            for (auto storm : With(Obj(a::oVirazStorm))) {
                Val sx = self[x];
                Val sy = self[y];
                Val bx = Of(b)[x];
                Val by = Of(b)[y];
                Val h = Call(fn::point_distance, sx, sy, bx, sy) * 0.5 * Sign(sx - bx);
                Val v = Call(fn::point_distance, sx, sy, sx, by) * 0.5 * Sign(sy - by);
                Of(b)[x] = bx + 0.85 * h;
                Of(b)[y] = by + 0.85 * v;
                Of(m)[x] = sx - 0.9 * h;
                Of(m)[y] = sy - 0.9 * v;
            }
        }
    }
}

// The drawing position and scales, the body and mouth sprites that go with
// the storm's own sprite, the layers on their anchors (or on the storm when
// an anchor is gone), and a cloud that drifts off against the storm's motion
// every 15 to 30 steps while the body shows. The position is kept for the
// next step.
void StormEndStep::Layers() {
    self[drawOffset_X] = self[x] + self[visualOffset_X];
    self[drawOffset_Y] = self[y] + self[visualOffset_Y];
    self[drawSquish_X] = self[image_xscale] * self[squish_XScale];
    self[drawSquish_Y] = self[image_yscale] * self[squish_YScale];
    self[bodyX] = self[drawOffset_X];
    self[bodyY] = self[drawOffset_Y];
    self[mouthX] = self[drawOffset_X];
    self[mouthY] = self[drawOffset_Y];
    for (const LayerPair& pair : kLayerPairs) {
        if (!Eq(self[sprite_index], Spr(pair.sprite))) continue;
        self[bodySprite] = Spr(pair.body);
        self[mouthSprite] = Spr(pair.mouth);
        break;
    }
    for (auto body : With(Obj(a::kStormBodyAnchor))) {
        other[bodyX] = self[x] + other[visualOffset_X];
        other[bodyY] = self[y] + other[visualOffset_Y];
    }
    for (auto mouth : With(Obj(a::kStormMouthAnchor))) {
        other[mouthX] = self[x] + other[visualOffset_X];
        other[mouthY] = self[y] + other[visualOffset_Y];
    }
    self[particles] = Eq(self[bodySprite], Spr(a::kSpriteStormNoLayer)) ? 0 : 1;
    if (IsTrue(self[particles])) {
        self[particles_countdown] -= 1;
        if (Not(self[particles_countdown])) {
            self[particles_countdown] = IRandomRange(kCloudEveryMin, kCloudEveryMax);
            Val cloud = Call(effect, Obj(a::oEffect), Spr(a::kSpriteStormCloud),
                             IRandomRange(self[bbox_left] + 10, self[bbox_right] - 10),
                             IRandomRange(self[bbox_top] + 10, self[bbox_bottom] - 10), self[depth] + 50,
                             undefined, undefined, undefined, undefined);
            for (auto each : With(cloud)) {
                self[deAlpha] = 0.01;
                self[image_alpha] = 1.25;
                self[speed_H] = 0.5 * Sign(other[last_PosX] - other[x]);
                self[speed_V] = 0.1 * Sign(other[last_PosY] - other[y]);
            }
        }
    }
    self[last_PosX] = self[x];
    self[last_PosY] = self[y];
}

Val StormEndStep::Shoot(const Val& speed, const Val& spawnX, const Val& spawnY, const Val& xscale, const Val& d,
                        bool sound) {
    Val shot = Call(action_Shoot, Obj(a::kNoBonusC), 1, speed, spawnX, spawnY, global[g::layer_Player] - 20, xscale, 3);
    for (auto each : With(shot)) {
        if (sound) PlayShot();
        Call(set_Direction, d, d);
        self[dealsDamage] = 2;
        self[saved_DealsDamage] = 2;
        self[canBeJumped] = 0;
        self[canBeGroundPounded] = 0;
        self[soundLoops] = 1;
    }
    return shot;
}

void StormEndStep::Volley() {
    double slow = Eq(self[isActive], 1) ? 1 : 0;
    if (Not(Call(fn::place_meeting, self[x], self[y] - 30, Obj(a::pCollision_Solid)))) CountDown();
    Val twisterCalled = 0;
    for (auto caller : With(Obj(a::kStormTwisterCaller))) twisterCalled = Eq(self[twister], 1) ? 1 : 0;
    if (IsTrue(twisterCalled)) {
        if (Eq(self[pause_Action], kRoarAt)) self[names::alarm][0] = 1;
        if (Eq(self[pause_Action], 1)) {
            Val made = Call(fn::instance_create_depth, self[x], self[y], global[g::layer_Movements],
                            Obj(a::oEvent_s41_Twister));
            Of(made)[spawnTarget] = Obj(a::oVirazStorm);
            Of(made)[ignorePlayer] = 1;
            Of(made)[depthTarget] = global[g::layer_Objects];
            Of(made)[isActive] = 1;
            Of(made)[twisterSprite] = Spr(a::kSpriteStormTwister);
        }
        return;
    }
    if (Eq(self[pause_Action], kRoarAt) && Eq(self[total_Actions], kActionsBeforeSpecial)) self[names::alarm][0] = 1;
    if (IsTrue(self[pause_Action])) return;
    Val speed = kVolleySpeed * (1 - 0.5 * slow);
    if (Ge(self[total_Actions], kActionsBeforeSpecial)) {
        self[pause_Action] = self[attackFrequency] * 1.5;
        self[total_Actions] = 0;
        PlayShot();
        for (int i = 0; i < 3; ++i) {
            Shoot(speed * (1 + 0.5 * i), self[x] - 30, self[y] - 30, -1, -1, false);
        }
        Call(squish_Set, 1.25, 1.15);
    } else {
        self[pause_Action] = self[attackFrequency];
        if (slow == 0) self[total_Actions] += 1;
        PlayShot();
        Shoot(speed, self[x] - 30, self[y] - 30, -1, -1, false);
        Call(squish_Set, 1.1, 1.05);
    }
}

void StormEndStep::AimedAtCaptPipt() {
    Val d = 1;
    for (auto target : With(Obj(a::oPlayer_CaptPipt))) d = Gt(self[x], other[x]) ? 0.25 : -0.25;
    CountDown();
    if (Eq(self[pause_Action], kAimedRoarAt) && Eq(self[total_Actions], kActionsBeforeSpecial)) {
        self[names::alarm][0] = 1;
    }
    if (IsTrue(self[pause_Action])) return;
    if (Ge(Call(objectCount, Obj(a::kNoBonusC)), kMaxAimedShots)) return;
    if (Ge(self[total_Actions], kActionsBeforeSpecial)) {
        self[pause_Action] = self[attackFrequency] * 0.1;
        self[total_Actions] += 1;
        if (Ge(self[total_Actions], 9)) self[total_Actions] = 0;
    } else {
        self[pause_Action] = self[attackFrequency] * 0.5;
        self[total_Actions] += 1;
    }
    Shoot(d, self[x], self[y] - 40, undefined, Sign(d), true);
    Call(squish_Set, 1.1, 1.05);
}

void StormEndStep::AimedAtRuzova() {
    Val d = 1;
    for (auto target : With(Obj(a::oPlayer_Ruzova))) d = Gt(self[x], other[x]) ? 1 : -1;
    CountDown();
    if (Eq(self[pause_Action], kRoarAt) && Eq(self[total_Actions], kActionsBeforeSpecial)) self[names::alarm][0] = 1;
    if (IsTrue(self[pause_Action])) return;
    self[pause_Action] = self[attackFrequency];
    Shoot(kAimedSpeed * d, self[x] + 30 * d, self[y] - 30, -1, d, true);
    if (Ge(self[total_Actions], kActionsBeforeSpecial)) {
        Shoot(-kAimedSpeed * d, self[x] - 30 * d, self[y] - 30, -1, -d, false);
        self[pause_Action] = self[attackFrequency] * 1.5;
        self[total_Actions] = 0;
        Call(squish_Set, 1.25, 1.15);
    } else {
        self[total_Actions] += 1;
        Call(squish_Set, 1.1, 1.05);
    }
}

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oVirazStorm_Step_2, StormEndStep);
