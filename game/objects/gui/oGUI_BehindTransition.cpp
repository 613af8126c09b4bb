// The in-stage HUD, oGUI_BehindTransition: one persistent instance drawn in
// GUI space under the screen transition. Its end step decides what shows this
// frame, runs the full-game and stage timers, slides the assist icons and the
// timer lines, moves the cinematic bars and queues the timer texts; its two
// GUI draw events dim the screen for a tag pause, show the hard-mode panel,
// draw the bars, the assist icons and its text queues.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The room whose cutscene keeps the HUD and its bars hidden.
constexpr int32_t kNoHudRoom = a::s62;
// Travel of the cinematic bars.
constexpr double kBarTravel = 19;
// White, and the stage timer's blue-grey.
constexpr double kWhite = 16777215;
constexpr double kStageTimerColour = 12295806;

// The assist icons, right to left: the option and the icon frame it shows.
struct AssistIcon {
    // Held as a pointer so that the option's current value is looked up at each draw; a change to
    // an assist option shows in the next draw without rebuilding anything.
    kwl::Global* option;
    int frame;
};

}  // namespace

KWL_EVENT(kwl_Object_oGUI_BehindTransition_Create_0) {
    Call(object_Variables);
    Call(text_Variables, undefined, 1);
    self[canDrawText] = 1;
    Call(store_Text, 0, 0, " "_s, 1, kWhite, 0, undefined, undefined, undefined, undefined, 64);
    Call(store_Text, 0, 0, " "_s, 1, kWhite, 0, undefined, undefined, undefined, undefined, 75);
    self[drawOffset_X3] = 0;
    self[drawOffset_Y3] = 30;
    self[minigameOffset_Y] = 0;
    self[stageTimer] = 1;
    self[t] = 0;
    // This lies between the hidden position of -19 and the fully shown 0, so the bars start partly
    // in view; with no cinematic running they need 18 end steps at half a pixel each to leave.
    self[cinematicShift] = -10;
    self[spriteSize] = Call(fn::sprite_get_height, Spr(a::kSpriteAssistIcons));
    self[spriteHalf] = Call(fn::ceil, self[spriteSize] * 0.5);
    // Distance between neighbouring icons, and between rows. A sprite 16 high gives a half of 8
    // and a step of 15.
    self[spriteOffset] = self[spriteHalf] + 7;
    self[rowCapacity] = 6;
    self[cutsceneBarSize] = kBarTravel;
    self[background_Space_Frame] = 0;
    self[background_Space_Frames] = Call(fn::sprite_get_number, Spr(a::kSpriteSpaceBackground));
    self[gui_Pointer_Frame] = 0;
    self[gui_Pointer_Frames] = Call(fn::sprite_get_number, Spr(a::kSpriteGuiPointer));
    self[gui_Icon_Frame] = 0;
    self[gui_Icon_Frames] = Call(fn::sprite_get_number, Spr(a::kSpriteGuiIcon));
    self[drawHardMode] = 0;
}

// Begin step: the text queues are emptied, except in a room's first frame.
KWL_EVENT(kwl_Object_oGUI_BehindTransition_Step_1) {
    Call(text_Variables, 9999 + global[g::room_JustStarted]);
}

// Room end: the text surfaces go and the timers' display time starts again.
KWL_EVENT(kwl_Object_oGUI_BehindTransition_Other_5) {
    Call(clear_Surface_Text);
    // Despite its name this is a frame counter, not a position: the end step adds one per frame
    // and lets drawOffset_Y3 move only once it passes 30. drawOffset_Y3 itself keeps its value
    // here.
    self[drawOffset_X3] = 0;
}

