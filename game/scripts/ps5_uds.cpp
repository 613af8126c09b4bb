// The script file ps5_uds: turns one PlayStation 5 activity event into a map
// of its fields and queues a copy per connected pad, for the port controller
// to post. It does nothing off the PlayStation or without its PlayStation 5
// mode, so never on the desktop.
#include "game/names/Names.h"

// function ps5_uds(event, a1, a2, a3)
KWL_ROUTINE(kwl_Script_ps5_uds, 4) {
    Val event = arg(0);
    Val a1 = arg(1);
    Val a2 = arg(2);
    Val a3 = arg(3);
    if (Ne(global[g::_platform], "PS"_s) || Not(global[g::_enablePS5])) return;
    Val fields = Call(fn::ds_map_create);
    Val kind;
    if (Eq(event, "start"_s)) {
        Call(fn::ds_map_set, fields, "activityId"_s, a1);
        kind = "activityStart"_s;
    } else if (Eq(event, "end"_s)) {
        Call(fn::ds_map_set, fields, "activityId"_s, a1);
        Call(fn::ds_map_set, fields, "outcome"_s, a2);
        kind = "activityEnd"_s;
    } else if (Eq(event, "end3"_s)) {
        Call(fn::ds_map_set, fields, "activityId"_s, a1);
        kind = "activityEnd"_s;
    } else if (Eq(event, "end2"_s)) {
        // The score is the outcome's argument, as the game reports it.
        Call(fn::ds_map_set, fields, "activityId"_s, a1);
        Call(fn::ds_map_set, fields, "outcome"_s, a2);
        Call(fn::ds_map_set, fields, "score"_s, a2);
        kind = "activityEndScore"_s;
    } else if (Eq(event, "change"_s)) {
        Call(fn::ds_map_set, fields, "mode"_s, a1);
        if (Ne(a2, -1)) Call(fn::ds_map_set, fields, "availableActivities"_s, a2);
        if (Ne(a3, -1)) Call(fn::ds_map_set, fields, "unavailableActivities"_s, a3);
        kind = "activityAvailabilityChange"_s;
    } else if (Eq(event, "terminate"_s)) {
        kind = "activityTerminate"_s;
    } else if (Eq(event, "resume"_s)) {
        Call(fn::ds_map_set, fields, "activityId"_s, a1);
        if (Ne(a2, -1)) Call(fn::ds_map_set, fields, "completedActivities"_s, a2);
        if (Ne(a3, -1)) Call(fn::ds_map_set, fields, "inProgressActivities"_s, a3);
        kind = "activityResume"_s;
    }
    if (!IsUndefined(kind)) {
        int pads = ToInt(Call(fn::gamepad_get_device_count));
        for (int pad = 0; pad < pads; ++pad) {
            if (Not(Call(fn::gamepad_is_connected, pad))) continue;
            Call(fn::ds_queue_enqueue, global[g::current_PS5_activations], Call(ds_map_clone, fields));
            Val name = Call(fn::array_create, 0);
            Call(fn::array_push, name, kind, Call(fn::string, pad));
            Call(fn::ds_queue_enqueue, global[g::current_PS5_activations_NAMES], name);
        }
    }
    Call(fn::ds_map_destroy, fields);
}

KWL_ROUTINE(kwl_GlobalScript_ps5_uds, 0) {
    global[g::ps5_uds] = Method(kwl_Script_ps5_uds);
}
