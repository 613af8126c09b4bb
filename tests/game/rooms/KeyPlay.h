// What the tests that play a started game by key presses share: reading its
// instances, running frames until something holds, pressing a key between
// frames as the window's events bring it, the overworld token's rest on a
// stage marker, and the save areas a player may hold for a game to start on.
//
// A playing test drives the game only as a player or the game itself can:
// keys, the game's own room changes, a room to start from (StartedGame's
// Enter) and a save area to start on. It reads what it likes, but sets no
// game variable, makes no instance and calls no routine of the game.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioNoise.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Error.h"
#include "runner/io/SaveArea.h"
#include "tests/game/rooms/StartedGame.h"
#include "tests/io/FileStateReset.h"
#include "tests/support/VirtualPads.h"

namespace gametest {

// Whether the game is heard playing the sound, on the emitter of that index
// when one is given: what the game has asked to be heard (HeardSounds.h).
inline bool Sounding(int32_t sound, int32_t emitter = -1) {
    const AudioEmitter* on = emitter >= 0 ? Audio_GetEmitter(emitter) : nullptr;
    bool heard = false;
    ForEachHeard([&](const HeardVoice& voice) {
        if (int32_t(voice.assetId) != sound) return;
        if (emitter < 0 || (on != nullptr && voice.emitter == on)) heard = true;
    });
    return heard;
}

class KeyPlay {
protected:
    virtual ~KeyPlay() = default;
    virtual StartedGame& G() = 0;
    kwl::Frame& F() { return G().F(); }

