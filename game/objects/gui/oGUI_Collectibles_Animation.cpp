// The pick-up animation, oGUI_Collectibles_Animation: a collected coin's,
// bonus collectible's or minigame coin's picture flies from where it was
// taken to the counters in the screen's top-left corner, shrinking and fading
// over its last pixels. The count changes only when it lands, here, and the
// receiving counter bounces. The collection script sets each instance up
// right after making it; one left with its placeholder sprite never moves.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// Flight states: waiting for its set-up, flying, landed.
constexpr double kFlying = 1;
constexpr double kLanded = 2;
// The counters' corner, and the share of the way left covered each frame.
constexpr double kFinish = 5;
constexpr double kSpeed = 9;
// A flight lasts the speed plus this many animated frames, however far.
constexpr double kFlightExtra = 30;
// Closer than this, an axis snaps to its target.
constexpr double kSnap = 0.25;
// Within this mean distance of the corner the picture shrinks and fades.
constexpr double kFadeDistance = 4;
constexpr double kCoinCap = 99999;
constexpr double kCounterSquish = 1.33;
// A minigame's coins roll over into a life and a bonus at this count; in
// the score-attack minigame every coin is only points.
constexpr double kCoinsPerLife = 100;
constexpr double kScoreOnlyMode = 5;
constexpr double kCoinScore = 10;
constexpr double kLifeScore = 1000;
constexpr double kWhite = 16777215;

// The end step: the flight, and the count where it lands.
struct PickupEndStep : kwl::Frame {
    void Run();
    Val Eased(const Val& at, const Val& target);
    void Land();
};

// One axis's easing toward its target, with the snap.
Val PickupEndStep::Eased(const Val& at, const Val& target) {
    if (Lt(Abs(target - at), kSnap)) return target;
    return at + (target - at) / self[posSpeed];
}

void PickupEndStep::Land() {
    Val kind = self[collectible];
    if (Eq(kind, Obj(a::oCoin))) {
        global[g::coins] = Clamp(Call(fn::floor, global[g::coins] + 1), 0, kCoinCap);
        for (auto stage : With(Obj(a::oStage))) self[squish_YScale] = kCounterSquish;
    } else if (Eq(kind, Obj(a::oBonus_Collectible))) {
        global[g::Bonus_Collectibles] -= 1;
        for (auto countdown : With(Obj(a::oGUI_Bonus_Countdown))) self[squish_YScale] = kCounterSquish;
    } else if (Eq(kind, Obj(a::oMinigame_Collectible))) {
        global[g::coins_Minigame] += 1;
        global[g::coins_Minigame_Collected] += 1;
        if (Eq(global[g::mode_Minigame], kScoreOnlyMode)) {
            Call(minigame_UpdateScore, kCoinScore, undefined, undefined, 0);
        } else if (Ge(global[g::coins_Minigame], kCoinsPerLife)) {
            global[g::coins_Minigame] -= kCoinsPerLife;
            Call(minigame_UpdateLives, undefined);
            Call(minigame_UpdateScore, kLifeScore, undefined, undefined, 0);
        } else {
            Call(minigame_UpdateScore, kCoinScore, undefined, undefined, 0);
        }
        for (auto stage : With(Obj(a::oStage))) self[squish_YScale] = kCounterSquish;
    }
    Call(object_Destroy, undefined, undefined);
}

}  // namespace

KWL_EVENT(kwl_Object_oGUI_Collectibles_Animation_Create_0) {
    Call(object_Variables);
    self[posX] = 0;
    self[posY] = 0;
    self[finishX] = kFinish;
    self[finishY] = kFinish;
    self[posSpeed] = kSpeed;
    self[sprite_index] = Spr(a::kSpritePickupUnset);
    self[isActive] = 0;
    self[sX] = 0;
    self[sY] = 0;
    self[gTimer] = 0;
    self[gTimer_Max] = 180;
    self[collectible] = -1;
    self[sScale] = 1;
    self[finishUp] = 0;
    self[animate] = 0;
}

KWL_EVENT_FRAME(kwl_Object_oGUI_Collectibles_Animation_Step_2, PickupEndStep);

void PickupEndStep::Run() {
    self[animate] = Not(global[g::pause_All]) || IsTrue(self[finishUp]);
    if (!Eq(self[sprite_index], Spr(a::kSpritePickupUnset)) && IsTrue(self[animate])) {
        self[image_speed] = Call(imageSpeed_Scale);
        self[gTimer] += 1;
        if (Eq(self[isActive], kFlying)) {
            self[posX] = Eased(self[posX], self[finishX]);
            self[posY] = Eased(self[posY], self[finishY]);
            Val d = Abs(self[finishX] - self[posX]) * 0.5 + Abs(self[finishY] - self[posY]) * 0.5;
            self[sScale] = Lt(d, kFadeDistance) ? Val(d / kFadeDistance) : Val(1);
            if (Ge(self[gTimer], self[posSpeed] + kFlightExtra)) self[isActive] = kLanded;
        }
        if (Eq(self[isActive], kLanded)) Land();
    } else {
        self[image_speed] = Call(imageSpeed_Scale, 0);
    }
}

KWL_EVENT(kwl_Object_oGUI_Collectibles_Animation_Draw_64) {
    if (Not(self[isActive])) return;
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[posX], self[posY], self[sScale], self[sScale], 0,
         kWhite, self[sScale]);
}
