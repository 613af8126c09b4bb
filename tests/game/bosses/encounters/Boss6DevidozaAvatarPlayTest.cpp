// The storm fight of stage 43 played by keys into the octopus avatar's
// fight: the storm's shots, coming out over the octopus, cost it a hit point
// each, which its bar, its hurt pose and the storm's put-off attack show,
// until its twister comes; a dive under the twister is pulled back up and
// caught at the top. Down dives the octopus and up brings it back, each way
// with its travel lock; with up held, its shot leaves aimed upward; dived
// out of the shots' way, it sees the storm's triple volley. Past the
// octopus, Capt. Pipt's forward strike into the storm recoils it.
#include "tests/game/bosses/encounters/Boss6Play.h"

namespace {

using namespace gametest::boss6;

// The octopus's hit points, the bar frames a point, its input lock after
// arriving, the storm's put-off after a hit, the count that holds a timer
// (the octopus's while it travels, the storm's once the twister has stopped
// it), and the steered shot's upward settings.
constexpr double kAvatarHp = 4;
constexpr double kBarPerPoint = 7;
constexpr double kDiveDelay = 3;
constexpr double kPutOff = 30;
constexpr double kHeld = 9999;
constexpr double kUpHoverMax = -1, kUpHoverSpeed = -0.8, kUpAlarm = 12;

class DevidozaAvatarPlay : public Boss6Encounter {
protected:
    Val Avatar() { return First(a::oPlayer_Devidoza); }
    Val Storm() { return First(a::oVirazStorm); }
    Val Rider() { return First(a::kPlayerOne); }
    int Shots(int32_t object) { return int(ToReal(F().Call(fn::instance_number, Obj(object)))); }
    void Frame() { G().Frames(1); }
    // Frames until the condition holds, at most limit; whether it came.
    bool Until(int limit, const std::function<bool()>& done) {
        for (int n = 0; n < limit && Run_IsRunning(); ++n) {
            Frame();
            if (done()) return true;
        }
        return false;
    }
    // Into the octopus's fight from the room's start, its first shots
    // flying; the rider lets the right arrow go.
    void ToTheFight() {
        if (G().Room() == a::s43) ASSERT_TRUE(G().EnterAfresh(a::s43));
        ASSERT_NO_FATAL_FAILURE(Enter());
        ASSERT_NO_FATAL_FAILURE(Play(ToTheOctopusFight()));
        IO_OnKeyUp(kRight, 0);
    }
    // Waits for the storm's next shot to come out and go by, and then for
    // the octopus to take input again: the next shot is the storm's whole
    // attack interval away.
    void AfterAShot() {
        double last = V(Storm(), pause_Action);
        ASSERT_TRUE(Until(400, [&] {
            const double now = V(Storm(), pause_Action);
            const bool fired = now > last;
            last = now;
            return fired;
        })) << "the storm fired no shot";
        ASSERT_TRUE(Until(60, [&] {
            return !Paused() && V(Avatar(), pause_Action) == 0 && V(Avatar(), pause_Action2) == 0;
        })) << "the octopus took no input again";
    }
    void Press(int key) {
        Hold(key, true);
        Frame();
        Hold(key, false);
    }
};

// The storm's shots are dirt balls: each that meets the octopus costs it a
// point, shows on its bar, plays its hurt pose and puts the storm's next
// attack off, while the ball itself is hit; the hit that leaves one point
// sets the storm's countdown to a whole interval instead, and the twister
// phase follows. The rider dives as the twister comes: the twister stops the
// storm and pulls the octopus up, and at the top it is caught.
TEST_F(DevidozaAvatarPlay, TheStormsShotsWearTheOctopusDownToItsTwister) {
    ASSERT_NO_FATAL_FAILURE(ToTheFight());
    const Val avatar = Avatar(), storm = Storm();
    ASSERT_EQ(V(avatar, hp), kAvatarHp);
    for (double left = kAvatarHp - 1; left >= 1; --left) {
        SCOPED_TRACE("down to " + std::to_string(int(left)) + " points");
        double stormWait = 0;
        int shots = 0;
        ASSERT_TRUE(Until(2000, [&] {
            if (V(avatar, hp) <= left) return true;
            stormWait = V(storm, pause_Action);
            shots = Shots(a::kNoBonusC);
            return false;
        })) << "no shot of the storm's met the octopus";
        EXPECT_EQ(V(avatar, hp), left);
        EXPECT_EQ(Bar(kRowFrame, kAvatarBar), kBarPerPoint * (kAvatarHp - left));
        EXPECT_EQ(V(avatar, sprite_index), a::kSpriteDevidozaAvatarHurt);
        EXPECT_EQ(V(avatar, collisionPause), kPutOff);
        EXPECT_LT(Shots(a::kNoBonusC), shots) << "the ball that met it was not hit";
        // The hit-stop holds the storm's countdown where the hit put it.
        EXPECT_TRUE(Paused());
        if (left > 1) {
            EXPECT_EQ(V(storm, pause_Action), stormWait + kPutOff);
        } else {
            EXPECT_EQ(V(storm, pause_Action), V(storm, attackFrequency));
        }
    }
    ASSERT_TRUE(Until(30, [&] { return V(avatar, twister) == 1; }));
    EXPECT_EQ(V(avatar, hp), 1);

    ASSERT_TRUE(Until(400, [&] { return Exists(a::oTwister); })) << "no twister came";
    const Val rider = Rider();
    Hold(kDown, true);
    Frame();
    EXPECT_EQ(V(avatar, diveYTarget), V(avatar, diveYBottom));
    EXPECT_EQ(V(avatar, pause_Action2), kHeld);
    EXPECT_EQ(V(rider, hold_Down_Lock), 1);
    // While it travels no input is taken, and the rider's lock is let go.
    Frame();
    EXPECT_EQ(V(rider, hold_Down_Lock), 0);
    Hold(kDown, false);

    ASSERT_TRUE(Until(200, [&] { return V(storm, isActive) == 0; })) << "the twister never met the octopus";
    EXPECT_GT(V(avatar, y), V(avatar, diveYTop));
    EXPECT_EQ(V(storm, pause_Action), kHeld);
    EXPECT_EQ(V(avatar, diveYTarget), V(avatar, diveYTop));
    EXPECT_GT(V(avatar, pause_Action2), kDiveDelay);
    EXPECT_EQ(V(avatar, twister), 1);

    ASSERT_TRUE(Until(200, [&] { return V(avatar, y) == V(avatar, diveYTop); })) << "the octopus was not pulled up";
    EXPECT_EQ(V(avatar, pause_Action2), kDiveDelay);
    ASSERT_TRUE(Until(10, [&] { return V(avatar, twister) == 2; })) << "the twister did not catch it at the top";
    EXPECT_EQ(V(avatar, sprite_index), a::kSpriteDevidozaAvatarHurt);
    EXPECT_EQ(Bar(kRowFrame, kAvatarBar), V(Director(), healthBarFrames));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Down sends the octopus to the bottom of its range at 3 px a frame and up
// back to the top at 2, each setting the rider's lock, which the travel lets
// go; after arriving at either end it takes no input for three frames. Down
// at the bottom does nothing.
TEST_F(DevidozaAvatarPlay, TheOctopusDivesOnDownAndRisesOnUp) {
    ASSERT_NO_FATAL_FAILURE(ToTheFight());
    const Val avatar = Avatar(), rider = Rider();
    const double top = V(avatar, diveYTop), bottom = V(avatar, diveYBottom);
    ASSERT_LT(top, bottom);
    ASSERT_NO_FATAL_FAILURE(AfterAShot());
    ASSERT_EQ(V(avatar, y), top);

    Hold(kDown, true);
    Frame();
    EXPECT_EQ(V(avatar, diveYTarget), bottom);
    EXPECT_EQ(V(avatar, pause_Action2), kHeld);
    EXPECT_EQ(V(rider, hold_Down_Lock), 1);
    EXPECT_EQ(V(avatar, y), top + 3);
    Frame();
    EXPECT_EQ(V(rider, hold_Down_Lock), 0);
    EXPECT_EQ(V(avatar, y), top + 6);
    Hold(kDown, false);

    ASSERT_TRUE(Until(100, [&] { return V(avatar, y) == bottom; })) << "the dive did not reach the bottom";
    EXPECT_EQ(V(avatar, pause_Action2), kDiveDelay);
    G().Frames(2);
    EXPECT_EQ(V(avatar, pause_Action2), 1);
    Frame();
    EXPECT_EQ(V(avatar, pause_Action2), 0);
    // Down again at the bottom: no travel and no lock.
    Press(kDown);
    EXPECT_EQ(V(avatar, diveYTarget), bottom);
    EXPECT_EQ(V(avatar, pause_Action2), 0);
    EXPECT_EQ(V(rider, hold_Down_Lock), 0);

    ASSERT_NO_FATAL_FAILURE(AfterAShot());
    Hold(kUp, true);
    Frame();
    EXPECT_EQ(V(avatar, diveYTarget), top);
    EXPECT_EQ(V(avatar, pause_Action2), kHeld);
    EXPECT_EQ(V(rider, hold_Up_Lock), 1);
    EXPECT_EQ(V(avatar, y), bottom - 2);
    Frame();
    EXPECT_EQ(V(rider, hold_Up_Lock), 0);
    Hold(kUp, false);
    ASSERT_TRUE(Until(150, [&] { return V(avatar, y) == top; })) << "the rise did not reach the top";
    EXPECT_EQ(V(avatar, pause_Action2), kDiveDelay);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// With up held as the shot leaves, the shot is set to rise: it bobs on one
// axis with a falling hover and its alarm set; without up it is not.
TEST_F(DevidozaAvatarPlay, UpHeldSendsTheOctopusShotUpward) {
    ASSERT_NO_FATAL_FAILURE(ToTheFight());
    // The shot that leaves on an attack press, up held or not: the first
    // of the octopus's shots that was not there before.
    auto shoot = [&](bool up) {
        std::set<double> before;
        ForEach(a::kAvatarShot, [&](const Val& s) { before.insert(ToReal(F().Of(s)[id])); });
        Val made(-4.0);
        Hold(kUp, up);
        Hold(kAttack, true);
        const bool left = Until(40, [&] {
            ForEach(a::kAvatarShot, [&](const Val& s) {
                if (!before.count(ToReal(F().Of(s)[id]))) made = s;
            });
            return IsTrue(F().Call(fn::instance_exists, made));
        });
        Hold(kAttack, false);
        Hold(kUp, false);
        EXPECT_TRUE(left) << "no shot left the octopus";
        return made;
    };
    ASSERT_NO_FATAL_FAILURE(AfterAShot());
    const Val upward = shoot(true);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, upward)));
    EXPECT_EQ(V(upward, move_Direction), 1);
    EXPECT_EQ(V(upward, hover_Timer_Max), kUpHoverMax);
    EXPECT_EQ(V(upward, hover_Timer_Speed), kUpHoverSpeed);
    EXPECT_EQ(ToReal(F().Of(upward)[names::alarm][0]), kUpAlarm);

