// The script file achv_unlock: carries an awarded achievement to the console
// services: a trophy per connected pad on PlayStation (posted later by the
// port controller on PlayStation 5), full progress on Xbox. The desktop and
// the Switch report nothing here.
#include "game/names/Names.h"

namespace {
// The consoles number their awards from the last: achievement 1 is award 35.
constexpr int kLastAward = 35;
// Full progress unlocks an Xbox achievement.
constexpr int kFullProgress = 100;
}  // namespace

// function achv_unlock(number)
KWL_ROUTINE(kwl_Script_achv_unlock, 1) {
    Val id = Call(fn::real, kLastAward - (arg(0) - 1));
    Val platform = global[g::_platform];
    if (Ne(platform, "PS"_s) && Ne(platform, "XBOX"_s)) return;
    if (Eq(platform, "XBOX"_s)) {
        Call(fn::xboxone_achievements_set_progress, global[g::xbox_user_id], Call(fn::string, id), kFullProgress);
        return;
    }
    int pads = ToInt(Call(fn::gamepad_get_device_count));
    for (int pad = 0; pad < pads; ++pad) {
        if (Not(Call(fn::gamepad_is_connected, pad))) continue;
        if (Not(global[g::_enablePS5])) {
            Call(fn::psn_unlock_trophy, pad, id);
        } else {
            Call(fn::ds_queue_enqueue, global[g::current_PS5_activations], id);
            Val name = Call(fn::array_create, 0);
            Call(fn::array_push, name, "trophy"_s, Call(fn::string, pad));
            Call(fn::ds_queue_enqueue, global[g::current_PS5_activations_NAMES], name);
        }
    }
}

KWL_ROUTINE(kwl_GlobalScript_achv_unlock, 0) {
    global[g::achv_unlock] = Method(kwl_Script_achv_unlock);
}
