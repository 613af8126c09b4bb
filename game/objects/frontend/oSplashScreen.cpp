// The boot splash, oSplashScreen: it stands in the game's first room, boots
// the game (globals, the controller instances, the stage state), works out
// the platform kind and loads the settings, then plays the opening logo
// scene: the black overlay clears, the logo group drops in while the duck
// and the turtle perform, the overlay clears again and a screen transition
// leaves for the title while the group flies off the top. Holding the skip
// input shortens it.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::oSoundManager;
using game::assets::oGUI_BehindTransition;
using game::assets::oGUI_Overworld;
using game::assets::kBootControllerB;
using game::assets::kBootControllerA;
using game::assets::oInstanceBatcher_Objects;
using game::assets::kBootControllerC;
using game::assets::kBootControllerE;
using game::assets::kBootControllerD;

namespace {

using kwl::Val;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The scene's art.
using game::assets::kSpriteBlack;  // the black overlay, also the dimming
using game::assets::kSpriteLogoBack;
using game::assets::kSpriteLogoFront;
using game::assets::kSpriteTopHat;
using game::assets::kSpriteBackdrop;
using game::assets::kSpriteDuck;
using game::assets::kSpriteTurtle;
using game::assets::kSpriteTurtleJump;
using game::assets::kSpriteTurtleLanded;
// The scene's sounds.
using game::assets::kSoundTagTeam;
using game::assets::kSoundLeave;
using game::assets::kSoundDrop;
using game::assets::kSoundLand;
using game::assets::kSoundJump;
// The owner of the menu sounds.
using game::assets::oStage;
// The player characters, whose skip input is read.
using game::assets::pPlayer;
// The music controller: when it exists the controllers were made already.
using game::assets::oMusic;
// The controller instances the boot makes, in creation order.
constexpr int32_t kControllers[] = {oMusic, oSoundManager, oGUI_BehindTransition, oGUI_Overworld, kBootControllerB,
                                    kBootControllerA, oInstanceBatcher_Objects, kBootControllerC, kBootControllerE,
                                    kBootControllerD};
// The title room the splash hands over to.
using game::assets::sTitle;
// The GUI the scene is drawn in from scene 3 on.
constexpr int kGuiWidth = 320;
constexpr int kGuiHeight = 180;

// Plays a menu sound: sound, gain, and the third argument where a call gives
// it.
void SoundMenu(kwl::Frame& f, int32_t sound, double gain, const Val& third = kwl::undefined) {
    f.Call(sound_Menu, kwl::Frame::AssetRef(REF_SOUND, sound), kwl::undefined, third, Obj(oStage), gain);
}

}  // namespace

KWL_EVENT(kwl_Object_oSplashScreen_Create_0) {
    Call(boot);
    self[blackAlpha] = 1;
    self[drawAlpha] = 1;
    self[drawAlpha2] = 0;
    self[drawGUI] = 0;
    self[tHeight] = Call(fn::sprite_get_height, Spr(kSpriteLogoFront));
    self[tDistance] = self[tHeight] + 5;
    self[tX] = 0;
    self[tY] = -191 - self[tDistance];
    self[shake] = 0;
    self[duckX] = 164;
    self[duckY] = -9999;
    self[duckSprite] = Spr(kSpriteDuck);
    self[duckFrame] = 0;
    self[duckXScale] = 1;
    self[turtleX] = 156;
    self[turtleY] = -9999;
    self[turtleSprite] = Spr(kSpriteTurtle);
    self[turtleFrame] = 0;
    self[turtleXScale] = -1;
    self[topHatXScale] = 1;
    self[isFront] = 0;
    self[effectOffset_Y] = 0;
    self[skipped] = 0;
    self[skipBuffer] = 60;
    self[splashDuration] = self[skipBuffer] + 180;
    self[scene] = -1;
    self[scene_Time] = 0;
    if (!IsTrue(Call(fn::instance_exists, Obj(oMusic)))) {
        for (int32_t object : kControllers) Call(fn::instance_create_depth, self[x], self[y], 0, Obj(object));
    }
    self[depth] = -9999;
    Call(reset_StageState);
    self[platform_changed] = false;
    self[xbox_changed] = false;
}

KWL_EVENT(kwl_Object_oSplashScreen_Other_4) { Call(gameSpeed); }

