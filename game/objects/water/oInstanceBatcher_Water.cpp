// The two water batchers. The front batcher walks every water body each
// frame: its begin step holds the fountain columns while a paused player
// touches a bucket and moves them otherwise; its step spawns lava bubbles,
// blends the psychic colours, drifts the bodies and carries buckets along the
// current; its end step computes every value a body's draw reads and makes its
// surfaces. The surface batcher's end step does the same for the background
// bands.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

// Frames, in water_Return units, of the psychic effect's return.
constexpr double kReturnWaterTimer = 120;
constexpr int kLava = 2;
// The colour that is drawn fully opaque.
constexpr double kOpaqueFill = 3808542;
// Every water surface covers the 320 by 180 view with a 10-pixel margin.
constexpr double kSurfaceW = 340;
constexpr double kSurfaceH = 200;
constexpr double kMargin = 10;
// Fountain columns: rise and fall speeds relative to move_Speed.
constexpr double kRiseStart = 0.075;
constexpr double kMoveLimit = 0.05;
constexpr double kMoveAccel = 0.005;
// Vertical drift step per frame.
constexpr double kDriftStep = 0.005;
// Largest fade of a background band while a player is in the water.
constexpr double kMaxAlphaReduction = 0.075;



}  // namespace

KWL_EVENT(kwl_Object_oInstanceBatcher_Water_Front_Create_0) {
    EventInherited();
    self[returnWaterTimer] = kReturnWaterTimer;
    // No paused player touches a bucket until a begin step finds one. The
    // begin step keeps the flag through a pause, so a batcher whose first
    // frames come in a pause (a death on entering the room) would otherwise
    // have its step read a flag that was never set.
    self[g_Pause_Player] = 0;
}

KWL_EVENT(kwl_Object_oInstanceBatcher_Water_Front_Other_5) { Call(object_GarbageCollect); }

KWL_EVENT(kwl_Object_oInstanceBatcher_Water_Create_0) { EventInherited(); }

// ---- begin step: fountain columns ----

KWL_EVENT(kwl_Object_oInstanceBatcher_Water_Front_Step_1) {
    EventInherited();
    if (IsTrue(global[g::pause_All])) return;
    self[g_Pause_Player] = 0;
    for (auto each : With(Obj(a::pPlayer))) {
        bool held = IsTrue(global[g::player_PauseFrames][self[player]]) || IsTrue(self[isAnimating]);
        if (held && IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::oBucket)))) {
            other[g_Pause_Player] = 1;
            break;
        }
    }
    if (IsTrue(self[g_Pause_Player])) return;
    for (auto each : With(Obj(a::oWaterFountain))) {
        if (Not(self[isSpawned])) {
            if (IsTrue(self[isInView])) {
                self[isSpawned] = 1;
                self[pause_Action] = self[pause_Action_Window];
                self[image_yscale] = 1;
                self[direction_V] = 0;
                self[move_Speed] = self[saved_move_Speed];
            }
            continue;
        }
        if (Not(self[isInView])) {
            // It starts again at rest when it comes back into view.
            self[isSpawned] = 0;
            continue;
        }
        if (Eq(self[direction_V], 0)) {
            if (IsTrue(self[pause_Action])) {
                self[pause_Action] -= 1;
                if (Not(self[pause_Action])) {
                    if (Eq(self[image_yscale], 1)) {
                        self[direction_V] = 1;
                        self[accel_Move] = self[move_Speed] * kRiseStart;
                    } else {
                        self[direction_V] = -1;
                        self[accel_Move] = 0;
                    }
                }
            }
            continue;
        }
        self[image_yscale] += self[accel_Move] * self[direction_V];
        bool done = false;
        bool rising = IsTrue(self[direction_V]);
        if (rising) {
            if (Gt(self[accel_Move], self[move_Speed] * kMoveLimit)) self[accel_Move] -= self[move_Speed] * kMoveAccel;
            if (Ge(self[image_yscale], self[distance_Max])) {
                self[image_yscale] = self[distance_Max];
                done = true;
            }
        } else {
            if (Lt(self[accel_Move], self[move_Speed] * kMoveLimit)) self[accel_Move] += self[move_Speed] * kMoveAccel;
            if (Le(self[image_yscale], 1)) {
                self[image_yscale] = 1;
                done = true;
            }
        }
        if (done) {
            self[accel_Move] = 0;
            // It waits twice as long at the top.
            self[pause_Action] = rising ? Val(self[pause_Action_Window] * 2) : Val(self[pause_Action_Window]);
            self[direction_V] = 0;
        }
    }
}

