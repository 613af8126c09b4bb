// The rollback state's bytes, its writer and its reader (see Rollback_State.h).
//
// Instance record: u32 flags (without 0x400 on a layer and 0x8000 in a
// tree), s32 object, s32 sprite, f32 sequence position, previous position
// and direction, f32 image index, speed, xscale, yscale, angle, alpha, u32
// blend, s32 mask, f32 depth, the 13 motion fields from x to vspeed f32, the
// box (left, right, top, bottom) f32, s32 persistent, 12 s32 alarms, s32 path
// present and then the 13 path and timeline fields, s16 mouse-over, f32 last
// image number, s32 variable count and (name, value) pairs sorted by id.
//
// Value: u32 kind word, then by kind: real and bool f64; string its text;
// array a marker (after marker 0 an s32 length and the elements); pointer
// and int64 u64; undefined and null nothing; object an object body; int32
// s32; reference s32 (the instance's position in the id list, or its id for
// a lone value).
//
// Object body: s32 null flag (1: no object, nothing follows), s32 object
// kind; an instance (kind 1) is s32 id (-1: the record's own instance) and
// s32 object index; any other kind a marker and after marker 0 its body:
// a method (kind 3) s32 function id, s32 bound-self flag and the bound self
// value; an animation curve (kind 11) its name, s32 channel count, s32 flag
// (made by the package) and its channels; a channel (kind 12) its name, s32
// type, s32 iterations, s32 point count and its points; a point (kind 13)
// f32 posx, value and the four handle values; then s32 variable count and
// (name, value) pairs.
#include "runner/net/Rollback_State.h"

#include <string.h>

#include <algorithm>

#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/function/Function_Method.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/sequence/AnimCurve.h"

namespace {

constexpr uint32_t kRecordDroppedFlags = kInstOnLayer | kInstInTree;
// Flags a restored instance keeps from before: they say which lists and
// trees hold this instance, not the one that was saved.
constexpr uint32_t kKeptFlags = kInstOnLayer | kInstInTree | kInstPendingChange | kInstInDeactivatedList |
                                kInstTreeOther | kInstTreeGui;
// Flags no saved instance has (the writer skips such instances): a state
// that carries them is damaged.
constexpr uint32_t kNeverSavedFlags = kInstDestroyed | kInstDestroyPending;
// The reader's instance references are always of this type.
constexpr uint32_t kInstanceRefType = REF_INSTANCE;
// Smallest encodings, used to bound counts by the bytes left: a value is
// at least its kind word, a member at least a terminator and a kind word,
// an instance record at least its fixed fields.
constexpr size_t kMinValueBytes = 4;
constexpr size_t kMinMemberBytes = 1 + kMinValueBytes;
constexpr size_t kMinRecordBytes = 4 + 4 * 32 + 4 * 12 + 4 + 2 + 4 + 4;

bool IsSaved(const CInstance* inst) {
    return (inst->instanceFlags & kInstManaged) != 0 && (inst->instanceFlags & (kInstDestroyed | kInstDestroyPending)) == 0;
}

// The variable cells of a map that hold a value, sorted by variable id.
std::vector<std::pair<int32_t, RValue*>> SetVariables(VarHashMap* map) {
    std::vector<std::pair<int32_t, RValue*>> vars;
    if (map == nullptr) return vars;
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (!map->IsUsed(i)) continue;
        RValue* cell = map->entries[i].value;
        if (cell == nullptr || Value_Kind(cell) == VALUE_UNSET) continue;
        vars.emplace_back(map->entries[i].key, cell);
    }
    std::sort(vars.begin(), vars.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return vars;
}

bool IsCurveKind(int32_t kind) {
    return kind == kObjectKindAnimCurve || kind == kObjectKindCurveChannel || kind == kObjectKindCurvePoint;
}

// Smallest encodings of curve content (a point, a channel without points).
constexpr size_t kPointBytes = 6 * 4;
constexpr size_t kMinChannelBytes = 1 + 4 * 3;

bool ReadPoint(StateBytesIn& in, CCurvePoint* p) {
    p->posx = in.F32();
    p->value = in.F32();
    p->inX = in.F32();
    p->inY = in.F32();
    p->outX = in.F32();
    p->outY = in.F32();
    p->Touch();
    return in.ok;
}

// Reads a channel's content into c. On failure the points made so far are
// left to the collector (deleted when there is none).
bool ReadChannel(StateBytesIn& in, CAnimCurveChannel* c) {
    const char* name = in.Text();
    const int32_t type = in.S32();
    const int32_t iterations = in.S32();
    const int32_t count = in.S32();
    if (name == nullptr || !in.ok || count < 0 || size_t(count) > in.Left() / kPointBytes) {
        in.ok = false;
        return false;
    }
    std::vector<CCurvePoint*> points;
    points.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        auto* p = new CCurvePoint();
        GC_WriteBarrier(c, p);
        ReadPoint(in, p);
        points.push_back(p);
    }
    Memory_Free(c->name);
    c->name = Seq_CopyText(name);
    c->type = type;
    c->iterations = iterations;
    c->SetPoints(std::move(points));
    c->samples.clear();
    c->Touch();
    return in.ok;
}

