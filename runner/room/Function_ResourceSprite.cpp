// The sprite_* resource built-ins: queries, shape and speed changes, sprites
// made from surfaces and other sprites, PNG saving and the loading and
// release of the sprites' texture pages. After a change to a sprite's shape
// the instances of the current room that use it are marked so their boxes are
// computed again.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/object/Instance.h"
#include "runner/room/Resource_Internal.h"
#include "runner/room/Room.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Image.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteFile.h"
#include "runner/sprite/Surface.h"

// Both room lists are walked through the same roomNext link, so deactivated instances are marked
// as well and do not keep an old box for when they come back. Callers change the sprite first and
// call this last.
void Room_InvalidateSpriteUsers(int32_t sprite) {
    // With no current room there are no instances to mark, and the sprite change stands on its
    // own.
    if (CurrentRoom == nullptr) return;
    for (CInstance* list : {CurrentRoom->activeHead, CurrentRoom->deactivatedHead}) {
        for (CInstance* inst = list; inst != nullptr; inst = inst->roomNext) {
            // The mask has priority over the drawn sprite. An instance with maskIndex 5 and
            // spriteIndex 3 is marked for sprite 5 but not for sprite 3, as its box does not come
            // from 3. With maskIndex -1 it is marked for sprite 3.
            if (inst->maskIndex == sprite || (inst->maskIndex < 0 && inst->spriteIndex == sprite)) {
                inst->instanceFlags |= kInstBoxDirty;
                inst->MarkMoved();
            }
        }
    }
}

