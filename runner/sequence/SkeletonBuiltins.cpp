// The skeleton built-ins: instance-bound ones act on the calling instance's
// skeleton instance (made on first use when it shows a skeleton sprite);
// sprite-bound ones read a skeleton sprite's data; the draw ones pose and draw.
// Without a skeleton each gives its default result and does nothing else.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/object/Instance.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sequence/SkeletonKit.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteDraw.h"

namespace {

// Gives each handler one shared signature so that all of them fit the function column of kRows.
// The second object parameter has no name, so no body can use it. A handler looks at argc only for
// optional arguments; the others it reads straight from args, relying on the count given in its
// row.
#define SKELETON_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args)

void Real(RValue* result, double v) { Value_SetReal(result, v); }
void Bool(RValue* result, bool v) { Value_SetBool(result, v ? 1 : 0); }
// The old value is freed before the string goes in, so result must already hold a valid value when
// this is called.
void Text(RValue* result, const std::string& text) {
  Value_Free(result);
  Value_InitString(result, text.c_str());
}

// The calling instance and its skeleton instance; null (nothing else done)
// outside an instance or without a skeleton.
CSkeletonInstance* Self(ZBObjectBase* self, CInstance** inst = nullptr) {
  // This has to come before the cast below, which is valid only for an instance.
  if (!Builtin_RequireInstance(self)) return nullptr;
  auto* i = static_cast<CInstance*>(self);
  if (inst != nullptr) *inst = i;
  CSkeletonInstance* s = Instance_GetSkeleton(i);
  // A skeleton instance whose skeleton pointer is null counts as having none, so a non-null return
  // lets callers use s->skeleton without another test, as F_SlotColourGet does.
  return s != nullptr && s->skeleton != nullptr ? s : nullptr;
}

// A sprite argument and its skeleton sprite; null when it is not a loaded
// skeleton sprite.
CSkeletonSprite* SkeletonOf(RValue* args, int i, CSprite** sprite = nullptr) {
  const int32_t id = Arg_GetRef(args, i, REF_SPRITE, Sprite_TableSize(), nullptr, true, false);
  CSprite* s = Sprite_Get(id);
  // Set before the skeleton tests, so the caller gets whatever Sprite_Get returned even when this
  // function goes on to return null.
  if (sprite != nullptr) *sprite = s;
  // The kind is tested before the cast, because only a sprite of the skeleton kind can have its
  // skeleton pointer read as a CSkeletonSprite.
  if (s == nullptr || s->kind != kSpriteKindSkeleton || s->skeleton == nullptr) return nullptr;
  auto* k = static_cast<CSkeletonSprite*>(s->skeleton);
  return k->IsLoaded() ? k : nullptr;
}

// The index counts from 0, so an optional argument at i = 1 is read only when argc is at least 2;
// with fewer the fallback is used and args[1] is not touched.
bool OptBool(int argc, RValue* args, int i, bool fallback) { return argc > i ? Arg_GetBool(args, i) : fallback; }

// A map argument: reported when it names no map.
bool MapExists(int32_t id) {
  // The bone built-ins store -1 in result before they call this, so that value stands when false
  // comes back.
  if (DsMap_GetById(id) != nullptr) return true;
  Error_ReportRuntime("Data structure with index does not exist.");
  return false;
}

// A name argument that may be undefined (none).
const char* OptName(RValue* args, int i) {
  // Undefined and null both become a null pointer, which the draw calls receive in place of a
  // name. Any other kind goes through Arg_GetString.
  const uint32_t k = Value_Kind(&args[i]);
  if (k == VALUE_UNDEFINED || k == VALUE_NULL) return nullptr;
  return Arg_GetString(args, i);
}

// ---- animation ----

SKELETON_BUILTIN(F_AnimationSet) {
  CInstance* inst;
  CSkeletonInstance* s = Self(self, &inst);
  Real(result, 0);
  if (s == nullptr) return;
  const bool loop = OptBool(argc, args, 1, true);
  // When the call returns false, the instance's image index and the skeleton instance's frame are
  // both set to 0, so the two stay in step. The result is 1 whichever way the call went.
  if (!s->SetAnimation(Arg_GetString(args, 0), loop, inst)) {
    inst->imageIndex = 0;
    s->frame = 0;
  }
  Real(result, 1);
}

SKELETON_BUILTIN(F_AnimationSetExt) {
  CInstance* inst;
  CSkeletonInstance* s = Self(self, &inst);
  Real(result, -1);
  if (s == nullptr) return;
  const int32_t track = Arg_GetInt32(args, 1);
  // Only track 0 resets the image index. The instance has a single image index, and F_FindSlot
  // measures it against track 0's frame count, so a change on another track must leave it alone.
  // SetAnimationOnTrack stands first in the condition because it has to run for every track.
  if (!s->SetAnimationOnTrack(Arg_GetString(args, 0), track, OptBool(argc, args, 2, true), inst) && track == 0) {
    inst->imageIndex = 0;
    s->frame = 0;
  }
  Real(result, 1);
}

SKELETON_BUILTIN(F_AnimationGet) {
  CSkeletonInstance* s = Self(self);
  Text(result, s != nullptr ? s->GetAnimationName(0) : "");
}

SKELETON_BUILTIN(F_AnimationGetExt) {
  CSkeletonInstance* s = Self(self);
  Text(result, s != nullptr ? s->GetAnimationName(Arg_GetInt32(args, 0)) : "");
}

SKELETON_BUILTIN(F_AnimationClear) {
  CSkeletonInstance* s = Self(self);
  Real(result, 0);
  if (s == nullptr) return;
  // The optional arguments fall back to false and 0. The result stays 0 whether or not a track was
  // cleared.
  s->ClearTrack(Arg_GetInt32(args, 0), OptBool(argc, args, 1, false), argc > 2 ? Arg_GetFloat(args, 2) : 0);
}

SKELETON_BUILTIN(F_AnimationMix) {
  CSkeletonInstance* s = Self(self);
  Real(result, -1);
  if (s == nullptr) return;
  s->SetMix(Arg_GetString(args, 0), Arg_GetString(args, 1), Arg_GetFloat(args, 2));
  Real(result, 1);
}

SKELETON_BUILTIN(F_AnimationGetFrame) {
  CInstance* inst;
  CSkeletonInstance* s = Self(self, &inst);
  Real(result, -1);
  if (s == nullptr) return;
  // Must come before the frame is read, so that GetAnimationFrame answers from the instance's
  // present state and not from that of an earlier update.
  s->UpdateFromInstance(inst);
  Real(result, s->GetAnimationFrame(Arg_GetInt32(args, 0)));
}

SKELETON_BUILTIN(F_AnimationSetFrame) {
  CSkeletonInstance* s = Self(self);
  Real(result, 0);
  if (s != nullptr) s->SetAnimationFrame(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1));
}

