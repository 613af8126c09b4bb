// The overworld's stage panel and its menu box, played through the real
// start-up on saves a player could hold and options set by the keys on the
// title's options pages: a stage with every collectible taken named in gold
// with a "!" on its marker; the per-stage speedrun option showing the
// stage's best time, rounded to whole frames; the menu box laid at the
// bottom of the screen where its zone asks for it, and at the top while a
// speedrun option is on (drawn there); a moth hut's cost line in the
// language that puts the number first; and the moth's offer drawn over its
// dimming sheet with the coin counter's icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/overworld/MapWalk.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
namespace fs = std::filesystem;
using kwl::Val;

constexpr int kEnter = 13, kEscape = 27, kRight = 39, kDown = 40, kJump = 32;
constexpr int kMenuFrames = 60, kTitleFrames = 400, kRoomChangeFrames = 600, kRestFrames = 240;
// The title menu's options row, the gameplay page and its per-stage
// speedrun row, and the options' language row.
constexpr double kOptionsRow = 131, kGameplayPage = 190, kSpeedrunStageRow = 192, kLanguageRow = 220;
// The language whose hut cost line puts the number first.
constexpr double kNumberFirst = 10;
// The panel's gold, and the menu box's placements.
constexpr double kGold = 5752309;
constexpr double kTop = 9, kBottom = 10;
// The box's slide when fully shown.
constexpr double kShown = 50;
// The key of the best time's label.
constexpr double kBestTimeKey = 468;
// The first hut's menu and its unit word for several coins.
constexpr double kHutMenu = 408, kCoinsKey = 472;