// ---- step: lava bubbles, psychic colours, drift, buckets on the current ----

struct WaterFrontStep : kwl::Frame {
    Val t;  // progress of the psychic blend, 0 to 1
    void Run();
    void LavaBubbles();
    void Psychic();
    void Blend();
    void Drift();
    void Buckets();
};
KWL_EVENT_FRAME(kwl_Object_oInstanceBatcher_Water_Front_Step_0, WaterFrontStep);

void WaterFrontStep::Run() {
    EventInherited();
    if (IsTrue(global[g::pause_All])) return;
    if (IsTrue(global[g::option_Gameplay_Particles])) LavaBubbles();
    Psychic();
    Drift();
    if (Eq(global[g::timer_Wave_5], 5)) Buckets();
}

void WaterFrontStep::LavaBubbles() {
    for (auto each : With(Obj(a::oWater))) {
        if (Ne(self[object_index], a::oWater) || Not(self[isInView]) || Ne(self[waterType], kLava)) continue;
        if (IsTrue(self[lavaWait])) {
            self[lavaWait] -= 1;
            continue;
        }
        Val holder = Obj(a::oParticles_Water_Front);
        Val type = Of(holder)[particle_LavaBubble_L];
        Val left = global[g::view_X] - 40;
        Val right = global[g::view_X2] + 40;
        // A wider lava body bubbles more often.
        self[lavaWait] = 45 - self[image_xscale];
        if (Le(self[lavaWait], 0)) self[lavaWait] = 3;
        // Bubbles rise ahead of the camera's movement.
        Val lead = 0;
        for (auto each : With(Obj(a::oCamera))) lead = self[speed_H] * 12;
        Val xmin = Clamp(self[bbox_left] + 10 + lead, self[bbox_left] + 10, self[room_width]);
        if (Lt(xmin, left)) xmin = left;
        Val xmax = Clamp(self[bbox_right] - 10 + lead, 0, self[bbox_right] - 10);
        if (Gt(xmax, right)) xmax = right;
        Val dir = Sign(self[speed_V]) * -90;
        Val bx = IRandomRange(xmin, xmax);
        Val r = IRandomRange(1, 10);
        if (Le(r, 4)) {
            self[lavaWait] -= 2;
            type = Of(holder)[particle_LavaBubble_S];
        } else if (Le(r, 8)) {
            self[lavaWait] -= 1;
            type = Of(holder)[particle_LavaBubble_M];
        }
        Call(fn::part_type_speed, type, self[speed_V], self[speed_V], 0, 0);
        Call(fn::part_type_direction, type, dir, dir, 0, 0);
        Call(fn::part_particles_create, Of(holder)[particle_System], bx, self[bbox_top] + 6 + self[speed_V] * 8, type, 1);
    }
}

void WaterFrontStep::Psychic() {
    Val timer = self[returnWaterTimer];
    if (IsTrue(global[g::platform_Psychic])) {
        if (Not(global[g::water_Return])) {
            if (Eq(global[g::timer_DeactivationWave], 1)) Call(fn::instance_activate_object, Obj(a::oWater));
            for (auto each : With(Obj(a::oWater))) self[waterType] = 0;
        }
        if (Lt(global[g::water_Return], timer)) {
            global[g::water_Return] = Clamp(global[g::water_Return] + 2, 0, timer);
            t = global[g::water_Return] / timer;
            Blend();
        }
    } else if (IsTrue(global[g::water_Return])) {
        global[g::water_Return] = Clamp(global[g::water_Return] - 1, 0, timer);
        t = global[g::water_Return] / timer;
        Blend();
        if (Not(global[g::water_Return])) {
            if (Eq(global[g::timer_DeactivationWave], 1)) Call(fn::instance_activate_object, Obj(a::oWater));
            for (auto each : With(Obj(a::oWater))) self[waterType] = self[returnWaterType];
        }
    }
}

