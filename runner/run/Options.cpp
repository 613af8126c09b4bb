#include "runner/audio/AudioFrontEnd.h"
#include "runner/run/Options.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <utility>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Main.h"
#include "runner/debug/Error_Report.h"
#include "runner/debug/Extension_Main.h"
#include "runner/io/FileBuiltins.h"
#include "runner/io/FilePath.h"
#include "runner/io/IniFile.h"
#include "runner/io/Json.h"
#include "runner/io/SaveArea.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Window.h"
#include "runner/sprite/Draw.h"

GameOptions g_GameOptions;

IniFile* g_StartupIni = nullptr;

namespace {

const uint32_t kFlagsAt = 0x08;
const uint32_t kWindowColourAt = 0x14;
const uint32_t kConstantCountAt = 0x3C;
const uint32_t kConstantsAt = 0x40;
const uint32_t kConstantSize = 8;

uint32_t LoadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void ApplySwitches(uint64_t flags) {
  g_ArrayCopyOnWrite = (flags & kOptionArrayCopyOnWrite) != 0;
  g_StrictNumberParsing = (flags & kOptionLaxNumberText) == 0;
  g_JsonStrictEnd = (flags & kOptionLaxJson) == 0;
  Audio_SetThrowOnError((flags & kOptionAudioOption) == 0);
  g_BoundMethodTakesCallerOther = (flags & kOptionSelfBinding) != 0;
  // Wallpaper mode always keeps the save-area sandbox.
  SaveArea_SetSandboxOff((flags & kOptionNoSandbox) != 0 && !g_CommandLine.wallpaper);
}

// A whole number from the text's leading digits (after an optional sign),
// clamped to int; 0 when there are none. `base` 0 also takes 0x hexadecimal
// and leading-0 octal.
long long LeadingNumber(const char* text, int base) { return std::strtoll(text, nullptr, base); }

int ClampInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}

// Overlay flags a non-zero "Debug" in options.ini turns on.
constexpr uint32_t kIniDebugOverlayFlags = 0x40000002;

// The save area is named after the project of the game header.
void HeaderProject(std::string* name, bool* roaming) {
  *name = g_GameHeader.projectName != nullptr ? g_GameHeader.projectName : "";
  *roaming = (g_GameHeader.optionFlags & kGameHeaderRoamingSave) != 0;
}

// The key's value as a whole number from its leading digits; false when the
// key is absent.
bool IniNumber(IniFile* ini, const char* section, const char* key, int* out) {
  IniKey* entry = IniFile_FindKey(ini, section, key);
  if (entry == nullptr) return false;
  *out = ClampInt(LeadingNumber(entry->value.c_str(), 10));
  return true;
}

}  // namespace

void Options_Reset() {
  g_GameOptions = GameOptions();
  ApplySwitches(g_GameOptions.OptionFlags);
  Window_SetColour(g_GameOptions.windowColour);
  // The runtime error dialog is on again for every package read, whatever
  // "-noerrors" said at start-up.
  Error_Configure(true, g_CommandLine.headless, &g_GameOptions.OptionFlags);
}

bool Options_LoadChunk(const uint8_t* body, uint32_t size, const uint8_t* data, size_t dataSize) {
  if (size < 4) {
    Console_Printf("The options chunk (OPTN) is too short: %u bytes\n", size);
    return false;
  }
  if (int32_t(LoadU32(body)) >= 0) return true;  // an older format: nothing in it is read
  if (size < 8) {
    Console_Printf("The options chunk (OPTN) is too short: %u bytes\n", size);
    return false;
  }
  if (int32_t(LoadU32(body + 4)) != 2) return false;
  if (size < kConstantsAt) {
    Console_Printf("The options chunk (OPTN) is too short: %u bytes, its fields need %u\n", size, kConstantsAt);
    return false;
  }
  const uint32_t count = LoadU32(body + kConstantCountAt);
  if (uint64_t(count) * kConstantSize > size - kConstantsAt) {
    Console_Printf("The options chunk (OPTN) is too short: %u bytes, its %u constants do not fit\n", size, count);
    return false;
  }

  GameOptions o;
  o.OptionFlags = uint64_t(LoadU32(body + kFlagsAt)) | uint64_t(LoadU32(body + kFlagsAt + 4)) << 32;
  if (g_CommandLine.inAWindow) o.OptionFlags &= ~kOptionFullScreen;
  o.windowColour = LoadU32(body + kWindowColourAt);

  // Every text must lie inside the package before anything is taken.
  std::vector<std::pair<const char*, const char*>> constants;
  constants.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = body + kConstantsAt + kConstantSize * i;
    const uint32_t nameAt = LoadU32(entry);
    const uint32_t valueAt = LoadU32(entry + 4);
    const char* name = DataPackage_TextAt(data, dataSize, nameAt);
    const char* value = DataPackage_TextAt(data, dataSize, valueAt);
    if (name == nullptr || value == nullptr) {
      Console_Printf("The options chunk (OPTN) is corrupt: constant %u has its %s at offset %u, not inside the file\n",
                     i, name == nullptr ? "name" : "value", name == nullptr ? nameAt : valueAt);
      return false;
    }
    constants.emplace_back(name, value);
  }

  size_t kept = constants.size();
  for (const auto& [name, value] : constants) {
    if (std::strcmp(name, "@@SleepMargin") == 0) {
      o.sleepMargin = ClampInt(LeadingNumber(value, 10));
      Timing_SetSleepMargin(o.sleepMargin);
      --kept;
    } else if (std::strcmp(name, "@@DrawColour") == 0) {
      o.drawColour = uint32_t(LeadingNumber(value, 0));
      o.drawColourSet = true;
      Draw_SetDefaultColour(o.drawColour);
      --kept;
    }
  }
  o.constantNames.reserve(kept);
  o.constantValues.reserve(kept);
  for (const auto& [name, value] : constants) {
    if (std::strcmp(name, "@@SleepMargin") == 0 || std::strcmp(name, "@@DrawColour") == 0) continue;
    if (std::strcmp(name, "@@VersionMajor") == 0) {
      o.versionMajor = ClampInt(LeadingNumber(value, 10));
    } else if (std::strcmp(name, "@@VersionMinor") == 0) {
      o.versionMinor = ClampInt(LeadingNumber(value, 10));
    } else if (std::strcmp(name, "@@VersionBuild") == 0) {
      o.versionBuild = ClampInt(LeadingNumber(value, 10));
    } else if (std::strcmp(name, "@@VersionRevision") == 0) {
      o.versionRevision = ClampInt(LeadingNumber(value, 10));
    } else {
      o.constantNames.emplace_back(name);
      o.constantValues.emplace_back(value);
    }
  }

  g_GameOptions = std::move(o);
  ApplySwitches(g_GameOptions.OptionFlags);
  Window_SetColour(g_GameOptions.windowColour);
  return true;
}