KWL_EVENT(kwl_Object_oSplashScreen_Step_1) {
    Val platform = global[g::_platform];
    if (Not(self[platform_changed])) {
        self[platform_changed] = true;
        Val steamDeck = Of(Call(input_global_))[on_steam_deck_];
        if (Ne(platform, "PC"_s) && Not(steamDeck)) {
            if (Eq(platform, "PS"_s)) {
                global[g::option_Controls_ControllerFont] = 2;
                global[g::targetPlatform] = IsTrue(global[g::_enablePS5]) ? 2 : 1;
            } else if (Eq(platform, "SWITCH"_s)) {
                global[g::option_Controls_ControllerFont] = 3;
                global[g::targetPlatform] = 3;
            } else if (Eq(platform, "XBOX"_s)) {
                global[g::option_Controls_ControllerFont] = 1;
                global[g::targetPlatform] = 5;
            }
        } else {
            global[g::targetPlatform] = steamDeck;
            self[scene] = 0;
        }
        global[g::option_Controls_P1Device] = Sign(global[g::targetPlatform]);
        global[g::option_Controls_P2Device] = Ne(global[g::targetPlatform], 0) && Not(steamDeck);
    }
    if (Eq(platform, "PC"_s)) {
        if (Not(global[g::settingsLoaded])) Call(settings_Load, 1);
    } else if (Eq(platform, "XBOX"_s)) {
        if (Eq(self[xbox_changed], false)) {
            self[scene] = 0;
            self[xbox_changed] = true;
        }
    } else if (Not(global[g::settingsLoaded])) {
        global[g::settingsLoaded] = 1;
        Call(portLoad);
    }
}

namespace {

// The splash's step: the skip input, the shake, the scene, the actors.
struct SplashStep : kwl::Frame {
    Val skipHeld;

    void Run() {
        global[g::pause_All] = 1;
        skipHeld = 0;
        for (auto player : With(Obj(pPlayer))) {
            Call(canNoLonger);
            if (IsTrue(Call(cutscene_HoldToSkip))) {
                skipHeld = 1;
                break;
            }
        }
        if (Ne(self[shake], 0)) self[shake] = -(self[shake] - Sign(self[shake]) * 0.5);
        if (Eq(self[scene], 0)) {
            Scene0();
        } else if (Eq(self[scene], 1)) {
            Scene1();
        } else if (Eq(self[scene], 2)) {
            Scene2();
        } else if (Eq(self[scene], 3)) {
            Scene3();
        }
        self[duckY] = self[tY] + 180 + self[tHeight] - 19;
        self[duckFrame] += global[g::FPS][7];
        self[turtleY] = self[duckY] - 50 + self[effectOffset_Y];
    }

    // The black overlay clears.
    void Scene0() {
        self[scene_Time] += 1;
        if (Gt(self[scene_Time], 30)) {
            self[blackAlpha] = Clamp(self[blackAlpha] - 0.025, 0, 1);
            if (Le(self[blackAlpha], 0) && Ge(self[scene_Time], self[skipBuffer] * 2 - skipHeld * 2)) {
                self[scene] = 1;
                self[scene_Time] = 0;
            }
        }
    }

    // The logo drops in, the actors perform, the logo drops into place; a
    // skip fades to black and jumps to the end pose.
    void Scene1() {
        if (Eq(skipHeld, 1)) self[skipped] = 1;
        if (IsTrue(self[skipped])) {
            self[blackAlpha] = Clamp(self[blackAlpha] + 0.05, 0, 1);
            if (Ge(self[blackAlpha], 1)) {
                self[tY] = 0;
                self[effectOffset_Y] = 58;
                self[turtleSprite] = Spr(kSpriteTurtleLanded);
                self[scene] = 2;
                self[scene_Time] = 0;
                self[skipped] = 0;
            }
            return;
        }
        self[scene_Time] += 1;
        if (Gt(self[tDistance], 0)) {
            self[tY] += 2.5;
            self[tDistance] -= 2.5;
        }
        if (Eq(self[tDistance], 0)) {
            self[shake] = 1;
            self[tDistance] = -1;
        }
        if (Ge(self[scene_Time], 180)) {
            if (Eq(self[scene_Time], 180)) SoundMenu(*this, kSoundDrop, 0.5);
            self[tY] = Clamp(self[tY] + 6, -9999, 0);
            if (Ge(self[tY], 0)) {
                self[scene] = 2;
                self[scene_Time] = 0;
                self[shake] = 2;
            }
        } else if (Ge(self[scene_Time], 60)) {
            if (Lt(self[effectOffset_Y], 25)) {
                self[isFront] = 1;
                self[effectOffset_Y] += 0.5;
                self[turtleFrame] += global[g::FPS][12];
            } else if (Ge(self[scene_Time], 120)) {
                if (Eq(self[effectOffset_Y], 25)) SoundMenu(*this, kSoundJump, 0.7);
                if (Lt(self[effectOffset_Y], 58)) {
                    self[turtleSprite] = Spr(kSpriteTurtleJump);
                    self[turtleFrame] = 0;
                    self[effectOffset_Y] = Clamp(self[effectOffset_Y] + 2, 0, 58);
                    if (Eq(self[effectOffset_Y], 58)) {
                        self[turtleSprite] = Spr(kSpriteTurtleLanded);
                        self[turtleFrame] = 0;
                        self[tDistance] = 5;
                        SoundMenu(*this, kSoundLand, 0.3, 1);
                        self[shake] = 2;
                    }
                } else {
                    self[turtleFrame] += global[g::FPS][8];
                }
            }
        } else if (Eq(self[scene_Time], 30)) {
            SoundMenu(*this, kSoundTagTeam, 0.7);
        } else if (Ge(self[scene_Time], 15)) {
            self[drawAlpha2] = Clamp(self[drawAlpha2] + 0.01, 0, 0.5);
        }
    }