    ASSERT_NO_FATAL_FAILURE(AfterAShot());
    const Val level = shoot(false);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, level)));
    EXPECT_NE(V(level, move_Direction), 1);
    EXPECT_NE(ToReal(F().Of(level)[names::alarm][0]), kUpAlarm);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In the middle battle Capt. Pipt jumps up under the storm and, with no
// arrow held, strikes forward in the air as it meets the storm's
// body: the strike lands, so the game holds for the hit-stop, the storm
// loses a point and the avatar is sent back against its motion (or its
// facing when still) by the base recoil and the part that follows its
// motion, its vertical speed cleared; it is not hurt.
TEST_F(DevidozaAvatarPlay, AForwardStrikeIntoTheStormRecoilsCaptPipt) {
    if (G().Room() == a::s43) ASSERT_TRUE(G().EnterAfresh(a::s43));
    ASSERT_NO_FATAL_FAILURE(PlayToTheMiddleBattle());
    Hold(kAttack, false);
    const Val pipt = First(a::oPlayer_CaptPipt), storm = Storm();
    bool struck = false;
    double speedBefore = 0, facing = 0, hpBefore = 0, stormHpBefore = 0, gravity = 0;
    for (int n = 0; n < 3000 && !struck && Scene() == 6; ++n) {
        PiptPlay(false);
        const double px = (V(pipt, bbox_left) + V(pipt, bbox_right)) / 2;
        const double gap = V(pipt, bbox_top) - V(storm, bbox_bottom);
        const bool reach = V(pipt, onGround) == 0 && V(pipt, speed_V) < 0 && gap < kStrikeGap &&
                           std::abs(px - V(storm, x)) < kStrikeReach && V(pipt, pause_Action) == 0 && !Paused();
        // The arrows let go as it strikes: the frame then only brakes.
        if (reach) {
            Hold(kLeft, false);
            Hold(kRight, false);
            Hold(kAttack, true);
        }
        speedBefore = V(pipt, speed_H);
        facing = V(pipt, object_Direction);
        hpBefore = V(pipt, hp);
        stormHpBefore = StormHp();
        gravity = ToReal(F().global[g::gravity]);
        Frame();
        struck = V(pipt, pause_Impact) > 0 && V(pipt, sprite_index) == a::kSpritePiptAvatarStrikeAir;
        if (!reach) Hold(kAttack, false);
    }
    StopDriving();
    ASSERT_TRUE(struck) << "no forward strike met the storm";
    EXPECT_EQ(V(pipt, pause_Impact), 5);
    const double s = (speedBefore > 0) - (speedBefore < 0);
    const double d = s == 0 ? facing : s;
    // The contact comes before the avatar's own motion of that frame, which,
    // with no arrow held, brakes the recoil by 0.1 and adds at most one
    // frame of gravity to the cleared vertical speed: its rise is stopped.
    const double recoil = (2.175 + 0.725 * s) * -d;
    EXPECT_DOUBLE_EQ(V(pipt, speed_H), recoil - 0.1 * (recoil > 0 ? 1 : -1))
        << "moving at " << speedBefore << " facing " << facing;
    EXPECT_GE(V(pipt, speed_V), 0);
    EXPECT_LE(V(pipt, speed_V), gravity);
    EXPECT_EQ(V(pipt, hp), hpBefore);
    EXPECT_EQ(StormHp(), stormHpBefore - 1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Dived to the bottom and not firing, the octopus lets every single shot of
// the storm's go over it and lands no bubble, so no twister is called: after
// seven single shots the storm fires its triple volley, three shots at once
// with a half-again longer wait, and starts its count again.
TEST_F(DevidozaAvatarPlay, SevenSingleShotsWithoutATwisterBringTheTripleVolley) {
    ASSERT_NO_FATAL_FAILURE(ToTheFight());
    const Val avatar = Avatar(), storm = Storm();
    ASSERT_NO_FATAL_FAILURE(AfterAShot());
    Press(kDown);
    ASSERT_TRUE(Until(100, [&] { return V(avatar, y) == V(avatar, diveYBottom); })) << "the dive did not reach the bottom";
    ASSERT_TRUE(Until(2000, [&] { return V(storm, total_Actions) == 7; })) << "the storm fired no seventh single shot";
    std::set<double> before;
    ForEach(a::kNoBonusC, [&](const Val& s) { before.insert(ToReal(F().Of(s)[id])); });
    ASSERT_TRUE(Until(400, [&] { return V(storm, total_Actions) != 7; })) << "no volley after the seventh shot";
    EXPECT_EQ(V(storm, total_Actions), 0);
    EXPECT_EQ(V(storm, pause_Action), V(storm, attackFrequency) * 1.5);
    int made = 0;
    ForEach(a::kNoBonusC, [&](const Val& s) { made += before.count(ToReal(F().Of(s)[id])) ? 0 : 1; });
    EXPECT_EQ(made, 3);
    EXPECT_EQ(V(avatar, hp), kAvatarHp);
    EXPECT_EQ(V(avatar, twister), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// An octopus worn down by the storm's shots alone, no ink bubble landed,
// leaves the storm its whole attack interval: in the middle battle its aimed
// shots come half an interval apart, so after the seventh the countdown
// passes 60, where the storm roars before its quick run of shots.
TEST_F(DevidozaAvatarPlay, AfterAFightWithoutBubblesTheAimedShotsRoarBeforeTheirQuickRun) {
    ASSERT_NO_FATAL_FAILURE(ToTheFight());
    const Val avatar = Avatar(), storm = Storm();
    ASSERT_TRUE(Until(6000, [&] { return V(avatar, twister) == 2; })) << "the twister never caught the octopus";
    const double interval = V(storm, attackFrequency);
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the arena changes", 600, [&] { return Scene() == 6; }, [] {}},
        {"the middle battle is on", 1000, [&] { return Scene() == 6 && SceneTime() == 9999 && !Paused(); },
         [&] { EXPECT_EQ(V(storm, isActive), 3); }},
    }));
    bool roared = false;
    double shots = 0;
    ASSERT_TRUE(Until(3000, [&] {
        shots = V(storm, total_Actions);
        if (V(storm, pause_Action) == 60 && shots == 7) {
            roared = ToReal(F().Of(storm)[names::alarm][0]) == 1;
            return true;
        }
        return Scene() != 6;
    })) << "the middle battle ended first";
    ASSERT_EQ(Scene(), 6) << "the middle battle ended before the seventh aimed shot; shots " << shots;
    EXPECT_EQ(interval, 150) << "an ink bubble landed";
    EXPECT_TRUE(roared) << "no roar at 60 after the seventh aimed shot";
    Frame();
    EXPECT_EQ(V(storm, sprite_index), a::kSpriteStormRoar);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
