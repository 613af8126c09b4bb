// The input library's verbs: a verb state's edges and times over frames as
// values are injected; the held, pressed and released checks with their
// buffers and errors; the verb configuration and verb groups; binding
// records, their makers and labels; key names and the ignored keys.
#include "tests/game/input/InputVerbsFixture.h"

#include <cmath>
#include <functional>

#include "tests/game/ScriptSwap.h"

namespace {

using inputtest::InputVerbsFixture;

// Fixture for the verb tests. Values are injected straight into player 0's "jump" through
// verb_set_, so no device events are needed, and the pulses are read back from the verb's state
// struct after each tick. Nothing here releases the verb at the end of a call: a pattern that ends
// in a held value stays the latest state until the next Step.
class InputVerbsVerb : public InputVerbsFixture {
protected:
    // The frames (counted from the first value) on which each pulse of
    // player 0's "jump" came while the values were forced one per frame.
    struct Pulses {
        // Frame numbers in order of arrival. An empty list means the pulse did not come during
        // that one Drive call; pulses during a Rest are thrown away.
        std::vector<int> press, release, doublePress, doubleRelease, longPress, longRelease, quick;
    };
    // Injects one value per tick and notes on which ticks the verb's one-frame flags were up. The
    // count restarts with each call, so a press on the first value is 0 however many frames ran
    // before. Of the values {0, 1, 1, 0} the press is recorded as 1 and the release as 3.
    Pulses Drive(const std::vector<double>& values, bool analogue = false) {
        Pulses p;
        // Step moves the clock on before the flags are read, so the first value is seen at Now() +
        // 1; taking that as the origin makes its index 0.
        const double start = Now() + 1;
        for (double v : values) {
            // An injected value lasts for one tick, so a hold has to be injected again before each
            // Step. Leaving out one call would show up as a release.
            f().Of(Player(0)).Call(verb_set_, "jump"_s, v, analogue);
            Step();
            kwl::Val s = VerbState(0, "jump"_s);
            const int at = static_cast<int>(Now() - start);
            if (IsTrue(s[press])) p.press.push_back(at);
            if (IsTrue(s[release])) p.release.push_back(at);
            if (IsTrue(s[double_press])) p.doublePress.push_back(at);
            if (IsTrue(s[double_release])) p.doubleRelease.push_back(at);
            if (IsTrue(s[long_press])) p.longPress.push_back(at);
            if (IsTrue(s[long_release])) p.longRelease.push_back(at);
            if (IsTrue(s[quick_press_])) p.quick.push_back(at);
        }
        return p;
    }
    // Frames of nothing, so that the next press is far from any earlier one.
    void Rest(int frames = 20) { Drive(std::vector<double>(frames, 0.0)); }
    // Turns a picture of the frames into values, with '1' as held and other characters as free:
    // "110" gives {1.0, 1.0, 0.0}.
    static std::vector<double> Pattern(const std::string& held) {
        std::vector<double> values;
        for (char c : held) values.push_back(c == '1' ? 1.0 : 0.0);
        return values;
    }
    // The argument order after the verb is player, then buffer in frames. A buffer of 0 asks about
    // the current frame alone.
    bool Check(const kwl::Script& query, const kwl::Val& verb, const kwl::Val& player = 0, const kwl::Val& buffer = 0) {
        return IsTrue(f().Call(query, verb, player, buffer));
    }
};

TEST_F(InputVerbsVerb, InjectedValuesGiveEdgesOnTheDocumentedFrames) {
    KeyboardPlayer();
    using V = std::vector<int>;
    // At the start of the run press_time is -1: the first press within 12
    // frames of it counts as a double press.
    Pulses first = Drive(Pattern("10"));
    // The record holds the double press at index 0, though there was no earlier press in the run,
    // because the -1 start value lies close enough to the current frame to count as one.
    EXPECT_EQ(first.doublePress, V{0});
    struct Case {
        const char* held;  // one character per frame
        V press, release, doublePress, doubleRelease, longPress, longRelease;
    };
    // The expected lists are compared whole, so an extra pulse fails a row as surely as a missing
    // one. In the last row the press at 2 is 2 frames after the press at 0, which makes it double;
    // its release at 3 is therefore double too, while the release at 1 belongs to a single press.
    const Case cases[] = {
        // Held for 20 frames: one press, the long press 11 frames after it,
        // the release and long release on the first free frame.
        {"1111111111111111111100", {0}, {20}, {}, {}, {11}, {20}},
        // A second press 11 frames after the first is a double press; 12 is not.
        {"100000000001", {0, 11}, {1}, {11}, {}, {}, {}},
        {"1000000000001", {0, 12}, {1}, {}, {}, {}, {}},
        // A double press released gives a double release; the first release none.
        {"10100", {0, 2}, {1, 3}, {2}, {3}, {}, {}},
    };
    // Rest comes before each row for two reasons. Its 20 free frames are more than the 12-frame
    // double press window, so the last press of one row cannot pair with the first of the next. It
    // also takes in the release of rows that end held, which would otherwise be counted in the
    // next row.
    for (const Case& c : cases) {
        Rest();
        Pulses p = Drive(Pattern(c.held));
        EXPECT_EQ(p.press, c.press) << c.held;
        EXPECT_EQ(p.release, c.release) << c.held;
        EXPECT_EQ(p.doublePress, c.doublePress) << c.held;
        EXPECT_EQ(p.doubleRelease, c.doubleRelease) << c.held;
        EXPECT_EQ(p.longPress, c.longPress) << c.held;
        EXPECT_EQ(p.longRelease, c.longRelease) << c.held;
    }
    // held_time follows the last held frame; the player's last input time
    // is stamped by the rise.
    Rest();
    Drive(Pattern("11"));
    // Taken after the second held frame and before the free ones; the time stored in the verb has
    // to stay at this frame while two further frames pass.
    const double lastHeld = Now();
    Drive(Pattern("00"));
    EXPECT_EQ(Real(VerbState(0, "jump"_s)[held_time]), lastHeld);
    // Just an upper bound is checked: the stamp may equal the current time or lie before it, but a
    // stamp in the future fails.
    EXPECT_TRUE(Eq(Player(0)[last_input_time_], State()[current_time_]) ||
                Lt(Player(0)[last_input_time_], State()[current_time_]));
}

TEST_F(InputVerbsVerb, AnAnalogueRiseWithinThreeFramesIsAQuickPress) {
    KeyboardPlayer();
    Rest();
    // The value goes from 0 at index 0 to 1.0 at index 2, so the quick press falls on 2. The
    // second 1.0 gives no further pulse, since the stick is already out.
    EXPECT_EQ(Drive({0, 0.5, 1.0, 1.0}, true).quick, std::vector<int>{2});
    Drive({0, 0, 0, 0, 0}, true);
    // The same end value reached slowly. On the frame of 1.0 the four stored raw values are 1.0,
    // 0.75, 0.5 and 0.25, so the resting 0 has already dropped out of the history. The five zeros
    // above clear what the earlier rise left behind.
    EXPECT_TRUE(Drive({0.25, 0.5, 0.75, 1.0}, true).quick.empty());
    // Going over to a digital input resets the raw history.
    Drive({0.5}, true);
    // One digital tick is enough. Without the reset the 0.5 injected a tick earlier would still
    // stand in the history, and the loop below would find it.
    Drive({0}, false);
    kwl::Val history = VerbState(0, "jump"_s)[raw_history_array_];
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Real(history[i]), 0.0);
}