namespace {

// Reads the global for the running built-in, so the name is meaningful only while a built-in is
// being called.
const char* RoutineName() { return Builtin_GetName(g_CurrentBuiltin); }

// A sprite argument read leniently: no report for an index that names no
// sprite (wrong kinds are reported unless silent).
CSprite* LenientSprite(RValue* args, int i, bool silent, int32_t* index = nullptr) {
    const int32_t id = Arg_GetRef(args, i, REF_SPRITE, Sprite_TableSize(), nullptr, true, silent);
    // The index is handed back even when the lookup that follows finds no sprite.
    if (index != nullptr) *index = id;
    return Sprite_Get(id);
}

// A sprite argument read strictly: an index outside the table or an empty
// slot is reported as an invalid reference.
CSprite* StrictSprite(RValue* args, int i, int32_t* index = nullptr) {
    // Starting from -1 keeps the index defined for callers that use it after a failed lookup, such
    // as the "not found" console lines and sprite_duplicate.
    int32_t id = -1;
    CSprite* s = Sprite_GetStrictArg(args, i, &id);
    if (index != nullptr) *index = id;
    return s;
}

bool IsBitmap(const CSprite* s) { return s->kind == kSpriteKindBitmap; }
// Two kinds count as vector. Built-ins that need pixel data test !IsBitmap instead of this, which
// turns away skeleton sprites too.
bool IsVector(const CSprite* s) { return s->kind == kSpriteKindVectorShapes || s->kind == kSpriteKindVector; }
bool IsSkeleton(const CSprite* s) { return s->kind == kSpriteKindSkeleton; }

void SpriteRef(RValue* result, int32_t index) { Resource_SetRef(result, REF_SPRITE, index); }
void Text(RValue* result, const char* text) {
    // The old value is released before the string is written over it; in the other order the new
    // string would be the one freed.
    Value_Free(result);
    Value_InitString(result, text);
}

// ---- getters ----

KW_RESOURCE_BUILTIN(F_SpriteExists) {
    // Read silently, so an argument of the wrong kind answers 0 with no report.
    Value_SetReal(result, LenientSprite(args, 0, true) != nullptr ? 1 : 0);
}

KW_RESOURCE_BUILTIN(F_SpriteGetName) {
    const CSprite* s = LenientSprite(args, 0, false);
    // A missing sprite still gives a string, so the script can print or compare the result without
    // checking its type.
    Text(result, s != nullptr ? s->name : "<undefined>");
}

KW_RESOURCE_BUILTIN(F_SpriteGetNumber) {
    const CSprite* s = LenientSprite(args, 0, false);
    // -1 tells a missing sprite apart from an existing one with 0 frames.
    Value_SetReal(result, s != nullptr ? s->frameCount : -1);
}

KW_RESOURCE_BUILTIN(F_SpriteGetWidth) {
    const CSprite* s = LenientSprite(args, 0, false);
    // Width is read leniently while height goes through the strict getter: for an index that names
    // no sprite both give -1, but only sprite_get_height reports an invalid reference.
    Value_SetReal(result, s != nullptr ? s->width : -1);
}

// The strict getters: one field of the sprite, -1 when it is missing.
template <typename Field>
void StrictGetter(RValue* result, RValue* args, Field field) {
    // The field function runs only on a sprite that was found, so the lambdas passed in can
    // dereference it without a test of their own. The cast to double lets fields of different
    // number types share this code.
    const CSprite* s = StrictSprite(args, 0);
    Value_SetReal(result, s != nullptr ? double(field(s)) : -1.0);
}

KW_RESOURCE_BUILTIN(F_SpriteGetHeight) {
    StrictGetter(result, args, [](const CSprite* s) { return s->height; });
}
KW_RESOURCE_BUILTIN(F_SpriteGetXOffset) {
    StrictGetter(result, args, [](const CSprite* s) { return s->originX; });
}
KW_RESOURCE_BUILTIN(F_SpriteGetYOffset) {
    StrictGetter(result, args, [](const CSprite* s) { return s->originY; });
}
KW_RESOURCE_BUILTIN(F_SpriteGetBBoxMode) {
    StrictGetter(result, args, [](const CSprite* s) { return s->bboxMode; });
}
KW_RESOURCE_BUILTIN(F_SpriteGetBBoxLeft) {
    StrictGetter(result, args, [](const CSprite* s) { return s->bboxLeft; });
}
KW_RESOURCE_BUILTIN(F_SpriteGetBBoxTop) {
    StrictGetter(result, args, [](const CSprite* s) { return s->bboxTop; });
}
KW_RESOURCE_BUILTIN(F_SpriteGetBBoxRight) {
    StrictGetter(result, args, [](const CSprite* s) { return s->bboxRight; });
}
KW_RESOURCE_BUILTIN(F_SpriteGetBBoxBottom) {
    StrictGetter(result, args, [](const CSprite* s) { return s->bboxBottom; });
}

// A sprite driven by its own sequence plays at the sequence's speed, which
// the getters give; any other sprite at its own.
template <typename Field>
void SpeedGetter(RValue* result, RValue* args, Field field) {
    int32_t index = -1;
    const CSprite* s = StrictSprite(args, 0, &index);
    // This line comes on top of the invalid-reference report StrictSprite has already made, and
    // gives the index that was asked for.
    if (s == nullptr) Console_Printf("Sprite id %d not found\n", index);
    Value_SetReal(result, s != nullptr ? double(field(s)) : -1.0);
}

KW_RESOURCE_BUILTIN(F_SpriteGetSpeed) {
    SpeedGetter(result, args, [](const CSprite* s) {
        // The sequence's value wins when there is one. F_SpriteSetSpeed writes both places, so a
        // speed that was set reads back the same either way.
        return s->sequence != nullptr ? s->sequence->playbackSpeed : s->playbackSpeed;
    });
}

KW_RESOURCE_BUILTIN(F_SpriteGetSpeedType) {
    SpeedGetter(result, args, [](const CSprite* s) {
        // Makes the same choice as the speed getter. The two must agree, since a speed is only
        // meaningful together with its type.
        return s->sequence != nullptr ? s->sequence->speedType : s->playbackSpeedType;
    });
}

// No texture page entry is handed out to game code: always 0.
KW_RESOURCE_BUILTIN(F_SpriteGetTPE) {
    // The answer is written before the arguments are looked at, so it is in place whatever the
    // checks below report.
    Value_SetReal(result, 0);
    // Called only for its report; the sprite itself is not used.
    StrictSprite(args, 0);
    // The count is tested first because args[1] may be read only when a second argument was
    // passed. The message counts from one, so args[1] is argument 2.
    if (argc >= 2 && Value_Kind(&args[1]) != VALUE_REAL) {
        Error_ReportRuntime("%s argument %d should be a Real!", RoutineName(), 2);
    }
}

// ---- shape and speed ----

KW_RESOURCE_BUILTIN(F_SpriteSetOffset) {
    int32_t index = -1;
    CSprite* s = StrictSprite(args, 0, &index);
    // The numbers are read before the test for a missing sprite, so every argument is gone through
    // even when the sprite is not found. The other setters keep this order too.
    const int32_t x = Arg_GetInt32(args, 1);
    const int32_t y = Arg_GetInt32(args, 2);
    if (s == nullptr) return;
    s->originX = x;
    s->originY = y;
    // Recomputed after both origin fields are written, so that it works from the new origin, and
    // before the instances are told to compute their boxes again.
    s->ComputeBoundingRadius();
    Room_InvalidateSpriteUsers(index);
}

KW_RESOURCE_BUILTIN(F_SpriteSetBBoxMode) {
    int32_t index = -1;
    CSprite* s = StrictSprite(args, 0, &index);
    const int32_t mode = Arg_GetInt32(args, 1);
    if (s == nullptr) return;
    // Refused before anything is changed, so the sprite keeps its old mode and no instance is
    // marked. Other modes are accepted for skeletons here, while sprite_collision_mask allows them
    // just two.
    if (IsSkeleton(s) && mode == kBBoxAutomatic) {
        Error_ReportRuntime(
            "sprite_set_bbox_mode: bboxmode_automatic cannot be set on Spine sprites (except via the IDE)");
        return;
    }
    s->SetBBoxMode(mode);
    Room_InvalidateSpriteUsers(index);
}

KW_RESOURCE_BUILTIN(F_SpriteSetBBox) {
    int32_t index = -1;
    CSprite* s = StrictSprite(args, 0, &index);
    // The order is left, top, right, bottom, the same as the box sprite_collision_mask builds for
    // SetManualBBox. The edges are passed on as given, without the sorting done there.
    const float box[4] = {Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4)};
    if (s == nullptr) return;
    s->SetManualBBox(box);
    Room_InvalidateSpriteUsers(index);
}

