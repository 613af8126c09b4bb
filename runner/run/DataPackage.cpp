#include "runner/audio/AudioPackage.h"
#include "runner/run/DataPackage.h"

#include <cstring>
#include <utility>

#include "runner/base/Console.h"
#include "runner/code/Code_Script.h"
#include "runner/font/Font.h"
#include "runner/font/UILayer.h"
#include "runner/gfx/Effects.h"
#include "runner/gfx/Shader.h"
#include "runner/object/Object_Class.h"
#include "runner/object/Path.h"
#include "runner/object/Timeline.h"
#include "runner/room/Background.h"
#include "runner/room/Language.h"
#include "runner/room/Room.h"
#include "runner/room/TagManager.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Options.h"
#include "runner/run/RoomLife.h"
#include "runner/run/TexturePages.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Sequence.h"
#include "runner/sprite/Sprite.h"

namespace {

// Chunk and FORM headers: 4-byte tag + u32 size.
const size_t kHeaderSize = 8;

// Offsets inside a package are u32: a longer file has bytes nothing can refer
// to, and its body offsets would not fit the callback's u32.
const uint64_t kMaxPackageSize = 0xFFFFFFFFull;

uint32_t LoadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool DataPackage_CheckForm(const uint8_t* data, size_t size) {
  if (data == nullptr || size <= kHeaderSize) return false;
  if (std::memcmp(data, "FORM", 4) != 0) return false;
  return uint64_t(LoadU32(data + 4)) + kHeaderSize == uint64_t(size);
}

bool DataPackage_WalkChunks(const uint8_t* data, size_t size, DataPackage_ChunkFn fn, void* user) {
  if (data == nullptr || size < kHeaderSize || uint64_t(size) > kMaxPackageSize) return false;
  size_t pos = kHeaderSize;
  while (pos < size) {
    if (size - pos < kHeaderSize) return false;
    uint32_t bodySize = LoadU32(data + pos + 4);
    size_t bodyOffset = pos + kHeaderSize;
    if (bodySize > size - bodyOffset) return false;
    char tag[5];
    std::memcpy(tag, data + pos, 4);
    tag[4] = '\0';
    if (fn != nullptr) fn(tag, LoadU32(data + pos), data + bodyOffset, bodySize, uint32_t(bodyOffset), user);
    pos = bodyOffset + bodySize;
  }
  return true;
}

// ---- Chunk dispatch ----

GameHeader g_GameHeader;

namespace {

bool ReadGeneral(const DataPackage_Chunk& chunk) {
  return GameHeader_Read(chunk, g_CommandLine.inAWindow, &g_GameHeader);
}

// The embedded images, then the ones that replace the particle shapes.
bool ReadEmbeddedImages(const DataPackage_Chunk& chunk) {
  const bool ok = EmbeddedImages_Read(chunk);
  ParticleShapes_Bind();
  return ok;
}

bool ReadNineSlice(const DataPackage_Chunk&) {
  Console_Printf("Nine-slice resource type not handled yet\n");
  return true;
}

// Every tag a package may hold, with the reader its owning area provides. A
// null reader means the chunk is passed over: either another pass reads it
// (strings, variables and extensions are read with the code tables) or its
// reader is not written yet. A tag missing here fails the load.
struct ChunkEntry {
  char tag[5];
  DataPackage_ChunkReader reader;
};

const ChunkEntry kChunkTable[] = {
    {"GEN8", ReadGeneral},
    {"GLOB", Script_ReadGlobalChunk},
    {"FUNC", CodeLoad_ReadFunctions},
    {"BGND", Background_LoadChunk},  // backgrounds and tilesets
    {"SOND", Sound_LoadChunk},  // sounds
    {"CODE", CodeLoad_ReadCode},
    {"NINE", ReadNineSlice},
    {"TPAG", TexturePages_ReadEntries},
    {"LANG", Language_ReadChunk},  // languages
    {"STRG", nullptr},  // read with the code tables
    {"VARI", nullptr},  // read with the code tables
    {"DAFL", nullptr},
    {"EXTN", nullptr},  // read with the code tables
    {"HELP", nullptr},
    {"RASP", nullptr},
    {"PSPS", nullptr},
    {"STAT", nullptr},
    {"PATH", Path_LoadChunk},
    {"EMBI", ReadEmbeddedImages},  // embedded images, then particle shapes
    {"PSEM", PSEM_Load},  // particle emitters
    {"ROOM", Room_LoadChunk},
    {"KWEN", GameEnd_ReadChunk},  // code ids run on the global object at game end
    {"TGIN", TextureGroups_Read},  // texture groups
    {"TMLN", TimeLine_LoadChunk},
    {"SEQN", Sequence_LoadChunk},  // sequences
    {"OPTN", Options_Read},
    {"AUDO", AudioData_LoadChunk},  // sound data of audio group 0
    {"AGRP", AudioGroup_LoadChunk},  // audio groups
    {"SHDR", Shader_LoadChunk},  // shaders
    {"UILR", UILayer_ReadChunk},  // UI layers
    {"TXTR", TexturePages_Read},
    {"FEDS", Effects_ReadChunk},  // filter and effect descriptions
    {"TAGS", Tags_ReadChunk},  // asset tags
    {"PSYS", PSYS_Load},  // particle systems
    {"FEAT", nullptr},  // feature names
    {"OBJT", Object_ReadChunk},
    {"FONT", Font_LoadChunk},
    {"SCPT", Script_ReadChunk},
    {"SPRT", Sprite_LoadChunk},
    {"ACRV", AnimCurve_LoadChunk},  // animation curves
};

const ChunkEntry* FindChunkEntry(const char* tag) {
  for (const ChunkEntry& entry : kChunkTable) {
    if (std::memcmp(entry.tag, tag, 4) == 0) return &entry;
  }
  return nullptr;
}

struct Dispatch {
  uint8_t* data;
  size_t size;
  bool failed = false;
  size_t nextChunk = kHeaderSize;  // where the chunk after the last one walked starts
};

void DispatchChunk(const char* tag, uint32_t tagValue, const uint8_t* body, uint32_t bodySize,
                   uint32_t bodyOffset, void* user) {
  Dispatch& d = *static_cast<Dispatch*>(user);
  d.nextChunk = size_t(bodyOffset) + bodySize;
  StartupConsole->Output("Process Chunk: %s   %u  (%4.2fMB)\n", tag, bodySize, bodySize / 1048576.0);
  if (bodySize == 0) return;
  const ChunkEntry* entry = FindChunkEntry(tag);
  if (entry == nullptr) {
    Console_Printf("unknown Chunk %s:%d\n", tag, int32_t(tagValue));
    d.failed = true;
    return;
  }
  if (entry->reader == nullptr) return;
  DataPackage_Chunk chunk{d.data, d.size, body, bodyOffset, bodySize, {}};
  std::memcpy(chunk.tag, tag, 5);
  // A reader refuses only bytes it cannot read (counts or offsets that run
  // past the file, records cut short), and then its tables stand half filled:
  // a game started on them would read records that are not there. Such a
  // refusal fails the load, as an unknown tag does, while the walk goes on so
  // that every broken chunk is told.
  if (!entry->reader(chunk)) d.failed = true;
}

}  // namespace

bool DataPackage_ProcessChunks(uint8_t* data, size_t size) {
  DataPackage_SetLoaded(data, size);
  StartupConsole->Output("initialise everything! %p, %u\n", static_cast<const void*>(data), unsigned(size));
  g_GameHeader = GameHeader();
  Options_Reset();
  TexturePages_Reset();
  TimeLine_Init();
  Sprite_InitTable();
  Background_Clear();
  Font_Init();
  TagManager::Reset();
  Language_Reset();
  Particles_PreLoad();
  // Shader records point into the package they came from: a package without
  // shaders must not leave the last one's in the table.
  Shader_FreeAll();
  // Scripts and the top-level code list are the package's own: a package
  // without them must not run the last one's.
  Script_Init();
  Script_SetGlobalCode(nullptr, 0);
  if (data == nullptr || size == 0) return false;
  if (size < kHeaderSize || std::memcmp(data, "FORM", 4) != 0) {
    Console_Printf("The game file does not start with a FORM header\n");
    return false;
  }
  // A file whose length disagrees with its FORM size was cut short or has
  // bytes appended: nothing in it can be trusted to load, and a run on no
  // chunks at all would start a game with no rooms, so this fails the load
  // rather than reporting success.
  uint32_t formSize = LoadU32(data + 4);
  if (uint64_t(formSize) + kHeaderSize != uint64_t(size)) {
    Console_Printf("Error attempting to load wad file with unexpected size %d szFORM %d\n", int(size),
                   int(formSize));
    return false;
  }
  Dispatch d{data, size};
  // A chunk whose size runs past the end of the file was cut short: its
  // reader never saw it, so the load fails as for a reader's refusal.
  if (!DataPackage_WalkChunks(data, size, DispatchChunk, &d)) {
    Console_Printf("The chunk at offset %zu runs past the end of the game file (%zu bytes)\n", d.nextChunk, size);
    d.failed = true;
  }
  // The font passes take the package's shaders, now that they are read.
  Font_InitSDFShaders();
  // Without a game header there is no room order, window size or frame rate
  // to start a game with.
  if (!g_GameHeader.present) {
    Console_Printf("The game file has no game header (GEN8 chunk)\n");
    d.failed = true;
  }
  return !d.failed;
}

// ---- The game header ----

namespace {

// Where the room order (count, then entries) starts in "GEN8" for format
// versions before the current layout.
uint32_t RoomOrderOffset(uint8_t version) {
  if (version < 8) return 0x2C;
  if (version < 10) return 0x64;
  if (version == 10) return 0x68;
  if (version == 11) return 0x70;
  if (version == 12) return 0x78;
  if (version == 13) return 0x7C;
  return 0x80;
}

// Bounds-checked reads of one chunk's fields. The first field that does not
// fit stops every later read and is reported once.
class HeaderReader {
 public:
  explicit HeaderReader(const DataPackage_Chunk& chunk) : c_(chunk) {}

