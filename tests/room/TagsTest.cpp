// Asset tags: the TAGS chunk of a package built here, and the tag built-ins
// reading, adding, removing and searching tags.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/room/TagManager.h"
#include "tests/room/AssetFixture.h"
#include "tools/pack/Chunks_Tags.h"

using namespace assettest;

namespace {

// The tag table that the Tags tests start from. "enemy" sits on a sprite and on an object, so a
// search by tag can be narrowed by kind, and "Boss" has a capital so that case can be tested. The
// script is keyed by 100000 + kAddScript, the same index its reference later carries. sOnly gets
// no entry, which lets tests use it as an asset without tags.
void WriteGameTags(pack::Builder& b) {
    pack::WriteTags(b, {"enemy", "Boss", "flying"},
                    {{pack::AssetKey(ASSET_SPRITE, kPlayerSprite), {"enemy", "flying"}},
                     {pack::AssetKey(ASSET_OBJECT, kChild), {"enemy"}},
                     {pack::AssetKey(ASSET_SCRIPT, 100000 + kAddScript), {"Boss"}}});
}

// Keeps the array's order, so a direct comparison with the result also checks the order of the
// tags.
std::vector<std::string> Texts(const Arg& array) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < array.Length(); ++i) out.push_back(array.At(i).Text());
    return out;
}

// For answers whose order the tests do not rely on. The expected list must then be written in
// ascending order, capitals before small letters.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

using Strings = std::vector<std::string>;

// Loads the tagged package anew before each test, so every test can count on the entries of
// WriteGameTags.
class Tags : public AssetGame {
protected:
    void SetUp() override {
        AssetGame::SetUp();
        Extra extra;
        extra.write = WriteGameTags;
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // package that did not load.
        ASSERT_TRUE(Load(extra)) << console.text;
    }
    static Arg Sprite(int32_t i) { return Arg::Ref(REF_SPRITE, i); }
    static Arg List(std::vector<Arg> v) { return Arg::Array(std::move(v)); }
};

TEST_F(Tags, PackageTagsAnswerTheQueries) {
    // An asset can be named by its text, by a reference, or by a plain number together with its
    // kind. The next calls go through the three forms.
    EXPECT_EQ(Texts(Call("asset_get_tags", {Arg("sPlayer")})), (Strings{"enemy", "flying"}));
    EXPECT_EQ(Texts(Call("asset_get_tags", {Sprite(kPlayerSprite)})), (Strings{"enemy", "flying"}));
    EXPECT_EQ(Texts(Call("asset_get_tags", {Arg(double(kChild)), Arg(double(ASSET_OBJECT))})), (Strings{"enemy"}));
    EXPECT_EQ(Texts(Call("asset_get_tags", {Arg("scr_add")})), (Strings{"Boss"}));
    EXPECT_EQ(Call("asset_get_tags", {Arg("sOnly")}).Length(), 0);

    EXPECT_EQ(Sorted(Texts(Call("tag_get_assets", {Arg("enemy")}))), (Strings{"oChild", "sPlayer"}));
    // A list of tags matches an asset that has at least one of them: sPlayer has only "flying" and
    // scr_add only "Boss", yet both are found.
    EXPECT_EQ(Sorted(Texts(Call("tag_get_assets", {List({Arg("Boss"), Arg("flying")})}))),
              (Strings{"sPlayer", "scr_add"}));
    EXPECT_EQ(Call("tag_get_assets", {Arg("nobody")}).Length(), 0);

    // Two assets carry "enemy"; the kind argument leaves only the sprite.
    Arg sprites = Call("tag_get_asset_ids", {Arg("enemy"), Arg(double(ASSET_SPRITE))});
    ASSERT_EQ(sprites.Length(), 1);
    EXPECT_EQ(sprites.At(0).RefType(), REF_SPRITE);
    EXPECT_EQ(sprites.At(0).RefIndex(), kPlayerSprite);
    Arg scripts = Call("tag_get_asset_ids", {Arg("Boss"), Arg(double(ASSET_SCRIPT))});
    ASSERT_EQ(scripts.Length(), 1);
    EXPECT_EQ(scripts.At(0).RefIndex(), 100000 + kAddScript);
    // Every kind: each reference carries its own asset's kind.
    Arg every = Call("tag_get_asset_ids", {Arg("enemy"), Arg(-1.0)});
    std::vector<uint32_t> types;
    for (int32_t i = 0; i < every.Length(); ++i) types.push_back(every.At(i).RefType());
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<uint32_t>{REF_OBJECT, REF_SPRITE}));
    EXPECT_EQ(Reports(), 0);
}

