// Sprites: the animated image assets of the game. A sprite is a named,
// indexed list of frames with an origin, a bounding box, collision masks, a
// playback speed and optional nine-slice settings.
//
// Package sprites point into the data package for their frame entries and
// mask bytes (the package stays in memory for the run); sprites made at run
// time own what they allocate, and `ownsFrames` / `ownsMasks` say which.
//
// The sprite table (Sprite_* below) owns every CSprite by index. Main thread
// only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "runner/code/Code_Object.h"

struct TexturePageEntry;
struct VectorData;
struct VectorShapes;
struct DataPackage_Chunk;
class CBitmap32;
class CInstance;
class IBitmap;
class IBitmapLoader;
class TBitmap;

// What a sprite's frames are.
enum SpriteKind : int32_t {
  kSpriteKindBitmap = 0,
  kSpriteKindVectorShapes = 1,
  kSpriteKindSkeleton = 2,
  kSpriteKindVector = 3,
};

// How the bounding box is found.
enum BBoxMode : int32_t {
  kBBoxAutomatic = 0,  // union of the opaque areas of all frames
  kBBoxFullImage = 1,  // (0, 0, width - 1, height - 1)
  kBBoxManual = 2,     // the stored or given box, unchanged
};

// How instances of the sprite collide (the collision code interprets them).
enum CollisionKind : int32_t {
  kCollisionRectangle = 0,
  kCollisionMask = 1,
  kCollisionRotatedRectangle = 2,
  kCollisionSkeleton = 3,
};

// Shapes that sprite_collision_mask builds masks from.
enum MaskShape : int32_t {
  kMaskPrecise = 0,
  kMaskRectangle = 1,
  kMaskEllipse = 2,
  kMaskDiamond = 3,
  kMaskSkeleton = 4,
};

// How a nine-slice edge or centre fills its cell.
enum NineSliceTileMode : int32_t {
  kNineSliceStretch = 0,
  kNineSliceRepeat = 1,
  kNineSliceMirror = 2,
  kNineSliceOneCopy = 3,
  kNineSliceHidden = 4,
};

// One collision mask: rows of the bounding box, each ((R - L + 1) + 7) / 8
// bytes, most significant bit leftmost.
struct CollisionMask {
  int32_t size = 0;         // bytes
  uint8_t* bits = nullptr;  // owned by the sprite when it generated the mask
};

constexpr int32_t OBJECT_KIND_NINESLICE = 20;

// A sprite's nine-slice settings: a managed script object (object kind 20)
// whose members "left", "top", "right", "bottom", "enabled" and "tilemode"
// are properties of the shared prototype "NineSlicePrototype".
//
// While the collector runs, the object belongs to it and a sprite keeps it
// reachable through its Sprite_GCProxy; an object the collector never
// registered belongs to the sprite it is attached to.
class CNineSliceData : public ZBObjectBase {
 public:
  CNineSliceData();
  ~CNineSliceData() override;
  void Free(bool keepSmallMap) override;
  void FreeToList(bool keepSmallMap, DecrefList* list) override;

  int32_t left = 0, top = 0, right = 0, bottom = 0;  // border widths in pixels
  bool enabled = false;                               // nine-slice drawing on
  int32_t tileMode[5] = {};  // left edge, top edge, right edge, bottom edge, centre
  bool cacheDirty = true;    // the cached tile geometry must be rebuilt

  // Cached tile geometry (tiled modes): the key it was built for and the
  // vertices, positions relative to the drawn rectangle's corner.
  float cacheWidth = 0, cacheHeight = 0;  // signed drawn size
  int32_t cacheSprite = -1, cacheFrame = -1;
  float cacheOriginX = 0, cacheOriginY = 0;
  int32_t vertexCapacity = 0, vertexCount = 0;
  float* positions = nullptr;  // pairs, owned
  float* texCoords = nullptr;  // pairs, owned

  // Stores the five tile modes; a mode outside 0..4 becomes stretch with a
  // console line. Marks the cache dirty.
  void SetTileModes(const int32_t modes[5]);
  bool AllStretch() const;
};

