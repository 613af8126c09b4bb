#include "runner/audio/AudioBuiltins.h"
#include "runner/run/CodeLoad.h"
#include "runner/sequence/Particle.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/PackageRead.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Kwl.h"
#include "runner/code/VM_Exec.h"
#include "runner/debug/DLL_Functions.h"
#include "runner/debug/Extension_Class.h"
#include "runner/debug/Extension_Main.h"
#include "runner/debug/DebugOverlay.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/gfx/Texture.h"
#include "runner/sprite/SpriteBuiltins.h"
#include "runner/function/Function_Array.h"
#include "runner/function/Function_String.h"
#include "runner/function/Function_Math.h"
#include "runner/function/Function_Misc.h"
#include "runner/function/Function_Variable.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FileBuiltins.h"
#include "runner/io/Hash.h"
#include "runner/input/Gamepad.h"
#include "runner/input/IO_Builtins.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance_Copy.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/MPGrid.h"
#include "runner/object/Motion.h"
#include "runner/object/Path.h"
#include "runner/object/Event_Builtins.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/TimeSource.h"
#include "runner/object/Timeline.h"
#include "runner/room/Asset.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/function/Ds.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Dialogs.h"
#include "runner/run/Window.h"
#include "runner/run/Run_Variables.h"
#include "runner/net/SocketTable.h"
#include "runner/net/Rollback.h"
#include "runner/net/Wallpaper.h"
#include "runner/physics/Physics.h"

CodeLoadState g_CodeLoad;

