// The overworld map stepped over whole frames on the stand-in package: the
// token's walk between two markers over a straight piece, which only an
// open path allows, and the entry into a stage from its marker.
#include <algorithm>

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
        // The stage panel's count of reveals in progress, 0 as its creation
        // leaves it.
        if (Real(frame->Call(instance_number, Obj(a::oGUI_Overworld))) == 0) Create(0, 0, a::oGUI_Overworld);
        for (auto panel : frame->With(Obj(a::oGUI_Overworld))) frame->self[stageUnlock] = 0;
        player = Player(0, 300, 1);
        Of(player)[act_Confirm_Hold] = 0;
    }
    // Lays out the map: marker, two straight pieces, marker, each overlapping
    // the next. The first marker leads to stage 1 (room s1), the second to
    // room s5. The first piece is the path's start; the object batcher links
    // the chain on the room's tenth frame.
    void Map() {
        first = Create(102, 100, a::oOverworldPath_Marker);
        Of(first)[target_Room] = Rm(a::s1);
        piece = Create(116, 100, a::oOverworldPath_Straight_LR);
        next = Create(130, 100, a::oOverworldPath_Straight_LR);
        second = Create(144, 100, a::oOverworldPath_Marker);
        Of(second)[target_Room] = Rm(a::s5);
        Of(piece)[isStart] = 1;
        token = Create(102, 100, a::oOverworldPlayer);
        global[g::frameCount_Room] = 10;
        Step();
        global[g::frameCount_Room] = 100;
    }
    // Frames until the token rests on a marker, at most limit.
    int UntilResting(int limit) {
        for (int n = 1; n <= limit; ++n) {
            Step();
            if (IsTrue(Of(token)[inputs]) && Eq(Of(token)[path_position], 0)) return n;
        }
        return -1;
    }
    void Press(kwl::Var& flag) {
        Of(player)[flag] = 1;
        Step();
        Of(player)[flag] = 0;
    }
    Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

    Val player, first, piece, next, second, token;
};

TEST_F(Overworld, ClearedStageOpensItsPathAndTheTokenWalksIt) {
    global[g::array_StageClears][0] = 1;
    Map();
    // Linked from the start piece to the far marker.
    ASSERT_EQ(Length(Of(piece)[pathArray]), 3);
    EXPECT_TRUE(Eq(Of(piece)[pathArray][1], next));
    EXPECT_TRUE(Eq(Of(piece)[pathArray][2], second));
    EXPECT_EQ(V(piece, pathLength), 2);
    ASSERT_GT(UntilResting(40), 0);
    EXPECT_EQ(V(token, x), 102);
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
    EXPECT_EQ(V(token, x), 144);
    EXPECT_EQ(V(token, y), 100);
    EXPECT_EQ(V(second, isActive), 1);
    EXPECT_EQ(V(first, isActive), 0);
    EXPECT_EQ(G(g::stageNumber), 5);

    // And back again.
    Press(act_Menu_Left);
    ASSERT_GT(UntilResting(60), 0);
    EXPECT_EQ(V(token, x), 102);
    EXPECT_EQ(V(first, isActive), 1);
}

TEST_F(Overworld, LockedOrMissingPathsLeaveTheTokenOnItsNode) {
    Map();
    ASSERT_GT(UntilResting(40), 0);
    // Stage 1 not cleared: the path stays hidden and locks that direction.
    EXPECT_EQ(V(piece, isActive), 0);
    EXPECT_FALSE(IsTrue(Of(piece)[visible]));
    EXPECT_EQ(V(next, isActive), 0);
    for (kwl::Var* flag : {&act_Menu_Right, &act_Menu_Up, &act_Menu_Left, &act_Menu_Down}) {
        Press(*flag);
        Step(20);
        EXPECT_TRUE(IsTrue(Of(token)[inputs]));
        EXPECT_EQ(V(token, x), 102);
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
    EXPECT_EQ(V(token, enteringStage), 1);
    EXPECT_EQ(V(first, enteringStage), 2);
    Step(33);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oGUI_ScreenTransition))), 0);
    Step();
    ASSERT_EQ(Real(frame->Call(instance_number, Obj(a::oGUI_ScreenTransition))), 1);
    EXPECT_TRUE(Eq(Of(Obj(a::oGUI_ScreenTransition))[warp], Rm(a::s1)));
    EXPECT_EQ(Real(global[g::overworldMode][2]), 1);
    EXPECT_TRUE(Eq(global[g::overworldMode][1], Rm(a::s1)));
}