    static kwl::Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
    static kwl::Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }
    kwl::Val First(int32_t object) { return F().Call(fn::instance_find, Obj(object), 0); }
    // The instance of the object the room placed at this x; noone when none.
    kwl::Val PlacedAt(int32_t object, double startX) {
        kwl::Val found(-4.0);
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(object))));
        for (int k = 0; k < n; ++k) {
            const kwl::Val each = F().Call(fn::instance_find, Obj(object), double(k));
            if (std::abs(V(each, xstart) - startX) < 1) found = each;
        }
        return found;
    }
    // The texts an instance queued for its draw events this frame.
    std::vector<std::string> QueuedTexts(const kwl::Val& inst) {
        std::vector<std::string> texts;
        for (int q = 0; q < 4; ++q) {
            const kwl::Val list = F().Of(inst)[list_Text][double(q)];
            const int n = int(ToReal(F().Call(fn::ds_list_size, list)));
            // Each queued text is ten values, the text third.
            for (int i = 2; i < n; i += 10) {
                const kwl::Val text = F().Call(fn::ds_list_find_value, list, i);
                if (IsString(text)) texts.emplace_back(Value_GetText(text.get()));
            }
        }
        return texts;
    }
    bool Exists(int32_t object) { return IsTrue(F().Call(fn::instance_exists, Obj(object))); }
    double V(const kwl::Val& inst, const kwl::VarAt& name) { return ToReal(F().Of(inst)[name]); }
    // The instances of exactly this object (no child's), in creation order.
    std::vector<kwl::Val> All(int32_t object) {
        std::vector<kwl::Val> found;
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(object)))); k < n; ++k) {
            const kwl::Val inst = F().Call(fn::instance_find, Obj(object), k);
            if (V(inst, object_index) == object) found.push_back(inst);
        }
        return found;
    }
    // The first instance of the object that passes the test; -4 for none.
    kwl::Val Find(int32_t object, const std::function<bool(const kwl::Val&)>& test) {
        for (const kwl::Val& each : All(object)) {
            if (test(each)) return each;
        }
        return kwl::Val(-4.0);
    }
    // The first of a stage's two entries in the stage clears, where the game
    // records the stage's clear.
    static int ClearIndex(int stage) { return (stage - 1) * 2; }
    double StageClear(double stage) { return ToReal(F().global[g::array_StageClears][double(ClearIndex(int(stage)))]); }

    // The room reads the players' input (it clears it in its first 31
    // frames) and no pause, scene or menu holds the play.
    bool TakesInput() {
        return ToReal(F().global[g::frameCount_Room]) > 31 && !IsTrue(F().global[g::pause_All]) &&
               !IsTrue(F().global[g::cutscene]) && !Exists(game::assets::oMenu);
    }
    // Into the stage by the game's own room change, within limit frames the
    // first player standing in it and the room taking input; whether so.
    bool IntoStage(int32_t stage, int limit) {
        return G().Enter(stage) && Until([&] {
            return TakesInput() && Exists(game::assets::kPlayerOne) &&
                   IsTrue(F().Of(First(game::assets::kPlayerOne))[onGround]);
        }, limit);
    }

    // Frames until the test holds, at most limit; whether it held.
    bool Until(const std::function<bool()>& test, int limit) {
        for (int n = 0; n < limit && Run_IsRunning(); ++n) {
            G().Frames(1);
            if (G().Room() >= 0 && test()) return true;
        }
        return false;
    }
    bool InRoom(int32_t room, int limit) {
        return Until([&] { return G().Room() == room; }, limit);
    }
    // Walks the first player under the instance and jumps, high, until done
    // holds; empty when it did.
    std::string OnTo(const kwl::Val& target, const std::function<bool()>& done, int limit) {
        constexpr int kLeftKey = 37, kRightKey = 39, kJumpKey = 32;
        const kwl::Val player = First(game::assets::kPlayerOne);
        int held = -1;
        for (int n = 0; n < limit && Run_IsRunning(); ++n) {
            if (done()) break;
            const double dx = (V(target, bbox_left) + V(target, bbox_right)) / 2 -
                              (V(player, bbox_left) + V(player, bbox_right)) / 2;
            IO_OnKeyUp(dx > 0 ? kLeftKey : kRightKey, 0);
            if (std::abs(dx) > 4) IO_OnKeyDown(dx > 0 ? kRightKey : kLeftKey, 0, false);
            else IO_OnKeyUp(dx > 0 ? kRightKey : kLeftKey, 0);
            if (held < 0 && IsTrue(F().Of(player)[onGround]) && std::abs(dx) < 40) {
                IO_OnKeyDown(kJumpKey, 0, false);
                held = 0;
            } else if (held >= 0 && ++held > 30) {
                IO_OnKeyUp(kJumpKey, 0);
                if (IsTrue(F().Of(player)[onGround])) held = -1;
            }
            G().Frames(1);
        }
        for (int key : {kLeftKey, kRightKey, kJumpKey}) IO_OnKeyUp(key, 0);
        return done() ? "" : "the player never got onto it";
    }
    // The first player jumps steered at the target: Space held, the arrow
    // toward it held while the player's box is short of it, a new jump on
    // each landing, until done says so or limit frames pass; whether done.
    // Every key it holds is let go at the end.
    bool JumpSteeredAt(const kwl::Val& target, const std::function<bool()>& done, int limit) {
        constexpr int kLeftKey = 37, kRightKey = 39, kJumpKey = 32;
        IO_OnKeyDown(kJumpKey, 0, false);
        const bool reached = Until([&] {
            if (done()) return true;
            const kwl::Val player = First(game::assets::kPlayerOne);
            const bool right = V(player, bbox_right) < V(target, bbox_left) + 4;
            const bool left = V(player, bbox_left) > V(target, bbox_right) - 4;
            right ? IO_OnKeyDown(kRightKey, 0, false) : IO_OnKeyUp(kRightKey, 0);
            left ? IO_OnKeyDown(kLeftKey, 0, false) : IO_OnKeyUp(kLeftKey, 0);
            if (IsTrue(F().Of(player)[onGround]) && V(player, speed_V) >= 0) {
                IO_OnKeyUp(kJumpKey, 0);
                G().Frames(1);
                IO_OnKeyDown(kJumpKey, 0, false);
            }
            return false;
        }, limit);
        for (int key : {kJumpKey, kRightKey, kLeftKey}) IO_OnKeyUp(key, 0);
        return reached;
    }
    // who walked right on the keys right and jump, jumping what stops the
    // walk (the jump held 12 frames once who has stood still 3), until done
    // says so or limit frames pass; whether done. done is asked each frame
    // whether the jump is held. The keys are let go.
    bool WalkRightJumping(const kwl::Val& who, int right, int jump, const std::function<bool(bool jumping)>& done,
                          int limit) {
        IO_OnKeyDown(right, 0, false);
        double last = V(who, x);
        int still = 0, held = 0;
        const bool reached = Until([&] {
            still = V(who, x) == last ? still + 1 : 0;
            last = V(who, x);
            if (held > 0 && --held == 0) IO_OnKeyUp(jump, 0);
            if (still >= 3 && held == 0) {
                IO_OnKeyDown(jump, 0, false);
                held = 12;
            }
            return done(held > 0);
        }, limit);
        IO_OnKeyUp(right, 0);
        IO_OnKeyUp(jump, 0);
        return reached;
    }
    // Waits until done while a walk goes on: a walker meeting a climbable
    // from the side holds on to it, so each climb the walk catches on is
    // left by a jump (jump(true) presses it, jump(false) lets it go) with
    // the walk's way still held.
    bool UntilOffClimbables(const std::function<void(bool)>& jump, const std::function<bool()>& done, int limit) {
        constexpr double kClimbing = 12;
        int held = 0;
        const bool reached = Until([&] {
            if (held > 0 && --held == 0) jump(false);
            if (held == 0 && Exists(game::assets::kPlayerOne) &&
                V(First(game::assets::kPlayerOne), state) == kClimbing) {
                jump(true);
                held = 6;
            }
            return done();
        }, limit);
        if (held > 0) jump(false);
        return reached;
    }
    // The same with Space as the jump.
    bool UntilOffClimbables(const std::function<bool()>& done, int limit) {
        constexpr int kSpace = 32;
        return UntilOffClimbables([](bool down) { down ? IO_OnKeyDown(kSpace, 0, false) : IO_OnKeyUp(kSpace, 0); },
                                  done, limit);
    }
    // The auto-runner's run up to a jump's way short of the thorn over it:
    // until the front of the runner's box is this far short of the thorn's,
    // so that a jump pressed then has its top under the thorn. Whether it
    // came within 900 frames.
    bool UpToAJumpShortOfTheThorn(const kwl::Val& runner, const kwl::Val& thorn) {
        constexpr double kJumpShort = 34;
        return Until([&] { return V(runner, bbox_right) >= V(thorn, bbox_left) - kJumpShort; }, 900);
    }
    // A step run once a frame through a walk right by who: once who, on the
    // ground, comes within 24 px of a grabbing enemy hovering at the floor
    // ahead (or already overlaps its near side), the jump is pressed (jump(true)) and let go (jump(false)) 14
    // frames on, so that the walk goes over it. Caught there instead, the
    // walker is let go at the enemy with a hop too short to take its box
    // clear of the enemy before the catch may come again. The jump held at
    // the walk's end is let go by the caller.
    std::function<void()> OverFloorGrabbas(const kwl::Val& who, const std::function<void(bool)>& jump) {
        constexpr double kReach = 24, kFloorBand = 8;
        constexpr int kHeld = 14;
        auto held = std::make_shared<int>(0);
        return [this, who, jump, held] {
            if (*held > 0 && --*held == 0) jump(false);
            if (*held != 0 || !IsTrue(F().Of(who)[onGround])) return;
            for (const kwl::Val& grabba : All(game::assets::oGrabba)) {
                const double gap = V(grabba, bbox_left) - V(who, bbox_right);
                const bool ahead = V(who, bbox_left) < V(grabba, bbox_left);
                if (ahead && gap < kReach && std::abs(V(grabba, bbox_bottom) - V(who, bbox_bottom)) < kFloorBand) {
                    jump(true);
                    *held = kHeld;
                    return;
                }
            }
        };
    }
    // The charged leap of the minigames: Space held charge frames crouches
    // and charges; let go with the right arrow held, the player leaps; the
    // arrow is let go 5 frames on.
    void LeapRight(int charge) {
        constexpr int kRightKey = 39, kJumpKey = 32;
        IO_OnKeyDown(kJumpKey, 0, false);
        G().Frames(charge);
        IO_OnKeyDown(kRightKey, 0, false);
        IO_OnKeyUp(kJumpKey, 0);
        G().Frames(5);
        IO_OnKeyUp(kRightKey, 0);
    }
    // A short press: down for a few frames, then up, and a moment after.
    void Press(int key) {
        IO_OnKeyDown(key, 0, false);
        G().Frames(4);
        IO_OnKeyUp(key, 0);
        G().Frames(10);
    }

    // The title's press-any-button prompt has risen into place and takes a
    // key, within frames.
    bool TitlePromptRisen(int frames) {
        return Until([&] {
            const kwl::Val prompt = First(game::assets::oGUI_PressAnyButton);
            return Exists(game::assets::oGUI_PressAnyButton) && V(prompt, isActive) == 60 && V(prompt, offset_Y) <= 20;
        }, frames);
    }
    // From the title, by the default controls: any key once the prompt has
    // risen, Return on the menu's play row, and the lift, which sets the
    // player down on the file strip. Empty when it did, else the step that
    // did not come.
    std::string OntoTheFileStrip() {
        constexpr int kEnter = 13, kTitleFrames = 400;
        if (!TitlePromptRisen(kTitleFrames)) return "the title's prompt never came";
        Press(kEnter);
        if (!Until([&] { return Exists(game::assets::oMenu); }, 60)) return "the menu did not open";
        G().Frames(5);
        Press(kEnter);
        if (!Until([&] {
                return Exists(game::assets::oCutscene_Title) && V(First(game::assets::oCutscene_Title), cameraLock) == 2;
            }, kTitleFrames)) {
            return "the lift never set the player down";
        }
        G().Frames(30);
        return "";
    }
    // Onto the file strip and a walk right into the first file card (file
    // 0). Empty when the card took the players, else the step that did not
    // come.
    std::string IntoTheFirstCard() {
        constexpr int kRight = 39;
        const std::string strip = OntoTheFileStrip();
        if (!strip.empty()) return strip;
        IO_OnKeyDown(kRight, 0, false);
        const bool warping = Until([&] { return IsTrue(F().global[g::player_Warping]); }, 200);
        IO_OnKeyUp(kRight, 0);
        if (!warping) return "the walk never reached the first card";
        if (ToReal(F().global[g::saveFile]) != 0) return "the card taken was not file 0's";
        return "";
    }

    // A walk along the file strip with an arrow held (39 right, 37 left),
    // hopping each card but the card of file keep (the arrow let go over it,
    // to come down in the gap behind it; the camera moves on when the player
    // waits at the screen's edge), until done holds, a card takes the
    // players (a warp begins or a file is taken) or limit frames have run;
    // whether done held.
    bool WalkTheStrip(int arrow, double keep, const std::function<bool()>& done, int limit = 3600) {
        constexpr int kRight = 39, kJump = 32;
        const double dir = arrow == kRight ? 1 : -1;
        const kwl::Val player = First(game::assets::kPlayerOne);
        const kwl::Val card = Obj(game::assets::oFileSelect);
        double hopping = -1;  // the far edge of the card being hopped
        bool held = false;
        // The file chosen before (a start on saves may hold the last one).
        const double chosen = ToReal(F().global[g::saveFile]);
        IO_OnKeyDown(arrow, 0, false);
        for (int n = 0; n < limit && !held && Run_IsRunning(); ++n) {
            const bool grounded = IsTrue(F().Of(player)[onGround]);
            if (hopping < 0 && grounded) {
                const int cards = int(ToReal(F().Call(fn::instance_number, card)));
                for (int k = 0; k < cards; ++k) {
                    const kwl::Val each = F().Call(fn::instance_find, card, k);
                    const double gap = dir > 0 ? V(each, bbox_left) - V(player, bbox_right)
                                               : V(player, bbox_left) - V(each, bbox_right);
                    if (V(each, file) != keep && gap > 0 && gap < 24) {
                        hopping = dir > 0 ? V(each, bbox_right) : V(each, bbox_left);
                        IO_OnKeyDown(kJump, 0, false);
                    }
                }
            } else if (hopping >= 0 &&
                       (dir > 0 ? V(player, bbox_left) > hopping + 1 : V(player, bbox_right) < hopping - 1)) {
                IO_OnKeyUp(kJump, 0);
                IO_OnKeyUp(arrow, 0);
                if (grounded) {
                    hopping = -1;
                    IO_OnKeyDown(arrow, 0, false);
                }
            }
            G().Frames(1);
            if (IsTrue(F().global[g::player_Warping]) || ToReal(F().global[g::saveFile]) != chosen) break;
            held = done();
        }
        for (int key : {arrow, kJump}) IO_OnKeyUp(key, 0);
        return held;
    }
    // Onto the file strip, then a walk right along it into the card of file
    // wanted. Empty when the card took the players, else the step that did
    // not come.
    std::string IntoTheCardOf(double wanted) {
        constexpr int kRight = 39;
        const std::string strip = OntoTheFileStrip();
        if (!strip.empty()) return strip;
        WalkTheStrip(kRight, wanted, [] { return false; });
        if (!IsTrue(F().global[g::player_Warping])) {
            return "the walk never reached the card of file " + std::to_string(int(wanted));
        }
        const double taken = ToReal(F().global[g::saveFile]);
        if (taken != wanted) return "the card taken was file " + std::to_string(taken);
        return "";
    }
    // A key of the menus tapped as quick as the menu takes it (down two
    // frames: a key held one frame is no press), then until the menu takes
    // keys again (it waits a few frames after each change of page) or has
    // gone.
    void MenuTap(int key) {
        IO_OnKeyDown(key, 0, false);
        G().Frames(2);
        IO_OnKeyUp(key, 0);
        Until([&] { return !Exists(game::assets::oMenu) || V(First(game::assets::oMenu), menuActive) > 2; }, 60);
    }

    // A new randomizer file's seed row brought to `wanted` with the arrows,
    // as a player sets it: held toward it while far off (the row steps
    // further the longer it is held), then tapped; whether it came there.
    // The seed a new file draws hangs on every frame played before its card,
    // so cases that walk a shuffled layout set theirs here.
    bool SeedRowTo(double wanted) {
        constexpr int kLeft = 37, kRight = 39, kNear = 40, kHoldFrames = 2000;
        const auto seed = [&] { return ToReal(F().global[g::fileSeed]); };
        for (int round = 0; round < 8 && seed() != wanted; ++round) {
            const double gap = wanted - seed();
            if (std::fabs(gap) > kNear) {
                const int key = gap > 0 ? kRight : kLeft;
                IO_OnKeyDown(key, 0, false);
                for (int n = 0; n < kHoldFrames && std::fabs(wanted - seed()) > kNear && (wanted - seed()) * gap > 0; ++n) {
                    G().Frames(1);
                }
                IO_OnKeyUp(key, 0);
                G().Frames(2);
            }
            for (int n = 0; n < 2 * kNear && seed() != wanted && std::fabs(wanted - seed()) <= 2 * kNear; ++n) {
                MenuTap(seed() < wanted ? kRight : kLeft);
            }
        }
        return seed() == wanted;
    }
    // The seed the randomizer cases' layouts are walked on.
    static constexpr double kWalkedSeed = 9289;

    // The player under control, or no instance.
    kwl::Val Controlled() {
        for (int32_t object : {game::assets::kPlayerOne, game::assets::kPlayerTwo}) {
            const kwl::Val player = First(object);
            if (Exists(object) && IsTrue(F().Of(player)[isPlayer])) return player;
        }
        return kwl::Val(-4.0);
    }

    // From the arcade hub's hint shop, by a walk onto it and the up arrow,
    // back to the first map in moth-hut mode, the token resting there. Empty
    // when so, else what did not come.
    std::string FromTheHintShopToTheMap(int restFrames) {
        constexpr int kUpArrow = 38, kSettleFrames = 60, kShopFrames = 400;
        if (!G().Enter(game::assets::m0)) return "the hub was not entered";
        G().Frames(kSettleFrames);
        if (!WalkOnto(First(game::assets::oEvent_Arcade_HintShop))) return "the hint shop stands where no walk meets it";
        Press(kUpArrow);
        if (!Until([&] { return Exists(game::assets::oGUI_ScreenTransition); }, kShopFrames)) {
            return "the shop closed no screen";
        }
        if (!InRoom(game::assets::w1, kShopFrames)) return "the shop did not lead back to the map";
        if (!Until([&] { return Resting(); }, restFrames)) return "the token never rested on the map";
        return "";
    }
    // The token rests on a node of the map: its input is back and no path
    // runs.
    bool Resting() {
        const kwl::Val token = First(game::assets::oOverworldPlayer);
        return IsTrue(F().Call(fn::instance_exists, token)) && IsTrue(F().Of(token)[inputs]) &&
               V(token, path_position) == 0;
    }
    // The map's stage marker that leads to room, or no instance.
    kwl::Val MarkerTo(int32_t room) {
        const kwl::Val marker = Obj(game::assets::oOverworldPath_Marker);
        const int n = int(ToReal(F().Call(fn::instance_number, marker)));
        for (int k = 0; k < n; ++k) {
            const kwl::Val each = F().Call(fn::instance_find, marker, k);
            if (Eq(F().Of(each)[target_Room], Rm(room))) return each;
        }
        return kwl::Val(-4.0);
    }
    // The bonus warp whose mouth the stage's big saw turns in, or no
    // instance (-4).
    kwl::Val SawWarp() {
        const kwl::Val saw = First(game::assets::oHazard_BigSaw);
        kwl::Val warp;
        double nearest = 1e9;
        for (auto each : F().With(Obj(game::assets::oBonus_Warp))) {
            (void)each;
            const double off = std::abs(ToReal(F().self[x]) - V(saw, x));
            if (off < nearest) {
                nearest = off;
                warp = F().self[id];
            }
        }
        return nearest < 1 ? warp : kwl::Val(-4.0);
    }
    bool OnMarkerTo(int32_t room) {
        const kwl::Val marker = MarkerTo(room);
        const kwl::Val token = First(game::assets::oOverworldPlayer);
        return V(token, x) == V(marker, x) && V(token, y) == V(marker, y);
    }

    // The label key of the menu's selected row; -1 without a menu.
    double SelectedRow() {
        if (!Exists(game::assets::oMenu)) return -1;
        const kwl::Val menu = First(game::assets::oMenu);
        const kwl::Val key = F().Of(menu)[option][V(menu, selectedOption)];
        return IsNumber(key) ? ToReal(key) : -1;
    }

    // In stage 38b2, however entered: the controlled player's walk into the
    // pool, the dive onto its Vorido and on till the swimmer rides it.
    void RideTheVoridoInThePool() {
        constexpr int kRightKey = 39, kJumpKey = 32;
        constexpr double kSwimming = 34;
        namespace a = game::assets;
        const auto of = [&](const kwl::VarAt& name) { return V(Controlled(), name); };
        const auto where = [&] { return PlayAt(0); };
        ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(Controlled())[onGround]); }, 120)) << where();
        ASSERT_TRUE(Exists(a::oVorido)) << "no free Vorido in the pool";
        const double voridoX = V(First(a::oVorido), x);
        IO_OnKeyDown(kRightKey, 0, false);
        const bool waded = Until([&] { return of(baseState) == kSwimming && of(x) > voridoX - 60; }, 300);
        IO_OnKeyUp(kRightKey, 0);
        ASSERT_TRUE(waded) << "the walk never waded into the pool" << where();
        IO_OnKeyDown(kJumpKey, 0, false);
        G().Frames(10);
        IO_OnKeyUp(kJumpKey, 0);
        IO_OnKeyDown(kRightKey, 0, false);
        const bool riding = Until([&] {
            if (of(x) > voridoX + 2) IO_OnKeyUp(kRightKey, 0);
            return of(state_MOUNT_ID) != -4;
        }, 200);
        IO_OnKeyUp(kRightKey, 0);
        ASSERT_TRUE(riding && of(state_MOUNT_ID) == a::oVorido) << "the swimmer never got on the Vorido" << where();
    }
    // Out of a bonus room by the pause menu's exit row and its yes; whether
    // the stage came back.
    bool OutByThePauseMenu(int32_t stage) {
        constexpr int kEscape = 27, kEnter = 13, kDown = 40, kRight = 39;
        constexpr double kExitBonusRow = 260, kYesRow = 80;
        constexpr int kMenuFrames = 60;
        const auto menuTakesInput = [&] {
            const kwl::Val menu = First(game::assets::oMenu);
            return Exists(game::assets::oMenu) && V(menu, menuActive) > 2 && V(menu, menuInputLockout) == 0;
        };
        if (!Until([&] { return !IsTrue(F().global[g::room_JustStarted]) && TakesInput(); }, 300)) return false;
        Press(kEscape);
        if (!Until(menuTakesInput, kMenuFrames)) return false;
        for (int n = 0; n < 12 && SelectedRow() != kExitBonusRow; ++n) {
            Press(kDown);
            Until(menuTakesInput, kMenuFrames);
        }
        if (SelectedRow() != kExitBonusRow) return false;
        Press(kEnter);
        if (!Until(menuTakesInput, kMenuFrames)) return false;
        Press(kRight);
        if (SelectedRow() != kYesRow) return false;
        Press(kEnter);
        return Until([&] { return G().Room() == stage && !IsTrue(F().global[g::isBonus]); }, 400);
    }

    // The room, the first player's place and the runtime error reports
    // since `since`, for a failure's message.
    std::string PlayAt(int since) {
        std::string at = " in room " + std::to_string(G().Room());
        if (Exists(game::assets::kPlayerOne)) {
            const kwl::Val player = First(game::assets::kPlayerOne);
            at += ", player at " + std::to_string(V(player, x)) + "," + std::to_string(V(player, y));
        }
        return at + G().Errors(since);
    }

    // ---- a game pad, plugged in and played as a person plays one ----
    // The pad is a virtual joystick, which the runner's gamepad poll sees
    // as any plugged-in pad: a change takes effect from the frame after it,
    // as a hand on a pad does.

    // Where a kind of pad has its controls: the raw button of each role, the
    // d-pad as hat 0 or as four buttons, the axes of the left stick and the
    // triggers (-1 for none). Triggers rest at the low end of their axis.
    enum PadRole { kPadA, kPadB, kPadX, kPadY, kPadBack, kPadStart, kPadLB, kPadRB, kPadRoles };
    struct PadKind {
        padtest::VirtualPadDesc desc;
        int buttons[kPadRoles];
        int dpad[4];  // up, down, left, right as buttons; -1: hat 0
        int stickX, stickY, triggers[2];
    };
    // An Xbox 360 pad, as SDL reads one: the runner gives it an XInput slot.
    static const PadKind& XboxPad() {
        static const PadKind kind{{"Xbox 360 Controller", 0x045E, 0x028E, 6, 11, 1, true},
                                  {0, 1, 2, 3, 6, 7, 4, 5}, {-1, -1, -1, -1}, 0, 1, {2, 5}};
        return kind;
    }
    // A DualShock 4 pad, in the layout SDL maps a virtual one by: the runner
    // reads it through that mapping.
    static const PadKind& DualShockPad() {
        static const PadKind kind{{"PS4 Controller", 0x054C, 0x05C4, 6, 15, 0, true},
                                  {0, 1, 2, 3, 4, 6, 9, 10}, {11, 12, 13, 14}, 0, 1, {4, 5}};
        return kind;
    }
    // A Switch-style pad of a maker the type table does not list, which the
    // input library types by its description; SDL maps it as it maps the
    // DualShock pad.
    static const PadKind& SwitchStylePad() {
        static const PadKind kind{{"Wireless Gamepad for Switch", 0x3F3F, 0x0101, 6, 15, 0, true},
                                  {0, 1, 2, 3, 4, 6, 9, 10}, {11, 12, 13, 14}, 0, 1, {4, 5}};
        return kind;
    }
    struct Pad {
        int handle = -1;
        const PadKind* kind = nullptr;
        explicit operator bool() const { return handle >= 0; }
    };
    // Plugs a pad in, at rest; no pad when SDL refuses one. SDL starts a
    // virtual pad's axes 4 and 5 at the low end, as triggers in its own
    // layout, which on a pad of another layout is a stick held over: every
    // axis is set to its rest here, the sticks centred.
    Pad PlugPad(const PadKind& kind) {
        Pad pad{padtest::VirtualPad_Attach(kind.desc), &kind};
        if (!pad) return pad;
        for (int axis = 0; axis < kind.desc.axes; ++axis) {
            const bool trigger = axis == kind.triggers[0] || axis == kind.triggers[1];
            PadAxis(pad, axis, trigger ? -1 : 0);
        }
        return pad;
    }
    // Frames until the input library holds a record for each of count pads,
    // at most limit; whether it came. The library reads a pad only once a
    // quarter second of the runner's clock, which is real time, has passed
    // since it saw the pad: frames here run faster than a person's, so the
    // rest of that time is waited out without frames, as a person's frames
    // would have covered it.
    bool PadsSeen(int count, int limit) {
        int seen = 0;
        double start = 0;
        const bool held = Until([&] {
            kwl::Val records = F().Call(input_global_)[gamepads_];
            seen = 0;
            start = 0;
            for (int k = 0, n = int(ToReal(F().Call(fn::array_length, records))); k < n; ++k) {
                kwl::Val record = records[k];
                if (!IsStruct(record)) continue;
                ++seen;
                start = std::max(start, ToReal(record[scan_start_time_]));
            }
            return seen == count;
        }, limit);
        while (held && double(Timing_Time() / 1000) <= start) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return held;
    }
    void UnplugPad(Pad& pad) {
        if (pad) padtest::VirtualPad_Detach(pad.handle);
        pad.handle = -1;
    }
    void PadButton(const Pad& pad, PadRole role, bool down) {
        padtest::VirtualPad_SetButton(pad.handle, pad.kind->buttons[role], down);
    }
    // A short press, as Press is for a key: down for a few frames, then up,
    // and a moment after.
    void PadTap(const std::function<void(bool down)>& set) {
        set(true);
        G().Frames(4);
        set(false);
        G().Frames(10);
    }
    void PadPress(const Pad& pad, PadRole role) {
        PadTap([&](bool down) { PadButton(pad, role, down); });
    }
    // A short press of the d-pad in the directions of bits.
    void PadDpadPress(const Pad& pad, uint8_t bits) {
        PadTap([&](bool down) { PadDpad(pad, down ? bits : 0); });
    }
    // A raw axis of the pad, from -1 to 1.
    void PadAxis(const Pad& pad, int axis, double value) {
        padtest::VirtualPad_SetAxis(pad.handle, axis,
                                    int16_t(value <= -1 ? -32768 : value >= 1 ? 32767 : value * 32767));
    }
    // The left stick, each of x and y from -1 to 1 (y grows downwards).
    void PadStick(const Pad& pad, double x, double y) {
        PadAxis(pad, pad.kind->stickX, x);
        PadAxis(pad, pad.kind->stickY, y);
    }
    // The d-pad, in SDL's hat bits (1 up, 2 right, 4 down, 8 left; 0 at rest).
    void PadDpad(const Pad& pad, uint8_t bits) {
        if (pad.kind->dpad[0] < 0) {
            padtest::VirtualPad_SetHat(pad.handle, 0, bits);
            return;
        }
        const uint8_t order[4] = {1, 4, 8, 2};
        for (int k = 0; k < 4; ++k) padtest::VirtualPad_SetButton(pad.handle, pad.kind->dpad[k], (bits & order[k]) != 0);
    }
    // SDL's hat bit for down, and the frames a menu takes to open.
    static constexpr uint8_t kHatDown = 4;
    static constexpr int kMenuOpenFrames = 60;
    // The menu is open and its rows follow the pad (it counts its first
    // frames in).
    bool MenuTakesInput() { return Exists(game::assets::oMenu) && V(First(game::assets::oMenu), menuActive) > 2; }
    // Down the menu's rows with the d-pad to the row of key.
    bool DownTo(const Pad& pad, int key) {
        for (int n = 0; n < 12 && SelectedRow() != key; ++n) PadDpadPress(pad, kHatDown);
        return SelectedRow() == key;
    }
    // Down to the row of key, and A on it; whether the menu takes input
    // again after it.
    bool Choose(const Pad& pad, int key) {
        if (!DownTo(pad, key)) return false;
        PadPress(pad, kPadA);
        return Until([&] { return MenuTakesInput(); }, kMenuOpenFrames);
    }
    // Down the menu's rows by the keyboard to the row of key, and Return on
    // it; whether the menu takes input again after it.
    bool ChooseByKeys(int key) {
        constexpr int kDownKey = 40, kReturnKey = 13;
        for (int n = 0; n < 12 && SelectedRow() != key; ++n) {
            Press(kDownKey);
            Until([&] { return MenuTakesInput(); }, kMenuOpenFrames);
        }
        if (SelectedRow() != key) return false;
        Press(kReturnKey);
        return Until([&] { return MenuTakesInput(); }, kMenuOpenFrames);
    }
    // The menu is open and takes the next press: its first frames counted
    // in and no input lockout left.
    bool MenuTakesAPress() {
        if (!Exists(game::assets::oMenu)) return false;
        const kwl::Val menu = First(game::assets::oMenu);
        return V(menu, menuActive) > 2 && V(menu, menuInputLockout) == 0;
    }
    // From the title once its prompt has risen, by the keys: Return opens
    // the menu, Return on its options row the options, and Down goes to the
    // language row. Empty when that row is selected, else the step that did
    // not come.
    std::string OntoTheLanguageRow() {
        constexpr int kDownKey = 40, kReturnKey = 13, kOptionsRow = 131, kLanguageRow = 220, kTitleFrames = 600;
        const auto settle = [&] { return Until([&] { return MenuTakesAPress(); }, kMenuOpenFrames); };
        const auto downTo = [&](int key) {
            for (int n = 0; n < 24 && SelectedRow() != key; ++n) {
                Press(kDownKey);
                settle();
            }
            return SelectedRow() == key;
        };
        if (!TitlePromptRisen(kTitleFrames)) return "the title's prompt never came";
        Press(kReturnKey);
        if (!settle()) return "the title menu did not open";
        if (!downTo(kOptionsRow)) return "the title menu shows no options row";
        Press(kReturnKey);
        if (!settle()) return "the options did not open";
        if (!downTo(kLanguageRow)) return "the options show no language row";
        return "";
    }
    // On the language row, Right until the language is the one of index
    // language; whether it came to it.
    bool RightToLanguage(double language) {
        constexpr int kRightKey = 39;
        for (int n = 0; n < 18 && ToReal(F().global[g::option_Language]) < language; ++n) {
            Press(kRightKey);
            Until([&] { return MenuTakesAPress(); }, kMenuOpenFrames);
        }
        return ToReal(F().global[g::option_Language]) == language;
    }
    // Stage 29's first bonus room: the hook swaying along a horizontal path
    // past its three others, and the first player caught by it: a walk to
    // under its path, and a jump up into it as it passes over. The hook, or
    // -4 when the room holds none; failure names the step that did not come.
    kwl::Val CaughtByTheSwayingHook(std::string& failure) {
        constexpr int kRightKey = 39, kJumpKey = 32, kWalkUnderFrames = 600, kStopFrames = 120;
        kwl::Val hook(-4.0);
        for (const kwl::Val& g : All(game::assets::oGrabba)) {
            if (std::abs(V(g, xstart) - 480) < 1) hook = g;
        }
        if (ToReal(hook) < 0) return failure = "the room holds no swaying hook", hook;
        const kwl::Val player = First(game::assets::kPlayerOne);
        IO_OnKeyDown(kRightKey, 0, false);
        const bool there = Until([&] { return V(player, x) >= 440; }, kWalkUnderFrames);
        IO_OnKeyUp(kRightKey, 0);
        if (!there) return failure = "the walk never came under the hook's path", hook;
        if (!Until([&] { return V(player, speed_H) == 0 && IsTrue(F().Of(player)[onGround]); }, kStopFrames)) {
            return failure = "the walker never stood still", hook;
        }
        const kwl::Val me = F().Of(player)[id];
        const bool over = Until([&] {
            const double middle = (V(hook, bbox_left) + V(hook, bbox_right)) * 0.5;
            return std::abs(middle - (V(player, bbox_left) + V(player, bbox_right)) * 0.5) < 12;
        }, 400);
        if (!over) return failure = "the hook never came over", hook;
        IO_OnKeyDown(kJumpKey, 0, false);
        const bool held = Until([&] {
            return V(player, baseState) == 19 && ToReal(F().Of(hook)[state_GRABBED_ID]) == ToReal(me);
        }, 60);
        IO_OnKeyUp(kJumpKey, 0);
        if (!held) failure = "the jump never reached the hook";
        return hook;
    }
    // Neither character's life lost.
    bool BothAlive() {
        return ToReal(F().global[g::player_isDead][0]) == 0 && ToReal(F().global[g::player_isDead][1]) == 0;
    }
    // The middle of an instance's box along x.
    double MidX(const kwl::Val& inst) { return (V(inst, bbox_left) + V(inst, bbox_right)) / 2; }
    // Whether two instances' boxes overlap.
    bool Overlaps(const kwl::Val& p, const kwl::Val& inst) {
        return V(p, bbox_right) >= V(inst, bbox_left) && V(p, bbox_left) <= V(inst, bbox_right) &&
               V(p, bbox_bottom) >= V(inst, bbox_top) && V(p, bbox_top) <= V(inst, bbox_bottom);
    }
    // Walks the first player along the floor by the arrows until it is over
    // the instance's middle, lets go and lets it come to a stop; whether it
    // stands on the ground touching the instance.
    bool WalkOnto(const kwl::Val& target) {
        constexpr int kLeftKey = 37, kRightKey = 39, kWalkOntoFrames = 600, kStopFrames = 30;
        const kwl::Val player = First(game::assets::kPlayerOne);
        const bool rightwards = MidX(player) < MidX(target);
        const int key = rightwards ? kRightKey : kLeftKey;
        IO_OnKeyDown(key, 0, false);
        const bool reached = Until([&] {
            return rightwards ? MidX(player) >= MidX(target) - 4 : MidX(player) <= MidX(target) + 4;
        }, kWalkOntoFrames);
        IO_OnKeyUp(key, 0);
        G().Frames(kStopFrames);
        return reached && IsTrue(F().Of(player)[onGround]) && Overlaps(player, target);
    }
    // The pause menu opened by the keyboard, the row of key chosen and
    // confirmed, and yes to the question it may ask; false when the menu or
    // the row is not there.
    bool FromThePauseMenu(double key) {
        constexpr int kEscapeKey = 27, kDownKey = 40, kReturnKey = 13, kRightKey = 39;
        constexpr double kYesRow = 80, kNoRow = 81;
        for (int tries = 0; tries < 10 && !Exists(game::assets::oMenu); ++tries) Press(kEscapeKey);
        if (!Exists(game::assets::oMenu)) return false;
        for (int rows = 0; rows < 8 && SelectedRow() != key; ++rows) Press(kDownKey);
        if (SelectedRow() != key) return false;
        Press(kReturnKey);
        if (Exists(game::assets::oMenu) && (SelectedRow() == kNoRow || SelectedRow() == kYesRow)) {
            for (int sides = 0; sides < 2 && SelectedRow() != kYesRow; ++sides) Press(kRightKey);
            if (SelectedRow() == kYesRow) Press(kReturnKey);
        }
        return true;
    }
    // The stage the game is in started again from its start by the pause
    // menu's restart, as a player gives up a play of it: the restart ends
    // the checkpoint the play took (and wipes the stage's copy of it) and
    // the stage's event it set off. Empty when the stage is back in play
    // without either, else the step that did not come.
    std::string StageRestartedByThePauseMenu() {
        constexpr double kRestartStageRow = 101;
        constexpr int kRestartFrames = 300;
        const int32_t stage = G().Room();
        if (!FromThePauseMenu(kRestartStageRow)) return "no restart on the pause menu";
        if (!Until([&] {
                return G().Room() == stage && !IsTrue(F().global[g::player_Checkpoint]) &&
                       !IsTrue(F().global[g::stageEvent]) && TakesInput();
            }, kRestartFrames)) {
            return "the restart did not start the stage again afresh";
        }
        return "";
    }
    // Whether the game holds what a play of a stage leaves and only giving
    // the stage up ends: a checkpoint taken, the stage's copy of one (which
    // places the players at it when the stage is next entered, map or not),
    // or the stage's event set off (the well's rumble in stage 28, which the
    // stage's rooms start up as if it still ran).
    bool HoldsAStagesPlay() {
        return IsTrue(F().global[g::player_Checkpoint]) || IsTrue(F().global[g::stageEvent]) ||
               ToReal(F().global[g::player_Checkpoint_Stage][0]) >= 0;
    }
    // Whether a player rides a mount a play took (a statue's creature, a
    // free one caught): the game carries such a ride on from room to room.
    // A mount the room turned the players into (stage 45's Zader, stage 46's
    // Vorido) is the room's own and goes with the room.
    bool RidesATakenMount() {
        for (auto each : F().With(Obj(game::assets::pPlayer))) {
            (void)each;
            if (IsTrue(F().self[isPlayer]) && ToReal(F().self[state_MOUNT_ID]) != -4 &&
                !IsTrue(F().self[mountTransformation])) {
                return true;
            }
        }
        return false;
    }
    // What a play of a stage left given up as a player gives it up, by the
    // pause menu's restart of the stage. The restart is on the menu of a
    // stage only: from a bonus room, a minigame, a map or a hub the player
    // first goes into the first stage, and restarts that. Empty when nothing
    // is left (or nothing was), else the step that did not come.
    std::string StagesPlayGivenUp() {
        constexpr int kEscapeKey = 27, kCloseFrames = 60;
        if (!HoldsAStagesPlay()) return "";
        if (StageRestartedByThePauseMenu().empty()) return "";
        for (int n = 0; n < 6 && Exists(game::assets::oMenu); ++n) {
            Press(kEscapeKey);
            Until([&] { return !Exists(game::assets::oMenu); }, kCloseFrames);
        }
        if (!IntoStage(game::assets::s1, 300)) return "the first stage was not entered to restart";
        return StageRestartedByThePauseMenu();
    }
    // Out of a minigame as a player leaves one, through the arcade hub,
    // which ends its mode: a map or the title reached straight from a
    // minigame's room would keep the mode, and with it sprite tables that
    // hold no mount for the next stage's ride. Empty when no minigame's mode
    // holds, else the step that did not come.
    std::string OutOfAMinigame() {
        if (ToReal(F().global[g::mode_Minigame]) == 0) return "";
        if (!G().Enter(game::assets::m0)) return "the arcade hub was not entered";
        if (!Until([&] { return ToReal(F().global[g::mode_Minigame]) == 0; }, 30)) {
            return "the arcade hub kept the minigame mode";
        }
        return "";
    }
    // The room entered afresh as a player comes to a stage, from the first
    // map: the players start at the room's start, on foot until the room
    // puts its own mount on. The map sets down the mount the last stage put
    // on; a room entered straight from a stage ridden on Zader would make
    // its players as Zader's riders, raised 20 px to its flight. What an
    // earlier play of a stage left (a checkpoint, the stage's copy of it,
    // the stage's event) is first given up as a player gives it up, by the
    // pause menu's restart of the stage: the map reached straight from a
    // stage holding a checkpoint would not forget it, as the players are
    // placed at the checkpoint as they appear there, before the map clears
    // it, and the marker that placement leaves on the map is taken at once,
    // so that every stage entered after starts the players at the
    // checkpoint's spot. A minigame is left by the arcade hub first. Empty
    // when the room began afresh, else the step that did not come.
    std::string EnteredFromTheFirstMap(int32_t room) {
        const std::string givenUp = StagesPlayGivenUp();
        if (!givenUp.empty()) return givenUp;
        const std::string out = OutOfAMinigame();
        if (!out.empty()) return out;
        if (!G().Enter(game::assets::w1)) return "the first map was not entered";
        G().Frames(2);
        if (!G().Enter(room)) return "the room was not entered from the map";
        if (IsTrue(F().global[g::player_Checkpoint])) return "the room began at a checkpoint";
        return "";
    }
    // The room a case starts from, entered afresh: from the first map, as a
    // player comes to it (EnteredFromTheFirstMap), so that nothing an
    // earlier case's play of a stage left (a checkpoint, the stage's event,
    // the room's own mount) still holds. A ride the case took is carried
    // into the room by the game's own room change instead, as the game
    // carries it on from room to room. Empty when the room began afresh,
    // else the step that did not come.
    std::string EnteredAfresh(int32_t room) {
        if (!RidesATakenMount()) return EnteredFromTheFirstMap(room);
        if (HoldsAStagesPlay()) return "a ride carried on with a stage's play held";
        if (!G().EnterAfresh(room)) return "the room was not entered";
        return "";
    }
    // The same by way of the title, as a player who quits to it comes back
    // to a stage: the title sets the mounts down too, and ends the run's
    // modes an earlier case chose (chaos, the randomizer's seed, the soul
    // link). What a stage's play left is given up and a minigame left
    // first, since the title forgets neither a checkpoint nor a minigame's
    // mode. Empty when the room began afresh, else the step that did not
    // come.
    std::string EnteredFromTheTitle(int32_t room) {
        constexpr int kTitleFrames = 5;
        const std::string givenUp = StagesPlayGivenUp();
        if (!givenUp.empty()) return givenUp;
        const std::string out = OutOfAMinigame();
        if (!out.empty()) return out;
        if (!G().Enter(game::assets::sTitle)) return "the title was not entered";
        G().Frames(kTitleFrames);
        return EnteredFromTheFirstMap(room);
    }
    // From the room's start the first player runs right into the Hue
    // statue, waits for the creature it lets out and jumps onto it. Empty
    // when it rides the creature, else the step that did not come.
    std::string RideTheStatuesHue() {
        constexpr int kRightKey = 39, kJumpKey = 32, kWalkFrames = 600, kJumpFrames = 120, kOutFrames = 400;
        const kwl::Val player = First(game::assets::kPlayerOne);
        IO_OnKeyDown(kRightKey, 0, false);
        const bool bumped = Until([&] {
            return Exists(game::assets::oHelperStatue_Hue) &&
                   V(First(game::assets::oHelperStatue_Hue), collisionSuccess) != -4;
        }, kWalkFrames);
        IO_OnKeyUp(kRightKey, 0);
        if (!bumped) return "the player never bumped the Hue statue";
        if (!Until([&] {
                return Exists(game::assets::kZiv) && IsTrue(F().Of(First(game::assets::kZiv))[onGround]);
            }, kOutFrames)) {
            return "the statue let no creature out";
        }
        IO_OnKeyDown(kJumpKey, 0, false);
        const bool mounted = Until([&] { return V(player, state_MOUNT_ID) == game::assets::kZiv; }, kJumpFrames);
        IO_OnKeyUp(kJumpKey, 0);
        return mounted ? "" : "the jump never landed on the creature";
    }
    // Paused by the keyboard, the switch on the row of key chosen on the
    // options' page of pageKey, every page closed again and the game back
    // in play. Empty when so, else the step that did not come.
    std::string OptionChosenByKeys(int pageKey, int key) { return OptionChosenByKeys({pageKey}, key); }
    // The same on a page reached through the pages of pageKeys in turn.
    std::string OptionChosenByKeys(std::initializer_list<int> pageKeys, int key) {
        return OptionsChosenByKeys(pageKeys, {key});
    }
    // The same with each row of keys chosen in turn on that page.
    std::string OptionsChosenByKeys(std::initializer_list<int> pageKeys, std::initializer_list<int> keys) {
        constexpr int kEscapeKey = 27, kOptionsRow = 131, kBackInPlayFrames = 240;
        Press(kEscapeKey);
        if (!Until([&] { return MenuTakesInput(); }, kMenuOpenFrames)) return "the pause opened no menu";
        if (!ChooseByKeys(kOptionsRow)) return "no options row";
        for (int pageKey : pageKeys) {
            if (!ChooseByKeys(pageKey)) return "no options page " + std::to_string(pageKey);
        }
        for (int key : keys) {
            if (!ChooseByKeys(key)) return "no row " + std::to_string(key);
        }
        for (int n = 0; n < 6 && Exists(game::assets::oMenu); ++n) {
            Press(kEscapeKey);
            Until([&] { return !Exists(game::assets::oMenu) || MenuTakesInput(); }, kMenuOpenFrames);
        }
        if (!Until([&] { return !Exists(game::assets::oMenu) && TakesInput(); }, kBackInPlayFrames)) {
            return "the menu never closed";
        }
        return "";
    }
    // Two players switched on from the options' two-player page, the game
    // back in play. Empty when so, else the step that did not come.
    std::string TwoPlayersSwitchedOn() {
        constexpr int kTwoPlayerPageRow = 210, kTwoPlayersRow = 211;
        const std::string chosen = OptionChosenByKeys(kTwoPlayerPageRow, kTwoPlayersRow);
        if (!chosen.empty()) return chosen;
        if (ToReal(F().global[g::option_Controls_Multiplayer]) != 1) return "the switch did not turn two players on";
        return "";
    }
};

