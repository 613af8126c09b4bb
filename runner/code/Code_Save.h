// Value serialisation and the saved-globals block.
//
// A value is written as its kind word (u32) followed by a payload chosen by the
// kind: real and bool an f64; string its text, zero-terminated; array its
// length (s32) and each element in the same form (an array without record as
// length 0, so it reads back as an empty array); pointer, int64 and reference
// a u64; int32 an s32; every other kind (undefined, object, unset, ...)
// nothing. All numbers are little-endian.
//
// The saved-globals block of a game save: the global object's dense slots
// (s32 count, then each value), the global-variable flags (s32 count, then each
// as an s32) and the variables of the global object's map (s32 count, then
// s32 id and value each). A block is checked whole before anything is written,
// so a corrupt or foreign block is refused and changes nothing.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct RValue;

// Buffer value types, in the byte buffers' own numbering.
enum SaveNumberType : int32_t {
    kBufferS16 = 4,
    kBufferU32 = 5,
    kBufferS32 = 6,
    kBufferF32 = 8,
    kBufferF64 = 9,
    kBufferU64 = 12,
};

// The typed reads and writes the value form goes through: what a byte buffer
// offers, so a buffer can stand behind it.
class ValueBuffer {
public:
    virtual ~ValueBuffer() = default;
    // Writes a number as type: value is a real (its whole part for the
    // integer types), or an int64 for kBufferU64.
    virtual void Write(int32_t type, const RValue* value) = 0;
    // Reads one number of type into out (initialised; released first): a real,
    // or an int64 for kBufferU64. False, out untouched, past the end.
    virtual bool Read(int32_t type, RValue* out) = 0;
    virtual void WriteString(const char* text) = 0;
    // A copy (engine allocator) of the zero-terminated string at the position,
    // or null when no terminator comes before the end (position unchanged).
    virtual char* ReadString() = 0;
    virtual size_t Tell() const = 0;
    virtual void Seek(size_t position) = 0;
    virtual size_t Size() const = 0;
};

// Fixed records (saved games, instance records) written and read one number
// after another. SaveField_Put writes v as the type.
void SaveField_Put(ValueBuffer* b, int32_t type, double v);

// Reads one field after another; ok turns false for good when the buffer runs
// out, and every later read gives 0 (or null).
struct SaveFieldReader {
    ValueBuffer* b;
    bool ok = true;

    double Next(int32_t type);
    int16_t S16() { return static_cast<int16_t>(Next(kBufferS16)); }
    int32_t S32() { return static_cast<int32_t>(Next(kBufferS32)); }
    uint32_t U32() { return static_cast<uint32_t>(Next(kBufferU32)); }
    float F32() { return static_cast<float>(Next(kBufferF32)); }
    double F64() { return Next(kBufferF64); }
    bool Bool() { return S32() != 0; }
    // A 32-bit flag: true above 0.5.
    bool Flag() { return Next(kBufferS32) > 0.5; }
    // A copy (engine allocator) of the text, or null once the buffer ran out.
    char* Text();
};

// Arrays nest at most this deep in the value form: deeper (or a cycle, an
// array holding itself) cannot be written, and a block claiming more is
// corrupt. Every level costs a native stack frame when read.
constexpr int32_t kSaveMaxArrayDepth = 256;

// Writes the serialised value. False (with a runtime error report) when an
// array nests deeper than kSaveMaxArrayDepth; the buffer then holds a partial
// value and must be discarded.
bool Value_WriteToBuffer(const RValue* value, ValueBuffer* buffer);
// Reads a serialised value into value (initialised; its old contents are
// released): strings and arrays are new. An object or other reference kind
// reads back as that kind with a null payload. False, value left undefined,
// when the bytes do not hold a value (unknown kind, a length or string running
// past the end, arrays nested too deep).
bool Value_ReadFromBuffer(RValue* value, ValueBuffer* buffer);

// ---- saved globals ----

// Writes the saved-globals block. False when a value could not be written.
bool GlobalVars_Save(ValueBuffer* buffer);
// Reads the block and applies it to the globals. A block whose dense count
// differs from the running game's reports "Save game format has changed"; a
// corrupt one reports what is wrong; both fail before anything changes, with
// the buffer's position where it was. A different map count only reports.
bool GlobalVars_Load(ValueBuffer* buffer);
// Checks the block as GlobalVars_Load does, changing nothing: true with the
// position after the block, false (reported) with the position where it was.
bool GlobalVars_Check(ValueBuffer* buffer);

// ---- global-variable flags ----
// Byte i belongs to variable id 100000 + i; 1 makes the interpreter read and
// write that id as a global. Only a loaded game save sets bytes.

constexpr int32_t kGlobalFlagsStartCount = 10000;

void GlobalFlags_Init();                 // 10000 zero bytes (start-up)
uint8_t GlobalFlags_Get(int32_t id);     // 0 outside the array
// Empties the built-in variable table (names freed), then releases the flags
// (count 0). Run when the runner shuts the game down.
void Variables_Reset();
