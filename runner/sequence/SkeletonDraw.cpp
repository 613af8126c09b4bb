// Skeleton drawing: a posed skeleton as textured, coloured triangles through
// the vertex batcher, one reservation per attachment (consecutive attachments
// on one page batch together), with the slot blend modes when enabled, the
// tint-black colour of a user shader, clipping attachments, and the angle
// applied to the finished vertices. Also the bounds outlines.
#include <math.h>

#include <vector>

#include "runner/base/Console.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/object/Instance.h"
#include "runner/run/MainLoop.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sequence/SkeletonKit.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteDraw.h"

namespace {

// One corner as the batcher reads it: texture position, packed colour, then position and depth.
// The order and sizes of the fields are the layout itself, so a field moved or added here garbles
// what gets drawn even where the size check below still holds.
struct Vertex {
  float u, v;
  uint32_t colour;
  float x, y, z;
};
static_assert(sizeof(Vertex) == kVertexFormatTextured, "the batcher's 24-byte textured vertex");

// Uses the same shortened pi as the instance code, so drawn vertices and turned bounds go through
// the same angle.
constexpr double kDegreesToRadians = 3.1415927 / 180.0;
// Two triangles over the four region corners, sharing the edge from corner 2 to corner 0.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

// Blend factors (the device's numbers) by slot blend mode: premultiplied
// page textures, then straight alpha; source and destination each.
constexpr uint32_t kBlendFactors[4][2][2] = {
    {{2, 6}, {5, 6}},  // normal
    {{2, 2}, {5, 2}},  // additive
    {{9, 6}, {9, 6}},  // multiply
    {{2, 4}, {2, 4}},  // screen
};

// The world-vertex scratch buffer: shared, only grows.
std::vector<float> g_World(8);

// The tint-black uniform: looked up again when the shader changes.
struct TintState {
  // Starts below every valid shader id, so the first draw with a shader set sees a change and
  // looks the uniform up.
  int shader = -2;
  int uniform = -1;
  float last[4] = {};
  // Set after a shader change: the values in last were sent to another shader, so the next slot
  // must send its tint even if the numbers match.
  bool force = true;
};
// Shared by every skeleton drawn, so consecutive skeletons with the same shader and tint need no
// flush between them.
TintState g_Tint;

// Finds the texture behind an atlas region. A page record with an entry takes the page id from
// that entry at each call, otherwise its own textureId counts. A missing region, page, record or
// slot, or a negative id, gives null, and the caller then draws nothing for that attachment.
GpuTexture* PageTexture(const sk::AtlasRegion* region) {
  if (region == nullptr || region->page == nullptr) return nullptr;
  const auto* record = static_cast<const SkeletonPageTexture*>(region->page->rendererObject);
  if (record == nullptr) return nullptr;
  const int id = record->entry != nullptr ? record->entry->texturePage : record->textureId;
  TextureSlot* slot = id >= 0 ? GR_Texture_Get(id) : nullptr;
  return slot != nullptr ? slot->texture : nullptr;
}

// Clamps before narrowing, because tints can multiply out of range: 1.2 gives 255 and not a
// wrapped 50, and -0.1 gives 0. The fraction is dropped, so 0.5 becomes 127.
uint8_t Byte(float f) {
  const float v = f * 255.0f;
  return uint8_t(v <= 0 ? 0 : v >= 255 ? 255 : v);
}

// Without a user shader the ordinary line drawing does the job. With one set, the line goes
// through the vertex batcher as two coloured vertices on the white pixel texture, taking the
// current draw colour and depth.
void DrawBoundsLine(float x1, float y1, float x2, float y2) {
  if (Shader_Current() < 0) {
    Draw_Line(x1, y1, x2, y2);
    return;
  }
  struct ColourVertex {
    float x, y, z;
    uint32_t colour;
  };
  auto* v = static_cast<ColourVertex*>(VertexBuilder_Alloc(PR_LINELIST, WhitePixelTexture, kVertexFormatColour, 2));
  if (v == nullptr) return;
  const uint32_t c = Draw_GetColour();
  const float z = GR_GetDrawDepth();
  v[0] = {x1, y1, z, c};
  v[1] = {x2, y2, z, c};
}

}  // namespace

