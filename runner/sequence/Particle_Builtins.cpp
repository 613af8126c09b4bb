// The particle built-ins: particle types, systems, particles, emitters and
// resources, and the info structs of systems and resources.
//
// A validated argument that names no live record raises its runtime error
// before anything changes; the operations below it ignore ids that are not
// live, so a game that carries on after the error changes nothing.
#include <string.h>

#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Particle_Internal.h"
#include "runner/sprite/Sprite.h"

namespace {

#define PART_BUILTIN(name) void name(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

const char* CurrentName() { return Builtin_GetName(g_CurrentBuiltin); }

// ---- arguments ----

int32_t TypeArg(const RValue* args, int i) {
    return Arg_GetRef(args, i, REF_PARTICLE_TYPE, ParticleType_TableSize(),
                      reinterpret_cast<void* const*>(ParticleType_Table()), false, false);
}
int32_t SystemArg(const RValue* args, int i) {
    return Arg_GetRef(args, i, REF_PARTICLE_SYSTEM_INSTANCE, ParticleSystem_TableSize(),
                      reinterpret_cast<void* const*>(ParticleSystem_Table()), false, false);
}
// An emitter of system: existing and draining emitters alike are valid.
int32_t EmitterArg(const RValue* args, int i, int32_t system) {
    const ParticleSystem* s = ParticleSystem_Get(system);
    const int32_t limit = s != nullptr ? int32_t(s->emitters.size()) : 0;
    void* const* table = s != nullptr ? reinterpret_cast<void* const*>(s->emitters.data()) : nullptr;
    return Arg_GetRef(args, i, REF_PARTICLE_EMITTER, limit, table, false, false);
}
int32_t Unvalidated(const RValue* args, int i, uint32_t type, bool quiet) {
    return int32_t(Arg_GetRefIndex(args, i, type, quiet));
}
int32_t ResourceArg(const RValue* args, int i) {
    return Arg_GetRefChecked(args, i, REF_PARTICLE_SYSTEM_RESOURCE, ParticleResource_Exists, false, false);
}

// A time unit: 0 seconds or 1 frames; any other is reported and kept.
int32_t UnitArg(const RValue* args, int i) {
    const int32_t unit = Arg_GetInt32(args, i);
    if (unit != 0 && unit != 1) Error_ReportRuntime("%s invalid argument %d expecting a time source unit", CurrentName(), 5);
    return unit;
}

void SetNumber(RValue* r, double v) { Value_InitReal(r, v); }

// ---- types ----

PART_BUILTIN(F_TypeCreate) {
    (void)argc, (void)args;
    Value_InitRefTyped(r, REF_PARTICLE_TYPE, ParticleType_Create());
}
PART_BUILTIN(F_TypeDestroy) { (void)r, (void)argc; ParticleType_Destroy(TypeArg(args, 0)); }
PART_BUILTIN(F_TypeExists) {
    (void)argc;
    SetNumber(r, ParticleType_Exists(Unvalidated(args, 0, REF_PARTICLE_TYPE, true)) ? 1 : 0);
}
PART_BUILTIN(F_TypeClear) { (void)r, (void)argc; ParticleType_Reset(TypeArg(args, 0)); }

// A setter of a type's fields: t is the type of argument 1, when live.
#define TYPE_SET(name)                                      \
    PART_BUILTIN(name) {                                    \
        (void)r, (void)argc;                                \
        ParticleType* t = ParticleType_Get(TypeArg(args, 0)); \
        if (t == nullptr) return;
#define F(i) Arg_GetFloat(args, i)
#define I(i) Arg_GetInt32(args, i)
#define B(i) Arg_GetBool(args, i)

TYPE_SET(F_TypeShape) t->shape = I(1); t->sprite = -1; }
PART_BUILTIN(F_TypeSprite) {
    (void)r, (void)argc;
    const int32_t type = TypeArg(args, 0);
    // The sprite table has gaps where sprites were deleted: the reference is
    // checked against its slots, so a later live sprite is not refused and a
    // deleted one is.
    std::vector<void*> sprites(static_cast<size_t>(Sprite_TableSize()));
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i] = Sprite_Get(int32_t(i));
    const int32_t sprite = Arg_GetRef(args, 1, REF_SPRITE, int32_t(sprites.size()), sprites.data(), false, false);
    ParticleType* t = ParticleType_Get(type);
    if (t == nullptr || !Sprite_Exists(sprite)) return;
    t->sprite = sprite;
    t->animate = B(2);
    t->stretch = B(3);
    t->randomSubimage = B(4);
}
TYPE_SET(F_TypeSubimage) t->subimage = I(1); }
TYPE_SET(F_TypeSize)
    t->sizeXMin = t->sizeYMin = F(1);
    t->sizeXMax = t->sizeYMax = F(2);
    t->sizeXIncr = t->sizeYIncr = F(3);
    t->sizeXWiggle = t->sizeYWiggle = F(4);
}
TYPE_SET(F_TypeSizeX) t->sizeXMin = F(1); t->sizeXMax = F(2); t->sizeXIncr = F(3); t->sizeXWiggle = F(4); }
TYPE_SET(F_TypeSizeY) t->sizeYMin = F(1); t->sizeYMax = F(2); t->sizeYIncr = F(3); t->sizeYWiggle = F(4); }
TYPE_SET(F_TypeScale) t->xScale = F(1); t->yScale = F(2); }
TYPE_SET(F_TypeLife) t->lifeMin = I(1); t->lifeMax = I(2); }
TYPE_SET(F_TypeStep) t->stepNumber = I(1); t->stepType = Unvalidated(args, 2, REF_PARTICLE_TYPE, false); }
TYPE_SET(F_TypeDeath) t->deathNumber = I(1); t->deathType = Unvalidated(args, 2, REF_PARTICLE_TYPE, false); }
TYPE_SET(F_TypeSpeed) t->speedMin = F(1); t->speedMax = F(2); t->speedIncr = F(3); t->speedWiggle = F(4); }
TYPE_SET(F_TypeDirection) t->dirMin = F(1); t->dirMax = F(2); t->dirIncr = F(3); t->dirWiggle = F(4); }
TYPE_SET(F_TypeOrientation)
    t->angMin = F(1);
    t->angMax = F(2);
    t->angIncr = F(3);
    t->angWiggle = F(4);
    t->angRelative = B(5);
}
TYPE_SET(F_TypeGravity) t->gravAmount = F(1); t->gravDir = F(2); }
TYPE_SET(F_TypeColourMix) t->colourMode = 5; t->colour[0] = I(1); t->colour[1] = I(2); }
TYPE_SET(F_TypeColourRgb)
    t->colourMode = 3;
    for (int i = 0; i < 6; ++i) t->colour[i] = I(1 + i);
}
TYPE_SET(F_TypeColourHsv)
    t->colourMode = 4;
    for (int i = 0; i < 6; ++i) t->colour[i] = I(1 + i);
}
TYPE_SET(F_TypeColour1) t->colourMode = 0; t->colour[0] = I(1); }
TYPE_SET(F_TypeColour2) t->colourMode = 1; t->colour[0] = I(1); t->colour[1] = I(2); }
TYPE_SET(F_TypeColour3) t->colourMode = 2; t->colour[0] = I(1); t->colour[1] = I(2); t->colour[2] = I(3); }
TYPE_SET(F_TypeAlpha1) t->alpha1 = t->alpha2 = t->alpha3 = F(1); }
TYPE_SET(F_TypeAlpha2) t->alpha1 = F(1); t->alpha2 = (F(1) + F(2)) / 2; t->alpha3 = F(2); }
TYPE_SET(F_TypeAlpha3) t->alpha1 = F(1); t->alpha2 = F(2); t->alpha3 = F(3); }
TYPE_SET(F_TypeBlend) t->additive = B(1); }

// ---- systems ----

void AnswerSystem(RValue* r, int32_t id) { Value_InitRefTyped(r, REF_PARTICLE_SYSTEM_INSTANCE, id); }

// The system of a resource argument, or one without a resource when the
// resource does not exist.
int32_t CreateWithResource(const RValue* args, int i, int32_t layerId, bool persistent) {
    const int32_t resource = ResourceArg(args, i);
    if (!ParticleResource_Exists(resource)) {
        Error_ReportRuntime("%s particle system resource %d does not exist", CurrentName(), resource);
        return ParticleSystem_Create(layerId, persistent);
    }
    return ParticleSystem_CreateFromResource(resource, layerId, persistent, nullptr);
}

PART_BUILTIN(F_SystemCreate) {
    AnswerSystem(r, argc == 0 ? ParticleSystem_Create(-1, true) : CreateWithResource(args, 0, -1, true));
}
PART_BUILTIN(F_SystemCreateLayer) {
    if (argc < 1) {
        Error_ReportRuntime("%s() - wrong number of arguments", CurrentName());
        return;
    }
    CLayer* layer = Particle_LayerArg(args, 0);
    if (layer == nullptr) {
        AnswerSystem(r, -1);
        return;
    }
    const bool persistent = argc >= 2 && Arg_GetBool(args, 1);
    AnswerSystem(r, argc >= 3 ? CreateWithResource(args, 2, layer->id, persistent)
                              : ParticleSystem_Create(layer->id, persistent));
}
PART_BUILTIN(F_SystemDestroy) {
    (void)r, (void)argc;
    ParticleSystem_Destroy(Unvalidated(args, 0, REF_PARTICLE_SYSTEM_INSTANCE, false));
}
PART_BUILTIN(F_SystemExists) {
    (void)argc;
    SetNumber(r, ParticleSystem_Exists(Unvalidated(args, 0, REF_PARTICLE_SYSTEM_INSTANCE, true)) ? 1 : 0);
}
PART_BUILTIN(F_SystemClear) { (void)r, (void)argc; ParticleSystem_Reset(SystemArg(args, 0), true); }

