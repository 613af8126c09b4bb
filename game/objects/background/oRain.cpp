// Rain and snow, oRain: two instances per stage, one behind the water layer
// (darker colours) and one in front of it. Each turns the weather globals and
// the chaos modifiers into emission rates every frame, emits raindrops and
// snowflakes in room coordinates around the view into a particle system of
// its own, and draws that system into a 960 x 360 surface which it draws
// shifted with the wind.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

// The surface the system is drawn into: the view with a wide margin.
constexpr int kSurfaceWidth = 960;
constexpr int kSurfaceHeight = 360;
// Where the system draws its particles relative to the view, and where the
// surface is drawn: together a particle made at room (x, y) shows at
// (x + 190, y + 100) in the surface's room position.
constexpr double kSystemOffsetX = 670;
constexpr double kSystemOffsetY = 180;
constexpr double kSurfaceOffsetX = 480;
constexpr double kSurfaceOffsetY = 80;
// The rain value turns into drops per pass by this factor; a value of
// exactly 1 slows the rain to one emission every 21 frames for good.
constexpr double kRainRate = 0.035;
constexpr double kSlowRain = 20;
constexpr double kSnowRate = 0.5;
// Raindrops and flakes.
constexpr double kRainColour = 14395727;      // RGB 79, 169, 219
constexpr double kRainColourBack = 11560500;  // RGB 52, 102, 176
constexpr double kSnowColour = 15004411;      // RGB 251, 242, 228
constexpr double kSnowColourBack = 15523010;  // RGB 194, 220, 236
constexpr double kDarkSnowColour = 5267580;   // RGB 124, 96, 80
constexpr double kDarkSnowColourBack = 4080735;  // RGB 95, 68, 62
constexpr int kRainLife = 120;
constexpr int kSnowLife = 300;
// A flake blown further left than this direction lives shorter.
constexpr double kShortLifeDirection = 250;
constexpr int kShortSnowLife = 60;
constexpr double kRainSpeed = 5;
// The pre-fill step covers the whole surface with this many passes.
constexpr int kPreFillPasses = 35;
// The stage manager's wind sway with rain, and with snow.
constexpr double kRainSway = 8;
constexpr double kSnowSway = 2;
// Frames between snow bursts, and while a player rides the fast mount.
constexpr double kBurstGap = 30;
constexpr double kMountedGapCut = 25;
// The room-end event that frees the surface.
constexpr int kEventOther = 7;
constexpr int kRoomEnd = 5;

}  // namespace

// function rainCheck(): drops per pass from the rain value.
KWL_ROUTINE_NAMED(kwl_Script_rainCheck_oRain, "kwl_Script_rainCheck@kwl_Object_oRain_Create_0", 0) {
    self[fRain] = Ne(global[g::modifier_Chaos_RAIN], 0) ? Val(global[g::modifier_Chaos_RAIN])
                                                         : Val(global[g::weather_Rain]);
    if (Eq(self[fRain], 1)) self[rainDelay] = kSlowRain;
    self[fRain] *= kRainRate;
}

// function snowCheck(): flakes per pass from the snow value.
KWL_ROUTINE_NAMED(kwl_Script_snowCheck_oRain, "kwl_Script_snowCheck@kwl_Object_oRain_Create_0", 0) {
    self[fSnow] = Ne(global[g::modifier_Chaos_SNOW], 0) ? Val(global[g::modifier_Chaos_SNOW])
                                                         : Val(global[g::weather_Snow]);
    self[fSnow] *= kSnowRate;
}

// function drawCheck(): whether anything falls that is worth drawing.
KWL_ROUTINE_NAMED(kwl_Script_drawCheck_oRain, "kwl_Script_drawCheck@kwl_Object_oRain_Create_0", 0) {
    self[draw] = IsTrue(global[g::option_Gameplay_Weather]) && (IsTrue(self[fRain]) || IsTrue(self[fSnow]));
    self[visible] = self[draw];
}

KWL_EVENT(kwl_Object_oRain_Create_0) {
    Call(draw_Variables);
    // Nothing is drawn, and the system is not touched, until a check finds
    // something falling: by then alarm 0 has made the system.
    self[draw] = 0;
    self[alarm][0] = 1;
    self[alarm][1] = 2;
    self[weather_Surface] = -1;
    self[init] = 0;
    self[isFront] = 0;
    self[noRain] = 0;
    self[rainDelay] = 0;
    self[rainDelayCount] = 0;
    self[fRain] = 0;
    self[fSnow] = 0;
    self[rainCheck] = Method(kwl_Script_rainCheck_oRain);
    self[snowCheck] = Method(kwl_Script_snowCheck_oRain);
    self[drawCheck] = Method(kwl_Script_drawCheck_oRain);
}

