// Effect definitions: the JSON description of a filter or script effect and
// the package chunk that holds one description per effect.
#include <json-c/json.h>
#include <string.h>

#include <string>

#include "runner/base/Console.h"
#include "runner/base/PackageRead.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Effects.h"

namespace {

// An absent key, a JSON null under the key, and an object that is null or of another type all give
// null. The result is borrowed from the tree and dies with its root.
json_object* Member(json_object* object, const char* key) {
    json_object* v = nullptr;
    return json_object_object_get_ex(object, key, &v) ? v : nullptr;
}

// The text is copied, so it outlives the tree. A number or list under the key gives an empty
// string, where json-c itself would write such a value out as text.
std::string Text(json_object* object, const char* key) {
    json_object* v = Member(object, key);
    return json_object_is_type(v, json_type_string) ? json_object_get_string(v) : std::string();
}

// Booleans count, since json-c reads them as 0 and 1. A string such as "3" does not, though
// json-c's getters would convert it.
bool IsNumber(json_object* v) {
    return json_object_is_type(v, json_type_double) || json_object_is_type(v, json_type_int) ||
           json_object_is_type(v, json_type_boolean);
}

// "elements" and "arraysize": int32 when a number, else 0.
int32_t Count(json_object* object, const char* key) {
    json_object* v = Member(object, key);
    return IsNumber(v) ? json_object_get_int(v) : 0;
}

// The match is exact and case-sensitive. Other words become EFFECT_PARAM_OTHER, for which Number
// gives 0: the values keep their count but not their content.
int32_t ParamType(const std::string& t) {
    if (t == "float") return EFFECT_PARAM_FLOAT;
    if (t == "int") return EFFECT_PARAM_INT;
    if (t == "bool") return EFFECT_PARAM_BOOL;
    if (t == "sampler") return EFFECT_PARAM_SAMPLER;
    return EFFECT_PARAM_OTHER;
}

// One entry converted by type: a number (float, int truncated, bool 0 or 1).
double Number(json_object* v, int32_t type) {
    const double d = IsNumber(v) ? json_object_get_double(v) : 0;
    switch (type) {
        case EFFECT_PARAM_FLOAT: return double(float(d));
        // The range is tested before the cast, which is undefined outside int32; NaN fails the
        // test too. So -2.7 gives -2, while 3000000000 gives 0 and is not clamped.
        case EFFECT_PARAM_INT: return d >= -2147483648.0 && d <= 2147483647.0 ? double(int32_t(d)) : 0;
        case EFFECT_PARAM_BOOL: return d > 0.5 ? 1 : 0;
        default: return 0;
    }
}

// The values of "key" (an array, or one value when there is a single value),
// n of them, zero-filled beyond what the text gives. Numbers only unless
// withSamplers; false when there are none.
bool Values(json_object* array, json_object* single, int32_t n, int32_t type, bool withSamplers,
            std::vector<double>* numbers, std::vector<std::string>* names) {
    if (array != nullptr) {
        if (n <= 0) return true;  // an empty buffer
        const int32_t given = int32_t(json_object_array_length(array));
        if (type == EFFECT_PARAM_SAMPLER) {
            if (!withSamplers) return true;
            names->assign(size_t(n), std::string());
            for (int32_t i = 0; i < n && i < given; ++i) {
                json_object* e = json_object_array_get_idx(array, size_t(i));
                if (json_object_is_type(e, json_type_string)) (*names)[size_t(i)] = json_object_get_string(e);
            }
            return true;
        }
        // n sets the length, not the text: with n 4, [1, 2] becomes 1, 2, 0, 0, and a fifth entry
        // would be dropped.
        numbers->assign(size_t(n), 0.0);
        for (int32_t i = 0; i < n && i < given; ++i) {
            (*numbers)[size_t(i)] = Number(json_object_array_get_idx(array, size_t(i)), type);
        }
        return true;
    }
    if (single == nullptr) return false;
    if (type == EFFECT_PARAM_SAMPLER) {
        if (withSamplers && json_object_is_type(single, json_type_string)) names->assign(1, json_object_get_string(single));
        return true;
    }
    numbers->assign(1, Number(single, type));
    return true;
}

json_object* ArrayMember(json_object* object, const char* key) {
    json_object* v = Member(object, key);
    return json_object_is_type(v, json_type_array) ? v : nullptr;
}

// "defaults" or "default" (arrays first, then a single value of either when
// the parameter holds one value).
void ReadDefaults(json_object* p, EffectParameter* out, int32_t n) {
    json_object* array = ArrayMember(p, "defaults");
    if (array == nullptr) array = ArrayMember(p, "default");
    json_object* single = nullptr;
    // A lone value counts only for one element outside an array: with 4 elements, "default": 1
    // leaves the parameter without defaults instead of filling all four. Here "default" is asked
    // first, while among arrays "defaults" wins.
    if (array == nullptr && out->elements == 1 && out->arraySize == 0) {
        single = Member(p, "default");
        if (single == nullptr) single = Member(p, "defaults");
    }
    Values(array, single, n, out->type, true, &out->defaults, &out->samplerDefaults);
}

void ReadLimit(json_object* p, const char* key, EffectParameter* out, int32_t n, std::vector<double>* limit) {
    json_object* array = ArrayMember(p, key);
    json_object* single = array == nullptr && out->elements == 1 && out->arraySize == 0 ? Member(p, key) : nullptr;
    const bool numeric = out->type == EFFECT_PARAM_FLOAT || out->type == EFFECT_PARAM_INT;
    std::vector<std::string> unused;
    // Types without limits go in as EFFECT_PARAM_OTHER, so they skip the branch for names and end
    // up with zeros: for a bool with n 2, "min": [5, 7] gives 0, 0.
    if (!Values(array, single, n, numeric ? out->type : EFFECT_PARAM_OTHER, false, limit, &unused)) return;
    if (!numeric) limit->assign(limit->size(), 0.0);
}

EffectParameter ReadParameter(json_object* p) {
    EffectParameter out;
    out.name = Text(p, "name");
    out.displayName = Text(p, "displayname");
    json_object* modulation = Member(p, "convertValueToTimeModulated");
    out.timeModulation = IsNumber(modulation) ? float(json_object_get_double(modulation)) : 0.0f;
    // The type and both counts have to be in place before the defaults and limits are read,
    // because those readers look them up in out.
    out.type = ParamType(Text(p, "type"));
    out.elements = Count(p, "elements");
    out.arraySize = Count(p, "arraysize");
    // Counts past a few thousand values are no real parameter: treat as none.
    const int64_t n64 = int64_t(out.elements) * (out.arraySize > 1 ? out.arraySize : 1);
    // The product is made in 64 bits, where two int32 counts cannot overflow. 4 elements with
    // arraysize 3 give 12 values, with arraysize 0 or 1 they give 4; 4 by 20000 is over the limit
    // and gives n 0, so its arrays are not stored.
    const int32_t n = n64 > 0 && n64 <= 65536 ? int32_t(n64) : 0;
    ReadDefaults(p, &out, n);
    ReadLimit(p, "min", &out, n, &out.minimum);
    ReadLimit(p, "max", &out, n, &out.maximum);
    const std::string options = Text(p, "options");
    size_t start = 0;
    // For "repeat|filter" the first round takes "repeat" and moves start to 7, the second takes
    // "filter" and moves it to 14, past the length of 13. Words are compared whole, so a blank
    // beside a bar prevents a match.
    while (start <= options.size()) {
        size_t bar = options.find('|', start);
        if (bar == std::string::npos) bar = options.size();
        const std::string word = options.substr(start, bar - start);
        if (word == "repeat") out.repeat = true;
        if (word == "filter") out.filter = true;
        start = bar + 1;
    }
    return out;
}

// Calls a registered built-in with one text argument; false when there is none.
bool CallWithText(const char* routineName, const std::string& text, RValue* result) {
    int32_t id = -1;
    BuiltinRoutine routine = nullptr;
    if (!Function_FindIdByName(routineName, &id)) return false;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    if (routine == nullptr) return false;
    RValue arg;
    Value_InitString(&arg, text.c_str());
    routine(result, nullptr, nullptr, 1, &arg);
    Value_Free(&arg);
    return true;
}

}  // namespace

