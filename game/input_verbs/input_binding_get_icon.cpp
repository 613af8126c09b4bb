// input_binding_get_icon: the icon a button prompt shows for a binding, for
// one player: the icon filed under the binding's label in the category of
// its device family (keyboard and mouse, or the player's gamepad type),
// falling back to the "xbox one" icons and then to the label itself. Values
// that are no binding, empty bindings and virtual buttons get the icons of
// their fallback categories, or their names.
#include "game/input_verbs/__input_player_routine.h"

namespace {

// The fallback category's one icon, else its name (also for an icon stored
// as a null pointer).
Val FallbackIcon(kwl::Frame& f, const Val& icons, const kwl::Str& name) {
    Val category = f.Call(fn::variable_struct_get, icons, name);
    if (Not(f.Call(fn::is_struct, category))) return Val(name);
    Val icon = f.Call(fn::variable_struct_get, category[dictionary_], "-3"_s);
    return InputAbsent(f, icon) ? Val(name) : icon;
}

}  // namespace

// function input_binding_get_icon(binding, player_index = 0)
// Statics: the global state, the fallback category's name and, from the
// first call with a good player index on, its dictionary (an empty one when
// the category did not exist then).
KWL_ROUTINE(kwl_Script_input_binding_get_icon, 2) {
    Val binding = arg(0);
    Val player = arg(1, 0);
    Val statics = Call(fn::static_get, input_binding_get_icon.id);
    if (!Has(statics, _global)) {
        statics[_global] = Call(input_global_);
        statics[_fallback_icon_struct] = undefined;
        statics[_fallback_category_name] = "xbox one"_s;
    }
    if (Not(Call(input_player_index_check_, player))) return;
    Val icons = statics[_global][icons_];
    if (IsUndefined(statics[_fallback_icon_struct])) {
        Val category = Call(fn::variable_struct_get, icons, statics[_fallback_category_name]);
        if (IsTrue(Call(fn::is_struct, category))) {
            statics[_fallback_icon_struct] = category[dictionary_];
        } else {
            Call(input_trace_, "Warning! \""_s, statics[_fallback_category_name], "\" icon data not found"_s);
            statics[_fallback_icon_struct] = Struct();
        }
    }
    Val fallback = statics[_fallback_icon_struct];

    if (Not(Call(input_value_is_binding, binding))) {
        Return(FallbackIcon(*this, icons, "not a binding"_s));
        return;
    }
    Val kind = Call(fn::variable_struct_get, binding, "type"_s);
    Val label = Call(fn::variable_struct_get, binding, "__label"_s);
    if (IsUndefined(kind) || IsUndefined(label)) {
        Return(FallbackIcon(*this, icons, "empty"_s));
        return;
    }
    if (Eq(kind, "virtual button"_s)) {
        Return(FallbackIcon(*this, icons, "virtual button"_s));
        return;
    }

    Val category_name;
    if (Eq(kind, "key"_s) || Eq(kind, "mouse button"_s) || Eq(kind, "mouse wheel up"_s) || Eq(kind, "mouse wheel down"_s)) {
        category_name = "keyboard and mouse"_s;
    } else if (Eq(kind, "gamepad button"_s) || Eq(kind, "gamepad axis"_s)) {
        // An override left undefined or set to a null pointer is no override.
        category_name = statics[_global][players_][player][gamepad_type_override_];
        if (InputAbsent(*this, category_name)) category_name = Call(input_player_get_gamepad_type, player, binding);
    } else {
        Call(input_error_, "\""_s, kind, "\" unsupported"_s);
        return;
    }

    Val category = Call(fn::variable_struct_get, icons, category_name);
    Val dictionary = IsTrue(Call(fn::is_struct, category)) ? Val(category[dictionary_]) : fallback;
    Val icon = IsTrue(Call(fn::is_struct, dictionary)) ? Call(fn::variable_struct_get, dictionary, label) : Val();
    if (Eq(category_name, "keyboard and mouse"_s)) {
        Return(InputAbsent(*this, icon) ? label : icon);
        return;
    }
    // Only an undefined icon looks further: one filed as a null pointer is
    // the gamepad's answer.
    if (IsUndefined(icon)) {
        icon = Call(fn::variable_struct_get, fallback, label);
        if (IsUndefined(icon)) {
            Call(input_trace_, "Warning! Could not find valid icon for \""_s, label, "\" using \""_s,
                 statics[_fallback_category_name], "\""_s);
            icon = label;
        }
    }
    Return(icon);
}
