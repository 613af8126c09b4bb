// The objects that own a particle system, in their least form: each makes
// its system when created, so that the object batcher can stop and run it
// with the pause.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_kParticleHolder_Create_0) { self[particle_System] = Call(fn::part_system_create); }
KWL_EVENT(kwl_Object_kObjectsFrontController_Create_0) { self[particle_System] = Call(fn::part_system_create); }
KWL_EVENT(kwl_Object_kParticles_Create_0) { self[particle_System] = Call(fn::part_system_create); }
KWL_EVENT(kwl_Object_kSpeedParticles_Create_0) { self[particle_System] = Call(fn::part_system_create); }
KWL_EVENT(kwl_Object_kWaterLayerController_Create_0) { self[particle_System] = Call(fn::part_system_create); }
KWL_EVENT(kwl_Object_oParticles_Water_Front_Create_0) { self[particle_System] = Call(fn::part_system_create); }

// The rain's weather system.
KWL_EVENT(kwl_Object_oRain_Create_0) { self[weather_System] = Call(fn::part_system_create); }
