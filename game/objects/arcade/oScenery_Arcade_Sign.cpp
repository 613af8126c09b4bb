// The arcade hub's sign, oScenery_Arcade_Sign: a light show of eleven phases
// (630 steps a cycle) that sets the sign's picture, which of its six lights
// are lit and which of two looping sounds play. It stands still while the
// game is paused; with flashing off the picture holds its first frame.
//
// isActive is the next phase to enter (0 to 10), countdown the steps left in
// the current one.
#include "game/objects/arcade/oScenery_Arcade.h"

namespace a = game::assets;
using arcade::Obj;
using arcade::Snd;
using arcade::Spr;

namespace {

// The lights around the sign, relative to its position.
constexpr double kLightPlaces[][2] = {{-45, 10}, {0, -10}, {30, -25}, {5, 20}, {35, 10}, {45, 5}};
constexpr double kSoundPriority = 50;
constexpr double kNoSound = -1;
constexpr double kFirstPhase = 4;

// One phase: the picture, its length and the sounds that play during it.
struct Phase {
    int32_t sprite;
    double steps;
    bool firstSound;
    bool secondSound;
};

// The phase entered when the countdown runs out with isActive at index.
const Phase* PhaseFor(const Val& current) {
    static const Phase kFirstHalf{a::kSpriteSignFirstHalf, 60, true, false};
    static const Phase kDark{a::kSpriteSignDark, 60, false, false};
    static const Phase kSecondHalf{a::kSpriteSignSecondHalf, 60, false, true};
    static const Phase kAll{a::kSpriteSignAll, 45, true, true};
    static const Phase kLongDark{a::kSpriteSignDark, 120, false, false};
    if (Eq(current, 0)) return &kFirstHalf;
    if (Eq(current, 1) || Eq(current, 3)) return &kDark;
    if (Eq(current, 2)) return &kSecondHalf;
    for (int n = 4; n <= 9; ++n) {
        if (Eq(current, n)) return &kAll;
    }
    if (Eq(current, 10)) return &kLongDark;
    return nullptr;
}

// Starts sound in the variable slot unless it still plays, or stops it.
void Loop(kwl::Frame& f, const kwl::VarAt& slot, int32_t sound, bool on) {
    if (on) {
        if (Not(f.Call(fn::audio_is_playing, f.self[slot]))) {
            f.self[slot] = f.Call(sfx_Play, Snd(sound), kSoundPriority, 1, 1, f.self[slot]);
        }
    } else {
        f.self[slot] = f.Call(sfx_Play, kNoSound, kSoundPriority, 0, undefined, f.self[slot]);
    }
}

}  // namespace

KWL_EVENT(kwl_Object_oScenery_Arcade_Sign_Create_0) {
    EventInherited();
    self[countdown] = 1;
    self[lights] = -1;
    int count = 0;
    for (const auto& place : kLightPlaces) {
        Val light = Call(fn::instance_create_layer, self[x] + place[0], self[y] + place[1], "Objects"_s,
                         Obj(a::kLitActiveScenery));
        self[lights][count] = light;
        for (auto each : With(light)) self[isActive] = 0;
        count += 1;
    }
    self[lightCount] = count;
    self[isActive] = kFirstPhase;
    Call(emitter_Create);
    self[sfx1] = kNoSound;
    self[sfx2] = kNoSound;
}

KWL_EVENT(kwl_Object_oScenery_Arcade_Sign_Step_0) {
    if (IsTrue(global[g::pause_All])) return;
    self[countdown] -= 1;
    if (Not(self[countdown])) {
        bool first = false;
        bool second = false;
        if (const Phase* next = PhaseFor(self[isActive])) {
            self[sprite_index] = Spr(next->sprite);
            self[countdown] = next->steps;
            self[isActive] += 1;
            if (Eq(self[isActive], 11)) self[isActive] = 0;
            first = next->firstSound;
            second = next->secondSound;
        }
        Loop(*this, sfx1, a::kSoundSignLoopA, first);
        Loop(*this, sfx2, a::kSoundSignLoopB, second);
        double half = ToReal(Call(fn::floor, self[lightCount] * 0.5));
        int count = static_cast<int>(ToReal(self[lightCount]));
        for (int j = 0; j < count; ++j) {
            double lit = 1;
            if (Eq(self[sprite_index], Spr(a::kSpriteSignDark))) lit = 0;
            if (Eq(self[sprite_index], Spr(a::kSpriteSignFirstHalf)) && j >= half) lit = 0;
            if (Eq(self[sprite_index], Spr(a::kSpriteSignSecondHalf)) && j < half) lit = 0;
            for (auto light : With(self[lights][j])) self[isActive] = lit;
        }
    }
    if (Not(global[g::option_Gameplay_Flashes])) self[image_index] = 0;
}

KWL_EVENT(kwl_Object_oScenery_Arcade_Sign_Other_5) { Call(emitter_Clear); }
