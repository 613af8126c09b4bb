// The press-any-button screen, oGUI_PressAnyButton: placed in the title
// room. It keeps the players still for a moment, slides up a pulsing prompt
// and waits for any keyboard key or any button of a player's gamepad (on one
// console the platform port controller hands the press over). A press plays
// the confirmation sound and flashes the prompt; 23 steps later the game is
// paused, the title menu opens and the screen goes. On the desktop, after
// 900 idle steps it fades to black and plays the next attract video, then
// fades back when the video ends.
#include "game/assets/Assets.h"
#include "game/objects/frontend/FrontEnd.h"

namespace {

using kwl::Val;
using frontend::Inst;
using frontend::Obj;
using frontend::Snd;
using frontend::Spr;


using game::assets::oCutscene_Title;
using game::assets::oMenu;
using game::assets::oStage;  // plays the menu sounds and draws the prompt
using game::assets::pPlayer;
using game::assets::portController;
using game::assets::kSpriteBlack;
using game::assets::kSoundPressConfirm;

// The phases held in isActive: the intro counts up to the wait, a press
// starts the count to the menu.
constexpr double kWaiting = 60;
constexpr double kLeaveAfter = 82.2;
// The prompt starts this far below its place and eases up; presses count
// once it is this close.
constexpr double kPromptStartOffset = 200;
constexpr double kPromptEase = 0.9;
constexpr double kPressableOffset = 20;
// The prompt's pulse between white and gold, dark on every fourth step
// after a press.
constexpr double kFadeStep = 0.05;
constexpr double kFadeTop = 0.75;
constexpr double kWhite = 16777215;
constexpr double kGold = 5752309;
constexpr double kDark = 6372918;
constexpr double kPromptKey = 90;
constexpr double kPromptFont = 2;
constexpr double kGuiCentreX = 160;
constexpr double kPromptY = 142.5;
constexpr double kGuiTextPass = 64;
// The attract cycle: idle steps before a video, the cover's fade per step
// and its top (opaque from 1).
constexpr double kAttractThreshold = 900;
constexpr double kCoverStep = 0.05;
constexpr double kCoverTop = 1.25;
// A video frame covers 1280 x 720; the view shows a quarter of that.
constexpr double kVideoScale = 0.25;

}  // namespace

KWL_EVENT(kwl_Object_oGUI_PressAnyButton_Create_0) {
    Call(object_Variables);
    self[fade] = 0;
    self[fade_Direction] = 1;
    self[offset_Y] = kPromptStartOffset;
    self[isActive] = 0;
    self[clear] = 0;
    self[blackAlpha] = 0;
    self[video] = 0;
    self[attractTimer] = 0;
    self[attractThreshold] = kAttractThreshold;
    self[nowPlaying] = 0;
    Val files = Call(fn::array_create, 3, 0);
    files[0] = "Attract1.mp4"_s;
    files[1] = "Attract2.mp4"_s;
    files[2] = "Attract3.mp4"_s;
    self[videos] = files;
    self[aLength] = Call(fn::array_length, self[videos]);
    self[xbox_init_x] = false;
    self[xbox_delay] = 0;
}

namespace {

struct PressEndStep : kwl::Frame {
    using kwl::Frame::Frame;

    void Run() {
        if (Gt(self[isActive], kWaiting)) {
            if (Gt(self[isActive], kLeaveAfter)) {
                Call(pauseSet, 1, 0);
                Call(menu_Open, Obj(pPlayer));
                Call(randomizer_SetSeed, undefined);
                Call(fn::instance_destroy);
            } else {
                self[isActive] += 1;
            }
            Ease();
        } else if (Lt(self[isActive], kWaiting)) {
            Call(pauseSet, 1, 1);
            self[isActive] += 1;
        } else {
            Ease();
            if (Le(self[offset_Y], kPressableOffset) && Pressed()) {
                Call(sound_Menu, Snd(kSoundPressConfirm), undefined, undefined, Obj(oStage), undefined);
                self[isActive] = kWaiting + 1;
                Call(fn::video_close);
            }
        }
        if (Ge(self[isActive], kWaiting)) Prompt();
    }

    void Ease() {
        self[offset_Y] = self[offset_Y] * kPromptEase;
        if (Le(self[offset_Y], 1)) self[offset_Y] = 0;
    }