SKELETON_BUILTIN(F_AnimationGetPosition) {
  CInstance* inst;
  CSkeletonInstance* s = Self(self, &inst);
  Real(result, -1);
  if (s == nullptr) return;
  const int32_t track = Arg_GetInt32(args, 0);
  const float count = s->GetAnimationFrameCount(Sprite_Get(inst->spriteIndex), track);
  // A count of 0 would make the division below meaningless, so the result stays at -1, the same as
  // without a skeleton.
  if (count == 0) return;
  s->UpdateFromInstance(inst);
  const float p = s->GetAnimationFrame(track) / count;
  // Frame 15 of a 30-frame animation gives 0.5. Values outside the range are held to 0 or 1, so -1
  // can only come from the early returns.
  Real(result, p < 0 ? 0 : p > 1 ? 1 : p);
}

SKELETON_BUILTIN(F_AnimationSetPosition) {
  CInstance* inst;
  CSkeletonInstance* s = Self(self, &inst);
  Real(result, 0);
  if (s == nullptr) return;
  const int32_t track = Arg_GetInt32(args, 0);
  const float count = s->GetAnimationFrameCount(Sprite_Get(inst->spriteIndex), track);
  if (count == 0) return;
  double p = Arg_GetReal(args, 1);
  // Keeps only the fractional part, and the next line lifts a negative one into range: 2.5 becomes
  // 0.5 and -0.25 becomes 0.75. A whole number becomes 0, so position 1 selects the first frame
  // and not the last.
  p -= trunc(p);
  if (p < 0) p += 1;
  // The frame is cut down to a whole number: position 0.75 of 30 frames is 22.5, which gives frame
  // 22.
  double frame = trunc(double(count) * p);
  // Rounding can still reach the end: a tiny negative position plus 1 may round to exactly 1,
  // which would give frame 30 of 30; it is held to 29.
  if (frame > count - 1) frame = count - 1;
  // A count below 1 makes count - 1 negative, so the cap above can push the frame under 0; this
  // brings it back.
  if (frame < 0) frame = 0;
  s->SetAnimationFrame(track, float(frame));
}

