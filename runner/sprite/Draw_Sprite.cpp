// Drawing sprites: choosing the frame, culling against the view, and handing
// the frame to the textured-quad routines. Drawing never stops a frame: a
// frame that cannot be drawn is skipped with a console line.
#include <math.h>

#include <algorithm>

#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/debug/Profiler.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/object/Instance.h"
#include "runner/run/TexturePages.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"

namespace {

// Degrees to radians as the quad routines take them.
constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;
// Colour only, with the top byte clear: opacity travels to the draw calls as a separate alpha
// argument.
constexpr uint32_t kWhite = 0xFFFFFF;

// Shared by the part, general, four-corner and tiled draws, which return without drawing after
// reporting it.
const char* const kNineSliceRefused =
    "This function can't be used to draw sprites that have nine-slice drawing enabled";

bool IsVector(const CSprite* s) { return s->kind == kSpriteKindVectorShapes || s->kind == kSpriteKindVector; }

// The nine-slice data may be present but switched off, so both tests are needed, the pointer
// first.
bool NineSliceOn(const CSprite* s) { return s->nineSlice != nullptr && s->nineSlice->enabled; }

// Whether a sphere at (x, y, draw depth) of radius r under the world matrix
// reaches the view frustum.
bool Sprite_IsVisible(float x, float y, float r) {
  // With culling switched off every sprite counts as visible, and neither the matrix nor the
  // planes are read.
  if (!GR_GetSpriteCull()) return true;
  const float* w = GR_GetMatrixRef(MATRIX_WORLD);
  const float z = GR_GetDrawDepth();
  // The centre is moved into world space with the translation in elements 12 to 14, because the
  // frustum planes are tested against world positions.
  const float px = x * w[0] + y * w[4] + z * w[8] + w[12];
  const float py = x * w[1] + y * w[5] + z * w[9] + w[13];
  const float pz = x * w[2] + y * w[6] + z * w[10] + w[14];
  // The longest of the three axis rows gives the largest stretch the matrix applies, so a
  // non-uniform scale can't make the sphere too small. With row lengths 2, 1 and 1, a radius of 10
  // becomes 20.
  float scale = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const float* a = w + axis * 4;
    scale = std::max(scale, sqrtf(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]));
  }
  const float radius = r * scale;
  const float* planes = GR_GetFrustumPlanes();
  for (int i = 0; i < 6; ++i) {
    const float* p = planes + i * 4;
    // The sphere is out only when it lies wholly behind one plane. With a radius of 20, a distance
    // of -20 still passes and -21 fails. The comparison takes the plane normals to be of unit
    // length and pointing into the view.
    if (p[0] * px + p[1] * py + p[2] * pz + p[3] < -radius) return false;
  }
  return true;
}

// The frame's entry, or null with the texture id in *texture (-1 none).
TexturePageEntry* FrameImage(const CSprite* s, int32_t frame, int32_t* texture) {
  *texture = -1;
  // Once a sprite has a frames table, its texture ids are not consulted, even if the entry is
  // null. The caller sees a null result with the id still -1 and reports a missing page.
  if (s->frames != nullptr) return s->frames[frame];
  if (s->textures != nullptr && frame < s->textureCount) *texture = s->textures[frame];
  return nullptr;
}

void ReportMissingPage(const CSprite* s) { Console_Printf("Error: Texture page for %s is not loaded\n", s->name); }

// The number identifies the failing call in the console. Methods pass different numbers, and most
// pass one for an entry and another for a texture id, so a new call needs a number not yet in use.
void ReportFailed(const CSprite* s, int number) {
  Console_Printf("Error attempting to draw sprite (%d) %s\n", number, s->name);
}

// Draws the frame through an entry or a texture id; reports a missing page or
// a failed draw with the given text numbers.
template <typename ByEntry, typename ById>
void DrawFrame(const CSprite* s, int32_t frame, int entryNumber, int idNumber, ByEntry byEntry, ById byId) {
  int32_t texture;
  TexturePageEntry* e = FrameImage(s, frame, &texture);
  if (e != nullptr) {
    if (!byEntry(e)) ReportFailed(s, entryNumber);
    return;
  }
  // A null entry has two meanings, told apart here: either the sprite should have had a page or a
  // texture and doesn't, or it is drawn by a plain texture id.
  if (s->frames != nullptr || texture < 0) {
    ReportMissingPage(s);
    return;
  }
  if (!byId(texture)) ReportFailed(s, idNumber);
}

}  // namespace

// Declared between the two unnamed namespaces so that it names the function with external linkage;
// inside one of them it would declare a different, local function. It takes the final size in
// pixels rather than scales.
void NineSlice_Draw(CSprite* s, float x, float y, float w, float h, float angle, uint32_t colour, float alpha,
                    int32_t frame, bool ignoreOrigin);

