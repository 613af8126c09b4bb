// The diff report of two rollback states (the one saved for a frame, the
// base, and the one saved when the frame was simulated again): printed to
// the console line by line, naming each instance by its position and its
// object and each difference by its field or variable path
// ("varMap.stats.varMap.hp", "i_x", "timer[]").
#include <string.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Variable.h"
#include "runner/function/Function_Method.h"
#include "runner/net/Rollback_State.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/sequence/AnimCurve.h"

namespace {

class StateDiff {
public:
    void Instance(int32_t i, CInstance* a, CInstance* c);

private:
    void Values(const std::string& label, const RValue* x, const RValue* y);
    void Arrays(const std::string& label, ArrayData* a, ArrayData* c);
    void Objects(const std::string& label, ZBObjectBase* o, ZBObjectBase* q);
    void Variables(const std::string& label, VarHashMap* m, VarHashMap* n);
    void Curves(const std::string& label, const CAnimCurve* a, const CAnimCurve* c);
    void Channels(const std::string& label, const CAnimCurveChannel* a, const CAnimCurveChannel* c);
    void Points(const std::string& label, const CCurvePoint* a, const CCurvePoint* c);
    static const char* Name(const char* text) { return text != nullptr ? text : ""; }

    void Texts(const std::string& label, const char* a, const char* b) {
        if (strcmp(a, b) != 0) Console_Printf("Instance %d (%s) diff in %s: %s %s\n", m_index, m_name, label.c_str(), a, b);
    }
    void Ints(const std::string& label, int32_t a, int32_t b) {
        if (a != b) Console_Printf("Instance %d (%s) diff in %s: %d %d\n", m_index, m_name, label.c_str(), a, b);
    }
    void Uints(const std::string& label, uint32_t a, uint32_t b) {
        if (a != b) Console_Printf("Instance %d (%s) diff in %s: %u %u\n", m_index, m_name, label.c_str(), a, b);
    }
    void Floats(const std::string& label, float a, float b) {
        // Unordered (a NaN) or unequal; 0 and -0 are equal.
        if (!(a == b)) Console_Printf("Instance %d (%s) diff in %s: %f %f\n", m_index, m_name, label.c_str(), a, b);
    }
    void Payloads(const std::string& label, uint64_t a, uint64_t b) {
        if (a != b) {
            Console_Printf("Instance %d (%s) diff in %s: %lu %lu\n", m_index, m_name, label.c_str(),
                           static_cast<unsigned long>(a), static_cast<unsigned long>(b));
        }
    }