SKELETON_BUILTIN(F_AnimationIsFinished) {
  CSkeletonInstance* s = Self(self);
  Bool(result, s != nullptr && s->IsFinished(Arg_GetInt32(args, 0)));
}

SKELETON_BUILTIN(F_AnimationIsLooping) {
  CSkeletonInstance* s = Self(self);
  Bool(result, s != nullptr && s->IsLooping(Arg_GetInt32(args, 0)));
}

SKELETON_BUILTIN(F_AnimationGetDuration) {
  CSkeletonInstance* s = Self(self);
  Real(result, s != nullptr ? s->GetDuration(Arg_GetString(args, 0)) : 0);
}

SKELETON_BUILTIN(F_AnimationGetFrames) {
  CSkeletonInstance* s = Self(self);
  Real(result, s != nullptr ? s->GetAnimationFrames(Arg_GetString(args, 0)) : 0);
}

SKELETON_BUILTIN(F_AnimationGetEventFrames) {
  CSkeletonInstance* s = Self(self);
  std::vector<float> frames;
  if (s != nullptr) s->GetEventFrames(Arg_GetString(args, 0), Arg_GetString(args, 1), &frames);
  // With no skeleton or no matching event the array holds the single value -1, so a script gets at
  // least one element in every case.
  if (frames.empty()) frames.push_back(-1);
  std::vector<double> reals(frames.begin(), frames.end());
  Array_CreateFromReals(result, int(reals.size()), reals.data());
}

// ---- attachments ----

// skeleton_attachment_create and its colour and replace forms.
void CreateAttachment(RValue* result, ZBObjectBase* self, RValue* args, bool withColour, bool replace) {
  CSkeletonInstance* s = Self(self);
  Real(result, -1);
  if (s == nullptr) return;
  const int32_t id = Arg_GetRef(args, 1, REF_SPRITE, Sprite_TableSize(), nullptr, true, false);
  const CSprite* sprite = Sprite_Get(id);
  const int32_t image = Arg_GetInt32(args, 2);
  if (sprite == nullptr || image < 0) return;
  // Reported on the console and not as a runtime error; the result stays -1.
  if (sprite->kind != kSpriteKindBitmap) {
    OutputConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                          sprite->name);
    return;
  }
  // The forms without colour are registered with 8 arguments, so reading 8 or 9 there would run
  // past the end. They use white and full alpha instead.
  const uint32_t colour = withColour ? Arg_GetUInt32(args, 8) : 0xFFFFFFu;
  const float alpha = withColour ? Arg_GetFloat(args, 9) : 1.0f;
  // The result becomes 1 only when the call succeeds. The replace flag is passed through
  // untouched, so what happens to an existing name is decided inside the call.
  if (s->CreateAttachmentFromSprite(Arg_GetString(args, 0), sprite, image, Arg_GetFloat(args, 3),
                                    Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), Arg_GetFloat(args, 6),
                                    Arg_GetFloat(args, 7), colour, alpha, replace))
    Real(result, 1);
}

SKELETON_BUILTIN(F_AttachmentCreate) { CreateAttachment(result, self, args, false, false); }
SKELETON_BUILTIN(F_AttachmentCreateColour) { CreateAttachment(result, self, args, true, false); }
SKELETON_BUILTIN(F_AttachmentReplace) { CreateAttachment(result, self, args, false, true); }
SKELETON_BUILTIN(F_AttachmentReplaceColour) { CreateAttachment(result, self, args, true, true); }

SKELETON_BUILTIN(F_AttachmentDestroy) {
  CSkeletonInstance* s = Self(self);
  if (s == nullptr) return;
  const char* name = Arg_GetString(args, 0);
  if (!s->DestroyCustomAttachment(name))
    Console_Printf("skeleton_attachment_destroy: Attempted to destroy non-existant attachment '%s'\n", name);
}