TEST_F(InputVerbsVerb, MomentaryToggleAndCooldownChangeHowAVerbReacts) {
    KeyboardPlayer();
    Rest();
    // A handle on the live library state: what is written through it takes effect on the next
    // tick.
    kwl::Val state = State();
    // Toggling needs the global switch as well as the verb's own entry. Below, the switch alone is
    // turned off while the entry stays, and the verb then presses and releases normally again.
    state[toggle_momentary_state_] = true;
    state[toggle_momentary_dict_][Member("jump"_s)] = true;
    // Each rise flips the verb; letting go keeps it.
    std::string held;
    // Fed one value at a time so that the held flag can be read after each tick. The rises come at
    // indices 0, 4 and 8: the first turns the verb on, the second off and the third on, which
    // gives four ones, four zeros and two ones.
    for (double v : Pattern("1100110011")) {
        Drive({v});
        held += IsTrue(VerbState(0, "jump"_s)[names::held]) ? '1' : '0';
    }
    EXPECT_EQ(held, "1111000011");
    state[toggle_momentary_state_] = false;

    // Cooldown: for half a second of frames after a release the input is
    // ignored, so no press can come.
    const double speed = g_GameSpeed.framesPerSecond;
    g_GameSpeed.framesPerSecond = 60;
    const int window = static_cast<int>(Real(f().Call(fn::game_get_speed, 0)) * 0.5);
    // The patterns below are cut to this length: 60 frames per second for half a second is 30
    // frames. With another window the late press would no longer land where the test needs it, so
    // the test stops here.
    ASSERT_EQ(window, 30);
    // One frame more than the window, run before cooldown is switched on, so the release of the
    // toggled verb cannot swallow the first press below.
    Rest(window + 1);
    state[cooldown_state_] = true;
    state[cooldown_dict_][Member("jump"_s)] = true;
    // 27 zeros sit between the two parts. The press is at 0, the release at 1 and the second rise
    // at 29, which is 28 frames after the release and so inside the 30-frame window. Had it been
    // accepted, the list would be {0, 29}.
    Pulses p = Drive(Pattern("10" + std::string(window - 3, '0') + "1"));
    EXPECT_EQ(p.press, std::vector<int>{0});
    // Thirty free frames carry the clock past the window counted from the release, so the rise
    // that follows is accepted again.
    Rest(window);
    EXPECT_EQ(Drive(Pattern("1")).press, std::vector<int>{0});
    g_GameSpeed.framesPerSecond = speed;
}

// Walks one verb through press, hold, release and deactivation, and asks the checks at each stage.
// The order matters, since later steps count frames from the press made near the top.
TEST_F(InputVerbsVerb, ChecksAnswerForTheFrameOrWithinTheirBuffer) {
    KeyboardPlayer();
    Rest();
    // Never pressed: false for every buffer.
    EXPECT_FALSE(Check(input_check_pressed, "jump"_s, 0, 100));
    Drive(Pattern("1"));
    EXPECT_TRUE(Check(input_check, "jump"_s));
    EXPECT_TRUE(IsTrue(f().Call(input_check, "jump"_s)));  // player 0, this frame
    EXPECT_TRUE(Check(input_check_pressed, "jump"_s));
    EXPECT_FALSE(Check(input_check_released, "jump"_s));
    EXPECT_FALSE(Check(input_check, "jump"_s, 1));
    // Arrays: true when any is; an empty array is false; all is every basic verb.
    kwl::Val verbs = f().Call(fn::array_create, 0);
    EXPECT_FALSE(Check(input_check, verbs));
    // The same array is grown between the checks. "left" is not held, so one idle element leaves
    // the answer false; adding the held "jump" turns it true.
    f().Call(fn::array_push, verbs, "left"_s);
    EXPECT_FALSE(Check(input_check, verbs));
    f().Call(fn::array_push, verbs, "jump"_s);
    EXPECT_TRUE(Check(input_check, verbs));
    EXPECT_TRUE(Check(input_check_pressed, kwl::all));

    // The momentary clear hides this frame's press and release, not the hold
    // nor a buffered press.
    State()[cleared_] = true;
    // The flag in the verb's state is still up; it is the query that leaves it out while the clear
    // is on. Asking with a buffer of 1 looks at the press time instead and still finds it.
    EXPECT_FALSE(Check(input_check_pressed, "jump"_s));
    EXPECT_TRUE(Check(input_check, "jump"_s));
    EXPECT_TRUE(Check(input_check_pressed, "jump"_s, 0, 1));

    // Pressed at frame p: a buffer of 5 answers true up to p + 5.
    const double pressed = Now();
    // The verb is kept held, so no new press moves the press time. For i from 1 to 5 the distance
    // to the press is within the buffer; at i = 6 it is one frame too far and the answer turns
    // false.
    for (int i = 1; i <= 6; ++i) {
        Drive(Pattern("1"));
        EXPECT_EQ(Check(input_check_pressed, "jump"_s, 0, 5), Now() - pressed <= 5) << i;
    }
    Drive(Pattern("0"));
    // An unbuffered release is seen here although the test never took the momentary clear off, so
    // the ticks in between have ended it.
    EXPECT_TRUE(Check(input_check_released, "jump"_s));
    // The verb is free on this frame but was held on the one before, which a buffer of 1 still
    // reaches. The unbuffered check below answers for this frame alone.
    EXPECT_TRUE(Check(input_check, "jump"_s, 0, 1));
    EXPECT_FALSE(Check(input_check, "jump"_s));

    // An inactive player's verbs answer false, with or without a buffer.
    Drive(Pattern("1"));
    // Set just after a fresh press, so the buffered checks below have a press one frame old within
    // their 10 frames. They answer false because of the inactive verb and not because the press is
    // too old.
    Player(0)[active_] = false;
    Drive(Pattern("1"));
    EXPECT_FALSE(Check(input_check, "jump"_s));
    EXPECT_FALSE(Check(input_check, "jump"_s, 0, 10));
    EXPECT_FALSE(Check(input_check_pressed, "jump"_s, 0, 10));
}

// The library is set up for two players, so 0 and 1 are the valid indices. The two sides of the
// range give different messages: 2 is too large and -1 is invalid.
TEST_F(InputVerbsVerb, ChecksReportBadPlayersAndUnknownVerbs) {
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    const Case cases[] = {
        {[&] { f().Call(input_check, "jump"_s, 2); },
         "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players"},
        {[&] { f().Call(input_check_pressed, "jump"_s, -1); }, "Invalid player index provided (-1)"},
        {[&] { f().Call(input_check_released, "fly"_s); }, "Verb not recognised (fly)"},
        {[&] {
             // A known verb comes first, so the unknown name has to be found further along the
             // array. The message names the offending element and not the array.
             kwl::Val verbs = f().Call(fn::array_create, 0);
             f().Call(fn::array_push, verbs, "jump"_s);
             f().Call(fn::array_push, verbs, "fly"_s);
             f().Call(input_check, verbs);
         },
         "Verb not recognised (fly)"},
    };
    // ErrorOf runs the call and gives back the text of the error it raised, so the complete
    // messages are compared, line breaks included.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.message);
}

TEST_F(InputVerbsVerb, TheGamesTwentyTwoVerbsAreMadeForBothPlayers) {
    kwl::Val state = State();
    const char* verbs[] = {"nothing", "up", "down", "left", "right", "attack", "glide", "groundPound",
                           "jump", "piggyback", "tagTeam", "menuUp", "menuDown", "menuLeft", "menuRight",
                           "confirm", "cancel", "clearBinding", "pause", "restart", "heal", "checkpoint"};
    // The count together with the lookups below pins the set exactly: 22 different names that each
    // exist, in a list of 22, leave no room for another verb.
    EXPECT_EQ(Real(f().Call(fn::array_length, state[basic_verb_array_])), 22.0);
    for (const char* verb : verbs) {
        EXPECT_TRUE(IsTrue(f().Call(fn::variable_struct_exists, state[basic_verb_dict_], String(verb)))) << verb;
        for (int p = 0; p < 2; ++p) {
            kwl::Val s = VerbState(p, String(verb));
            // Asserted, because the lines after it read members of the struct.
            ASSERT_TRUE(IsStruct(s)) << verb;
            EXPECT_EQ(Text(s[name]), verb);
            EXPECT_TRUE(Eq(s[type], 0));
            kwl::Val owner = s[player_];
            // Compares object identity: the verb state must point back at its own player. An equal
            // copy, or the other player, would fail.
            EXPECT_EQ(owner.get()->obj, Player(p).get()->obj);
        }
    }
    // No verb groups are configured.
    EXPECT_EQ(Real(f().Call(fn::array_length, state[verb_group_array_])), 0.0);
    EXPECT_EQ(Real(f().Call(fn::variable_struct_names_count, state[verb_to_group_dict_])), 0.0);
}

// The verb groups a test configures.
kwl::Val g_groups;

