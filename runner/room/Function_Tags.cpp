// The tag built-ins: tag_get_asset_ids, tag_get_assets and the asset_*_tags
// family over the tag store.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/room/Asset.h"
#include "runner/room/Resource_Internal.h"
#include "runner/room/TagManager.h"

namespace {

// Checks script arguments for the tag rows, hands them to TagManager and turns its answers into
// script values. Each row first stores a default result, an empty array or 0, so an early return
// after a bad argument still leaves a valid answer. The rows that name an asset resolve it through
// AssetArg to an index and kind; the rows that take tags collect them through Arg_GetTagList.
// Adding, removing and testing tags share one path, TagsRow, and differ in the store function and
// flag passed to it. No state is kept here between calls.
void EmptyArray(RValue* result) { Asset_ResultRefArray(result, 0, {}); }

// result (an array) holds a new string for each text, in order.
template <typename Texts>
void FillStrings(RValue* result, const Texts& texts, int32_t n) {
    // Goes from the last index down, so the first store already names the highest slot. With n of
    // 0 nothing is stored and the array stays as the caller prepared it.
    for (int32_t i = n - 1; i >= 0; --i) {
        RValue v;
        Value_InitString(&v, texts[i]);
        Value_SetArrayElement(result, &v, nullptr, i);
        Value_Free(&v);
    }
}

// The tag texts of argument `position` (0-based): a string gives itself, an
// array the texts of its string elements in order. False, with a console line,
// for an array without elements or a value of another kind.
bool Arg_GetTagList(const RValue* args, int position, const char* builtin, std::vector<const char*>* out) {
    // The list receives pointers, not copies of the texts, so it must not be used after the
    // arguments are gone.
    const RValue* v = &args[position];
    if (Value_Kind(v) == VALUE_STRING) {
        out->push_back(Value_GetText(v));
        return true;
    }
    if (Value_Kind(v) == VALUE_ARRAY) {
        const ArrayData* array = v->arr;
        if (array == nullptr || array->elements == nullptr) {
            // Positions count from 0 in the code but from 1 in the message: position 0 is reported
            // as parameter 1.
            Console_Printf("%s: array parameter %d invalid\n", builtin, position + 1);
            return false;
        }
        for (int32_t i = 0; i < array->length; ++i) {
            // Elements of other kinds are skipped without a message: ["a", 5, "b"] gives two tags.
            // An array holding no strings at all still succeeds, with an empty list.
            if (Value_Kind(&array->elements[i]) == VALUE_STRING) out->push_back(Value_GetText(&array->elements[i]));
        }
        return true;
    }
    Console_Printf("%s: parameter %d should be string or array of strings\n", builtin, position + 1);
    return false;
}

// The asset argument (argument 1) with its optional kind argument, the last of
// `maxCount`. False when the row must stop (reported). A name that matches no
// asset gives index -1, which the store treats as no asset.
bool AssetArg(const char* builtin, int argc, const RValue* args, int minCount, int maxCount, int32_t* index,
              int32_t* kind) {
    if (argc < minCount || argc > maxCount) {
        Error_ReportRuntime("%s() - wrong number of arguments", builtin);
        return false;
    }
    // The kind counts as given only when the call has all maxCount arguments, so minCount must be
    // below maxCount. With limits 2 and 3, a call of three arguments takes the kind from args[2],
    // and a call of two leaves it at -1.
    const bool kindGiven = argc == maxCount;
    const int32_t givenKind = kindGiven ? Arg_GetInt32(args, maxCount - 1) : -1;
    const RValue* asset = &args[0];
    const bool byName = Value_Kind(asset) == VALUE_STRING;
    const bool byRef = Value_Kind(asset) == VALUE_REF;
    // A name or a reference can lead to its own kind, but a bare number is an index that means
    // nothing without one, so here the kind argument becomes mandatory.
    if (!byName && !byRef) {
        if (!kindGiven) {
            Error_ReportRuntime("%s() - asset type argument is required for numeric asset indexes", builtin);
            return false;
        }
        *index = Arg_GetInt32(args, 0);
        *kind = givenKind;
        return true;
    }
    *kind = givenKind;
    *index = byName ? Asset_FindByName(Value_GetText(asset), kind) : Asset_FromRef(asset, kind);
    // An explicit kind must agree with the one the lookup left in *kind. A negative index skips
    // this test, so an unknown name is no error here and goes on to the store.
    if (*index >= 0 && kindGiven && *kind != givenKind) {
        const char* name = Asset_GetName(*index, *kind);
        Error_ReportRuntime("%s() - asset '%s' is a %s, but optional asset type argument specified a %s", builtin,
                            name != nullptr ? name : "", Asset_GetKindName(*kind), Asset_GetKindName(givenKind));
        return false;
    }
    return true;
}

KW_RESOURCE_BUILTIN(F_TagGetAssetIds) {
    EmptyArray(result);
    if (argc != 2) {
        Error_ReportRuntime("tag_get_asset_ids() - wrong number of arguments");
        return;
    }
    std::vector<const char*> tags;
    if (!Arg_GetTagList(args, 0, "tag_get_asset_ids", &tags)) return;
    const int32_t kind = Arg_GetInt32(args, 1);
    std::vector<int32_t> ids;
    std::vector<int32_t> kinds;
    // The two output lists run in parallel: kinds[i] belongs to ids[i].
    TagManager::GetAssetIdsWithTags(tags.data(), int32_t(tags.size()), kind, &ids, &kinds);
    // A kind of -1 asks for assets of every kind; otherwise one kind fits the whole list and a
    // single call builds the array.
    if (kind != -1) {
        Asset_ResultRefArray(result, kind, ids);
        return;
    }
    // Every kind asked for: each reference carries its own asset's kind.
    for (size_t i = ids.size(); i-- > 0;) {
        // The loop tests i before lowering it, so the unsigned counter never wraps inside the
        // body: three ids are visited as 2, 1, 0, and an empty list not at all.
        RValue v;
        Value_InitRefTyped(&v, Asset_RefType(kinds[i]), ids[i]);
        Value_SetArrayElement(result, &v, nullptr, int32_t(i));
    }
}

KW_RESOURCE_BUILTIN(F_TagGetAssets) {
    EmptyArray(result);
    if (argc != 1) {
        Error_ReportRuntime("tag_get_assets() - wrong number of arguments");
        return;
    }
    std::vector<const char*> tags;
    if (!Arg_GetTagList(args, 0, "tag_get_assets", &tags)) return;
    std::vector<const char*> names;
    TagManager::GetAssetNamesWithTags(tags.data(), int32_t(tags.size()), &names);
    FillStrings(result, names, int32_t(names.size()));
}

KW_RESOURCE_BUILTIN(F_AssetGetTags) {
    EmptyArray(result);
    int32_t index = -1, kind = -1;
    if (!AssetArg("asset_get_tags", argc, args, 1, 2, &index, &kind)) return;
    const AssetTagList* list = TagManager::GetTags(index, kind);
    // No tag list for this asset is an ordinary case, answered by the empty array set above.
    if (list == nullptr) return;
    FillStrings(result, list->tags, list->count);
}

// The rows that take an asset and tags: the store's answer as 1 or 0.
void TagsRow(RValue* result, int argc, RValue* args, const char* builtin, const char* listName,
             bool (*apply)(int32_t, int32_t, const char**, int32_t, bool), bool all) {
    // Set before any check, so a call with bad arguments answers 0, the same as a refusal by the
    // store.
    Value_SetReal(result, 0);
    int32_t index = -1, kind = -1;
    // The tags sit at args[1] and the optional kind after them at args[2], hence the limits 2 and
    // 3.
    if (!AssetArg(builtin, argc, args, 2, 3, &index, &kind)) return;
    std::vector<const char*> tags;
    if (!Arg_GetTagList(args, 1, listName, &tags)) return;
    Value_SetReal(result, apply(index, kind, tags.data(), int32_t(tags.size()), all) ? 1 : 0);
}

// Add and Remove ignore the last parameter; they take it only to match the signature of HasTags,
// so that TagsRow can call all three through one pointer type.
bool Add(int32_t index, int32_t kind, const char** tags, int32_t n, bool) {
    return TagManager::AddTags(index, kind, tags, n);
}
bool Remove(int32_t index, int32_t kind, const char** tags, int32_t n, bool) {
    return TagManager::RemoveTags(index, kind, tags, n);
}

KW_RESOURCE_BUILTIN(F_AssetAddTags) {
    TagsRow(result, argc, args, "asset_add_tags", "asset_add_tags", Add, false);
}

KW_RESOURCE_BUILTIN(F_AssetRemoveTags) {
    TagsRow(result, argc, args, "asset_remove_tags", "asset_remove_tags", Remove, false);
}

KW_RESOURCE_BUILTIN(F_AssetHasTags) {
    // Differs from asset_has_any_tag in the final flag, true here and false there, which TagsRow
    // passes on to HasTags.
    TagsRow(result, argc, args, "asset_has_tags", "asset_has_tag", TagManager::HasTags, true);
}

KW_RESOURCE_BUILTIN(F_AssetHasAnyTag) {
    TagsRow(result, argc, args, "asset_has_any_tag", "asset_has_tag", TagManager::HasTags, false);
}

KW_RESOURCE_BUILTIN(F_AssetClearTags) {
    Value_SetReal(result, 0);
    int32_t index = -1, kind = -1;
    if (!AssetArg("asset_clear_tags", argc, args, 1, 2, &index, &kind)) return;
    Value_SetReal(result, TagManager::ClearTags(index, kind) ? 1 : 0);
}

}  // namespace

void Tags_RegisterBuiltins() {
    // The number given with each row is the smallest argument count its function accepts; the
    // optional kind is not included. asset_add_tags is registered with 2, while TagsRow takes 2 or
    // 3.
    Builtin_Register("tag_get_asset_ids", F_TagGetAssetIds, 2);
    Builtin_Register("tag_get_assets", F_TagGetAssets, 1);
    Builtin_Register("asset_get_tags", F_AssetGetTags, 1);
    Builtin_Register("asset_add_tags", F_AssetAddTags, 2);
    Builtin_Register("asset_remove_tags", F_AssetRemoveTags, 2);
    Builtin_Register("asset_has_tags", F_AssetHasTags, 2);
    Builtin_Register("asset_has_any_tag", F_AssetHasAnyTag, 2);
    Builtin_Register("asset_clear_tags", F_AssetClearTags, 1);
}
