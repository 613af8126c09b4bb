// The platform port controller, portController: the one instance that holds
// the platform's state. It names the platform, creates the console save
// blob's state and the store services' flags, signs in to the GOG service,
// starts queued blob stores one at a time, services the consoles and GOG
// every step and takes the asynchronous results: blob saves and loads, the
// Xbox account picker, console system notices and GOG results. On the
// desktop only the guard, the globals, the GOG calls and the log line for
// foreign save and load events do anything; a missing store extension
// answers nothing and nothing waits for it.
#include "game/names/Names.h"
#include "game/assets/Assets.h"
#include "game/scripts/SaveBlob.h"

using game::assets::portController;
using game::assets::oGUI_PressAnyButton;
using game::assets::oInstanceBatcher_Objects;
using game::assets::oFileSelect;
using game::assets::oSplashScreen;
using game::assets::rmBoot;
using game::assets::sTitle;
// The object whose first instance's player number picks the Xbox sign-in pad.
using game::assets::pPlayer;

namespace {

using kwl::Val;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

// Steps between two posted PlayStation 5 entries.
constexpr int kPs5PostInterval = 10;
// The frame time the Xbox asks the collector to keep to, in microseconds.
constexpr int kXboxCollectorFrameTime = 3000;

}  // namespace

KWL_EVENT(kwl_Object_portController_Create_0) {
    // One controller: a second one removes itself before touching a global.
    if (Gt(Call(fn::instance_number, Obj(portController)), 1)) {
        Call(fn::instance_destroy);
        return;
    }
    Val blob = Struct();
    blob[version] = "v.1.004"_s;
    global[g::SAVE_DATA_BLOB] = blob;
    global[g::_platform] = "PC"_s;
    global[g::_enablePS5] = false;
    global[g::is_doing_save] = false;
    global[g::saveSystemGroupName_] = "CORVANE"_s;
    global[g::file_queue] = Call(fn::ds_list_create);
    global[g::saveload_requests] = Call(fn::ds_map_create);
    if (Eq(global[g::_platform], "XBOX"_s)) {
        Call(fn::gc_target_frame_time, kXboxCollectorFrameTime);
        Call(fn::kwl_release_mode, Ne(global[g::_platform], "PC"_s));
    }
    Call(doConsoleInit);
    self[xbox_CANPRESS] = false;
    global[g::steam_enabled] = false;
    global[g::steam_api] = true;
    global[g::gog_enabled] = true;
    global[g::gog_api] = false;
    global[g::gog_achv_init] = false;
    if (IsTrue(global[g::gog_enabled])) {
        CallExtension("GOG_User_SignInGalaxy");
        Call(fn::show_debug_message, CallExtension("GOG_GetError"));
    }
}

KWL_EVENT(kwl_Object_portController_Destroy_0) {
    Call(fn::show_message, "PORT CONTROLLER DESTROYED"_s);
}

KWL_EVENT(kwl_Object_portController_Alarm_0) {
    for (auto batcher : With(Obj(oInstanceBatcher_Objects))) self[xblLOAD] = 1;
}

namespace {

// Posts the head PlayStation 5 entry: a trophy or an activity event, for the
// pad its name pair gives; the next one follows kPs5PostInterval steps later.
void PostPs5Entry(kwl::Frame& f) {
    kwl::GlobalScope global;
    Val head = f.Call(fn::ds_queue_dequeue, global[g::current_PS5_activations_NAMES]);
    if (IsUndefined(head) || Not(f.Call(fn::is_array, head))) {
        f.self[is_currently_pending_PS5] = false;
        return;
    }
    Val payload = f.Call(fn::ds_queue_dequeue, global[g::current_PS5_activations]);
    Val label = head[0];
    Val pad = f.Call(fn::real, head[1]);
    if (Gt(f.Call(fn::string_count, "trophy"_s, label), 0)) {
        f.Call(fn::psn_unlock_trophy, pad, payload);
    } else {
        f.Call(fn::psn_post_uds_event, pad, label, payload);
        f.Call(fn::ds_map_destroy, payload);
    }
    if (Not(f.Call(fn::ds_queue_empty, global[g::current_PS5_activations_NAMES]))) {
        f.self[alarm][11] = kPs5PostInterval;
    } else {
        f.self[is_currently_pending_PS5] = false;
    }
}

}  // namespace

KWL_EVENT(kwl_Object_portController_Alarm_11) { PostPs5Entry(*this); }

