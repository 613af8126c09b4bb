// The texture and texture-group built-ins: whether pages are ready, prefetch
// and flush of pages or groups, loading and unloading dynamic groups, a
// group's status and lists, and the load manager's mode and debug output.
//
// A texture argument that is a string names a texture group (ignoring case);
// anything else is a texture id.
#include <cstring>
#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/function/Function_Debug.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_BuiltinsCommon.h"
#include "runner/gfx/Texture.h"

namespace {

#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

bool IsString(const RValue* v) { return Value_Kind(v) == VALUE_STRING; }

// The group a string argument names; index out. Null when none matches.
TextureGroupInfo* GroupArg(const RValue* args, int i, int* index) {
  return TextureGroup_Find(Arg_GetString(args, i), index);
}

// The group named by the first argument, or null after "<name>(): Texture
// group <group> not found" on the console.
const TextureGroupInfo* NamedGroupOrReport(const RValue* args, const char* builtin, int* index) {
  const TextureGroupInfo* g = GroupArg(args, 0, index);
  if (g == nullptr) Console_Printf("%s(): Texture group %s not found\n", builtin, Arg_GetString(args, 0));
  return g;
}

// A slot that owns a device texture made for it (not one lent by another).
bool SlotReady(const TextureSlot* s) { return s != nullptr && !s->borrowed && s->texture != nullptr; }

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Fetches a page with loading: forced, so that pages of groups that load only
// on request (texturegroup_set_mode) are asked for too, counted as present
// while its load is pending, in the background, and the page alone (not its
// group). A page that owns its image gets its device texture at once.
void PrefetchPage(int id) {
  TextureSlot* s = GR_Texture_Get(id, true, true, false, false);
  if (s != nullptr && !s->borrowed) GR_Texture_EnsureCreated(s);
}

// Releases a page's device texture. A slot without an image to make it again
// from (a surface, a texture made from pixels) keeps its texture, so nothing
// is lost.
void FlushPage(int id) {
  const TextureSlot* s = GR_Texture_Lookup(id);
  if (!SlotReady(s)) return;
  GR_Texture_ReleaseDeviceTexture(id);
}

KW_BUILTIN(F_TextureIsReady) {
  Value_SetReal(result, 0);
  if (argc < 1) return;
  if (IsString(&args[0])) {
    int index = -1;
    const TextureGroupInfo* g = NamedGroupOrReport(args, "texture_is_ready", &index);
    if (g == nullptr) return;
    for (uint32_t i = 0; i < g->textureCount; ++i)
      if (!SlotReady(GR_Texture_Lookup(g->textures[i]))) return;
    Value_SetReal(result, 1);
    return;
  }
  if (SlotReady(GR_Texture_Lookup(Arg_GetInt32(args, 0)))) Value_SetReal(result, 1);
}

KW_BUILTIN(F_TexturePrefetch) {
  Value_SetReal(result, -1);
  if (argc < 1) return;
  if (IsString(&args[0])) {
    int index = -1;
    const TextureGroupInfo* g = NamedGroupOrReport(args, "texture_prefetch", &index);
    if (g == nullptr) return;
    for (uint32_t i = 0; i < g->textureCount; ++i) PrefetchPage(g->textures[i]);
    TextureGroup_RefreshState(index);
    return;
  }
  const int id = Arg_GetInt32(args, 0);
  PrefetchPage(id);
  if (const TextureSlot* s = GR_Texture_Lookup(id)) TextureGroup_RefreshState(s->groupIndex);
}

KW_BUILTIN(F_TextureFlush) {
  Value_SetReal(result, -1);
  if (argc < 1) return;
  if (IsString(&args[0])) {
    int index = -1;
    const TextureGroupInfo* g = NamedGroupOrReport(args, "texture_flush", &index);
    if (g == nullptr) return;
    TextureLoadManager::CancelGroup(index, true);
    VertexBuilder_Flush();
    for (uint32_t i = 0; i < g->textureCount; ++i) FlushPage(g->textures[i]);
    return;
  }
  const int id = Arg_GetInt32(args, 0);
  TextureLoadManager::CancelTexture(id, true);
  VertexBuilder_Flush();
  FlushPage(id);
}

// result := an array of the count values at(source, i).
void ResultIds(RValue* result, int count, double (*at)(const void*, int), const void* source) {
  std::vector<double> ids(size_t(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) ids[size_t(i)] = at(source, i);
  Builtin_ResultReals(result, ids.data(), count > 0 ? count : 0);
}

double TextureAt(const void* group, int i) { return static_cast<const TextureGroupInfo*>(group)->textures[i]; }
double PackedAt(const void* list, int i) { return ReadU32(static_cast<const uint8_t*>(list) + 4 * size_t(i)); }

enum class GroupList { Textures, Sprites, Fonts, Tilesets };

void GroupListBuiltin(RValue* result, int argc, RValue* args, GroupList which, const char* name) {
  Value_SetReal(result, -1);
  if (argc != 1) {
    Error_ReportRuntime("%s() - needs the name of the texture group", name);
    return;
  }
  int index = -1;
  const TextureGroupInfo* g = GroupArg(args, 0, &index);
  if (g == nullptr) {
    ResultIds(result, 0, PackedAt, nullptr);
    return;
  }
  switch (which) {
    case GroupList::Textures: ResultIds(result, int(g->textureCount), TextureAt, g); return;
    case GroupList::Sprites: ResultIds(result, g->sprites ? int(g->spriteCount) : 0, PackedAt, g->sprites); return;
    case GroupList::Fonts: ResultIds(result, g->fonts ? int(g->fontCount) : 0, PackedAt, g->fonts); return;
    case GroupList::Tilesets: ResultIds(result, g->tilesets ? int(g->tilesetCount) : 0, PackedAt, g->tilesets); return;
  }
}

KW_BUILTIN(F_GetTextures) { GroupListBuiltin(result, argc, args, GroupList::Textures, "texturegroup_get_textures"); }
KW_BUILTIN(F_GetSprites) { GroupListBuiltin(result, argc, args, GroupList::Sprites, "texturegroup_get_sprites"); }
KW_BUILTIN(F_GetFonts) { GroupListBuiltin(result, argc, args, GroupList::Fonts, "texturegroup_get_fonts"); }
KW_BUILTIN(F_GetTilesets) { GroupListBuiltin(result, argc, args, GroupList::Tilesets, "texturegroup_get_tilesets"); }

KW_BUILTIN(F_GetNames) {
  Value_Free(result);
  result->kind = VALUE_ARRAY;
  result->flags = 0;
  result->arr = Array_Create();
  for (int i = TextureGroup_Count() - 1; i >= 0; --i) {
    RValue v;
    Value_InitString(&v, TextureGroup_Get(i)->name);
    Value_SetArrayElement(result, &v, nullptr, i);
    Value_Free(&v);
  }
}

KW_BUILTIN(F_Load) {
  Value_SetReal(result, -1);
  if (argc < 1 || !IsString(&args[0])) return;
  int index = -1;
  if (GroupArg(args, 0, &index) == nullptr) {
    Console_Printf("texturegroup_load(): Texture group \"%s\" not found\n", Arg_GetString(args, 0));
    return;
  }
  const bool prefetch = argc >= 2 ? Arg_GetBool(args, 1) : true;
  if (TextureLoadManager::LoadGroup(index, prefetch, TextureLoadManager::Asynchronous())) Value_SetReal(result, 0);
}

KW_BUILTIN(F_Unload) {
  Value_SetReal(result, -1);
  if (argc < 1 || !IsString(&args[0])) return;
  int index = -1;
  if (GroupArg(args, 0, &index) == nullptr) {
    Console_Printf("texturegroup_unload(): Texture group \"%s\" not found\n", Arg_GetString(args, 0));
    return;
  }
  if (TextureLoadManager::UnloadGroup(index)) Value_SetReal(result, 0);
}

KW_BUILTIN(F_GetStatus) {
  Value_SetReal(result, -1);
  if (argc < 1 || !IsString(&args[0])) return;
  int index = -1;
  if (GroupArg(args, 0, &index) == nullptr) {
    Console_Printf("texturegroup_get_status(): Texture group \"%s\" not found\n", Arg_GetString(args, 0));
    return;
  }
  const int status = TextureGroup_GetStatus(index);
  if (status < 0) {
    Console_Printf("texturegroup_get_status(): could not determine the status of texture group \"%s\"\n",
                   Arg_GetString(args, 0));
    return;
  }
  Value_SetReal(result, status);
}

KW_BUILTIN(F_SetMode) {
  Value_SetReal(result, -1);
  const bool explicitOnly = argc >= 1 ? Arg_GetBool(args, 0) : !TextureLoadManager::Implicit();
  const bool debug = argc >= 2 ? Arg_GetBool(args, 1) : TextureLoadManager::Debug();
  const int32_t sprite = argc >= 3 ? Arg_GetInt32(args, 2) : TextureLoadManager::DefaultSprite();
  TextureLoadManager::SetMode(explicitOnly, debug, sprite);
  // The debug flag also opens the overlay with its texture-group view, and
  // clearing it closes that view (the overlay itself stays as it was).
  if (argc >= 2) {
    if (debug) DebugOverlay_OpenWindows |= kOverlayShown | kOverlayTextureGroups;
    else DebugOverlay_OpenWindows &= ~kOverlayTextureGroups;
  }
}

// Every page leaves video memory; each is loaded again when next drawn.
KW_BUILTIN(F_DrawTextureFlush) {
  GR_Texture_FlushAll();
  Console_Printf("Flushed all textures\n");
  if (!Debug_LinkDisabled()) Debug_QueueMessage(kDebugMessageGraphics, "Flushed all textures");
  Value_SetReal(result, 0);
}

KW_BUILTIN(F_DebugMessages) {
  Value_SetReal(result, -1);
  if (argc >= 1) GR_Texture_SetDebugLevel(Arg_GetInt32(args, 0));
}

}  // namespace

void DrawTextureFlush_RegisterBuiltin() { Builtin_Register("draw_texture_flush", F_DrawTextureFlush, 0); }

void Texture_RegisterBuiltins() {
  Builtin_Register("texture_is_ready", F_TextureIsReady, 1);
  Builtin_Register("texture_prefetch", F_TexturePrefetch, 1);
  Builtin_Register("texture_flush", F_TextureFlush, 1);
  Builtin_Register("texturegroup_get_textures", F_GetTextures, 1);
  Builtin_Register("texturegroup_get_sprites", F_GetSprites, 1);
  Builtin_Register("texturegroup_get_fonts", F_GetFonts, 1);
  Builtin_Register("texturegroup_get_tilesets", F_GetTilesets, 1);
  Builtin_Register("texturegroup_get_names", F_GetNames, 0);
  Builtin_Register("texturegroup_load", F_Load, -1);
  Builtin_Register("texturegroup_unload", F_Unload, 1);
  Builtin_Register("texturegroup_get_status", F_GetStatus, 1);
  Builtin_Register("texturegroup_set_mode", F_SetMode, -1);
  Builtin_Register("texture_debug_messages", F_DebugMessages, 1);
}
