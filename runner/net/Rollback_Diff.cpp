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

// strcmp in CompareTexts must not be given a null pointer, so curve and channel names, which may
// be null, pass through here first.
const char* Name(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

// Prints one line when the texts differ and nothing when they match, like the other leaf
// comparisons below. The line takes its instance from m_index and m_name, so CompareInstance has
// to set both before any of these are called. Both a and b must be non-null.
void RollbackStateDiff::CompareTexts(const std::string& label, const char* a, const char* b) {
    if (strcmp(a, b) != 0) Console_Printf("Instance %d (%s) diff in %s: %s %s\n", m_index, m_name, label.c_str(), a, b);
}

void RollbackStateDiff::CompareInts(const std::string& label, int32_t a, int32_t b) {
    if (a != b) Console_Printf("Instance %d (%s) diff in %s: %d %d\n", m_index, m_name, label.c_str(), a, b);
}

void RollbackStateDiff::CompareUints(const std::string& label, uint32_t a, uint32_t b) {
    if (a != b) Console_Printf("Instance %d (%s) diff in %s: %u %u\n", m_index, m_name, label.c_str(), a, b);
}

// The values are compared exactly, with no tolerance, so the smallest change of a float gives a
// line even when %f prints the two sides alike.
void RollbackStateDiff::CompareFloats(const std::string& label, float a, float b) {
    // Unordered (a NaN) or unequal; 0 and -0 are equal.
    if (!(a == b)) Console_Printf("Instance %d (%s) diff in %s: %f %f\n", m_index, m_name, label.c_str(), a, b);
}

// Compares the raw 64 bits. For a pointer or a reference that means the stored bits themselves,
// and nothing they refer to is followed.
void RollbackStateDiff::ComparePayloads(const std::string& label, uint64_t a, uint64_t b) {
    if (a != b) {
        Console_Printf("Instance %d (%s) diff in %s: %lu %lu\n", m_index, m_name, label.c_str(),
                       static_cast<unsigned long>(a), static_cast<unsigned long>(b));
    }
}

// Compares one pair of instances field by field, then their path state, and last their variables,
// which may lead on into nested arrays and structs. A difference never stops the walk, so one
// instance can print many lines.
void RollbackStateDiff::CompareInstance(int32_t i, CInstance* a, CInstance* c) {
    // Every helper prints these two members, so they are set before the first comparison.
    m_index = i;
    // The name comes from the base's object. If the two sides have different objects, the lines
    // still carry the base's name, and the i_objectindex line shows both indices.
    m_name = Object_GetName(a->objectIndex);
    CompareUints("m_Instflags", a->instanceFlags, c->instanceFlags);
    CompareInts("i_objectindex", a->objectIndex, c->objectIndex);
    CompareInts("i_spriteindex", a->spriteIndex, c->spriteIndex);
    // Pairs of a printed label and a pointer to member, so a single loop reads the same field from
    // both instances. The lines come out in table order.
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
    for (const auto& f : kImage) CompareFloats(f.label, a->*f.field, c->*f.field);
    CompareUints("i_imageblend", a->imageBlend, c->imageBlend);
    CompareInts("i_maskindex", a->maskIndex, c->maskIndex);
    CompareFloats("i_depth", a->depth, c->depth);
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
    for (const auto& f : kMotion) CompareFloats(f.label, a->*f.field, c->*f.field);
    // This bit is also part of the flags word compared at the top, so a change in it prints two
    // lines: the whole words under m_Instflags, and here 1 0 or 0 1.
    CompareInts("persistent", (a->instanceFlags & kInstPersistent) != 0, (c->instanceFlags & kInstPersistent) != 0);
    // The alarms share one label without an index. If alarms 2 and 5 differ, two timer[] lines
    // appear in that order, with nothing to tell which alarm each belongs to.
    for (int32_t k = 0; k < kInstanceAlarmCount; ++k) CompareInts("timer[]", a->alarm[k], c->alarm[k]);
    const InstancePathState* p = a->pathState;
    const InstancePathState* q = c->pathState;
    // An instance may have no path state. The fields are read only when both sides have one; if
    // just one side does, a single line tells which, and if neither does nothing is printed.
    if (p != nullptr && q != nullptr) {
        CompareInts("pPath->i_pathindex", p->pathIndex, q->pathIndex);
        CompareFloats("pPath->i_pathposition", p->pathPosition, q->pathPosition);
        CompareFloats("pPath->i_pathpositionprevious", p->pathPositionPrevious, q->pathPositionPrevious);
        CompareFloats("pPath->i_pathspeed", p->pathSpeed, q->pathSpeed);
        CompareFloats("pPath->i_pathscale", p->pathScale, q->pathScale);
        CompareFloats("pPath->i_pathorientation", p->pathOrientation, q->pathOrientation);
        CompareInts("pPath->i_pathend", p->pathEndAction, q->pathEndAction);
        CompareFloats("pPath->i_pathxstart", p->pathStartX, q->pathStartX);
        CompareFloats("pPath->i_pathystart", p->pathStartY, q->pathStartY);
        CompareInts("pPath->i_timelineindex", p->timelineIndex, q->timelineIndex);
        CompareFloats("pPath->i_timelineprevposition", p->timelinePositionPrevious, q->timelinePositionPrevious);
        CompareFloats("pPath->i_timelineposition", p->timelinePosition, q->timelinePosition);
        CompareFloats("pPath->i_timelinespeed", p->timelineSpeed, q->timelineSpeed);
    } else if (p != nullptr || q != nullptr) {
        Console_Printf("Diff in paths %d: orig path exists: %d rollback path exists: %d\n", i, p != nullptr ? 1 : 0,
                       q != nullptr ? 1 : 0);
    }
    // The narrowing to 16 signed bits sets how the value prints: a stored 65535 shows as -1.
    CompareInts("m_nMouseOver", int16_t(a->pointerHover), int16_t(c->pointerHover));
    CompareFloats("i_lastImageNumber", a->frameCountSeen, c->frameCountSeen);
    if (a->varMap != nullptr && c->varMap != nullptr) {
        // The label grows on the way down. From "varMap", CompareVariables makes "varMap.stats",
        // CompareObjects adds ".varMap" for a struct held there, and its variable hp ends as
        // "varMap.stats.varMap.hp".
        CompareVariables("varMap", a->varMap, c->varMap);
    } else if (a->varMap != nullptr || c->varMap != nullptr) {
        Console_Printf("Diff in varMaps [%d]: orig varMap exists: %u rollback varMap exists: %u\n", i,
                       a->varMap != nullptr ? 1u : 0u, c->varMap != nullptr ? 1u : 0u);
    }
}

// Compares two values and follows arrays and structs through CompareArrays and CompareObjects,
// which come back here for their elements and variables. A difference in kind is printed first and
// does not end the comparison.
void RollbackStateDiff::CompareValues(const std::string& label, const RValue* x, const RValue* y) {
    if (x->kind != y->kind) {
        Console_Printf("Instance %d (%s) diff in kind of rvalues of %s: %d %d\n", m_index, m_name, label.c_str(),
                       int32_t(x->kind), int32_t(y->kind));
    }
    // m_visited holds the addresses of the values already walked, from both states in one set.
    // Structs may refer to themselves: a struct whose variable self holds that same struct leads
    // back to the same value address, which is then found here on both sides and ends the
    // recursion.
    const bool seenX = !m_visited.insert(x).second;
    const bool seenY = !m_visited.insert(y).second;
    if (seenX && seenY) return;
    // Just one side was met before, so the states share or nest their values differently. Going on
    // could walk a cycle on that side again, so the line is printed and the descent stops.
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
            // Both numbers are narrowed to float first, so 16777216 and 16777217 count as equal.
            CompareFloats(label, float(x->real), float(y->real));
            return;
        case VALUE_BOOL:
            // A bool keeps its payload in the real field, so it is read from there and cut to an
            // integer.
            CompareInts(label, int32_t(x->real), int32_t(y->real));
            return;
        case VALUE_INT32:
            CompareInts(label, x->i32, y->i32);
            return;
        case VALUE_STRING:
            // The text of y is fetched only if y is a string too, since its payload is otherwise
            // no text.
            CompareTexts(label, Value_GetText(x), sameKind ? Value_GetText(y) : "");
            return;
        case VALUE_PTR:
        case VALUE_INT64:
        case VALUE_REF:
            ComparePayloads(label, x->bits, y->bits);
            return;
        case VALUE_ARRAY:
            // With different kinds the payload of y is no array, so it isn't touched; the kind
            // line above is then the whole report. The object case below works the same way.
            if (sameKind) CompareArrays(label, x->arr, y->arr);
            return;
        case VALUE_OBJECT:
            if (sameKind) CompareObjects(label, x->obj, y->obj);
            return;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return;
        default:
            Error_ReportRuntime("Type unknown\n");
            return;
    }
}

