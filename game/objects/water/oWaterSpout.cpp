// Water rising out of the stage: the fountain column oWaterFountain (a water
// body whose rise and fall the front water batcher drives; its own events set
// it up, find the surface it stands in and draw it), the short-lived spout
// oWaterSpout that grows, holds, collapses and goes on a timer, and the
// harmless spout bullet.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

// The fountain: its wait between moves, its speed unit, and the frames to its
// sprite and water-line set-up.
constexpr double kFountainWait = 30;
constexpr double kFountainSpeed = 0.5;
constexpr int kFountainSetUp = 10;
// Not found yet: the water line far outside any room.
constexpr double kNoLine = -9999;
// The lava surface is drawn this far below the top of the water.
constexpr double kLineDrop = 4;
constexpr int kLava = 2;

// The spout slides out of walls 3 pixels at a time unless the wall goes on
// 20 pixels further.
constexpr double kSlideStep = 3;
constexpr double kWallReach = 20;
// The ground is searched 10 pixels at a time down to 900 pixels, then found
// to the pixel within 8 pixels above.
constexpr double kCoarseStep = 10;
constexpr double kSearchDepth = 900;
constexpr int kFineSteps = 8;
constexpr double kFineBack = 3;
// A spout whose ground is at its own position counts it 8 pixels down.
constexpr double kGroundAtFoot = 8;
// Its starting height, growth per step, and heights per 10 pixels of drop.
constexpr double kStartScale = 0.4;
constexpr double kGrowth = 0.125;
constexpr double kScalePerTen = 0.25;
// Frames of life outside water, doubled in water; the end phase's length.
constexpr double kLife = 240;
constexpr double kEndPhase = 60;
constexpr double kMaxLife = 9999;
// The collapse: 24 steps to shrink, 0.05 of alpha a step; below 0.25 the
// spout stops colliding.
constexpr double kCollapseSteps = 24;
constexpr double kFade = 0.05;
constexpr double kGoneAlpha = 0.25;
// The bullet loops from this frame after its first pass.
constexpr int kBulletLoopFrame = 4;

}  // namespace

KWL_EVENT(kwl_Object_oWaterFountain_Create_0) {
    EventInherited();
    self[sprite_index] = Spr(a::kSpriteFountain);
    self[pause_Action] = 0;
    self[pause_Action_Window] = kFountainWait;
    self[distance_Max] = self[image_yscale];
    self[direction_V] = -1;
    self[saved_move_Speed] = kFountainSpeed;
    self[move_Speed] = self[saved_move_Speed];
    self[accel_Move] = 0;
    self[waterLine_Y1] = kNoLine;
    self[waterLine_Y2] = kNoLine;
    self[drawAlpha] = 0;
    self[isSpawned] = 0;
    self[alarm][0] = kFountainSetUp;
}

// The sprite by water type; the surface of the first water body that holds
// the column.
KWL_EVENT(kwl_Object_oWaterFountain_Alarm_0) {
    if (Eq(self[waterType], kLava)) {
        self[sprite_index] = Spr(a::kSpriteFountainLava);
    } else if (Eq(self[waterType], 1)) {
        self[sprite_index] = Spr(a::kSpriteFountainPsychic);
    } else {
        self[sprite_index] = Spr(a::kSpriteFountain);
    }
    Val fountain = self[id];
    for (auto body : With(Obj(a::oWater))) {
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], fountain))) {
            Of(fountain)[waterLine_Y1] = Of(fountain)[x];
            Of(fountain)[waterLine_Y2] = self[bbox_top] + kLineDrop;
            break;
        }
    }
}

KWL_EVENT(kwl_Object_oWaterFountain_Step_2) {
    EventInherited();
    self[drawAlpha] = Lt(self[bbox_top], self[waterLine_Y2]);
}

