// The input library's binding routines: reading, setting, swapping and
// removing the binding of a slot, finding the slots a binding sits in and
// the ones it would collide with, thresholds per axis and per binding, the
// queries on one binding, the rebinding scan, and a binding's saved form.
#include "tests/game/input/InputVerbsFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using inputtest::InputVerbsFixture;

// What the scan's callbacks were handed, in order.
std::vector<std::string> g_calls;
RValue* OnSuccess(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    std::string label = "?";
    if (argc > 0 && Value_Kind(argv[0]) == VALUE_OBJECT) {
        RValue* v = argv[0]->obj->FindVarByName("value");
        label = v != nullptr ? std::to_string(static_cast<int>(Value_ToReal(v))) : "no value";
    }
    g_calls.push_back("success " + label);
    return result;
}
// Failure codes are 64-bit integers; a code of any other kind is marked.
RValue* OnFailure(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    std::string label = "failure " + std::to_string(argc > 0 ? static_cast<int>(Value_ToReal(argv[0])) : 0);
    if (argc > 0 && Value_Kind(argv[0]) != VALUE_INT64) label += " (not int64)";
    g_calls.push_back(label);
    return result;
}

class InputVerbsBinding : public InputVerbsFixture {
protected:
    void TearDown() override {
        g_calls.clear();
        InputVerbsFixture::TearDown();
    }
    kwl::Val Key(int code) { return f().Call(input_binding_key, code); }
    // The slots a lookup answered, as "verb:alternate".
    std::vector<std::string> Slots(kwl::Val found) {
        std::vector<std::string> out;
        int n = static_cast<int>(Real(f().Call(fn::array_length, found)));
        for (int i = 0; i < n; ++i) {
            kwl::Val slot = found[i];
            out.push_back(Text(slot[verb]) + ":" + std::to_string(static_cast<int>(Real(slot[alternate]))));
        }
        return out;
    }
    bool Same(const kwl::Val& a, const kwl::Val& b) { return a.get()->obj == b.get()->obj; }
    bool Consumed(const char* verb) { return IsTrue(VerbState(0, String(verb))[consumed_]); }
    void ClearConsumed() {
        for (const char* v : {"jump", "attack", "up"}) VerbState(0, String(v))[consumed_] = false;
    }
};

TEST_F(InputVerbsBinding, SetSwapAndRemoveWorkPerSlot) {
    KeyboardPlayer();
    kwl::Val j = Key(74);
    kwl::Val k = Key(75);
    f().Call(input_binding_set, "jump"_s, j, 0, 1);
    EXPECT_TRUE(Consumed("jump"));
    EXPECT_TRUE(Consumed("attack"));  // every verb of the player
    EXPECT_TRUE(Same(f().Call(input_binding_get, "jump"_s, 0, 1), j));
    EXPECT_TRUE(Same(f().Call(input_binding_get, "jump"_s, 0, 1, "keyboard"_s), j));
    // The default player answers with copies.
    kwl::Val d1 = f().Call(input_binding_get, "jump"_s, "default"_s, 0, "gamepad"_s);
    kwl::Val d2 = f().Call(input_binding_get, "jump"_s, "default"_s, 0, "gamepad"_s);
    EXPECT_FALSE(Same(d1, d2));
    EXPECT_EQ(Real(d1[value]), 32808.0);
    EXPECT_EQ(Real(d2[value]), 32808.0);

    // A swap trades the records themselves; a slot with itself stays.
    f().Call(input_binding_set, "attack"_s, k, 0, 0);
    ClearConsumed();
    f().Call(input_binding_swap, "jump"_s, 1, "attack"_s, 0);
    EXPECT_TRUE(Same(f().Call(input_binding_get, "jump"_s, 0, 1), k));
    EXPECT_TRUE(Same(f().Call(input_binding_get, "attack"_s, 0, 0), j));
    EXPECT_TRUE(Consumed("up"));
    f().Call(input_binding_swap, "attack"_s, 0, "attack"_s, 0);
    EXPECT_TRUE(Same(f().Call(input_binding_get, "attack"_s, 0, 0), j));

    // Remove leaves a fresh empty binding and consumes nothing.
    ClearConsumed();
    f().Call(input_binding_remove, "attack"_s, 0, 0);
    kwl::Val removed = f().Call(input_binding_get, "attack"_s, 0, 0);
    EXPECT_TRUE(IsUndefined(removed[type]));
    EXPECT_FALSE(Same(removed, j));
    EXPECT_FALSE(Consumed("up"));
    // The other player's slots were never touched.
    EXPECT_TRUE(IsUndefined(f().Call(input_binding_get, "jump"_s, 1, 1, "keyboard"_s)[type]));
}