// Compares element by element, but only arrays of equal length. With different lengths just the
// two lengths are printed, even if the shared elements differ as well.
void RollbackStateDiff::CompareArrays(const std::string& label, ArrayData* a, ArrayData* c) {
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
        // The index joins the path, so element 3 of varMap.list is labelled "varMap.list[3]".
        CompareValues(label + "[" + std::to_string(i) + "]", &a->elements[i], &c->elements[i]);
    }
}

// Compares what is special to the object's kind first, then the variable maps, which objects of
// each kind may have. Different kinds end the comparison after one line.
void RollbackStateDiff::CompareObjects(const std::string& label, ZBObjectBase* o, ZBObjectBase* q) {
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
    // Both objects have the same kind from here on, so testing o alone is enough to cast both.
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
        // The selves go through the general comparison, so a bound struct is walked in full under
        // the method's own label.
        CompareValues(label, &selves[0], &selves[1]);
        // The two answers live only here: their places belong to neither
        // state, and the next method's answers take the same places.
        m_visited.erase(&selves[0]);
        m_visited.erase(&selves[1]);
    } else if (o->kind == kObjectKindAnimCurve) {
        CompareCurves(label, static_cast<CAnimCurve*>(o), static_cast<CAnimCurve*>(q));
    } else if (o->kind == kObjectKindCurveChannel) {
        CompareCurveChannels(label, static_cast<CAnimCurveChannel*>(o), static_cast<CAnimCurveChannel*>(q));
    } else if (o->kind == kObjectKindCurvePoint) {
        CompareCurvePoints(label, static_cast<CCurvePoint*>(o), static_cast<CCurvePoint*>(q));
    }
    // Runs for methods and curve objects too, after their own comparison above.
    if (o->varMap != nullptr && q->varMap != nullptr) {
        CompareVariables(label + ".varMap", o->varMap, q->varMap);
    } else if (o->varMap != nullptr || q->varMap != nullptr) {
        Console_Printf("Instance %d (%s) diff in %s obj varmaps: 0x%x 0x%x\n", m_index, m_name, label.c_str(),
                       uint32_t(reinterpret_cast<uintptr_t>(o->varMap)), uint32_t(reinterpret_cast<uintptr_t>(q->varMap)));
    }
}