KWL_EVENT(kwl_Object_portController_Step_1) {
    if (Eq(global[g::_platform], "XBOX"_s)) Call(doXboxBeginStep);
    Val queue = global[g::file_queue];
    if (Not(Gt(Call(fn::ds_list_size, queue), 0)) || IsTrue(global[g::is_doing_save])) return;
    Val head = Call(fn::ds_list_find_value, queue, 0);
    if (Not(Call(fn::is_array, head))) return;
    Val name = head[0];
    Call(fn::show_debug_message, "doing queued action: "_s + Call(fn::string, name));
    // An action's key is its argument, or that argument's first element.
    auto key = [&](Val action) -> Val {
        Val argument = action[1];
        if (IsTrue(Call(fn::is_array, argument))) return argument[0];
        return argument;
    };
    if (Gt(Call(fn::ds_list_size, queue), 1)) {
        Val headKey = key(head);
        for (int i = 1; i < ToInt(Call(fn::ds_list_size, queue)); ++i) {
            Val action = Call(fn::ds_list_find_value, queue, i);
            if (Not(Call(fn::is_array, action)) || (Eq(action[0], name) && Eq(key(action), headKey))) {
                Call(fn::ds_list_delete, queue, i);
                --i;
            }
        }
    }
    if (Eq(name, "Save"_s)) {
        Call(fn::ds_list_delete, queue, 0);
        Call(portSave);
    }
}

KWL_EVENT(kwl_Object_portController_Step_0) {
    if (Eq(global[g::_platform], "PS"_s)) {
        Call(fn::psn_tick);
        Call(fn::psn_tick_error_dialog);
        if (IsTrue(global[g::_enablePS5]) && Not(self[is_currently_pending_PS5]) &&
            Not(Call(fn::ds_queue_empty, global[g::current_PS5_activations_NAMES]))) {
            self[is_currently_pending_PS5] = true;
            PostPs5Entry(*this);
        }
    } else if (Eq(global[g::_platform], "XBOX"_s)) {
        // The pad of the first player's input, read only when a press is looked for.
        auto pad = [&]() -> Val { return global[g::controls_Gamepad][Of(Obj(pPlayer))[player]]; };
        bool pressGate = Eq(self[didsettings], 0) && Eq(self[room], Rm(sTitle)) && IsTrue(self[xbox_CANPRESS]);
        if (pressGate) {
            bool pickerFree = Not(self[did_show_x]) || Eq(self[async_event_id], -2);
            if (pickerFree && IsTrue(Call(gamepad_AnyButton, pad()))) {
                Call(portLoad);
                self[do_jump_skip] = true;
                self[didsettings] = 1;
            }
        } else if (IsTrue(self[didsettings])) {
            if (IsTrue(Call(fn::instance_exists, Obj(oGUI_PressAnyButton))) &&
                IsTrue(Call(gamepad_AnyButton, pad()))) {
                for (auto screen : With(Obj(oGUI_PressAnyButton))) self[xbox_delay] = 1;
            }
        }
    }
    // The Steam service is absent from this game: its calls are stubs.
    if (IsTrue(global[g::steam_enabled])) {
        Call(fn::extension_stubfunc_real);
        if (Not(global[g::steam_api])) {
            if (IsTrue(Call(fn::extension_stubfunc_real)) && IsTrue(Call(fn::extension_stubfunc_real))) {
                global[g::steam_api] = true;
            }
        }
    }
    if (IsTrue(global[g::gog_enabled])) CallExtension("GOG_ProcessData");
}

// ---- asynchronous results ----

// The Xbox account picker's answer.
KWL_EVENT(kwl_Object_portController_Other_63) {
    Val map = self[async_load];
    if (Ne(global[g::_platform], "XBOX"_s)) return;
    if (Ne(Call(fn::ds_map_find_value, map, "id"_s), self[async_event_id])) return;
    bool inTitle = Eq(self[room], Rm(sTitle));
    if (inTitle) self[did_show_x] = false;
    Val user = Call(fn::ds_map_find_value, map, "user"_s);
    self[showing_account_picker] = false;
    // A value that is no number never counts as a user.
    bool picked = Ne(user, self[pointer_null]) && IsNumber(user) && Gt(user, 0);
    if (!picked) {
        self[async_event_id] = -2;
        return;
    }
    Call(fn::show_debug_message, map);
    if (IsTrue(Call(fn::ds_map_exists, map, "padindex"_s))) {
        global[g::playing_index] = Call(fn::ds_map_find_value, map, "padindex"_s);
    } else if (IsTrue(Call(fn::ds_map_exists, map, "pad_index"_s))) {
        global[g::playing_index] = Call(fn::ds_map_find_value, map, "pad_index"_s);
    }
    if (!Has(g::playing_index) || Not(Call(fn::is_real, global[g::playing_index])) ||
        IsUndefined(global[g::playing_index])) {
        global[g::playing_index] = self[temp_pad_index];
    }
    global[g::xbox_user_id] = Call(fn::ds_map_find_value, map, "user"_s);
    Call(fn::xboxone_stats_add_user, global[g::xbox_user_id]);
    Call(fn::xboxone_set_savedata_user, global[g::xbox_user_id]);
    Call(fn::xboxone_set_rich_presence, global[g::xbox_user_id], true, "mainGame"_s);
    if (inTitle) {
        self[do_jump_skip] = true;
        self[didsettings] = 1;
        Call(portLoad);
    }
}