SKELETON_BUILTIN(F_AttachmentExists) {
  CSkeletonInstance* s = Self(self);
  if (s == nullptr) return;
  Bool(result, s->FindAttachment(nullptr, Arg_GetString(args, 0), true));
}

SKELETON_BUILTIN(F_AttachmentGet) {
  CSkeletonInstance* s = Self(self);
  Text(result, s != nullptr ? s->GetSlotAttachmentName(Arg_GetString(args, 0)) : "");
}

// The second argument chooses between three cases: a string names an attachment, the number -1
// empties the slot, and anything else is taken as a sprite. Strings are tested first, so the text
// "-1" is a name and not the number.
SKELETON_BUILTIN(F_AttachmentSet) {
  CSkeletonInstance* s = Self(self);
  Real(result, -1);
  if (s == nullptr) return;
  const char* slot = Arg_GetString(args, 0);
  const RValue* a = &args[1];
  const uint32_t k = Value_Kind(a);
  if (k == VALUE_STRING) {
    s->SetSlotAttachment(slot, Arg_GetString(args, 1), false);
  } else if (k != VALUE_REF && Value_AsReal(a) == -1) {
    s->SetSlotAttachment(slot, nullptr, false);
  } else {
    const int32_t id = Arg_GetRef(args, 1, REF_SPRITE, Sprite_TableSize(), nullptr, true, false);
    const CSprite* sprite = Sprite_Get(id);
    if (sprite == nullptr) return;
    // The attachment takes the sprite's name, which serves as its key: the first use creates it
    // and later calls that find it in the slot set it again without creating another. It is made
    // from image 0 at the sprite's own origin, in white with full alpha.
    if (!s->FindAttachment(slot, sprite->name, false)) {
      s->CreateAttachmentFromSprite(sprite->name, sprite, 0, float(sprite->originX), float(sprite->originY), 1, 1, 0,
                                    0xFFFFFFu, 1, false);
    }
    s->SetSlotAttachment(slot, sprite->name, false);
  }
  Real(result, 1);
}

// ---- skins ----

SKELETON_BUILTIN(F_SkinGet) {
  CSkeletonInstance* s = Self(self);
  Text(result, s != nullptr ? s->GetSkinName() : "");
}

SKELETON_BUILTIN(F_SkinSet) {
  CSkeletonInstance* s = Self(self);
  Real(result, -1);
  if (s == nullptr) return;
  // The object's kind is checked before the cast, since other objects also arrive as VALUE_OBJECT.
  // A skin object, such as F_SkinCreate returns, is handed over directly; any other value is read
  // as a skin name.
  if (Value_Kind(&args[0]) == VALUE_OBJECT && args[0].obj != nullptr &&
      args[0].obj->kind == kObjectKindSkeletonSkin) {
    s->SetSkinObject(static_cast<CSkeletonSkin*>(args[0].obj));
    return;
  }
  s->SetSkinByName(Arg_GetString(args, 0));
  Real(result, 1);
}

SKELETON_BUILTIN(F_SkinCreate) {
  CSkeletonInstance* s = Self(self);
  if (s == nullptr) return;
  if (Value_Kind(&args[1]) != VALUE_ARRAY || args[1].arr == nullptr) {
    Error_ReportRuntime("skeleton_skin_create argument 2 incorrect type (%s) expecting an Array",
                        Value_KindName(&args[1]));
    return;
  }
  std::vector<std::string> names;
  const ArrayData* array = args[1].arr;
  for (int32_t i = 0; i < array->length; ++i) {
    const RValue* e = &array->elements[i];
    // One bad element does not stop the loop: it is reported and left out. An array of "a", 5 and
    // "b" yields the names "a" and "b", with the error giving index 1.
    if (Value_Kind(e) != VALUE_STRING) {
      Error_ReportRuntime("skeleton_skin_create argument 2 [array element %d] incorrect type (%s) expecting a String",
                          i, Value_KindName(e));
      continue;
    }
    names.push_back(Value_GetText(e));
  }
  CSkeletonSkin* skin = s->CreateSkin(Arg_GetString(args, 0), names);
  Value_Free(result);
  Value_InitObject(result, skin);
}