TEST_F(InputVerbsVerb, VerbGroupsAreCheckedAndSwitchTheirVerbsOff) {
    // The configuration script is replaced by one that answers with g_groups, so changing that
    // variable changes the configuration. The address is a template argument, which is why the
    // variable has to be a global and not a local.
    gametest::ScriptSwap swap(input_config_verb_groups_, inputtest::Answer<&g_groups>);
    // Builds a struct of group name to array of verb names, runs the finalizer over it and returns
    // the error text, or "" when the configuration was accepted.
    auto configure = [&](std::initializer_list<std::pair<const char*, std::vector<const char*>>> groups) {
        g_groups = f().Struct();
        for (const auto& [group, verbs] : groups) {
            kwl::Val list = f().Call(fn::array_create, 0);
            for (const char* v : verbs) f().Call(fn::array_push, list, String(v));
            g_groups[Member(String(group))] = list;
        }
        // The finalizer adds to this map, so it has to start empty. Otherwise a verb mapped by an
        // earlier call, even one that ended in an error, would be reported as already having a
        // group.
        State()[verb_to_group_dict_] = f().Struct();
        return ErrorOf([&] { f().Call(input_finalize_verb_groups_); });
    };
    EXPECT_EQ(configure({{"menu", {"confirm", "fly"}}}),
              "Verb \"fly\" doesn't exist\nPlease check __input_config_verb_groups() matches __input_config_verbs()");
    // rfind with position 0 can match at the start alone, so the comparison with 0 means "begins
    // with". The text after the bracket is not checked.
    EXPECT_EQ(configure({{"menu", {"confirm"}}, {"play", {"confirm"}}}).rfind("Verb \"confirm\" already has a group (", 0), 0u);
    // A plain number in place of the struct: the finalizer has to name the type it got.
    g_groups = 5;
    EXPECT_EQ(ErrorOf([&] { f().Call(input_finalize_verb_groups_); })
                  .rfind("__input_config_verb_groups() must contain a struct (was number)\n", 0),
              0u);

    // Asserted to be free of errors, since the rest of the test works on these two groups.
    ASSERT_EQ(configure({{"menu", {"confirm"}}, {"play", {"jump"}}}), "");
    kwl::Val player = Player(0);
    EXPECT_TRUE(IsTrue(f().Of(player).Call(verb_group_is_active_, "menu"_s)));
    // The player's own method answers undefined for an unknown group, where the public
    // input_verb_group_is_active raises an error. A caller that treats the answer as a boolean
    // cannot tell an unknown group from one that is off.
    EXPECT_TRUE(IsUndefined(f().Of(player).Call(verb_group_is_active_, "other"_s)));
    KeyboardPlayer();
    Rest();
    Drive(Pattern("1"));
    // Switching "play" off makes jump inactive; on again, the hold does not
    // press afresh.
    f().Of(player).Call(verb_group_active_, "play"_s, false, false);
    // Read before the next Step: the switch marks the verbs of the group at once. previous_held is
    // set along with the inactive flags, so when the group returns with the input still down there
    // is no change from free to held, and no press.
    kwl::Val jump = VerbState(0, "jump"_s);
    EXPECT_TRUE(IsTrue(jump[group_inactive_]) && IsTrue(jump[previous_held]) && IsTrue(jump[inactive_]));
    Drive(Pattern("1"));
    EXPECT_FALSE(Check(input_check, "jump"_s));
    f().Of(player).Call(verb_group_active_, "play"_s, true, false);
    Drive(Pattern("1"));
    EXPECT_TRUE(Check(input_check, "jump"_s));
    EXPECT_FALSE(Check(input_check_pressed, "jump"_s));
    // Exclusive: every other group goes off.
    f().Of(player).Call(verb_group_active_, "menu"_s, true, true);
    // "play" had been on until the exclusive call, so its being off now comes from that call and
    // not from an earlier one.
    EXPECT_FALSE(IsTrue(f().Of(player).Call(verb_group_is_active_, "play"_s)));
    EXPECT_TRUE(IsTrue(f().Of(player).Call(verb_group_is_active_, "menu"_s)));
    // The global outlives the test, so it lets go of the script struct here.
    g_groups = undefined;
}

TEST_F(InputVerbsVerb, UniqueNamesAreCheckedBasicVerbsFirst) {
    kwl::Val state = State();
    // "jump" is entered as a chord as well as being a basic verb, so the message shows which kind
    // is looked up first. "spin" exists as a combo only.
    state[chord_verb_dict_][Member("jump"_s)] = true;
    state[combo_verb_dict_][Member("spin"_s)] = true;
    EXPECT_EQ(ErrorOf([&] { f().Call(input_ensure_unique_verb_name_, "jump"_s); }), "A basic verb named \"jump\" already exists");
    state[chord_verb_dict_][Member("dash"_s)] = true;
    EXPECT_EQ(ErrorOf([&] { f().Call(input_ensure_unique_verb_name_, "dash"_s); }), "A chord named \"dash\" already exists");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_ensure_unique_verb_name_, "spin"_s); }), "A combo named \"spin\" already exists");
    // ErrorOf gives an empty text when the call raised nothing, so this is the accepting case.
    EXPECT_EQ(ErrorOf([&] { f().Call(input_ensure_unique_verb_name_, "new"_s); }), "");
}

// Follows a binding record through its makers, its setters and its text form. Setters act on the
// record they are called on and change it in place, so several checks below depend on what earlier
// lines did to the same record.
TEST_F(InputVerbsVerb, BindingRecordsAndTheirMakers) {
    kwl::Frame& g = f();
    // A new record is empty.
    kwl::Val b = g.Call(input_binding_empty);
    EXPECT_TRUE(IsUndefined(b[type]) && IsUndefined(b[value]));
    EXPECT_EQ(Text(g.Call(fn::string, b)), "empty binding");
    EXPECT_TRUE(IsUndefined(g.Of(b).Call(get_source_type_)));
    EXPECT_TRUE(IsUndefined(g.Of(b).Call(source_type_get_)));
    // Keys: a string is its first character upper-cased.
    EXPECT_EQ(Real(g.Call(input_binding_key, "w"_s)[value]), 87.0);
    // Only the first character of the string matters: "apple" becomes 'A', which is 65. A number,
    // as on the next line, is taken as the key code unchanged.
    EXPECT_EQ(Real(g.Call(input_binding_key, "apple"_s)[value]), 65.0);
    EXPECT_EQ(Real(g.Call(input_binding_key, 191)[value]), 191.0);
    EXPECT_EQ(Text(g.Call(input_binding_key, 13)[label_]), "enter");
    // Triggers are axes; other buttons are buttons.
    kwl::Val trigger = g.Call(input_binding_gamepad_button, 32775);
    EXPECT_EQ(Text(trigger[type]), "gamepad axis");
    // The member must be defined and false, which is more than not being true. An axis made
    // without a direction leaves it undefined, as the check two lines further down shows.
    EXPECT_FALSE(IsTrue(trigger[axis_negative]) || IsUndefined(trigger[axis_negative]));
    EXPECT_EQ(Text(g.Call(input_binding_gamepad_button, 32773)[type]), "gamepad button");
    EXPECT_TRUE(IsUndefined(g.Call(input_binding_gamepad_axis, 32785)[axis_negative]));
    // The wheel keeps what the record held before; mb_none is refused.
    kwl::Val wheel = g.Call(input_binding_key, 65);
    // The setter replaces the type and the label but leaves the value, so the 65 of the former key
    // remains. A fresh wheel record has no value, so the value of a wheel binding says nothing
    // about the wheel.
    g.Of(wheel).Call(set_mouse_wheel_up_);
    EXPECT_EQ(Text(wheel[type]), "mouse wheel up");
    EXPECT_EQ(Real(wheel[value]), 65.0);
    EXPECT_EQ(Text(wheel[label_]), "mouse wheel up");
    EXPECT_TRUE(IsUndefined(g.Call(input_binding_mouse_wheel_up)[value]));
    EXPECT_EQ(ErrorOf([&] { g.Of(wheel).Call(set_mouse_button_, 0); }),
              "Cannot use mb_none as a mouse button binding\nInstead please use mb_any and then invert the result");
    // The refused call left the record alone: it is still the wheel binding it was before the
    // error.
    EXPECT_EQ(Text(wheel[type]), "mouse wheel up");
    EXPECT_EQ(ErrorOf([&] { g.Call(input_binding_mouse_button, 0); }).substr(0, 25), "Cannot use mb_none as a m");
    // Source kinds.
    struct Kind {
        kwl::Val binding;
        double kind;
    };
    // Three different kinds of mouse and gamepad input share a number: buttons and wheel are 1,
    // gamepad buttons and axes are 2. Keys are 0 and virtual buttons 3.
    const Kind kinds[] = {{g.Call(input_binding_key, 65), 0}, {g.Call(input_binding_mouse_button, 2), 1},
                          {g.Call(input_binding_mouse_wheel_down), 1}, {g.Call(input_binding_gamepad_button, 32769), 2},
                          {g.Call(input_binding_gamepad_axis, 32786, true), 2}, {g.Call(input_binding_virtual_button), 3}};
    for (const Kind& k : kinds) EXPECT_EQ(Real(g.Of(k.binding).Call(get_source_type_)), k.kind) << Text(k.binding[type]);
    // The type stored for a key binding is "key", so "keyboard" stands for a type that is not
    // known. The two getters look it up separately and word their errors differently, hence two
    // checks.
    b[type] = "keyboard"_s;
    EXPECT_EQ(ErrorOf([&] { g.Of(b).Call(get_source_type_); }), "Binding type \"keyboard\" not recognised");
    EXPECT_EQ(ErrorOf([&] { g.Of(b).Call(source_type_get_); }), "Unhandled binding type \"keyboard\"");
    // Two calls of one maker give two records.
    EXPECT_NE(g.Call(input_binding_key, 65).get()->obj, g.Call(input_binding_key, 65).get()->obj);

    // Text form, thresholds, explicit labels and copies.
    kwl::Val t = g.Call(input_binding_key, 65);
    // An explicit label replaces the computed one in the text form, until a kind setter runs.
    g.Of(t).Call(set_label_, "L"_s);
    t[gamepad_index_] = 1;
    // The text begins with the label and appends the parts that are set: a gamepad index as a bare
    // number, a description in quotes. Each is taken off again before the next is tried, so that
    // one part is seen at a time.
    EXPECT_EQ(Text(g.Call(fn::string, t)), "L, gamepad=1");
    t[gamepad_index_] = undefined;
    t[gamepad_description_] = "D"_s;
    EXPECT_EQ(Text(g.Call(fn::string, t)), "L, gamepad=\"D\"");
    t[gamepad_description_] = undefined;
    g.Of(t).Call(threshold_set_, 0.25);
    // With one argument the upper threshold stays undefined, and the text form prints it as such
    // instead of leaving the range out.
    EXPECT_EQ(Text(g.Call(fn::string, t)), "L, threshold=0.25->undefined");
    kwl::Val none = g.Of(g.Call(input_binding_empty)).Call(threshold_get_);
    EXPECT_TRUE(IsUndefined(none[mini]) && IsUndefined(none[maxi]));
    kwl::Val copy = g.Of(t).Call(duplicate_);
    // Changing the copy must not reach the original, whose lower threshold stays 0.25 on the next
    // line. The explicit label "L" was copied too.
    g.Of(copy).Call(threshold_set_, 0.5, 0.9);
    EXPECT_EQ(Real(t[threshold_min_]), 0.25);
    EXPECT_EQ(Text(copy[label_]), "L");
    // Code 66 is 'B', and the label set by hand is lost here. A label of one's own therefore has
    // to be set after the kind.
    g.Of(t).Call(set_key_, 66, true);
    EXPECT_EQ(Text(t[label_]), "B");  // a kind setter recomputes the label
    EXPECT_TRUE(IsUndefined(g.Of(t).Call(set_android_lowercase_)));
    // A tie to a disconnected slot changes nothing and still chains.
    EXPECT_EQ(g.Of(t).Call(gamepad_set_, 3).get()->obj, t.get()->obj);
    EXPECT_TRUE(IsUndefined(t[gamepad_index_]));
}

TEST_F(InputVerbsVerb, TheSavedFormRoundTripsAndOlderGamepadCodesAreUpdated) {
    kwl::Frame& g = f();
    kwl::Val b = g.Call(input_binding_gamepad_axis, 32785, true);
    g.Of(b).Call(threshold_set_, 0.1, 0.8);
    kwl::Val saved = g.Of(b).Call(export_);
    // The target starts as a key binding with other contents, so members that the import failed to
    // overwrite would show up in the checks below.
    kwl::Val copy = g.Call(input_binding_key, 65);
    EXPECT_TRUE(IsUndefined(g.Of(copy).Call(import_, saved)));
    EXPECT_EQ(Text(copy[type]), "gamepad axis");
    EXPECT_TRUE(IsTrue(copy[axis_negative]));
    EXPECT_EQ(Real(copy[threshold_max_]), 0.8);
    EXPECT_EQ(Text(copy[label_]), "gamepad thumbstick l left");
    // Not a struct, or no members: the record empties.
    g.Of(copy).Call(import_, "text"_s);
    EXPECT_TRUE(IsUndefined(copy[type]));
    // Missing members are reported and the record is left as it was.
    kwl::Val partial = g.Struct();
    // Just the value is given. The error comes before anything is written: the record keeps 65 and
    // does not end up with the 5.
    partial[value] = 5;
    kwl::Val key = g.Call(input_binding_key, 65);
    EXPECT_EQ(ErrorOf([&] { g.Of(key).Call(import_, partial); }), "Binding \"type\" not found; binding is corrupted");
    EXPECT_EQ(Real(key[value]), 65.0);
    kwl::Val guide = g.Struct();
    guide[type] = "gamepad button"_s;
    // An older code for the guide button. Importing translates it to the code the library now
    // holds in its state, so the comparison is made with that member and not with a fixed number.
    guide[value] = 32889;
    g.Of(key).Call(import_, guide);
    EXPECT_TRUE(Eq(key[value], State()[gp_guide_]));
    EXPECT_EQ(Text(key[label_]), "gamepad guide");
}

TEST_F(InputVerbsVerb, LabelsNameEachInput) {
    struct Case {
        // The three arguments of the label script. The last one chooses between the two directions
        // of an axis and is left undefined in the rows for other kinds.
        kwl::Val type;
        kwl::Val value;
        kwl::Val negative;
        const char* label;
    };
    // Read from the library state, as the code for this button is held there.
    kwl::Val paddle3 = State()[gp_paddle3_];
    // Unknown input gives a fallback label and not an error: an unlisted mouse button, an unlisted
    // gamepad code and an unknown type each have their own. An axis without a direction is
    // labelled like the positive one, and an axis code stored as a button gets an axis label as
    // well.
    const Case cases[] = {
        {"key"_s, 13, undefined, "enter"},
        {"mouse button"_s, 3, undefined, "mouse button middle"},
        {"mouse button"_s, 7, undefined, "mouse button unknown"},
        {"keyboard"_s, 13, undefined, "binding unknown"},
        {undefined, undefined, undefined, "binding unknown"},
        {"gamepad axis"_s, 32786, true, "gamepad thumbstick l up"},
        {"gamepad axis"_s, 32786, false, "gamepad thumbstick l down"},
        {"gamepad axis"_s, 32786, undefined, "gamepad thumbstick l down"},
        {"gamepad button"_s, 32785, undefined, "gamepad thumbstick l right"},
        {"gamepad button"_s, 32769, undefined, "gamepad face south"},
        {"gamepad button"_s, paddle3, undefined, "gamepad paddle 3"},
        {"gamepad button"_s, 32801, undefined, "gamepad input unknown"},
        {"mouse wheel down"_s, undefined, undefined, "mouse wheel down"},
        {"virtual button"_s, 4, undefined, "virtual button"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(f().Call(input_binding_get_label_, c.type, c.value, c.negative)), c.label) << c.label;
    }
}

