/*
 * Gives game code its built-ins for tilemaps and single cell values, and supplies tilemap, tileset
 * and sprite data to the collision and layer code through hooks. A built-in stores its failure
 * result first, checks the argument count, finds the element in the target room and expands its
 * cells before touching them. A map starts either with plain cells or with encoded ones, which
 * Tilemap_Expand decodes on first need. Cell values are 32-bit words holding a tile index and
 * orientation bits. The tables at the end tie script names to functions, and Tilemap_InstallHooks
 * connects the rest.
 */
#include "runner/room/Tilemap.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/font/Font.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/object/Collision_Tilemap.h"
#include "runner/room/Background.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sprite/Sprite.h"

namespace {

// Index bits of a cell and the bits tile_set_empty keeps.
constexpr uint32_t kTileKeepMask = 0xFFF80000u;

// The two setters differ once the top bit is set: 0x80000001 becomes 2147483649 here and
// -2147483647 in SetSigned. Cells read from a map and masks go out unsigned, edited cell values
// signed.
void SetUnsigned(RValue* result, uint32_t v) { Value_InitReal(result, double(v)); }
void SetSigned(RValue* result, uint32_t v) { Value_InitReal(result, double(int32_t(v))); }

// The common count check: reports "<name>() - wrong number of arguments"
// (with the suffix given) and gives false on a wrong count.
bool CountIs(int argc, int wanted, const char* name, const char* suffix = "") {
    if (argc == wanted) return true;
    Error_ReportRuntime("%s() - wrong number of arguments%s", name, suffix);
    return false;
}

// Numbers above 0.5 count as true, so 0.5 itself and negative numbers are false.
bool FlagArg(RValue* args, int i) { return Arg_GetFloat(args, i) > 0.5f; }

// ---- tile_* cell built-ins ----

void F_TileGetIndex(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    // The failure value goes in before the count check, so that an early return still leaves a
    // defined result. The built-ins below follow the same pattern.
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "tilemap_tile_get_index")) return;
    // The value is treated as unsigned bits before masking, so orientation bits, even the sign
    // bit, do not affect the index.
    Value_InitReal(r, double(uint32_t(Arg_GetInt32(args, 0)) & kTileIndexMask));
}

void F_TileGetEmpty(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "tilemap_tile_get_empty")) return;
    // Empty means index 0, whatever the orientation bits say: a mirrored cell with index 0 is
    // still empty.
    Value_InitReal(r, (uint32_t(Arg_GetInt32(args, 0)) & kTileIndexMask) == 0 ? 1 : 0);
}

// Shared body of the three orientation getters. The bit is fixed at compile time, and the name is
// passed along just for the argument count report.
template <uint32_t Bit>
void TileGetBit(RValue* r, int argc, RValue* args, const char* name) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, name)) return;
    Value_InitReal(r, (uint32_t(Arg_GetInt32(args, 0)) & Bit) != 0 ? 1 : 0);
}
void F_TileGetMirror(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    TileGetBit<kTileMirror>(r, argc, args, "tilemap_tile_get_mirror");
}
void F_TileGetFlip(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    TileGetBit<kTileFlip>(r, argc, args, "tilemap_tile_get_flip");
}
void F_TileGetRotate(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    TileGetBit<kTileRotate>(r, argc, args, "tilemap_tile_get_rotate");
}

void F_TileSetIndex(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 2, "tile_set_index")) return;
    const uint32_t cell = uint32_t(Arg_GetInt32(args, 0));
    // Clears the low 19 bits and puts the new index there, keeping the bits above: cell 0x10000005
    // with index 7 gives 0x10000007. This edits the number passed in; a map changes when the
    // result is stored with tilemap_set.
    SetSigned(r, (cell & kTileKeepMask) | uint32_t(Arg_GetInt32(args, 1)));
}

void F_TileSetEmpty(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "tile_set_empty")) return;
    // Leaves the upper bits in place, so a cell emptied and later given an index has its old
    // orientation again.
    SetSigned(r, uint32_t(Arg_GetInt32(args, 0)) & kTileKeepMask);
}

