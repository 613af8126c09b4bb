// The physics particle built-ins: particles and particle groups of the
// current room's world are made, deleted, coloured, drawn and exported to
// buffers. Positions and lengths are room pixels, converted by the world's
// scale; a category of 0 matches every particle.
#include <math.h>

#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/physics/Physics_Internal.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteDraw.h"

namespace {

#define PART_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

// Field bits of the particle data exports.
constexpr int32_t kDataFlags = 1;
constexpr int32_t kDataPosition = 2;
constexpr int32_t kDataVelocity = 4;
constexpr int32_t kDataColour = 8;
constexpr int32_t kDataCategory = 16;
// The skin of the box a region deletion tests, metres.
constexpr float kRegionBoxSkin = 0.01f;
// Angles smaller than this (radians) leave the drawn quads unturned.
constexpr float kMinDrawAngle = 0.001f;

// The world, or null with "<name>() The current room ..." reported.
CPhysicsWorld* World(const char* name) {
    CPhysicsWorld* w = Physics_CurrentWorld();
    if (w == nullptr) Error_ReportRuntime("%s() The current room does not have a physics world representation", name);
    return w;
}

void ColourBytes(uint32_t colour, double alpha, uint8_t* out) {
    out[0] = uint8_t(colour & 255);
    out[1] = uint8_t((colour >> 8) & 255);
    out[2] = uint8_t((colour >> 16) & 255);
    out[3] = uint8_t(int32_t(alpha * 255.0));
}

// Writes the chosen fields of particles [first, end) at the buffer's
// position, then puts the position back.
void WriteParticleData(CPhysicsWorld* w, int32_t bufferId, int32_t fields, int32_t first, int32_t end) {
    IBuffer* buffer = Buffer_GetByIndex(bufferId);
    if (buffer == nullptr) {
        Error_ReportRuntime("Illegal Buffer Index %d", bufferId);
        return;
    }
    const std::vector<PhysicsParticle>& ps = w->particles.particles;
    const int32_t count = int32_t(ps.size());
    if (first < 0 || first >= count || end < first || end > count) return;
    const int32_t saved = buffer->position;
    const float k = 1.0f / w->scale;
    for (int32_t i = first; i < end; ++i) {
        const PhysicsParticle& p = ps[size_t(i)];
        if ((fields & kDataFlags) != 0) buffer->WriteBytes(&p.flags, 4, 1);
        if ((fields & kDataPosition) != 0) {
            const float xy[2] = {p.position.x * k, p.position.y * k};
            buffer->WriteBytes(xy, 4, 2);
        }
        if ((fields & kDataVelocity) != 0) {
            const float v[2] = {p.velocity.x * k, p.velocity.y * k};
            buffer->WriteBytes(v, 4, 2);
        }
        if ((fields & kDataColour) != 0) {
            const uint32_t c = uint32_t(p.colour[3]) << 24 | uint32_t(p.colour[0]) << 16 | uint32_t(p.colour[1]) << 8 |
                               p.colour[2];
            buffer->WriteBytes(&c, 4, 1);
        }
        if ((fields & kDataCategory) != 0) {
            const int32_t category = int32_t(p.category);
            buffer->WriteBytes(&category, 4, 1);
        }
    }
    buffer->position = saved;
}

bool Matches(const PhysicsParticle& p, uint32_t typeMask, int32_t category) {
    return (p.flags == 0 || (typeMask & p.flags) != 0) && (category == 0 || int32_t(p.category) == category);
}

// Each matching particle as its sprite frame: in its own colour, or in the
// given colour with the scale and angle.
void DrawParticles(CPhysicsWorld* w, RValue* args, bool ext) {
    const uint32_t typeMask = Arg_GetUInt32(args, 0);
    const int32_t category = Arg_GetInt32(args, 1);
    const int32_t sprite = Arg_GetInt32(args, 2);
    // A sprite without frames draws nothing; the sub-image wraps into its frames.
    const CSprite* s = Sprite_Get(sprite);
    if (s == nullptr || s->frameCount <= 0) return;
    int32_t frame = Arg_GetInt32(args, 3) % s->frameCount;
    if (frame < 0) frame += s->frameCount;
    const float subimage = float(frame);
    const float xscale = ext ? Arg_GetFloat(args, 4) : 1.0f;
    const float yscale = ext ? Arg_GetFloat(args, 5) : 1.0f;
    float angle = ext ? Arg_GetFloat(args, 6) : 0.0f;
    if (fabsf(angle * b2_pi / 180.0f) < kMinDrawAngle) angle = 0;
    const float k = 1.0f / w->scale;
    for (const PhysicsParticle& p : w->particles.particles) {
        if (!Matches(p, typeMask, category)) continue;
        const uint32_t colour = ext ? Arg_GetUInt32(args, 7) : p.colour[0] | p.colour[1] << 8 | p.colour[2] << 16;
        const float alpha = ext ? Arg_GetFloat(args, 8) : p.colour[3] / 255.0f;
        Draw_SpriteExt(nullptr, sprite, subimage, p.position.x * k, p.position.y * k, xscale,
                       yscale, angle, colour, alpha);
    }
}

PART_BUILTIN(F_ParticleCreate) {
    (void)self, (void)other, (void)argc;
    Value_SetReal(result, -1);
    CPhysicsWorld* w = World("physics_particle_create");
    if (w == nullptr) return;
    const float s = w->scale;
    uint8_t colour[4];
    ColourBytes(Arg_GetUInt32(args, 5), Arg_GetReal(args, 6), colour);
    Value_SetReal(result, w->particles.Create(Arg_GetUInt32(args, 0), b2Vec2(Arg_GetFloat(args, 1) * s, Arg_GetFloat(args, 2) * s),
                                              b2Vec2(Arg_GetFloat(args, 3) * s, Arg_GetFloat(args, 4) * s), colour,
                                              Arg_GetInt64(args, 7)));
}

PART_BUILTIN(F_ParticleDelete) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CPhysicsWorld* w = World("physics_particle_delete")) w->particles.Destroy(Arg_GetInt32(args, 0));
}

