// The overworld path pieces, pOverworldPath and its children: each piece
// holds the stamps that draw it, becomes the start of a path when a start
// mark lies on it, and chooses the token's next path whenever the token,
// having finished its current one, touches it.
#include "game/assets/Assets.h"
#include "game/objects/overworld/Overworld.h"

using overworld::kNone;
using overworld::Pth;

namespace {

using game::assets::kBendLowerLeft;
using game::assets::kBendLowerRight;
using game::assets::kBendUpperLeft;
using game::assets::kBendUpperRight;
using game::assets::kPathBendLeftToLowerB;
using game::assets::kPathBendLeftToUpperA;
using game::assets::kPathBendLowerToLeftB;
using game::assets::kPathBendLowerToRightB;
using game::assets::kPathBendRightToLowerB;
using game::assets::kPathBendRightToUpperA;
using game::assets::kPathBendUpperToLeftA;
using game::assets::kPathBendUpperToRightA;
using game::assets::kPathConnectDown;
using game::assets::kPathConnectLeft;
using game::assets::kPathConnectRight;
using game::assets::kPathConnectUp;
using game::assets::kPathStraightDown;
using game::assets::kPathStraightDownLong;
using game::assets::kPathStraightLeft;
using game::assets::kPathStraightRight;
using game::assets::kPathStraightUp;
using game::assets::kPathStraightUpLong;
using game::assets::kSpriteMarkerBroke;
using game::assets::kSpriteMarkerFullClear;
using game::assets::kSpriteMarkerPacifist;
using game::assets::kSoundPathReveal;
using game::assets::kSpritePathStamp;
using game::assets::oGUI_Overworld;
using game::assets::oMusic;
using game::assets::oOverworldPlayer;
using game::assets::oStage;
using game::assets::oOverworldPath_Marker;
using game::assets::oOverworldPath_Straight_LR;
using game::assets::oOverworldPath_Straight_UD;

// The reveal sound's gain while it holds, and just below it, where the
// stage manager fades it out.
constexpr double kRevealHold = 0.5;
constexpr double kRevealFade = 0.49;
// Entries left in the chain when the reveal sound starts to fade.
constexpr double kFadeEntries = 3;

// The stamps of each piece, as offsets from its position, row 0 first.
struct Stamp {
    double dx, dy;
};
struct StampTable {
    int32_t object;
    int rows;
    Stamp stamps[6];
};
constexpr StampTable kStampTables[] = {
    {oOverworldPath_Straight_LR, 2, {{-5.5, 0.5}, {5, 0.5}}},
    {oOverworldPath_Straight_UD, 3, {{0, -6.75}, {0, 0}, {0, 6.5}}},
    {kBendUpperLeft, 6, {{5, -21}, {5, -13.5}, {4.5, -6}, {0, 0}, {-8, 4}, {-19, 5}}},
    {kBendUpperRight, 6, {{-5, -21}, {-5, -13.5}, {-4.5, -6}, {0, 0}, {8, 4}, {19, 5}}},
    {kBendLowerLeft, 6, {{5, 21}, {5, 13.5}, {4.5, 6}, {0, 0}, {-8, -3}, {-19, -4}}},
    {kBendLowerRight, 6, {{-5, 21}, {-5, 13.5}, {-4.5, 6}, {0, 0}, {8, -3}, {19, -4}}},
};

// The bends' paths: the bend path and its connector when the token stands
// at the end the test names, and the pair for the other end. The first
// pair is taken when the token's x is at least (or at most) the piece's x
// plus the offset.
struct BendChoice {
    int32_t object;
    double offset;
    bool atLeast;
    int32_t path, connector, otherPath, otherConnector;
};
constexpr BendChoice kBends[] = {
    {kBendUpperLeft, -10, true, kPathBendUpperToLeftA, kPathConnectLeft, kPathBendLeftToUpperA, kPathConnectUp},
    {kBendUpperRight, 10, false, kPathBendUpperToRightA, kPathConnectRight, kPathBendRightToUpperA, kPathConnectUp},
    {kBendLowerLeft, -10, true, kPathBendLowerToLeftB, kPathConnectLeft, kPathBendLeftToLowerB, kPathConnectDown},
    {kBendLowerRight, 10, false, kPathBendLowerToRightB, kPathConnectRight, kPathBendRightToLowerB, kPathConnectDown},
};

}  // namespace

