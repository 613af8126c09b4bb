// The player action scripts run in the runner on the stand-in package:
// respawn and spawn direction, the sprite table for normal play, the five
// mounts and the four minigames, the pose choice, the animation anchors, and
// the action and movement locks and invincibility.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BarePlayers.h"
#include "tests/game/BootedRoom.h"
#include "tests/game/ScriptSwap.h"
#include "tests/run/ConsoleCapture.h"

using namespace game;
namespace a = game::assets;

// Declared at global scope because RespawnShiftsLiftsAndPlaces calls this built-in itself, to make
// the layer that a checkpoint respawn needs.
KWL_BUILTIN(layer_create);

namespace {

// What the sound recorder saw.
struct Played {
    // Calls add up over the whole test; the test that reads them expects 1 after the first glide
    // pose and still 1 after two more.
    int calls = 0;
    // Holds the sound of the latest call only, and -1 as long as no call has come in.
    double sound = -1;
};
// The recorder below is a free routine with no access to the fixture, so it reaches the running
// test's record through this pointer. SetUp must have set it before the recorder runs, since the
// recorder does not check for null.
Played* g_played = nullptr;

}  // namespace

// Takes the place of sfx_Play in the glide test. It counts the call, keeps argument 0 as the sound
// and returns 77, a value the test can recognise when the pose script stores the result in
// sfx_Glide.
KWL_ROUTINE_NAMED(playertest_SfxPlay, "playertest_SfxPlay", 9) {
    ++g_played->calls;
    g_played->sound = ToReal(arg(0));
    Return(77);
}

namespace {

// Boots the bare player package for each test and gives the globals known values, so a test sets
// just what it is about. Objects 697 and 698 are the two players, with slots 0 and 1 in the
// per-player globals.
class Player : public gametest::BootedRoom {
protected:
    void SetUp() override {
        // Being static, the package is built by the first test that gets here and reused by the
        // later ones in the same process.
        static const std::vector<uint8_t> package = BuildPackage(gametest::BarePlayers());
        Load("playertest", package);
        // A fatal assertion inside Load returns from Load alone, so without this check SetUp would
        // go on to use a frame that may not be there.
        if (HasFatalFailure()) return;
        // GoogleTest makes a new fixture object for each test, so the record pointed to starts at
        // zero calls.
        g_played = &played;
        // The run globals the player scripts read, as boot leaves them.
        global[g::mode_Minigame] = 0;
        global[g::option_Gameplay_Hasty] = 0;
        global[g::gravity] = 0.27;
        global[g::gravity_Direction] = 1;
        global[g::isBonus] = 0;
        global[g::activePlayers] = 0;
        global[g::option_Controls_Multiplayer] = 0;
        global[g::option_Controls_Multiplayer_TagTeam] = 0;
        global[g::player_MountTransformation] = 0;
        global[g::player_Checkpoint] = 0;
        global[g::player_Checkpoint_X] = 0;
        global[g::player_Checkpoint_Y] = 0;
        // What the checkpoint respawn reads, as boot leaves it: no door
        // pending, no saved stage checkpoint.
        global[g::isBonus_Countdown] = 0;
        global[g::roomWarp] = 0;
        global[g::timer_Reset] = 0;
        global[g::player_Door][2] = 0;
        global[g::player_Door][1] = 0;
        global[g::player_Door][0] = -1;
        global[g::player_Checkpoint_Stage][0] = -4;
        global[g::player_Checkpoint_WaterLevel_Y] = -1;
        // The list holds addresses so that the loop writes to the globals themselves. They are the
        // checkpoint values that start at 0; the stage and the water level above start at -4 and
        // -1.
        for (kwl::Global* field :
             {&g::player_Checkpoint_BackgroundColour, &g::player_Checkpoint_BacklightIntensity,
              &g::player_Checkpoint_Darkness, &g::player_Checkpoint_Fog, &g::player_Checkpoint_Lightning,
              &g::player_Checkpoint_Rain, &g::player_Checkpoint_Snow, &g::player_Checkpoint_Spotlight,
              &g::player_Checkpoint_Wind, &g::player_Checkpoint_Time, &g::player_Checkpoint_Pacifist,
              &g::player_Checkpoint_Broke, &g::player_Checkpoint_Direction}) {
            global[*field] = 0;
        }
        global[g::player_DiedTogether] = 0;
        global[g::mode_Randomizer] = 0;
        for (int i = 1; i >= 0; --i) {
            global[g::player_LastDamaged][i] = -4;
            global[g::player_isDead][i] = 0;
        }
        for (int i = 1; i >= 0; --i) {
            // A slot's mount record has two entries: the mount object, where -4 means on foot, and
            // a flag that set_Mount turns on and off. The respawn reads both, as
            // ABadMountRecordIsReported shows with a shorter record.
            global[g::player_MountID][i][0] = -4;
            global[g::player_MountID][i][1] = 0;
            global[g::player_PauseFrames][i] = 0;
        }
        // Slot 0 is the duck, which is why FullRespawnOnGroundAndInTheAir expects isDuck to be
        // true on object 697.
        global[g::player_Character][0] = "Duck"_s;
        global[g::player_Character][1] = "Turtle"_s;
        // Each slot names the other player's object: slot 1 points to 697 and slot 0 to 698. The
        // respawn of 697 copies its entry to otherPlayer.
        global[g::player_Other][1] = frame->AssetRef(REF_OBJECT, 697);
        global[g::player_Other][0] = frame->AssetRef(REF_OBJECT, 698);
        // Done last, so that the baseline count takes in whatever loading and the writes above
        // have reported.
        Error_ClearLast();
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        // Cleared first, because the record belongs to this fixture and the pointer must not
        // outlive it.
        g_played = nullptr;
        BootedRoom::TearDown();
    }

