// The matrix built-ins: device matrices, builders, products and the script
// matrix stack (which never touches the device by itself).
#include <cstring>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_BuiltinsCommon.h"
#include "runner/gfx/Matrix.h"

namespace {

// Deepest level of the script matrix stack.
constexpr int kMatrixStackTop = kMatrixStackLevels - 1;

// Only level 0 needs setting up: a push writes the level it opens before depth moves to it, so
// nothing above depth is read before it is written. depth is the index of the current level, from
// 0 to kMatrixStackTop, not a count.
struct MatrixStack {
  float levels[kMatrixStackLevels][16];
  int depth = 0;
  MatrixStack() { Matrix_Identity(levels[0]); }
};
MatrixStack g_stack;

// Built-in counts are not enforced by callers: a routine that reads fixed
// arguments checks that they are there before it reads them.
bool HasArgs(const char* name, int argc, int want) {
  if (argc >= want) return true;
  Error_ReportRuntime("%s: Illegal argument count expected %d got %d", name, want, argc);
  return false;
}

// Script arrays hold reals, so the floats are widened to double, which changes no value; the
// element order stays the same.
void ResultMatrix(RValue* result, const float* m) {
  double d[16];
  for (int i = 0; i < 16; ++i) d[i] = double(m[i]);
  Builtin_ResultReals(result, d, 16);
}

void F_MatrixGet(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  if (!HasArgs("matrix_get", argc, 1)) return;
  const int type = Arg_GetInt32(args, 0);
  // The range is checked before GR_GetMatrixRef is asked, so 3 or -1 ends in the error and leaves
  // the result as it was.
  if (type < 0 || type > 2) {
    Error_ReportRuntime("Illegal matrix type");
    return;
  }
  ResultMatrix(result, GR_GetMatrixRef(type));
}

void F_MatrixSet(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  if (!HasArgs("matrix_set", argc, 2)) return;
  GR_SetMatrixFromValue(Arg_GetInt32(args, 0), &args[1]);
}

void F_MatrixBuildIdentity(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
  float m[16];
  Matrix_Identity(m);
  ResultMatrix(result, m);
}

void F_MatrixBuild(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  // Exactly nine are wanted here, not a minimum as with HasArgs. They go on in the order of
  // Matrix_Build: position in a[0..2], angles in degrees in a[3..5], scales in a[6..8].
  if (argc != 9) {
    Error_ReportRuntime("Illegal argument count or type");
    return;
  }
  float a[9];
  for (int i = 0; i < 9; ++i) a[i] = Arg_GetFloat(args, i);
  float m[16];
  Matrix_Build(m, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  ResultMatrix(result, m);
}

void F_MatrixBuildLookAt(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  if (!HasArgs("matrix_build_lookat", argc, 9)) return;
  float a[9];
  for (int i = 0; i < 9; ++i) a[i] = Arg_GetFloat(args, i);
  float m[16];
  // a holds eye in 0..2, at in 3..5 and up in 6..8, hence the steps of three.
  Matrix_BuildLookAt(m, a, a + 3, a + 6);
  ResultMatrix(result, m);
}

void F_MatrixBuildOrtho(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  if (!HasArgs("matrix_build_projection_ortho", argc, 4)) return;
  float m[16];
  Matrix_BuildOrtho(m, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
  ResultMatrix(result, m);
}

void F_MatrixBuildPerspective(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  if (!HasArgs("matrix_build_projection_perspective", argc, 4)) return;
  const float w = Arg_GetFloat(args, 0), h = Arg_GetFloat(args, 1);
  if (w == 0 || h == 0) {
    Error_ReportRuntime("matrix_build_projection_perspective() - can't have width or height of zero");
    return;
  }
  float m[16];
  Matrix_BuildPerspective(m, w, h, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
  ResultMatrix(result, m);
}

void F_MatrixBuildPerspectiveFov(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  if (!HasArgs("matrix_build_projection_perspective_fov", argc, 4)) return;
  const float fov = Arg_GetFloat(args, 0), aspect = Arg_GetFloat(args, 1);
  if (fov == 0 || aspect == 0) {
    Error_ReportRuntime("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
    return;
  }
  float m[16];
  // Scripts give the angle in degrees and the builder takes radians: 60 becomes about 1.0472. The
  // zero test above runs on the degrees.
  Matrix_BuildPerspectiveFov(m, fov * kDegToRad, aspect, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
  ResultMatrix(result, m);
}

void F_MatrixMultiply(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  if (argc != 2) {
    Error_ReportRuntime("Illegal argument count expected 2 got %d", argc);
    return;
  }
  if (!Builtin_ArrayOf(&args[0]) || !Builtin_ArrayOf(&args[1])) {
    Error_ReportRuntime("Illegal argument type expected array");
    return;
  }
  float a[16], b[16], m[16];
  if (!Builtin_ReadMatrix(&args[0], a) || !Builtin_ReadMatrix(&args[1], b)) {
    Error_ReportRuntime("Illegal matrix expected array with 16 elements");
    return;
  }
  // m is a buffer of its own because the output may be neither input. The argument order is kept,
  // so the result applies the first script matrix before the second.
  Matrix_Multiply(m, a, b);
  ResultMatrix(result, m);
}

void F_MatrixTransformVertex(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  float m[16];
  // A matrix that is not an array of 16 numbers cannot be read safely.
  if (argc < 4 || !Builtin_ReadMatrix(&args[0], m)) {
    Error_ReportRuntime("Illegal argument type");
    return;
  }
  // Without a fifth argument w is 1, so the translation in elements 12..14 counts: with 10, 20, 0
  // there and an otherwise identity matrix, (1, 2, 0) gives (11, 22, 0). A given w is used as it
  // is, and the result then has four elements instead of three.
  const bool withW = argc >= 5;
  float out[4];
  Matrix_TransformVertex(m, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                         withW ? Arg_GetFloat(args, 4) : 1.0f, out);
  const double d[4] = {out[0], out[1], out[2], out[3]};
  Builtin_ResultReals(result, d, withW ? 4 : 3);
}

void F_MatrixInverse(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  if (argc != 1) {
    Error_ReportRuntime("matrix_inverse: Illegal argument count expected 1 got %d", argc);
    return;
  }
  if (!Builtin_ArrayOf(&args[0])) {
    Error_ReportRuntime("matrix_inverse: Illegal argument type expected array");
    return;
  }
  float m[16];
  if (!Builtin_ReadMatrix(&args[0], m)) {
    Error_ReportRuntime("matrix_inverse: Illegal matrix expected array with 16 elements");
    return;
  }
  // A matrix with determinant 0, such as one that scales x by 0, raises no error: the result is
  // left untouched.
  if (Matrix_Invert(m)) ResultMatrix(result, m);
}

void F_MatrixStackPush(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  // Level 50 is the last, so after 50 pushes from level 0 the next one is refused before
  // levels[depth + 1] could lie past the array.
  if (g_stack.depth >= kMatrixStackTop) {
    Error_ReportRuntime("matrix_stack_push() - stack is full");
    return;
  }
  if (argc >= 1) {
    float m[16];
    if (!Builtin_ArrayOf(&args[0])) {
      Error_ReportRuntime("matrix_stack_push() - argument must be matrix");
      return;
    }
    if (!Builtin_ReadMatrix(&args[0], m)) {
      Error_ReportRuntime("matrix_stack_push() - matrix not valid");
      return;
    }
    // The new level is m x current, so m applies first and the transforms already stacked follow.
    // The target is the level above, never an input of the product.
    Matrix_Multiply(g_stack.levels[g_stack.depth + 1], m, g_stack.levels[g_stack.depth]);
  } else {
    std::memcpy(g_stack.levels[g_stack.depth + 1], g_stack.levels[g_stack.depth], 64);
  }
  // Moving up last means that a rejected argument leaves the stack as it was.
  ++g_stack.depth;
}

void F_MatrixStackPop(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
  // A pop at level 0 stays there but resets it to the identity, dropping whatever matrix_stack_set
  // had put in it. Other pops just step down; the level left behind keeps its old values until a
  // push overwrites it.
  if (--g_stack.depth < 0) {
    g_stack.depth = 0;
    Matrix_Identity(g_stack.levels[0]);
  }
}

void F_MatrixStackSet(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
  if (argc != 1 || !Builtin_ArrayOf(&args[0])) {
    Error_ReportRuntime("matrix_stack_set() - expects matrix");
    return;
  }
  float m[16];
  if (!Builtin_ReadMatrix(&args[0], m)) {
    Error_ReportRuntime("matrix_stack_set() - Illegal matrix");
    return;
  }
  // Replaces the current level outright, without multiplying by the level below. depth does not
  // change, so at level 0 the stack still counts as empty.
  std::memcpy(g_stack.levels[g_stack.depth], m, 64);
}

void F_MatrixStackClear(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Matrix_StackClear(); }

void F_MatrixStackTop(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
  ResultMatrix(result, g_stack.levels[g_stack.depth]);
}

void F_MatrixStackIsEmpty(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
  Value_SetReal(result, g_stack.depth == 0 ? 1.0 : 0.0);
}

}  // namespace

void Matrix_StackClear() {
  g_stack.depth = 0;
  Matrix_Identity(g_stack.levels[0]);
}

void Matrix_RegisterBuiltins() {
  Builtin_Register("matrix_get", F_MatrixGet, 1);
  Builtin_Register("matrix_set", F_MatrixSet, 2);
  Builtin_Register("matrix_build_identity", F_MatrixBuildIdentity, 0);
  Builtin_Register("matrix_build", F_MatrixBuild, 9);
  Builtin_Register("matrix_build_lookat", F_MatrixBuildLookAt, 9);
  Builtin_Register("matrix_build_projection_ortho", F_MatrixBuildOrtho, 4);
  Builtin_Register("matrix_build_projection_perspective", F_MatrixBuildPerspective, 4);
  Builtin_Register("matrix_build_projection_perspective_fov", F_MatrixBuildPerspectiveFov, 4);
  Builtin_Register("matrix_multiply", F_MatrixMultiply, 2);
  // The count registered is that of the shortest form: the routine also takes a fifth argument, w.
  // matrix_stack_push likewise is registered with 0 and takes an optional matrix.
  Builtin_Register("matrix_transform_vertex", F_MatrixTransformVertex, 4);
  Builtin_Register("matrix_inverse", F_MatrixInverse, 1);
  Builtin_Register("matrix_stack_push", F_MatrixStackPush, 0);
  Builtin_Register("matrix_stack_pop", F_MatrixStackPop, 0);
  Builtin_Register("matrix_stack_set", F_MatrixStackSet, 1);
  Builtin_Register("matrix_stack_clear", F_MatrixStackClear, 0);
  Builtin_Register("matrix_stack_top", F_MatrixStackTop, 0);
  Builtin_Register("matrix_stack_is_empty", F_MatrixStackIsEmpty, 0);
}

// ---- shared helpers

ArrayData* Builtin_ArrayOf(const RValue* value) {
  return Value_Kind(value) == VALUE_ARRAY ? value->arr : nullptr;
}

bool Builtin_ReadMatrix(const RValue* value, float* m) {
  const ArrayData* a = Builtin_ArrayOf(value);
  // Any length but 16 is refused before m is touched, so a false result leaves m unwritten.
  if (!a || a->length != 16) return false;
  for (int i = 0; i < 16; ++i) m[i] = float(Value_ToReal(&a->elements[i]));
  return true;
}

void Builtin_ResultReals(RValue* result, const double* values, int n) {
  // The old value is released before the fields are overwritten, so values must not point into it;
  // the callers here pass local arrays.
  Value_Free(result);
  result->flags = 0;
  result->kind = VALUE_ARRAY;
  result->arr = Array_Create();
  // The last element first, so the array is sized once.
  for (int i = n - 1; i >= 0; --i) {
    RValue e;
    Value_InitReal(&e, values[i]);
    Value_SetArrayElement(result, &e, nullptr, i);
  }
}
