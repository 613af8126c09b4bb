// The input library's chords and combos, in-process on the game's stand-in
// package: player 0's verbs are driven frame by frame and the chord's or
// combo's own verb, phase, direction and charge are read after each frame;
// definitions, their builders and registries; the combo queries and
// parameters; the errors of bad names and indices.
#include "tests/game/input/InputVerbsFixture.h"

#include <map>

namespace {

using inputtest::InputVerbsFixture;

class InputVerbsCombo : public InputVerbsFixture {
protected:
    void SetUp() override {
        InputVerbsFixture::SetUp();
        KeyboardPlayer();  // a connected player: it ticks every frame
        Step();
    }

    // Frames of player 0 holding verbs: one character per frame per verb
    // ('1' held). After each frame `seen` gives a character of its own.
    std::string Drive(const std::map<std::string, std::string>& held, const std::function<char()>& seen) {
        size_t frames = 0;
        for (const auto& [verb, pattern] : held) frames = std::max(frames, pattern.size());
        std::string out;
        for (size_t i = 0; i < frames; ++i) {
            for (const auto& [verb, pattern] : held) {
                if (i < pattern.size() && pattern[i] == '1') f().Of(Player(0)).Call(verb_set_, String(verb), 1, false);
            }
            Step();
            out += seen();
        }
        return out;
    }
    // Whether player 0's verb of that name is held this frame.
    std::function<char()> Active(const std::string& name) {
        return [this, name] { return IsTrue(VerbState(0, String(name))[held]) ? '1' : '0'; };
    }
    std::function<char()> Phase(const std::string& name) {
        return [this, name] { return char('0' + int(Real(f().Call(input_combo_get_phase, String(name))))); };
    }
    void Rest(int frames = 3) { Drive({{"jump", std::string(size_t(frames), '0')}}, [] { return '.'; }); }
    // A combo that ignores the game's "nothing" verb, which its keyboard
    // profile holds whenever no key is down.
    kwl::Val Combo(const std::string& name) {
        kwl::Val combo = f().Call(input_combo_create, String(name));
        if (!IsUndefined(combo)) f().Of(combo).Call(ignore, f().Call(fn::array_create, 1, "nothing"_s));
        return combo;
    }
    kwl::Val Call(const kwl::Val& target, const kwl::Var& method, const kwl::Val& a = {}, const kwl::Val& b = {}) {
        return f().Of(target).Call(method, a, b);
    }
};

TEST_F(InputVerbsCombo, ChordsFireWhenTheirVerbsAreHeldWithinTheWindow) {
    f().Call(input_chord_create, "dash"_s, undefined, "jump"_s, "attack"_s);
    f().Call(input_chord_create, "solo"_s, 4, "glide"_s);
    f().Call(input_chord_create, "tight"_s, 0, "left"_s, "right"_s);
    f().Call(input_chord_create, "none"_s);
    f().Call(input_chord_create, "phantom"_s, 4, "jump"_s, "ghost"_s);
    struct Case {
        const char* chord;
        std::map<std::string, std::string> held;
        const char* active;
    };
    const Case cases[] = {
        // Together: active at once.
        {"dash", {{"jump", "1110"}, {"attack", "1110"}}, "1110"},
        // The last press 4 frames after the first counts; 5 does not, and
        // nothing counts until both are let go.
        {"dash", {{"jump", "1111111"}, {"attack", "0000111"}}, "0000111"},
        {"dash", {{"jump", "11111100011"}, {"attack", "00000110011"}}, "00000000011"},
        // One verb let go and pressed again while the other stays held.
        {"dash", {{"jump", "1111111"}, {"attack", "1100111"}}, "1100000"},
        // A one-verb chord pressed again right after its release waits for
        // another release.
        {"solo", {{"glide", "1101111001"}}, "1100000001"},
        // Window 0: only a press in the same frame.
        {"tight", {{"left", "1111"}, {"right", "0111"}}, "0000"},
        {"tight", {{"left", "0111"}, {"right", "0111"}}, "0111"},
        // No verbs: never; a name that is no verb is never held.
        {"none", {{"jump", "11"}}, "00"},
        {"phantom", {{"jump", "11"}}, "00"},
    };
    for (const Case& c : cases) {
        Rest();
        EXPECT_EQ(Drive(c.held, Active(c.chord)), c.active) << c.chord;
    }
    // Player 1 evaluates the chord on its own (after a wait: the jump of
    // the last case started an attempt that has to run out first).
    Rest(8);
    Drive({{"jump", "1"}, {"attack", "1"}}, [] { return '.'; });
    kwl::Val mine = f().Call(fn::variable_struct_get, Player(0)[chord_state_dict_], "dash"_s);
    kwl::Val theirs = f().Call(fn::variable_struct_get, Player(1)[chord_state_dict_], "dash"_s);
    EXPECT_EQ(Real(mine[state_]), 2.0);
    EXPECT_EQ(Real(theirs[state_]), 0.0);
    kwl::Val shared[] = {mine[definition_struct_], theirs[definition_struct_]};
    EXPECT_EQ(shared[0].get()->obj, shared[1].get()->obj);
    // A state the machine does not know is reported and stays.
    mine[state_] = 7;
    EXPECT_EQ(ErrorOf([&] { f().Of(mine).Call(evaluate_, Player(0)[verb_state_dict_]); }), "State \"7\" not recognised");
}

TEST_F(InputVerbsCombo, CreatingChordsAndCombosRegistersThemForEveryPlayer) {
    kwl::Val state = State();
    const double verbs = Real(f().Call(fn::array_length, state[all_verb_array_]));
    EXPECT_TRUE(IsUndefined(f().Call(input_chord_create, "bare"_s)));
    f().Call(input_chord_create, "three"_s, undefined, "up"_s, "jump"_s, "left"_s);
    kwl::Val bare = f().Call(fn::variable_struct_get, state[chord_verb_dict_], "bare"_s);
    EXPECT_EQ(Real(bare[max_time_between_presses_]), 4.0);
    EXPECT_EQ(Real(f().Call(fn::array_length, bare[verb_array_])), 0.0);
    kwl::Val three = f().Call(fn::variable_struct_get, state[chord_verb_dict_], "three"_s)[verb_array_];
    EXPECT_EQ(Text(three[0]) + Text(three[1]) + Text(three[2]), "upjumpleft");
    EXPECT_EQ(Text(state[chord_verb_array_][1]), "three");
    EXPECT_EQ(Text(state[all_verb_array_][int(verbs) + 1]), "three");
    EXPECT_TRUE(IsTrue(f().Call(fn::variable_struct_get, state[all_verb_dict_], "three"_s)));
    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(IsTrue(f().Call(fn::is_struct, f().Call(fn::variable_struct_get, Player(p)[chord_state_dict_], "three"_s))));
        EXPECT_EQ(Real(VerbState(p, "three"_s)[type]), 1.0);
    }
    // A combo: defaults, and phases added later seen by every player.
    kwl::Val combo = Combo("spin");
    EXPECT_EQ(Real(combo[phase_timeout_]), 20.0);
    EXPECT_TRUE(IsTrue(combo[directional_]));
    Call(Call(combo, press, "up"_s), hold, "jump"_s);
    for (int p = 0; p < 2; ++p) {
        kwl::Val mine = f().Call(fn::variable_struct_get, Player(p)[combo_state_dict_], "spin"_s);
        EXPECT_EQ(Real(f().Call(fn::array_length, mine[combo_][phase_array_])), 2.0);
    }
    // Taken names are refused with their kind, and nothing is registered.
    const double now = Real(f().Call(fn::array_length, state[all_verb_array_]));
    EXPECT_EQ(ErrorOf([&] { f().Call(input_chord_create, "jump"_s, 4, "up"_s); }),
              "A basic verb named \"jump\" already exists");
    EXPECT_EQ(ErrorOf([&] { Combo("three"); }), "A chord named \"three\" already exists");
    EXPECT_EQ(ErrorOf([&] { Combo("spin"); }), "A combo named \"spin\" already exists");
    g_ErrorsThrow = false;
    EXPECT_TRUE(IsUndefined(Combo("jump")));
    g_ErrorsThrow = true;
    EXPECT_EQ(Real(f().Call(fn::array_length, state[all_verb_array_])), now);
    EXPECT_FALSE(IsTrue(f().Call(fn::variable_struct_exists, state[combo_verb_dict_], "jump"_s)));
    // A player already holding the state refuses a second one.
    EXPECT_EQ(ErrorOf([&] { Call(Player(1), add_chord_state_, "three"_s, bare); }),
              "Chord state with name \"three\" has already been added to player 1");
    EXPECT_EQ(ErrorOf([&] { Call(Player(0), add_combo_state_, "spin"_s, combo); }),
              "Combo state with name \"spin\" has already been added to player 0");
}

