// Sprites and instances for the collision tests: sprites defined in the
// sprite-mask table, instances made in the test game's room with a sprite,
// scale and angle.
#pragma once

#include <vector>

#include "runner/object/Collision.h"
#include "runner/object/Instance_Iterator.h"
#include "runner/run/Options.h"
#include "runner/sprite/SpriteMask.h"
#include "tests/object/ObjectFixture.h"
#include "tests/support/SpriteMaskTable.h"

namespace colltest {

// A w x h sprite whose mask box is the whole image, origin at (ox, oy).
inline SpriteMaskInfo BoxSprite(int32_t w, int32_t h, int32_t ox = 0, int32_t oy = 0,
                                int32_t kind = kSpriteCollideBox, int32_t frames = 1) {
    SpriteMaskInfo s;
    s.frameCount = frames;
    s.width = w;
    s.height = h;
    s.originX = ox;
    s.originY = oy;
    s.collisionKind = kind;
    s.maskCount = 1;
    s.maskLeft = 0;
    s.maskTop = 0;
    s.maskRight = float(w - 1);
    s.maskBottom = float(h - 1);
    return s;
}

// An object without events.
inline objtest::Obj Plain(const char* name, int32_t parent = -1) {
    objtest::Obj o;
    o.name = name;
    o.parent = parent;
    return o;
}

class CollisionGame : public objtest::Game {
protected:
    void TearDown() override {
        spritemasktest::Clear();
        g_GameOptions.OptionFlags &= ~kOptionLegacyCollision;
        objtest::Game::TearDown();
    }

    bool LoadObjects(const std::vector<objtest::Obj>& objects) {
        if (!Load(objects)) return false;
        Collision_ResetTrees();
        g_AllObjectsSpatial = false;
        return true;
    }

    CInstance* Make(int32_t object, float x, float y, int32_t sprite, float xs = 1, float ys = 1, float angle = 0) {
        CInstance* inst = Create(object, x, y);
        inst->SetSpriteIndex(sprite);
        inst->SetImageXScale(xs);
        inst->SetImageYScale(ys);
        inst->SetImageAngle(angle);
        return inst;
    }
};

}  // namespace colltest