// ---- bones and slots ----

SKELETON_BUILTIN(F_BoneDataGet) {
  CSkeletonInstance* s = Self(self);
  Real(result, -1);
  if (s == nullptr) return;
  const int32_t map = Arg_GetInt32(args, 1);
  // Three outcomes reach the script: 1 when the bone call succeeds, 0 when it fails, and -1 when
  // there is no skeleton or no such map. The other bone built-ins follow the same scheme.
  if (MapExists(map)) Real(result, s->GetBoneData(Arg_GetString(args, 0), map) ? 1 : 0);
}

SKELETON_BUILTIN(F_BoneDataSet) {
  CSkeletonInstance* s = Self(self);
  Real(result, -1);
  if (s == nullptr) return;
  const int32_t map = Arg_GetInt32(args, 1);
  if (MapExists(map)) Real(result, s->SetBoneData(Arg_GetString(args, 0), map) ? 1 : 0);
}

SKELETON_BUILTIN(F_BoneStateGet) {
  CInstance* inst;
  CSkeletonInstance* s = Self(self, &inst);
  Real(result, -1);
  if (s == nullptr) return;
  const int32_t map = Arg_GetInt32(args, 1);
  // The bone state calls also take the calling instance, which the bone data calls do without.
  if (MapExists(map)) Real(result, s->GetBoneState(inst, Arg_GetString(args, 0), map) ? 1 : 0);
}

SKELETON_BUILTIN(F_BoneStateSet) {
  CInstance* inst;
  CSkeletonInstance* s = Self(self, &inst);
  Real(result, -1);
  if (s == nullptr) return;
  const int32_t map = Arg_GetInt32(args, 1);
  if (MapExists(map)) Real(result, s->SetBoneState(inst, Arg_GetString(args, 0), map) ? 1 : 0);
}

SKELETON_BUILTIN(F_SlotColourGet) {
  CSkeletonInstance* s = Self(self);
  Real(result, -1);
  if (s == nullptr) return;
  // A white slot's colour word, 0xFFFFFFFF, is -1 as an int32: whether the
  // slot is there decides the -1 of a missing slot, not the word.
  const char* slot = Arg_GetString(args, 0);
  if (slot == nullptr || s->skeleton->FindSlot(slot) == nullptr) return;
  // The cast to unsigned keeps a white slot's word positive: it is returned as 4294967295 and so
  // cannot be confused with the -1 above.
  Real(result, double(uint32_t(s->GetSlotColour(slot))));
}

SKELETON_BUILTIN(F_SlotColourSet) {
  CSkeletonInstance* s = Self(self);
  Real(result, -1);
  if (s == nullptr) return;
  const char* slot = Arg_GetString(args, 0);
  s->SetSlotColour(slot, Arg_GetUInt32(args, 1));
  s->SetSlotAlpha(slot, Arg_GetFloat(args, 2));
  Real(result, 1);
}

SKELETON_BUILTIN(F_SlotAlphaGet) {
  CSkeletonInstance* s = Self(self);
  Real(result, -1);
  if (s != nullptr) Real(result, s->GetSlotAlpha(Arg_GetString(args, 0)));
}

SKELETON_BUILTIN(F_SlotDataInstance) {
  CSkeletonInstance* s = Self(self);
  Real(result, -1);
  // Stays -1 both without a skeleton and when the listing fails.
  if (s != nullptr && s->ListSlotStates(Arg_GetInt32(args, 0))) Real(result, 1);
}

SKELETON_BUILTIN(F_CollisionDrawSet) {
  CSkeletonInstance* s = Self(self);
  Real(result, -1);
  if (s == nullptr) return;
  s->collisionDrawing = Arg_GetBool(args, 0);
  Real(result, 1);
}

SKELETON_BUILTIN(F_GetMinMax) {
  CSkeletonInstance* s = Self(self);
  float box[4] = {};
  // All four values are set again on failure, because GetMinMax may have written some of them
  // before giving up. The script gets a four-element array either way.
  if (s == nullptr || !s->GetMinMax(box)) box[0] = box[1] = box[2] = box[3] = 0;
  const double reals[4] = {box[0], box[1], box[2], box[3]};
  Array_CreateFromReals(result, 4, reals);
}