TEST_F(InputVerbsBinding, BadSlotsAreRefusedBeforeAnythingChanges) {
    KeyboardPlayer();
    kwl::Val j = Key(74);
    struct Case {
        std::function<void()> run;
        std::string message;
    };
    const std::string tooLarge = "Player index too large (5 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players";
    std::vector<Case> cases = {
        {[&] { f().Call(input_binding_get, "jump"_s, 0, 4); },
         "\"alternate\" argument too large (4 must be less than 4)\nIncrease INPUT_MAX_ALTERNATE_BINDINGS for more alternate binding slots"},
        {[&] { f().Call(input_binding_set, "jump"_s, j, 0, -1); }, "Invalid \"alternate\" argument (-1)"},
        // The order of the checks differs between the routines.
        {[&] { f().Call(input_binding_set, "nope"_s, j, 5); }, tooLarge},
        {[&] { f().Call(input_binding_get, "nope"_s, 5); }, "Verb \"nope\" not recognised"},
        {[&] { f().Call(input_binding_get, "jump"_s, "default"_s); },
         "Source must be specified when getting a binding from the default player"},
        // The lookup asks whether the profile exists first, and that test
        // sends a text player index other than "default" through the index
        // check, which compares it with numbers as the runtime does.
        {[&] { f().Call(input_binding_get, "jump"_s, "someone"_s); }, "unable to convert string \"someone\" to float"},
        {[&] { f().Call(input_binding_set, "jump"_s, j, "someone"_s); }, "Player \"someone\" not supported"},
        {[&] { f().Call(input_binding_set, "jump"_s, j, 0, 0, "touch"_s); }, "Profile name \"touch\" doesn't exist"},
        {[&] { f().Call(input_binding_set, "jump"_s, 12, 0, 0); }, "Value provided is not a binding"},
        {[&] { f().Call(input_binding_swap, "jump"_s, 0, "nope"_s, 0); }, "Verb \"nope\" not recognised"},
        {[&] { f().Call(input_binding_remove, "jump"_s, 0, 7); },
         "\"alternate\" argument too large (7 must be less than 4)\nIncrease INPUT_MAX_ALTERNATE_BINDINGS for more alternate binding slots"},
    };
    kwl::Val before = f().Call(input_binding_get, "jump"_s, 0, 0);
    for (auto& c : cases) EXPECT_EQ(ErrorOf(c.run), c.message);
    EXPECT_TRUE(Same(f().Call(input_binding_get, "jump"_s, 0, 0), before));
}