KWL_EVENT(kwl_Object_oGUI_BehindTransition_Step_2) {
    Call(draw_AnimateFrames, global[g::pause_All]);
    const bool noHudRoom = Eq(self[room], kNoHudRoom);
    if (IsTrue(global[g::option_Debug_Presentation])) {
        self[drawTimers] = false;
    } else {
        // Without a menu this stays true. Each menu visited overwrites the result, so with several
        // the last one decides, and only menu types 0 and 1 let the timers show.
        bool menuAllows = true;
        for (auto menu : With(Obj(a::oMenu))) {
            menuAllows = Eq(self[menuType], 0) || Eq(self[menuType], 1);
        }
        self[drawTimers] = Gt(global[g::stageType], 1) && menuAllows && !noHudRoom;
    }
    self[drawGameTimer] = global[g::option_Gameplay_Speedrun_Game];
    self[drawStageTimer] =
        IsTrue(self[stageTimer]) && (Gt(global[g::stageType], 3) || Ne(global[g::mode_Minigame], 0));
    self[xx1] = 4;
    self[yy1] = 175;
    self[partTimerMotion] = 1;
    self[fullTimerMotion] = 1;
    const bool counting = Gt(global[g::stageType], 3) && Not(Call(room_JustStarted, undefined, 31, undefined));
    // One frame's share in milliseconds at 60 frames a second, about 16.67. It is added per step
    // rather than measured, so a slow frame still counts as one frame. Zero means that nothing is
    // counting.
    self[t] = counting ? Val(1000.0 / 60) : Val(0);
    // A zero t or the HUD-less room stops both timers. Otherwise timer_Stop decides: 1 holds only
    // the stage timer, 2 holds both, and other values let them run.
    if (Eq(self[t], 0) || noHudRoom) {
        self[partTimerMotion] = 0;
        self[fullTimerMotion] = 0;
    } else if (Eq(global[g::timer_Stop], 1)) {
        self[partTimerMotion] = 0;
    } else if (Eq(global[g::timer_Stop], 2)) {
        self[partTimerMotion] = 0;
        self[fullTimerMotion] = 0;
    }
    // Makes room for two lines: with the full-game option at 1 the stage timer is drawn at 175 -
    // 12 = 163, above the full-game timer at 175. With the option at 0 the stage timer takes the
    // lower place.
    self[speedrunOffset_Y] = global[g::option_Gameplay_Speedrun_Game] * 12;

    // The timers: running ones grow by this frame's time; a standing one is
    // re-rounded and its digits refreshed.
    if (IsTrue(global[g::room_JustStarted])) {
        // The stage timer restarts with the room. The full-game timer is neither reset nor
        // advanced in this frame, so its total carries over from room to room.
        global[g::timer_Part] = Call(timer_Format, 0, 1, 1);
    } else {
        if (IsTrue(self[fullTimerMotion])) {
            global[g::timer_Full] += Call(timer_Format, self[t], undefined, 0);
        } else {
            global[g::timer_Full] = Call(timer_Format, global[g::timer_Full], 0, 0);
        }
        if (IsTrue(self[partTimerMotion])) {
            global[g::timer_Part] += Call(timer_Format, self[t], undefined, 1);
        } else {
            global[g::timer_Part] = Call(timer_Format, global[g::timer_Part], 1, 1);
        }
    }
    // Anchor of the rightmost icon, measured from the right edge at 320. With a half size of 8 it
    // is 311, and further icons are placed to its left.
    self[xx2] = 320 - self[spriteHalf] - 1;
    self[yy2] = self[yy1] - self[spriteHalf] + 4;

    // The cinematic bars move half a pixel a frame toward in or out.
    if (noHudRoom) {
        self[cinematicShift] = -self[cutsceneBarSize];
    } else {
        // cutscene_Cinematic at 0 subtracts 0.5 and at 1 adds 0.5, so the full travel from -19 to
        // 0 takes 38 frames. The clamp holds the bars at either end.
        self[cinematicShift] = Clamp(self[cinematicShift] - (0.5 - global[g::cutscene_Cinematic]),
                                    -self[cutsceneBarSize], 0);
        self[drawHardMode] = Call(fn::instance_exists, Obj(a::oHardMode));
    }
    self[drawOffset_X] = 150;
    // The lower bar mirrors the upper one: at a shift of 0 it sits at 180, and at -19 it has moved
    // down to 199.
    self[drawOffset_Y] = 180 - self[cinematicShift];

    // The timers and bars above must stay ahead of this return, because they have to advance even
    // while the timer display is hidden. What follows only positions and queues the display, and
    // it pauses with it.
    if (Not(self[drawTimers])) return;
    self[drawOffset_X3] += 1;
    if (Gt(self[drawOffset_X3], 30)) {
        // drawOffset_Y3 is added to the icons' height, so 0 is their resting place and 30 is
        // lowered. Only stage type 3 brings them up; any other type sends them back down, one
        // pixel a frame.
        Val towards = Eq(global[g::stageType], 3) ? Val(-1) : Val(1);
        self[drawOffset_Y3] = Clamp(self[drawOffset_Y3] + towards, 0, 30);
    }
    Val director = 0;
    // With several goals the last one visited decides; with none the value stays 0 and counts as
    // inactive.
    for (auto d : With(Obj(a::pMinigame_Goal))) director = self[isActive];
    if (Not(global[g::room_JustStarted])) {
        Val rising = (Not(director) && Eq(global[g::mode_Minigame], 5)) ? 1 : 0;
        // Adds 1 while rising and subtracts 1 otherwise, so the timer lines lift by up to 15
        // pixels over 15 frames in minigame mode 5 while no goal is found active, and settle back
        // afterwards.
        self[minigameOffset_Y] = Clamp(self[minigameOffset_Y] - 1 + 2 * rising, 0, 15);
    }
    if (IsTrue(self[drawGameTimer])) {
        Call(draw_Timer, self[xx1], self[yy1] - self[minigameOffset_Y], 1, kWhite, undefined, 0, 75);
    }
    if (IsTrue(self[drawStageTimer]) && IsTrue(global[g::option_Gameplay_Speedrun_Stage])) {
        Call(draw_Timer, self[xx1], self[yy1] - self[speedrunOffset_Y] - self[minigameOffset_Y], 1, kStageTimerColour,
             undefined, 1, 75);
    }
}