// The system and its four types; an instance behind the water layer gets the
// darker colours.
KWL_EVENT(kwl_Object_oRain_Alarm_0) {
    self[weather_System] = Call(fn::part_system_create_layer, "Water_Front"_s, false);
    self[weather_Wind] = global[g::weather_Wind];
    self[weather_Rain] = Call(fn::part_type_create);
    self[weather_Snow1] = Call(fn::part_type_create);
    self[weather_Snow2] = Call(fn::part_type_create);
    self[weather_Snow3] = Call(fn::part_type_create);
    self[repeatDelay] = 0;
    bool behind = Gt(self[depth], global[g::layer_Water]);
    Val rain = self[weather_Rain];
    Call(fn::part_type_size, rain, 2, 2, 0, 0);
    Call(fn::part_type_scale, rain, 0.5, 2);
    Call(fn::part_type_orientation, rain, self[weather_Wind], self[weather_Wind], 0, 0, 0);
    Call(fn::part_type_color3, rain, kRainColour, kRainColour, kRainColour);
    if (behind) Call(fn::part_type_color3, rain, kRainColourBack, kRainColourBack, kRainColourBack);
    Call(fn::part_type_blend, rain, 0);
    Call(fn::part_type_life, rain, kRainLife, kRainLife);
    Call(fn::part_type_speed, rain, kRainSpeed, kRainSpeed, 0, 0);
    Val down = self[weather_Wind] + 270;
    Call(fn::part_type_direction, rain, down, down, 0, 0);
    const kwl::Var* flakes[] = {&weather_Snow1, &weather_Snow2, &weather_Snow3};
    const int32_t sprites[] = {a::kSnowflakeA, a::kSnowflakeB, a::kSnowflakeC};
    for (int i = 0; i < 3; ++i) {
        Val flake = self[*flakes[i]];
        Call(fn::part_type_sprite, flake, Spr(sprites[i]), 1, 1, 1);
        Call(fn::part_type_size, flake, 1, 1, 0, 0);
        Call(fn::part_type_scale, flake, 1, 1);
        Call(fn::part_type_alpha3, flake, 1, 1, 0);
        Call(fn::part_type_blend, flake, 0);
        Call(fn::part_type_life, flake, kSnowLife, kSnowLife);
        Call(fn::part_type_direction, flake, down, down, 0, 0);
    }
    // A negative snow value asks for dark flakes.
    bool dark = Lt(global[g::weather_Snow], 0);
    double front = dark ? kDarkSnowColour : kSnowColour;
    double back = dark ? kDarkSnowColourBack : kSnowColourBack;
    for (const kwl::Var* v : flakes) {
        Val flake = self[*v];
        Call(fn::part_type_color3, flake, front, front, front);
        if (behind) Call(fn::part_type_color3, flake, back, back, back);
    }
    Call(fn::part_system_automatic_draw, self[weather_System], false);
}

// The dark-flake flag has been read: the snow value becomes its magnitude
// plus a half.
KWL_EVENT(kwl_Object_oRain_Alarm_1) {
    if (Lt(global[g::weather_Snow], 0)) global[g::weather_Snow] = Abs(global[g::weather_Snow]) + 0.5;
}

namespace {

struct RainStep : kwl::Frame {
    Val vx, vy, wind;
    int passes = 1;
    // The pre-fill area, the rain band and the snow area: left, top, right,
    // bottom.
    Val fill[4], band[4], area[4];

    void Run() {
        if (IsTrue(self[noRain])) return;
        Checks();
        if (Not(self[draw])) {
            EventPerform(kEventOther, kRoomEnd);
            return;
        }
        if (Not(Call(fn::surface_exists, self[weather_Surface]))) {
            self[weather_Surface] = Call(fn::surface_create, kSurfaceWidth, kSurfaceHeight);
        }
        if (IsTrue(global[g::pause_All])) return;
        vx = global[g::view_X];
        vy = global[g::view_Y];
        wind = Ne(global[g::modifier_Chaos_WIND], 0) ? Val(global[g::modifier_Chaos_WIND])
                                                      : Val(global[g::weather_Wind]);
        for (auto manager : With(Obj(a::oStage))) other[weather_Wind] = wind + self[offset_Wind];
        if (Lt(self[init], 2)) {
            if (Eq(self[init], 1)) {
                passes = kPreFillPasses;
                fill[0] = vx - 640;
                fill[1] = vy - 180;
                fill[2] = vx + 960;
                fill[3] = vy + 360;
                self[fSnow] *= 0.5;
            }
            self[init] += 1;
        }
        Call(fn::part_system_position, self[weather_System], kSystemOffsetX - vx, kSystemOffsetY - vy);
        if (Ne(self[fRain], 0)) Rain();
        self[drawOffset_X] = vx - kSurfaceOffsetX;
        self[drawOffset_Y] = vy - kSurfaceOffsetY;
        if (Ne(self[fSnow], 0)) Snow();
    }

