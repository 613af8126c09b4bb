// The overworld map stepped over whole frames on the stand-in package: the
// token's walk between two markers over a straight piece, which only an
// open path allows, the entry into a stage from its marker, the token's
// poses and its companion's trail, gates and world entry, and the map's
// animated assets.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

// Sounds the overworld played, as sfx(...) and menu(...) calls.
std::vector<std::string>* g_owSounds = nullptr;

}  // namespace

KWL_ROUTINE_NAMED(owtest_Sfx, "owtest_Sfx", 9) {
    if (g_owSounds != nullptr) g_owSounds->push_back(gametest::DescribeCall("sfx", *this));
}
KWL_ROUTINE_NAMED(owtest_SoundMenu, "owtest_SoundMenu", 5) {
    if (g_owSounds != nullptr) g_owSounds->push_back(gametest::DescribeCall("menu", *this));
}
// Texts queued for drawing, heard with the sounds.
KWL_ROUTINE_NAMED(owtest_StoreText, "owtest_StoreText", 11) {
    if (g_owSounds != nullptr) g_owSounds->push_back(gametest::DescribeCall("text", *this));
}
// What a gate's opening sets off, heard with the sounds.
KWL_ROUTINE_NAMED(owtest_SecretFound, "owtest_SecretFound", 1) {
    if (g_owSounds != nullptr) g_owSounds->push_back(gametest::DescribeCall("secret", *this));
}
KWL_ROUTINE_NAMED(owtest_MusicStop, "owtest_MusicStop", 0) {
    if (g_owSounds != nullptr) g_owSounds->push_back(gametest::DescribeCall("musicStop", *this));
}
KWL_ROUTINE_NAMED(owtest_Shake, "owtest_Shake", 2) {
    if (g_owSounds != nullptr) g_owSounds->push_back(gametest::DescribeCall("shake", *this));
}

namespace {

// Two markers 36 pixels apart with one straight piece between them: the
// path from the first to the second, keyed by the first marker's stage.
class Overworld : public Stage {
protected:
    // The stage manager is a bare holder of the totals the gates read and
    // the host of the sounds the map plays.
    game::PackageOptions Options() override {
        game::PackageOptions options = gametest::BarePlayers();
        for (const char* event : {"Alarm_0", "Alarm_1", "Alarm_10", "Alarm_11", "Alarm_2", "Alarm_3", "Alarm_4", "Alarm_9", "Create_0",
                                  "Draw_0", "Draw_64", "Draw_73", "Draw_75", "Other_5", "Step_0", "Step_1", "Step_2"}) {
            options.standIns[std::string("kwl_Object_oStage_") + event] = "";
        }
        return options;
    }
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
        Of(player)[isTurtle] = 0;
        g_owSounds = &sounds;
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(sfx_Play, owtest_Sfx));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(sound_Menu, owtest_SoundMenu));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(store_Text, owtest_StoreText));
    }
    void TearDown() override {
        swaps.clear();
        g_owSounds = nullptr;
        Stage::TearDown();
    }
    size_t Heard(const std::string& call) const { return size_t(std::count(sounds.begin(), sounds.end(), call)); }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }
    void Perform(const Val& inst, int type, int number) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, type, number);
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
    std::vector<std::string> sounds;
    std::vector<std::unique_ptr<gametest::ScriptSwap>> swaps;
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

    // And back again. The token arrives facing left, and the stand-in's
    // sprites have their origin at the top-left corner, so its flipped mask
    // leaves the marker's box in that frame and the marker lets the HUD go
    // at once; the stage it arrived at stays published.
    Press(act_Menu_Left);
    ASSERT_GT(UntilResting(60), 0);
    EXPECT_EQ(V(token, x), 102);
    EXPECT_EQ(G(g::stageNumber), 1);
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
    Create(0, 0, a::oStage);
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
    // The entry pose, for the rest of the visit.
    EXPECT_EQ(V(token, sprite_Pose), 4);
    EXPECT_TRUE(Eq(Of(token)[sprite_index], Spr(a::kSpriteTokenEnter)));
    EXPECT_EQ(Heard("sfx(191,100,0)"), size_t(1));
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

