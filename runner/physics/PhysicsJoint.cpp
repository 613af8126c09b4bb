// Joint records: each kit joint made by game code gets a global id (from 1,
// never reused) and a record that reads and writes its values in room units.
//
// The kit has no rope joint and gives springs as stiffness and damping: a
// rope is a distance joint whose length may shrink to nothing, and the
// spring frequency and damping ratio game code sets are kept in the record
// and turned into the kit's stiffness and damping.
#include <float.h>
#include <math.h>

#include <algorithm>

#include <map>
#include <memory>

#include "runner/physics/Physics_Internal.h"

namespace {

// One map holds the records of every world, so an id alone is enough to reach a joint. It is a
// function-local static, built on first use, so it does not depend on the order in which source
// files initialise their globals. Each record sits behind a unique_ptr: a raw pointer handed out
// stays good while other records come and go, until its own entry is erased.
std::map<int32_t, std::unique_ptr<CPhysicsJoint>>& Joints() {
    static std::map<int32_t, std::unique_ptr<CPhysicsJoint>> joints;
    return joints;
}
// Counts up on each creation and is not lowered by a delete, so a stale id finds nothing rather
// than a newer joint.
int32_t g_nextJointId = 1;

// The kit's spring constants for a frequency (Hz) and damping ratio; a
// frequency of 0 is no spring.
void SpringOf(const CPhysicsJoint* j, bool angular, float* stiffness, float* damping) {
    *stiffness = 0;
    *damping = 0;
    // Leaving both constants at 0 is what ApplySpring reads as "no spring"; a negative frequency
    // ends here too.
    if (j->frequency <= 0) return;
    b2Body* a = j->joint->GetBodyA();
    b2Body* b = j->joint->GetBodyB();
    if (angular) {
        b2AngularStiffness(*stiffness, *damping, j->frequency, j->dampingRatio, a, b);
    } else {
        // The kit works from the bodies' masses as they stand now, so a later change of mass
        // reaches the spring only when it is applied again. Two bodies of mass 2 have an effective
        // mass of 2*2/(2+2) = 1; at 1 Hz and ratio 0.5 the stiffness is (2*pi)^2, about 39.5, and
        // the damping 2*0.5*2*pi, about 6.28.
        b2LinearStiffness(*stiffness, *damping, j->frequency, j->dampingRatio, a, b);
    }
}

// Pushes the record's frequency and damping ratio into the kit joint. A rope is a distance joint
// to the kit but has its own kind here, so it falls to the default case and its length limits are
// not overwritten.
void ApplySpring(CPhysicsJoint* j) {
    float k = 0, d = 0;
    switch (j->kind) {
    case JOINT_DISTANCE: {
        auto* dj = static_cast<b2DistanceJoint*>(j->joint);
        SpringOf(j, false, &k, &d);
        dj->SetStiffness(k);
        dj->SetDamping(d);
        // A spring stretches freely; without one the joint is a rod.
        dj->SetMinLength(k > 0 ? 0.0f : dj->GetLength());
        dj->SetMaxLength(k > 0 ? FLT_MAX : dj->GetLength());
        break;
    }
    case JOINT_WHEEL:
        SpringOf(j, false, &k, &d);
        static_cast<b2WheelJoint*>(j->joint)->SetStiffness(k);
        static_cast<b2WheelJoint*>(j->joint)->SetDamping(d);
        break;
    case JOINT_WELD:
        // A weld's spring resists turning, so it takes the angular constants, worked out from the
        // inertias instead of the masses.
        SpringOf(j, true, &k, &d);
        static_cast<b2WeldJoint*>(j->joint)->SetStiffness(k);
        static_cast<b2WeldJoint*>(j->joint)->SetDamping(d);
        break;
    default:
        break;
    }
}

void WakeBoth(b2Joint* joint) {
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
}

}  // namespace

// Makes a pair the kit accepts, with the lower limit winning: (5, 3) becomes (5, 5). The first
// test is false for a NaN on either side, so those fall through: a NaN lower becomes 0 and a NaN
// upper becomes the lower, which turns (NaN, -2) into (0, 0).
void Physics_OrderLimits(float* lower, float* upper) {
    if (*lower <= *upper) return;
    if (isnan(*lower)) *lower = 0;
    if (isnan(*upper) || *upper < *lower) *upper = *lower;
}

CPhysicsJoint* PhysicsJoint_Find(int32_t id) {
    auto it = Joints().find(id);
    return it != Joints().end() ? it->second.get() : nullptr;
}

// Walks the records of all worlds, because the map is keyed by id and not by kit pointer; the cost
// grows with the number of joints.
CPhysicsJoint* PhysicsJoint_FindByKitJoint(const b2Joint* joint) {
    for (auto& [id, record] : Joints()) {
        if (record->joint == joint) return record.get();
    }
    return nullptr;
}

