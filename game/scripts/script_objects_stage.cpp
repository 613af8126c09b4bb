// The stage scripts of the script file script_objects: what a room does as it
// is entered, the stage's state, parameters and layers, counting and saving
// collectibles, the water's colours and settings, destroying objects and
// freeing what they own, and the view test with the camera helpers.
#include <cmath>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::m1;
using game::assets::w1;
using game::assets::w2;
using game::assets::w3;
using game::assets::w4;
using game::assets::w5;
using game::assets::w6;
using game::assets::w7;
using game::assets::w8;
using game::assets::sLevelSelect;
using game::assets::m0;
using game::assets::m2;
using game::assets::m3;
using game::assets::m03;
using game::assets::m4;
using game::assets::m5;
using game::assets::s91;
using game::assets::s92;
using game::assets::s93;
using game::assets::s94;
using game::assets::s95;
using game::assets::s61;
using game::assets::s62;
using game::assets::kBootControllerA;
using game::assets::kBootControllerB;
using game::assets::kBootControllerC;
using game::assets::kBootControllerD;
using game::assets::kBootControllerE;
using game::assets::oInstanceBatcher_Objects;
using game::assets::oStage_InView;
using game::assets::oParticles_Water_Front;
using game::assets::kObjectsFrontController;
using game::assets::kSpeedParticles;
using game::assets::kParticles;
using game::assets::kCollisionLayerController;
using game::assets::kParticleHolder;
using game::assets::oDayNight;
using game::assets::kWaterLayerController;

using game::assets::kBackgroundColour;
using game::assets::kBackgroundNear;
using game::assets::kLayerMarker;
using game::assets::oGUI_ButtonPrompt;
using game::assets::oGUI_Overworld;
using game::assets::oRain;
using game::assets::oInstanceBatcher_Water_Front;
using game::assets::oInstanceBatcher_Water;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val RoomRef(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The blend of the title and bonus rooms' "Background_Static_4" background.
constexpr double kBonusBackground = 3808542;
// The kill plane lies this far below the room's bottom edge.
constexpr double kKillPlaneBelow = 40;
// Where instances created only to exist are placed: outside every room.
constexpr double kNowhere = -6969;

// Objects by their role here.
using game::assets::kBackgroundFade;  // fades the room's background in
using game::assets::kBonusWarp;  // an overworld door; target_Room is its stage
using game::assets::oEvent_ScreenWrap;
using game::assets::oGUI_BehindTransition;
using game::assets::oGUI_Bonus_Countdown;
using game::assets::oGUI_ChaosMode;
using game::assets::oGUI_ScreenTransition;
using game::assets::oMusic;
using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;
using game::assets::oPlayer_Multi;
using game::assets::pPlayer;  // every player character
using game::assets::oCamera;

// The sprites of the entry transition: a retried bonus room's, and the sliding one.
using game::assets::kSpriteTransitionRetry;
using game::assets::kSpriteTransitionSlide;

}  // namespace

// ---- room entry ----

namespace {

// function room_Enter(newStageType, bonusTime): every room's creation code
// calls it first. It clears what the last room left in the run's globals,
// recounts the collectibles, starts a bonus room's countdown, reads the stage
// number from the room's name ("s14", "s23x", "s14b3"), saves, sets the water
// colours and the stage type, and starts the entry transition.
struct RoomEnter : kwl::Frame {
    Val stageType;
    Val bonusTime;
    Val name;         // the room's name, cut before its bonus part
    Val firstLetter;  // "s" for a stage room

    void Run();
    void ClearStageGlobals();
    void Multiplayer();
    void Background();
    void Weather();
    void StageAndDoor();
    void BonusCountdown();
    void Orientation();
    void ChaosModifiers();
    void RoomFlags();
    void ResetRun();
    void ResetOverworld();
    void EnterStage();
    void StageTypeGlobals();
    void Transition();
    void SlideDirection();
    Val WholeNumber(const In& text);
};

}  // namespace

KWL_ROUTINE_FRAME(kwl_Script_room_Enter, RoomEnter, 2);

void RoomEnter::Run() {
    stageType = arg(0);
    bonusTime = arg(1);
    Call(cutscene, 1, 0);
    Call(cutscene, 0, 0);
    Call(collectibles_Count, 1);
    ClearStageGlobals();
    Multiplayer();
    Background();
    Call(set_MountTransformation, 0, -4);
    Weather();
    StageAndDoor();
    firstLetter = Call(fn::string_char_at, name, 1);
    BonusCountdown();
    Orientation();
    ChaosModifiers();
    RoomFlags();
    if (Eq(stageType, 0)) {
        ResetRun();
    } else if (Eq(stageType, 3)) {
        ResetOverworld();
    } else {
        EnterStage();
    }
    Call(fn::instance_activate_object, Obj(oEvent_ScreenWrap));
    if (Not(Call(fn::instance_exists, Obj(oEvent_ScreenWrap)))) {
        global[g::room_Wrap][1] = 0;
        global[g::room_Wrap][2] = 0;
    }
    Call(water_Colour, 0, 0, 0, 0, 0, 1);
    StageTypeGlobals();
    Call(pause_Target, 0, 0, 0);
    Transition();
}

void RoomEnter::ClearStageGlobals() {
    global[g::timer_Stop] = 0;
    global[g::player_MagnetID] = -4;
    global[g::activeBucket] = 0;
    global[g::everythingIsIce] = 0;
    global[g::everythingIsGust] = 0;
    global[g::platform_Psychic] = 0;
    global[g::water_Return] = 0;
    global[g::water_LevelChanges] = 0;
    global[g::keepActive] = -1;
    global[g::enemy_ShadowTeam] = 0;
    global[g::coins_Minigame] = 0;
    global[g::coins_Minigame_Collected] = 0;
    global[g::multiplier_Minigame] = 1;
    global[g::room_KillPlane] = self[room_height] + kKillPlaneBelow;
}

// Minigames 1 to 4 are played two a side: their setting is -2, 0 or 2.
void RoomEnter::Multiplayer() {
    Val setting = Sign(global[g::option_Controls_Multiplayer]);
    if (Ge(global[g::mode_Minigame], 1) && Le(global[g::mode_Minigame], 4)) setting = setting * 2;
    global[g::option_Controls_Multiplayer] = setting;
    Call(menu_Multiplayer_Toggle, global[g::option_Controls_Multiplayer], 1);
}