class OverworldPanelPlay : public drawtest::DrawnFrames<gametest::MapWalk> {
protected:
    void TearDown() override {
        std::error_code ignored;
        if (!m_options.empty()) fs::remove_all(m_options, ignored);
        MapWalk::TearDown();
    }
    Val Panel() { return First(a::oGUI_Overworld); }
    bool Settle() {
        return Until([&] { return MenuTakesInput() && V(First(a::oMenu), menuInputLockout) == 0; }, kMenuFrames);
    }
    bool StepTo(double row) {
        for (int n = 0; n < 24 && SelectedRow() != row; ++n) {
            Press(kDown);
            Settle();
        }
        return SelectedRow() == row;
    }
    std::string Translated(double key) {
        const Val text = F().Call(translate, key);
        return IsString(text) ? Value_GetText(text.get()) : "";
    }
    bool Queued(const std::string& text) {
        const std::vector<std::string> texts = QueuedTexts(Panel());
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The x at which the panel queued text this frame (the font's offset
    // added), or -1 when it queued none.
    double QueuedX(const std::string& text) { return QueuedValue(text, 0); }
    // The font row of the panel's queued text, -1 when none is queued.
    double QueuedFontRow(const std::string& text) { return QueuedValue(text, 3); }
    // A value (0 x, 3 font row) of the panel's queued text, -1 when none is
    // queued.
    double QueuedValue(const std::string& text, int value) {
        const Val panel = Panel();
        for (int q = 0; q < 4; ++q) {
            const Val list = F().Of(panel)[list_Text][double(q)];
            const int n = int(ToReal(F().Call(fn::ds_list_size, list)));
            for (int i = 0; i + 2 < n; i += 10) {
                const Val queued = F().Call(fn::ds_list_find_value, list, i + 2);
                if (IsString(queued) && Value_GetText(queued.get()) == text) {
                    return ToReal(F().Call(fn::ds_list_find_value, list, i + value));
                }
            }
        }
        return -1;
    }
    // Pixels of a sprite's colour inside its box, the sprite drawn with
    // frame at the GUI point (x, y) of the frame shown.
    int DrawnAt(const drawtest::Shown& shown, int32_t sprite, double frame, double x, double y) {
        const Val spr = kwl::Frame::AssetRef(REF_SPRITE, sprite);
        const double left = x - ToReal(F().Call(fn::sprite_get_xoffset, spr));
        const double top = y - ToReal(F().Call(fn::sprite_get_yoffset, spr));
        const double w = ToReal(F().Call(fn::sprite_get_width, spr)), h = ToReal(F().Call(fn::sprite_get_height, spr));
        return shown.Count(Colour(spr, frame), shown.viewX + left, shown.viewY + top, shown.viewX + left + w - 1,
                           shown.viewY + top + h - 1);
    }
    // A new game's title: the options opened from the title menu, changed
    // there by change (on the options' own page), and the menus left by the
    // cancel key; the save area is kept for the next start.
    void OptionsSetOnTheTitle(const std::function<void()>& change) {
        Start();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Until([&] {
            const Val prompt = First(a::oGUI_PressAnyButton);
            return Exists(a::oGUI_PressAnyButton) && V(prompt, isActive) == 60 && V(prompt, offset_Y) <= 20;
        }, kTitleFrames)) << "the title's prompt never came" << Where();
        Press(kEnter);
        ASSERT_TRUE(Settle()) << "the title menu did not open" << Where();
        ASSERT_TRUE(StepTo(kOptionsRow)) << "the title menu has no options row" << Where();
        Press(kEnter);
        ASSERT_TRUE(Settle()) << Where();
        change();
        if (HasFatalFailure()) return;
        for (int n = 0; n < 3 && MenuTakesInput() && SelectedRow() != kOptionsRow; ++n) {
            Press(kEscape);
            Settle();
        }
        G().Frames(30);
        m_options = G().dataRoot() + "-options";
        std::error_code error;
        fs::remove_all(m_options, error);
        fs::copy(m_folder, m_options, fs::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
    }
    void SpeedrunStageOn() {
        ASSERT_TRUE(StepTo(kGameplayPage)) << "no gameplay page" << Where();
        Press(kEnter);
        ASSERT_TRUE(Settle()) << Where();
        ASSERT_TRUE(StepTo(kSpeedrunStageRow)) << "no per-stage speedrun row" << Where();
        Press(kEnter);
        ASSERT_TRUE(Settle()) << Where();
        ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Speedrun_Stage]), 1) << "the row did not switch on";
        Press(kEscape);
        ASSERT_TRUE(Settle()) << Where();
    }
    void Language(double wanted) {
        ASSERT_TRUE(StepTo(kLanguageRow)) << "no language row" << Where();
        for (int n = 0; n < 20 && ToReal(F().global[g::option_Language]) < wanted; ++n) {
            Press(kRight);
            Settle();
        }
        ASSERT_EQ(ToReal(F().global[g::option_Language]), wanted) << Where();
    }
    // The save resumed by the first card on map, the token at rest on the
    // marker to room; on the options kept from OptionsSetOnTheTitle when
    // there were any.
    void Resume(const std::string& save, int32_t map, int32_t room) {
        ASSERT_FALSE(save.empty()) << "no save to start on";
        Start({{"Save1.save", save}}, m_options);
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(map, kRoomChangeFrames)) << Where();
        ASSERT_TRUE(Until([&] { return On(MarkerTo(room)); }, kRestFrames)) << Where();
        G().Frames(10);
    }
    // A room entered, the first player walked onto its zone of the menu
    // given, and the box slid fully in.
    Val OntoTheZone(int32_t room, double menu) {
        if (!G().Enter(room)) return Val(-4.0);
        G().Frames(60);
        const Val zone = Find(a::oStageType, [&](const Val& z) { return Eq(F().Of(z)[menuType], menu); });
        if (V(zone, id) < 0 || !WalkOnto(zone)) return Val(-4.0);
        Until([&] { return V(Panel(), offsetY) == kShown; }, 60);
        return zone;
    }

    // WalkOnto, with each climbable the walk catches on from the side left
    // by a jump: the first stage's last hint lies past a climbable that a
    // box centred on the walker meets side on and holds on to.
    bool WalkOntoOffClimbs(const Val& target) {
        constexpr int kLeftKey = 37, kRightKey = 39, kWalkOntoFrames = 600, kStopFrames = 30;
        const Val player = First(a::kPlayerOne);
        const bool rightwards = MidX(player) < MidX(target);
        const int key = rightwards ? kRightKey : kLeftKey;
        IO_OnKeyDown(key, 0, false);
        const bool reached = UntilOffClimbables([&] {
            return rightwards ? MidX(player) >= MidX(target) - 4 : MidX(player) <= MidX(target) + 4;
        }, kWalkOntoFrames);
        IO_OnKeyUp(key, 0);
        G().Frames(kStopFrames);
        return reached && IsTrue(F().Of(player)[onGround]) && Overlaps(player, target);
    }

    std::string m_options;
    double m_icon[2] = {0, 0};
};