template <uint32_t Bit>
void TileSetBit(RValue* r, int argc, RValue* args, const char* name) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 2, name)) return;
    const uint32_t cell = uint32_t(Arg_GetInt32(args, 0));
    // Sets or clears the bit and does not toggle it, so repeating the call with the same flag
    // changes nothing.
    SetSigned(r, FlagArg(args, 1) ? (cell | Bit) : (cell & ~Bit));
}
void F_TileSetMirror(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    TileSetBit<kTileMirror>(r, argc, args, "tile_set_mirror");
}
void F_TileSetFlip(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    TileSetBit<kTileFlip>(r, argc, args, "tile_set_flip");
}
void F_TileSetRotate(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    TileSetBit<kTileRotate>(r, argc, args, "tile_set_rotate");
}

// ---- lookups ----

CLayer* LayerArg(CRoom* room, RValue* args, int i) { return Layer_FindArg(room, args, i); }

// The tilemap of argument 0, or null (the console line printed when given).
CLayerElement* TilemapArg(RValue* args, CLayer** layer, bool needLayer, const char* notFoundLine) {
    // The layer is written through the pointer by Tilemap_Find, which nulls it first. Callers that
    // add the layer's offsets pass needLayer, and an element without a layer then counts as not
    // found, so they can use the layer without a check.
    CLayerElement* e = Tilemap_Find(Tilemap_TargetRoom(), Arg_GetInt32(args, 0), layer);
    if (e != nullptr && needLayer && *layer == nullptr) e = nullptr;
    // The line goes through "%s" so that a percent sign in it is not taken as a format.
    if (e == nullptr && notFoundLine != nullptr) Console_Printf("%s", notFoundLine);
    return e;
}

// ---- layer_tilemap_* ----

void F_LayerTilemapCreate(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    // Failure is a tilemap reference to -1 and not the plain number -1, so the result has the same
    // type whether or not the map is made.
    Value_InitRefTyped(r, REF_TILEMAP, -1);
    if (!CountIs(argc, 6, "layer_tilemap_create")) return;
    CRoom* room = Tilemap_TargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    // The layer is settled before the element is made, so a failure leaves no element that belongs
    // to no layer.
    if (layer == nullptr) {
        Error_ReportRuntime("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_TILEMAP);
    e->tilemap.tileset = Arg_GetInt32(args, 3);
    e->tilemap.x = Arg_GetFloat(args, 1);
    e->tilemap.y = Arg_GetFloat(args, 2);
    // A negative size makes a map without storage, like a size of 0.
    const int32_t w = Arg_GetInt32(args, 4);
    const int32_t h = Arg_GetInt32(args, 5);
    e->tilemap.width = w > 0 ? w : 0;
    e->tilemap.height = h > 0 ? h : 0;
    // Both sides are widened before multiplying; 70000 by 70000 would overflow 32 bits.
    const size_t n = size_t(e->tilemap.width) * size_t(e->tilemap.height);
    // With no cells the pointer stays null. The cell built-ins test for that after expanding, so
    // an empty map is never indexed.
    if (n > 0) e->tilemap.cells = static_cast<uint32_t*>(Memory_Alloc(n * sizeof(uint32_t), __FILE__, __LINE__, true));
    // The element's id comes from adding it to the layer, so the reference can be made only
    // afterwards.
    const int32_t id = room->AddLayerElement(layer, e, room == CurrentRoom);
    Value_InitRefTyped(r, REF_TILEMAP, id);
}

void F_LayerTilemapDestroy(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "layer_tilemap_destroy")) return;
    CRoom* room = Tilemap_TargetRoom();
    // The result is -1 whether or not something was removed, so scripts cannot read success from
    // it.
    if (room != nullptr) room->RemoveLayerElementById(Arg_GetInt32(args, 0), true, false);
}

