// The stage marker, oOverworldPath_Marker: a node of the overworld map that
// stands for a stage. Eleven steps after the room starts it works out its
// stage from its target room, keys the start pieces of the paths that leave
// it and opens the paths whose stage has been cleared; it stops the token
// that walks onto it, publishes its stage to the HUD, and on a confirm plays
// the entry and, 36 frames later, warps to its target room. A gate marker
// shows its collectible count and opens on a confirm once the count is
// reached; a marker outside the room walks the token into the world.
#include <cmath>

#include "game/assets/Assets.h"
#include "game/objects/overworld/Overworld.h"

using overworld::kNone;

namespace {

using game::assets::kSoundMarkerRoomEnd;
using game::assets::kSoundCoin;
using game::assets::kSpriteGateCometsOpen;
using game::assets::kSpriteGateCometsShut;
using game::assets::kSpriteGateMoonsOpen;
using game::assets::kSpriteGateMoonsShut;
using game::assets::kSpriteGateSunOpen;
using game::assets::kSpriteGateSunShut;
using game::assets::kSpriteMarkerBrokeMark;
using game::assets::kSpriteMarkerMask;
using game::assets::kSpriteMarkerPacifistMark;
using game::assets::kSpriteMarkerSecretExit;
using game::assets::kSpriteMarkerSpecial;
using game::assets::kSpriteOverworldMarker;
using game::assets::kSoundRefusal;
using game::assets::kSpriteGateIconComets;
using game::assets::kSpriteGateIconMoons;
using game::assets::kSpriteGateIconSun;
using game::assets::kWorldEntryFollower;
using game::assets::oMusic;
using game::assets::kSoundMenuOpen;
using game::assets::kSpriteTransition;
using game::assets::m03;
using game::assets::oGUI_Overworld;
using game::assets::oOverworldPath_Marker;
using game::assets::oOverworldPlayer;
using game::assets::oStage;
using game::assets::pOverworldPath;
using game::assets::s61;

// The icon the gate label shows until the marker's gate sets its own.
using game::assets::kSpriteWakeFirstFrame;

// The gates by their game event: the sprite while shut and once open.
struct GateLook {
    double event;
    int32_t shut, open;
};
constexpr GateLook kGates[] = {
    {5, kSpriteGateCometsShut, kSpriteGateCometsOpen},
    {6, kSpriteGateMoonsShut, kSpriteGateMoonsOpen},
    {7, kSpriteGateSunShut, kSpriteGateSunOpen},
};
// Moon-coin slots per stage; stages past this number have no completion mark.
constexpr int kMoonSlots = 5;
constexpr double kLastMarkedStage = 60;
// The stage slot whose completion also needs the sun coin.
constexpr double kSunStageSlot = 58;

// What each gate counts: the stage manager's total (none: the sun coin),
// how many it needs, the label's suffix and the icon.
struct GateCount {
    double event;
    kwl::Var* total;
    double needed;
    kwl::Var* suffix;
    int32_t icon;
};
const GateCount kGateCounts[] = {
    {5, &total_CometCoins, 40, &tComets, kSpriteGateIconComets},
    {6, &total_MoonCoins, 99, &tMoons, kSpriteGateIconMoons},
    {7, nullptr, 1, &tSun, kSpriteGateIconSun},
};
// The label's colour once the gate's requirement is met.
constexpr double kLabelMetColour = 5752309;
// Frames of a room during which a world-entry marker walks the token off.
constexpr double kWorldEntryFrames = 90;
// Further than any follower can be from the token.
constexpr double kFarAway = 9999;

// Frames from the confirmation to the screen transition.
constexpr double kEntryFrames = 36;
// The label text colour.
constexpr double kLabelColour = 7763681;
// A stage number that opens the marker's paths without a clear.
constexpr double kOpenWithoutClear = -9999;

}  // namespace

KWL_EVENT(kwl_Object_oOverworldPath_Marker_Create_0) {
    EventInherited();
    Call(object_Variables);
    self[target_Room] = kNone;
    self[moth_Room] = kNone;
    self[stage] = -1;
    self[alternateUnlock] = 0;
    self[secretExit] = -1;
    self[gameEvent] = -1;
    self[thisEvent] = -1;
    self[menuType] = ""_s;
    self[menuPos] = 9;
    self[cooldown_Gate] = 0;
    self[cooldown_GateMax] = 24;
    self[activated_Gate] = 0;
    self[tIcon] = Spr(kSpriteWakeFirstFrame);
    self[fColour] = kLabelColour;
    self[tGate] = ""_s;
    self[tComets] = "/40"_s;
    self[tMoons] = "/99"_s;
    self[tSun] = "/1"_s;
    self[alarm][0] = 11;
    self[alarm][1] = 15;
    Call(music_Fade, 0, 0);
    self[enteringStage] = 0;
    self[visible] = 1;
    const bool presenting = IsTrue(global[g::option_Debug_Presentation]);
    const bool allMarks = Gt(global[g::array_Events][4], 0);
    self[drawBroke] = !presenting && (allMarks || IsTrue(global[g::option_Assist_Death_Collectible]));
    self[drawPacifist] = !presenting && (allMarks || IsTrue(global[g::option_Assist_Death_Enemy]));
    self[drawFullClear] = 0;
    self[sfx_Overworld] = kNone;
}