#define SYSTEM_SET(name)                                         \
    PART_BUILTIN(name) {                                         \
        (void)r, (void)argc;                                     \
        const int32_t id = SystemArg(args, 0);                   \
        ParticleSystem* s = ParticleSystem_Get(id);              \
        if (s == nullptr) return;

SYSTEM_SET(F_SystemDrawOrder) s->oldToNew = B(1); }
SYSTEM_SET(F_SystemDepth) ParticleSystem_SetDepth(id, F(1)); }
SYSTEM_SET(F_SystemColour) s->colour = I(1); s->alpha = F(2); }
SYSTEM_SET(F_SystemPosition) s->x = F(1); s->y = F(2); }
SYSTEM_SET(F_SystemAngle) s->angle = F(1); }
SYSTEM_SET(F_SystemAutoUpdate) s->autoUpdate = B(1); }
SYSTEM_SET(F_SystemAutoDraw) s->autoDraw = B(1); }
SYSTEM_SET(F_SystemUpdate) ParticleSystem_Update(id); }
SYSTEM_SET(F_SystemDrawIt) ParticleSystem_DrawNow(id); }
SYSTEM_SET(F_SystemGlobalSpace) s->globalSpace = B(1); }
SYSTEM_SET(F_SystemLayer)
    if (CLayer* layer = Particle_LayerArg(args, 1)) ParticleSystem_SetLayer(id, layer->id);
}
PART_BUILTIN(F_SystemGetLayer) {
    (void)argc;
    SetNumber(r, ParticleSystem_GetLayer(SystemArg(args, 0)));
}

// ---- particles ----

PART_BUILTIN(F_ParticlesCreate) {
    (void)r, (void)argc;
    const int32_t system = SystemArg(args, 0);
    const int32_t type = TypeArg(args, 3);
    Particles_CreateAt(system, F(1), F(2), type, I(4));
}
PART_BUILTIN(F_ParticlesCreateColour) {
    (void)r, (void)argc;
    const int32_t system = SystemArg(args, 0);
    const int32_t type = TypeArg(args, 3);
    Particles_CreateColouredAt(system, F(1), F(2), type, I(4), I(5));
}
PART_BUILTIN(F_ParticlesBurst) {
    (void)r, (void)argc;
    const int32_t system = SystemArg(args, 0);
    const int32_t resource = ResourceArg(args, 3);
    Particles_BurstResource(system, F(1), F(2), resource);
}
PART_BUILTIN(F_ParticlesClear) { (void)r, (void)argc; Particles_Clear(SystemArg(args, 0)); }
PART_BUILTIN(F_ParticlesCount) {
    (void)argc;
    SetNumber(r, Particles_Count(SystemArg(args, 0)));
}

// ---- emitters ----