TEST_F(InputVerbsVerb, KeyNamesAndTheIgnoredKeys) {
    kwl::Frame& g = f();
    struct Case {
        kwl::Val key;
        const char* name;
    };
    // A string is treated as a character and not as a key name, so "enter" gives "E" while the
    // code 13 gives "enter". Lower and upper case letters lead to the same key.
    const Case cases[] = {{13, "enter"}, {10, "enter"}, {65, "A"},         {"a"_s, "A"}, {"A"_s, "A"},
                          {"enter"_s, "E"}, {124, "f13"}, {143, "f32"}, {192, "`"}, {48, "0"}};
    for (const Case& c : cases) EXPECT_EQ(Text(g.Call(input_key_get_name_, c.key)), c.name) << c.name;
    // A name set later reaches later labels; 10 keeps the copy it was given.
    g.Call(input_key_name_set_, 13, "return"_s);
    // The label is computed from the name table when the binding is made, so the new name appears
    // here.
    EXPECT_EQ(Text(g.Call(input_binding_key, 13)[label_]), "return");
    EXPECT_EQ(Text(g.Call(input_key_get_name_, 10)), "enter");

    EXPECT_TRUE(IsTrue(g.Call(input_key_is_ignored_, 18)));
    g.Call(input_ignore_key_add, "q"_s);
    // Added as the letter "q" and found by its code 81: both forms lead to the same entry,
    // whichever was used to add it.
    EXPECT_TRUE(IsTrue(g.Call(input_key_is_ignored_, 81)));
    g.Call(input_ignore_key_add, 81);  // already ignored: nothing changes
    // The key was added twice, yet one removal is enough, so additions are not counted. Removing
    // it again below raises no error and leaves it out of the set.
    g.Call(input_ignore_key_remove, 81);
    EXPECT_FALSE(IsTrue(g.Call(input_key_is_ignored_, 81)));
    g.Call(input_ignore_key_remove, 81);
    EXPECT_FALSE(IsTrue(g.Call(input_key_is_ignored_, 81)));
    EXPECT_EQ(ErrorOf([&] { g.Call(input_ignore_key_add, 1); }), "Cannot ignore vk_anykey (=1)");

    // The key held now, unless the keyboard is not read.
    EXPECT_EQ(Real(g.Call(input_keyboard_key_)), 0.0);
    // The event is followed by IO_Poll before the query, so that the key state being read includes
    // it. The release further down is handled the same way.
    IO_OnKeyDown(74, 0, false);
    IO_Poll();
    EXPECT_EQ(Real(g.Call(input_keyboard_key_)), 74.0);
    // The key is still down; the query gives 0 because reading is switched off. The flag goes back
    // on afterwards so that it does not affect later steps.
    State()[keyboard_allowed_] = false;
    EXPECT_EQ(Real(g.Call(input_keyboard_key_)), 0.0);
    State()[keyboard_allowed_] = true;
    IO_OnKeyUp(74, 0);
    IO_Poll();
    // A tap counts as a left click; a touch pointer reports only 1 or 0.
    State()[tap_click_] = true;
    EXPECT_EQ(Real(g.Call(input_mouse_button_)), 1.0);
    State()[tap_click_] = false;
    EXPECT_EQ(Real(g.Call(input_mouse_button_)), 0.0);
    State()[pointer_index_] = 1;
    EXPECT_EQ(Real(g.Call(input_mouse_button_)), 0.0);
    // Puts the pointer back to the index it had for the checks above.
    State()[pointer_index_] = 0;
}

// ---- queries and verb control ----

TEST_F(InputVerbsVerb, RepeatAndHeldTimesCountFramesFromThePress) {
    KeyboardPlayer();
    Rest();
    struct Case {
        kwl::Val delay;
        kwl::Val predelay;
        std::vector<int> frames;  // repeat frames within the first 52 held frames
    };
    // A held frame t repeats when t has reached the pre-delay and t minus the pre-delay is a
    // multiple of the delay. The first row shows the defaults, a pre-delay of 30 and a delay of
    // 10: 30, 40, 50. With a delay of 1 and a pre-delay of 48 it is 48, 49, 50 and 51, the last of
    // the 52 frames.
    const Case cases[] = {
        {undefined, undefined, {30, 40, 50}},
        {10, 0, {0, 10, 20, 30, 40, 50}},
        {1, 48, {48, 49, 50, 51}},
        // A delay of 0 repeats on every held frame from the pre-delay on.
        {0, 49, {49, 50, 51}},
    };
    for (const Case& c : cases) {
        Rest();
        std::vector<int> frames;
        // The hold is driven frame by frame so that the queries can be asked on each one. Because
        // i = 0 is the press, i is also the expected held time.
        for (int i = 0; i < 52; ++i) {
            Drive(Pattern("1"));
            if (IsTrue(f().Call(input_check_repeat, "jump"_s, 0, c.delay, c.predelay))) frames.push_back(i);
            EXPECT_EQ(Real(f().Call(input_held_time, "jump"_s)), i);
        }
        EXPECT_EQ(frames, c.frames);
        // The momentary clear hides the repeat, not the held time.
        State()[cleared_] = true;
        // With a delay of 1 and no pre-delay this would answer true on any held frame, so false
        // can only come from the clear.
        EXPECT_FALSE(IsTrue(f().Call(input_check_repeat, "jump"_s, 0, 1, 0)));
        EXPECT_EQ(Real(f().Call(input_held_time, "jump"_s)), 51.0);
        State()[cleared_] = false;
        Drive(Pattern("0"));
        // The press was at index 0 and the last held frame at 51, so the finished hold counts 51
        // frames. On the same frame the running held time is already -1, its answer for a verb
        // that is not held.
        EXPECT_EQ(Real(f().Call(input_held_time_released, "jump"_s)), 51.0);
        EXPECT_EQ(Real(f().Call(input_held_time, "jump"_s)), -1.0);
        EXPECT_FALSE(IsTrue(f().Call(input_check_repeat, "jump"_s, 0, c.delay, c.predelay)));
    }
    // Released the frame after the press: held for 0.
    Rest();
    Drive(Pattern("10"));
    EXPECT_EQ(Real(f().Call(input_held_time_released, "jump"_s)), 0.0);
    Drive(Pattern("0"));
    // The released time is available on the frame of the release alone; one free frame later it is
    // -1 as well.
    EXPECT_EQ(Real(f().Call(input_held_time_released, "jump"_s)), -1.0);
}

TEST_F(InputVerbsVerb, LongAndDoubleChecksReadTheirFlagsAndObeyTheClearAsDocumented) {
    KeyboardPlayer();
    Rest();
    Drive(Pattern("101"));  // a double press
    // The second press of "101" is at index 2. Ten more held frames reach index 12, and the single
    // frame after them is index 13, 11 frames after that press, when the long press comes.
    Drive(std::vector<double>(10, 1.0));
    Drive(Pattern("1"));    // the long press
    kwl::Val s = VerbState(0, "jump"_s);
    EXPECT_TRUE(IsTrue(f().Call(input_check_long_pressed, "jump"_s)));
    EXPECT_TRUE(IsTrue(f().Call(input_check_long, "jump"_s)));
    EXPECT_TRUE(IsTrue(f().Call(input_check_double, "jump"_s)));
    // The double press lies exactly 11 frames back, so a buffer of 11 still includes it and one of
    // 10 does not.
    EXPECT_TRUE(IsTrue(f().Call(input_check_double_pressed, "jump"_s, 0, 11)));
    EXPECT_FALSE(IsTrue(f().Call(input_check_double_pressed, "jump"_s, 0, 10)));
    // Set every flag at once and clear: which checks still answer.
    for (const kwl::Var* flag : {&double_press, &double_held, &double_release, &long_press, &long_held, &long_release}) {
        // s refers to the live verb state, so the flags are forced without a tick. No Step may
        // follow before the queries, as a tick works the flags out afresh.
        s[*flag] = true;
    }
    f().Call(input_clear_momentary, true);
    struct Case {
        const kwl::Script* query;
        bool answer;
    };
    // The clear hides the double press, the double release and the long press. The two hold checks
    // still answer, and so does the long release, which differs from the double release in this.
    const Case cases[] = {{&input_check_double_pressed, false}, {&input_check_double, true},
                          {&input_check_double_released, false}, {&input_check_long_pressed, false},
                          {&input_check_long, true}, {&input_check_long_released, true}};
    for (const Case& c : cases) EXPECT_EQ(IsTrue(f().Call(*c.query, "jump"_s)), c.answer) << c.query->text;
    f().Call(input_clear_momentary);
    // Called without an argument, the script takes the clear off again, leaving the member
    // undefined and not false.
    EXPECT_TRUE(IsUndefined(State()[cleared_]));
    // all means nothing to these checks.
    EXPECT_EQ(ErrorOf([&] { f().Call(input_check_long, kwl::all); }), "Verb not recognised (-3)");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_check_double, "jump"_s, kwl::all); }), "Invalid player index provided (-3)");
    kwl::Val empty = f().Call(fn::array_create, 0);
    EXPECT_FALSE(IsTrue(f().Call(input_check_quick_pressed, empty)));
}