// The nine-slice prototype is rebuilt for each game: the object container
// that kept the last one is gone after a game change.
void NineSlice_ForgetPrototype();
// sprite_get_nineslice, sprite_set_nineslice, sprite_nineslice_create (with
// the sprite resource built-ins).
void NineSlice_RegisterBuiltins();

class CSprite;
class CSequence;

// Keeps a sprite's nine-slice object reachable for the collector: a managed
// object (kind 7) held by the object container, marking the nine-slice
// object of its sprite.
class Sprite_GCProxy : public ZBObjectBase {
 public:
  explicit Sprite_GCProxy(CSprite* owner);
  bool Mark() override;
  void Free(bool keepSmallMap) override;
  void FreeToList(bool keepSmallMap, DecrefList* list) override;

  CSprite* sprite;  // null once the sprite let it go
};

// Where an instance puts a sprite frame for a collision test: the frame, the
// instance's world box (left, top, right, bottom), position, scales and angle
// in degrees.
struct MaskPlacement {
  int32_t frame = 0;
  float box[4] = {};
  float x = 0, y = 0;
  float xscale = 1, yscale = 1;
  float angle = 0;
};

class CSprite {
 public:
  CSprite();
  virtual ~CSprite();
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;

  // Releases what the sprite owns and makes it an empty 1 x 1 bitmap sprite.
  void Clear();
  // Releases generated masks (when owned).
  void FreeMasks();
  // Frees every owned texture id and marks its slot -1.
  void FreeTextures();
  // Rebuilds `bitmaps` from the frames' texture pages; false at the first
  // frame that cannot be read (bitmapCount counts the frames done).
  bool GenerateBitmaps();
  void FreeBitmaps();
  void ComputeBoundingRadius();

  // Fills the sprite from its SPRT record at absolute offset `at`. False when
  // the record does not lie inside the package.
  bool LoadFromPackage(const DataPackage_Chunk& chunk, uint32_t at);

  // ---- bounding box and masks ----
  void ComputeBoundingBox();
  // sprite_collision_mask's core for bitmap sprites; box ordered by the caller.
  void SetCollisionMask(bool separate, int32_t mode, float l, float t, float r, float b, int32_t shape,
                        uint32_t tolerance);
  void GenerateMasks();
  // Masks stored run-length coded (vector sprites): count streams of run
  // bytes, each decoded into a mask of the current box.
  void DecodeRunLengthMasks(const uint8_t* const* codes, const int32_t* sizes, int32_t count);
  // Fills `mask` (rows x row bytes of the current box) from the bitmap by
  // shape; or-s `combine` in when given.
  void BuildMask(const CollisionMask* combine, CollisionMask* mask, const CBitmap32* bitmap, int32_t shape,
                 uint32_t tolerance) const;
  // Whether pixel (x, y) of the frame is set in `mask`; true when null.
  bool TestMaskPixel(int32_t x, int32_t y, const uint8_t* mask) const;
  int32_t MaskRows() const;
  int32_t MaskRowBytes() const;

  // ---- vector sprites (kinds 1 and 3) ----
  // Reads the kind-1 block into `vectorShapes`; false, the sprite unchanged,
  // for a block that does not read.
  bool LoadVectorShapes(const uint8_t* block, size_t size, int32_t ox, int32_t oy);
  void FreeVectorShapes();
  // Draws one frame of a kind-1 sprite: its display list with the entries'
  // matrices and colour transforms, masking layers through the stencil.
  void DrawVectorShapes(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                        float alpha);
  // Reads the kind-3 block of `size` bytes into `vectorRecord` (VectorSprite.h);
  // false, the sprite unchanged, for a block that does not read.
  bool LoadVectorData(const uint8_t* block, size_t size, int32_t ox, int32_t oy);
  void FreeVectorData();
  // Draws the shapes' solid and per-vertex coloured fills and their lines.
  void DrawVector(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);

  // Tiled forms of both kinds: copies of the frame `width` x xscale apart
  // across the area (only the wrapped position without tiling on an axis),
  // each drawn unrotated.
  void DrawVectorTiled(int32_t frame, float x, float y, float xscale, float yscale, bool tileH, bool tileV,
                       float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha);

  // ---- precise collision tests ----
  // Whether a set mask pixel of the placed frame is touched. The *Int forms
  // serve the integer collision mode (positions and query coordinates already
  // whole numbers, box edges inclusive); the others sample pixel centres. A
  // frame without a mask passes its mask step.
  bool MaskHitsSpriteInt(const MaskPlacement& p, const CSprite* other, const MaskPlacement& q) const;
  bool MaskHitsSprite(const MaskPlacement& p, const CSprite* other, const MaskPlacement& q) const;
  bool MaskHitsLineInt(const MaskPlacement& p, float x1, float y1, float x2, float y2) const;
  bool MaskHitsLine(const MaskPlacement& p, float x1, float y1, float x2, float y2) const;
  bool MaskHitsPointInt(const MaskPlacement& p, float px, float py) const;
  bool MaskHitsPoint(const MaskPlacement& p, float px, float py) const;
  // rect: left, top, right, bottom.
  bool MaskHitsRectInt(const MaskPlacement& p, const float* rect) const;
  bool MaskHitsRect(const MaskPlacement& p, const float* rect) const;
  bool MaskHitsEllipse(const MaskPlacement& p, const float* rect) const;

  // ---- frames ----
  // The frame's entry (as a pointer value) or texture id; -1 when none.
  intptr_t GetTPE(int32_t frame) const;
  const TexturePageEntry* GetFrameEntry(int32_t frame) const;
  const uint8_t* GetMaskData(int32_t frame) const;
  // The area the frame covers (left, top, right, bottom), all 0 for a frame
  // outside the sprite: the vector bounds, the frame entry's placed source
  // rectangle, or the opaque pixels of the frame bitmap.
  void GetFrameRect(float* out, int32_t frame) const;
  void SetManualBBox(const float* rect);
  void SetBBoxMode(int32_t mode);
  // Owned frame entries built from the bitmaps and the textures.
  void BuildFramesFromBitmaps();
  // Textures made from the bitmaps, owned.
  void CreateFrameTextures();
  // Makes this sprite a copy of a bitmap sprite (other kinds: nothing); the
  // name, index, kind and playback settings stay.
  void Assign(const CSprite* source);
  // Makes this a one-frame sprite of the image (the name and index stay):
  // textures, owned frame entries, the automatic box and the masks.
  void SetFromBitmap(IBitmap* image, int32_t collision, bool isTransparent, bool isSmooth, bool isPreload,
                     int32_t ox, int32_t oy, bool keepAlpha);
  // Appends a frame of the image, resized to the sprite's size; in automatic
  // mode the box grows by the frame's opaque pixels only.
  void AddFrameFromBitmap(IBitmap* image, bool isTransparent, bool isSmooth, bool keepAlpha);
  // Appends every frame of source. A sprite from the package is refused with
  // a runtime error (false) and left as it was.
  bool AddFromSprite(const CSprite* source);
  // A new TBitmap of the frame's bitmap; null without one.
  TBitmap* GetFrameBitmapCopy(int32_t frame) const;
  // Each frame's alpha becomes at most the brightness of the source frame
  // (frame modulo the source's count); package frames on either side are
  // refused with a runtime error.
  void SetAlphaFromSprite(const CSprite* source);