PART_BUILTIN(F_ParticleDeleteCircle) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_delete_region_circle");
    if (w == nullptr) return;
    const float s = w->scale;
    w->particles.DestroyInCircle(b2Vec2(Arg_GetFloat(args, 0) * s, Arg_GetFloat(args, 1) * s), Arg_GetFloat(args, 2) * s);
}

PART_BUILTIN(F_ParticleDeleteBox) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_delete_region_box");
    if (w == nullptr) return;
    const float s = w->scale;
    const float hw = fabsf(Arg_GetFloat(args, 2) * s) + kRegionBoxSkin;
    const float hh = fabsf(Arg_GetFloat(args, 3) * s) + kRegionBoxSkin;
    const std::vector<b2Vec2> box = {b2Vec2(-hw, -hh), b2Vec2(hw, -hh), b2Vec2(hw, hh), b2Vec2(-hw, hh)};
    w->particles.DestroyInPolygon(box, b2Vec2(Arg_GetFloat(args, 0) * s, Arg_GetFloat(args, 1) * s));
}

PART_BUILTIN(F_ParticleDeletePoly) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_delete_region_poly");
    if (w == nullptr) return;
    CDS_List* list = DsList_GetById(Arg_GetInt32(args, 0));
    if (list == nullptr) {
        Error_ReportRuntime("Data structure with index does not exist.");
        return;
    }
    std::vector<b2Vec2> points;
    for (int32_t i = 0; i + 1 < list->Size() && int32_t(points.size()) < kPhysicsMaxPolygonPoints; i += 2) {
        points.emplace_back(float(Value_ToReal(list->GetItem(i))) * w->scale,
                            float(Value_ToReal(list->GetItem(i + 1))) * w->scale);
    }
    if (!points.empty()) w->particles.DestroyInPolygon(points, b2Vec2(0, 0));
}

