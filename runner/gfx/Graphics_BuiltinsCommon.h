// Small helpers the graphics built-ins share: results and argument arrays.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;

// result := a new array of n reals.
void Builtin_ResultReals(RValue* result, const double* values, int n);
// Reads a 16-element array value into m; false when value is not an array
// of 16 elements.
bool Builtin_ReadMatrix(const RValue* value, float* m);
// The array record of an array value, or null.
struct ArrayData* Builtin_ArrayOf(const RValue* value);

struct GpuTexture;
// A texture argument: a texture id, or a pointer value holding a texture page
// entry (whose page is used); -1 means none. The device texture, loading it
// when needed; null for none. *known is false for a number or page that
// names no texture.
GpuTexture* Builtin_TextureArg(const RValue* args, int i, bool* known, int* id);
