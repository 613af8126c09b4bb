// The simple effects: twelve ready-made particle effects drawn behind or in
// front of the instances, at a depth or on a layer, built on two persistent
// systems of their own, one system per layer asked for, and 35 particle
// types set up anew on every call.
//
// Speeds, increments and gravities are scaled by the effect time scale and
// lifetimes divided by it, so effects look alike at higher frame rates.
#include <math.h>

#include <unordered_map>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Random.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Particle_Internal.h"

namespace {

constexpr int32_t kEffectTypeCount = 35;
constexpr int32_t kBelowDepth = 50;
constexpr int32_t kAboveDepth = -15000;
// The spread of rain and snow across the room, beyond its width.
constexpr double kWeatherSpread = 1.2000000476837158;

// Indices into the effect types, in the order they are made.
enum EffectType : int32_t {
    kExplosionMain = 0,   // + 2 * size class; smoke follows each main
    kRing = 6,            // + size class
    kEllipse = 9,
    kFirework = 13,       // the second of the three made for fireworks
    kSmallShapes = 15,    // kinds 4-9: 15 + 3 * (kind - 4) + size class
    kRain = 33,
    kSnow = 34,
};

struct EffectState {
    int32_t below = -1;
    int32_t above = -1;
    bool typesMade = false;
    int32_t types[kEffectTypeCount] = {};
};
EffectState g_effects;

// Frames per second of the game and as measured decide the time scale.
float TimeScale() {
    const int32_t a = int32_t(GameSpeed_GetFPS(&g_GameSpeed));
    const int32_t b = g_FramesLastSecond;
    if (a <= 30 || b <= 30) return 1;
    if (float(a) / float(b) < 1.2f) return 30.0f / float(a);
    return 30.0f / float(b);
}

int32_t Rint(double v) { return int32_t(rint(v)); }

void EffectInit() {
    if (!ParticleSystem_Exists(g_effects.below)) {
        g_effects.below = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(g_effects.below, kBelowDepth);
    }
    if (!ParticleSystem_Exists(g_effects.above)) {
        g_effects.above = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(g_effects.above, kAboveDepth);
    }
    if (!g_effects.typesMade) {
        g_effects.typesMade = true;
        for (int32_t& t : g_effects.types) t = ParticleType_Create();
    }
    // The effect types are ids game code can destroy like any other type; an
    // effect makes the ones that are gone again rather than set up a type
    // that no longer exists, or one of the game's that took the freed id.
    for (int32_t& t : g_effects.types) {
        if (!ParticleType_Exists(t)) t = ParticleType_Create();
    }
}

// The setters the effects use, each as its built-in sets the type.
struct TypeSetup {
    ParticleType* t;
    TypeSetup& Shape(int32_t s) { t->shape = s; t->sprite = -1; return *this; }
    TypeSetup& Size(float min, float max, float incr, float wiggle) {
        t->sizeXMin = t->sizeYMin = min;
        t->sizeXMax = t->sizeYMax = max;
        t->sizeXIncr = t->sizeYIncr = incr;
        t->sizeXWiggle = t->sizeYWiggle = wiggle;
        return *this;
    }
    TypeSetup& Scale(float x, float y) { t->xScale = x; t->yScale = y; return *this; }
    TypeSetup& Orientation(float min, float max, float incr, float wiggle, bool relative) {
        t->angMin = min; t->angMax = max; t->angIncr = incr; t->angWiggle = wiggle; t->angRelative = relative;
        return *this;
    }
    TypeSetup& Direction(float min, float max, float incr, float wiggle) {
        t->dirMin = min; t->dirMax = max; t->dirIncr = incr; t->dirWiggle = wiggle;
        return *this;
    }
    TypeSetup& Speed(float min, float max, float incr, float wiggle) {
        t->speedMin = min; t->speedMax = max; t->speedIncr = incr; t->speedWiggle = wiggle;
        return *this;
    }
    TypeSetup& Gravity(float amount, float direction) { t->gravAmount = amount; t->gravDir = direction; return *this; }
    TypeSetup& Alpha1(float a) { t->alpha1 = t->alpha2 = t->alpha3 = a; return *this; }
    TypeSetup& Alpha2(float start, float end) { t->alpha1 = start; t->alpha2 = (start + end) / 2; t->alpha3 = end; return *this; }
    TypeSetup& Alpha3(float a1, float a2, float a3) { t->alpha1 = a1; t->alpha2 = a2; t->alpha3 = a3; return *this; }
    TypeSetup& Life(int32_t min, int32_t max) { t->lifeMin = min; t->lifeMax = max; return *this; }
};

TypeSetup Setup(int32_t index) { return TypeSetup{ParticleType_Get(g_effects.types[index])}; }

void Spawn(int32_t system, float x, float y, int32_t index, int32_t colour, int32_t count) {
    Particles_CreateColouredAt(system, x, y, g_effects.types[index], colour, count);
}

void EffectCreate(int32_t system, int32_t kind, float x, float y, int32_t size, int32_t colour) {
    EffectInit();
    if (kind < 0 || kind > 11) return;
    const int32_t c = size == 0 ? 0 : (size == 2 ? 2 : 1);  // size class: small, medium, large
    const float e = TimeScale();
    switch (kind) {
        case 0: {
            static const float kSize[3] = {0.1f, 0.3f, 0.4f}, kGrow[3] = {0.05f, 0.1f, 0.2f};
            static const float kSmokeGrow[3] = {0.1f, 0.2f, 0.4f};
            static const float kSpeed[3] = {2, 4, 7}, kSlow[3] = {-0.1f, -0.18f, -0.2f};
            static const int32_t kLifeMin[3] = {10, 12, 15}, kLifeMax[3] = {15, 17, 20};
            const int32_t main = kExplosionMain + 2 * c, smoke = main + 1;
            Setup(main).Shape(10).Size(kSize[c], kSize[c], kGrow[c] * e, 0).Orientation(0, 360, 0, 0, false)
                .Direction(0, 360, 0, 0).Speed(kSpeed[c] * e, kSpeed[c] * e, kSlow[c] * e, 0).Alpha2(0.6f, 0)
                .Life(Rint(kLifeMin[c] / e), Rint(kLifeMax[c] / e));
            const int32_t l = Rint(kLifeMax[c] / e);
            Setup(smoke).Shape(10).Size(kSize[c], kSize[c], kSmokeGrow[c] * e, 0).Orientation(0, 360, 0, 0, false)
                .Alpha2(0.8f, 0).Life(l, l);
            Spawn(system, x, y, main, colour, 20);
            Spawn(system, x, y, smoke, 0, 1);
            break;
        }
        case 1:
        case 2: {
            static const float kRingGrow[3] = {0.15f, 0.25f, 0.4f}, kEllipseGrow[3] = {0.2f, 0.35f, 0.6f};
            static const int32_t kLifeMin[3] = {10, 13, 18}, kLifeMax[3] = {12, 15, 20};
            const int32_t index = (kind == 1 ? kRing : kEllipse) + c;
            TypeSetup t = Setup(index);
            t.Shape(6).Alpha2(1, 0).Size(0, 0, (kind == 1 ? kRingGrow[c] : kEllipseGrow[c]) * e, 0);
            if (kind == 2) t.Scale(1, 0.5f);
            t.Life(Rint(kLifeMin[c] / e), Rint(kLifeMax[c] / e));
            Spawn(system, x, y, index, colour, 1);
            break;
        }
        case 3: {
            static const float kTop[3] = {3, 6, 8}, kGravity[3] = {0.1f, 0.15f, 0.17f};
            static const int32_t kLifeMin[3] = {15, 20, 30}, kLifeMax[3] = {25, 30, 40}, kCount[3] = {75, 150, 250};
            Setup(kFirework).Shape(8).Size(0.1f, 0.2f, 0, 0).Speed(0.5f * e, kTop[c] * e, 0, 0)
                .Direction(0, 360, 0, 0).Alpha2(1, 0.4f).Life(Rint(kLifeMin[c] / e), Rint(kLifeMax[c] / e))
                .Gravity(kGravity[c] * e, 270);
            Spawn(system, x, y, kFirework, colour, kCount[c]);
            break;
        }
        case 4:
        case 5: {
            static const float kMax[3] = {0.4f, 0.7f, 1};
            static const int32_t kLife[3] = {25, 30, 50}, kCount[3] = {6, 11, 16}, kHalf[3] = {5, 15, 30};
            static const float kSpeedMin[3] = {3, 5, 6}, kSpeedMax[3] = {4, 6, 7};
            const int32_t index = kSmallShapes + 3 * (kind - 4) + c;
            const int32_t l = Rint(kLife[c] / e);
            TypeSetup t = Setup(index);
            t.Shape(10).Size(0.2f, kMax[c], -0.01f * e, 0).Alpha2(0.4f, 0).Life(l, l);
            if (kind == 5) t.Speed(kSpeedMin[c] * e, kSpeedMax[c] * e, 0, 0).Direction(90, 90, 0, 0);
            const int32_t h = kHalf[c];
            for (int32_t i = 0; i < kCount[c]; ++i) {
                const float py = y - float(h) + float(Random_IRandom(2 * h));
                const float px = x - float(h) + float(Random_IRandom(2 * h));
                Spawn(system, px, py, index, colour, 1);
            }
            break;
        }
        case 6:
        case 7:
        case 8: {
            static const int32_t kShape[3] = {4, 9, 8};
            static const float kA[3] = {0.4f, 0.75f, 1.2f}, kB[3] = {0.3f, 0.75f, 1.2f}, kShrink[3] = {0.02f, 0.03f, 0.04f};
            static const int32_t kLife[3] = {20, 25, 30};
            const int32_t index = kSmallShapes + 3 * (kind - 4) + c;
            const int32_t l = Rint(kLife[c] / e);
            Setup(index).Shape(kShape[kind - 6]).Size(kA[c], kB[c], -kShrink[c] * e, 0)
                .Orientation(0, 360, 0, 0, false).Life(l, l);
            Spawn(system, x, y, index, colour, 1);
            break;
        }
        case 9: {
            static const float kSize[3] = {2, 4, 8};
            const int32_t index = kSmallShapes + 3 * (kind - 4) + c;
            const int32_t l = Rint(100 / e);
            Setup(index).Shape(10).Size(kSize[c], kSize[c], 0, 0).Scale(1, 0.5f).Alpha3(0, 0.3f, 0).Life(l, l);
            Spawn(system, x, y, index, colour, 1);
            break;
        }
        case 10: {
            CRoom* room = CurrentRoom;
            if (room == nullptr) return;
            static const int32_t kCount[3] = {2, 5, 9};
            const int32_t l = Rint(room->height * 0.2 / e);
            Setup(kRain).Shape(3).Size(0.2f, 0.3f, 0, 0).Orientation(0, 0, 0, 0, true).Speed(7 * e, 7 * e, 0, 0)
                .Direction(260, 260, 0, 0).Alpha1(0.4f).Life(l, l);
            for (int32_t i = 0; i < kCount[c]; ++i) {
                const float px = float(room->width * (Random_Real(1) * kWeatherSpread));
                const float py = float(Random_Real(20) - 30);
                Spawn(system, px, py, kRain, colour, 1);
            }
            break;
        }
        case 11: {
            CRoom* room = CurrentRoom;
            if (room == nullptr) return;
            static const int32_t kCount[3] = {1, 3, 7};
            const int32_t l = Rint(room->height * 0.5 / e);
            Setup(kSnow).Shape(13).Size(0.1f, 0.25f, 0, 0).Alpha1(0.6f).Orientation(0, 360, 0, 0, false)
                .Speed(2.5f * e, 3 * e, 0, 0).Direction(240, 300, 0, 20).Life(l, l);
            for (int32_t i = 0; i < kCount[c]; ++i) {
                const float px = float(room->width * Random_Real(1) * kWeatherSpread - 60);
                const float py = float(Random_Real(20) - 30);
                Spawn(system, px, py, kSnow, colour, 1);
            }
            break;
        }
        default: break;
    }
}

// The effect system of a layer, made on first need (room-bound). The layer
// keeps the id; the system it names is the layer's only while it is the one
// made for that layer: a system of a room that ended is gone with its room,
// and its id may since name another system. Where the system stands says
// nothing: for a layer of a room that is not running it stands in the
// running room.
int32_t LayerSystem(CLayer* layer) {
    const int32_t kept = layer->effectSystem;
    const ParticleSystem* s = ParticleSystem_Get(kept);
    if (s != nullptr && s->effectLayer == layer) return kept;
    layer->effectSystem = ParticleSystem_Create(layer->id, false);
    if (ParticleSystem* made = ParticleSystem_Get(layer->effectSystem)) made->effectLayer = layer;
    return layer->effectSystem;
}

#define EFFECT_BUILTIN(name) void name(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

// Arguments kind, x, y, size, colour from index first.
void CreateFrom(int32_t system, const RValue* args, int first) {
    EffectCreate(system, Arg_GetInt32(args, first), Arg_GetFloat(args, first + 1), Arg_GetFloat(args, first + 2),
                 Arg_GetInt32(args, first + 3), Arg_GetInt32(args, first + 4));
}

// The below and above systems are made again, when game code has destroyed
// one, before its id is read: read first, the effect would go to the id of
// the destroyed system, so it would be lost or land in whatever system took
// that id since.
EFFECT_BUILTIN(F_EffectCreateBelow) {
    (void)r, (void)argc;
    EffectInit();
    CreateFrom(g_effects.below, args, 0);
}
EFFECT_BUILTIN(F_EffectCreateAbove) {
    (void)r, (void)argc;
    EffectInit();
    CreateFrom(g_effects.above, args, 0);
}
EFFECT_BUILTIN(F_EffectCreateDepth) {
    (void)r, (void)argc;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    const int32_t depth = Arg_GetInt32(args, 0);
    CLayer* layer = room->FindLayerAtDepth(depth, true);
    if (layer == nullptr) layer = room->CreateDepthLayer(depth);
    CreateFrom(LayerSystem(layer), args, 1);
}
EFFECT_BUILTIN(F_EffectCreateLayer) {
    (void)r, (void)argc;
    CLayer* layer = Particle_LayerArg(args, 0);
    if (layer == nullptr) {
        Error_ReportRuntime("Specified layer does not exist");
        return;
    }
    CreateFrom(LayerSystem(layer), args, 1);
}
EFFECT_BUILTIN(F_EffectClear) {
    (void)r, (void)argc, (void)args;
    ParticleEffects_Clear();
}

const BuiltinRowSpec kRows[] = {
    {"effect_create_below", F_EffectCreateBelow, 5},
    {"effect_create_above", F_EffectCreateAbove, 5},
    {"effect_create_depth", F_EffectCreateDepth, 6},
    {"effect_create_layer", F_EffectCreateLayer, 6},
    {"effect_clear", F_EffectClear, 0},
};

}  // namespace

void ParticleEffects_Clear() {
    Particles_Clear(g_effects.below);
    Particles_Clear(g_effects.above);
}

void ParticleEffects_TypesGone() { g_effects.typesMade = false; }

void ParticleEffects_TypeDestroyed(int32_t id) {
    for (int32_t& t : g_effects.types) {
        if (t == id) t = -1;
    }
}

void ParticleEffects_Reset() { g_effects = EffectState(); }

void ParticleEffects_RegisterBuiltins() { Builtin_RegisterRows(kRows); }
