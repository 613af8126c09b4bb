// JSON for maps and lists over json-c trees: the writer walks a map's entries
// and hands each value to the value form's encoder, which comes back here for
// values marked as nested maps and lists; the reader builds new maps and
// lists from a parsed tree, so a text that does not parse leaves nothing
// behind.
#include "runner/function/DsJson.h"

#include <json-c/json.h>
#include <stdio.h>
#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsTables.h"
#include "runner/io/Json.h"

namespace {

// Integers read from JSON up to this magnitude become reals, beyond it int64.
constexpr int64_t kIntAsRealMax = 2147483647;

// The member a non-object JSON value is wrapped under by json_decode.
const char kDefaultKey[] = "default";

// A map or list being written; it leaves the traversal set on every exit, so
// a marked value leading back to it is written as null.
class Visit {
public:
    explicit Visit(const void* address) : m_address(address) { VisitedSet_Insert(address); }
    ~Visit() { VisitedSet_Remove(m_address); }
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;

private:
    const void* m_address;
};

// No filter of a running json_stringify applies to the data-structure form.
class NoFilter {
public:
    NoFilter() : m_saved(Json_SetCurrentFilter(nullptr)) {}
    ~NoFilter() { Json_SetCurrentFilter(m_saved); }
    NoFilter(const NoFilter&) = delete;
    NoFilter& operator=(const NoFilter&) = delete;

private:
    const RValue* m_saved;
};

// Parses text into a tree (null for the text "null"). False when it does not
// parse; text after the value is not looked at.
bool Parse(const char* text, json_object** tree) {
    *tree = nullptr;
    json_tokener* tokener = json_tokener_new_ex(kJsonMaxDepth);
    if (tokener == nullptr) return false;
    json_object* parsed = json_tokener_parse_ex(tokener, text, -1);
    const bool ok = json_tokener_get_error(tokener) == json_tokener_success;
    json_tokener_free(tokener);
    if (!ok) {
        json_object_put(parsed);
        return false;
    }
    *tree = parsed;
    return true;
}

int32_t PublishMap(CDS_Map* map) {
    int32_t slot = DsMap_AllocateId();
    DsTable_Put(DS_KIND_MAP, slot, map);
    return slot;
}

int32_t PublishList(CDS_List* list) {
    int32_t slot = DsList_AllocateId();
    DsTable_Put(DS_KIND_LIST, slot, list);
    return slot;
}

void FillMap(json_object* object, CDS_Map* map);
void FillList(json_object* array, CDS_List* list);

int32_t NewMap(json_object* object) {
    CDS_Map* map = new CDS_Map();
    FillMap(object, map);
    return PublishMap(map);
}

int32_t NewList(json_object* array) {
    CDS_List* list = new CDS_List();
    FillList(array, list);
    return PublishList(list);
}

// out (initialised; released first) := the entry value of node: nested objects
// and arrays become new maps and lists, named by their ids with the mark.
void DecodeEntry(json_object* node, RValue* out) {
    switch (json_object_get_type(node)) {
    case json_type_object:
        Value_Free(out);
        Value_InitReal(out, NewMap(node));
        out->kind |= kDsMarkMap;
        break;
    case json_type_array:
        Value_Free(out);
        Value_InitReal(out, NewList(node));
        out->kind |= kDsMarkList;
        break;
    default: Json_DecodeDsScalar(node, out); break;
    }
}

void FillMap(json_object* object, CDS_Map* map) {
    json_object_object_foreach(object, name, member) {
        RValue key;
        key.flags = 0;
        Value_InitString(&key, name);
        RValue value;
        value.flags = 0;
        Value_InitUndefined(&value);
        DecodeEntry(member, &value);
        if (!map->Add(&key, &value)) {
            // The key was there already and keeps its value: a structure made
            // for this one goes again.
            uint32_t stamp = 0;
            Ds_BeginClear(&stamp);
            Ds_DestroyNested(&value);
            Ds_EndClear();
        }
        Value_Free(&key);
        Value_Free(&value);
    }
}

void FillList(json_object* array, CDS_List* list) {
    size_t length = json_object_array_length(array);
    for (size_t i = 0; i < length; ++i) {
        RValue value;
        value.flags = 0;
        Value_InitUndefined(&value);
        DecodeEntry(json_object_array_get_idx(array, i), &value);
        list->Add(&value);
        Value_Free(&value);
    }
}

// The text of a tree as a new engine-allocator block.
char* CopyText(const char* text) {
    size_t n = strlen(text);
    char* copy = static_cast<char*>(Memory_Alloc(n + 1, __FILE__, __LINE__, false));
    memcpy(copy, text, n + 1);
    return copy;
}

void SetString(RValue* result, const char* text) {
    Value_Free(result);
    result->flags = 0;
    Value_InitString(result, text);
}

}  // namespace

// ---- writing ----