PART_BUILTIN(F_EmitterCreate) {
    (void)argc;
    Value_InitRefTyped(r, REF_PARTICLE_EMITTER, ParticleEmitter_Create(SystemArg(args, 0)));
}
PART_BUILTIN(F_EmitterDestroy) {
    (void)r, (void)argc;
    const int32_t system = Unvalidated(args, 0, REF_PARTICLE_SYSTEM_INSTANCE, false);
    ParticleEmitter_Destroy(system, Unvalidated(args, 1, REF_PARTICLE_EMITTER, false));
}
PART_BUILTIN(F_EmitterDestroyAll) { (void)r, (void)argc; ParticleEmitter_DestroyAll(SystemArg(args, 0)); }
PART_BUILTIN(F_EmitterExists) {
    (void)argc;
    const int32_t system = Unvalidated(args, 0, REF_PARTICLE_SYSTEM_INSTANCE, true);
    SetNumber(r, ParticleEmitter_Exists(system, Unvalidated(args, 1, REF_PARTICLE_EMITTER, true)) ? 1 : 0);
}

// An emitter built-in: s and e are the validated system and emitter.
#define EMITTER_OP(name)                                     \
    PART_BUILTIN(name) {                                     \
        (void)r, (void)argc;                                 \
        const int32_t s = SystemArg(args, 0);                \
        const int32_t e = EmitterArg(args, 1, s);

EMITTER_OP(F_EmitterEnable)
    if (ParticleEmitter* em = ParticleEmitter_GetExisting(s, e)) em->enabled = B(2);
}
EMITTER_OP(F_EmitterClear) ParticleEmitter_Clear(s, e); }
EMITTER_OP(F_EmitterRegion) ParticleEmitter_SetRegion(s, e, F(2), F(3), F(4), F(5), I(6), I(7)); }
EMITTER_OP(F_EmitterBurst)
    const int32_t type = TypeArg(args, 2);
    ParticleEmitter_Burst(s, e, type, float(Particle_ToInt(Arg_GetReal(args, 3))));
}
EMITTER_OP(F_EmitterStream)
    const int32_t type = TypeArg(args, 2);
    ParticleEmitter_SetStream(s, e, type, float(Particle_ToInt(Arg_GetReal(args, 3))));
}
EMITTER_OP(F_EmitterDelay)
    const int32_t unit = UnitArg(args, 4);
    ParticleEmitter_SetDelay(s, e, double(F(2)), double(F(3)), unit);
}
EMITTER_OP(F_EmitterInterval)
    const int32_t unit = UnitArg(args, 4);
    ParticleEmitter_SetInterval(s, e, double(F(2)), double(F(3)), unit);
}
EMITTER_OP(F_EmitterRelative)
    if (ParticleEmitter* em = ParticleEmitter_GetExisting(s, e)) em->relative = B(2);
}

// ---- info structs ----

ZBObjectBase* NewStruct() {
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    return s;
}

int64_t Payload(uint32_t typeCode, int32_t index) { return int64_t(uint64_t(typeCode) << 32 | uint32_t(index)); }

constexpr uint32_t kPut = kPropertyPut;

