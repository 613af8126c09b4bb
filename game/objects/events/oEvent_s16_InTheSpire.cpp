// Inside the spire (stage 16): the spire's tile layers in the band between
// the front water and the front objects are taken out of the room's own
// layer drawing five steps after the zone is made, and drawn by the zone (the
// layers nearer than the zone) and by the back layer (those farther) through
// a surface each. A player inside the zone fades the front set out and the
// back set in over 20 steps; once no player overlaps it the fade runs back.
// The zone also lights the players and the lit objects while they stand
// within its width, and not outside it.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

using game::assets::kLitActiveScenery;
using game::assets::oEvent_s16_InTheSpire;
using game::assets::pCannon;
using game::assets::pCollectible;
using game::assets::pEnemy_1_Collision;
using game::assets::pPlayer;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The zone's states.
constexpr int kTouched = 1;
constexpr int kInside = 2;
constexpr int kLeft = 3;
// The alpha change per step of the fade.
constexpr double kFadeStep = 0.05;
// Steps after creation at which the layers are collected.
constexpr int kCollectDelay = 5;
// The surfaces reach this far beyond the view on every side, and are this big.
constexpr double kSurfaceMargin = 10;
constexpr double kSurfaceWidth = 340;
constexpr double kSurfaceHeight = 200;
// How far behind the zone the back layer draws while a cannon is in the room.
constexpr double kBehindZone = 100;
// An instance whose spotlight the zone leaves alone.
constexpr double kSpotlightFixed = -1;
// The back set is drawn at these offsets, the last in place: a one-pixel
// outline around it.
constexpr int kOutline[5][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0, 0}};
constexpr double kWhite = 16777215;

// Whether the zone works this step: not in moth mode, except in the room's
// opening steps.
bool ZoneWorks(kwl::Frame& f) {
    return Not(f.global[g::mothMode][0]) || IsTrue(f.global[g::room_JustStarted]);
}

// Draws the collected tilemaps of the zone `zone` whose depth is on one side
// of its split into `surface` (cleared first), placed at the layers'
// positions taken at collection.
void DrawSet(kwl::Frame& f, const Val& zone, const Val& surface, bool front) {
    f.Call(fn::surface_set_target, surface);
    f.Call(fn::draw_clear_alpha, 0, 0);
    const Val count = f.Of(zone)[aLength];
    for (Val i = 0; Lt(i, count); i += 1) {
        Val tilemap = f.Of(zone)[tileMaps][i];
        if (Not(tilemap)) continue;
        Val d = f.Of(zone)[tileMapLayerDepth][i];
        Val split = f.Of(zone)[inOutSplit];
        if (front ? !Lt(d, split) : !Gt(d, split)) continue;
        f.Call(fn::draw_tilemap, tilemap, f.Of(zone)[tileMapOffset][i][0] - f.Of(zone)[vXb],
               f.Of(zone)[tileMapOffset][i][1] - f.Of(zone)[vYb]);
    }
    f.Call(fn::surface_reset_target);
}

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s16_InTheSpire_Create_0) {
    EventInherited();
    self[inAlpha] = 0;
    self[inAlphaTarget] = 1;
    self[outAlpha] = 1;
    self[tSpeed] = kFadeStep;
    Call(surface_InOut);
    Call(use_Tilemaps, 0);
    self[alarm][0] = kCollectDelay;
    self[target_Object] = noone;
    self[target_Object][0] = Obj(pPlayer);
    self[target_Object][1] = Obj(pEnemy_1_Collision);
    self[target_Object][2] = Obj(pCollectible);
    self[target_Object][3] = Obj(pCannon);
    self[target_Object][4] = Obj(kLitActiveScenery);
    // r: the number of lit objects (the name table spells it colour_r).
    self[colour_r] = Call(fn::array_length, self[target_Object]);
}

KWL_EVENT(kwl_Object_oEvent_s16_InTheSpire_Alarm_0) { Call(use_Tilemaps, 2); }

