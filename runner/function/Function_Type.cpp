/*
 * Inspects a value's kind tag, or for objects the object's own kind and prototype chain, and
 * leaves the answer in result. Most answers go out through small setters that release the old
 * value before writing the new one, so result must hold a valid value on entry. Some built-ins
 * return without writing when the input does not fit, and the caller then keeps what it had put
 * there. Handle text is split, resolved to a type and index, and checked through the function
 * pointers in g_HandleServices. That table and the name cache in F_TypeOf are the state this code
 * keeps between calls.
 */
#include "runner/function/Function_Type.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Utf8.h"

// Read afresh at each use, so a service installed late takes effect from the next call. Each
// pointer is tested before it is called.
HandleServices g_HandleServices = {};

namespace {

// Compiled-code names of scripts begin with this; names shown to game code
// leave it out.
constexpr char kScriptPrefix[] = "kwl_Script_";
// sizeof counts the terminator, hence the minus 1: 12 bytes of array give a prefix of 11
// characters.
constexpr size_t kScriptPrefixLength = sizeof(kScriptPrefix) - 1;
// Class names of anonymous structs begin with this.
constexpr char kAnonymousStructPrefix[] = "___struct___";

// Registry ids whose bit 24 is set name functions called through a value, not
// a registry row.
constexpr int32_t kFunctionValueBit = 0x1000000;

// The truth value travels as a double in real, 1.0 or 0.0, under the bool kind.
void SetBool(RValue* result, bool b) {
    Value_Free(result);
    result->kind = VALUE_BOOL;
    result->flags = 0;
    result->real = b ? 1.0 : 0.0;
}

// The old value is released before text is read, so text must not point into the string that
// result holds.
void SetText(RValue* result, const char* text) {
    Value_Free(result);
    Value_InitString(result, text);
    result->flags = 0;
}

void SetRef(RValue* result, uint32_t type, int32_t index) {
    Value_Free(result);
    Value_InitRefTyped(result, type, index);
    result->flags = 0;
}

// Callers dereference obj right after this test, so the null check has to stay part of it.
bool IsObjectWithPointer(const RValue* v) { return Value_Kind(v) == VALUE_OBJECT && v->obj != nullptr; }

// The argument read as a double with reports suppressed: both error flags are
// put back as they were, so nothing of a failed read remains.
double QuietReal(const RValue* args) {
    bool pending = g_ErrorPending;
    double d;
    {
        // The inner braces end the suppression scope before g_ErrorPending is written back, so the
        // saved flag is the last word.
        ErrorSuppressScope quiet;
        d = Arg_GetReal(args, 0);
    }
    g_ErrorPending = pending;
    return d;
}

// The script a method runs: its script resource, else the script whose code
// entry's compiled routine (or native routine) it calls.
CScript* ScriptOfMethod(const CScriptRef* method) {
    // The first field that is set decides. A compiled routine without a script ends the search
    // with that lookup's result; the native routine is not tried after it.
    if (method->script != nullptr) return static_cast<CScript*>(method->script);
    if (method->compiledRoutine != nullptr) return Script_GetForRoutine(method->compiledRoutine);
    if (method->nativeRoutine != nullptr) return Script_GetForRoutine(reinterpret_cast<void*>(method->nativeRoutine));
    return nullptr;
}

// The name that identifies the constructor in args[1] for is_instanceof, or
// null. A number is read as the call's second argument, so a wrong kind is
// reported against argument 2.
const char* ConstructorName(const RValue* args) {
    const RValue* c = &args[1];
    if (Value_Kind(c) == VALUE_OBJECT) {
        // The kind check is what makes the cast to CScriptRef below valid. Other objects identify
        // no constructor.
        if (c->obj == nullptr || c->obj->kind != OBJECT_KIND_METHOD) return nullptr;
        CScript* script = ScriptOfMethod(static_cast<const CScriptRef*>(c->obj));
        return script != nullptr ? script->name : nullptr;
    }
    int32_t id = Arg_GetInt32(args, 1);
    if (id == -1) return nullptr;
    // Built-ins are matched on the low 24 bits before bit 24 is looked at: 0x1000005 names
    // built-in 5 if the table has more than 5 rows. An id past the table with bit 24 set has no
    // name.
    if ((id & 0xFFFFFF) < Builtin_Count()) {
        const char* name = nullptr;
        Builtin_GetEntry(id & 0xFFFFFF, &name, nullptr, nullptr);
        return name;
    }
    if ((id & kFunctionValueBit) != 0) return nullptr;
    // What is left is split by range: from the script base up, the id less the base is a script
    // index; below it, the id indexes the code entries.
    if (id >= kFunctionIdScriptBase) {
        CScript* script = Script_Get(id - kFunctionIdScriptBase);
        return script != nullptr ? script->name : nullptr;
    }
    CCode* entry = Code_GetByIndex(id);
    return entry != nullptr ? entry->name : nullptr;
}

// Container kind of a data-structure reference type (0 for none).
int32_t ContainerKind(uint32_t type) {
    // These are the numbers dsExists takes, so the two must change together. An unknown code is
    // passed on as 0.
    switch (type) {
    case REF_DS_LIST: return 2;
    case REF_DS_MAP: return 1;
    case REF_DS_GRID: return 5;
    case REF_DS_QUEUE: return 4;
    case REF_DS_STACK: return 3;
    case REF_DS_PRIORITY: return 6;
    default: return 0;
    }
}

// The name instanceof gives a struct, from its prototype's class name (its own
// when it has no prototype).
void StructInstanceOf(RValue* result, ZBObjectBase* s) {
    ZBObjectBase* source = s->prototype != nullptr ? s->prototype : s;
    // Plain structs have the root prototype.
    if (source == Object_GetRootPrototype()) {
        SetText(result, "struct");
        return;
    }
    const char* name = source->className;
    if (name == nullptr) {
        // The test is on s itself, not on source, because the global object is recognised by
        // identity and not by its prototype.
        SetText(result, s == g_GlobalObject ? "global" : "<unknown>");
        return;
    }
    // The script prefix must go first, since the anonymous prefix is looked for at the start of
    // what remains. "kwl_Script_Vec2" gives "Vec2", while "kwl_Script____struct___12" becomes
    // "___struct___12" and so "struct".
    if (strncmp(name, kScriptPrefix, kScriptPrefixLength) == 0) name += kScriptPrefixLength;
    if (strncmp(name, kAnonymousStructPrefix, sizeof(kAnonymousStructPrefix) - 1) == 0) name = "struct";
    SetText(result, name);
}

}  // namespace

