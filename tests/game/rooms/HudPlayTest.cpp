// What a player hears and sees change in play: stage 18's music fade zone
// lowers the music as the player comes up towards its height, and the
// player's run into it stops the music and removes the zone; stage 2's jump
// prompt shows over the player who stands in its trigger and goes with a jump;
// stage 39's first bonus warp closes the screen on its objective's card;
// stage 23's five comet shards, taken in a run, assemble into the whole comet;
// the effects room's day-night tuning panel's knobs dragged with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/input/IO_Main.h"
#include "tests/game/rooms/KeyPlay.h"

KWL_BUILTIN(audio_sound_get_gain);
KWL_BUILTIN(audio_is_playing);

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRightKey = 39;
constexpr int kEnterKey = 13;
constexpr int kLeftKey = 37, kDownKey = 40, kEscapeKey = 27;

class HudPlay : public gametest::StagePlay {
protected:
    // The pause menu opened and its video page's screen size row selected,
    // by the keys; whether it came there.
    bool ToTheScreenSizeRow() {
        Press(kEscapeKey);
        if (!Until([&] { return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2; }, 60)) return false;
        for (int row : {131, 170, 173}) {
            for (int n = 0; n < 12 && SelectedRow() != row; ++n) MenuTap(kDownKey);
            if (SelectedRow() != row) return false;
            if (row != 173) MenuTap(kEnterKey);
        }
        return true;
    }
    // The music controller's audible track: its sound and the gain set on it.
    Val Audible() {
        const Val music = First(a::oMusic);
        return F().Of(music)[track][ToReal(F().global[g::music_Track])];
    }
    double Gain() { return ToReal(F().Call(audio_sound_get_gain, Audible())); }
    bool Playing() { return IsTrue(F().Call(audio_is_playing, Audible())); }
};

// The zone measures the player's height against its own: standing on the
// floor the music is lowered by the share of the zone's fade distance
// between them, a jump up towards its height lowers it further, and the run
// into the zone stops the music and takes the zone away.
TEST_F(HudPlay, StageEighteensFadeZoneLowersTheMusicAsThePlayerRisesAndTheRunIntoItStopsIt) {
    EnterStage(a::s18);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oMusicFader)) << "stage 18 holds no music fade zone";
    const Val zone = First(a::oMusicFader);
    ASSERT_TRUE(Playing()) << "stage 18 plays no music";
    const double full = Gain() / ToReal(F().global[g::music_Fade]);
    const double standing = (Of(y) - V(zone, y)) / V(zone, fadeDistance);
    ASSERT_GT(standing, 0.25);
    ASSERT_LT(standing, 1);
    EXPECT_NEAR(ToReal(F().global[g::music_Fade]), standing, 1e-6);
    const double heard = Gain();

    Down(kJumpKey);
    ASSERT_TRUE(Until([&] { return !OnGround(); }, 10)) << "the player did not jump" << PlayAt(m_errors);
    double lowest = heard;
    ASSERT_TRUE(Until([&] {
        lowest = std::min(lowest, Gain());
        return OnGround();
    }, 120)) << "the player never came down" << PlayAt(m_errors);
    Up(kJumpKey);
    EXPECT_LT(lowest, heard - 0.05 * full) << "the music did not fall as the player rose";
    G().Frames(2);
    EXPECT_NEAR(Gain(), heard, 1e-3) << "the music did not come back on the floor";

    Down(kRightKey);
    Until([&] { return !Exists(a::oMusicFader) || G().Room() != a::s18; }, 600);
    Up(kRightKey);
    ASSERT_EQ(G().Room(), a::s18) << "the player left the stage without meeting the zone";
    ASSERT_FALSE(Exists(a::oMusicFader)) << "the player never ran into the zone, at x " << Of(x) << PlayAt(m_errors);
    EXPECT_FALSE(Playing()) << "the touch did not stop the music";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Standing in the trigger on the floor, the player gets the jump key's cap
