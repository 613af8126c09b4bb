// Built-ins that look into sprites and textures: a sprite's full description
// (sprite_get_info), frame and texture coordinates, texture handles and
// sizes, texture preloading, the global texture scale and the convex hull.
#include <math.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Texture.h"
#include "runner/object/Instance.h"
#include "runner/room/Resource_Internal.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTrack.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sequence/SkeletonKit.h"
#include "runner/sprite/Image.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteDraw.h"

namespace {

// Answers script queries about sprites and textures by reading the engine's own records and
// copying what they hold into script values. The largest query builds one struct: the entry
// function writes the plain members itself, then hands the struct to helpers that add frames,
// skeleton parts and sequence lists according to the sprite's kind and data. Lists go through a
// shared template that takes a function making one element at a time. The smaller queries check
// their sprite or texture argument and pass a number, pointer or array to the result. The
// functions keep no state between calls, and scripts reach them by the names bound in the
// registration at the end.
constexpr uint32_t kPut = kPropertyPut;

// The struct comes back empty and belongs to nothing yet, so the caller has to store it in a value
// or member. Struct_SetupPlain runs before the first member is added.
ZBObjectBase* NewStruct() {
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    return s;
}

// Carries a plain number in a pointer value, which is how texture handles and the -1 for "no
// texture" reach the script. The old content of the result is freed before its fields are
// overwritten.
void PointerResult(RValue* result, intptr_t value) {
    Value_Free(result);
    result->kind = VALUE_PTR;
    result->flags = 0;
    result->ptr = reinterpret_cast<void*>(value);
}

// The result is an array of eight reals, whatever the entry. Callers may pass a null entry, as
// sprite_get_uvs does for a sprite without frames.
void UVResult(RValue* result, const TexturePageEntry* entry) {
    double uv[8];
    GR_Texture_UVArray(entry, uv);
    Array_CreateFromReals(result, 8, uv);
}

// The sprite of a texture query; null after the report.
CSprite* TextureSprite(RValue* args) {
    CSprite* s = Sprite_Get(Arg_GetRef(args, 0, REF_SPRITE, Sprite_TableSize(), nullptr, true, false));
    if (s == nullptr) Error_ReportRuntime("Trying to get texture from non-existing sprite.");
    return s;
}

// "frames": one struct per frame entry, 0 when there is none.
void AddFrames(ZBObjectBase* info, const CSprite* s) {
    // A sprite without a frame table counts as having no frames, even if its frameCount says
    // otherwise, so the table is not read through a null pointer.
    const int32_t count = s->frames != nullptr ? s->frameCount : 0;
    if (count <= 0) {
        info->AddInt("frames", 0, kPut);
        return;
    }
    // The member is created as undefined first, and AddValue returns the place where it is stored.
    // The loop then turns that value into an array in place, so nothing else is added to info
    // while list is in use.
    RValue undefined;
    Value_InitUndefined(&undefined);
    RValue* list = info->AddValue("frames", &undefined, kPut);
    // Filled from the last index down: with 3 frames the writes go to 2, 1, 0, so the first one
    // already takes the array to its full length.
    for (int32_t f = count - 1; f >= 0; --f) {
        const TexturePageEntry* e = s->frames[f];
        ZBObjectBase* frame = NewStruct();
        // Nothing refers to the new struct until it is put in the list, so it is held as a root
        // while its members are added.
        RootHold hold(frame);
        // A null entry still yields a struct, only without members. Position f in the list
        // therefore stays frame f of the sprite.
        if (e != nullptr) {
            frame->AddInt("x", e->sourceX, kPut);
            frame->AddInt("y", e->sourceY, kPut);
            frame->AddInt("w", e->sourceWidth, kPut);
            frame->AddInt("h", e->sourceHeight, kPut);
            frame->AddInt("x_offset", e->targetX, kPut);
            frame->AddInt("y_offset", e->targetY, kPut);
            frame->AddInt("crop_width", e->targetWidth, kPut);
            frame->AddInt("crop_height", e->targetHeight, kPut);
            frame->AddInt("original_width", e->boundingWidth, kPut);
            frame->AddInt("original_height", e->boundingHeight, kPut);
            frame->AddInt("texture", e->texturePage, kPut);
        }
        RValue v;
        Value_InitObject(&v, frame);
        Value_SetArrayElement(list, &v, info, f);
    }
}

// Element i of the owner's list member `key` becomes the value made by
// `make(i)`; the member is the number 0 when the list has no element (or an
// empty array when `alwaysArray`).
template <class Make>
void AddList(ZBObjectBase* owner, const char* key, int32_t count, bool alwaysArray, Make make) {
    // An empty list becomes the number 0, so a script must test for that before indexing. Only a
    // caller that passes alwaysArray gets a real array of length 0.
    if (count <= 0 && !alwaysArray) {
        owner->AddInt(key, 0, kPut);
        return;
    }
    RValue undefined;
    Value_InitUndefined(&undefined);
    RValue* list = owner->AddValue(key, &undefined, kPut);
    if (count <= 0) {
        Array_CreateFromReals(list, 0, nullptr);
        return;
    }
    // The elements are made in descending order, so make must depend on its index alone and not on
    // earlier calls. For count 4 it is called with 3, 2, 1, 0.
    for (int32_t i = count - 1; i >= 0; --i) {
        RValue v = make(i);
        Value_SetArrayElement(list, &v, owner, i);
        // Each value made is released here after it has been stored, so make hands over a value it
        // no longer needs to free.
        Value_Free(&v);
    }
}

// Wraps one name as a value for AddList, whose loop frees it afterwards.
RValue TextValue(const std::string& text) {
    RValue v;
    Value_InitString(&v, text.c_str());
    return v;
}

// Lets a make function give a finished struct to AddList in the form the list expects.
RValue StructValue(ZBObjectBase* object) {
    RValue v;
    Value_InitObject(&v, object);
    return v;
}

// A skeleton sprite's atlas pages, and with its data loaded its animation and
// skin names, bones and slots.
void AddSkeleton(ZBObjectBase* info, const CSprite* s) {
    // The cast relies on the caller having checked that the kind is skeleton. A sprite of that
    // kind without skeleton data attached adds no members at all.
    const auto* skeleton = static_cast<const CSkeletonSprite*>(s->skeleton);
    if (skeleton == nullptr) return;
    const int32_t pages = skeleton->GetAtlasPageCount();
    info->AddInt("num_atlas", pages, kPut);
    // Page textures are stored as reals, one per atlas page, and the list is 0 when there are no
    // pages.
    AddList(info, "atlas_textures", pages, false, [&](int32_t n) {
        RValue v;
        Value_InitReal(&v, skeleton->GetAtlasPageTexture(n));
        return v;
    });
    info->AddBool("premultiplied", skeleton->premultiplied, kPut);
    const sk::SkeletonData* data = skeleton->data;
    // Without loaded data the members below are missing from the struct, which differs from data
    // that is loaded but empty: there they exist with the value 0.
    if (data == nullptr) return;
    AddList(info, "animation_names", int32_t(data->animations.size()), false,
            [&](int32_t i) { return TextValue(data->animations[size_t(i)]->name); });
    AddList(info, "skin_names", int32_t(data->skins.size()), false,
            [&](int32_t i) { return TextValue(data->skins[size_t(i)]->name); });
    AddList(info, "bones", int32_t(data->bones.size()), false, [&](int32_t i) {
        const sk::BoneData& b = *data->bones[size_t(i)];
        ZBObjectBase* bone = NewStruct();
        RootHold hold(bone);
        RValue parent;
        // A root bone has no parent and reports undefined. Other bones give the parent's name, not
        // its index, so a script finds the parent by comparing names.
        if (b.parent != nullptr) Value_InitString(&parent, b.parent->name.c_str());
        else Value_InitUndefined(&parent);
        bone->AddValue("parent", &parent, kPut);
        // The parent value may hold a string made just above, so it is released once the member
        // has been added.
        Value_Free(&parent);
        bone->AddString("name", b.name.c_str(), kPut);
        bone->AddInt("index", b.index, kPut);
        bone->AddReal("length", b.length, kPut);
        bone->AddReal("x", b.x, kPut);
        bone->AddReal("y", b.y, kPut);
        bone->AddReal("rotation", b.rotation, kPut);
        bone->AddReal("scale_x", b.scaleX, kPut);
        bone->AddReal("scale_y", b.scaleY, kPut);
        bone->AddReal("shear_x", b.shearX, kPut);
        bone->AddReal("shear_y", b.shearY, kPut);
        bone->AddInt("transform_mode", b.transformMode, kPut);
        return StructValue(bone);
    });
    AddList(info, "slots", int32_t(data->slots.size()), false, [&](int32_t i) {
        const sk::SlotData& d = *data->slots[size_t(i)];
        ZBObjectBase* slot = NewStruct();
        RootHold hold(slot);
        slot->AddString("name", d.name.c_str(), kPut);
        slot->AddInt("index", d.index, kPut);
        // A slot with no bone reports the text "(none)", so this member is a string in both cases,
        // unlike a bone's parent, which may be undefined.
        slot->AddString("bone", d.bone != nullptr ? d.bone->name.c_str() : "(none)", kPut);
        slot->AddString("attachment", d.attachmentName.c_str(), kPut);
        slot->AddReal("red", d.colour.r, kPut);
        slot->AddReal("green", d.colour.g, kPut);
        slot->AddReal("blue", d.colour.b, kPut);
        slot->AddReal("alpha", d.colour.a, kPut);
        slot->AddInt("blend_mode", d.blendMode, kPut);
        // The dark tint members exist only on slots that have one, so a script has to check for
        // them before reading.
        if (d.hasDark) {
            slot->AddReal("dark_red", d.dark.r, kPut);
            slot->AddReal("dark_green", d.dark.g, kPut);
            slot->AddReal("dark_blue", d.dark.b, kPut);
            slot->AddReal("dark_alpha", d.dark.a, kPut);
        }
        // The names are looked up by the slot's name, not its index. The vector must outlive the
        // AddList call below, because the function passed to it reads from it by reference.
        const std::vector<std::string> names = skeleton->GetSlotAttachmentNames(d.name.c_str());
        // This list alone asks for an array even when empty, so a slot without attachments gives a
        // length of 0 instead of the number 0.
        AddList(slot, "attachments", int32_t(names.size()), true,
                [&](int32_t n) { return TextValue(names[size_t(n)]); });
        return StructValue(slot);
    });
}

// "messages" (every text of every message key, with its key's time) and
// "frame_info" (each sprite-frames key's time, length and image) of a
// sprite's own sequence; a list the sequence lacks is undefined.
void AddSequenceLists(ZBObjectBase* info, const CSequence* sequence) {
    RValue undefined;
    Value_InitUndefined(&undefined);
    if (const IKeyframeStore* store = sequence->messageEvents) {
        // Flattens keys and their texts into one list. A key at time 0 with texts "a" and "b" and
        // a key at time 10 with "c" give three entries: (0, a), (0, b), (10, c). The texts are
        // pointers into the store, so it must not change before AddList is done.
        std::vector<std::pair<float, const char*>> messages;
        for (const Keyframe* k : store->keyframes) {
            const CTrackKeyBase* key = k->FirstChannelKey();
            // Only a keyframe's first channel is looked at, and the type test must come before the
            // cast to CMessageEventKey.
            if (key == nullptr || key->keyType != SEQ_KEY_MESSAGE) continue;
            for (const char* text : static_cast<const CMessageEventKey*>(key)->messages)
                messages.push_back({k->time, text != nullptr ? text : ""});
        }
        // A store without any text gives 0 here, while a sequence with no store at all gives
        // undefined below.
        AddList(info, "messages", int32_t(messages.size()), false, [&](int32_t i) {
            ZBObjectBase* m = NewStruct();
            m->AddReal("frame", messages[size_t(i)].first, kPut);
            m->AddString("message", messages[size_t(i)].second, kPut);
            return StructValue(m);
        });
    } else {
        info->AddValue("messages", &undefined, kPut);
    }
    CSequenceBaseTrack* frames = Sequence_SpriteFramesTrack(sequence);
    // The keyframes are taken through the track's linked store, and a missing track and a missing
    // store end the same way: frame_info is undefined.
    const IKeyframeStore* store = frames != nullptr ? frames->GetLinkedKeyframeStore() : nullptr;
    if (store == nullptr) {
        info->AddValue("frame_info", &undefined, kPut);
        return;
    }
    AddList(info, "frame_info", store->GetKeyframeCount(), false, [&](int32_t i) {
        const Keyframe* k = store->keyframes[size_t(i)];
        const CTrackKeyBase* key = k->FirstChannelKey();
        ZBObjectBase* f = NewStruct();
        f->AddReal("frame", k->time, kPut);
        f->AddReal("duration", k->length, kPut);
        // The image index is read only after the key type has been confirmed. A keyframe with no
        // key or with another type still gets an entry, with image_index -1, so the list keeps one
        // entry per keyframe.
        const bool image = key != nullptr && key->keyType == SEQ_KEY_SPRITE_FRAMES;
        f->AddInt("image_index", image ? static_cast<const CSpriteFramesTrackKey*>(key)->imageIndex : -1, kPut);
        return StructValue(f);
    });
}

// A sprite that does not exist leaves the result as it was (an id outside
// the table is reported by the argument reader). A sprite with
// its own sequence takes its playback settings from it.
KW_RESOURCE_BUILTIN(F_SpriteGetInfo) {
    const CSprite* s = Sprite_Get(Arg_GetRef(args, 0, REF_SPRITE, Sprite_TableSize(), nullptr, false, false));
    if (s == nullptr) return;
    ZBObjectBase* info = NewStruct();
    RootHold hold(info);
    info->AddInt("width", s->width, kPut);
    info->AddInt("height", s->height, kPut);
    info->AddInt("xoffset", s->originX, kPut);
    info->AddInt("yoffset", s->originY, kPut);
    info->AddBool("transparent", s->transparent, kPut);
    info->AddBool("smooth", s->smooth, kPut);
    info->AddBool("preload", s->preload, kPut);
    info->AddInt("type", s->kind, kPut);
    info->AddReal("bbox_left", s->bboxLeft, kPut);
    info->AddReal("bbox_top", s->bboxTop, kPut);
    info->AddReal("bbox_right", s->bboxRight, kPut);
    info->AddReal("bbox_bottom", s->bboxBottom, kPut);
    info->AddString("name", s->name != nullptr ? s->name : "", kPut);
    // A bitmap sprite whose first frame is missing reports 0 subimages even if frameCount is
    // higher. The other kinds report frameCount without this test, as they need not have a frame
    // table.
    const bool noFirstFrame = s->kind == kSpriteKindBitmap && (s->frames == nullptr || s->frames[0] == nullptr);
    info->AddInt("num_subimages", noFirstFrame ? 0 : s->frameCount, kPut);
    info->AddReal("frame_speed", s->sequence != nullptr ? s->sequence->playbackSpeed : s->playbackSpeed, kPut);
    info->AddInt("frame_type", s->sequence != nullptr ? s->sequence->speedType : s->playbackSpeedType, kPut);
    // These two flags split the collision kind: at most one of them is true, and both are false
    // for any other kind.
    info->AddBool("use_mask", s->collisionKind == kCollisionMask, kPut);
    info->AddBool("rotated_bounds", s->collisionKind == kCollisionRotatedRectangle, kPut);
    // With no masks in memory, the count recorded in packageMaskCount is given instead.
    info->AddInt("num_masks", s->masks != nullptr ? s->maskCount : s->packageMaskCount, kPut);
    if (s->kind == kSpriteKindBitmap) AddFrames(info, s);
    if (s->kind == kSpriteKindSkeleton) AddSkeleton(info, s);
    RValue undefined;
    Value_InitUndefined(&undefined);
    // The sprite's own nine-slice object is passed on here, not a struct built for this call.
    if (s->nineSlice != nullptr) {
        info->AddObject("nineslice", s->nineSlice, kPut);
    } else {
        info->AddValue("nineslice", &undefined, kPut);
    }
    if (s->sequence != nullptr) {
        AddSequenceLists(info, s->sequence);
    } else {
        // Both members are added as undefined so that they exist on every description, with or
        // without a sequence.
        info->AddValue("frame_info", &undefined, kPut);
        info->AddValue("messages", &undefined, kPut);
    }
    // The result is replaced only now that the struct is complete; the early return for a missing
    // sprite never gets this far.
    Value_Free(result);
    Value_InitObject(result, info);
}

KW_RESOURCE_BUILTIN(F_SpriteGetUVs) {
    const CSprite* s = TextureSprite(args);
    if (s == nullptr) return;
    // Every kind except bitmap is turned away here, skeleton sprites included, and the result is
    // left untouched.
    if (s->kind != kSpriteKindBitmap) {
        Error_ReportRuntime("sprite_get_uvs: not supported for vector sprites");
        return;
    }
    int32_t frame = Arg_GetInt32(args, 1);
    // A negative frame means the frame the calling instance is showing: an image index of 2.9
    // gives 2. When the caller is not an instance, frame 0 is used. The kind of self is tested
    // before the cast because self may be another sort of object.
    if (frame < 0) {
        const bool isInstance = self != nullptr && self->kind == OBJECT_KIND_INSTANCE;
        frame = isInstance ? int32_t(floorf(static_cast<CInstance*>(self)->GetImageIndex())) : 0;
    }
    UVResult(result, s->frameCount > 0 ? s->GetFrameEntry(frame) : nullptr);
}

KW_RESOURCE_BUILTIN(F_SpriteGetTexture) {
    const CSprite* s = TextureSprite(args);
    if (s == nullptr) return;
    const int32_t frame = Arg_GetInt32(args, 1);
    // The result is set to pointer -1 before the report, so a script that carries on holds a value
    // it can compare. A missing sprite, by contrast, leaves the result alone.
    if (s->kind == kSpriteKindVectorShapes || s->kind == kSpriteKindVector) {
        PointerResult(result, -1);
        Error_ReportRuntime("sprite_get_texture: not supported for vector sprites");
        return;
    }
    if (s->kind == kSpriteKindSkeleton) {
        PointerResult(result, -1);
        Error_ReportRuntime("sprite_get_texture: not supported for skeleton based sprites");
        return;
    }
    PointerResult(result, s->GetTPE(frame));
}

// A texture id (also one carried by a pointer value) gives the default.
KW_RESOURCE_BUILTIN(F_TextureGetUVs) { UVResult(result, GR_Texture_HandleEntry(&args[0])); }

KW_RESOURCE_BUILTIN(F_TextureGetWidth) { Value_SetReal(result, GR_Texture_GetUVWidth(&args[0])); }
KW_RESOURCE_BUILTIN(F_TextureGetHeight) { Value_SetReal(result, GR_Texture_GetUVHeight(&args[0])); }
KW_RESOURCE_BUILTIN(F_TexturePreload) { GR_Texture_Prefetch(GR_Texture_IdFromHandle(&args[0])); }
KW_RESOURCE_BUILTIN(F_TextureSetPriority) { GR_Texture_SetPriority(GR_Texture_IdFromHandle(&args[0])); }

KW_RESOURCE_BUILTIN(F_TextureGlobalScale) {
    const int32_t scale = Arg_GetInt32(args, 0);
    // A power of two has a single bit set, so ANDing it with the number below gives 0: 8 & 7 is 0,
    // while 6 & 5 is 4 and is refused. The test for 0 and below comes first because 0 would pass
    // the bit test. A refused value leaves the current scale as it is.
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        Error_ReportRuntime("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    Image_SetTextureGlobalScale(scale);
}

// Any argument count is taken: a count other than 1 or 2 is reported and the
// hull is still given, without a corner limit.
KW_RESOURCE_BUILTIN(F_SpriteGetConvexHull) {
    if (argc != 1 && argc != 2) {
        Error_ReportRuntime("sprite_get_convex_hull takes 1 or 2 parameters, called with %d\n", argc);
    }
    // With no arguments there is no sprite to read, so the call ends after the report with the
    // result untouched.
    if (argc < 1) return;
    const int32_t sprite = Arg_GetRef(args, 0, REF_SPRITE, Sprite_TableSize(), nullptr, false, false);
    // Only a call with exactly two arguments reads a limit; one or three arguments both leave it
    // at -1.
    const int32_t limit = argc == 2 ? Arg_GetInt32(args, 1) : -1;
    const std::vector<HullPoint> hull = Sprite_ConvexHull(sprite, limit);
    std::vector<double> flat;
    // Points are laid out as x, y pairs, so corners (0,0), (4,0), (4,3) become an array of six
    // numbers: 0, 0, 4, 0, 4, 3. An empty hull gives an empty array.
    flat.reserve(hull.size() * 2);
    for (const HullPoint& p : hull) {
        flat.push_back(p.x);
        flat.push_back(p.y);
    }
    Array_CreateFromReals(result, int(flat.size()), flat.data());
}

}  // namespace

// Binds each script name to its function with an argument count. The -1 for the convex hull
// accepts any count, which is why that function checks argc itself.
void ResourceSpriteQuery_RegisterBuiltins() {
    Builtin_Register("sprite_get_info", F_SpriteGetInfo, 1);
    Builtin_Register("sprite_get_uvs", F_SpriteGetUVs, 2);
    Builtin_Register("sprite_get_texture", F_SpriteGetTexture, 2);
    Builtin_Register("sprite_get_convex_hull", F_SpriteGetConvexHull, -1);
    Builtin_Register("texture_get_uvs", F_TextureGetUVs, 1);
    Builtin_Register("texture_get_width", F_TextureGetWidth, 1);
    Builtin_Register("texture_get_height", F_TextureGetHeight, 1);
    Builtin_Register("texture_preload", F_TexturePreload, 1);
    Builtin_Register("texture_set_priority", F_TextureSetPriority, 2);
    Builtin_Register("texture_global_scale", F_TextureGlobalScale, 1);
}