bool ReadCurveContent(StateBytesIn& in, ZBObjectBase* o) {
    if (o->kind == kObjectKindCurvePoint) return ReadPoint(in, static_cast<CCurvePoint*>(o));
    if (o->kind == kObjectKindCurveChannel) return ReadChannel(in, static_cast<CAnimCurveChannel*>(o));
    auto* curve = static_cast<CAnimCurve*>(o);
    const char* name = in.Text();
    const int32_t count = in.S32();
    const int32_t flag = in.S32();
    if (name == nullptr || !in.ok || count < 0 || size_t(count) > in.Left() / kMinChannelBytes) {
        in.ok = false;
        return false;
    }
    std::vector<CAnimCurveChannel*> channels;
    channels.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        auto* c = new CAnimCurveChannel();
        GC_WriteBarrier(curve, c);
        channels.push_back(c);
        if (!ReadChannel(in, c)) {
            if (!g_GCEnabled) {
                for (CAnimCurveChannel* made : channels) delete made;
            }
            return false;
        }
    }
    Memory_Free(curve->name);
    curve->name = Seq_CopyText(name);
    curve->fromPackage = flag > 0;
    curve->SetChannels(std::move(channels));
    curve->Touch();
    return true;
}

}  // namespace

// ---- bytes ----

void StateBytesOut::Raw(const void* data, size_t size) {
    if (size == 0) return;
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

void StateBytesOut::Text(const char* text) { Raw(text, strlen(text) + 1); }

void StateBytesOut::PatchS32(size_t position, int32_t v) { memcpy(bytes.data() + position, &v, 4); }

bool StateBytesIn::Take(void* out, size_t size) {
    if (size == 0) return ok;
    if (!ok || size > m_size - m_pos) {
        ok = false;
        memset(out, 0, size);
        return false;
    }
    memcpy(out, m_data + m_pos, size);
    m_pos += size;
    return true;
}

uint8_t StateBytesIn::U8() {
    uint8_t v;
    Take(&v, 1);
    return v;
}
int16_t StateBytesIn::S16() {
    int16_t v;
    Take(&v, 2);
    return v;
}
uint32_t StateBytesIn::U32() {
    uint32_t v;
    Take(&v, 4);
    return v;
}
int32_t StateBytesIn::S32() {
    int32_t v;
    Take(&v, 4);
    return v;
}
float StateBytesIn::F32() {
    float v;
    Take(&v, 4);
    return v;
}
double StateBytesIn::F64() {
    double v;
    Take(&v, 8);
    return v;
}
uint64_t StateBytesIn::U64() {
    uint64_t v;
    Take(&v, 8);
    return v;
}

const char* StateBytesIn::Text() {
    if (!ok) return nullptr;
    const void* end = memchr(m_data + m_pos, 0, m_size - m_pos);
    if (end == nullptr) {
        ok = false;
        return nullptr;
    }
    const char* text = reinterpret_cast<const char*>(m_data + m_pos);
    m_pos = static_cast<const uint8_t*>(end) - m_data + 1;
    return text;
}

bool StateBytesIn::Raw(void* out, size_t size) { return Take(out, size); }

bool StateBytesIn::Skip(size_t size) {
    if (!ok || size > m_size - m_pos) {
        ok = false;
        return false;
    }
    m_pos += size;
    return true;
}

// ---- the writer ----

RollbackSerializer::RollbackSerializer(const std::vector<CInstance*>& instances) {
    for (size_t i = 0; i < instances.size(); ++i) m_instanceIndex.emplace(instances[i]->id, int32_t(i));
}

bool RollbackSerializer::WriteInstance(StateBytesOut& out, CInstance* inst) {
    if ((inst->instanceFlags & kInstBoxDirty) != 0) inst->ComputeBoundingBox(false);
    out.U32(inst->instanceFlags & ~kRecordDroppedFlags);
    out.S32(inst->objectIndex);
    out.S32(inst->spriteIndex);
    for (float f : {inst->sequenceHead, inst->sequenceHeadPrevious, inst->sequenceHeadDirection, inst->imageIndex,
                    inst->imageSpeed, inst->imageXScale, inst->imageYScale, inst->imageAngle, inst->imageAlpha}) {
        out.F32(f);
    }
    out.U32(inst->imageBlend);
    out.S32(inst->maskIndex);
    out.F32(inst->depth);
    for (float f : {inst->x, inst->y, inst->xStart, inst->yStart, inst->xPrevious, inst->yPrevious, inst->direction,
                    inst->speed, inst->friction, inst->gravityDirection, inst->gravity, inst->hSpeed, inst->vSpeed,
                    inst->bboxLeft, inst->bboxRight, inst->bboxTop, inst->bboxBottom}) {
        out.F32(f);
    }
    out.S32((inst->instanceFlags & kInstPersistent) != 0 ? 1 : 0);
    for (int32_t a : inst->alarm) out.S32(a);
    const InstancePathState* p = inst->pathState;
    out.S32(p != nullptr ? 1 : 0);
    if (p != nullptr) {
        out.S32(p->pathIndex);
        for (float f : {p->pathPosition, p->pathPositionPrevious, p->pathSpeed, p->pathScale, p->pathOrientation}) {
            out.F32(f);
        }
        out.S32(p->pathEndAction);
        out.F32(p->pathStartX);
        out.F32(p->pathStartY);
        out.S32(p->timelineIndex);
        out.F32(p->timelinePositionPrevious);
        out.F32(p->timelinePosition);
        out.F32(p->timelineSpeed);
    }
    out.S16(static_cast<int16_t>(inst->pointerHover));
    out.F32(inst->frameCountSeen);
    return WriteVariables(out, inst, inst);
}

bool RollbackSerializer::WriteVariables(StateBytesOut& out, CInstance* current, ZBObjectBase* object) {
    const size_t countAt = out.Size();
    out.S32(0);
    const auto vars = SetVariables(object->varMap);
    for (const auto& [id, cell] : vars) {
        out.Text(Variable_GetName(id));
        if (!WriteValue(out, current, cell)) return false;
    }
    out.PatchS32(countAt, int32_t(vars.size()));
    return true;
}

bool RollbackSerializer::WriteObjectMarker(StateBytesOut& out, CInstance* current, const void* address) {
    if (current != nullptr && address == current) {
        out.U8(kMarkerSelf);
        return true;
    }
    auto found = m_objects.find(address);
    if (found != m_objects.end()) {
        out.U8(kMarkerExisting);
        out.S32(found->second);
        return true;
    }
    out.U8(kMarkerNew);
    out.S32(m_nextId);
    m_objects.emplace(address, m_nextId++);
    return false;
}

bool RollbackSerializer::WriteValue(StateBytesOut& out, CInstance* current, const RValue* v) {
    const uint32_t kind = Value_Kind(v);
    if (kind == VALUE_REF) {
        const int32_t id = Value_RefIndex(v);
        if (m_instanceIndex.empty()) {
            out.U32(v->kind);
            out.S32(id);
            return true;
        }
        auto found = m_instanceIndex.find(id);
        if (found == m_instanceIndex.end()) {
            out.U32(VALUE_UNDEFINED);
        } else {
            out.U32(v->kind);
            out.S32(found->second);
        }
        return true;
    }
    out.U32(v->kind);
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
            out.F64(v->real);
            return true;
        case VALUE_STRING: {
            const char* text = v->str != nullptr ? v->str->text : nullptr;
            out.Text(text != nullptr ? text : "\x04");
            return true;
        }
        case VALUE_PTR:
        case VALUE_INT64:
            out.U64(v->bits);
            return true;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return true;
        case VALUE_INT32:
            out.S32(v->i32);
            return true;
        case VALUE_ARRAY: {
            if (v->arr == nullptr) {
                out.U8(kMarkerNewNoId);
                out.S32(0);
                return true;
            }
            if (WriteObjectMarker(out, current, v->arr->holder)) return true;
            if (m_depth >= kRollbackMaxDepth) {
                Error_ReportRuntime("Rollback state nests values deeper than %d.", kRollbackMaxDepth);
                return false;
            }
            ++m_depth;
            out.S32(v->arr->length);
            bool ok = true;
            for (int32_t i = 0; ok && i < v->arr->length; ++i) ok = WriteValue(out, current, &v->arr->elements[i]);
            --m_depth;
            return ok;
        }
        case VALUE_OBJECT:
            return WriteObject(out, current, v->obj);
        default:
            Error_ReportRuntime("Can't serialize RValue with kind=%d (%s).", int32_t(v->kind), Value_KindName(v));
            return true;
    }
}

