// Particle drawing: the world matrix a system is drawn with, emitters in index
// order and particles in the system's draw order, each as its type's sprite,
// the embedded image that replaces its shape, or the built-in shape texture
// written straight into the vertex batcher; additive particles switch the
// blend state only where the run of additive particles begins and ends.
//
// The built-in textures are made once at start-up, when the device is up and
// before the package is read, so no frame pays for them, and freed at game
// end; drawing only looks them up.
#include <math.h>
#include <string.h>

#include "runner/gfx/Graphics.h"
#include "runner/gfx/Matrix.h"
#include "runner/gfx/Texture.h"
#include "runner/room/Room_Layers.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Particle_Internal.h"
#include "runner/sprite/Colour.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"

namespace {

constexpr int32_t kShapeCount = 14;
constexpr float kPiF = 3.1415927f;
constexpr int kShapeSize = 64;
// Half the side of a built-in shape quad at scale 1.
constexpr float kShapeHalf = 32;
// Below this drawn angle a built-in shape quad is not rotated.
constexpr float kAngleEpsilon = 0.0001f;
// Degrees to radians for the embedded-image path, as the drawing code uses it.
constexpr double kDegToRadDraw = 0.01745329238474369;

const char* const kShapeNames[kShapeCount] = {
    "pt_shape_pixel", "pt_shape_disk",  "pt_shape_square",    "pt_shape_line",  "pt_shape_star",
    "pt_shape_circle", "pt_shape_ring", "pt_shape_sphere",    "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow",
};

struct ShapeTable {
    TexturePageEntry* embedded[kShapeCount] = {};  // from the package, or null
    // The built-in textures: shapes 0-13, then the sixteenth built-in picture
    // and the 64 x 64 opaque white one; null before start-up and after game end.
    GpuTexture* builtin[kParticleShapeTextureCount] = {};
};
ShapeTable g_shapes;

// A repeatable value in [0, 1) for a pixel (the textures of the noisy shapes).
float Hash(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65536.0f;
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Coverage 0..1 of shape s at pixel centre (px, py) of the 64 x 64 picture.
float ShapeAlpha(int s, int px, int py) {
    const float x = float(px) + 0.5f - 32, y = float(py) + 0.5f - 32;
    const float r = sqrtf(x * x + y * y);
    const float a = atan2f(y, x);
    switch (s) {
        case 0: return (fabsf(x) < 2 && fabsf(y) < 2) ? 1.0f : 0.0f;                 // pixel
        case 1: return Clamp01(30 - r);                                               // disk
        case 2: return (fabsf(x) < 30 && fabsf(y) < 30) ? 1.0f : 0.0f;               // square
        case 3: return (fabsf(y) < 1.5f && fabsf(x) < 31) ? 1.0f : 0.0f;             // line
        case 4: {                                                                     // star
            const float spoke = cosf(2.5f * (a + 1.5707964f));
            return Clamp01(8 + 22 * fabsf(spoke) * fabsf(spoke) - r);
        }
        case 5: return Clamp01(2 - fabsf(r - 28));                                    // circle
        case 6: return Clamp01(1 - fabsf(r - 22) / 9);                                // ring
        case 7: return Clamp01(1 - r / 31);                                           // sphere
        case 8: return Clamp01(powf(Clamp01(1 - r / 31), 3) * 1.5f);                  // flare
        case 9: {                                                                     // spark
            const float arm = Clamp01(1.5f - fminf(fabsf(x), fabsf(y))) * Clamp01(1 - r / 31);
            return Clamp01(arm + Clamp01(1 - r / 8));
        }
        case 10: return Clamp01((1 - r / 30) * (0.6f + 0.8f * Hash(px / 4, py / 4)));  // explosion
        case 11: return Clamp01((1 - r / 31) * (0.5f + 0.5f * Hash(px / 8, py / 8)));  // cloud
        case 12: return Clamp01((1 - r / 31) * (0.4f + 0.3f * Hash(px / 6, py / 6)));  // smoke
        case 13: {                                                                    // snow
            const float arm = Clamp01(1.5f - fabsf(r * sinf(3 * a)) ) * Clamp01(1 - r / 20);
            return Clamp01(arm + Clamp01(1 - r / 4));
        }
        case kParticleTextureGlow: return Clamp01(powf(Clamp01(1 - r / 31), 2));  // soft glow
        case kParticleTextureWhite: return 1;                                      // opaque white
        default: return 0;
    }
}

struct SavedBlend {
    uint32_t states[4];
    static constexpr int kIndices[4] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};
    void Save() {
        for (int i = 0; i < 4; ++i) states[i] = RenderStateManager::GetState(kIndices[i]);
    }
    void Restore() const {
        for (int i = 0; i < 4; ++i) RenderStateManager::SetState(kIndices[i], states[i]);
    }
};

// One quad of a built-in shape, centred on the whole pixel at (x, y).
void DrawShapeQuad(GpuTexture* texture, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                   float alpha) {
    const float cx = truncf(x), cy = truncf(y);
    const float hx = kShapeHalf * xScale, hy = kShapeHalf * yScale;
    float dx[4] = {-hx, hx, hx, -hx};
    float dy[4] = {-hy, -hy, hy, hy};
    if (fabsf(angle) >= kAngleEpsilon) {
        const float a = angle * kPiF / 180, c = cosf(a), s = sinf(a);
        for (int i = 0; i < 4; ++i) {
            const float ox = dx[i], oy = dy[i];
            dx[i] = ox * c + oy * s;
            dy[i] = -ox * s + oy * c;
        }
    }
    const uint32_t* corners = Draw_GetQuadColours(colour, alpha);
    GR_EmitQuad(texture, cx + dx[0], cy + dy[0], cx + dx[1], cy + dy[1], cx + dx[2], cy + dy[2], cx + dx[3],
                cy + dy[3], 0, 0, 1, 1, corners[0], corners[1], corners[2], corners[3]);
}

}  // namespace