KWL_EVENT(kwl_Object_oOverworldPath_Marker_Alarm_0) {
    // The stage, from the target room's name: "s<number>", with "x" after it
    // for the room of a secret exit.
    self[target_Room] = Call(randomizer_RoomSwitch, self[target_Room], 1);
    self[moth_Room] = self[target_Room];
    Val name = Call(fn::string_replace, Call(fn::room_get_name, self[target_Room]), "x"_s, ""_s);
    if (IsTrue(Call(fn::string_starts_with, name, "s"_s))) {
        self[stage] = Call(fn::real, Call(fn::string_split, name, "s"_s)[1]);
    }
    Call(overworld_HutToStage, self[target_Room]);

    // Keys for the start pieces that leave this marker.
    Val marker = self[id];
    Val keyStage = self[stage];
    Val keyUnlock = self[alternateUnlock];
    Val keyEvent = self[gameEvent];
    Val keyThis = self[thisEvent];
    for (auto piece : With(Obj(pOverworldPath))) {
        if (IsTrue(self[isStart]) && IsTrue(Call(fn::place_meeting, self[x], self[y], marker))) {
            self[stage] = keyStage;
            self[alternateUnlock] = keyUnlock;
            self[gameEvent] = keyEvent;
            self[thisEvent] = keyThis;
        }
    }

    // Shows every piece of the start piece's chain (self) at once.
    auto revealAtOnce = [&]() {
        Val chain = self[pathArray];
        const int count = IsTrue(Call(fn::is_array, chain)) ? int(ToReal(Call(fn::array_length, chain))) : 0;
        for (int i = 0; i < count; ++i) {
            Val piece = chain[i];
            for (auto each : With(piece)) {
                self[isActive] = 2;
                Val rows = self[spriteArray];
                self[drawArray] = IsTrue(Call(fn::is_array, rows)) ? ToReal(Call(fn::array_length, rows)) : 0.0;
                self[visible] = 1 - ToReal(self[skipVisible]);
                self[processed] = 1;
            }
        }
    };
    // Starts the animated reveal of the start piece's chain (self).
    auto revealAnimated = [&](double delay) {
        self[processed] = 1;
        Call(cutscene, 1, 1);
        self[alarm][11] = delay;
        for (auto panel : With(Obj(oGUI_Overworld))) self[stageUnlock] += 1;
    };

    // Which paths stay hidden, open at once, or are revealed.
    const double shown = 1 - ToReal(self[skipVisible]);
    for (auto piece : With(Obj(pOverworldPath))) {
        if (Not(self[isStart])) continue;
        if (IsTrue(self[stage]) && Not(self[processed])) {
            Val clear = Call(convert_ToStageClearIndex, self[stage]);
            const double index = ToReal(clear);
            if (IsTrue(global[g::array_StageClears][index]) || IsTrue(global[g::array_StageClears][index + 1])) {
                Of(marker)[visible] = shown;
            }
            const bool cleared = IsTrue(global[g::array_StageClears][index + ToReal(self[isSecret])]);
            const bool justPlayed = Eq(self[stage], global[g::overworldMode][2]) && IsTrue(global[g::overworldMode][3]);
            if (justPlayed && Eq(self[isSecret], global[g::overworldMode][4])) {
                if (cleared) revealAnimated(60);
            } else if (cleared) {
                revealAtOnce();
            }
        } else if (IsTrue(self[gameEvent]) && Not(self[processed])) {
            Val happened = global[g::array_Events][self[gameEvent]];
            if (IsTrue(happened)) Of(marker)[visible] = shown;
            if (Eq(self[thisEvent], self[gameEvent]) && Eq(happened, 0)) {
                Of(marker)[activated_Gate] = 1;
                Call(sound_SecretFound, undefined);
                Call(music_Stop);
                Call(screenshake_Impact, 0, -5);
                revealAnimated(90);
            } else if (IsTrue(happened)) {
                revealAtOnce();
            }
        } else if (Eq(self[stage], kOpenWithoutClear)) {
            if (Not(self[alternateUnlock]) || Gt(self[alternateUnlock], 1)) revealAtOnce();
        }
    }

    // Clear marks and moon-coin slots.
    if (IsTrue(self[stage])) {
        const double index = ToReal(Call(convert_ToStageClearIndex, self[stage]));
        const double slot = ToReal(self[stage]) - 1;
        const bool anyClear = IsTrue(global[g::array_StageClears][index]) || IsTrue(global[g::array_StageClears][index + 1]);
        if (IsTrue(self[drawBroke])) self[drawBroke] = IsTrue(global[g::array_StageClears_Broke][slot]) && anyClear;
        if (IsTrue(self[drawPacifist])) self[drawPacifist] = IsTrue(global[g::array_StageClears_Pacifist][slot]) && anyClear;
        if (Not(self[gameEvent]) && IsTrue(global[g::array_Events][4])) {
            self[cMoon] = -1;
            int moons = 0;
            bool allMoons = true;
            for (int i = 0; i < kMoonSlots; ++i) {
                if (Eq(global[g::array_IsMoonCoin][slot][i], -1)) break;
                self[cMoon][i] = 0;
                moons += 1;
            }
            for (int i = 0; i < kMoonSlots; ++i) {
                if (Eq(global[g::array_MoonCoins][slot][i], 2)) {
                    self[cMoon][i] = 1;
                } else if (i < moons) {
                    allMoons = false;
                }
            }
            const bool boss = ToReal(Sign(Call(isBossStage, self[stage], 1))) != 0;
            const bool beyond = Gt(self[stage], kLastMarkedStage);
            const bool uncleared = Eq(global[g::array_StageClears][index], 0) && Eq(global[g::array_StageClears][index + 1], 0);
            const bool complete = (Eq(global[g::array_StageClears][index], 2) || Eq(global[g::array_StageClears][index + 1], 2)) && allMoons &&
                                  Eq(global[g::array_CloudCoins][slot], 2) && (boss || Eq(global[g::array_CometCoins][slot], 2)) &&
                                  (slot != kSunStageSlot || IsTrue(global[g::collected_SunCoin]));
            const bool noMark = beyond || uncleared || complete;
            self[drawFullClear] = !noMark && Not(global[g::option_Debug_Presentation]);
        }
    } else if (Eq(self[stage], kOpenWithoutClear)) {
        self[drawBroke] = 0;
        self[drawPacifist] = 0;
    }

    // Sprite and mask.
    if (IsTrue(self[secretExit])) {
        self[sprite_index] = Spr(kSpriteMarkerSecretExit);
    } else {
        const GateLook* gate = nullptr;
        for (const GateLook& look : kGates) {
            if (Eq(self[gameEvent], look.event)) gate = &look;
        }
        if (gate != nullptr) {
            const bool open = IsTrue(global[g::array_Events][self[gameEvent]]) || IsTrue(self[activated_Gate]);
            self[sprite_index] = Spr(open ? gate->open : gate->shut);
            self[drawBroke] = 0;
            self[drawPacifist] = 0;
        } else if (IsTrue(Call(isBossStage, self[stage])) || Ne(Call(overworld_HutToStage, self[target_Room]), kNone)) {
            self[sprite_index] = Spr(kSpriteMarkerSpecial);
        } else {
            self[sprite_index] = Spr(kSpriteOverworldMarker);
        }
    }
    self[mask_index] = Spr(kSpriteMarkerMask);
}