PART_BUILTIN(F_ParticleSetFlags) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_set_flags");
    if (w == nullptr) return;
    const int32_t index = Arg_GetInt32(args, 0);
    if (index >= 0 && index < int32_t(w->particles.particles.size())) {
        w->particles.particles[size_t(index)].flags = Arg_GetUInt32(args, 1);
    }
}

PART_BUILTIN(F_ParticleSetCategoryFlags) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_set_category_flags");
    if (w == nullptr) return;
    // Category 0 matches every particle, as in every particle filter.
    const int32_t category = Arg_GetInt32(args, 0);
    for (PhysicsParticle& p : w->particles.particles) {
        if (category == 0 || int32_t(p.category) == category) p.flags = Arg_GetUInt32(args, 1);
    }
}

PART_BUILTIN(F_ParticleDraw) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CPhysicsWorld* w = World("physics_particles_draw")) DrawParticles(w, args, false);
}

PART_BUILTIN(F_ParticleDrawExt) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CPhysicsWorld* w = World("physics_particles_draw")) DrawParticles(w, args, true);
}

PART_BUILTIN(F_ParticleCount) {
    (void)self, (void)other, (void)argc, (void)args;
    Value_SetReal(result, -1);
    if (CPhysicsWorld* w = World("physics_particle_count")) Value_SetReal(result, double(w->particles.particles.size()));
}

PART_BUILTIN(F_ParticleGetData) {
    (void)self, (void)other, (void)argc;
    Value_SetReal(result, -1);
    if (CPhysicsWorld* w = World("physics_particle_data")) {
        WriteParticleData(w, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), 0, int32_t(w->particles.particles.size()));
    }
}

PART_BUILTIN(F_ParticleGetDataParticle) {
    (void)self, (void)other, (void)argc;
    Value_SetReal(result, -1);
    if (CPhysicsWorld* w = World("physics_particle_get_data_particle")) {
        const int32_t index = Arg_GetInt32(args, 0);
        WriteParticleData(w, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), index, index + 1);
    }
}

PART_BUILTIN(F_GroupBegin) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_group_begin");
    if (w == nullptr) return;
    const float s = w->scale;
    PhysicsGroupDefinition& d = w->groupDef;
    d.flags = Arg_GetUInt32(args, 0);
    d.groupFlags = Arg_GetUInt32(args, 1);
    d.position = b2Vec2(Arg_GetFloat(args, 2) * s, Arg_GetFloat(args, 3) * s);
    d.angle = -Arg_GetFloat(args, 4) * b2_pi / 180.0f;
    d.linearVelocity = b2Vec2(Arg_GetFloat(args, 5) * s, Arg_GetFloat(args, 6) * s);
    d.angularVelocity = Arg_GetFloat(args, 7) * b2_pi / 180.0f;
    ColourBytes(Arg_GetUInt32(args, 8), Arg_GetReal(args, 9), d.colour);
    d.strength = Arg_GetFloat(args, 10);
    d.category = Arg_GetInt64(args, 11);
}

PART_BUILTIN(F_GroupCircle) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_group_circle");
    if (w == nullptr) return;
    w->groupDef.shape = SHAPE_CIRCLE;
    w->groupDef.radius = fabsf(Arg_GetFloat(args, 0) * w->scale);
}

PART_BUILTIN(F_GroupBox) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_group_box");
    if (w == nullptr) return;
    float hw = Arg_GetFloat(args, 0), hh = Arg_GetFloat(args, 1);
    if (hw == 0) hw = 1;
    if (hh == 0) hh = 1;
    w->groupDef.shape = SHAPE_BOX;
    // Half extents are sizes: a negative one gives the same box as its
    // magnitude rather than an inside-out box that the solver fills with
    // nothing.
    w->groupDef.halfWidth = fabsf(hw * w->scale);
    w->groupDef.halfHeight = fabsf(hh * w->scale);
}