void DescribeType(ZBObjectBase* s, int32_t id, const ParticleType& t) {
    s->AddRef("ind", Payload(REF_PARTICLE_TYPE, id), kPut);
    s->AddRef("sprite", Payload(REF_SPRITE, t.sprite), kPut);
    s->AddReal("frame", t.subimage, kPut);
    s->AddBool("animate", t.animate, kPut);
    s->AddBool("stretch", t.stretch, kPut);
    s->AddBool("random", t.randomSubimage, kPut);
    s->AddReal("shape", t.shape, kPut);
    const struct { const char* key; float value; } reals[] = {
        {"size_xmin", t.sizeXMin}, {"size_xmax", t.sizeXMax}, {"size_ymin", t.sizeYMin}, {"size_ymax", t.sizeYMax},
        {"size_xincr", t.sizeXIncr}, {"size_yincr", t.sizeYIncr}, {"size_xwiggle", t.sizeXWiggle},
        {"size_ywiggle", t.sizeYWiggle}, {"xscale", t.xScale}, {"yscale", t.yScale},
        {"life_min", float(t.lifeMin)}, {"life_max", float(t.lifeMax)}, {"death_type", float(t.deathType)},
        {"death_number", float(t.deathNumber)}, {"step_type", float(t.stepType)},
        {"step_number", float(t.stepNumber)}, {"speed_min", t.speedMin}, {"speed_max", t.speedMax},
        {"speed_incr", t.speedIncr}, {"speed_wiggle", t.speedWiggle}, {"dir_min", t.dirMin}, {"dir_max", t.dirMax},
        {"dir_incr", t.dirIncr}, {"dir_wiggle", t.dirWiggle}, {"grav_amount", t.gravAmount},
        {"grav_dir", t.gravDir}, {"ang_min", t.angMin}, {"ang_max", t.angMax}, {"ang_incr", t.angIncr},
        {"ang_wiggle", t.angWiggle},
    };
    for (const auto& f : reals) s->AddReal(f.key, f.value, kPut);
    s->AddBool("ang_relative", t.angRelative, kPut);
    s->AddReal("color1", t.colour[0], kPut);
    s->AddReal("color2", t.colour[1], kPut);
    s->AddReal("color3", t.colour[2], kPut);
    s->AddReal("alpha1", t.alpha1, kPut);
    s->AddReal("alpha2", t.alpha2, kPut);
    s->AddReal("alpha3", t.alpha3, kPut);
    s->AddBool("additive", t.additive, kPut);
}

// The emitter struct at position index of an "emitters" array. A type that
// no longer exists is described as a type reset to its defaults.
ZBObjectBase* DescribeEmitter(int32_t index, const ParticleEmitter& e, const char* name) {
    ZBObjectBase* s = NewStruct();
    RootHold hold(s);
    s->AddRef("ind", Payload(REF_PARTICLE_EMITTER, index), kPut);
    s->AddString("name", name != nullptr ? name : "", kPut);
    s->AddReal("mode", e.mode, kPut);
    s->AddReal("number", e.number, kPut);
    s->AddBool("relative", e.relative, kPut);
    s->AddReal("delay_min", e.delayMin, kPut);
    s->AddReal("delay_max", e.delayMax, kPut);
    s->AddReal("delay_unit", e.delayUnit, kPut);
    s->AddReal("interval_min", e.intervalMin, kPut);
    s->AddReal("interval_max", e.intervalMax, kPut);
    s->AddReal("interval_unit", e.intervalUnit, kPut);
    s->AddReal("xmin", e.xMin, kPut);
    s->AddReal("xmax", e.xMax, kPut);
    s->AddReal("ymin", e.yMin, kPut);
    s->AddReal("ymax", e.yMax, kPut);
    s->AddReal("distribution", e.distribution, kPut);
    s->AddReal("shape", e.shape, kPut);
    s->AddBool("enabled", e.enabled, kPut);
    ZBObjectBase* type = NewStruct();
    {
        RootHold holdType(type);
        const ParticleType* t = ParticleType_Get(e.type);
        ParticleType defaults;
        if (t == nullptr) {
            ParticleType_Defaults(&defaults);
            t = &defaults;
        }
        DescribeType(type, e.type, *t);
        RValue v;
        Value_InitObject(&v, type);
        s->AddValue("parttype", &v, kPut);
    }
    return s;
}

// Adds "emitters": an array of the structs, or the number 0 when none.
void AddEmitters(ZBObjectBase* s, const std::vector<ZBObjectBase*>& emitters) {
    if (emitters.empty()) {
        s->AddReal("emitters", 0, kPut);
        return;
    }
    RValue undefined;
    Value_InitUndefined(&undefined);
    undefined.flags = 0;
    RValue* array = s->AddValue("emitters", &undefined, kPut);
    if (array == nullptr) return;
    for (size_t i = emitters.size(); i-- > 0;) {
        RValue v;
        Value_InitObject(&v, emitters[i]);
        Value_SetArrayElement(array, &v, s, int32_t(i));
    }
}

