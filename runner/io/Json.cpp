/*
 * Turns script values into json-c trees and back, and puts json_stringify and json_parse on top of
 * that. Writing goes through Json_EncodeValue, which applies the filter, picks a writer by kind
 * and is called again by the array and struct writers for each part. Reading goes through
 * Json_ParseText, whose tree Json_DecodeValue walks the same way, with the reviver run on a value
 * after its parts. Filter, reviver, marker switch and depth count are shared state, so scope
 * objects set them aside and put them back when script code starts a nested write or parse. A
 * built-in that writes has to hold a JsonEncodeRoot around the walk and ask it afterwards whether
 * something was left out.
 */
#include "runner/io/Json.h"

#include <ctype.h>
#include <inttypes.h>
#include <json-c/json.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/function/Ds.h"
#include "runner/function/DsJson.h"
#include "runner/function/DsTables.h"
#include "runner/io/BufferManager.h"

const char* const kJsonStructClassName = "___struct___";
bool g_JsonStrictEnd = true;

namespace {

// int64 values in this range are written as JSON integers; the two ends of the
// 32-bit range are not.
constexpr int64_t kInt64AsIntLow = -2147483647;
constexpr int64_t kInt64AsIntHigh = 2147483646;
// Integers read from JSON up to this magnitude become reals, beyond it int64.
constexpr int64_t kIntAsRealMax = 2147483647;

const RValue* g_CurrentFilter = nullptr;   // the running json_stringify's filter, or null
const RValue* g_CurrentReviver = nullptr;  // the running json_parse's reviver, or null
bool g_InhibitConversion = false;          // markers stay strings while set
char g_LastError[256] = "";
int g_EncodeDepth = 0;         // levels of the value being written, the current one included
bool g_EncodeTooDeep = false;  // a level past kJsonMaxDepth was met in the current write
JsonRefLinks g_RefLinks{};

// Writer and reader share these constants, so a changed marker still round-trips, but texts
// written earlier with the old one would then read back as plain strings.
const char* const kNanMarker = "@@nan$$";
const char* const kInfinityMarker = "@@infinity$$";
const char* const kNegInfinityMarker = "@@-infinity$$";

// Saves a module setting for a scope and restores it on every exit.
template <typename T>
struct Saved {
    T& slot;
    T old;
    explicit Saved(T& s) : slot(s), old(s) {}
    ~Saved() { slot = old; }
};

// Calls the filter or reviver with (key, value); result replaces value.
void CallHook(const RValue* hook, const char* key, RValue* value) {
    // A hook that cannot be called is passed over without an error and the value stays as it was.
    if (hook == nullptr || !Value_IsScriptOrMethod(hook)) return;
    RValue args[2];
    Value_InitString(&args[0], key != nullptr ? key : "");
    Value_CopyInto(&args[1], value);
    TempValue result;
    int answer = Method_Invoke(g_GlobalObject, &result.v, const_cast<RValue*>(hook), 2, args);
    // Both arguments are released before the answer is looked at, so that the early return below
    // does not leave them behind.
    Value_Free(&args[0]);
    Value_Free(&args[1]);
    if (answer == 1) return;  // not a method value: nothing was called
    // The old value can go now because the hook's answer sits in result, a holder of its own.
    Value_Free(value);
    Value_CopyInto(value, &result.v);
}

// A container being converted; it leaves the traversal set on every exit.
class Visit {
public:
    // Containers on the path from the top value to the current one are in the set, and no others.
    // An array that holds the same inner array twice therefore writes it twice in full, while an
    // array that contains itself gets null at that place. Callers test VisitedSet_Contains before
    // they make a Visit.
    explicit Visit(const void* address) : m_address(address) { VisitedSet_Insert(address); }
    ~Visit() { VisitedSet_Remove(m_address); }
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;

private:
    const void* m_address;
};

bool IsMethodValue(const RValue* v) {
    return Value_Kind(v) == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == OBJECT_KIND_METHOD;
}

// Writes one member of object unless skipped.
void EncodeMember(json_object* out, ZBObjectBase* object, int32_t id, RValue* cell) {
    if (cell == nullptr || id == kStaticsInitialisedId) return;
    uint32_t kind = Value_Kind(cell);
    // An undefined member is not skipped here: it goes on to Json_EncodeValue and comes out as
    // null.
    if (kind == VALUE_UNSET || IsMethodValue(cell)) return;
    const char* name = Variable_GetName(id);
    // A name already in out came from an object nearer on the prototype chain and wins, even if
    // its value was null. A nearer member that was skipped as unset or as a method does not
    // reserve its name, so one further up the chain can still be written.
    if (name == nullptr || json_object_object_get_ex(out, name, nullptr)) return;
    TempValue whole;
    // object is the struct being written, also when the cell was found on one of its prototypes,
    // so an accessor works on that struct and not on the prototype.
    Accessor_GetValue(&whole.v, cell, object, kIndexWholeValue);
    // The new node belongs to out from here on; a null node is stored as JSON null.
    json_object_object_add(out, name, Json_EncodeValue(name, &whole.v));
}

json_object* EncodeArray(ArrayData* array) {
    json_object* out = json_object_new_array();
    char key[16];
    for (int32_t i = 0; i < array->length; ++i) {
        snprintf(key, sizeof key, "%d", i);
        TempValue element;
        // The length and the element are read afresh on each turn, because a getter or filter run
        // for an earlier element is script code and may change the array.
        Accessor_GetValue(&element.v, &array->elements[i], nullptr, i);
        json_object_array_add(out, Json_EncodeValue(key, &element.v));
    }
    return out;
}

json_object* EncodeRef(const RValue* v) {
    uint32_t code = Value_RefType(v);
    int32_t index = Value_RefIndex(v);
    char text[300];
    // The top byte of the type code picks the form and the low 24 bits give the kind: a code of
    // 0x01000005 is family 0x01, asset kind 5.
    uint32_t family = code >> 24;
    if (family == 0x01) {
        const char* name = g_RefLinks.assetName != nullptr && index >= 0
                               ? g_RefLinks.assetName(static_cast<int32_t>(code & 0xFFFFFF), index)
                               : nullptr;
        // Assets travel by name, so the text still finds the asset when its index has changed.
        // With the name lookup installed, an index without a name is written as -1; without the
        // lookup the bare index is written.
        if (name != nullptr) snprintf(text, sizeof text, "@ref %s(%s)", RefType_GetName(code), name);
        else if (g_RefLinks.assetName != nullptr) snprintf(text, sizeof text, "@ref %s(-1)", RefType_GetName(code));
        else snprintf(text, sizeof text, "@ref %s(%d)", RefType_GetName(code), index);
    } else if (family == 0x02 || family == 0x04 || family == 0x08) {
        snprintf(text, sizeof text, "@ref %s(%d)", RefType_GetName(code), index);
    } else {
        // This form has no parentheses, so Json_DecodeRef reads it back as undefined.
        snprintf(text, sizeof text, "@ref %s", RefType_GetName(code));
    }
    return json_object_new_string(text);
}

json_object* EncodeReal(double d) {
    // JSON has no spelling for NaN or the infinities, so they have to be caught before a number
    // node is made.
    if (isnan(d)) return json_object_new_string(kNanMarker);
    if (isinf(d)) return json_object_new_string(d > 0 ? kInfinityMarker : kNegInfinityMarker);
    return json_object_new_double(d);
}

json_object* EncodeInt64(int64_t i) {
    if (i >= kInt64AsIntLow && i <= kInt64AsIntHigh) return json_object_new_int64(i);
    double d = static_cast<double>(i);
    // Outside the integer range, a value that a double holds exactly is written as a real:
    // 5000000000 takes this way and reads back as a real. The bounds are tested before the cast
    // back because the largest int64 rounds up to 2^63, which does not fit an int64 and makes the
    // cast undefined.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && static_cast<int64_t>(d) == i) {
        return json_object_new_double(d);
    }
    char text[32];
    // 9007199254740993 (2^53 + 1) is lost in a double and becomes "@i64@20000000000001$i64$".
    // Negative values are written as their two's complement bits, up to 16 digits, so the longest
    // text with its NUL takes 27 of the 32 bytes.
    snprintf(text, sizeof text, "@i64@%" PRIx64 "$i64$", static_cast<uint64_t>(i));
    return json_object_new_string(text);
}