// The marker's unlock pass over the start piece it keys, once its set-up
// alarm has run: a stage's path opens at once when its exit was cleared
// before, plays its reveal when that exit has just been cleared, and stays
// hidden otherwise; a gate's path opens at once when its event has
// happened and plays the gate's reveal when the gate has just been paid; a
// path of no stage opens unless its alternate unlock holds it back (1).
TEST_F(Overworld, TheMarkersUnlockPassOpensRevealsOrKeepsItsPathHidden) {
    enum Reveal { kHidden, kAtOnce, kPlayed };
    struct Case {
        const char* what;
        double normalClear, secretClear;  // array_StageClears of stage 1
        double justPlayed, byExit;        // overworldMode[3] (stage 1 played) and [4]
        double isSecret;                  // of the start piece
        double gameEvent, thisEvent, happened;
        double alternateUnlock;           // with stage -9999 when not negative
        Reveal reveal;
        // The two markers, hidden by the room's creation code: a marker's
        // own pass shows it for a cleared stage or a happened event of a
        // start piece not yet handled, whichever marker keyed that piece;
        // the far one also shows as the end of a chain opened at once.
        bool keyShown, farShown;
        double delay;  // of a played reveal
    };
    const Case cases[] = {
        {"a stage cleared earlier", 1, 0, 0, 0, 0, -1, -1, 0, -1, kAtOnce, true, true, 0},
        {"a stage just cleared by the path's exit", 1, 0, 1, 0, 0, -1, -1, 0, -1, kPlayed, true, false, 60},
        {"a stage just cleared by its other exit", 1, 1, 1, 1, 0, -1, -1, 0, -1, kAtOnce, true, true, 0},
        {"the secret path of a stage cleared by its normal exit", 1, 0, 1, 0, 1, -1, -1, 0, -1, kHidden, true, true, 0},
        {"a stage not cleared", 0, 0, 0, 0, 0, -1, -1, 0, -1, kHidden, false, false, 0},
        {"a gate already open", 0, 0, 0, 0, 0, 5, -1, 1, -1, kAtOnce, true, true, 0},
        {"a gate just paid", 0, 0, 0, 0, 0, 5, 5, 0, -1, kPlayed, false, false, 90},
        {"a gate paid with its event already set", 0, 0, 0, 0, 0, 5, 5, 1, -1, kAtOnce, true, true, 0},
        {"a gate not paid", 0, 0, 0, 0, 0, 5, -1, 0, -1, kHidden, false, false, 0},
        {"no stage, alternate unlock 0", 0, 0, 0, 0, 0, -1, -1, 0, 0, kAtOnce, false, true, 0},
        {"no stage, alternate unlock 1", 0, 0, 0, 0, 0, -1, -1, 0, 1, kHidden, false, false, 0},
        {"no stage, alternate unlock 2", 0, 0, 0, 0, 0, -1, -1, 0, 2, kAtOnce, false, true, 0},
    };
    swaps.push_back(std::make_unique<gametest::ScriptSwap>(sound_SecretFound, owtest_SecretFound));
    swaps.push_back(std::make_unique<gametest::ScriptSwap>(music_Stop, owtest_MusicStop));
    swaps.push_back(std::make_unique<gametest::ScriptSwap>(screenshake_Impact, owtest_Shake));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sounds.clear();
        global[g::array_StageClears][0] = c.normalClear;
        global[g::array_StageClears][1] = c.secretClear;
        global[g::overworldMode][2] = 1;
        global[g::overworldMode][3] = c.justPlayed;
        global[g::overworldMode][4] = c.byExit;
        global[g::array_Events][5] = c.happened;
        Map();
        // What the room's creation code sets, before the markers' set-up.
        Of(first)[visible] = 0;
        Of(second)[visible] = 0;
        Of(piece)[isSecret] = c.isSecret;
        if (c.gameEvent > 0 || c.alternateUnlock >= 0) Of(first)[target_Room] = Rm(a::w2);
        Of(first)[gameEvent] = c.gameEvent;
        Of(first)[thisEvent] = c.thisEvent;
        if (c.alternateUnlock >= 0) {
            Of(first)[stage] = -9999;
            Of(first)[alternateUnlock] = c.alternateUnlock;
        }
        Step(12);
        EXPECT_EQ(V(piece, isActive), c.reveal == kAtOnce ? 2 : 0);
        EXPECT_EQ(V(piece, processed), c.reveal == kHidden ? 0 : 1);
        EXPECT_EQ(V(next, isActive), c.reveal == kAtOnce ? 2 : 0);
        EXPECT_EQ(V(piece, drawArray), c.reveal == kAtOnce ? 2 : 0);
        EXPECT_EQ(IsTrue(Of(piece)[visible]), c.reveal == kAtOnce);
        EXPECT_EQ(IsTrue(Of(first)[visible]), c.keyShown);
        EXPECT_EQ(IsTrue(Of(second)[visible]), c.farShown);
        // A played reveal counts its delay down from the markers' set-up,
        // three frames of which have run since.
        EXPECT_EQ(Real(Of(piece)[names::alarm][11]), c.reveal == kPlayed ? c.delay - 3 : -1);
        EXPECT_EQ(Real(Of(Obj(a::oGUI_Overworld))[stageUnlock]), c.reveal == kPlayed ? 1 : 0);
        EXPECT_EQ(IsTrue(global[g::cutscene]), c.reveal == kPlayed);
        const bool paid = c.reveal == kPlayed && c.gameEvent > 0;
        EXPECT_EQ(V(first, activated_Gate), paid ? 1 : 0);
        for (const char* call : {"secret(u)", "musicStop()", "shake(0,-5)"}) EXPECT_EQ(Heard(call), paid ? 1u : 0u) << call;
        for (Val each : {first, piece, next, second, token}) frame->Call(fn::instance_destroy, each);
        for (auto panel : frame->With(Obj(a::oGUI_Overworld))) frame->self[stageUnlock] = 0;
        global[g::cutscene] = 0;
        global[g::cutscene_Cinematic] = 0;
    }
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