TEST_F(InputVerbsVerb, ConsumeHidesAVerbUntilItIsPressedAfresh) {
    KeyboardPlayer();
    Rest();
    Drive(Pattern("1"));
    // Takes effect at once: the checks below answer for the same frame, with no tick in between.
    f().Call(input_verb_consume, "jump"_s);
    EXPECT_FALSE(IsTrue(f().Call(input_check, "jump"_s)));
    EXPECT_TRUE(Eq(f().Call(input_value, "jump"_s), false));
    // Keeping the input down does not bring the verb back. It takes a free frame first: in "011"
    // the leading 0 lifts the mark and the rise at index 1 is a normal press.
    Drive(Pattern("11"));
    EXPECT_FALSE(IsTrue(f().Call(input_check, "jump"_s)));
    EXPECT_EQ(Drive(Pattern("011")).press, std::vector<int>{1});
    EXPECT_TRUE(IsTrue(f().Call(input_check, "jump"_s)));
    // Consumed while idle: a press on the next tick is ignored, the one
    // after the release is seen.
    Drive(Pattern("0"));
    f().Call(input_verb_consume, "jump"_s);
    // The first value is swallowed, since the mark was still set when it arrived. The 0 after it
    // ends the consumed state, so the next rise counts.
    EXPECT_TRUE(Drive(Pattern("10")).press.empty());
    EXPECT_EQ(Drive(Pattern("1")).press, std::vector<int>{0});
    // A toggled-on verb goes off.
    VerbState(0, "jump"_s)[toggle_state_] = true;
    // Without this a verb left on by the toggle option would stay held after being consumed.
    f().Call(input_verb_consume, "jump"_s, 0);
    EXPECT_FALSE(IsTrue(VerbState(0, "jump"_s)[toggle_state_]));
    // Every verb of both players.
    f().Call(input_verb_consume, kwl::all, kwl::all);
    // Both players are looked at, with two verbs that were not consumed by name anywhere above.
    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(IsTrue(VerbState(p, "up"_s)[consumed_]));
        EXPECT_TRUE(IsTrue(VerbState(p, "nothing"_s)[consumed_]));
    }
    EXPECT_EQ(ErrorOf([&] { f().Call(input_verb_consume, "jump"_s, 2); }),
              "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_verb_consume, "jump"_s, -1); }), "Invalid player index provided (-1)");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_verb_consume, "fly"_s); }), "Verb not recognised (fly)");
}

TEST_F(InputVerbsVerb, ASetValueHoldsTheVerbForOneTickAndAKeyStillWins) {
    KeyboardPlayer();
    // Binds key 74 to player 0's "jump" so that a real key and an injected value can act on the
    // same verb on one tick.
    f().Of(Player(0)).Call(binding_set_, "keyboard"_s, "jump"_s, 0, f().Call(input_binding_key, 74));
    Rest();
    f().Call(input_verb_set, "jump"_s, 1);
    Step();
    EXPECT_TRUE(IsTrue(f().Call(input_check_pressed, "jump"_s)));
    EXPECT_TRUE(IsTrue(f().Call(input_is_analogue, "jump"_s)));  // the flag's default is true
    // Nothing is injected before this tick, so the verb falls free and the release appears.
    Step();
    EXPECT_TRUE(IsTrue(f().Call(input_check_released, "jump"_s)));
    IO_OnKeyDown(74, 0, false);
    // The key is down and a smaller value is set for the same tick. The result is the key's full
    // 1.0, not 0.3 and not the sum.
    f().Call(input_verb_set, "jump"_s, 0.3, 0, false);
    Step();
    EXPECT_EQ(Real(f().Call(input_value, "jump"_s)), 1.0);
    IO_OnKeyUp(74, 0);
    f().Call(input_verb_set, "fly"_s, 1);  // no such verb: nothing
}

TEST_F(InputVerbsVerb, ValuesSumOverArraysAndKeepTheirMaximum) {
    KeyboardPlayer();
    Rest();
    // Set without a Step of its own: the tick inside the Drive below takes both values together.
    // Stepping in between would let this one lapse before the sum is read.
    f().Of(Player(0)).Call(verb_set_, "left"_s, 1, false);
    Drive({0.8}, true);
    kwl::Val both = f().Call(fn::array_create, 0);
    f().Call(fn::array_push, both, "jump"_s);
    f().Call(fn::array_push, both, "left"_s);
    // The array adds its elements up without a cap: 0.8 for "jump" and 1 for "left" give 1.8. For
    // the analogue question one analogue element is enough.
    EXPECT_NEAR(Real(f().Call(input_value, both)), 1.8, 1e-9);
    EXPECT_TRUE(IsTrue(f().Call(input_is_analogue, both)));
    EXPECT_FALSE(IsTrue(f().Call(input_is_analogue, "left"_s)));
    EXPECT_EQ(Real(f().Call(input_value, f().Call(fn::array_create, 0))), 0.0);
    // The value falls to 0.3 while the verb stays held, and the maximum keeps the 0.8 reached
    // earlier in the same hold. Letting go sets it back to 0.
    Drive({0.3}, true);
    EXPECT_NEAR(Real(f().Call(input_max_value, "jump"_s)), 0.8, 1e-9);
    Drive({0}, true);
    EXPECT_EQ(Real(f().Call(input_max_value, "jump"_s)), 0.0);
    EXPECT_EQ(ErrorOf([&] { f().Call(input_value, kwl::all); }), "Verb not recognised (-3)");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_value, "jump"_s, kwl::all); }), "Invalid player index provided (-3)");
}

// The four directional verbs of player 0 as a test sets them: raw value,
// analogue flag, thresholds and press time.
struct Direction {
    // The strength towards this one direction, not a signed axis. A stick pushed half left has 0.5
    // on "left" and 0 on "right".
    double raw;
    bool analogue;
    // The two edges of the dead zone. They shape analogue input; for the digital rows they are
    // left at 0 and 1.
    double lower;
    double upper;
    // Matters where two opposite directions are held and the most recent one is asked for.
    double pressTime;
};