SKELETON_BUILTIN(F_GetNumBounds) {
  CSkeletonInstance* s = Self(self);
  Real(result, s != nullptr ? s->GetBoundsCount() : 0);
}

SKELETON_BUILTIN(F_GetBounds) {
  CSkeletonInstance* s = Self(self);
  std::string name;
  std::vector<float> points;
  if (s == nullptr || !s->GetBounds(Arg_GetInt32(args, 0), &name, &points)) {
    // Nothing found gives a two-element array, a count of 0 and an empty name, so a script can
    // read the first two elements without checking the length.
    const ArrayPair none[2] = {{0, nullptr}, {0, ""}};
    Array_CreateFromPairs(result, 2, none);
    return;
  }
  std::vector<ArrayPair> pairs;
  // The array holds the point count, the name, then the coordinates, two for each point. A
  // four-cornered box has 8 coordinates, so its first element is 4 and its length is 10. In a
  // pair, a null text marks a number.
  pairs.push_back({double(points.size() / 2), nullptr});
  // The pair holds only a pointer into name, so name must stay alive and unchanged until the array
  // has been built.
  pairs.push_back({0, name.c_str()});
  for (float p : points) pairs.push_back({p, nullptr});
  Array_CreateFromPairs(result, int(pairs.size()), pairs.data());
}

SKELETON_BUILTIN(F_FindSlot) {
  CInstance* inst;
  CSkeletonInstance* s = Self(self, &inst);
  if (s == nullptr || Sprite_Get(inst->spriteIndex) == nullptr) return;
  const float px = Arg_GetFloat(args, 0), py = Arg_GetFloat(args, 1);
  const int32_t list = Arg_GetInt32(args, 2);
  // Taken before the list is looked up and held to the end of the function, so the lookup, the
  // clearing and the additions all happen under one hold.
  DsMutexHold hold;
  CDS_List* out = DsList_GetById(list);
  if (out == nullptr) return;
  // Cleared before the search, so a point that hits no slot leaves an empty list and not the names
  // from an earlier call.
  out->Clear();
  // An image index outside the animation is wrapped onto it.
  float frame = inst->GetImageIndex();
  const float n = s->GetAnimationFrameCount(Sprite_Get(inst->spriteIndex), 0);
  // With 10 frames, 12 becomes 2 and -3 becomes 7. The outer fmodf is needed for exact negative
  // multiples: -10 gives 0, plus 10 is 10, which must fold back to 0. The n > 0 test keeps fmodf
  // from dividing by zero, which would give NaN.
  if (n > 0 && (frame < 0 || frame >= n)) frame = fmodf(fmodf(frame, n) + n, n);
  // The skeleton is posed at the instance's position, scale and angle first, because the search
  // below tests the point against the pose.
  s->Pose(frame, inst->x, inst->y, inst->imageXScale, inst->imageYScale, inst->imageAngle, inst, nullptr);
  for (const std::string& name : s->FindSlotsAt(px, py)) {
    RValue v{};
    Value_InitString(&v, name.c_str());
    out->Add(&v);
    // Each string value is released once it has been added, so none build up over the loop.
    Value_Free(&v);
  }
}

// ---- sprite-bound ----

// The name lists: the sprite's data into the list; a sprite that is not a
// skeleton is reported with the built-in's own text.
template <bool (CSkeletonSprite::*List)(int32_t) const>
void NameList(RValue* result, RValue* args, const char* notSkeleton, double done) {
  CSkeletonSprite* k = SkeletonOf(args, 0);
  Real(result, -1);
  if (k == nullptr) {
    // The text goes in as an argument to "%s", so a percent sign in it would not be read as a
    // format.
    Error_ReportRuntime("%s", notSkeleton);
    return;
  }
  if ((k->*List)(Arg_GetInt32(args, 1))) Real(result, done);
}