namespace {

// The older tag of the game header chunk, "GEN7" read as a little-endian u32.
constexpr uint32_t kTagGen7 = 0x374E4547;
// The first format version with the newer code-table and fix-up layouts.
constexpr uint8_t kNewLayoutVersion = 15;

// Variable references keep the top 5 bits of their word; the id goes into the
// low 27.
constexpr uint32_t kVariableIdMask = 0x07FFFFFFu;
// A function reference preceded by this 16-bit value is a call through a
// function value: its id is stored with kFunctionValueBits or-ed in.
constexpr uint16_t kFunctionValueMarker = 0xFFF5;
constexpr uint32_t kFunctionValueBits = 0x05000000u;

// Sizes of the fix-up and code table records.
constexpr uint32_t kVariHeaderSize = 12;
constexpr uint32_t kVariEntrySize = 20;
constexpr uint32_t kVariOldEntrySize = 12;
constexpr uint32_t kVariMinimumSize = 32;
constexpr uint32_t kFuncEntrySize = 12;
constexpr uint32_t kCodeEntrySize = 8;       // name offset, body length
constexpr uint32_t kCodeEntryNewSize = 20;   // + locals, arguments, body offset, shared flag

uint32_t LoadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// The low `bits` bits of word as a signed number.
int64_t SignedField(uint32_t word, int bits) {
  uint32_t field = word & ((1u << bits) - 1);
  uint32_t sign = 1u << (bits - 1);
  return int64_t(int32_t(field ^ sign)) - int64_t(int32_t(sign));
}

// A chain of occurrences: each word to patch is found `skip` bytes after an
// occurrence, and each occurrence's word gives the distance to the next one.
// A chain longer than the package has words, or one that leaves the package,
// is broken: nothing past the last word inside the package is touched.
bool ChainFits(size_t dataSize, uint32_t count) { return uint64_t(count) <= dataSize / 4; }

// Patches the variable references of one "VARI" entry.
bool PatchVariables(uint8_t* data, size_t dataSize, const char* name, uint32_t first, uint32_t count, int32_t id,
                    bool newLayout) {
  if (!ChainFits(dataSize, count)) {
    Console_Printf("VARI: variable %s lists %u occurrences, more than the game file can hold\n", name, count);
    return false;
  }
  int64_t at = first;
  for (uint32_t i = 0; i < count; ++i) {
    if (at < 0 || uint64_t(at) + 8 > dataSize) {
      Console_Printf("VARI: occurrence %u of variable %s lies outside the game file (offset %lld)\n", i, name,
                     static_cast<long long>(at));
      return false;
    }
    uint8_t* word = data + at + 4;
    uint32_t value = LoadU32(word);
    int64_t distance = SignedField(value, newLayout ? 28 : 29);
    StoreU32(word, (value & ~kVariableIdMask) | (uint32_t(id) & kVariableIdMask));
    at += distance;
  }
  return true;
}

// Patches the function references of one "FUNC" entry.
bool PatchFunctions(uint8_t* data, size_t dataSize, const char* name, uint32_t first, uint32_t count, int32_t id,
                    bool newLayout) {
  if (!ChainFits(dataSize, count)) {
    Console_Printf("FUNC: function %s lists %u occurrences, more than the game file can hold\n", name, count);
    return false;
  }
  const int64_t skip = newLayout ? 0 : 4;
  int64_t at = first;
  for (uint32_t i = 0; i < count; ++i) {
    if (at < 0 || uint64_t(at + skip) + 4 > dataSize) {
      Console_Printf("FUNC: occurrence %u of function %s lies outside the game file (offset %lld)\n", i, name,
                     static_cast<long long>(at));
      return false;
    }
    uint8_t* word = data + at + skip;
    int64_t distance = int32_t(LoadU32(word));
    uint32_t stored = uint32_t(id);
    if (newLayout && at >= 4) {
      const uint8_t* before = word - 4;
      if ((uint16_t(before[0]) | uint16_t(before[1]) << 8) == kFunctionValueMarker) stored |= kFunctionValueBits;
    }
    StoreU32(word, stored);
    at += distance;
  }
  return true;
}

// The name at `offset`, or null (reported) when it does not lie inside the
// package with its NUL.
const char* EntryName(const char* chunk, const uint8_t* data, size_t dataSize, uint32_t offset, uint32_t entry) {
  const char* name = DataPackage_TextAt(data, dataSize, offset);
  if (name == nullptr) {
    Console_Printf("%s: the name of entry %u (offset %u) is not a text inside the game file\n", chunk, entry, offset);
  }
  return name;
}

// The result of the variable reader: the first pass goes on past a chunk too
// short to hold a table, and stops on anything else that failed.
enum class VariResult { Ok, TooShort, Failed };

VariResult ReadVariables(const uint8_t* body, uint32_t size, uint8_t* data, size_t dataSize) {
  if (size < kVariMinimumSize) {
    Variable_InitTables(0, 0);
    return VariResult::TooShort;
  }
  const bool newLayout = g_CodeLoad.newLayout;
  if (newLayout) {
    uint32_t globals = LoadU32(body);
    uint32_t instances = LoadU32(body + 4);
    uint32_t locals = LoadU32(body + 8);
    if (instances == 0) instances = 2;
    // Each count sizes a table before a name is read: a count no game file of
    // this size could need is a broken chunk, not a request for memory.
    if (globals > dataSize || instances > dataSize || locals > dataSize) {
      Console_Printf("VARI: the variable counts (%u globals, %u instance, %u local) do not fit a game file of %zu bytes\n",
                     globals, instances, locals, dataSize);
      Variable_InitTables(0, 0);
      return VariResult::Failed;
    }
    g_CodeLoad.globalCount = globals;
    g_CodeLoad.instanceCount = instances;
    g_CodeLoad.localCount = locals;
    Variable_InitTables(int32_t(globals), int32_t((size - kVariHeaderSize + kVariEntrySize - 1) / kVariEntrySize));
    uint32_t index = 0;
    for (uint32_t at = kVariHeaderSize; size - at >= kVariEntrySize; at += kVariEntrySize, ++index) {
      const uint8_t* e = body + at;
      uint32_t nameOffset = LoadU32(e);
      if (nameOffset == 0) return VariResult::Ok;  // the list ends early
      const char* name = EntryName("VARI", data, dataSize, nameOffset, index);
      if (name == nullptr) return VariResult::Failed;
      // The entry's instance kind and id play no part: a name has one id
      // whatever kind of variable the code uses it as.
      int32_t id = Variable_FindOrAdd(name);
      if (id < 0) {
        Error_ReportRuntime("Error on load\nUnable to find variable %s\n", name);
        return VariResult::Failed;
      }
      if (!PatchVariables(data, dataSize, name, LoadU32(e + 16), LoadU32(e + 12), id, true)) {
        return VariResult::Failed;
      }
    }
    return VariResult::Ok;
  }
  Variable_InitTables(0, int32_t(size / kVariOldEntrySize));
  uint32_t index = 0;
  for (uint32_t at = 0; size - at >= kVariOldEntrySize; at += kVariOldEntrySize, ++index) {
    const uint8_t* e = body + at;
    const char* name = EntryName("VARI", data, dataSize, LoadU32(e), index);
    if (name == nullptr) return VariResult::Failed;
    int32_t id = Variable_FindOrAddLegacy(name);
    if (id < 0) {
      Error_ReportRuntime("Error on load\nUnable to find variable %s\n", name);
      return VariResult::Failed;
    }
    if (!PatchVariables(data, dataSize, name, LoadU32(e + 8), LoadU32(e + 4), id, false)) return VariResult::Failed;
  }
  return VariResult::Ok;
}

// The format version byte of the first game header chunk, 0 when there is
// none. The first pass needs it before the chunks that depend on it, wherever
// the header lies in the file.
struct VersionScan {
  bool found = false;
  uint8_t version = 0;
};

void ScanVersion(const char*, uint32_t tagValue, const uint8_t* body, uint32_t bodySize, uint32_t, void* user) {
  VersionScan& scan = *static_cast<VersionScan*>(user);
  if (scan.found || bodySize < 2) return;
  if (std::memcmp(&tagValue, "GEN8", 4) == 0 || tagValue == kTagGen7) {
    scan.found = true;
    scan.version = body[1];
  }
}

struct FirstPass {
  uint8_t* data;
  size_t size;
  bool failed = false;
};

void FirstPassChunk(const char* tag, uint32_t tagValue, const uint8_t* body, uint32_t bodySize, uint32_t bodyOffset,
                    void* user) {
  FirstPass& pass = *static_cast<FirstPass*>(user);
  if (bodySize == 0 || pass.failed) return;
  if (std::memcmp(tag, "STRG", 4) == 0) {
    StartupConsole->Output("ID_STRG\n");
    uint32_t count = bodySize >= 4 ? LoadU32(body) : 0;
    if (bodySize < 4 || uint64_t(count) * 4 > bodySize - 4) {
      Console_Printf("STRG: %u strings do not fit a chunk of %u bytes\n", count, bodySize);
      pass.failed = true;
      return;
    }
    g_CodeLoad.stringCount = count;
    g_CodeLoad.stringOffsets = body + 4;
  } else if (std::memcmp(tag, "CODE", 4) == 0) {
    StartupConsole->Output("Code_Load()\n");
    // The game's code is compiled into the runner: the entries are bound to
    // their routines by name when the dispatcher reads this chunk.
    g_CodeLoad.codePresent = true;
    Code_SetMode(CODE_MODE_COMPILED);
  } else if (std::memcmp(tag, "VARI", 4) == 0) {
    StartupConsole->Output("VARI_Load()\n");
    g_CodeLoad.variSeen = true;
    // A chunk too short for a table leaves the tables empty and the load
    // goes on; a broken entry or a name that cannot be found ends it.
    const bool read = Variables_LoadFixups(body, bodySize, pass.data, pass.size);
    g_CodeLoad.variChunk = body;
    g_CodeLoad.variWords = bodySize / 4;
    if (!read && bodySize >= kVariMinimumSize) pass.failed = true;
  } else if (std::memcmp(tag, "GEN8", 4) == 0 || tagValue == kTagGen7) {
    StartupConsole->Output("Get Header Information\n");
    DataPackage_Chunk chunk{pass.data, pass.size, body, bodyOffset, bodySize, {}};
    std::memcpy(chunk.tag, tag, 5);
    if (!GameHeader_Read(chunk, g_CommandLine.inAWindow, &g_GameHeader)) {
      pass.failed = true;
      return;
    }
    StartupConsole->Output("InitKWLFunctions\n");
    Builtins_RegisterAll();
  } else if (std::memcmp(tag, "EXTN", 4) == 0) {
    // Extension libraries load now, before the window exists; the chunk
    // dispatcher that runs later passes this chunk over.
    if (!Extension_LoadChunk(pass.data, pass.size, body, bodySize)) {
      pass.failed = true;
      return;
    }
    Extension_LoadDLLs();
  }
}

}  // namespace