void SystemInfo(RValue* r, int32_t id) {
    const ParticleSystem* sys = ParticleSystem_Get(id);
    if (sys == nullptr) return;
    ZBObjectBase* s = NewStruct();
    RootHold hold(s);
    const ParticleSystemResource* res = ParticleResource_Get(sys->resource);
    s->AddString("name", res != nullptr && res->name != nullptr ? res->name : "", kPut);
    s->AddReal("xorigin", sys->x, kPut);
    s->AddReal("yorigin", sys->y, kPut);
    s->AddBool("oldtonew", sys->oldToNew, kPut);
    s->AddBool("global_space", sys->globalSpace, kPut);
    std::vector<ZBObjectBase*> emitters;
    for (size_t i = 0; i < sys->emitters.size(); ++i) {
        ZBObjectBase* e = DescribeEmitter(int32_t(i), *sys->emitters[i], sys->emitters[i]->name);
        RootStack_Push(e);
        emitters.push_back(e);
    }
    AddEmitters(s, emitters);
    RootStack_Pop(int(emitters.size()));
    Value_InitObject(r, s);
}

void ResourceInfo(RValue* r, int32_t resource) {
    const ParticleSystemResource* res = ParticleResource_Get(resource);
    if (res == nullptr) return;
    ZBObjectBase* s = NewStruct();
    RootHold hold(s);
    s->AddString("name", res->name != nullptr ? res->name : "", kPut);
    s->AddReal("xorigin", res->xOrigin, kPut);
    s->AddReal("yorigin", res->yOrigin, kPut);
    s->AddBool("oldtonew", res->drawOrder == 0, kPut);
    s->AddBool("global_space", res->globalSpace, kPut);
    std::vector<ZBObjectBase*> emitters;
    for (size_t k = res->emitters.size(); k-- > 0;) {
        const ParticleEmitter* e = ParticleEmitterResource_Get(res->emitters[k]);
        if (e == nullptr) continue;
        ZBObjectBase* es = DescribeEmitter(int32_t(emitters.size()), *e, ParticleEmitterResource_Name(res->emitters[k]));
        RootStack_Push(es);
        emitters.push_back(es);
    }
    AddEmitters(s, emitters);
    RootStack_Pop(int(emitters.size()));
    Value_InitObject(r, s);
}

PART_BUILTIN(F_SystemGetInfo) {
    (void)argc;
    SystemInfo(r, SystemArg(args, 0));
}

PART_BUILTIN(F_ParticleExists) {
    (void)argc;
    Value_InitBool(r, ParticleResource_Exists(Unvalidated(args, 0, REF_PARTICLE_SYSTEM_RESOURCE, true)) ? 1 : 0);
}

PART_BUILTIN(F_ParticleGetInfo) {
    (void)argc;
    if (Value_Kind(&args[0]) == VALUE_REF && Value_RefType(&args[0]) == REF_PARTICLE_SYSTEM_INSTANCE) {
        SystemInfo(r, Value_RefIndex(&args[0]));
        return;
    }
    ResourceInfo(r, ResourceArg(args, 0));
}

#undef F
#undef I
#undef B