bool StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// The marker forms back; false when text is a plain string or markers are
// inhibited.
bool DecodeMarker(RValue* target, const char* text) {
    return !g_InhibitConversion && Json_DecodeMarker(target, text);
}

void DecodeArray(RValue* target, json_object* node) {
    size_t length = json_object_array_length(node);
    Value_InitUndefined(target);
    ArrayData* array = Array_Create();
    target->kind = VALUE_ARRAY;
    target->flags = 0;
    target->arr = array;
    if (length == 0) return;
    // Decoding an element can run the reviver, which is script code, while the unfinished array is
    // known only to target; the hold covers that time.
    RootHold hold(array->holder);
    char key[16];
    // From the last element to the first: the first store gives the array its
    // whole length.
    for (size_t i = length; i-- > 0;) {
        // A reviver sees the index keys downwards, "2", "1", "0" for three elements, and gets the
        // array itself after them.
        snprintf(key, sizeof key, "%zu", i);
        TempValue element;
        Json_DecodeValue(&element.v, key, json_object_array_get_idx(node, i));
        Value_SetArrayElement(target, &element.v, nullptr, static_cast<int32_t>(i));
    }
}

void DecodeObject(RValue* target, json_object* node) {
    ZBObjectBase* object = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(object);
    object->className = kJsonStructClassName;
    Value_InitObject(target, object);
    target->flags = 0;
    // As with arrays, the reviver can run while the members are still being added, so the new
    // struct is held until the loop is done.
    RootHold hold(object);
    json_object_object_foreach(node, name, member) {
        TempValue value;
        Json_DecodeValue(&value.v, name, member);
        object->AddValue(name, &value.v, kPropertyPut);
    }
}