TEST_F(InputVerbsBinding, LookupsFindTheSlotsABindingSitsIn) {
    KeyboardPlayer();
    f().Call(input_binding_set, "jump"_s, Key(74), 0, 0);
    f().Call(input_binding_set, "jump"_s, Key(74), 0, 2);
    f().Call(input_binding_set, "attack"_s, Key(74), 0, 1);
    using V = std::vector<std::string>;
    // Every slot the key sits in, in scan order: the verbs in the order of
    // the library's basic verb list (made from the configuration's names,
    // whose order the runtime does not fix), each verb's alternates from 0.
    kwl::Val verbs = State()[basic_verb_array_];
    const int verbCount = static_cast<int>(Real(f().Call(fn::array_length, verbs)));
    auto rank = [&](const std::string& slot) {
        const std::string name = slot.substr(0, slot.find(':'));
        for (int i = 0; i < verbCount; ++i) {
            if (Text(verbs[i]) == name) return i * 4 + std::stoi(slot.substr(slot.find(':') + 1));
        }
        return -1;
    };
    auto inScanOrder = [&](V v) {
        std::sort(v.begin(), v.end(), [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
        return v;
    };
    EXPECT_EQ(Slots(f().Call(input_binding_get_verbs, Key(74))), inScanOrder(V{"attack:1", "jump:0", "jump:2"}));
    EXPECT_EQ(Slots(f().Call(input_binding_get_verbs, Key(90))), V{});
    EXPECT_EQ(Slots(f().Call(input_binding_test_collisions, "up"_s, Key(74))), inScanOrder(V{"attack:1", "jump:0", "jump:2"}));
    // Without a current profile nothing is found.
    EXPECT_EQ(Slots(f().Call(input_binding_get_verbs, Key(74), 1)), V{});
    EXPECT_EQ(ErrorOf([&] { f().Call(input_binding_get_verbs, 3); }), "Value provided is not a binding");

    // Verb groups: a verb of a group meets its group and the verbs in none.
    kwl::Val state = State();
    state[verb_to_group_dict_][Member("jump"_s)] = "play"_s;
    state[verb_to_group_dict_][Member("attack"_s)] = "menu"_s;
    EXPECT_EQ(Slots(f().Call(input_binding_test_collisions, "jump"_s, Key(74))), (V{"jump:0", "jump:2"}));
    EXPECT_EQ(Slots(f().Call(input_binding_test_collisions, "up"_s, Key(74))), inScanOrder(V{"attack:1", "jump:0", "jump:2"}));
    f().Call(fn::variable_struct_remove, state[verb_to_group_dict_], "jump"_s);
    f().Call(fn::variable_struct_remove, state[verb_to_group_dict_], "attack"_s);

    // In the multidevice mode bindings tied to different gamepads differ.
    kwl::Val p0 = Key(81);
    p0[gamepad_index_] = 0;
    f().Call(input_binding_set, "up"_s, p0, 0, 3);
    kwl::Val p1 = Key(81);
    p1[gamepad_index_] = 1;
    EXPECT_EQ(Slots(f().Call(input_binding_test_collisions, "down"_s, p1)), V{"up:3"});
    state[source_mode_] = 4;
    EXPECT_EQ(Slots(f().Call(input_binding_test_collisions, "down"_s, p1)), V{});
    EXPECT_EQ(Slots(f().Call(input_binding_test_collisions, "down"_s, Key(81))), V{"up:3"});
    state[source_mode_] = 0;
}

TEST_F(InputVerbsBinding, SafeSettingSwapsTheFirstCollisionAway) {
    KeyboardPlayer();
    kwl::Val oldJump = Key(74);
    f().Call(input_binding_set, "jump"_s, oldJump, 0, 0);
    kwl::Val a = Key(65);
    f().Call(input_binding_set, "attack"_s, a, 0, 1);
    f().Call(input_binding_set, "glide"_s, Key(65), 0, 0);
    kwl::Val next = Key(65);
    EXPECT_TRUE(IsTrue(f().Call(input_binding_set_safe, "jump"_s, next, 0, 0)));
    // The first collision (attack:1) took jump's old binding; glide kept its.
    EXPECT_TRUE(Same(f().Call(input_binding_get, "jump"_s, 0, 0), next));
    EXPECT_TRUE(Same(f().Call(input_binding_get, "attack"_s, 0, 1), oldJump));
    EXPECT_EQ(Real(f().Call(input_binding_get, "glide"_s, 0, 0)[value]), 65.0);

    // Already in the target slot (and nowhere before it): true, nothing
    // changed or consumed.
    f().Call(input_binding_remove, "glide"_s, 0, 0);
    ClearConsumed();
    EXPECT_TRUE(IsTrue(f().Call(input_binding_set_safe, "jump"_s, Key(65), 0, 0)));
    EXPECT_TRUE(Same(f().Call(input_binding_get, "jump"_s, 0, 0), next));
    EXPECT_FALSE(Consumed("up"));
    // Not a binding: false, no error.
    EXPECT_FALSE(IsTrue(f().Call(input_binding_set_safe, "jump"_s, 5)));
    // No collision: a plain set.
    kwl::Val z = Key(90);
    EXPECT_TRUE(IsTrue(f().Call(input_binding_set_safe, "up"_s, z, 0, 2)));
    EXPECT_TRUE(Same(f().Call(input_binding_get, "up"_s, 0, 2), z));
}

TEST_F(InputVerbsBinding, ThresholdsPerPlayerAxisAndPerBinding) {
    kwl::Val stick = f().Call(input_axis_threshold_get, 32785);
    EXPECT_EQ(Real(stick[mini]), 0.3);
    EXPECT_EQ(Real(stick[maxi]), 0.95);
    EXPECT_EQ(Real(f().Call(input_axis_threshold_get, 32775)[mini]), 0.02);
    EXPECT_TRUE(Same(f().Call(input_axis_threshold_get, 32785), stick));
    kwl::Val set = f().Call(input_axis_threshold_set, 32785, 0.1, 0.8);
    EXPECT_TRUE(Same(set, stick));
    EXPECT_EQ(Real(stick[mini]), 0.1);
    f().Call(input_axis_threshold_set, 32786, 0.15, 1.0, 1);
    EXPECT_EQ(Real(f().Call(input_axis_threshold_get, 32786, 1)[mini]), 0.15);
    EXPECT_EQ(Real(f().Call(input_axis_threshold_get, 32786, 0)[mini]), 0.3);
    EXPECT_EQ(ErrorOf([&] { f().Call(input_axis_threshold_set, 32786, 0.1, 0.9, 2); }),
              "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players");

    kwl::Val b = f().Call(input_binding_gamepad_axis, 32785, true);
    kwl::Val own = f().Call(input_binding_threshold_get, b);
    EXPECT_TRUE(IsUndefined(own[mini]) && IsUndefined(own[maxi]));
    f().Call(input_binding_threshold_set, b, 0.2, 0.8);
    own = f().Call(input_binding_threshold_get, b);
    EXPECT_EQ(Real(own[mini]), 0.2);
    own[mini] = 0.5;  // a copy
    EXPECT_EQ(Real(b[threshold_min_]), 0.2);
    EXPECT_EQ(ErrorOf([&] { f().Call(input_binding_threshold_get, 3); }), "Parameter is not a binding (typeof=number)");
}

TEST_F(InputVerbsBinding, QueriesOnOneBinding) {
    KeyboardPlayer();
    EXPECT_EQ(Text(f().Call(input_binding_get_name, 3)), "not a binding");
    EXPECT_EQ(Text(f().Call(input_binding_get_name, f().Call(input_binding_empty))), "empty binding");
    kwl::Val state = State();
    EXPECT_TRUE(Same(f().Call(input_binding_get_source_type, Key(65)), state[source_keyboard_]));
    EXPECT_TRUE(Same(f().Call(input_binding_get_source_type, f().Call(input_binding_gamepad_button, 32769)),
                     state[source_gamepad_]));
    EXPECT_TRUE(IsUndefined(f().Call(input_binding_get_source_type, "x"_s)));
    EXPECT_FALSE(IsTrue(f().Call(input_binding_is_valid, undefined)));
    EXPECT_TRUE(IsTrue(f().Call(input_binding_is_valid, Key(65))));
    EXPECT_FALSE(IsTrue(f().Call(input_binding_is_valid, f().Call(input_binding_gamepad_button, 32769))));
    EXPECT_EQ(ErrorOf([&] { f().Call(input_binding_is_valid, 4); }), "Value provided is not a binding");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_binding_is_valid, Key(65), 2); }),
              "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_binding_gamepad_get, "a"_s); }), "Parameter is not a binding (typeof=string)");
    // No gamepad in slot 3: the tie stays as it was.
    kwl::Val b = f().Call(input_binding_gamepad_button, 32769);
    b[gamepad_index_] = 1;
    f().Call(input_binding_gamepad_set, b, 3);
    EXPECT_EQ(Real(f().Call(input_binding_gamepad_get, b)), 1.0);
}