    // Value cells (of variables and array elements) already compared; one
    // set serves both sides.
    std::unordered_set<const void*> m_visited;
    int32_t m_index = 0;
    const char* m_name = "";
};

void StateDiff::Instance(int32_t i, CInstance* a, CInstance* c) {
    m_index = i;
    m_name = Object_GetName(a->objectIndex);
    Uints("m_Instflags", a->instanceFlags, c->instanceFlags);
    Ints("i_objectindex", a->objectIndex, c->objectIndex);
    Ints("i_spriteindex", a->spriteIndex, c->spriteIndex);
    const struct {
        const char* label;
        float CInstance::*field;
    } kImage[] = {{"i_sequencePos", &CInstance::sequenceHead},
                  {"i_lastSequencePos", &CInstance::sequenceHeadPrevious},
                  {"i_sequenceDir", &CInstance::sequenceHeadDirection},
                  {"i_imageindex", &CInstance::imageIndex},
                  {"i_imagespeed", &CInstance::imageSpeed},
                  {"i_imagescalex", &CInstance::imageXScale},
                  {"i_imagescaley", &CInstance::imageYScale},
                  {"i_imageangle", &CInstance::imageAngle},
                  {"i_imagealpha", &CInstance::imageAlpha}};
    for (const auto& f : kImage) Floats(f.label, a->*f.field, c->*f.field);
    Uints("i_imageblend", a->imageBlend, c->imageBlend);
    Ints("i_maskindex", a->maskIndex, c->maskIndex);
    Floats("i_depth", a->depth, c->depth);
    const struct {
        const char* label;
        float CInstance::*field;
    } kMotion[] = {{"i_x", &CInstance::x},
                   {"i_y", &CInstance::y},
                   {"i_xstart", &CInstance::xStart},
                   {"i_ystart", &CInstance::yStart},
                   {"i_xprevious", &CInstance::xPrevious},
                   {"i_yprevious", &CInstance::yPrevious},
                   {"i_direction", &CInstance::direction},
                   {"i_speed", &CInstance::speed},
                   {"i_friction", &CInstance::friction},
                   {"i_gravitydir", &CInstance::gravityDirection},
                   {"i_gravity", &CInstance::gravity},
                   {"i_hspeed", &CInstance::hSpeed},
                   {"i_vspeed", &CInstance::vSpeed},
                   {"i_bbox.left", &CInstance::bboxLeft},
                   {"i_bbox.right", &CInstance::bboxRight},
                   {"i_bbox.top", &CInstance::bboxTop},
                   {"i_bbox.bottom", &CInstance::bboxBottom}};
    for (const auto& f : kMotion) Floats(f.label, a->*f.field, c->*f.field);
    Ints("persistent", (a->instanceFlags & kInstPersistent) != 0, (c->instanceFlags & kInstPersistent) != 0);
    for (int32_t k = 0; k < kInstanceAlarmCount; ++k) Ints("timer[]", a->alarm[k], c->alarm[k]);
    const InstancePathState* p = a->pathState;
    const InstancePathState* q = c->pathState;
    if (p != nullptr && q != nullptr) {
        Ints("pPath->i_pathindex", p->pathIndex, q->pathIndex);
        Floats("pPath->i_pathposition", p->pathPosition, q->pathPosition);
        Floats("pPath->i_pathpositionprevious", p->pathPositionPrevious, q->pathPositionPrevious);
        Floats("pPath->i_pathspeed", p->pathSpeed, q->pathSpeed);
        Floats("pPath->i_pathscale", p->pathScale, q->pathScale);
        Floats("pPath->i_pathorientation", p->pathOrientation, q->pathOrientation);
        Ints("pPath->i_pathend", p->pathEndAction, q->pathEndAction);
        Floats("pPath->i_pathxstart", p->pathStartX, q->pathStartX);
        Floats("pPath->i_pathystart", p->pathStartY, q->pathStartY);
        Ints("pPath->i_timelineindex", p->timelineIndex, q->timelineIndex);
        Floats("pPath->i_timelineprevposition", p->timelinePositionPrevious, q->timelinePositionPrevious);
        Floats("pPath->i_timelineposition", p->timelinePosition, q->timelinePosition);
        Floats("pPath->i_timelinespeed", p->timelineSpeed, q->timelineSpeed);
    } else if (p != nullptr || q != nullptr) {
        Console_Printf("Diff in paths %d: orig path exists: %d rollback path exists: %d\n", i, p != nullptr ? 1 : 0,
                       q != nullptr ? 1 : 0);
    }
    Ints("m_nMouseOver", int16_t(a->pointerHover), int16_t(c->pointerHover));
    Floats("i_lastImageNumber", a->frameCountSeen, c->frameCountSeen);
    if (a->varMap != nullptr && c->varMap != nullptr) {
        Variables("varMap", a->varMap, c->varMap);
    } else if (a->varMap != nullptr || c->varMap != nullptr) {
        Console_Printf("Diff in varMaps [%d]: orig varMap exists: %u rollback varMap exists: %u\n", i,
                       a->varMap != nullptr ? 1u : 0u, c->varMap != nullptr ? 1u : 0u);
    }
}

void StateDiff::Values(const std::string& label, const RValue* x, const RValue* y) {
    if (x->kind != y->kind) {
        Console_Printf("Instance %d (%s) diff in kind of rvalues of %s: %d %d\n", m_index, m_name, label.c_str(),
                       int32_t(x->kind), int32_t(y->kind));
    }
    const bool seenX = !m_visited.insert(x).second;
    const bool seenY = !m_visited.insert(y).second;
    if (seenX && seenY) return;
    if (seenX || seenY) {
        Console_Printf("Instance %d (%s) diff in graph structure: orig instance seen: %u rollback instance seens: %u\n",
                       m_index, m_name, seenX ? 1u : 0u, seenY ? 1u : 0u);
        return;
    }
    // Values of different kinds are compared only where both payloads can be
    // read as the base's kind.
    const uint32_t kind = Value_Kind(x);
    const bool sameKind = kind == Value_Kind(y);
    switch (kind) {
        case VALUE_REAL:
            Floats(label, float(x->real), float(y->real));
            return;
        case VALUE_BOOL:
            Ints(label, int32_t(x->real), int32_t(y->real));
            return;
        case VALUE_INT32:
            Ints(label, x->i32, y->i32);
            return;
        case VALUE_STRING:
            Texts(label, Value_GetText(x), sameKind ? Value_GetText(y) : "");
            return;
        case VALUE_PTR:
        case VALUE_INT64:
        case VALUE_REF:
            Payloads(label, x->bits, y->bits);
            return;
        case VALUE_ARRAY:
            if (sameKind) Arrays(label, x->arr, y->arr);
            return;
        case VALUE_OBJECT:
            if (sameKind) Objects(label, x->obj, y->obj);
            return;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return;
        default:
            Error_ReportRuntime("Type unknown\n");
            return;
    }
}

void StateDiff::Arrays(const std::string& label, ArrayData* a, ArrayData* c) {
    if (a == nullptr && c == nullptr) return;
    if (a == nullptr || c == nullptr) {
        Console_Printf("Instance %d (%s) diff in %s arrays: %d %d\n", m_index, m_name, label.c_str(),
                       int32_t(reinterpret_cast<uintptr_t>(a)), int32_t(reinterpret_cast<uintptr_t>(c)));
        return;
    }
    if (a->length != c->length) {
        Console_Printf("Instance %d (%s) diff in %s array lengths: %d %d\n", m_index, m_name, label.c_str(), a->length,
                       c->length);
        return;
    }
    for (int32_t i = 0; i < a->length; ++i) {
        Values(label + "[" + std::to_string(i) + "]", &a->elements[i], &c->elements[i]);
    }
}

void StateDiff::Objects(const std::string& label, ZBObjectBase* o, ZBObjectBase* q) {
    if (o == nullptr && q == nullptr) return;
    if (o == nullptr || q == nullptr) {
        Console_Printf("Instance %d (%s) diff in %s ojbs: %d %d\n", m_index, m_name, label.c_str(),
                       int32_t(reinterpret_cast<uintptr_t>(o)), int32_t(reinterpret_cast<uintptr_t>(q)));
        return;
    }
    if (o->kind != q->kind) {
        Console_Printf("Instance %d (%s) diff in %s kind: %u %u\n", m_index, m_name, label.c_str(), uint32_t(o->kind),
                       uint32_t(q->kind));
        return;
    }
    if (o->kind == OBJECT_KIND_METHOD) {
        // Methods compare by what method_get_self gives for them: undefined for
        // an unbound method, an instance's reference, or the bound struct.
        RValue methods[2];
        RValue selves[2];
        Value_InitObject(&methods[0], o);
        Value_InitObject(&methods[1], q);
        Value_InitUndefined(&selves[0]);
        Value_InitUndefined(&selves[1]);
        F_MethodGetSelf(&selves[0], nullptr, nullptr, 1, &methods[0]);
        F_MethodGetSelf(&selves[1], nullptr, nullptr, 1, &methods[1]);
        Values(label, &selves[0], &selves[1]);
        // The two answers live only here: their places belong to neither
        // state, and the next method's answers take the same places.
        m_visited.erase(&selves[0]);
        m_visited.erase(&selves[1]);
    } else if (o->kind == kObjectKindAnimCurve) {
        Curves(label, static_cast<CAnimCurve*>(o), static_cast<CAnimCurve*>(q));
    } else if (o->kind == kObjectKindCurveChannel) {
        Channels(label, static_cast<CAnimCurveChannel*>(o), static_cast<CAnimCurveChannel*>(q));
    } else if (o->kind == kObjectKindCurvePoint) {
        Points(label, static_cast<CCurvePoint*>(o), static_cast<CCurvePoint*>(q));
    }
    if (o->varMap != nullptr && q->varMap != nullptr) {
        Variables(label + ".varMap", o->varMap, q->varMap);
    } else if (o->varMap != nullptr || q->varMap != nullptr) {
        Console_Printf("Instance %d (%s) diff in %s obj varmaps: 0x%x 0x%x\n", m_index, m_name, label.c_str(),
                       uint32_t(reinterpret_cast<uintptr_t>(o->varMap)), uint32_t(reinterpret_cast<uintptr_t>(q->varMap)));
    }
}

void StateDiff::Curves(const std::string& label, const CAnimCurve* a, const CAnimCurve* c) {
    Texts(label, Name(a->name), Name(c->name));
    Ints(label, int32_t(a->channels.size()), int32_t(c->channels.size()));
    Ints(label, a->fromPackage ? 1 : 0, c->fromPackage ? 1 : 0);
    if (a->channels.size() != c->channels.size()) return;
    for (size_t i = 0; i < a->channels.size(); ++i) {
        if (a->channels[i] == nullptr || c->channels[i] == nullptr) continue;
        Channels(label + ".channels[" + std::to_string(i) + "]", a->channels[i], c->channels[i]);
    }
}

void StateDiff::Channels(const std::string& label, const CAnimCurveChannel* a, const CAnimCurveChannel* c) {
    Texts(label, Name(a->name), Name(c->name));
    Ints(label, a->type, c->type);
    Ints(label, a->iterations, c->iterations);
    Ints(label, int32_t(a->points.size()), int32_t(c->points.size()));
    if (a->points.size() != c->points.size()) return;
    for (size_t i = 0; i < a->points.size(); ++i) {
        if (a->points[i] == nullptr || c->points[i] == nullptr) continue;
        Points(label + ".points[" + std::to_string(i) + "]", a->points[i], c->points[i]);
    }
}

void StateDiff::Points(const std::string& label, const CCurvePoint* a, const CCurvePoint* c) {
    const float CCurvePoint::*kFields[] = {&CCurvePoint::posx, &CCurvePoint::value, &CCurvePoint::inX,
                                           &CCurvePoint::inY,  &CCurvePoint::outX,  &CCurvePoint::outY};
    for (auto field : kFields) Floats(label, a->*field, c->*field);
}

void StateDiff::Variables(const std::string& label, VarHashMap* m, VarHashMap* n) {
    int32_t i = 0;
    int32_t j = 0;
    bool paired = false;
    auto nextUsed = [](VarHashMap* map, int32_t k) {
        while (k < map->capacity && !map->IsUsed(k)) ++k;
        return k;
    };
    for (;;) {
        i = nextUsed(m, i);
        j = nextUsed(n, j);
        if (i >= m->capacity) {
            if (paired && j < n->capacity) {
                Console_Printf("Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n",
                               m_index, 0u, uint32_t(reinterpret_cast<uintptr_t>(&n->entries[j])));
            }
            return;
        }
        if (j >= n->capacity) {
            Console_Printf("Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n",
                           m_index, uint32_t(reinterpret_cast<uintptr_t>(&m->entries[i])), 0u);
            return;
        }
        paired = true;
        const int32_t idA = m->entries[i].key;
        const int32_t idB = n->entries[j].key;
        const std::string path = label + "." + Variable_GetName(idA);
        if (idA == idB) {
            Values(path, m->entries[i].value, n->entries[j].value);
        } else {
            Console_Printf("Instance %d (%s) diff in variable ids %s: %d %d\n", m_index, m_name, path.c_str(), idA, idB);
        }
        ++i;
        ++j;
    }
}

// The frame and room of a state, and its instance section read into
// instances of no room.
struct StateView {
    uint64_t frame = 0;
    bool read = false;
    std::vector<CInstance*> instances;
    ~StateView() { RollbackState_FreeDetached(&instances); }