// Name, channel count and origin are printed under the same label, so the lines differ only in
// their values. Channels are paired by index and compared only when the counts match.
void RollbackStateDiff::CompareCurves(const std::string& label, const CAnimCurve* a, const CAnimCurve* c) {
    CompareTexts(label, Name(a->name), Name(c->name));
    CompareInts(label, int32_t(a->channels.size()), int32_t(c->channels.size()));
    CompareInts(label, a->fromPackage ? 1 : 0, c->fromPackage ? 1 : 0);
    if (a->channels.size() != c->channels.size()) return;
    for (size_t i = 0; i < a->channels.size(); ++i) {
        // A pair with a null on either side is skipped without a line.
        if (a->channels[i] == nullptr || c->channels[i] == nullptr) continue;
        // Goes straight to the channel comparison and not through CompareObjects, so a variable
        // map on the channel isn't looked at on this way.
        CompareCurveChannels(label + ".channels[" + std::to_string(i) + "]", a->channels[i], c->channels[i]);
    }
}

// Works like CompareCurves one level down: own fields first, then the points by index if the
// counts match. Point 2 of channel 0 gets the label of the curve followed by
// ".channels[0].points[2]".
void RollbackStateDiff::CompareCurveChannels(const std::string& label, const CAnimCurveChannel* a, const CAnimCurveChannel* c) {
    CompareTexts(label, Name(a->name), Name(c->name));
    CompareInts(label, a->type, c->type);
    CompareInts(label, a->iterations, c->iterations);
    CompareInts(label, int32_t(a->points.size()), int32_t(c->points.size()));
    if (a->points.size() != c->points.size()) return;
    for (size_t i = 0; i < a->points.size(); ++i) {
        if (a->points[i] == nullptr || c->points[i] == nullptr) continue;
        CompareCurvePoints(label + ".points[" + std::to_string(i) + "]", a->points[i], c->points[i]);
    }
}

// All six fields share the point's label; only the order of the lines, which follows the table,
// hints at the field.
void RollbackStateDiff::CompareCurvePoints(const std::string& label, const CCurvePoint* a, const CCurvePoint* c) {
    const float CCurvePoint::*kFields[] = {&CCurvePoint::posx, &CCurvePoint::value, &CCurvePoint::inX,
                                           &CCurvePoint::inY,  &CCurvePoint::outX,  &CCurvePoint::outY};
    for (auto field : kFields) CompareFloats(label, a->*field, c->*field);
}