KWL_EVENT(kwl_Object_pOverworldPath_Create_0) {
    self[isActive] = 0;
    self[dir] = 0;
    self[isStart] = 0;
    self[starterInstance] = kNone;
    self[isSecret] = 0;
    self[stage] = -1;
    self[alternateUnlock] = 0;
    self[gameEvent] = -1;
    self[thisEvent] = -1;
    self[pathArray] = -1;
    self[pathArray][0] = self[id];
    self[pathLength] = 0;
    self[unlockScene] = 0;
    self[visible] = false;
    self[ignoreDepth] = 0;
    self[skipVisible] = 0;
    self[spriteArray] = -1;
    self[drawArray] = 0;
    self[drawArrayTimer] = 0;
    self[drawFrameNumber] = ToReal(Call(fn::sprite_get_number, Spr(kSpritePathStamp))) - 1;
    const double px = ToReal(self[x]);
    const double py = ToReal(self[y]);
    for (const StampTable& table : kStampTables) {
        if (Ne(self[object_index], Obj(table.object))) continue;
        for (int row = 0; row < table.rows; ++row) {
            self[spriteArray][row][0] = px + table.stamps[row].dx;
            self[spriteArray][row][1] = py + table.stamps[row].dy;
            self[spriteArray][row][2] = 0;
        }
    }
    const bool rows = IsTrue(Call(fn::is_array, self[spriteArray]));
    self[aLength] = (rows ? ToReal(Call(fn::array_length, self[spriteArray])) : 0) - 1;
    self[f] = global[g::FPS][15];
    self[processed] = 0;
}

KWL_EVENT(kwl_Object_oOverworldPath_Straight_LR_Create_0) {
    EventInherited();
    self[dir] = 1;
}

KWL_EVENT(kwl_Object_oOverworldPath_Straight_UD_Create_0) {
    EventInherited();
    self[dir] = 2;
}

KWL_EVENT(kwl_Object_pOverworldPath_Collision_oMovement_WhenActive) {
    self[isStart] = 1;
    Val secret = other[isSecret];
    self[isSecret] = secret;
    for (auto mark : With(other[id])) Call(fn::instance_destroy);
}

KWL_EVENT(kwl_Object_pOverworldPath_Collision_oOverworldPlayer) {
    Val piece = self[id];
    const double pieceX = ToReal(self[x]);
    const double pieceY = ToReal(self[y]);
    Val pieceObject = self[object_index];
    Val pieceDir = self[dir];
    Val scaleX = self[image_xscale];
    Val scaleY = self[image_yscale];
    for (auto token : With(other[id])) {
        if (Eq(self[repeats], 1) && Eq(self[path_position], 1)) {
            if (Ne(self[connector], kNone)) {
                Call(fn::path_start, self[connector], self[spd], 0, false);
                self[connector] = kNone;
            } else if (Ne(self[lastPath], piece)) {
                if (Eq(pieceObject, self[ignoreDirection])) return;
                if (Eq(pieceDir, 1)) {
                    self[path] = Pth(Lt(self[x], pieceX) ? kPathStraightRight : kPathStraightLeft);
                    self[repeats] = Call(fn::floor, Abs(scaleX));
                    self[ignoreDirection] = Obj(oOverworldPath_Straight_UD);
                } else if (Eq(pieceDir, 2)) {
                    const bool lng = Eq(scaleY, 1.5);
                    if (Lt(self[y], pieceY)) {
                        self[path] = Pth(lng ? kPathStraightDownLong : kPathStraightDown);
                    } else {
                        self[path] = Pth(lng ? kPathStraightUpLong : kPathStraightUp);
                    }
                    self[repeats] = Call(fn::floor, Abs(scaleY));
                    self[ignoreDirection] = Obj(oOverworldPath_Straight_LR);
                } else {
                    self[repeats] = 1;
                    self[ignoreDirection] = kNone;
                    for (const BendChoice& bend : kBends) {
                        if (Ne(pieceObject, Obj(bend.object))) continue;
                        const double limit = pieceX + bend.offset;
                        const bool first = bend.atLeast ? Ge(self[x], limit) : Le(self[x], limit);
                        self[path] = Pth(first ? bend.path : bend.otherPath);
                        self[connector] = Pth(first ? bend.connector : bend.otherConnector);
                    }
                }
                self[lastPath] = piece;
            }
        }
        if (Eq(self[path_position], 1) && Ne(self[path], kNone)) {
            Call(fn::path_start, self[path], self[spd], 0, false);
            if (Ne(self[repeats], 1)) {
                self[repeats] -= 1;
            } else {
                self[path] = kNone;
            }
        }
    }
}

