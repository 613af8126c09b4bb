// Stage 44's cloud coins to platforms. Every cloud coin collected in the game
// pays for one of the stage's markers to become a cloud platform. On the
// room's fourteenth frame the markers at or below the players turn at once;
// during play the marker nearest the first player, within 130 pixels, is
// reached by a flying cloud that becomes the platform, one every 16 frames.
// A counter in the GUI shows the coins left to spend over 40. In randomizer
// mode the count is not limited and the counter is hidden; in moth mode the
// event only hides its counter.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

constexpr int32_t kMarker = a::oCloudCoinPlatform_Stencil;
constexpr int32_t kPlatform = a::oCloudCoinPlatform;

// The counter: its right edge and height in the GUI, the icon's lift, the
// slide it comes in from and its speed, and where it hides.
constexpr double kCounterX = 318;
constexpr double kCounterY = 9;
constexpr double kIconLift = 2.5;
constexpr double kIconGap = 3;
constexpr double kSlideFrom = 120;
constexpr double kSlideStep = 3;
constexpr double kHidden = -100;
// The counter's colours below and from 40 coins (red in the low byte).
constexpr double kCoinsForAll = 40;
constexpr double kShortColour = 7763681;
constexpr double kFullColour = 15921579;
constexpr double kRightAligned = 2;
constexpr double kOutlined = 2;
constexpr double kGuiEvent = 64;
constexpr double kCounterFont = 1;
// The start conversion's frame; the randomizer's count that never runs out.
constexpr double kStartFrame = 14;
constexpr double kUnlimited = -9999;
// The play conversion: the reach, the margin a marker must lie inside the
// view, the lift of a marker measured from out of view, and the wait after.
constexpr double kNoDistance = 9999;
constexpr double kReach = 130;
constexpr double kViewMargin = -30;
constexpr double kOutOfViewLift = 50;
constexpr double kCooldown = 15;
constexpr double kStretch = 1.2;
// The flying cloud: in front of the objects, its sound, and 40 steps from
// the player to the spot 25 pixels above the marker.
constexpr double kCloudInFront = 50;
constexpr double kCloudPriority = 70;
constexpr double kCloudGain = 0.4;
constexpr double kCloudSpeed = 0.025;
constexpr double kAboveMarker = 25;

struct CloudCoinsStep : kwl::Frame {
    void Run();
    void StartConversion();
    void PlayConversion();
    void Counter();
};

}  // namespace

// create_CloudPlatform(marker): the marker becomes a platform on its layer.
KWL_ROUTINE_NAMED(oEvent_s44_create_CloudPlatform,
                  "kwl_Script_create_CloudPlatform@kwl_Object_oEvent_s44_CloudCoinsToPlatforms_Create_0", 1) {
    for (auto marker : With(arg(0))) {
        Call(fn::instance_create_layer, self[x], self[y], self[layer], Obj(kPlatform));
        Call(fn::instance_destroy);
    }
}

// create_CloudTransition(fromX, fromY, toX, toY): a cloud flies from the
// player to the marker; the effect object leaves the platform on arrival.
KWL_ROUTINE_NAMED(oEvent_s44_create_CloudTransition,
                  "kwl_Script_create_CloudTransition@kwl_Object_oEvent_s44_CloudCoinsToPlatforms_Create_0", 4) {
    Val fromX = arg(0);
    Val fromY = arg(1);
    Val toX = arg(2);
    Val toY = arg(3);
    Val cloud = Call(effect, Obj(a::oEffect), Spr(a::kSpriteFlyingCloud), fromX, fromY,
                     global[g::layer_Objects] - kCloudInFront, undefined, undefined, undefined, 0);
    for (auto flying : With(cloud)) {
        self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundCloudTransition), kCloudPriority, 0, kCloudGain);
        self[sprite_Loop] = 1;
        self[speed_H] = (toX - fromX) * kCloudSpeed;
        self[speed_V] = (toY - fromY) * kCloudSpeed;
        self[destinationX] = toX;
        self[destinationY] = toY;
    }
}

KWL_EVENT(kwl_Object_oEvent_s44_CloudCoinsToPlatforms_Create_0) {
    EventInherited();
    Call(object_Variables);
    self[stageNumber] = global[g::stageNumber];
    self[total_CloudCoins] = 0;
    self[coin_Cooldown] = 0;
    self[coin_Cloud_X] = kCounterX;
    self[coin_Cloud_Y] = kCounterY;
    self[coin_Cloud_IconX] = self[coin_Cloud_X];
    self[coin_Cloud_IconY] = self[coin_Cloud_Y] - kIconLift;
    self[coin_Cloud_IconWidth] = Call(fn::sprite_get_width, Spr(a::kSpriteCloudCoinCounter)) * 0.5 + kIconGap;
    self[coin_Cloud_OffsetX] = kSlideFrom;
    self[create_CloudPlatform] = Method(oEvent_s44_create_CloudPlatform);
    self[create_CloudTransition] = Method(oEvent_s44_create_CloudTransition);
}

KWL_EVENT_FRAME(kwl_Object_oEvent_s44_CloudCoinsToPlatforms_Step_0, CloudCoinsStep);

