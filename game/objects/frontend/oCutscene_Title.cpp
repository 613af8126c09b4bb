// The title scene, oCutscene_Title: the controller of the title room once
// play has been chosen from the title menu. It first lifts the first player
// up out of the view and hands it over to the file-select start point; then,
// while the players walk the file-select strip, it eases the camera between
// five stops, keeps each file's pair of placed instances in the arrangement
// that erase mode and the card ask for, and shows the erase prompt while
// erase mode is on. Its alarm 0 finishes an erase.
#include "game/assets/Assets.h"
#include "game/objects/frontend/FrontEnd.h"

namespace {

using kwl::Val;
using frontend::Inst;
using frontend::Obj;
using frontend::Snd;
using frontend::Spr;


using game::assets::oCamera;
using game::assets::oFileSelect;
using game::assets::oMenu;
using game::assets::oPlayer_Multi;  // follows the player through the stage set-up
using game::assets::pPlayer;
using game::assets::kSpriteTitleScene;
using game::assets::kSpriteErasePromptBand;

// The file-select start point the lifted player is put at, and the cloud-coin
// marker shown at the current file's card.
constexpr int32_t kStartPoint = 100025;
constexpr int32_t kCloudMarker = 100078;
// The two placed instances of each file k, shown and hidden by erase mode.
constexpr int32_t kFilePairs[2][12] = {
    {100022, 100023, 100024, 100043, 100044, 100045, 100031, 100032, 100033, 100037, 100038, 100039},
    {100052, 100053, 100054, 100075, 100076, 100077, 100068, 100069, 100070, 100071, 100072, 100073},
};
// The heights of a pair's shown and hidden instance.
constexpr double kShownY = 80;
constexpr double kHiddenY = 210;
// A card in this state can only be erased: its pair stays as in erase mode.
constexpr double kEraseOnly = 6;
// Frames a player walks right inside a camera zone before the camera moves
// on; the last zone, reached from the gap before it, asks for much longer.
constexpr double kRunTime = 45;
constexpr double kRunTimeLast = 600;
constexpr double kLastGapX = 960;
// The camera zones walked into from the left, and the stop each sets.
struct Zone {
    double from, to, stop;
};
constexpr Zone kRightZones[] = {{318, 426, 426}, {638, 746, 746}, {958, 1066, 1066}, {1278, 1386, 1386}};
// Walking left moves the camera back at once.
constexpr double kLeftHome = 325;
constexpr Zone kLeftZones[] = {{534, 642, 426}, {854, 962, 746}, {1174, 1282, 1066}};
// The camera eases a thirtieth of the way a frame, at half that towards 0.
constexpr double kEase = 30;
// The lift: a twentieth of the way a frame, handed over at this height.
constexpr double kLift = 20;
constexpr double kHandOverY = 20;
constexpr double kTitleState = 9;
constexpr double kFileSelectPhase = 2;
// Cloud coins that show the marker at the current file's card.
constexpr double kMarkerCoins = 40;
constexpr int kMarkerEvent = 5;
// The erase prompt: band height, text key, font, gold colour, centred.
constexpr double kBandHeight = 15;
constexpr double kGuiHeight = 180;
constexpr double kGuiCentreX = 160;
constexpr double kErasePromptKey = 92;
constexpr double kPromptFont = 2;
constexpr double kGold = 5752309;
constexpr double kGuiEndPass = 75;
// The music layer of the file select, faded in over 1.5 s.
constexpr double kMusicLayer = 1;
constexpr double kMusicFadeMs = 1500;

}  // namespace

KWL_EVENT(kwl_Object_oCutscene_Title_Create_0) {
    EventInherited();
    self[cameraLock] = 0;
    self[cX] = 0;
    self[erase] = 0;
    Call(music_FocusLayer, kMusicLayer, kMusicFadeMs);
    self[sprite_index] = Spr(kSpriteTitleScene);
    for (auto player : With(Obj(pPlayer))) {
        if (Lt(self[flag_GamepadInput], 2)) Call(player_Controllers, self[id]);
    }
    for (auto menu : With(Obj(oMenu))) self[alarm][1] = 1;
    self[runTime] = kRunTime;
    self[targets] = -1;
    for (int row = 0; row < 2; ++row) {
        for (int k = 0; k < 12; ++k) self[targets][row][k] = Inst(kFilePairs[row][k]);
    }
    self[aLength] = Call(fn::array_length, self[targets][0]);
    self[alarm][1] = 1;
}

// An erase is finished: the current slot erased and forgotten, the cards'
// data read again and the cards free to be chosen.
KWL_EVENT(kwl_Object_oCutscene_Title_Alarm_0) {
    if (Not(self[erase])) return;
    self[erase] = 0;
    Call(game_Erase);
    Call(game_Preload);
    for (auto card : With(Obj(oFileSelect))) self[fileSelected] = 0;
}

// The first step: the cloud-coin marker shown at the current file's card
// once that file has enough cloud coins.
KWL_EVENT(kwl_Object_oCutscene_Title_Alarm_1) {
    Val slot = global[g::saveFile];
    for (auto card : With(Obj(oFileSelect))) {
        if (Ne(self[file], slot)) continue;
        double count = 0;
        const double length = ToReal(Call(fn::array_length, global[g::preload_CloudCoins][self[file]]));
        for (int i = 0; i < length; ++i) {
            if (IsTrue(global[g::preload_CloudCoins][self[file]][i])) count += 1;
        }
        Call(fn::instance_activate_object, Inst(kCloudMarker));
        Val cardX = self[x];
        bool shown = Ge(count, kMarkerCoins) || IsTrue(global[g::array_Events][kMarkerEvent]);
        for (auto marker : With(Inst(kCloudMarker))) self[x] = shown ? cardX : Val(-9999);
    }
}