namespace {

// The hard-mode panel of one open sign (self is the sign).
void HardModePanel(kwl::Frame& f) {
    const auto& self = f.self;
    // The fade drives the whole panel: at screenFade_Max the backdrop is fully transparent and the
    // texts and arrows are spread apart; at 0 the backdrop reaches 0.85 and they have closed in to
    // their resting places.
    const Val sf = self[screenFade];
    f.Call(fn::draw_sprite_ext, Spr(a::sPixel), 0, -1, -1, 640, 360, 0, 0, (1 - sf / self[screenFade_Max]) * 0.85);
    Val text1 = f.Call(translate, 460);
    Val text2 = f.Call(translate, 461);
    Val footer;
    double gap = 22;
    Val arrow = Spr(a::kSpriteHardModeArrows);
    Val ay = f.Call(fn::sprite_get_height, arrow) * 0.5 + 90;
    // gap is captured by reference, so the branch that narrows it must do so before its first
    // arrow. With no fade the arrows sit at 138 and 182 for a gap of 22, or at 144 and 176 for 16.
    auto arrowAt = [&](int frame, bool right, double xscale, double colour, const Val& alpha) {
        Val ax = right ? Val(160 + gap + sf * 8) : Val(160 - gap - sf * 8);
        f.Call(fn::draw_sprite_ext, arrow, frame, ax, ay, xscale, 1, 0, colour, alpha);
    };
    if (Eq(self[option], 2)) {
        gap = 16;
        // Each arrow is drawn twice: first as an opaque black shape, then in its own colours at a
        // variable alpha. A dimmed arrow therefore darkens instead of letting the backdrop
        // through.
        arrowAt(4, false, 1, 0, 1);
        arrowAt(5, true, -1, 0, 1);
        text1 = f.Call(translate, 464);
        text2 = f.Call(translate, 465);
        if (Lt(self[dAlpha], 1)) self[dAlpha] += 0.1;
        if (Lt(self[tAlpha], 1)) self[tAlpha] += 0.1;
        arrowAt(5, true, -1, kWhite, self[tAlpha]);
        arrowAt(4, false, 1, kWhite, self[dAlpha]);
        footer = f.Call(translate, 467);
    } else {
        arrowAt(2, false, -1, 0, 1);
        arrowAt(3, true, 1, 0, 1);
        if (Eq(self[option], 1)) {
            text1 = f.Call(translate, 462);
            text2 = f.Call(translate, 463);
            // The highlight moves a tenth per draw, not per step. Option 1 brightens the right
            // arrow through tAlpha and dims the left one through dAlpha to about 0.2; the other
            // branch does the reverse.
            if (Gt(self[dAlpha], 0.2)) self[dAlpha] -= 0.1;
            if (Lt(self[tAlpha], 1)) self[tAlpha] += 0.1;
        } else {
            if (Gt(self[tAlpha], 0.2)) self[tAlpha] -= 0.1;
            if (Lt(self[dAlpha], 1)) self[dAlpha] += 0.1;
        }
        arrowAt(2, false, -1, kWhite, self[dAlpha]);
        arrowAt(3, true, 1, kWhite, self[tAlpha]);
        footer = f.Call(translate, 466);
    }
    f.Call(store_Text, 160, sf * 2 + 130 + 15, footer, f.Call(font_Set, 2), kWhite, 1, undefined, undefined, undefined,
           undefined, 75);
    f.Call(store_Text, 160, 49 - sf * 2, text1, f.Call(font_Set, 3), 5752309, 1, 1, 1, 4, 2, 75);
    // Fetched once because the line-break shift is computed for the same font that the text is
    // then queued with.
    Val font2 = f.Call(font_Set, 2);
    f.Call(store_Text, 160, sf * 2 + 130 + f.Call(text_LineBreakShift, text2, font2), text2, font2, kWhite, 1,
           undefined, undefined, undefined, undefined, 75);
}

}  // namespace

