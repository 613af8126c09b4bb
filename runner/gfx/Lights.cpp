// The fixed-function lights: the script-side table, the device-side table
// and the lights block built from it for the lit built-in shader.
#include "runner/gfx/Lights.h"

#include <cmath>
#include <cstring>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_BuiltinsCommon.h"
#include "runner/gfx/Graphics_Internal.h"

namespace {

// Keeps eight lights and an ambient colour for scripts, and turns them into the float block that
// the lit shader reads. A definition or enable call checks the light index, writes the script
// table and the device table together, then has UploadBlock rebuild the whole block. The tables
// differ in form: a direction is negated for scripts and kept as given, but normalised, for the
// device. Reading a light back uses the script table alone and undoes that negation. Lights_Reset
// puts the tables and the block into their starting state.
#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

struct DeviceLight {
  float colour[4];
  float position[3];  // point: its position; directional: its normalised direction
  float range;
  // Selects the group of the block a light goes into: 0 directional, 1 point.
  int32_t kind;
  bool enabled;
};

struct LightState {
  ScriptLight script[kLightCount];
  DeviceLight device[kLightCount];
  float deviceAmbient[4];
  uint32_t ambient;  // the colour word as given
  bool lighting;
};
LightState g_lights;

constexpr const char* kIndexError = "Light index out of range - must be between 0 and 7 (inclusive)";

// Red is the lowest byte and the factor is about 1/255, so 0x00FF80 gives roughly (0.502, 1, 0).
// The top byte is ignored and the fourth float is fixed at 1.
void ColourFloats(uint32_t colour, float* out) {
  for (int i = 0; i < 3; ++i) out[i] = float((colour >> (8 * i)) & 0xFF) * 0.003921569f;
  out[3] = 1.0f;
}

// Rebuilds the lights block from the device-side table.
void UploadBlock() {
  // Layout: four ambient floats, then eight directional and eight point slots of eight floats
  // each, 132 in all. kLightsBlockBytes must cover them. Point light 2 starts at 4 + 64 + 16 = 84.
  float block[kLightsBlockBytes / 4];
  std::memcpy(block, g_lights.deviceAmbient, 16);
  for (int kind = 0; kind < 2; ++kind) {
    for (int i = 0; i < kLightCount; ++i) {
      float* r = block + 4 + kind * 64 + i * 8;
      const DeviceLight& l = g_lights.device[i];
      // A light keeps its index as its slot, so the same slot in the other kind's group gets the
      // off values. Changing a light's kind thus clears its old slot.
      if (l.enabled && l.kind == kind) {
        r[0] = l.position[0];
        r[1] = l.position[1];
        r[2] = l.position[2];
        r[3] = l.range;
        std::memcpy(r + 4, l.colour, 16);
      } else {
        const float off[8] = {0, 1, 0, 1, 0, 0, 0, 0};
        std::memcpy(r, off, sizeof off);
      }
    }
  }
  StateManager_SetLightsBlock(block);
}

// The light index argument, tested unsigned; reports and gives -1 when out of range.
int IndexArg(const RValue* args, const char* error) {
  // As unsigned, -1 becomes 4294967295, so one comparison rejects both negative and too large
  // indices.
  const uint32_t index = uint32_t(Arg_GetInt32(args, 0));
  if (index >= uint32_t(kLightCount)) {
    Error_ReportRuntime("%s", error);
    return -1;
  }
  return int(index);
}

// The result is set first, so a bad index returns 0 with nothing changed. Defining a light does
// not switch it on, but a light that is already on changes at once.
KW_BUILTIN(F_LightDefineDirection) {
  Value_SetReal(result, 0);
  const int i = IndexArg(args, kIndexError);
  if (i < 0) return;
  float d[3] = {Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3)};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // A zero direction lights nothing rather than dividing by zero.
  for (float& c : d) c = length > 0 ? c / length : 0.0f;
  ScriptLight& s = g_lights.script[i];
  // An argument direction of (0, 0, 2) is normalised to (0, 0, 1) and stored here as (0, 0, -1,
  // 1). The position is then zeroed so that no earlier point definition remains in the script
  // table.
  const float direction[4] = {-d[0], -d[1], -d[2], 1};
  std::memcpy(s.direction, direction, 16);
  std::memset(s.position, 0, 16);
  s.kind = 0;
  ColourFloats(Arg_GetUInt32(args, 4), s.colour);
  DeviceLight& l = g_lights.device[i];
  std::memcpy(l.position, d, 12);
  std::memcpy(l.colour, s.colour, 16);
  l.kind = 0;
  UploadBlock();
}

