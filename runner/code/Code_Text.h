// Text forms of values: the text the runtime makes of any value (for built-ins
// that take text, operator error messages and debug output), the growing text
// buffers it writes into, string repetition, and small text utilities.
//
// A text sink is three fields owned by the caller: the block start, the write
// position (always at the terminating zero) and the capacity in bytes. Arrays
// and structs nest: the nesting level counts how deep the current text form is
// (strings inside are quoted) and the visited set holds the arrays and structs
// being written, so a cycle ends in a warning text instead of recursing.
//
// Main thread only: the nesting level and the visited set are not locked.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct RValue;
class ZBObjectBase;

// The longest string the runtime makes: a string record keeps its length in
// 31 bits (bit 31 marks static text). Longer results are refused with an error.
constexpr uint64_t kStringMaxLength = 0x7FFFFFFE;

// ---- text sinks ----

// First block sizes: argument texts are mostly short numbers; messages longer.
constexpr size_t kArgumentTextFirstBlock = 16;
constexpr size_t kMessageTextFirstBlock = 256;

struct TextSink {
    char* position;   // at the terminating zero
    char* start;      // engine-allocator block, or null before the first append
    size_t capacity;  // bytes of the block
};

// An empty text in a block of firstBlock bytes; the block is released by
// TextSink_Free.
void TextSink_Init(TextSink* sink, size_t firstBlock);
void TextSink_Free(TextSink* sink);

// A sink that releases its block when it leaves scope, unwinding included.
struct ScopedTextSink : TextSink {
    explicit ScopedTextSink(size_t firstBlock) { TextSink_Init(this, firstBlock); }
    ~ScopedTextSink() { TextSink_Free(this); }
    ScopedTextSink(const ScopedTextSink&) = delete;
    ScopedTextSink& operator=(const ScopedTextSink&) = delete;
};

// Appends text (null: nothing), growing the block to the larger of twice its
// capacity and what the text needs.
void TextSink_AppendText(char** position, char** start, size_t* capacity, const char* text);

// Appends the text form of value.
void Value_AppendAsText(char** position, char** start, size_t* capacity, const RValue* value);

// ---- text buffers ----

struct TextBuffer {
    char* text;         // null while empty
    uint32_t capacity;  // bytes of text's block
    uint32_t length;    // bytes before the terminating zero
};

// Room for n more bytes plus the terminator; gives the write address (the
// caller writes there and raises length).
char* TextBuffer_Reserve(TextBuffer* buffer, uint32_t n);
void TextBuffer_Free(TextBuffer* buffer);
// Appends the text form of value.
void TextBuffer_AppendValue(TextBuffer* buffer, const RValue* value);

// target becomes a new string: right's text (empty unless right is a string)
// repeated Value_ToInt32(target) times (0 or fewer: the empty string).
void Value_RepeatString(RValue* target, const RValue* right);

// Fills out with total bytes (a whole number of copies of the length bytes of
// text), doubling what is written at each step: log2 of the count copies, not
// one per repetition.
void Text_FillRepeated(char* out, const char* text, size_t length, size_t total);

// ---- cycle guard and nesting ----

// Sorted addresses of the arrays and structs whose text is being built (also
// used by the struct text and JSON writers).
int32_t VisitedSet_Insert(const void* address);  // gives the position
bool VisitedSet_Contains(const void* address);
void VisitedSet_Remove(const void* address);

// How many arrays and structs the current text form is inside.
extern int32_t g_TextNestingLevel;

// ---- hooks of later modules ----

// The name of asset index of asset kind (the data package's asset kinds), or
// null. Installed by the room and asset code; null: references print indexes.
typedef const char* (*AssetNameSource)(int32_t assetKind, int32_t index);
void Text_SetAssetNameSource(AssetNameSource source);

// Calls method with self and no arguments into result (which starts undefined);
// false when it could not be called. Installed by the call runtime; null: a
// struct's "toString" is never called and the struct prints nothing.
typedef bool (*TextMethodCaller)(RValue* result, RValue* method, ZBObjectBase* self);
void Text_SetMethodCaller(TextMethodCaller caller);

// ---- text utilities ----

// Copy of text in an engine-allocator block of length + 1 bytes; null for null.
char* String_Duplicate(const char* text);
// Position of the first zero byte among the first max bytes, else max.
size_t String_LengthBounded(const char* text, size_t max);
// The runtime's static empty text.
const char* Text_Empty();