    void Read(const uint8_t* data, size_t size) {
        StateBytesIn in(data, size);
        frame = in.U64();
        in.S32();
        read = RollbackState_ReadDetached(in, &instances) && in.ok;
    }
};

}  // namespace

void RollbackStateDiff_Run(const uint8_t* base, size_t b, const uint8_t* other, size_t r) {
    Console_Printf("============= Diff =============\n");
    const size_t common = b < r ? b : r;
    size_t p = 0;
    while (p < common && base[p] == other[p]) ++p;
    Console_Printf("Diff at byte position %d\n", int32_t(p));
    StateView a;
    StateView c;
    a.Read(base, b);
    c.Read(other, r);
    if (a.frame != c.frame) {
        Console_Printf("Diff in current frame: base: %llu rollback: %llu\n", static_cast<unsigned long long>(a.frame),
                       static_cast<unsigned long long>(c.frame));
    }
    if (b != r) Console_Printf("Diff in state len: base: %d rollback: %d\n", int32_t(b), int32_t(r));
    if (!a.read) Console_Printf("Couldn't deserialize orig instances\n");
    if (!c.read) Console_Printf("Couldn't deserialize rollback instances\n");
    if (a.instances.size() != c.instances.size()) {
        Console_Printf("Diff in number of instances: %d != %d\n", int32_t(a.instances.size()),
                       int32_t(c.instances.size()));
    } else {
        StateDiff diff;
        for (size_t i = 0; i < a.instances.size(); ++i) diff.Instance(int32_t(i), a.instances[i], c.instances[i]);
    }
    Console_Printf("=========== End Diff ===========\n");
}
