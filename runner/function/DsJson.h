// JSON for maps and lists (json_encode, json_decode and the machine-bound map
// files): a map becomes a JSON object and a JSON object a new map; values
// marked as nested maps and lists become nested objects and arrays, and JSON
// objects and arrays inside come back as new marked maps and lists. Scalars
// follow the value form of runner/io/Json.h (marker strings included).
//
// Trees are json-c's. Main thread; DsMutex is held while maps and lists are
// read, made and filled.
#pragma once

#include <stdint.h>

struct RValue;
struct json_object;
class CDS_Map;
class CDS_List;
class ZBObjectBase;

// ---- writing ----

// A JSON object of the map's entries in the map's order. A string key is
// used as it is, any other key in its text form; each value goes through
// Json_EncodeValue with its key.
json_object* Json_EncodeDsMap(CDS_Map* map);
// A JSON array of the list's elements in order (keys "0", "1", ...).
json_object* Json_EncodeDsList(CDS_List* list);

// ---- reading ----

// A new map from a JSON object (its id): nested objects and arrays become new
// marked maps and lists.
int32_t Json_NewDsMap(json_object* object);
// out (initialised; released first) := a scalar node's entry value: null is
// undefined, booleans are the reals 1 and 0, numbers and strings as the value
// form reads them (markers converted).
void Json_DecodeDsScalar(json_object* node, RValue* out);

// ---- the map files ----

// The JSON text of the map with that slot (an engine-allocator block the caller
// frees), or null when the slot holds no map or the map nests deeper than JSON
// text is read back. Takes DsMutex.
char* DsJson_MapToText(int32_t mapSlot);
// A new map (with its nested lists and maps) from the text of a JSON object
// with nothing after it but white space; gives the new map's id, or -1 when the
// text is not such an object. Booleans come back as bool values, as the map
// held them. Takes DsMutex; nothing is left behind on failure.
int32_t DsJson_MapFromText(const char* text);

// ---- built-ins (registered with the "File.." group by Json_RegisterBuiltins) ----

void F_JsonEncode(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_JsonDecode(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