  bool ok() const { return ok_; }

  const uint8_t* Bytes(uint32_t offset, uint32_t count) {
    if (!ok_) return nullptr;
    if (uint64_t(offset) + count > c_.bodySize) {
      Console_Printf("The game header (%s) is too short: %u bytes, a field needs bytes 0x%X to 0x%X\n", c_.tag,
                     c_.bodySize, offset, unsigned(uint64_t(offset) + count - 1));
      ok_ = false;
      return nullptr;
    }
    return c_.body + offset;
  }
  uint8_t U8(uint32_t offset) {
    const uint8_t* p = Bytes(offset, 1);
    return p ? p[0] : 0;
  }
  uint32_t U32(uint32_t offset) {
    const uint8_t* p = Bytes(offset, 4);
    return p ? LoadU32(p) : 0;
  }
  uint64_t U64(uint32_t offset) {
    const uint8_t* p = Bytes(offset, 8);
    return p ? uint64_t(LoadU32(p)) | uint64_t(LoadU32(p + 4)) << 32 : 0;
  }
  // The text whose absolute offset is at `offset`; `none` for offset 0.
  const char* Text(uint32_t offset, const char* none) {
    uint32_t at = U32(offset);
    if (!ok_) return none;
    if (at == 0) return none;
    const char* text = DataPackage_TextAt(c_.data, c_.size, at);
    if (text == nullptr) {
      Console_Printf("The game header (%s) is corrupt: the text of field 0x%X at offset %u is not inside the file\n",
                     c_.tag, offset, at);
      ok_ = false;
      return none;
    }
    return text;
  }