// Stage 2 resumed on its marker: its goal landed on at full strength, with
// its cloud coin, its comet coin (after all five shards) and its moon
// coins, the panel names it in gold with a "!"; with any one of those
// missing, or the goal reached by a plain landing, in white as it is.
TEST_F(OverworldPanelPlay, AStageWithEveryCollectibleIsNamedInGoldWithAnExclamationMark) {
    const std::string cleared = ProgressSave({61, 1, 2}, "0|-1", 1, 2);
    ASSERT_FALSE(cleared.empty());
    std::string full = WithEntries(cleared, "stage_Clears", {{ClearIndex(2), "2"}});
    full = WithEntries(full, "coins_Cloud", {{1, "2"}});
    full = WithEntries(full, "coins_Comet", {{1, "2"}});
    full = WithEntries(full, "coins_CometShard", {{1, "2-2-2-2-2"}});
    full = WithEntries(full, "coins_Moon", {{1, "2-2-2-2-2"}});
    const struct {
        const char* name;
        std::string save;
        bool complete;
    } cases[] = {
        {"everything taken", full, true},
        {"a moon coin missing", WithEntries(full, "coins_Moon", {{1, "2-0-2-2-2"}}), false},
        {"the comet coin missing", WithEntries(full, "coins_Comet", {{1, "0"}}), false},
        {"the cloud coin missing", WithEntries(full, "coins_Cloud", {{1, "0"}}), false},
        {"the goal reached short of its full landing", WithEntries(full, "stage_Clears", {{ClearIndex(2), "1"}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Resume(c.save, a::w1, a::s2);
        if (HasFatalFailure()) return;
        const Val name = F().Call(stage_Name);
        const std::string plain = IsString(name) ? Value_GetText(name.get()) : "";
        ASSERT_FALSE(plain.empty());
        const Val panel = Panel();
        EXPECT_EQ(V(panel, col), c.complete ? kGold : 16777215);
        EXPECT_TRUE(Queued(c.complete ? plain + "!" : plain)) << "the panel does not show the stage's name as wanted";
        EXPECT_FALSE(Queued(c.complete ? plain : plain + "!"));
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// The per-stage speedrun option switched on from the title's options by the
// keys, then a file whose second stage holds a best time of 1:30 and a
// fraction of a frame, resumed on that stage's marker: under the stage's
// name the panel shows the best time's label and the time in minutes,
// seconds and thousandths, rounded to whole frames, and keeps the rounded
// time for the stage. The time follows the label on its line, closer in an
// East Asian language's font, and the Arabic font's line sits lower.
// Without the option it shows no time.
TEST_F(OverworldPanelPlay, ThePerStageSpeedrunOptionShowsTheStagesBestTimeInWholeFrames) {
    constexpr double kRecorded = 90005, kRounded = 90000, kArabic = 17;
    const std::string cleared = ProgressSave({61, 1, 2}, "0|-1", 1, 2);
    ASSERT_FALSE(cleared.empty());
    const std::string timed = WithEntries(cleared, "stage_Times", {{1, "90005"}});
    const struct {
        bool option;
        double language;
    } cases[] = {{false, 0}, {true, 0}, {true, kNumberFirst}, {true, kArabic}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option ? "the option on" : "the option off") + ", language " +
                     std::to_string(int(c.language)));
        if (c.option) {
            OptionsSetOnTheTitle([&] {
                SpeedrunStageOn();
                if (c.language != 0) Language(c.language);
            });
            if (HasFatalFailure()) return;
        }
        Resume(timed, a::w1, a::s2);
        if (HasFatalFailure()) return;
        ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Speedrun_Stage]), c.option ? 1 : 0) << "the option was not kept";
        ASSERT_EQ(ToReal(F().global[g::option_Language]), c.language) << "the language was not kept";
        const Val panel = Panel();
        const std::string label = Translated(kBestTimeKey) + " - ";
        EXPECT_EQ(Queued(label), c.option) << "the best time's label";
        EXPECT_EQ(V(panel, drawTimes), c.option ? 1 : 0);
        EXPECT_EQ(ToReal(F().global[g::array_SpeedrunTimes][1.0]), c.option ? kRounded : kRecorded);
        if (!c.option) continue;
        for (const char* part : {"01", "30", "000"}) EXPECT_TRUE(Queued(part)) << "the time shows no " << part;
        EXPECT_FALSE(Queued("005")) << "the time was shown unrounded";
        // Where the time starts: after the label's characters in the
        // label's font, one character and five pixels closer in the East
        // Asian one; a line below the name, four pixels lower in Arabic.
        const Val font = F().Call(font_Set, 2);
        const double cell = ToReal(F().global[g::fontParameters][font][1.0]);
        const Val shownLabel = F().Of(panel)[str];
        ASSERT_TRUE(IsString(shownLabel));
        EXPECT_EQ(Value_GetText(shownLabel.get()), label);
        const double chars = ToReal(F().Call(fn::string_length, shownLabel));
        const bool eastAsian = ToReal(font) == 8;
        EXPECT_EQ(eastAsian, c.language == kNumberFirst) << "the font of language " << c.language;
        EXPECT_EQ(V(panel, textX), eastAsian ? 4 + (chars - 1) * cell - 5 : 4 + chars * cell) << "the time's x";
        EXPECT_EQ(V(panel, textY), 11 + 12 + (c.language == kArabic ? 4 : 0)) << "the time's line";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// The first bonus room's zone asks for its text at the bottom of the
// screen: walked onto, the box slides in there and is drawn there. With the
// per-stage speedrun option switched on from the title's options by the
// keys, the same box is laid and drawn at the top, clear of the timer.
TEST_F(OverworldPanelPlay, TheMenuBoxGoesToTheTopWhileASpeedrunOptionIsOn) {
    constexpr double kZoneMenu = 422;
    for (bool option : {false, true}) {
        SCOPED_TRACE(option ? "the option on" : "the option off");
        if (option) {
            OptionsSetOnTheTitle([&] { SpeedrunStageOn(); });
            if (HasFatalFailure()) return;
        }
        Start({}, m_options);
        if (HasFatalFailure()) return;
        ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Speedrun_Stage]), option ? 1 : 0) << "the option was not kept";
        const Val zone = OntoTheZone(a::s1b1, kZoneMenu);
        ASSERT_GE(V(zone, id), 0) << "no walk meets the room's zone" << Where();
        const Val panel = Panel();
        ASSERT_EQ(V(zone, menuPos), kBottom);
        ASSERT_EQ(V(panel, offsetY), kShown) << "the box did not slide in" << Where();
        EXPECT_EQ(V(panel, menuPos), option ? kTop : kBottom);
        EXPECT_EQ(V(panel, textY), option ? kShown - 37 : 215 - kShown) << "the box's line";
        // The box's sprite, drawn at x 160 on the box's line, shows there
        // and not on the other half of the screen.
        const drawtest::Shown shown = DrawnFrame();
        ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
        const uint32_t box = Colour(kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteMenuDescription), 1);
        auto seen = [&](double top, double bottom) {
            return shown.Count(box, shown.viewX + 150, shown.viewY + top, shown.viewX + 170, shown.viewY + bottom);
        };
        EXPECT_GT(seen(option ? 0 : 90, option ? 90 : 180), 0) << "the box is not drawn where it was laid";
        EXPECT_EQ(seen(option ? 90 : 0, option ? 180 : 90), 0) << "the box is drawn on the other half";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// The move hints of the first stage and of its second bonus room, met as a