TEST_F(InputVerbsCombo, CombosAdvanceTimeOutFailAndComplete) {
    Call(Call(Call(Combo("hadoken"), press, "down"_s), press, "right"_s), press, "attack"_s);
    kwl::Val slow = Combo("slow");
    Call(slow, press, "up"_s);
    Call(slow, press, "left"_s);
    slow[phase_timeout_] = 3;
    Call(Call(Call(Combo("grip"), hold, "jump"_s), hold, "jump"_s), release, "jump"_s);
    Call(Call(Combo("clutch"), hold, "glide"_s), press, "attack"_s);
    struct Case {
        const char* combo;
        std::map<std::string, std::string> held;
        const char* phase;   // after each frame
        const char* active;  // the combo's verb
    };
    const Case cases[] = {
        // Each press moves it on; the last completes it once, and the next
        // evaluation starts over.
        {"hadoken", {{"down", "100000"}, {"right", "001000"}, {"attack", "000010"}}, "112230", "000010"},
        // Phase 0 waits for ever; a held verb may stay held after its press.
        {"hadoken", {{"down", "0000011111"}, {"right", "0000000100"}, {"attack", "0000000001"}}, "0000011223",
         "0000000001"},
        // A timeout of 3: 3 frames after the previous phase count, 4 do not
        // (the press in that frame is lost with the reset).
        {"slow", {{"up", "1000"}, {"left", "0001"}}, "1112", "0001"},
        {"slow", {{"up", "10000"}, {"left", "00001"}}, "11110", "00000"},
        // Two holds of one verb need it once; letting it go passes the
        // release. A held verb let go too early breaks the combo.
        {"grip", {{"jump", "1110"}}, "1223", "0001"},
        {"clutch", {{"glide", "100"}, {"attack", "001"}}, "100", "000"},
        // A verb the combo does not expect breaks it.
        {"hadoken", {{"down", "1000"}, {"jump", "0010"}, {"right", "0001"}}, "1100", "0000"},
    };
    for (const Case& c : cases) {
        Rest(5);
        f().Call(input_combo_reset, all);
        kwl::Val combo = String(c.combo);
        std::string active;
        const std::string phases = Drive(c.held, [&] {
            active += IsTrue(VerbState(0, combo)[held]) ? '1' : '0';
            return Phase(c.combo)();
        });
        EXPECT_EQ(phases, c.phase) << c.combo;
        EXPECT_EQ(active, c.active) << c.combo;
    }
    // New phase: true after a phase passed, and after the reset that
    // follows completion.
    Rest(5);
    std::string fresh = Drive({{"down", "10"}}, [&] {
        return IsTrue(f().Call(input_combo_get_new_phase, "hadoken"_s)) ? '1' : '0';
    });
    EXPECT_EQ(fresh, "10");
    // Ignored verbs may be held.
    kwl::Val calm = Combo("calm");
    Call(calm, press, "down"_s);
    Call(calm, ignore, f().Call(fn::array_create, 1, "jump"_s));
    Call(calm, press, "right"_s);
    Rest(5);
    f().Call(input_combo_reset, all);
    EXPECT_EQ(Drive({{"down", "1000"}, {"jump", "0111"}, {"right", "0001"}}, Phase("calm")), "1112");
}