// What a started game's start-up sets up before the game: a save area of its
// own for project, as the executable's start-up sets one up beside its
// package; with saves, a copy of that folder in it first.
inline StartedGame::Prelude OwnSaveArea(const char* project, const std::string& saves = "") {
    return [project, saves](const std::string& root) {
        namespace fs = std::filesystem;
        iotest::ForgetSaveAreaFolders();
        SaveArea_SetGameFile((root + "/data.win").c_str());
        iotest::SetSaveProject(project, false);
        std::error_code ignored;
        fs::create_directories(Save_GetPrePend(), ignored);
        if (!saves.empty()) {
            fs::copy(saves, Save_GetPrePend(), fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                     ignored);
        }
    };
}

// The same save area, holding the files (name, bytes) besides, as a
// player's save folder holds them when the game starts.
inline StartedGame::Prelude OwnSaveAreaHolding(const std::vector<std::pair<std::string, std::string>>& files,
                                               const std::string& saves = "") {
    const StartedGame::Prelude area = OwnSaveArea("Kilnworks", saves);
    return [area, files](const std::string& root) {
        area(root);
        for (const auto& [name, bytes] : files) std::ofstream(Save_GetPrePend() + name, std::ios::binary) << bytes;
    };
}

// The draw events run while it lives, as they do on every frame of the
// running game (the tests run most frames without them, as drawing a frame
// of the game's surface in software costs far more than its step).
struct Drawing {
    Drawing() { g_DrawEventsEnabled = true; }
    ~Drawing() { g_DrawEventsEnabled = false; }
};