TEST_F(InputVerbsVerb, TwoAxisValuesDirectionsAndSectors) {
    const char* verbs[] = {"left", "right", "up", "down"};
    // Writes straight into the verb states, in the order left, right, up, down, and takes no Step,
    // since a tick would overwrite these members. Clearing inactive_ makes the verbs count
    // whatever the state of the player.
    auto set = [&](const std::vector<Direction>& directions) {
        int v = 0;
        for (const Direction& d : directions) {
            kwl::Val s = VerbState(0, String(verbs[v++]));
            s[raw] = d.raw;
            s[raw_analogue] = d.analogue;
            s[min_threshold] = d.lower;
            s[max_threshold] = d.upper;
            s[press_time] = d.pressTime;
            s[inactive_] = false;
        }
    };
    // Returns the numbers rather than the struct: the script hands out one shared struct, so a
    // kept result would change with the next call.
    auto xy = [&](bool mostRecent = false) {
        kwl::Val v = f().Call(input_xy, "left"_s, "right"_s, "up"_s, "down"_s, 0, mostRecent);
        return std::pair<double, double>(Real(v[names::x]), Real(v[names::y]));
    };
    const Direction off{0, false, 0, 1, -1};
    const Direction key{1, false, 0, 1, 5};
    // About 0.7071 on either axis, so two keys together give a vector of length 1, like a single
    // key.
    const double diagonal = 1 / std::sqrt(2.0);
    struct Case {
        std::vector<Direction> directions;  // left, right, up, down
        bool mostRecent;
        double x, y;
    };
    // Up is negative y. Opposite keys cancel unless the most recent is asked for: press time 7 on
    // the left beats 5 on the right, and with 5 on both sides the right wins. For the stick at 0.5
    // with edges 0.2 and 0.8, (0.5 - 0.2) / (0.8 - 0.2) is 0.5, and the raw 0.5 times that is the
    // expected 0.25.
    const Case cases[] = {
        {{off, key, off, off}, false, 1, 0},
        {{off, off, key, off}, false, 0, -1},
        {{off, key, off, key}, false, diagonal, diagonal},
        {{key, key, off, off}, false, 0, 0},
        {{{1, false, 0, 1, 7}, key, off, off}, true, -1, 0},
        {{key, key, off, off}, true, 1, 0},
        // A key drops the analogue input.
        {{off, key, {1, true, 0.2, 0.8, 3}, off}, false, 1, 0},
        // Analogue: the length is remapped through the dead zone.
        {{off, {0.5, true, 0.2, 0.8, 3}, off, off}, false, 0.25, 0},
        {{off, {1, true, 0.2, 0.8, 3}, {1, true, 0.2, 0.8, 3}, off}, false, diagonal, -diagonal},
        {{off, {0.1, true, 0.2, 0.8, 3}, off, off}, false, 0, 0},
        // Equal thresholds: the raw vector beyond them, nothing at them.
        {{off, {0.6, true, 0.5, 0.5, 3}, off, off}, false, 0.6, 0},
        {{off, {0.5, true, 0.5, 0.5, 3}, off, off}, false, 0, 0},
    };
    for (const Case& c : cases) {
        set(c.directions);
        auto [x, y] = xy(c.mostRecent);
        EXPECT_NEAR(x, c.x, 1e-6);
        EXPECT_NEAR(y, c.y, 1e-6);
    }
    // An inactive verb counts for nothing; one struct serves every call.
    set({off, key, off, off});
    // Written after the helper, which would have set it back to false.
    VerbState(0, "right"_s)[inactive_] = true;
    EXPECT_EQ(xy().first, 0.0);
    kwl::Val first = f().Call(input_xy, "left"_s, "right"_s, "up"_s, "down"_s, 0);
    kwl::Val second = f().Call(input_xy, "left"_s, "right"_s, "up"_s, "down"_s, 1);
    // The same object even for two different players. A caller has to read x and y before asking
    // again.
    EXPECT_EQ(first.get()->obj, second.get()->obj);
    // The message tells which of the four arguments was wrong, not just the name.
    EXPECT_EQ(ErrorOf([&] { f().Call(input_xy, "left"_s, "right"_s, "up"_s, "fly"_s); }), "Down verb not recognised (fly)");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_x, "left"_s, "right"_s, "up"_s, "down"_s, 2); }),
              "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players");

    // Direction and distance.
    auto direction = [&]() { return f().Call(input_direction, -1, "left"_s, "right"_s, "up"_s, "down"_s); };
    set({off, off, off, off});
    // The first argument is what the script answers when there is no direction at all.
    EXPECT_EQ(Real(direction()), -1.0);
    set({off, key, key, off});
    // Angles run anticlockwise with right at 0 degrees, although y grows downwards: right and up
    // together are 45, left is 180.
    EXPECT_NEAR(Real(direction()), 45.0, 1e-4);
    EXPECT_NEAR(Real(f().Call(input_distance, "left"_s, "right"_s, "up"_s, "down"_s)), 1.0, 1e-6);
    set({key, off, off, off});
    EXPECT_NEAR(Real(direction()), 180.0, 1e-4);
    // A string in first place means the verbs were passed without the leading default, which is
    // refused.
    EXPECT_EQ(ErrorOf([&] { f().Call(input_direction, "x"_s, "left"_s, "right"_s, "up"_s, "down"_s); }),
              "Usage of input_direction() has changed. Please refer to documentation for details");

    // Sectors: the start edge belongs, the end edge does not.
    struct Sector {
        std::vector<Direction> directions;
        // Angles in degrees and limits for the distance; undefined leaves that bound to the
        // script's default.
        kwl::Val start, end, lower, upper;
        bool inside;
    };
    const Direction half{0.5, false, 0, 1, 5};
    // Angles wrap round. From 315 to 45 passes through 0, so right is inside and up at 90 is not,
    // and -45 works like 315. Left and up point to 135; -300 is the same as 60, so the sector from
    // 100 runs on past 135 and round to 60. For the distance of 0.5 the lower limit has to be
    // exceeded, while the upper limit itself still belongs.
    const Sector sectors[] = {
        {{off, key, off, off}, undefined, undefined, undefined, undefined, true},
        {{off, off, off, off}, undefined, undefined, undefined, undefined, false},
        {{off, key, off, off}, 315, 45, undefined, undefined, true},
        {{off, off, key, off}, 315, 45, undefined, undefined, false},
        {{off, key, off, off}, -45, 45, undefined, undefined, true},
        {{key, off, key, off}, 100, -300, undefined, undefined, true},
        {{off, key, off, off}, 0, 90, undefined, undefined, true},
        {{off, off, key, off}, 0, 90, undefined, undefined, false},
        {{off, half, off, off}, undefined, undefined, 0.5, undefined, false},
        {{off, half, off, off}, undefined, undefined, undefined, 0.5, true},
    };
    for (const Sector& c : sectors) {
        set(c.directions);
        EXPECT_EQ(IsTrue(f().Call(input_radial_sector, "left"_s, "right"_s, "up"_s, "down"_s, c.start, c.end, c.lower, c.upper)),
                  c.inside);
    }
}

TEST_F(InputVerbsVerb, OpposingVerbsAndTheMostRecentPress) {
    KeyboardPlayer();
    Rest();
    // Both values are injected before the one Step, so two changes fall on the same frame. Calling
    // it twice with a single change each is how one press is made later than the other.
    auto hold = [&](bool left, bool right) {
        f().Of(Player(0)).Call(verb_set_, "left"_s, left ? 1 : 0, false);
        f().Of(Player(0)).Call(verb_set_, "right"_s, right ? 1 : 0, false);
        Step();
    };
    // The answer is -1 for the first verb, 1 for the second and 0 for neither or a draw.
    auto opposing = [&](const kwl::Script& query, bool mostRecent) {
        return Real(f().Call(query, "left"_s, "right"_s, 0, mostRecent));
    };
    hold(true, false);
    EXPECT_EQ(opposing(input_check_opposing, false), -1.0);
    EXPECT_EQ(opposing(input_check_opposing_pressed, false), -1.0);
    hold(true, true);  // right pressed while left is held
    EXPECT_EQ(opposing(input_check_opposing, false), 0.0);
    EXPECT_EQ(opposing(input_check_opposing, true), 1.0);
    // "left" is still held while "right" is pressed, so the two cancel. Asking for the most recent
    // lets the new press through.
    EXPECT_EQ(opposing(input_check_opposing_pressed, false), 0.0);
    EXPECT_EQ(opposing(input_check_opposing_pressed, true), 1.0);
    kwl::Val all_verbs = f().Call(fn::array_create, 0);
    f().Call(fn::array_push, all_verbs, "left"_s);
    f().Call(fn::array_push, all_verbs, "right"_s);
    EXPECT_EQ(Text(f().Call(input_check_press_most_recent, all_verbs)), "right");
    // Without a verb list the script looks through the verbs itself and finds the same one.
    EXPECT_EQ(Text(f().Call(input_check_press_most_recent)), "right");
    hold(false, false);
    hold(true, true);  // both on one frame: right, and the earlier element
    EXPECT_EQ(opposing(input_check_opposing, true), 1.0);
    // The plain check settles a tie in favour of the right, but the pressed check reports 0 when
    // both presses come on one frame.
    EXPECT_EQ(opposing(input_check_opposing_pressed, true), 0.0);
    EXPECT_EQ(Text(f().Call(input_check_press_most_recent, all_verbs)), "left");
    hold(false, false);
    // No verb is held any more, so the past presses do not count and there is no name to give.
    EXPECT_TRUE(IsUndefined(f().Call(input_check_press_most_recent, all_verbs)));

    // Repeat: right alone repeats from 30 frames after its press, except
    // while left was held within the last 40 frames.
    Rest(50);
    std::vector<int> frames;
    for (int i = 0; i < 60; ++i) {
        // Left is held for i = 0 to 4 and right from i = 5 on, with no free frame between them.
        hold(i < 5, i >= 5);
        if (Eq(f().Call(input_check_opposing_repeat, "left"_s, "right"_s), 1)) frames.push_back(i);
    }
    // Right is pressed at 5, so its repeats would fall on 35, 45 and 55. At 35 left was last held
    // 31 frames before, at i = 4, which suppresses that repeat; at 45 it is 41 frames ago and the
    // repeat comes through.
    EXPECT_EQ(frames, (std::vector<int>{45, 55}));
}

