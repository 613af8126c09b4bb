// The rollback state: the byte image of the game state a rollback session
// saves every frame, restores to re-simulate frames, and compares to explain
// a desynchronisation. This header holds the byte format's reader and writer
// and the instance section's operations; the session (Rollback.h) assembles
// whole states from them.
//
// State, all numbers little-endian and unaligned:
//   u64 frame, s32 room, s32 instance count N, N instance records,
//   the previous-frame input block (its length is known to both sides),
//   72 bytes of random generator state.
// Beside each state the session keeps its instance id list (s32 N, then N
// s32 ids, record order); it maps the instance positions that references
// are written as back to instance ids.
//
// Reading outside bytes: every read is bounded by the bytes given, counts
// are checked against what is left, and nesting is limited, so a damaged
// state is refused without reading past its end. RollbackState_Check walks
// a whole state without changing anything; the session refuses to load a
// state that does not pass it.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CInstance;
class ZBObjectBase;
class VarHashMap;
struct RValue;
struct ArrayData;
class CAnimCurve;
class CAnimCurveChannel;
class CCurvePoint;

// Values nested deeper than this (arrays in structs in arrays ...) are not
// written and refuse a state when read: it keeps a damaged state from
// exhausting the stack, and is far beyond what game data nests.
constexpr int32_t kRollbackMaxDepth = 512;
// Bytes of random generator state at the end of every state.
constexpr size_t kRollbackRandomStateBytes = 72;

// ObjectMarker: the byte before an object or array body.
enum RollbackMarker : uint8_t {
    kMarkerNew = 0,       // first occurrence: s32 id, then the body
    kMarkerExisting = 1,  // s32 id of an earlier occurrence
    kMarkerSelf = 2,      // the instance whose record is being read
    kMarkerNewNoId = 3,   // a new object without id (an array value without array: s32 0)
};

// ---- bytes ----