bool Effects_DefinitionFromGlobal(const char* name) {
    if (name == nullptr) return false;
    const std::string global = std::string(name) + "_info";
    // Both values are initialised before the chain of calls, because both are freed at the end
    // even when the chain stops early.
    RValue exists, value;
    Value_InitReal(&exists, 0);
    Value_InitUndefined(&value);
    bool made = false;
    if (CallWithText("variable_global_exists", global, &exists) && Value_AsBool(&exists) &&
        CallWithText("variable_global_get", global, &value)) {
        // The value is read as text, whatever it holds.
        TextBuffer form{};
        TextBuffer_AppendValue(&form, &value);
        const std::string text = form.text != nullptr ? std::string(form.text, form.length) : std::string();
        TextBuffer_Free(&form);
        Console_Printf("Info string found for filter/effect \"%s\":\n%s\n", name, text.c_str());
        EffectType type;
        // The outcome of the parse is not looked at: a text that fails is still registered, with
        // kind EFFECT_KIND_NONE. The key has to be set afterwards, since parsing resets the whole
        // definition.
        Effects_ParseDefinition(text.c_str(), &type);
        type.key = name;
        Effects_AddType(type);
        made = true;
    }
    Value_Free(&exists);
    Value_Free(&value);
    return made;
}

bool Effects_ParseDefinition(const char* json, EffectType* out) {
    *out = EffectType();
    // A fresh EffectType is a filter by default, so without this line the early returns below
    // would leave a failed definition looking like one.
    out->kind = EFFECT_KIND_NONE;
    json_object* root = json != nullptr ? json_tokener_parse(json) : nullptr;
    // The bare text null also lands here, because json-c represents that value as a null pointer.
    // Other non-objects, such as [1, 2], fail further down without a report.
    if (root == nullptr) {
        Error_ReportRuntime("JSON parse error");
        return false;
    }
    if (!json_object_is_type(root, json_type_object)) {
        json_object_put(root);
        return false;
    }
    out->name = Text(root, "name");
    out->displayName = Text(root, "displayname");
    const std::string type = Text(root, "type");
    out->kind = type == "filter" ? EFFECT_KIND_FILTER : type == "effect" ? EFFECT_KIND_SCRIPT : EFFECT_KIND_NONE;
    if (out->kind == EFFECT_KIND_SCRIPT) out->programName = Text(root, "scriptname");
    else if (!out->name.empty()) out->programName = out->name + "_shader";
    if (json_object* params = ArrayMember(root, "parameters")) {
        const size_t count = json_object_array_length(params);
        for (size_t i = 0; i < count; ++i) {
            json_object* p = json_object_array_get_idx(params, i);
            // A skipped entry leaves no gap, so an index into parameters can be lower than the
            // entry's index in the JSON list.
            if (!json_object_is_type(p, json_type_object)) {
                Console_Printf("Malformed parameter in filter/effect %s\n", out->name.c_str());
                continue;
            }
            out->parameters.push_back(ReadParameter(p));
        }
    }
    json_object_put(root);
    return true;
}