void F_LayerTilemapExists(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, 0);
    if (!CountIs(argc, 2, "layer_tilemap_exists")) return;
    CLayer* layer = LayerArg(Tilemap_TargetRoom(), args, 0);
    if (layer == nullptr) {
        Console_Printf("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    // Searches the named layer alone: a tilemap on another layer gives 0, and so does the id of an
    // element of another kind.
    const CLayerElement* e = Layer_FindElementOnLayer(layer, Arg_GetInt32(args, 1));
    if (e != nullptr) Value_InitReal(r, e->kind == LAYER_ELEMENT_TILEMAP ? 1 : 0);
}

void F_LayerTilemapGetId(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitRefTyped(r, REF_TILEMAP, -1);
    if (!CountIs(argc, 1, "layer_tilemap_get_id")) return;
    CLayer* layer = LayerArg(Tilemap_TargetRoom(), args, 0);
    if (layer == nullptr) {
        Console_Printf("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // Walks from the tail backwards and takes the first tilemap it meets, so with several on one
    // layer the one nearest the tail is returned. If there is none, the reference to -1 stands.
    for (CLayerElement* e = layer->elementsTail; e != nullptr; e = e->previous) {
        if (e->kind == LAYER_ELEMENT_TILEMAP) {
            Tilemap_Expand(e);
            Value_InitRefTyped(r, REF_TILEMAP, e->id);
            return;
        }
    }
}

// ---- cells ----

void F_TilemapGet(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 3, "tilemap_get")) return;
    CLayer* layer = nullptr;
    CLayerElement* e = TilemapArg(args, &layer, false, "tilemap_get() - couldn't find specified tilemap\n");
    if (e == nullptr) return;
    Tilemap_Expand(e);
    // Expand has just run, so null here means there was nothing to decode, for instance a map of
    // size 0.
    if (e->tilemap.cells == nullptr) {
        Error_ReportRuntime("tilemap_get() - tilemap element corrupted");
        return;
    }
    const int32_t x = Arg_GetInt32(args, 1);
    const int32_t y = Arg_GetInt32(args, 2);
    // A position off the map is not an error: -1 is returned without a message.
    if (x < 0 || y < 0 || x >= e->tilemap.width || y >= e->tilemap.height) return;
    // Cells are stored row by row: in a map 10 wide, column 3 of row 2 is cell 2 * 10 + 3 = 23.
    SetUnsigned(r, e->tilemap.cells[size_t(y) * size_t(e->tilemap.width) + size_t(x)]);
}

// Whether the masked index of a cell lies inside the tileset.
bool IndexInside(const CLayerElement* e, const CBackground* tileset, uint32_t cell) {
    // Bits hidden by the map's own mask or the global mask do not count, so a value whose raw
    // index is too large can still pass once masked. With 64 tiles, 63 passes and 64 does not.
    const uint32_t index = cell & uint32_t(e->tilemap.mask) & Tilemap_GetGlobalMask() & kTileIndexMask;
    return int64_t(index) < int64_t(tileset->tileCount);
}

void F_TilemapSet(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitBool(r, 0);
    if (!CountIs(argc, 4, "tilemap_set", "\n")) return;
    CLayer* layer = nullptr;
    CLayerElement* e = TilemapArg(args, &layer, false, "tilemap_set() - couldn't find specified tilemap\n");
    if (e == nullptr) return;
    Tilemap_Expand(e);
    if (e->tilemap.cells == nullptr) {
        Console_Printf("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    // The new cell value is argument 1, so the position sits one place later than in tilemap_get.
    const int32_t x = Arg_GetInt32(args, 2);
    const int32_t y = Arg_GetInt32(args, 3);
    if (x < 0 || y < 0 || x >= e->tilemap.width || y >= e->tilemap.height) return;
    const CBackground* tileset = Background_Get(e->tilemap.tileset);
    const uint32_t cell = uint32_t(Arg_GetInt32(args, 1));
    // Without a tileset there is no tile count to compare with, so the test is skipped and the
    // cell is stored.
    if (tileset != nullptr && !IndexInside(e, tileset, cell)) {
        Console_Printf("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    // Stores the full value. The masks served only for the range test, so changing a mask later
    // brings the hidden bits back.
    e->tilemap.cells[size_t(y) * size_t(e->tilemap.width) + size_t(x)] = cell;
    Value_InitBool(r, 1);
}

// The cell under a point: the column and row, or false when the point lies
// outside the map (or the map is not usable, reported under `name`).
struct PixelCell {
    // Filled by PointToCell when it returns true and left at these defaults otherwise. Both
    // pointers are borrowed.
    CLayerElement* e = nullptr;
    const CBackground* tileset = nullptr;
    int32_t column = 0, row = 0;
};

// The point is read from arguments xArg and xArg + 1 (0-based), so that a
// wrong-type report names the argument the caller passed.
bool PointToCell(RValue* args, int xArg, const char* name, const char* lineEnd, PixelCell* out) {
    // Turns a room position into a tile position: it subtracts the map's origin, refuses points
    // outside the map's pixel size and divides by the tile size. A point outside fails quietly; a
    // missing map, missing cells or a missing tileset are reported under the calling built-in's
    // name.
    CLayer* layer = nullptr;
    char notFound[128];
    snprintf(notFound, sizeof notFound, "%s() - couldn't find specified tilemap\n", name);
    CLayerElement* e = TilemapArg(args, &layer, true, notFound);
    if (e == nullptr) return false;
    Tilemap_Expand(e);
    if (e->tilemap.cells == nullptr) {
        Error_ReportRuntime("%s() - tilemap element corrupted%s", name, lineEnd);
        return false;
    }
    const CBackground* s = Background_Get(e->tilemap.tileset);
    if (s == nullptr) {
        Error_ReportRuntime("%s() - could not find tileset for this map%s", name, lineEnd);
        return false;
    }
    // The origin is the element's position plus the layer's offset, so a scrolled layer carries
    // its tilemaps along in these lookups.
    const float ox = e->tilemap.x + layer->xOffset;
    const float oy = e->tilemap.y + layer->yOffset;
    const float extentX = float(int32_t(s->tileWidth * e->tilemap.width));
    const float extentY = float(int32_t(s->tileHeight * e->tilemap.height));
    const float dx = Arg_GetFloat(args, xArg) - ox;
    const float dy = Arg_GetFloat(args, xArg + 1) - oy;
    // Written as "not >= 0" so that a NaN is refused too; a plain "< 0" would let it through to
    // the integer conversion. The far edge lies outside. A tile size of 0 gives an extent of 0, so
    // no point gets as far as the divisions below.
    if (!(dx >= 0) || dx >= extentX || !(dy >= 0) || dy >= extentY) return false;
    out->e = e;
    out->tileset = s;
    // With an origin of 16 and tiles 32 wide, x = 100 gives dx = 84 and column floor(2.625) = 2.
    // The reciprocal is rounded, so a point close to a tile edge can land one column off.
    out->column = int32_t(floorf((1.0f / float(s->tileWidth)) * dx));
    out->row = int32_t(floorf((1.0f / float(s->tileHeight)) * dy));
    return true;
}

// The clamped cell index of a mapped point.
size_t ClampedCell(const PixelCell& p) {
    // Guards the array index against the rounding in PointToCell: in a map 10 wide, column 10
    // becomes 9. Expects a successful PointToCell, which implies at least one column and one row.
    const int32_t c = p.column < 0 ? 0 : (p.column >= p.e->tilemap.width ? p.e->tilemap.width - 1 : p.column);
    const int32_t r = p.row < 0 ? 0 : (p.row >= p.e->tilemap.height ? p.e->tilemap.height - 1 : p.row);
    return size_t(r) * size_t(p.e->tilemap.width) + size_t(c);
}

void F_TilemapGetAtPixel(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 3, "tilemap_get_at_pixel")) return;
    PixelCell p;
    // The point starts at argument 1 here; PointToCell reads y from the argument after it.
    if (PointToCell(args, 1, "tilemap_get_at_pixel", "", &p)) SetUnsigned(r, p.e->tilemap.cells[ClampedCell(p)]);
}

void F_TilemapSetAtPixel(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitBool(r, 0);
    if (!CountIs(argc, 4, "tilemap_set_at_pixel")) return;
    // The point comes in arguments 3 and 4.
    PixelCell p;
    if (!PointToCell(args, 2, "tilemap_set_at_pixel", "\n", &p)) return;
    const uint32_t cell = uint32_t(Arg_GetInt32(args, 1));
    // Comes after the point test, so a point off the map returns false with no message about the
    // index. The tileset is known to exist, as PointToCell fails without one, so this test is not
    // skipped as it can be in tilemap_set.
    if (!IndexInside(p.e, p.tileset, cell)) {
        Console_Printf("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    p.e->tilemap.cells[ClampedCell(p)] = cell;
    Value_InitBool(r, 1);
}

void F_TilemapGetCellXAtPixel(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 3, "tilemap_get_cell_x_at_pixel")) return;
    PixelCell p;
    // Reports the column alone and reads no cell, yet it still fails for a map without cells or
    // tileset, because PointToCell needs both.
    if (PointToCell(args, 1, "tilemap_get_cell_x_at_pixel", "", &p)) Value_InitReal(r, p.column);
}

void F_TilemapGetCellYAtPixel(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 3, "tilemap_get_cell_y_at_pixel")) return;
    PixelCell p;
    if (PointToCell(args, 1, "tilemap_get_cell_y_at_pixel", "", &p)) Value_InitReal(r, p.row);
}

void F_TilemapClear(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 2, "tilemap_clear")) return;
    CLayer* layer = nullptr;
    // A missing tilemap is passed over in silence. The result stays -1 after a successful fill as
    // well.
    CLayerElement* e = TilemapArg(args, &layer, true, nullptr);
    if (e == nullptr) return;
    Tilemap_Expand(e);
    if (e->tilemap.cells == nullptr) {
        Error_ReportRuntime("tilemap_clear() - tilemap element corrupted");
        return;
    }
    // The same value goes into every cell as given, without the tile index test that tilemap_set
    // makes.
    const uint32_t cell = uint32_t(Arg_GetInt32(args, 1));
    const size_t n = size_t(e->tilemap.width) * size_t(e->tilemap.height);
    for (size_t i = 0; i < n; ++i) e->tilemap.cells[i] = cell;
}