  // ---- loads from image files (sprite_add, sprite_replace) ----
  // Decodes a PNG, GIF, JPEG or ASTC file held in memory and fills the sprite
  // from it (LoadFromPixels); an ASTC file makes one frame with its own alpha.
  // False, the sprite unchanged, for a block that does not decode.
  bool LoadFromMemory(const uint8_t* block, uint32_t size, int32_t frames, bool precise, bool removeBackground,
                      bool smooth, int32_t ox, int32_t oy, bool keepAlpha);
  // Fills the sprite with the strip's frames (the pixels in the bitmaps' byte
  // order): the automatic box, textures, owned frame entries and masks;
  // precise gives it per-pixel masks. The name and index stay.
  bool LoadFromPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t frames, bool precise,
                      bool removeBackground, bool smooth, int32_t ox, int32_t oy, bool keepAlpha);
  // Cuts the loader's image 0, a horizontal strip, into frame bitmaps of
  // equal width. The background passes run once over the whole strip.
  void LoadStrip(IBitmapLoader* loader, bool removeBackground, bool smooth, int32_t frames, bool keepAlpha);

  // ---- loads in the background (sprite_add_ext) ----
  // Queues a load request for this sprite with the texture load manager and
  // starts the source's read: a skeleton's ".json" with its atlas, else the
  // file from the game folder in the background (fromBundle) or from the save
  // area at once. False when a skeleton's load cannot start (its request then
  // ends without an event).
  bool LoadFromFileAsync(const char* source, int32_t frames, int32_t ox, int32_t oy, bool prefetch, bool fromBundle);
  // Takes a finished request's result: one texture of its encoded image whose
  // trimmed frame entries become the frames (or the request's skeleton).
  // False when the result cannot be taken.
  bool FinishAsyncLoad(struct SpriteLoadRequest* request);

  // ---- nine-slice ----
  // Attaches data (or none). Re-attaching the current object changes
  // nothing; a replaced object the sprite owns is deleted.
  void SetNineSlice(CNineSliceData* data);
  // The box relative to an instance's position before rotation, scaled.
  float* GetScaledBBox(float* out, float sx, float sy) const;

  // ---- drawing ----
  void DrawExt(float subimage, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
               float alpha);
  void Draw(float subimage, float x, float y);
  // The instance's image index, position, scales, angle, blend and alpha.
  void DrawInstance(CInstance* inst);
  // The sub-image an instance is drawn at: its image index, plus for a
  // skeleton the frames it wrapped by since, which the draw then uses up.
  float InstanceSubimage(CInstance* inst) const;
  // The instance's image index (truncated) at its position, natural size.
  void DrawInstanceSimple(CInstance* inst);
  void DrawStretched(float subimage, float x, float y, float w, float h, uint32_t colour, float alpha);
  void DrawPart(float subimage, float left, float top, float w, float h, float x, float y, float xscale,
                float yscale, uint32_t colour, float alpha);
  void DrawGeneral(float subimage, float left, float top, float w, float h, float x, float y, float xscale,
                   float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
  void DrawPos(float subimage, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
               float alpha);
  void DrawTiled(float subimage, float x, float y, float xscale, float yscale, bool tileH, bool tileV,
                 float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha);

  // Fields, as the engine lays them out.
  int32_t maskCount = 0;                 // entries in `masks`
  CollisionMask* masks = nullptr;        // generated masks, one per frame
  int32_t bitmapCount = 0;
  CBitmap32** bitmaps = nullptr;         // per-frame bitmaps, owned
  int32_t textureCount = 0;
  int32_t* textures = nullptr;           // owned texture ids; -1 a freed slot
  TexturePageEntry** frames = nullptr;   // one per frame; in the package unless ownsFrames
  void* skeleton = nullptr;              // kind 2: its CSkeletonSprite, owned
  const uint8_t* packageMasks = nullptr; // first mask byte inside the SPRT record, or null
  const char* name = nullptr;            // the table's text
  const uint8_t* vectorData = nullptr;   // kinds 1 and 3: where the record's vector data starts
  VectorData* vectorRecord = nullptr;   // kind 3: the shapes read from vectorData, owned
  VectorShapes* vectorShapes = nullptr; // kind 1: the items and frames read from vectorData, owned
  int32_t vectorVersion = 0;             // kinds 1 and 3: the record's vector format version
  int32_t vectorEntryCount = 0;          // kinds 1-3: entries in `frames` (the fills' images, the atlas pages)
  uint32_t sequenceOffset = 0;           // the record's sequence block, 0 none
  CSequence* sequence = nullptr;         // its own sequence read from that block; null when none
  CNineSliceData* nineSlice = nullptr;   // null when none; owned only when the collector never registered it
  Sprite_GCProxy* gcProxy = nullptr;     // while the collector keeps nineSlice; null otherwise
  int32_t bboxMode = kBBoxAutomatic;
  float bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;  // inclusive, frame pixels
  int32_t frameCount = 0;
  int32_t width = 1, height = 1;
  int32_t originX = 0, originY = 0;
  int32_t boundingRadius = 0;            // view culling
  int32_t ownedFrameCount = 0;
  int32_t index = 0;
  int32_t packageMaskCount = 0;
  float playbackSpeed = 30;
  int32_t playbackSpeedType = 0;         // 0 frames per second, 1 frames per game frame
  int32_t kind = kSpriteKindBitmap;
  bool fromPackage = false;
  int32_t collisionKind = kCollisionMask;
  bool ownsMasks = false;
  bool transparent = true;
  bool smooth = false;
  bool preload = true;
  bool separateMasks = true;
  bool ownsFrames = false;
};

