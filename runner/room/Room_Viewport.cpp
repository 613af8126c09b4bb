#include "runner/room/Room_Viewport.h"

#include <algorithm>

#include "runner/gfx/Graphics.h"
#include "runner/room/Room.h"
#include "runner/run/Window.h"

namespace {

// The smallest side the port extent gives, so that a room whose visible
// views have empty ports still draws at a usable size.
constexpr int32_t kMinPortExtent = 8;

}  // namespace

void Room_ViewportSize(const CRoom* room, int32_t* width, int32_t* height) {
    // Ports may come from a saved game: their edges are summed in 64 bits.
    int64_t w = room->width, h = room->height;
    if (room->viewsEnabled) {
        w = kMinPortExtent;
        h = kMinPortExtent;
        for (const CRoomView* view : room->views) {
            if (!view->visible) continue;
            w = std::max(w, int64_t(view->xport) + view->wport);
            h = std::max(h, int64_t(view->yport) + view->hport);
        }
    }
    int maxW = 0, maxH = 0;
    GR_MaxSurfaceSize(&maxW, &maxH);
    *width = int32_t(std::min(w, int64_t(maxW)));
    *height = int32_t(std::min(h, int64_t(maxH)));
}

void Room_ApplyViewportSize() {
    if (CurrentRoom == nullptr) return;
    int32_t w = 0, h = 0;
    Room_ViewportSize(CurrentRoom, &w, &h);
    if (w != Window_GetInitialWidth() || h != Window_GetInitialHeight()) GR_SetBaseSize(w, h);
}