// The first body that is not lava gives the colours' start: its own type's.
void WaterFrontStep::Blend() {
    for (auto each : With(Obj(a::oWater))) {
        if (Eq(self[waterType], kLava)) continue;
        Val own = self[returnWaterType];
        global[g::water_Colour_Fill] = Call(fn::merge_color, global[g::waterType_Fill][own], global[g::waterType_Fill][0], t);
        global[g::water_Colour_Outline] = Call(fn::merge_color, global[g::waterType_Outline][own], global[g::waterType_Outline][0], t);
        global[g::water_Colour_Splash] = Call(fn::merge_color, global[g::waterType_Splash][own], global[g::waterType_Splash][0], t);
        break;
    }
}

void WaterFrontStep::Drift() {
    for (auto each : With(Obj(a::oWater))) {
        self[inWaterDuration] = Clamp(self[inWaterDuration] - 1, 0, 9999);
        self[speed_H] = global[g::water_Speed_H];
        if (IsTrue(other[g_Pause_Player])) continue;
        Val s = Sign(self[setSpeed_V] - self[speed_V]);
        if (Ne(s, 0)) {
            self[speed_V] += kDriftStep * s;
            if (Lt(Abs(self[speed_V]), kDriftStep)) {
                self[speed_V] = 0;
                global[g::water_Speed_V] = 0;
            }
        }
        if (Ne(self[speed_V], 0)) {
            global[g::water_Speed_V] = self[speed_V];
            self[y] += self[speed_V];
            if (IsTrue(self[backgroundEffect])) Of(self[backgroundEffect])[y] = self[y];
        }
    }
}

void WaterFrontStep::Buckets() {
    for (auto each : With(Obj(a::oWater))) {
        if (Not(self[isInView])) continue;
        for (auto each : With(Obj(a::oBucket))) Call(fn::ds_list_add, other[list_actors], self[id]);
        Val n = Call(fn::ds_list_size, self[list_actors]);
        if (IsTrue(n)) {
            for (Val i = 0; Lt(i, n); i += 1) {
                for (auto each : With(Call(fn::ds_list_find_value, self[list_actors], i))) {
                    if (Not(global[g::activeBucket])) continue;
                    if (Not(Call(fn::place_meeting, self[x], self[y] + self[sprite_height], other))) continue;
                    self[speed_H] = 0;
                    Val water = other[id];
                    Val carried = self[id];
                    for (auto each : With(Obj(a::pPlayer))) {
                        if (Not(self[isPlayer])) continue;
                        if (IsTrue(Call(check_State_BUCKET))) {
                            if (Ne(Of(water)[speed_H], 0)) self[speed_H] = Of(water)[speed_H];
                        } else {
                            Of(carried)[speed_H] = Of(water)[speed_H];
                        }
                    }
                }
            }
        }
        Call(fn::ds_list_clear, self[list_actors]);
    }
}

// ---- end step: the drawing values of every front body ----

struct WaterFrontEndStep : kwl::Frame {
    Val frame;          // frameCount_WithoutPauses
    Val shaders;        // option_Gameplay_Shaders
    Val vx, vy;         // the view's position
    Val first;          // 0 until this frame's first body is drawn
    Val playerInWater;  // some player touches a water body
    Val timeA, timeB;   // shader times, taken from the first drawn body
    Val useShader;      // the distortion shader is used this frame
    void Run();
    void Body();
    void Alpha();
};
KWL_EVENT_FRAME(kwl_Object_oInstanceBatcher_Water_Front_Step_2, WaterFrontEndStep);

void WaterFrontEndStep::Run() {
    EventInherited();
    frame = global[g::frameCount_WithoutPauses];
    shaders = global[g::option_Gameplay_Shaders];
    vx = global[g::view_X];
    vy = global[g::view_Y];
    first = 0;
    playerInWater = 0;
    useShader = 0;
    global[g::drawBonus] = 1;
    for (auto each : With(Obj(a::pPlayer))) {
        if (IsTrue(self[isPlayer]) && IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::oWater)))) {
            playerInWater = 1;
            break;
        }
    }
    for (auto each : With(Obj(a::oWater))) {
        if (Ne(self[object_index], a::oWater)) continue;
        Body();
        // The band always shows its body's type and view state. A body with
        // no band (-1) copies nothing: -1 would name the body itself and
        // overwrite the type it returns to after the psychic effect.
        Val effect = self[backgroundEffect];
        if (IsTrue(effect) && IsTrue(Call(fn::instance_exists, effect))) {
            for (auto each : With(effect)) {
                self[isInView] = other[isInView];
                self[waterType] = other[waterType];
                self[returnWaterType] = self[waterType];
            }
        }
    }
    if (IsTrue(global[g::platform_Psychic]) || IsTrue(global[g::water_Return])) {
        for (auto each : With(Obj(a::oWater))) {
            self[waterOutline] = global[g::water_Colour_Outline];
            self[waterFill] = global[g::water_Colour_Fill];
            self[rippleFill] = global[g::water_Colour_Splash];
        }
    }
}