void SetLastError(const char* text) { snprintf(g_LastError, sizeof g_LastError, "%s", text); }

// Parses text into a new tree; null with the last error set on failure, and
// null with no error for the text "null".
json_object* ParseTree(const char* text, bool* failed) {
    *failed = false;
    // The tokener refuses text nested deeper than the limit the writers use, which also bounds the
    // recursion of Json_DecodeValue over the finished tree.
    json_tokener* tokener = json_tokener_new_ex(kJsonMaxDepth);
    if (tokener == nullptr) {
        SetLastError("out of memory");
        *failed = true;
        return nullptr;
    }
    // Length -1 makes json-c read up to the text's NUL, which also serves to end a bare number
    // such as 42 at the top level.
    json_object* tree = json_tokener_parse_ex(tokener, text, -1);
    json_tokener_error error = json_tokener_get_error(tokener);
    // A null tree alone does not mean failure, as the text "null" gives one too; the tokener's
    // error code tells the two apart.
    if (tree != nullptr || error == json_tokener_success) {
        // A comment that runs to the end of the text takes the parse end one
        // past the text's NUL: nothing after the end is read.
        const size_t end = std::min(json_tokener_get_parse_end(tokener), strlen(text));
        const char* rest = text + end;
        while (*rest != '\0' && isspace(static_cast<unsigned char>(*rest))) ++rest;
        // With the strict setting "1 x" fails here, while "1" followed by blanks passes. In lax
        // mode the rest is ignored and the value 1 is kept.
        if (g_JsonStrictEnd && *rest != '\0') {
            SetLastError("extra characters at the end of JSON");
            // The tree is null already for a text like "null x"; json_object_put accepts that.
            json_object_put(tree);
            tree = nullptr;
            *failed = true;
        }
    } else {
        SetLastError(json_tokener_error_desc(error));
        *failed = true;
    }
    json_tokener_free(tokener);
    return tree;
}

void SetString(RValue* result, const char* text) {
    Value_Free(result);
    Value_InitString(result, text);
}

void F_JsonStringify(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc < 1) {
        Error_ReportRuntime("json_stringify expects a parameter");
        return;
    }
    bool pretty = argc >= 2 && Value_ToBool(&args[1]);
    Saved<const RValue*> filter(g_CurrentFilter);
    g_CurrentFilter = argc >= 3 ? &args[2] : nullptr;
    // Made before the walk and asked before it dies: it starts the level count at zero, so a
    // json_stringify called from a filter is not charged with the depth of the write around it.
    JsonEncodeRoot root;
    json_object* tree = Json_EncodeValue(nullptr, &args[0]);
    // The outer filter is back as soon as the tree is built, ahead of the error report below; the
    // destructor of filter then stores the same value once more.
    g_CurrentFilter = filter.old;
    if (root.TooDeep()) {
        // A tree with parts left out is dropped whole instead of being handed to the script as if
        // it were complete.
        json_object_put(tree);
        Json_ReportTooDeep("json_stringify");
        return;
    }
    const char* text = json_object_to_json_string_ext(tree, pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN);
    // The text belongs to the tree, so result has to be filled before the tree is released.
    SetString(result, tree != nullptr ? text : "null");
    json_object_put(tree);
}

void F_JsonParse(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc < 1 || Value_Kind(&args[0]) != VALUE_STRING) {
        Error_ReportRuntime("json_parse : expects a string argument");
        return;
    }
    const char* text = args[0].str != nullptr && args[0].str->text != nullptr ? args[0].str->text : "";
    // Declared outside the block so that the outer reviver and marker switch are restored before
    // the error is raised below.
    bool ok;
    {
        Saved<const RValue*> reviver(g_CurrentReviver);
        Saved<bool> inhibit(g_InhibitConversion);
        // An explicit undefined counts as no reviver, which lets a script pass the third argument
        // alone.
        g_CurrentReviver = argc >= 2 && Value_Kind(&args[1]) != VALUE_UNDEFINED ? &args[1] : nullptr;
        g_InhibitConversion = argc >= 3 && Value_ToBool(&args[2]);
        TempValue parsed;
        // Parsing goes into a temporary, so result keeps its value when the text is no JSON.
        ok = Json_ParseText(&parsed.v, text);
        if (ok) {
            Value_Free(result);
            Value_CopyInto(result, &parsed.v);
        }
    }
    if (!ok) Error_ReportRuntime("JSON parse error : %s", g_LastError);
}

}  // namespace

bool Json_DecodeMarker(RValue* target, const char* text) {
    if (text == nullptr || text[0] != '@') return false;
    if (StartsWith(text, "@ref ")) {
        // Whatever starts with "@ref " counts as a marker, even when it names nothing: target is
        // then undefined and does not keep the text.
        Json_DecodeRef(target, text);
        return true;
    }
    size_t length = strlen(text);
    // Prefix and suffix take five characters each, so a length above 10 leaves at least one digit
    // between them and keeps the two from overlapping.
    if (StartsWith(text, "@i64@") && length > 10 && strcmp(text + length - 5, "$i64$") == 0) {
        unsigned long long bits = 0;
        // Reading stops at the '$' of the suffix: "@i64@ff$i64$" gives 255. Without a hex digit
        // after the prefix nothing is read and the text stays a string.
        if (sscanf(text, "@i64@%llx", &bits) == 1) {
            Value_InitInt64(target, static_cast<int64_t>(bits));
            return true;
        }
        return false;
    }
    if (strcmp(text, kNanMarker) == 0) Value_InitReal(target, NAN);
    else if (strcmp(text, kInfinityMarker) == 0) Value_InitReal(target, INFINITY);
    else if (strcmp(text, kNegInfinityMarker) == 0) Value_InitReal(target, -INFINITY);
    else return false;
    return true;
}

// A later successful parse does not clear the text, so it means something only after a parse that
// returned false.
const char* Json_LastError() { return g_LastError; }

json_object* Struct_ToJson(ZBObjectBase* object) {
    json_object* out = json_object_new_object();
    // The members are those of the member maps. Dense slots are no members
    // of a struct: they hold an error's companion struct, an element store's
    // elements, a function object's prototype link.
    for (ZBObjectBase* o = object; o != nullptr; o = o->prototype) {
        if (o->varMap != nullptr) {
            // The table may be grown by an accessor's getter; walk it by index.
            for (int32_t i = 0; i < o->varMap->capacity; ++i) {
                if (!o->varMap->IsUsed(i)) continue;
                // If the table grows during the walk, entries may move to slots still ahead; the
                // name test in EncodeMember keeps a member from being written twice. Members come
                // out in slot order, not in the order they were added.
                EncodeMember(out, object, o->varMap->entries[i].key, o->varMap->entries[i].value);
            }
        }
    }
    return out;
}

const RValue* Json_SetCurrentFilter(const RValue* filter) {
    const RValue* previous = g_CurrentFilter;
    g_CurrentFilter = filter;
    return previous;
}

// Null empties all three links, which brings back the fallbacks in EncodeRef and Json_DecodeRef.
void Json_SetRefLinks(const JsonRefLinks* links) { g_RefLinks = links != nullptr ? *links : JsonRefLinks{}; }

json_object* Json_EncodeValue(const char* key, const RValue* value) {
    TempValue filtered;
    // The filter works on this copy, so its answer changes what is written and not the caller's
    // value.
    Value_CopyInto(&filtered.v, value);
    // The filter sees a container before its parts, and the parts walked afterwards are those of
    // its answer. It also runs for values that the cycle and depth tests below turn into null.
    if (g_CurrentFilter != nullptr) CallHook(g_CurrentFilter, key, &filtered.v);
    const RValue* v = &filtered.v;
    // The rest of the value, nested values included, is written under the
    // data-structure lock (re-entrant), so that no other thread changes a map
    // or list while it is read.
    DsMutexHold hold;
    // A number marked as the id of a nested map or list is written as that
    // structure, unless it is gone or already being written (a cycle).
    if ((v->kind & kDsMarkMap) != 0) {
        CDS_Map* map = Ds_At<CDS_Map>(DS_KIND_MAP, Ds_SlotOfValue(DS_KIND_MAP, v));
        return map != nullptr && !VisitedSet_Contains(map) ? Json_EncodeDsMap(map) : nullptr;
    }
    if ((v->kind & kDsMarkList) != 0) {
        CDS_List* list = Ds_At<CDS_List>(DS_KIND_LIST, Ds_SlotOfValue(DS_KIND_LIST, v));
        return list != nullptr && !VisitedSet_Contains(list) ? Json_EncodeDsList(list) : nullptr;
    }
    // (The map and list writers count their own level.)
    JsonEncodeLevel level;
    // Plain values count as a level too: a number inside 127 nested arrays is level 128 and is
    // written, one array more and it is left out. level lives until the function returns, so it
    // also covers the nested calls made from the switch.
    if (level.TooDeep()) return nullptr;
    switch (Value_Kind(v)) {
    case VALUE_REAL: return EncodeReal(v->real);
    case VALUE_STRING:
        return json_object_new_string(v->str != nullptr && v->str->text != nullptr ? v->str->text : "");
    case VALUE_ARRAY: {
        if (v->arr == nullptr) return json_object_new_array();
        if (VisitedSet_Contains(v->arr)) return nullptr;
        Visit visit(v->arr);
        return EncodeArray(v->arr);
    }
    case VALUE_PTR: {
        if (v->ptr == nullptr) return nullptr;
        char text[19];
        // Padded to at least 16 upper-case digits: 0x1A2B becomes "0000000000001A2B". The reader
        // has no marker for this form, so it comes back as a string.
        snprintf(text, sizeof text, "%016" PRIX64, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(v->ptr)));
        return json_object_new_string(text);
    }
    case VALUE_OBJECT: {
        if (v->obj == nullptr || VisitedSet_Contains(v->obj)) return nullptr;
        Visit visit(v->obj);
        // Getters and the filter run while the members are written, so the struct is held in case
        // they drop the last other use of it.
        RootHold hold(v->obj);
        return Struct_ToJson(v->obj);
    }
    // The number is in the low 32 bits and gets its sign from the cast: 0xFFFFFFFF is written as
    // -1.
    case VALUE_INT32: return json_object_new_int64(static_cast<int32_t>(v->bits & 0xFFFFFFFFu));
    case VALUE_INT64: return EncodeInt64(v->i64);
    case VALUE_BOOL: return json_object_new_boolean(v->real != 0 || isnan(v->real));
    case VALUE_REF: return EncodeRef(v);
    default: return nullptr;  // undefined, vectors, matrices, accessors, null, iterators, unset
    }
}

