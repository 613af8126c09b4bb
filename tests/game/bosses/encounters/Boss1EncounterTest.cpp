// The first boss encounter played through by key presses, through the real
// start-up, on a save of file 0 that holds the stages before it cleared: the
// first card resumes it on the first map, the token on the marker of the
// stage before the boss stage; that stage entered and walked to its goal,
// the token walked on to the boss stage's marker and the stage entered; there
// the players walk into the opening's trigger, the guide leaps in and out,
// raises the twister that blows the octopus's hat away, its tentacles
// strike, the octopus shows off and the fight begins. Its tentacles stand
// raised on the floor beside it while it shoots: a player walks into the
// front one, which angers it until it breaks off its volley and dives, the
// tentacles sinking into the floor. Every hit is a player's own jump onto
// the floating octopus while it is calm; it flinches, grows angry, dives and
// comes up at the other spot. Its defeat throws the players towards the
// bucket, the ending carries them into it while the octopus's hat falls
// back and it sinks out of the room; then the players walk to the goal,
// which clears the stage and takes them back to the map.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/bosses/encounters/Boss1Fight.h"

namespace {

using namespace boss1fight;

class Boss1Encounter : public Boss1Fight {};

TEST_F(Boss1Encounter, TheOctopusIsOpenedFoughtByStompsAndLeftBehindOnTheWayToTheGoal) {
    IntoTheBossRoom();
    if (HasFatalFailure()) return;
    const Val guide = First(a::kBossCharacter);
    ASSERT_TRUE(Exists(a::oDevidoza)) << Where();
    m_middle = Boss(x) - Boss(travelDistance) / 2;

    // The opening, from the walk into its trigger to the fight.
    IO_OnKeyDown(kRight, 0, false);
    const Checkpoint opening[] = {
        {"a player's touch starts the opening", 300, [&] { return Director(isActive) == 1; }},
    };
    Play(opening, std::size(opening));
    if (HasFatalFailure()) return;
    IO_OnKeyUp(kRight, 0);
    const double boss0 = Boss(x);
    const double spotX = V(Placed(kWeatherSpot), x), spotY = V(Placed(kWeatherSpot), y);
    const Checkpoint scenes[] = {
        {"the players gasp and are held in the cutscene state", 40,
         [&] { return Director(scene_Time) == 30 && V(Player(), state) == kCutsceneState; }},
        {"the guide leaps in and lands", 200, [&] { return Director(scene) == 1; }},
        {"the guide leaps out through the bottom of the room", 300, [&] { return Director(scene) == 2; }},
        {"the marker is moved to the director", 40,
         [&] { return Director(scene) == 3 && V(Placed(kMarker), x) == Director(x); }},
        {"the guide is put beside the boss and rises", 400,
         [&] { return Director(scene) == 4 && V(guide, x) == boss0 - 40; }},
        {"the twister turns back, carries the guide off and blows the hat away", 600,
         [&] { return Boss(isCutscene_Cinematic) == kHatBlown && !Alive(guide) && Director(hatSFX) == 1; }},
        {"the hat is drawn flying away", 1, [&] { Drawn(3); return Boss(isCutscene_Cinematic) == kHatBlown; }},
        {"the weather zone is switched on at its spot", 300,
         [&] {
             return Director(scene) == 5 && !Alive(Placed(kWeatherSpot)) && V(Placed(kWeatherZone), x) == spotX &&
                    V(Placed(kWeatherZone), y) == spotY;
         }},
        {"the director ends", 100, [&] { return Director(isActive) == -1; }},
        {"the hat has left the room and the boss reacts", 600,
         [&] { return Boss(isCutscene_Cinematic) >= kHatLost && Boss(hatY) <= -10; }},
        {"the tentacles stand on the floor and strike: the first plays both parts, the second its start", 600,
         [&] {
             return Boss(isCutscene_Cinematic) >= kStrike && Boss(isCutscene_Cinematic) <= kPose &&
                    V(Tentacle(kBackTentacle), poseChange) == kBackStruck &&
                    V(Tentacle(kFrontTentacle), poseChange) == kFrontStruck && InReach(kBackTentacle) &&
                    InReach(kFrontTentacle);
         }},
        {"the boss shows off and the fight begins", 600,
         [&] {
             return Boss(isCutscene_Cinematic) == kFight && IsTrue(F().global[g::cutscene_Skipped]) &&
                    Shows(a::kSpriteDevidozaIdle);
         }},
        {"its first volley", 400, [&] { return Exists(a::kSelfHurting) && Shows(a::kSpriteDevidozaShoot); }},
    };
    Play(scenes, std::size(scenes));
    if (HasFatalFailure()) return;
    EXPECT_EQ(G().Errors(m_errors), "");

    Drawn(3);

    // A touch: the players wait in the middle until the boss comes up for
    // its next volley, its tentacles raised on the floor beside it; the
    // first player walks into the front one, and every step of contact
    // angers the boss by one until, too angry, it breaks off its volley and
    // dives with its tentacles sinking into the floor. The player stays in
    // front of the boss, which a player behind it would make dive as well.
    WalkTo(Middle());
    const Checkpoint touch[] = {
        {"the first volley over, the boss dives", 900,
         [&] {
             WaitInTheMiddle();
             return Boss(isDiving) == 1;
         }},
        {"it comes up to shoot again, its tentacles raised on the floor within the players' reach", 300,
         [&] {
             WaitInTheMiddle();
             return Boss(isDiving) == 0 && IsTrue(F().Of(Boss())[canShoot]) && InReach(kBackTentacle) &&
                    InReach(kFrontTentacle);
         }},
        {"the player walks into the front tentacle, which angers the boss", 300,
         [&] {
             TowardFrontTentacle();
             return Boss(meter_Anger) >= 1 && IsTrue(F().Of(Boss())[canShoot]);
         }},
        {"each step of contact angers it by one, up to what a calm boss bears", 300,
         [&] {
             TowardFrontTentacle();
             m_wasShooting = IsTrue(F().Of(Boss())[canShoot]);
             return Boss(meter_Anger) == kCalmAnger;
         }},
        {"one step more and it breaks off its volley at once and dives, the player in front of it", 200,
         [&] {
             const bool broken = m_wasShooting && Boss(canShoot) == 0;
             m_wasShooting = IsTrue(F().Of(Boss())[canShoot]);
             TowardFrontTentacle();
             return broken && Boss(meter_Anger) == 0 && Boss(isDiving) == 1 && InFrontOfTheBoss();
         }},
        {"its tentacles sink into the floor, out of the players' reach", 60,
         [&] {
             LetGoOfTheWalk();
             return Sunk(kBackTentacle) && Sunk(kFrontTentacle);
         }},
    };
    Play(touch, std::size(touch));
    LetGoOfTheWalk();
    if (HasFatalFailure()) return;
    EXPECT_EQ(G().Errors(m_errors), "");

    // The fight: the players wait in the middle, striking the shots that fly
    // at them, and stomp the boss whenever it floats calm between its
    // volleys; each hit takes one point.
    WalkTo(Middle());
    int frames = 0;
    for (double left = 3; left > 0 && frames < kFightFrames;) {
        const int before = int(ToReal(F().global[g::frameCount_Room]));
        if (Stompable()) {
            Stomp();
        } else if (ShotNear()) {
            StrikeShot();
        } else {
            if (std::abs(V(Player(), x) - Middle()) > 24) WalkTo(Middle());
            G().Frames(1);
        }
        frames += int(ToReal(F().global[g::frameCount_Room])) - before;
        if (Boss(hp) < left) {
            EXPECT_EQ(Boss(hp), left - 1) << "a hit took more than one point" << Where();
            left = Boss(hp);
            SCOPED_TRACE("hit leaving " + std::to_string(left));
            // The hit flinches it and makes it angry, or ends the fight.
            if (left > 0) {
                const Checkpoint hit[] = {
                    {"the boss flinches", 5, [&] { return Shows(a::kSpriteDevidozaHurt); }},
                    {"and grows angry", 10, [&] { return Boss(isAngry) == 2; }},
                };
                Play(hit, std::size(hit));
                if (HasFatalFailure()) return;
            }
        }
    }
    ASSERT_EQ(Boss(hp), 0) << "the fight was not won in " << kFightFrames << " frames" << Where();

    // The defeat, the ending and the way out. The ending seats the player in
    // the bucket, riding it, and the boss sinks through it at its right
    // spot. Riding holds the bucket under its rider each step, so a push by
    // the boss's image_xscale would show as the bucket ending that frame off
    // its rider's x: on every frame the boss's box meets the ridden bucket,
    // the bucket must end it right under the rider.
    const Val bucket = Placed(kBucket);
    int ridden = 0, pushed = 0;
    std::string firstPush;
    bool meets = false;
    auto riddenBucketKept = [&] {
        if (meets) {
            ++ridden;
            const double off = V(bucket, x) - V(Player(), x);
            if (off != 0 && pushed++ == 0) firstPush = "off its rider by " + std::to_string(off) + Where();
        }
        meets = Exists(a::oDevidoza) && V(Player(), baseState) == kRiding && V(bucket, bbox_right) - Boss(bbox_left) >= 1 &&
                Boss(bbox_right) - V(bucket, bbox_left) >= 1 && V(bucket, bbox_bottom) - Boss(bbox_top) >= 1 &&
                Boss(bbox_bottom) - V(bucket, bbox_top) >= 1;
    };
    const Checkpoint ending[] = {
        {"the outro begins and the ending carries the players", 30,
         [&] {
             return Boss(isCutscene_Cinematic) >= kOutro && Exists(a::oCutscene_Boss1_End) &&
                    V(Player(), state) == kCarriedState && IsTrue(F().global[g::cutscene_Cinematic]);
         }},
        {"the players are at the bucket", 90,
         [&] { return V(First(a::oCutscene_Boss1_End), transitionSpeed) == 0 &&
                      std::abs(V(Player(), x) - V(Placed(kBucket), x)) < 12; }},
        {"the hat falls back onto the boss", 400, [&] { return Boss(isCutscene_Cinematic) >= 102; }},
        {"the boss sinks out of the room and the cinematic ends", 900,
         [&] {
             riddenBucketKept();
             return !Exists(a::oDevidoza) && !IsTrue(F().global[g::cutscene_Cinematic]);
         }},
    };
    Play(ending, std::size(ending));
    if (HasFatalFailure()) return;
    EXPECT_GE(ridden, 4) << "the boss never met the ridden bucket as it sank";
    EXPECT_EQ(pushed, 0) << "the boss pushed the ridden bucket on " << pushed << " of " << ridden
                         << " frames, first " << firstPush;
    EXPECT_EQ(G().Errors(m_errors), "");
    Drawn(3);

    // Out to the goal, which clears the stage and goes back to the map.
    G().Frames(30);
    ToTheGoal();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the boss stage's goal never led back to the map" << Where();
    EXPECT_GE(StageClear(kBossStageNumber), 1) << "the boss stage's clear was not recorded";
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << Where();
    EXPECT_TRUE(OnMarkerTo(a::s8)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

namespace {

using namespace boss1fight;

// The fight watched frame by frame around the bucket that floats in the
// pool under the boss's right spot.
class Boss1Bucket : public Boss1Fight {
protected:
    // The jump into the pool is taken this far before its side, and its
    // walk ends this far short of the far side.
    static constexpr double kTakeOffShort = 25;
    static constexpr double kPoolSide = 80;
    // The boss acts while a player is less than 320 pixels from it.
    static constexpr double kNearTheBoss = 280;
    struct Box {
        double l, t, r, b;
    };
    Box BoxOf(const Val& inst) { return {V(inst, bbox_left), V(inst, bbox_top), V(inst, bbox_right), V(inst, bbox_bottom)}; }
    // How far two boxes overlap: the smaller of the overlaps on the two
    // axes, below 0 when they are apart.
    static double Overlap(const Box& p, const Box& q) {
        return std::min(std::min(p.r, q.r) - std::max(p.l, q.l), std::min(p.b, q.b) - std::max(p.t, q.t));
    }
    // One frame's keys: a shot flying at the first player is struck, and
    // the player walks back to the middle when away from it.
    void KeysInTheMiddle() {
        if (ShotNear()) {
            LetGoOfTheWalk();
            StrikeShot();
            return;
        }
        const double px = V(Player(), x);
        const int key = std::abs(px - Middle()) <= 8 ? 0 : (px < Middle() ? kRight : kLeft);
        if (key == m_walkKey) return;
        LetGoOfTheWalk();
        if (key == 0) return;
        IO_OnKeyDown(key, 0, false);
        m_walkKey = key;
    }
};

// The bucket floats empty in the pool, its surface below the players'
// feet: the first player waits on the floor in the middle while the boss
// dives at its right spot. Each frame only the boss meets the bucket (on
// its way through the surface) the bucket moves by the boss's
// image_xscale, each frame only a tentacle meets it (sinking or rising) by
// the tentacle's, and a frame that none meets leaves it where it is.
// Standing on the floor the player never counts as in the water; walked
// into the pool, it does.
TEST_F(Boss1Bucket, TheOctopusAndItsTentaclesPushTheEmptyBucketTheWayTheyFace) {
    IntoTheBossRoom();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBucket)) << "the boss room holds no bucket" << Where();
    const Val bucket = Placed(kBucket);
    ASSERT_TRUE(Eq(F().Of(bucket)[object_index], Obj(a::oBucket))) << "the bucket's place holds no bucket" << Where();
    m_middle = Boss(x) - Boss(travelDistance) / 2;
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return Director(isActive) == 1; }, 300)) << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] {
        return Boss(isCutscene_Cinematic) == kFight && IsTrue(F().global[g::cutscene_Skipped]);
    }, 4000)) << "the fight never began" << Where();

    // The pushers, by what the boss's end step makes of them.
    const Val pushers[] = {Boss(), Placed(kBackTentacle), Placed(kFrontTentacle)};
    int byBoss = 0, byTentacle = 0, swimming = 0;
    for (int n = 0; n < kFightFrames && (byBoss < 4 || byTentacle < 4); ++n) {
        KeysInTheMiddle();
        if (!Exists(a::oDevidoza)) break;
        const Box at = BoxOf(bucket);
        const double from = V(bucket, x);
        int meeting = -1, near = 0;
        for (int k = 0; k < 3; ++k) {
            const double o = Overlap(at, BoxOf(pushers[k]));
            if (o > -1) ++near;
            if (o >= 1) meeting = k;
        }
        const double scale = meeting >= 0 ? V(pushers[meeting], image_xscale) : 0;
        G().Frames(1);
        if (IsTrue(F().Of(Boss())[pSwimming])) ++swimming;
        // Only frames whose contact the boxes show plainly are judged.
        if (near > 1 || (near == 1 && meeting < 0)) continue;
        const double moved = V(bucket, x) - from;
        ASSERT_EQ(moved, scale) << "frame " << n << ", met by " << meeting << Where();
        if (meeting == 0) ++byBoss;
        if (meeting > 0) ++byTentacle;
    }
    EXPECT_GE(byBoss, 4) << "the boss never pushed the bucket" << Where();
    EXPECT_GE(byTentacle, 4) << "no tentacle pushed the bucket" << Where();
    EXPECT_EQ(swimming, 0) << "a player standing on the floor counted as in the water";
    LetGoOfTheWalk();

    // Into the pool by a running jump from its side, over the bucket: in
    // the water the player counts as swimming. A player landing in the
    // bucket rides it above the surface and jumps on. The player stays near
    // enough the boss for it to go on acting.
    WalkTo(Middle());
    Val pool = Val(-4.0);
    for (const Val& w : All(a::oWater)) {
        if (V(w, bbox_left) <= V(bucket, x) && V(bucket, x) <= V(w, bbox_right)) pool = w;
    }
    ASSERT_TRUE(Alive(pool)) << "the bucket floats on no water" << Where();
    const double takeOff = V(pool, bbox_left) - kTakeOffShort;
    const double stopAt = std::min(V(pool, bbox_right) - kPoolSide, Boss(x) + kNearTheBoss);
    IO_OnKeyDown(kRight, 0, false);
    bool holding = true;
    int jumping = 0;
    EXPECT_TRUE(Until([&] {
        const double now = V(Player(), x);
        if (jumping > 0 && --jumping == 0) IO_OnKeyUp(kJump, 0);
        const bool riding = V(Player(), baseState) == kRiding;
        if (jumping == 0 && ((now >= takeOff && now < V(pool, bbox_left)) || riding)) {
            IO_OnKeyDown(kJump, 0, false);
            jumping = kJumpHeld;
        }
        if (holding && now >= stopAt) {
            IO_OnKeyUp(kRight, 0);
            holding = false;
        }
        return IsTrue(F().Of(Boss())[pSwimming]);
    }, 600)) << "a player in the pool did not count as in the water" << Where();
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