bool RollbackSerializer::WriteCurvePoint(StateBytesOut& out, CInstance*, const CCurvePoint* point) {
    for (float f : {point->posx, point->value, point->inX, point->inY, point->outX, point->outY}) out.F32(f);
    return true;
}

bool RollbackSerializer::WriteCurveChannel(StateBytesOut& out, CInstance* current, const CAnimCurveChannel* channel) {
    out.Text(channel->name != nullptr ? channel->name : "");
    out.S32(channel->type);
    out.S32(channel->iterations);
    int32_t count = 0;
    for (const CCurvePoint* p : channel->points) count += p != nullptr ? 1 : 0;
    out.S32(count);
    for (const CCurvePoint* p : channel->points) {
        if (p != nullptr && !WriteCurvePoint(out, current, p)) return false;
    }
    return true;
}

bool RollbackSerializer::WriteObject(StateBytesOut& out, CInstance* current, ZBObjectBase* o) {
    if (o == nullptr) {
        out.S32(1);
        return true;
    }
    out.S32(0);
    out.S32(o->kind);
    if (o->kind == OBJECT_KIND_INSTANCE) {
        CInstance* inst = static_cast<CInstance*>(o);
        out.S32(inst == current ? -1 : inst->id);
        out.S32(inst->objectIndex);
        return true;
    }
    if (WriteObjectMarker(out, current, o)) return true;
    if (m_depth >= kRollbackMaxDepth) {
        Error_ReportRuntime("Rollback state nests values deeper than %d.", kRollbackMaxDepth);
        return false;
    }
    ++m_depth;
    bool ok = true;
    if (o->kind == OBJECT_KIND_METHOD) {
        auto* method = static_cast<CScriptRef*>(o);
        RValue asValue;
        Value_InitObject(&asValue, o);
        out.S32(Method_GetFunctionId(&asValue));
        const bool bound = method->boundSelf.kind != VALUE_UNSET;
        out.S32(bound ? 1 : 0);
        if (bound) ok = WriteValue(out, current, &method->boundSelf);
    }
    if (o->kind == kObjectKindAnimCurve) {
        const auto* curve = static_cast<const CAnimCurve*>(o);
        out.Text(curve->name != nullptr ? curve->name : "");
        int32_t count = 0;
        for (const CAnimCurveChannel* c : curve->channels) count += c != nullptr ? 1 : 0;
        out.S32(count);
        out.S32(curve->fromPackage ? 1 : 0);
        for (const CAnimCurveChannel* c : curve->channels) {
            if (ok && c != nullptr) ok = WriteCurveChannel(out, current, c);
        }
    } else if (o->kind == kObjectKindCurveChannel) {
        ok = WriteCurveChannel(out, current, static_cast<const CAnimCurveChannel*>(o));
    } else if (o->kind == kObjectKindCurvePoint) {
        ok = WriteCurvePoint(out, current, static_cast<const CCurvePoint*>(o));
    }
    if (ok) ok = WriteVariables(out, current, o);
    --m_depth;
    return ok;
}