// Draws the slots from back to front with the world transforms the last pose left behind; it
// computes none itself, so the skeleton must be posed first. The point x, y is the pivot for the
// angle and is not added to the position, which the world vertices already contain. A null owner
// is allowed and means no clipping and straight-alpha blending.
void Skeleton_RenderSkeleton(CSkeletonSprite* owner, sk::Skeleton* skeleton, uint32_t colour, float alpha,
                             float angle, float x, float y) {
  if (skeleton == nullptr) return;
  const bool blendModes = Draw_GetSkeletonBlendModes();
  uint32_t saved[4] = {};
  const int states[4] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};
  // The setting is read once into blendModes, so the saving here and the restoring at the end stay
  // paired.
  if (blendModes)
    for (int i = 0; i < 4; ++i) saved[i] = RenderStateManager::GetState(states[i]);
  // The colour holds red in its lowest byte, then green, then blue. Its top byte is ignored, since
  // opacity comes in through alpha.
  const float dr = float(colour & 0xFF) / 255.0f, dg = float((colour >> 8) & 0xFF) / 255.0f;
  const float db = float((colour >> 16) & 0xFF) / 255.0f;
  const int shader = Shader_Current();
  if (shader != g_Tint.shader) {
    g_Tint.shader = shader;
    g_Tint.uniform = shader >= 0 ? Shader_GetUniform(shader, "kw_SpineTintBlackColour") : -1;
    g_Tint.force = true;
  }
  // The angle is negated because y points down. At 90 the cosine is 0 and the sine -1, so a vertex
  // 10 to the right of the pivot lands at (0, -10) from it, which is straight up on the screen.
  const double t = -double(angle) * kDegreesToRadians;
  const float c = float(cos(t)), s = float(sin(t));
  const float z = GR_GetDrawDepth();
  // The clipper belongs to the sprite's data and is reused by each draw, so a clip must not stay
  // open when this function ends.
  sk::Clipper* clipper = owner != nullptr ? owner->clipper : nullptr;

  for (sk::Slot* slot : skeleton->drawOrder) {
    sk::Attachment* a = slot->attachment;
    // An empty slot can still be the one where a clip ends. Leaving out EndSlot here would let the
    // clip run on into later slots.
    if (a == nullptr) {
      if (clipper != nullptr) clipper->EndSlot(slot);
      continue;
    }
    if (blendModes) {
      // An unknown blend mode falls back to entry 0, which also keeps the table index in range.
      const int mode = slot->data->blendMode >= 0 && slot->data->blendMode < 4 ? slot->data->blendMode : 0;
      const bool premultiplied = owner != nullptr && owner->premultiplied;
      // The second index picks the page's alpha form: 0 for premultiplied, 1 for straight.
      const uint32_t* f = kBlendFactors[mode][premultiplied ? 0 : 1];
      RenderStateManager::SetState(RS_SRCBLEND, f[0]);
      RenderStateManager::SetState(RS_DESTBLEND, f[1]);
      RenderStateManager::SetState(RS_SRCBLENDALPHA, f[0]);
      RenderStateManager::SetState(RS_DESTBLENDALPHA, f[1]);
    }
    sk::Colour ac;
    if (a->kind == sk::kAttachmentRegion) ac = static_cast<sk::RegionAttachment*>(a)->colour;
    if (a->kind == sk::kAttachmentMesh) ac = static_cast<sk::MeshAttachment*>(a)->colour;
    const sk::Colour& k = skeleton->colour;
    const sk::Colour& sc = slot->colour;
    // Skeleton, slot, attachment and caller colours multiply per channel and are packed with red
    // lowest and alpha highest. With a slot red of 0.5 and the others at 1, the red byte is 127.
    const uint32_t vertexColour = uint32_t(Byte(k.r * sc.r * ac.r * dr)) | uint32_t(Byte(k.g * sc.g * ac.g * dg)) << 8 |
                                  uint32_t(Byte(k.b * sc.b * ac.b * db)) << 16 |
                                  uint32_t(Byte(k.a * sc.a * ac.a * alpha)) << 24;
    if (g_Tint.uniform >= 0) {
      // A slot without a dark colour sends black, so the dark colour of the slot before it does
      // not carry over.
      const sk::Colour dark = slot->hasDark ? slot->dark : sk::Colour{0, 0, 0, 0};
      const float tint[4] = {dark.r * dr, dark.g * dg, dark.b * db, alpha};
      bool differs = g_Tint.force;
      for (int i = 0; i < 4; ++i) differs = differs || tint[i] != g_Tint.last[i];
      if (differs) {
        // Triangles already batched belong to earlier slots and must be drawn with the old uniform
        // value, so they go out before it changes. Sending it only on a difference keeps slots
        // with equal tints in one batch.
        VertexBuilder_Flush();
        Shader_SetUniformFArray(g_Tint.uniform, 4, tint);
        for (int i = 0; i < 4; ++i) g_Tint.last[i] = tint[i];
        g_Tint.force = false;
      }
    }
    const float* vertices = nullptr;
    const float* uvs = nullptr;
    const uint16_t* indices = nullptr;
    int32_t indexCount = 0;
    const sk::AtlasRegion* region = nullptr;
    if (a->kind == sk::kAttachmentRegion) {
      auto* r = static_cast<sk::RegionAttachment*>(a);
      // A region has four corners of two floats, exactly the 8 the scratch buffer starts with, so
      // no size check is needed.
      r->ComputeWorldVertices(slot->bone, g_World.data());
      vertices = g_World.data();
      uvs = r->uvs;
      indices = kQuadIndices;
      indexCount = 6;
      region = r->region;
    } else if (a->kind == sk::kAttachmentMesh) {
      auto* m = static_cast<sk::MeshAttachment*>(a);
      // The length counts floats, two to each vertex. The buffer doubles until it fits: from 8, a
      // need of 20 goes to 16 and then 32. This relies on the size never being zero.
      size_t need = size_t(m->worldVerticesLength);
      if (g_World.size() < need) {
        size_t grown = g_World.size();
        while (grown < need) grown *= 2;
        g_World.resize(grown);
      }
      m->ComputeWorldVertices(skeleton, slot, g_World.data());
      // Taken after the resize, which may move the storage.
      vertices = g_World.data();
      uvs = m->uvs.data();
      indices = m->triangles.data();
      indexCount = int32_t(m->triangles.size());
      region = m->region;
    } else if (a->kind == sk::kAttachmentClipping) {
      // The clipping slot draws nothing but ends its slot like any other, so
      // a clip that ends at its own slot clips nothing.
      if (owner != nullptr && owner->clipper == nullptr) owner->clipper = new sk::Clipper();
      // Picked up again because the owner may have got its clipper just now, and the slots that
      // follow must see it. Without an owner there is nowhere to keep one, and clipping
      // attachments are passed over.
      clipper = owner != nullptr ? owner->clipper : nullptr;
      if (clipper != nullptr) {
        clipper->Start(skeleton, slot, static_cast<sk::ClippingAttachment*>(a));
        clipper->EndSlot(slot);
      }
      continue;
    } else {
      // Other attachment kinds, such as bounding boxes, have nothing to draw, but their slot can
      // still end a clip.
      if (clipper != nullptr) clipper->EndSlot(slot);
      continue;
    }
    GpuTexture* texture = PageTexture(region);
    if (clipper != nullptr && clipper->IsClipping() && indexCount > 0) {
      // Clipping cuts triangles into new ones, so vertices, texture positions, indices and count
      // are all replaced together. The new pointers lead into the clipper's own arrays and are
      // read out below before the clipper is used again. A count of 0 means the attachment lies
      // wholly outside.
      clipper->ClipTriangles(vertices, indices, indexCount, uvs);
      vertices = clipper->clippedVertices.data();
      uvs = clipper->clippedUVs.data();
      indices = clipper->clippedTriangles.data();
      indexCount = int32_t(clipper->clippedTriangles.size());
    }
    if (indexCount > 0 && texture != nullptr) {
      // The batcher gets plain triangles without indices, so each index becomes a full vertex: a
      // region takes 6 vertices, or 144 bytes.
      auto* out = static_cast<Vertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, texture, kVertexFormatTextured, indexCount));
      if (out != nullptr) {
        for (int32_t i = 0; i < indexCount; ++i) {
          const size_t n = indices[i];
          // Moved to the pivot, turned, and moved back, so the pivot itself stays in place.
          const float vx = vertices[n * 2] - x, vy = vertices[n * 2 + 1] - y;
          out[i] = {uvs[n * 2], uvs[n * 2 + 1], vertexColour, vx * c - vy * s + x, vx * s + vy * c + y, z};
        }
      }
    }
    // Comes after drawing, so the slot at which a clip ends is itself still clipped.
    if (clipper != nullptr) clipper->EndSlot(slot);
  }
  // Closes a clip whose end slot was not reached in the draw order; otherwise it would still be
  // open for the next skeleton drawn through this owner.
  if (clipper != nullptr) clipper->End();
  if (blendModes)
    for (int i = 0; i < 4; ++i) RenderStateManager::SetState(states[i], saved[i]);
}