KWL_EVENT(kwl_Object_oEvent_s16_InTheSpire_Step_1) {
    if (!ZoneWorks(*this)) return;
    if (Eq(self[isActive], kTouched)) {
        self[isActive] = kInside;
        self[inAlphaTarget] = 0;
    } else if (Eq(self[isActive], kInside)) {
        if (Not(Call(fn::place_meeting, self[x], self[y], Obj(pPlayer)))) self[isActive] += 1;
    } else if (Eq(self[isActive], kLeft)) {
        self[isActive] = 0;
        self[inAlphaTarget] = 1;
    }
    if (Ne(self[inAlpha], self[inAlphaTarget])) {
        if (Eq(self[inAlphaTarget], 1)) {
            self[inAlpha] += self[tSpeed];
            self[outAlpha] -= self[tSpeed];
        } else {
            self[inAlpha] -= self[tSpeed];
            self[outAlpha] += self[tSpeed];
        }
    }
    Val left = self[bbox_left];
    Val right = self[bbox_right];
    for (Val i = 0; Lt(i, self[colour_r]); i += 1) {
        for (auto lit : With(self[target_Object][i])) {
            if (Gt(self[drawSpotlight], kSpotlightFixed)) {
                self[drawSpotlight] = Gt(self[x], left) && Lt(self[x], right);
            }
        }
    }
}

KWL_EVENT(kwl_Object_oEvent_s16_InTheSpire_Collision_pPlayer) {
    if (!ZoneWorks(*this)) return;
    if (Not(self[isActive])) self[isActive] = kTouched;
}

KWL_EVENT(kwl_Object_oEvent_s16_InTheSpire_Step_2) {
    self[aLength] = IsTrue(Call(fn::is_array, self[tileMaps])) ? Call(fn::array_length, self[tileMaps]) : Val(0);
    self[visible] = Sign(self[aLength]);
    if (Ne(self[aLength], 0)) {
        if (Not(Call(fn::surface_exists, self[surface_IN]))) {
            self[surface_IN] = Call(fn::surface_create, kSurfaceWidth, kSurfaceHeight);
        }
        if (Not(Call(fn::surface_exists, self[surface_OUT]))) {
            self[surface_OUT] = Call(fn::surface_create, kSurfaceWidth, kSurfaceHeight);
        }
    } else {
        Call(surface_InOut, true);
    }
    self[vXb] = Call(fn::floor, global[g::view_X] - kSurfaceMargin);
    self[vYb] = Call(fn::floor, global[g::view_Y] - kSurfaceMargin);
}

KWL_EVENT(kwl_Object_oEvent_s16_InTheSpire_Draw_0) {
    if (Not(Call(fn::surface_exists, self[surface_IN]))) return;
    DrawSet(*this, self[id], self[surface_IN], true);
    Call(fn::draw_surface_ext, self[surface_IN], self[vXb], self[vYb], 1, 1, 0, kWhite, self[inAlpha]);
}

KWL_EVENT(kwl_Object_oEvent_s16_InTheSpire_Other_5) { Call(surface_InOut, true); }

KWL_EVENT(kwl_Object_oEvent_s16_InTheSpire_Back_Create_0) {
    EventInherited();
    self[backDepth] = self[depth];
    self[frontDepth] = self[depth];
    self[alarm][0] = 1;
}

KWL_EVENT(kwl_Object_oEvent_s16_InTheSpire_Back_Alarm_0) {
    for (auto zone : With(Obj(oEvent_s16_InTheSpire))) other[frontDepth] = self[depth] + kBehindZone;
}

KWL_EVENT(kwl_Object_oEvent_s16_InTheSpire_Back_Step_0) {
    self[depth] = IsTrue(Call(fn::instance_exists, Obj(pCannon))) ? Val(self[frontDepth]) : Val(self[backDepth]);
}

KWL_EVENT(kwl_Object_oEvent_s16_InTheSpire_Back_Draw_0) {
    for (auto zone : With(Obj(oEvent_s16_InTheSpire))) {
        if (Eq(self[aLength], 0) || Not(Call(fn::surface_exists, self[surface_OUT]))) continue;
        DrawSet(*this, self[id], self[surface_OUT], false);
        for (const auto& at : kOutline) {
            Call(fn::draw_surface_ext, self[surface_OUT], self[vXb] + at[0], self[vYb] + at[1], 1, 1, 0, kWhite,
                 self[outAlpha]);
        }
    }
}