// ---- fields ----

// Looks the tilemap of argument 0 up after the count check; null when the
// count is wrong or the map is missing (the line printed when given).
CLayerElement* Field(int argc, int wanted, RValue* args, const char* name, const char* notFoundLine) {
    // The count is checked before argument 0 is read. The map is not expanded here, since
    // position, size and masks are available while the cells are still encoded; callers that
    // change the size expand it themselves.
    if (!CountIs(argc, wanted, name)) return nullptr;
    CLayer* layer = nullptr;
    return TilemapArg(args, &layer, false, notFoundLine);
}

void F_TilemapGetFrame(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (CLayerElement* e = Field(argc, 1, args, "tilemap_get_frame", "tilemap_get_frame() - couldn't find specified tilemap\n"))
        Value_InitReal(r, e->tilemap.animationFrame);
}

void F_TilemapGetMask(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    // The mask is kept as a signed number but returned unsigned, so -1, all bits set, reads as
    // 4294967295.
    if (CLayerElement* e = Field(argc, 1, args, "tilemap_get_mask", nullptr)) SetUnsigned(r, uint32_t(e->tilemap.mask));
}

void F_TilemapSetMask(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    // The mask takes effect wherever it is applied, as in IndexInside; the stored cells are not
    // rewritten.
    if (CLayerElement* e = Field(argc, 2, args, "tilemap_set_mask", "tilemap_set_mask() - couldn't find specified tilemap\n"))
        e->tilemap.mask = int32_t(Arg_GetUInt32(args, 1));
}