TEST_F(InputVerbsVerb, AQuickFlickOfAStickOverFourVerbs) {
    const char* verbs[] = {"left", "right", "up", "down"};
    // Raw values of the last four ticks, newest first, per direction.
    auto set = [&](std::initializer_list<std::vector<double>> histories) {
        // The states are filled by hand with a new history array each, and no tick runs before the
        // query, so it sees exactly these four samples.
        int v = 0;
        for (const std::vector<double>& h : histories) {
            kwl::Val s = VerbState(0, String(verbs[v++]));
            kwl::Val history = f().Call(fn::array_create, 0);
            for (double r : h) f().Call(fn::array_push, history, r);
            s[raw_history_array_] = history;
            s[raw] = h[0];
            s[raw_analogue] = true;
            s[min_threshold] = 0.2;
            s[max_threshold] = 0.8;
            s[inactive_] = false;
        }
        return IsTrue(f().Call(input_check_quick_pressed_2d, "left"_s, "right"_s, "up"_s, "down"_s));
    };
    const std::vector<double> zero{0, 0, 0, 0};
    // A flick needs a sample at rest and a fresh arrival. The first row climbs from 0.0 to 1.0 and
    // counts. The second has no sample below the lower edge of 0.2, and the third was already
    // fully out one tick earlier.
    EXPECT_TRUE(set({zero, {1.0, 0.5, 0.1, 0.0}, zero, zero}));
    EXPECT_FALSE(set({zero, {1.0, 0.5, 0.4, 0.3}, zero, zero}));
    EXPECT_FALSE(set({zero, {1.0, 1.0, 0.5, 0.1}, zero, zero}));
    // A swing from full left to full right. Left minus right gives no sample inside the dead zone,
    // yet the reversal within the four ticks counts as a flick.
    EXPECT_TRUE(set({{0.0, 0.5, 1.0, 1.0}, {1.0, 0.0, 0.0, 0.0}, zero, zero}));
    // The swing above is still in the states and would answer true. One direction held by a
    // digital input is enough to turn it false.
    VerbState(0, "up"_s)[raw_analogue] = false;
    VerbState(0, "up"_s)[raw] = 1;
    EXPECT_FALSE(IsTrue(f().Call(input_check_quick_pressed_2d, "left"_s, "right"_s, "up"_s, "down"_s)));
}

TEST_F(InputVerbsVerb, AccessibilityOptionsAndGroupQueries) {
    kwl::Frame& g = f();
    g.Call(input_accessibility_global_cooldown_set, 1);
    EXPECT_EQ(Real(g.Call(input_accessibility_global_cooldown_get)), 1.0);
    g.Call(input_accessibility_global_toggle_set, true);
    EXPECT_TRUE(IsTrue(g.Call(input_accessibility_global_toggle_get)));
    EXPECT_FALSE(IsTrue(g.Call(input_accessibility_verb_cooldown_get, "jump"_s)));
    kwl::Val three = g.Call(fn::array_create, 0);
    for (const char* v : {"jump", "left", "right"}) g.Call(fn::array_push, three, String(v));
    // An array whose single element is the array of verbs: the setter goes down into nested
    // arrays. The flat array is then used to take the same three out again.
    kwl::Val nested = g.Call(fn::array_create, 1, three);
    g.Call(input_accessibility_verb_cooldown_set, nested, true);
    EXPECT_TRUE(IsTrue(g.Call(input_accessibility_verb_cooldown_get, "left"_s)));
    g.Call(input_accessibility_verb_cooldown_set, three, false);
    EXPECT_FALSE(IsTrue(g.Call(input_accessibility_verb_cooldown_get, "left"_s)));
    // Switching off a verb that was not switched on raises no error.
    g.Call(input_accessibility_verb_cooldown_set, "up"_s, false);  // not in the set: nothing
    g.Call(input_accessibility_verb_toggle_set, "jump"_s, true);
    EXPECT_TRUE(IsTrue(g.Call(input_accessibility_verb_toggle_get, "jump"_s)));
    // A chord entered by hand, to show that a name of the wrong kind gets its own message, apart
    // from that of an unknown name.
    State()[chord_verb_dict_][Member("dash"_s)] = true;
    EXPECT_EQ(ErrorOf([&] { g.Call(input_accessibility_verb_toggle_set, "dash"_s, true); }),
              "\"dash\" is a chord verb. Verbs passed to this function must be basic verb");
    EXPECT_EQ(ErrorOf([&] { g.Call(input_accessibility_verb_cooldown_get, "fly"_s); }), "Verb \"fly\" not recognised");

    // The game configures no groups.
    EXPECT_EQ(Real(g.Call(fn::array_length, g.Call(input_verb_groups_get))), 0.0);
    // A known verb without a group gives undefined, while a name that is not a basic verb is an
    // error.
    EXPECT_TRUE(IsUndefined(g.Call(input_verb_get_group, "jump"_s)));
    EXPECT_EQ(ErrorOf([&] { g.Call(input_verb_get_group, "dash"_s); }),
              "\"dash\" is a chord verb. Verbs passed to this function must be basic verb");
    // Shared by the three group functions, which report a missing group in the same words.
    const std::string missing = "Verb group \"menu\" doesn't exist\nPlease make sure it has been defined in __input_config_verbs()";
    EXPECT_EQ(ErrorOf([&] { g.Call(input_verb_group_active, "menu"_s, false); }), missing);
    EXPECT_EQ(ErrorOf([&] { g.Call(input_verb_group_is_active, "menu"_s); }), missing);
    EXPECT_EQ(ErrorOf([&] { g.Call(input_verb_group_get_verbs, "menu"_s); }), missing);
    // "menu" does not exist here either, so the player index is checked before the group name.
    EXPECT_EQ(ErrorOf([&] { g.Call(input_verb_group_active, "menu"_s, false, 2); }),
              "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players");

    // A group configured: switched off for player 0 only.
    gametest::ScriptSwap swap(input_config_verb_groups_, inputtest::Answer<&g_groups>);
    g_groups = g.Struct();
    kwl::Val menu = g.Call(fn::array_create, 1, "confirm"_s);
    g_groups[Member("menu"_s)] = menu;
    // The game has no groups, so the map the finalizer fills is still empty and needs no reset
    // first.
    g.Call(input_finalize_verb_groups_);
    EXPECT_EQ(Text(g.Call(input_verb_get_group, "confirm"_s)), "menu");
    EXPECT_EQ(Text(g.Call(input_verb_group_get_verbs, "menu"_s)[0]), "confirm");
    EXPECT_TRUE(IsTrue(g.Call(input_verb_group_is_active, "menu"_s)));
    // Groups are shared in the configuration but switched per player: the checks below find player
    // 0's verb marked inactive and player 1's untouched.
    g.Call(input_verb_group_active, "menu"_s, false, 0);
    EXPECT_FALSE(IsTrue(g.Call(input_verb_group_is_active, "menu"_s, 0)));
    EXPECT_TRUE(IsTrue(g.Call(input_verb_group_is_active, "menu"_s, 1)));
    EXPECT_TRUE(IsTrue(VerbState(0, "confirm"_s)[group_inactive_]));
    EXPECT_FALSE(IsTrue(VerbState(1, "confirm"_s)[group_inactive_]));
    g_groups = undefined;
}

}  // namespace
