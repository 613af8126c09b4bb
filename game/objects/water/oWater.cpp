// Water bodies: the shared water parent pWater, the body oWater with its
// collisions, alarm, room end and draw, the bubble and settings companions, and
// the three variants built on the body (the background band, the water behind
// the player and the psychic water). The per-frame work of every body is done
// by the water batchers (oInstanceBatcher_Water.cpp); these events only set a
// body up, react to what touches it and hand its drawing to draw_Water.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

// Alpha steps and the fill alphas with no player in the water and with one.
constexpr double kAlphaChange = 0.003;
constexpr double kStartAlpha = 0.85;
constexpr double kEndAlpha = 0.75;
// The alarm's alpha pair keeps this gap below the room's water alpha.
constexpr double kAlphaGap = 0.1;
// Transparent rows kept above the surface line on a body's surfaces.
constexpr double kBufferHeight = 10;
constexpr double kSurfaceStrength = 580;
constexpr double kRippleWidthPerPixel = 0.0025;
// A leaf's bottom settles this far below the body's top.
constexpr double kSinkDepth = 7;
// A falling platform sinks no faster than this in water.
constexpr double kPlatformSinkSpeed = 1.08;
// A leaf that has landed on water.
constexpr int kLeafOnWater = 34;
constexpr int kLava = 2;
// An enemy deeper than this into lava is hurt by it.
constexpr double kLavaDepth = 10;

}  // namespace

KWL_EVENT(kwl_Object_pWater_Create_0) {
    EventInherited();
    Call(object_Variables);
    self[isActive] = 0;
    self[waterType] = 0;
    self[returnWaterType] = self[waterType];
    self[inWaterDuration] = 0;
    self[isInView] = 0;
    self[hide] = 0;
}

KWL_EVENT(kwl_Object_oWater_Create_0) {
    EventInherited();
    Call(conveyor_Variables);
    self[list_actors] = Call(fn::ds_list_create);
    self[sprite_index] = Spr(a::kMarkerSprite);
    self[origin_Sprite] = self[sprite_index];
    self[transparencyBufferHeight] = kBufferHeight;
    Call(surface_Water);
    self[customSettings] = 0;
    self[surfaceWidth] = self[sprite_width] + 2;
    self[surfaceHeight] = self[sprite_height] + self[transparencyBufferHeight];
    self[lavaOffset] = 0;
    self[rippleWidth] = self[surfaceWidth] * kRippleWidthPerPixel;
    self[surfaceStrength] = kSurfaceStrength;
    self[backgroundEffect] = -1;
    self[startAlpha] = kStartAlpha;
    self[endAlpha] = kEndAlpha;
    Call(use_Tilemaps, 0, 0);
    self[speed_V] = 0;
    self[setSpeed_V] = 0;
    self[lavaWait] = 0;
    self[offset_Y] = 0;
    self[isWaterfall] = Eq(self[object_index], a::kWaterfall) ? 1 : 0;
    self[sinkThreshold] = self[bbox_top] + kSinkDepth;
    self[alphaChange] = kAlphaChange;
    self[alarm][11] = 1;
}

// The room's water alpha is known once the room's creation code has run.
// So is the body's own water type, which an instance's creation code gives
// after the create event took the type to return to: the return is taken
// again here. Without it the psychic flicker that every stage's set-up
// starts (its manager's fourth alarm) would leave every lava or harmful body
// plain water from its fifth frame on.
KWL_EVENT(kwl_Object_oWater_Alarm_11) {
    self[startAlpha] = global[g::water_Alpha];
    self[endAlpha] = self[startAlpha] - kAlphaGap;
    self[returnWaterType] = self[waterType];
}

KWL_EVENT(kwl_Object_oWater_Collision_pLeaf) {
    for (auto each : With(other)) {
        if (Ne(self[baseState], kLeafOnWater)) {
            if (Le(self[depth], global[g::leaf_LayerDepth])) {
                if (Ge(self[bbox_bottom], other[sinkThreshold])) {
                    self[sprite_index] = self[landingSprite];
                    Call(set_State, kLeafOnWater);
                }
            } else {
                // A leaf behind the leaf layer passes the water and ends its travel.
                self[distanceTravelled] = self[distance];
            }
        }
        self[waterTimer] += 1;
    }
}

KWL_EVENT(kwl_Object_oWater_Collision_oPlatform_Fall) {
    for (auto each : With(other)) {
        if (Not(self[state_SWIM_ID])) {
            self[state_SWIM_ID] = 1;
            bool fresh = Eq(other[waterType], 0) || Eq(other[waterType], 1);
            Call(sound_Splash, fresh ? 1 : 2);
        }
        self[speed_V] = Clamp(self[speed_V], -9999, kPlatformSinkSpeed);
    }
}