    bool Pressed() {
        if (Eq(global[g::_platform], "XBOX"_s)) {
            if (Not(self[xbox_init_x])) {
                for (auto port : With(Obj(portController))) self[xbox_CANPRESS] = true;
                self[xbox_init_x] = true;
                return false;
            }
            if (Eq(self[xbox_delay], 1)) {
                self[xbox_delay] = 2;
                return true;
            }
            return false;
        }
        if (IsTrue(global[g::isBonus_Countdown]) || Not(Call(fn::instance_exists, Obj(pPlayer))) ||
            IsTrue(Call(fn::instance_exists, Obj(oMenu))) || IsTrue(Call(fn::instance_exists, Obj(oCutscene_Title)))) {
            return false;
        }
        Call(pauseSet, 1, 1);
        bool pressed = false;
        for (auto each : With(Obj(pPlayer))) {
            Val device = global[g::controls_Gamepad][self[player]];
            if (Ne(self[keyboard_key], 0) || IsTrue(Call(gamepad_AnyButton, device))) {
                pressed = true;
                break;
            }
        }
        return pressed;
    }

    void Prompt() {
        self[fade] = self[fade] + self[fade_Direction] * kFadeStep;
        if (Ge(self[fade], kFadeTop) || Le(self[fade], 0)) self[fade_Direction] = -self[fade_Direction];
        Val first = kWhite;
        Val second = kGold;
        if (Gt(self[isActive], kWaiting) && IsTrue(Call(isEven, self[isActive] * 0.5))) {
            first = kDark;
            second = kDark;
        }
        Val text = Call(translate, kPromptKey, undefined, undefined);
        Val font = Call(font_Set, kPromptFont, undefined);
        Val colour = Call(fn::merge_color, first, second, self[fade]);
        Call(store_Text, kGuiCentreX, kPromptY + self[offset_Y], text, font, colour, 1, undefined, undefined, undefined,
             undefined, kGuiTextPass);
    }
};

// The attract cycle, on the desktop only.
struct PressBeginStep : kwl::Frame {
    using kwl::Frame::Frame;

    void Run() {
        if (Ne(global[g::_platform], "PC"_s)) return;
        if (Ge(self[isActive], kWaiting) && Eq(self[clear], 0)) self[attractTimer] += 1;
        if (Ge(self[attractTimer], self[attractThreshold])) {
            if (Eq(self[clear], 0)) {
                self[blackAlpha] = Clamp(self[blackAlpha] + kCoverStep, 0, kCoverTop);
                if (Eq(self[blackAlpha], kCoverTop)) OpenNext();
            }
        } else if (Gt(self[blackAlpha], 0)) {
            self[blackAlpha] = Clamp(self[blackAlpha] - kCoverStep, 0, kCoverTop);
        }
    }

    void OpenNext() {
        self[clear] = 1;
        self[attractTimer] = 0;
        Call(fn::video_open, self[videos][self[nowPlaying]]);
        self[nowPlaying] += 1;
        if (Ge(self[nowPlaying], self[aLength])) self[nowPlaying] = 0;
        Call(fn::video_set_volume, global[g::option_Audio_Sound] * 0.5 * global[g::option_Audio_Master] * 0.1);
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oGUI_PressAnyButton_Step_2, PressEndStep);
KWL_EVENT_FRAME(kwl_Object_oGUI_PressAnyButton_Step_1, PressBeginStep);

// The video player's notices: playback started, or the video ended.
KWL_EVENT(kwl_Object_oGUI_PressAnyButton_Other_70) {
    Val type = Call(fn::ds_map_find_value, self[async_load], "type"_s);
    if (Eq(type, "video_start"_s)) {
        self[video] = 1;
    } else if (Eq(type, "video_end"_s) && Eq(self[video], 1)) {
        Call(fn::video_close);
        self[blackAlpha] = 1;
        self[clear] = 0;
        self[video] = 0;
    }
}

// The playing video's frame, at the view's corner at a quarter of its size.
KWL_EVENT(kwl_Object_oGUI_PressAnyButton_Draw_0) {
    if (Eq(self[clear], 0)) return;
    Val frameResult = Call(fn::video_draw);
    if (Eq(frameResult[0], 0)) {
        Call(fn::draw_surface_ext, frameResult[1], global[g::view_X], global[g::view_Y], kVideoScale, kVideoScale, 0,
             kWhite, 1);
    }
}

// The black cover over the whole GUI.
KWL_EVENT(kwl_Object_oGUI_PressAnyButton_Draw_64) {
    Call(fn::draw_sprite_ext, Spr(kSpriteBlack), 0, 0, 0, 1, 1, 0, kWhite, self[blackAlpha]);
}

KWL_EVENT(kwl_Object_oGUI_PressAnyButton_Destroy_0) { Call(fn::video_close); }
