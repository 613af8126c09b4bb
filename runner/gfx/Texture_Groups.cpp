// Texture groups and the texture load manager.
#include "runner/gfx/Texture.h"
#include "runner/gfx/Texture_Internal.h"

bool TextureLoad_Implicit() { return true; }
bool TextureLoad_RequestPage(int, bool) { return false; }
bool TextureLoad_SlotInDynamicGroup(const TextureSlot*, bool*) { return false; }
bool TextureLoad_RequestGroupOf(const TextureSlot*, bool) { return false; }
int TextureLoad_DefaultSpriteTexture() { return -1; }
int TextureLoad_FallbackTexture() { return -1; }
void TextureLoad_GroupUnloaded(int) {}