// drawn over them in the prompt object's first slot after the trigger's
// count; a jump takes the player off the floor, and the prompt is gone in
// the same step.
TEST_F(HudPlay, StageTwosJumpPromptShowsOverThePlayerStandingInItsTriggerAndGoesWithAJump) {
    EnterStage(a::s2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oGUI_ButtonPrompt)) << "stage 2 has no prompt object";
    const Val prompts = First(a::oGUI_ButtonPrompt);
    const auto shown = [&] { return IsTrue(F().Of(prompts)[visible]) && V(prompts, aLength) >= 1; };
    EXPECT_FALSE(shown()) << "a prompt shows before the player met a trigger";

    // Walk right until the player stands in a trigger, then wait there.
    const auto inside = [&](const Val& area) {
        return Of(bbox_right) > V(area, bbox_left) && Of(bbox_left) < V(area, bbox_right) &&
               Of(bbox_bottom) > V(area, bbox_top) && Of(bbox_top) < V(area, bbox_bottom);
    };
    Val trigger;
    bool found = false;
    Down(kRightKey);
    Until([&] {
        for (int n = 0; n < 2 && !found; ++n) {
            trigger = F().Call(fn::instance_find, Obj(a::oButtonPrompt), n);
            found = IsTrue(F().Call(fn::instance_exists, trigger)) && inside(trigger);
        }
        return found || G().Room() != a::s2;
    }, 300);
    Up(kRightKey);
    ASSERT_EQ(G().Room(), a::s2);
    ASSERT_TRUE(found) << "the player never stood in a prompt's trigger, at x " << Of(x) << PlayAt(m_errors);
    double lastX = -1;
    ASSERT_TRUE(Until([&] {
        const bool still = Of(x) == lastX;
        lastX = Of(x);
        return OnGround() && still;
    }, 60)) << PlayAt(m_errors);
    ASSERT_TRUE(inside(trigger)) << "the player stopped outside the trigger";
    ASSERT_TRUE(Until(shown, 60)) << "no prompt showed over the standing player" << PlayAt(m_errors);
    EXPECT_EQ(V(trigger, isActive), 1);
    EXPECT_EQ(V(trigger, collisionTarget), V(P(), id));
    const auto slot0 = [&](int entry) { return ToReal(F().Of(prompts)[drawButtons][0][entry]); };
    const int device = int(ToReal(F().global[g::controls_LastDevice]));
    const double key = V(trigger, buttonPrompt) == 157 ? ToReal(F().global[g::binding_Jump][device * 2])
                                                       : ToReal(F().global[g::binding_Down][device * 2]);
    EXPECT_EQ(slot0(2), key) << "the prompt shows another key";
    EXPECT_EQ(slot0(0), std::floor(Of(x) + V(trigger, offset_X)));
    EXPECT_EQ(slot0(1), std::floor(Of(y) + V(trigger, offset_Y)));

    Down(kJumpKey);
    ASSERT_TRUE(Until([&] { return !OnGround(); }, 10)) << "the player did not jump" << PlayAt(m_errors);
    G().Frames(1);
    Up(kJumpKey);
    EXPECT_FALSE(shown()) << "the prompt stayed while the player was in the air";
    EXPECT_EQ(V(trigger, isActive), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A jump into stage 39's first bonus warp: the screen closes on the warp's
// picture as a bonus zoom, and the card of the room's objective shows
// inside the shape, with its title queued over it; in the bonus room the
// screen opens again and the transition goes. The bonus is then left as a
// player leaves it, back to the stage.
TEST_F(HudPlay, ABonusWarpClosesTheScreenOnTheCardOfItsRoomsObjective) {
    EnterStage(a::s39);
    if (HasFatalFailure()) return;
    const Val warp = First(a::oBonus_Warp);
    const double middle = (V(warp, bbox_left) + V(warp, bbox_right)) / 2;
    Down(kRightKey);
    const bool under = Until([&] { return Of(x) + 8 >= middle; }, 600);
    Up(kRightKey);
    ASSERT_TRUE(under) << PlayAt(m_errors);
    // Drawn from here: the card draws in the transition's GUI pass.
    const gametest::Drawing drawing;
    Down(kJumpKey);
    G().Frames(12);
    Up(kJumpKey);
    ASSERT_TRUE(Until([&] { return Exists(a::oGUI_ScreenTransition); }, 200)) << "the warp closed no screen"
                                                                              << PlayAt(m_errors);
    const Val screen = First(a::oGUI_ScreenTransition);
    ASSERT_TRUE(Until([&] { return V(screen, tBonusMask) == 4; }, 10)) << "the warp's cover is no bonus card";
    G().Frames(10);
    ASSERT_EQ(G().Room(), a::s39);
    EXPECT_EQ(V(screen, tShapeMask), 0);
    // The card of the warp's objective, solving the room's puzzle, and its
    // title.
    EXPECT_TRUE(Eq(F().Of(warp)[names::condition], Obj(a::kBonusCondition_Puzzle)));
    EXPECT_TRUE(Eq(F().Of(screen)[bonusType], Obj(a::kBonusCondition_Puzzle)));
    EXPECT_TRUE(Eq(F().Of(screen)[names::card], Val(kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteBonusCardPuzzle))))
        << "the card is not the objective's";
    const std::vector<std::string> queued = QueuedTexts(screen);
    EXPECT_EQ(std::count(queued.begin(), queued.end(), "SOLVE THE PUZZLE!"), 1) << "the card's title is not shown";
    // The card's pieces drift.
    const auto piece0 = [&] { return ToReal(F().Of(screen)[layerX][0.0]); };
    const double before = piece0();
    G().Frames(5);
    EXPECT_NE(piece0(), before) << "the card's pieces stand still";

    ASSERT_TRUE(Until([&] { return G().Room() != a::s39; }, 600)) << "the warp led nowhere" << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return !Exists(a::oGUI_ScreenTransition); }, 300)) << "the screen never opened again";
    // The bonus left as a player leaves it: its escort fails, and "no" to
    // the retry leads back to the stage.
    const int32_t bonus = G().Room();
    ASSERT_TRUE(Until([&] { return Exists(a::oGUI_Bonus_TryAgain); }, 600)) << "the bonus never ended";
    G().Frames(30);
    Press(kRightKey);
    Press(kEnterKey);
    ASSERT_TRUE(Until([&] { return G().Room() == a::s39; }, 600)) << "bonus room " << bonus << " was never left";
    EXPECT_TRUE(Until([&] { return !Exists(a::oGUI_ScreenTransition); }, 300)) << "the stage's screen never opened";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 23's five comet shards lie in a row on its floor: a run to the right
