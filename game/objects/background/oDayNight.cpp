// The day-and-night object, oDayNight: a stage's time of day. Its end step
// eases the time toward a target, looks it up in the 35-key colour table,
// mixes the colour and the contrast, saturation and brightness the colour
// grading receives, runs the lightning flashes of stormy weather, works out
// the darkness of dark weather and lists the lights around players and lit
// objects. Its GUI draw turns that into the darkness pass, the colour grading
// of the whole picture and the flash overlay.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Shd(int32_t index) { return kwl::Frame::AssetRef(REF_SHADER, index); }

// The lighting surface, in GUI units.
constexpr double kLightingW = 320;
constexpr double kLightingH = 180;
// The flash overlay's tint: red 200, green 224, blue 238.
constexpr double kFlashTint = 15655112;
// Frames of a flash, and the lightest and heaviest gaps between flashes.
constexpr double kFlashFrames = 30;
constexpr double kFlashGapMin = 300;
constexpr double kFlashGapMax = 600;
// How far one frame of a flash's ramp pulls the time back, and the lowest
// time a flash pulls it to: half of one key interval.
constexpr double kFlashDip = 0.00125;
constexpr double kFlashFloor = 1.0 / 68;
// Weather darkness from which the plain lights give way to the dark ones.
constexpr double kDeepDark = 40;
// The stage that is always lit as if the light mount were ridden.
constexpr double kLitStage = 22;
// The share of the way popS and popT move toward the next key.
constexpr double kPopShare = 0.001;

// A light source of the spotlight list: its object, whether its own
// drawSpotlight, isInView, isSpawned and isActive must be true, its vertical
// offset, and whether it takes the large light.
struct LightSource {
    int32_t object;
    bool ownLight, inView, spawned, active;
    double offset;
    bool large;
};
// Sources from the third on are visited only with the object's own lights on.
const LightSource kSources[] = {
    {a::pPlayer, true, false, false, false, -10, false},
    {a::oVaduv, true, false, false, false, -10, false},
    {a::kTargetedObject, true, false, false, false, -10, false},
    {a::pEnemy_1_Collision, true, true, true, false, -10, false},
    {a::kEdgeCharger, true, false, true, false, -10, false},
    {a::pCollectible, true, true, false, false, 0, false},
    {a::kBonusWarp, true, false, false, false, 0, true},
    {a::oWaterSpout, false, false, false, false, 10, false},
    {a::kInViewFamily, false, false, false, false, 0, false},
    {a::pCannon, true, true, false, false, 0, false},
};

}  // namespace

KWL_EVENT(kwl_Object_oDayNight_Create_0) {
    Call(object_Variables);
    self[sprite_index] = Spr(a::kSpriteDayNight);
    self[origin_Sprite] = self[sprite_index];
    self[lighting] = -1;
    self[isActive] = 0;
    self[isFlashing] = 0;
    self[intensity_Max] = 1;
    self[colour_r] = 255;
    self[colour_g] = 255;
    self[colour_b] = 255;
    self[brt] = 0;
    self[con] = 1;
    self[sat] = 1;
    self[popS] = 0;
    self[popT] = 1;
    self[countdown] = IRandomRange(kFlashGapMin, kFlashGapMax);
    self[timeOfDay] = global[g::dayNight_Time];
    self[newTime] = -1;
    self[timeSpeed] = 0.001;
    self[flashDuration] = kFlashFrames;
    self[flashDurationMid] = self[flashDuration] * 0.5;
    self[color_mix] = -1;
    self[con_sat_brt_mix] = -1;
    self[key_previous] = -1;
    self[key_next] = -1;
    self[newSpotlight] = -1;
    self[enableSpotlight] = global[g::weather_Spotlight];
    self[appScale] = 1 / global[g::scale_Application];
    Call(scr_SetDayNight);
    self[visible] = 0;
    self[aLength] = 0;
    self[ii] = 0;
    self[drawAlpha] = 1;
    self[drawAlpha2] = 1;
    Call(colour_RGB, kFlashTint);
}