KWL_EVENT(kwl_Object_oOverworldPath_Marker_Collision_oOverworldPlayer) {
    if (IsTrue(global[g::pause_All])) return;
    Val marker = self[id];
    const double markerX = ToReal(self[x]);
    const double markerY = ToReal(self[y]);
    Val markerStage = self[stage];
    // The marker shows its stage on the panel and holds the token.
    auto publishStage = [&] {
        global[g::stageNumber] = markerStage;
        global[g::HUD_StageNumber] = markerStage;
        global[g::HUD_MenuType][0] = Of(marker)[menuType];
        global[g::HUD_MenuType][1] = Of(marker)[menuPos];
        Of(marker)[isActive] = 1;
    };

    // A marker outside the room is where the token enters the world: for the
    // room's first frames the token walks off by itself, and at the end of
    // them the nearest follower is brought onto it.
    if (IsTrue(Call(outOfBounds, undefined, 1))) {
        for (auto token : With(other[id])) {
            if (Lt(global[g::frameCount_Room], kWorldEntryFrames)) self[enteringWorld] = 1;
            if (Eq(global[g::frameCount_Room], kWorldEntryFrames)) {
                self[enteringWorld] = 0;
                Val tokenId = self[id];
                double best = kFarAway;
                Val nearest = kNone;
                for (auto follower : With(Obj(kWorldEntryFollower))) {
                    const double distance = ToReal(Call(fn::distance_to_object, tokenId));
                    if (distance < best) {
                        best = distance;
                        nearest = self[id];
                    }
                }
                if (Ne(nearest, kNone)) {
                    Of(nearest)[x] = self[x];
                    Of(nearest)[y] = self[y];
                }
            }
        }
        global[g::overworldMode][3] = 0;
        return;
    }

    for (auto token : With(other[id])) {
        self[enteringWorld] = 0;
        if (Eq(Of(marker)[gameEvent], -1)) break;
        // A gate: its count and whether it reaches the requirement.
        bool met = false;
        Val kind = Of(marker)[gameEvent];
        for (const GateCount& gate : kGateCounts) {
            if (!Eq(kind, gate.event)) continue;
            if (gate.total != nullptr) {
                for (auto manager : With(Obj(oStage))) {
                    Val count = self[*gate.total];
                    met = Ge(count, gate.needed);
                    Of(marker)[tGate] = Call(fn::string, "{0}{1}"_s, count, Of(marker)[*gate.suffix]);
                }
            } else {
                met = IsTrue(global[g::collected_SunCoin]);
                for (auto manager : With(Obj(oStage))) {
                    Of(marker)[tGate] = Call(fn::string, "{0}{1}"_s, global[g::collected_SunCoin], Of(marker)[*gate.suffix]);
                }
            }
            Of(marker)[tIcon] = Spr(gate.icon);
        }
        if (IsTrue(self[isActive])) {
            if (met) {
                Of(marker)[thisEvent] = Of(marker)[gameEvent];
                for (auto gateMarker : With(marker)) EventPerform(2, 0);
            } else {
                // The press that confirmed has already raised the token's
                // lock in its begin step, and a held button confirms only
                // once, so every confirmation that reaches the gate is a new
                // press: each one is refused aloud.
                self[hold_Confirm_Lock] = 1;
                Call(sound_Menu, Snd(kSoundRefusal), undefined, undefined, Obj(oStage), undefined);
            }
        } else {
            if (met) Of(marker)[fColour] = kLabelMetColour;
            Of(marker)[cooldown_Gate] = Clamp(ToReal(Of(marker)[cooldown_Gate]) + 1, 0, Of(marker)[cooldown_GateMax]);
        }
        // A gate always takes the confirmation.
        self[isActive] = 0;
    }

    Val state = Of(other[id])[isActive];
    if (Eq(state, 0)) {
        // The walk-in: once the token's path has ended here, it is drawn
        // onto the marker half a step a frame, each axis on its own.
        Val token = other[id];
        if (Ne(Of(token)[path_position], 1)) return;
        int reached = 0;
        const double step = ToReal(Of(token)[spd]) * 0.5;
        const double dx = markerX - ToReal(Of(token)[x]);
        if (std::abs(dx) - step < -0.00001) {
            Of(token)[x] = markerX;
            reached += 1;
        } else {
            Of(token)[x] += ToReal(Sign(dx)) * step;
        }
        const double dy = markerY - ToReal(Of(token)[y]);
        if (std::abs(dy) - step < -0.00001) {
            Of(token)[y] = markerY;
            reached += 1;
        } else {
            Of(token)[y] += ToReal(Sign(dy)) * step;
        }
        if (reached != 2) return;
        if (Not(global[g::room_JustStarted])) {
            for (auto manager : With(Obj(oStage))) {
                Call(sfx_Play, Snd(kSoundCoin), 100, 0, 0.6, undefined, undefined, undefined, undefined, 0.9);
            }
        }
        Of(token)[path_position] = 0;
        Of(token)[lastPath] = kNone;
        Of(token)[inputs] = 1;
        Call(cutscene, 0, 0);
        publishStage();
    } else if (Eq(state, 1)) {
        Val token = other[id];
        if (IsTrue(global[g::mothMode][0])) {
            if (Eq(self[target_Room], Rm(m03)) || Eq(self[target_Room], Rm(s61))) {
                Of(token)[isActive] = 0;
                return;
            }
            // The offer runs inside the panel's stats row, which is laid out
            // only while the panel shows a stage: opened with no stage shown
            // it would never take a key and would hold the token for good.
            // The marker can have let its stage go while the token still
            // rests on it (the token, put here by its placement, turns to
            // face the way it jumped for that frame, and its box leaves the
            // marker for the frame's end step), so the confirmation shows
            // this marker's stage again, as the arrival does, before the
            // offer opens.
            if (Not(self[isActive])) publishStage();
            Val mothRoom = self[moth_Room];
            for (auto panel : With(Obj(oGUI_Overworld))) {
                self[mothMenu] = 1;
                self[menuDepth] = 0;
                self[menuCooldown] = 5;
                global[g::mothMode][1] = mothRoom;
            }
            Call(sound_Menu, Snd(kSoundMenuOpen), undefined, undefined, Obj(oStage), undefined);
            global[g::overworldMode][1] = self[room];
            global[g::overworldMode][2] = markerStage;
            Of(token)[isActive] = 2;
            return;
        }
        Of(token)[isActive] = 2;
        self[enteringStage] = 1;
        for (auto each : With(Obj(oOverworldPlayer))) self[enteringStage] = 1;
        Call(cutscene, 0, 1);
        Call(music_Fade, 0, 1000, 1, undefined);
    }
}