// new game's player walks each room from its start by the arrows: each
// zone walked onto brings the box in with its move's name as the heading
// and its hint as the line under it, in the language in use, and the
// stage's hints come up in the order of the run.
TEST_F(OverworldPanelPlay, EachMoveHintOfTheFirstStageComesUpWhereItsZoneIsWalkedOnto) {
    const struct {
        int32_t room;
        std::vector<double> keys;
    } rooms[] = {{a::s1, {421, 420, 423, 426, 424, 425}}, {a::s1b2, {427}}};
    Start();
    if (HasFatalFailure()) return;
    for (const auto& r : rooms) {
        SCOPED_TRACE("room " + std::to_string(r.room));
        ASSERT_TRUE(G().Enter(r.room)) << Where();
        G().Frames(60);
        double lastX = -1;
        for (double key : r.keys) {
            SCOPED_TRACE("key " + std::to_string(int(key)));
            const Val zone = Find(a::oStageType, [&](const Val& z) { return Eq(F().Of(z)[menuType], key); });
            ASSERT_GE(V(zone, id), 0) << "the room holds no zone of the move";
            EXPECT_GT(V(zone, x), lastX) << "the hint comes up out of the run's order";
            lastX = V(zone, x);
            ASSERT_TRUE(WalkOntoOffClimbs(zone)) << "no walk meets the zone" << Where();
            const Val panel = Panel();
            ASSERT_TRUE(Until([&] { return V(panel, offsetY) == kShown; }, 60)) << "the box did not slide in" << Where();
            EXPECT_EQ(V(panel, menuType), key);
            const std::string text = Translated(key);
            const size_t split = text.find(" || ");
            ASSERT_NE(split, std::string::npos) << "the move's text has no second part";
            EXPECT_TRUE(Queued(text.substr(0, split))) << "the box does not show the move's name";
            EXPECT_TRUE(Queued(text.substr(split + 4))) << "the box does not show the move's hint";
        }
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// The first moth hut walked into on a file that owes it all five moon
// coins: its box's second line tells the cost. In English the hut's words
// come first, then the number and the unit word, and the moon icon sits
// four pixels left of the right edge's place; in the language chosen on the
// title's options by the keys that puts the number first, the number and
// the unit word lead the line, the hut's words follow them, and the icon
// sits at the edge's place. The frame drawn shows the icon there.
TEST_F(OverworldPanelPlay, AHutsCostLineLeadsWithTheNumberInTheNumberFirstLanguage) {
    const std::string save = ProgressSave({61, 1}, "0|-1", 1, 2);
    ASSERT_FALSE(save.empty());
    for (double language : {0.0, kNumberFirst}) {
        SCOPED_TRACE("language " + std::to_string(int(language)));
        if (language != 0) {
            OptionsSetOnTheTitle([&] { Language(language); });
            if (HasFatalFailure()) return;
        }
        Resume(save, a::w1, a::s2);
        if (HasFatalFailure()) return;
        ASSERT_EQ(ToReal(F().global[g::option_Language]), language) << "the language was not kept";
        const double owed = ToReal(F().global[g::array_MothHut][0.0][1.0]) - ToReal(F().global[g::array_MothHut][0.0][0.0]);
        ASSERT_GT(owed, 1) << "the file owes the hut too little";
        const Val zone = OntoTheZone(a::m1, kHutMenu);
        ASSERT_GE(V(zone, id), 0) << "no walk meets the hut's zone" << Where();
        const Val panel = Panel();
        ASSERT_EQ(V(panel, offsetY), kShown) << "the box did not slide in" << Where();
        const std::string words = Translated(kHutMenu);
        const size_t split = words.find(" || ");
        ASSERT_NE(split, std::string::npos);
        const std::string second = words.substr(split + 4);
        const double number = QueuedX(std::to_string(int(owed)) + " ");
        const double units = QueuedX(Translated(kCoinsKey));
        const double line = QueuedX(second);
        ASSERT_GE(number, 0) << "no cost queued";
        ASSERT_GE(units, 0) << "no unit word queued";
        ASSERT_GE(line, 0) << "no second line queued";
        if (language == kNumberFirst) {
            EXPECT_LT(number, units);
            EXPECT_LT(units, line) << "the hut's words do not follow the cost";
        } else {
            EXPECT_LT(line, number) << "the cost does not follow the hut's words";
            EXPECT_LT(number, units);
        }
        EXPECT_EQ(V(panel, drawMoonIcon), 1);
        // The moon icon is drawn where it was laid, beside the coins owed.
        const drawtest::Shown shown = DrawnFrame();
        ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
        EXPECT_GT(DrawnAt(shown, a::kSpriteStatsMoon, V(panel, iF), V(panel, mx), V(panel, my)), 0) << "no moon icon";
        EXPECT_EQ(G().Errors(m_errors), "");
        // The icon's place counted back from it past the coins owed and a
        // cell, in the line's cells (the font's character width less one):
        // the edge's place, whatever the language's font measures.
        const double row = QueuedFontRow(std::to_string(int(owed)) + " ");
        ASSERT_GE(row, 0) << "no cost queued";
        const double cell = ToReal(F().global[g::fontParameters][row][1.0]) - 1;
        const double counted = ToReal(F().Call(fn::string_length, F().Of(panel)[coinRemaining]));
        m_icon[language == kNumberFirst] = V(panel, mx) + (counted + 1) * cell;
    }
    EXPECT_EQ(m_icon[1] - m_icon[0], 4) << "the moon icon's place";
}

// A file with star coins to spend, resumed on the second stage's marker and
// back from the hub's hint shop in moth-hut mode: the confirm opens the
// marker's offer. Once its sheet has faded in, the frame drawn shows the map
// behind it dimmed to a fifth of its light, and over the sheet the moth's
// cursor at the selected offer and the coin counter's icon, each in its own
// colour where it was slid to.
TEST_F(OverworldPanelPlay, TheMothsOfferIsDrawnOverItsDimmingSheet) {
    constexpr double kSheetAlpha = 0.8;
    const std::string save = ProgressSave({61, 1}, "0|-1", 1, 2);
    ASSERT_EQ(OnTheFirstMap(save.empty() ? save : With(save, "coins_Star", "500")), "") << Where();
    ASSERT_EQ(FromTheHintShopToTheMap(kRestFrames), "") << Where();
    ASSERT_TRUE(OnMarkerTo(a::s2)) << "the token is not on the second stage's marker" << Where();
    G().Frames(10);
    // The light of a pixel of the screen (a GUI point), and the points of
    // the lower screen, clear of the panel, where the map shows something lit.
    auto light = [](const drawtest::Shown& shown, double x, double y) {
        const uint32_t p = shown.At(shown.viewX + x, shown.viewY + y);
        return p == 0xFFFFFFFF ? -1.0 : double((p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF));
    };
    const drawtest::Shown before = DrawnFrame();
    ASSERT_FALSE(before.pixels.empty()) << "no frame was read back";
    std::vector<std::pair<double, double>> lit;
    double litBefore = 0;
    for (double y = 60; y < 180; y += 1) {
        for (double x = 0; x < 320; x += 1) {
            if (light(before, x, y) < 150) continue;
            lit.emplace_back(x, y);
            litBefore += light(before, x, y);
        }
    }
    ASSERT_GT(lit.size(), 200u) << "the map shows too little light to see it dimmed";

    const Val panel = Panel();
    for (int tries = 0; tries < 5 && V(panel, mothMenu) != 1; ++tries) Press(kJump);
    ASSERT_EQ(V(panel, mothMenu), 1) << "the confirm opened no hint offer" << Where();
    ASSERT_TRUE(Until([&] {
        Val slides = F().Of(panel)[guiTransitions];
        return V(panel, mothMenuAlpha) >= kSheetAlpha - 1e-9 && ToReal(slides[1.0]) == ToReal(slides[0.0]) &&
               ToReal(slides[3.0]) == ToReal(slides[2.0]);
    }, 120)) << "the sheet never faded in, or the cursor and the icon never slid in";
    const drawtest::Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty());
    double litAfter = 0;
    for (const auto& [x, y] : lit) litAfter += light(shown, x, y);
    EXPECT_NEAR(litAfter / litBefore, 1 - kSheetAlpha, 0.03) << "the map is not dimmed by the sheet";

    const double frame = V(panel, iF);
    Val row = F().Of(panel)[mothSlot][V(panel, mothSlotValue)];
    const double rowY = V(panel, statsY);
    EXPECT_GT(DrawnAt(shown, a::kSpriteMothCursor, frame, V(panel, statsX) + ToReal(row[2.0]), rowY + 7), 0)
        << "no cursor at the selected offer";
    EXPECT_GT(DrawnAt(shown, a::kSpriteStarCoin, frame, 8, rowY + 13), 0) << "no coin counter's icon";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