namespace {

// The body of DrawExt and DrawInstance; entryNumber < 0 prints the failure
// text without a number.
void DrawExtNumbered(CSprite* s, float subimage, float x, float y, float xscale, float yscale, float angle,
                     uint32_t colour, float alpha, int entryNumber, int idNumber) {
  // A negative sub-image is refused only for sprites with a sequence offset; for the others it
  // goes on to Sprite_FrameFor.
  if (s->frameCount <= 0 || (s->sequenceOffset != 0 && subimage < 0)) return;
  // The radius grows with the larger scale, and fabsf keeps mirrored sprites from getting a
  // negative one: scales of -3 and 2 give three times the bounding radius. Skeletons skip the test
  // and are handed on whatever their position.
  if (s->kind != kSpriteKindSkeleton &&
      !Sprite_IsVisible(x, y, s->boundingRadius * std::max(fabsf(xscale), fabsf(yscale))))
    return;
  if (s->kind == kSpriteKindVector) {
    s->DrawVector(x, y, xscale, yscale, angle, colour, alpha);
    return;
  }
  if (s->kind == kSpriteKindVectorShapes) {
    s->DrawVectorShapes(Sprite_FrameFor(s, subimage), x, y, xscale, yscale, angle, colour, alpha);
    return;
  }
  if (s->kind == kSpriteKindSkeleton) {
    // The skeleton gets the raw sub-image rather than a resolved frame, so the fraction and any
    // wrapped frames added by InstanceSubimage reach it.
    Skeleton_DrawSprite(s, subimage, x, y, xscale, yscale, angle, colour, alpha);
    return;
  }
  if (s->kind != kSpriteKindBitmap) return;
  const int32_t frame = Sprite_FrameFor(s, subimage);
  if (NineSliceOn(s)) {
    // Scales become a size here: a sprite 64 wide at 1.5 is drawn 96 wide. The angle is still in
    // degrees, since the conversion below serves only the quad routines.
    NineSlice_Draw(s, x, y, s->width * xscale, s->height * yscale, angle, colour, alpha, frame, false);
    return;
  }
  const float radians = angle * kRadiansPerDegree;
  const float ox = float(s->originX), oy = float(s->originY);
  // This makes the same choice between entry and texture id as DrawFrame, spelled out because its
  // failure text carries no number.
  if (entryNumber < 0) {
    int32_t texture;
    TexturePageEntry* e = FrameImage(s, frame, &texture);
    bool ok;
    if (e != nullptr) {
      ok = GR_TPE_Draw(e, ox, oy, x, y, xscale, yscale, radians, colour, alpha);
    } else if (s->frames != nullptr || texture < 0) {
      ReportMissingPage(s);
      return;
    } else {
      ok = GR_Texture_DrawExt(texture, ox, oy, x, y, xscale, yscale, radians, colour, alpha);
    }
    if (!ok) Console_Printf("Error attempting to draw sprite %s\n", s->name);
    return;
  }
  DrawFrame(
      s, frame, entryNumber, idNumber,
      [&](TexturePageEntry* e) { return GR_TPE_Draw(e, ox, oy, x, y, xscale, yscale, radians, colour, alpha); },
      [&](int32_t id) { return GR_Texture_DrawExt(id, ox, oy, x, y, xscale, yscale, radians, colour, alpha); });
}

// The body of Draw and DrawInstanceSimple.
void DrawNumbered(CSprite* s, float subimage, float x, float y, int entryNumber, int idNumber) {
  if (s->frameCount <= 0 || (s->sequenceOffset != 0 && subimage < 0)) return;
  if (s->kind != kSpriteKindSkeleton && !Sprite_IsVisible(x, y, float(s->boundingRadius))) return;
  // The other kinds are drawn white, unscaled, unrotated and opaque.
  if (s->kind == kSpriteKindVector) {
    s->DrawVector(x, y, 1, 1, 0, kWhite, 1);
    return;
  }
  if (s->kind == kSpriteKindVectorShapes) {
    s->DrawVectorShapes(Sprite_FrameFor(s, subimage), x, y, 1, 1, 0, kWhite, 1);
    return;
  }
  if (s->kind == kSpriteKindSkeleton) {
    Skeleton_DrawSprite(s, subimage, x, y, 1, 1, 0, kWhite, 1);
    return;
  }
  if (s->kind != kSpriteKindBitmap) return;
  const int32_t frame = Sprite_FrameFor(s, subimage);
  if (NineSliceOn(s)) {
    // The nine-slice path is given the current draw alpha explicitly, while the quad calls below
    // take neither colour nor alpha.
    NineSlice_Draw(s, x, y, float(s->width), float(s->height), 0, kWhite, Draw_GetAlpha(), frame, false);
    return;
  }
  // These routines take no origin, so it is subtracted first: x 100 with an origin of 16 places
  // the frame at 84.
  const float ax = x - s->originX, ay = y - s->originY;
  DrawFrame(
      s, frame, entryNumber, idNumber, [&](TexturePageEntry* e) { return GR_TPE_DrawAt(e, ax, ay); },
      [&](int32_t id) { return GR_Texture_DrawAt(id, ax, ay); });
}

}  // namespace

