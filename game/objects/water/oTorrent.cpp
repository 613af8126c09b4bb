// The torrent, oTorrent: a rectangular current, scaled to its area and rotated
// to its flow (0 right, 90 up, 180 left, 270 down). Five frames after creation
// it fills itself with a stream of bubbles that drift along the flow (the
// object batcher moves and recycles them); while a player overlaps it, it
// pushes the player along the flow and damps the motion across it.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

// The speed of the flow and of its bubbles, pixels per frame.
constexpr double kScrollSpeed = 1.5;
// Bubbles per pixel of the inner box's mean side.
constexpr double kBubbleDensity = 0.1;
// The inner box the bubbles are spread over: inset from the mask's edges,
// deeper at the top so no bubble shows above the water line.
constexpr double kInsetSide = 5;
constexpr double kInsetTop = 10;
// Frames before the set-up: the room's instance routines have placed and
// rotated the torrent by then.
constexpr int kSetUpDelay = 5;
// A quarter of the flow is added to the speed along it each step; the speed
// across it keeps 92.5 %.
constexpr double kPushShare = 0.25;
constexpr double kCrossDamping = 0.925;
// An ordinary player never rises faster than this in an upward torrent.
constexpr double kRiseLimit = -2;
// The rider's steering moves the held flow speed by this much.
constexpr double kSteerShare = 0.5;
// The mount's attack, and its speeds attacking with and against the flow.
constexpr int kMountAttack = 36;
constexpr double kAttackWithFlow = 6;
constexpr double kAttackAgainstFlow = 2;
// The chaos modifier that inverts the controls.
constexpr int kInvertedControls = 76;
// What the player's update reads of the current that pushed it this step.
constexpr double kConveyorHorizontal = 9999;
constexpr double kConveyorVertical = -9999;
// The comparison epsilon of the runtime, for the rider's speed cap.
constexpr double kEpsilon = 0.00001;

constexpr int kHorizontal = 1;
constexpr int kVertical = 2;

}  // namespace

KWL_EVENT(kwl_Object_oTorrent_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[scrollSpeed] = kScrollSpeed;
    self[aLength] = 0;
    self[alarm][0] = kSetUpDelay;
}

namespace {

struct TorrentSetUp : kwl::Frame {
    Val angle, x1, x2, y1, y2;

    void Run() {
        angle = Call(angle_Correction, self[image_angle], 1);
        x1 = self[bbox_left] + kInsetSide;
        x2 = self[bbox_right] - kInsetSide;
        y1 = self[bbox_top] + kInsetTop;
        y2 = self[bbox_bottom] - kInsetSide;
        Val size = ((x2 - x1) + (y2 - y1)) * 0.5;
        self[isInView] = 0;
        self[hide] = 1;
        self[bubbleDensity] = kBubbleDensity;
        self[bubbles] = -1;
        Call(set_Direction, -1);
        // Even bubbles weave in front of the front water, odd ones behind it.
        Val depths[2] = {global[g::layer_Objects], global[g::layer_Water_Front] + 25};
        int axis = 0, sign = 0;
        if (Eq(angle, 0)) axis = kHorizontal, sign = 1;
        else if (Eq(angle, 90)) axis = kVertical, sign = -1;
        else if (Eq(angle, 180)) axis = kHorizontal, sign = -1;
        else if (Eq(angle, 270)) axis = kVertical, sign = 1;
        // Any other angle flows nowhere: no bubbles and no direction array,
        // and the collision event leaves players alone.
        if (axis != 0) {
            self[object_Direction][0] = axis;
            self[object_Direction][1] = sign;
            int count = ToInt(Call(fn::ceil, size * self[bubbleDensity]));
            Val flowSpeed = self[scrollSpeed] * sign;
            Val extent = axis == kHorizontal ? Val(x2 - x1) : Val(y2 - y1);
            Val spacing = (extent / count) * sign;
            // Rightward and downward streams start at the low edge, the
            // others at the high one.
            Val start = axis == kHorizontal ? (sign > 0 ? x1 : x2) : (sign > 0 ? y1 : y2);
            for (int i = 0; i < count; ++i) {
                Val along = start + spacing * i;
                Val bx, by;
                if (axis == kHorizontal) {
                    bx = along;
                    by = IRandomRange(y1, y2);
                } else {
                    bx = IRandomRange(x1, x2);
                    by = along;
                }
                Val depthAt = depths[IsTrue(Call(isEven, i)) ? 1 : 0];
                self[bubbles][i] = Call(fn::instance_create_depth, bx, by, depthAt, Obj(a::oParticle_Bubble));
                Val torrentAxis = self[object_Direction][0];
                for (auto bubble : With(self[bubbles][i])) {
                    if (axis == kHorizontal) {
                        self[speed_H] = flowSpeed;
                    } else {
                        self[speed_V] = flowSpeed;
                    }
                    Call(set_Direction, torrentAxis);
                }
            }
        }
        self[aLength] = IsTrue(Call(fn::is_array, self[bubbles])) ? Call(fn::array_length, self[bubbles]) : Val(0);
        self[isActive] = 1;
    }
};

// The push on one player, run with the player as self and the torrent as
// other.
struct TorrentPush : kwl::Frame {
    Val flow, spd;