// Draws the box around all polygons first, then each polygon. The bounds are already turned by the
// angle when they come from a pose, so nothing is rotated here.
void Skeleton_DrawBounds(const sk::SkeletonBounds* bounds) {
  if (bounds == nullptr) return;
  DrawBoundsLine(bounds->minX, bounds->minY, bounds->maxX, bounds->minY);
  DrawBoundsLine(bounds->maxX, bounds->minY, bounds->maxX, bounds->maxY);
  DrawBoundsLine(bounds->maxX, bounds->maxY, bounds->minX, bounds->maxY);
  DrawBoundsLine(bounds->minX, bounds->maxY, bounds->minX, bounds->minY);
  for (const sk::Polygon& p : bounds->polygons) {
    const size_t n = p.vertices.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      // Joins the last corner to the first: with 4 corners, i = 3 gives j = 0. With no corners the
      // loop does not run, so there is no remainder by zero.
      const size_t j = (i + 1) % n;
      DrawBoundsLine(p.vertices[i * 2], p.vertices[i * 2 + 1], p.vertices[j * 2], p.vertices[j * 2 + 1]);
    }
  }
}

// ---- entry points ----

void CSkeletonSprite::Draw(float frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                           float alpha, CSprite* sprite) {
  // The y direction is a global that skeleton code shares, so each entry point sets it before
  // posing.
  sk::g_YDown = true;
  // The drawn instance's own skeleton, but only when it shows this sprite:
  // that skeleton is built over its own sprite's data, so posing it for
  // another skeleton sprite would draw the instance's sprite in its place.
  // Another sprite draws its own default pose.
  CInstance* inst = Draw_CurrentInstance;
  CSkeletonInstance* si =
      inst != nullptr && Sprite_Get(inst->spriteIndex) == sprite ? Instance_GetSkeleton(inst) : nullptr;
  if (si != nullptr && si->skeleton != nullptr) {
    // Posing can run game code that frees this skeleton instance. It is then only queued, and
    // stays valid here until a later lookup or free outside a pose.
    si->Pose(frame, x, y, xscale, yscale, angle, Draw_CurrentInstance, sprite);
    // The pivot is read back from the skeleton because an event raised during the pose may have
    // posed it somewhere else.
    Skeleton_RenderSkeleton(this, si->skeleton, colour, alpha, angle, si->skeleton->x, si->skeleton->y);
    if (si->collisionDrawing) Skeleton_DrawBounds(si->bounds);
    return;
  }
  DrawPosed(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr, sprite);
}

