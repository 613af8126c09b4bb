// The avatar a rollback session gives each local player: a filled circle in
// the current draw colour, 64 x 64 pixels, drawn on a surface of its own and
// kept as the sprite's one frame. It sits beside the rollback code, its only
// user.
#include <utility>

#include "runner/net/Rollback.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Surface.h"

namespace {

constexpr int kAvatarSize = 64;

}  // namespace

int32_t Sprite_MakeDefaultAvatar(int32_t index) {
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return -1;
    const int32_t surface = Surface_Create(kAvatarSize, kAvatarSize, -1, SURFACE_RGBA8UNORM);
    if (surface < 0) return -1;
    if (!Surface_SetTarget(surface, -1)) {
        Surface_Free(surface, true);
        return -1;
    }
    Draw_ClearAlpha(0, 0.0f);
    Draw_Circle(kAvatarSize * 0.5f, kAvatarSize * 0.5f, kAvatarSize * 0.5f, false);
    Surface_ResetTarget();
    TBitmap* bitmap = Surface_SpriteBitmapPart(surface, 0, 0, kAvatarSize, kAvatarSize);
    Surface_Free(surface, true);
    if (bitmap == nullptr) return -1;
    sprite->SetFromBitmap(bitmap, kCollisionRectangle, false, false, false, 0, 0, true);
    delete bitmap;
    return index;
}
