// Tilemaps and tile cells: the cell bit built-ins (tile_*), the tilemap
// built-ins (layer_tilemap_*, tilemap_*), the expansion of packed cells and
// the tilemap answers the collision tests read.
//
// A cell is 32 bits: tile index in bits 0-18 (0 empty), mirror bit 28, flip
// bit 29, rotate bit 30. Cells are stored unmasked; wherever they are drawn
// or tested they are read as cell & tilemap mask & global mask.
//
// Main thread only.
#pragma once

#include <stdint.h>

class CBackground;
class CRoom;
struct CLayer;
struct CLayerElement;

constexpr uint32_t kTileIndexMask = 0x7FFFF;
constexpr uint32_t kTileMirror = 0x10000000;
constexpr uint32_t kTileFlip = 0x20000000;
constexpr uint32_t kTileRotate = 0x40000000;

// Turns packed cells (still in the package) into an owned array of width x
// height cells; nothing for cells already expanded or an empty map.
void Tilemap_Expand(CLayerElement* element);
// The global tile mask, as the drawing and the collision tests read it.
uint32_t Tilemap_GetGlobalMask();
void Tilemap_SetGlobalMask(uint32_t mask);
// The room the layer built-ins act on (Layer_GetTargetRoom; null when none).
CRoom* Tilemap_TargetRoom();
// The tilemap element with that id in the room (null for any other kind).
CLayerElement* Tilemap_Find(CRoom* room, int32_t elementId, CLayer** layerOut);

// Installs the collision tests' tilemap lookup and the sprite and tileset
// sources (frame counts, speeds, animation) of the per-frame layer upkeep.
void Tilemap_InstallHooks();