void ParticleShapes_Bind() {
    for (int32_t s = 0; s < kShapeCount; ++s) g_shapes.embedded[s] = EmbeddedImage_Find(kShapeNames[s], true);
}

void ParticleShapes_CreateTextures() {
    if (GR_D3D_Device() == nullptr) return;
    static uint32_t pixels[kShapeSize * kShapeSize];
    for (int32_t i = 0; i < kParticleShapeTextureCount; ++i) {
        if (g_shapes.builtin[i] != nullptr) continue;
        for (int y = 0; y < kShapeSize; ++y) {
            for (int x = 0; x < kShapeSize; ++x) {
                pixels[y * kShapeSize + x] = Colour_WithAlphaByte(0xFFFFFF, uint32_t(ShapeAlpha(i, x, y) * 255 + 0.5f));
            }
        }
        g_shapes.builtin[i] = GpuTexture_Create(kShapeSize, kShapeSize, pixels, false);
    }
}

GpuTexture* ParticleShapes_Texture(int32_t index) {
    return index >= 0 && index < kParticleShapeTextureCount ? g_shapes.builtin[index] : nullptr;
}

void ParticleShapes_FreeTextures() {
    for (GpuTexture*& t : g_shapes.builtin) {
        if (t != nullptr) GpuTexture_Free(t);
        t = nullptr;
    }
}

void ParticleShapes_Forget() {
    for (TexturePageEntry*& e : g_shapes.embedded) e = nullptr;
}