namespace {

struct TitleStep : kwl::Frame {
    using kwl::Frame::Frame;

    void Run() {
        if (IsTrue(self[cameraLock])) {
            CameraZones();
            CameraEase();
            FilePairs();
        }
        if (Lt(self[cameraLock], kFileSelectPhase)) Lift();
    }

    void CameraZones() {
        for (auto player : With(Obj(pPlayer))) {
            if (Not(self[isPlayer])) continue;
            Val direction = Sign(self[speed_H]);
            Val px = self[x];
            if (Eq(direction, 1)) {
                bool inside = false;
                for (const Zone& zone : kRightZones) {
                    if (Ge(px, zone.from) && Le(px, zone.to)) {
                        inside = true;
                        if (Gt(other[runTime], 0)) {
                            other[runTime] -= 1;
                        } else if (Eq(other[runTime], 0)) {
                            other[cX] = zone.stop;
                        }
                        break;
                    }
                }
                if (!inside) other[runTime] = Ge(px, kLastGapX) ? kRunTimeLast : kRunTime;
            } else if (Eq(direction, -1)) {
                other[runTime] = kRunTime;
                if (Le(px, kLeftHome)) {
                    other[cX] = 0;
                } else {
                    for (const Zone& zone : kLeftZones) {
                        if (Ge(px, zone.from) && Le(px, zone.to)) {
                            other[cX] = zone.stop;
                            break;
                        }
                    }
                }
            }
        }
    }

    void CameraEase() {
        Val target = self[cX];
        for (auto camera : With(Obj(oCamera))) {
            Val step = (target - self[x]) / kEase;
            if (Lt(Abs(step), 1)) step = Sign(step);
            if (Eq(target, 0)) step = step * 0.5;
            self[x] += step;
            if (Lt(Abs(target - self[x]), 1)) self[x] = target;
            self[y] = 0;
            self[isMagnetised] = 1;
        }
    }

    void FilePairs() {
        const bool erasing = IsTrue(self[erase]);
        const int count = ToInt(self[aLength]);
        for (int k = 0; k < count; ++k) {
            for (auto first : With(self[targets][0][k])) self[y] = erasing ? kShownY : kHiddenY;
            for (auto second : With(self[targets][1][k])) self[y] = erasing ? kHiddenY : kShownY;
        }
        for (auto card : With(Obj(oFileSelect))) {
            if (Ne(self[hardMode], kEraseOnly)) continue;
            Val f = self[file];
            for (auto first : With(other[targets][0][f])) self[y] = kShownY;
            for (auto second : With(other[targets][1][f])) self[y] = kHiddenY;
        }
    }

    // The opening: the first player rises to this object's height and is
    // handed over to the file-select start point.
    void Lift() {
        for (auto player : With(Obj(pPlayer))) {
            if (Not(self[isPlayer])) continue;
            Call(tradeControl, 0, undefined, undefined);
            self[y] = self[y] - (self[y] - other[y]) / kLift;
            self[speed_V] = 0;
            Call(set_LastGroundY, undefined, undefined, undefined);
            Call(camera_SnapToPlayer, 1, 1, undefined, undefined, undefined, 1);
            if (Gt(self[y], kHandOverY)) {
                Call(set_State, kTitleState);
            } else {
                for (auto start : With(Inst(kStartPoint))) {
                    other[x] = self[x];
                    other[y] = self[y];
                }
                Call(tradeControl, 0, undefined, undefined);
                other[cameraLock] = kFileSelectPhase;
                global[g::stageType] = 1;
            }
            Val px = self[x];
            Val py = self[y];
            for (auto partner : With(self[otherPlayer])) {
                self[x] = px;
                self[y] = py;
            }
            for (auto follower : With(Obj(oPlayer_Multi))) {
                self[x] = px;
                self[y] = py;
            }
            break;
        }
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oCutscene_Title_Step_0, TitleStep);

// The erase prompt, shown while erase mode is on and the game is not paused.
KWL_EVENT(kwl_Object_oCutscene_Title_Step_2) {
    self[draw] = IsTrue(self[erase]) && Not(global[g::pause_All]);
    self[rH] = kBandHeight;
    self[shadowY] = kGuiHeight - self[rH];
    self[visible] = self[draw];
    if (Not(self[draw])) return;
    Val text = Call(translate, kErasePromptKey, undefined, undefined);
    Val font = Call(font_Set, kPromptFont, undefined);
    Val textY = self[shadowY] + 3 + Call(text_LineBreakShift, text, font);
    Call(store_Text, kGuiCentreX, textY, text, font, kGold, 1, undefined, undefined, undefined, undefined, kGuiEndPass);
}

KWL_EVENT(kwl_Object_oCutscene_Title_Draw_64) {
    Call(fn::draw_sprite, Spr(kSpriteErasePromptBand), 0, kGuiCentreX, self[shadowY]);
}
