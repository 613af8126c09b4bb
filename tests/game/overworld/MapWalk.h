// The steps the map walks share: the map token, where it is, whether it
// rests on a marker, and the switch that leads to a room.
#pragma once

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest {

// The keys of the default controls that walk the map token (the arrows)
// and confirm on a marker (Space), and the frames a room change may take.
namespace mapkeys {
inline constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kJump = 32;
inline constexpr int kRoomChangeFrames = 300;
}  // namespace mapkeys

class MapWalk : public OwnGamePlay {
protected:
    kwl::Val Token() { return First(game::assets::oOverworldPlayer); }
    std::string Where() {
        std::string at = " in room " + std::to_string(G().Room());
        const kwl::Val token = Token();
        if (IsTrue(F().Call(fn::instance_exists, token))) {
            at += ", token at " + std::to_string(V(token, x)) + "," + std::to_string(V(token, y));
        }
        return at + G().Errors(m_errors);
    }
    bool On(const kwl::Val& marker) {
        return Resting() && V(Token(), x) == V(marker, x) && V(Token(), y) == V(marker, y);
    }
    // File 0 of the save resumed by the first card on the map, the token at
    // rest on the marker to room within the frames given.
    void ResumeOnMap(const std::string& save, int32_t map, int32_t room, int restFrames) {
        ASSERT_FALSE(save.empty());
        Start({{"Save1.save", save}});
        ASSERT_TRUE(m_game && G().ok());
        ASSERT_EQ(IntoTheFirstCard(), "");
        ASSERT_TRUE(InRoom(map, mapkeys::kRoomChangeFrames)) << Where();
        ASSERT_TRUE(Until([&] { return On(MarkerTo(room)); }, restFrames)) << Where();
    }
    // With a marker's hint offer open: the row for the coin (for a comet
    // shard, the one of that number) chosen by the right arrow and bought.
    // Empty when the hint was bought, else the step that did not come.
    std::string BuyHint(int32_t coin, double number) {
        namespace a = game::assets;
        const bool shard = coin == a::oCometShard;
        const kwl::Val panel = First(a::oGUI_Overworld);
        G().Frames(10);
        kwl::Val rows = F().Of(panel)[mothSlot];
        int wanted = -1;
        for (int k = 0, n = int(ToReal(F().Call(fn::array_length, rows))); k < n && wanted < 0; ++k) {
            if (Eq(rows[k][0], Obj(coin)) && (!shard || ToReal(rows[k][1]) == number)) wanted = k;
        }
        if (wanted < 0) return "the offer holds no row for the coin";
        for (int k = 0; k < wanted; ++k) Press(mapkeys::kRight);
        if (V(panel, mothSlotValue) != wanted) return "the right arrow did not move the choice";
        Press(mapkeys::kJump);
        Press(mapkeys::kJump);
        if (!Eq(F().global[g::mothMode][2], Obj(coin))) return "the coin's hint was not bought";
        if (shard && ToReal(F().global[g::mothMode][3]) != number) return "the shard's hint was not bought";
        return "";
    }
    kwl::Val SwitchTo(int32_t room) {
        return Find(game::assets::oOverworldSwitch,
                    [&](const kwl::Val& s) { return Eq(F().Of(s)[target_Room], Rm(room)); });
    }
};

}  // namespace gametest