namespace {

// The first player's companion walks the token's trail four steps behind:
// walking right the token faces right and is drawn ahead, the companion
// behind; at rest on the far marker the two spread to the wider bound.
TEST_F(Overworld, CompanionWalksTheTokensTrailFourStepsBehind) {
    global[g::array_StageClears][0] = 1;
    Of(player)[hasCompanion] = 1;
    Map();
    ASSERT_GT(UntilResting(40), 0);
    Step(2);  // the companion comes 14 steps after the token
    Val follower = Of(token)[companion];
    ASSERT_TRUE(IsTrue(frame->Call(fn::instance_exists, follower)));
    EXPECT_EQ(V(follower, sprite_Character), 1);  // the other character
    Step(20);
    // Placed from (-1, -1), the token counts as having moved right: it
    // rests on the right of the pair.
    EXPECT_EQ(V(token, drawOffset_X2), 7);
    EXPECT_EQ(V(follower, drawOffset_X2), -7);

    std::vector<double> tokenX, followerX;
    Of(player)[act_Menu_Right] = 1;
    Step();
    Of(player)[act_Menu_Right] = 0;
    bool walkedSideways = false;
    double widest = 0;
    for (int n = 0; n < 60 && !IsTrue(Of(token)[inputs]); ++n) {
        tokenX.push_back(V(token, x));
        followerX.push_back(V(follower, x));
        if (V(token, sprite_Pose) == 1) {
            walkedSideways = true;
            EXPECT_EQ(V(token, image_xscale), 1);
            EXPECT_TRUE(Eq(Of(token)[sprite_index], Spr(a::kSpriteTokenSide)));
        }
        if (n > 10) widest = std::max(widest, V(token, drawOffset_X2));
        EXPECT_EQ(V(token, drawOffset_X), V(token, x) + V(token, drawOffset_X2));
        Step();
    }
    ASSERT_GT(tokenX.size(), size_t(8));
    EXPECT_TRUE(walkedSideways);
    for (size_t n = 4; n < tokenX.size(); ++n) EXPECT_EQ(followerX[n], tokenX[n - 4]) << n;
    EXPECT_LE(widest, 4);  // the bound narrows to 4 while walking sideways
    EXPECT_EQ(V(follower, depth), V(token, depth) + 1);  // level with it: behind

    Step(40);
    EXPECT_EQ(V(follower, x), 144);
    EXPECT_EQ(V(token, sprite_Pose), 0);
    EXPECT_EQ(V(token, drawOffset_X2), 7);
    EXPECT_EQ(V(follower, drawOffset_X2), -7);
    // The player characters stay hidden just under the token.
    EXPECT_EQ(V(player, x), 144);
    EXPECT_EQ(V(player, y), 105);
    EXPECT_FALSE(IsTrue(Of(player)[visible]));

    // Walking left the token faces left; at rest it faces right again.
    Of(player)[act_Menu_Left] = 1;
    Step();
    Of(player)[act_Menu_Left] = 0;
    Step(3);
    EXPECT_EQ(V(token, image_xscale), -1);
    ASSERT_GT(UntilResting(60), 0);
    Step(40);
    EXPECT_EQ(V(token, image_xscale), 1);
    EXPECT_EQ(V(token, drawOffset_X2), -7);
    EXPECT_EQ(V(follower, drawOffset_X2), 7);
}

// The token fades back in a quarter a step once nothing hides it, and the
// companion takes its transparency; the companion is drawn in front of the
// token only while lower on the screen.
TEST_F(Overworld, TokenFadesBackInAndTheCompanionFollowsItsAlphaAndDepth) {
    Of(player)[hasCompanion] = 1;
    Val walker = Create(300, 400, a::oOverworldPlayer);
    Step(16);
    Val follower = Of(walker)[companion];
    ASSERT_TRUE(IsTrue(frame->Call(fn::instance_exists, follower)));
    Val hider = Create(300, 400, a::oEvent_Overworld_HidePlayer);
    Of(walker)[image_alpha] = 0;
    Step(3);
    EXPECT_EQ(V(walker, image_alpha), 0);
    frame->Call(fn::instance_destroy, hider);
    for (double alpha : {0.25, 0.5, 0.75, 1.0, 1.0}) {
        Step();
        EXPECT_EQ(V(walker, image_alpha), alpha);
        EXPECT_EQ(V(follower, image_alpha), alpha);
    }
    EXPECT_EQ(V(follower, depth), V(walker, depth) + 1);
    Of(walker)[y] = 380;  // the companion, still at 400, is now lower
    Step();
    EXPECT_EQ(V(follower, y), 400);
    EXPECT_EQ(V(follower, depth), V(walker, depth) - 1);
    EXPECT_EQ(V(walker, sprite_Pose), 3);
}

// Who the token is and whether a companion comes, from the first player and
// the moth mode.
TEST_F(Overworld, FirstPlayerDecidesTheCharacterAndTheCompanion) {
    struct Case {
        double moth, turtle, hasCompanion;
        double character, speed;
        bool follows;
    } cases[] = {
        {0, 0, 1, 0, 3.5, true},
        {0, 1, 1, 1, 3.5, true},
        {0, 1, 0, 1, 3.5, false},
        {1, 0, 1, 2, 4, false},
    };
    double column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(column);
        global[g::mothMode][0] = c.moth;
        Of(player)[isTurtle] = c.turtle;
        Of(player)[hasCompanion] = c.hasCompanion;
        Val walker = Create(column += 60, 400, a::oOverworldPlayer);
        Step(16);
        EXPECT_EQ(V(walker, sprite_Character), c.character);
        EXPECT_EQ(V(walker, spd), c.speed);
        Val follower = Of(walker)[companion];
        EXPECT_EQ(IsTrue(frame->Call(fn::instance_exists, follower)), c.follows);
        if (c.follows) {
            EXPECT_EQ(V(follower, sprite_Character), c.character == 0 ? 1 : 0);
            EXPECT_TRUE(Eq(Of(follower)[spriteArray][1][0], Spr(a::kSpriteTokenTurtleStand)));
        }
        frame->Call(fn::instance_destroy, walker);
        if (c.follows) frame->Call(fn::instance_destroy, follower);
    }
}

