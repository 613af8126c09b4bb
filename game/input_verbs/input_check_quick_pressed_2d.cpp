// input_check_quick_pressed_2d: a quick flick of an analogue stick mapped to
// four directional verbs: the stick reaches full deflection this tick after
// being near the centre, or on the other side, within the three ticks
// before.
#include "game/input_verbs/__input_verb_query.h"

namespace {
enum { kLeft, kRight, kUp, kDown };
}  // namespace

// function input_check_quick_pressed_2d(left, right, up, down, player = 0)
KWL_ROUTINE(kwl_Script_input_check_quick_pressed_2d, 5) {
    Val player = arg(4, 0);
    Val states[4];
    if (!InputDirectionStates(*this, player, states)) return;
    Val count = 0;
    Val lower = 0;
    Val upper = 0;
    for (int v = 0; v < 4; ++v) {
        if (IsTrue(states[v][inactive_])) {
            Return(false);
            return;
        }
    }
    for (int v = 0; v < 4; ++v) {
        // Only analogue inputs can flick.
        if (Gt(states[v][raw], 0) && Not(states[v][raw_analogue])) {
            Return(false);
            return;
        }
    }
    for (int v = 0; v < 4; ++v) {
        if (Gt(states[v][raw], 0)) {
            count += 1;
            lower += states[v][min_threshold];
            upper += states[v][max_threshold];
        }
    }
    if (Le(count, 0)) {
        Return(false);
        return;
    }
    lower = lower / count;
    upper = upper / count;
    Val dx = states[kRight][raw] - states[kLeft][raw];
    Val dy = states[kDown][raw] - states[kUp][raw];
    Val d = Call(fn::sqrt, dx * dx + dy * dy);
    if (Lt(d, upper)) {
        Return(false);
        return;
    }
    Val ux = dx / d;
    Val uy = dy / d;
    Val k;
    for (k = 1; Le(k, 3); k += 1) {
        Val vx = states[kRight][raw_history_array_][k] - states[kLeft][raw_history_array_][k];
        Val vy = states[kDown][raw_history_array_][k] - states[kUp][raw_history_array_][k];
        Val length = Call(fn::sqrt, vx * vx + vy * vy);
        // One tick ago the stick must not have been at full deflection yet.
        if (Eq(k, 1) && Ge(length, upper)) {
            Return(false);
            return;
        }
        if (Lt(length, lower) || Lt(Call(fn::dot_product, ux, uy, vx, vy), -lower)) {
            Return(true);
            return;
        }
    }
    Return(false);
}