bool Options_Read(const DataPackage_Chunk& chunk) {
  // A version this runner does not know is passed over with the defaults
  // kept; only a chunk that is broken fails the load.
  if (chunk.bodySize >= 8 && int32_t(LoadU32(chunk.body)) < 0 && int32_t(LoadU32(chunk.body + 4)) != 2) {
    Options_LoadChunk(chunk.body, chunk.bodySize, chunk.data, chunk.size);
    return true;
  }
  return Options_LoadChunk(chunk.body, chunk.bodySize, chunk.data, chunk.size);
}

void Options_LoadStartupIni(const std::string& gameFile) {
  SaveArea_SetGameFile(gameFile.c_str());
  SaveArea_SetProjectSource(&HeaderProject);
  File_SetParameters(g_CommandLine.tokens);
  IniFile_Destroy(g_StartupIni);
  g_StartupIni = nullptr;
  size_t at = gameFile.rfind('/');
  if (at == std::string::npos) at = gameFile.rfind('\\');
  if (at != std::string::npos) {
    std::string path = gameFile.substr(0, at) + "/options.ini";
    StartupConsole->Output("Checking if INIFile exists at %s\n", path.c_str());
    if (File_Exists(path.c_str())) {
      StartupConsole->Output("INIFile %s Exists, loading....\n", path.c_str());
      g_StartupIni = IniFile_Create(path.c_str(), true, true);
    }
  }
  Options_ReadStartupIni(g_StartupIni);
  File_OptionsHook(g_StartupIni);
}

void Options_ReadIni(IniFile* ini) {
  if (ini == nullptr) return;
  int value = 0;
  if (!g_CommandLine.vbMethodSet && IniNumber(ini, "Windows", "VertexBufferMethod", &value)) {
    if (value == 0) {
      g_CommandLine.multiVb = false;
      g_CommandLine.noVb = false;
    } else if (value == 1) {
      g_CommandLine.multiVb = true;
      g_CommandLine.noVb = false;
    } else if (value == 2) {
      g_CommandLine.noVb = true;
    }
  }
  if (!g_CommandLine.manualVSync && IniNumber(ini, "Windows", "AlternateSyncMethod", &value) && value != 0) {
    g_CommandLine.manualVSync = true;
  }
  if (!g_CommandLine.sleepMarginSet && IniNumber(ini, "Windows", "SleepMargin", &value)) {
    Timing_SetSleepMargin(value < 0 ? 0 : value);
  }
}

void Options_ReadStartupIni(IniFile* ini) {
  Options_ReadIni(ini);
  if (ini == nullptr) return;
  int value = 0;
  if (IniNumber(ini, "DEFAULT", "Debug", &value)) {
    g_CommandLine.debug = value != 0;
    // The open word only: the overlay shows with its FPS window open, not
    // collapsed to its title bar ("-debug" sets the collapsed word too).
    if (value != 0) g_CommandLine.debugOverlayFlags[0] = kIniDebugOverlayFlags;
  }
  if (IniNumber(ini, "DEFAULT", "Trace", &value)) g_CommandLine.trace = value != 0;
  // Sections that name a library to call before the graphics start, in the
  // order the file gives them. The file's texts are handed on as the UTF-8
  // they are read as, not narrowed to one byte per character: cutting each
  // character above U+00FF to its low byte would name another library file
  // and change the text the library is given.
  std::vector<const IniSection*> sections;
  for (const auto& entry : ini->sections) sections.push_back(&entry.second);
  std::sort(sections.begin(), sections.end(), [](const IniSection* a, const IniSection* b) { return a->id < b->id; });
  for (const IniSection* section : sections) {
    auto file = section->keys.find("PreGraphicsInitFile");
    if (file == section->keys.end()) continue;
    auto argument = section->keys.find("PreGraphicsInitArg");
    Extension_PreGraphicsInit(file->second.value.c_str(), "PreGraphicsInitialisation",
                              argument != section->keys.end() ? argument->second.value.c_str() : "");
  }
}
