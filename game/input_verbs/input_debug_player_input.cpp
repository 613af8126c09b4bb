// input_debug_player_input: the bindings of the inputs active now on one
// player slot's sources, through the slot's rebinding filters; nothing for a
// ghost, inactive, disconnected or sourceless slot, or one holding touch.
#include "game/input_verbs/input_debug_all_input.h"

KWL_ROUTINE_FRAME(kwl_Script_input_debug_player_input, InputDebugPlayerInput, 1);

// function input_debug_player_input(player_index = 0)
void InputDebugPlayerInput::Run() {
    state = Call(input_global_);
    player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    result = Call(fn::array_create, 0);
    Return(result);
    Val slot = state[players_][player];
    Val filter = slot[rebind_source_filter_];
    if (IsUndefined(filter) || Eq(filter, self[pointer_null])) filter = slot[source_array_];
    if (IsTrue(Of(slot).Call(source_contains_, state[source_touch_], false))) return;
    if (Not(Call(fn::is_array, slot[source_array_])) || Eq(Call(fn::array_length, slot[source_array_]), 0)) return;
    if (Not(Call(fn::is_array, filter)) || Eq(Call(fn::array_length, filter), 0)) return;
    if (IsTrue(slot[ghost_]) || Not(slot[active_]) || Not(slot[connected_])) return;
    ignore = slot[rebind_ignore_struct_];
    allow = slot[rebind_allow_struct_];
    for (auto s : With(slot)) ScanAll(filter);
    Return(result);
}