    // A new instance of object `object` at (x, y) with a 16 x 16 mask.
    Val Make(int object, double x, double y) {
        Val inst = frame->Call(fn::instance_create_depth, x, y, 0, frame->AssetRef(REF_OBJECT, object));
        // The collision mask comes from the sprite. The ground, lift and overlap results in the
        // respawn tests all rest on its height of 16.
        frame->Of(inst)[sprite_index] = frame->AssetRef(REF_SPRITE, 1);
        return inst;
    }
    // Runs script on inst with the arguments given.
    double Real(const In& v) { return ToReal(v); }
    // Compares with a reference of the sprite kind made from the index, as IsObject does for
    // objects. Slots that were never written are checked with IsNumber instead.
    bool IsSprite(const In& v, int index) { return Eq(v, frame->AssetRef(REF_SPRITE, index)); }
    bool IsObject(const In& v, int index) { return Eq(v, frame->AssetRef(REF_OBJECT, index)); }
    double Length(const In& v) { return Real(frame->Call(fn::array_length, v.ptr())); }

    Played played;
};

// ---- sprite table ----

TEST_F(Player, OnFootTableInNormalPlay) {
    // Modes 0 and 5 build the same on-foot table.
    for (int mode : {0, 5}) {
        SCOPED_TRACE(mode);
        global[g::mode_Minigame] = mode;
        Val p = Make(697, 100, 100);
        // The actor defaults are set without a full respawn, so the marker values planted next
        // reach player_CreateMatrix untouched and any change to them is that script's work.
        On(p, object_Variables);
        // 7, 50 and 1 differ from the results expected below (0, 35 and 0), so a reset that did
        // not happen would show.
        frame->Of(p)[collision_Rebounds] = 7;
        frame->Of(p)[object_Sprite] = 50;
        frame->Of(p)[substate_COYOTETIME] = 1;
        On(p, player_CreateMatrix);
        EXPECT_EQ(Errors(), 0) << Error_LastText();
        // The table is indexed by layer, character and pose. On foot it has one layer and two
        // characters, and spriteArray_Max is the number of poses: 101, for poses 0 to 100.
        Val table = frame->Of(p)[spriteArray];
        EXPECT_EQ(Length(table), 1);
        EXPECT_EQ(Real(frame->Of(p)[spriteArray_Max]), 101);
        EXPECT_EQ(Length(table[0][1]), 101);
        EXPECT_TRUE(IsSprite(table[0][0][0], 1381));
        EXPECT_TRUE(IsSprite(table[0][0][1], 869));
        EXPECT_TRUE(IsSprite(table[0][0][35], 908));
        EXPECT_TRUE(IsSprite(table[0][0][97], 864));
        EXPECT_TRUE(IsSprite(table[0][0][100], 1381));
        EXPECT_TRUE(IsSprite(table[0][1][19], 1381));
        EXPECT_TRUE(IsSprite(table[0][1][35], 2348));
        EXPECT_TRUE(IsSprite(table[0][1][100], 2312));
        // Unwritten slots below the highest pose hold the number 0.
        for (int c = 0; c < 2; ++c) {
            for (int pose : {49, 78, 85, 89}) {
                // Both halves are needed: the value must equal 0 and also be a plain number, not a
                // reference to the sprite with index 0.
                EXPECT_TRUE(IsNumber(table[0][c][pose]) && Eq(table[0][c][pose], 0)) << c << " " << pose;
            }
        }
        EXPECT_EQ(Real(frame->Of(p)[collision_Rebounds]), 0);
        EXPECT_EQ(Real(frame->Of(p)[object_Sprite]), 35);
        EXPECT_EQ(Real(frame->Of(p)[object_Hitbox]), 35);
        EXPECT_EQ(Real(frame->Of(p)[substate_COYOTETIME]), 0);
        // On foot there is no offset table, and -1 stands in its place. Code that reads offsets
        // has to expect a number here as well as an array.
        EXPECT_EQ(Real(frame->Of(p)[posOffsetArray]), -1);
        EXPECT_EQ(Real(frame->Of(p)[mountLayer]), -1);
        EXPECT_EQ(Real(frame->Of(p)[bubbleSprite]), 0);
    }
}

TEST_F(Player, UnknownModeBuildsNoTable) {
    global[g::mode_Minigame] = 7;
    Val p = Make(697, 100, 100);
    On(p, object_Variables);
    // With a mode that has no table, this marker survives, whereas modes 0 and 5 reset it to 0.
    // The script still leaves -1 and 0 in the table variables, so nothing of an earlier table
    // would remain.
    frame->Of(p)[collision_Rebounds] = 7;
    On(p, player_CreateMatrix);
    EXPECT_EQ(Real(frame->Of(p)[spriteArray]), -1);
    EXPECT_EQ(Real(frame->Of(p)[spriteArray_Max]), 0);
    EXPECT_EQ(Real(frame->Of(p)[posOffsetArray]), -1);
    EXPECT_EQ(Real(frame->Of(p)[collision_Rebounds]), 7);
}

TEST_F(Player, MountTables) {
    struct Case {
        int mount, bubble, bubbleY;
        // The position offsets at the pose named below, first for character 0 and then for
        // character 1.
        int dx0, dy0, dx1, dy1;
        int pose;             // a pose of the mount's list
        int layer3First;      // layer 3, character 0, pose 0
        // One more table entry, picked by layer, character and pose, with the sprite expected
        // there.
        int samplePose, sampleLayer, sampleCharacter, sampleSprite;
    };
    // Reading the first row: mount 1099 has bubble sprite 237 at y offset 10. At pose 36 character
    // 0 is offset by (-2, 8) and character 1 by (0, 8). Layer 3 starts with sprite 915 for
    // character 0, and layer 4 holds sprite 260 for that character at pose 49.
    const Case cases[] = {
        {1099, 237, 10, -2, 8, 0, 8, 36, 915, 49, 4, 0, 260},
        {476, 511, 13, -6, 0, -5, 0, 72, 915, 35, 1, 0, 547},
        {547, 668, 5, -9, 2, -7, 1, 28, 915, 72, 3, 1, 732},
        {549, 769, 10, -7, 0, -3, 0, 73, 915, 77, 4, 1, 802},
        {199, 814, 15, 0, 0, 0, 0, 2, 915, 35, 1, 0, 837},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mount);
        // A player respawned with the mount its slot records.
        global[g::player_MountID][0][0] = frame->AssetRef(REF_OBJECT, c.mount);
        Val p = Make(697, 100, 100);
        // The respawn's actor defaults turn this 7 into 0. The check for 0 below then shows that
        // the mount table did not write to it afterwards.
        frame->Of(p)[collision_Rebounds] = 7;
        On(p, player_Respawn);
        EXPECT_EQ(Errors(), 0) << Error_LastText();
        EXPECT_EQ(Real(frame->Of(p)[object_Sprite]), 35);
        Val table = frame->Of(p)[spriteArray];
        // A mount's table has five layers of 78 poses, against one layer of 101 on foot.
        EXPECT_EQ(Length(table), 5);
        EXPECT_EQ(Real(frame->Of(p)[spriteArray_Max]), 78);
        EXPECT_TRUE(IsSprite(frame->Of(p)[bubbleSprite], c.bubble));
        EXPECT_EQ(Real(frame->Of(p)[bubbleYOffset]), c.bubbleY);
        // The mount tables leave the actor default alone.
        EXPECT_EQ(Real(frame->Of(p)[collision_Rebounds]), 0);
        EXPECT_TRUE(IsSprite(table[3][0][0], c.layer3First));
        EXPECT_TRUE(IsSprite(table[3][1][0], 2353));
        EXPECT_TRUE(IsSprite(table[0][1][c.pose], 1381));
        EXPECT_TRUE(IsSprite(table[c.sampleLayer][c.sampleCharacter][c.samplePose], c.sampleSprite));
        Val offsets = frame->Of(p)[posOffsetArray];
        EXPECT_EQ(Real(offsets[0][c.pose][0]), c.dx0);
        EXPECT_EQ(Real(offsets[0][c.pose][1]), c.dy0);
        EXPECT_EQ(Real(offsets[1][c.pose][0]), c.dx1);
        EXPECT_EQ(Real(offsets[1][c.pose][1]), c.dy1);
        // A pose outside the list holds the number 0.
        EXPECT_TRUE(IsNumber(offsets[0][50]) && Eq(offsets[0][50], 0));
        // Back on foot, nothing of the mount survives.
        frame->Of(p)[state_MOUNT_ID] = -4;
        On(p, player_CreateMatrix);
        EXPECT_EQ(Real(frame->Of(p)[posOffsetArray]), -1);
        EXPECT_EQ(Real(frame->Of(p)[bubbleSprite]), 0);
        EXPECT_EQ(Real(frame->Of(p)[bubbleYOffset]), 0);
        EXPECT_EQ(Real(frame->Of(p)[spriteArray_Max]), 101);
    }
}