 private:
  const DataPackage_Chunk& c_;
  bool ok_ = true;
};

}  // namespace

bool GameHeader_Read(const DataPackage_Chunk& chunk, bool inAWindow, GameHeader* out) {
  HeaderReader r(chunk);
  GameHeader h;
  h.debugDisabled = r.U8(0x00);
  h.formatVersion = r.U8(0x01);
  h.gameName = r.Text(0x04, "");
  h.configName = r.Text(0x08, "Default");
  h.lastObjectId = r.U32(0x0C);
  h.lastTileId = r.U32(0x10);
  h.gameId = r.U32(0x14);
  if (const uint8_t* guid = r.Bytes(0x18, sizeof h.buildGuid)) std::memcpy(h.buildGuid, guid, sizeof h.buildGuid);
  h.projectName = r.Text(0x28, "");
  const uint8_t version = h.formatVersion;
  if (version >= 8) {
    h.windowWidth = r.U32(0x3C);
    h.windowHeight = r.U32(0x40);
    h.optionFlags = r.U32(0x44);
    if (inAWindow) h.optionFlags &= ~kGameHeaderFullScreen;
    if (const uint8_t* bytes = r.Bytes(0x48, sizeof h.reserved)) std::memcpy(h.reserved, bytes, sizeof h.reserved);
    h.timeStamp = r.U64(0x5C);
  }
  if (version >= 10) h.displayName = r.Text(0x64, "");
  if (version >= 11) h.platformMask = r.U64(0x68);
  if (version >= 12) h.featureMask = r.U64(0x70);
  if (version >= 13) h.storeAppId = int32_t(r.U32(0x78));
  if (version >= 14) h.debuggerPort = r.U32(0x7C);

  const uint32_t orderAt = RoomOrderOffset(version);
  const uint32_t count = r.U32(orderAt);
  // The whole list must lie inside the chunk before anything is allocated for it.
  if (r.Bytes(orderAt + 4, 0) != nullptr && uint64_t(count) * 4 > chunk.bodySize - (orderAt + 4)) {
    Console_Printf("The game header (%s) is too short: %u bytes, its room order of %u rooms does not fit\n",
                   chunk.tag, chunk.bodySize, count);
    return false;
  }
  if (!r.ok()) return false;
  h.roomOrder.reserve(count);
  for (uint32_t i = 0; i < count; ++i) h.roomOrder.push_back(LoadU32(chunk.body + orderAt + 4 + 4 * i));
  if (version >= 14) {
    // 5 unused u64 words lie between the room order and the frame rate.
    uint64_t rateAt = uint64_t(orderAt) + 4 + 4 * uint64_t(count) + 40;
    if (rateAt + 4 > chunk.bodySize) {
      Console_Printf("The game header (%s) is too short: %u bytes, the frame rate needs bytes 0x%X to 0x%X\n",
                     chunk.tag, chunk.bodySize, unsigned(rateAt), unsigned(rateAt + 3));
      return false;
    }
    uint32_t bits = LoadU32(chunk.body + rateAt);
    std::memcpy(&h.frameRate, &bits, 4);
  }
  if (!r.ok()) return false;
  h.present = true;
  *out = std::move(h);
  return true;
}