KWL_EVENT(kwl_Object_oWater_Collision_pActor) {
    if (IsTrue(global[g::pause_All])) return;
    for (auto each : With(other)) {
        Val kind = self[actorType];
        bool breathes = Eq(kind, 2) || Eq(kind, 3) || (Eq(kind, 5) && Not(self[mothMode]));
        if (!breathes) continue;
        if (IsTrue(self[isSpawned]) && IsTrue(self[countdown_Bubble])) {
            self[countdown_Bubble] -= 1;
            if (Not(self[countdown_Bubble])) {
                self[countdown_Bubble] = IRandomRange(120, 300);
                Call(effect_Bubble, undefined, undefined, 0, 0);
            }
        }
    }
}

KWL_EVENT(kwl_Object_oWater_Collision_pEnemy_1_Collision) {
    if (Ne(self[waterType], kLava)) return;
    for (auto each : With(other)) {
        if (IsTrue(global[g::room_JustStarted]) || IsTrue(self[ignoresWater])) continue;
        if (Le(self[bbox_bottom], other[bbox_top] + kLavaDepth)) continue;
        if (Eq(self[object_index], a::kChosenJumperA) || Eq(self[object_index], a::kPushedEnemy)) continue;
        Call(enemy_Damage);
    }
}

KWL_EVENT(kwl_Object_oWater_Other_5) {
    Call(surface_Water, 1);
    Call(object_GarbageCollect);
}

KWL_EVENT(kwl_Object_oWater_Draw_0) { Call(draw_Water); }

// After its first pass the bubble loops from its third frame.
KWL_EVENT(kwl_Object_oWaterBubble_Other_7) { self[image_index] = 2; }

// -1 leaves each value to the room's defaults.
KWL_EVENT(kwl_Object_oWaterSettings_Create_0) {
    self[water_Alpha] = -1;
    self[water_Fill] = -1;
    self[water_Outline] = -1;
    self[water_Splash] = -1;
    self[water_Fade] = -1;
    self[waterType] = 0;
}

// ---- the background band of a front body ----

KWL_EVENT(kwl_Object_oWater_BackgroundEffect_Create_0) {
    EventInherited();
    Call(use_Tilemaps, 0, 0);
    Call(surface_Water);
    self[customSettings] = -1;
    self[waterAlphaReduction] = 0;
    self[lastAlpha] = 0;
    self[alphaChange] = kAlphaChange;
}

KWL_EVENT(kwl_Object_oWater_BackgroundEffect_Other_5) { Call(surface_Water, 1); }

// Paints the band (a thin top band, the body below it, the surface line over
// both), ripples it through the wave shader and draws it over the view.
KWL_EVENT(kwl_Object_oWater_BackgroundEffect_Draw_0) {
    if (Not(Call(fn::surface_exists, self[waterSurface])) || Not(Call(fn::surface_exists, self[resizeSurface]))) return;
    Val pixel = Spr(a::kOverlaySprite);
    Call(fn::surface_set_target, self[waterSurface]);
    Call(fn::draw_clear_alpha, 0, 0);
    Call(fn::draw_sprite_ext, pixel, 0, self[tXr], self[tYwater1], self[surfaceWidth], 6, 0, self[waterFill], self[waterSurfaceAlpha]);
    Call(fn::draw_sprite_ext, pixel, 0, self[tXr], self[tYwater2], self[surfaceWidth], self[waterLine_Height], 0, self[waterFill], self[waterAlpha]);
    Call(fn::draw_sprite_ext, pixel, 0, self[tXr], self[tYwater1], self[surfaceWidth], 1, 0, self[waterOutline], self[waterAlpha]);
    Call(fn::surface_reset_target);
    Call(fn::surface_set_target, self[resizeSurface]);
    Call(fn::draw_clear_alpha, 0, 0);
    Call(fn::shader_set, AssetRef(REF_SHADER, a::kShaderWave));
    Call(fn::shader_set_uniform_f, global[g::u_pixelH_Wave], self[pH]);
    Call(fn::shader_set_uniform_f, global[g::u_pixelW_Wave], self[pW]);
    Call(fn::shader_set_uniform_f, global[g::u_pixelsInX_Wave], self[pIn]);
    Call(fn::shader_set_uniform_f, global[g::u_time_Wave], self[drawDistortionTime]);
    Call(fn::draw_surface, self[waterSurface], 0, 0);
    Call(fn::shader_reset);
    Call(fn::surface_reset_target);
    Call(fn::draw_surface, self[resizeSurface], self[vXb], self[vYb]);
}

// ---- water behind the player: set up like a body, drawn by nothing ----

KWL_EVENT(kwl_Object_oWater_BehindPlayer_Create_0) {
    EventInherited();
    Call(surface_Water);
}

KWL_EVENT(kwl_Object_oWater_BehindPlayer_Other_5) { Call(surface_Water, 1); }

KWL_EVENT(kwl_Object_oWater_BehindPlayer_Draw_0) {}

// ---- psychic water: follows the psychic switch from its first frame ----

KWL_EVENT(kwl_Object_oWater_Psychic_Create_0) {
    Call(object_Variables);
    Call(psychic);
}

KWL_EVENT(kwl_Object_oWater_Psychic_Step_0) { Call(psychic); }