PART_BUILTIN(F_GroupPolygon) {
    (void)result, (void)self, (void)other, (void)argc, (void)args;
    CPhysicsWorld* w = World("physics_particle_group_polygon");
    if (w == nullptr) return;
    w->groupDef.shape = SHAPE_POLYGON;
    w->groupDef.points.clear();
}

PART_BUILTIN(F_GroupAddPoint) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_group_add_point");
    if (w == nullptr) return;
    PhysicsGroupDefinition& d = w->groupDef;
    if (d.shape == SHAPE_POLYGON && int32_t(d.points.size()) < kPhysicsMaxPolygonPoints) {
        d.points.emplace_back(Arg_GetFloat(args, 0) * w->scale, Arg_GetFloat(args, 1) * w->scale);
    }
}

PART_BUILTIN(F_GroupEnd) {
    (void)self, (void)other, (void)argc, (void)args;
    Value_SetReal(result, -1);
    if (CPhysicsWorld* w = World("physics_particle_group_end")) Value_SetReal(result, w->particles.CreateGroup(w->groupDef));
}

PART_BUILTIN(F_GroupJoin) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CPhysicsWorld* w = World("physics_particle_group_join")) {
        w->particles.JoinGroups(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
    }
}

PART_BUILTIN(F_GroupDelete) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CPhysicsWorld* w = World("physics_particle_group_delete")) w->particles.DestroyGroup(Arg_GetInt32(args, 0));
}

PART_BUILTIN(F_GroupGetData) {
    (void)self, (void)other, (void)argc;
    Value_SetReal(result, -1);
    CPhysicsWorld* w = World("physics_particle_group_get_data");
    if (w == nullptr) return;
    if (PhysicsParticleGroup* g = w->particles.Group(Arg_GetInt32(args, 0))) {
        WriteParticleData(w, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), g->first, g->first + g->count);
    } else if (Buffer_GetByIndex(Arg_GetInt32(args, 1)) == nullptr) {
        Error_ReportRuntime("Illegal Buffer Index %d", Arg_GetInt32(args, 1));
    }
}

// What the group getters read of a group, in kit units.
enum GroupQuantity { G_COUNT, G_MASS, G_INERTIA, G_CENTRE_X, G_CENTRE_Y, G_VEL_X, G_VEL_Y, G_ANG_VEL, G_X, G_Y, G_ANGLE, G_FLAGS };

double GroupValue(CPhysicsWorld* w, const PhysicsParticleGroup* g, GroupQuantity q) {
    const std::vector<PhysicsParticle>& ps = w->particles.particles;
    const float m = w->particles.ParticleMass();
    b2Vec2 centre(0, 0), velocity(0, 0);
    for (int32_t i = g->first; i < g->first + g->count; ++i) {
        centre += ps[size_t(i)].position;
        velocity += ps[size_t(i)].velocity;
    }
    if (g->count > 0) {
        centre *= 1.0f / float(g->count);
        velocity *= 1.0f / float(g->count);
    }
    float inertia = 0, angular = 0;
    for (int32_t i = g->first; i < g->first + g->count; ++i) {
        const b2Vec2 r = ps[size_t(i)].position - centre;
        inertia += m * b2Dot(r, r);
        angular += m * b2Cross(r, ps[size_t(i)].velocity - velocity);
    }
    const float k = 1.0f / w->scale;
    switch (q) {
    case G_COUNT: return g->count;
    case G_MASS: return m * float(g->count);
    case G_INERTIA: return inertia;
    case G_CENTRE_X: return centre.x * k;
    case G_CENTRE_Y: return centre.y * k;
    case G_VEL_X: return velocity.x * k;
    case G_VEL_Y: return velocity.y * k;
    case G_ANG_VEL: return (inertia > 0 ? angular / inertia : 0) * 180.0 / b2_pi;
    case G_X: return g->position.x * k;
    case G_Y: return g->position.y * k;
    case G_ANGLE: return g->angle * 180.0 / b2_pi;
    case G_FLAGS: return g->groupFlags;
    }
    return 0;
}

