// What the resource built-ins of this folder share: the asset kinds whose
// tables this folder reaches through its own small adapters, and the
// registration of each family of rows.
#pragma once

#include <stdint.h>

#include <vector>

struct RValue;
class ZBObjectBase;

// A row of the registry; a row need not use every parameter.
#define KW_RESOURCE_BUILTIN(name)                                                                       \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] ZBObjectBase* self,                   \
              [[maybe_unused]] ZBObjectBase* other, [[maybe_unused]] int argc, [[maybe_unused]] RValue* args)

// ---- fonts (Function_ResourceFont.cpp) ----
int32_t ResourceFont_Count();
bool ResourceFont_Exists(int32_t index);
const char* ResourceFont_GetName(int32_t index);  // null when missing
int32_t ResourceFont_FindByName(const char* name);
void ResourceFont_CollectIds(std::vector<int32_t>* out);

// ---- sequences and animation curves (Function_ResourceSequence.cpp) ----
int32_t ResourceSequence_FindByName(const char* name);
const char* ResourceSequence_GetName(int32_t index);  // null when missing
void ResourceSequence_CollectIds(std::vector<int32_t>* out);
int32_t ResourceCurve_FindByName(const char* name);
const char* ResourceCurve_GetName(int32_t index);  // null when missing
void ResourceCurve_CollectIds(std::vector<int32_t>* out);

// ---- the families of rows, in registration order ----
void ResourceSprite_RegisterBuiltins();
void ResourceFont_RegisterBuiltins();
void ResourceScript_RegisterBuiltins();
void ResourceObject_RegisterBuiltins();
void ResourceAsset_RegisterBuiltins();
void ResourceSequence_RegisterBuiltins();
void LayerFx_RegisterBuiltins();  // Function_LayerFx.cpp: fx_* and the layer effect rows
void Tags_RegisterBuiltins();

// ---- argument readers shared by the rows ----
// *result (released first) becomes a reference of typeCode to index.
void Resource_SetRef(RValue* result, uint32_t typeCode, int32_t index);