void WaterFrontEndStep::Body() {
    bool drawn = IsTrue(self[isSetUp]) && IsTrue(self[isInView]);
    self[draw] = drawn;
    self[visible] = drawn;
    if (!drawn) return;
    Val type = self[waterType];
    if (Not(first)) {
        first += 1;
        Val t = frame + (vx + vy) / 24;
        timeB = t / 18;
        timeA = t / 24;
        useShader = IsTrue(shaders) && Lt(global[g::waterType_Alpha][type], 1);
        global[g::drawBonus] = 0;
    }
    if (Eq(type, kLava)) {
        global[g::waterType_Alpha][type] = 1;
    } else {
        global[g::waterType_Alpha][type] = global[g::water_Alpha];
    }
    self[vXb] = Call(fn::floor, vx - kMargin);
    self[vYb] = Call(fn::floor, vy - kMargin);
    self[fracVX] = Call(fn::frac, vx);
    self[fracVY] = Call(fn::frac, vy);
    self[cutoutX] = self[x] - vx + 10;
    self[cutoutY] = self[y] - vy + 13;
    self[drawDistortionTime1] = timeA;
    self[drawDistortionTime2] = timeB;
    self[appScale] = global[g::scale_Application];
    self[drawShader] = useShader;
    self[lavaOffset] = Eq(type, kLava);
    self[tXr] = self[bbox_left] - self[vXb] - 1 + self[lavaOffset];
    self[tXr2] = self[tXr] - 1 + self[lavaOffset];
    if (IsTrue(self[drawShader])) {
        if (Not(Call(fn::surface_exists, self[tileSurface]))) self[tileSurface] = Call(fn::surface_create, kSurfaceW, kSurfaceH);
        if (Not(Call(fn::surface_exists, self[resizeTileSurface]))) self[resizeTileSurface] = Call(fn::surface_create, kSurfaceW, kSurfaceH);
    }
    if (Not(Call(fn::surface_exists, self[resizeSurface]))) self[resizeSurface] = Call(fn::surface_create, kSurfaceW, kSurfaceH);
    if (Not(Call(fn::surface_exists, self[waterSurface]))) {
        self[waterSurface] = Call(fn::surface_create, kSurfaceW, kSurfaceH);
        self[pW] = Call(fn::texture_get_texel_width, Call(fn::surface_get_texture, self[waterSurface]));
        self[pH] = Call(fn::texture_get_texel_height, Call(fn::surface_get_texture, self[waterSurface]));
    }
    self[pIn] = self[vXb] / kSurfaceW;
    if (Not(self[customSettings])) Alpha();
    self[waterY] = self[transparencyBufferHeight] + 4;
    self[waterHeight] = self[surfaceHeight] - self[transparencyBufferHeight];
    if (Eq(type, kLava)) self[waterHeight] -= 2;
    self[rippleY] = self[waterY] - 3;
    Val top = self[bbox_top] - self[transparencyBufferHeight];
    self[tYwater] = self[waterY] - self[vYb] + top;
    self[tYripple] = self[rippleY] - self[vYb] + top;
    self[waterOutline] = global[g::waterType_Outline][type];
    self[waterFill] = global[g::waterType_Fill][type];
    if (Eq(self[waterFill], kOpaqueFill)) {
        self[waterAlpha] = 1;
        global[g::water_Alpha] = 1;
    } else {
        self[waterAlpha] = global[g::waterType_Alpha][type];
    }
    self[waterOutlineAlpha] = self[waterAlpha];
    self[rippleFill] = global[g::waterType_Splash][type];
    self[rippleAlpha] = Le(self[waterAlpha], 0.9) ? Val(0.9) : Val(self[waterAlpha]);
}

