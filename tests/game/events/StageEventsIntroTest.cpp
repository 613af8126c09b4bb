// The intro cutscene in its own room (s61, with the egg and the weather
// zones the package places there): the first play from the egg through the
// presses, the hatching and the scene after it to the transition and the
// room's end; the later visits that only tidy up.
#include <string>
#include <vector>

#include "tests/game/events/StageEventsFixture.h"

namespace {

using evtest::CallsBy;
using evtest::CallsOf;

constexpr int32_t kEgg = 152494;

std::string N(double v) {
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return text;
}

class Intro : public Events {
protected:
    // Enters the intro room with the run's events as given; a player of the
    // test's own stands in for the placed one.
    void Enter(double event8, double event4) {
        global[g::array_Events][8] = event8;
        global[g::array_Events][4] = event4;
        global[g::array_Events][10] = 0;
        frame.reset();
        Room_End(false);
        Room_Start(a::s61, false);
        ASSERT_NE(CurrentRoom, nullptr);
        frame = std::make_unique<kwl::Frame>("introtest", CurrentRoom->activeHead, CurrentRoom->activeHead);
        SetView(0, 0);
        PlainPlayerFrame();
        global[g::layer_Objects_Front] = -300;
        global[g::layer_Movements] = -150;
        global[g::option_Debug_Presentation] = 0;
        // The player batcher stays out: the scene's own moves are what is
        // looked at.
        for (auto each : frame->With(Obj(a::kPlayerOne))) frame->Call(fn::instance_destroy);
        for (auto each : frame->With(Obj(a::oInstanceBatcher_Player))) frame->Call(fn::instance_destroy);
        // So do the room's twisters: a case that looks at a push makes a
        // twister of its own, over the test's player.
        for (auto each : frame->With(Obj(a::oTwister))) frame->Call(fn::instance_destroy);
        player = DoorPlayer(96, 592, 1);
        Of(player)[checkpointLockout] = 0;
        Of(player)[collisionPause] = 0;
        Of(player)[object_Sprite] = 0;
        intro = frame->Call(fn::instance_find, Obj(a::oCutscene_Intro), 0);
        ASSERT_TRUE(Exists(intro));
        evtest::calls.clear();
        evtest::callers.clear();
        // The room's start reads the placed player, which the package leaves
        // bare; what is counted from here on is the test's own.
        Error_ClearLast();
        m_errors = Error_ReportCount();
    }
    // The jump held (or not) for the next frames.
    void Hold(bool held, int frames) {
        evtest::answers["cutscene_HoldToSkip"] = held ? 1 : 0;
        Step(frames);
    }
    Val player, intro;
};

TEST_F(Intro, FourFreshPressesHatchTheEggAndTheSceneRunsToTheTransition) {
    Enter(0, 0);
    if (HasFatalFailure()) return;
    Hold(true, 1);  // the room-start set-up, and scene 0's first step
    EXPECT_EQ(CallsOf("cutscene"), std::vector<std::string>{"cutscene(1,1)"});
    EXPECT_EQ(V(player, x), 199);
    EXPECT_EQ(V(player, y), 576);
    EXPECT_EQ(V(player, checkpointLockout), 1);
    EXPECT_EQ(CallsOf("sound_Ambience"), std::vector<std::string>{"sound_Ambience(" + N(a::kSoundIntroAmbienceA) +
                                                                  "," + N(a::kSoundIntroAmbienceB) + ")"});
    // Held from the start: presses before step 120 neither count nor
    // shorten the wait.
    Hold(true, 118);
    EXPECT_EQ(V(intro, scene_Time), 119);
    EXPECT_EQ(V(intro, egg), 0);
    EXPECT_TRUE(CallsOf("player_ButtonPrompt").empty());
    Hold(true, 1);  // step 120: the prompt, and the held jump counts once
    EXPECT_EQ(CallsBy(a::kPlayerOne, "sfx_Play(" + N(a::kPromptSound)),
              std::vector<std::string>{"sfx_Play(" + N(a::kPromptSound) + ",100,0,1,u,u,u,u,u)"});
    EXPECT_EQ(CallsOf("player_ButtonPrompt"), std::vector<std::string>{"player_ButtonPrompt(157,u,u)"});
    EXPECT_TRUE(Eq(Of(intro)[p], player));
    EXPECT_EQ(V(intro, egg), -1);
    // The press jolts the egg, which then eases back on its own.
    EXPECT_NEAR(V(kEgg, squish_XScale), 1.2, 1e-6);
    EXPECT_NEAR(V(kEgg, squish_YScale), 0.8, 1e-6);
    Hold(true, 5);  // still the same press
    EXPECT_EQ(V(intro, egg), -1);
    for (int press = 2; press <= 3; ++press) {
        Hold(false, 1);
        EXPECT_EQ(V(intro, egg), press - 1);
        Hold(true, 1);
        EXPECT_EQ(V(intro, egg), -press);
    }
    EXPECT_EQ(CallsBy(a::pScenery_Egg, "sfx_Play(" + N(a::kSoundKnocked)).back(),
              "sfx_Play(" + N(a::kSoundKnocked) + ",100,0,0.7,u,u,u,u,1.55)");
    Hold(false, 1);
    Hold(true, 1);  // the fourth press hatches
    EXPECT_EQ(V(intro, scene), 1);
    EXPECT_EQ(V(intro, scene_Time), 0);
    EXPECT_EQ(V(intro, egg), -4);
    EXPECT_EQ(V(player, speed_V), -4.8999999999999995);
    EXPECT_GE(V(player, collisionPause), 60);
    EXPECT_LE(V(player, collisionPause), 180);
    EXPECT_EQ(Real(global[g::array_Events][10]), 1);
    EXPECT_EQ(G(g::timer_Stop), 0);
    EXPECT_EQ(CallsOf("set_Direction"), std::vector<std::string>{"set_Direction(1,1)"});
    EXPECT_EQ(CallsOf("effect("), std::vector<std::string>{"effect(" + N(a::oEffect) + "," + N(a::kSpriteHatchBurst) +
                                                           ",199,566,-350,u,u,0,0)"});
    EXPECT_EQ(CallsOf("effect_Crate_Explode"), std::vector<std::string>{"effect_Crate_Explode(u,u,5,u)"});

    // Scene 1: the egg flashes, then goes; the falling player glides.
    evtest::answers["cutscene_HoldToSkip"] = 0;
    Of(player)[speed_V] = 1;
    Step();
    EXPECT_EQ(V(kEgg, drawFlash), 1);
    EXPECT_EQ(V(player, state), 20);
    Step(2);
    EXPECT_FALSE(Exists(kEgg));
    EXPECT_EQ(CallsOf("set_State"), std::vector<std::string>{"set_State(20)"});
    Step(147);  // step 150: landing pose
    EXPECT_EQ(V(player, state), 6);
    EXPECT_EQ(V(player, object_Sprite), 4);
    SetView(100, 50);
    Step(90);  // step 240: the silhouette enters relative to the view
    EXPECT_EQ(V(intro, virazX), 60);
    EXPECT_EQ(V(intro, virazY), 160);
    Step();
    EXPECT_NEAR(V(intro, virazX), 65.8, 1e-9);
    EXPECT_NEAR(V(intro, virazY), 159.75, 1e-9);
    // A twister over the player from step 270 on pushes it right each step.
    Val twister = Create(V(player, x) - 8, V(player, y), a::oTwister);
    Of(twister)[sprite_index] = Spr(kBox);
    Of(player)[sprite_index] = Spr(kBox);
    Of(twister)[ignorePlayer] = 1;  // its own touch stays out of this
    Of(twister)[sfx_Action] = Snd(a::kSoundIntroFlyover);  // a sound its step can set the gain of
    Of(player)[accel_Deflect] = 0;
    const double startX = V(player, x);
    Step(28);  // step 269: not yet
    EXPECT_EQ(V(player, x), startX);
    Step();  // step 270: markers made hidden, the first push (by 0)
    EXPECT_EQ(Count(a::kMarkerPathH), 1);
    EXPECT_EQ(Count(a::kMarkerPathVEndless), 1);
    EXPECT_EQ(Count(a::kMarkerStop), 1);
    Val endless = frame->Call(fn::instance_find, Obj(a::kMarkerPathVEndless), 0);
    EXPECT_FALSE(IsTrue(Of(endless)[visible]));
    EXPECT_NEAR(V(endless, image_yscale), 2.5, 1e-6);
    EXPECT_EQ(V(endless, x), startX + 25);
    EXPECT_EQ(V(player, x), startX);
    EXPECT_NEAR(V(player, accel_Deflect), 2.9, 1e-9);
    EXPECT_EQ(V(player, image_xscale), -1);
    Step();
    EXPECT_NEAR(V(player, x), startX + 2.9, 1e-4);
    Step(239);  // step 510: the transition to the overworld
    ASSERT_EQ(CallsOf("screenTransition").size(), 1u);
    EXPECT_EQ(CallsOf("screenTransition")[0], "screenTransition(180,u,u,u,u,u,u,u,u,u,u,u,u,u,u,u)");
    Val made = frame->Call(fn::instance_find, Obj(a::kShakingScenery), 0);
    EXPECT_EQ(V(made, warp), a::w1);
    EXPECT_EQ(V(intro, gain), 1);
    Step(120);  // the ambience fades out by step 630
    EXPECT_NEAR(V(intro, gain), 0, 1e-9);
    Step();
    EXPECT_EQ(V(intro, gain), 0);
    EXPECT_EQ(CallsOf("sound_Ambience").back(), "sound_Ambience(u,u,u,u,0,0)");
    Room_End(false);
    EXPECT_EQ(Real(global[g::array_Events][8]), 2);
}

TEST_F(Intro, LaterVisitsClearTheEggAndTheTwistersAndRecordTheStage) {
    global[g::array_StageClears][120] = 1;
    global[g::array_StageClears][121] = 0;
    global[g::overworldMode][3] = 0;
    Enter(2, 0);
    if (HasFatalFailure()) return;
    Val twister = Create(300, 300, a::oTwister);
    global[g::room_JustStarted] = 1;
    Step();
    EXPECT_FALSE(Exists(kEgg));
    EXPECT_FALSE(Exists(twister));
    EXPECT_EQ(Real(global[g::overworldMode][3]), 1);
    EXPECT_EQ(CallsOf("stage_Completion"), std::vector<std::string>{"stage_Completion(0)"});
    EXPECT_TRUE(CallsOf("cutscene").empty());
    EXPECT_EQ(CallsOf("sound_Ambience").size(), 1u);
    // Held at 2 and back to 0 within the same end step.
    EXPECT_EQ(G(g::timer_Stop), 0);
    EXPECT_EQ(V(player, x), 96);
    Step(10);
    EXPECT_EQ(CallsOf("sound_Ambience").size(), 1u);
    // Once the main game has been completed the object goes.
    global[g::array_Events][4] = 1;
    Step();
    EXPECT_FALSE(Exists(intro));
}

TEST_F(Intro, LeavingBeforeTheHatchingStillMarksTheIntroPlayed) {
    Enter(0, 0);
    if (HasFatalFailure()) return;
    Hold(false, 30);
    EXPECT_EQ(V(intro, scene), 0);
    Room_End(false);
    EXPECT_EQ(Real(global[g::array_Events][8]), 2);
}

}  // namespace