TEST_F(Overworld, AConfirmHeldFromThePauseDoesNotEnterUntilReleased) {
    Map();
    ASSERT_GT(UntilResting(40), 0);
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(V(token, menuCooldown), 15);
    global[g::pause_All] = 0;
    Of(player)[act_Confirm_Hold] = 1;
    Step(14);  // refused during the cooldown, and the lock stays up after it
    EXPECT_EQ(V(token, isActive), 0);
    EXPECT_EQ(V(token, menuCooldown), 1);
    Step(5);
    EXPECT_EQ(V(token, isActive), 0);
    EXPECT_EQ(V(token, hold_Confirm_Lock), 1);
    Of(player)[act_Confirm_Hold] = 0;
    Step();
    EXPECT_EQ(V(token, hold_Confirm_Lock), 0);
    Of(player)[act_Confirm_Hold] = 1;
    Step();
    EXPECT_EQ(V(token, isActive), 2);
}

TEST_F(Overworld, StageJustClearedRevealsItsPathPieceByPiece) {
    global[g::array_StageClears][0] = 1;
    global[g::overworldMode][2] = 1;
    global[g::overworldMode][3] = 1;
    global[g::overworldMode][4] = 0;
    Map();
    Step(12);  // past the markers' set-up: the reveal waits 60 frames
    EXPECT_EQ(V(piece, isActive), 0);
    EXPECT_EQ(V(piece, processed), 1);
    EXPECT_EQ(Real(Of(Obj(a::oGUI_Overworld))[stageUnlock]), 1);
    EXPECT_TRUE(IsTrue(global[g::cutscene]));
    int firstShown = -1, nextShown = -1, closed = -1;
    for (int n = 1; n <= 150 && closed < 0; ++n) {
        Step();
        if (firstShown < 0 && V(piece, isActive) == 2) firstShown = n;
        if (nextShown < 0 && V(next, isActive) == 2) nextShown = n;
        if (Real(global[g::overworldMode][3]) == 0) closed = n;
    }
    ASSERT_GT(firstShown, 0);
    ASSERT_GT(closed, 0);
    // Two rows, one every third frame, then the next piece the same way.
    EXPECT_EQ(nextShown - firstShown, 6);
    EXPECT_EQ(V(piece, drawArray), 2);
    EXPECT_EQ(V(next, drawArray), 2);
    EXPECT_TRUE(IsTrue(Of(next)[visible]));
    EXPECT_TRUE(IsTrue(Of(second)[visible]));
    EXPECT_EQ(Real(Of(Obj(a::oGUI_Overworld))[stageUnlock]), 0);
    EXPECT_FALSE(IsTrue(global[g::cutscene]));
    // The token is handed back to its marker and may walk the new path.
    ASSERT_GT(UntilResting(20), 0);
    Press(act_Menu_Right);
    ASSERT_GT(UntilResting(60), 0);
    EXPECT_EQ(V(token, x), 144);
}

// A piece scaled to three units carries the token three unit paths.
TEST_F(Overworld, ScaledStraightPieceRunsItsPathOncePerUnit) {
    const double row = 300;
    {
        const double scale = 3;
        Val start = Create(102, row, a::oOverworldPath_Marker);
        Val long_ = Create(116, row, a::oOverworldPath_Straight_LR);
        Of(long_)[image_xscale] = scale;
        Val b = Create(160, row, a::oOverworldPath_Marker);
        Val walker = Create(102, row, a::oOverworldPlayer);
        Step(12);
        Of(long_)[isActive] = 2;  // open
        ASSERT_GT([&] {
            for (int n = 1; n <= 30; ++n) {
                Step();
                if (IsTrue(Of(walker)[inputs])) return n;
            }
            return -1;
        }(), 0);
        Press(act_Menu_Right);
        EXPECT_FALSE(IsTrue(Of(walker)[inputs]));
        // Eight pixels onto the piece, three unit runs of 16 across it, then
        // the walk-in onto the far marker: a single run would stop the token
        // short of it.
        double furthest = 0;
        for (int n = 0; n < 60 && !IsTrue(Of(walker)[inputs]); ++n) {
            Step();
            furthest = std::max(furthest, V(walker, x));
        }
        EXPECT_EQ(V(walker, x), 160);
        EXPECT_EQ(furthest, 160);
        EXPECT_EQ(V(b, isActive), 1);
    }
}