template <GroupQuantity Q>
void GroupGetter(RValue* result, RValue* args, const char* name) {
    Value_SetReal(result, -1);
    CPhysicsWorld* w = World(name);
    if (w == nullptr) return;
    const PhysicsParticleGroup* g = w->particles.Group(Arg_GetInt32(args, 0));
    Value_SetReal(result, g != nullptr ? GroupValue(w, g, Q) : 0.0);
}

#define GROUP_GETTER(fn, quantity, name) \
    PART_BUILTIN(fn) {                   \
        (void)self, (void)other, (void)argc; \
        GroupGetter<quantity>(result, args, name); \
    }

GROUP_GETTER(F_GroupCount, G_COUNT, "physics_particle_group_count")
GROUP_GETTER(F_GroupMass, G_MASS, "physics_particle_group_get_mass")
GROUP_GETTER(F_GroupInertia, G_INERTIA, "physics_particle_group_get_inertia")
GROUP_GETTER(F_GroupCentreX, G_CENTRE_X, "physics_particle_group_get_centre_x")
GROUP_GETTER(F_GroupCentreY, G_CENTRE_Y, "physics_particle_group_get_centre_y")
GROUP_GETTER(F_GroupVelX, G_VEL_X, "physics_particle_group_get_vel_x")
GROUP_GETTER(F_GroupVelY, G_VEL_Y, "physics_particle_group_get_vel_y")
GROUP_GETTER(F_GroupAngVel, G_ANG_VEL, "physics_particle_group_get_ang_vel")
GROUP_GETTER(F_GroupX, G_X, "physics_particle_group_get_x")
GROUP_GETTER(F_GroupY, G_Y, "physics_particle_group_get_y")
GROUP_GETTER(F_GroupAngle, G_ANGLE, "physics_particle_group_get_angle")
GROUP_GETTER(F_GroupGetFlags, G_FLAGS, "physics_particle_get_group_flags")

PART_BUILTIN(F_GroupSetFlags) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_set_group_flags");
    if (w == nullptr) return;
    w->particles.SetGroupFlags(Arg_GetInt32(args, 0), Arg_GetUInt32(args, 1));
}

// The system's settings: read in kit units (radius in pixels), written likewise.
#define SYSTEM_GETTER(fn, name, expr)                        \
    PART_BUILTIN(fn) {                                       \
        (void)self, (void)other, (void)argc, (void)args;     \
        Value_SetReal(result, -1);                           \
        if (CPhysicsWorld* w = World(name)) Value_SetReal(result, expr); \
    }
#define SYSTEM_SETTER(fn, name, statement)                   \
    PART_BUILTIN(fn) {                                       \
        (void)result, (void)self, (void)other, (void)argc;   \
        if (CPhysicsWorld* w = World(name)) statement;       \
    }

SYSTEM_GETTER(F_GetMaxCount, "physics_particle_max_count", w->particles.maxCount)
SYSTEM_GETTER(F_GetRadius, "physics_particle_radius", w->particles.radius / w->scale)
SYSTEM_GETTER(F_GetDensity, "physics_particle_density", w->particles.density)
SYSTEM_GETTER(F_GetDamping, "physics_particle_damping", w->particles.damping)
SYSTEM_GETTER(F_GetGravityScale, "physics_particle_gravity_scale", w->particles.gravityScale)
// A negative maximum count or radius would break the solver's buffers and
// its neighbour grid: the count is kept at 0 or more, the radius is a size.
SYSTEM_SETTER(F_SetMaxCount, "physics_particle_set_max_count", w->particles.maxCount = std::max(0, Arg_GetInt32(args, 0)))
SYSTEM_SETTER(F_SetRadius, "physics_particle_set_radius", w->particles.radius = fabsf(Arg_GetFloat(args, 0) * w->scale))
SYSTEM_SETTER(F_SetDensity, "physics_particle_set_density", w->particles.density = Arg_GetFloat(args, 0))
SYSTEM_SETTER(F_SetDamping, "physics_particle_set_damping", w->particles.damping = Arg_GetFloat(args, 0))
SYSTEM_SETTER(F_SetGravityScale, "physics_particle_set_gravity_scale", w->particles.gravityScale = Arg_GetFloat(args, 0))

}  // namespace