// Shaders and particle system resources carry tags like every other asset:
// from the package, by name and in the answers that name assets.
TEST_F(AssetGame, ShadersAndParticleSystemsCarryTags) {
    Extra extra;
    extra.write = [](pack::Builder& b) {
        // The tagged shader and particle system have to be in the package too, or the names
        // "shGlow" and "psSparks" would have nothing to resolve to.
        WriteShadersAndParticleSystems(b);
        pack::WriteTags(b, {"glow"},
                        {{pack::AssetKey(ASSET_SHADER, kGlowShader), {"glow"}},
                         {pack::AssetKey(ASSET_PARTICLE_SYSTEM, kSparksSystem), {"glow"}}});
    };
    ASSERT_TRUE(Load(extra)) << console.text;
    EXPECT_EQ(Texts(Call("asset_get_tags", {Arg("shGlow")})), (Strings{"glow"}));
    EXPECT_EQ(Sorted(Texts(Call("tag_get_assets", {Arg("glow")}))), (Strings{"psSparks", "shGlow"}));

    // "fx" is not in the package's tag list, so this also checks that a tag first added at run
    // time can be tested and searched for.
    EXPECT_EQ(Call("asset_add_tags", {Arg("psSparks"), Arg("fx")}).Real(), 1);
    EXPECT_EQ(Call("asset_has_tags", {Arg("psSparks"), Arg("fx")}).Real(), 1);
    Arg ids = Call("tag_get_asset_ids", {Arg("fx"), Arg(double(ASSET_PARTICLE_SYSTEM))});
    ASSERT_EQ(ids.Length(), 1);
    EXPECT_EQ(ids.At(0).RefType(), Asset_RefType(ASSET_PARTICLE_SYSTEM));
    EXPECT_EQ(ids.At(0).RefIndex(), kSparksSystem);
    EXPECT_EQ(Reports(), 0);
}

TEST_F(Tags, AddingTagsOnceEachAndNewTagsBecomeKnown) {
    EXPECT_EQ(Call("asset_add_tags", {Arg("sOnly"), List({Arg("a"), Arg("a"), Arg("b")})}).Real(), 1);
    EXPECT_EQ(Texts(Call("asset_get_tags", {Arg("sOnly")})), (Strings{"a", "b"}));
    // The result tells whether anything was added: the same list gave 1 on a bare asset and gives
    // 0 once both tags are there. An empty text also adds nothing.
    EXPECT_EQ(Call("asset_add_tags", {Arg("sOnly"), List({Arg("a"), Arg("a"), Arg("b")})}).Real(), 0);
    EXPECT_EQ(Call("asset_add_tags", {Arg("sOnly"), Arg("")}).Real(), 0);
    EXPECT_EQ(Sorted(Texts(Call("tag_get_assets", {Arg("b")}))), (Strings{"sOnly"}));
    // Tags are case-sensitive.
    EXPECT_EQ(Call("asset_has_tags", {Arg("sPlayer"), Arg("Enemy")}).Real(), 0);
    EXPECT_EQ(Call("asset_has_tags", {Arg("scr_add"), Arg("boss")}).Real(), 0);
}

