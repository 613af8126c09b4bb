// JSON text of script values (json_stringify and json_parse). Any value can
// be written and read back: arrays become JSON arrays, structs and instances
// JSON objects, and what JSON cannot express travels as marker strings:
//   "@@nan$$", "@@infinity$$", "@@-infinity$$"   reals
//   "@i64@" + lower-case hex + "$i64$"            64-bit integers
//   "@ref " + type name + "(" + argument + ")"    references
// Structs read back from JSON get the class name "___struct___".
//
// The text is read and written by json-c; this module builds and walks its
// trees. Main thread only: the current filter, reviver and inhibit flag are
// process-wide.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;
struct json_object;

// Class name of structs made from JSON objects.
extern const char* const kJsonStructClassName;

// On unless the data package asks for lax JSON (option bit 30): text after
// the value other than white space is then an error. The options reader sets it.
extern bool g_JsonStrictEnd;

// The description of the last failed Json_ParseText.
const char* Json_LastError();

// json-c's nesting limit for reading, every value counting one level (an
// array of arrays of a number: three). Deeper texts fail to parse, and the
// writers leave out what lies deeper, so what they write reads back.
constexpr int kJsonMaxDepth = 128;

// A new JSON node for value (null stands for JSON null). key is the member
// name or "%d" element index handed to the current filter (null: the top).
// A part nested deeper than kJsonMaxDepth levels is left out (the writer does
// not recurse further) and noted in the JsonEncodeRoot of the write.
json_object* Json_EncodeValue(const char* key, const RValue* value);

// A new JSON object of a struct's members: its own, then those of each
// prototype on its chain (statics of a constructed struct among them), each
// name once, the first found winning. Unset members, methods and the
// statics-initialised marker are left out; accessors give their current value.
json_object* Struct_ToJson(ZBObjectBase* object);

// One level of the value being written, for as long as it lives: the map and
// list writers take one too. TooDeep: this level is past kJsonMaxDepth (also
// noted in the write's root), and the caller writes nothing below it.
class JsonEncodeLevel {
public:
    JsonEncodeLevel();
    ~JsonEncodeLevel();
    JsonEncodeLevel(const JsonEncodeLevel&) = delete;
    JsonEncodeLevel& operator=(const JsonEncodeLevel&) = delete;
    bool TooDeep() const;
};
// One whole write, from its top value: its own level count and note, the
// outer write's kept aside meanwhile (a getter or filter met in the middle of
// a write may write JSON of its own). TooDeep: a part was left out; the
// built-ins refuse such a tree.
class JsonEncodeRoot {
public:
    JsonEncodeRoot();
    ~JsonEncodeRoot();
    JsonEncodeRoot(const JsonEncodeRoot&) = delete;
    JsonEncodeRoot& operator=(const JsonEncodeRoot&) = delete;
    bool TooDeep() const;

private:
    int m_outerDepth;
    bool m_outerTooDeep;
};
// The runtime error of a refused write of the named built-in.
void Json_ReportTooDeep(const char* builtin);
// target (initialised; released first) := the value of node.
void Json_DecodeValue(RValue* target, const char* key, json_object* node);
// Parses text into target (undefined first). False, with Json_LastError set
// and no error raised, when the text is no JSON; a null text gives undefined.
bool Json_ParseText(RValue* target, const char* text);
// target := the reference a "@ref " marker names, or undefined.
void Json_DecodeRef(RValue* target, const char* text);
// target (undefined) := the value a marker text stands for (NaN, the infinities, an int64, a reference); false, target
// untouched, for any other text. Ignores json_parse's inhibit flag.
bool Json_DecodeMarker(RValue* target, const char* text);
// Makes filter the current json_stringify filter (null: none); gives the
// previous one so the caller can put it back.
const RValue* Json_SetCurrentFilter(const RValue* filter);

// What references need from the asset and instance layers: the name of an
// asset (null when it has none), an asset's kind and index by name (false when
// none has it), and whether a reference of a data-structure, runtime-object or
// run-time-resource type names something alive. Until they are installed,
// assets print their index and no name is found, and every such reference
// with an index of 0 or more counts as alive.
struct JsonRefLinks {
    const char* (*assetName)(int32_t assetKind, int32_t index);
    bool (*assetFind)(const char* name, int32_t* assetKind, int32_t* index);
    bool (*refAlive)(uint32_t typeCode, int32_t index);
};
void Json_SetRefLinks(const JsonRefLinks* links);

// Registers json_stringify, json_parse, json_encode and json_decode (the
// "File.." group).
void Json_RegisterBuiltins();
