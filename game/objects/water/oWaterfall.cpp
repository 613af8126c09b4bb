// Waterfalls: the falling column oWaterfall, its lip oWaterfallTop, and the
// splash pair oWaterfall_Splash (with its one-tile variant). Every piece
// follows a water type (2 is lava) that picks its sprite or colours; none
// animates through the runner: all pieces of one type show the stage
// manager's shared frame for that type.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

// Frames to the sprite choice: the room's instance routines have set the
// water type by then.
constexpr int kSpriteDelay = 14;
// The lip draws in front of where it was placed.
constexpr double kLipLift = 50;
// Splash colours (0xBBGGRR) by water type: the splash sprite, and the thin
// fill strip under it.
constexpr double kSplash[3] = {11560500, 9715079, 2055116};
constexpr double kFill[3] = {8535825, 7480401, 1453738};
// The rear splash sits behind the water layer; a bucket pushes the front
// one behind it too.
constexpr double kRearDepth = 20;
constexpr double kBucketDepth = 10;
// The bucket's default state: a bucket in it leaves the splash alone.
constexpr int kBucketDefaultState = 34;
// The splash drawing starts this far left of the splash and is a pixel wider
// than its scale on each side; the fill strip is a tenth of its height.
constexpr double kSplashLeft = 5;
constexpr double kFillHeight = 0.1;

// The water type as a table index, or -1 outside 0-2.
int TypeIndex(kwl::Frame& f) {
    for (int t = 0; t < 3; ++t) {
        if (Eq(f.self[waterType], t)) return t;
    }
    return -1;
}

}  // namespace

KWL_EVENT(kwl_Object_oWaterfall_Create_0) {
    EventInherited();
    Call(object_Variables);
    self[waterType] = 0;
    self[returnWaterType] = self[waterType];
    self[image_speed] = Call(imageSpeed_Scale, 0);
    self[alarm][0] = kSpriteDelay;
}

KWL_EVENT(kwl_Object_oWaterfall_Alarm_0) {
    const int32_t sprites[3] = {a::kSpriteWaterfallA, a::kSpriteWaterfallB, a::kSpriteWaterfallLava};
    int t = TypeIndex(*this);
    if (t >= 0) self[sprite_index] = Spr(sprites[t]);
}

// A marker over the waterfall gives it the mean of its two scales as alpha
// and goes.
KWL_EVENT(kwl_Object_oWaterfall_Collision_oMovement_Alpha) {
    for (auto marker : With(other)) {
        other[image_alpha] = (self[image_xscale] + self[image_yscale]) * 0.5;
        Call(object_Destroy);
    }
}

KWL_EVENT(kwl_Object_oWaterfallTop_Create_0) {
    EventInherited();
    Call(object_Variables);
    self[waterType] = 0;
    self[image_speed] = Call(imageSpeed_Scale, 0);
    self[alarm][0] = kSpriteDelay;
    self[depth] = self[depth] - kLipLift;
}

KWL_EVENT(kwl_Object_oWaterfallTop_Alarm_0) {
    const int32_t sprites[3] = {a::kSpriteWaterfallTopA, a::kSpriteWaterfallTopB, a::kSpriteWaterfallTopLava};
    int t = TypeIndex(*this);
    if (t >= 0) self[sprite_index] = Spr(sprites[t]);
}

// The lip shows the shared frame of its type, the type truncated to a whole
// number as an index (1.5 shows type 1's frame). A type outside the three
// has no shared frame: rather than read past the table, which would stop the
// step with an error, the lip keeps its own frame.
KWL_EVENT(kwl_Object_oWaterfallTop_Step_0) {
    const int32_t t = ToInt(self[waterType]);
    if (t >= 0 && t < 3) self[image_index] = global[g::frame_Waterfall][t];
}

KWL_EVENT(kwl_Object_oWaterfallTop_Draw_0) { Call(fn::draw_self); }

KWL_EVENT(kwl_Object_oWaterfall_Splash_Create_0) {
    EventInherited();
    self[cFill] = kFill[0];
    self[cSplash] = kSplash[0];
    self[speed_H] = 0;
    self[rearWater] = -1;
    self[isFront] = 1;
    self[waterType_Last] = -1;
}

KWL_EVENT(kwl_Object_oWaterfall_Splash_1Tile_Create_0) {
    EventInherited();
    Call(object_Variables);
    self[waterType] = 0;
    self[returnWaterType] = self[waterType];
    self[image_speed] = Call(imageSpeed_Scale, 0);
}

// On a change of water type: new colours; a front splash makes its rear copy
// on the first pass and hands it the type on the second.
KWL_EVENT(kwl_Object_oWaterfall_Splash_Step_0) {
    if (Eq(self[waterType_Last], self[waterType])) return;
    self[waterType_Last] = self[waterType];
    int t = TypeIndex(*this);
    if (t >= 0) {
        self[cSplash] = kSplash[t];
        self[cFill] = kFill[t];
    }
    for (int pass = 0; pass < 2; ++pass) {
        if (Not(self[isFront])) continue;
        if (IsTrue(self[rearWater])) {
            for (auto rear : With(self[rearWater])) {
                self[waterType] = other[waterType];
                self[returnWaterType] = self[waterType];
            }
        } else {
            self[rearWater] = Call(fn::instance_create_depth, self[x], self[y] - 2,
                                   global[g::layer_Water] + kRearDepth, self[object_index]);
            for (auto rear : With(self[rearWater])) {
                self[isFront] = 0;
                self[image_xscale] = other[image_xscale];
                self[image_yscale] = other[image_yscale];
            }
        }
        self[depth] = global[g::layer_Water_Front];
    }
}

KWL_EVENT(kwl_Object_oWaterfall_Splash_Step_2) {
    self[drawOffset_X] = self[x] - kSplashLeft;
    self[drawSquish_X] = self[image_xscale] + 1;
}

KWL_EVENT(kwl_Object_oWaterfall_Splash_Collision_oBucket) {
    if (Ne(other[baseState], kBucketDefaultState)) self[depth] = global[g::layer_Water] + kBucketDepth;
}

// Only the rear copy draws: the splash and, squashed under it, the fill.
KWL_EVENT(kwl_Object_oWaterfall_Splash_Draw_0) {
    if (IsTrue(self[isFront])) return;
    Call(fn::draw_sprite_ext, Spr(a::kSpriteWaterfallSplash), 0, self[drawOffset_X], self[bbox_top],
         self[drawSquish_X], 1, 0, self[cSplash], 1);
    Call(fn::draw_sprite_ext, Spr(a::kSpriteWaterfallSplash), 0, self[drawOffset_X], self[bbox_top],
         self[drawSquish_X], kFillHeight, 0, self[cFill], 1);
}