void CSprite::DrawExt(float subimage, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                      float alpha) {
  // A named local, so the marker lasts until the method returns, whichever early exit the body
  // takes.
  const Profiler_EndMarker section(kProfileInternal, kProfileSpriteDraw);
  DrawExtNumbered(this, subimage, x, y, xscale, yscale, angle, colour, alpha, -1, -1);
}

// For a skeleton this consumes the wrapped frames: index 2.5 with 10 wrapped gives 12.5, and a
// second call before more are added gives 2.5. Call it once per draw and use the result, because
// it changes the instance although the method is const.
float CSprite::InstanceSubimage(CInstance* inst) const {
  float frame = inst->GetImageIndex();
  if (kind == kSpriteKindSkeleton) {
    frame += inst->framesWrapped;
    inst->framesWrapped = 0;
  }
  return frame;
}

void CSprite::DrawInstance(CInstance* inst) {
  if (inst == nullptr) return;
  const Profiler_EndMarker section(kProfileInternal, kProfileSpriteDraw);
  // A skeleton raises its events on the instance it is drawn for.
  CInstance* previous = Draw_CurrentInstance;
  // Set before the draw and put back after it. The early returns inside DrawExtNumbered all come
  // back here, so a culled sprite restores the previous instance too.
  Draw_CurrentInstance = inst;
  DrawExtNumbered(this, InstanceSubimage(inst), inst->x, inst->y, inst->imageXScale, inst->imageYScale,
                  inst->imageAngle, inst->imageBlend, inst->imageAlpha, 3, 4);
  Draw_CurrentInstance = previous;
}

void CSprite::Draw(float subimage, float x, float y) {
  const Profiler_EndMarker section(kProfileInternal, kProfileSpriteDrawSimple);
  DrawNumbered(this, subimage, x, y, 7, 6);
}

void CSprite::DrawInstanceSimple(CInstance* inst) {
  if (inst == nullptr) return;
  const Profiler_EndMarker section(kProfileInternal, kProfileSpriteDrawSimple);
  if (kind == kSpriteKindSkeleton) {
    // A skeleton takes the unfloored index and raises its events on the instance.
    CInstance* previous = Draw_CurrentInstance;
    Draw_CurrentInstance = inst;
    DrawNumbered(this, InstanceSubimage(inst), inst->x, inst->y, 9, 8);
    Draw_CurrentInstance = previous;
    return;
  }
  // Truncation is towards zero, so 3.7 draws frame 3, and -0.5 becomes zero and is no longer
  // refused as negative.
  DrawNumbered(this, truncf(inst->GetImageIndex()), inst->x, inst->y, 9, 8);
}

void CSprite::DrawStretched(float subimage, float x, float y, float w, float h, uint32_t colour, float alpha) {
  // Sizes of zero or less draw nothing, and the sprite's own size must be positive because it is
  // the divisor of the scales below.
  if (frameCount <= 0 || w <= 0 || h <= 0 || width <= 0 || height <= 0) return;
  if (IsVector(this)) {
    // Stretched from the frame's top-left corner: the vector draws place the
    // frame by the origin, which is set aside for the call.
    const int32_t ox = originX, oy = originY;
    // This changes the sprite itself, so nothing may return between here and the two lines that
    // restore the origin; otherwise later draws would be misplaced.
    originX = originY = 0;
    const float xs = w / float(width), ys = h / float(height);
    if (kind == kSpriteKindVector) DrawVector(x, y, xs, ys, 0, colour, alpha);
    else DrawVectorShapes(int32_t(truncf(subimage)), x, y, xs, ys, 0, colour, alpha);
    originX = ox;
    originY = oy;
    return;
  }
  // Skeletons are let through and drawn as a flat frame image, without a pose.
  if (kind != kSpriteKindBitmap && kind != kSpriteKindSkeleton) return;
  const int32_t frame = Sprite_FrameFor(this, subimage);
  if (NineSliceOn(this)) {
    // The last argument asks for the origin to be ignored, matching the zero origins passed to the
    // quad draws below.
    NineSlice_Draw(this, x, y, w, h, 0, colour, alpha, frame, true);
    return;
  }
  // A sprite 50 wide stretched to 200 gets a scale of 4.
  const float xs = w / float(width), ys = h / float(height);
  DrawFrame(
      this, frame, 10, 11,
      [&](TexturePageEntry* e) { return GR_TPE_Draw(e, 0, 0, x, y, xs, ys, 0, colour, alpha); },
      [&](int32_t id) { return GR_Texture_DrawExt(id, 0, 0, x, y, xs, ys, 0, colour, alpha); });
}