bool RollbackState_Write(StateBytesOut& out, std::vector<int32_t>* ids) {
    std::vector<CInstance*> saved;
    if (CurrentRoom != nullptr) {
        for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) {
            if (IsSaved(inst)) saved.push_back(inst);
        }
    }
    ids->clear();
    for (CInstance* inst : saved) ids->push_back(inst->id);
    RollbackSerializer writer(saved);
    out.S32(int32_t(saved.size()));
    for (CInstance* inst : saved) {
        if (!writer.WriteInstance(out, inst)) return false;
    }
    return true;
}

bool RollbackValue_Write(const RValue* value, std::vector<uint8_t>* out) {
    StateBytesOut bytes;
    RollbackSerializer writer({});
    if (!writer.WriteValue(bytes, nullptr, value)) return false;
    *out = std::move(bytes.bytes);
    return true;
}

// ---- the reader ----

RollbackDeserializer::RollbackDeserializer(std::vector<int32_t> ids) : m_ids(std::move(ids)) {}

ZBObjectBase* RollbackDeserializer::CreateObject(int32_t kind, ZBObjectBase* container) {
    ZBObjectBase* made = nullptr;
    if (kind == OBJECT_KIND_STRUCT) {
        made = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_SetupPlain(made);
        made->className = "___struct___";
    } else if (kind == OBJECT_KIND_ARRAY_HOLDER) {
        made = Array_Create()->holder;
    } else if (kind == kObjectKindAnimCurve) {
        // Curves of detached instances (a report's) stay out of the curve table.
        made = m_detached ? new CAnimCurve() : AnimCurveManager::Create();
    } else if (kind == kObjectKindCurveChannel) {
        made = new CAnimCurveChannel();
    } else if (kind == kObjectKindCurvePoint) {
        made = new CCurvePoint();
    } else {
        Error_ReportRuntime("No idea how to create OBJECT_KIND=%d.", kind);
        return nullptr;
    }
    if (container != nullptr) GC_WriteBarrier(container, made);
    return made;
}

