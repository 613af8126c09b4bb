// The object batcher's stingray passes of its begin step: stingrays leap in
// arcs from their origin and land again; one that leaves the view to a side
// waits off-screen and comes back in from the other side once the entry
// column is free; ghosts glide, fade and reset to their origin with every
// stingray of their spawner. The ear and the two wings follow the body and
// take their depths from it; while paused they only keep animating with it.
#include "game/objects/stage/oInstanceBatcher_Objects.h"

#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

constexpr double kParked = -9999;
// How far past a view edge a stingray leaves, and how far inside its band it
// comes back.
constexpr double kEdgeBand = 50;
constexpr double kReEntry = 10;
// Frames on the ground after a landing, and after a ghost's reset.
constexpr double kLandingPause = 6;
constexpr double kGhostPause = 45;
// The arc: gravity per frame, its share near the top, the top falling speed.
constexpr double kRayGravity = 0.075;
constexpr double kNearTop = 0.33;
constexpr double kRayFall = 2.65;
// A ghost fades once past the top of its leap, gliding at this speed.
constexpr double kGlideSpeed = 0.05;
// The room frame from which stingrays that turn at each leap start turning.
constexpr double kTurnFrom = 60;

}  // namespace

void ObjectBatcherBeginStep::StingrayParts() {
    for (auto ray : With(Obj(a::oRaybow))) {
        Val spd = self[image_speed];
        // The parts come a step after the body: until then they are noone.
        for (const kwl::Var* part : {&ear, &wing_front, &wing_back}) {
            for (auto piece : With(self[*part])) self[image_speed] = spd;
        }
    }
}

void ObjectBatcherBeginStep::Stingrays() {
    Val vx1 = global[g::view_X];
    Val vx2 = global[g::view_X2];
    Val frames = self[stingrayFrames];
    for (auto ray : With(Obj(a::oRaybow))) {
        bool destroy = false;
        Val right = vx2 + kEdgeBand;
        Val left = vx1 - kEdgeBand;
        if (Not(self[isGhost])) {
            if (Ne(self[waitingRoom], 0)) {
                self[x] = Eq(self[waitingRoom], -1) ? right - kReEntry : left + kReEntry;
                Val me = self[id];
                Val column = self[x];
                int n = 0;
                for (auto otherRay : With(Obj(a::oRaybow))) {
                    if (Eq(self[id], me)) continue;
                    if (IsTrue(Call(collision_PointInRectangle, self[x], self[y], column - kEdgeBand, -100,
                                    column + kEdgeBand, self[room_height] + 100))) {
                        ++n;
                    }
                }
                if (n > 0) {
                    self[x] = kParked;
                    self[y] = kParked;
                } else {
                    self[waitingRoom] = 0;
                    if (Lt(self[y], self[origin_Y] - self[distance_V])) {
                        self[y] = self[origin_Y];
                        self[speed_V] = -self[distance_V];
                    } else {
                        self[y] = self[lastY];
                        self[speed_V] = self[lastSpeed_V];
                    }
                }
            } else if (Not(self[onLanding_Invert_H])) {
                if (Gt(self[x], right)) {
                    self[waitingRoom] = 1;
                } else if (Lt(self[x], left)) {
                    self[waitingRoom] = -1;
                }
                if (Ne(self[waitingRoom], 0)) {
                    self[lastY] = self[y];
                    self[lastSpeed_V] = self[speed_V];
                    self[x] = kParked;
                    self[y] = kParked;
                }
            }
        }
        if (Eq(self[waitingRoom], 0)) {
            self[x] += self[speed_H];
            self[image_xscale] = Sign(self[speed_H]);
            if (IsTrue(self[pause_Action])) {
                self[pause_Action] -= 1;
                if (Eq(self[pause_Action], 0)) destroy = Leap(vx1, vx2);
            } else {
                self[y] += self[speed_V];
                if (IsTrue(self[isGhost])) {
                    Glide(frames);
                } else if (Ge(self[y], self[origin_Y])) {
                    if (IsTrue(self[selfdestruct])) destroy = true;
                    self[y] = self[origin_Y];
                    double d = IsTrue(self[pause_Action]) && IsTrue(self[onLanding_Invert_H]) ? -1 : 1;
                    self[speed_H] = self[direction_H] * d;
                    self[speed_V] = 0;
                    self[pause_Action] = kLandingPause;
                }
                if (Le(self[speed_V], kRayFall)) {
                    double g = Lt(Abs(self[speed_V]), kNearTop) ? kNearTop : 1;
                    self[speed_V] += kRayGravity * g;
                } else {
                    self[speed_V] = kRayFall;
                }
            }
        }
        RayParts(destroy);
    }
}