void CSprite::DrawPart(float subimage, float left, float top, float w, float h, float x, float y, float xscale,
                       float yscale, uint32_t colour, float alpha) {
  // The origin plays no part here: x and y go to the quad routine as given, along with the source
  // rectangle.
  if (kind != kSpriteKindBitmap || frameCount <= 0) return;
  if (NineSliceOn(this)) {
    Error_ReportRuntime("%s", kNineSliceRefused);
    return;
  }
  const int32_t frame = Sprite_FrameFor(this, subimage);
  DrawFrame(
      this, frame, 12, 13,
      [&](TexturePageEntry* e) {
        return GR_TPE_DrawPart(e, left, top, w, h, x, y, xscale, yscale, 0, colour, alpha);
      },
      [&](int32_t id) { return GR_Texture_DrawPart(id, left, top, w, h, x, y, xscale, yscale, 0, colour, alpha); });
}

void CSprite::DrawGeneral(float subimage, float left, float top, float w, float h, float x, float y, float xscale,
                          float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
  if (kind != kSpriteKindBitmap || frameCount <= 0) return;
  if (NineSliceOn(this)) {
    Error_ReportRuntime("%s", kNineSliceRefused);
    return;
  }
  const float a = angle * kRadiansPerDegree;
  const float sw = w * xscale, sh = h * yscale;
  // The centre of the rotated rectangle, for the visibility test, with y running down the screen.
  // A 40 by 20 part at (0, 0) turned 90 degrees has its centre at (10, -20), and half its
  // diagonal, about 22.4, is the radius. Negative scales move the centre to the other side, while
  // the squares keep the radius positive.
  const float cx = x + (sw / 2) * cosf(a) + (sh / 2) * sinf(a);
  const float cy = y - (sw / 2) * sinf(a) + (sh / 2) * cosf(a);
  if (!Sprite_IsVisible(cx, cy, sqrtf(sw * sw + sh * sh) / 2)) return;
  const int32_t frame = Sprite_FrameFor(this, subimage);
  DrawFrame(
      this, frame, 14, 15,
      [&](TexturePageEntry* e) {
        return GR_TPE_DrawGeneral(e, left, top, w, h, x, y, xscale, yscale, a, c1, c2, c3, c4, alpha);
      },
      [&](int32_t id) {
        return GR_Texture_DrawGeneral(id, left, top, w, h, x, y, xscale, yscale, a, c1, c2, c3, c4, alpha);
      });
}

void CSprite::DrawPos(float subimage, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      float alpha) {
  if (frameCount <= 0) return;
  if (NineSliceOn(this)) {
    Error_ReportRuntime("%s", kNineSliceRefused);
    return;
  }
  // Four free corners are drawn through page entries only, so a sprite held as plain texture ids
  // stops here.
  if (frames == nullptr) return;
  const TexturePageEntry* e = frames[Sprite_FrameFor(this, subimage)];
  if (e == nullptr) {
    ReportMissingPage(this);
    return;
  }
  if (!GR_TPE_DrawPos(e, x1, y1, x2, y2, x3, y3, x4, y4, kWhite, alpha)) ReportFailed(this, 5);
}

void CSprite::DrawTiled(float subimage, float x, float y, float xscale, float yscale, bool tileH, bool tileV,
                        float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                        float alpha) {
  // There is no visibility test, since the tiles can cover the view even when (x, y) lies outside
  // it.
  if (frameCount <= 0) return;
  if (IsVector(this)) {
    DrawVectorTiled(Sprite_FrameFor(this, subimage), x, y, xscale, yscale, tileH, tileV, areaLeft, areaTop,
                    areaWidth, areaHeight, colour, alpha);
    return;
  }
  if (NineSliceOn(this)) {
    Error_ReportRuntime("%s", kNineSliceRefused);
    return;
  }
  const int32_t frame = Sprite_FrameFor(this, subimage);
  DrawFrame(
      this, frame, 16, 17,
      [&](TexturePageEntry* e) {
        return GR_TPE_DrawTiled(e, float(originX), float(originY), x, y, xscale, yscale, tileH, tileV, colour, alpha);
      },
      [&](int32_t id) {
        return GR_Texture_DrawTiled(id, float(originX), float(originY), x, y, xscale, yscale, tileH, tileV, areaLeft,
                                    areaTop, areaWidth, areaHeight, colour, alpha);
      });
}