// Each row is one call and its result. A list with no texts in it gives the test's starting
// answer, 1 for "all" and 0 for "any", but an asset without a tag list gives 0 before that
// matters.
TEST_F(Tags, AllAndAnyTests) {
    const struct {
        const char* builtin;
        const char* asset;
        Arg tags;
        double result;
    } cases[] = {
        {"asset_has_tags", "sPlayer", List({Arg("enemy"), Arg("flying")}), 1},
        {"asset_has_tags", "sPlayer", List({Arg("enemy"), Arg("x")}), 0},  // x is no tag at all
        {"asset_has_any_tag", "sPlayer", List({Arg("enemy"), Arg("x")}), 1},
        {"asset_has_any_tag", "sPlayer", Arg("Boss"), 0},
        {"asset_has_tags", "sPlayer", List({Arg(1.0), Arg(2.0)}), 1},  // no texts: the mode
        {"asset_has_any_tag", "sPlayer", List({Arg(1.0), Arg(2.0)}), 0},
        {"asset_has_tags", "sOnly", List({Arg(1.0)}), 0},  // no tag list
        {"asset_has_tags", "nothing", Arg("enemy"), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(c.builtin, {Arg(c.asset), c.tags}).Real(), c.result) << c.builtin << " " << c.asset;
    }
    // Cleared before each call, since the comparisons below are with the whole console text and
    // not with a part of it.
    console.text.clear();
    EXPECT_EQ(Call("asset_has_tags", {Arg("sPlayer"), List({})}).Real(), 0);
    EXPECT_EQ(console.text, "asset_has_tag: array parameter 2 invalid\n");
    console.text.clear();
    // Both built-ins print the same "asset_has_tag" prefix. These lines only go to the console;
    // the count of reports stays 0.
    EXPECT_EQ(Call("asset_has_any_tag", {Arg("sPlayer"), Arg(4.0)}).Real(), 0);
    EXPECT_EQ(console.text, "asset_has_tag: parameter 2 should be string or array of strings\n");
    EXPECT_EQ(Reports(), 0);
}

TEST_F(Tags, RemovingMovesTheLastTagIntoTheGapAndClearingKeepsTheList) {
    Call("asset_add_tags", {Arg("sOnly"), List({Arg("a"), Arg("b"), Arg("c")})});
    EXPECT_EQ(Call("asset_remove_tags", {Arg("sOnly"), Arg("b")}).Real(), 1);
    EXPECT_EQ(Texts(Call("asset_get_tags", {Arg("sOnly")})), (Strings{"a", "c"}));
    Call("asset_add_tags", {Arg("sOnly"), Arg("b")});
    // The step that shows the order is not kept: the list is now a, c, b, and removing "a" moves
    // the last tag to the front, giving b, c. Closing the gap in order would give c, b.
    EXPECT_EQ(Call("asset_remove_tags", {Arg("sOnly"), Arg("a")}).Real(), 1);
    EXPECT_EQ(Texts(Call("asset_get_tags", {Arg("sOnly")})), (Strings{"b", "c"}));
    EXPECT_EQ(Call("asset_remove_tags", {Arg("sOnly"), Arg("zzz")}).Real(), 0);

    EXPECT_EQ(Call("asset_clear_tags", {Arg("tsGround")}).Real(), 0);  // never had tags
    EXPECT_EQ(Call("asset_clear_tags", {Arg("sOnly")}).Real(), 1);
    EXPECT_EQ(Call("asset_get_tags", {Arg("sOnly")}).Length(), 0);
    // The result says whether the asset has a list, not whether the list held tags, so clearing
    // twice gives 1 both times while tsGround gives 0.
    EXPECT_EQ(Call("asset_clear_tags", {Arg("sOnly")}).Real(), 1);  // the list stays
}

TEST_F(Tags, AssetArgumentErrors) {
    const struct {
        const char* builtin;
        std::vector<Arg> args;
        const char* error;
    } cases[] = {
        {"asset_add_tags", {Arg(1.0), Arg("a")}, "asset_add_tags() - asset type argument is required for numeric asset indexes"},
        {"asset_get_tags", {Arg("oChild"), Arg(double(ASSET_SPRITE))},
         "asset_get_tags() - asset 'oChild' is a object, but optional asset type argument specified a sprite"},
        {"asset_has_any_tag", {Arg::Ref(REF_PATH, kRoute), Arg("a"), Arg(double(ASSET_ROOM))},
         "asset_has_any_tag() - asset 'pRoute' is a path, but optional asset type argument specified a room"},
        {"asset_clear_tags", {}, "asset_clear_tags() - wrong number of arguments"},
        {"asset_remove_tags", {Arg("sOnly")}, "asset_remove_tags() - wrong number of arguments"},
        {"tag_get_assets", {Arg("a"), Arg("b")}, "tag_get_assets() - wrong number of arguments"},
        {"tag_get_asset_ids", {Arg("a")}, "tag_get_asset_ids() - wrong number of arguments"},
    };
    for (const auto& c : cases) {
        // Without this, a row that raised no error could pass or fail on the message of the row
        // before.
        Error_ClearLast();
        Call(c.builtin, c.args);
        EXPECT_EQ(LastError(), c.error);
    }
    // The kind argument may agree with a name.
    Error_ClearLast();
    EXPECT_EQ(Call("asset_has_tags", {Arg("oChild"), Arg("enemy"), Arg(double(ASSET_OBJECT))}).Real(), 1);
    EXPECT_EQ(LastError(), "");
}