void RoomEnter::Background() {
    Val layer = Call(fn::layer_get_id, "Background_Static_4"_s);
    Val background = Call(fn::layer_background_get_id, layer);
    if (IsTrue(bonusTime) || Eq(stageType, 0)) Call(fn::layer_background_blend, background, kBonusBackground);
    Val red = Call(fn::colour_get_red, Call(fn::layer_background_get_blend, background));
    Val green = Call(fn::colour_get_green, Call(fn::layer_background_get_blend, background));
    Val blue = Call(fn::colour_get_blue, Call(fn::layer_background_get_blend, background));
    global[g::weather_BackgroundColour] = Call(fn::make_colour_rgb, red, green, blue);
}

// A bonus room keeps the weather of its stage. The return event is created
// where the first player stands, and only when both players are there to
// give its position.
void RoomEnter::Weather() {
    if (IsTrue(global[g::isBonus])) return;
    global[g::weather_BacklightIntensity] = 1;
    global[g::weather_Fog] = 15;
    global[g::weather_Wind] = 10;
    if (Eq(global[g::returnEvent], -4)) return;
    if (Not(Call(fn::instance_exists, Obj(kPlayerOne))) || Not(Call(fn::instance_exists, Obj(kPlayerTwo)))) return;
    Val atX = Of(Obj(kPlayerOne))[x];
    Val atY = Of(Obj(kPlayerTwo))[y];
    Val atDepth = Of(Obj(kPlayerOne))[depth];
    Call(fn::instance_create_depth, atX, atY, atDepth, global[g::returnEvent]);
}

// A stage room is remembered; back on the overworld the players stand at the
// door of the stage left last.
void RoomEnter::StageAndDoor() {
    name = Call(fn::room_get_name, self[room]);
    if (Ge(stageType, 4)) {
        global[g::stageObject] = self[room];
        return;
    }
    if (Ge(stageType, 3) && IsTrue(global[g::stageObject])) {
        Call(fn::instance_activate_object, Obj(kBonusWarp));
        for (auto door : With(Obj(kBonusWarp))) {
            if (Ne(self[target_Room], global[g::stageObject])) continue;
            Val doorX = self[x];
            Val doorY = self[y];
            for (auto player : With(Obj(pPlayer))) {
                self[x] = doorX;
                self[y] = doorY - 25;
            }
            break;
        }
    }
    global[g::stageObject] = -1;
}

// The number a room name's part spells, or undefined when the part is empty
// or holds anything but digits.
Val RoomEnter::WholeNumber(const In& text) {
    if (!IsString(text)) return undefined;
    Val digits = Call(fn::string_digits, text.ptr());
    if (Eq(Call(fn::string_length, digits), 0) || Ne(digits, text)) return undefined;
    return Call(fn::floor, Call(fn::real, digits));
}

// A bonus room's name ends in "b" and its number. A name without a bonus
// number gives bonus number 0.
void RoomEnter::BonusCountdown() {
    if (Not(bonusTime)) return;
    if (Eq(global[g::option_Controls_Multiplayer], 1)) bonusTime = bonusTime * 2;
    Val parts = Call(fn::string_split, name, "b"_s);
    name = parts[0];
    global[g::bonusNumber] = 0;
    if (Gt(Call(fn::array_length, parts), 1)) {
        Val number = WholeNumber(parts[1]);
        if (!IsUndefined(number)) global[g::bonusNumber] = number;
    }
    Val countdown = Call(fn::instance_create_depth, 0, 0, global[g::layer_Screen] + 2, Obj(oGUI_Bonus_Countdown));
    Of(countdown)[time_Remaining] = bonusTime;
}

// Type 4 is decided by the room: wide (a square counts) is 5; a tall room is
// 7 when the player starts in its lower half, else 8 (also with no player).
void RoomEnter::Orientation() {
    if (Ne(stageType, 4)) return;
    if (Ge(self[room_width], self[room_height])) {
        stageType = 5;
    } else if (IsTrue(Call(fn::instance_exists, Obj(pPlayer))) && Gt(Of(Obj(pPlayer))[y], self[room_height] * 0.5)) {
        stageType = 7;
    } else {
        stageType = 8;
    }
}

void RoomEnter::ChaosModifiers() {
    global[g::modifier_Chaos_LIGHTNING] = 0;
    global[g::modifier_Chaos_RAIN] = 0;
    global[g::modifier_Chaos_SIZE] = 1;
    global[g::modifier_Chaos_SIZE_PLAYER_X] = 1;
    global[g::modifier_Chaos_SIZE_PLAYER_Y] = 1;
    global[g::modifier_Chaos_SIZE_X] = 1;
    global[g::modifier_Chaos_SIZE_Y] = 1;
    global[g::modifier_Chaos_SNOW] = 0;
    global[g::modifier_Chaos_WIND] = 0;
}

// The overworld and moth-hut flags and whether the stage timer runs, by room.
void RoomEnter::RoomFlags() {
    Val timerRuns = 1;
    int32_t mothHut = -1;
    switch (ToInt(self[room])) {
        case w1: case w3: case w2: case w4: case w5: case w7: case w8: case w6:
            global[g::overworldMode][0] = 1;
            break;
        case sLevelSelect: case m0:
            timerRuns = 0;
            global[g::overworldMode][0] = 0;
            break;
        case s91: case s92: case s93: case s94: case s95:
            global[g::timer_Stop] = 1;
            global[g::timer_Reset] = 1;
            global[g::overworldMode][0] = 0;
            break;
        case m1: mothHut = m1; break;
        case m2: mothHut = m2; break;
        case m3: case m03: mothHut = m3; break;
        case m4: mothHut = m4; break;
        case m5: mothHut = m5; break;
        case s61: case s62:
            timerRuns = 0;
            break;
        default:
            if (Not(global[g::mothMode][0])) global[g::mothHut] = RoomRef(m1);
            break;
    }
    if (mothHut >= 0) {
        timerRuns = 0;
        global[g::overworldMode][0] = 0;
        global[g::overworldMode][1] = global[g::overworldMode][5];
        global[g::mothHut] = RoomRef(mothHut);
    }
    for (auto timer : With(Obj(oGUI_BehindTransition))) self[stageTimer] = timerRuns;
}