bool RollbackDeserializer::ReadMembers(StateBytesIn& in, CInstance* self, ZBObjectBase* object) {
    const int32_t count = in.S32();
    if (!in.ok || count < 0 || size_t(count) > in.Left() / kMinMemberBytes) {
        in.ok = false;
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const char* name = in.Text();
        if (name == nullptr) return false;
        // The member's cell is read into in place: an instance reference
        // that waits for its instance keeps pointing at it. A value that
        // fails leaves its member defined, but nothing sees that: a failure
        // ends the whole read, whose callers then drop it (a preference
        // value becomes undefined; a state is checked whole before it is
        // read, so its reading does not fail).
        RValue* cell = object != nullptr ? object->GetOrCreateVarByName(name) : nullptr;
        TempValue scratch;
        RValue* target = cell != nullptr ? cell : &scratch.v;
        Value_Free(target);
        Value_InitUndefined(target);
        target->flags = kPropertyPut;
        const size_t pending = m_pending.size();
        const bool ok = ReadValue(in, self, object, target);
        if (target == &scratch.v) m_pending.resize(pending);
        if (!ok) return false;
    }
    return true;
}

bool RollbackDeserializer::ReadInstance(StateBytesIn& in, CInstance* inst, bool bind) {
    const uint32_t flags = in.U32();
    const int32_t object = in.S32();
    if (!in.ok) return false;
    if ((flags & kNeverSavedFlags) != 0) {
        in.ok = false;
        return false;
    }
    // The object first: binding sets flags of its own, which the record's replace.
    if (bind) inst->SetObject(object, !m_detached && (flags & kInstDeactivated) == 0);
    // A pending destroy the state does not know of is dropped with its count.
    if ((inst->instanceFlags & kInstDestroyPending) != 0) --g_PendingDestroyCount;
    const uint32_t before = inst->instanceFlags;
    inst->instanceFlags = (flags & ~kKeptFlags) | (inst->instanceFlags & kKeptFlags);
    // A change of activation moves the instance between the room's lists at
    // the next flush, as the activation built-ins do.
    if (!m_detached && ((before ^ inst->instanceFlags) & kInstDeactivated) != 0) {
        g_PendingActivations.push_back(inst);
        g_RoomListsNeedWalk = true;
    }
    inst->frameCountSeen = -1;
    inst->spriteIndex = in.S32();
    for (float* f : {&inst->sequenceHead, &inst->sequenceHeadPrevious, &inst->sequenceHeadDirection,
                     &inst->imageIndex, &inst->imageSpeed, &inst->imageXScale, &inst->imageYScale,
                     &inst->imageAngle, &inst->imageAlpha}) {
        *f = in.F32();
    }
    inst->imageBlend = in.U32();
    inst->maskIndex = in.S32();
    inst->depth = in.F32();
    for (float* f : {&inst->x, &inst->y, &inst->xStart, &inst->yStart, &inst->xPrevious, &inst->yPrevious,
                     &inst->direction, &inst->speed, &inst->friction, &inst->gravityDirection, &inst->gravity,
                     &inst->hSpeed, &inst->vSpeed, &inst->bboxLeft, &inst->bboxRight, &inst->bboxTop,
                     &inst->bboxBottom}) {
        *f = in.F32();
    }
    if (in.S32() > 0) {
        inst->instanceFlags |= kInstPersistent;
    } else {
        inst->instanceFlags &= ~kInstPersistent;
    }
    for (int32_t& a : inst->alarm) a = in.S32();
    if (in.S32() > 0) {
        InstancePathState* p = inst->Path();
        p->pathIndex = in.S32();
        p->pathPosition = std::clamp(in.F32(), 0.0f, 1.0f);
        p->pathPositionPrevious = std::clamp(in.F32(), 0.0f, 1.0f);
        p->pathSpeed = in.F32();
        p->pathScale = in.F32();
        p->pathOrientation = in.F32();
        p->pathEndAction = in.S32();
        p->pathStartX = in.F32();
        p->pathStartY = in.F32();
        p->timelineIndex = in.S32();
        p->timelinePositionPrevious = in.F32();
        p->timelinePosition = in.F32();
        p->timelineSpeed = in.F32();
    }
    inst->pointerHover = static_cast<uint16_t>(in.S16());
    inst->frameCountSeen = in.F32();
    if (!in.ok) return false;
    // Variables made after the saved frame must not survive the restore:
    // they are emptied (as never assigned) before the saved ones are read.
    if (inst->varMap != nullptr) {
        for (int32_t i = 0; i < inst->varMap->capacity; ++i) {
            if (!inst->varMap->IsUsed(i)) continue;
            RValue* cell = inst->varMap->entries[i].value;
            Value_Free(cell);
            cell->kind = VALUE_UNSET;
            cell->bits = 0;
        }
    }
    return ReadMembers(in, inst, inst);
}

