// The physics particle built-ins: particles and particle groups of the
// current room's world are made, deleted, coloured, drawn and exported to
// buffers. Positions and lengths are room pixels, converted by the world's
// scale; a category of 0 matches every particle.
#include <math.h>

#include <algorithm>
#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/physics/Physics_Internal.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Draw.h"

namespace {

// Gives each built-in the same signature, so the bodies below can use result and args by these
// names. The arguments are read by index without a look at argc, which makes the counts in the
// registration table matter.
#define PART_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

// Field bits of the particle data exports.
constexpr int32_t kDataFlags = 1;
// The bits add up: 2 + 8 = 10 asks for position and colour, 12 bytes per particle, and all five
// together take 28. The fields are written in the order of the bits, whatever combination is asked
// for.
constexpr int32_t kDataPosition = 2;
constexpr int32_t kDataVelocity = 4;
constexpr int32_t kDataColour = 8;
constexpr int32_t kDataCategory = 16;
// Angles smaller than this (radians) leave the drawn quads unturned.
constexpr float kMinDrawAngle = 0.001f;

// The world, or null with "<name>() The current room ..." reported.
CPhysicsWorld* World(const char* name) {
    // The error is already reported when this gives null, so callers just return. Those with a
    // result store -1 beforehand, which is then what the script gets.
    CPhysicsWorld* w = Physics_CurrentWorld();
    if (w == nullptr) Error_ReportRuntime("%s() The current room does not have a physics world representation", name);
    return w;
}

// Splits a colour with red in its lowest byte into red, green, blue and alpha bytes. Alpha is
// expected in 0 to 1 and is cut rather than rounded: 0.5 gives 127.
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
    // A bad range writes nothing and reports nothing. With no particles at all, first = 0 already
    // fails the test against the count.
    if (first < 0 || first >= count || end < first || end > count) return;
    const int32_t saved = buffer->position;
    // The world's scale turns pixels into kit units by multiplication, so the exports multiply by
    // its inverse.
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
            // This packing differs from the one used for drawing: alpha is on top, then red,
            // green, and blue in the lowest byte. Orange with bytes 255, 128, 0, 255 is exported
            // as 0xFFFF8000.
            const uint32_t c = uint32_t(p.colour[3]) << 24 | uint32_t(p.colour[0]) << 16 | uint32_t(p.colour[1]) << 8 |
                               p.colour[2];
            buffer->WriteBytes(&c, 4, 1);
        }
        if ((fields & kDataCategory) != 0) {
            // Narrowed to 32 bits, the same width that Matches compares, so an exported category
            // can be used as a filter.
            const int32_t category = int32_t(p.category);
            buffer->WriteBytes(&category, 4, 1);
        }
    }
    buffer->position = saved;
}

// A particle without flags passes any type mask; otherwise one shared bit is enough. With mask 6,
// flags 4 pass and flags 1 do not. The category must then be equal as well, unless the filter's is
// 0.
bool Matches(const PhysicsParticle& p, uint32_t typeMask, int32_t category) {
    return (p.flags == 0 || (typeMask & p.flags) != 0) && (category == 0 || int32_t(p.category) == category);
}