KW_BUILTIN(F_LightDefinePoint) {
  Value_SetReal(result, 0);
  const int i = IndexArg(args, kIndexError);
  if (i < 0) return;
  ScriptLight& s = g_lights.script[i];
  const float position[4] = {Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                             Arg_GetFloat(args, 4)};
  std::memcpy(s.position, position, 16);
  std::memset(s.direction, 0, 16);
  s.kind = 1;
  ColourFloats(Arg_GetUInt32(args, 5), s.colour);
  DeviceLight& l = g_lights.device[i];
  std::memcpy(l.position, position, 12);
  // The range is the fourth component of the script position but a separate field on the device
  // side.
  l.range = position[3];
  std::memcpy(l.colour, s.colour, 16);
  l.kind = 1;
  UploadBlock();
}

// Only the flag changes in both tables, so a light switched off and on again keeps its definition.
KW_BUILTIN(F_LightEnable) {
  Value_SetReal(result, 0);
  const int i = IndexArg(args, kIndexError);
  if (i < 0) return;
  const bool on = Arg_GetBool(args, 1);
  g_lights.script[i].enabled = on ? 1.0f : 0.0f;
  g_lights.device[i].enabled = on;
  UploadBlock();
}

KW_BUILTIN(F_LightDefineAmbient) {
  Value_SetReal(result, 0);
  g_lights.ambient = Arg_GetUInt32(args, 0);
  ColourFloats(g_lights.ambient, g_lights.deviceAmbient);
  UploadBlock();
}

// Gives back the word exactly as set, including the top byte that the float form drops.
KW_BUILTIN(F_LightGetAmbient) { Value_SetReal(result, double(g_lights.ambient)); }

KW_BUILTIN(F_SetLighting) {
  Value_SetReal(result, 0);
  g_lights.lighting = Arg_GetBool(args, 0);
  GR_SetLighting(g_lights.lighting);
}

KW_BUILTIN(F_GetLighting) { Value_SetReal(result, g_lights.lighting ? 1 : 0); }

// Returns seven numbers: enabled, kind, three coordinates, range and colour. A directional light
// yields its normalised direction, not the lengths passed in, and a range of 1.
KW_BUILTIN(F_LightGet) {
  Value_SetReal(result, 0);
  if (argc != 1) {
    Error_ReportRuntime("draw_light_get() - wrong number of arguments - should take light index");
    return;
  }
  const int i = IndexArg(args, "draw_light_get() - light index out of range");
  if (i < 0) return;
  const ScriptLight& s = g_lights.script[i];
  double v[7] = {s.enabled, double(s.kind)};
  for (int c = 0; c < 3; ++c) v[2 + c] = s.kind == 1 ? s.position[c] : -s.direction[c];
  v[5] = s.kind == 1 ? s.position[3] : 1.0;
  // The top byte starts as FF, so a light defined with a colour of 0 reads back as 0xFF000000.
  uint32_t colour = 0xFF000000u;
  for (int c = 0; c < 3; ++c) colour |= (uint32_t(s.colour[c] * 255.0f) & 0xFF) << (8 * c);
  v[6] = double(colour);
  Builtin_ResultReals(result, v, 7);
}

}  // namespace

// The mask equals a modulo only while kLightCount is a power of two. Index 9 gives light 1 and -1
// gives light 7.
const ScriptLight& Lights_Get(int index) { return g_lights.script[index & (kLightCount - 1)]; }
uint32_t Lights_GetAmbient() { return g_lights.ambient; }
bool Lights_GetLighting() { return g_lights.lighting; }

// The fourth ambient float is set to 1 as ColourFloats would set it, since zeroing the state
// clears it too.
void Lights_Reset() {
  g_lights = LightState{};
  g_lights.deviceAmbient[3] = 1.0f;
  UploadBlock();
}

// The number is the argument count: the direction built-in reads arguments 0 to 4 and so registers
// 5.
void Lights_RegisterBuiltins() {
  Builtin_Register("draw_light_define_direction", F_LightDefineDirection, 5);
  Builtin_Register("draw_light_define_point", F_LightDefinePoint, 6);
  Builtin_Register("draw_light_enable", F_LightEnable, 2);
  Builtin_Register("draw_light_define_ambient", F_LightDefineAmbient, 1);
  Builtin_Register("draw_light_get_ambient", F_LightGetAmbient, 0);
  Builtin_Register("draw_set_lighting", F_SetLighting, 1);
  Builtin_Register("draw_get_lighting", F_GetLighting, 0);
  Builtin_Register("draw_light_get", F_LightGet, 1);
}