    void Run() {
        if (Not(self[isActive]) || IsTrue(global[g::pause_All]) || IsTrue(global[g::mothMode][0])) return;
        // A torrent that flows nowhere has no direction array to push by.
        if (Not(Call(fn::is_array, self[object_Direction]))) return;
        for (auto player : With(other)) Push();
    }

    void Push() {
        if (IsTrue(self[isAnimating])) return;
        bool thrown = IsTrue(self[isCompanion]) && IsTrue(Of(self[otherPlayer])[substate_THROW_PLAYER]);
        if (Not(self[isPlayer]) && !thrown) return;
        flow = other[object_Direction][1] * other[scrollSpeed];
        spd = other[scrollSpeed];
        if (Eq(other[object_Direction][0], kHorizontal)) {
            Horizontal();
        } else {
            Vertical();
        }
    }

    bool Rider() { return Eq(self[state_MOUNT_ID], Obj(a::oVorido)); }
    double Invert() { return IsTrue(Call(modifier_Check, kInvertedControls)) ? -1 : 1; }

    void Horizontal() {
        if (IsTrue(Call(fn::place_meeting, self[x] + flow, self[y], Obj(a::pCollision)))) flow = 0;
        if (Rider()) {
            if (Eq(self[substate_ATTACK], kMountAttack)) {
                bool downstream = Eq(self[object_Direction], Sign(flow));
                self[accel_Move] = self[object_Direction] * (downstream ? kAttackWithFlow : kAttackAgainstFlow);
                self[accel_Run] = 0;
            } else {
                Val input = (self[act_Right] - self[act_Left]) * Invert();
                spd = spd + input * kSteerShare * Sign(flow);
                self[accel_Move] += flow * kPushShare;
                if (ToReal(Abs(self[accel_Move]) - spd) > kEpsilon) {
                    self[accel_Move] = spd * Sign(flow);
                }
            }
        } else {
            self[accel_Move] += flow * kPushShare;
        }
        self[speed_V] *= kCrossDamping;
        self[isConveyor] = kConveyorHorizontal;
    }

    void Vertical() {
        if (IsTrue(Call(fn::place_meeting, self[x], self[y] + flow, Obj(a::pCollision)))) flow = 0;
        if (Rider()) {
            if (Eq(self[substate_ATTACK], kMountAttack)) {
                self[accel_Move] = self[object_Direction] * kAttackAgainstFlow;
                self[accel_Run] = 0;
            }
            Val input = (self[act_Down] - self[act_Up]) * Invert();
            spd = spd + input * kSteerShare * Sign(flow);
            self[speed_V] += flow * kPushShare;
            if (ToReal(Abs(self[speed_V]) - spd) > kEpsilon) {
                self[speed_V] = spd * Sign(flow);
            }
        } else {
            self[speed_V] += flow * kPushShare;
            if (Lt(self[speed_V], kRiseLimit)) self[speed_V] = kRiseLimit;
        }
        self[accel_Move] *= kCrossDamping;
        if (Eq(self[isConveyor], kConveyorHorizontal)) {
            self[isConveyor] *= 2;
        } else {
            self[isConveyor] = kConveyorVertical;
        }
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oTorrent_Alarm_0, TorrentSetUp);

// Self is the torrent and other the player; the push runs with the player as
// self.
KWL_EVENT_FRAME(kwl_Object_oTorrent_Collision_pPlayer, TorrentPush);
