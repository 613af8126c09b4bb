// Layer and element ids at the top of the int32 range: a saved layer that
// holds the largest layer id leaves run-time layers the lowest free ids, and
// element ids past the largest begin again at the lowest id no live element
// holds. (The package's side of layer ids: RoomLoadTest.)
#include <gtest/gtest.h>
#include <stdint.h>

#include <set>
#include <vector>

#include "runner/io/Buffer.h"
#include "runner/io/BufferValue.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"
#include "runner/room/Room_State.h"
#include "tests/room/RoomFixture.h"

namespace {

using roomtest::RoomGame;

class LayerIds : public RoomGame {
protected:
    void SetUp() override {
        RoomGame::SetUp();
        m_saved = Layer_GetIdCounters();
    }
    // The counters are the process's: the next test starts from them.
    void TearDown() override {
        Layer_SetIdCounters(m_saved);
        RoomGame::TearDown();
    }

    // A room with one assets layer (id 10) of two sprite elements, entered.
    CRoom* EnterRoomWithSprites() {
        pack::RoomInfo r;
        r.name = "rmFirst";
        pack::RoomLayerInfo assets;
        assets.name = "Assets";
        assets.id = 10;
        assets.type = 3;
        assets.sprites.resize(2);
        r.layers = {assets};
        if (!Load({r})) return nullptr;
        return Enter(0);
    }

    LayerIdCounters m_saved{};
};

// Ids of the elements on the layers of these rooms.
std::set<int32_t> ElementIdsOf(const std::vector<const CRoom*>& rooms) {
    std::set<int32_t> ids;
    for (const CRoom* room : rooms) {
        for (const CLayer* l = room->layersHead; l != nullptr; l = l->next) {
            for (int32_t id : roomtest::ElementIds(l)) ids.insert(id);
        }
    }
    return ids;
}

TEST_F(LayerIds, ElementIdsPastTheLargestBeginAgainAtTheLowestFreeOne) {
    CRoom* room = EnterRoomWithSprites();
    ASSERT_NE(room, nullptr) << console.text;
    CLayer* layer = room->GetLayer(10);
    ASSERT_NE(layer, nullptr);
    // The package's room and its running copy hold the same element ids.
    const std::set<int32_t> held = ElementIdsOf({Room_Get(0), room});
    ASSERT_EQ(held.size(), 2u);
    std::vector<int32_t> freeIds;
    for (int32_t id = 0; freeIds.size() < 2; ++id) {
        if (held.count(id) == 0) freeIds.push_back(id);
    }

    // As after 2^31 - 2 elements: the counter at the last ids of the range.
    LayerIdCounters top = Layer_GetIdCounters();
    top.nextElement = INT32_MAX - 1;
    Layer_SetIdCounters(top);
    std::vector<int32_t> made;
    for (int i = 0; i < 4; ++i) made.push_back(room->AddLayerElement(layer, Layer_NewElement(LAYER_ELEMENT_SPRITE), false));
    EXPECT_EQ(made, (std::vector<int32_t>{INT32_MAX - 1, INT32_MAX, freeIds[0], freeIds[1]}));
    for (int32_t id : made) {
        CLayerElement* e = room->GetLayerElement(id, nullptr);
        ASSERT_NE(e, nullptr) << id;
        EXPECT_EQ(e->id, id);
    }
    // Every element of the room has an id of its own.
    std::vector<int32_t> all = roomtest::ElementIds(layer);
    EXPECT_EQ(std::set<int32_t>(all.begin(), all.end()).size(), all.size());
}

TEST_F(LayerIds, ASavedLayerHoldingTheLargestIdLeavesRunTimeLayersTheLowestFreeIds) {
    CRoom* room = EnterRoomWithSprites();
    ASSERT_NE(room, nullptr) << console.text;
    // A layer record as a save holds it, with the largest id.
    CLayer* saved = Layer_New();
    saved->id = INT32_MAX;
    saved->depth = 50;
    IBuffer bytes;
    BufferValueStream stream(&bytes);
    Layer_WriteState(saved, &stream);
    Layer_Release(saved);
    stream.Seek(0);
    ASSERT_TRUE(Layer_ReadState(room, &stream));
    ASSERT_NE(room->GetLayer(INT32_MAX), nullptr);

    std::vector<int32_t> made;
    for (int i = 0; i < 3; ++i) made.push_back(room->CreateLayer(0, nullptr, LAYER_SPACE_ROOM)->id);
    // Live layers hold 10 (the package's room and the running one) and the
    // largest id.
    EXPECT_EQ(made, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(room->GetLayer(INT32_MAX)->depth, 50);
}

}  // namespace