void F_TilemapGetGlobalMask(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    // Takes no arguments and makes no count check, so it has no failure result.
    SetUnsigned(r, Tilemap_GetGlobalMask());
}

void F_TilemapSetGlobalMask(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "tilemap_set_global_mask")) return;
    Tilemap_SetGlobalMask(Arg_GetUInt32(args, 0));
}

void F_TilemapGetWidth(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (CLayerElement* e = Field(argc, 1, args, "tilemap_get_width", nullptr)) Value_InitReal(r, e->tilemap.width);
}

void F_TilemapGetHeight(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (CLayerElement* e = Field(argc, 1, args, "tilemap_get_height", nullptr)) Value_InitReal(r, e->tilemap.height);
}

void F_TilemapSetWidth(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (CLayerElement* e = Field(argc, 2, args, "tilemap_set_width", nullptr)) {
        // Must come before the resize: encoded cells are decoded using the current width and
        // height, so changing the size first would decode the wrong number of cells.
        Tilemap_Expand(e);
        Layer_ResizeTilemap(e, Arg_GetInt32(args, 1), e->tilemap.height);
    }
}

void F_TilemapSetHeight(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (CLayerElement* e = Field(argc, 2, args, "tilemap_set_height", nullptr)) {
        // Expanded first for the same reason as in tilemap_set_width; here the width is passed
        // through unchanged.
        Tilemap_Expand(e);
        Layer_ResizeTilemap(e, e->tilemap.width, Arg_GetInt32(args, 1));
    }
}

void F_TilemapGetTileWidth(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (CLayerElement* e = Field(argc, 1, args, "tilemap_get_tile_width", nullptr)) {
        // The tile size belongs to the tileset, not to the map, so it changes when the map is
        // given another tileset. Without one the error is reported and -1 stays.
        const CBackground* s = Background_Get(e->tilemap.tileset);
        if (s == nullptr) Error_ReportRuntime("tilemap_get_tile_width() - could not find tileset for this map");
        else Value_InitReal(r, s->tileWidth);
    }
}