// takes them one after another. Each flies to its HUD slot beside the shards
// found before it; when the fifth has landed the HUD counts five, the panel
// shows the comet coin, and the five close in on the centre in time with
// the comet sound and turn into the whole comet, which flashes and leaves
// with the icon row.
TEST_F(HudPlay, StageTwentyThreesFiveCometShardsTakenInARunAssembleIntoTheWholeComet) {
    EnterStage(a::s23);
    if (HasFatalFailure()) return;
    // The shards and the whole comet are drawn in the manager's GUI pass.
    const gametest::Drawing drawing;
    const Val stage = First(a::oStage);
    const Val panel = First(a::oGUI_Overworld);
    const double s = ToReal(F().global[g::stageNumber]) - 1;
    const auto found = [&] {
        int n = 0;
        for (int i = 0; i < 5; ++i) n += IsTrue(F().global[g::array_CometShards][s][double(i)]) ? 1 : 0;
        return n;
    };
    const auto shardsLeft = [&] { return ToReal(F().Call(fn::instance_number, Obj(a::oCometShard))); };
    ASSERT_EQ(found(), 0) << "stage 23's shards were found before the run";
    const double placed = shardsLeft();

    Down(kRightKey);
    // The stacking jumper on the floor ahead is jumped over, as a player does.
    const auto jumperAhead = [&] {
        if (!Exists(a::kStackingJumper)) return false;
        const double gap = V(First(a::kStackingJumper), bbox_left) - Of(bbox_right);
        return gap > -8 && gap < 40;
    };
    int jumping = 0;
    Until([&] {
        if (jumping == 0 && OnGround() && jumperAhead()) {
            Down(kJumpKey);
            jumping = 20;
        } else if (jumping > 0 && --jumping == 0) {
            Up(kJumpKey);
        }
        return shardsLeft() <= placed - 5 || G().Room() != a::s23;
    }, 600);
    Up(kJumpKey);
    Up(kRightKey);
    ASSERT_EQ(G().Room(), a::s23) << PlayAt(m_errors);
    ASSERT_EQ(shardsLeft(), placed - 5) << "the run took " << placed - shardsLeft() << " shards, up to x " << Of(x)
                                        << PlayAt(m_errors);
    EXPECT_TRUE(Eq(F().Of(stage)[guiCollectible_Type], Obj(a::oCometShard))) << "the HUD shows no shard";

    // The last shard lands in its slot, the four found before it stand in
    // theirs: side by side, a shard's width apart.
    ASSERT_TRUE(Until([&] { return V(stage, guiComet_Sum) == 5; }, 300))
        << "the HUD never counted five shards, it counts " << V(stage, guiComet_Sum) << PlayAt(m_errors);
    EXPECT_EQ(found(), 5);
    EXPECT_TRUE(Eq(F().Of(panel)[gui_Icon_Type], Obj(a::oCometCoin))) << "the panel does not show the comet coin";
    const double width = V(stage, guiCollectible_Width);
    const double last = V(stage, guiCollectible_Number);
    EXPECT_NEAR(V(stage, guiCollectible_X), 160 + width * (last - 3), 1e-6) << "the last shard is not in its slot";
    for (int i = 0; i < 5; ++i) {
        if (i == last - 1) continue;
        EXPECT_NEAR(ToReal(F().Of(stage)[guiComet_X][double(i)]), 160 + width * (i - 2), 1e-6) << "shard " << i + 1;
    }

    // The assembly: the five close in on the screen's centre as the comet
    // sound plays, by its share played, and meet there; the whole comet
    // then takes their place, 5 px right of the centre. The share follows
    // the sound as it is mixed, in real time, so the case waits for it by
    // as many frames as the sound takes; and until the sound is first heard
    // played, the frames come at the game's own pace, as a player's do: the
    // HUD gives up on a sound still unplayed after half a second of frames
    // (no audio device), which a machine stepping frames faster than that
    // would reach before the mixer has played the sound's first samples.
    const auto shardsX = [&] {
        std::vector<double> at;
        for (int i = 0; i < 5; ++i) at.push_back(ToReal(F().Of(stage)[guiComet_X][double(i)]));
        at.push_back(V(stage, guiCollectible_X));
        return at;
    };
    ASSERT_TRUE(Until([&] { return V(stage, guiCollectible_Timer) >= 60; }, 60))
        << "the assembly never began" << PlayAt(m_errors);
    std::vector<double> closing = shardsX();
    bool played = false, inward = true;
    ASSERT_TRUE(Until([&] {
        if (V(stage, guiCollectible_Timer) == 120) return true;
        played = played || V(stage, guiCollectible_End) == 1;
        if (!played) std::this_thread::sleep_for(std::chrono::microseconds(16667));
        const std::vector<double> now = shardsX();
        for (size_t i = 0; i < now.size(); ++i) inward = inward && std::abs(now[i] - 160) <= std::abs(closing[i] - 160);
        closing = now;
        return false;
    }, 60000)) << "the shards never became the whole comet" << PlayAt(m_errors);
    EXPECT_TRUE(played) << "the comet sound was never heard played" << PlayAt(m_errors);
    EXPECT_TRUE(inward) << "a shard moved away from the centre";
    const std::vector<double> met = shardsX();
    // The last shard is the one that flew in, shown by the HUD's own place,
    // not by its slot.
    for (int i = 0; i < 5; ++i) {
        if (i != last - 1) EXPECT_EQ(met[size_t(i)], 160) << "shard " << i + 1 << " is not at the centre";
    }
    EXPECT_EQ(V(stage, guiCollectible_X), 165) << "the whole comet is not by the centre";
    EXPECT_TRUE(Eq(F().Of(stage)[guiCollectible_Sprite],
                   Val(kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteGuiCollectible))));
    EXPECT_EQ(V(stage, guiCollectible_Animation), 3);
    // The comet's animation runs out, and the HUD animation ends.
    ASSERT_TRUE(Until([&] { return V(stage, guiCollectible_Animation) == 0; }, 400))
        << "the whole comet never left, in state " << V(stage, guiCollectible_Animation) << PlayAt(m_errors);
    EXPECT_TRUE(Eq(F().Of(panel)[gui_Icon_Type], Obj(a::oCometCoin)));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The effects test room's day-night tuning panel, worked with the mouse: a