    // The overlay clears again, then the hand-over to the title.
    void Scene2() {
        self[blackAlpha] = Clamp(self[blackAlpha] - 0.05, 0, 1);
        if (Eq(skipHeld, 1) && Le(self[blackAlpha], 0)) {
            self[scene_Time] = self[splashDuration];
        } else {
            self[scene_Time] += 1;
        }
        if (Ge(self[scene_Time], self[skipBuffer] * 1)) {
            self[shake] = 0;
            self[scene] = 3;
            self[scene_Time] = 0;
            self[drawAlpha] = 0;
            self[drawGUI] = 1;
            EventPerform(2, 0);
        }
    }

    // The logo group leaves.
    void Scene3() {
        self[scene_Time] += 1;
        if (Ge(self[scene_Time], 54)) {
            self[tY] -= 20 + 20 * skipHeld;
            // Gone, the splash lets go of the pause it set on each of its
            // steps: left set, it would hold the title it flew off over
            // paused until a room of play cleared it (the title's pictures
            // still, its texts stopped).
            if (Lt(self[tY], -540)) {
                global[g::pause_All] = 0;
                Call(fn::instance_destroy);
            }
            self[topHatXScale] = Clamp(self[topHatXScale] + 0.05, 0.9, 1);
        } else if (Ge(self[scene_Time], 18) && Le(self[scene_Time], 51)) {
            if (Eq(self[scene_Time], 18)) SoundMenu(*this, kSoundLeave, 0.3);
            self[duckX] = -9999;
            self[turtleX] = -9999;
            self[tY] += 1;
            self[topHatXScale] = Clamp(self[topHatXScale] - 0.001, 0.9, 1);
        }
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oSplashScreen_Step_0, SplashStep);

KWL_EVENT(kwl_Object_oSplashScreen_Alarm_0) {
    Val t = Call(screenTransition, undefined, undefined, undefined, undefined, undefined, undefined, undefined,
                 undefined, undefined, undefined, undefined, 1, undefined, undefined, undefined, undefined);
    self[transition] = t;
    Of(t)[warp] = AssetRef(REF_ROOM, sTitle);
    // The transition starts in its uncovering half, which warps in its first
    // frame, while the logo group has yet to sink and fly off: the splash
    // lives on through that warp and plays its last scene over the title, in
    // GUI space, until it destroys itself. It becomes persistent only here,
    // so a boot room left any other way does not carry it along.
    self[persistent] = true;
}

namespace {

// The scene's draws in order; the dimming draw only in room space.
void DrawScene(kwl::Frame& f, bool dimming) {
    auto& self = f.self;
    const Val white = 0xFFFFFF;
    f.Call(fn::draw_sprite_ext, Spr(kSpriteBackdrop), 0, 0, 0, 1, 1, 0, white, self[drawAlpha]);
    if (dimming) {
        f.Call(fn::draw_sprite_ext, Spr(kSpriteBlack), 0, 0, 0, 1, 1, 0, white, self[drawAlpha] * self[drawAlpha2]);
    }
    f.Call(fn::draw_sprite_ext, Spr(kSpriteTopHat), 0, self[tX] + 160, self[tY] + self[shake], self[topHatXScale], 1,
           0, white, 1);
    f.Call(fn::draw_sprite, Spr(kSpriteLogoBack), 0, self[tX], self[tY] + 180 + self[shake]);
    auto turtle = [&] {
        f.Call(fn::draw_sprite_ext, self[turtleSprite], self[turtleFrame], self[turtleX], self[turtleY],
               self[turtleXScale], 1, 0, white, 1);
    };
    if (!kwl::IsTrue(self[isFront])) turtle();
    f.Call(fn::draw_sprite_ext, self[duckSprite], self[duckFrame], self[duckX], self[duckY], self[duckXScale], 1, 0,
           white, 1);
    f.Call(fn::draw_sprite, Spr(kSpriteLogoFront), 0, self[tX], self[tY] + 180 + self[shake]);
    if (kwl::IsTrue(self[isFront])) turtle();
    f.Call(fn::draw_sprite_ext, Spr(kSpriteBlack), 0, 0, 0, 1, 1, 0, white, self[blackAlpha]);
}

}  // namespace

KWL_EVENT(kwl_Object_oSplashScreen_Draw_73) {
    if (Not(self[drawGUI])) DrawScene(*this, true);
}

KWL_EVENT(kwl_Object_oSplashScreen_Draw_75) {
    Call(fn::display_set_gui_size, kGuiWidth, kGuiHeight);
    if (IsTrue(self[drawGUI])) DrawScene(*this, false);
}