// A test program's one game, started on the stand-in package the first time
// a test asks for it; each test begins with no error report of its own and
// ends with the arrows and the jump key let go.
class OneGamePlay : public ::testing::Test, protected KeyPlay {
protected:
    static constexpr int kArrowKeys[] = {37, 38, 39, 40};
    static constexpr int kJumpKey = 32;
    StartedGame& G() override {
        static auto* game = new StartedGame(game::BuildPackage());
        return *game;
    }
    void SetUp() override {
        ASSERT_TRUE(G().ok()) << G().why() << G().console().text;
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        for (int key : kArrowKeys) IO_OnKeyUp(key, 0);
        IO_OnKeyUp(kJumpKey, 0);
        IO_Poll();
    }
    // Once per program: the first stage's turtle, brought into the party by
    // a walk to it. Empty when it joined, else what did not come.
    std::string Party() {
        static const std::string joined = [this]() -> std::string {
            constexpr int kRightArrow = 39;
            if (!G().EnterAfresh(game::assets::s1)) return "the first stage was not entered";
            G().Frames(60);
            IO_OnKeyDown(kRightArrow, 0, false);
            const bool in = UntilOffClimbables([&] { return !IsTrue(F().global[g::player_isDead][1]); }, 1200);
            IO_OnKeyUp(kRightArrow, 0);
            if (!in) return "the walk never brought the turtle in";
            if (!Until([&] { return !IsTrue(F().global[g::pause_All]); }, 240)) return "the join never ended";
            return "";
        }();
        return joined;
    }
    int m_errors = 0;
};

