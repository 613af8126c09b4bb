// Setting up and tearing down the instance layer: its hooks into the code
// layer, and its state as a whole.
//
// Instances_Install: installs the instance directory through which the value
// model's `with`, instance-id access and all/object targets reach instances,
// and the per-instance rows of the built-in variable table. Run once before
// the built-in variable table is built.
#pragma once

void Instances_Install();
// Installs the built-in variable rows only (part of Instances_Install).
void Instance_InstallVariableRows();
// Game end: frees every room and its instances, the object lists and the
// object table, and returns every counter of the layer to its start.
void Instances_Shutdown();

class CInstance;
// An instance of the engine's internal object that runner code runs scripts
// on (cameras, layer scripts, effect constructors): kept alive by the object
// container; null before a package is loaded.
CInstance* Instance_MakeInternal();
// Lets *slot go and nulls it: it leaves its object first, so that freeing it
// later never reaches the object record of a game that ended; out of the
// object container the collector frees it (one made while the collector was
// off has no slot and is deleted here).
void Instance_ForgetInternal(CInstance** slot);