SKELETON_BUILTIN(F_AnimationList) {
  NameList<&CSkeletonSprite::ListAnimations>(result, args, "skeleton_animation_list: Sprite is not a Skeleton", -1);
}
SKELETON_BUILTIN(F_SkinList) {
  NameList<&CSkeletonSprite::ListSkins>(result, args, "skeleton_skin_list: Sprite is not a Skeleton", -1);
}
SKELETON_BUILTIN(F_BoneList) {
  NameList<&CSkeletonSprite::ListBones>(result, args, "skeleton_bone_list: Sprite is not a Skeleton", -1);
}
SKELETON_BUILTIN(F_SlotList) {
  NameList<&CSkeletonSprite::ListSlots>(result, args, "skeleton_slot_list: Sprite is not a Skeleton", -1);
}
SKELETON_BUILTIN(F_SlotData) {
  NameList<&CSkeletonSprite::ListSlotData>(result, args, "skeleton_slot_map: Sprite is not a Skeleton", 1);
}

SKELETON_BUILTIN(F_DrawSkeleton) {
  CSprite* sprite;
  CSkeletonSprite* k = SkeletonOf(args, 0, &sprite);
  Real(result, -1);
  if (k == nullptr) return;
  // The calling instance's own skeleton instance when it shows this sprite.
  CInstance* inst = self != nullptr && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
  // The sprites are compared by pointer. An instance showing some other sprite is dropped, so
  // DrawPosed gets a null instance and not one whose skeleton belongs to a different sprite.
  if (inst != nullptr && Sprite_Get(inst->spriteIndex) != sprite) inst = nullptr;
  k->DrawPosed(OptName(args, 1), OptName(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4),
               Arg_GetFloat(args, 5), Arg_GetFloat(args, 6), Arg_GetFloat(args, 7), Arg_GetFloat(args, 8),
               Arg_GetUInt32(args, 9), Arg_GetFloat(args, 10), inst, sprite);
}

SKELETON_BUILTIN(F_DrawSkeletonTime) {
  CSprite* sprite;
  CSkeletonSprite* k = SkeletonOf(args, 0, &sprite);
  Real(result, -1);
  if (k == nullptr) return;
  // Unlike F_DrawSkeleton, this passes no instance, so the calling instance has no part in the
  // pose. The result is -1 whether or not anything is drawn.
  k->DrawAtTime(OptName(args, 1), OptName(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4),
                Arg_GetFloat(args, 5), Arg_GetFloat(args, 6), Arg_GetFloat(args, 7), Arg_GetFloat(args, 8),
                Arg_GetUInt32(args, 9), Arg_GetFloat(args, 10), sprite);
}

SKELETON_BUILTIN(F_DrawSkeletonCollision) {
  CSprite* sprite;
  CSkeletonSprite* k = SkeletonOf(args, 0, &sprite);
  Real(result, -1);
  if (k == nullptr) return;
  // The outlines are drawn in the colour given; the draw colour is put back.
  const uint32_t colour = Arg_GetUInt32(args, 8);
  // Must be read before the colour is changed, or the last line would put back the outline colour.
  const uint32_t drawColour = Draw_GetColour();
  Draw_SetColour(colour);
  k->DrawCollision(OptName(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4),
                   Arg_GetFloat(args, 5), Arg_GetFloat(args, 6), Arg_GetFloat(args, 7), sprite);
  Draw_SetColour(drawColour);
}

SKELETON_BUILTIN(F_DrawSkeletonInstance) {
  Real(result, -1);
  const int32_t id = Arg_GetInt32(args, 0);
  // The instance comes from an id and need not be the caller, so Self cannot be used; the skeleton
  // test it makes is repeated below. Each of the two failures has its own console message.
  CInstance* inst = Instance_FindById(id);
  if (inst == nullptr) {
    Console_Printf("skeleton_draw_instance: could not find specified instance %d\n", id);
    return;
  }
  CSkeletonInstance* s = Instance_GetSkeleton(inst);
  if (s == nullptr || s->skeleton == nullptr) {
    Console_Printf("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
    return;
  }
  // The values are passed in a different order from the script's: arguments 9 and 10 come before 3
  // to 8, whereas DrawPosed takes them last. Keep this in mind when copying one call to the other.
  Skeleton_DrawInstanceCopy(s, OptName(args, 1), OptName(args, 2), Arg_GetUInt32(args, 9), Arg_GetFloat(args, 10),
                            Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5),
                            Arg_GetFloat(args, 6), Arg_GetFloat(args, 7), Arg_GetFloat(args, 8));
}