// One sprite frame as the particles draw it: its texture, where its image
// sits in the frame and the image's texture coordinates.
struct ParticleFrame {
    // The zero defaults matter: for a sprite made of whole textures only the size and the far
    // texture corner are filled in, so the image starts at the frame's corner and at texture
    // coordinate 0.
    GpuTexture* texture = nullptr;
    float x = 0, y = 0, width = 1, height = 1;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// False when the frame's texture page is not loaded (nothing is drawn then).
bool ResolveFrame(const CSprite* s, int32_t frame, ParticleFrame* out) {
    if (s->frames != nullptr) {
        // Here the frame is a rectangle on a shared texture page, so its coordinates are pixels
        // times the texel size: a sourceX of 256 with a texelWidth of 1/1024 gives u0 = 0.25.
        const TexturePageEntry* e = s->frames[frame];
        if (e == nullptr) return false;
        TextureSlot* slot = GR_Texture_Get(e->texturePage);
        if (slot == nullptr || slot->texture == nullptr) return false;
        out->texture = slot->texture;
        out->x = float(e->targetX);
        out->y = float(e->targetY);
        // A width or height of 0 is drawn as 1 pixel, so the quad does not collapse.
        out->width = float(std::max<int16_t>(e->targetWidth, 1));
        out->height = float(std::max<int16_t>(e->targetHeight, 1));
        out->u0 = float(e->sourceX) * slot->texelWidth;
        out->v0 = float(e->sourceY) * slot->texelHeight;
        out->u1 = float(e->sourceX + e->sourceWidth) * slot->texelWidth;
        out->v1 = float(e->sourceY + e->sourceHeight) * slot->texelHeight;
        return true;
    }
    // A sprite made of whole textures: the frame is its texture.
    if (s->textures == nullptr || frame >= s->textureCount) return false;
    const int32_t id = s->textures[frame];
    // The load is asked for before the lookup, so a texture that is not resident yet can still be
    // drawn in this call.
    if (id < 0 || !GR_Texture_EnsureLoaded(id, false, false, false, true)) return false;
    TextureSlot* slot = GR_Texture_Lookup(id);
    if (slot == nullptr || slot->texture == nullptr) return false;
    out->texture = slot->texture;
    out->width = float(std::max<int16_t>(slot->width, 1));
    out->height = float(std::max<int16_t>(slot->height, 1));
    out->u1 = float(slot->width) * slot->texelWidth;
    out->v1 = float(slot->height) * slot->texelHeight;
    return true;
}

// The member order is the memory layout of the vertex format: DrawParticles casts the batcher's
// memory to this type and fills it in place.
struct ParticleVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
// A size that differs from the format's stride would shift each vertex after the first.
static_assert(sizeof(ParticleVertex) == kVertexFormatTextured, "24-byte textured vertex");

// The four corner colours of one colour word; in corner-id mode bit 0 of red
// and bit 0 of blue carry the corner number, as for every quad.
void CornerColours(uint32_t colour, uint32_t out[4]) {
    const bool ids = Draw_GetCornerIdMode();
    // Corner 1 sets bit 0, corner 2 sets bit 16 (2 << 15) and corner 3 sets both. The two bits are
    // cleared first so the colour's own bits cannot alter the number: 0xFF204060 becomes
    // 0xFF214061 at corner 3.
    for (uint32_t i = 0; i < 4; ++i) out[i] = ids ? (colour & ~0x10001u) | (i & 1) | (i & 2) << 15 : colour;
}

// Six triangle-list vertices: top-left, top-right, bottom-right twice,
// bottom-left, top-left; corners and colours in the order top-left,
// top-right, bottom-right, bottom-left.
void PutQuad(ParticleVertex* v, const float cx[4], const float cy[4], const ParticleFrame& f, const uint32_t c[4],
             float z) {
    const ParticleVertex tl{f.u0, f.v0, c[0], cx[0], cy[0], z};
    const ParticleVertex tr{f.u1, f.v0, c[1], cx[1], cy[1], z};
    const ParticleVertex br{f.u1, f.v1, c[2], cx[2], cy[2], z};
    const ParticleVertex bl{f.u0, f.v1, c[3], cx[3], cy[3], z};
    // The two triangles share the diagonal from top-left to bottom-right, and those two corners
    // are stored twice because the list has no indices.
    v[0] = tl;
    v[1] = tr;
    v[2] = br;
    v[3] = br;
    v[4] = bl;
    v[5] = tl;
}

constexpr int32_t kQuadVertices = 6;

// Each matching particle as one quad of its sprite frame, written straight
// into the vertex batcher: in its own colour, in chunks the batcher holds; or
// (ext) in the given colour with the scale and angle, all in one reservation.
void DrawParticles(CPhysicsWorld* w, RValue* args, bool ext) {
    const uint32_t typeMask = Arg_GetUInt32(args, 0);
    const int32_t category = Arg_GetInt32(args, 1);
    const int32_t sprite = Arg_GetInt32(args, 2);
    // A sprite without frames draws nothing; the sub-image wraps into its frames.
    const CSprite* s = Sprite_Get(sprite);
    if (s == nullptr || s->frameCount <= 0) return;
    // The remainder keeps the sign of the sub-image, hence the correction below: with 4 frames, -1
    // gives -1 and then 3, and 5 gives 1.
    int32_t frame = Arg_GetInt32(args, 3) % s->frameCount;
    if (frame < 0) frame += s->frameCount;
    ParticleFrame f;
    if (!ResolveFrame(s, frame, &f)) return;
    int64_t n = 0;
    // Counted before anything is reserved, because the batcher is asked for an exact number of
    // vertices and each one must be written. The loops below have to apply the same test, or the
    // reservation and the writes would no longer agree.
    for (const PhysicsParticle& p : w->particles.particles) n += Matches(p, typeMask, category) ? 1 : 0;
    if (n == 0) return;
    const float k = 1.0f / w->scale;
    const float z = GR_GetDrawDepth();
    // Subtracting the origin puts the sprite's origin, not its corner, on the particle: with an
    // origin of 16 and an image starting at 4, the quad's left edge lies 12 pixels left of the
    // particle.
    const float ox = float(s->originX), oy = float(s->originY);
    if (!ext) {
        // Whole quads per reservation, and at least one so that the loop moves forward. If the
        // batcher held 1000 vertices, a chunk would be 166 quads, and 400 particles would go out
        // as 166, 166 and 68.
        const int64_t perChunk = std::max(VertexBuilder_MaxVertices() / kQuadVertices, 1);
        ParticleVertex* v = nullptr;
        int64_t left = 0;
        for (const PhysicsParticle& p : w->particles.particles) {
            if (!Matches(p, typeMask, category)) continue;
            if (left == 0) {
                // n holds the particles still to be drawn, so the last chunk reserves just what
                // remains.
                left = std::min(n, perChunk);
                v = static_cast<ParticleVertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, f.texture, kVertexFormatTextured,
                                                                      int(left * kQuadVertices)));
                // A refused reservation ends the draw; the remaining particles are not tried.
                if (v == nullptr) return;
            }
            const float x0 = p.position.x * k + f.x - ox, y0 = p.position.y * k + f.y - oy;
            const float cx[4] = {x0, x0 + f.width, x0 + f.width, x0};
            const float cy[4] = {y0, y0, y0 + f.height, y0 + f.height};
            uint32_t c[4];
            // Packed with red lowest and alpha on top, the order in which ColourBytes filled the
            // bytes.
            CornerColours(uint32_t(p.colour[0]) | uint32_t(p.colour[1]) << 8 | uint32_t(p.colour[2]) << 16 |
                              uint32_t(p.colour[3]) << 24,
                          c);
            PutQuad(v, cx, cy, f, c, z);
            v += kQuadVertices;
            --left;
            --n;
        }
        return;
    }
    const float xscale = Arg_GetFloat(args, 4), yscale = Arg_GetFloat(args, 5);
    const float radians = Arg_GetFloat(args, 6) * b2_pi / 180.0f;
    // Below the threshold the cosine and sine are not used at all, so an unturned quad keeps its
    // exact corner offsets.
    const bool turned = fabsf(radians) >= kMinDrawAngle;
    const float cosA = turned ? cosf(radians) : 1, sinA = turned ? sinf(radians) : 0;
    // The given colour loses its top byte because alpha comes as a separate argument. The result
    // serves all the quads; the particles' own colours play no part in this mode.
    const uint32_t* quad = Draw_GetQuadColours(Arg_GetUInt32(args, 7) & 0xFFFFFF, Arg_GetFloat(args, 8));
    const uint32_t c[4] = {quad[0], quad[1], quad[2], quad[3]};
    // The corner offsets are the same for each particle, so they are worked out once, relative to
    // the sprite's origin. With f.x - ox = -8, a width of 16 and an xscale of 2 they run from -16
    // to 16; a negative scale mirrors the image about the origin.
    const float left = (f.x - ox) * xscale, top = (f.y - oy) * yscale;
    const float right = left + f.width * xscale, bottom = top + f.height * yscale;
    const float dx[4] = {left, right, right, left}, dy[4] = {top, top, bottom, bottom};
    auto* v = static_cast<ParticleVertex*>(
        VertexBuilder_Alloc(PR_TRIANGLELIST, f.texture, kVertexFormatTextured, int(n * kQuadVertices)));
    if (v == nullptr) return;
    for (const PhysicsParticle& p : w->particles.particles) {
        if (!Matches(p, typeMask, category)) continue;
        const float px = p.position.x * k, py = p.position.y * k;
        float cx[4], cy[4];
        for (int i = 0; i < 4; ++i) {
            // Room y points down, so this form turns the quad counter-clockwise on screen for a
            // positive angle: at 90 degrees the offset (10, 0) becomes (0, -10), straight up.
            cx[i] = px + (turned ? dx[i] * cosA + dy[i] * sinA : dx[i]);
            cy[i] = py + (turned ? -dx[i] * sinA + dy[i] * cosA : dy[i]);
        }
        PutQuad(v, cx, cy, f, c, z);
        v += kQuadVertices;
    }
}

