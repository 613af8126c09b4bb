// The fog bracket's start, oFogShader_Start: its draw sets the fog shader with
// the weather's background colour, so everything the room draws after it is
// tinted until the bracket's end (oFogShader_End) resets the shader.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {
Val Shd(int32_t index) { return kwl::Frame::AssetRef(REF_SHADER, index); }
}  // namespace

KWL_EVENT(kwl_Object_oFogShader_Start_Create_0) { Call(colour_RGB, global[g::weather_BackgroundColour]); }

// Every second frame the tint follows the weather's eased background colour.
KWL_EVENT(kwl_Object_oFogShader_Start_Step_2) {
    if (Eq(global[g::timer_Wave_2], 1)) Call(colour_RGB, global[g::weather_BackgroundColour]);
}

KWL_EVENT(kwl_Object_oFogShader_Start_Draw_0) {
    Call(fn::shader_set, Shd(game::assets::kShaderFog));
    Call(fn::shader_set_uniform_f, global[g::u_Colour_Fog], self[cR], self[cG], self[cB]);
}