// ---- predicates ----

void F_IsBool(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) { SetBool(result, args[0].kind == VALUE_BOOL); }
// Matches the double kind alone: int32, int64 and bool values give false here, though F_IsNumeric
// accepts them.
void F_IsReal(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) { SetBool(result, args[0].kind == VALUE_REAL); }
void F_IsString(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) { SetBool(result, args[0].kind == VALUE_STRING); }
void F_IsArray(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) { SetBool(result, args[0].kind == VALUE_ARRAY); }
void F_IsPtr(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) { SetBool(result, args[0].kind == VALUE_PTR); }
void F_IsUndefined(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    SetBool(result, args[0].kind == VALUE_UNDEFINED);
}
void F_IsInt32(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) { SetBool(result, args[0].kind == VALUE_INT32); }
void F_IsInt64(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) { SetBool(result, args[0].kind == VALUE_INT64); }
// Looks at the kind alone. A reference whose index is no longer live still gives true, as
// Handle_IsValid is not asked.
void F_IsHandle(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    SetBool(result, Value_Kind(&args[0]) == VALUE_REF);
}

// Goes by kind and does not parse, so the string "12" is not numeric.
void F_IsNumeric(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    switch (Value_Kind(&args[0])) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: SetBool(result, true); return;
    default: SetBool(result, false); return;
    }
}

void F_IsStruct(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const RValue* v = &args[0];
    // Everything but an instance counts as a struct, so methods and weak references give true as
    // well.
    SetBool(result, v->kind == VALUE_OBJECT && v->obj != nullptr && v->obj->kind != OBJECT_KIND_INSTANCE);
}

void F_IsMethod(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const RValue* v = &args[0];
    SetBool(result, v->kind == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == OBJECT_KIND_METHOD);
}

void F_IsCallable(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    SetBool(result, Value_IsScriptOrMethod(&args[0]));
}

void F_IsNan(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const RValue* v = &args[0];
    switch (v->kind) {
    case VALUE_STRING: {
        const char* text = v->str != nullptr ? v->str->text : nullptr;
        double d;
        // A string is not a number when it fails to parse; the parsed value itself is not
        // examined. A string without text counts as not a number.
        SetBool(result, text == nullptr || !String_ParseNumber(text, &d));
        return;
    }
    // These kinds are answered without attempting a read.
    case VALUE_ARRAY:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT: SetBool(result, true); return;
    default: SetBool(result, isnan(QuietReal(args))); return;
    }
}

void F_IsInfinity(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    // No kind is filtered out first: strings and objects also go through the quiet read, and a
    // failure there leaves no pending error behind.
    SetBool(result, isinf(QuietReal(args)));
}

// ---- type names ----