// The water clears while a player is in it and its background band fades
// with it; both come back when the water is empty.
void WaterFrontEndStep::Alpha() {
    Val effect = self[backgroundEffect];
    bool hasEffect = IsTrue(effect) && IsTrue(Call(fn::instance_exists, effect));
    if (IsTrue(playerInWater)) {
        if (Gt(global[g::water_Alpha], self[endAlpha])) {
            global[g::water_Alpha] -= self[alphaChange];
        } else {
            global[g::water_Alpha] = self[endAlpha];
        }
        if (!hasEffect) return;
        for (auto each : With(effect)) {
            if (Lt(self[waterAlphaReduction], kMaxAlphaReduction)) {
                self[waterAlphaReduction] += self[alphaChange];
            } else {
                self[waterAlphaReduction] = kMaxAlphaReduction;
            }
        }
        return;
    }
    if (Lt(global[g::water_Alpha], self[startAlpha])) {
        global[g::water_Alpha] += self[alphaChange];
        if (hasEffect) Of(effect)[waterAlphaReduction] -= self[alphaChange];
    } else {
        global[g::water_Alpha] = self[startAlpha];
        if (hasEffect) Of(effect)[waterAlphaReduction] = 0;
    }
    if (!hasEffect) return;
    for (auto each : With(effect)) {
        if (Gt(self[waterAlphaReduction], 0)) {
            self[waterAlphaReduction] -= self[alphaChange];
        } else {
            self[waterAlphaReduction] = 0;
        }
    }
}

// ---- the surface batcher's end step: the background bands ----

KWL_EVENT(kwl_Object_oInstanceBatcher_Water_Step_2) {
    EventInherited();
    Val frame = global[g::frameCount_WithoutPauses];
    Val vx = global[g::view_X];
    Val vy = global[g::view_Y];
    for (auto each : With(Obj(a::oWater_BackgroundEffect))) {
        self[draw] = self[isInView];
        self[visible] = self[draw];
        if (IsTrue(self[draw])) {
            self[vXb] = Call(fn::floor, vx - kMargin);
            self[vYb] = Call(fn::floor, vy - kMargin);
            self[drawDistortionTime] = frame / 18;
            Val type = self[waterType];
            self[waterOutline] = global[g::waterType_Fill][type];
            self[waterFill] = global[g::waterType_Splash][type];
            self[waterAlpha] = global[g::waterType_Alpha][type];
            self[waterSurfaceAlpha] = 1;
            if (Lt(self[waterAlpha], 0.95)) {
                self[waterAlpha] = 0.95;
                self[waterSurfaceAlpha] = 0.975;
            }
            self[waterAlpha] -= self[waterAlphaReduction];
            self[waterLine_Y1] = self[transparencyBufferHeight] - 2;
            self[waterLine_Y2] = self[waterLine_Y1] + 6;
            self[tXr] = self[bbox_left] - self[vXb];
            Val top = self[bbox_top] - self[transparencyBufferHeight];
            self[tYwater1] = self[waterLine_Y1] - self[vYb] + top;
            self[tYwater2] = self[waterLine_Y2] - self[vYb] + top;
            self[waterLine_Height] = self[surfaceHeight] - self[transparencyBufferHeight];
            if (Not(Call(fn::surface_exists, self[resizeSurface]))) self[resizeSurface] = Call(fn::surface_create, kSurfaceW, kSurfaceH);
            if (Not(Call(fn::surface_exists, self[waterSurface]))) {
                self[waterSurface] = Call(fn::surface_create, kSurfaceW, kSurfaceH);
                self[pW] = Call(fn::texture_get_texel_width, Call(fn::surface_get_texture, self[waterSurface]));
                self[pH] = Call(fn::texture_get_texel_height, Call(fn::surface_get_texture, self[waterSurface]));
            }
            // Offset from the front waves so the two do not line up.
            self[pIn] = (self[vXb] + 85) / kSurfaceW;
        } else if (Eq(global[g::timer_Wave_5], 5)) {
            Call(surface_Water, true);
        }
    }
    if (IsTrue(global[g::platform_Psychic]) || IsTrue(global[g::water_Return])) {
        for (auto each : With(Obj(a::oWater_BackgroundEffect))) {
            self[waterOutline] = global[g::water_Colour_Fill];
            self[waterFill] = global[g::water_Colour_Splash];
        }
    }
}