namespace {

struct DayNightEndStep : kwl::Frame {
    Val time;  // the working time of day
    void Run();
    void Lightning();
    void Ease();
    void LookUp();
    void Lights();
};

void DayNightEndStep::Run() {
    time = global[g::dayNight_Time];
    if (IsTrue(Call(room_FirstFrame))) {
        if (Ne(self[timeOfDay], 0) && Eq(self[newTime], -1)) {
            time = self[timeOfDay];
            self[newTime] = self[timeOfDay];
        }
    } else if (IsTrue(global[g::room_JustStarted]) && Ne(self[timeOfDay], self[newTime])) {
        self[timeOfDay] = self[newTime];
        time = self[timeOfDay];
    }
    if (Eq(time, 1)) Call(scr_SetDayNight);
    if (Not(global[g::pause_All]) || Lt(global[g::stageType], 1)) {
        Lightning();
        Ease();
        LookUp();
    }
    global[g::dayNight_Time] = time;
    self[darkness] = global[g::weather_Darkness] * 0.01;
    bool storm = IsTrue(global[g::weather_Lightning]) || IsTrue(global[g::modifier_Chaos_LIGHTNING]);
    self[lightning] = IsTrue(global[g::option_Gameplay_Flashes]) ? (storm ? 1 : 0) : 0;
    if (Not(Call(fn::surface_exists, self[lighting]))) self[lighting] = Call(fn::surface_create, kLightingW, kLightingH);
    self[drawLightning] = Ne(self[lightning], 0) ? 1 : 0;
    if (IsTrue(self[drawLightning])) {
        if (IsTrue(self[isFlashing])) {
            self[darkness] = self[darkness] / Clamp(self[isFlashing], self[flashDurationMid], self[flashDuration]);
            self[drawAlpha2] = Clamp(self[drawAlpha2] - 0.0005, self[intensity_Max], 1);
            self[isFlashing] -= 1;
        } else {
            self[drawAlpha2] = Clamp(self[drawAlpha2] + 0.005, self[intensity_Max], 1);
        }
        self[drawAlpha] = Clamp(1 - self[drawAlpha2], 0, 0.75);
    } else {
        self[drawAlpha] = 0;
        self[drawAlpha2] = 0;
    }
    self[weather_Darkness] = global[g::weather_Darkness];
    // A new light setting waits until the weather is no longer dark.
    if (Not(self[weather_Darkness]) && Ne(self[newSpotlight], -1)) {
        self[enableSpotlight] = self[newSpotlight];
        self[newSpotlight] = -1;
    }
    self[drawSpotlight] = self[enableSpotlight] * (Gt(self[weather_Darkness], 0) ? 1 : 0);
    Lights();
    self[drawCutOut] = self[drawLightning] + self[drawSpotlight];
    self[ii] = Not(self[drawLightning]) ? 1 : 0;
    self[shDarkness] = 1 - self[darkness];
}

// The flash trigger: a countdown between flashes, held while a screen
// transition shows; each flash picks its strength, the next gap and a clap.
void DayNightEndStep::Lightning() {
    bool storm = IsTrue(global[g::weather_Lightning]) || IsTrue(global[g::modifier_Chaos_LIGHTNING]);
    if (!storm || Not(global[g::option_Gameplay_Flashes])) return;
    if (IsTrue(self[countdown])) {
        self[countdown] -= 1;
        return;
    }
    if (IsTrue(Call(fn::instance_exists, Obj(a::oGUI_ScreenTransition)))) {
        self[countdown] += 1;
        return;
    }
    self[isFlashing] = self[flashDuration];
    self[intensity_Max] = IRandomRange(95, 98) * 0.01;
    if (Eq(global[g::weather_Lightning], 2)) {
        self[countdown] = kFlashGapMin;
    } else {
        self[countdown] = IRandomRange(kFlashGapMin, kFlashGapMax);
    }
    Val n = IRandomRange(1, 2);
    Val pitch = IRandomRange(4, 7) * 0.1;
    Val clap = Eq(n, 1) ? Snd(a::kSoundThunder1) : Snd(a::kSoundThunder2);
    for (auto stage : With(Obj(a::oStage))) {
        Call(sfx_Play, clap, 90, 0, pitch, undefined, undefined, 2, undefined, undefined);
    }
}

// Toward the target at timeSpeed a frame, landing on it from ten steps away;
// the time wraps at the ends of the day, and a flash pulls it back for a moment.
void DayNightEndStep::Ease() {
    if (Gt(self[newTime], 0) && Ne(time, self[newTime])) {
        if (Le(Abs(self[newTime] - time), self[timeSpeed] * 10)) {
            time = self[newTime];
        } else {
            time = time + Sign((self[newTime] - time) * 0.1 / self[timeSpeed]) * self[timeSpeed];
        }
    }
    if (Gt(time, 1)) {
        time = 0;
    } else if (Lt(time, 0)) {
        time = 1;
    }
    Val ramp = Gt(self[isFlashing], self[flashDurationMid]) ? Val(self[flashDuration] - self[isFlashing])
                                                             : Val(self[isFlashing]);
    if (Gt(self[isFlashing], 0)) time = Clamp(time - ramp * kFlashDip, kFlashFloor, 1);
}

// The two keys the time lies between and the mixes of their rows.
void DayNightEndStep::LookUp() {
    Val n = self[number_of_key_times];
    self[key_previous] = Min(Call(fn::floor, time * n), n - 1);
    self[key_next] = (self[key_previous] + 1) % n;
    Val f = (time - self[key_previous] / n) * n;
    if (Eq(f, 0)) f = 0.001;
    self[visible] = 1;
    Val previous = self[key_previous];
    Val next = self[key_next];
    Val mix = Call(fn::array_create, 3);
    for (int c = 0; c < 3; ++c) mix[c] = Call(fn::lerp, self[color][previous][c], self[color][next][c], f);
    self[color_mix] = mix;
    Val shading = Call(fn::array_create, 5);
    for (int c = 0; c < 3; ++c) {
        shading[c] = Call(fn::lerp, self[con_sat_brt][previous][c], self[con_sat_brt][next][c], f);
    }
    Val pop = Sign(f) * kPopShare;
    for (int c = 3; c < 5; ++c) {
        shading[c] = Call(fn::lerp, self[con_sat_brt][previous][c], self[con_sat_brt][next][c], pop);
    }
    self[con_sat_brt_mix] = shading;
}

// The light sprites and, in dark weather with lights on, the list of lights
// in view coordinates.
void DayNightEndStep::Lights() {
    bool mounted = false;
    for (auto player : With(Obj(a::pPlayer))) {
        mounted = IsTrue(self[isPlayer]) && Eq(self[state_MOUNT_ID], Obj(a::kZader));
        break;
    }
    if (!mounted) mounted = Eq(global[g::stageNumber], kLitStage);
    Val small, large;
    if (Ge(self[weather_Darkness], kDeepDark) && !mounted) {
        small = Spr(a::kSpriteLightSmall);
        large = Spr(a::kSpriteLightLarge);
    } else {
        small = Spr(a::kSpriteLightSmallMounted);
        large = Spr(a::kSpriteLightLargeMounted);
    }
    if (Not(self[drawSpotlight])) return;
    Val vx = global[g::view_X];
    Val vy = global[g::view_Y];
    self[spotlightFrame] = global[g::frame_Coin];
    self[spotlight] = -1;
    Val dayNight = self[id];
    bool allSources = Eq(self[drawSpotlight], 1);
    int rows = 0;
    auto add = [&](double offset, const Val& sprite) {
        Val row = Call(fn::array_create, 3);
        row[0] = self[x] - vx;
        row[1] = self[y] - vy + offset;
        row[2] = sprite;
        Of(dayNight)[spotlight][rows] = row;
        ++rows;
    };
    int order = 0;
    for (const LightSource& source : kSources) {
        ++order;
        if (order >= 3 && !allSources) continue;
        for (auto each : With(Obj(source.object))) {
            if (source.ownLight && Not(self[drawSpotlight])) continue;
            if (source.object == a::pPlayer && Not(self[isPlayer])) continue;
            if (source.inView && Not(self[isInView])) continue;
            if (source.spawned && Not(self[isSpawned])) continue;
            add(source.offset, source.large ? large : small);
        }
    }
    for (auto each : With(Obj(a::kLitActiveScenery))) {
        if (Not(self[drawSpotlight]) || Not(self[isInView]) || Not(self[isActive])) continue;
        bool plain = Le(Abs(self[image_xscale]), 1) && Le(Abs(self[image_yscale]), 1);
        add(0, plain ? small : large);
    }
    self[aLength] = rows;
}

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oDayNight_Step_2, DayNightEndStep);

