// Nine-slice settings as script objects: the record, its six properties, the
// proxy that keeps a sprite's record reachable for the collector, attaching a
// record to a sprite, and the built-ins that hand records to game code.
#include <stdio.h>

#include "runner/base/Console.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteDraw.h"

namespace {

// Matches the five-element parameter of SetTileModes; the array property below has this length
// too.
constexpr int kTileModeCount = 5;
const char* const kNotAnArray = "trying to index a property which is not an array";

// The shared prototype of every record of the current game; null until the
// first record is made.
ZBObjectBase* g_NineSlicePrototype = nullptr;

CNineSliceData* AsNineSlice(ZBObjectBase* self) {
  // The kind is tested before the cast, so an accessor reached through some other object gets null
  // and returns without doing anything.
  return self != nullptr && self->kind == OBJECT_KIND_NINESLICE ? static_cast<CNineSliceData*>(self) : nullptr;
}

// The index the accessor protocol passes (kIndexWholeValue: no index).
int64_t IndexOf(const RValue* v) { return Value_ToInt64(v); }

// ---- the border and "enabled" properties ----

template <int32_t CNineSliceData::*Field>
void GetBorder(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
  // The member pointer in the template argument selects the field, so this one body serves all
  // four borders.
  CNineSliceData* n = AsNineSlice(self);
  if (n == nullptr) return;
  // Borders are single numbers. The index is args[0] in a getter, and an access with a real index
  // is reported as an error and leaves the result as it was.
  if (IndexOf(&args[0]) != kIndexWholeValue) {
    Error_ReportRuntime("%s", kNotAnArray);
    return;
  }
  Value_Free(result);
  Value_InitReal(result, double(n->*Field));
}

template <int32_t CNineSliceData::*Field>
void SetBorder(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
  CNineSliceData* n = AsNineSlice(self);
  if (n == nullptr) return;
  // In a setter args[0] is the new value and the index moves to args[1].
  if (IndexOf(&args[1]) != kIndexWholeValue) {
    Error_ReportRuntime("%s", kNotAnArray);
    return;
  }
  n->*Field = Value_ToInt32(&args[0]);
  // The cached tiles depend on the borders, so they have to be rebuilt after a change.
  n->cacheDirty = true;
}

void GetEnabled(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
  CNineSliceData* n = AsNineSlice(self);
  if (n == nullptr) return;
  if (IndexOf(&args[0]) != kIndexWholeValue) {
    Error_ReportRuntime("%s", kNotAnArray);
    return;
  }
  Value_Free(result);
  Value_InitReal(result, n->enabled ? 1 : 0);
}

// Switching nine-slice drawing on or off leaves the cached tiles valid.
void SetEnabled(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
  CNineSliceData* n = AsNineSlice(self);
  if (n == nullptr) return;
  if (IndexOf(&args[1]) != kIndexWholeValue) {
    Error_ReportRuntime("%s", kNotAnArray);
    return;
  }
  n->enabled = Value_ToBool(&args[0]);
}

// ---- "tilemode" ----

void GetTileMode(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
  CNineSliceData* n = AsNineSlice(self);
  if (n == nullptr) return;
  const int64_t index = IndexOf(&args[0]);
  if (index == kIndexWholeValue) {
    // Reading the whole property builds a new array from a local copy, so later writes to that
    // array do not reach the record. To change the modes, game code assigns an array back or
    // writes a single element.
    double modes[kTileModeCount];
    for (int i = 0; i < kTileModeCount; ++i) modes[i] = n->tileMode[i];
    Array_CreateFromReals(result, kTileModeCount, modes);
    return;
  }
  if (uint32_t(index) >= uint32_t(kTileModeCount)) {
    Error_ReportRuntime("trying to access index %d from an array with %d elements", int32_t(index), kTileModeCount);
    return;
  }
  Value_Free(result);
  Value_InitReal(result, n->tileMode[index]);
}

void SetTileMode(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
  CNineSliceData* n = AsNineSlice(self);
  if (n == nullptr) return;
  const int64_t index = IndexOf(&args[1]);
  if (index != kIndexWholeValue) {
    if (uint32_t(index) >= uint32_t(kTileModeCount)) {
      Error_ReportRuntime("trying to access index %d from an array with %d elements", int32_t(index),
                          kTileModeCount);
      return;
    }
    // A single mode is stored as given, like an element write.
    n->tileMode[index] = Value_ToInt32(&args[0]);
    n->cacheDirty = true;
    return;
  }
  // Assigning something other than an array to the whole property is ignored without a message.
  if (Value_Kind(&args[0]) != VALUE_ARRAY) return;
  const ArrayData* array = args[0].arr;
  if (array == nullptr) return;
  if (array->length > 0 && array->elements == nullptr) {
    Error_ReportRuntime("Invalid array passed to tilemode property");
    return;
  }
  // A longer array is accepted, and only its first five elements are used.
  if (array->length < kTileModeCount) {
    Error_ReportRuntime("Array passed to tilemode property is too small - should have %d elements", kTileModeCount);
    return;
  }
  int32_t modes[kTileModeCount];
  // All five values are converted into a local array first, so the record is not touched until the
  // complete set is ready. SetTileModes then replaces invalid modes.
  for (int i = 0; i < kTileModeCount; ++i) modes[i] = Value_ToInt32(&array->elements[i]);
  n->SetTileModes(modes);
}

// Each row gives the property name seen by game code, its getter and its setter. The constructor
// derives the count from the table, so a new row needs no other change there.
const ZBObjectBase::AccessorRow kProperties[] = {
    {"left", GetBorder<&CNineSliceData::left>, SetBorder<&CNineSliceData::left>},
    {"top", GetBorder<&CNineSliceData::top>, SetBorder<&CNineSliceData::top>},
    {"right", GetBorder<&CNineSliceData::right>, SetBorder<&CNineSliceData::right>},
    {"bottom", GetBorder<&CNineSliceData::bottom>, SetBorder<&CNineSliceData::bottom>},
    {"enabled", GetEnabled, SetEnabled},
    {"tilemode", GetTileMode, SetTileMode},
};

// Whether a sprite other than `except` has `data` attached.
bool AttachedElsewhere(const CSprite* except, const CNineSliceData* data) {
  // Walks the whole sprite table, skipping empty entries, and compares by pointer. SetNineSlice
  // only needs this for a replaced record that the collector never registered.
  for (int32_t i = 0; i < Sprite_TableSize(); ++i) {
    const CSprite* s = Sprite_Get(i);
    if (s != nullptr && s != except && s->nineSlice == data) return true;
  }
  return false;
}

// ---- built-ins ----

void ResultNineSlice(RValue* result, CNineSliceData* n) {
  Value_Free(result);
  Value_InitObject(result, n);
}

void F_NineSliceCreate(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
  // The new record is attached to no sprite; it takes effect once game code passes it to
  // sprite_set_nineslice.
  ResultNineSlice(result, new CNineSliceData());
}

void F_GetNineSlice(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  if (argc != 1) {
    Error_ReportRuntime("Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
    return;
  }
  int32_t index = -1;
  CSprite* s = Sprite_GetStrictArg(args, 0, &index);
  if (s == nullptr) {
    Console_Printf("Sprite id %d not found\n", index);
    Value_InitReal(result, -1);
    return;
  }
  // A sprite without a record gets a default one on the first query. The caller receives the
  // attached record itself, so setting its properties changes the sprite directly.
  if (s->nineSlice == nullptr) s->SetNineSlice(new CNineSliceData());
  ResultNineSlice(result, s->nineSlice);
}

void F_SetNineSlice(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  // The result is set before any check and never changed afterwards, so game code gets -1 on
  // success as well as on failure.
  Value_InitReal(result, -1);
  if (argc != 2) {
    Error_ReportRuntime("Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
    return;
  }
  int32_t index = -1;
  CSprite* s = Sprite_GetStrictArg(args, 0, &index);
  if (s == nullptr) {
    Console_Printf("Sprite id %d not found\n", index);
    return;
  }
  const RValue* value = &args[1];
  if (Value_Kind(value) == VALUE_OBJECT) {
    // An object of another kind falls through to the message at the end, as does any number other
    // than -1, which detaches the record.
    if (CNineSliceData* n = AsNineSlice(value->obj)) {
      s->SetNineSlice(n);
      return;
    }
  } else if (Value_ToInt32(value) == -1) {
    s->SetNineSlice(nullptr);
    return;
  }
  Console_Printf("Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n");
}

}  // namespace

// ---- the record ----

CNineSliceData::CNineSliceData() : ZBObjectBase(0, VALUE_UNSET) {
  GC_RegisterObject(this);
  kind = OBJECT_KIND_NINESLICE;
  // Passing the address of the shared pointer lets the first record fill it in and later ones
  // reuse it.
  SetupAccessorPrototype(&g_NineSlicePrototype, "NineSlice", "NineSlicePrototype", kProperties,
                         int(sizeof(kProperties) / sizeof(kProperties[0])));
}

CNineSliceData::~CNineSliceData() {
  // The record owns both arrays. Deleting a null pointer is harmless, so a record whose arrays
  // were never built needs no special case.
  delete[] positions;
  delete[] texCoords;
}

void CNineSliceData::Free(bool keepSmallMap) {
  // Weak references are cleared and the variables released while the object still exists; after
  // the delete nothing may touch it.
  ClearWeakRefs();
  ReleaseVars(keepSmallMap, nullptr);
  delete this;
}

void CNineSliceData::FreeToList(bool keepSmallMap, DecrefList* list) {
  ReleaseVars(keepSmallMap, list);
  delete this;
}

void CNineSliceData::SetTileModes(const int32_t modes[5]) {
  for (int i = 0; i < kTileModeCount; ++i) {
    int32_t m = modes[i];
    // The unsigned comparison covers both ends of the range: -1 turns into 4294967295 and is
    // rejected like any mode above kNineSliceHidden. Only the invalid entry is replaced; the
    // others keep their values.
    if (uint32_t(m) > uint32_t(kNineSliceHidden)) {
      Console_Printf("Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n", m);
      m = kNineSliceStretch;
    }
    tileMode[i] = m;
  }
  cacheDirty = true;
}

bool CNineSliceData::AllStretch() const {
  for (int32_t m : tileMode) {
    if (m != kNineSliceStretch) return false;
  }
  return true;
}

// Only the pointer is dropped and nothing is freed here. The next record to be constructed then
// sets up a new prototype instead of using the old one.
void NineSlice_ForgetPrototype() { g_NineSlicePrototype = nullptr; }

// ---- the proxy ----

Sprite_GCProxy::Sprite_GCProxy(CSprite* owner) : ZBObjectBase(0, VALUE_UNSET), sprite(owner) {
  GC_RegisterObject(this);
  kind = OBJECT_KIND_CONTAINER;
}

bool Sprite_GCProxy::Mark() {
  // When the base class answers false, the record is not queued and the false is passed on.
  if (!ZBObjectBase::Mark()) return false;
  // The record is looked up through the sprite at marking time, so replacing it needs no update in
  // the proxy. The sprite pointer is null once SetNineSlice has detached the proxy.
  if (sprite != nullptr && sprite->nineSlice != nullptr) GC_QueueMark(sprite->nineSlice, false);
  return true;
}

void Sprite_GCProxy::Free(bool keepSmallMap) {
  ClearWeakRefs();
  ReleaseVars(keepSmallMap, nullptr);
  delete this;
}

void Sprite_GCProxy::FreeToList(bool keepSmallMap, DecrefList* list) {
  ReleaseVars(keepSmallMap, list);
  delete this;
}

// ---- attaching ----

void CSprite::SetNineSlice(CNineSliceData* data) {
  // Attaching the same record again must stop here. Further on, an unregistered record would be
  // taken for the old one and deleted while the sprite still points at it.
  if (data == nineSlice) return;
  CNineSliceData* old = nineSlice;
  nineSlice = data;
  // A record the collector never registered is the sprite's own; another
  // sprite may hold the same record, and then it stays.
  if (old != nullptr && old->slotIndex < 0 && !AttachedElsewhere(this, old)) delete old;
  if (data != nullptr && data->slotIndex >= 0) {
    // The proxy is made for the first registered record and kept when one registered record
    // replaces another. Its place in the object container is what makes it, and through it the
    // record, reachable.
    if (gcProxy == nullptr) {
      gcProxy = new Sprite_GCProxy(this);
      ObjectContainer_Add(gcProxy);
    }
    // Tells the collector about the new link from proxy to record, in case the proxy was already
    // marked in the collection under way.
    GC_WriteBarrier(gcProxy, data);
    return;
  }
  // Reached when the sprite now has no record, or one the collector does not manage; neither needs
  // a proxy.
  if (gcProxy != nullptr) {
    // The proxy leaves the container; the collector frees it (or it goes now
    // when the collector never registered it).
    gcProxy->sprite = nullptr;
    // The proxy is taken out of the container before it may be deleted, so the container is not
    // left with a dangling pointer.
    ObjectContainer_Remove(gcProxy);
    if (gcProxy->slotIndex < 0) delete gcProxy;
    gcProxy = nullptr;
  }
}

void NineSlice_RegisterBuiltins() {
  // The last argument is the number of parameters; the get and set functions also check the count
  // themselves.
  Builtin_Register("sprite_get_nineslice", F_GetNineSlice, 1);
  Builtin_Register("sprite_set_nineslice", F_SetNineSlice, 2);
  Builtin_Register("sprite_nineslice_create", F_NineSliceCreate, 0);
}