TEST_F(InputVerbsCombo, AChargeIsMeasuredUntilThePhaseAfterIt) {
    Call(Call(Combo("charged"), charge, "left"_s, 5), release, "left"_s);
    kwl::Val combo = f().Call(fn::variable_struct_get, State()[combo_verb_dict_], "charged"_s);
    EXPECT_EQ(Real(combo[phase_array_][0][min_time_]), 5.0);
    std::string length;
    auto observe = [&] {
        length += char('0' + int(Real(f().Call(input_combo_get_charge, "charged"_s))));
        return Phase("charged")();
    };
    // Held from frame 0: the charge passes on frame 6 (more than 5 frames),
    // then the release passes with no timeout; the charge length follows
    // the clock until then.
    EXPECT_EQ(Drive({{"left", "111111110"}}, observe), "000000112");
    EXPECT_EQ(length, "012345678");
    // Let go early: the charge fails, the length stays until the reset.
    Rest(5);
    length.clear();
    EXPECT_EQ(Drive({{"left", "1100"}}, observe), "0000");
    EXPECT_EQ(length.substr(0, 2), "01");
    // The default minimum is 60; 0 is kept.
    kwl::Val other = Combo("other");
    Call(Call(other, charge, "up"_s), charge, "down"_s, 0);
    EXPECT_EQ(Real(other[phase_array_][0][min_time_]), 60.0);
    EXPECT_EQ(Real(other[phase_array_][1][min_time_]), 0.0);
}

