// Writers of the runner's own chunks, laid out as the runner reads them.
//
//   pack::Builder b;
//   pack::GeneralInfo general;
//   general.displayName = "Test";
//   general.roomOrder = {0, 1};
//   pack::WriteGeneral(b, general);
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/pack/Pack.h"

namespace pack {

// The game header, chunk "GEN8". `formatVersion` picks which fields exist and
// where the room order lies: fields of later versions are not written for an
// earlier one. Empty texts are written as "none" (offset 0).
struct GeneralInfo {
  uint8_t debugDisabled = 0;
  uint8_t formatVersion = 14;
  std::string fileName;
  std::string configName;          // none: the runner takes "Default"
  uint32_t lastObjectId = 100000;  // highest instance id placed in the rooms
  uint32_t lastTileId = 10000000;  // highest tile id placed in the rooms
  uint32_t gameId = 0;
  uint8_t buildGuid[16] = {};
  std::string projectName;
  uint32_t version[4] = {1, 0, 0, 0};  // major, minor, release, build (version 8 on)
  uint32_t windowWidth = 640;          // version 8 on
  uint32_t windowHeight = 480;
  uint32_t optionFlags = 0;
  uint8_t reserved[20] = {};
  uint64_t timeStamp = 0;
  std::string displayName;             // version 10 on
  uint64_t platformMask = 0;           // version 11 on
  uint64_t featureMask = ~0ull;        // version 12 on
  int32_t storeAppId = 0;              // version 13 on
  uint32_t debuggerPort = 6502;        // version 14 on
  std::vector<uint32_t> roomOrder;     // room indices in play order
  float frameRate = 60.0f;             // version 14 on
};

// Appends a "GEN8" chunk; gives it back for tests that want to add bytes.
Chunk WriteGeneral(Builder& builder, const GeneralInfo& info);

// The code table, chunk "CODE", for compiled code: a count, the entries'
// offsets, then one entry per name with no body (length 0). Up to format
// version 14 an entry is {name, length}; from 15 it goes on with the locals
// count and argument word (u16 each), a relative body offset and a shared
// flag (u32 each, all 0 here). `formatVersion` must match the package's GEN8.
Chunk WriteCode(Builder& builder, const std::vector<std::string>& names, uint8_t formatVersion = 14);

// One code entry with its bytecode (empty: compiled into the runner).
// `labels` are bound at byte offsets of the bytecode, for the variable and
// function fix-ups that point into it.
struct CodeEntryInfo {
  std::string name;
  std::vector<uint8_t> bytecode;
  uint16_t localsCount = 0;   // version 15 on
  uint16_t argumentWord = 0;  // version 15 on: argument count (bits 0-12), flags (13-15)
  std::vector<std::pair<uint32_t, Label>> labels;
};

// The code table with bodies: as WriteCode, each entry followed by (up to
// version 14) or pointing at (from 15) its bytecode.
Chunk WriteCodeEntries(Builder& builder, const std::vector<CodeEntryInfo>& entries, uint8_t formatVersion = 14);

// A reference chain: `occurrences` references, the first at label `first`
// (unbound default: none, written as 0). Each referring word gives the
// distance in bytes to the next occurrence; the test or tool that writes the
// code bodies writes those words.
struct VariableFixup {
  std::string name;
  int32_t instanceKind = -1;  // version 15 on
  int32_t variableId = -1;    // version 15 on
  uint32_t occurrences = 0;
  Label first;
};

// The variable fix-ups, chunk "VARI". From format version 15: a 12-byte
// header of the three counts, then 20-byte entries {name, instance kind,
// variable id, occurrences, first}; before 15: 12-byte entries {name,
// occurrences, first}, no header.
struct VariablesInfo {
  uint8_t formatVersion = 14;
  uint32_t globalCount = 0;    // version 15 on
  uint32_t instanceCount = 0;  // version 15 on; the runner takes 0 as 2
  uint32_t localCount = 0;     // version 15 on: the largest local-variable count
  std::vector<VariableFixup> variables;
};
Chunk WriteVariables(Builder& builder, const VariablesInfo& info);

struct FunctionFixup {
  std::string name;
  uint32_t occurrences = 0;
  Label first;
};

// The function fix-ups, chunk "FUNC": 12-byte entries {name, occurrences,
// first}; from format version 15 preceded by their count.
Chunk WriteFunctions(Builder& builder, const std::vector<FunctionFixup>& functions, uint8_t formatVersion = 14);

// The game options, chunk "OPTN". A non-negative `formatMarker` writes an
// older-format chunk: the marker alone.
struct OptionsInfo {
  int32_t formatMarker = -1;  // negative: the current format
  int32_t version = 2;
  uint64_t optionFlags = 0;
  uint32_t windowColour = 0xFFFFFF;  // 0xBBGGRR
  std::vector<std::pair<std::string, std::string>> constants;  // name, value
};
Chunk WriteOptions(Builder& builder, const OptionsInfo& info);

// One texture page entry: eleven 16-bit fields.
struct TexturePageEntryInfo {
  int16_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  int16_t targetX = 0, targetY = 0, targetWidth = 0, targetHeight = 0;
  int16_t boundingWidth = 0, boundingHeight = 0;
  int16_t texturePage = 0;
};

// The texture page entries, chunk "TPAG": a count, the entries' offsets, then
// the 22-byte entries. Place it before "TXTR", as the runner expects.
// `entryLabels`, when given, receives each entry's label (other records point
// at entries through them).
Chunk WriteTexturePageEntries(Builder& builder, const std::vector<TexturePageEntryInfo>& entries,
                              std::vector<Label>* entryLabels = nullptr);

// One texture page. Empty `image`: an external page (data offset 0).
struct TexturePageInfo {
  uint32_t flags = 0;
  uint32_t mipLevels = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t groupIndex = 0;
  std::vector<uint8_t> image;  // embedded image bytes, written as they are
};

// The texture pages, chunk "TXTR": a count, the records' offsets, the 28-byte
// records, then the embedded images.
Chunk WriteTexturePages(Builder& builder, const std::vector<TexturePageInfo>& pages);

// ---- Scripts ----

// One script slot. `empty` writes offset 0 (no record); an empty `name` is
// written as "none" (offset 0).
struct ScriptInfo {
  std::string name;
  uint32_t codeWord = 0;  // bits 0-30: code index; bit 31: a constructor
  bool empty = false;
};

// The scripts, chunk "SCPT": a count, the records' offsets, then the 8-byte
// records {name, code word}.
Chunk WriteScripts(Builder& builder, const std::vector<ScriptInfo>& scripts);

// The top-level code of the script files, chunk "GLOB": a count, then the code
// indices in the order they run.
Chunk WriteGlobalCode(Builder& builder, const std::vector<uint32_t>& codeIndices);

// One event of an object: its type and subtype and the code index its one
// action runs (-1: none). Without an action the entry has an action count of 0.
struct ObjectEventInfo {
  uint32_t type = 0;
  int32_t subtype = 0;
  int32_t codeIndex = -1;
  bool hasAction = true;
};

// One object record of "OBJT". The physics block is written from format
// version 6, friction, awake and kinematic from 9.
struct ObjectInfo {
  bool present = true;  // false: the object's offset is 0 (no record at that index)
  std::string name;
  int32_t sprite = -1;
  bool visible = true;
  bool managed = false;
  bool solid = false;
  int32_t depth = 0;
  bool persistent = false;
  int32_t parent = -1;
  int32_t mask = -1;
  bool usesPhysics = false;
  bool sensor = false;
  uint32_t shape = 0;
  float density = 0.5f;
  float restitution = 0.1f;
  int32_t group = 0;
  float linearDamping = 0.1f;
  float angularDamping = 0.1f;
  std::vector<std::pair<float, float>> vertices;
  float friction = 0.2f;   // version 9 on
  bool awake = true;       // version 9 on
  bool kinematic = false;  // version 9 on
  std::vector<ObjectEventInfo> events;
};

// The objects, chunk "OBJT": a count, the records' offsets, then each record
// followed by its event table (one list per event type up to the highest
// type used, each list a count and the offsets of its entries {subtype,
// action count, action offsets}; an action is 0x24 bytes with the code index
// at 0x20). `formatVersion` must match the package's GEN8.
Chunk WriteObjects(Builder& builder, const std::vector<ObjectInfo>& objects, uint8_t formatVersion = 14);

}  // namespace pack