// The title room: a new run.
void RoomEnter::ResetRun() {
    for (auto player : With(Obj(pPlayer))) Call(set_Mount, -4, undefined, 1);
    global[g::achievement_JumpFlag] = 0;
    Call(fn::instance_create_depth, 0, 0, global[g::layer_Background_Static] - 50, Obj(kBackgroundFade));
    Call(chaosMode_ApplyModifier, 5);
    global[g::mode_Chaos] = 0;
    Call(randomizer_SetSeed);
    global[g::player_Return_Room] = 0;
    global[g::player_Return_X] = 0;
    global[g::player_Return_Y] = 0;
    global[g::isSoulLinked] = 0;
    global[g::player_Checkpoint_Stage][0] = -4;
    global[g::overworldMode][0] = 0;
    Call(randomizer_ClearGrid);
}

// An overworld room: the stage left behind is forgotten, and the game saved.
void RoomEnter::ResetOverworld() {
    for (auto player : With(Obj(pPlayer))) Call(set_Mount, -4, undefined, 1);
    global[g::achievement_JumpFlag] = 0;
    global[g::overworldMode][0] = Ne(self[room], 2);
    global[g::water_Speed_H] = 0;
    global[g::isBoss] = 0;
    global[g::player_EnteredStage] = 0;
    Call(player_Checkpoint_Clear);
    global[g::player_Checkpoint_WaterLevel_Y] = -1;
    global[g::player_Return_StageType] = 0;
    global[g::timer_Part] = 0;
    global[g::cutscene_Skipped] = 0;
    global[g::isSoulLinked] = 0;
    Call(randomizer_ClearGrid);
    Call(chaosMode_ApplyModifier, 5);
    Call(game_Save);
}

// Every other room: a stage room's number comes from its name; a name whose
// stage part is no number leaves the stage number as it was.
void RoomEnter::EnterStage() {
    global[g::overworldMode][0] = 0;
    if (Eq(global[g::mode_Minigame], 0) && IsTrue(global[g::mode_Chaos]) && Ge(stageType, 4)) {
        Call(fn::instance_create_depth, -9999, -9999, global[g::layer_Screen] - 400, Obj(oGUI_ChaosMode));
        Call(chaosMode_ApplyModifier, undefined, 1);
    }
    if (Eq(firstLetter, "s"_s)) {
        Val stagePart = Call(fn::string_replace, Call(fn::string_replace, name, firstLetter, ""_s), "x"_s, ""_s);
        Val number = WholeNumber(stagePart);
        if (!IsUndefined(number)) {
            global[g::stageNumber] = number;
            if (IsTrue(Call(isBossStage, number))) {
                global[g::isBoss] = 1;
                int32_t here = ToInt(self[room]);
                if (here != 79 && here != 104 && here != 180) {
                    for (auto music : With(Obj(oMusic))) Call(music_setTrack, 1, 1);
                }
            }
            if (IsTrue(number)) {
                global[g::isSoulLinked] = 0;
                if (Not(global[g::mode_Solo])) global[g::isSoulLinked] = global[g::array_IsSoulLinked][number - 1];
                if (Not(global[g::isSoulLinked])) global[g::SoulLinkTransition] = 0;
            }
        }
    }
    Call(game_Save);
}

// Coming back from a bonus room into its stage keeps the stage's own type.
void RoomEnter::StageTypeGlobals() {
    if (Gt(global[g::player_Return_StageType], 3) && Not(global[g::isBonus])) {
        global[g::stageType] = global[g::player_Return_StageType];
        return;
    }
    global[g::stageType] = stageType;
    global[g::stageType_OnEntry] = stageType;
    if (Not(global[g::isBonus])) global[g::player_Return_StageType] = stageType;
}

void RoomEnter::Transition() {
    if (Not(Call(fn::instance_exists, Obj(oGUI_ScreenTransition)))) return;
    for (auto screen : With(Obj(oGUI_ScreenTransition))) {
        self[drawOffset] = 1;
        self[tInit] = 0;
        if (Ne(self[transitionPause], 9999)) self[transitionPause] = 6;
        if (Not(global[g::isBonus])) {
            global[g::isBonus_TryAgain] = 0;
            if (Ne(global[g::mode_Minigame], 0)) {
                self[transition][1] = Spr(kSpriteTransitionSlide);
                SlideDirection();
            }
            continue;
        }
        if (IsTrue(global[g::isBonus_TryAgain])) {
            global[g::isBonus_TryAgain] = 0;
            self[tPause] = 1;
            self[transition][1] = Spr(kSpriteTransitionRetry);
            self[transitionDir][1] = 0;
            Call(music_Stop);
            for (auto music : With(Obj(oMusic))) {
                for (int slot = 0; slot < 3; ++slot) {
                    if (Eq(self[track][slot], -1)) continue;
                    self[bgm_track][slot] = Call(fn::audio_play_sound, self[track][slot], 101, true);
                    Call(fn::audio_sound_set_track_position, self[bgm_track][slot], global[g::trackTime_Bonus]);
                }
            }
        } else {
            self[transition][1] = Spr(kSpriteTransitionSlide);
            SlideDirection();
        }
        Call(fn::instance_create_depth, 0, 0, global[g::layer_Background_Static] - 50, Obj(kBackgroundFade));
    }
}

// The transition slides in from the side of the room the player starts
// nearer: across a wide room (strictly wider than high), else up or down.
void RoomEnter::SlideDirection() {
    Val across = 0;
    Val upDown = 0;
    if (IsTrue(Call(fn::instance_exists, Obj(pPlayer)))) {
        if (Gt(self[room_width], self[room_height])) {
            across = Le(Of(Obj(pPlayer))[x] / self[room_width], 0.5) ? 1 : -1;
        } else {
            upDown = Le(Of(Obj(pPlayer))[y] / self[room_height], 0.5) ? 1 : -1;
        }
    }
    if (Gt(Abs(across), 0.5)) {
        self[transitionDir][1] = 1;
        self[transitionMove][1] = across;
    } else {
        self[transitionDir][1] = 2;
        self[transitionMove][1] = upDown;
    }
}

// ---- the stage's state and parameters ----