TEST_F(InputVerbsCombo, DirectionalCombosSettleTheirDirection) {
    Call(Call(Combo("turn"), press, "right"_s), press, "attack"_s);
    auto direction = [&] {
        kwl::Val d = f().Call(input_combo_get_direction, "turn"_s);
        return IsUndefined(d) ? -1.0 : Real(d);
    };
    // Parameters reset: no direction is ever settled.
    EXPECT_EQ(Drive({{"right", "10"}, {"attack", "01"}}, Phase("turn")), "12");
    EXPECT_EQ(direction(), -1.0);
    // Top-down: pressing left for a phase written on right turns it by 180.
    f().Call(input_combo_params_set_top_down, "right"_s, "up"_s, "left"_s, "down"_s, 0);
    struct Case {
        const char* first;  // the verb pressed for the first phase
        double reference;
        double direction;
    };
    for (Case c : {Case{"right", 0, 0}, Case{"up", 0, 90}, Case{"left", 0, 180}, Case{"down", 0, 270},
                   Case{"down", 90, 0}, Case{"right", -3700, -100}}) {
        kwl::Val params = State()[combo_params_];
        params[reference_direction_] = c.reference;
        Rest(5);
        f().Call(input_combo_reset, "turn"_s);
        EXPECT_EQ(Drive({{c.first, "100"}, {"attack", "001"}}, Phase("turn")), "112") << c.first;
        EXPECT_EQ(direction(), c.direction) << c.first;
    }
    // The mapping renames every direction verb by the rotation.
    kwl::Val mine = f().Call(fn::variable_struct_get, Player(0)[combo_state_dict_], "turn"_s);
    Rest(5);
    f().Call(input_combo_reset, "turn"_s);
    Drive({{"left", "1"}}, [] { return '.'; });
    EXPECT_EQ(Text(f().Call(fn::variable_struct_get, mine[direction_mapping_], "up"_s)), "down");
    EXPECT_EQ(Text(f().Call(fn::variable_struct_get, mine[direction_mapping_], "right"_s)), "left");
    // Side-on: forward and backward only.
    f().Call(input_combo_params_set_side_on, "right"_s, "left"_s, 90);
    Rest(5);
    f().Call(input_combo_reset, "turn"_s);
    Drive({{"left", "1"}}, [] { return '.'; });
    EXPECT_EQ(direction(), 270.0);
    EXPECT_EQ(Real(f().Call(fn::variable_struct_names_count, mine[direction_mapping_])), 2.0);
    // A rotation off the quarter turns is reported; the direction still follows.
    EXPECT_EQ(ErrorOf([&] { f().Of(mine).Call(set_direction_, 45); }), "Unhandled direction 45");
}