JsonEncodeLevel::JsonEncodeLevel() {
    ++g_EncodeDepth;
    // The note outlives this level: the count falls again as the calls return, while the flag
    // stays set for the root to read at the end.
    if (TooDeep()) g_EncodeTooDeep = true;
}
JsonEncodeLevel::~JsonEncodeLevel() { --g_EncodeDepth; }
bool JsonEncodeLevel::TooDeep() const { return g_EncodeDepth > kJsonMaxDepth; }

// The outer values are saved by the initialisers, which run before the body resets both variables.
JsonEncodeRoot::JsonEncodeRoot() : m_outerDepth(g_EncodeDepth), m_outerTooDeep(g_EncodeTooDeep) {
    g_EncodeDepth = 0;
    g_EncodeTooDeep = false;
}
JsonEncodeRoot::~JsonEncodeRoot() {
    // The outer write goes on at its own level, and a nested write that went too deep does not
    // spoil it.
    g_EncodeDepth = m_outerDepth;
    g_EncodeTooDeep = m_outerTooDeep;
}
bool JsonEncodeRoot::TooDeep() const { return g_EncodeTooDeep; }

void Json_ReportTooDeep(const char* builtin) {
    Error_ReportRuntime("%s : value nested deeper than %d levels", builtin, kJsonMaxDepth);
}

void Json_DecodeValue(RValue* target, const char* key, json_object* node) {
    Value_Free(target);
    Value_InitUndefined(target);
    target->flags = 0;
    // A JSON null is a null node in json-c; its type reads as json_type_null, so target stays
    // undefined.
    switch (json_object_get_type(node)) {
    case json_type_null: break;
    case json_type_boolean: Value_InitBool(target, json_object_get_boolean(node) ? 1 : 0); break;
    case json_type_double: Value_InitReal(target, json_object_get_double(node)); break;
    case json_type_int: {
        int64_t i = json_object_get_int64(node);
        // 7 becomes the real 7, while 2147483648 and -2147483648 become int64.
        if (i >= -kIntAsRealMax && i <= kIntAsRealMax) Value_InitReal(target, static_cast<double>(i));
        else Value_InitInt64(target, i);
        break;
    }
    case json_type_string: {
        const char* text = json_object_get_string(node);
        if (!DecodeMarker(target, text)) Value_InitString(target, text);
        break;
    }
    case json_type_array: DecodeArray(target, node); break;
    case json_type_object: DecodeObject(target, node); break;
    }
    // This comes last so that a container reaches the reviver with its parts already revived. It
    // runs for JSON null inside a container as well, with undefined as the value.
    if (g_CurrentReviver != nullptr) CallHook(g_CurrentReviver, key != nullptr ? key : "", target);
}