// function reset_StageState(keepCheckpoint = 0): the state of one play of a
// stage is cleared and the players dismount and hide.
KWL_ROUTINE(kwl_Script_reset_StageState, 1) {
    Val keepCheckpoint = arg(0, 0);
    if (Not(keepCheckpoint)) global[g::player_Checkpoint] = 9999;
    global[g::isBonus] = 0;
    global[g::stageEvent] = 0;
    global[g::dayNight_Time] = 0;
    global[g::weather_Darkness] = 0;
    for (auto player : With(Obj(pPlayer))) {
        Call(set_Mount, -4, undefined, 1);
        self[visible] = 0;
    }
}

namespace {

// function set_StageParameters(): the stage manager's create event reads the
// room's layers, gives the layer-bound controllers their depths and creates
// every controller and batcher the room does not hold yet.
struct StageParameters : kwl::Frame {
    void Run();
    void Ensure(int32_t object, const In& depth);
    void Depths();
};

}  // namespace

KWL_ROUTINE_FRAME(kwl_Script_set_StageParameters, StageParameters, 0);

void StageParameters::Ensure(int32_t object, const In& depth) {
    if (IsTrue(Call(fn::instance_exists, Obj(object)))) return;
    Call(fn::instance_create_depth, kNowhere, kNowhere, depth.ptr(), Obj(object));
}

// Instances of the layer markers (children of object 1205) take their
// layer's depth; the overworld HUD, the manager and the stage timer sit just
// behind the screen layer.
void StageParameters::Depths() {
    for (auto marker : With(Obj(kLayerMarker))) {
        switch (ToInt(self[object_index])) {
            case kBootControllerB: self[depth] = global[g::layer_Background_Static]; break;
            case kBootControllerA: self[depth] = global[g::layer_Enemies]; break;
            case oInstanceBatcher_Objects: self[depth] = global[g::layer_Objects]; break;
            case kBootControllerC: self[depth] = global[g::layer_Player]; break;
            case kBootControllerE: self[depth] = global[g::layer_Water]; break;
            case kBootControllerD: self[depth] = global[g::layer_Water_Front]; break;
            default: break;
        }
    }
    for (auto hud : With(Obj(oGUI_Overworld))) self[depth] = global[g::layer_Screen] + 1;
    self[depth] = global[g::layer_Screen] + 2;
    for (auto timer : With(Obj(oGUI_BehindTransition))) self[depth] = global[g::layer_Screen] + 5;
}

void StageParameters::Run() {
    global[g::boss_ID] = -4;
    Call(set_Layers);
    Ensure(oStage_InView, global[g::layer_Water]);
    Depths();
    if (Not(Call(fn::instance_exists, Obj(oGUI_ButtonPrompt)))) {
        Call(fn::instance_create_depth, 0, 0, global[g::layer_Screen] - 1000, Obj(oGUI_ButtonPrompt));
    }
    Ensure(oParticles_Water_Front, global[g::layer_Water_Front] + 1);
    Ensure(kObjectsFrontController, global[g::layer_Objects_Front] + 1);
    Ensure(oCamera, global[g::layer_Player] + 1);
    Ensure(kSpeedParticles, global[g::layer_Player] - 10);
    Ensure(kParticles, global[g::layer_Player] + 1);
    Ensure(kCollisionLayerController, global[g::layer_Collision] + 1);
    Ensure(kParticleHolder, global[g::layer_Objects] + 1);
    Ensure(oDayNight, global[g::layer_Collision] + 1);
    // The two water batchers, beside the room's controllers: every water
    // body's per-frame work and the background water effects' preparation
    // run in them, and no room places them, so the room's set-up makes them
    // when they are missing. They draw nothing, so no layer's depth is
    // theirs to take: they stand at depth 0.
    Ensure(oInstanceBatcher_Water_Front, 0);
    Ensure(oInstanceBatcher_Water, 0);
    if (Not(Call(fn::instance_exists, Obj(oRain)))) {
        Call(fn::instance_create_depth, kNowhere, kNowhere, global[g::layer_Water] + 1, Obj(oRain));
        Val front = Call(fn::instance_create_depth, kNowhere, kNowhere, global[g::layer_Water_Front] + 1, Obj(oRain));
        Of(front)[isFront] = 1;
    }
    Ensure(kWaterLayerController, global[g::layer_Water] + 1);
    // The second player and the multiplayer marker start where the first
    // player stands; a room without a first player gets neither.
    if (Not(Call(fn::instance_exists, Obj(kPlayerTwo))) && IsTrue(Call(fn::instance_exists, Obj(kPlayerOne)))) {
        Val atX = Of(Obj(kPlayerOne))[x];
        Val atY = Of(Obj(kPlayerOne))[y];
        Call(fn::instance_create_depth, atX, atY, global[g::layer_Player] + 1, Obj(kPlayerTwo));
        Call(fn::instance_create_depth, atX, atY, global[g::layer_Player] - 1, Obj(oPlayer_Multi));
    }
    self[kill_Target] = -4;
    Call(player_TeamOrder);
}

// ---- the stage's layers ----

namespace {

// function set_Layers(): the depth of each of the game's layers in this
// room (-1 for one it lacks) into the layer globals; the helper layers are
// hidden and every other layer shown.
struct Layers : kwl::Frame {
    void Run();
    void Read(const kwl::Global& layer, const Str& name, bool hide);
};

}  // namespace

KWL_ROUTINE_FRAME(kwl_Script_set_Layers, Layers, 0);

void Layers::Read(const kwl::Global& layer, const Str& name, bool hide) {
    if (Not(Call(fn::layer_exists, name))) return;
    global[layer] = Call(fn::layer_get_depth, name);
    if (hide) Call(fn::layer_set_visible, name, false);
}

