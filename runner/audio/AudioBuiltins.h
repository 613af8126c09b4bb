// Registers the audio built-ins of game code.
#pragma once

class ZBObjectBase;
struct AudioPlayParams;

void Sound_RegisterBuiltins();

// Fills the request from the struct's members (and its prototypes'): "sound",
// "priority", "loop", "gain", "offset", "pitch", then "emitter" (plays on it,
// with its listener mask) or else a "position" struct {x, y, z, falloff_ref,
// falloff_max, falloff_fac}, then "listener_mask". Missing members keep the
// defaults. Gives the request.
AudioPlayParams* AudioPlayParams_FromStruct(AudioPlayParams* params, ZBObjectBase* object);
