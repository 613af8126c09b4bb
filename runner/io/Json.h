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
struct json_object;

// Class name of structs made from JSON objects.
extern const char* const kJsonStructClassName;

// On unless the data package asks for lax JSON (option bit 30): text after
// the value other than white space is then an error. The options reader sets it.
extern bool g_JsonStrictEnd;

// The description of the last failed Json_ParseText.
const char* Json_LastError();

// A new JSON node for value (null stands for JSON null). key is the member
// name or "%d" element index handed to the current filter (null: the top).
json_object* Json_EncodeValue(const char* key, const RValue* value);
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