    void Checks() {
        if (Ne(self[init], 0)) {
            CallMethod(self[rainCheck]);
            CallMethod(self[snowCheck]);
            CallMethod(self[drawCheck]);
            return;
        }
        switch (ToInt(global[g::timer_Wave_3])) {
            case 1: CallMethod(self[rainCheck]); break;
            case 2: CallMethod(self[snowCheck]); break;
            case 3: CallMethod(self[drawCheck]); break;
            default: break;
        }
    }

    // A random whole point in a box, both bounds truncated toward zero.
    void Point(const Val* box, Val& px, Val& py) {
        px = IRandomRange(box[0], box[2]);
        py = IRandomRange(box[1], box[3]);
    }

    void Rain() {
        band[0] = vx - 960;
        band[1] = vy - 300;
        band[2] = vx + 960;
        band[3] = vy - 200;
        for (auto manager : With(Obj(a::oStage))) self[variance_Wind] = kRainSway;
        if (Lt(self[rainDelayCount], self[rainDelay])) {
            self[rainDelayCount] += 1;
            return;
        }
        self[rainDelayCount] = 0;
        Val rain = self[weather_Rain];
        for (int pass = 0; pass < passes; ++pass) {
            int count = ToInt(Call(fn::ceil, self[fRain]));
            Call(fn::part_type_orientation, rain, self[weather_Wind], self[weather_Wind], 0, 0, 0);
            for (int n = 0; n < count; ++n) {
                Val d = self[weather_Wind] + IRandomRange(268, 272);
                Val px, py;
                Point(passes > 1 ? fill : band, px, py);
                Call(fn::part_type_direction, rain, d, d, 0, 0);
                Call(fn::part_particles_create, self[weather_System], px, py, rain, 1);
            }
        }
    }

    void Snow() {
        int mounted = 0;
        for (auto player : With(Obj(a::pPlayer))) {
            if (Eq(self[state_MOUNT_ID], Obj(a::kRivaza))) ++mounted;
        }
        Val absWind = Abs(wind);
        if (mounted > 0 && Ge(self[room_width], self[room_height])) {
            area[0] = vx - 960 - wind * 20;
            area[2] = vx + 960 - wind * 100;
        } else {
            area[0] = vx - 640;
            area[2] = vx + 640;
        }
        area[1] = vy - 300 - absWind * 5;
        area[3] = vy - 200 + absWind * 5;
        Val flakeSpeed = Clamp(Abs(self[weather_Wind] * 0.1), 2, 999) * 0.65;
        Val roll = IRandomRange(1, 9);
        Val flake = Le(roll, 4) ? Val(self[weather_Snow1]) : Eq(roll, 9) ? Val(self[weather_Snow3])
                                                                         : Val(self[weather_Snow2]);
        for (auto manager : With(Obj(a::oStage))) self[variance_Wind] = kSnowSway;
        double gap = kBurstGap - (mounted > 0 ? kMountedGapCut : 0);
        for (int pass = 0; pass < passes; ++pass) {
            int count = ToInt(Call(fn::ceil, self[fSnow]));
            Call(fn::part_type_speed, flake, flakeSpeed, flakeSpeed, 0, 0);
            if (passes == 1 && count > 1 && Lt(self[repeatDelay], gap)) {
                self[repeatDelay] += 1;
                continue;
            }
            self[repeatDelay] = 0;
            for (int n = 0; n < count; ++n) {
                Val d = self[weather_Wind] + IRandomRange(269, 271);
                Val px, py;
                Point(passes > 1 ? fill : area, px, py);
                Call(fn::part_type_direction, flake, d, d, 0, 0);
                Call(fn::part_particles_create, self[weather_System], px, py, flake, 1);
                if (Lt(d, kShortLifeDirection)) Call(fn::part_type_life, self[weather_Snow3], kShortSnowLife, kShortSnowLife);
            }
        }
        self[drawOffset_X] += -wind * 320 * 0.005;
        self[drawOffset_Y] += absWind * 180 * 0.005;
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oRain_Step_0, RainStep);

KWL_EVENT(kwl_Object_oRain_Draw_0) {
    if (Not(self[draw]) || Not(Call(fn::surface_exists, self[weather_Surface]))) return;
    Call(fn::surface_set_target, self[weather_Surface]);
    Call(fn::draw_clear_alpha, 1, 0);
    Call(fn::part_system_drawit, self[weather_System]);
    Call(fn::surface_reset_target);
    Call(fn::draw_surface, self[weather_Surface], self[drawOffset_X], self[drawOffset_Y]);
}

KWL_EVENT(kwl_Object_oRain_Other_5) {
    if (IsTrue(Call(fn::surface_exists, self[weather_Surface]))) Call(fn::surface_free, self[weather_Surface]);
}