void PhysicsParticle_RegisterBuiltins() {
    static const BuiltinRowSpec kRows[] = {
        {"physics_particle_create", F_ParticleCreate, 8},
        {"physics_particle_delete", F_ParticleDelete, 1},
        {"physics_particle_delete_region_circle", F_ParticleDeleteCircle, 3},
        {"physics_particle_delete_region_box", F_ParticleDeleteBox, 4},
        {"physics_particle_delete_region_poly", F_ParticleDeletePoly, 1},
        {"physics_particle_set_flags", F_ParticleSetFlags, 2},
        {"physics_particle_set_category_flags", F_ParticleSetCategoryFlags, 2},
        {"physics_particle_draw", F_ParticleDraw, 4},
        {"physics_particle_draw_ext", F_ParticleDrawExt, 9},
        {"physics_particle_count", F_ParticleCount, 0},
        {"physics_particle_get_data", F_ParticleGetData, 2},
        // Registered with its three arguments (index, buffer, field bits): a
        // call through script_execute is padded only to the registered count,
        // and a count of 2 would let the row read past the values it was given.
        {"physics_particle_get_data_particle", F_ParticleGetDataParticle, 3},
        {"physics_particle_group_begin", F_GroupBegin, 12},
        {"physics_particle_group_circle", F_GroupCircle, 2},
        {"physics_particle_group_box", F_GroupBox, 3},
        {"physics_particle_group_polygon", F_GroupPolygon, 1},
        {"physics_particle_group_add_point", F_GroupAddPoint, 3},
        {"physics_particle_group_end", F_GroupEnd, 0},
        {"physics_particle_group_join", F_GroupJoin, 2},
        {"physics_particle_group_delete", F_GroupDelete, 1},
        {"physics_particle_group_count", F_GroupCount, 1},
        {"physics_particle_group_get_data", F_GroupGetData, 3},
        {"physics_particle_group_get_mass", F_GroupMass, 1},
        {"physics_particle_group_get_inertia", F_GroupInertia, 1},
        {"physics_particle_group_get_centre_x", F_GroupCentreX, 1},
        {"physics_particle_group_get_centre_y", F_GroupCentreY, 1},
        {"physics_particle_group_get_vel_x", F_GroupVelX, 1},
        {"physics_particle_group_get_vel_y", F_GroupVelY, 1},
        {"physics_particle_group_get_ang_vel", F_GroupAngVel, 1},
        {"physics_particle_group_get_x", F_GroupX, 1},
        {"physics_particle_group_get_y", F_GroupY, 1},
        {"physics_particle_group_get_angle", F_GroupAngle, 1},
        {"physics_particle_set_group_flags", F_GroupSetFlags, 2},
        {"physics_particle_get_group_flags", F_GroupGetFlags, 1},
        {"physics_particle_get_max_count", F_GetMaxCount, 0},
        {"physics_particle_get_radius", F_GetRadius, 0},
        {"physics_particle_get_density", F_GetDensity, 0},
        {"physics_particle_get_damping", F_GetDamping, 0},
        {"physics_particle_get_gravity_scale", F_GetGravityScale, 0},
        {"physics_particle_set_max_count", F_SetMaxCount, 1},
        {"physics_particle_set_radius", F_SetRadius, 1},
        {"physics_particle_set_density", F_SetDensity, 1},
        {"physics_particle_set_damping", F_SetDamping, 1},
        {"physics_particle_set_gravity_scale", F_SetGravityScale, 1},
    };
    Builtin_RegisterRows(kRows);
}