// ---- Rooms ----

namespace pack {

struct RoomViewInfo {
  bool visible = false;
  int32_t x = 0, y = 0, width = 640, height = 480;
  int32_t portX = 0, portY = 0, portWidth = 640, portHeight = 480;
  int32_t hborder = 32, vborder = 32;
  int32_t hspeed = -1, vspeed = -1;
  int32_t object = -1;
};

// A placed instance: the 48-byte record. Codes are package code ids (-1: none).
struct RoomInstanceInfo {
  int32_t x = 0, y = 0;
  int32_t object = 0;
  int32_t id = 0;
  int32_t creationCode = -1;
  float xScale = 1, yScale = 1;
  float imageSpeed = 1;
  int32_t imageIndex = 0;
  uint32_t colour = 0xFFFFFFFF;
  float angle = 0;
  int32_t preCreationCode = -1;
};

// An effect property of a layer: type 0 float, 1 colour, 2 string.
struct RoomEffectProperty {
  uint32_t type = 0;
  std::string name;
  std::string value;
};

struct RoomBackgroundInfo {
  bool visible = true;
  bool foreground = false;
  int32_t sprite = -1;
  bool tileH = false, tileV = false, stretch = false;
  uint32_t colour = 0xFFFFFFFF;
  float imageIndex = 0;
  float imageSpeed = 1;
  int32_t speedType = 0;
};

struct RoomTileInfo {  // 48 bytes
  int32_t x = 0, y = 0, sprite = -1, left = 0, top = 0, width = 0, height = 0;
  uint32_t unused[2] = {0, 0};
  float xScale = 1, yScale = 1;
  uint32_t colour = 0xFFFFFFFF;
};

struct RoomSpriteInfo {  // 44 bytes
  std::string name;
  int32_t sprite = -1, x = 0, y = 0;
  float xScale = 1, yScale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float imageSpeed = 1;
  int32_t speedType = 0;
  float imageIndex = 0;
  float angle = 0;
};

struct RoomSequenceInfo {  // 44 bytes
  std::string name;
  int32_t sequence = -1, x = 0, y = 0;
  float xScale = 1, yScale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float imageSpeed = 1;
  int32_t speedType = 0;
  float headPosition = 0;
  float angle = 0;
};

struct RoomParticleInfo {  // 32 bytes
  std::string name;
  int32_t system = -1, x = 0, y = 0;
  float xScale = 1, yScale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float angle = 0;
};

struct RoomTextInfo {  // 68 bytes
  std::string name;
  int32_t x = 0, y = 0, font = -1;
  float xScale = 1, yScale = 1, angle = 0;
  uint32_t colour = 0xFFFFFFFF;
  float xOrigin = 0, yOrigin = 0;
  std::string text;
  uint32_t alignment = 0;
  float charSpacing = 0, lineSpacing = 0;
  float frameWidth = -1, frameHeight = -1;
  bool wrap = false;
};

// A layer record. `type`: 1 background, 2 instances, 3 assets, 4 tilemap,
// 6 effect; only that type's data is written.
struct RoomLayerInfo {
  std::string name;
  int32_t id = 0;
  int32_t type = 2;
  int32_t depth = 0;
  float xOffset = 0, yOffset = 0, hSpeed = 0, vSpeed = 0;
  bool visible = true;
  bool effectEnabled = true;
  std::string effectType;  // empty: no effect
  std::vector<RoomEffectProperty> properties;
  RoomBackgroundInfo background;
  std::vector<int32_t> instanceIds;
  std::vector<RoomTileInfo> tiles;
  std::vector<RoomSpriteInfo> sprites;
  std::vector<RoomSequenceInfo> sequences;
  std::vector<RoomParticleInfo> particles;
  std::vector<RoomTextInfo> texts;
  int32_t tileset = -1;
  int32_t tilemapWidth = 0, tilemapHeight = 0;
  std::vector<uint8_t> encodedCells;  // run-length cells (EncodeTileCells)
};

// One room record. `version` goes to bits 16-31 of the flags word: lists of
// later versions are written only for versions that have them.
struct RoomInfo {
  bool present = true;  // false: offset 0 (no room at that index)
  std::string name;
  std::string caption;
  int32_t width = 640, height = 480, speed = 30;
  bool persistent = false;
  int32_t creationCode = -1;
  bool viewsEnabled = false;
  bool clearViewBackground = false;
  bool keepDisplayBuffer = false;  // flag bit 2
  int16_t version = 4;
  bool physicsWorld = false;
  float gravityX = 0, gravityY = 10, pixelsToMetres = 0.1f;
  std::vector<RoomViewInfo> views;
  std::vector<RoomInstanceInfo> instances;
  std::vector<int32_t> creationOrder;  // version 4 on
  std::vector<RoomLayerInfo> layers;   // version 2 on
  std::vector<int32_t> sequences;      // version 3 on
  uint32_t backgroundCount = 0;        // entries the runner refuses; written as empty records
  uint32_t legacyTileCount = 0;
};

// The rooms, chunk "ROOM": a count, the records' offsets, then each 0x64-byte
// record followed by its lists.
Chunk WriteRooms(Builder& builder, const std::vector<RoomInfo>& rooms);

// Tile cells in the package's run-length form: runs of equal cells as repeat
// runs, the rest as literal runs.
std::vector<uint8_t> EncodeTileCells(const std::vector<uint32_t>& cells);

}  // namespace pack