void F_TilemapGetTileHeight(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (CLayerElement* e = Field(argc, 1, args, "tilemap_get_tile_height", nullptr)) {
        const CBackground* s = Background_Get(e->tilemap.tileset);
        if (s == nullptr) Error_ReportRuntime("tilemap_get_tile_height() - could not find tileset for this map");
        else Value_InitReal(r, s->tileHeight);
    }
}

void F_TilemapGetTileset(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (CLayerElement* e = Field(argc, 1, args, "tilemap_get_tileset", nullptr)) Value_InitReal(r, e->tilemap.tileset);
}

void F_TilemapTileset(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    // Stores the number without looking the tileset up, so a bad one shows later, when a built-in
    // needs it. Existing cells are not compared with the new tile count.
    if (CLayerElement* e = Field(argc, 2, args, "tilemap_tileset", nullptr)) e->tilemap.tileset = Arg_GetInt32(args, 1);
}

void F_TilemapGetX(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    // Gives the element's own position. The layer's offset is not included, although PointToCell
    // adds it.
    if (CLayerElement* e = Field(argc, 1, args, "tilemap_get_x", nullptr)) Value_InitReal(r, e->tilemap.x);
}

void F_TilemapGetY(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (CLayerElement* e = Field(argc, 1, args, "tilemap_get_y", nullptr)) Value_InitReal(r, e->tilemap.y);
}

void F_TilemapX(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    // Moves the map relative to its layer. The result is -1 even on success, as with the other
    // field setters.
    if (CLayerElement* e = Field(argc, 2, args, "tilemap_x", nullptr)) e->tilemap.x = Arg_GetFloat(args, 1);
}

void F_TilemapY(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (CLayerElement* e = Field(argc, 2, args, "tilemap_y", nullptr)) e->tilemap.y = Arg_GetFloat(args, 1);
}

// ---- hooks ----

TilemapLookupResult CollisionLookup(int32_t elementId, TilemapView* out) {
    // Fills the view for the collision code. On NoTilemap or NoTileset nothing is written to out,
    // so the view may be read only after Found.
    CLayer* layer = nullptr;
    CLayerElement* e = Tilemap_Find(Tilemap_TargetRoom(), elementId, &layer);
    if (e == nullptr) return TilemapLookupResult::NoTilemap;
    const CBackground* s = Background_Get(e->tilemap.tileset);
    if (s == nullptr) return TilemapLookupResult::NoTileset;
    // Comes before the copying below, because expanding is what sets the cells pointer. A map of
    // size 0 still leaves it null in the view.
    Tilemap_Expand(e);
    out->elementX = e->tilemap.x;
    out->elementY = e->tilemap.y;
    // Element and origin differ by the layer's offset: x = 10 on a layer shifted by 5 gives
    // elementX 10 and originX 15. An element without a layer is accepted here and counts as
    // unshifted.
    out->originX = e->tilemap.x + (layer != nullptr ? layer->xOffset : 0);
    out->originY = e->tilemap.y + (layer != nullptr ? layer->yOffset : 0);
    out->width = e->tilemap.width;
    out->height = e->tilemap.height;
    // The view borrows this array and the frame table and copies neither, so it should be used at
    // once and not kept across changes to the map or tileset.
    out->cells = e->tilemap.cells;
    out->mask = uint32_t(e->tilemap.mask);
    out->animationFrame = e->tilemap.animationFrame;
    out->tileWidth = s->tileWidth;
    out->tileHeight = s->tileHeight;
    out->framesPerTile = s->framesPerTile;
    out->frameTable = reinterpret_cast<const int32_t*>(s->frames);
    // The table holds framesPerTile entries for each tile: 64 tiles with 4 frames make 256.
    // Without a table the count is 0, so a reader limited by it stays away from the null pointer.
    out->frameTableCount = s->frames != nullptr ? s->tileCount * s->framesPerTile : 0;
    out->imageSprite = s->collisionSprite;
    return TilemapLookupResult::Found;
}