// The marker's look after its set-up: the secret exit, the gates shut and
// open, a plain stage; gates never show the clear marks.
TEST_F(Overworld, MarkerSpriteFollowsItsKindAndGateState) {
    struct Case {
        double secretExit, gameEvent, happened;
        int32_t sprite;
    } cases[] = {
        {1, -1, 0, a::kSpriteMarkerSecretExit},
        {-1, 5, 0, a::kSpriteGateCometsShut},
        {-1, 5, 1, a::kSpriteGateCometsOpen},
        {-1, 6, 1, a::kSpriteGateMoonsOpen},
        {-1, 7, 0, a::kSpriteGateSunShut},
        {-1, -1, 0, a::kSpriteOverworldMarker},
    };
    global[g::option_Assist_Death_Collectible] = 1;
    double column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        global[g::array_Events][5] = c.happened;
        global[g::array_Events][6] = c.happened;
        global[g::array_Events][7] = c.happened;
        Val marker = Create(column += 40, 500, a::oOverworldPath_Marker);
        Of(marker)[target_Room] = Rm(a::s1);
        Of(marker)[secretExit] = c.secretExit;
        Of(marker)[gameEvent] = c.gameEvent;
        Step(12);
        EXPECT_TRUE(Eq(Of(marker)[sprite_index], Spr(c.sprite)));
        EXPECT_TRUE(Eq(Of(marker)[mask_index], Spr(a::kSpriteMarkerMask)));
        if (c.gameEvent > 0) {
            EXPECT_EQ(V(marker, drawBroke), 0);
        }
    }
}

// The completion mark: only on a stage with an exit cleared that is not yet
// complete, and only once event 4 is set.
TEST_F(Overworld, CompletionMarkShowsOnClearedIncompleteStages) {
    struct Case {
        double event4, clear;
        bool mark;
    } cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}};
    double column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(column);
        global[g::array_Events][4] = c.event4;
        global[g::array_StageClears][0] = c.clear;
        Val marker = Create(column += 40, 500, a::oOverworldPath_Marker);
        Of(marker)[target_Room] = Rm(a::s1);
        Step(12);
        EXPECT_EQ(IsTrue(Of(marker)[drawFullClear]), c.mark);
        if (c.event4 > 0) {
            EXPECT_TRUE(IsTrue(frame->Call(fn::is_array, Of(marker)[cMoon])) || Real(Of(marker)[cMoon]) == -1);
        }
    }
}

TEST_F(Overworld, SwitchFiresOnceAndNotWhileTheTokenEntersTheWorld) {
    Val token = Create(300, 100, a::oOverworldPlayer);
    Val gate = Create(300, 100, a::oOverworldSwitch);
    Of(gate)[target_Room] = Rm(a::s5);
    Of(token)[enteringWorld] = 1;
    Step(3);
    EXPECT_EQ(V(gate, isActive), 0);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oGUI_ScreenTransition))), 0);
    Of(token)[enteringWorld] = 0;
    Step();
    EXPECT_EQ(V(gate, isActive), 1);
    ASSERT_EQ(Real(frame->Call(instance_number, Obj(a::oGUI_ScreenTransition))), 1);
    EXPECT_TRUE(Eq(Of(Obj(a::oGUI_ScreenTransition))[warp], Rm(a::s5)));
    Step(3);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oGUI_ScreenTransition))), 1);
}

}  // namespace