bool Json_ParseText(RValue* target, const char* text) {
    Value_Free(target);
    Value_InitUndefined(target);
    if (text == nullptr) return true;
    bool failed = false;
    json_object* tree = ParseTree(text, &failed);
    // failed has to be tested before the tree, because a null tree also stands for the valid text
    // "null".
    if (failed) return false;
    // The text "null" gives no tree: nothing is decoded, so no reviver runs,
    // and the result stays undefined.
    if (tree == nullptr) return true;
    Json_DecodeValue(target, "", tree);
    json_object_put(tree);
    return true;
}

void Json_DecodeRef(RValue* target, const char* text) {
    Value_Free(target);
    Value_InitUndefined(target);
    // The prefix is skipped without a test, so callers must pass a text that starts with "@ref ".
    const char* body = text + 5;  // after "@ref "
    const char* open = strchr(body, '(');
    if (open == nullptr) return;
    char typeName[128];
    size_t typeLength = static_cast<size_t>(open - body);
    // An overlong type name is refused, not cut, since a shortened one could match a different
    // type.
    if (typeLength >= sizeof typeName) return;
    memcpy(typeName, body, typeLength);
    typeName[typeLength] = '\0';
    int32_t code = RefType_FindByName(typeName);
    if (code == -1) return;
    char argument[256];
    const char* close = strchr(open + 1, ')');
    // The argument ends at the first ')'; if there is none, the rest of the text is taken, and the
    // next step cuts it to 255 characters.
    size_t argumentLength = close != nullptr ? static_cast<size_t>(close - open - 1) : strlen(open + 1);
    if (argumentLength >= sizeof argument) argumentLength = sizeof argument - 1;
    memcpy(argument, open + 1, argumentLength);
    argument[argumentLength] = '\0';
    uint32_t type = static_cast<uint32_t>(code);
    uint32_t family = type >> 24;
    if (family == 0x01) {
        int32_t kind = -1, index = -1;
        // A name counts only if the asset found is of the kind in the type's low 24 bits: type
        // 0x01000005 with a name that belongs to kind 2 is not found. The result then keeps its
        // type and gets index -1, unlike an unknown type name, which gives undefined.
        bool found = g_RefLinks.assetFind != nullptr && g_RefLinks.assetFind(argument, &kind, &index) &&
                     kind == static_cast<int32_t>(type & 0xFFFFFF) && index >= 0;
        Value_InitRefTyped(target, type, found ? index : -1);
    } else if (family == 0x02 || family == 0x04 || family == 0x08) {
        int32_t index = static_cast<int32_t>(strtol(argument, nullptr, 10));
        bool alive;
        // Buffers are looked up directly in the buffer manager, so they need no installed link;
        // other types ask refAlive and, without it, accept an index of 0 or more.
        if (type == REF_BUFFER) alive = Buffer_GetByIndex(index) != nullptr;
        else if (g_RefLinks.refAlive != nullptr) alive = g_RefLinks.refAlive(type, index);
        else alive = index >= 0;
        // A dead reference keeps its type and gets the index that stands for none, which for
        // instances differs from the other types.
        int32_t none = type == REF_INSTANCE ? -4 : -1;
        Value_InitRefTyped(target, type, alive ? index : none);
    }
}

void Json_RegisterBuiltins() {
    Builtin_Register("json_encode", F_JsonEncode, -1);
    Builtin_Register("json_decode", F_JsonDecode, 1);
    Builtin_Register("json_stringify", F_JsonStringify, -1);
    Builtin_Register("json_parse", F_JsonParse, 1);
}