// A growable little-endian byte image.
class StateBytesOut {
public:
    void U8(uint8_t v) { bytes.push_back(v); }
    void S16(int16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void S32(int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void Text(const char* text);
    void Raw(const void* data, size_t size);
    void PatchS32(size_t position, int32_t v);
    size_t Size() const { return bytes.size(); }

    std::vector<uint8_t> bytes;
};

// Reads numbers from someone else's bytes. A read past the end gives 0 and
// turns ok false for good.
class StateBytesIn {
public:
    StateBytesIn(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t U8();
    int16_t S16();
    uint32_t U32();
    int32_t S32();
    float F32();
    double F64();
    uint64_t U64();
    // The zero-terminated text at the position (pointing into the bytes), or
    // null (ok false) when no terminator comes before the end.
    const char* Text();
    bool Raw(void* out, size_t size);
    bool Skip(size_t size);
    size_t Left() const { return m_size - m_pos; }
    size_t Position() const { return m_pos; }
    bool ok = true;

private:
    bool Take(void* out, size_t size);
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// ---- the writer ----

// Writes instance records and values, numbering objects and arrays by first
// occurrence so each is written once per state. Made for one state (or one
// lone value) and discarded after it.
class RollbackSerializer {
public:
    // Maps the id of each listed instance to its position; an empty list
    // gives the lone-value writer (references keep their instance ids).
    explicit RollbackSerializer(const std::vector<CInstance*>& instances);

    bool WriteInstance(StateBytesOut& out, CInstance* inst);
    bool WriteValue(StateBytesOut& out, CInstance* current, const RValue* value);

private:
    bool WriteObject(StateBytesOut& out, CInstance* current, ZBObjectBase* object);
    // True when the marker ends the body (existing or self).
    bool WriteObjectMarker(StateBytesOut& out, CInstance* current, const void* address);
    bool WriteVariables(StateBytesOut& out, CInstance* current, ZBObjectBase* object);
    // A curve's channels and points are written inline, not as values: they
    // belong to their curve.
    bool WriteCurveChannel(StateBytesOut& out, CInstance* current, const CAnimCurveChannel* channel);
    bool WriteCurvePoint(StateBytesOut& out, CInstance* current, const CCurvePoint* point);

    int32_t m_nextId = 0;
    int32_t m_depth = 0;
    std::unordered_map<const void*, int32_t> m_objects;
    std::unordered_map<int32_t, int32_t> m_instanceIndex;
};

// Writes the instance section (count and records) of every managed live
// instance of the current room, in room order, and gives their ids in order.
bool RollbackState_Write(StateBytesOut& out, std::vector<int32_t>* ids);

// ---- the reader ----

class RollbackDeserializer {
public:
    // ids: the instance mapping (position i -> ids[i]); empty for none.
    explicit RollbackDeserializer(std::vector<int32_t> ids);
    // Detached reads bind instances to their objects without joining the
    // objects' instance lists.
    void SetDetached() { m_detached = true; }

    // Reads one record into inst; with bind the recorded object is applied.
    // False when the record is damaged (the instance may be partly written).
    bool ReadInstance(StateBytesIn& in, CInstance* inst, bool bind);
    // Reads one value into out (initialised; released first). self: the
    // instance whose record is being read, or null; container: the object
    // that will hold the value (for the collector), or null.
    bool ReadValue(StateBytesIn& in, CInstance* self, ZBObjectBase* container, RValue* out);
    // Binds the instance references whose instance was not live when read.
    void ResolvePendingInstances();

private:
    bool ReadObject(StateBytesIn& in, CInstance* self, ZBObjectBase* container, RValue* out);
    bool ReadMembers(StateBytesIn& in, CInstance* self, ZBObjectBase* object);
    ZBObjectBase* CreateObject(int32_t kind, ZBObjectBase* container);

    struct PendingInstance {
        RValue* slot;
        int32_t id;
        int32_t objectIndex;
    };
    std::vector<int32_t> m_ids;
    std::unordered_map<int32_t, ZBObjectBase*> m_objects;  // reference id -> object (or array holder)
    std::vector<PendingInstance> m_pending;
    int32_t m_depth = 0;
    bool m_detached = false;
};

// Checks a whole state: header, records, values and the tail of tailBytes
// (previous inputs and random state) that must end it exactly. Changes
// nothing; true when the state can be read.
bool RollbackState_Check(const uint8_t* data, size_t size, size_t tailBytes);

// ---- restore, detached read, reference scan ----

// Reads the instance section at the position into the current room: live
// managed instances the state does not hold are destroyed, saved ones that
// live are overwritten in place, gone ones are made again. ids: the state's
// instance id list, or null. False when a record is damaged.
bool RollbackState_Restore(StateBytesIn& in, const std::vector<int32_t>* ids);
// Reads the instance section into new instances that belong to no room;
// the caller deletes them (RollbackState_FreeDetached).
bool RollbackState_ReadDetached(StateBytesIn& in, std::vector<CInstance*>* out);
void RollbackState_FreeDetached(std::vector<CInstance*>* instances);

// Warns about references held by persistent managed instances to instances
// that are not among the managed live ones (the writer stores them as
// undefined).
class DanglingReferenceScan {
public:
    explicit DanglingReferenceScan(const std::vector<CInstance*>& instances);
    void ScanInstance(CInstance* inst);

private:
    void ScanVariables(CInstance* inst, VarHashMap* map);
    void ScanValue(CInstance* inst, int32_t variableId, const RValue* value);
    bool IsVisited(CInstance* inst, const void* address);

    std::unordered_map<const void*, bool> m_visited;
    std::unordered_map<int32_t, bool> m_liveIds;
};

// ---- the diff report ----

// Prints to the console what differs between two whole states (the base
// first): bytes, frame, lengths, then every instance field and variable,
// naming each instance by its position and its object and each difference
// by its field or variable path ("varMap.stats.varMap.hp", "i_x", "timer[]").
// One per report.
class RollbackStateDiff {
public:
    void Run(const uint8_t* base, size_t baseLength, const uint8_t* other, size_t otherLength);

private:
    void CompareInstance(int32_t i, CInstance* a, CInstance* c);
    void CompareValues(const std::string& label, const RValue* x, const RValue* y);
    void CompareArrays(const std::string& label, ArrayData* a, ArrayData* c);
    void CompareObjects(const std::string& label, ZBObjectBase* o, ZBObjectBase* q);
    void CompareVariables(const std::string& label, VarHashMap* m, VarHashMap* n);
    void CompareCurves(const std::string& label, const CAnimCurve* a, const CAnimCurve* c);
    void CompareCurveChannels(const std::string& label, const CAnimCurveChannel* a, const CAnimCurveChannel* c);
    void CompareCurvePoints(const std::string& label, const CCurvePoint* a, const CCurvePoint* c);
    // One line when the two differ, the base value first.
    void CompareTexts(const std::string& label, const char* a, const char* b);
    void CompareInts(const std::string& label, int32_t a, int32_t b);
    void CompareUints(const std::string& label, uint32_t a, uint32_t b);
    void CompareFloats(const std::string& label, float a, float b);
    void ComparePayloads(const std::string& label, uint64_t a, uint64_t b);

    // Value cells (of variables and array elements) already compared; one
    // set serves both sides.
    std::unordered_set<const void*> m_visited;
    int32_t m_index = 0;      // position of the instance being compared
    const char* m_name = "";  // its object's name in the base state
};

// ---- lone values (player preferences) ----

// The value written without instances; false when it cannot be written.
bool RollbackValue_Write(const RValue* value, std::vector<uint8_t>* out);
// One value read back (no instance mapping, no self); false for damaged bytes.
bool RollbackValue_Read(const uint8_t* data, size_t size, RValue* out);