// typeof is among the most called built-ins: each kind name is one string
// made on first use and kept for the run, and results share it (a counted
// reference) instead of allocating a string per call.
void F_TypeOf(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    // An unset argument is reported and result keeps its old value.
    if (Value_Kind(&args[0]) == VALUE_UNSET) {
        Error_ReportRuntime("typeof : argument is unset");
        return;
    }
    constexpr int kNames = 32;
    static RValue s_names[kNames];
    static const char* s_texts[kNames];
    const char* name = Value_KindName(&args[0]);
    for (int i = 0; i < kNames; ++i) {
        // Slots fill from the front, so the first empty one proves the name is new; it is claimed
        // and then matched at once just below. Names are compared by address, so equal text at
        // another address would take its own slot.
        if (s_texts[i] == nullptr) {
            s_texts[i] = name;
            Value_InitStaticString(&s_names[i], name);
            s_names[i].flags = 0;
        }
        if (s_texts[i] == name) {
            Value_Free(result);
            Value_Copy(result, &s_names[i]);
            return;
        }
    }
    // Reached when all 32 slots hold other names; the string is then made for this call.
    SetText(result, name);
}

void F_InstanceOf(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc != 1) {
        Error_ReportRuntime("too many arguments to instanceof");
        return;
    }
    const RValue* v = &args[0];
    // Anything but an object leaves result untouched, as does an object kind the switch does not
    // list.
    if (!IsObjectWithPointer(v)) return;
    switch (v->obj->kind) {
    case OBJECT_KIND_STRUCT: StructInstanceOf(result, v->obj); return;
    case OBJECT_KIND_INSTANCE: SetText(result, "instance"); return;
    case OBJECT_KIND_PROPERTY_PAIR: SetText(result, "accessor"); return;
    case OBJECT_KIND_METHOD: SetText(result, "function"); return;
    case OBJECT_KIND_WEAK_REF: SetText(result, "weakref"); return;
    default: return;
    }
}

void F_IsInstanceOf(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    // Written up front so that every early return below means false.
    SetBool(result, false);
    // Resolved before the value is looked at, so a wrong second argument is reported even when the
    // first is not an object.
    const char* name = ConstructorName(args);
    if (name == nullptr) return;
    const RValue* v = &args[0];
    if (!IsObjectWithPointer(v)) return;
    ZBObjectBase* object = v->obj;
    bool match = false;
    switch (object->kind) {
    case OBJECT_KIND_STRUCT:
        // Starts at the prototype, not at the object's own class name, and climbs until a match or
        // the end of the chain, so a parent constructor matches too. Class names are compared
        // whole, with no prefix removed.
        for (ZBObjectBase* p = object->prototype; p != nullptr && !match; p = p->prototype) {
            match = p->className != nullptr && strcmp(p->className, name) == 0;
        }
        break;
    case OBJECT_KIND_INSTANCE:
        // Both hooks are needed to get from an instance to its object's name; with either one
        // absent the answer is false.
        if (g_Instances.objectName != nullptr && g_Instances.objectIndex != nullptr) {
            const char* objectName = g_Instances.objectName(g_Instances.objectIndex(object));
            match = objectName != nullptr && strcmp(objectName, name) == 0;
        }
        break;
    // These literals repeat the ones F_InstanceOf returns and must stay equal to them.
    case OBJECT_KIND_PROPERTY_PAIR: match = strcmp(name, "accessor") == 0; break;
    case OBJECT_KIND_METHOD: match = strcmp(name, "function") == 0; break;
    case OBJECT_KIND_WEAK_REF: match = strcmp(name, "weakref") == 0; break;
    default: break;
    }
    SetBool(result, match);
}

// ---- conversions ----

void F_Real(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (args[0].kind == VALUE_REAL) {
        Value_Free(result);
        Value_InitReal(result, args[0].real);
        result->flags = 0;
        return;
    }
    // A valid 0.0 is in place before the conversion runs, so result is well formed even if
    // Value_ToReal does not return normally. F_Bool, F_Int64 and F_Ptr keep the same order. It
    // requires that args[0] and result are not the same value.
    Value_Free(result);
    Value_InitReal(result, 0.0);
    result->flags = 0;
    result->real = Value_ToReal(&args[0]);
}

void F_Bool(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    SetBool(result, false);
    result->real = Value_ToBool(&args[0]) ? 1.0 : 0.0;
}

void F_Int64(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    Value_Free(result);
    Value_InitInt64(result, 0);
    result->flags = 0;
    result->i64 = Value_ToInt64(&args[0]);
}