bool RollbackDeserializer::ReadValue(StateBytesIn& in, CInstance* self, ZBObjectBase* container, RValue* out) {
    const uint32_t word = in.U32();
    if (!in.ok) return false;
    Value_Free(out);
    Value_InitUndefined(out);
    switch (word & kValueKindMask) {
        case VALUE_REAL:
        case VALUE_BOOL:
            out->real = in.F64();
            break;
        case VALUE_PTR:
        case VALUE_INT64:
            out->bits = in.U64();
            break;
        case VALUE_INT32:
            out->bits = 0;
            out->i32 = in.S32();
            break;
        case VALUE_STRING: {
            const char* text = in.Text();
            if (text == nullptr) return false;
            Value_InitString(out, text);
            break;
        }
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            out->bits = 0;
            break;
        case VALUE_REF: {
            int32_t i = in.S32();
            if (!in.ok) return false;
            if (!m_ids.empty()) {
                if (i >= 0 && size_t(i) < m_ids.size()) {
                    i = m_ids[size_t(i)];
                } else {
                    Error_ReportRuntime(
                        "Instance mapping is enabled but we tried to deserialise an out of range index. %d is not in "
                        "[0, %d].",
                        i, int32_t(m_ids.size()));
                }
            }
            Value_InitRefTyped(out, kInstanceRefType, i);
            return true;
        }
        case VALUE_ARRAY: {
            if (m_depth >= kRollbackMaxDepth) return false;
            const uint8_t marker = in.U8();
            if (!in.ok) return false;
            ZBObjectBase* holder = nullptr;
            if (marker == kMarkerExisting) {
                const int32_t id = in.S32();
                if (!in.ok) return false;
                auto found = m_objects.find(id);
                if (found == m_objects.end() || found->second == nullptr ||
                    found->second->kind != OBJECT_KIND_ARRAY_HOLDER) {
                    Error_ReportRuntime("RefID %d has no object (malformed input?).", id);
                    // An array value must hold an array: without one the
                    // value stays undefined rather than an array of nothing.
                    return true;
                }
                holder = found->second;
            } else if (marker == kMarkerNew || marker == kMarkerNewNoId) {
                int32_t id = -1;
                if (marker == kMarkerNew) id = in.S32();
                holder = CreateObject(OBJECT_KIND_ARRAY_HOLDER, container);
                if (marker == kMarkerNew) m_objects[id] = holder;
                // A new record already counts the value that takes it.
                ArrayData* data = static_cast<GCArrayThing*>(holder)->data;
                out->kind = VALUE_ARRAY;
                out->arr = data;
                const int32_t length = in.S32();
                if (!in.ok || length < 0 || size_t(length) > in.Left() / kMinValueBytes) {
                    in.ok = false;
                    return false;
                }
                if (length > 0) {
                    Array_PrepareForWrite(out, length - 1);
                    data = out->arr;
                    ++m_depth;
                    for (int32_t e = 0; e < length; ++e) {
                        RValue* element = &data->elements[e];
                        Value_InitUndefined(element);
                        if (!ReadValue(in, self, data->holder, element)) {
                            --m_depth;
                            return false;
                        }
                    }
                    --m_depth;
                }
                return true;
            } else if (marker == kMarkerSelf) {
                // An array value naming its instance: nothing the writer
                // makes; it reads as undefined.
                return true;
            } else {
                Error_ReportRuntime("Invalid ReferenceKind %d (malformed input?).", int32_t(marker));
                return true;
            }
            RValue shared;
            shared.kind = VALUE_ARRAY;
            shared.flags = 0;
            shared.arr = static_cast<GCArrayThing*>(holder)->data;
            Value_Copy(out, &shared);
            return true;
        }
        case VALUE_OBJECT:
            return ReadObject(in, self, container, out);
        default:
            Error_ReportRuntime("Invalid RValue in deserialisation.");
            return true;
    }
    out->kind = word;
    return in.ok;
}