void Builtins_RegisterPreload() {
  // The camera and view rows take the first ids, once for the process.
  int32_t existing = -1;
  if (!Function_FindIdByName("camera_create", &existing)) Camera_RegisterBuiltins();
}

void Builtins_RegisterAll() {
  // The registry keeps its rows for the whole process; a game change or a
  // second load must not append them again.
  int32_t existing = -1;
  const bool registered = Function_FindIdByName("@@NewKWLObject@@", &existing);
  // A load that no start-up ran before still gives the cameras their ids.
  Builtins_RegisterPreload();
  RunVariables_Provide();
  // The groups in order, each area's rows in turn: the rows' positions are
  // their ids, which game code and the debugger see.
  struct Group {
    const char* label;
    void (*areas[6])();
  };
  static const Group kGroups[] = {
      {"Game..", {Game_RegisterBuiltins}},
      {"Math..", {Math_RegisterBuiltins}},
      {"Graphic..", {Sprite_RegisterBuiltins, ResourceSpriteQuery_RegisterBuiltins, Window_RegisterBuiltins,
                     DebugView_RegisterBuiltins}},
      // The file rows take the ini, http, json and zip rows in their place.
      {"File..", {File_RegisterBuiltins}},
      {"Resource..", {Resource_RegisterBuiltins}},
      {"Interaction..", {Interaction_RegisterBuiltins, Input_RegisterBuiltinVars}},
      {"3D..", {Graphics3D_RegisterBuiltins}},
      {"Particle..", {Particle_RegisterBuiltins}},
      // The flex panels open the group, ahead of the module's own rows.
      {"Misc..", {MiscFunctions_RegisterBuiltins, Hash_RegisterBuiltins}},
      {"Time..", {TimeSource_RegisterBuiltins}},
      {"DS..", {DataStructures_RegisterBuiltins}},
      {"Sound..", {Sound_RegisterBuiltins}},
      {"Physics..", {Physics_RegisterBuiltins}},
      {"Gamepad..", {Gamepad_RegisterBuiltins}},
      // The buffer rows take the asynchronous ones in their place.
      {"Buffers..", {Buffer_RegisterBuiltins, VertexBuffer_RegisterBuiltins}},
      {"Networking..", {Network_Init}},
      {"Shaders..", {Shader_RegisterBuiltins, VertexFormat_RegisterBuiltins}},
      // The platform rows, then the engine-internal built-ins, then layers
      // and tilemaps.
      {"Zumbel..", {Misc_RegisterBuiltins, Internal_RegisterBuiltins, RoomDraw_RegisterBuiltins}},
      {"Multiplayer..", {Rollback_RegisterBuiltins, Wallpaper_RegisterBuiltins}},
  };
  for (const Group& group : kGroups) {
    StartupConsole->Output("%s", group.label);
    if (registered) continue;
    for (void (*area)() : group.areas) {
      if (area != nullptr) area();
    }
  }
  StartupConsole->Output("Fini\n");
}