// A save or load completion: of the console blob, or of anything else that
// the runner reports as one (audio groups), which is only logged.
KWL_EVENT(kwl_Object_portController_Other_72) {
    Val map = self[async_load];
    Val id = Call(fn::ds_map_find_value, map, "id"_s);
    Val error = Call(fn::ds_map_find_value, map, "error"_s);
    Val request = Call(fn::ds_map_find_value, global[g::saveload_requests], id);
    if (IsUndefined(request)) {
        Call(fn::show_debug_message, "undefined save sync"_s);
        return;
    }
    if (!IsUndefined(error)) Call(fn::show_debug_message, "ERROR: "_s + Call(fn::string, error));
    Val kind = request[type];
    if (Eq(kind, "save"_s)) {
        Call(fn::show_debug_message, "SAVED 100%"_s);
        global[g::is_doing_save] = false;
        if (Eq(global[g::_platform], "SWITCH"_s)) Call(fn::switch_save_data_commit);
    } else if (Eq(kind, "load"_s)) {
        global[g::is_doing_save] = false;
        Call(fn::show_debug_message, "11111111111111111"_s);
        Val text = Call(fn::buffer_read, request[buffer], game::blob::kBufferString);
        if (Ne(text, ""_s)) global[g::SAVE_DATA_BLOB] = Call(fn::json_parse, text);
        Call(settings_Load, 1);
        if (Eq(global[g::_platform], "XBOX"_s)) {
            Call(game_Load, global[g::saveFile], 0);
            Call(game_Save, undefined, 0, undefined);
            Call(game_Preload);
            for (auto card : With(Obj(oFileSelect))) self[timeFormat] = -1;
            self[alarm][0] = 1;
            if (IsTrue(Call(fn::instance_exists, Obj(oGUI_PressAnyButton)))) {
                for (auto screen : With(Obj(oGUI_PressAnyButton))) self[xbox_delay] = 1;
            }
        } else {
            for (auto splash : With(Obj(oSplashScreen))) self[scene] = 0;
        }
    } else {
        return;
    }
    Call(fn::buffer_delete, request[buffer]);
}

// Console system notices: PlayStation pads and PlayStation 5 game intents.
KWL_EVENT(kwl_Object_portController_Other_75) {
    if (Ne(global[g::_platform], "PS"_s)) return;
    Val map = self[async_load];
    Val kind = Call(fn::ds_map_find_value, map, "event_type"_s);
    if (Eq(kind, "gamepad discovered"_s)) {
        Call(fn::psn_init_trophy, Call(fn::ds_map_find_value, map, "pad_index"_s));
    }
    if (IsTrue(global[g::_enablePS5]) && Eq(kind, "game_intent"_s)) {
        Val intentType = Call(fn::ds_map_find_value, map, "intent_type"_s);
        Val intentData = Call(fn::ds_map_find_value, map, "intent_data"_s);
        Call(fn::show_debug_message, "Game intent message received of type:"_s + Call(fn::string, intentType) +
                                         " with data:"_s + Call(fn::string, intentData));
        if (Eq(intentType, "launchActivity"_s)) {
            Call(fn::ds_map_destroy, Call(fn::json_decode, intentData));
        }
    }
}

// The game ends: the store services shut down.
KWL_EVENT(kwl_Object_portController_Other_3) {
    if (IsTrue(global[g::steam_enabled])) Call(fn::extension_stubfunc_string);
    if (IsTrue(global[g::gog_enabled])) CallExtension("GOG_Shutdown");
}

KWL_EVENT(kwl_Object_portController_Other_5) {}

// GOG results: the sign-in asks for the player's statistics, whose arrival
// lets achievements be set; stores are logged.
KWL_EVENT(kwl_Object_portController_Other_70) {
    if (Not(global[g::gog_enabled])) return;
    Val map = self[async_load];
    Val kind = Call(fn::ds_map_find_value, map, "type"_s);
    if (Eq(kind, "GOG_User_SignIn"_s)) {
        Call(fn::show_debug_message, "SIGNED IN 1"_s);
        global[g::gog_api] = true;
        CallExtension("GOG_Stats_RequestUserStatsAndAchievements", CallExtension("GOG_User_GetGalaxyID"));
    } else if (Eq(kind, "GOG_Stats_RequestUserStatsAndAchievements"_s)) {
        if (IsTrue(Call(fn::ds_map_exists, map, "error"_s))) {
            Call(fn::show_debug_message, Call(fn::ds_map_find_value, map, "error"_s));
        } else {
            Call(fn::show_debug_message, "RequestUserStatsAndAchievements SUCCESS"_s);
            global[g::gog_achv_init] = true;
        }
    } else if (Eq(kind, "GOG_Stats_StoreStatsAndAchievements"_s)) {
        if (IsTrue(Call(fn::ds_map_exists, map, "error"_s))) {
            Call(fn::show_debug_message, Call(fn::ds_map_find_value, map, "error"_s));
        } else {
            Call(fn::show_debug_message, "StoreStatsAndAchievements SUCCESS"_s);
        }
    }
}
