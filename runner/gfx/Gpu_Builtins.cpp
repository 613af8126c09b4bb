// The gpu built-ins: script access to the render and sampler states, the
// GPU state stack, scissor, draw depth, sprite culling and batch flushes.
//
// Every routine first sets its result (setters the real -1, getters 0 or -1),
// then checks its argument count and reports a wrong one by its own text.
#include "runner/base/Console.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/gfx/Lights.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_BuiltinsCommon.h"

// Script calls become reads and writes of the 32-bit words RenderStateManager holds, and
// Graphics3D_RegisterBuiltins ties the script names to the routines. A setter converts its
// arguments to state words and a getter turns the words back into script values, so both sides
// must agree on a word's encoding: plain integer, float bits or a renumbered blend equation.
// Routines that differ just in state, encoding and error text come from macros and templates,
// while those that touch several states at once are written out. gpu_get_state and gpu_set_state
// move the whole state through a ds_map instead, by way of GpuState_Visit and GpuState_SetByKey,
// holding the ds mutex while they work on the map.
void Matrix_RegisterBuiltins();

namespace {

// The two instance parameters stay unnamed because no routine here uses the calling instance. A
// body that leaves argc or args unread casts them to void to avoid unused-parameter warnings.
#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

using RSM = RenderStateManager;

// Called before the argument checks, so that an early return still leaves a defined result of -1
// for the script.
void SetMinusOne(RValue* result) { Value_SetReal(result, -1.0); }

// A wrong argument count: the text and false.
bool CountIs(int argc, int want, const char* text) {
  // Callers must return at once on false, because they go on to read args[0] to args[want - 1],
  // which a short call does not supply.
  if (argc == want) return true;
  // The text goes through "%s" so that a percent sign in it could not be taken for a format
  // directive.
  Error_ReportRuntime("%s", text);
  return false;
}

// The script's blend equation numbers against the state's.
uint32_t EquationFromScript(int32_t n) {
  // Script numbers 2, 3, 4 and 5 become state numbers 4, 1, 3 and 2. Script number 1 and numbers
  // outside 2..5 fall to 0, the state's default equation. EquationToScript holds the reverse
  // table, so a change to one needs the same change in the other.
  switch (n) {
    case 2: return 4;
    case 3: return 1;
    case 4: return 3;
    case 5: return 2;
    default: return 0;
  }
}
// Reverse of EquationFromScript: script 3 is stored as 1 and 1 reads back as 3. State 0 reads as
// 1, so an unknown script number such as 9 is stored as 0 and comes back as 1.
double EquationToScript(uint32_t n) {
  switch (n) {
    case 1: return 3;
    case 2: return 5;
    case 3: return 4;
    case 4: return 2;
    default: return 1;
  }
}

// The values of a call that takes `count` arguments or one array of them
// (at least `count` elements, or exactly with exact): fills values and gives
// true; else reports countText or arrayText and gives false.
bool ArgsOrArray(int argc, RValue* args, int count, bool exact, const char* countText, const char* arrayText,
                 const RValue** values) {
  // The pointers put in values are borrowed from args or from the array's own elements; nothing is
  // copied, so they must be used before either changes. The caller's values array needs room for
  // count entries.
  if (argc == count) {
    for (int i = 0; i < count; ++i) values[i] = &args[i];
    return true;
  }
  // This form cannot be confused with the one above, since the callers ask for 2 or 4 values and a
  // single argument is therefore free to mean an array.
  if (argc == 1 && Value_Kind(&args[0]) == VALUE_ARRAY) {
    const ArrayData* a = args[0].arr;
    // An array value with no data counts as length 0, so it ends in the array error and is not
    // dereferenced.
    const int n = a ? a->length : 0;
    // With count 2 and exact false, an array of 3 passes and its third element is ignored. With
    // count 4 and exact true, lengths 3 and 5 are both rejected.
    if (exact ? n != count : n < count) {
      Error_ReportRuntime("%s", arrayText);
      return false;
    }
    // Element kinds are not looked at here; the caller converts each value with the Value_To
    // function its state needs.
    for (int i = 0; i < count; ++i) values[i] = &a->elements[i];
    return true;
  }
  // Reached for a wrong argument count and also for a single argument that is not an array, so
  // both get the count text.
  Error_ReportRuntime("%s", countText);
  return false;
}

// ---- stack and flushes

KW_BUILTIN(F_GpuPushState) {
  (void)argc, (void)args;
  // Set before the push, as in the other setters; the argument count is not checked, and extra
  // arguments have no effect.
  SetMinusOne(result);
  RSM::PushState();
}

// Counterpart of F_GpuPushState. The state stack itself lives in RenderStateManager, so nothing
// about its depth is kept here.
KW_BUILTIN(F_GpuPopState) {
  (void)argc, (void)args;
  SetMinusOne(result);
  RSM::PopState(false);
}

// Float states go in as reals, the others as 64-bit integers holding the
// unsigned 32-bit state.
void AddStateToMap(void* user, const char* key, double value, bool isFloat) {
  // user is the address of the map id local to F_GpuGetState, which stays valid because
  // GpuState_Visit calls back before it returns.
  const int32_t map = *static_cast<int32_t*>(user);
  if (isFloat) {
    DsMap_AddRealById(map, key, value);
  } else {
    // A double holds 32-bit unsigned integers exactly, so a mask of all bits arrives as 4294967295
    // and goes into the map as that positive number, which StateWord later narrows back to
    // 0xFFFFFFFF.
    DsMap_AddInt64ById(map, key, int64_t(value), 0);
  }
}

// A new map of every state, keyed as gpu_set_state reads them.
KW_BUILTIN(F_GpuGetState) {
  (void)argc, (void)args;
  // The -1 stays as the result when the map cannot be created.
  Value_SetReal(result, -1.0);
  // Held until the routine returns, so the map is created and filled under one hold of the lock.
  DsMutexHold hold;
  int32_t map = DsMap_CreateFromPairs(0);
  if (map < 0) return;
  // Adds 26 render states and one entry for each sampler kind and stage, such as "magfilter0" to
  // "magfilter7".
  GpuState_Visit(AddStateToMap, &map);
  // The script receives the map's id. Nothing here destroys the map, so it stays until the script
  // does so.
  Value_SetReal(result, map);
}

// Sets the states the map's string keys name, in the map's order; other keys
// are passed over.
KW_BUILTIN(F_GpuSetState) {
  SetMinusOne(result);
  if (!CountIs(argc, 1, "gpu_set_state() - wrong number of arguments - should take ds_map")) return;
  // The argument is converted before the mutex is taken; the lookup comes after, so that the map
  // found stays protected during the walk.
  int32_t id = Arg_GetInt32(args, 0);
  DsMutexHold hold;
  CDS_Map* map = DsMap_GetById(id);
  if (map == nullptr) {
    // An invalid id is reported before a state has been written, so the states stay as they were.
    Error_ReportRuntime("gpu_set_state() - ds_map index is invalid");
    return;
  }
  // The walk order matters when two keys name the same state: "magfilter" and "magfilter0" both
  // write stage 0, and the one visited later wins.
  for (DsHashNode* node = map->FirstNode(); node != nullptr; node = map->NextNode(node)) {
    const RValue* key = &node->entry->key;
    // Map keys can be of other kinds, such as numbers. The kind is tested first because str is
    // meaningful for strings alone.
    if (Value_Kind(key) != VALUE_STRING || key->str == nullptr) continue;
    // The returned bool is dropped on purpose of the loop: an unknown name or a stage above 7
    // gives false, and the remaining keys are still applied.
    GpuState_SetByKey(RefString_GetText(key->str), &node->entry->value);
  }
}

KW_BUILTIN(F_DrawFlush) {
  (void)argc, (void)args;
  // Sends the vertices batched so far to be drawn now, so that they do not wait for a later flush.
  VertexBuilder_Flush();
  Value_SetReal(result, 0);
}

// ---- plain state setters and getters

// Setters that store the argument as an integer (asBool: as 0 or 1).
#define KW_SET_STATE(fn, state, asBool, text)                                    \
  KW_BUILTIN(fn) {                                                               \
    SetMinusOne(result);                                                         \
    if (!CountIs(argc, 1, text)) return;                                         \
    RSM::SetState(state, asBool ? (Arg_GetBool(args, 0) ? 1u : 0u) : uint32_t(Arg_GetInt32(args, 0))); \
  }

// Getters: the state as a boolean (state != 0) or as a number.
#define KW_GET_STATE(fn, state, asBool, text)                                    \
  KW_BUILTIN(fn) {                                                               \
    (void)args;                                                                  \
    Value_SetReal(result, 0);                                                    \
    if (!CountIs(argc, 0, text)) return;                                         \
    if (asBool) Value_SetBool(result, RSM::GetState(state) != 0);                \
    else Value_SetReal(result, double(int32_t(RSM::GetState(state))));           \
  }

// With asBool false the number is stored as it stands, so an enable given as 2 is stored as 2 and
// its getter still gives true, because it tests for non-zero. Number getters go through int32_t: a
// stencil mask set to -1 is stored as 0xFFFFFFFF and reads back as -1, whereas gpu_get_state lists
// the same word as 4294967295.
KW_SET_STATE(F_SetBlendEnable, RS_ALPHABLENDENABLE, false,
             "gpu_set_blendenable() - wrong number of parameters (takes a single true/false parameter)")
KW_GET_STATE(F_GetBlendEnable, RS_ALPHABLENDENABLE, true, "gpu_get_blendenable() - shouldn't take any arguments")
KW_SET_STATE(F_SetAlphaTestEnable, RS_ALPHATESTENABLE, true,
             "gpu_set_alphatestenable() - wrong number of parameters (takes a single true/false parameter)")
KW_SET_STATE(F_SetAlphaTestRef, RS_ALPHAREF, false,
             "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)")
KW_GET_STATE(F_GetAlphaTestEnable, RS_ALPHATESTENABLE, true, "gpu_get_alphatestenable() - shouldn't take any arguments")
KW_GET_STATE(F_GetAlphaTestRef, RS_ALPHAREF, false, "gpu_get_alphatestref() - shouldn't take any arguments")
KW_SET_STATE(F_SetZTestEnable, RS_ZTESTENABLE, false,
             "gpu_set_ztestenable() - wrong number of parameters (takes a single true/false parameter)")
KW_SET_STATE(F_SetZWriteEnable, RS_ZWRITEENABLE, true,
             "gpu_set_zwriteenable() - wrong number of parameters (takes a single true/false parameter)")
KW_SET_STATE(F_SetZFunc, RS_ZFUNC, false, "gpu_set_zfunc() - should be passed a single parameter")
KW_GET_STATE(F_GetZTestEnable, RS_ZTESTENABLE, true, "gpu_get_ztestenable() - shouldn't take any arguments")
KW_GET_STATE(F_GetZWriteEnable, RS_ZWRITEENABLE, true, "gpu_get_zwriteenable() - shouldn't take any arguments")
KW_GET_STATE(F_GetZFunc, RS_ZFUNC, false, "gpu_get_zfunc() - shouldn't take any arguments")
KW_SET_STATE(F_SetCullMode, RS_CULLMODE, false, "gpu_set_cullmode() - should be passed a single parameter")
KW_GET_STATE(F_GetCullMode, RS_CULLMODE, false, "gpu_get_cullmode() - shouldn't take any arguments")
KW_SET_STATE(F_SetStencilEnable, RS_STENCILENABLE, true, "gpu_set_stencil_enable() - should be passed a single parameter")
KW_SET_STATE(F_SetStencilRef, RS_STENCILREF, false, "gpu_set_stencil_ref() - should be given a single parameter")
KW_SET_STATE(F_SetStencilReadMask, RS_STENCILMASK, false,
             "gpu_set_stencil_read_mask() - should be given a single parameter")
KW_SET_STATE(F_SetStencilWriteMask, RS_STENCILWRITEMASK, false,
             "gpu_set_stencil_write_mask() - should be given a single parameter")
KW_GET_STATE(F_GetStencilEnable, RS_STENCILENABLE, true, "gpu_get_stencil_enable() - shouldn't take any arguments")
KW_GET_STATE(F_GetStencilFunc, RS_STENCILFUNC, false, "gpu_get_stencil_func() - shouldn't take any arguments")
KW_GET_STATE(F_GetStencilRef, RS_STENCILREF, false, "gpu_get_stencil_ref() - shouldn't take any arguments")
KW_GET_STATE(F_GetStencilReadMask, RS_STENCILMASK, false, "gpu_get_stencil_read_mask() - shouldn't take any arguments")
KW_GET_STATE(F_GetStencilWriteMask, RS_STENCILWRITEMASK, false,
             "gpu_get_stencil_write_mask() - shouldn't take any arguments")
KW_GET_STATE(F_GetStencilFail, RS_STENCILFAIL, false, "gpu_get_stencil_fail() - shouldn't take any arguments")
KW_GET_STATE(F_GetStencilDepthFail, RS_STENCILZFAIL, false,
             "gpu_get_stencil_depth_fail() - shouldn't take any arguments")
KW_GET_STATE(F_GetStencilPass, RS_STENCILPASS, false, "gpu_get_stencil_pass() - shouldn't take any arguments")
KW_GET_STATE(F_GetBlendSrc, RS_SRCBLEND, false, "gpu_get_blendmode_src() - shouldn't take any arguments")
KW_GET_STATE(F_GetBlendDest, RS_DESTBLEND, false, "gpu_get_blendmode_dest() - shouldn't take any arguments")
KW_GET_STATE(F_GetBlendSrcAlpha, RS_SRCBLENDALPHA, false, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments")
KW_GET_STATE(F_GetBlendDestAlpha, RS_DESTBLENDALPHA, false,
             "gpu_get_blendmode_destalpha() - shouldn't take any arguments")

// Stencil comparison and operations take only their 1..8 numbers.
#define KW_SET_STENCIL(fn, state, text, invalid)                                 \
  KW_BUILTIN(fn) {                                                               \
    SetMinusOne(result);                                                         \
    if (!CountIs(argc, 1, text)) return;                                         \
    const int32_t v = Arg_GetInt32(args, 0);                                     \
    if (v < 1 || v > 8) {                                                        \
      Error_ReportRuntime("%s", invalid);                                        \
      return;                                                                    \
    }                                                                            \
    RSM::SetState(state, uint32_t(v));                                           \
  }

constexpr const char* kInvalidStencilOp = "Invalid argument stencil_op - should be one of the stencilop_* constants";
// The range test comes before the write, so 0 or 9 is reported and the former state stays.
// Comparison functions and stencil operations share the 1..8 range, which is why one macro serves
// the four setters and just the error text differs.
KW_SET_STENCIL(F_SetStencilFunc, RS_STENCILFUNC, "gpu_set_stencil_func() - should be given a single parameter",
               "Invalid argument cmp_func - should be one of the cmpfunc_* constants")
KW_SET_STENCIL(F_SetStencilFail, RS_STENCILFAIL, "gpu_set_stencil_fail() - should be passed a single parameter",
               kInvalidStencilOp)
KW_SET_STENCIL(F_SetStencilDepthFail, RS_STENCILZFAIL,
               "gpu_set_stencil_depth_fail() - should be passed a single parameter", kInvalidStencilOp)
KW_SET_STENCIL(F_SetStencilPass, RS_STENCILPASS, "gpu_set_stencil_pass() - should be passed a single parameter",
               kInvalidStencilOp)

// ---- blending

KW_BUILTIN(F_SetBlendMode) {
  // Expands one mode number into source factor, destination factor and equation, then writes the
  // triple to the colour and alpha states alike.
  SetMinusOne(result);
  if (!CountIs(argc, 1, "gpu_set_blendmode() - should be passed a single parameter")) return;
  // The starting values are mode 0, and a number outside 1..5 keeps them too, so an unknown mode
  // gives normal blending and no error.
  uint32_t src = 5, dest = 6, eq = 0;
  switch (Arg_GetInt32(args, 0)) {
    // Each case sets its full triple, so the table can be read row by row. Mode 3, for example,
    // gives source 1, destination 4 and equation 0.
    case 1: src = 5; dest = 2; eq = 0; break;
    case 2: src = 5; dest = 4; eq = 0; break;
    case 3: src = 1; dest = 4; eq = 0; break;
    case 4: src = 2; dest = 2; eq = 3; break;
    case 5: src = 5; dest = 2; eq = 2; break;
    default: break;
  }
  RSM::SetState(RS_SRCBLEND, src);
  RSM::SetState(RS_DESTBLEND, dest);
  RSM::SetState(RS_BLENDOP, eq);
  // The alpha states are written even though separate alpha is turned off below. F_GetBlendMode
  // compares them with the colour states, and stale alpha factors would make it answer -1.
  RSM::SetState(RS_SRCBLENDALPHA, src);
  RSM::SetState(RS_DESTBLENDALPHA, dest);
  RSM::SetState(RS_BLENDOPALPHA, eq);
  // Clears what an earlier _sepalpha call may have switched on, so that one set of factors applies
  // to colour and alpha.
  RSM::SetState(RS_SEPARATEALPHABLENDENABLE, 0);
}

KW_BUILTIN(F_GetBlendMode) {
  (void)args;
  SetMinusOne(result);
  if (!CountIs(argc, 0, "gpu_get_blendmode() - shouldn't take any arguments")) return;
  // The mode number itself is not stored anywhere; it is worked out again from the factors in the
  // state.
  const uint32_t src = RSM::GetState(RS_SRCBLEND), dest = RSM::GetState(RS_DESTBLEND);
  // Differing alpha factors match no simple mode, so the preset -1 stays. After
  // gpu_set_blendmode_ext_sepalpha(5, 6, 5, 2) the destinations are 6 and 2, and the result is -1.
  if (src != RSM::GetState(RS_SRCBLENDALPHA) || dest != RSM::GetState(RS_DESTBLENDALPHA)) return;
  double mode = -1;
  // The four factor pairs are distinct, so the order of the tests does not matter. A pair outside
  // them, such as 2 and 1, leaves mode at -1.
  if (src == 1 && dest == 4) mode = 3;
  else if (src == 5 && dest == 2) mode = 1;
  else if (src == 5 && dest == 4) mode = 2;
  else if (src == 5 && dest == 6) mode = 0;
  Value_SetReal(result, mode);
}

KW_BUILTIN(F_SetBlendModeExt) {
  SetMinusOne(result);
  const RValue* v[2];
  // Accepts gpu_set_blendmode_ext(5, 6) as well as the array [5, 6]; a longer array is allowed and
  // its first two values count.
  if (!ArgsOrArray(argc, args, 2, false, "gpu_set_blendmode_ext() - should be passed two parameters",
                   "gpu_set_blendmode_ext() - invalid array (must be 2 values)", v))
    return;
  // Both values are converted before the first state is written. The blend equation is not
  // touched, so one set earlier stays in force.
  const uint32_t src = uint32_t(Value_ToInt32(v[0])), dest = uint32_t(Value_ToInt32(v[1]));
  RSM::SetState(RS_SRCBLEND, src);
  // Mirrored into the alpha factors so that the colour and alpha getters agree and F_GetBlendMode
  // can still recognise the pair.
  RSM::SetState(RS_SRCBLENDALPHA, src);
  RSM::SetState(RS_DESTBLEND, dest);
  RSM::SetState(RS_DESTBLENDALPHA, dest);
  RSM::SetState(RS_SEPARATEALPHABLENDENABLE, 0);
}

KW_BUILTIN(F_SetBlendModeExtSepAlpha) {
  SetMinusOne(result);
  const RValue* v[4];
  // The order is colour source, colour destination, alpha source, alpha destination. Unlike the
  // two-value form, an array must have exactly four elements.
  if (!ArgsOrArray(argc, args, 4, true, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                   "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)", v))
    return;
  RSM::SetState(RS_SRCBLEND, uint32_t(Value_ToInt32(v[0])));
  RSM::SetState(RS_DESTBLEND, uint32_t(Value_ToInt32(v[1])));
  RSM::SetState(RS_SRCBLENDALPHA, uint32_t(Value_ToInt32(v[2])));
  RSM::SetState(RS_DESTBLENDALPHA, uint32_t(Value_ToInt32(v[3])));
  // Without this flag the alpha factors just stored would not be used apart from the colour ones.
  // Equations are left as they are.
  RSM::SetState(RS_SEPARATEALPHABLENDENABLE, 1);
}

KW_BUILTIN(F_GetBlendModeExt) {
  (void)args;
  SetMinusOne(result);
  if (!CountIs(argc, 0, "gpu_get_blendmode_ext() - shouldn't take any arguments")) return;
  // Gives the colour pair alone, in the order gpu_set_blendmode_ext takes it, so the returned
  // array can be passed straight back.
  const double d[2] = {double(RSM::GetState(RS_SRCBLEND)), double(RSM::GetState(RS_DESTBLEND))};
  Builtin_ResultReals(result, d, 2);
}

KW_BUILTIN(F_GetBlendModeExtSepAlpha) {
  (void)args;
  SetMinusOne(result);
  if (!CountIs(argc, 0, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments")) return;
  // Same order as the four-value setter expects, and exactly four values long, so the array passes
  // its exact length test.
  const double d[4] = {double(RSM::GetState(RS_SRCBLEND)), double(RSM::GetState(RS_DESTBLEND)),
                       double(RSM::GetState(RS_SRCBLENDALPHA)), double(RSM::GetState(RS_DESTBLENDALPHA))};
  Builtin_ResultReals(result, d, 4);
}

KW_BUILTIN(F_SetBlendEquation) {
  SetMinusOne(result);
  if (!CountIs(argc, 1, "gpu_set_blendequation() - should be passed a single parameter")) return;
  // For example, script equation 3 is stored as 1 in both the colour and the alpha equation. The
  // factors stay as they were.
  const uint32_t eq = EquationFromScript(Arg_GetInt32(args, 0));
  RSM::SetState(RS_BLENDOP, eq);
  RSM::SetState(RS_BLENDOPALPHA, eq);
  // The flag is shared with the factors: turning it off here also ends separate alpha factors set
  // by gpu_set_blendmode_ext_sepalpha.
  RSM::SetState(RS_SEPARATEALPHABLENDENABLE, 0);
}

KW_BUILTIN(F_SetBlendEquationSepAlpha) {
  SetMinusOne(result);
  if (!CountIs(argc, 2, "gpu_set_blendequation() - should be passed two parameters")) return;
  // The first argument is the colour equation and the second the alpha one, each translated on its
  // own.
  RSM::SetState(RS_BLENDOP, EquationFromScript(Arg_GetInt32(args, 0)));
  RSM::SetState(RS_BLENDOPALPHA, EquationFromScript(Arg_GetInt32(args, 1)));
  // The flag covers factors too, so the alpha factors now in the state take effect along with the
  // alpha equation.
  RSM::SetState(RS_SEPARATEALPHABLENDENABLE, 1);
}

KW_BUILTIN(F_GetBlendEquation) {
  (void)args;
  SetMinusOne(result);
  if (!CountIs(argc, 0, "gpu_get_blendequation() - shouldn't take any arguments")) return;
  // Reports the colour equation; a script that set the two apart reads both with
  // gpu_get_blendequation_sepalpha.
  Value_SetReal(result, EquationToScript(RSM::GetState(RS_BLENDOP)));
}

KW_BUILTIN(F_GetBlendEquationSepAlpha) {
  (void)args;
  SetMinusOne(result);
  if (!CountIs(argc, 0, "gpu_get_blendequation_sepalpha() - shouldn't take any arguments")) return;
  // Colour first, then alpha, both translated back to script numbers so that they can be given to
  // the setter again.
  const double d[2] = {EquationToScript(RSM::GetState(RS_BLENDOP)), EquationToScript(RSM::GetState(RS_BLENDOPALPHA))};
  Builtin_ResultReals(result, d, 2);
}

// ---- colour writes and fog

KW_BUILTIN(F_SetColourWriteEnable) {
  SetMinusOne(result);
  const RValue* v[4];
  if (!ArgsOrArray(argc, args, 4, true, "gpu_set_colourwriteenable() - should be passed four parameters",
                   "gpu_set_colourwriteenable() - invalid array (must be 4 values)", v))
    return;
  // Any value other than 0 enables its channel (0.3 and -1 too).
  uint32_t mask = 0;
  // Value i controls bit i, so (1, 0, 0.3, 0) sets bits 0 and 2 and the mask is 5. Comparing as a
  // real is what lets 0.3 count; an integer conversion would lose it.
  for (int i = 0; i < 4; ++i)
    if (Value_ToReal(v[i]) != 0.0) mask |= 1u << i;
  RSM::SetState(RS_COLORWRITEENABLE, mask);
}

KW_BUILTIN(F_GetColourWriteEnable) {
  (void)args;
  SetMinusOne(result);
  if (!CountIs(argc, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments")) return;
  // Undoes the packing of F_SetColourWriteEnable: a mask of 5 gives [true, false, true, false].
  const uint32_t mask = RSM::GetState(RS_COLORWRITEENABLE);
  // The old value is released before kind and arr are overwritten by hand, since afterwards there
  // would be no way to tell what it held.
  Value_Free(result);
  result->flags = 0;
  result->kind = VALUE_ARRAY;
  result->arr = Array_Create();
  // Each write names its index, so the filling order does not change which channel lands where:
  // bit i goes to element i.
  for (int i = 3; i >= 0; --i) {
    RValue e;
    Value_InitBool(&e, (mask >> i) & 1);
    Value_SetArrayElement(result, &e, nullptr, i);
  }
}

KW_BUILTIN(F_SetFog) {
  SetMinusOne(result);
  const RValue* v[4];
  if (!ArgsOrArray(argc, args, 4, true, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
                   "gpu_set_fog() - invalid array (must be 4 values)", v))
    return;
  // Four values are needed even to turn fog off, because the argument check has already run.
  const bool on = Value_ToBool(v[0]);
  RSM::SetState(RS_FOGENABLE, on ? 1 : 0);
  // Turning fog off leaves the stored colour, start and end alone, so gpu_get_fog still reports
  // the last ones set.
  if (!on) return;
  // The top byte is forced to full: a colour of 255 is stored as 0xFF0000FF.
  RSM::SetState(RS_FOGCOLOR, uint32_t(Value_ToInt32(v[1])) | 0xFF000000u);
  // States are 32-bit words, so the distance is stored as the bits of a float. F_GetFog and
  // IsFloatRender treat the fog start and end the same way, and the three must stay in step.
  RSM::SetState(RS_FOGSTART, RenderState_FromFloat(float(Value_ToReal(v[2]))));
  RSM::SetState(RS_FOGEND, RenderState_FromFloat(float(Value_ToReal(v[3]))));
}

KW_BUILTIN(F_GetFog) {
  (void)argc, (void)args;
  // The enable word is reduced to 1 or 0, while the two distances are decoded from float bits;
  // reading them as integers would give meaningless large numbers.
  const double d[4] = {RSM::GetState(RS_FOGENABLE) != 0 ? 1.0 : 0.0, double(RSM::GetState(RS_FOGCOLOR)),
                       double(RenderState_ToFloat(RSM::GetState(RS_FOGSTART))),
                       double(RenderState_ToFloat(RSM::GetState(RS_FOGEND)))};
  Builtin_ResultReals(result, d, 4);
}

// ---- samplers

// Stage argument of the _ext forms: -1 when outside 0..7 (ignored silently).
int StageArg(RValue* args, int i) {
  // Stages 0 and 7 pass through; 8 and -1 both give -1. Callers must test for that before using
  // the stage, and then return with their preset result.
  const int32_t s = Arg_GetInt32(args, i);
  return (s >= 0 && s < kSamplerStages) ? s : -1;
}

// The forms without a stage write the same value to stages 0 to 7, which is why their getters can
// read stage 0 on behalf of the rest.
void SetSamplerAll(int kind, uint32_t value) {
  for (int s = 0; s < kSamplerStages; ++s) RSM::SetSamplerState(s, kind, value);
}

KW_BUILTIN(F_SetTexFilter) {
  SetMinusOne(result);
  if (!CountIs(argc, 1, "gpu_set_texfilter() - should be passed a single parameter")) return;
  // Magnification and minification are set together, with 1 for linear and 0 for point sampling.
  // Mipmap filtering has setters of its own.
  const uint32_t v = Arg_GetBool(args, 0) ? 1 : 0;
  SetSamplerAll(SS_MAGFILTER, v);
  SetSamplerAll(SS_MINFILTER, v);
}

KW_BUILTIN(F_SetTexFilterExt) {
  SetMinusOne(result);
  if (!CountIs(argc, 2, "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)")) return;
  const int s = StageArg(args, 0);
  // Returning before the second argument is converted means a bad stage changes nothing and
  // reports nothing.
  if (s < 0) return;
  const uint32_t v = Arg_GetBool(args, 1) ? 1 : 0;
  RSM::SetSamplerState(s, SS_MAGFILTER, v);
  RSM::SetSamplerState(s, SS_MINFILTER, v);
}

KW_BUILTIN(F_GetTexFilter) {
  (void)args;
  Value_SetReal(result, 0);
  if (!CountIs(argc, 0, "gpu_get_texfilter() - shouldn't take any arguments")) return;
  // Asks the graphics layer's interpolation setting rather than a sampler stage, unlike the _ext
  // form below.
  Value_SetBool(result, GR_GetInterpolation());
}

KW_BUILTIN(F_GetTexFilterExt) {
  Value_SetReal(result, 0);
  if (!CountIs(argc, 1, "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index")) return;
  const int s = StageArg(args, 0);
  // The magnification filter speaks for both, since the filter setters above write the pair alike.
  // A stage out of range leaves the real 0, not a boolean.
  if (s >= 0) Value_SetBool(result, RSM::GetSamplerState(s, SS_MAGFILTER) == 1);
}

KW_BUILTIN(F_SetTexRepeat) {
  SetMinusOne(result);
  if (!CountIs(argc, 1, "gpu_set_texrepeat() - should be passed a single parameter")) return;
  // The sense is reversed: address mode 0 repeats and 1 does not, so a true argument stores 0. The
  // getters test for == 0 for the same reason.
  const uint32_t v = Arg_GetBool(args, 0) ? 0 : 1;
  SetSamplerAll(SS_ADDRESSU, v);
  SetSamplerAll(SS_ADDRESSV, v);
}

KW_BUILTIN(F_SetTexRepeatExt) {
  SetMinusOne(result);
  if (!CountIs(argc, 2, "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)")) return;
  const int s = StageArg(args, 0);
  if (s < 0) return;
  // Same reversed encoding as F_SetTexRepeat; storing the boolean directly would turn repeating
  // off when the script asks for it.
  const uint32_t v = Arg_GetBool(args, 1) ? 0 : 1;
  RSM::SetSamplerState(s, SS_ADDRESSU, v);
  RSM::SetSamplerState(s, SS_ADDRESSV, v);
}

KW_BUILTIN(F_GetTexRepeat) {
  (void)args;
  Value_SetReal(result, 0);
  if (!CountIs(argc, 0, "gpu_get_texrepeat() - shouldn't take any arguments")) return;
  // Stage 0 answers for the rest. A script that gave stages different settings through the _ext
  // form has to read them one by one.
  Value_SetBool(result, RSM::GetSamplerState(0, SS_ADDRESSU) == 0);
}

KW_BUILTIN(F_GetTexRepeatExt) {
  Value_SetReal(result, 0);
  if (!CountIs(argc, 1, "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index")) return;
  const int s = StageArg(args, 0);
  // The horizontal mode stands for both directions, because the repeat setters write U and V
  // alike.
  if (s >= 0) Value_SetBool(result, RSM::GetSamplerState(s, SS_ADDRESSU) == 0);
}

// Sampler setters for all stages (ext: one stage). isFloat stores the float's
// bits; the anisotropy only takes 1..16.
template <int Kind, bool IsFloat>
void SetSampler(RValue* result, int argc, RValue* args, bool ext, const char* text) {
  // The order below matters: the count is checked before args is read, and the value is checked
  // before a stage is written, so a rejected call leaves the samplers untouched.
  SetMinusOne(result);
  if (!CountIs(argc, ext ? 2 : 1, text)) return;
  // Without ext there is no stage argument; the 0 just lets the call pass the next test, and
  // SetSamplerAll does the writing.
  const int s = ext ? StageArg(args, 0) : 0;
  if (s < 0) return;
  // The _ext forms take the stage first, which moves the value to the second argument.
  const int vi = ext ? 1 : 0;
  uint32_t value;
  if (IsFloat) {
    value = RenderState_FromFloat(Arg_GetFloat(args, vi));
  } else {
    const int32_t v = Arg_GetInt32(args, vi);
    // 0 and 17 are refused with the former value kept. This goes to the console and not to the
    // runtime error report. For other kinds the test is false at compile time.
    if (Kind == SS_MAXANISO && (v < 1 || v > 16)) {
      Console_Printf("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
      return;
    }
    // A negative number keeps its bit pattern, so -1 is stored as 0xFFFFFFFF and GetSampler turns
    // it back into -1.
    value = uint32_t(v);
  }
  if (ext) RSM::SetSamplerState(s, Kind, value);
  else SetSamplerAll(Kind, value);
}

// IsFloat must match the setter's for the same kind: 1.0 is stored as 0x3F800000 and would read as
// 1065353216 if taken for an integer. A stage outside 0..7 leaves the result at -1, where the
// filter and repeat getters leave 0.
template <int Kind, bool IsFloat>
void GetSampler(RValue* result, int argc, RValue* args, bool ext, const char* text) {
  SetMinusOne(result);
  if (!CountIs(argc, ext ? 1 : 0, text)) return;
  const int s = ext ? StageArg(args, 0) : 0;
  if (s < 0) return;
  const uint32_t v = RSM::GetSamplerState(s, Kind);
  Value_SetReal(result, IsFloat ? double(RenderState_ToFloat(v)) : double(int32_t(v)));
}

// Makes the four routines of one sampler kind from a single kind and isFloat, so that setters and
// getters cannot disagree on the encoding.
#define KW_SAMPLER(setFn, setExtFn, getFn, getExtFn, kind, isFloat, setText, setExtText, getText, getExtText) \
  KW_BUILTIN(setFn) { SetSampler<kind, isFloat>(result, argc, args, false, setText); }                  \
  KW_BUILTIN(setExtFn) { SetSampler<kind, isFloat>(result, argc, args, true, setExtText); }             \
  KW_BUILTIN(getFn) { GetSampler<kind, isFloat>(result, argc, args, false, getText); }                  \
  KW_BUILTIN(getExtFn) { GetSampler<kind, isFloat>(result, argc, args, true, getExtText); }

// The isFloat column is true for the minimum mip, maximum mip and mip bias, the same three kinds
// IsFloatSampler names in GpuStateMap.cpp. The two lists must agree, or a value set here would be
// misread by gpu_get_state.
KW_SAMPLER(F_SetMipFilter, F_SetMipFilterExt, F_GetMipFilter, F_GetMipFilterExt, SS_MIPFILTER, false,
           "gpu_set_texmipfilter() - should be passed a single parameter",
           "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)",
           "gpu_get_texmipfilter() - shouldn't take any arguments",
           "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index")
KW_SAMPLER(F_SetMipEnable, F_SetMipEnableExt, F_GetMipEnable, F_GetMipEnableExt, SS_MIPENABLE, false,
           "gpu_set_texmipenable() - should be passed a single parameter",
           "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)",
           "gpu_get_texmipenable() - shouldn't take any parameters", "gpu_get_texmipenable_ext() - should take stage index")
KW_SAMPLER(F_SetMinMip, F_SetMinMipExt, F_GetMinMip, F_GetMinMipExt, SS_MINMIP, true,
           "gpu_set_texminmip() - should be passed a single parameter",
           "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)",
           "gpu_get_texminmip() - shouldn't take any parameters",
           "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index")
KW_SAMPLER(F_SetMaxMip, F_SetMaxMipExt, F_GetMaxMip, F_GetMaxMipExt, SS_MAXMIP, true,
           "gpu_set_texmaxmip() - should be passed a single parameter",
           "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)",
           "gpu_get_texmaxmip() - shouldn't take any parameters", "gpu_get_texmaxmip_ext() - should take stage index")
KW_SAMPLER(F_SetMipBias, F_SetMipBiasExt, F_GetMipBias, F_GetMipBiasExt, SS_MIPBIAS, true,
           "gpu_set_texmipbias() - should be passed a single parameter",
           "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)",
           "gpu_get_texmipbias() - shouldn't take any parameters",
           "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index")
KW_SAMPLER(F_SetMaxAniso, F_SetMaxAnisoExt, F_GetMaxAniso, F_GetMaxAnisoExt, SS_MAXANISO, false,
           "gpu_set_texmaxaniso() - should be passed a single parameter",
           "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)",
           "gpu_get_texmaxaniso() - shouldn't take any parameters", "gpu_get_texmaxaniso_ext() - should take stage index")

// ---- depth, culling and scissor

KW_BUILTIN(F_SetDepth) {
  SetMinusOne(result);
  if (!CountIs(argc, 1, "gpu_set_depth() - wrong number of parameters (takes a single numeric parameter)")) return;
  // The depth is kept by the graphics layer and not as a render state, so GpuState_Visit does not
  // list it in the gpu_get_state map.
  GR_SetDrawDepth(Arg_GetFloat(args, 0));
}

KW_BUILTIN(F_GetDepth) {
  (void)args;
  Value_SetReal(result, 0);
  if (!CountIs(argc, 0, "gpu_get_depth() - shouldn't take any arguments")) return;
  Value_SetReal(result, GR_GetDrawDepth());
}

KW_BUILTIN(F_SetSpriteCull) {
  SetMinusOne(result);
  if (!CountIs(argc, 1, "gpu_set_sprite_cull() - should be given a single parameter")) return;
  // Like the draw depth, this setting goes to the graphics layer and not through
  // RenderStateManager.
  GR_SetSpriteCull(Arg_GetBool(args, 0));
}

KW_BUILTIN(F_GetSpriteCull) {
  (void)args;
  Value_SetReal(result, 0);
  if (!CountIs(argc, 0, "gpu_get_sprite_cull() - shouldn't take any arguments")) return;
  Value_SetBool(result, GR_GetSpriteCull());
}

KW_BUILTIN(F_SetScissor) {
  SetMinusOne(result);
  // Vertices already batched belong to the old rectangle, so they are flushed before it changes;
  // otherwise they would be clipped by the new one. The flush happens even when the arguments turn
  // out unusable.
  VertexBuilder_Flush();
  // Accepts a struct such as the one F_GetScissor returns, or four numbers. A lone argument of
  // another kind, or one to three numbers, leaves the rectangle alone without an error.
  if (argc == 1 && Value_Kind(&args[0]) == VALUE_OBJECT && args[0].obj) {
    ZBObjectBase* s = args[0].obj;
    // The four members are looked up before the rectangle is touched, so a struct lacking "h",
    // say, changes nothing instead of setting part of it.
    RValue* m[4] = {s->FindVarByName("x"), s->FindVarByName("y"), s->FindVarByName("w"), s->FindVarByName("h")};
    for (RValue* v : m)
      if (!v) return;
    GR_SetScissorRect(Value_ToInt32(m[0]), Value_ToInt32(m[1]), Value_ToInt32(m[2]), Value_ToInt32(m[3]));
  } else if (argc >= 4) {
    // Arguments past the fourth are ignored, because the test above is for at least four.
    GR_SetScissorRect(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3));
  }
}

KW_BUILTIN(F_GetScissor) {
  (void)argc, (void)args;
  const GR_Rect r = GR_GetScissorRect();
  // A plain struct with the member names F_SetScissor looks for, so a script can save the
  // rectangle and later hand it back unchanged.
  ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  Struct_SetupPlain(s);
  s->AddReal("x", r.x, 0);
  s->AddReal("y", r.y, 0);
  s->AddReal("w", r.w, 0);
  s->AddReal("h", r.h, 0);
  // The struct is complete before the old result is released and replaced, so the result goes
  // straight from its former value to a finished object.
  Value_Free(result);
  Value_InitObject(result, s);
}

}  // namespace

// A routine above can be reached by scripts just through its row here, so a new built-in needs
// both the function and a row.
void Graphics3D_RegisterBuiltins() {
  struct Row {
    const char* name;
    BuiltinRoutine routine;
    // The argument count to register. -1 marks the routines that accept more than one form, such
    // as four numbers or one array, and sort that out themselves.
    int32_t count;
  };
  // Several names may share a routine, as with the color and colour spellings or texfilter and
  // tex_filter. They then behave alike and report errors under the same text.
  static const Row kRows[] = {
      {"gpu_push_state", F_GpuPushState, 0},
      {"gpu_pop_state", F_GpuPopState, 0},
      {"gpu_get_state", F_GpuGetState, 0},
      {"gpu_set_state", F_GpuSetState, 1},
      {"gpu_set_blendenable", F_SetBlendEnable, 1},
      {"gpu_get_blendenable", F_GetBlendEnable, 0},
      {"gpu_set_blendmode", F_SetBlendMode, 1},
      {"gpu_get_blendmode", F_GetBlendMode, 0},
      {"gpu_set_blendmode_ext", F_SetBlendModeExt, -1},
      {"gpu_set_blendmode_ext_sepalpha", F_SetBlendModeExtSepAlpha, -1},
      {"gpu_get_blendmode_ext", F_GetBlendModeExt, 0},
      {"gpu_get_blendmode_ext_sepalpha", F_GetBlendModeExtSepAlpha, 0},
      {"gpu_get_blendmode_src", F_GetBlendSrc, 0},
      {"gpu_get_blendmode_dest", F_GetBlendDest, 0},
      {"gpu_get_blendmode_srcalpha", F_GetBlendSrcAlpha, 0},
      {"gpu_get_blendmode_destalpha", F_GetBlendDestAlpha, 0},
      {"gpu_set_blendequation", F_SetBlendEquation, 1},
      {"gpu_set_blendequation_sepalpha", F_SetBlendEquationSepAlpha, 2},
      {"gpu_get_blendequation", F_GetBlendEquation, 0},
      {"gpu_get_blendequation_sepalpha", F_GetBlendEquationSepAlpha, 0},
      {"gpu_set_colorwriteenable", F_SetColourWriteEnable, -1},
      {"gpu_set_colourwriteenable", F_SetColourWriteEnable, -1},
      {"gpu_get_colorwriteenable", F_GetColourWriteEnable, 0},
      {"gpu_get_colourwriteenable", F_GetColourWriteEnable, 0},
      {"gpu_set_alphatestenable", F_SetAlphaTestEnable, 1},
      {"gpu_set_alphatestref", F_SetAlphaTestRef, 1},
      {"gpu_get_alphatestenable", F_GetAlphaTestEnable, 0},
      {"gpu_get_alphatestref", F_GetAlphaTestRef, 0},
      {"gpu_set_ztestenable", F_SetZTestEnable, 1},
      {"gpu_set_zwriteenable", F_SetZWriteEnable, 1},
      {"gpu_set_zfunc", F_SetZFunc, 1},
      {"gpu_get_ztestenable", F_GetZTestEnable, 0},
      {"gpu_get_zwriteenable", F_GetZWriteEnable, 0},
      {"gpu_get_zfunc", F_GetZFunc, 0},
      {"gpu_set_cullmode", F_SetCullMode, 1},
      {"gpu_get_cullmode", F_GetCullMode, 0},
      {"gpu_set_fog", F_SetFog, -1},
      {"gpu_get_fog", F_GetFog, 0},
      {"gpu_set_stencil_enable", F_SetStencilEnable, 1},
      {"gpu_set_stencil_func", F_SetStencilFunc, 1},
      {"gpu_set_stencil_fail", F_SetStencilFail, 1},
      {"gpu_set_stencil_depth_fail", F_SetStencilDepthFail, 1},
      {"gpu_set_stencil_pass", F_SetStencilPass, 1},
      {"gpu_set_stencil_ref", F_SetStencilRef, 1},
      {"gpu_set_stencil_read_mask", F_SetStencilReadMask, 1},
      {"gpu_set_stencil_write_mask", F_SetStencilWriteMask, 1},
      {"gpu_get_stencil_enable", F_GetStencilEnable, 0},
      {"gpu_get_stencil_func", F_GetStencilFunc, 0},
      {"gpu_get_stencil_ref", F_GetStencilRef, 0},
      {"gpu_get_stencil_read_mask", F_GetStencilReadMask, 0},
      {"gpu_get_stencil_write_mask", F_GetStencilWriteMask, 0},
      {"gpu_get_stencil_fail", F_GetStencilFail, 0},
      {"gpu_get_stencil_depth_fail", F_GetStencilDepthFail, 0},
      {"gpu_get_stencil_pass", F_GetStencilPass, 0},
      {"gpu_set_texfilter", F_SetTexFilter, 1},
      {"gpu_set_tex_filter", F_SetTexFilter, 1},
      {"gpu_set_texfilter_ext", F_SetTexFilterExt, 2},
      {"gpu_set_tex_filter_ext", F_SetTexFilterExt, 2},
      {"gpu_get_texfilter", F_GetTexFilter, 0},
      {"gpu_get_tex_filter", F_GetTexFilter, 0},
      {"gpu_get_texfilter_ext", F_GetTexFilterExt, 1},
      {"gpu_get_tex_filter_ext", F_GetTexFilterExt, 1},
      {"gpu_set_texrepeat", F_SetTexRepeat, 1},
      {"gpu_set_tex_repeat", F_SetTexRepeat, 1},
      {"gpu_set_texrepeat_ext", F_SetTexRepeatExt, 2},
      {"gpu_set_tex_repeat_ext", F_SetTexRepeatExt, 2},
      {"gpu_get_texrepeat", F_GetTexRepeat, 0},
      {"gpu_get_tex_repeat", F_GetTexRepeat, 0},
      {"gpu_get_texrepeat_ext", F_GetTexRepeatExt, 1},
      {"gpu_get_tex_repeat_ext", F_GetTexRepeatExt, 1},
      {"gpu_set_tex_mip_filter", F_SetMipFilter, 1},
      {"gpu_set_tex_mip_filter_ext", F_SetMipFilterExt, 2},
      {"gpu_set_tex_mip_enable", F_SetMipEnable, 1},
      {"gpu_set_tex_mip_enable_ext", F_SetMipEnableExt, 2},
      {"gpu_set_tex_min_mip", F_SetMinMip, 1},
      {"gpu_set_tex_min_mip_ext", F_SetMinMipExt, 2},
      {"gpu_set_tex_max_mip", F_SetMaxMip, 1},
      {"gpu_set_tex_max_mip_ext", F_SetMaxMipExt, 2},
      {"gpu_set_tex_mip_bias", F_SetMipBias, 1},
      {"gpu_set_tex_mip_bias_ext", F_SetMipBiasExt, 2},
      {"gpu_set_tex_max_aniso", F_SetMaxAniso, 1},
      {"gpu_set_tex_max_aniso_ext", F_SetMaxAnisoExt, 2},
      {"gpu_get_tex_mip_filter", F_GetMipFilter, 0},
      {"gpu_get_tex_mip_filter_ext", F_GetMipFilterExt, 1},
      {"gpu_get_tex_mip_enable", F_GetMipEnable, 0},
      {"gpu_get_tex_mip_enable_ext", F_GetMipEnableExt, 1},
      {"gpu_get_tex_min_mip", F_GetMinMip, 0},
      {"gpu_get_tex_min_mip_ext", F_GetMinMipExt, 1},
      {"gpu_get_tex_max_mip", F_GetMaxMip, 0},
      {"gpu_get_tex_max_mip_ext", F_GetMaxMipExt, 1},
      {"gpu_get_tex_mip_bias", F_GetMipBias, 0},
      {"gpu_get_tex_mip_bias_ext", F_GetMipBiasExt, 1},
      {"gpu_get_tex_max_aniso", F_GetMaxAniso, 0},
      {"gpu_get_tex_max_aniso_ext", F_GetMaxAnisoExt, 1},
      {"gpu_set_depth", F_SetDepth, 1},
      {"gpu_get_depth", F_GetDepth, 0},
      {"gpu_set_sprite_cull", F_SetSpriteCull, 1},
      {"gpu_get_sprite_cull", F_GetSpriteCull, 0},
      {"gpu_set_scissor", F_SetScissor, -1},
      {"gpu_get_scissor", F_GetScissor, 0},
      {"draw_flush", F_DrawFlush, 0},
  };
  // The registered count must agree with the count the routine checks itself:
  // gpu_set_texfilter_ext has 2 here and CountIs(argc, 2, ...) in its body.
  for (const Row& r : kRows) Builtin_Register(r.name, r.routine, r.count);
  DrawTextureFlush_RegisterBuiltin();
  // Shaders, vertex formats and vertex buffers come in groups of their own.
  Matrix_RegisterBuiltins();
  // The matrix and light built-ins are registered from here as well, so one call to this function
  // sets up those groups together with the table.
  Lights_RegisterBuiltins();
}
