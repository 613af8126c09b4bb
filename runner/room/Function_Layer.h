// The layer built-ins: their one registration table, the room they act on
// and the argument lookups every family shares.
//
// The room is the current room, unless game code aimed the built-ins at
// another room with `layer_set_target_room`. A room that is not running (or
// whose running copy is not persistent) is reached through its template, so
// the change shows the next time the room is entered.
//
// Main thread only.
#pragma once

#include <stdint.h>

class CRoom;
struct CLayer;
struct CLayerElement;
struct RValue;
struct BuiltinEntry;

// The room index set by layer_set_target_room; -1 the current room. Room
// changes, restarts and loads leave it as it is.
extern int32_t g_LayerTargetRoom;

// The running copy of the target room when it exists and is persistent, else
// its template, else the current room (which may be null).
CRoom* Layer_GetTargetRoom();

// The layer argument i names in room: a string by name (case-insensitive,
// first in list order), anything else as a layer reference or id. Null for a
// null room or no such layer.
CLayer* Layer_FindArg(CRoom* room, const RValue* args, int i);
// The element whose id argument i holds, in room, when it is of that kind
// (0: any kind); null otherwise. The room's element cache follows the lookup.
CLayerElement* Layer_FindElementArg(CRoom* room, const RValue* args, int i, int32_t kind);
// The first element of layer with that id, or null.
CLayerElement* Layer_FindElementOnLayer(const CLayer* layer, int32_t id);
// The first element of layer whose name matches text without regard to case
// (elements without a name are passed over), or null.
CLayerElement* Layer_FindElementByName(const CLayer* layer, const char* text);
// Adds a new element to a layer of room with the next element id; set up at
// once only when room is the current room. Gives the id.
int32_t Layer_AddNewElement(CRoom* room, CLayer* layer, CLayerElement* element);
// The count check most layer built-ins make: reports
// "<name>() - wrong number of arguments" on a wrong count.
bool Layer_CountIs(int argc, int wanted, const char* name);

// Rows of one family of the table.
struct LayerBuiltinRows {
    const BuiltinEntry* rows;
    int count;
};
LayerBuiltinRows LayerBackground_Rows();
LayerBuiltinRows LayerSequence_Rows();
LayerBuiltinRows LayerInstance_Rows();
LayerBuiltinRows LayerSprite_Rows();
LayerBuiltinRows LayerText_Rows();
LayerBuiltinRows LayerTile_Rows();
LayerBuiltinRows Tilemap_LayerRows();  // layer_tilemap_*
LayerBuiltinRows Tilemap_Rows();       // tilemap_*
LayerBuiltinRows TileCell_Rows();      // tile_*

// Every layer built-in, family by family, each row with its argument count.
void Layer_RegisterBuiltins();