TEST_F(InputVerbsBinding, AScanWaitsForReleaseThenCapturesTheNextKey) {
    KeyboardPlayer();
    kwl::Val success = f().Unbound(OnSuccess);
    kwl::Val failure = f().Unbound(OnFailure);
    IO_OnKeyDown(74, 0, false);  // the key that started the scan
    Step();
    f().Call(input_binding_scan_start, success, failure);
    EXPECT_TRUE(IsTrue(f().Call(input_binding_scan_in_progress)));
    EXPECT_EQ(Real(f().Call(input_binding_scan_time_remaining)), 10000.0);
    Step();
    Step();
    EXPECT_EQ(Real(Player(0)[rebind_state_]), 1.0);  // still held
    IO_OnKeyUp(74, 0);
    Step();
    EXPECT_EQ(Real(Player(0)[rebind_state_]), 2.0);
    Step();
    EXPECT_TRUE(g_calls.empty());
    // An ignored key is passed over; the next one is taken.
    f().Call(input_binding_scan_params_set, "A"_s);
    kwl::Val params = f().Call(input_binding_scan_params_get);
    EXPECT_EQ(Text(params[ignore_array][0]), "65");
    IO_OnKeyDown(65, 0, false);
    Step();
    EXPECT_TRUE(g_calls.empty());
    IO_OnKeyUp(65, 0);
    IO_OnKeyDown(75, 0, false);
    Step();
    IO_OnKeyUp(75, 0);
    EXPECT_EQ(g_calls, std::vector<std::string>{"success 75"});
    EXPECT_FALSE(IsTrue(f().Call(input_binding_scan_in_progress)));
    EXPECT_EQ(Real(f().Call(input_binding_scan_time_remaining)), 0.0);
    // The parameters outlive the scan until cleared.
    EXPECT_TRUE(IsTrue(f().Call(fn::is_struct, Player(0)[rebind_ignore_struct_])));
    f().Call(input_binding_scan_params_clear);
    EXPECT_TRUE(IsUndefined(Player(0)[rebind_ignore_struct_]));
}

