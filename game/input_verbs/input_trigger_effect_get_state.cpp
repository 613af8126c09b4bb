// input_trigger_effect_get_state: where a trigger of a player's gamepad
// stands in its effect: -1 while the effects are paused or the gamepad
// refused the effect, 0 with no effect, else the effect's own state
// (1 .. 7). Undefined without a gamepad.
#include "game/names/Names.h"

namespace {

constexpr int kLeftTrigger = 32775;
constexpr int kRightTrigger = 32776;

}  // namespace

// function input_trigger_effect_get_state(trigger, player_index = 0)
KWL_ROUTINE(kwl_Script_input_trigger_effect_get_state, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Val trigger = arg(0);
    if (!Eq(trigger, kLeftTrigger) && !Eq(trigger, kRightTrigger)) {
        Call(input_error_, "Value "_s, trigger, " not a gamepad trigger"_s);
    }
    Val record = Call(input_global_)[players_][player];
    Val gamepad = Call(input_player_get_gamepad, player);
    if (Lt(gamepad, 0)) return;
    if (IsTrue(record[trigger_effect_paused_])) {
        Return(Call(fn::int64, -1));
        return;
    }
    Val effect;
    if (Eq(trigger, kLeftTrigger)) {
        if (IsTrue(record[trigger_intercepted_left_])) {
            Return(Call(fn::int64, -1));
            return;
        }
        effect = record[trigger_effect_left_];
    } else if (Eq(trigger, kRightTrigger)) {
        if (IsTrue(record[trigger_intercepted_right_])) {
            Return(Call(fn::int64, -1));
            return;
        }
        effect = record[trigger_effect_right_];
    } else {
        Call(input_error_, "Value "_s, trigger, " not a gamepad trigger"_s);
        Return(false);
        return;
    }
    if (Not(Call(fn::is_struct, effect))) {
        Return(Call(fn::int64, 0));
        return;
    }
    Return(Of(effect).Call(steam_get_state_, gamepad, trigger));
}
