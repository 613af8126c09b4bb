// Game code names every asset through the asset table's constants: the scan
// finds a file's own asset numbers, and no game file keeps one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/game/AssetNumberScan.h"

namespace {

using game::scan::LocalAssetNumbers;

// Joins the `what` of the findings with single spaces, in the order the scan reports them. No
// findings give "", which is how a sample says that nothing may be flagged. Line and context are
// left out, so they need checks of their own.
std::string Whats(const std::vector<game::scan::Finding>& found) {
    std::string out;
    for (const auto& f : found) out += (out.empty() ? "" : " ") + f.what;
    return out;
}

// One piece of source text and what the scan must say of it. The text is only scanned, never
// compiled, so it may use names it doesn't declare.
struct Sample {
    const char* name;
    const char* text;
    // The order is that of the scan's passes first and of the text second. In the struct table
    // sample 248 leads because assignments are checked before table rows (821 272 187), and the
    // comparison with 249 comes last.
    const char* found;  // the numbers and constants reported, in order
};

// Each sample covers one way a number can reach a call that takes an asset. Constants are learned
// from the whole text before anything is checked, so kTurtle is found though it is declared below
// its use. Names with no known number, such as kZiv or kHopper, aren't reported. A looped array is
// reported by its loop variable (hut), an indexed one by the array's name (kSounds).
TEST(AssetNames, TheScanFindsAFilesOwnAssetNumbersWhereAnAssetIsTaken) {
    const Sample samples[] = {
        {"a constant of the file taken as an object",
         "constexpr int32_t kPlayers = 1224;\n"
         "void F() { for (auto p : With(Obj(kPlayers))) {} }\n",
         "kPlayers"},
        {"numbers written in the call", "Val a = Spr(2055); Val b = AssetRef(REF_SOUND, 160);\n", "2055 160"},
        {"each branch of a choice", "Val s = Snd(duck ? 185 : kTurtle);\nconstexpr int kTurtle = 352;\n",
         "185 kTurtle"},
        {"the base of a run of assets", "Val s = Spr(2421 + n);\n", "2421"},
        {"a constant compared with an instance's object",
         "constexpr int32_t kHead = 550;\nbool h = Eq(self[object_index], kHead) || ToInt(other[object_index]) != kHead;\n",
         "kHead kHead"},
        {"a helper of the file whose parameter is a sprite",
         "constexpr int32_t kPuff = 2081;\nvoid Effect(kwl::Frame& f, int32_t sprite, const Val& x) { }\n"
         "void G() { Effect(*this, kPuff, 0); }\n",
         "kPuff"},
        {"an array of numbers, indexed or looped over",
         "constexpr int32_t kSounds[] = {0, 246, 254};\nconstexpr int32_t kHuts[] = {196, 198};\n"
         "void H() { Snd(kSounds[m]); for (int32_t hut : kHuts) Rm(hut); }\n",
         "kSounds hut"},
        {"several constants in one declaration",
         "constexpr int32_t kDuckCry = 191, kDuckAction = 185;\nconstexpr double kGain = 0.8, kOther = 2;\n"
         "Val s = Snd(duck ? kDuckCry : kDuckAction); Val t = Snd(kOther);\n",
         "kDuckCry kDuckAction kOther"},
        {"a constant of an included header, reached through its namespace",
         "Val e = Obj(c::kEffect);\n", "kEffect"},
        {"a helper of the file that hands its number on to a taker",
         "bool IsObj(const Val& v, int32_t index) { return Eq(v, Obj(index)); }\n"
         "void F() { if (IsObj(base, 470)) {} if (IsObj(base, kDrop)) {} }\nconstexpr int32_t kDrop = 674;\n",
         "470 kDrop"},
        {"number lists a helper compares one by one, or hands on",
         "bool IsAny(const Val& v, std::initializer_list<int32_t> list) {\n"
         "    for (int32_t index : list) if (Eq(v, Obj(index))) return true;\n    return false;\n}\n"
         "struct M { bool Marker(std::initializer_list<int32_t> ids) { return IsAny(t, ids); } };\n"
         "void F() { IsAny(base, {195, kIce}); Marker({531}); Marker(v ? std::initializer_list<int32_t>{542} : "
         "std::initializer_list<int32_t>{535}); }\n",
         "195 531 542 535"},
        {"case labels of a switch over an object, a room or a value a taker is given",
         "void F() {\n"
         "    switch (ToInt(self[object_index])) { case 484: break; case kLayer: break; default: break; }\n"
         "    switch (ToInt(self[room])) { case 37: mothHut = 37; break; }\n"
         "    if (IsTrue(Call(fn::place_meeting, 0, 0, Obj(e.key)))) {}\n"
         "    switch (e.key) { case 29: break; }\n}\nconstexpr int32_t kLayer = 482;\n",
         "484 kLayer 37 29"},
        {"struct tables whose fields reach a taker, their list fields and comparisons",
         "struct Look { int mount, sprite, sound; bool stops; };\n"
         "const Look kLooks[] = {{oVorido, 821, 272, false}, {kZiv, kSpriteHit, -1, true}};\n"
         "struct Death { std::initializer_list<int32_t> kinds; int32_t sound; };\n"
         "const Death kDeaths[] = {{{187, kHopper}, kSoundPop}};\n"
         "void F() {\n"
         "    for (const Look& look : kLooks) { Spr(look.sprite); Snd(look.sound); Obj(look.mount); }\n"
         "    for (const Death& row : kDeaths) { for (int32_t k : row.kinds) Obj(k); int32_t sound = row.sound;\n"
         "        if (row.sound == 249) sound = 248; Snd(sound); }\n}\n",
         "248 821 272 187 249"},
        {"braced lists a loop walks into a taker",
         "void F() { for (int32_t object : {540, kSpawn}) Call(fn::instance_activate_object, Obj(object)); }\n"
         "constexpr int32_t kSpawn = 1184;\n",
         "540 kSpawn"},
        {"struct tables whose fields a taker reads through a pointer",
         "struct Kind { int32_t object; int32_t run, idle; };\nconst Kind kKinds[] = {{oVorido, 846, kIdle}};\n"
         "void F(const Kind* kind) { Spr(turning ? kind->run : kind->idle); }\nconstexpr int32_t kIdle = 849;\n",
         "846 kIdle"},
    };
    // Stands in for the headers a file includes. The scan learns constants from it but reports
    // nothing in it: c::kEffect is flagged where the sample uses it, while the 304 here is not.
    const std::string header = "namespace game::contact {\nconstexpr int32_t kEffect = 304;\n}\n";
    for (const Sample& s : samples) {
        // EXPECT rather than ASSERT, so that one failing sample doesn't hide the ones after it.
        EXPECT_EQ(Whats(LocalAssetNumbers(s.text, header)), s.found) << s.name;
    }
    // The line of a finding is the line of the call.
    const auto found = LocalAssetNumbers("int a;\n\nVal s = Snd(160);\n");
    // Must stop the test on a mismatch, since found[0] is read next.
    ASSERT_EQ(found.size(), 1u);
    // Lines count from 1, and two line breaks come before the call.
    EXPECT_EQ(found[0].line, 3);
    EXPECT_EQ(found[0].context, "Snd(...)");
}

// The other half of the contract: what must stay unreported. kCountMax and kLanding are learned as
// number constants, yet pass because neither reaches an asset argument. In `kind == 1 ? oSpawn :
// oMove` only the branches are looked at, and in `kSpriteWindFirst + 2 * n` only the base. The -4
// passes because a literal has to be digits alone.
TEST(AssetNames, PlainNumbersAndTheTablesConstantsAreNotFlagged) {
    const Sample samples[] = {
        {"the table's constants",
         "using game::assets::pPlayer;\nVal p = Obj(pPlayer); Val s = Spr(game::assets::kSpriteHudCoin);\n", ""},
        {"plain numbers beside assets",
         "constexpr double kCountMax = 9999;\nconstexpr int32_t kLanding = 7;\n"
         "void F() { x = Call(fn::clamp, x - 1, 0, kCountMax); if (Eq(self[state], kLanding)) {} }\n",
         ""},
        {"a number in the condition of a choice or in an offset",
         "Val o = Obj(kind == 1 ? oSpawn : oMove); Val s = Spr(kSpriteWindFirst + 2 * n);\n", ""},
        {"numbers in comments and strings",
         "// Obj(1224) is every player\nVal t = \"Spr(2055)\"_s;\n/* Snd(160) */\n", ""},
        {"no one is not an asset", "Val none = AssetRef(REF_OBJECT, -4);\n", ""},
        {"a plain array looped over", "constexpr double kSteps[] = {0.5, 1.5};\nfor (double s : kSteps) F(s);\n", ""},
        {"switches and lists over plain numbers",
         "void F(int32_t count, std::initializer_list<int32_t> steps) { for (int32_t s : steps) G(s); }\n"
         "void H() { F(3, {1, 2}); switch (ToInt(self[state])) { case 7: break; } }\n"
         "bool IsObj(const Val& v, int32_t index) { return Eq(v, Obj(index)); }\nvoid K() { switch (n) { case 2: break; } }\n"
         "void L() { for (int32_t step : {1, 2}) Wait(step); x = a->b - 3; }\n",
         ""},
    };
    for (const Sample& s : samples) {
        // No header text is given here, so a constant counts only if the sample declares it with a
        // number; the table's names therefore pass.
        EXPECT_EQ(Whats(LocalAssetNumbers(s.text)), s.found) << s.name;
    }
}

// Returns the bytes unchanged, or an empty string when the file is empty or can't be opened.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Scans each source file together with the headers it includes directly; headers included by those
// headers are not followed.
TEST(AssetNames, NoGameFileKeepsAnAssetNumberOfItsOwn) {
    namespace fs = std::filesystem;
    const fs::path root = KW_SOURCE_DIR;
    // The directory walk below would throw on a missing folder; this ends the test with the path
    // instead.
    ASSERT_TRUE(fs::is_directory(root / "game")) << root;
    // The `re` delimiter is needed because the pattern itself contains `)"`, which would end a
    // plain raw string.
    static const std::regex include(R"re(#include "(game/[^"]+)")re");
    int scanned = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "game")) {
        const fs::path& path = entry.path();
        if (path.extension() != ".cpp" && path.extension() != ".h") continue;
        // The table itself is where the numbers live.
        if (path.parent_path().filename() == "assets") continue;
        const std::string text = ReadFile(path);
        std::string shared;
        // The iterator refers into `text`, which must stay alive and unchanged during the loop.
        for (std::sregex_iterator m(text.begin(), text.end(), include), end; m != end; ++m) {
            const fs::path header = root / (*m)[1].str();
            // Headers of the asset table are left out: if their constants were learned as shared
            // ones, every proper use of the table would be flagged.
            if (header.parent_path().filename() != "assets" && fs::exists(header)) shared += ReadFile(header);
        }
        ++scanned;
        // Forward slashes on every platform.
        const std::string file = fs::relative(path, root).generic_string();
        for (const auto& f : LocalAssetNumbers(text, shared)) {
            // Doesn't stop the test, so one run lists the findings of all files.
            ADD_FAILURE() << file << ":" << f.line << ": " << f.what << " in " << f.context
                          << " is an asset number of the file's own; name the asset through game/assets";
        }
    }
    // Without this, a walk that matched no file would pass.
    EXPECT_GT(scanned, 0);
}

}  // namespace