bool TilesetAnimation(int32_t tileset, int32_t* frames, int64_t* frameTime) {
    const CBackground* s = Background_Get(tileset);
    // A missing tileset leaves both outputs untouched, so callers have to test the result first.
    if (s == nullptr) return false;
    *frames = s->framesPerTile;
    *frameTime = s->frameLength;
    return true;
}

double FramesPerSecond() { return GameSpeed_GetFPS(&g_GameSpeed); }

// The images a layer element counts in its sprite: a skeletal sprite's are
// the frames of its default animation, made on a skeleton of its own that
// lives only for the count (1 without skeleton data); 0 for no sprite.
int32_t SpriteFrameCount(int32_t index) {
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return 0;
    // Ordinary sprites carry their image count. Only skeletal ones go on to the slower path, which
    // builds a skeleton to ask for it.
    if (sprite->kind != kSpriteKindSkeleton) return sprite->frameCount;
    const auto* data = static_cast<const CSkeletonSprite*>(sprite->skeleton);
    // Both levels are checked before the probe is built, since the sprite's skeleton record can
    // exist without loaded data.
    if (data == nullptr || data->data == nullptr) return 1;
    const CSkeletonInstance probe(sprite);
    return int32_t(probe.GetAnimationFrameCount(sprite, 0));
}

// A sprite's own playback speed, and whether it counts per second.
bool SpriteSpeed(int32_t index, float* speed, bool* perSecond) {
    const CSprite* sprite = Sprite_Get(index);
    // Returns before either output is written, as TilesetAnimation does. A speed type of 0 means
    // the speed counts per second.
    if (sprite == nullptr) return false;
    *speed = sprite->playbackSpeed;
    *perSecond = sprite->playbackSpeedType == 0;
    return true;
}

// Rows of the layer built-in table, in the order it registers them.
const BuiltinEntry kLayerTilemapRows[] = {
    {"layer_tilemap_create", F_LayerTilemapCreate, 6},
    {"layer_tilemap_destroy", F_LayerTilemapDestroy, 1},
    {"layer_tilemap_exists", F_LayerTilemapExists, 2},
    {"layer_tilemap_get_id", F_LayerTilemapGetId, 1},
};
// The number in each row equals the argument count its function checks for itself, apart from
// tilemap_get_global_mask, which checks none. Changing a function's arguments means changing both
// places.
const BuiltinEntry kTilemapRows[] = {
    {"tilemap_get", F_TilemapGet, 3},
    {"tilemap_set", F_TilemapSet, 4},
    {"tilemap_get_at_pixel", F_TilemapGetAtPixel, 3},
    {"tilemap_set_at_pixel", F_TilemapSetAtPixel, 4},
    {"tilemap_get_cell_x_at_pixel", F_TilemapGetCellXAtPixel, 3},
    {"tilemap_get_cell_y_at_pixel", F_TilemapGetCellYAtPixel, 3},
    {"tilemap_clear", F_TilemapClear, 2},
    {"tilemap_get_frame", F_TilemapGetFrame, 1},
    {"tilemap_get_mask", F_TilemapGetMask, 1},
    {"tilemap_set_mask", F_TilemapSetMask, 2},
    {"tilemap_get_global_mask", F_TilemapGetGlobalMask, 0},
    {"tilemap_set_global_mask", F_TilemapSetGlobalMask, 1},
    {"tilemap_get_width", F_TilemapGetWidth, 1},
    {"tilemap_get_height", F_TilemapGetHeight, 1},
    {"tilemap_set_width", F_TilemapSetWidth, 2},
    {"tilemap_set_height", F_TilemapSetHeight, 2},
    {"tilemap_get_tile_width", F_TilemapGetTileWidth, 1},
    {"tilemap_get_tile_height", F_TilemapGetTileHeight, 1},
    {"tilemap_get_tileset", F_TilemapGetTileset, 1},
    {"tilemap_tileset", F_TilemapTileset, 2},
    {"tilemap_get_x", F_TilemapGetX, 1},
    {"tilemap_get_y", F_TilemapGetY, 1},
    {"tilemap_x", F_TilemapX, 2},
    {"tilemap_y", F_TilemapY, 2},
};
// These functions work on a cell value passed as a number and need no tilemap or room.
const BuiltinEntry kTileCellRows[] = {
    {"tile_get_index", F_TileGetIndex, 1},
    {"tile_get_empty", F_TileGetEmpty, 1},
    {"tile_get_mirror", F_TileGetMirror, 1},
    {"tile_get_flip", F_TileGetFlip, 1},
    {"tile_get_rotate", F_TileGetRotate, 1},
    {"tile_set_index", F_TileSetIndex, 2},
    {"tile_set_empty", F_TileSetEmpty, 1},
    {"tile_set_mirror", F_TileSetMirror, 2},
    {"tile_set_flip", F_TileSetFlip, 2},
    {"tile_set_rotate", F_TileSetRotate, 2},
};

}  // namespace

