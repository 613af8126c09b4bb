// __input_player_output_methods: what the player records do for the
// library's outputs: they queue vibration events, tick them every frame and
// hand the summed strengths to their gamepad; they set their light colour on
// their gamepads; they apply, store and pause trigger effects. The routine
// gives the player class these methods, and gives the players made before
// it the members behind them, as the class's constructor will once it makes
// them itself.
#include "game/names/Names.h"

namespace {

constexpr int kLeftTrigger = 32775;
constexpr int kRightTrigger = 32776;
// Source kind of a gamepad source.
constexpr int kGamepadSource = 2;
// Source modes in which players do not rumble.
constexpr int kSourceModeMixed = 3;
constexpr int kSourceModeMultidevice = 4;

}  // namespace

// __vibration_add_event(event): queues the event; while the player's
// vibration is paused only forced events are taken.
KWL_METHOD(input_player_vibration_add_event, "__vibration_add_event", 60, "__input_class_player", 1) {
    Val event = arg(0);
    if (IsTrue(self[vibration_paused_]) && Not(event[force_])) return;
    Call(fn::array_push, self[vibration_event_array_], event);
}

// __tick_vibration(): every queued event that plays ticks once and adds its
// motor strengths; events that end leave the queue. While the player is
// paused, unforced events wait where they stand. The player's gamepad gets
// the sums scaled by the player's strength, nothing included.
KWL_METHOD(input_player_tick_vibration, "__tick_vibration", 61, "__input_class_player", 0) {
    Val state = Call(input_global_);
    if (Not(self[connected_])) return;
    if (Eq(state[source_mode_], kSourceModeMixed) || Eq(state[source_mode_], kSourceModeMultidevice)) return;
    Val gamepad = Of(self).Call(source_get_gamepad_);
    if (Lt(gamepad, 0)) return;
    Val step = Call(input_get_time_) - Call(input_get_previous_time_);
    Val left = 0;
    Val right = 0;
    Val events = self[vibration_event_array_];
    Val count = Call(fn::array_length, events);
    Val i = 0;
    for (Val n = 0; Lt(n, count); n += 1) {
        Val event = events[i];
        if (Not(self[vibration_paused_]) || IsTrue(event[force_])) {
            Val going = Of(event).Call(tick_, step);
            left += event[output_left_];
            right += event[output_right_];
            if (Not(going)) {
                Call(fn::array_delete, events, i, 1);
                continue;
            }
        }
        i += 1;
    }
    Of(state[gamepads_][gamepad]).Call(vibration_set_, self[vibration_strength_] * left, self[vibration_strength_] * right);
}

// __color_set(colour): the light colour of every gamepad the player holds;
// the player keeps it for gamepads it gains later. Undefined gives each
// gamepad its own light back.
KWL_METHOD(input_player_color_set, "__color_set", 62, "__input_class_player", 1) {
    Val gamepads = Call(input_global_)[gamepads_];
    Val sources = self[source_array_];
    for (Val i = 0; Lt(i, Call(fn::array_length, sources)); i += 1) {
        Val source = sources[i];
        if (Ne(source[source_], kGamepadSource)) continue;
        Val record = gamepads[source[gamepad_]];
        if (IsTrue(Call(fn::is_struct, record))) Of(record).Call(color_set_, arg(0));
    }
    self[color_] = arg(0);
}

// __trigger_effect_set(trigger, effect, store): sends the effect to the
// player's gamepad with the player's strength; with store, keeps it as the
// trigger's effect and notes whether the gamepad refused it. Nothing is
// sent or kept without a gamepad, without an effect, or while paused.
KWL_METHOD(input_player_trigger_effect_set, "__trigger_effect_set", 63, "__input_class_player", 3) {
    Val trigger = arg(0);
    Val effect = arg(1);
    Val gamepad = Of(self).Call(source_get_gamepad_);
    if (Lt(gamepad, 0)) return;
    if (Not(Call(fn::is_struct, effect))) return;
    if (IsTrue(self[trigger_effect_paused_])) return;
    Val record = Call(input_global_)[gamepads_][gamepad];
    Val applied = Of(record).Call(trigger_effect_apply_, trigger, effect, self[trigger_effect_strength_]);
    if (Not(arg(2))) return;
    Val intercepted = Eq(applied, false);
    if (Eq(trigger, kLeftTrigger)) {
        self[trigger_intercepted_left_] = intercepted;
        self[trigger_effect_left_] = effect;
    } else if (Eq(trigger, kRightTrigger)) {
        self[trigger_intercepted_right_] = intercepted;
        self[trigger_effect_right_] = effect;
    } else {
        Call(input_error_, "Value "_s, trigger, " not a gamepad trigger"_s);
        Return(false);
    }
}

// __trigger_effect_pause(state): pausing frees the triggers of the player's
// gamepad; resuming sends the stored effects again.
KWL_METHOD(input_player_trigger_effect_pause, "__trigger_effect_pause", 64, "__input_class_player", 1) {
    self[trigger_effect_paused_] = arg(0);
    if (IsTrue(arg(0))) {
        Val gamepad = Of(self).Call(source_get_gamepad_);
        if (Ge(gamepad, 0)) Call(input_gamepad_stop_trigger_effects_, gamepad);
    } else {
        Call(input_player_apply_trigger_effects_, self[index_]);
    }
}

// __source_get_gamepad(): the slot of the player's first gamepad source
// whose gamepad is connected, or -1.
KWL_METHOD(input_player_source_get_gamepad, "__source_get_gamepad", 65, "__input_class_player", 0) {
    Val sources = self[source_array_];
    for (Val i = 0; Lt(i, Call(fn::array_length, sources)); i += 1) {
        Val source = sources[i];
        if (Eq(source[source_], kGamepadSource) && IsTrue(Call(input_gamepad_is_connected, source[gamepad_]))) {
            Return(source[gamepad_]);
            return;
        }
    }
    Return(-1);
}

// The members behind the methods, as a new player has them.
static void GiveOutputMembers(kwl::Frame& f, const Val& player) {
    if (f.Has(player, vibration_event_array_)) return;
    player[vibration_paused_] = false;
    player[vibration_event_array_] = f.Call(fn::array_create, 0);
    player[trigger_effect_paused_] = false;
    player[trigger_intercepted_left_] = false;
    player[trigger_intercepted_right_] = false;
    player[trigger_effect_left_] = undefined;
    player[trigger_effect_right_] = undefined;
    player[color_] = undefined;
}

// function __input_player_output_methods()
KWL_ROUTINE(kwl_Script___input_player_output_methods, 0) {
    Call(input_initialize_);
    Val statics = Call(fn::static_get, input_class_player_.id);
    statics[vibration_add_event_] = Unbound(input_player_vibration_add_event);
    statics[tick_vibration_] = Unbound(input_player_tick_vibration);
    statics[color_set_] = Unbound(input_player_color_set);
    statics[trigger_effect_set_] = Unbound(input_player_trigger_effect_set);
    statics[trigger_effect_pause_] = Unbound(input_player_trigger_effect_pause);
    if (!Has(statics, source_get_gamepad_)) statics[source_get_gamepad_] = Unbound(input_player_source_get_gamepad);
    Val state = Call(input_global_);
    for (Val p = 0; Lt(p, 2); p += 1) GiveOutputMembers(*this, state[players_][p]);
    GiveOutputMembers(*this, state[default_player_]);
}

// The file's top-level code: the players have their output methods from the
// game's start.
KWL_ROUTINE(kwl_GlobalScript___input_player_output_methods, 0) {
    Call(input_player_output_methods_);
}
