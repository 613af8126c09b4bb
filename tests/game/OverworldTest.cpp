// The overworld map stepped over whole frames on the stand-in package: the
// token's walk between two markers over a straight piece, which only an
// open path allows, and the entry into a stage from its marker.
#include "tests/game/StageFixture.h"

namespace {

// Two markers 36 pixels apart with one straight piece between them: the
// path from the first to the second, keyed by the first marker's stage.
class Overworld : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        global[g::room_JustStarted] = 0;
        global[g::pause_All] = 0;
        global[g::cutscene] = 0;
        global[g::mothMode][0] = 0;
        global[g::overworldMode][0] = 0;  // the token stays where the room placed it
        global[g::overworldMode][2] = -1;
        global[g::overworldMode][3] = 0;
        global[g::array_StageClears][0] = 0;
        global[g::array_StageClears][1] = 0;
        player = Player(0, 300, 1);
        Of(player)[act_Confirm_Hold] = 0;
    }
    // Lays out the map; the first marker leads to stage 1 (room s1) and
    // the second to room s5.
    void Map() {
        first = Create(100, 100, a::oOverworldPath_Marker);
        Of(first)[target_Room] = Rm(a::s1);
        piece = Create(116, 100, a::oOverworldPath_Straight_LR);
        second = Create(136, 100, a::oOverworldPath_Marker);
        Of(second)[target_Room] = Rm(a::s5);
        // The start piece and its chain, as the start mark and the object
        // batcher leave them.
        Of(piece)[isStart] = 1;
        Of(piece)[pathArray][1] = second;
        token = Create(100, 100, a::oOverworldPlayer);
    }
    // Frames until the token rests on a marker, at most limit.
    int UntilResting(int limit) {
        for (int n = 1; n <= limit; ++n) {
            Step();
            if (IsTrue(Of(token)[inputs]) && Eq(Of(token)[path_position], 0)) return n;
        }
        return -1;
    }
    void Press(const kwl::VarAt& flag) {
        Of(player)[flag] = 1;
        Step();
        Of(player)[flag] = 0;
    }
    Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

    Val player, first, piece, second, token;
};

TEST_F(Overworld, ClearedStageOpensItsPathAndTheTokenWalksIt) {
    global[g::array_StageClears][0] = 1;
    Map();
    ASSERT_GT(UntilResting(40), 0);
    EXPECT_EQ(V(token, x), 100);
    EXPECT_EQ(V(first, stage), 1);
    EXPECT_EQ(V(first, isActive), 1);
    EXPECT_EQ(G(g::HUD_StageNumber), 1);
    // Opened at once: the piece fully shown, the far marker visible.
    EXPECT_EQ(V(piece, isActive), 2);
    EXPECT_EQ(V(piece, drawArray), 2);
    EXPECT_TRUE(IsTrue(Of(piece)[visible]));
    EXPECT_EQ(V(piece, stage), 1);

    Press(act_Menu_Right);
    EXPECT_FALSE(IsTrue(Of(token)[inputs]));
    ASSERT_GT(UntilResting(60), 0);
    EXPECT_EQ(V(token, x), 136);
    EXPECT_EQ(V(token, y), 100);
    EXPECT_EQ(V(second, isActive), 1);
    EXPECT_EQ(V(first, isActive), 0);
    EXPECT_EQ(G(g::stageNumber), 5);

    // And back again.
    Press(act_Menu_Left);
    ASSERT_GT(UntilResting(60), 0);
    EXPECT_EQ(V(token, x), 100);
    EXPECT_EQ(V(first, isActive), 1);
}

TEST_F(Overworld, LockedOrMissingPathsLeaveTheTokenOnItsNode) {
    Map();
    ASSERT_GT(UntilResting(40), 0);
    // Stage 1 not cleared: the path stays hidden and locks that direction.
    EXPECT_EQ(V(piece, isActive), 0);
    EXPECT_FALSE(IsTrue(Of(piece)[visible]));
    for (const kwl::VarAt* flag : {&act_Menu_Right, &act_Menu_Up, &act_Menu_Left, &act_Menu_Down}) {
        Press(*flag);
        Step(20);
        EXPECT_TRUE(IsTrue(Of(token)[inputs]));
        EXPECT_EQ(V(token, x), 100);
        EXPECT_EQ(V(token, y), 100);
    }
}

TEST_F(Overworld, ConfirmOnAMarkerEntersItsStageAfter36Frames) {
    Map();
    ASSERT_GT(UntilResting(40), 0);
    Step(20);  // past the room-start cooldown of the confirm
    Of(player)[act_Confirm_Hold] = 1;
    Step();
    Of(player)[act_Confirm_Hold] = 0;
    // Confirmed in the begin step, taken by the marker in the same frame.
    EXPECT_EQ(V(token, isActive), 2);
    EXPECT_EQ(V(token, enteringStage), 2);
    EXPECT_EQ(V(first, enteringStage), 2);
    Step(33);
    EXPECT_EQ(frame->Call(instance_number, Obj(a::oGUI_ScreenTransition)), 0);
    Step();
    ASSERT_EQ(Real(frame->Call(instance_number, Obj(a::oGUI_ScreenTransition))), 1);
    EXPECT_TRUE(Eq(Of(Obj(a::oGUI_ScreenTransition))[warp], Rm(a::s1)));
    EXPECT_EQ(Real(global[g::overworldMode][2]), 1);
    EXPECT_TRUE(Eq(global[g::overworldMode][1], Rm(a::s1)));
}

TEST_F(Overworld, AHeldConfirmDoesNotEnterUntilReleased) {
    Map();
    ASSERT_GT(UntilResting(40), 0);
    Of(player)[act_Confirm_Hold] = 1;
    Step(20);  // held through the cooldown: the lock stays up
    EXPECT_EQ(V(token, isActive), 0);
    Of(player)[act_Confirm_Hold] = 0;
    Step();
    Of(player)[act_Confirm_Hold] = 1;
    Step();
    EXPECT_EQ(V(token, isActive), 2);
}

}  // namespace