void CloudCoinsStep::Run() {
    if (IsTrue(global[g::mothMode][0])) {
        self[coin_Cloud_Y] = kHidden;
        self[coin_Cloud_IconY] = kHidden;
        return;
    }
    if (IsTrue(global[g::mode_Randomizer])) {
        self[coin_Cloud_Y] = kHidden;
        self[coin_Cloud_IconY] = kHidden;
    }
    if (Not(global[g::pause_All])) {
        Call(squish_Return, 1, 1);
        if (Gt(global[g::collected_CloudCoins], self[total_CloudCoins]) || IsTrue(global[g::mode_Randomizer])) {
            if (IsTrue(global[g::room_JustStarted])) {
                if (Eq(global[g::frameCount_Room], kStartFrame)) StartConversion();
            } else if (IsTrue(self[coin_Cooldown])) {
                self[coin_Cooldown] -= 1;
            } else {
                PlayConversion();
            }
        }
    }
    if (IsTrue(global[g::mode_Randomizer])) return;
    Counter();
}

// The markers at or below the players turn at once, as far as the coins go;
// the last player visited sets the height.
void CloudCoinsStep::StartConversion() {
    Val lowest = self[room_height];
    for (auto player : With(Obj(a::pPlayer))) {
        if (IsTrue(self[isPlayer])) lowest = self[y];
    }
    if (IsTrue(global[g::mode_Randomizer]) &&
        (IsTrue(global[g::option_Randomizer_Explorer]) || IsTrue(global[g::option_Randomizer_Order_Stages]))) {
        lowest = kUnlimited;
        self[total_CloudCoins] = kUnlimited;
    }
    Call(fn::instance_activate_object, Obj(kMarker));
    for (auto marker : With(Obj(kMarker))) {
        if (Ge(self[y], lowest)) {
            other[total_CloudCoins] += 1;
            Val turned = self[id];
            for (auto event : With(other)) CallMethod(Val(self[create_CloudPlatform]), turned);
        }
        if (Le(global[g::collected_CloudCoins], other[total_CloudCoins])) break;
    }
}

// The marker nearest the first player within reach; one out of view (or
// less than 30 pixels inside it) is measured from 50 pixels above it.
void CloudCoinsStep::PlayConversion() {
    Val nearest = kNoDistance;
    Val found = noone;
    Val playerX = Of(Obj(a::pPlayer))[x];
    Val playerY = Of(Obj(a::pPlayer))[y];
    for (auto marker : With(Obj(kMarker))) {
        Val seen = Call(inView, self[x], self[y], kViewMargin);
        Val pointY = IsTrue(seen) ? Val(self[y]) : Val(self[y] - kOutOfViewLift);
        Val distance = Call(fn::point_distance, playerX, playerY, self[x], pointY);
        if (Lt(distance, nearest) && Lt(distance, kReach)) {
            nearest = distance;
            found = self[id];
        }
    }
    if (Eq(found, noone)) return;
    Val markerX = Of(found)[x];
    Val markerY = Of(found)[y];
    Call(fn::instance_destroy, found);
    Call(squish_Set, 1, kStretch);
    self[total_CloudCoins] += 1;
    CallMethod(Val(self[create_CloudTransition]), playerX, playerY, markerX, markerY - kAboveMarker);
    self[coin_Cooldown] = kCooldown;
}

// The counter slides in and shows the coins left over 40, with the icon
// just left of the right-aligned text.
void CloudCoinsStep::Counter() {
    self[coin_Cloud_OffsetX] =
        Clamp(self[coin_Cloud_OffsetX] - Sign(self[coin_Cloud_OffsetX]) * kSlideStep, 0, 9999);
    Val colour = Lt(global[g::collected_CloudCoins], kCoinsForAll) ? kShortColour : kFullColour;
    Val left = Clamp(global[g::collected_CloudCoins] - self[total_CloudCoins], 0, 9999);
    Val text = ""_s;
    if (Lt(left, 10)) text = "0"_s;
    text = text + Call(fn::string, "{0}/40"_s, left);
    Val font = Call(font_Set, kCounterFont);
    Call(store_Text, self[coin_Cloud_X] + self[coin_Cloud_OffsetX], self[coin_Cloud_Y], text, font, colour,
         kRightAligned, undefined, kOutlined, self[squish_XScale], self[squish_YScale], kGuiEvent);
    self[coin_Cloud_IconX] = self[coin_Cloud_X] + self[coin_Cloud_OffsetX] -
                             Call(fn::string_length, text) * global[g::fontParameters][font][1] -
                             self[coin_Cloud_IconWidth];
}

KWL_EVENT(kwl_Object_oEvent_s44_CloudCoinsToPlatforms_Other_5) { Call(clear_Surface_Text); }

KWL_EVENT(kwl_Object_oEvent_s44_CloudCoinsToPlatforms_Draw_64) {
    Call(fn::draw_sprite, Spr(a::kSpriteCloudCoinCounter), global[g::frame_Coin], self[coin_Cloud_IconX],
         self[coin_Cloud_IconY]);
}