TEST_F(InputVerbsBinding, AScanFailsWithItsReason) {
    KeyboardPlayer();
    kwl::Val failure = f().Unbound(OnFailure);
    kwl::Val success = f().Unbound(OnSuccess);
    kwl::Val player = Player(0);
    kwl::Val state = State();
    player[connected_] = true;
    auto tick = [&] { f().Of(player).Call(tick_binding_scan_); };
    // The time-out counts from the start: exactly 10000 ms still runs.
    f().Call(input_binding_scan_start, success, failure);
    player[rebind_start_time_] = state[current_time_] - 10000;
    tick();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(Real(f().Call(input_binding_scan_time_remaining)), 0.0);
    player[rebind_start_time_] = state[current_time_] - 10001;
    tick();
    EXPECT_EQ(g_calls, std::vector<std::string>{"failure -20"});

    struct Case {
        std::function<void()> arrange, undo;
        int reason;
    };
    std::vector<Case> cases = {
        {[&] { f().Call(input_binding_scan_params_set, undefined, undefined, f().Call(fn::array_create, 0)); },
         [&] { f().Call(input_binding_scan_params_clear); }, -15},
        {[&] { player[ghost_] = true; }, [&] { player[ghost_] = false; }, -15},
        {[&] { player[active_] = false; }, [&] { player[active_] = true; }, -17},
        {[&] { player[connected_] = false; }, [&] { player[connected_] = true; }, -16},
        {[&] { f().Call(fn::array_push, player[source_array_], state[source_touch_]); },
         [&] { f().Call(fn::array_pop, player[source_array_]); }, -10},
        // A source added while the scan runs ends it at once.
        {[&] { f().Of(player).Call(source_add_, state[source_gamepad_][2]); },
         [&] { f().Of(player).Call(source_remove_, state[source_gamepad_][2]); }, -11},
    };
    for (auto& c : cases) {
        g_calls.clear();
        f().Call(input_binding_scan_start, success, failure);
        c.arrange();
        tick();
        c.undo();
        EXPECT_EQ(g_calls, std::vector<std::string>{"failure " + std::to_string(c.reason)});
        EXPECT_FALSE(IsTrue(f().Call(input_binding_scan_in_progress)));
    }

    // Abort: every running scan fails with -30, idle players are left alone.
    g_calls.clear();
    f().Call(input_binding_scan_start, success, failure);
    f().Call(input_binding_scan_abort, all);
    f().Call(input_binding_scan_abort, 1);
    EXPECT_EQ(g_calls, std::vector<std::string>{"failure -30"});
    // Illegal callbacks are refused at the start and start nothing.
    EXPECT_EQ(ErrorOf([&] { f().Call(input_binding_scan_start, "x"_s); }),
              "Binding scan success callback set to an illegal value (typeof=string)");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_binding_scan_start, success, "x"_s); }),
              "Binding scan failure callback set to an illegal value (typeof=string)");
    EXPECT_FALSE(IsTrue(f().Call(input_binding_scan_in_progress)));
    EXPECT_EQ(ErrorOf([&] { f().Call(input_binding_scan_in_progress, -3); }), "Invalid player index provided (-3)");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_binding_scan_params_set, undefined, undefined, 3); }),
              "Usage of input_binding_scan_params_set() has changed. Please refer to documentation for details");
}