// Each row ties a script name to its handler and an argument count. The count equals the number of
// arguments the handler reads without checking argc: skeleton_animation_set has 1 because its loop
// flag is optional. A handler that starts to read another argument unconditionally needs a higher
// count here. The "colour" and "color" spellings share one handler, so both rows must change
// together.
const BuiltinRowSpec kRows[] = {
    {"skeleton_animation_set", F_AnimationSet, 1},
    {"skeleton_animation_set_ext", F_AnimationSetExt, 2},
    {"skeleton_animation_get", F_AnimationGet, 0},
    {"skeleton_animation_get_ext", F_AnimationGetExt, 1},
    {"skeleton_animation_clear", F_AnimationClear, 1},
    {"skeleton_animation_mix", F_AnimationMix, 3},
    {"skeleton_animation_get_frame", F_AnimationGetFrame, 1},
    {"skeleton_animation_set_frame", F_AnimationSetFrame, 2},
    {"skeleton_animation_get_position", F_AnimationGetPosition, 1},
    {"skeleton_animation_set_position", F_AnimationSetPosition, 2},
    {"skeleton_animation_is_finished", F_AnimationIsFinished, 1},
    {"skeleton_animation_is_looping", F_AnimationIsLooping, 1},
    {"skeleton_animation_get_duration", F_AnimationGetDuration, 1},
    {"skeleton_animation_get_frames", F_AnimationGetFrames, 1},
    {"skeleton_animation_get_event_frames", F_AnimationGetEventFrames, 2},
    {"skeleton_attachment_create", F_AttachmentCreate, 8},
    {"skeleton_attachment_create_colour", F_AttachmentCreateColour, 10},
    {"skeleton_attachment_create_color", F_AttachmentCreateColour, 10},
    {"skeleton_attachment_replace", F_AttachmentReplace, 8},
    {"skeleton_attachment_replace_colour", F_AttachmentReplaceColour, 10},
    {"skeleton_attachment_replace_color", F_AttachmentReplaceColour, 10},
    {"skeleton_attachment_destroy", F_AttachmentDestroy, 1},
    {"skeleton_attachment_exists", F_AttachmentExists, 1},
    {"skeleton_attachment_get", F_AttachmentGet, 1},
    {"skeleton_attachment_set", F_AttachmentSet, 2},
    {"skeleton_skin_get", F_SkinGet, 0},
    {"skeleton_skin_set", F_SkinSet, 1},
    {"skeleton_skin_create", F_SkinCreate, 2},
    {"skeleton_bone_data_get", F_BoneDataGet, 2},
    {"skeleton_bone_data_set", F_BoneDataSet, 2},
    {"skeleton_bone_state_get", F_BoneStateGet, 2},
    {"skeleton_bone_state_set", F_BoneStateSet, 2},
    {"skeleton_slot_colour_get", F_SlotColourGet, 1},
    {"skeleton_slot_color_get", F_SlotColourGet, 1},
    {"skeleton_slot_colour_set", F_SlotColourSet, 3},
    {"skeleton_slot_color_set", F_SlotColourSet, 3},
    {"skeleton_slot_alpha_get", F_SlotAlphaGet, 1},
    {"skeleton_slot_data_instance", F_SlotDataInstance, 1},
    {"skeleton_collision_draw_set", F_CollisionDrawSet, 1},
    {"skeleton_get_minmax", F_GetMinMax, 0},
    {"skeleton_get_num_bounds", F_GetNumBounds, 0},
    {"skeleton_get_bounds", F_GetBounds, 1},
    {"skeleton_find_slot", F_FindSlot, 3},
    {"skeleton_animation_list", F_AnimationList, 2},
    {"skeleton_skin_list", F_SkinList, 2},
    {"skeleton_bone_list", F_BoneList, 2},
    {"skeleton_slot_list", F_SlotList, 2},
    {"skeleton_slot_data", F_SlotData, 2},
    {"draw_skeleton", F_DrawSkeleton, 11},
    {"draw_skeleton_time", F_DrawSkeletonTime, 11},
    {"draw_skeleton_collision", F_DrawSkeletonCollision, 9},
    {"draw_skeleton_instance", F_DrawSkeletonInstance, 11},
};

}  // namespace

// The handlers and the table are local to this file, so scripts can reach them only through the
// rows handed over here.
void Skeleton_RegisterBuiltins() { Builtin_RegisterRows(kRows); }