// ---- the sprite table ----

void Sprite_InitTable();
int32_t Sprite_CreateEmpty();
// Gives up the slot a load has just appended when the load fails at once:
// the last slot goes and the table is as it was before. Other slots stay.
void Sprite_GiveUpSlot(int32_t index);
// The slot's sprite, a new empty one named "__newsprite<index>" when the slot
// inside the table is empty; null for an index outside the table.
CSprite* Sprite_GetOrCreate(int32_t index);
CSprite* Sprite_Get(int32_t index);
// The sprite a built-in's argument i names, read strictly: an index outside
// the table or an empty slot is reported as an invalid reference (null then).
// *index gets the index read.
CSprite* Sprite_GetStrictArg(const RValue* args, int i, int32_t* index);
bool Sprite_Exists(int32_t index);
int32_t Sprite_Find(const char* name);
const char* Sprite_GetName(int32_t index);
bool Sprite_Delete(int32_t index);
int32_t Sprite_Duplicate(int32_t source);
bool Sprite_Assign(int32_t destination, int32_t source);
int32_t Sprite_Count();
// Slots in the table, deleted ones included.
int32_t Sprite_TableSize();
void Sprite_CollectIds(std::vector<int32_t>* out);
void Sprite_PrepareTextures();
void Sprite_FreeAll();

// The "SPRT" chunk reader.
bool Sprite_LoadChunk(const DataPackage_Chunk& chunk);

// Wraps value into [0, period); period <= 0 leaves it alone.
float Math_WrapModulo(float value, float period);

// A new bitmap of the frame read back from its texture page: the untrimmed
// frame with the trimmed image in place; null when the frame cannot be read.
CBitmap32* GenerateBitmapDataForFrame(const CSprite* sprite, int32_t frame);

// Frame index for a sub-image: floored, wrapped; -1 when the sprite has no
// frames.
int32_t Sprite_FrameFor(const CSprite* sprite, float subimage);

// The tests the tilemap collisions make against a solid tile's cell. The box
// is a quad of corner points (top-left, top-right, bottom-right, bottom-left,
// each x then y). The ellipse inscribed in (x1, y1, x2, y2) hits when it
// covers an integer point of the box; the line (x1 <= x2) hits at the first
// sample along its longer axis that lies within the box.
bool Mask_EllipseHitsBox(const float* box, float x1, float y1, float x2, float y2);
bool Mask_LineHitsBox(const float* box, float x1, float y1, float x2, float y2);

// One corner of a sprite's convex hull: frame pixel coordinates (x column, y
// row) and the sort angle used while it was built.
struct HullPoint {
  float x, y, angle;
};

// The convex hull of the opaque pixels of the sprite's first frame, corners
// in hull order; merged down to at most maxPoints corners when maxPoints > 0.
// Empty for a missing sprite, a frame without a bitmap or a clear frame.
std::vector<HullPoint> Sprite_ConvexHull(int32_t index, int32_t maxPoints);