KWL_EVENT(kwl_Object_pOverworldPath_Draw_0) {
    if (Ne(self[object_index], Obj(oOverworldPath_Marker))) {
        const int rows = int(ToReal(self[drawArray]));
        for (int i = 0; i < rows; ++i) {
            Call(fn::draw_sprite, Spr(kSpritePathStamp), self[spriteArray][i][2], self[spriteArray][i][0], self[spriteArray][i][1]);
        }
        return;
    }
    if (IsTrue(self[drawBroke])) Call(fn::draw_sprite, Spr(kSpriteMarkerBroke), self[image_index], self[x], self[y]);
    if (IsTrue(self[drawPacifist])) Call(fn::draw_sprite, Spr(kSpriteMarkerPacifist), self[image_index], self[x], self[y]);
    Call(fn::draw_sprite, self[sprite_index], self[image_index], self[x], self[y]);
    if (IsTrue(self[drawFullClear])) Call(fn::draw_sprite, Spr(kSpriteMarkerFullClear), self[image_index], self[x], self[y]);
}

// The reveal of a start piece's chain: each run activates the next entry
// (the object batcher then shows its stamps and runs this again once they
// are all shown); after the last one, alarm 10 closes the reveal.
KWL_EVENT(kwl_Object_pOverworldPath_Alarm_11) {
    for (auto manager : With(Obj(oStage))) {
        if (Eq(self[sfx_Overworld], kNone)) {
            self[sfx_Overworld_Gain] = kRevealHold;
            self[sfx_Overworld] = Call(sfx_Play, Snd(kSoundPathReveal), 100, 1, self[sfx_Overworld_Gain], self[sfx_Overworld]);
        }
    }
    if (Not(self[isStart])) return;
    const double length = ToReal(Call(fn::array_length, self[pathArray]));
    if (!Lt(self[unlockScene], length)) return;
    Val starter = self[id];
    Val entry = self[pathArray][self[unlockScene]];
    for (auto piece : With(entry)) {
        self[starterInstance] = starter;
        self[isActive] = 1;
        self[visible] = 1 - ToReal(self[skipVisible]);
    }
    self[unlockScene] += 1;
    if (Ge(self[unlockScene], length - kFadeEntries)) {
        for (auto manager : With(Obj(oStage))) {
            if (Ge(self[sfx_Overworld_Gain], kRevealHold)) self[sfx_Overworld_Gain] = kRevealFade;
        }
    } else {
        for (auto manager : With(Obj(oStage))) {
            if (Lt(self[sfx_Overworld_Gain], kRevealHold)) self[sfx_Overworld_Gain] = kRevealHold;
        }
    }
    if (Ge(self[unlockScene], length)) self[alarm][10] = 30;
}

// The end of a reveal: the last reveal in progress records the path's game
// event, ends the cutscene, restarts the music, frees the token and saves.
KWL_EVENT(kwl_Object_pOverworldPath_Alarm_10) {
    bool last = false;
    for (auto panel : With(Obj(oGUI_Overworld))) {
        self[stageUnlock] -= 1;
        if (Not(self[stageUnlock])) last = true;
    }
    if (!last) return;
    if (IsTrue(self[gameEvent]) && Eq(self[thisEvent], self[gameEvent]) && Eq(global[g::array_Events][self[gameEvent]], 0)) {
        global[g::array_Events][self[gameEvent]] = 1;
    }
    Call(cutscene, 1, 0);
    global[g::overworldMode][3] = 0;
    global[g::overworldMode][4] = 0;
    for (auto music : With(Obj(oMusic))) self[alarm][0] = 1;
    for (auto marker : With(Obj(oOverworldPath_Marker))) self[isActive] = 0;
    for (auto token : With(Obj(oOverworldPlayer))) self[path_position] = 1;
    Call(game_Save);
}