bool RollbackDeserializer::ReadObject(StateBytesIn& in, CInstance* self, ZBObjectBase* container, RValue* out) {
    const int32_t none = in.S32();
    if (!in.ok) return false;
    if (none > 0) {
        out->kind = VALUE_OBJECT;
        out->obj = nullptr;
        return true;
    }
    const int32_t kind = in.S32();
    if (!in.ok) return false;
    if (kind == OBJECT_KIND_INSTANCE) {
        const int32_t id = in.S32();
        const int32_t objectIndex = in.S32();
        if (!in.ok) return false;
        CInstance* inst = id == -1 ? self : Instance_FindById(id);
        out->kind = VALUE_OBJECT;
        out->obj = inst;
        if (inst == nullptr) {
            m_pending.push_back({out, id, objectIndex});
        } else if (container != nullptr) {
            GC_WriteBarrier(container, inst);
        }
        return true;
    }
    if (m_depth >= kRollbackMaxDepth) return false;
    // From here the value is an object value; one whose object cannot be
    // found or made (an unknown id, an unknown reference kind, a kind that
    // cannot be made again) keeps no object, as a saved "no object" does.
    Value_InitObject(out, nullptr);
    const uint8_t marker = in.U8();
    if (!in.ok) return false;
    ZBObjectBase* object = nullptr;
    if (marker == kMarkerExisting) {
        const int32_t id = in.S32();
        if (!in.ok) return false;
        auto found = m_objects.find(id);
        if (found == m_objects.end()) {
            Error_ReportRuntime("RefID %d has no object (malformed input?).", id);
            return true;
        }
        // An id whose object could not be made stands for no object.
        Value_InitObject(out, found->second);
        if (container != nullptr && found->second != nullptr) GC_WriteBarrier(container, found->second);
        return true;
    }
    if (marker == kMarkerSelf) {
        Value_InitObject(out, self);
        return true;
    }
    if (marker != kMarkerNew && marker != kMarkerNewNoId) {
        Error_ReportRuntime("Invalid ReferenceKind %d (malformed input?).", int32_t(marker));
        return true;
    }
    const int32_t id = marker == kMarkerNew ? in.S32() : -1;
    if (!in.ok) return false;
    ++m_depth;
    bool ok = true;
    if (kind == OBJECT_KIND_METHOD && marker == kMarkerNew) {
        const int32_t function = in.S32();
        const int32_t bound = in.S32();
        if (!in.ok) {
            --m_depth;
            return false;
        }
        // Made bound to the container (or to a fresh struct, so that an
        // unbound method shared by the method cache is never changed).
        RValue args[2];
        if (container != nullptr) {
            Value_InitObject(&args[0], container);
        } else {
            Value_InitObject(&args[0], CreateObject(OBJECT_KIND_STRUCT, nullptr));
        }
        Value_InitReal(&args[1], function);
        TempValue made;
        F_Method(&made.v, self, self, 2, args);
        if (Value_Kind(&made.v) == VALUE_OBJECT && made.v.obj != nullptr && made.v.obj->kind == OBJECT_KIND_METHOD) {
            object = made.v.obj;
            if (container != nullptr) GC_WriteBarrier(container, object);
            Value_InitObject(out, object);
        }
        m_objects[id] = object;
        auto* method = static_cast<CScriptRef*>(object);
        if (bound > 0) {
            TempValue scratch;
            RValue* slot = method != nullptr ? &method->boundSelf : &scratch.v;
            Value_Free(slot);
            Value_InitUndefined(slot);
            const size_t pending = m_pending.size();
            ok = ReadValue(in, self, object, slot);
            if (slot == &scratch.v) m_pending.resize(pending);
        } else if (method != nullptr) {
            Value_Free(&method->boundSelf);
            Value_InitUnset(&method->boundSelf);
        }
    } else {
        object = CreateObject(kind, container);
        if (marker == kMarkerNew) m_objects[id] = object;
        if (object != nullptr) Value_InitObject(out, object);
        // A curve's content fails only where the bytes end or cannot hold
        // what they claim, and then the stream is dead: the member count
        // after it cannot be read either, so stopping here loses nothing.
        if (object != nullptr && IsCurveKind(kind)) ok = ReadCurveContent(in, object);
    }
    if (ok) {
        // Members of an object that could not be made are read and dropped.
        ZBObjectBase* holder = object;
        if (holder == nullptr) holder = CreateObject(OBJECT_KIND_STRUCT, nullptr);
        ok = ReadMembers(in, self, holder);
    }
    --m_depth;
    return ok;
}

void RollbackDeserializer::ResolvePendingInstances() {
    std::vector<PendingInstance> pending;
    pending.swap(m_pending);
    for (const PendingInstance& p : pending) {
        CInstance* inst = Instance_FindById(p.id);
        if (inst != nullptr) {
            p.slot->obj = inst;
            continue;
        }
        Error_ReportRuntime("Couldn't find instance %d of object %d (%s) referenced in rollback data.", p.id,
                            p.objectIndex, Object_GetName(p.objectIndex));
    }
}

bool RollbackValue_Read(const uint8_t* data, size_t size, RValue* out) {
    StateBytesIn in(data, size);
    RollbackDeserializer reader({});
    if (!reader.ReadValue(in, nullptr, nullptr, out)) return false;
    reader.ResolvePendingInstances();
    return true;
}

// ---- the check ----

namespace {

// Walks the format without making anything; false at the first thing a
// reader would stop at or report.
class StateCheck {
public:
    explicit StateCheck(StateBytesIn& in) : m_in(in) {}

    bool Record() {
        if ((m_in.U32() & kNeverSavedFlags) != 0) return false;
        if (!m_in.Skip(4 * 32)) return false;  // object .. persistent
        if (!m_in.Skip(4 * kInstanceAlarmCount)) return false;
        if (m_in.S32() > 0 && !m_in.Skip(4 * 13)) return false;
        m_in.S16();
        m_in.F32();
        return m_in.ok && Members();
    }