// knob pressed and dragged follows the mouse across its track, and the
// panel turns its new place into the channel's value (half way along the
// red track: 127.5, which rounds to the even 128); a knob dragged past the
// end of its track stops at the end; a knob the mouse passes over while
// another is held stays where it is; and once the button is let go the
// knobs no longer follow the mouse.
TEST_F(HudPlay, TheTuningPanelsKnobsFollowTheMouseAlongTheirTracksWhileHeld) {
    ASSERT_EQ(EnteredAfresh(a::xTest_Effects), "");
    G().Frames(5);
    ASSERT_TRUE(Exists(a::oSlider_DayNight)) << "the effects room holds no tuning panel";
    const Val panel = First(a::oSlider_DayNight);
    const auto knobOf = [&](const kwl::Var& track) { return F().Of(F().Of(panel)[track])[slider]; };
    const Val red = knobOf(colour_r), green = knobOf(colour_g);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, red)) && IsTrue(F().Call(fn::instance_exists, green)))
        << "the panel built no knobs";
    const double zero = V(panel, x) - 50;
    // Without a day-night object the colour knobs start at the top of their
    // tracks.
    EXPECT_EQ(V(red, x), zero + 100);
    EXPECT_EQ(V(panel, rResult), 255);

    // The window given a size as a player gives it one, on the video page
    // of the pause menu (a game started with no settings has none), so that
    // its points map onto the room's view.
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 120)) << PlayAt(m_errors);
    ASSERT_TRUE(ToTheScreenSizeRow()) << "no screen size row in the pause menu" << PlayAt(m_errors);
    MenuTap(kRightKey);
    if (ToReal(F().Call(fn::window_get_width)) == 0) MenuTap(kLeftKey);
    while (Exists(a::oMenu)) MenuTap(kEscapeKey);
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 120)) << PlayAt(m_errors);
    const int width = int(ToReal(F().Call(fn::window_get_width)));
    const int height = int(ToReal(F().Call(fn::window_get_height)));
    ASSERT_GT(width, 0) << "the screen size gave the window no size";
    // Window points for room points: the window to room mapping, measured
    // at two window points.
    float ox = 0, oy = 0, ux = 0, uy = 0;
    Input_WindowToRoom(0, 0, &ox, &oy);
    Input_WindowToRoom(float(width) / 2, float(height) / 2, &ux, &uy);
    ASSERT_GT(ux, ox);
    ASSERT_GT(uy, oy);
    const auto wx = [&](double rx) { return int32_t(std::lround((rx - ox) * (width / 2.0) / (ux - ox))); };
    const auto wy = [&](double ry) { return int32_t(std::lround((ry - oy) * (height / 2.0) / (uy - oy))); };
    // The panel's tracks, and the mouse's way past their ends, lie in the
    // view the room shows.
    const double viewX = ToReal(F().global[g::view_X]), viewY = ToReal(F().global[g::view_Y]);
    const auto inView = [&](double rx, double ry) {
        return rx >= viewX && rx < viewX + 320 && ry >= viewY && ry < viewY + 180;
    };
    ASSERT_TRUE(inView(zero - 40, V(red, y) - 5) && inView(zero + 100, V(green, y) + 5))
        << "the panel lies outside the view, at " << V(red, x) << "," << V(red, y);
    // The mouse moved to a room point, a frame after each move; the left
    // button pressed or let go there.
    const auto mouseTo = [&](double rx, double ry) {
        IO_OnMouseMove(wx(rx), wy(ry));
        G().Frames(1);
    };
    const auto button = [&](bool down, double rx, double ry) {
        down ? IO_OnMouseButtonDown(1, wx(rx), wy(ry)) : IO_OnMouseButtonUp(1, wx(rx), wy(ry));
        G().Frames(2);
    };
    const auto dragTo = [&](double from, double to, double ry) {
        for (int k = 1; k <= 10; ++k) mouseTo(from + (to - from) * k / 10, ry);
    };

    // The red knob pressed and dragged half way down its track.
    mouseTo(V(red, x), V(red, y));
    button(true, V(red, x), V(red, y));
    dragTo(zero + 100, zero + 50, V(red, y));
    G().Frames(2);
    EXPECT_NEAR(V(red, x), zero + 50, 1) << "the red knob did not follow the mouse";
    EXPECT_EQ(V(panel, rResult), std::round(255 * ((V(red, x) - zero) * 0.01)));
    EXPECT_NEAR(V(panel, rResult), 128, 3);
    // On past the track's end, and over the green knob below on the way
    // back: the green knob stays, the red one stops at the end.
    const double greenAt = V(green, x);
    dragTo(zero + 50, zero - 40, V(red, y));
    EXPECT_EQ(V(red, x), V(F().Of(panel)[colour_r], bbox_left)) << "the red knob left its track";
    EXPECT_EQ(V(panel, rResult), 0);
    mouseTo(greenAt, V(green, y));
    dragTo(greenAt, zero + 20, V(green, y));
    EXPECT_EQ(V(green, x), greenAt) << "a knob passed over while another was held moved";
    button(false, zero + 20, V(green, y));
    EXPECT_EQ(V(red, sliderID), -1);
    EXPECT_EQ(V(green, colliding), 0) << "the release did not clear the pass over the green knob";

    // Let go, the knobs stay where they were left.
    const double redAt = V(red, x);
    dragTo(zero + 20, zero + 90, V(red, y));
    EXPECT_EQ(V(red, x), redAt) << "the red knob follows the mouse with the button up";
    // The green knob now pressed and taken down its track.
    mouseTo(greenAt, V(green, y));
    button(true, greenAt, V(green, y));
    dragTo(greenAt, zero + 25, V(green, y));
    button(false, zero + 25, V(green, y));
    EXPECT_NEAR(V(green, x), zero + 25, 1) << "the green knob did not follow the mouse";
    EXPECT_NEAR(V(panel, gResult), 64, 3);
    EXPECT_EQ(V(red, x), redAt);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