PART_BUILTIN(F_ParticleCreate) {
    (void)self, (void)other, (void)argc;
    // Stored first, so that a room without a world answers -1; otherwise the value returned by
    // Create replaces it.
    Value_SetReal(result, -1);
    CPhysicsWorld* w = World("physics_particle_create");
    if (w == nullptr) return;
    const float s = w->scale;
    uint8_t colour[4];
    ColourBytes(Arg_GetUInt32(args, 5), Arg_GetReal(args, 6), colour);
    // Position and velocity are both given in pixels and multiplied by the world's scale: at a
    // scale of 0.1, x = 32 becomes 3.2.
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
    // The radius is a length like the centre's coordinates and needs the same scaling; left in
    // pixels, it would cover the wrong area.
    w->particles.DestroyInCircle(b2Vec2(Arg_GetFloat(args, 0) * s, Arg_GetFloat(args, 1) * s), Arg_GetFloat(args, 2) * s);
}

PART_BUILTIN(F_ParticleDeleteBox) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_delete_region_box");
    if (w == nullptr) return;
    const float s = w->scale;
    // The box's polygon radius widens only its collisions, not the point
    // test that picks the particles: it holds what lies within the half
    // extents.
    const float hw = fabsf(Arg_GetFloat(args, 2) * s);
    const float hh = fabsf(Arg_GetFloat(args, 3) * s);
    // The corners are laid out around (0, 0) and the centre is passed separately. Half extents of
    // 10 and 5 at (100, 100) cover x from 90 to 110 and y from 95 to 105. Taking the magnitudes
    // above keeps the corners in the same winding order for negative arguments.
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
    // The list is flat, x then y, and an odd value at the end is dropped: 7 entries make 3 points.
    // Points beyond kPhysicsMaxPolygonPoints are ignored without an error.
    for (int32_t i = 0; i + 1 < list->Size() && int32_t(points.size()) < kPhysicsMaxPolygonPoints; i += 2) {
        points.emplace_back(float(Value_ToReal(list->GetItem(i))) * w->scale,
                            float(Value_ToReal(list->GetItem(i + 1))) * w->scale);
    }
    // The points are room positions already, so the offset is zero. An empty list deletes nothing.
    if (!points.empty()) w->particles.DestroyInPolygon(points, b2Vec2(0, 0));
}

