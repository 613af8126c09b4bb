// __input_player_tick_sources: where a player's verbs read the devices. For
// each basic verb it takes a virtual button's reading, then a value forced
// by game code, then every alternate binding of the verb in the player's
// current profile on every source the player holds, keeps the strongest
// reading and writes it into the verb's state. A digital input sets value
// and raw to 1; an axis raises value and raw each to its own maximum, and
// the thresholds written are those of the last axis that raised raw.
#include "game/names/Names.h"

namespace {

struct TickSources : kwl::Frame {
    Val state;          // the library global state
    Val profile;        // the player's current profile, or undefined
    bool primary = false;  // the first player in multidevice mode
    Val verb;           // the verb being evaluated
    Val verbState;      // its state
    Val source;         // the source being read
    Val slots;          // the verb's alternate bindings
    Val binding;        // the alternate being read
    Val alternate;      // its index
    // Working values of the verb, the strongest reading so far.
    Val raw_now;
    Val value_now;
    Val analogue_now;
    Val raw_analogue_now;
    Val min_now;
    Val max_now;

    void Run();
    void Source();
    void Take(const In& raw_value, const In& value_given, const In& analogue_given);
    void Digital();
    void Axis(const In& slot);
    void Unsupported();
};

void TickSources::Run() {
    state = Call(input_global_);
    profile = undefined;
    if (IsTrue(Call(fn::is_string, self[profile_name_]))) {
        profile = Call(fn::variable_struct_get, self[profiles_dict_], self[profile_name_]);
    }
    primary = Eq(state[source_mode_], 4) && Eq(self[index_], 0);
    Val verbs = state[basic_verb_array_];
    Val count = Call(fn::array_length, verbs);
    Val v;
    for (v = 0; Lt(v, count); v += 1) {
        verb = verbs[v];
        verbState = Call(fn::variable_struct_get, self[verb_state_dict_], verb);
        raw_now = 0;
        value_now = 0;
        analogue_now = false;
        raw_analogue_now = false;
        min_now = 0;
        max_now = 1;
        if (IsTrue(state[game_input_allowed_])) {
            if (!IsUndefined(verbState[virtual_value_]) && !IsUndefined(verbState[virtual_raw_value_]) &&
                !IsUndefined(verbState[virtual_analogue_])) {
                Take(verbState[virtual_raw_value_], verbState[virtual_value_], verbState[virtual_analogue_]);
                verbState[virtual_value_] = undefined;
                verbState[virtual_raw_value_] = undefined;
                verbState[virtual_analogue_] = undefined;
            }
            if (!IsUndefined(verbState[force_value]) && !IsUndefined(verbState[force_analogue])) {
                Take(verbState[force_value], verbState[force_value], verbState[force_analogue]);
                verbState[force_value] = undefined;
                verbState[force_analogue] = undefined;
            }
            if (IsTrue(Call(fn::is_struct, profile))) {
                Val sources = self[source_array_];
                Val sourceCount = Call(fn::array_length, sources);
                Val s;
                for (s = 0; Lt(s, sourceCount); s += 1) {
                    source = sources[s];
                    Source();
                }
            }
        }
        verbState[value] = value_now;
        verbState[raw] = raw_now;
        verbState[raw_analogue] = raw_analogue_now;
        verbState[analogue] = analogue_now;
        verbState[min_threshold] = min_now;
        verbState[max_threshold] = max_now;
    }
}

// The verb's alternates read on one source.
void TickSources::Source() {
    Val kind = source[source_];
    Val slot = source[gamepad_];
    slots = Call(fn::variable_struct_get, profile, verb);
    if (Eq(kind, 2) && Not(Call(input_gamepad_is_connected, slot))) return;
    if (Eq(kind, 3)) return;
    for (alternate = 0; Lt(alternate, 4); alternate += 1) {
        binding = slots[alternate];
        Val kindOfBinding = binding[type];
        if (IsUndefined(kindOfBinding)) continue;
        if (Eq(kind, 0) || Eq(kind, 1)) {
            if (Eq(kindOfBinding, "key"_s) && Eq(kind, 0)) {
                if (IsTrue(Call(fn::keyboard_check, binding[value]))) Digital();
            } else if (Eq(kindOfBinding, "mouse button"_s)) {
                if (IsTrue(Call(input_mouse_check, binding[value]))) Digital();
            } else if (Eq(kindOfBinding, "mouse wheel up"_s)) {
                if (IsTrue(Call(fn::mouse_wheel_up))) Digital();
            } else if (Eq(kindOfBinding, "mouse wheel down"_s)) {
                if (IsTrue(Call(fn::mouse_wheel_down))) Digital();
            } else {
                Unsupported();
            }
        } else if (Eq(kind, 2)) {
            if (primary && !IsUndefined(binding[gamepad_index_]) && Ne(binding[gamepad_index_], slot)) continue;
            if (Eq(kindOfBinding, "gamepad button"_s)) {
                if (IsTrue(Of(state[gamepads_][slot]).Call(get_held, binding[value]))) Digital();
            } else if (Eq(kindOfBinding, "gamepad axis"_s)) {
                Axis(slot);
            } else {
                Unsupported();
            }
        }
    }
}

// A value handed in by a virtual button or by game code, over the full range.
void TickSources::Take(const In& raw_value, const In& value_given, const In& analogue_given) {
    raw_now = Val(raw_value.ptr());
    value_now = Val(value_given.ptr());
    analogue_now = Val(analogue_given.ptr());
    raw_analogue_now = Val(analogue_given.ptr());
    min_now = 0;
    max_now = 1;
}

void TickSources::Digital() {
    value_now = 1;
    raw_now = 1;
    analogue_now = false;
    raw_analogue_now = false;
}

// An axis binding: the reading (negated for the negative half) scaled
// between the binding's own thresholds, or the player's for that axis.
void TickSources::Axis(const In& slot) {
    Val reading = Of(state[gamepads_][slot]).Call(get_value, binding[value]);
    Val lower = binding[threshold_min_];
    Val upper = binding[threshold_max_];
    if (IsUndefined(lower) || IsUndefined(upper)) {
        Val threshold = Of(self).Call(axis_threshold_get_, binding[value]);
        lower = threshold[mini];
        upper = threshold[maxi];
    }
    if (IsTrue(binding[axis_negative])) reading = -reading;
    // Equal thresholds leave no range to scale over: the axis is then fully
    // on above them and off at or below them.
    Val scaled;
    if (Eq(upper, lower)) {
        scaled = Gt(reading, lower) ? 1 : 0;
    } else {
        scaled = Clamp((reading - lower) / (upper - lower), 0, 1);
    }
    if (Gt(reading, raw_now)) {
        raw_now = reading;
        raw_analogue_now = true;
        min_now = lower;
        max_now = upper;
    }
    if (Gt(scaled, value_now)) {
        value_now = scaled;
        analogue_now = true;
    }
}

// A binding this source cannot read: an error unless one profile serves
// every device (mixed and multidevice modes).
void TickSources::Unsupported() {
    if (Eq(state[source_mode_], 3) || Eq(state[source_mode_], 4)) return;
    Call(input_error_, "Binding unsupported\nplayer index = "_s, self[index_], "\nprofile = "_s, self[profile_name_],
         "\nsource = "_s, source, "\nverb = "_s, verb, "\nalt = "_s, alternate, "\nbinding = "_s, binding);
}

}  // namespace

// function __input_player_tick_sources(player): runs with the player as self.
KWL_ROUTINE_FRAME(kwl_Script___input_player_tick_sources, TickSources, 1);