// A lava column shows the lava's surface where it breaks through.
KWL_EVENT(kwl_Object_oWaterFountain_Draw_0) {
    if (Not(self[isSpawned])) return;
    Call(fn::draw_self);
    if (Eq(self[waterType], kLava)) {
        Call(fn::draw_sprite_ext, Spr(a::kSpriteLavaSurface), self[image_index], self[waterLine_Y1],
             self[waterLine_Y2], 1, 1, self[image_angle], self[image_blend], self[drawAlpha]);
    }
}

namespace {

struct SpoutCreate : kwl::Frame {
    void Run() {
        EventInherited();
        self[hide] = 0;
        SlideOutOfWalls();
        double c = 0, f = 0;
        for (c = 0; c < kSearchDepth; c += kCoarseStep) {
            Val p = self[y] + c;
            if (Gt(p, self[room_height])) break;
            if (Meets(self[x], p, a::pCollision)) {
                p = p - kCoarseStep;
                for (f = 1; f <= kFineSteps; ++f) {
                    if (Meets(self[x], p + f, a::pCollision)) {
                        f -= kFineBack;
                        break;
                    }
                }
                break;
            }
        }
        self[image_yscale] = kStartScale;
        if (c == 0) c = kGroundAtFoot;
        self[scaleMax] = ((c + f) / kCoarseStep + 1) * kScalePerTen;
        self[lifeSpan] = kLife + kLife * (Meets(self[x], self[y], a::oWater) ? 1 : 0);
        self[lifeDrain] = 1;
    }

    bool Meets(const Val& px, const Val& py, int32_t object) {
        return IsTrue(Call(fn::place_meeting, px, py, Obj(object)));
    }

    void SlideOutOfWalls() {
        for (int d : {-1, 1}) {
            while (Meets(self[x], self[y], a::pCollision_Solid)) {
                if (Meets(self[x] + kWallReach * d, self[y], a::pCollision_Solid)) break;
                self[x] += kSlideStep * d;
            }
        }
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oWaterSpout_Create_0, SpoutCreate);

KWL_EVENT(kwl_Object_oWaterSpout_Step_0) {
    if (IsTrue(global[g::pause_All])) return;
    if (Lt(self[lifeSpan], self[lifeDrain])) self[lifeDrain] = 1;
    self[lifeSpan] = Clamp(self[lifeSpan] - self[lifeDrain], 0, kMaxLife);
    if (Ne(self[sprite_index], Spr(a::kSpriteSpoutCollapse))) {
        self[image_yscale] = Clamp(self[image_yscale] + kGrowth, 1, self[scaleMax]);
        return;
    }
    Val shrink = (self[scaleMax] - 0.5) / kCollapseSteps * self[lifeDrain];
    self[image_yscale] = Clamp(self[image_yscale] - shrink, 1, self[scaleMax]);
    if (Lt(self[image_alpha], kGoneAlpha)) {
        self[mask_index] = Spr(a::kSpriteWakeFirstFrame);
    } else {
        self[image_alpha] -= kFade;
    }
}

// The phases: rising and holding, the last stretch, the collapse, gone.
KWL_EVENT(kwl_Object_oWaterSpout_Other_7) {
    if (Eq(self[sprite_index], Spr(a::kSpriteSpoutRise))) {
        if (Le(self[lifeSpan], kEndPhase)) {
            self[sprite_index] = Spr(a::kSpriteSpoutEnd);
            self[image_index] = 0;
        }
    } else if (Eq(self[sprite_index], Spr(a::kSpriteSpoutEnd))) {
        if (Not(self[lifeSpan])) {
            self[sprite_index] = Spr(a::kSpriteSpoutCollapse);
            self[image_index] = 0;
        }
    } else if (Eq(self[sprite_index], Spr(a::kSpriteSpoutCollapse))) {
        Call(fn::instance_destroy);
    }
}

KWL_EVENT(kwl_Object_oWaterSpout_Bullet_Create_0) {
    EventInherited();
    self[dealsDamage] = 0;
}

KWL_EVENT(kwl_Object_oWaterSpout_Bullet_Other_7) {
    self[image_index] = kBulletLoopFrame;
    self[image_speed] = Call(imageSpeed_Scale);
}