const BuiltinRowSpec kRows[] = {
    {"part_type_create", F_TypeCreate, 0},
    {"part_type_destroy", F_TypeDestroy, 1},
    {"part_type_exists", F_TypeExists, 1},
    {"part_type_clear", F_TypeClear, 1},
    {"part_type_shape", F_TypeShape, 2},
    {"part_type_sprite", F_TypeSprite, 5},
    {"part_type_subimage", F_TypeSubimage, 2},
    {"part_type_size", F_TypeSize, 5},
    {"part_type_size_x", F_TypeSizeX, 5},
    {"part_type_size_y", F_TypeSizeY, 5},
    {"part_type_scale", F_TypeScale, 3},
    {"part_type_life", F_TypeLife, 3},
    {"part_type_step", F_TypeStep, 3},
    {"part_type_death", F_TypeDeath, 3},
    {"part_type_speed", F_TypeSpeed, 5},
    {"part_type_direction", F_TypeDirection, 5},
    {"part_type_orientation", F_TypeOrientation, 6},
    {"part_type_gravity", F_TypeGravity, 3},
    {"part_type_colour_mix", F_TypeColourMix, 3},
    {"part_type_color_mix", F_TypeColourMix, 3},
    {"part_type_colour_rgb", F_TypeColourRgb, 7},
    {"part_type_color_rgb", F_TypeColourRgb, 7},
    {"part_type_colour_hsv", F_TypeColourHsv, 7},
    {"part_type_color_hsv", F_TypeColourHsv, 7},
    {"part_type_colour1", F_TypeColour1, 2},
    {"part_type_color1", F_TypeColour1, 2},
    {"part_type_colour2", F_TypeColour2, 3},
    {"part_type_color2", F_TypeColour2, 3},
    {"part_type_colour3", F_TypeColour3, 4},
    {"part_type_color3", F_TypeColour3, 4},
    {"part_type_alpha1", F_TypeAlpha1, 2},
    {"part_type_alpha2", F_TypeAlpha2, 3},
    {"part_type_alpha3", F_TypeAlpha3, 4},
    {"part_type_blend", F_TypeBlend, 2},
    {"part_system_create", F_SystemCreate, -1},
    {"part_system_create_layer", F_SystemCreateLayer, -1},
    {"part_system_destroy", F_SystemDestroy, 1},
    {"part_system_exists", F_SystemExists, 1},
    {"part_system_clear", F_SystemClear, 1},
    {"part_system_draw_order", F_SystemDrawOrder, 2},
    {"part_system_depth", F_SystemDepth, 2},
    {"part_system_colour", F_SystemColour, 3},
    {"part_system_color", F_SystemColour, 3},
    {"part_system_position", F_SystemPosition, 3},
    {"part_system_angle", F_SystemAngle, 2},
    {"part_system_automatic_update", F_SystemAutoUpdate, 2},
    {"part_system_automatic_draw", F_SystemAutoDraw, 2},
    {"part_system_update", F_SystemUpdate, 1},
    {"part_system_drawit", F_SystemDrawIt, 1},
    {"part_system_get_layer", F_SystemGetLayer, 1},
    {"part_system_layer", F_SystemLayer, 2},
    {"part_system_global_space", F_SystemGlobalSpace, 2},
    {"part_system_get_info", F_SystemGetInfo, 1},
    {"part_particles_create", F_ParticlesCreate, 5},
    {"part_particles_create_colour", F_ParticlesCreateColour, 6},
    {"part_particles_create_color", F_ParticlesCreateColour, 6},
    {"part_particles_burst", F_ParticlesBurst, 4},
    {"part_particles_clear", F_ParticlesClear, 1},
    {"part_particles_count", F_ParticlesCount, 1},
    {"part_emitter_create", F_EmitterCreate, 1},
    {"part_emitter_destroy", F_EmitterDestroy, 2},
    {"part_emitter_destroy_all", F_EmitterDestroyAll, 1},
    {"part_emitter_enable", F_EmitterEnable, 3},
    {"part_emitter_exists", F_EmitterExists, 2},
    {"part_emitter_clear", F_EmitterClear, 2},
    {"part_emitter_region", F_EmitterRegion, 8},
    {"part_emitter_burst", F_EmitterBurst, 4},
    {"part_emitter_stream", F_EmitterStream, 4},
    {"part_emitter_delay", F_EmitterDelay, 5},
    {"part_emitter_interval", F_EmitterInterval, 5},
    {"part_emitter_relative", F_EmitterRelative, 3},
    {"particle_exists", F_ParticleExists, 1},
    {"particle_get_info", F_ParticleGetInfo, 1},
};

}  // namespace

// The layer argument i names: a name, or a layer id or reference; reported
// when missing.
CLayer* Particle_LayerArg(const RValue* args, int i) {
    CRoom* room = Layer_GetTargetRoom();
    if (Value_Kind(&args[i]) == VALUE_STRING) {
        const char* name = Arg_GetString(args, i);
        CLayer* layer = room != nullptr ? room->FindLayerByName(name) : nullptr;
        if (layer == nullptr) Error_ReportRuntime("%s invalid argument %d layer name (%s) does not exist", Builtin_GetName(g_CurrentBuiltin), i + 1, name);
        return layer;
    }
    const int32_t id = int32_t(Arg_GetRefIndex(args, i, REF_LAYER, false));
    CLayer* layer = room != nullptr ? room->GetLayer(id) : nullptr;
    if (layer == nullptr) Error_ReportRuntime("%s invalid argument %d layer ID (%d) does not exist", Builtin_GetName(g_CurrentBuiltin), i + 1, id);
    return layer;
}

void Particle_RegisterBuiltins() {
    Builtin_RegisterRows(kRows);
    ParticleEffects_RegisterBuiltins();
}