// Room end: the storm ends, the lighting surface goes, and the time of day
// carries over only into a bonus room.
KWL_EVENT(kwl_Object_oDayNight_Other_5) {
    global[g::weather_Lightning] = 0;
    if (IsTrue(Call(fn::surface_exists, self[lighting]))) Call(fn::surface_free, self[lighting]);
    if (Not(global[g::isBonus])) global[g::dayNight_Time] = 0;
}

// Pre-draw: nothing, so the object's sprite is never drawn there.
KWL_EVENT(kwl_Object_oDayNight_Draw_76) {}

// The GUI draw: the darkness and the lights drawn onto the lighting surface,
// the application surface darkened by it, then drawn into the GUI through the
// colour grading, and a tinted sheet on top during a flash.
KWL_EVENT(kwl_Object_oDayNight_Draw_64) {
    bool haveSurface = IsTrue(Call(fn::surface_exists, self[lighting]));
    if (IsTrue(self[drawCutOut]) && haveSurface) {
        Call(fn::surface_set_target, self[lighting]);
        Call(fn::draw_clear_alpha, 0, 0);
        if (Not(self[isFlashing])) {
            Call(fn::draw_sprite_ext, Spr(a::kSpriteDarknessSheet), 0, -10, -10, 350, 200, 0, 16777215, self[darkness]);
            if (IsTrue(self[drawSpotlight]) && IsTrue(self[aLength])) {
                for (int i = 0; i < ToInt(self[aLength]); ++i) {
                    Call(fn::draw_sprite, self[spotlight][i][2], self[spotlightFrame], self[spotlight][i][0],
                         self[spotlight][i][1]);
                }
            }
        }
        Call(fn::surface_reset_target);
    }
    if (!haveSurface) return;
    Val app = self[application_surface];
    Call(fn::surface_set_target, app);
    Call(fn::shader_set, Shd(a::kShaderLight));
    Val texture = Call(fn::surface_get_texture, self[lighting]);
    Call(fn::shader_set_uniform_f, global[g::u_Intensity_Light], self[ii]);
    Call(fn::shader_set_uniform_f, global[g::u_Darkness_Light], self[shDarkness]);
    Val sampler = Call(fn::shader_get_sampler_index, Shd(a::kShaderLight), "lighting"_s);
    Call(fn::texture_set_stage, sampler, texture);
    Call(fn::gpu_set_blendmode, 3);
    Call(fn::draw_surface_ext, self[lighting], 0, 0, self[appScale], self[appScale], 0, 16777215, 1);
    Call(fn::gpu_set_blendmode, 0);
    Call(fn::shader_reset);
    Call(fn::surface_reset_target);
    Call(fn::shader_set, Shd(a::kShaderDayNight));
    Call(fn::shader_set_uniform_f_array, global[g::u_Colour_DayNight], self[color_mix]);
    Call(fn::shader_set_uniform_f_array, global[g::u_ConSatBrt_DayNight], self[con_sat_brt_mix]);
    Call(fn::draw_surface_ext, app, 0, 0, global[g::scale_Application], global[g::scale_Application], 0, 0, 1);
    Call(fn::shader_reset);
    if (Not(self[isFlashing])) return;
    Call(fn::shader_set, Shd(a::kShaderFog));
    Call(fn::shader_set_uniform_f, global[g::u_Colour_Fog], self[cR], self[cG], self[cB]);
    Call(fn::shader_set_uniform_f, global[g::u_Intensity_Fog], 1);
    Call(fn::draw_sprite_ext, Spr(a::kSpriteDarknessSheet), 0, -10, -10, 350, 200, 0, 16777215, self[drawAlpha]);
    Call(fn::shader_reset);
}