PART_BUILTIN(F_ParticleSetFlags) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_set_flags");
    if (w == nullptr) return;
    const int32_t index = Arg_GetInt32(args, 0);
    // An index outside the particles is ignored silently.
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
        // The whole flag word is replaced, not merged, so flags that should stay must be passed
        // again.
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
    // The data goes into the buffer; the result stays -1 whether or not anything was written.
    if (CPhysicsWorld* w = World("physics_particle_data")) {
        WriteParticleData(w, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), 0, int32_t(w->particles.particles.size()));
    }
}

PART_BUILTIN(F_ParticleGetDataParticle) {
    (void)self, (void)other, (void)argc;
    Value_SetReal(result, -1);
    if (CPhysicsWorld* w = World("physics_particle_get_data_particle")) {
        const int32_t index = Arg_GetInt32(args, 0);
        // One particle is the range [index, index + 1); an index outside the particles fails the
        // range test there and writes nothing.
        WriteParticleData(w, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), index, index + 1);
    }
}

PART_BUILTIN(F_GroupBegin) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_group_begin");
    if (w == nullptr) return;
    const float s = w->scale;
    // The definition belongs to the world and is built up over several calls: this one sets the
    // common values, a shape call chooses the form, and F_GroupEnd hands it all over. The shape
    // fields are not reset here, so a shape call should follow.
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
    // The radius is a size, so its sign is dropped.
    w->groupDef.radius = fabsf(Arg_GetFloat(args, 0) * w->scale);
}

PART_BUILTIN(F_GroupBox) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_group_box");
    if (w == nullptr) return;
    float hw = Arg_GetFloat(args, 0), hh = Arg_GetFloat(args, 1);
    // A zero half extent becomes 1 pixel, before scaling, so the box keeps an area.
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
    // Points left from an earlier polygon would otherwise become part of this one.
    w->groupDef.points.clear();
}

PART_BUILTIN(F_GroupAddPoint) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = World("physics_particle_group_add_point");
    if (w == nullptr) return;
    PhysicsGroupDefinition& d = w->groupDef;
    // Ignored unless F_GroupPolygon was the last shape call, and once the polygon is full; neither
    // case reports an error.
    if (d.shape == SHAPE_POLYGON && int32_t(d.points.size()) < kPhysicsMaxPolygonPoints) {
        d.points.emplace_back(Arg_GetFloat(args, 0) * w->scale, Arg_GetFloat(args, 1) * w->scale);
    }
}

PART_BUILTIN(F_GroupEnd) {
    (void)self, (void)other, (void)argc, (void)args;
    Value_SetReal(result, -1);
    // The world's definition is used as the calls before have left it, and the script receives the
    // value CreateGroup returns.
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
        // A group's members lie next to each other in the particle array, so first and count
        // describe them completely.
        WriteParticleData(w, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), g->first, g->first + g->count);
    } else if (Buffer_GetByIndex(Arg_GetInt32(args, 1)) == nullptr) {
        Error_ReportRuntime("Illegal Buffer Index %d", Arg_GetInt32(args, 1));
    }
}