void CodeLoad_CreateGlobals() {
  // The shared prototypes are made anew on first use: one left by an
  // earlier game holds its "toString" under that game's names, which the
  // first pass has just given other ids, and it lives in that game's object
  // container, which goes with the old globals.
  Object_ForgetRootPrototype();
  FunctionPrototype_Forget();
  Exception_ForgetPrototype();
  for (kwl::Name* n = kwl::Names().head; n != nullptr; n = n->next) {
    if (n->kind != kwl::NameKind::Global || n->text == nullptr || n->text[0] == '\0') continue;
    int32_t id = Variable_FindOrAdd(n->text);
    const char* slotName = id >= 0 && id < kFirstScriptVariableId ? Variable_GetGlobalName(id) : nullptr;
    if (slotName == nullptr || std::strcmp(slotName, n->text) != 0) Variable_AddGlobal(n->text);
  }
  int32_t count = 0;
  while (Variable_GetGlobalName(count) != nullptr) ++count;
  GC_CreateGlobals(count);
}

bool Code_Load(uint8_t* data, size_t size) {
  g_CodeLoad = CodeLoadState();
  Extension_Reset();
  DLL_CallsDisabled = g_CommandLine.noExtensions;
  if (data == nullptr || size < 8 || std::memcmp(data, "FORM", 4) != 0) {
    Console_Printf("The game file does not start with a FORM header\n");
    return false;
  }
  DataPackage_SetLoaded(data, size);
  uint32_t formSize = LoadU32(data + 4);
  if (uint64_t(formSize) + 8 != uint64_t(size)) {
    Error_ReportRuntime("Error attempting to load wad file with unexpected size %d szFORM %d\n", int(size),
                        int(formSize));
    return false;
  }
  VersionScan scan;
  if (!DataPackage_WalkChunks(data, size, ScanVersion, &scan)) {
    Console_Printf("A chunk runs past the end of the game file (%zu bytes)\n", size);
    return false;
  }
  g_CodeLoad.formatVersion = scan.version;
  g_CodeLoad.newLayout = scan.version >= kNewLayoutVersion;
  Variable_SetCodeFormat(scan.version);

  FirstPass pass{data, size};
  DataPackage_WalkChunks(data, size, FirstPassChunk, &pass);
  // Without variable fix-ups the name tables still have to exist.
  if (!g_CodeLoad.variSeen) Variable_InitTables(0, 0);
  return !pass.failed;
}