// A playing test on the one game that enters its stages afresh (from the
// first map, so that no checkpoint an earlier case took carries over): the
// first player, its values and its keys.
class StagePlay : public OneGamePlay {
protected:
    kwl::Val P() { return First(game::assets::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool OnGround() { return IsTrue(F().Of(P())[onGround]); }
    // The stage, entered afresh (EnteredAfresh) and played for its first
    // second.
    void EnterStage(int32_t stage) {
        ASSERT_EQ(EnteredAfresh(stage), "") << PlayAt(m_errors);
        G().Frames(60);
        ASSERT_EQ(G().Room(), stage);
    }
    void Down(int key) { IO_OnKeyDown(key, 0, false); }
    void Up(int key) { IO_OnKeyUp(key, 0); }
    // Walks up to the instance from the side the player stands on, stopping
    // a few pixels short of it.
    bool WalkUpTo(const kwl::Val& inst, int limit = 600) {
        constexpr int kLeftKey = 37, kRightKey = 39;
        const bool fromLeft = Of(x) < V(inst, x);
        const int key = fromLeft ? kRightKey : kLeftKey;
        Down(key);
        const bool near = Until([&] {
            return fromLeft ? Of(bbox_right) >= V(inst, bbox_left) - 6 : Of(bbox_left) <= V(inst, bbox_right) + 6;
        }, limit);
        Up(key);
        return near;
    }
    // The room entered afresh and played for its first second, as
    // EnterStage enters it: as a player comes to it from the map, so that
    // nothing an earlier case's play of a stage left still holds and the
    // player starts at the room's start, a ride the case took carried on.
    void EnterAfresh(int32_t room) { EnterStage(room); }
    // The same by way of the title, as a player who quits to it comes back
    // (EnteredFromTheTitle).
    void EnterAfreshOnFoot(int32_t room) {
        ASSERT_EQ(EnteredFromTheTitle(room), "") << PlayAt(m_errors);
        G().Frames(60);
        ASSERT_EQ(G().Room(), room);
    }
    // Up to the walker, hopping, until a landing on it beats it (it is gone).
    // Whether it was beaten within the frames; the keys are let go.
    bool HopUntilBeaten(const kwl::Val& walker, int frames) {
        constexpr int kRightKey = 39, kJumpKey = 32;
        const bool beaten = Until([&] {
            if (!IsTrue(F().Call(fn::instance_exists, walker))) return true;
            Of(bbox_right) < V(walker, bbox_left) + 4 ? Down(kRightKey) : Up(kRightKey);
            if (OnGround()) {
                Up(kJumpKey);
                G().Frames(1);
                Down(kJumpKey);
            }
            return false;
        }, frames);
        Up(kRightKey);
        Up(kJumpKey);
        return beaten;
    }
    // Stage 37's Hue let out of the statue past the start, entered on foot,
    // and jumped onto; the ride carries into the next stage entered.
    void RideStage37sHue() {
        constexpr int kRightKey = 39, kJumpKey = 32;
        EnterAfreshOnFoot(game::assets::s37x);
        if (HasFatalFailure()) return;
        Down(kRightKey);
        const bool bumped = Until([&] {
            return Exists(game::assets::oHelperStatue_Hue) &&
                   V(First(game::assets::oHelperStatue_Hue), collisionSuccess) != -4;
        }, 300);
        Up(kRightKey);
        ASSERT_TRUE(bumped) << "the player never bumped the Hue statue" << PlayAt(m_errors);
        ASSERT_TRUE(Until([&] {
            return Exists(game::assets::kZiv) && IsTrue(F().Of(First(game::assets::kZiv))[onGround]);
        }, 400)) << "the statue let no creature out" << PlayAt(m_errors);
        Down(kJumpKey);
        const bool mounted = Until([&] { return Of(state_MOUNT_ID) == game::assets::kZiv; }, 90);
        Up(kJumpKey);
        ASSERT_TRUE(mounted) << "the jump never landed on the creature" << PlayAt(m_errors);
    }
    // Stage 38b2's free Vorido rests on the bottom of the pool ahead of the
    // start: entered on foot, the walk wades in, a stroke up and a drift
    // right sink the swimmer onto it; the keys are let go once it rides.
    void RideThePoolsVorido() {
        EnterAfreshOnFoot(game::assets::s38b2);
        if (HasFatalFailure()) return;
        RideTheVoridoInThePool();
    }
    // Right along the floor until near the instance, then jumps steered at
    // its middle until done says so; whether it did. The keys are let go.
    bool JumpAt(const kwl::Val& target, const std::function<bool()>& done, int limit) {
        constexpr int kRightKey = 39;
        Down(kRightKey);
        const bool near = Until([&] { return Of(bbox_right) >= V(target, bbox_left) - 40; }, limit);
        Up(kRightKey);
        if (!near) return false;
        return JumpsSteeredAt(target, done, limit);
    }
    // Along the floor right up to the goal's spring: the jump from the run is
    // taken a little before it, and the arrow let go of over it, so that the
    // fall comes down onto it. Whether the landing took the goal; the keys
    // are let go.
    bool RunAndJumpOnto(const kwl::Val& spring) {
        constexpr int kRightKey = 39, kJumpKey = 32, kWalkFrames = 900, kJumpHeld = 15;
        Down(kRightKey);
        if (!Until([&] { return Of(x) >= V(spring, bbox_left) - 60; }, kWalkFrames)) {
            Up(kRightKey);
            return false;
        }
        Down(kJumpKey);
        bool landed = false;
        for (int n = 0; n < 120 && !landed; ++n) {
            G().Frames(1);
            if (n == kJumpHeld) Up(kJumpKey);
            if (Of(x) >= V(spring, bbox_left) - 10) Up(kRightKey);
            landed = V(spring, isActive) != 0;
        }
        Up(kRightKey);
        Up(kJumpKey);
        return landed;
    }
    // Jumps from where the player stands, steered at the instance's middle
    // and jumping again on each landing, until done says so; whether it did.
    // The keys are let go.
    bool JumpsSteeredAt(const kwl::Val& target, const std::function<bool()>& done, int limit) {
        constexpr int kLeftKey = 37, kRightKey = 39, kJumpKey = 32;
        Down(kJumpKey);
        const bool met = Until([&] {
            if (done()) return true;
            const double middle = MidX(target);
            Of(x) < middle - 3 ? Down(kRightKey) : Up(kRightKey);
            Of(x) > middle + 3 ? Down(kLeftKey) : Up(kLeftKey);
            if (OnGround() && Of(speed_V) >= 0) {
                Up(kJumpKey);
                G().Frames(1);
                Down(kJumpKey);
            }
            return false;
        }, limit);
        for (int key : {kJumpKey, kRightKey, kLeftKey}) Up(key);
        return met;
    }
    // Whether the player's box and the instance's overlap.
    bool Overlaps(const kwl::Val& inst) {
        return Of(bbox_right) >= V(inst, bbox_left) && Of(bbox_left) <= V(inst, bbox_right) &&
               Of(bbox_bottom) >= V(inst, bbox_top) && Of(bbox_top) <= V(inst, bbox_bottom);
    }
};

// A test that starts games of its own, each on a save area of its own set up
// as the executable's start-up sets one up beside its package, holding what
// a player's save area may hold: files put there before the start (a save
// the game wrote, edited by hand to the progress a player may have), or a
// copy of a save area an earlier run left. The game ends with the test.
class OwnGamePlay : public ::testing::Test, protected KeyPlay {
protected:
    using Files = std::vector<std::pair<std::string, std::string>>;
    StartedGame& G() override { return *m_game; }
    void TearDown() override {
        for (int key : {13, 27, 32, 37, 38, 39, 40, 90}) IO_OnKeyUp(key, 0);
        Stop();
        if (!m_kept.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_kept, ignored);
            m_kept.clear();
        }
    }
    // Ends the game and starts another on a copy of what its save area
    // holds, as a player's save folder is kept over a restart (the copy goes
    // with the test). Empty when the new game started on it, else why not.
    std::string RestartOnItsSaves() {
        namespace fs = std::filesystem;
        m_kept = G().dataRoot() + "-kept";
        std::error_code error;
        fs::remove_all(m_kept, error);
        fs::copy(m_folder, m_kept, fs::copy_options::recursive, error);
        if (error) return "the save area was not copied: " + error.message();
        if (fs::is_empty(m_kept, error)) return "the game saved nothing in " + m_folder;
        Start({}, m_kept);
        if (!m_game || !G().ok()) return "the game did not start again";
        return "";
    }
    // Ends the test's game, if one runs.
    void Stop() {
        if (!m_game) return;
        IO_Poll();
        m_game->Stop();
        m_game.reset();
    }
    // Starts a game (ending the one before) on a new save area holding the
    // files (name, bytes), after a copy of the folder copyOf's content.
    // A new game started with an Xbox pad plugged in (into pad) and seen by
    // the game, played into stage; there a press of A makes the pad the
    // player's.
    void IntoStageWithAnXboxPad(Pad& pad, int32_t stage) {
        constexpr int kPadFrames = 100, kRestFrames = 240;
        pad = PlugPad(XboxPad());
        ASSERT_TRUE(pad) << "SDL took no virtual pad";
        Start();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << PlayAt(m_errors);
        ASSERT_TRUE(IntoStage(stage, kRestFrames)) << "the player never stood in the stage" << PlayAt(m_errors);
        PadPress(pad, kPadA);
        ASSERT_TRUE(Until([&] { return ToReal(F().global[g::controls_Gamepad][0]) == 0; }, kPadFrames))
            << "the pad never became the player's" << PlayAt(m_errors);
    }
    // A new game's first stage, entered from the title and walked right on
    // the keyboard until its turtle joins the party; then back left, the
    // turtle following, until the player's box is left of where the stage's
    // goal and exits lie out of reach, standing. The walk both ways leaves
    // by a jump the stage's climbable it catches on.
    void IntoStageOneWithTheTurtle() {
        constexpr int kLeftArrow = 37, kRightArrow = 39;
        constexpr double kPlayX = 700;
        constexpr int kJoinFrames = 2400, kWalkBackFrames = 600;
        Start();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(G().Enter(game::assets::s1)) << PlayAt(m_errors);
        IO_OnKeyDown(kRightArrow, 0, false);
        const bool joined = UntilOffClimbables([&] { return !IsTrue(F().global[g::player_isDead][1]); }, kJoinFrames);
        IO_OnKeyUp(kRightArrow, 0);
        ASSERT_TRUE(joined) << "the walk never brought the turtle in" << PlayAt(m_errors);
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kSettleLimit)) << PlayAt(m_errors);
        IO_OnKeyDown(kLeftArrow, 0, false);
        const bool back =
            UntilOffClimbables([&] { return V(First(game::assets::kPlayerOne), bbox_right) < kPlayX; }, kWalkBackFrames);
        IO_OnKeyUp(kLeftArrow, 0);
        ASSERT_TRUE(back) << "the walk back never came" << PlayAt(m_errors);
        ASSERT_TRUE(Settled()) << PlayAt(m_errors);
    }
    // Both characters stand still, those under a player's control on the
    // ground (a following companion keeps no footing of its own), and the
    // stage takes input.
    bool Settled() {
        double last[2] = {-1, -1};
        return Until([&] {
            bool still = TakesInput();
            int k = 0;
            for (int32_t object : {game::assets::kPlayerOne, game::assets::kPlayerTwo}) {
                const kwl::Val who = First(object);
                const double now = V(who, x);
                const bool footing = IsTrue(F().Of(who)[onGround]) || !IsTrue(F().Of(who)[isPlayer]);
                still = still && now == last[k] && footing;
                last[k++] = now;
            }
            return still;
        }, kSettleLimit);
    }
    // How long a settling may take.
    static constexpr int kSettleLimit = 240;
    void Start(const Files& files = {}, const std::string& copyOf = "") {
        Stop();
        const StartedGame::Prelude area = OwnSaveAreaHolding(files, copyOf);
        const auto prelude = [this, area](const std::string& root) {
            area(root);
            m_folder = Save_GetPrePend();
        };
        m_game = std::make_unique<StartedGame>(game::BuildPackage(), prelude, "kw_owngame");
        ASSERT_TRUE(G().ok()) << G().why() << G().console().text;
        m_errors = Error_ReportCount();
    }

    // Starts a game on a save area holding save as file 0, and resumes it by
    // the first card on the first map, the token at rest. Empty when it came
    // there, else the step that did not come.
    // With settings, they are the settings file beside the save.
    std::string OnTheFirstMap(const std::string& save, const std::string& settings = "") {
        if (save.empty()) return "no save to start on";
        if (settings.empty()) Start({{"Save1.save", save}});
        else Start({{"Save1.save", save}, {"Settings.config", settings}});
        if (!m_game || !G().ok()) return "the game did not start";
        const std::string card = IntoTheFirstCard();
        if (!card.empty()) return card;
        if (!InRoom(game::assets::w1, 400)) return "file 0 did not resume on the first map";
        if (!Until([&] { return Resting(); }, 240)) return "the token never came to rest";
        return "";
    }

    // A game started on a new save area, and a new file of the first
    // randomizer card (file 9) made as a player makes one: its options page's
    // seed row brought to seed with the arrows, the other options left as
    // the card gives them, and its start row, which leads to the first map.
    // Empty when the game came there, else the step that did not come.
    std::string IntoANewRandomizerGame(double seed) {
        constexpr double kRandomizerFile = 9, kStartRow = 91;
        constexpr int kDownKey = 40, kEnterKey = 13, kLimit = 600;
        Start();
        if (!m_game || !G().ok()) return "the game did not start";
        const std::string card = IntoTheCardOf(kRandomizerFile);
        if (!card.empty()) return card;
        if (!Until([&] { return MenuTakesInput(); }, kLimit)) return "the new file opened no options";
        if (!SeedRowTo(seed)) return "the seed row never came to " + std::to_string(int(seed));
        for (int n = 0; n < 16 && SelectedRow() != kStartRow; ++n) MenuTap(kDownKey);
        if (SelectedRow() != kStartRow) return "the options page has no start row";
        MenuTap(kEnterKey);
        if (!InRoom(game::assets::w1, kLimit)) return "the card did not lead to the first map";
        return "";
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The whole record the game writes for a new game in file 0, taken from
    // a run of its own once per program: the title, the walk into the first
    // card and the intro it opens with. Empty when that run failed.
    const std::string& NewGameRecord() {
        static std::string record;
        if (!record.empty()) return record;
        Start();
        if (HasFatalFailure()) return record;
        EXPECT_EQ(IntoTheFirstCard(), "") << G().Errors(m_errors);
        EXPECT_TRUE(InRoom(game::assets::s61, 400)) << "the new game did not open with the intro" << G().Errors(m_errors);
        std::string written = ReadFile(m_folder + "Save1.save");
        if (!written.empty() && written.back() == '\0') written.pop_back();
        EXPECT_NE(written.find("\"stage_Players\":\"0|-1|1|1\""), std::string::npos) << written.substr(0, 400);
        Stop();
        record = written;
        return record;
    }
    // The record text with one member's value replaced (every member the
    // game writes is a text).
    static std::string With(const std::string& record, const std::string& key, const std::string& value) {
        const std::string opening = "\"" + key + "\":\"";
        std::string replaced;
        size_t from = 0;
        for (size_t at; (at = record.find(opening, from)) != std::string::npos;) {
            const size_t end = record.find('"', at + opening.size());
            if (end == std::string::npos) break;
            replaced.append(record, from, at - from).append(opening).append(value).append("\"");
            from = end + 1;
        }
        return replaced.append(record, from, std::string::npos);
    }
    // The text of a member's value, the first time the record holds it;
    // false when it holds none.
    static bool Member(const std::string& record, const std::string& key, std::string& value) {
        const std::string opening = "\"" + key + "\":\"";
        const size_t at = record.find(opening);
        if (at == std::string::npos) return false;
        const size_t end = record.find('"', at + opening.size());
        if (end == std::string::npos) return false;
        value = record.substr(at + opening.size(), end - at - opening.size());
        return true;
    }
    // The record with entries of a list member ("a|b|...") replaced, by
    // their index.
    static std::string WithEntries(const std::string& record, const std::string& key,
                                   const std::map<int, std::string>& entries) {
        std::string value;
        if (!Member(record, key, value)) return record;
        std::vector<std::string> list;
        std::stringstream text(value);
        for (std::string entry; std::getline(text, entry, '|');) list.push_back(entry);
        for (const auto& [index, value] : entries) {
            if (index >= 0 && size_t(index) < list.size()) list[size_t(index)] = value;
        }
        std::string joined;
        for (size_t k = 0; k < list.size(); ++k) joined += (k > 0 ? "|" : "") + list[k];
        return With(record, key, joined);
    }
    // The record with every entry of a list member ("a|b|...") replaced by
    // value, the list keeping its length.
    static std::string WithEvery(const std::string& record, const std::string& key, const std::string& value) {
        std::string list;
        if (!Member(record, key, list)) return record;
        std::map<int, std::string> every;
        for (int k = 0, n = int(std::count(list.begin(), list.end(), '|')) + 1; k < n; ++k) every[k] = value;
        return WithEntries(record, key, every);
    }
    // A save of file 0 as a player holds it after clearing the stages (their
    // numbers), some play time in: the characters' fields, the map (its
    // number) and the stage whose marker the token rests on. The card of the
    // file resumes it on that map. Empty when the new game's record could not
    // be taken.
    std::string ProgressSave(const std::vector<int>& cleared, const std::string& players, int map, int marker) {
        std::map<int, std::string> clears;
        for (int stage : cleared) clears[ClearIndex(stage)] = "1";
        const std::string& record = NewGameRecord();
        if (record.empty()) return "";
        return With(With(WithEntries(record, "stage_Clears", clears), "game_Time", "4321"), "stage_Players",
                    players + "|" + std::to_string(map) + "|" + std::to_string(marker));
    }
    // A file played alone whose settings bind the restart to R, as the
    // controls page stores it (the restart has no key of its own), resumed
    // on the first map with its token at rest.
    static constexpr int kRestartKey = 82;
    void AloneOnTheFirstMapWithTheRestartKey() {
        const std::string alone = ProgressSave({61}, "0|-1", 1, 61);
        ASSERT_FALSE(alone.empty());
        Start({{"Save1.save", WithEntries(alone, "game_Events", {{0, "2"}})},
               {"Settings.config", R"([{"controls_Restart":"82|-1|-1|-1"}])"}});
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheFirstCard(), "") << PlayAt(m_errors);
        ASSERT_TRUE(InRoom(game::assets::w1, 400)) << "file 0 did not resume on the first map" << PlayAt(m_errors);
        ASSERT_TRUE(Until([&] { return Resting(); }, 240)) << "the token never came to rest" << PlayAt(m_errors);
    }
    // A file with both characters resumed on the first map, the stage
    // entered from there (or first the room switchIn, where the players are
    // switched on, and the stage after it) and two players switched on from
    // the pause menu: both roam free; with settings, they are the settings
    // file beside the save. Empty when so, else the step that did not come.
    std::string BothRoamIn(int32_t stage, int32_t switchIn = -1, const std::string& settings = "") {
        const std::string both = ProgressSave({61}, "0|1", 1, 61);
        if (both.empty()) return "no save with both characters";
        const std::string resumed = OnTheFirstMap(WithEntries(both, "game_Events", {{0, "2"}}), settings);
        if (!resumed.empty()) return resumed;
        if (!G().Enter(switchIn < 0 ? stage : switchIn)) return "the room was not entered";
        G().Frames(60);
        if (!BothAlive()) return "both characters do not play";
        const std::string switched = TwoPlayersSwitchedOn();
        if (!switched.empty()) return switched;
        G().Frames(30);
        if (switchIn >= 0) {
            if (!G().Enter(stage)) return "the stage was not entered";
            G().Frames(60);
        }
        const kwl::Val second = First(game::assets::kPlayerTwo);
        if (!IsTrue(F().Of(second)[isMultiplayer_FreeRoam]) || !IsTrue(F().Of(second)[isPlayer])) {
            return "the second player does not roam free";
        }
        return "";
    }
    // From the arcade hub, which ends any minigame mode, into the auto-runner
    // minigame (s92), started under its own mode, and its thorn over the run.
    // Gives the thorn; or noone, with the step that did not come in *failed.
    kwl::Val IntoTheAutoRunnersThorn(std::string* failed) {
        namespace a = game::assets;
        const auto mode = [&] { return ToReal(F().global[g::mode_Minigame]); };
        *failed = "";
        if (!G().Enter(a::m0)) *failed = "the hub was not entered";
        else if (!Until([&] { return mode() == 0; }, 30)) *failed = "the hub kept the minigame mode";
        else if (!G().Enter(a::s92) || !Until([&] { return G().Room() == a::s92 && mode() == 2; }, 30))
            *failed = "the auto-runner was not entered";
        if (!failed->empty()) return kwl::Val(-4);
        G().Frames(2);
        if (!Exists(a::kPoppingHazardA)) *failed = "no thorn over the run";
        return failed->empty() ? First(a::kPoppingHazardA) : kwl::Val(-4);
    }

    std::unique_ptr<StartedGame> m_game;
    std::string m_folder;
    // The copy of a save area a restart started on, removed with the test.
    std::string m_kept;
    int m_errors = 0;
};