CPhysicsJoint* CPhysicsWorld::CreateJoint(const b2JointDef& def, PhysicsJointKind kind) {
    def.bodyA->SetAwake(true);
    def.bodyB->SetAwake(true);
    auto record = std::make_unique<CPhysicsJoint>();
    record->world = this;
    record->joint = world.CreateJoint(&def);
    record->id = g_nextJointId++;
    record->kind = kind;
    // Taken before the move below, which leaves the unique_ptr empty.
    CPhysicsJoint* raw = record.get();
    Joints()[raw->id] = std::move(record);
    return raw;
}

bool CPhysicsWorld::DeleteJoint(int32_t id) {
    auto it = Joints().find(id);
    if (it == Joints().end()) return false;
    // A gear joint reads the two joints it couples: it goes before them.
    if (it->second->kind == JOINT_REVOLUTE || it->second->kind == JOINT_PRISMATIC) {
        const b2Joint* coupled = it->second->joint;
        for (auto g = Joints().begin(); g != Joints().end();) {
            auto* gear = g->second->kind == JOINT_GEAR ? static_cast<b2GearJoint*>(g->second->joint) : nullptr;
            // The id is copied and the iterator moved on first, since the nested call erases this
            // entry. That call goes no deeper: a gear is neither revolute nor prismatic, so it
            // skips this block.
            const int32_t gearId = g->first;
            ++g;
            if (gear != nullptr && (gear->GetJoint1() == coupled || gear->GetJoint2() == coupled)) {
                DeleteJoint(gearId);
                g = Joints().upper_bound(gearId);
            }
        }
        it = Joints().find(id);
    }
    // The record is moved out before its entry is erased, so it lives until the kit joint is
    // destroyed, while the id already finds nothing.
    std::unique_ptr<CPhysicsJoint> record = std::move(it->second);
    Joints().erase(it);
    if (record->joint != nullptr) record->world->world.DestroyJoint(record->joint);
    return true;
}

// Drops the records without destroying their kit joints; pointers to those records are dead
// afterwards.
void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world) {
    for (auto it = Joints().begin(); it != Joints().end();) {
        if (it->second->world == world) {
            it = Joints().erase(it);
        } else {
            ++it;
        }
    }
}

// The record is written first because ApplySpring reads both numbers from it. Changing one of them
// therefore means passing the other's current value, as SetValue does.
void Physics_SetJointSpring(CPhysicsJoint* joint, float frequency, float dampingRatio) {
    joint->frequency = frequency;
    joint->dampingRatio = dampingRatio;
    ApplySpring(joint);
}

// A value that the joint's kind does not have reads as 0, as does any value of a record without a
// kit joint.
float CPhysicsJoint::GetValue(int32_t valueId) const {
    if (joint == nullptr) return 0;
    const float s = world->scale;
    // The reaction and motor quantities are asked of the kit with the step's
    // length (1 / update speed) as its argument, so they read the last step's
    // impulse divided by the update speed: the values games using them are
    // tuned to.
    const float invDt = world->updateSpeed > 0 ? 1.0f / float(world->updateSpeed) : 0.0f;
    // The record's kind alone decides these casts, so it must match the type of definition the
    // joint was created from.
    auto* rev = kind == JOINT_REVOLUTE ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* pri = kind == JOINT_PRISMATIC ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* whe = kind == JOINT_WHEEL ? static_cast<b2WheelJoint*>(joint) : nullptr;
    auto* dis = kind == JOINT_DISTANCE || kind == JOINT_ROPE ? static_cast<b2DistanceJoint*>(joint) : nullptr;
    auto* pul = kind == JOINT_PULLEY ? static_cast<b2PulleyJoint*>(joint) : nullptr;
    auto* fri = kind == JOINT_FRICTION ? static_cast<b2FrictionJoint*>(joint) : nullptr;
    const bool spring = kind == JOINT_DISTANCE || kind == JOINT_WHEEL || kind == JOINT_WELD;
    switch (valueId) {
    case 0: return joint->GetAnchorA().x / s;
    case 1: return joint->GetAnchorA().y / s;
    case 2: return joint->GetAnchorB().x / s;
    case 3: return joint->GetAnchorB().y / s;
    case 4: return joint->GetReactionForce(invDt).x;
    case 5: return joint->GetReactionForce(invDt).y;
    case 6: return joint->GetReactionTorque(invDt);
    case 7: return rev ? rev->GetMotorSpeed() : pri ? pri->GetMotorSpeed() : whe ? whe->GetMotorSpeed() : 0;
    case 8:
        if (rev != nullptr) return rev->GetJointAngle();
        return kind == JOINT_WELD ? static_cast<b2WeldJoint*>(joint)->GetReferenceAngle() : 0;
    case 9: return rev ? rev->GetMotorTorque(invDt) : whe ? whe->GetMotorTorque(invDt) : 0;
    case 10: return rev ? rev->GetMaxMotorTorque() : whe ? whe->GetMaxMotorTorque() : 0;
    case 11: return pri ? pri->GetJointTranslation() / s : whe ? whe->GetJointTranslation() / s : 0;
    case 12: return pri ? pri->GetJointSpeed() : whe ? whe->GetJointLinearSpeed() : 0;
    case 13: return pri ? pri->GetMotorForce(invDt) : 0;
    case 14: return pri ? pri->GetMaxMotorForce() : 0;
    case 15: return kind == JOINT_DISTANCE ? dis->GetLength() / s : pul ? pul->GetLengthA() / s : 0;
    case 16: return pul ? pul->GetLengthB() / s : 0;
    // Answered from the record, since the kit holds only the stiffness and damping derived from
    // these two numbers.
    case 17: return spring ? dampingRatio : 0;
    case 18: return spring ? frequency : 0;
    case 19: return rev ? rev->GetLowerLimit() * 180.0f / b2_pi : 0;
    case 20: return rev ? rev->GetUpperLimit() * 180.0f / b2_pi : 0;
    case 21: return rev ? (rev->IsLimitEnabled() ? 1 : 0) : 0;
    case 22: return kind == JOINT_ROPE ? dis->GetMaxLength() / s : 0;
    case 23: return fri ? fri->GetMaxTorque() : 0;
    case 24: return fri ? fri->GetMaxForce() : 0;
    default: return 0;
    }
}

