// __input_class_verb_state: what one player's verb did this frame and when
// it last did it. Each library frame the player clears the record, the
// source tick writes the verb's fresh value into it, and tick turns that
// value into held, the press and release pulses, the double, long and quick
// variants with their frame numbers, and the verb's inactivity.
//
// Invariants: the pulses (press, release, double_press, double_release,
// long_press, long_release, __quick_press) are true for at most the frame
// that set them; double_held and long_held imply held at the end of a tick;
// __raw_history_array always holds four raw values, newest first.
#include "game/names/Names.h"

namespace {
// A press less than this many frames after the previous one is a double press.
constexpr int kDoubleDelay = 12;
// A hold longer than this many frames is a long press.
constexpr int kLongDelay = 10;
// Frames back a quick press may start from rest; the history keeps one more.
constexpr int kQuickBuffer = 3;
// The momentary toggle flips when the input rises through this value.
constexpr double kToggleThreshold = 0.1;
// After a release a cooled-down verb ignores its input for this many seconds.
constexpr double kCooldownSeconds = 0.5;
}  // namespace

// __clear(): the start of a frame: the pulses and the value go back to 0,
// what they were moves to the previous-frame members.
KWL_METHOD(input_verb_state_clear, "__clear", 1, "__input_class_verb_state", 0) {
    self[previous_value] = self[value];
    self[previous_raw_analogue] = self[raw_analogue];
    self[value] = 0;
    self[raw] = 0;
    self[press] = false;
    self[held] = false;
    self[release] = false;
    self[double_press] = false;
    self[double_release] = false;
    self[long_press] = false;
    self[long_release] = false;
    self[quick_press_] = false;
    self[toggle_prev_value_] = self[toggle_value_];
    self[toggle_value_] = 0;
}

// tick(group_state_dict, player_active): turns this frame's value into the
// verb's edges, times and inactivity.
KWL_METHOD(input_verb_state_tick, "tick", 2, "__input_class_verb_state", 2) {
    Val state = self[global_];
    Val now = Call(input_get_time_);
    bool resetHistory = false;

    // The momentary toggle: each rise of the input flips the verb on or off.
    self[toggle_value_] = self[value];
    if (IsTrue(state[toggle_momentary_state_]) && Eq(self[type], 0) &&
        IsTrue(Call(fn::variable_struct_exists, state[toggle_momentary_dict_], self[name]))) {
        if (Lt(self[toggle_prev_value_], kToggleThreshold) && Gt(self[toggle_value_], kToggleThreshold)) {
            self[toggle_state_] = Not(self[toggle_state_]);
        }
        self[value] = self[toggle_state_];
        self[raw] = self[toggle_state_];
    }

    // The cooldown: input is ignored for a while after each release.
    if (IsTrue(state[cooldown_state_]) && Eq(self[type], 0) &&
        IsTrue(Call(fn::variable_struct_exists, state[cooldown_dict_], self[name])) &&
        Lt(now, self[release_time] + kCooldownSeconds * Call(fn::game_get_speed, 0))) {
        self[value] = 0;
        self[raw] = 0;
    }

    if (Gt(self[value], 0)) {
        if (Gt(self[value], self[previous_value])) Of(self[player_])[last_input_time_] = state[current_time_];
        self[held] = true;
        self[held_time] = now;
        self[max_value_] = Max(self[max_value_], self[value]);
    }

    if (Ne(self[previous_held], self[held])) {
        if (IsTrue(self[held])) {
            // A fresh press ends a consume.
            self[consumed_] = false;
            if (Lt(now - self[press_time], kDoubleDelay)) {
                self[double_press] = true;
                self[double_press_time] = now;
                self[double_held] = true;
                self[double_held_time] = now;
            }
            self[press] = true;
            self[press_time] = now;
        } else {
            self[release] = true;
            self[release_time] = now;
            self[max_value_] = 0;
            if (IsTrue(self[double_held])) {
                self[double_held] = false;
                self[double_release] = true;
                self[double_release_time] = now;
            }
        }
    }

    if (IsTrue(self[held])) {
        if (Gt(now - self[press_time], kLongDelay)) {
            if (Not(self[long_held])) {
                self[long_press] = true;
                self[long_press_time] = now;
            }
            self[long_held] = true;
            self[long_held_time] = now;
        }
    } else {
        if (IsTrue(self[long_held])) {
            self[long_release] = true;
            self[long_release_time] = now;
        }
        self[long_held] = false;
    }

    self[previous_held] = self[held];
    if (IsTrue(self[double_held])) self[double_held_time] = now;
    if (IsTrue(self[long_held])) self[long_held_time] = now;

    bool inactive = IsTrue(self[group_inactive_]) || IsTrue(self[consumed_]) || Not(arg(1));
    if (inactive && Not(self[inactive_])) {
        resetHistory = true;
    } else if (IsTrue(self[raw_analogue])) {
        // The raw history, newest first; a quick press rises to the upper
        // threshold from at or below the lower one within a few frames.
        Call(fn::array_insert, self[raw_history_array_], 0, self[raw]);
        Call(fn::array_pop, self[raw_history_array_]);
        if (Lt(self[previous_value], self[max_threshold]) && Ge(self[value], self[max_threshold])) {
            for (Val i = 1; Le(i, kQuickBuffer); i += 1) {
                if (Le(self[raw_history_array_][i], self[min_threshold])) {
                    self[quick_press_] = true;
                    self[quick_press_time_] = now;
                    break;
                }
            }
        }
    } else if (Ne(self[raw_analogue], self[previous_raw_analogue])) {
        resetHistory = true;
    }
    self[inactive_] = inactive;
    if (resetHistory) self[raw_history_array_] = Call(fn::array_create, kQuickBuffer + 1, 0);
}

// function __input_class_verb_state() constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_verb_state, 0) {
    if (StaticsFirst()) {
        Static(global_) = Call(input_global_);
        Static(clear_) = Unbound(input_verb_state_clear);
        Static(tick) = Unbound(input_verb_state_tick);
    }
    self[name] = undefined;
    self[type] = undefined;
    self[player_] = undefined;
    self[inactive_] = false;
    self[group_inactive_] = false;
    self[consumed_] = false;
    self[previous_value] = 0;
    self[previous_raw_analogue] = false;
    self[value] = 0;
    self[raw] = 0;
    self[max_value_] = 0;
    self[analogue] = false;
    self[raw_analogue] = false;
    self[min_threshold] = 0;
    self[max_threshold] = 1;
    self[force_value] = undefined;
    self[force_analogue] = undefined;
    self[previous_held] = false;
    self[press] = false;
    self[held] = false;
    self[release] = false;
    self[press_time] = -1;
    self[held_time] = -1;
    self[release_time] = -1;
    self[double_press] = false;
    self[double_held] = false;
    self[double_release] = false;
    self[double_press_time] = -1;
    self[double_held_time] = -1;
    self[double_release_time] = -1;
    self[long_press] = false;
    self[long_held] = false;
    self[long_release] = false;
    self[long_press_time] = -1;
    self[long_held_time] = -1;
    self[long_release_time] = -1;
    self[quick_press_] = false;
    self[quick_press_time_] = -1;
    self[toggle_prev_value_] = 0;
    self[toggle_value_] = 0;
    self[toggle_state_] = false;
    self[raw_history_array_] = Call(fn::array_create, kQuickBuffer + 1, 0);
    self[virtual_value_] = undefined;
    self[virtual_raw_value_] = undefined;
    self[virtual_analogue_] = undefined;
}