// A game of the case's own with the first player steered: its values and
// the keys.
class OwnStagePlay : public OwnGamePlay {
protected:
    kwl::Val P() { return First(game::assets::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool OnGround() { return IsTrue(F().Of(P())[onGround]); }
    void Down(int key) { IO_OnKeyDown(key, 0, false); }
    void Up(int key) { IO_OnKeyUp(key, 0); }
};

// A fixture with a walk that hops the grabber standing on the floor ahead:
// while a walk goes on, the first player jumps with Space over each grabber
// at the floor it comes near (OverFloorGrabbas), and lands past it. A walker
// meeting the grabber on the floor is bounced back off it over and over,
// and never passes it.
template <class Base>
class HopsTheGrabber : public Base {
protected:
    bool UntilPastTheGrabber(const std::function<bool()>& done, int limit) {
        constexpr int kJumpKey = 32;
        bool down = false;
        const auto hop = this->OverFloorGrabbas(this->First(game::assets::kPlayerOne), [&down](bool press) {
            down = press;
            press ? IO_OnKeyDown(kJumpKey, 0, false) : IO_OnKeyUp(kJumpKey, 0);
        });
        const bool reached = this->Until([&] {
            hop();
            return done();
        }, limit);
        if (down) IO_OnKeyUp(kJumpKey, 0);
        return reached;
    }
};

// A fixture with a walk under a climbable that leaves the first player
// facing left there. A climber grips the climbable at a column 8 px in from
// its left on the side its sprite faces away from; one facing left grips it
// with its box on the climbable wherever the box's origin sits about x.
template <class Base>
class GripsFacingLeft : public Base {
protected:
    // A walk right that comes to a stop under the climbable at about that
    // column (the arrow let go 12 px short of it, as the walk slides on),
    // and a tap of left that turns the walker round there; whether it
    // stands so, its box under the climbable.
    bool UnderFacingLeft(const kwl::Val& climbable) {
        constexpr int kLeftKey = 37, kRightKey = 39;
        const kwl::Val who = this->First(game::assets::kPlayerOne);
        const auto still = [&] { return this->Until([&] { return this->V(who, speed_H) == 0; }, 90); };
        IO_OnKeyDown(kRightKey, 0, false);
        const bool under = this->Until([&] { return this->V(who, x) >= this->V(climbable, bbox_left) - 4; }, 600);
        IO_OnKeyUp(kRightKey, 0);
        if (!under || !still()) return false;
        IO_OnKeyDown(kLeftKey, 0, false);
        this->G().Frames(1);
        IO_OnKeyUp(kLeftKey, 0);
        return still() && this->V(who, image_xscale) < 0 &&
               this->V(who, bbox_right) > this->V(climbable, bbox_left) &&
               this->V(who, bbox_left) < this->V(climbable, bbox_right);
    }
};

}  // namespace gametest