KWL_EVENT(kwl_Object_oOverworldPath_Marker_Step_2) {
    if (IsTrue(self[isActive]) && Not(Call(fn::place_meeting, self[x], self[y], Obj(oOverworldPlayer)))) {
        self[isActive] = 0;
        global[g::HUD_StageNumber] = 0;
    }

    // The gate label: placed over the marker in the GUI, queued once the
    // token has stood on the unopened gate long enough, and started over as
    // soon as the token leaves.
    if (Ne(self[cooldown_Gate], 0)) {
        self[drawOffset_X] = ToReal(self[x]) - ToReal(global[g::view_X]);
        self[drawOffset_Y] = ToReal(self[y]) - 20 - ToReal(global[g::view_Y]);
        self[drawOffset_X2] = self[drawOffset_X];
        self[drawOffset_Y2] = ToReal(self[drawOffset_Y]) - 2.5;
        if (Not(global[g::array_Events][self[gameEvent]]) && IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oOverworldPlayer)))) {
            if (Ge(self[cooldown_Gate], self[cooldown_GateMax])) {
                Val font = Call(font_Set, 1, undefined);
                Call(store_Text, self[drawOffset_X], self[drawOffset_Y], self[tGate], font, self[fColour], 1, undefined, undefined, undefined, undefined,
                     64);
                const double textWidth = ToReal(Call(fn::string_length, self[tGate])) * ToReal(global[g::fontParameters][font][1]);
                self[drawOffset_X2] = ToReal(self[drawOffset_X]) - textWidth * 0.5 - 8;
            }
        } else {
            self[cooldown_Gate] = 0;
        }
    }

    // The stage entry: the screen transition starts once, 36 frames after
    // the confirmation, and records where the player comes back to.
    if (Eq(self[enteringStage], 0)) return;
    self[enteringStage] += 1;
    if (Ne(self[enteringStage], kEntryFrames)) return;
    Val transition = Call(screenTransition, undefined, undefined, 9999, Spr(kSpriteTransition), Spr(kSpriteTransition), undefined, undefined, 6, 6,
                          undefined, undefined, undefined, undefined, undefined, 1, undefined);
    Val target = self[target_Room];
    for (auto each : With(transition)) self[warp] = target;
    if (IsTrue(global[g::mode_Randomizer]) &&
        (IsTrue(global[g::option_Randomizer_Explorer]) || IsTrue(global[g::option_Randomizer_Order_Stages]))) {
        global[g::overworldMode][6] = Call(randomizer_GetOverworld, target);
    }
    global[g::overworldMode][1] = self[room];
    global[g::overworldMode][2] = self[stage];
    global[g::overworldMode][5] = self[room];
}