TEST_F(Player, MinigameTablesIgnoreTheMount) {
    struct Case {
        int mode, max, characters, rebounds;  // rebounds: 0 is the actor default, left alone
        int pose, sprite;
    };
    // In the row for mode 2 the table has 52 poses and two characters, sets the rebounds to 1, and
    // holds sprite 1348 at pose 51, its last. The other modes have one character.
    const Case cases[] = {
        {1, 43, 1, 1, 13, 1028}, {2, 52, 2, 1, 51, 1348}, {3, 43, 1, 0, 35, 1231}, {4, 49, 1, 0, 28, 967}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        global[g::mode_Minigame] = c.mode;
        // A recorded mount is planted on purpose. If it counted here, the table would have five
        // layers and 78 poses.
        global[g::player_MountID][0][0] = frame->AssetRef(REF_OBJECT, 1099);
        Val p = Make(697, 100, 100);
        frame->Of(p)[collision_Rebounds] = 7;
        On(p, player_Respawn);
        EXPECT_EQ(Errors(), 0) << Error_LastText();
        Val table = frame->Of(p)[spriteArray];
        EXPECT_EQ(Length(table), 1);
        EXPECT_EQ(Length(table[0]), c.characters);
        EXPECT_EQ(Real(frame->Of(p)[spriteArray_Max]), c.max);
        // The respawn first turns the planted 7 into 0; modes 1 and 2 then set 1, while 3 and 4
        // leave the 0.
        EXPECT_EQ(Real(frame->Of(p)[collision_Rebounds]), c.rebounds);
        EXPECT_TRUE(IsSprite(table[0][0][c.pose], c.sprite));
        EXPECT_EQ(Real(frame->Of(p)[posOffsetArray]), -1);
        EXPECT_EQ(Real(frame->Of(p)[bubbleSprite]), 0);
    }
    // Mode 2's second character has sprites of its own.
    global[g::mode_Minigame] = 2;
    Val p = Make(697, 100, 100);
    On(p, object_Variables);
    On(p, player_CreateMatrix);
    EXPECT_TRUE(IsSprite(frame->Of(p)[spriteArray][0][1][23], 1343));
    // Leaving the minigame gives every player its normal-play table again.
    frame->Call(reset_Minigame);
    EXPECT_EQ(Real(global[g::mode_Minigame]), 0);
    EXPECT_EQ(Real(frame->Of(p)[spriteArray_Max]), 101);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- respawn ----

TEST_F(Player, VariablesOnlyRespawn) {
    Val p = Make(697, 100, 100);
    // A full respawn makes the player visible. The 0 expected for visible below shows that this
    // short form never gets that far.
    frame->Of(p)[visible] = 0;
    // A first argument of 1 makes the respawn stop once the variables are set. Other tests use it
    // to get a prepared player that has not been moved.
    On(p, player_Respawn, 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    struct Expect {
        // Kept as a reference to the variable, so that its text can name the failing entry in the
        // message.
        kwl::Var& name;
        double value;
    };
    // Besides the values the script writes, the list has some that depend on the instance:
    // last_PosX and last_PosY take the place where it was made, and y is still 100 because the
    // shift of 4 belongs to the full respawn.
    const Expect expected[] = {
        {actorType, 5}, {buffer_Attack_Window, 35}, {buffer_Attack_Jump_Window, 18}, {buffer_PebbleTime_Window, 25},
        {buffer_Piggyback_Window, 35}, {buffer_PiggybackAttack_Window, 10}, {buffer_TagTeam_Window, 35},
        {canCollide, 1}, {cooldown_Waterline, 0}, {colourPulseDirection, 1}, {particle_Countdown_MaxSpeed, 1},
        {isSpawnedCooldown, 0}, {player, 0}, {hasControl, 1}, {invincibility_Window, 90}, {player_ID, -4},
        {sfx_Action, -1}, {sfx_Glide, -1}, {speed_Jump, -2.8}, {wasClimbing_H_Window, 25}, {wasClimbing_H_to_V, 8},
        {echoObject_ArrayLength, 5}, {queue_Companion_Max, 75}, {throw_Timer_Window, 120}, {isMultiplayer, 0},
        {isSpawned, 1}, {globallyLoaded, 0}, {despawns, 1}, {last_PosX, 100}, {last_PosY, 100},
        {state_MOUNT_ID, -4}, {onGround, 1}, {visible, 0}, {y, 100}, {object_Direction, 1}, {bubbleYOffset, 0},
    };
    for (const Expect& e : expected) {
        EXPECT_DOUBLE_EQ(Real(frame->Of(p)[e.name]), e.value) << e.name.text;
    }
    EXPECT_TRUE(IsObject(frame->Of(p)[otherPlayer], 698));
    // This default lasts until player_CreateMatrix runs, which puts 0 here for a player on foot.
    EXPECT_TRUE(IsSprite(frame->Of(p)[bubbleSprite], 1381));
    // Five entries, in step with the echoObject_ArrayLength of 5 checked above.
    Val echo = frame->Of(p)[echoObject];
    const int echoes[] = {242, 707, 256, 266, 264};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsObject(echo[i], echoes[i])) << i;
    EXPECT_EQ(Real(frame->Of(p)[waterSpouts][0]), -1);
    EXPECT_EQ(Real(frame->Of(p)[waterSpouts][1]), -1);
    // No hold lock comes from a respawn that stops after the variables.
    EXPECT_FALSE(frame->Has(p, hold_Attack_Lock));
    EXPECT_FALSE(frame->Has(p, hold_Menu_Lock));
}

TEST_F(Player, FullRespawnOnGroundAndInTheAir) {
    // In the air: every computed lock but the ground pound's is on.
    Val air = Make(697, 100, 100);
    On(air, player_Respawn);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    // The full respawn moves the player down by 4, from 100 to 104. No ground exists yet, so
    // nothing lifts it again.
    EXPECT_EQ(Real(frame->Of(air)[y]), 104);
    EXPECT_FALSE(IsTrue(frame->Of(air)[onGround]));
    EXPECT_FALSE(IsTrue(frame->Of(air)[hold_GroundPound_Lock]));
    for (kwl::Var* lock : {&hold_Attack_Lock, &hold_Attack_Charge_Lock, &hold_Jump_Lock, &hold_TagTeam_Lock,
                           &hold_Piggyback_Lock}) {
        EXPECT_TRUE(IsTrue(frame->Of(air)[*lock])) << lock->text;
    }
    EXPECT_EQ(Real(frame->Of(air)[hold_Menu_Lock]), 1);
    EXPECT_EQ(Real(frame->Of(air)[hold_Pause_Lock]), 1);
    EXPECT_EQ(Real(frame->Of(air)[visible]), 1);
    EXPECT_TRUE(IsTrue(frame->Of(air)[isDuck]));
    EXPECT_EQ(Real(frame->Of(air)[spriteArray_Max]), 101);
    // The old queue is kept for comparison: a second respawn must give the player a different
    // queue.
    Val queue = frame->Of(air)[queue_Companion];
    On(air, player_Respawn);
    EXPECT_FALSE(Eq(queue, frame->Of(air)[queue_Companion]));

    // Ground within 5 pixels below (either ground object): the reverse.
    for (int ground : {1181, 1177}) {
        SCOPED_TRACE(ground);
        Val p = Make(697, 300, 100);
        // After the shift the player is at 104, and with a mask 16 high its lower edge is at 120.
        // The ground starts 18 below the player's position, which leaves a gap of 2, inside the 5
        // allowed.
        Make(ground, 300, 122);
        On(p, player_Respawn);
        EXPECT_TRUE(IsTrue(frame->Of(p)[onGround]));
        EXPECT_TRUE(IsTrue(frame->Of(p)[hold_GroundPound_Lock]));
        for (kwl::Var* lock : {&hold_Attack_Lock, &hold_Attack_Charge_Lock, &hold_Jump_Lock, &hold_TagTeam_Lock,
                               &hold_Piggyback_Lock}) {
            EXPECT_FALSE(IsTrue(frame->Of(p)[*lock])) << lock->text;
        }
    }

    // Inside object 1156: no computed lock at all.
    Val wet = Make(697, 500, 100);
    // There is no ground at this x, so without this object the locks would come out as for the
    // player in the air, with all but the ground pound's on.
    Make(1156, 500, 100);
    On(wet, player_Respawn);
    for (kwl::Var* lock : {&hold_Attack_Lock, &hold_GroundPound_Lock, &hold_Jump_Lock, &hold_Piggyback_Lock}) {
        EXPECT_FALSE(IsTrue(frame->Of(wet)[*lock])) << lock->text;
    }
}

TEST_F(Player, RespawnShiftsLiftsAndPlaces) {
    // Overlapping the ground after the shift: lifted a pixel at a time until
    // clear, then standing on it.
    Val p = Make(697, 100, 100);
    // The shift puts the player at 104, which overlaps ground placed at 110. Ten single-pixel
    // lifts bring it to 94, where 94 + 16 = 110 and the two just touch.
    Make(1181, 100, 110);
    On(p, player_Respawn);
    EXPECT_EQ(Real(frame->Of(p)[y]), 94);
    EXPECT_TRUE(IsTrue(frame->Of(p)[onGround]));

    // The slot's mount 1099 raises the player by 20 and is ridden again.
    global[g::player_MountID][0][0] = frame->AssetRef(REF_OBJECT, 1099);
    Val rider = Make(697, 300, 100);
    On(rider, player_Respawn);
    // 100 - 20 = 80: the usual 4 downwards is not added for this mount. Mount 476 below gets 104
    // like a player on foot, so the raise belongs to 1099 and not to mounts in general.
    EXPECT_EQ(Real(frame->Of(rider)[y]), 80);
    EXPECT_TRUE(IsObject(frame->Of(rider)[state_MOUNT_ID], 1099));
    EXPECT_EQ(Real(frame->Of(rider)[spriteArray_Max]), 78);
    global[g::player_MountID][0][0] = frame->AssetRef(REF_OBJECT, 476);
    Val other = Make(697, 300, 100);
    On(other, player_Respawn);
    EXPECT_EQ(Real(frame->Of(other)[y]), 104);

    // A recorded checkpoint places the player, unless told not to use it.
    global[g::player_MountID][0][0] = -4;
    global[g::player_Checkpoint] = 1;
    global[g::player_Checkpoint_X] = 700;
    global[g::player_Checkpoint_Y] = 300;
    frame->Call(layer_create, 0, "Objects_Front"_s);  // where player one's checkpoint marker goes
    Val back = Make(697, 100, 100);
    On(back, player_Respawn);
    EXPECT_EQ(Real(frame->Of(back)[x]), 700);
    // y grows downwards, so this is 300 - 10 = 290 plus the usual shift of 4.
    EXPECT_EQ(Real(frame->Of(back)[y]), 294);  // 10 above the checkpoint, then lifted 4
    Val hut = Make(697, 500, 100);
    // The undefined first argument keeps its default, so this is still a full respawn, as the menu
    // lock below confirms. The 0 in second place turns the checkpoint off, and the player stays at
    // x 500.
    On(hut, player_Respawn, undefined, 0);
    EXPECT_EQ(Real(frame->Of(hut)[x]), 500);
    EXPECT_EQ(Real(frame->Of(hut)[y]), 104);
    EXPECT_EQ(Real(frame->Of(hut)[hold_Menu_Lock]), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Player, MountingTakesTheCompanionAlong) {
    Val partner = Make(698, 200, 100);
    // The partner gets its variables but no sprite table, so the 78 poses found later must come
    // from set_Mount.
    On(partner, player_Respawn, 1);
    Val p = Make(697, 100, 100);
    On(p, player_Respawn);
    // Not a companion: the partner keeps its own mount.
    On(p, set_Mount, frame->AssetRef(REF_OBJECT, 549));
    EXPECT_TRUE(IsObject(frame->Of(p)[state_MOUNT_ID], 549));
    EXPECT_TRUE(IsObject(global[g::player_MountID][0][0], 549));
    EXPECT_TRUE(IsTrue(global[g::player_MountID][0][1]));
    EXPECT_EQ(Real(frame->Of(partner)[state_MOUNT_ID]), -4);
    // A companion rides along, its table rebuilt; dismounting takes it off too.
    frame->Of(partner)[isCompanion] = 1;
    On(p, set_Mount, frame->AssetRef(REF_OBJECT, 199));
    EXPECT_TRUE(IsObject(frame->Of(partner)[state_MOUNT_ID], 199));
    // Both the partner's instance and its global slot have to follow, because a later respawn
    // takes the mount from the slot.
    EXPECT_TRUE(IsObject(global[g::player_MountID][1][0], 199));
    EXPECT_EQ(Real(frame->Of(partner)[spriteArray_Max]), 78);
    // With no argument, set_Mount dismounts: the mounts go back to -4, the slot flag is cleared
    // and the on-foot table of 101 poses is built again.
    On(p, set_Mount);
    EXPECT_EQ(Real(frame->Of(partner)[state_MOUNT_ID]), -4);
    EXPECT_FALSE(IsTrue(global[g::player_MountID][1][1]));
    EXPECT_EQ(Real(frame->Of(partner)[spriteArray_Max]), 101);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Player, ABadMountRecordIsReported) {
    struct Case {
        const char* what;
        int length;  // of the player's record; -1: the global holds no array
        const char* message;
    };
    // In the second case the record has length 1, so its one valid index is 0. Reading the flag at
    // index 1 gives the message with request 1 and maximum size 1.
    const Case cases[] = {{"no array", -1, "trying to index variable that is not an array"},
                          {"a record of one", 1, "index out of bounds request 1 maximum size is 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reports pile up over the two cases, so each compares with the count at its own start.
        int before = Errors();
        global[g::player_MountID] = 5;
        if (c.length == 1) {
            // Overwriting the global with a number drops the array, and the indexed write after it
            // makes a new one whose record has just the mount entry and no flag.
            global[g::player_MountID] = -1;
            global[g::player_MountID][0][0] = -4;
        }
        Val p = Make(697, 100, 100);
        // The error may leave the script as an exception. It is caught here so that the test can
        // go on to check the count and the text.
        KWL_TRY {
            On(p, player_Respawn);
        } KWL_CATCH(e) {
        }
        EXPECT_GT(Errors(), before);
        // The message is looked for inside the text, so whatever the runner puts around it does
        // not matter.
        EXPECT_NE(std::string(Error_LastText()).find(c.message), std::string::npos) << Error_LastText();
    }
}

TEST_F(Player, SpawnDirection) {
    // No goal pole: towards the middle of the room (1280 wide); the middle
    // itself faces left.
    for (auto [x, facing] : {std::pair{100.0, 1}, {640.0, -1}, {900.0, -1}}) {
        Val p = Make(697, x, 100);
        On(p, player_SpawnDirection);
        EXPECT_EQ(Real(frame->Of(p)[object_Direction]), facing) << x;
        EXPECT_EQ(Real(frame->Of(p)[image_xscale]), facing) << x;
    }
    // A given facing wins.
    Val given = Make(697, 100, 100);
    // At x 100 the room rule would give 1, so -1 can come only from the argument.
    On(given, player_SpawnDirection, -1);
    EXPECT_EQ(Real(frame->Of(given)[object_Direction]), -1);
    // Towards the goal pole.
    Make(a::oGoal_Pole, 50, 0);
    Val left = Make(697, 40, 100);
    Val right = Make(697, 60, 100);
    On(left, player_SpawnDirection);
    On(right, player_SpawnDirection);
    EXPECT_EQ(Real(frame->Of(left)[object_Direction]), 1);
    EXPECT_EQ(Real(frame->Of(right)[object_Direction]), -1);
}

// ---- pose choice ----

TEST_F(Player, PoseChoice) {
    struct Case {
        const char* what;
        // These go into the player's variables before each call; run is passed as an argument
        // instead. The last line holds the expected object_Sprite, object_Hitbox and sprite_Loop.
        double state, base, moveH, speedH, speedV, pushing, sticky, style, turtle, coyote;
        double run;  // argument 2
        int pose, hitbox, loop;
    };
    // Neighbouring rows differ in few inputs, to pin down single rules. A run amount of 0.4 gives
    // pose 51, but 0.315005 itself still gives the walking pose 72, so the limit must be exceeded.
    // At fall speed 1.6 with the style flag, the turtle gets pose 47 and the duck stays at 35.
    const Case cases[] = {
        {"attack", 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 35, 1},
        {"state 5 keeps the default", 5, 5, 1, 0, 0, 0, 0, 0, 0, 1, 0, 35, 35, 1},
        {"climb with input", 11, 11, 1, 0, 0, 0, 0, 0, 0, 1, 0, 7, 35, 1},
        {"climb at rest", 12, 12, 0, 0, 0, 0, 0, 0, 0, 1, 0, 9, 35, 1},
        {"state 14", 14, 14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 13, 13, 0},
        {"swimming", 34, 34, 0, 0, 0, 0, 0, 0, 0, 1, 0, 61, 61, 1},
        {"swimming up fast", 34, 34, 0, 0, -1, 0, 0, 0, 0, 1, 0, 63, 61, 0},
        {"pushing 2", 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 96, 35, 1},
        {"walking", 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 72, 35, 1},
        {"walking sticky", 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 94, 35, 1},
        {"running", 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0.4, 51, 35, 1},
        {"run amount at the threshold", 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0.315005, 72, 35, 1},
        {"base 4 on foot", 0, 4, 1, 0, 0, 0, 0, 0, 0, 1, 0, 59, 35, 1},
        {"rising", 0, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0, 42, 35, 0},
        {"coyote time, no rule", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 35, 35, 1},
        {"styled turtle at 1.6", 0, 0, 0, 0, 1.6, 0, 0, 1, 1, 1, 0, 47, 35, 0},
        {"styled duck at 1.6", 0, 0, 0, 0, 1.6, 0, 0, 1, 0, 1, 0, 35, 35, 1},
        {"piggyback standing", 0, 26, 0, 0, 0, 0, 0, 0, 0, 1, 0, 40, 35, 1},
        {"piggyback walking", 0, 26, 1, 0, 0, 0, 0, 0, 0, 1, 0, 75, 35, 1},
        {"piggyback turtle running", 0, 26, 1, 0, 0, 0, 0, 0, 1, 1, 0.4, 51, 35, 1},
    };
    Val p = Make(697, 100, 100);
    On(p, player_Respawn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One player serves all the rows, and player_Pose can itself change state and speed, so
        // every input is written again each time. A new input to the script needs a line here too,
        // or a row could depend on the one before it.
        frame->Of(p)[state] = c.state;
        frame->Of(p)[baseState] = c.base;
        frame->Of(p)[move_Direction_H] = c.moveH;
        frame->Of(p)[speed_H] = c.speedH;
        frame->Of(p)[speed_V] = c.speedV;
        frame->Of(p)[substate_PUSHING] = c.pushing;
        frame->Of(p)[substate_STICKY_FLOOR] = c.sticky;
        frame->Of(p)[flag_Style] = c.style;
        frame->Of(p)[isTurtle] = c.turtle;
        frame->Of(p)[substate_COYOTETIME] = c.coyote;
        // onGround is 1 even in the rising row; what sets that row apart is a coyote time of 0
        // with a vertical speed of -2.
        frame->Of(p)[onGround] = 1;
        frame->Of(p)[maxSpeed_Fall] = 4;
        frame->Of(p)[isGusting] = 0;
        frame->Of(p)[onIce] = 0;
        On(p, player_Pose, 0, 0, c.run);
        EXPECT_EQ(Errors(), 0) << Error_LastText();
        EXPECT_EQ(Real(frame->Of(p)[object_Sprite]), c.pose);
        EXPECT_EQ(Real(frame->Of(p)[object_Hitbox]), c.hitbox);
        EXPECT_EQ(Real(frame->Of(p)[sprite_Loop]), c.loop);
    }
}

TEST_F(Player, PoseRequestsStatesAndStartsTheGlideSound) {
    // From here on sfx_Play calls reach the recorder, which makes the glide sound a count and an
    // index to check.
    gametest::ScriptSwap sfx(sfx_Play, playertest_SfxPlay);
    Val p = Make(697, 100, 100);
    On(p, player_Respawn);
    global[g::player_PauseFrames][0] = 0;  // the respawn held the player one frame
    // Falling without coyote time: pose 23 and a request of state 18.
    frame->Of(p)[speed_V] = 1;
    On(p, player_Pose);
    EXPECT_EQ(Real(frame->Of(p)[object_Sprite]), 23);
    EXPECT_EQ(Real(frame->Of(p)[state]), 18);
    // Gliding: pose 30 and the glide sound, once.
    frame->Of(p)[state] = 20;
    frame->Of(p)[baseState] = 20;
    // The sound starts only while this is 0. The script then stores the returned 77, and that is
    // what keeps the next call from starting it again.
    frame->Of(p)[sfx_Glide] = 0;
    On(p, player_Pose);
    EXPECT_EQ(Real(frame->Of(p)[object_Sprite]), 30);
    EXPECT_EQ(played.calls, 1);
    EXPECT_EQ(played.sound, 182);
    EXPECT_EQ(Real(frame->Of(p)[sfx_Glide]), 77);
    On(p, player_Pose);
    EXPECT_EQ(played.calls, 1);
    frame->Of(p)[sfx_Glide] = 0;
    // sfx_Glide is 0 again, so the sound would be due; the 1 as second argument holds it back.
    On(p, player_Pose, 0, 1);
    EXPECT_EQ(played.calls, 1);
    // Ground pound after the pause frames: the fall speed is forced.
    frame->Of(p)[state] = 21;
    // With no pause frames left, the vertical speed goes from 0 straight to this maximum of 4.
    frame->Of(p)[maxSpeed_Fall] = 4;
    frame->Of(p)[speed_V] = 0;
    On(p, player_Pose);
    EXPECT_EQ(Real(frame->Of(p)[object_Sprite]), 33);
    EXPECT_EQ(Real(frame->Of(p)[speed_V]), 4);
    // One pause frame left: the pose is 32 instead of 33 and the speed stays 0, so the fall has
    // not begun.
    global[g::player_PauseFrames][0] = 1;
    frame->Of(p)[speed_V] = 0;
    On(p, player_Pose);
    EXPECT_EQ(Real(frame->Of(p)[object_Sprite]), 32);
    EXPECT_EQ(Real(frame->Of(p)[speed_V]), 0);
    // Base state 33 away from object 1128: back to state 0, walk reset.
    frame->Of(p)[state] = 0;
    frame->Of(p)[baseState] = 33;
    // A non-zero value, so that its reset to 0 can be seen.
    frame->Of(p)[accel_Run] = 3;
    On(p, player_Pose);
    EXPECT_EQ(Real(frame->Of(p)[object_Sprite]), 23);
    EXPECT_EQ(Real(frame->Of(p)[state]), 0);
    EXPECT_EQ(Real(frame->Of(p)[accel_Run]), 0);
    // Piggyback falling: pose 23 and a request of state 30.
    frame->Of(p)[state] = 26;
    frame->Of(p)[baseState] = 26;
    frame->Of(p)[onGround] = 0;
    frame->Of(p)[speed_V] = 1;
    frame->Of(p)[substate_COYOTETIME] = 0;
    On(p, player_Pose);
    EXPECT_EQ(Real(frame->Of(p)[object_Sprite]), 23);
    EXPECT_EQ(Real(frame->Of(p)[state]), 30);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- animation anchors ----

TEST_F(Player, AnimationCoordinates) {
    struct Case {
        int mount;
        int facing;
        double ax, ay;
        bool zeroesPartner;
    };
    // The player stands at (100, 200). Mount 199 moves the anchor 17 backwards and 1 up, so x is
    // 83 when facing 1 and 117 when facing -1. Mount 1099 changes only the height, by 30
    // downwards, and on foot the anchor is the player's own position.
    const Case cases[] = {
        {-4, 1, 100, 200, false},   {199, 1, 83, 199, true},  {199, -1, 117, 199, true},
        {476, 1, 92, 191, true},    {547, -1, 107, 188, true}, {549, 1, 96, 192, true},
        {1099, -1, 100, 230, true},
    };
    Val partner = Make(698, 40, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mount);
        Val p = Make(697, 100, 200);
        // The short respawn leaves the player at y 200; the full one would shift it and spoil the
        // expected heights.
        On(p, player_Respawn, 1);
        // The respawn stored an object here. This puts in the one partner instance whose position
        // and offsets are checked.
        frame->Of(p)[otherPlayer] = partner;
        frame->Of(p)[state_MOUNT_ID] = c.mount == -4 ? Val(-4) : frame->AssetRef(REF_OBJECT, c.mount);
        frame->Of(p)[object_Direction] = c.facing;
        frame->Of(p)[hold_Jump] = 3;
        // Planted again in each case, because any mounted case sets both offsets to 0.
        frame->Of(partner)[offset_X] = 5;
        frame->Of(partner)[offset_Y] = 6;
        On(p, animation_PlayerCoordinates);
        EXPECT_EQ(Real(frame->Of(p)[animation_Player_X]), c.ax);
        EXPECT_EQ(Real(frame->Of(p)[animation_Player_Y]), c.ay);
        EXPECT_EQ(Real(frame->Of(p)[animation_Companion_X]), 40);
        EXPECT_EQ(Real(frame->Of(p)[animation_Companion_Y]), 60);
        EXPECT_EQ(Real(frame->Of(partner)[offset_X]), c.zeroesPartner ? 0 : 5);
        EXPECT_EQ(Real(frame->Of(partner)[offset_Y]), c.zeroesPartner ? 0 : 6);
        // Both buffers are filled to 35, the size of their windows in VariablesOnlyRespawn, while
        // the held jump keeps its 3.
        EXPECT_EQ(Real(frame->Of(p)[buffer_Piggyback]), 35);
        EXPECT_EQ(Real(frame->Of(p)[buffer_TagTeam]), 35);
        EXPECT_EQ(Real(frame->Of(p)[hold_Jump]), 3);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- locks and invincibility ----

TEST_F(Player, ActionLocks) {
    struct Case {
        const char* what;
        std::vector<double> args;  // -1: undefined
        // The expected locks and the expected hold_Jump, which also serves for buffer_Jump because
        // the two change together.
        double attack, groundPound, jumpLock, holdJump;
    };
    // Leaving out an argument, or passing undefined, counts as 1. The first two values are stored
    // as given, so {2} makes the attack lock 2. A third value of 0 leaves the jump lock and both
    // jump counters at the 9, 3 and 3 planted below.
    const Case cases[] = {
        {"no arguments", {}, 1, 1, 1, 15},
        {"1, 0, 1", {1, 0, 1}, 1, 0, 1, 15},
        {"0, 0", {0, 0}, 0, 0, 1, 15},
        {"1, 1, 0 keeps the jump", {1, 1, 0}, 1, 1, 9, 3},
        {"2", {2}, 2, 1, 1, 15},
        {"undefined takes the default", {-1, 0, -1}, 1, 0, 1, 15},
    };
    Val p = Make(697, 100, 100);
    On(p, player_Respawn, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->Of(p)[hold_Jump_Lock] = 9;
        frame->Of(p)[hold_Jump] = 3;
        frame->Of(p)[buffer_Jump] = 3;
        std::vector<Val> a;
        for (double v : c.args) a.push_back(v == -1 ? Val(undefined) : Val(v));
        // One call for each argument count, because an omitted argument and a passed undefined are
        // separate cases and both need to be covered.
        if (a.empty()) On(p, lock_Actions);
        if (a.size() == 1) On(p, lock_Actions, a[0]);
        if (a.size() == 2) On(p, lock_Actions, a[0], a[1]);
        if (a.size() == 3) On(p, lock_Actions, a[0], a[1], a[2]);
        EXPECT_EQ(Real(frame->Of(p)[hold_Attack_Lock]), c.attack);
        EXPECT_EQ(Real(frame->Of(p)[hold_GroundPound_Lock]), c.groundPound);
        EXPECT_EQ(Real(frame->Of(p)[hold_Jump_Lock]), c.jumpLock);
        EXPECT_EQ(Real(frame->Of(p)[hold_Jump]), c.holdJump);
        EXPECT_EQ(Real(frame->Of(p)[buffer_Jump]), c.holdJump);
    }
    // Unlocking with zeros changes nothing; with no arguments it clears the
    // four action locks and the jump buffer but not the movement lock.
    frame->Of(p)[hold_Glide_Lock] = 1;
    frame->Of(p)[hold_Move_Lock] = 1;
    // A 0 in any place means leave that lock as it is. The 15 expected in buffer_Jump is left over
    // from the last row above, so that row has to be one that locks the jump.
    On(p, unlock_Actions, 0, 0, 0, 0);
    EXPECT_EQ(Real(frame->Of(p)[hold_Glide_Lock]), 1);
    EXPECT_EQ(Real(frame->Of(p)[buffer_Jump]), 15);
    On(p, unlock_Actions);
    for (kwl::Var* v : {&hold_Attack_Lock, &hold_Glide_Lock, &hold_GroundPound_Lock, &hold_Jump_Lock, &buffer_Jump}) {
        EXPECT_EQ(Real(frame->Of(p)[*v]), 0) << v->text;
    }
    EXPECT_EQ(Real(frame->Of(p)[hold_Move_Lock]), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Player, MovementLocksAndInvincibility) {
    Val p = Make(697, 100, 100);
    // A second instance of the same object, to show that invincibility is given to one instance
    // and not to the whole object.
    Val q = Make(697, 200, 100);
    On(p, player_Respawn, 1);
    On(q, player_Respawn, 1);
    frame->Of(p)[isTurning] = 1;
    frame->Of(p)[move_Direction_H] = -1;
    On(p, lock_Movements);
    // Locking twice still gives 1 and a single unlock clears it, so the lock is a flag and not a
    // counter.
    On(p, lock_Movements);
    EXPECT_EQ(Real(frame->Of(p)[isTurning]), 0);
    EXPECT_EQ(Real(frame->Of(p)[move_Direction_H]), 0);
    EXPECT_EQ(Real(frame->Of(p)[hold_Move_Lock]), 1);
    // Set again after the lock cleared it, to show that unlocking leaves the turn alone.
    frame->Of(p)[isTurning] = 1;
    On(p, unlock_Movements);
    EXPECT_EQ(Real(frame->Of(p)[hold_Move_Lock]), 0);
    EXPECT_EQ(Real(frame->Of(p)[isTurning]), 1);

    On(p, set_Invincibility, 3);
    EXPECT_EQ(Real(frame->Of(p)[invincibility]), 3);
    EXPECT_EQ(Real(frame->Of(q)[invincibility]), 0);
    // A target of -4 means nobody. The caller is not used instead, so its 3 stays and is not
    // overwritten with 0.
    On(p, set_Invincibility, 0, -4);
    EXPECT_EQ(Real(frame->Of(p)[invincibility]), 3);
    On(p, set_Invincibility, 180, q);
    EXPECT_EQ(Real(frame->Of(q)[invincibility]), 180);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

}  // namespace