void F_Ptr(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    Value_Free(result);
    result->kind = VALUE_PTR;
    result->flags = 0;
    // Clears the old payload, so that the pointer kind is not paired with leftover bits while the
    // conversion runs.
    result->ptr = nullptr;
    result->ptr = Value_ToPointer(&args[0]);
}

// ---- characters ----

void F_Chr(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    // A negative number turns into a large unsigned one and takes the four-byte form: -1 encodes
    // as F7 BF BF BF.
    auto code = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    // No range check: values past U+10FFFF keep their bits 18-20 in the lead byte.
    char text[5] = {};
    // At most four bytes are written, so the zeroed fifth ends the string. 0x20AC gives E2 82 AC;
    // code 0 gives an empty string.
    if (code != 0) Utf8_Encode(text, code);
    SetText(result, text);
}

void F_AnsiChar(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    // Keeps the low 8 bits: 321 becomes 65, "A". From 128 up this is one raw byte, where F_Chr
    // would write a multi-byte character. 0 gives an empty string.
    char text[2] = {static_cast<char>(Arg_GetInt32(args, 0) & 0xFF), '\0'};
    SetText(result, text);
}

void F_Ord(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    // Decodes the first character and ignores the rest: the bytes C3 A9 give 3 * 64 + 41 = 233.
    // Null or empty text gives 0.
    double code = text != nullptr && text[0] != '\0' ? Utf8_Decode(text) : 0;
    Value_Free(result);
    Value_InitReal(result, code);
    result->flags = 0;
}

// ---- handles ----

bool Handle_IsValid(uint32_t typeCode, int32_t index) {
    const HandleServices& s = g_HandleServices;
    // The top byte picks the family. For assets the low 24 bits are the asset kind; codes outside
    // the two families are compared whole further down.
    switch (typeCode >> 24) {
    case 0x01: return s.assetHasName != nullptr && s.assetHasName(static_cast<int32_t>(typeCode & 0xFFFFFF), index);
    case 0x02: return s.dsExists != nullptr && s.dsExists(ContainerKind(typeCode), index);
    default: break;
    }
    switch (typeCode) {
    case REF_INSTANCE:
        // -4 passes without any service. Otherwise the id must lie in the range already given out,
        // which does not prove the instance still exists: with a next id of 100003, 100002 passes
        // and 100003 does not.
        return index == -4 || (index >= 100000 && s.nextInstanceId != nullptr && index < s.nextInstanceId());
    case REF_DBGREF:
    case REF_PARTICLE_SYSTEM_INSTANCE:
    case REF_PARTICLE_TYPE:
    case REF_BUFFER:
    case REF_VERTEX_BUFFER:
    case REF_VERTEX_FORMAT:
    // Without a size service the table counts as empty, so index 0 and up are refused.
    case REF_SURFACE: return index < (s.tableSize != nullptr ? s.tableSize(typeCode) : 0);
    case REF_TIME_SOURCE: return s.timeSourceExists != nullptr && s.timeSourceExists(index);
    // A type with no check of its own is accepted with any index.
    default: return true;
    }
}

void F_HandleParse(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    // Text that lacks the "ref " start, a second space or a known type name returns early and
    // leaves result as it was.
    if (text == nullptr || strncmp(text, "ref ", 4) != 0) return;
    std::string copy(text + 4);
    size_t space = copy.find(' ');
    if (space == std::string::npos) return;
    std::string typeName = copy.substr(0, space);
    int32_t type = RefType_FindByName(typeName.c_str());
    if (type == -1) return;
    std::string indexText = copy.substr(space + 1);
    size_t end = indexText.find(' ');
    // Whatever follows the next space is dropped: "ref T 12 tail" yields the index text "12".
    if (end != std::string::npos) indexText.resize(end);
    int32_t index = atoi(indexText.c_str());
    auto code = static_cast<uint32_t>(type);
    char first = indexText.empty() ? '\0' : indexText[0];
    bool numeric = (first >= '0' && first <= '9') || first == '+' || first == '-';
    // atoi gives 0 both for "0" and for a name, so the first character tells them apart. Names are
    // looked up for asset types; for other types such text stays index 0.
    if (index == 0 && !numeric && (code >> 24) == 0x01) {
        // The lookup is given the name but not the type, so the index found may belong to another
        // asset kind. The validity check that follows tests it against the type written in the
        // text.
        index = g_HandleServices.assetFindByName != nullptr ? g_HandleServices.assetFindByName(indexText.c_str()) : -1;
    }
    // A dead index still produces a reference of the parsed type, holding -4 for instances and -1
    // for the rest.
    if (!Handle_IsValid(code, index)) index = code == REF_INSTANCE ? -4 : -1;
    SetRef(result, code, index);
}