// Draw GUI: the tag pause's dimming with the partner blinking over it, the
// hard-mode panel, the cinematic bars, then the GUI text queue.
KWL_EVENT(kwl_Object_oGUI_BehindTransition_Draw_64) {
    if (IsTrue(Call(fn::instance_exists, Obj(a::oPlayer_Damage)))) {
        for (auto damage : With(Obj(a::oPlayer_Damage))) {
            if (IsTrue(self[invincibility])) continue;
            if (IsTrue(self[tagPause])) {
                // The rise overshoots once: 0.2, 0.4, 0.6, 0.8, then the other branch pins it at
                // 0.7. On release it falls by 0.15 a draw and ends at or just below zero, where
                // the check further down stops the drawing.
                if (Lt(self[screenFade], 0.7)) {
                    self[screenFade] += 0.2;
                } else {
                    self[screenFade] = 0.7;
                }
            } else if (Gt(self[screenFade], 0)) {
                self[screenFade] -= 0.15;
            }
            if (!Gt(self[screenFade], 0)) continue;
            Call(fn::draw_sprite_ext, Spr(a::sPixel), 0, -1, -1, 640, 360, 0, 0, self[screenFade]);
            if (Not(self[otherPlayer])) continue;
            // Inside this loop self is the partner and other is the damage object, which is why
            // the blink's memory is reached through other. The rounding changes the partner's
            // actual position, not a copy.
            for (auto partner : With(self[otherPlayer])) {
                self[x] = Call(fn::round, self[x]);
                self[y] = Call(fn::round, self[y]);
                Val colour = Call(fn::make_colour_hsv, 0, 0, 125);
                // Changes every 20 frames: frames 40 to 59 give 2, which is even and bright, and
                // 60 to 79 give 3, which is dim. Comparing with the stored value plays the coin
                // sound once per bright phase instead of on every draw.
                Val n = Call(fn::floor, global[g::frameCount_Room] * 0.05);
                if (IsTrue(Call(isEven, n))) {
                    colour = Call(fn::make_colour_hsv, 0, 0, 255);
                    if (Ne(Of(other)[lastEvenFrame], n)) Call(sound_Coin);
                }
                Of(other)[lastEvenFrame] = n;
                // The tint is passed through the partner's own image_blend, so the old value is
                // kept and must be put back after the draw, or the partner would stay tinted.
                Val blend = self[image_blend];
                self[image_blend] = colour;
                Val partnerOf = self[otherPlayer];
                Call(drawEvent_Player, self[drawOffset_X] - global[g::view_X], self[drawOffset_Y] - global[g::view_Y],
                     Of(partnerOf)[drawOffset_X], Of(partnerOf)[drawOffset_Y], self[bubbleX] - global[g::view_X],
                     self[bubbleY] - global[g::view_Y]);
                self[image_blend] = blend;
            }
        }
    }
    if (IsTrue(self[drawHardMode])) {
        for (auto sign : With(Obj(a::oHardMode))) {
            if (IsTrue(self[isActive])) HardModePanel(*this);
        }
    }
    // The comparison is strict, so bars resting at exactly -19 are skipped. The HUD-less room
    // relies on this, as the end step sets that very value there.
    if (Gt(self[cinematicShift], -self[cutsceneBarSize])) {
        Call(fn::draw_sprite_ext, Spr(a::kSpriteHudBar), 0, self[drawOffset_X], self[cinematicShift], 34, 2.6, 0, kWhite,
             1);
        Call(fn::draw_sprite_ext, Spr(a::kSpriteHudBar), 0, self[drawOffset_X], self[drawOffset_Y], 34, 2.6, 0, kWhite,
             1);
    }
    Call(draw_TextSurface);
}