void Layers::Run() {
    global[g::layer_Randomizer] = -1;
    global[g::layer_Screen] = -1;
    global[g::layer_Foreground_Ice] = -1;
    global[g::layer_Water_Front] = -1;
    global[g::layer_Objects_Front] = -1;
    global[g::layer_Player] = -1;
    global[g::layer_Movements] = -1;
    global[g::layer_Enemies] = -1;
    global[g::layer_Objects] = -1;
    global[g::layer_Effects] = -1;
    global[g::layer_Collision] = -1;
    global[g::layer_Water] = -1;
    global[g::layer_Background_Near] = -1;
    global[g::layer_Background_Static] = -1;
    global[g::layer_Background_Colour] = -1;
    Read(g::layer_Randomizer, "Randomizer"_s, true);
    Read(g::layer_Screen, "Screen"_s, false);
    Read(g::layer_Foreground_Ice, "FG_Ice"_s, true);
    Read(g::layer_Water_Front, "Water_Front"_s, false);
    Read(g::layer_Objects_Front, "Objects_Front"_s, false);
    Read(g::layer_Player, "Player"_s, false);
    Read(g::layer_Enemies, "Enemies"_s, false);
    Read(g::layer_Objects, "Objects"_s, false);
    Read(g::layer_Effects, "Effects"_s, false);
    Read(g::layer_Collision, "Collision"_s, false);
    Read(g::layer_Water, "Water"_s, false);
    Read(g::layer_Background_Near, "Background_Near_1"_s, false);
    Read(g::layer_Background_Static, "Background_Static_1"_s, false);
    Read(g::layer_Background_Colour, "Background_Static_4"_s, false);
    if (IsTrue(global[g::layer_Background_Near]) && IsTrue(global[g::layer_Background_Static])) {
        Call(fn::instance_create_depth, 0, 0, global[g::layer_Background_Colour] - 1, Obj(kBackgroundColour));
        Call(fn::instance_create_depth, 0, 0, global[g::layer_Background_Near] - 1, Obj(kBackgroundNear));
    }
    Val movements = Call(fn::layer_get_id, "Movements"_s);
    if (IsTrue(Call(fn::layer_exists, movements))) {
        if (Not(global[g::option_Debug_Collision])) Call(fn::layer_set_visible, movements, false);
        global[g::layer_Movements] = Call(fn::layer_get_depth, movements);
    }
    Val all = Call(fn::layer_get_all);
    for (Val i = Call(fn::array_length, all) - 1; Ge(i, 0); i -= 1) {
        Val layerName = Call(fn::layer_get_name, all[i]);
        if (Eq(layerName, "Randomizer"_s) || Eq(layerName, "FG_Ice"_s) || Eq(layerName, "Movements"_s) || Eq(layerName, "Hide"_s)) continue;
        Call(fn::layer_set_visible, all[i], true);
    }
}

// ---- collectibles ----

namespace {

// How many of each kind a save can hold: coins 0 to 99, and per stage row
// shards and moon coins 0 to 4.
constexpr int kCoinSlots = 100;
constexpr int kStageSlots = 5;

// Collectible objects by the HUD's guiCollectible_Type.
using game::assets::oCartridge;
using game::assets::oCloudCoin;
using game::assets::oCometCoin;
using game::assets::oCometShard;
using game::assets::oMoonCoin;
using game::assets::oRecord;
using game::assets::oSunCoin;

// The sound of a collectible saved.
using game::assets::kSaveSound;

// The jukebox count's colours: gold with every record, else white.
constexpr double kJukeboxGold = 5752309;
constexpr double kJukeboxWhite = 16777215;

}  // namespace

// function collectibles_Count(resetUnsaved = 0, countCloud = 1, countComet = 1,
// countMoon = 1, checkAchievements = 0): the collected cloud, comet and moon
// coins recounted. With resetUnsaved, entries taken but not saved (1) are
// dropped first; with checkAchievements a full count is awarded.
KWL_ROUTINE(kwl_Script_collectibles_Count, 5) {
    Val resetUnsaved = arg(0, 0);
    Val countCloud = arg(1, 1);
    Val countComet = arg(2, 1);
    Val countMoon = arg(3, 1);
    Val checkAchievements = arg(4, 0);
    if (IsTrue(resetUnsaved)) {
        for (int i = 0; i < kCoinSlots; ++i) {
            if (IsTrue(countCloud) && Eq(global[g::array_CloudCoins][i], 1)) global[g::array_CloudCoins][i] = 0;
            if (IsTrue(countComet)) {
                if (Eq(global[g::array_CometCoins][i], 1)) global[g::array_CometCoins][i] = 0;
                for (int j = 0; j < kStageSlots; ++j) {
                    if (Eq(global[g::array_CometShards][i][j], 1)) global[g::array_CometShards][i][j] = 0;
                }
            }
            if (IsTrue(countMoon)) {
                for (int j = 0; j < kStageSlots; ++j) {
                    if (Eq(global[g::array_MoonCoins][i][j], 1)) global[g::array_MoonCoins][i][j] = 0;
                }
            }
        }
    }
    if (IsTrue(countCloud)) {
        Val total = 0;
        for (int i = 0; i < kCoinSlots; ++i) total += Sign(global[g::array_CloudCoins][i]);
        global[g::collected_CloudCoins] = total;
        if (IsTrue(checkAchievements) && Ge(total, 60)) Call(achievement_Update, 2, 0);
    }
    if (IsTrue(countComet)) {
        Val total = 0;
        for (int i = 0; i < kCoinSlots; ++i) total += Sign(global[g::array_CometCoins][i]);
        global[g::collected_CometCoins] = total;
        if (IsTrue(checkAchievements) && Ge(total, 55)) Call(achievement_Update, 8, 0);
    }
    if (IsTrue(countMoon)) {
        Val total = 0;
        for (int i = 0; i < kCoinSlots; ++i) {
            for (int j = 0; j < kStageSlots; ++j) total += Sign(global[g::array_MoonCoins][i][j]);
        }
        global[g::collected_MoonCoins] = total;
        if (IsTrue(checkAchievements) && Ge(total, 100)) Call(achievement_Update, 14, 0);
    }
}

