// The built-in shader pairs that stand in for a fixed-function pipeline, in
// GLSL for the device layer. Inputs by location as each vertex layout lists
// them; constant blocks and the texture as the state manager binds them.
#pragma once

extern const char* const kShaderColourVS;
extern const char* const kShaderColourPS;
extern const char* const kShaderColourPlainPS;
extern const char* const kShaderTexturedPlainPS;
extern const char* const kShaderTexturedVS;
extern const char* const kShaderTexturedPS;
extern const char* const kShader3DVS;
extern const char* const kShaderLit3DVS;