TEST_F(InputVerbsBinding, TheSavedFormRoundTripsAndMalformedDataIsRefused) {
    kwl::Val axis = f().Call(input_binding_gamepad_axis, 32785, true);
    f().Call(input_binding_threshold_set, axis, 0.2, 0.9);
    axis[gamepad_description_] = "Pad X"_s;
    kwl::Val saved = f().Of(axis).Call(export_);
    // Through JSON text and back into a record that held something else.
    kwl::Val back = f().Call(fn::json_parse, f().Call(fn::json_stringify, saved));
    kwl::Val copy = Key(65);
    f().Of(copy).Call(import_, back);
    EXPECT_EQ(Text(copy[type]), "gamepad axis");
    EXPECT_EQ(Real(copy[value]), 32785.0);
    EXPECT_TRUE(IsTrue(copy[axis_negative]));
    EXPECT_EQ(Real(copy[threshold_min_]), 0.2);
    EXPECT_EQ(Real(copy[threshold_max_]), 0.9);
    EXPECT_EQ(Text(copy[gamepad_description_]), "Pad X");
    EXPECT_EQ(Text(copy[label_]), Text(axis[label_]));
    // An empty binding saves as an empty struct and empties a record.
    kwl::Val empty = f().Of(f().Call(input_binding_empty)).Call(export_);
    EXPECT_EQ(Real(f().Call(fn::variable_struct_names_count, empty)), 0.0);
    f().Of(copy).Call(import_, empty);
    EXPECT_TRUE(IsUndefined(copy[type]));

    // Malformed data is refused and the record stays as it was.
    kwl::Val key = Key(65);
    struct Case {
        const char* json;
        const char* message;
    };
    for (const Case& c : {Case{"{\"value\":5}", "Binding \"type\" not found; binding is corrupted"},
                          Case{"{\"type\":\"key\"}", "Binding \"value\" not found; binding is corrupted"},
                          Case{"{\"type\":\"gamepad axis\",\"value\":32785}",
                               "Binding \"axis_negative\" not found; binding is corrupted"}}) {
        kwl::Val data = f().Call(fn::json_parse, String(c.json));
        EXPECT_EQ(ErrorOf([&] { f().Of(key).Call(import_, data); }), c.message);
        EXPECT_EQ(Text(key[type]), "key");
        EXPECT_EQ(Real(key[value]), 65.0);
    }
    // Older gamepad codes become the codes in use, for gamepad kinds only.
    f().Of(key).Call(import_, f().Call(fn::json_parse, String("{\"type\":\"gamepad button\",\"value\":32889}")));
    EXPECT_TRUE(Eq(key[value], State()[gp_guide_]));
    f().Of(key).Call(import_, f().Call(fn::json_parse, String("{\"type\":\"key\",\"value\":32889}")));
    EXPECT_EQ(Real(key[value]), 32889.0);
}

}  // namespace
