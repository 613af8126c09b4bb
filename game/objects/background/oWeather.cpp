// The weather zone, oWeather: an invisible instance carrying a weather preset
// that its instance routine writes. Activated by a touching player or a
// cutscene, it becomes the one active zone and eases each weather global a
// small step per frame towards its preset, keeping the lighting, the
// parallax layers, the stage manager's wind and the static background's
// blend colour in step; when every value has arrived it rests again or goes.
#include <initializer_list>

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

// A preset value or target of -1 keeps the current global.
constexpr double kKeep = -1;
// Rain and snow move by this share of their speed per frame.
constexpr double kFallStep = 0.025;
// The first lightning strike after an activation comes within this many frames.
constexpr int kLightningMin = 180;
constexpr int kLightningMax = 300;
// The colour blend covers this share of its way in the back light's time,
// or this much more when the back light rises.
constexpr double kBlendShareFalling = 0.75;
constexpr double kBlendShareRising = 2.25;

// v snapped to thousandths with the built-in round.
Val Thousandths(kwl::Frame& f, const In& v) { return f.Call(fn::round, v * 1000) * 0.001; }

}  // namespace

// function weather_Activate(force = false): makes this zone the active one
// and fixes its targets from the preset, -1 entries from the globals of now.
KWL_ROUTINE_NAMED(kwl_Script_weather_Activate_oWeather, "kwl_Script_weather_Activate@kwl_Object_oWeather_Create_0",
                  1) {
    Val force = arg(0);
    if (IsUndefined(force)) force = false;
    // The spotlight is applied before the condition: a rejected activation
    // still changes it.
    for (auto lighting : With(Obj(a::oDayNight))) self[newSpotlight] = other[spotlight];
    global[g::weather_Spotlight] = self[spotlight];
    // The one condition a preset may carry: only a rider triggers it.
    if (Not(force) && Ne(self[condition], ""_s)) {
        bool rider = Eq(self[condition], "MOUNT"_s) && IsTrue(other[state_MOUNT_ID]);
        if (!rider) return;
    }
    if (Gt(self[lightning], 0)) {
        for (auto lighting : With(Obj(a::oDayNight))) {
            self[countdown] = IRandomRange(kLightningMin, kLightningMax);
        }
        global[g::weather_Lightning] = self[lightning];
    } else if (Eq(self[lightning], 0)) {
        global[g::weather_Lightning] = 0;
    }
    if (Ne(self[newTime], kKeep)) {
        for (auto lighting : With(Obj(a::oDayNight))) self[newTime] = other[newTime];
    }
    auto target = [&](const kwl::Var& preset, const kwl::Global& current) {
        return Eq(self[preset], kKeep) ? Val(global[current]) : Val(self[preset]);
    };
    self[target_Darkness] = target(darkness, g::weather_Darkness);
    self[target_Fog] = target(fog, g::weather_Fog);
    self[target_Rain] = target(rain, g::weather_Rain);
    self[target_Snow] = target(snow, g::weather_Snow);
    self[target_Wind] = target(wind, g::weather_Wind);
    if (Ne(self[backgroundColour], kKeep)) self[target_BackgroundColour] = self[backgroundColour];
    self[target_BacklightIntensity] = target(backlightIntensity, g::weather_BacklightIntensity);
    Val me = self[id];
    for (auto zone : With(Obj(a::oWeather))) {
        if (Eq(self[id], me)) continue;
        self[isActive] = 0;
        self[target_BackgroundColourPercent] = -1;
        self[start_BackgroundColour] = -1;
    }
    self[isActive] = 1;
}

KWL_EVENT(kwl_Object_oWeather_Create_0) {
    self[spotlight] = 0;
    for (kwl::Var* v : {&darkness, &fog, &lightning, &rain, &snow, &wind, &backgroundColour, &backlightIntensity,
                        &newTime}) {
        self[*v] = kKeep;
    }
    self[condition] = ""_s;
    self[speed_Darkness] = 1;
    self[speed_Fog] = 0.1;
    self[speed_Rain] = 1;
    self[speed_Snow] = 1;
    self[speed_Wind] = 0.1;
    self[speed_BackgroundColour] = 0.01;
    self[speed_BacklightIntensity] = 0.005;
    for (kwl::Var* v : {&target_Darkness, &target_Fog, &target_Rain, &target_Snow, &target_Wind}) self[*v] = 0;
    self[target_BacklightIntensity] = -1;
    self[target_BackgroundColour] = -1;
    self[start_BackgroundColour] = -1;
    self[target_BackgroundColourPercent] = 0;
    self[isActive] = 0;
    self[dontDestroy] = 0;
    self[ignoreMoth] = 0;
    self[visible] = false;
    self[weather_Activate] = Method(kwl_Script_weather_Activate_oWeather);
}

namespace {

struct WeatherStep : kwl::Frame {
    bool firstFrame = false;

