// The game started on the desktops of people in other countries: the
// language and region the system's locale names pick the keyboard layout
// the input library assumes (AZERTY in France and Belgium, QWERTZ in
// Germany, Switzerland and Austria, QWERTY elsewhere), and with it the name
// the library gives the key beside the top row's end. Nothing else follows
// the layout: the game binds keys by their codes and shows no key name from
// the library, so the keys play the same on every desktop.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/support/ScopedEnv.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kRightKey = 39;
constexpr int kStageFrames = 400;
constexpr int kWalkFrames = 40;
constexpr double kWalked = 16;

class InputRows : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val Library() { return F().Call(input_global_); }
    std::string Text(const Val& value) { return IsString(value) ? std::string(Value_GetText(value.get())) : "(no text)"; }
    std::string Layout() { return Text(F().Of(Library())[keyboard_locale_]); }
    // The name the library keeps for a key code.
    std::string KeyName(int code) {
        return Text(F().Call(fn::variable_struct_get, F().Of(Library())[key_name_dict_],
                               F().Call(fn::string, double(code))));
    }
};

// The locale as the desktop's environment gives it (LC_ALL before
// LC_MESSAGES before LANG, the codeset and modifier dropped): each picks its
// layout and the name of key 223, and the right arrow walks the first
// player in the first stage on each.
TEST_F(InputRows, TheDesktopsLocalePicksTheKeyboardLayoutAndTheKeysPlayTheSameOnEach) {
    struct Row {
        const char* all;
        const char* messages;
        const char* lang;
        const char* layout;
        const char* key223;
    };
    const Row rows[] = {
        {"", "", "fr_FR.UTF-8", "AZERTY", "!"},
        {"de_DE.UTF-8", "", "en_US.UTF-8", "QWERTZ", "$"},
        {"", "fr_CH.UTF-8", "fr_FR.UTF-8", "QWERTZ", "$"},
        {"", "", "fr_BE.UTF-8@euro", "AZERTY", "!"},
        // A language without a region (Malagasy) is typed on AZERTY.
        {"", "", "mg.UTF-8", "AZERTY", "!"},
        {"", "", "en_GB.UTF-8", "QWERTY", "`"},
        {"", "", "C", "QWERTY", "`"},
        // French outside the AZERTY countries.
        {"", "", "fr_CA.UTF-8", "QWERTY", "`"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("LC_ALL=") + row.all + " LC_MESSAGES=" + row.messages + " LANG=" + row.lang);
        const ScopedEnv all("LC_ALL", row.all);
        const ScopedEnv messages("LC_MESSAGES", row.messages);
        const ScopedEnv lang("LANG", row.lang);
        Start();
        if (HasFatalFailure()) return;
        EXPECT_EQ(Layout(), row.layout);
        EXPECT_EQ(KeyName(223), row.key223);
        // The neighbouring keys keep their names whatever the layout.
        EXPECT_EQ(KeyName(192), "`");
        EXPECT_EQ(KeyName(226), "<");
        ASSERT_TRUE(IntoStage(a::s1, kStageFrames)) << "the first stage did not take input" << Where();
        const double from = V(First(a::kPlayerOne), x);
        IO_OnKeyDown(kRightKey, 0, false);
        G().Frames(kWalkFrames);
        IO_OnKeyUp(kRightKey, 0);
        EXPECT_GT(V(First(a::kPlayerOne), x) - from, kWalked) << "the right arrow walked nobody" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace
