// Physics bodies across room changes: a persistent instance gets a body in
// the world of the room it is carried into, and the instances of a persistent
// room get theirs back when the room is entered again.
#include <gtest/gtest.h>

#include <vector>

#include "runner/run/RoomLife.h"
#include "tests/physics/PhysicsFixture.h"

namespace {

constexpr int32_t kTraveller = 0;  // persistent, uses physics
constexpr int32_t kResident = 1;   // uses physics, stays in its room

class PhysicsRoomChangeTest : public phystest::PhysicsGame {
protected:
    // Rooms 0 and 1 have worlds, room 1 is persistent; room 2 has no world.
    void LoadRooms() {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder = {0, 1, 2};
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, {});
        pack::ObjectInfo traveller = phystest::BoxObject("oTraveller", 16, 16, 0.5f);
        traveller.persistent = true;
        pack::WriteObjects(b, {traveller, phystest::BoxObject("oResident", 16, 16, 0.5f)});
        pack::SpriteInfo sprite;
        sprite.name = "sBall";
        sprite.width = sprite.height = 16;
        pack::WriteSprites(b, {sprite});
        std::vector<pack::RoomInfo> rooms(3);
        for (size_t r = 0; r < rooms.size(); ++r) {
            rooms[r].name = "rm" + std::to_string(r);
            rooms[r].physicsWorld = r != 2;
        }
        rooms[1].persistent = true;
        pack::WriteRooms(b, rooms);
        m_package = b.Build();
        Runner_Reset();
        ASSERT_TRUE(Runner_LoadPackage(m_package.data(), m_package.size()));
        Runner_StartGame();
        Room_Start(0, false);
        ASSERT_NE(CurrentRoom, nullptr);
    }

private:
    std::vector<uint8_t> m_package;
};

TEST_F(PhysicsRoomChangeTest, BodiesAreMadeAgainInTheWorldOfTheRoomEntered) {
    LoadRooms();
    CInstance* traveller = Create(kTraveller, 20, 20);
    ASSERT_NE(traveller->physicsObject, nullptr);

    Room_Switch(1);
    ASSERT_EQ(Room_Current, 1);
    EXPECT_NE(traveller->physicsObject, nullptr) << "carried into a room with a world";
    CInstance* resident = Create(kResident, 60, 20);
    ASSERT_NE(resident->physicsObject, nullptr);

    Room_Switch(2);
    EXPECT_EQ(traveller->physicsObject, nullptr) << "the room has no world";

    Room_Switch(1);
    EXPECT_NE(traveller->physicsObject, nullptr);
    EXPECT_NE(resident->physicsObject, nullptr) << "back in its persistent room";
    // Both bodies take part in the world: a step of it moves them.
    const float y = traveller->y;
    Step(5);
    EXPECT_GT(traveller->y, y);
    EXPECT_GT(resident->y, 20);
}

}  // namespace