// The room's music starts again if it has stopped while no reveal runs.
KWL_EVENT(kwl_Object_oOverworldPath_Marker_Alarm_1) {
    for (auto panel : With(Obj(oGUI_Overworld))) {
        if (IsTrue(self[stageUnlock])) continue;
        for (auto music : With(Obj(oMusic))) {
            if (Not(Call(fn::audio_is_playing, self[bgm_track][0]))) self[alarm][0] = 1;
        }
    }
}

KWL_EVENT(kwl_Object_oOverworldPath_Marker_Other_5) {
    self[sfx_Overworld] = Call(sfx_Play, Snd(kSoundMarkerRoomEnd), 100, 0, 0, self[sfx_Overworld], undefined, undefined, undefined, undefined);
}

KWL_EVENT(kwl_Object_oOverworldPath_Marker_Draw_73) {
    if (IsTrue(self[drawBroke])) Call(fn::draw_sprite, Spr(kSpriteMarkerBrokeMark), self[image_index], self[x], self[y]);
    if (IsTrue(self[drawPacifist])) Call(fn::draw_sprite, Spr(kSpriteMarkerPacifistMark), self[image_index], self[x], self[y]);
}

// The gate's icon, beside the label the end step queued.
KWL_EVENT(kwl_Object_oOverworldPath_Marker_Draw_64) {
    if (Ge(self[cooldown_Gate], self[cooldown_GateMax])) {
        Call(fn::draw_sprite, self[tIcon], global[g::frame_Coin], self[drawOffset_X2], self[drawOffset_Y2]);
    }
}