// Walks both maps in slot order and pairs the first used entry of one with the first of the other,
// the second with the second, and so on. Keys are not looked up, so the same variables lying in a
// different slot order are told as differing ids.
void RollbackStateDiff::CompareVariables(const std::string& label, VarHashMap* m, VarHashMap* n) {
    int32_t i = 0;
    int32_t j = 0;
    // Set once a pair has been met. Entries left over in n are told only then, so a base map
    // without used entries prints nothing.
    bool paired = false;
    // Returns the next used slot at or after k, or the capacity if there is none. The bound is
    // tested first, so IsUsed is never asked about a slot past the end.
    auto nextUsed = [](VarHashMap* map, int32_t k) {
        while (k < map->capacity && !map->IsUsed(k)) ++k;
        return k;
    };
    for (;;) {
        i = nextUsed(m, i);
        j = nextUsed(n, j);
        // Also the normal end: when both maps run out together, j has reached its capacity and
        // nothing is printed.
        if (i >= m->capacity) {
            if (paired && j < n->capacity) {
                Console_Printf("Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n",
                               m_index, 0u, uint32_t(reinterpret_cast<uintptr_t>(&n->entries[j])));
            }
            return;
        }
        if (j >= n->capacity) {
            // Only the first entry left over is told, by its address, with 0 for the side that ran
            // out. The walk ends there, so the line doesn't say how many more follow.
            Console_Printf("Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n",
                           m_index, uint32_t(reinterpret_cast<uintptr_t>(&m->entries[i])), 0u);
            return;
        }
        paired = true;
        const int32_t idA = m->entries[i].key;
        const int32_t idB = n->entries[j].key;
        // The path carries the base's variable name, also when the ids differ.
        const std::string path = label + "." + Variable_GetName(idA);
        if (idA == idB) {
            CompareValues(path, m->entries[i].value, n->entries[j].value);
        } else {
            // The values of differing ids are not compared, and both sides still move on by one.
            // With ids 5, 7, 9 against 7, 9 the pairs are 5 and 7, then 7 and 9, and the 9 left in
            // the base gives the number line.
            Console_Printf("Instance %d (%s) diff in variable ids %s: %d %d\n", m_index, m_name, path.c_str(), idA, idB);
        }
        ++i;
        ++j;
    }
}

namespace {

// The frame and room of a state, and its instance section read into
// instances of no room.
struct StateView {
    uint64_t frame = 0;
    bool read = false;
    std::vector<CInstance*> instances;
    // The view owns its instances and hands them back here, also those of a read that failed
    // halfway. A copy of a view would hand back the same pointers a second time.
    ~StateView() { RollbackState_FreeDetached(&instances); }

    // The reads follow the order of the bytes in the state, so none can be left out or moved; the
    // room is read only to step over it.
    void Read(const uint8_t* data, size_t size) {
        StateBytesIn in(data, size);
        frame = in.U64();
        in.S32();
        // Both tests are needed for a complete read: the instance reader must succeed and the
        // stream must still be ok afterwards.
        read = RollbackState_ReadDetached(in, &instances) && in.ok;
    }
};

}  // namespace

// Prints the whole report: first the raw bytes, then frame, length and instances. No finding ends
// it early, so the closing line is always reached.
void RollbackStateDiff::Run(const uint8_t* base, size_t b, const uint8_t* other, size_t r) {
    Console_Printf("============= Diff =============\n");
    // The scan stops at the first differing byte or at the end of the shorter state. For 1 2 3
    // against 1 2 4 it prints 2; for equal states it prints their length.
    const size_t common = b < r ? b : r;
    size_t p = 0;
    while (p < common && base[p] == other[p]) ++p;
    Console_Printf("Diff at byte position %d\n", int32_t(p));
    // Both views live until the end of the function, since the comparison reads the instances of
    // the two states side by side.
    StateView a;
    StateView c;
    a.Read(base, b);
    c.Read(other, r);
    if (a.frame != c.frame) {
        Console_Printf("Diff in current frame: base: %llu rollback: %llu\n", static_cast<unsigned long long>(a.frame),
                       static_cast<unsigned long long>(c.frame));
    }
    if (b != r) Console_Printf("Diff in state len: base: %d rollback: %d\n", int32_t(b), int32_t(r));
    // A failed read is only told. The comparison goes on with the instances the view holds, so
    // later lines may stem from the failure.
    if (!a.read) Console_Printf("Couldn't deserialize orig instances\n");
    if (!c.read) Console_Printf("Couldn't deserialize rollback instances\n");
    // Instances are paired by their place in the list, which makes sense only for equal counts;
    // otherwise the counts are printed and no instance is compared.
    if (a.instances.size() != c.instances.size()) {
        Console_Printf("Diff in number of instances: %d != %d\n", int32_t(a.instances.size()),
                       int32_t(c.instances.size()));
    } else {
        for (size_t i = 0; i < a.instances.size(); ++i) CompareInstance(int32_t(i), a.instances[i], c.instances[i]);
    }
    Console_Printf("=========== End Diff ===========\n");
}