void Tilemap_Expand(CLayerElement* e) {
    // Does its work once: existing cells, whether decoded or made by layer_tilemap_create, end the
    // call here. That makes it cheap enough to call before each use of the cells. Null and other
    // kinds of element are ignored.
    if (e == nullptr || e->kind != LAYER_ELEMENT_TILEMAP || e->tilemap.cells != nullptr) return;
    if (e->tilemap.encoded == nullptr) return;
    // Negative sizes are turned into 0 before the conversion to size_t, where -1 would become an
    // enormous count.
    const size_t n = size_t(e->tilemap.width > 0 ? e->tilemap.width : 0) * size_t(e->tilemap.height > 0 ? e->tilemap.height : 0);
    if (n == 0) return;
    auto* cells = static_cast<uint32_t*>(Memory_Alloc(n * sizeof(uint32_t), __FILE__, __LINE__, true));
    Tilemap_DecodeCells(e->tilemap.encoded, e->tilemap.encodedEnd, cells, int32_t(n));
    e->tilemap.cells = cells;
    // Marks the map as decoded, leaving cells as its one source. Only the pointer is let go; the
    // encoded bytes are not freed here.
    e->tilemap.encoded = nullptr;
}

uint32_t Tilemap_GetGlobalMask() { return g_TilemapGlobalMask; }

// Two globals hold the same mask and must be written together, or code reading one would disagree
// with code reading the other. Tilemap_GetGlobalMask reads the first.
void Tilemap_SetGlobalMask(uint32_t mask) {
    g_TilemapGlobalMask = mask;
    g_TileGlobalMask = mask;
}

// The single place that decides which room the tilemap built-ins and the collision lookup work on;
// it follows the layer functions' target and can give null.
CRoom* Tilemap_TargetRoom() { return Layer_GetTargetRoom(); }

CLayerElement* Tilemap_Find(CRoom* room, int32_t elementId, CLayer** layerOut) {
    // Cleared before any early return, so a failed search cannot leave the caller with a stale
    // layer.
    if (layerOut != nullptr) *layerOut = nullptr;
    if (room == nullptr) return nullptr;
    CLayer* layer = nullptr;
    CLayerElement* e = room->GetLayerElement(elementId, &layer);
    // An id belonging to another kind of element is treated as not found, so a non-null result can
    // have its tilemap fields used without a further check.
    if (e == nullptr || e->kind != LAYER_ELEMENT_TILEMAP) return nullptr;
    if (layerOut != nullptr) *layerOut = layer;
    return e;
}

// Run this before collision code looks up tilemaps or layer code asks for sprite, tileset or font
// data through these hooks.
void Tilemap_InstallHooks() {
    Tilemap_SetLookup(CollisionLookup);
    g_LayerAssetHooks.spriteFrameCount = SpriteFrameCount;
    g_LayerAssetHooks.spriteSpeed = SpriteSpeed;
    g_LayerAssetHooks.tilesetAnimation = TilesetAnimation;
    g_LayerAssetHooks.fontCount = Font_Count;
    // The frame rate hook is set only if none is there, so one installed earlier stays; the others
    // are overwritten.
    if (g_LayerAssetHooks.framesPerSecond == nullptr) g_LayerAssetHooks.framesPerSecond = FramesPerSecond;
}

// The row counts come from the array sizes, so a new row is picked up without changing these
// functions. The tables are static and stay valid for the whole run.
LayerBuiltinRows Tilemap_LayerRows() { return {kLayerTilemapRows, int(sizeof kLayerTilemapRows / sizeof kLayerTilemapRows[0])}; }
LayerBuiltinRows Tilemap_Rows() { return {kTilemapRows, int(sizeof kTilemapRows / sizeof kTilemapRows[0])}; }
LayerBuiltinRows TileCell_Rows() { return {kTileCellRows, int(sizeof kTileCellRows / sizeof kTileCellRows[0])}; }