// function collectible_Save(stageNo = stageNumber): the collectible the HUD
// holder shows is recorded as saved (2); something new saves the game, even
// in a bonus room, and plays the save sound.
KWL_ROUTINE(kwl_Script_collectible_Save, 1) {
    Val stageNo = arg(0, global[g::stageNumber]);
    Val s = stageNo - 1;
    Val n = self[guiCollectible_Number] - 1;
    bool saved = false;
    int32_t kind = ToInt(self[guiCollectible_Type]);
    // A kind made from the record (the cassette) is the record it was given
    // and is written as one: matched by its own index alone, it would be
    // taken with the HUD's animation and then lost from the file.
    if (kind >= 0 && kind != oRecord && IsTrue(Call(fn::object_is_ancestor, self[guiCollectible_Type], Obj(oRecord)))) {
        kind = oRecord;
    }
    switch (kind) {
        case oCartridge:
            if (Not(global[g::array_Minigame][n][0])) {
                global[g::array_Minigame][n][0] = 2;
                saved = true;
                Call(achievement_Update, 9, 0);
            }
            break;
        case oCloudCoin:
            if (Not(global[g::array_CloudCoins][n])) {
                global[g::array_CloudCoins][n] = 2;
                saved = true;
                Call(collectibles_Count, 0, 1, 0, 0, 1);
            }
            break;
        case oCometShard:
            if (Not(global[g::array_CometShards][s][n])) {
                global[g::array_CometShards][s][n] = 2;
                saved = true;
            }
            break;
        case oCometCoin:
            if (Not(global[g::array_CometCoins][n])) {
                global[g::array_CometCoins][n] = 2;
                saved = true;
                Call(collectibles_Count, 0, 0, 1, 0, 1);
            }
            break;
        case oMoonCoin:
            if (Not(global[g::array_MoonCoins][s][n])) {
                global[g::array_MoonCoins][s][n] = 2;
                saved = true;
                Call(collectibles_Count, 0, 0, 0, 1, 1);
            }
            break;
        case oSunCoin:
            if (Not(global[g::collected_SunCoin])) {
                global[g::collected_SunCoin] = 1;
                saved = true;
                Call(achievement_Update, 26, 0);
            }
            break;
        case oRecord: {
            Val record = self[guiCollectible_Number];
            if (Not(global[g::array_Jukebox][record])) {
                global[g::array_Jukebox][record] = 2;
                saved = true;
            }
            Call(jukebox_Count);
            break;
        }
        default:
            break;
    }
    if (!saved) return;
    Call(game_Save, undefined, undefined, 1);
    Call(sfx_Play, Snd(kSaveSound), 100, 0);
}

// function jukebox_Count(): the caller learns how many records there are and
// how many are collected; gold when all are, else white.
KWL_ROUTINE(kwl_Script_jukebox_Count, 0) {
    self[jukeboxSongsTotal] = 0;
    if (IsTrue(Call(fn::is_array, global[g::array_Jukebox]))) self[jukeboxSongsTotal] = Call(fn::array_length, global[g::array_Jukebox]);
    Val count = 0;
    const int32_t total = ToInt(self[jukeboxSongsTotal]);
    for (int32_t i = 0; i < total; ++i) count += Sign(global[g::array_Jukebox][i]);
    self[jukeboxSongs] = count;
    if (Ge(count, self[jukeboxSongsTotal])) {
        Call(achievement_Update, 27, 0);
        Return(kJukeboxGold);
        return;
    }
    Return(kJukeboxWhite);
}

// function record_Number(stageNo): the jukebox record found in a stage;
// undefined for a stage without one.
KWL_ROUTINE(kwl_Script_record_Number, 1) {
    static constexpr int32_t kRecords[][2] = {
        {59, 39}, {43, 38}, {40, 37}, {39, 36}, {38, 35}, {37, 34}, {36, 33}, {35, 32}, {32, 31}, {31, 30},
        {30, 29}, {285, 28}, {28, 27}, {27, 26}, {26, 25}, {25, 24}, {24, 23}, {23, 22}, {22, 21}, {215, 20},
        {21, 19}, {20, 18}, {19, 17}, {18, 16}, {17, 15}, {16, 14}, {14, 13}, {13, 12}, {11, 11}, {10, 10},
        {9, 9}, {8, 8}, {7, 7}, {6, 6}, {5, 5}, {4, 4}, {2, 3}, {1, 2}, {985, 1}, {98, 0},
    };
    Val stageNo = arg(0);
    for (const auto& pair : kRecords) {
        if (Eq(stageNo, pair[0])) {
            Return(pair[1]);
            return;
        }
    }
}

// ---- water ----

namespace {

// The room's default water: alpha, fill, outline and splash.
constexpr double kWaterAlpha = 0.85;
constexpr double kWaterFill = 8535825;
constexpr double kWaterOutline = 6500623;
constexpr double kWaterSplash = 11560500;
// The colours of water types 1 and 2 (type 2 is always opaque).
constexpr double kType1Fill = 7480401, kType1Outline = 4593190, kType1Splash = 9715079;
constexpr double kType2Fill = 1453738, kType2Outline = 723841, kType2Splash = 2055116;

using game::assets::oWaterSettings;

}  // namespace

// function water_Colour(alpha, fill, outline, splash, fade, setStart = 0):
// a value of 0.5 or less takes the default. With setStart the colours are
// the room's start values; without, the water blends from the start values
// towards them by fade (0 counts as 1). The water types' table follows.
KWL_ROUTINE(kwl_Script_water_Colour, 6) {
    Val alpha = arg(0);
    Val fill = arg(1);
    Val outline = arg(2);
    Val splash = arg(3);
    Val fade = arg(4);
    Val setStart = arg(5, 0);
    if (Not(alpha)) alpha = kWaterAlpha;
    if (Gt(alpha, 1)) alpha = 1;
    if (Not(fill)) fill = kWaterFill;
    if (Not(outline)) outline = kWaterOutline;
    if (Not(splash)) splash = kWaterSplash;
    if (Eq(fade, 0)) fade = 1;
    if (Gt(fade, 1)) fade = 1;
    if (IsTrue(setStart)) {
        global[g::water_Alpha] = alpha;
        global[g::water_Colour_Fill] = fill;
        global[g::water_Colour_Outline] = outline;
        global[g::water_Colour_Splash] = splash;
        global[g::water_StartValues][0] = alpha;
        global[g::water_StartValues][1] = fill;
        global[g::water_StartValues][2] = outline;
        global[g::water_StartValues][3] = splash;
    } else {
        global[g::water_Alpha] = Call(fn::merge_colour, global[g::water_StartValues][0] * 255, alpha * 255, fade) / 255;
        global[g::water_Colour_Fill] = Call(fn::merge_colour, global[g::water_StartValues][1], fill, fade);
        global[g::water_Colour_Outline] = Call(fn::merge_colour, global[g::water_StartValues][2], outline, fade);
        global[g::water_Colour_Splash] = Call(fn::merge_colour, global[g::water_StartValues][3], splash, fade);
    }
    global[g::waterType_Fill][2] = kType2Fill;
    global[g::waterType_Splash][2] = kType2Splash;
    global[g::waterType_Outline][2] = kType2Outline;
    global[g::waterType_Alpha][2] = 1;
    global[g::waterType_Fill][1] = kType1Fill;
    global[g::waterType_Splash][1] = kType1Splash;
    global[g::waterType_Outline][1] = kType1Outline;
    global[g::waterType_Alpha][1] = global[g::water_Alpha];
    global[g::waterType_Fill][0] = global[g::water_Colour_Fill];
    global[g::waterType_Splash][0] = global[g::water_Colour_Splash];
    global[g::waterType_Outline][0] = global[g::water_Colour_Outline];
    global[g::waterType_Alpha][0] = global[g::water_Alpha];
}