void CSkeletonSprite::DrawPosed(const char* animation, const char* skin, float frame, float x, float y, float xscale,
                                float yscale, float angle, uint32_t colour, float alpha, CInstance* inst,
                                CSprite* sprite) {
  // With an instance, its own skeleton is posed and keeps the new animation, skin and frame.
  // Without one, or when it has no skeleton, a temporary is built and deleted at the end.
  sk::g_YDown = true;
  CSkeletonInstance* own = inst != nullptr ? Instance_GetSkeleton(inst) : nullptr;
  CSkeletonInstance* si = own != nullptr ? own : new CSkeletonInstance(sprite);
  const sk::Animation* before = si->currentAnimation;
  // Setting an animation restarts it, so one that is already playing is left alone. A null name
  // asks for the first animation and is set each time.
  if (animation == nullptr || si->GetAnimationName(0) != animation) si->SetAnimation(animation, true, nullptr);
  if (skin == nullptr || si->GetSkinName() != skin) si->SetSkinByName(skin);
  // A change that starts a mix does not mark the pose dirty by itself, and with the same frame and
  // place the pose would then be skipped.
  if (si->currentAnimation != before) si->poseDirty = true;
  // No instance is passed, so the animation update event is not raised. The sprite is passed
  // because its playback speed decides how long a frame lasts.
  si->Pose(frame, x, y, xscale, yscale, angle, nullptr, sprite);
  if (si->skeleton != nullptr) Skeleton_RenderSkeleton(this, si->skeleton, colour, alpha, angle, x, y);
  if (si != own) delete si;
}