// The start of a leap: the turn, the leap's speeds and its sound, heard from
// the nearest view edge. A stingray from a spawner goes at its first leap.
bool ObjectBatcherBeginStep::Leap(const Val& vx1, const Val& vx2) {
    if (IsTrue(self[onLanding_Invert_H]) && Ge(global[g::frameCount_Room], kTurnFrom)) {
        self[direction_H] = -self[direction_H];
    }
    self[speed_H] = self[distance_H] * self[direction_H];
    self[speed_V] = -self[distance_V];
    bool destroy = Not(self[isSpawned]);
    Val sx = self[x];
    if (Lt(sx, vx1)) {
        sx = vx1 + 20;
    } else if (Gt(sx, vx2)) {
        sx = vx2 - 20;
    }
    Call(emitter_Position, sx, self[room_height] - 60);
    if (IsTrue(self[isGhost])) {
        Call(sfx_Play, Snd(a::kSoundGhostRayLeap), 100, false, self[isInView] * 0.2);
    } else {
        Call(sfx_Play, Snd(a::kSoundRayLeap), 100, false, self[isInView] * 0.1);
    }
    return destroy;
}

// A ghost glides once its leap slows near the top, fades past the top, and
// once its glide has played through starts again from its origin together
// with every stingray of its spawner.
void ObjectBatcherBeginStep::Glide(const Val& frames) {
    bool glide = Ne(self[sprite_index], Spr(a::kSpriteStingray));
    if (glide && Gt(self[speed_V], -2) && Ge(self[image_index], 6) && Le(self[image_index], 7)) {
        self[sprite_index] = Spr(a::kSpriteStingray);
        self[image_index] = 0;
    }
    if (Ge(self[speed_V], kGlideSpeed)) {
        self[image_alpha] = Clamp(self[image_alpha] - 0.05, 0, 1);
        self[isGhost_Fade] = 1;
        self[speed_H] *= 0.95;
        self[speed_V] = kGlideSpeed;
    }
    for (const kwl::Var* part : {&wing_back, &ear, &wing_front}) {
        for (auto piece : With(self[*part])) self[visible] = glide;
    }
    if (Ge(self[image_index], frames) && IsTrue(self[isGhost_Fade])) {
        auto reset = [this] {
            self[speed_H] = 0;
            self[speed_V] = 0;
            self[x] = self[origin_X];
            self[y] = self[origin_Y];
            self[image_Reset] = 1;
            self[isGhost_Fade] = 0;
            self[pause_Action] = kGhostPause;
        };
        reset();
        if (Ne(self[isSpawnLinked], -4)) {
            for (auto spawner : With(self[isSpawnLinked])) {
                Val list = self[list_actors];
                int count = ToInt(Call(fn::ds_list_size, list));
                for (int i = 0; i < count; ++i) {
                    for (auto linked : With(Call(fn::ds_list_find_value, list, i))) reset();
                }
            }
        }
    }
}

// The body's depth and the parts' positions, depths and looks; the ear and
// front wing come to the enemies' layer while no player stands below the
// stingray's top.
void ObjectBatcherBeginStep::RayParts(bool destroy) {
    Val px = self[x];
    Val py = self[y] + self[speed_V];
    self[drawOffset_Y] = py;
    Val top = self[bbox_top];
    Val xs = self[image_xscale];
    bool reset = IsTrue(self[image_Reset]);
    Val spd = self[image_speed];
    bool front = true;
    if (Not(global[g::option_Controls_Multiplayer])) {
        for (auto player : With(Obj(a::pPlayer))) {
            if (IsTrue(self[isPlayer]) && Gt(self[bbox_bottom], top)) {
                front = false;
                break;
            }
        }
    }
    if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::kSolidFamily)))) {
        self[depth] = global[g::layer_Objects_Front] - self[depthOffset];
        front = false;
    } else {
        self[depth] = global[g::layer_Objects] - self[depthOffset];
    }
    if (reset) {
        self[image_index] = 0;
        self[image_alpha] = 1;
        if (IsTrue(self[isGhost])) self[sprite_index] = Spr(a::kSpriteStingrayLeap);
    }
    Val body = self[depth];
    Val alpha = self[image_alpha];
    struct Part {
        const kwl::Var* name;
        Val depth;
    };
    const Part parts[] = {
        {&wing_back, body + 10},
        {&ear, front ? global[g::layer_Enemies] + 11 : body - 5},
        {&wing_front, front ? global[g::layer_Enemies] + 10 : body - 10},
    };
    for (const Part& part : parts) {
        for (auto piece : With(self[*part.name])) {
            self[x] = px;
            self[y] = py;
            self[drawOffset_Y] = py;
            self[depth] = part.depth;
            self[image_speed] = spd;
            self[image_xscale] = xs;
            self[image_alpha] = alpha;
            if (reset) self[image_index] = 0;
        }
    }
    self[image_Reset] = 0;
    if (destroy) {
        for (const kwl::Var* part : {&ear, &wing_front, &wing_back}) {
            if (IsTrue(Call(fn::instance_exists, self[*part]))) Call(fn::instance_destroy, self[*part]);
        }
        Call(object_Destroy);
    }
}