// function water_Settings(mode = 0): the room's water-settings instances
// give the water their colours (0), give the caller the water type of the
// first one it overlaps (1), or go (2).
KWL_ROUTINE(kwl_Script_water_Settings, 1) {
    Val mode = arg(0, 0);
    if (Eq(mode, 0)) {
        for (auto settings : With(Obj(oWaterSettings))) {
            Call(water_Colour, self[water_Alpha], self[water_Fill], self[water_Outline], self[water_Splash], self[water_Fade], 1);
        }
    } else if (Eq(mode, 1)) {
        for (auto settings : With(Obj(oWaterSettings))) {
            if (Not(Call(fn::place_meeting, self[x], self[y], other))) continue;
            Val type = self[waterType];
            other[waterType] = type;
            other[returnWaterType] = type;
            other[customSettings] = 1;
            break;
        }
    } else if (Eq(mode, 2)) {
        for (auto settings : With(Obj(oWaterSettings))) Call(fn::instance_destroy);
    }
}

// function water_Speed(level, speed = 0, range = 10): within range above the
// level the caller takes the vertical speed; 1 when it did.
KWL_ROUTINE(kwl_Script_water_Speed, 3) {
    Val level = arg(0);
    Val speed = arg(1, 0);
    Val range = arg(2, 10);
    if (Ge(self[y], level - range) && Le(self[y], level)) {
        self[setSpeed_V] = speed;
        Return(1);
        return;
    }
    Return(0);
}

// ---- destroying objects ----

namespace {

using game::assets::oPlayer_Damage;
using game::assets::oMenu;
using game::assets::oCutscene_Boss3;
// The other-event subtype of the room end.
constexpr double kRoomEndEvent = 5;

}  // namespace

namespace {

// The first player character's isAnimating, read as object 1224's; false
// when there is no player, where reading it would stop the game with a
// runtime error while a menu or hurt actor is being destroyed.
struct DestroyFrame : kwl::Frame {
    void Run();
    bool PlayerAnimating() {
        return IsTrue(Call(fn::instance_exists, Obj(pPlayer))) && IsTrue(Of(Obj(pPlayer))[isAnimating]);
    }
};

}  // namespace

// function object_Destroy(cleanUp = true, destroyPersistent = false): the
// game's way to destroy the caller. A persistent instance stays unless
// destroyPersistent; with cleanUp the players' character objects stay, the
// player-damage actor and the menu end an animation cutscene (and the pause,
// unless something still holds it), and in the room end the caller's
// structures are freed first.
KWL_ROUTINE_FRAME(kwl_Script_object_Destroy, DestroyFrame, 2);

void DestroyFrame::Run() {
    Val cleanUp = arg(0, true);
    Val destroyPersistent = arg(1, false);
    if (IsTrue(self[persistent]) && Not(destroyPersistent)) return;
    if (IsTrue(cleanUp)) {
        const int32_t object = ToInt(self[object_index]);
        if (object == kPlayerOne || object == kPlayerTwo) return;
        if ((object == oPlayer_Damage || object == oMenu) &&
            (IsTrue(global[g::cutscene_Animation]) || IsTrue(global[g::pause_All]) || IsTrue(global[g::pause_Player]))) {
            Call(cutscene, 0, 0);
            bool lift = true;
            if (object == oPlayer_Damage && (IsTrue(Call(fn::instance_exists, Obj(oMenu))) || PlayerAnimating())) {
                lift = false;
            } else if (IsTrue(Call(fn::instance_exists, Obj(oGUI_ScreenTransition)))) {
                for (auto transition : With(Obj(oGUI_ScreenTransition))) lift = IsTrue(Call(fn::floor, self[isActive]));
            }
            if (lift) Call(pauseSet, 0, 0);
        }
        if (Eq(self[event_number], kRoomEndEvent)) Call(object_GarbageCollect);
    }
    Call(fn::instance_destroy);
}

// function object_GarbageCollect(): the caller's lists, queues, audio
// emitters and surfaces are freed; each freed variable holds -1 after. The
// rope-bridge list that collision_Lists makes with the collision list is
// freed with it: left alone, every actor that made its collision lists would
// leave that list behind when it ends.
KWL_ROUTINE(kwl_Script_object_GarbageCollect, 0) {
    const kwl::Var* lists[] = {&list_actors, &list_backgrounds, &list_foregrounds, &list_instances, &list_spawnObjects,
                               &listLast_spawnObjects, &list_inView, &listLast_inView, &list_collisions, &list_bridges,
                               &list_collisionLister};
    for (const kwl::Var* list : lists) {
        if (!Has(self, *list)) continue;
        if (Not(Call(fn::ds_exists, self[*list], 2))) continue;
        Call(fn::ds_list_destroy, self[*list]);
        self[*list] = -1;
    }
    const kwl::Var* queues[] = {&queue_Action, &queue_Saved, &queue_Companion};
    for (const kwl::Var* queue : queues) {
        if (!Has(self, *queue)) continue;
        if (Not(Call(fn::ds_exists, self[*queue], 4))) continue;
        Call(fn::ds_queue_destroy, self[*queue]);
        self[*queue] = -1;
    }
    Call(emitter_Clear);
    Call(clear_Surface_Ice);
    Call(clear_Surface_Text);
    Call(surface_Water, 1);
}

// function object_GloballyLoad(loaded, despawnNow = true, despawning = true):
// whether the caller is loaded for the whole room and spawned, and whether it
// despawns; one that is not loaded and despawns leaves play at once when out
// of view.
KWL_ROUTINE(kwl_Script_object_GloballyLoad, 3) {
    Val loaded = arg(0);
    Val despawnNow = arg(1, true);
    Val despawning = arg(2, true);
    self[globallyLoaded] = loaded;
    self[isSpawned] = loaded;
    self[despawns] = despawning;
    if (Not(loaded) && IsTrue(despawnNow) && IsTrue(despawning)) Call(spawn_out);
}