TEST_F(InputVerbsCombo, ComboQueriesAndParametersAnswerAndReportBadNames) {
    // With no combo, resetting all of them tests no player index.
    EXPECT_EQ(ErrorOf([&] { f().Call(input_combo_reset, all, 5); }), "");
    kwl::Val params = f().Call(input_combo_params_get);
    EXPECT_TRUE(IsTrue(params[names::reset]));
    EXPECT_TRUE(IsUndefined(params[side_on]) && IsUndefined(params[reference_direction]));
    f().Call(input_combo_params_set_side_on, "right"_s, "left"_s, 0);
    kwl::Val again = f().Call(input_combo_params_get);
    EXPECT_EQ(params.get()->obj, again.get()->obj);
    EXPECT_FALSE(IsTrue(params[names::reset]));
    EXPECT_TRUE(IsTrue(params[side_on]));
    EXPECT_EQ(Text(params[backward_verb]), "left");
    EXPECT_TRUE(IsUndefined(params[clockwise_verb]));
    f().Call(input_combo_params_set_top_down, "a"_s, "b"_s, "c"_s, "d"_s, 10);
    f().Call(input_combo_params_get);
    EXPECT_FALSE(IsTrue(params[side_on]));
    EXPECT_EQ(Text(params[clockwise_verb]), "d");
    f().Call(input_combo_params_reset);
    f().Call(input_combo_params_get);
    EXPECT_TRUE(IsTrue(params[names::reset]) && IsUndefined(params[forward_verb]));

    // A combo just made, then three phases.
    kwl::Val combo = Combo("a");
    Combo("b");
    EXPECT_EQ(Real(f().Call(input_combo_get_phase, "a"_s)), 0.0);
    EXPECT_FALSE(IsTrue(f().Call(input_combo_get_new_phase, "a"_s)));
    EXPECT_TRUE(IsUndefined(f().Call(input_combo_get_direction, "a"_s)));
    EXPECT_EQ(Real(f().Call(input_combo_get_charge, "a"_s)), 0.0);
    EXPECT_EQ(Real(f().Call(input_combo_get_phase_count, "a"_s)), 0.0);
    Call(Call(Call(combo, press, "up"_s), hold, "up"_s), release, "up"_s);
    EXPECT_EQ(Real(f().Call(input_combo_get_phase_count, "a"_s)), 3.0);
    kwl::Val mine = f().Call(fn::variable_struct_get, Player(0)[combo_state_dict_], "a"_s);
    mine[charge_start_time_] = 100;
    mine[charge_end_time_] = 130;
    EXPECT_EQ(Real(f().Call(input_combo_get_charge, "a"_s)), 30.0);

    // Reset of every combo: player 0's, in creation order; player 1's stay.
    for (int p = 0; p < 2; ++p) {
        for (const char* name : {"a", "b"}) {
            f().Call(fn::variable_struct_get, Player(p)[combo_state_dict_], String(name))[phase_] = 2;
        }
    }
    f().Call(input_combo_reset, all);
    EXPECT_EQ(Real(f().Call(input_combo_get_phase, "b"_s)), 0.0);
    EXPECT_TRUE(IsTrue(f().Call(input_combo_get_new_phase, "a"_s)));
    EXPECT_EQ(Real(f().Call(input_combo_get_phase, "b"_s, 1)), 2.0);
    EXPECT_EQ(ErrorOf([&] { f().Call(input_combo_reset, all, 5); }),
              "Player index too large (5 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players");

    // Bad names and indices.
    EXPECT_EQ(ErrorOf([&] { f().Call(input_combo_get_phase, "punch"_s); }), "Combo with name \"punch\" doesn't exist");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_combo_get_phase_count, "jump"_s); }), "Combo with name \"jump\" doesn't exist");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_combo_get_phase, "punch"_s, 2); }),
              "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_combo_get_direction, "a"_s, -3); }), "Invalid player index provided (-3)");
}

TEST_F(InputVerbsCombo, DefinitionBuildersKeepIgnoredAndUsedVerbsApart) {
    kwl::Val state = State();
    kwl::Val combo = Combo("x");
    // All basic verbs ignored; a phase takes its verb back.
    EXPECT_EQ(Call(combo, ignore, all).get()->obj, combo.get()->obj);
    const double basics = Real(f().Call(fn::array_length, state[basic_verb_array_]));
    EXPECT_EQ(Real(f().Call(fn::variable_struct_names_count, combo[ignore_dict_])), basics);
    Call(combo, press, "jump"_s);
    EXPECT_FALSE(IsTrue(f().Call(fn::variable_struct_exists, combo[ignore_dict_], "jump"_s)));
    EXPECT_TRUE(IsTrue(f().Call(fn::variable_struct_exists, combo[used_dict_], "jump"_s)));
    // After phases, a used verb stays used; a lone name ignores nothing.
    kwl::Val later = Combo("y");
    Call(Call(later, press, "attack"_s), hold, "attack"_s);
    Call(later, ignore, f().Call(fn::array_create, 1, "attack"_s));
    Call(later, ignore, "glide"_s);
    EXPECT_EQ(Real(f().Call(fn::variable_struct_names_count, later[ignore_dict_])), 1.0);  // "nothing"
    Call(later, ignore, all);
    EXPECT_EQ(Real(f().Call(fn::variable_struct_names_count, later[ignore_dict_])), basics - 1);
    kwl::Val hold_type = later[phase_array_][1][type_];
    EXPECT_EQ(Real(hold_type), 3.0);
    EXPECT_EQ(Value_Kind(hold_type.get()), uint32_t(VALUE_INT64));
}

}  // namespace
