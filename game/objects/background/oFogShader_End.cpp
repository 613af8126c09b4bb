// The fog bracket's end, oFogShader_End: closes the tinted stretch of the
// room's draw that oFogShader_Start opened.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oFogShader_End_Draw_0) { Call(fn::shader_reset); }
