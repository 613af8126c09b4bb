// input_xy: four directional verbs of a player as one vector of length at
// most 1, right and down positive. Digital inputs win over analogue ones;
// an analogue vector's length is remapped through its inputs' dead zone.
// Every call fills and returns the same struct.
#include "game/input_verbs/__input_verb_query.h"

namespace {

struct InputXY : kwl::Frame {
    Val result;     // the shared result
    Val states[4];  // left, right, up, down
    Val in[4];      // their inputs
    Val dx;
    Val dy;
    Val d;
    bool digital = false;

    void Run();
    bool States();
    void Answer(const In& x_value, const In& y_value);
};

enum { kLeft, kRight, kUp, kDown };

void InputXY::Run() {
    if (Not(Has(g::input_xy_result_)) || Not(Call(fn::is_struct, global[g::input_xy_result_]))) {
        result = Struct();
        result[names::x] = 0;
        result[names::y] = 0;
        global[g::input_xy_result_] = result;
    }
    result = global[g::input_xy_result_];
    if (!States()) return;
    for (int v = 0; v < 4; ++v) in[v] = IsTrue(states[v][inactive_]) ? Val(0) : Val(states[v][raw]);
    digital = false;
    for (int v = 0; v < 4; ++v) digital = digital || (Gt(in[v], 0) && Not(states[v][raw_analogue]));
    if (digital) {
        for (int v = 0; v < 4; ++v) {
            if (IsTrue(states[v][raw_analogue])) in[v] = 0;
        }
    }
    dx = in[kRight] - in[kLeft];
    dy = in[kDown] - in[kUp];
    if (IsTrue(arg(5, false))) {
        if (Gt(in[kLeft], 0) && Gt(in[kRight], 0)) {
            dx = Gt(states[kLeft][press_time], states[kRight][press_time]) ? Val(-in[kLeft]) : in[kRight];
        }
        if (Gt(in[kUp], 0) && Gt(in[kDown], 0)) {
            dy = Gt(states[kUp][press_time], states[kDown][press_time]) ? Val(-in[kUp]) : in[kDown];
        }
    }
    d = Call(fn::sqrt, dx * dx + dy * dy);
    if (Le(d, 0)) {
        Answer(0, 0);
        return;
    }
    // The vector never leaves the unit circle.
    dx = dx / Max(1, d);
    dy = dy / Max(1, d);
    d = Min(1, d);
    if (digital) {
        Answer(dx, dy);
        return;
    }
    Val count = 0;
    Val lower = 0;
    Val upper = 0;
    for (int v = 0; v < 4; ++v) {
        if (Gt(in[v], 0)) {
            count += 1;
            lower += states[v][min_threshold];
            upper += states[v][max_threshold];
        }
    }
    if (Le(count, 0)) {
        Answer(0, 0);
        return;
    }
    lower = lower / count;
    upper = upper / count;
    // Equal thresholds leave no range to scale over: the vector is then
    // full beyond them and nothing at or within them.
    Val factor;
    if (Eq(upper, lower)) {
        factor = Gt(d, lower) ? 1 : 0;
    } else {
        factor = Clamp((d - lower) / (upper - lower), 0, 1);
    }
    Answer(dx * factor, dy * factor);
}

// The player's verb states of the four directions, each checked.
bool InputXY::States() {
    Val player = arg(4, 0);
    return InputDirectionStates(*this, player, states);
}

void InputXY::Answer(const In& x_value, const In& y_value) {
    result[names::x] = x_value;
    result[names::y] = y_value;
    Return(result);
}

}  // namespace

bool InputDirectionStates(kwl::Frame& f, const kwl::Val& player, kwl::Val (&states)[4]) {
    kwl::Val verbs;
    if (IsTrue(f.Call(fn::is_struct, player))) {
        verbs = player[verb_state_dict_];
    } else {
        if (Not(f.Call(input_player_index_check_, player))) return false;
        verbs = f.Call(input_global_)[players_][player][verb_state_dict_];
    }
    for (int v = 0; v < 4; ++v) states[v] = f.Call(fn::variable_struct_get, verbs, f.arg(v));
    const kwl::Str* const messages[] = {&"Left verb not recognised ("_s, &"Right verb not recognised ("_s,
                                        &"Up verb not recognised ("_s, &"Down verb not recognised ("_s};
    for (int v = 0; v < 4; ++v) {
        if (Not(f.Call(fn::is_struct, states[v]))) {
            f.Call(input_error_, *messages[v], f.arg(v), ")"_s);
            return false;
        }
    }
    return true;
}

// function input_xy(left, right, up, down, player = 0, most_recent = false)
KWL_ROUTINE_FRAME(kwl_Script_input_xy, InputXY, 6);