bool Effects_ReadChunk(const DataPackage_Chunk& chunk) {
    uint32_t count = 0;
    if (chunk.bodySize < 8 || !DataPackage_ReadU32(chunk.data, chunk.size, size_t(chunk.bodyOffset) + 4, &count)) {
        return true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const size_t slot = size_t(chunk.bodyOffset) + 8 + size_t(i) * 4;
        // Slots only move upwards, so the first one past the body ends the loop; a count that is
        // too large cannot run beyond the chunk. With the body at 100 the slots are at 108, 112
        // and so on.
        if (slot + 4 > size_t(chunk.bodyOffset) + chunk.bodySize) break;
        uint32_t entry = 0, nameAt = 0, jsonAt = 0;
        // Entry offsets count from the start of the data, not of the chunk, and are checked
        // against the data's full size. A bad entry is passed over and the next slot is tried.
        if (!DataPackage_ReadU32(chunk.data, chunk.size, slot, &entry) ||
            !DataPackage_ReadU32(chunk.data, chunk.size, entry, &nameAt) ||
            !DataPackage_ReadU32(chunk.data, chunk.size, size_t(entry) + 4, &jsonAt)) {
            continue;
        }
        const char* name = DataPackage_TextAt(chunk.data, chunk.size, nameAt);
        const char* json = DataPackage_TextAt(chunk.data, chunk.size, jsonAt);
        if (name == nullptr) continue;
        EffectType type;
        Effects_ParseDefinition(json, &type);
        // Found by the entry's name; its own name is the text's.
        type.key = name;
        Effects_AddType(type);
    }
    return true;
}