void CPhysicsJoint::SetValue(int32_t valueId, float value) {
    if (joint == nullptr) return;
    const float s = world->scale;
    auto* rev = kind == JOINT_REVOLUTE ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* pri = kind == JOINT_PRISMATIC ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* whe = kind == JOINT_WHEEL ? static_cast<b2WheelJoint*>(joint) : nullptr;
    auto* fri = kind == JOINT_FRICTION ? static_cast<b2FrictionJoint*>(joint) : nullptr;
    const bool spring = kind == JOINT_DISTANCE || kind == JOINT_WHEEL || kind == JOINT_WELD;
    switch (valueId) {
    case 7:
        if (rev == nullptr && pri == nullptr && whe == nullptr) return;
        WakeBoth(joint);
        if (rev) rev->SetMotorSpeed(value);
        if (pri) pri->SetMotorSpeed(value);
        if (whe) whe->SetMotorSpeed(value);
        return;
    case 10:
        if (rev) rev->SetMaxMotorTorque(value);
        if (whe) whe->SetMaxMotorTorque(value);
        return;
    case 14:
        if (pri) pri->SetMaxMotorForce(value);
        return;
    case 15:
        if (kind == JOINT_DISTANCE) {
            auto* dj = static_cast<b2DistanceJoint*>(joint);
            dj->SetLength(value * s);
            // The length limits and spring constants are set again because they were derived for
            // the previous length.
            ApplySpring(this);
        }
        return;
    case 17:
        if (spring) Physics_SetJointSpring(this, frequency, value);
        return;
    case 18:
        if (spring) Physics_SetJointSpring(this, value, dampingRatio);
        return;
    case 19:
    case 20:
        // Limits arrive in degrees and are kept in radians. From 10..40, a lower limit of 50 gives
        // 50..50 and an upper limit of -5 gives -5..-5.
        if (rev != nullptr) {
            // The kit needs lower <= upper; a crossing pair meets at the new value.
            float lower = rev->GetLowerLimit(), upper = rev->GetUpperLimit();
            (valueId == 19 ? lower : upper) = value * b2_pi / 180.0f;
            if (valueId == 19) {
                Physics_OrderLimits(&lower, &upper);
            } else if (!(lower <= upper)) {
                upper = isnan(upper) ? lower : upper;
                lower = std::min(lower, upper);
            }
            rev->SetLimits(lower, upper);
        }
        return;
    case 21:
        if (rev) rev->EnableLimit(value > 0.5f);
        return;
    case 22:
        if (kind == JOINT_ROPE) {
            auto* dj = static_cast<b2DistanceJoint*>(joint);
            dj->SetMaxLength(value * s);
            // The length is read back from the maximum because the kit may have raised it: it does
            // not let the maximum fall below the joint's minimum length.
            dj->SetLength(dj->GetMaxLength());
        }
        return;
    // The kit stops the process on negative friction limits.
    case 23:
        // Written as "value > 0" so that a NaN also ends up as 0.
        if (fri) fri->SetMaxTorque(value > 0 ? value : 0.0f);
        return;
    case 24:
        if (fri) fri->SetMaxForce(value > 0 ? value : 0.0f);
        return;
    default:
        return;
    }
}

// Both bodies are woken first because the solver skips sleeping ones. Kinds without a motor ignore
// the call.
void CPhysicsJoint::EnableMotor(bool on) {
    if (joint == nullptr) return;
    switch (kind) {
    case JOINT_REVOLUTE: WakeBoth(joint); static_cast<b2RevoluteJoint*>(joint)->EnableMotor(on); break;
    case JOINT_PRISMATIC: WakeBoth(joint); static_cast<b2PrismaticJoint*>(joint)->EnableMotor(on); break;
    case JOINT_WHEEL: WakeBoth(joint); static_cast<b2WheelJoint*>(joint)->EnableMotor(on); break;
    default: break;
    }
}