namespace {

void DrawEmitter(const ParticleSystem* s, const ParticleEmitter* e, int32_t first, int32_t end, int32_t step,
                 uint32_t colour, float alpha) {
    const float ox = s->globalSpace ? 0 : s->x, oy = s->globalSpace ? 0 : s->y;
    const uint32_t systemColour = uint32_t(s->colour);
    const float systemAlpha = s->alpha;
    SavedBlend saved;
    saved.Save();
    bool additive = false;
    const TypeLookup types;
    for (int32_t i = first; i != end; i += step) {
        const Particle& p = e->particles[size_t(i)];
        const ParticleType* type = types.Of(p.type);
        if (p.lifetime <= 0 || type == nullptr) continue;
        const ParticleType& t = *type;
        CSprite* sprite = t.sprite >= 0 ? Sprite_Get(t.sprite) : nullptr;
        TexturePageEntry* embedded = nullptr;
        GpuTexture* builtin = nullptr;
        if (sprite != nullptr) {
            if (sprite->frameCount < 1) continue;
        } else if (t.shape >= 0 && t.shape < kShapeCount) {
            embedded = g_shapes.embedded[t.shape];
            if (embedded == nullptr) {
                builtin = ParticleShapes_Texture(t.shape);
                if (builtin == nullptr) continue;
            }
        } else {
            continue;
        }
        const float sizeWiggle = Particle_Wiggle(p.age, p.seed, 1, 16);
        const float angle = p.angle + (t.angRelative ? p.direction : 0) +
                            Particle_Wiggle(p.age, p.seed, 2, 16) * t.angWiggle;
        const float xScale = (p.xSize + sizeWiggle * t.sizeXWiggle) * t.xScale;
        const float yScale = (p.ySize + sizeWiggle * t.sizeYWiggle) * t.yScale;
        if (t.additive && !additive) {
            GR_SetBlendModeKind(1);
            additive = true;
        } else if (!t.additive && additive) {
            saved.Restore();
            additive = false;
        }
        const uint32_t c = Colour_Multiply(systemColour, Colour_Multiply(uint32_t(p.colour), colour));
        const float a = systemAlpha * p.alpha * alpha;
        const float x = ox + p.x, y = oy + p.y;
        if (sprite != nullptr) {
            sprite->DrawExt(p.subimage, x, y, xScale, yScale, angle, c, a);
        } else if (embedded != nullptr) {
            GR_TPE_Draw(embedded, kShapeHalf, kShapeHalf, x, y, xScale, yScale, float(angle * kDegToRadDraw), c, a);
        } else {
            DrawShapeQuad(builtin, x, y, xScale, yScale, angle, c, a);
        }
    }
    if (additive) saved.Restore();
}

// Identity with the translation (tx, ty): T.
void Translation(float* m, float tx, float ty) {
    Matrix_Identity(m);
    m[12] = tx;
    m[13] = ty;
}

}  // namespace

void ParticleSystem_Draw(int32_t id, uint32_t colour, float alpha) {
    const ParticleSystem* s = ParticleSystem_Get(id);
    if (s == nullptr) return;
    float saved[16];
    if (s->globalSpace) {
        // Global-space particles already hold room coordinates.
        GR_GetMatrix(MATRIX_WORLD, saved);
        float identity[16];
        Matrix_Identity(identity);
        GR_SetMatrix(MATRIX_WORLD, identity);
    }
    for (const ParticleEmitter* e : s->emitters) {
        if (!e->enabled || e->count == 0) continue;
        if (s->oldToNew) {
            DrawEmitter(s, e, 0, e->count, 1, colour, alpha);
        } else {
            DrawEmitter(s, e, e->count - 1, -1, -1, colour, alpha);
        }
    }
    if (s->globalSpace) GR_SetMatrix(MATRIX_WORLD, saved);
}

void Particles_DrawElement(const CLayerElement* element) {
    const int32_t id = element->particle.systemInstance;
    const ParticleSystem* s = ParticleSystem_Get(id);
    if (s == nullptr || !s->autoDraw) return;
    const auto& el = element->particle;
    float saved[16], ts[16], rotation[16], world[16];
    GR_GetMatrix(MATRIX_WORLD, saved);
    // T(-x, -y) . S(sx, sy) . R(angle), then moved to the element's place.
    Translation(ts, -s->x * el.xScale, -s->y * el.yScale);
    ts[0] = el.xScale;
    ts[5] = el.yScale;
    Matrix_BuildRotationZ(rotation, s->angle + el.angle);
    Matrix_Multiply(world, ts, rotation);
    world[12] += el.x + s->x;
    world[13] += el.y + s->y;
    GR_SetMatrix(MATRIX_WORLD, world);
    ParticleSystem_SetMatrix(id, world);
    ParticleSystem_Draw(id, uint32_t(el.blendColour) & 0xFFFFFF, el.alpha);
    GR_SetMatrix(MATRIX_WORLD, saved);
}

void ParticleSystem_DrawNow(int32_t id) {
    const ParticleSystem* s = ParticleSystem_Get(id);
    if (s == nullptr) return;
    float saved[16], t[16], rotation[16], local[16], world[16];
    GR_GetMatrix(MATRIX_WORLD, saved);
    Translation(t, -s->x, -s->y);
    Matrix_BuildRotationZ(rotation, s->angle);
    Matrix_Multiply(local, t, rotation);
    local[12] += s->x;
    local[13] += s->y;
    Matrix_Multiply(world, local, saved);
    GR_SetMatrix(MATRIX_WORLD, world);
    ParticleSystem_SetMatrix(id, world);
    ParticleSystem_Draw(id, 0xFFFFFF, 1);
    GR_SetMatrix(MATRIX_WORLD, saved);
}
