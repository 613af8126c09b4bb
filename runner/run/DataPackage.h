// Data package walking: the checks and bounds-checked reads every chunk reader
// builds on, the chunk dispatcher that hands each chunk to its reader, and the
// game header chunk "GEN8".
//
// A package is "FORM", a u32 size of the rest of the file, then chunks back to
// back: a 4-character tag, a u32 body size and the body. Bodies refer to texts
// and records by absolute u32 offsets from the start of the file; 0 means none.
// All integers are little-endian.
//
// The package comes from outside the program, so nothing here reads past the
// `size` it is given, whatever the bytes say.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vector>

#include "runner/base/PackageRead.h"

// True when the file starts with "FORM", is longer than its 8-byte header, and
// its size is exactly the FORM size + 8.
bool DataPackage_CheckForm(const uint8_t* data, size_t size);

// Called once per chunk, in file order.
//   tag:        the 4 tag bytes followed by a NUL
//   tagValue:   the tag read as a little-endian u32
//   body:       the first byte of the body (inside `data`)
//   bodySize:   bytes in the body; every one of them lies inside the file
//   bodyOffset: absolute offset of the body in the file
//   user:       the pointer given to DataPackage_WalkChunks
typedef void (*DataPackage_ChunkFn)(const char* tag, uint32_t tagValue, const uint8_t* body,
                                    uint32_t bodySize, uint32_t bodyOffset, void* user);

// Walks the chunks from offset 8 to `size`, calling `fn` for each (chunks of
// size 0 included). Returns true when the chunks end exactly at `size`; stops
// and returns false on a chunk whose header or body runs past the end (the
// chunks before it have been reported), or when the file is too short for its
// 8-byte header or too long for u32 offsets. The FORM tag and size are not
// looked at here: check them with DataPackage_CheckForm first.
bool DataPackage_WalkChunks(const uint8_t* data, size_t size, DataPackage_ChunkFn fn, void* user);

// ---- Chunk dispatch ----

// Walks the whole package and hands each chunk to the reader of its tag.
// Prints "Process Chunk: ..." for every chunk. Returns false when the package
// is missing, its FORM header or size is wrong, a chunk runs past its end, a
// tag is unknown ("unknown Chunk %s:%d"), a reader refuses its chunk, or there
// is no "GEN8" chunk. The walk goes on past an unknown tag or a refused chunk,
// so every fault in the file is reported in one load.
bool DataPackage_ProcessChunks(uint8_t* data, size_t size);

// ---- The game header, chunk "GEN8" ----

// Bits of GameHeader::optionFlags.
constexpr uint32_t kGameHeaderFullScreen = 1u << 0;      // start full-screen (cleared by "-inawindow")
constexpr uint32_t kGameHeaderVSync = 1u << 1;           // present on the vertical blank
constexpr uint32_t kGameHeaderInterpolate = 1u << 3;     // filter textures linearly by default
constexpr uint32_t kGameHeaderKeepAspect = 1u << 4;      // keep the aspect ratio when shrunk to the screen
constexpr uint32_t kGameHeaderShowCursor = 1u << 5;
constexpr uint32_t kGameHeaderSizeable = 1u << 6;
constexpr uint32_t kGameHeaderSteam = 1u << 12;          // runs under the Steam platform, as "-steam"
constexpr uint32_t kGameHeaderRoamingSave = 1u << 13;    // save area under the roaming folder
constexpr uint32_t kGameHeaderBorderless = 1u << 14;

// Texts point into the package, which stays loaded for the whole run.
struct GameHeader {
  bool present = false;           // a "GEN8" chunk was read
  uint8_t debugDisabled = 0;      // room-switch logging and the profiler start are off
  uint8_t formatVersion = 0;      // picks the layout of this chunk and of others
  const char* gameName = "";      // the game's name, the header's first text (shown on the debug overlay)
  const char* configName = "Default";  // configuration name
  uint32_t lastObjectId = 0;      // highest instance id placed in the rooms
  uint32_t lastTileId = 0;        // highest tile id placed in the rooms
  uint32_t gameId = 0;            // `game_id`
  uint8_t buildGuid[16] = {};     // identifier of the build, kept with the game id
  const char* projectName = "";   // `game_project_name`, the save-area folder name
  uint32_t windowWidth = 0;       // default window size (version 8 on; else 0)
  uint32_t windowHeight = 0;
  uint32_t optionFlags = 0;       // kGameHeader* bits (version 8 on)
  uint8_t reserved[20] = {};      // the 20 bytes at 0x48, stored
  uint64_t timeStamp = 0;         // build time stamp, stored
  const char* displayName = "";   // `game_display_name`, the window caption (version 10 on)
  uint64_t platformMask = 0;      // target platforms (version 11 on)
  uint64_t featureMask = ~0ull;   // feature bits (version 12 on; all set before)
  int32_t storeAppId = 0;         // store application id (version 13 on)
  uint32_t debuggerPort = 0;      // (version 14 on)
  std::vector<uint32_t> roomOrder;  // room indices in play order
  float frameRate = 0.0f;         // frames per second (version 14 on; 0 before)
};

// The header of the loaded package, filled by the dispatcher.
extern GameHeader g_GameHeader;

// Reads a "GEN8" chunk into *out. Every field is read inside the chunk's body
// and every text must lie inside the package: a short or corrupt chunk is
// refused (false, with a line on the debug console) and *out is left as it
// was. With `inAWindow` the start-full-screen flag is cleared.
bool GameHeader_Read(const DataPackage_Chunk& chunk, bool inAWindow, GameHeader* out);