// A gate marker: the count and requirement under the token, shown after 24
// frames on it; a confirm below the requirement is refused once per lock,
// at or above it the gate opens its path.
TEST_F(Overworld, GateShowsItsCountAndOpensOnlyAtItsRequirement) {
    struct Case {
        double event;
        kwl::Global* sun;
        kwl::Var* total;
        double count;
        bool opens;
        const char* label;
        int32_t icon;
    } cases[] = {
        {5, nullptr, &total_CometCoins, 39, false, "39/40", a::kSpriteGateIconComets},
        {5, nullptr, &total_CometCoins, 40, true, "40/40", a::kSpriteGateIconComets},
        {6, nullptr, &total_MoonCoins, 98, false, "98/99", a::kSpriteGateIconMoons},
        {6, nullptr, &total_MoonCoins, 99, true, "99/99", a::kSpriteGateIconMoons},
        {7, &g::collected_SunCoin, nullptr, 0, false, "0/1", a::kSpriteGateIconSun},
        {7, &g::collected_SunCoin, nullptr, 1, true, "1/1", a::kSpriteGateIconSun},
    };
    Val manager = Create(0, 0, a::oStage);
    double row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        sounds.clear();
        for (int e = 5; e <= 7; ++e) global[g::array_Events][e] = 0;
        Of(manager)[total_CometCoins] = 0;
        Of(manager)[total_MoonCoins] = 0;
        global[g::collected_SunCoin] = 0;
        if (c.total != nullptr) Of(manager)[*c.total] = c.count;
        if (c.sun != nullptr) global[*c.sun] = c.count;

        const double y = row += 60;
        Val gate = Create(102, y, a::oOverworldPath_Marker);
        Of(gate)[target_Room] = Rm(a::w2);
        Of(gate)[gameEvent] = c.event;
        Val start = Create(116, y, a::oOverworldPath_Straight_LR);
        Of(start)[isStart] = 1;
        Val walker = Create(102, y, a::oOverworldPlayer);
        global[g::frameCount_Room] = 10;
        Step(12);
        // Resting on the gate: nothing shows for 23 frames, then the label.
        for (int n = 0; n < 40 && !IsTrue(Of(walker)[inputs]); ++n) Step();
        ASSERT_TRUE(IsTrue(Of(walker)[inputs]));
        const double shown = V(gate, cooldown_Gate);
        Step(int(24 - shown) - 1);
        EXPECT_EQ(V(gate, cooldown_Gate), 23);
        auto labels = [&] {
            return std::count_if(sounds.begin(), sounds.end(), [](const std::string& s) { return s.rfind("text(", 0) == 0; });
        };
        EXPECT_EQ(labels(), 0);
        Step();
        EXPECT_EQ(V(gate, cooldown_Gate), 24);
        EXPECT_EQ(labels(), 1);
        Val label = Of(gate)[tGate];
        ASSERT_EQ(Value_Kind(label.get()), VALUE_STRING);
        EXPECT_STREQ(Value_GetText(label.get()), c.label);
        EXPECT_TRUE(Eq(Of(gate)[tIcon], Spr(c.icon)));
        EXPECT_EQ(V(gate, fColour), c.opens ? 5752309 : 7763681);
        EXPECT_EQ(V(gate, drawOffset_Y), y - 20);

        // A confirm held for five frames, then a second press: the gate takes
        // both; a refusal sounds once per press, as the lock stays up while
        // the button is held.
        Of(player)[act_Confirm_Hold] = 1;
        for (int n = 0; n < 5; ++n) {
            Step();
            EXPECT_EQ(V(walker, isActive), 0);
        }
        Of(player)[act_Confirm_Hold] = 0;
        Step();
        Of(player)[act_Confirm_Hold] = 1;
        Step();
        Of(player)[act_Confirm_Hold] = 0;
        EXPECT_EQ(V(walker, isActive), 0);
        if (c.opens) {
            EXPECT_EQ(V(gate, thisEvent), c.event);
            EXPECT_EQ(V(gate, activated_Gate), 1);
            EXPECT_EQ(V(start, processed), 1);
            EXPECT_EQ(Heard("menu(367,u,u,1123,u)"), size_t(0));
        } else {
            EXPECT_EQ(V(gate, activated_Gate), 0);
            EXPECT_EQ(V(start, processed), 0);
            EXPECT_EQ(Heard("menu(367,u,u,1123,u)"), size_t(2));
        }
        // Leaving the gate starts the delay over.
        Of(walker)[x] = 500;
        Step();
        EXPECT_EQ(V(gate, cooldown_Gate), 0);
        for (Val each : {gate, start, walker}) frame->Call(fn::instance_destroy, each);
        for (auto panel : frame->With(Obj(a::oGUI_Overworld))) frame->self[stageUnlock] = 0;
        global[g::cutscene] = 0;
        global[g::cutscene_Cinematic] = 0;
    }
}