bool Variables_LoadFixups(const uint8_t* body, uint32_t size, uint8_t* data, size_t dataSize) {
  return ReadVariables(body, size, data, dataSize) == VariResult::Ok;
}

bool Functions_LoadFixups(const uint8_t* body, uint32_t size, uint8_t* data, size_t dataSize) {
  const bool newLayout = g_CodeLoad.newLayout;
  uint32_t count;
  uint32_t at = 0;
  if (newLayout) {
    if (size < 4) {
      Console_Printf("FUNC: the chunk of %u bytes is too short for its count\n", size);
      return false;
    }
    count = LoadU32(body);
    at = 4;
    if (uint64_t(count) * kFuncEntrySize > size - 4) {
      Console_Printf("FUNC: %u entries do not fit a chunk of %u bytes\n", count, size);
      return false;
    }
  } else {
    count = size / kFuncEntrySize;
  }
  for (uint32_t i = 0; i < count; ++i, at += kFuncEntrySize) {
    const uint8_t* e = body + at;
    const char* name = EntryName("FUNC", data, dataSize, LoadU32(e), i);
    if (name == nullptr) return false;
    int32_t id = -1;
    Function_FindIdByName(name, &id);
    if (id < 0) {
      Error_ReportRuntime("Error on load\nUnable to find function %s\n", name);
      return false;
    }
    if (!PatchFunctions(data, dataSize, name, LoadU32(e + 8), LoadU32(e + 4), id, newLayout)) return false;
  }
  return true;
}

bool CodeLoad_ReadFunctions(const DataPackage_Chunk& chunk) {
  return Functions_LoadFixups(chunk.body, chunk.bodySize, chunk.data, chunk.size);
}

namespace {

// One code chunk entry as read and checked.
struct CodeEntry {
  const char* name = nullptr;
  uint8_t* bytecode = nullptr;  // inside the package; null for an entry of length 0
  uint32_t length = 0;
  uint16_t localsCount = 0;
  uint16_t argumentWord = 0;
  uint32_t offsetWord = 0;
};

// The texts push.s reads, pointing into the package: kept for the run.
std::vector<const char*> g_stringTexts;

// Gives the interpreter the package's string table: each entry is a length
// word followed by the text and its NUL. An entry that does not lie inside the
// package is left out (a null text, read as none), as is an entry of 0.
void SetStringTable(const uint8_t* data, size_t size) {
  g_stringTexts.assign(g_CodeLoad.stringCount, nullptr);
  for (uint32_t i = 0; i < g_CodeLoad.stringCount; ++i) {
    uint32_t offset = LoadU32(g_CodeLoad.stringOffsets + 4 * i);
    if (offset == 0 || uint64_t(offset) + 4 > size) continue;
    g_stringTexts[i] = DataPackage_TextAt(data, size, offset + 4);
  }
  VM_SetStringTable(g_stringTexts.data(), int32_t(g_stringTexts.size()));
}

}  // namespace