    bool Value() {
        const uint32_t word = m_in.U32();
        if (!m_in.ok) return false;
        switch (word & kValueKindMask) {
            case VALUE_REAL:
            case VALUE_BOOL:
            case VALUE_PTR:
            case VALUE_INT64:
                return m_in.Skip(8);
            case VALUE_INT32:
            case VALUE_REF:
                return m_in.Skip(4);
            case VALUE_STRING:
                return m_in.Text() != nullptr;
            case VALUE_UNDEFINED:
            case VALUE_NULL:
                return true;
            case VALUE_ARRAY:
                return Array();
            case VALUE_OBJECT:
                return Object();
            default:
                return false;
        }
    }

    bool Members() {
        const int32_t count = m_in.S32();
        if (!m_in.ok || count < 0 || size_t(count) > m_in.Left() / kMinMemberBytes) return false;
        for (int32_t i = 0; i < count; ++i) {
            if (m_in.Text() == nullptr || !Value()) return false;
        }
        return true;
    }

private:
    bool Existing(int32_t kind) {
        const int32_t id = m_in.S32();
        auto found = m_kinds.find(id);
        return m_in.ok && found != m_kinds.end() && (kind < 0 || found->second == kind);
    }

    bool Array() {
        const uint8_t marker = m_in.U8();
        if (!m_in.ok || m_depth >= kRollbackMaxDepth) return false;
        if (marker == kMarkerExisting) return Existing(OBJECT_KIND_ARRAY_HOLDER);
        if (marker != kMarkerNew && marker != kMarkerNewNoId) return false;
        if (marker == kMarkerNew) m_kinds[m_in.S32()] = OBJECT_KIND_ARRAY_HOLDER;
        const int32_t length = m_in.S32();
        if (!m_in.ok || length < 0 || size_t(length) > m_in.Left() / kMinValueBytes) return false;
        ++m_depth;
        for (int32_t i = 0; i < length; ++i) {
            if (!Value()) return false;
        }
        --m_depth;
        return true;
    }

    bool Object() {
        if (m_in.S32() > 0) return m_in.ok;
        const int32_t kind = m_in.S32();
        if (!m_in.ok) return false;
        if (kind == OBJECT_KIND_INSTANCE) return m_in.Skip(8);
        const uint8_t marker = m_in.U8();
        if (!m_in.ok || m_depth >= kRollbackMaxDepth) return false;
        if (marker == kMarkerExisting) return Existing(-1);
        if (marker == kMarkerSelf) return true;
        // An object of any kind is well formed: structs, curves and methods
        // (with an id) are made again; for another kind (a weak reference, a
        // sequence object) the reader reports that it cannot make it, reads
        // its members and drops them, and the rest of the state loads.
        if (marker != kMarkerNew && marker != kMarkerNewNoId) return false;
        if (marker == kMarkerNew) m_kinds[m_in.S32()] = kind;
        ++m_depth;
        if (kind == OBJECT_KIND_METHOD && marker == kMarkerNew) {
            m_in.S32();
            if (m_in.S32() > 0 && !Value()) return false;
        }
        if (IsCurveKind(kind) && !CurveContent(kind)) return false;
        const bool ok = m_in.ok && Members();
        --m_depth;
        return ok;
    }

    bool Channel() {
        m_in.Text();
        m_in.Skip(8);
        const int32_t points = m_in.S32();
        return m_in.ok && points >= 0 && size_t(points) <= m_in.Left() / kPointBytes &&
               m_in.Skip(size_t(points) * kPointBytes);
    }

    bool CurveContent(int32_t kind) {
        if (kind == kObjectKindCurvePoint) return m_in.Skip(kPointBytes);
        if (kind == kObjectKindCurveChannel) return Channel();
        if (m_in.Text() == nullptr) return false;
        const int32_t channels = m_in.S32();
        m_in.S32();
        if (!m_in.ok || channels < 0 || size_t(channels) > m_in.Left() / kMinChannelBytes) return false;
        for (int32_t i = 0; i < channels; ++i) {
            if (!Channel()) return false;
        }
        return true;
    }

    StateBytesIn& m_in;
    std::unordered_map<int32_t, int32_t> m_kinds;  // reference id -> object kind
    int32_t m_depth = 0;
};

}  // namespace

bool RollbackState_Check(const uint8_t* data, size_t size, size_t tailBytes) {
    StateBytesIn in(data, size);
    in.U64();
    in.S32();
    const int32_t count = in.S32();
    if (!in.ok || count < 0 || size_t(count) > in.Left() / kMinRecordBytes) return false;
    StateCheck check(in);
    for (int32_t i = 0; i < count; ++i) {
        if (!check.Record()) return false;
    }
    return in.ok && in.Left() == tailBytes;
}