// function reset_Persistence(): the persistent ambience holders silence their
// ambience and go.
KWL_ROUTINE(kwl_Script_reset_Persistence, 0) {
    for (auto holder : With(Obj(oCutscene_Boss3))) {
        Call(sound_Ambience, undefined, undefined, true, true);
        Call(fn::instance_destroy);
    }
}

// ---- the view and the camera ----

namespace {

using game::assets::kCameraUnlock;
// How far from a side edge a player brings the camera along, in a room wider
// than one screen.
constexpr double kEdgeReach = 106;
constexpr double kScreenWidth = 640;

}  // namespace

// function inView(pointX, pointY, margin = 50, spanCounts = false): 1 when the
// caller's box (or the point, when both coordinates are given) lies within
// the view grown by margin; with spanCounts a box spanning the room's width
// or height counts too.
KWL_ROUTINE(kwl_Script_inView, 4) {
    Val pointX = arg(0);
    Val pointY = arg(1);
    Val m = arg(2, 50);
    Val spanCounts = arg(3, false);
    bool seen = false;
    if (IsUndefined(pointX) || IsUndefined(pointY)) {
        seen = Ge(self[bbox_right], global[g::view_X] - m) && Le(self[bbox_left], global[g::view_X2] + m) &&
               Ge(self[bbox_bottom], global[g::view_Y] - m) && Le(self[bbox_top], global[g::view_Y2] + m);
        if (IsTrue(spanCounts)) {
            seen = seen || (Le(self[bbox_left], 0) && Ge(self[bbox_right], self[room_width])) ||
                   (Le(self[bbox_top], 0) && Ge(self[bbox_bottom], self[room_height]));
        }
    } else {
        seen = Ge(pointX, global[g::view_X] - m) && Le(pointX, global[g::view_X2] + m) && Ge(pointY, global[g::view_Y] - m) &&
               Le(pointY, global[g::view_Y2] + m);
    }
    Return(seen ? 1 : 0);
}

// function camera_Demagnetise(frames = room_JustStarted ? 0 : 60): the camera
// lets go of its magnet and eases back over that many frames.
KWL_ROUTINE(kwl_Script_camera_Demagnetise, 1) {
    Val frames = arg(0, IsTrue(global[g::room_JustStarted]) ? 0 : 60);
    for (auto camera : With(Obj(oCamera))) {
        self[isMagnetised] = 0;
        self[wasMagnetised] = frames;
        self[ignoreX] = 0;
        self[ignoreY] = 0;
    }
}

// function camera_SnapToPlayer(snapH = 0, snapV = 0, targetX = x, targetY = y,
// resetTarget = 0, forceSnap = 0): in a solo game (or forced) the camera gets
// a snap target on the chosen axes.
KWL_ROUTINE(kwl_Script_camera_SnapToPlayer, 6) {
    Val targetX = arg(2, self[x]);
    Val targetY = arg(3, self[y]);
    Val snapHorizontal = arg(0, 0);
    Val snapVertical = arg(1, 0);
    Val resetTarget = arg(4, 0);
    Val forceSnap = arg(5, 0);
    if (Not(global[g::gameplay_Player_Solo]) && Not(forceSnap)) return;
    for (auto camera : With(Obj(oCamera))) {
        if (IsTrue(resetTarget)) {
            targetX = 0;
            targetY = 0;
        }
        if (IsTrue(snapHorizontal)) self[snapX] = targetX;
        if (IsTrue(snapVertical)) self[snapY] = targetY;
    }
}

// function camera_UndoMovement(): the camera moves once more by its own
// horizontal speed.
KWL_ROUTINE(kwl_Script_camera_UndoMovement, 0) {
    for (auto camera : With(Obj(oCamera))) self[x] = self[x] + self[speed_H];
}

// function camera_Unlock(): once per caller, a large hidden unlock zone
// around the first live player.
KWL_ROUTINE(kwl_Script_camera_Unlock, 0) {
    if (IsTrue(self[cameraStop])) return;
    for (auto player : With(Obj(pPlayer))) {
        if (Not(self[isPlayer]) || IsTrue(self[isDead])) continue;
        Val zone = Call(fn::instance_create_depth, self[x], self[y], global[g::layer_Movements], Obj(kCameraUnlock));
        Of(zone)[visible] = false;
        Of(zone)[image_xscale] *= 10;
        Of(zone)[image_yscale] *= 10;
        Of(zone)[x] -= 20;
        Of(zone)[y] -= 20;
        other[cameraStop] = true;
        break;
    }
}

// function camera_BringOnScreen(): in a room wider than a screen, the camera
// goes to the first player when that player is near a side edge.
KWL_ROUTINE(kwl_Script_camera_BringOnScreen, 0) {
    if (IsTrue(global[g::cutscene]) || Le(self[room_width], kScreenWidth)) return;
    for (auto player : With(Obj(pPlayer))) {
        if (Not(self[isPlayer])) continue;
        if (Lt(self[x], kEdgeReach) || Gt(self[x], self[room_width] - kEdgeReach)) {
            Val playerX = self[x];
            for (auto camera : With(Obj(oCamera))) self[x] = playerX;
        }
        break;
    }
}

// ---- enemy and marker helpers ----

// function tiles(n): n tiles in pixels.
KWL_ROUTINE(kwl_Script_tiles, 1) { Return(arg(0) * 10); }

// function angle_Correction(angle, zeroAt360 = false): the angle brought
// into (0, 360], or [0, 360) when zeroAt360.
KWL_ROUTINE(kwl_Script_angle_Correction, 2) {
    Val angle = arg(0);
    Val zeroAt360 = arg(1, false);
    if (!IsTrue(Call(fn::is_real, angle))) return Return(angle);
    double a = ToReal(angle);
    if (!std::isfinite(a)) return Return(angle);
    // Whole turns at once, so a huge angle cannot spin the loop; then the
    // turn's ends compared by the runtime's rules, within its tolerance, so
    // that an angle a hair past a whole turn is that turn.
    if (a <= 0 || a > 360) a -= std::floor(a / 360) * 360;
    while (Le(a, 0)) a += 360;
    while (Gt(a, 360)) a -= 360;
    if (IsTrue(zeroAt360) && Ge(a, 360)) a = 0;
    Return(a);
}