    void Run() {
        if (Not(self[isActive])) return;
        firstFrame = IsTrue(global[g::room_JustStarted]);
        if (Ne(self[target_BackgroundColour], -1)) BackgroundColour();
        if (Ne(self[target_BacklightIntensity], -1)) {
            TellParallax();
            Ease(g::weather_BacklightIntensity, self[target_BacklightIntensity], self[speed_BacklightIntensity]);
        }
        if (Ne(self[target_Darkness], -1)) {
            TellParallax();
            Ease(g::weather_Darkness, self[target_Darkness], self[speed_Darkness]);
        }
        if (Ne(self[target_Fog], -1)) Ease(g::weather_Fog, self[target_Fog], self[speed_Fog]);
        if (Ne(self[target_Rain], -1)) Ease(g::weather_Rain, self[target_Rain], self[speed_Rain] * kFallStep);
        if (Ne(self[target_Snow], -1)) Ease(g::weather_Snow, self[target_Snow], self[speed_Snow] * kFallStep);
        if (Ne(self[target_Wind], -1)) Wind();
        if (Arrived()) Finish();
    }

    void TellParallax() {
        for (auto layer : With(Obj(a::pParallax))) self[bgUpdate] = 1;
    }

    // One easing step of a global towards its target, never past it and on a
    // grid of thousandths; in the room's first frame it jumps.
    void Ease(const kwl::Global& name, const Val& goal, const Val& step) {
        Val current = global[name];
        if (firstFrame) {
            global[name] = goal;
        } else if (Lt(current, goal)) {
            global[name] = Thousandths(*this, Clamp(current + step, current, goal));
        } else if (Gt(current, goal)) {
            global[name] = Thousandths(*this, Clamp(current - step, goal, current));
        }
    }

    void BackgroundColour() {
        TellParallax();
        if (Eq(self[start_BackgroundColour], -1)) {
            // The blend is timed on the back light's change.
            self[start_BackgroundColour] = global[g::weather_BackgroundColour];
            Val gap = global[g::weather_BacklightIntensity] - self[target_BacklightIntensity];
            double share = Lt(gap, 0) ? kBlendShareRising : kBlendShareFalling;
            if (Eq(gap, 0)) gap = 1;
            if (Ne(self[target_BacklightIntensity], 1)) {
                self[speed_BackgroundColour] = share * self[speed_BacklightIntensity] / Abs(gap);
            }
        }
        if (Lt(self[target_BackgroundColourPercent], 0)) {
            self[target_BackgroundColourPercent] = 0;
        } else if (Gt(self[target_BackgroundColourPercent], 1)) {
            self[target_BackgroundColourPercent] = 1;
        }
        if (Ne(global[g::weather_BackgroundColour], self[target_BackgroundColour])) {
            if (firstFrame) {
                global[g::weather_BackgroundColour] = self[target_BackgroundColour];
            } else {
                if (Lt(self[target_BackgroundColourPercent], 1)) {
                    self[target_BackgroundColourPercent] += self[speed_BackgroundColour];
                }
                global[g::weather_BackgroundColour] =
                    Call(fn::merge_color, self[start_BackgroundColour], self[target_BackgroundColour],
                         self[target_BackgroundColourPercent]);
            }
            // The static background's blend colour follows the weather.
            Val layer = Call(fn::layer_get_id, "Background_Static_4"_s);
            Val background = Call(fn::layer_background_get_id, layer);
            Call(fn::layer_background_blend, background, global[g::weather_BackgroundColour]);
        }
    }

    void Wind() {
        bool settled;
        if (firstFrame) {
            global[g::weather_Wind] = self[target_Wind];
            settled = true;
        } else {
            settled = Eq(global[g::weather_Wind], self[target_Wind]);
            Ease(g::weather_Wind, self[target_Wind], self[speed_Wind]);
        }
        if (settled) {
            Val now = global[g::weather_Wind];
            for (auto manager : With(Obj(a::oStage))) self[base_Wind] = now;
        }
    }

    bool Arrived() {
        auto at = [&](const kwl::Global& name, const kwl::Var& goal) {
            return Eq(global[name], self[goal]) || Eq(self[goal], -1);
        };
        return at(g::weather_Darkness, target_Darkness) && at(g::weather_Fog, target_Fog) &&
               at(g::weather_Rain, target_Rain) && at(g::weather_Snow, target_Snow) &&
               at(g::weather_Wind, target_Wind) && at(g::weather_BackgroundColour, target_BackgroundColour) &&
               at(g::weather_BacklightIntensity, target_BacklightIntensity);
    }

    void Finish() {
        if (IsTrue(self[dontDestroy])) {
            self[isActive] = 0;
            self[target_BackgroundColourPercent] = -1;
            self[start_BackgroundColour] = -1;
        } else {
            Call(object_Destroy);
        }
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oWeather_Step_0, WeatherStep);
