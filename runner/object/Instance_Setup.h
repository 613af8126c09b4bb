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