// A marker outside the room walks the token into the world for the room's
// first 90 frames, then brings the nearest follower onto it; no walk-in,
// gate or entry happens there.
TEST_F(Overworld, WorldEntryMarkerWalksTheTokenInThenBringsTheNearestFollower) {
    Val edge = Create(-40, 100, a::oOverworldPath_Marker);
    Of(edge)[target_Room] = Rm(a::s1);
    Val walker = Create(-40, 100, a::oOverworldPlayer);
    Val far = Create(300, 100, a::kWorldEntryFollower);
    Val near = Create(200, 100, a::kWorldEntryFollower);
    global[g::overworldMode][3] = 1;
    global[g::frameCount_Room] = 20;
    Step();
    EXPECT_EQ(V(walker, enteringWorld), 1);
    EXPECT_EQ(Real(global[g::overworldMode][3]), 0);
    global[g::frameCount_Room] = 90;
    Step();
    EXPECT_EQ(V(walker, enteringWorld), 0);
    EXPECT_EQ(V(near, x), -40);
    EXPECT_EQ(V(far, x), 300);
    Step(20);
    EXPECT_EQ(V(edge, isActive), 0);
    EXPECT_FALSE(IsTrue(Of(walker)[inputs]));
}

// The map's decorations: the parent's starting frame by position, the moth
// hut's range of frames by its hut row and the first hut's stage, and the
// bobbing asset's offsets.
TEST_F(Overworld, MapAssetsStartOutOfStepHutsShowTheirStateAndTheBobberDrifts) {
    Val plain = Create(16, 8, a::pOverworldAsset);
    EXPECT_EQ(V(plain, image_index), 4);

    struct Case {
        int32_t hut;
        double filled, needed, clear7;
        double low, high;  // the frames it keeps to
    } cases[] = {
        {a::kMothHutMarker1, 5, 5, 0, 1, 3},  // active: loops 1 to 3
        {a::kMothHutMarker1, 5, 5, 1, 5, 7},  // after stage 7: 5 to 7
        {a::kMothHutMarker1, 0, 5, 0, 0, 0},  // inactive: holds frame 0
        {a::kMothHutMarker1, 0, 5, 1, 4, 4},  // or 4 after the clear
        {a::kMothHutMarker2, 0, 5, 1, 0, 0},  // other huts ignore the clear
        {a::kMothHutMarker2, 6, 5, 1, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hut) + " " + std::to_string(c.filled) + " " + std::to_string(c.clear7));
        const int row = c.hut == a::kMothHutMarker1 ? 0 : 1;
        global[g::array_MothHut][row][0] = c.filled;
        global[g::array_MothHut][row][1] = c.needed;
        global[g::array_StageClears][12] = c.clear7;
        Val hut = Create(40, 40, c.hut);
        Of(hut)[sprite_index] = Spr(a::sCheckpoint_Open);  // eight frames
        Perform(hut, 0, 0);
        EXPECT_EQ(V(hut, length), c.hut == a::kMothHutMarker1 ? 4 : 8);
        for (int n = 0; n < 20; ++n) {
            Step();
            EXPECT_GE(V(hut, image_index), c.low);
            EXPECT_LT(V(hut, image_index), c.high + 1);
        }
        frame->Call(fn::instance_destroy, hut);
    }

    Val bobber = Create(100, 50, a::oOverworldAsset_W4_BV);
    global[g::frameCount_WithoutPauses] = 0;
    Perform(bobber, 3, 0);
    EXPECT_EQ(V(bobber, drawOffset_X), 99);
    EXPECT_EQ(V(bobber, drawOffset_Y), 50);
}

}  // namespace