// What the group getters read of a group, in kit units.
enum GroupQuantity { G_COUNT, G_MASS, G_INERTIA, G_CENTRE_X, G_CENTRE_Y, G_VEL_X, G_VEL_Y, G_ANG_VEL, G_X, G_Y, G_ANGLE, G_FLAGS };

// Works the group's motion out afresh from its particles on each call, in two passes: the second
// needs the averages of the first. Only position, angle and flags come from the group record. Each
// getter pays for the full sum, so reading several values of a large group walks its particles
// several times.
double GroupValue(CPhysicsWorld* w, const PhysicsParticleGroup* g, GroupQuantity q) {
    const std::vector<PhysicsParticle>& ps = w->particles.particles;
    const float m = w->particles.ParticleMass();
    b2Vec2 centre(0, 0), velocity(0, 0);
    for (int32_t i = g->first; i < g->first + g->count; ++i) {
        centre += ps[size_t(i)].position;
        velocity += ps[size_t(i)].velocity;
    }
    // An empty group keeps a centre and velocity of 0 instead of dividing by zero. Plain averages
    // serve as the centre of mass because all particles have the same mass.
    if (g->count > 0) {
        centre *= 1.0f / float(g->count);
        velocity *= 1.0f / float(g->count);
    }
    float inertia = 0, angular = 0;
    for (int32_t i = g->first; i < g->first + g->count; ++i) {
        const b2Vec2 r = ps[size_t(i)].position - centre;
        // Inertia and spin are taken about the group's centre and relative to its mean velocity,
        // so a group that merely drifts has no spin. Two particles of mass 1 at x = -1 and 1, with
        // y velocities -1 and 1, give an inertia of 2 and an angular momentum of 2.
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
    // Angular momentum over inertia is the rate in radians, so the example above gives 1, about
    // 57.3 degrees. A single particle sits on its own centre and has no inertia, hence the test.
    case G_ANG_VEL: return (inertia > 0 ? angular / inertia : 0) * 180.0 / b2_pi;
    case G_X: return g->position.x * k;
    case G_Y: return g->position.y * k;
    case G_ANGLE: return g->angle * 180.0 / b2_pi;
    case G_FLAGS: return g->groupFlags;
    }
    return 0;
}

// The quantity is a template argument, so each getter is its own function with the built-in
// signature and needs no entry data to tell it what to read.
template <GroupQuantity Q>
void GroupGetter(RValue* result, RValue* args, const char* name) {
    Value_SetReal(result, -1);
    CPhysicsWorld* w = World(name);
    if (w == nullptr) return;
    const PhysicsParticleGroup* g = w->particles.Group(Arg_GetInt32(args, 0));
    // An unknown group reads as 0 while a missing world gives -1, so a script cannot tell an
    // unknown group from a quantity that is really 0.
    Value_SetReal(result, g != nullptr ? GroupValue(w, g, Q) : 0.0);
}

// The name is used only in the error for a room without a world; the name scripts call comes from
// the table at the end.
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
    // The id and the new flags go straight to the particle system; nothing is checked or converted
    // here.
    w->particles.SetGroupFlags(Arg_GetInt32(args, 0), Arg_GetUInt32(args, 1));
}

// The system's settings: read in kit units (radius in pixels), written likewise.
#define SYSTEM_GETTER(fn, name, expr)                        \
    PART_BUILTIN(fn) {                                       \
        (void)self, (void)other, (void)argc, (void)args;     \
        Value_SetReal(result, -1);                           \
        if (CPhysicsWorld* w = World(name)) Value_SetReal(result, expr); \
    }
// The statement is pasted in as text and uses w and args from the macro body. It runs only when
// there is a world, so without one the arguments are not even read.
#define SYSTEM_SETTER(fn, name, statement)                   \
    PART_BUILTIN(fn) {                                       \
        (void)result, (void)self, (void)other, (void)argc;   \
        if (CPhysicsWorld* w = World(name)) statement;       \
    }

// The radius is the one length among these settings, so it alone is converted by the scale,
// divided here and multiplied in its setter.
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

// Ties each script name to its function and argument count. As the functions read their arguments
// by index, a count must be at least one more than the highest index used: F_GroupBegin reads up
// to 11 and is registered with 12. A larger count is harmless, as for F_GroupCircle, which takes 2
// and reads one. A function that starts reading another argument needs its row raised with it.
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