void CSkeletonSprite::DrawAtTime(const char* animation, const char* skin, float time, float x, float y, float xscale,
                                 float yscale, float angle, uint32_t colour, float alpha, CSprite* sprite) {
  sk::g_YDown = true;
  CSkeletonInstance si(sprite);
  if (si.skeleton == nullptr) return;
  si.SetAnimation(animation, true, nullptr);
  si.SetSkinByName(skin);
  // Frames counted at the game speed.
  const sk::TrackEntry* e = si.state->GetCurrent(0);
  float frame = 0;
  if (e != nullptr && e->animation->duration > 0) {
    const float frames = e->animation->duration * float(GameSpeed_GetFPS(&g_GameSpeed));
    // Rounds to the nearest whole frame: at 60 frames per second, 0.52 seconds of a 2 second
    // animation is 31.2, so frame 31. A missing or zero-length animation stays at frame 0, which
    // also avoids the division.
    frame = floorf(time / e->animation->duration * frames + 0.5f);
  }
  // The frame was counted at the game speed, so it must be posed at that rate too; the sprite's
  // own playback speed would turn it into a different time.
  si.PoseAtGameSpeed(frame, x, y, xscale, yscale, angle);
  Skeleton_RenderSkeleton(this, si.skeleton, colour, alpha, angle, x, y);
}

void CSkeletonSprite::DrawCollision(const char* animation, float frame, float x, float y, float xscale, float yscale,
                                    float angle, CSprite* sprite) {
  sk::g_YDown = true;
  CSkeletonInstance si(sprite);
  if (si.skeleton == nullptr) return;
  si.SetAnimation(animation, true, nullptr);
  si.Pose(frame, x, y, xscale, yscale, angle, nullptr, sprite);
  Skeleton_DrawBounds(si.bounds);
}

void Skeleton_DrawSprite(CSprite* sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                         uint32_t colour, float alpha) {
  auto* owner = sprite != nullptr ? static_cast<CSkeletonSprite*>(sprite->skeleton) : nullptr;
  // A sprite that is not a loaded skeleton draws nothing and reports nothing.
  if (owner == nullptr || !owner->IsLoaded()) return;
  owner->Draw(frame, x, y, xscale, yscale, angle, colour, alpha, sprite);
}

// Draws another instance's skeleton with its attachments and skin (the
// built-in's core).
void Skeleton_DrawInstanceCopy(const CSkeletonInstance* source, const char* animation, const char* skin,
                               uint32_t colour, float alpha, float frame, float x, float y, float xscale, float yscale,
                               float angle) {
  sk::g_YDown = true;
  // All changes below go to a copy, so the source keeps its animation, skin and position. The copy
  // is owned here and deleted at the end.
  CSkeletonInstance* copy = CSkeletonInstance::CopyFrom(source);
  if (copy->skeleton != nullptr) {
    copy->SetAnimation(animation, true, nullptr);
    // The copy may have taken over a skin object from its source. It is let go first so that the
    // skin chosen by name below takes effect.
    copy->ReleaseSkinObject();
    const char* wanted = skin;
    if (wanted == nullptr && copy->data->defaultSkin != nullptr) wanted = copy->data->defaultSkin->name.c_str();
    if (wanted != nullptr && copy->GetSkinName() != wanted) copy->SetSkinByName(wanted);
    copy->Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    // Comes after the pose, because applying an animation can switch attachments and would undo
    // these. A slot emptied in the source is emptied here too; an attachment the copy cannot find
    // leaves that slot as posed.
    for (const sk::Slot& s : source->skeleton->slots) {
      if (s.attachment == nullptr) {
        copy->SetSlotAttachment(s.data->name.c_str(), nullptr, true);
      } else if (copy->FindAttachment(s.data->name.c_str(), s.attachment->name.c_str(), true)) {
        copy->SetSlotAttachment(s.data->name.c_str(), s.attachment->name.c_str(), true);
      }
    }
    auto* owner = copy->sprite != nullptr ? static_cast<CSkeletonSprite*>(copy->sprite->skeleton) : nullptr;
    Skeleton_RenderSkeleton(owner, copy->skeleton, colour, alpha, angle, x, y);
  }
  delete copy;
}