bool CodeLoad_ReadCode(const DataPackage_Chunk& chunk) {
  if (chunk.bodySize < 4) {
    Console_Printf("CODE: the chunk of %u bytes is too short for its count\n", chunk.bodySize);
    return false;
  }
  const uint32_t count = LoadU32(chunk.body);
  if (uint64_t(count) * 4 > chunk.bodySize - 4) {
    Console_Printf("CODE: %u entries do not fit a chunk of %u bytes\n", count, chunk.bodySize);
    return false;
  }
  const bool newLayout = g_CodeLoad.newLayout;
  const uint32_t entrySize = newLayout ? kCodeEntryNewSize : kCodeEntrySize;
  // Every entry is checked before the code table is touched: its name, and
  // its bytecode lying inside the package.
  std::vector<CodeEntry> entries(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t offset = LoadU32(chunk.body + 4 + 4 * i);
    if (uint64_t(offset) + entrySize > chunk.size) {
      Console_Printf("CODE: entry %u (offset %u) runs past the end of the game file\n", i, offset);
      return false;
    }
    CodeEntry& e = entries[i];
    const uint8_t* at = chunk.data + offset;
    e.name = EntryName("CODE", chunk.data, chunk.size, LoadU32(at), i);
    if (e.name == nullptr) return false;
    e.length = LoadU32(at + 4);
    int64_t body = int64_t(offset) + 8;
    if (newLayout) {
      e.localsCount = uint16_t(at[8] | at[9] << 8);
      e.argumentWord = uint16_t(at[10] | at[11] << 8);
      body = int64_t(offset) + 12 + int32_t(LoadU32(at + 12));
      e.offsetWord = LoadU32(at + 16);
    }
    if (e.length == 0) continue;
    if (body < 0 || uint64_t(body) + e.length > chunk.size || e.length > uint32_t(INT32_MAX)) {
      Console_Printf("CODE: the bytecode of entry %u (%s, %u bytes) lies outside the game file\n", i, e.name,
                     e.length);
      return false;
    }
    e.bytecode = chunk.data + body;
  }
  // Older packages number the operations otherwise: their bytecode is
  // renumbered in place, once per load (the package is the runner's copy).
  if (!newLayout) {
    for (CodeEntry& e : entries) {
      if (e.bytecode != nullptr) Bytecode_FixUpOld(e.bytecode, int32_t(e.length));
    }
  }
  SetStringTable(chunk.data, chunk.size);
  // Code index i is entry i. An entry whose name has a routine compiled into
  // the runner runs that routine; any other entry runs its bytecode through
  // the interpreter.
  // In a package that carries bytecode, an entry with none is code that
  // does nothing: it keeps its name and runs nothing. A package without any
  // bytecode is compiled into the runner, and an entry whose routine the
  // runner lacks is game code that is missing: the load stops naming each
  // one, rather than start a game whose events would silently do nothing.
  Code_FreeTable();
  bool anyBytecode = false;
  for (const CodeEntry& e : entries) anyBytecode = anyBytecode || e.bytecode != nullptr;
  std::string missing;
  for (uint32_t i = 0; i < count; ++i) {
    const CodeEntry& e = entries[i];
    if (Code_AddCompiled(e.name) >= 0) continue;
    if (e.bytecode != nullptr) {
      Code_AddBytecode(e.name, e.bytecode, int32_t(e.length), e.localsCount, e.argumentWord, int32_t(e.offsetWord));
      continue;
    }
    if (anyBytecode) {
      Code_AddWithoutCode(e.name);
      continue;
    }
    Code_Add(-1, 0);  // an empty slot keeps the later entries at their indexes
    missing += "  ";
    missing += e.name;
    missing += "\n";
  }
  Code_SetMode(anyBytecode ? CODE_MODE_BYTECODE : CODE_MODE_COMPILED);
  if (!missing.empty()) {
    Console_Printf("Error on load\nNo compiled routine for these code entries:\n%s", missing.c_str());
    return false;
  }
  return true;
}