json_object* Json_EncodeDsMap(CDS_Map* map) {
    JsonEncodeLevel level;
    if (level.TooDeep()) return nullptr;
    DsMutexHold hold;
    Visit visit(map);
    json_object* out = json_object_new_object();
    for (DsHashNode* n = map->FirstNode(); n != nullptr; n = map->NextNode(n)) {
        const RValue* key = &n->entry->key;
        if (Value_Kind(key) == VALUE_STRING) {
            const char* name = Value_GetText(key);
            json_object_object_add(out, name, Json_EncodeValue(name, &n->entry->value));
            continue;
        }
        ScopedTextSink name(32);
        Value_AppendAsText(&name.position, &name.start, &name.capacity, key);
        const char* text = name.start != nullptr ? name.start : "";
        json_object_object_add(out, text, Json_EncodeValue(text, &n->entry->value));
    }
    return out;
}

json_object* Json_EncodeDsList(CDS_List* list) {
    JsonEncodeLevel level;
    if (level.TooDeep()) return nullptr;
    DsMutexHold hold;
    Visit visit(list);
    json_object* out = json_object_new_array();
    char key[16];
    for (int32_t i = 0; i < list->Size(); ++i) {
        snprintf(key, sizeof key, "%d", i);
        json_object_array_add(out, Json_EncodeValue(key, list->GetItem(i)));
    }
    return out;
}

// ---- reading ----

int32_t Json_NewDsMap(json_object* object) {
    DsMutexHold hold;
    return NewMap(object);
}

void Json_DecodeDsScalar(json_object* node, RValue* out) {
    Value_Free(out);
    out->flags = 0;
    Value_InitUndefined(out);
    switch (json_object_get_type(node)) {
    case json_type_boolean: Value_InitReal(out, json_object_get_boolean(node) ? 1 : 0); break;
    case json_type_double: Value_InitReal(out, json_object_get_double(node)); break;
    case json_type_int: {
        int64_t i = json_object_get_int64(node);
        if (i >= -kIntAsRealMax && i <= kIntAsRealMax) Value_InitReal(out, static_cast<double>(i));
        else Value_InitInt64(out, i);
        break;
    }
    case json_type_string: {
        const char* text = json_object_get_string(node);
        if (!Json_DecodeMarker(out, text)) Value_InitString(out, text);
        break;
    }
    default: break;  // null; objects and arrays are entries, not scalars
    }
}

// ---- the map files ----

char* DsJson_MapToText(int32_t mapSlot) {
    DsMutexHold hold;
    CDS_Map* map = Ds_At<CDS_Map>(DS_KIND_MAP, mapSlot);
    if (map == nullptr) return nullptr;
    NoFilter noFilter;
    JsonEncodeRoot root;
    json_object* tree = Json_EncodeDsMap(map);
    if (root.TooDeep()) {
        json_object_put(tree);
        return nullptr;
    }
    char* text = CopyText(json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN));
    json_object_put(tree);
    return text;
}

int32_t DsJson_MapFromText(const char* text) {
    if (text == nullptr) return -1;
    json_object* tree = nullptr;
    // Read as json_decode reads: booleans become reals, and text after the
    // object is not looked at.
    if (!Parse(text, &tree)) return -1;
    int32_t id = -1;
    if (json_object_get_type(tree) == json_type_object) {
        DsMutexHold hold;
        id = NewMap(tree);
    }
    json_object_put(tree);
    return id;
}

// ---- built-ins ----

void F_JsonEncode(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc < 1) {
        SetString(result, "");
        return;
    }
    DsMutexHold hold;
    CDS_Map* map = Ds_At<CDS_Map>(DS_KIND_MAP, Ds_SlotOfValue(DS_KIND_MAP, &args[0]));
    if (map == nullptr) {
        SetString(result, "");
        return;
    }
    bool pretty = argc >= 2 && Value_ToBool(&args[1]);
    NoFilter noFilter;
    JsonEncodeRoot root;
    json_object* tree = Json_EncodeDsMap(map);
    if (root.TooDeep()) {
        json_object_put(tree);
        Json_ReportTooDeep("json_encode");
        return;
    }
    SetString(result, json_object_to_json_string_ext(tree, pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN));
    json_object_put(tree);
}

void F_JsonDecode(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    // The content of the new map: a JSON object as it is; anything else,
    // even a text that is no JSON, as the only member "default".
    json_object* content = nullptr;
    if (argc >= 1 && Value_Kind(&args[0]) == VALUE_STRING) {
        const char* text = Value_GetText(&args[0]);
        json_object* tree = nullptr;
        if (Parse(text, &tree) && tree != nullptr) {
            if (json_object_get_type(tree) == json_type_object) {
                content = tree;
            } else {
                content = json_object_new_object();
                json_object_object_add(content, kDefaultKey, tree);
            }
        } else {
            content = json_object_new_object();
            json_object_object_add(content, kDefaultKey, json_object_new_string(text));
        }
    } else {
        content = json_object_new_object();
        double number = argc >= 1 ? Value_ToReal(&args[0]) : 0.0;
        json_object_object_add(content, kDefaultKey, json_object_new_double(number));
    }
    int32_t id = Json_NewDsMap(content);
    json_object_put(content);
    Value_Free(result);
    result->flags = 0;
    Value_InitRefTyped(result, REF_DS_MAP, id);
}