KW_RESOURCE_BUILTIN(F_SpriteSetSpeed) {
    int32_t index = -1;
    CSprite* s = StrictSprite(args, 0, &index);
    const float speed = Arg_GetFloat(args, 1);
    const int32_t type = Arg_GetInt32(args, 2);
    if (s == nullptr) {
        Console_Printf("Sprite id %d not found\n", index);
        return;
    }
    // Speed and type are stored on the sprite even when a sequence drives it, and then copied to
    // the sequence, which is where the getters look first. Speed has no part in the collision box,
    // so no instances are marked.
    s->playbackSpeed = speed;
    s->playbackSpeedType = type;
    if (s->sequence != nullptr) {
        s->sequence->playbackSpeed = speed;
        s->sequence->speedType = type;
    }
}

KW_RESOURCE_BUILTIN(F_SpriteSetAlphaFromSprite) {
    CSprite* s = StrictSprite(args, 0);
    // Both sprites are read before either is tested, so two bad references give two reports.
    const CSprite* source = StrictSprite(args, 1);
    if (s == nullptr || source == nullptr) return;
    if (!IsBitmap(s)) {
        Error_ReportRuntime(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite");
        return;
    }
    if (!IsBitmap(source)) {
        Error_ReportRuntime(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from "
            "is a vector sprite");
        return;
    }
    s->SetAlphaFromSprite(source);
}

// Mask kinds as sprite_collision_mask names them.
constexpr int32_t kMaskKindRectangle = 1;
// Accepted for skeleton sprites only; the bitmap branch refuses it. The rectangle kind is accepted
// by both.
constexpr int32_t kMaskKindSkeleton = 4;

KW_RESOURCE_BUILTIN(F_SpriteCollisionMask) {
    int32_t index = -1;
    CSprite* s = StrictSprite(args, 0, &index);
    const bool separate = Arg_GetInt32(args, 1) > 0;
    const int32_t mode = Arg_GetInt32(args, 2);
    float left = Arg_GetFloat(args, 3), top = Arg_GetFloat(args, 4);
    float right = Arg_GetFloat(args, 5), bottom = Arg_GetFloat(args, 6);
    const int32_t kind = Arg_GetInt32(args, 7);
    const int32_t tolerance = Arg_GetInt32(args, 8);
    // Edges may be given in either order: left 20 and right 5 become 5 and 20. After this the code
    // can count on top <= bottom and left <= right.
    if (bottom < top) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    // A sprite without frames has nothing to build a mask from, so it is left as it was and no
    // instance is marked.
    if (s == nullptr || s->frameCount <= 0) return;
    if (IsSkeleton(s)) {
        // Mode and kind are both checked before the first change, so a refused call leaves the
        // skeleton sprite's settings as they were.
        if (mode != kBBoxFullImage && mode != kBBoxManual) {
            Error_ReportRuntime(
                "sprite_collision_mask: bboxmode must be bboxmode_fullimage or bboxmode_manual for Spine sprites");
            return;
        }
        if (kind != kMaskKindRectangle && kind != kMaskKindSkeleton) {
            Error_ReportRuntime(
                "sprite_collision_mask: kind must be bboxkind_rectangular or bboxkind_spine for Spine sprites");
            return;
        }
        s->SetBBoxMode(mode);
        const float box[4] = {left, top, right, bottom};
        s->SetManualBBox(box);
        // Comes last of the three calls, so that the mode and the box are both in place when the
        // bounding box is computed.
        s->ComputeBoundingBox();
        s->collisionKind = kind == kMaskKindRectangle ? kCollisionRectangle : kCollisionSkeleton;
    } else if (IsVector(s)) {
        Error_ReportRuntime("sprite_collision_mask: not supported for this sprite type");
        return;
    } else {
        if (kind == kMaskKindSkeleton) {
            Error_ReportRuntime("sprite_collision_mask: kind cannot be bboxkind_spine for bitmap sprites");
            return;
        }
        // For bitmaps each kind but the rectangle collides by mask: kind 1 gives
        // kCollisionRectangle, kind 0 or 2 gives kCollisionMask. The kind as given is also passed
        // on below.
        s->collisionKind = kind == kMaskKindRectangle ? kCollisionRectangle : kCollisionMask;
        // The tolerance is moved to the top byte, where pixel words hold their alpha: 16 becomes
        // 0x10000000. Only its low 8 bits survive, so 256 acts as 0. The cast to unsigned comes
        // first so that values from 128 up do not shift into a sign bit.
        s->SetCollisionMask(separate, mode, left, top, right, bottom, kind, uint32_t(tolerance) << 24);
    }
    // Reached only after the sprite was changed; every refusal above returns before it.
    Room_InvalidateSpriteUsers(index);
}

KW_RESOURCE_BUILTIN(F_CacheSize) {
    // Serves three registered names with differing argument counts, which works because it reads
    // no arguments.
    Value_SetReal(result, 0);
}

// ---- creating, copying and deleting ----

KW_RESOURCE_BUILTIN(F_SpriteAdd) {
    const char* file = Arg_GetString(args, 0);
    const int32_t frames = Arg_GetInt32(args, 1);
    // The flags are whole numbers above 0: a fraction below 1 is no flag.
    const bool removeBackground = Arg_GetInt32(args, 2) > 0;
    const bool smooth = Arg_GetInt32(args, 3) > 0;
    const int32_t ox = Arg_GetInt32(args, 4), oy = Arg_GetInt32(args, 5);
    SpriteRef(result, Sprite_Add(file, frames, removeBackground, smooth, ox, oy));
}

KW_RESOURCE_BUILTIN(F_SpriteAddExt) {
    const char* file = Arg_GetString(args, 0);
    const int32_t frames = Arg_GetInt32(args, 1);
    const int32_t ox = Arg_GetInt32(args, 2), oy = Arg_GetInt32(args, 3);
    const bool prefetch = Arg_GetBool(args, 4);
    // A frame count of 0 is taken as 1. Other counts, negative ones included, are passed on
    // unchanged.
    SpriteRef(result, Sprite_AddAsync(file, frames == 0 ? 1 : frames, ox, oy, prefetch));
}

KW_RESOURCE_BUILTIN(F_SpriteReplace) {
    int32_t index = -1;
    // Looked up to check the reference; the replacing itself is done by index.
    const CSprite* s = StrictSprite(args, 0, &index);
    const char* file = Arg_GetString(args, 1);
    const int32_t frames = Arg_GetInt32(args, 2);
    const bool removeBackground = Arg_GetInt32(args, 3) > 0;
    const bool smooth = Arg_GetInt32(args, 4) > 0;
    const int32_t ox = Arg_GetInt32(args, 5), oy = Arg_GetInt32(args, 6);
    if (s == nullptr) {
        SpriteRef(result, -1);
        return;
    }
    // Not a sprite index: 1 when replaced, 0 when not.
    SpriteRef(result, Sprite_Replace(index, file, frames, removeBackground, smooth, ox, oy) ? 1 : 0);
}

// The surface argument: a surface reference read without validation (an
// invalid surface shows only as a missing bitmap).
int32_t SurfaceArg(RValue* args, int i) { return Arg_GetRefChecked(args, i, REF_SURFACE, nullptr, true, false); }


KW_RESOURCE_BUILTIN(F_SpriteCreateFromSurface) {
    const int32_t surface = SurfaceArg(args, 0);
    const int32_t x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    const int32_t w = Arg_GetInt32(args, 3), h = Arg_GetInt32(args, 4);
    const bool removeBackground = Arg_GetInt32(args, 5) > 0;
    const bool smooth = Arg_GetInt32(args, 6) > 0;
    const int32_t ox = Arg_GetInt32(args, 7), oy = Arg_GetInt32(args, 8);
    // Tested before a sprite is created, so an empty or negative size takes no slot in the sprite
    // table.
    if (w <= 0 || h <= 0) {
        SpriteRef(result, -1);
        return;
    }
    const int32_t index = Sprite_CreateEmpty();
    // The reference is returned before the surface is read. If the surface gives no bitmap, the
    // script holds the index of the new, still empty sprite and not -1.
    SpriteRef(result, index);
    TBitmap* bitmap = Surface_SpriteBitmapPart(surface, x, y, w, h);
    if (bitmap == nullptr) return;
    // The new sprite collides by its frame masks, as sprites made from files
    // do by default.
    Sprite_Get(index)->SetFromBitmap(bitmap, kCollisionMask, removeBackground, smooth, false, ox, oy,
                                     !removeBackground);
    // The bitmap made from the surface belongs to this function, and is freed once the sprite has
    // been filled from it.
    delete bitmap;
}

KW_RESOURCE_BUILTIN(F_SpriteAddFromSurface) {
    CSprite* s = StrictSprite(args, 0);
    const int32_t surface = SurfaceArg(args, 1);
    const int32_t x = Arg_GetInt32(args, 2), y = Arg_GetInt32(args, 3);
    const int32_t w = Arg_GetInt32(args, 4), h = Arg_GetInt32(args, 5);
    const bool removeBackground = Arg_GetInt32(args, 6) > 0;
    const bool smooth = Arg_GetInt32(args, 7) > 0;
    if (s == nullptr) return;
    if (!IsBitmap(s)) {
        Error_ReportRuntime("sprite_add_from_surface: not supported with vector sprites");
        return;
    }
    // The frame is added to the sprite's own bitmaps, so a bitmap sprite that carries none is
    // refused. This is tested before the surface is read, which spares making a bitmap for
    // nothing.
    if (s->bitmaps == nullptr) {
        Error_ReportRuntime("sprite_add_from_surface() requires the destination sprite to have been duplicated");
        return;
    }
    TBitmap* bitmap = Surface_SpriteBitmapPart(surface, x, y, w, h);
    if (bitmap == nullptr) return;
    s->AddFrameFromBitmap(bitmap, removeBackground, smooth, !removeBackground);
    // As in sprite_create_from_surface, the bitmap stays owned here and is freed after the frame
    // is added.
    delete bitmap;
}

KW_RESOURCE_BUILTIN(F_SpriteDuplicate) {
    int32_t index = -1;
    const CSprite* s = StrictSprite(args, 0, &index);
    // The null test only guards the kind check. A missing sprite, already reported, goes on to
    // Sprite_Duplicate, whose answer becomes the result.
    if (s != nullptr && IsVector(s)) {
        Error_ReportRuntime("sprite_duplicate: not supported for vector sprites");
        return;
    }
    if (s != nullptr && IsSkeleton(s)) {
        Error_ReportRuntime("sprite_duplicate: not supported for skeleton based sprites");
        return;
    }
    SpriteRef(result, Sprite_Duplicate(index));
}

// The checks sprite_assign and sprite_merge share, in order; false after the
// first that fails (reported).
bool PairChecks(const CSprite* d, const CSprite* s, const char* missing, const char* builtin) {
    // The caller's text is a whole sentence and is reported alone, while the kind faults below are
    // prefixed with the built-in's name. Passing it through "%s" keeps it from being read as a
    // format.
    if (d == nullptr || s == nullptr) {
        Error_ReportRuntime("%s", missing);
        return false;
    }
    const char* fault = nullptr;
    // Both sprites are tested for vector before either is tested for skeleton, and only one fault
    // is reported. A skeleton destination with a vector source therefore names the source.
    if (IsVector(d)) fault = "not supported for vector sprites - destination sprite is a vector sprite";
    else if (IsVector(s)) fault = "not supported for vector sprites - source sprite is a vector sprite";
    else if (IsSkeleton(d)) fault = "not supported for skeleton based sprites - destination sprite is a skeleton sprite";
    else if (IsSkeleton(s)) fault = "not supported for skeleton based sprites - source sprite is a skeleton sprite";
    if (fault == nullptr) return true;
    Error_ReportRuntime("%s: %s", builtin, fault);
    return false;
}

KW_RESOURCE_BUILTIN(F_SpriteAssign) {
    int32_t destination = -1, source = -1;
    const CSprite* d = StrictSprite(args, 0, &destination);
    const CSprite* s = StrictSprite(args, 1, &source);
    // Once this passes, both sprites exist and neither is a vector or skeleton sprite. The
    // assignment then works by index, whereas sprite_merge below works on the sprite itself.
    if (!PairChecks(d, s, "Cannot assign to or from non-existing sprite", "sprite_assign")) return;
    if (!Sprite_Assign(destination, source)) Error_ReportRuntime("Error assigning a sprite.");
}

KW_RESOURCE_BUILTIN(F_SpriteMerge) {
    CSprite* d = StrictSprite(args, 0);
    const CSprite* s = StrictSprite(args, 1);
    if (!PairChecks(d, s, "Cannot merge to or from non-existing sprite", "sprite_merge")) return;
    d->AddFromSprite(s);
}

KW_RESOURCE_BUILTIN(F_SpriteDelete) {
    int32_t index = -1;
    if (StrictSprite(args, 0, &index) == nullptr) {
        // Three answers are possible: -1 for a sprite that is not there, 1 when it was deleted and
        // 0 when Sprite_Delete declined.
        Value_SetReal(result, -1);
        return;
    }
    Value_SetReal(result, Sprite_Delete(index) ? 1 : 0);
}

// ---- saving ----

// The bitmap's pixel words (0xAARRGGBB) as RGBA bytes, into `out` at `column`
// of a `stride`-pixel-wide image.
void CopyRows(const CBitmap32& bitmap, std::vector<uint8_t>* out, int stride, int column) {
    const uint32_t* words = bitmap.GetBits().pixels;
    if (words == nullptr) return;
    const int w = bitmap.GetWidth();
    const int rows = bitmap.GetHeight();
    for (int y = 0; y < rows; ++y) {
        // The second condition stops at the image's right edge, so a bitmap wider than the space
        // left does not wrap onto the next row.
        for (int x = 0; x < w && column + x < stride; ++x) {
            const uint32_t c = words[size_t(y) * size_t(w) + size_t(x)];
            // Four bytes per pixel, counted across whole image rows. With stride 64 and column 32,
            // pixel x 1, y 2 lands at (2 * 64 + 33) * 4 = 644.
            uint8_t* p = out->data() + (size_t(y) * size_t(stride) + size_t(column + x)) * 4;
            // Guards the bottom edge: a bitmap taller than the image would run past the buffer,
            // and since rows go downwards nothing after this point could fit either.
            if (p + 4 > out->data() + out->size()) return;
            // The word 0x80FF4020 is written as the bytes FF 40 20 80: alpha moves from the front
            // to the end.
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
            p[3] = uint8_t(c >> 24);
        }
    }
}

const CBitmap32* FrameBitmap(const CSprite* s, int32_t frame) {
    // The frame is checked against the frame count and the bitmap count separately, as a sprite
    // can have frames without a bitmap for each. An invalid bitmap counts as missing, so callers
    // test for null alone.
    if (frame < 0 || frame >= s->frameCount || s->bitmaps == nullptr || frame >= s->bitmapCount) return nullptr;
    const CBitmap32* b = s->bitmaps[frame];
    return b != nullptr && b->IsValid() ? b : nullptr;
}

KW_RESOURCE_BUILTIN(F_SpriteSave) {
    const CSprite* s = StrictSprite(args, 0);
    const int32_t frame = Arg_GetInt32(args, 1);
    const char* file = Arg_GetString(args, 2);
    if (s == nullptr) return;
    if (!IsBitmap(s)) {
        Error_ReportRuntime("sprite_save: not supported for vector sprites");
        return;
    }
    // The copy is owned here and freed on every way out. The frame number is not checked in this
    // function; a copy that cannot be had shows as null and takes the failure path below.
    std::unique_ptr<TBitmap> image(s->GetFrameBitmapCopy(frame));
    int pitch = 0;
    const uint8_t* rows = image != nullptr ? image->Lock(0, nullptr, &pitch) : nullptr;
    if (rows == nullptr) {
        Console_Printf("sprite_save() failed - no bitmap data available\n");
        return;
    }
    // The copy's words (alpha, red, green, blue from the top byte down) as
    // the PNG's RGBA bytes, at the sprite's size.
    const int w = std::min(s->width, image->GetWidth()), h = std::min(s->height, image->GetHeight());
    // The vector starts zeroed, so pixels the copy does not cover come out fully transparent.
    std::vector<uint8_t> pixels(size_t(s->width) * size_t(s->height) * 4);
    for (int y = 0; y < h; ++y) {
        // The pitch is the distance between rows in bytes and need not be width * 4. The 64-bit
        // product keeps large images from overflowing and also holds if the pitch is negative.
        const uint8_t* row = rows + int64_t(y) * pitch;
        for (int x = 0; x < w; ++x) {
            uint32_t c;
            // Copied with memcpy because the row is a plain byte pointer, with no promise that it
            // is aligned for a 32-bit read.
            memcpy(&c, row + size_t(x) * 4, 4);
            uint8_t* p = &pixels[(size_t(y) * size_t(s->width) + size_t(x)) * 4];
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
            p[3] = uint8_t(c >> 24);
        }
    }
    // The locked rows are not used past this point; the file is written from the separate pixel
    // buffer.
    image->Unlock(nullptr);
    write_png_file(file, pixels.data(), s->width, s->height);
}

KW_RESOURCE_BUILTIN(F_SpriteSaveStrip) {
    const CSprite* s = StrictSprite(args, 0);
    const char* file = Arg_GetString(args, 1);
    if (s == nullptr) return;
    if (!IsBitmap(s)) {
        Error_ReportRuntime("sprite_save_strip: not supported for vector sprites");
        return;
    }
    if (s->frameCount <= 0) return;
    // The frames lie side by side: 4 frames of width 32 make a strip 128 wide, with frame 2
    // starting at column 64.
    const int stride = s->width * s->frameCount;
    std::vector<uint8_t> pixels(size_t(stride) * size_t(s->height) * 4);
    // Unlike sprite_save, parts of a frame cell that its bitmap does not cover are therefore
    // opaque in the file.
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 3] = 0xFF;  // opaque black
    for (int32_t f = 0; f < s->frameCount; ++f) {
        const CBitmap32* bitmap = FrameBitmap(s, f);
        // One missing frame gives up the whole strip. Nothing has been written by then, since the
        // file is made only after the loop.
        if (bitmap == nullptr) {
            Console_Printf("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        CopyRows(*bitmap, &pixels, stride, f * s->width);
    }
    write_png_file(file, pixels.data(), stride, s->height);
}

// ---- texture pages ----

// The texture id frame f draws from: its page entry's page, else its own
// texture; -1 for none.
int32_t FrameTexture(const CSprite* s, int32_t f) {
    // The page entry comes first, and the sprite's own texture list is used only for a frame
    // without one. The frame must not be negative; the callers count up from 0.
    if (const TexturePageEntry* e = s->GetFrameEntry(f)) return e->texturePage;
    return s->textures != nullptr && f < s->textureCount ? s->textures[f] : -1;
}

// Loads (prefetch) or releases (flush) the pages of a bitmap sprite.
void PrefetchFrames(const CSprite* s) {
    int32_t group = -1;
    for (int32_t f = 0; f < s->frameCount; ++f) {
        const TextureSlot* slot = GR_Texture_Get(FrameTexture(s, f));
        // Borrowed slots are passed over here as they are when flushing. If no frame gives a
        // usable slot, the group stays -1.
        if (slot != nullptr && !slot->borrowed) group = slot->groupIndex;
    }
    TextureGroup_RefreshState(group);
}

void FlushFrames(const CSprite* s) {
    for (int32_t f = 0; f < s->frameCount; ++f) {
        const int32_t id = FrameTexture(s, f);
        const TextureSlot* slot = GR_Texture_Lookup(id);
        // Borrowed textures are not this sprite's to release. Frames can share a page, so a slot
        // that holds no device texture is skipped.
        if (slot != nullptr && !slot->borrowed && slot->texture != nullptr) GR_Texture_ReleaseDeviceTexture(id);
    }
}

// One sprite of a prefetch or flush row; the texts name the row. -1 when the
// sprite ends the row (vector or skeleton), else 0.
int32_t PagesOf(RValue* args, int i, const char* builtin, bool prefetch) {
    int32_t index = -1;
    const CSprite* s = StrictSprite(args, i, &index);
    if (s == nullptr) {
        Console_Printf("%s: Sprite id %d not found\n", builtin, index);
        // A missing sprite is logged but does not end the row, so one bad entry leaves the others
        // to be handled.
        return 0;
    }
    if (IsVector(s)) {
        Console_Printf("%s: not supported for vector sprites (sprite id %d)\n", builtin, index);
        return -1;
    }
    if (IsSkeleton(s)) {
        // A skeleton sprite's textures are its atlas pages'.
        const auto* skeleton = static_cast<const CSkeletonSprite*>(s->skeleton);
        // A skeleton that failed to load still has what pages it read.
        if (skeleton == nullptr) {
            Console_Printf("%s: spine sprite does not have skeleton (sprite id %d)\n", builtin, index);
            return -1;
        }
        for (int32_t p = 0; p < skeleton->GetAtlasPageCount(); ++p) {
            const int32_t id = skeleton->GetAtlasPageTexture(p);
            if (id < 0) {
                Console_Printf("%s: spine sprite atlas texture not valid (sprite id %d)\n", builtin, index);
                // Only this page is skipped; the remaining atlas pages are still loaded or
                // released.
                continue;
            }
            if (prefetch) {
                // Loaded now: installing the page's device texture recomputes
                // its group's state (TextureSlot install), so nothing more is
                // needed here.
                GR_Texture_Get(id, false, true, true);
            } else if (const TextureSlot* slot = GR_Texture_Lookup(id); slot != nullptr && !slot->borrowed) {
                GR_Texture_ReleaseDeviceTexture(id);
            }
        }
        // Returned even when all pages were handled. In a row of bitmap 3, skeleton 7 and bitmap
        // 9, the pages of 3 and 7 are handled, 9 is not reached and the built-in answers -1.
        return -1;
    }
    if (prefetch) {
        PrefetchFrames(s);
    } else {
        FlushFrames(s);
    }
    return 0;
}

KW_RESOURCE_BUILTIN(F_SpritePrefetch) {
    Value_SetReal(result, PagesOf(args, 0, "sprite_prefetch", true));
}

KW_RESOURCE_BUILTIN(F_SpriteFlush) {
    // Vertices still waiting to be drawn may use the textures about to be released, so they are
    // sent out first.
    VertexBuilder_Flush();
    Value_SetReal(result, PagesOf(args, 0, "sprite_flush", false));
}

void MultiRow(RValue* result, RValue* args, const char* builtin, bool prefetch) {
    // A wrong argument kind is logged and the result is left as it was passed in.
    if (Value_Kind(&args[0]) != VALUE_ARRAY) {
        Console_Printf("%s: parameter should be array of sprite indices\n", builtin);
        return;
    }
    ArrayData* array = args[0].arr;
    if (array == nullptr || array->elements == nullptr) {
        Console_Printf("%s: array parameter invalid\n", builtin);
        return;
    }
    // Done once for the whole row, after the array has been accepted and before the first release.
    // Prefetching releases nothing here, so it does without.
    if (!prefetch) VertexBuilder_Flush();
    for (int32_t i = 0; i < array->length; ++i) {
        // The array's elements are values of the same type as arguments, so the element list
        // stands in for the argument list and i for the argument's position.
        if (PagesOf(array->elements, i, builtin, prefetch) < 0) {
            Value_SetReal(result, -1);
            return;
        }
    }
    // Also the answer for an empty array, and for a row in which some sprites were missing.
    Value_SetReal(result, 0);
}

KW_RESOURCE_BUILTIN(F_SpritePrefetchMulti) {
    MultiRow(result, args, "sprite_prefetch_multi", true);
}

KW_RESOURCE_BUILTIN(F_SpriteFlushMulti) {
    MultiRow(result, args, "sprite_flush_multi", false);
}

}  // namespace

// The handlers are private to this file, so scripts reach them only through the names registered
// here. The number is the argument count and must cover the highest index the handler reads:
// sprite_collision_mask reads args[0] to args[8], hence 9.
void ResourceSprite_RegisterBuiltins() {
    Builtin_Register("sprite_exists", F_SpriteExists, 1);
    Builtin_Register("sprite_get_name", F_SpriteGetName, 1);
    Builtin_Register("sprite_get_number", F_SpriteGetNumber, 1);
    Builtin_Register("sprite_get_width", F_SpriteGetWidth, 1);
    Builtin_Register("sprite_get_height", F_SpriteGetHeight, 1);
    Builtin_Register("sprite_get_xoffset", F_SpriteGetXOffset, 1);
    Builtin_Register("sprite_get_yoffset", F_SpriteGetYOffset, 1);
    Builtin_Register("sprite_get_bbox_mode", F_SpriteGetBBoxMode, 1);
    Builtin_Register("sprite_get_bbox_left", F_SpriteGetBBoxLeft, 1);
    Builtin_Register("sprite_get_bbox_top", F_SpriteGetBBoxTop, 1);
    Builtin_Register("sprite_get_bbox_right", F_SpriteGetBBoxRight, 1);
    Builtin_Register("sprite_get_bbox_bottom", F_SpriteGetBBoxBottom, 1);
    Builtin_Register("sprite_collision_mask", F_SpriteCollisionMask, 9);
    Builtin_Register("sprite_set_cache_size", F_CacheSize, 2);
    Builtin_Register("sprite_set_cache_size_ext", F_CacheSize, 3);
    Builtin_Register("font_set_cache_size", F_CacheSize, 2);
    Builtin_Register("sprite_get_tpe", F_SpriteGetTPE, 2);
    Builtin_Register("sprite_set_offset", F_SpriteSetOffset, 3);
    Builtin_Register("sprite_set_bbox_mode", F_SpriteSetBBoxMode, 2);
    Builtin_Register("sprite_set_bbox", F_SpriteSetBBox, 5);
    Builtin_Register("sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2);
    Builtin_Register("sprite_add", F_SpriteAdd, 6);
    Builtin_Register("sprite_add_ext", F_SpriteAddExt, 5);
    Builtin_Register("sprite_replace", F_SpriteReplace, 7);
    Builtin_Register("sprite_create_from_surface", F_SpriteCreateFromSurface, 9);
    Builtin_Register("sprite_add_from_surface", F_SpriteAddFromSurface, 8);
    Builtin_Register("sprite_duplicate", F_SpriteDuplicate, 1);
    Builtin_Register("sprite_assign", F_SpriteAssign, 2);
    Builtin_Register("sprite_merge", F_SpriteMerge, 2);
    Builtin_Register("sprite_delete", F_SpriteDelete, 1);
    Builtin_Register("sprite_save", F_SpriteSave, 3);
    Builtin_Register("sprite_save_strip", F_SpriteSaveStrip, 2);
    Builtin_Register("sprite_prefetch", F_SpritePrefetch, 1);
    Builtin_Register("sprite_prefetch_multi", F_SpritePrefetchMulti, 1);
    Builtin_Register("sprite_flush", F_SpriteFlush, 1);
    Builtin_Register("sprite_flush_multi", F_SpriteFlushMulti, 1);
    Builtin_Register("sprite_set_speed", F_SpriteSetSpeed, 3);
    Builtin_Register("sprite_get_speed", F_SpriteGetSpeed, 1);
    Builtin_Register("sprite_get_speed_type", F_SpriteGetSpeedType, 1);
    NineSlice_RegisterBuiltins();  // sprite_get_nineslice, sprite_set_nineslice, sprite_nineslice_create
}