// Draw GUI End: one icon per assist option in use, six to a row from the
// right, then the GUI End text queue (the timer lines).
KWL_EVENT(kwl_Object_oGUI_BehindTransition_Draw_75) {
    if (IsTrue(self[drawTimers]) && Ne(self[drawOffset_Y3], 20)) {
        // The order here is the order on screen from the right, and an option that is off leaves
        // no gap. Game speed is a number rather than a switch, so it is handled apart as order 1;
        // entry 0 is order 2. The loop's limit of 12 is these eleven entries plus one and must
        // change with them.
        const AssistIcon icons[] = {
            {&g::option_Assist_Checkpoint_Create, 3}, {&g::option_Assist_Heal_Create, 1},
            {&g::option_Assist_StageSkip, 5},         {&g::option_Assist_Infinite_Jump, 70},
            {&g::option_Assist_Invincibility_Player, 71}, {&g::option_Assist_SoulLink, 8},
            {&g::option_Assist_Checkpoint_Remove, 4}, {&g::option_Assist_Heal_Remove, 2},
            {&g::option_Assist_Retry_Remove, 72},     {&g::option_Assist_Death_Collectible, 73},
            {&g::option_Assist_Death_Enemy, 74},
        };
        Val xOffset = 0;
        Val py = self[yy2] + self[drawOffset_Y3];
        Val rows = 0;
        Val column = 0;
        for (int order = 1; order <= 12; ++order) {
            bool on = false;
            int frame = 0;
            if (order == 1) {
                Val speed = global[g::option_Assist_GameSpeed];
                // Speed 5 is the neutral setting and shows no icon; a higher speed shows frame 7
                // and a lower one frame 6.
                on = Ne(speed, 5);
                frame = Gt(speed, 5) ? 7 : 6;
            } else {
                on = IsTrue(global[*icons[order - 2].option]);
                frame = icons[order - 2].frame;
            }
            if (on) {
                Call(fn::draw_sprite, Spr(a::kSpriteAssistIcons), frame, self[xx2] - xOffset, py);
                xOffset += self[spriteOffset];
                column += 1;
            }
            // After the sixth icon the next one starts again at the right edge, one step higher.
            // At most twelve icons exist, so the second wrap comes after the last has been drawn
            // and no third row appears.
            if (Ge(column, self[rowCapacity])) {
                rows += 1;
                column -= self[rowCapacity];
                xOffset = 0;
                py -= self[spriteOffset] * rows;
            }
        }
    }
    // Kept outside the icon condition so that the queued texts are drawn even when no icons are.
    Call(draw_TextSurface);
}