// A chunk of another version leaves the store empty and the load goes on;
// counts and offsets that leave the file refuse the package.
using TagChunk = AssetGame;

TEST_F(TagChunk, OtherVersionIsPassedOver) {
    Extra extra;
    // The last argument is the chunk's version, 2 where the loader expects 1.
    extra.write = [](pack::Builder& b) { pack::WriteTags(b, {"x"}, {{pack::AssetKey(1, 0), {"x"}}}, 2); };
    // The version line is an error line: the error console's file gets it.
    const std::string output = testing::TempDir() + "kw_tags_output_" + std::to_string(getpid()) + ".log";
    // A file left under this name by an earlier run would mix old lines into the text read back.
    std::remove(output.c_str());
    Console_SetLogFiles(output.c_str(), nullptr);
    // The result is kept and asserted only after the log is detached and the file deleted, because
    // a failing ASSERT returns at once and would skip both steps.
    const bool loaded = Load(extra);
    Console_SetLogFiles(nullptr, nullptr);
    std::ifstream file(output);
    const std::string logged((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(output.c_str());
    ASSERT_TRUE(loaded);
    EXPECT_NE(logged.find("unknown TAGS_VERSION:2 expected:1\n"), std::string::npos) << logged;
    EXPECT_TRUE(console.Has("unknown TAGS_VERSION:2 expected:1\n"));
    EXPECT_EQ(Call("asset_get_tags", {Arg("sPlayer")}).Length(), 0);
    // The empty store still takes tags.
    EXPECT_EQ(Call("asset_add_tags", {Arg("sPlayer"), Arg("x")}).Real(), 1);
}

// Each writer builds a chunk by hand in the order version, tag count, tag text offsets, asset
// count, asset record offsets, with one value out of range. The expected line shows which check
// refused it.
TEST_F(TagChunk, OffsetsOutsideTheFileRefuseTheLoad) {
    const struct {
        void (*write)(pack::Builder& b);
        const char* line;
    } cases[] = {
        {[](pack::Builder& b) {
             pack::Chunk c = b.AddChunk("TAGS");
             c.U32(1);
             c.U32(1);
             c.U32(0x7FFFFFF0u);  // a tag text far past the end
             c.U32(0);
         },
         "TAGS: a tag text does not lie inside the game file\n"},
        {[](pack::Builder& b) {
             pack::Chunk c = b.AddChunk("TAGS");
             c.U32(1);
             // At four bytes an offset this count needs 0x100000000 bytes, which becomes 0 in 32
             // bits, so a size worked out that narrowly would seem to fit.
             c.U32(0x40000000u);  // more tags than the chunk holds
         },
         "TAGS: the tag list does not lie inside the game file\n"},
        {[](pack::Builder& b) {
             pack::Chunk c = b.AddChunk("TAGS");
             c.U32(1);
             // No tags, so the tag list passes and the load gets as far as the asset records.
             c.U32(0);
             c.U32(1);
             // Only 16 below the 32-bit limit: adding a record size of 16 or more in 32 bits would
             // wrap round to a small offset.
             c.U32(0xFFFFFFF0u);  // an asset record past the end
         },
         "TAGS: an asset record does not lie inside the game file\n"},
    };
    for (const auto& c : cases) {
        // The text of an earlier case must not satisfy the search for this case's line.
        console.text.clear();
        Extra extra;
        extra.write = c.write;
        EXPECT_FALSE(Load(extra));
        EXPECT_TRUE(console.Has(c.line)) << console.text;
    }
}

}  // namespace
