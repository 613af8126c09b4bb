// The language chunk: languages, entry ids and texts read from a package
// built here.
#include <gtest/gtest.h>

#include <string>

#include "runner/room/Language.h"
#include "tests/room/AssetFixture.h"
#include "tools/pack/Chunks_Language.h"

using namespace assettest;

namespace {

using Languages = AssetGame;

std::string Or(const char* text) { return text != nullptr ? text : "<null>"; }

TEST_F(Languages, TableHoldsEveryLanguageAndTheFirstIsCurrent) {
    Extra extra;
    extra.write = [](pack::Builder& b) {
        pack::WriteLanguages(b, {"hello", "bye"},
                             {{"English", "GB", {"Hello", "Bye"}}, {"Deutsch", "DE", {"Hallo", std::nullopt}}},
                             0xDEADBEEF);  // the first word is not read
    };
    ASSERT_TRUE(Load(extra)) << console.text;
    const LanguageTable& t = g_LanguageTable;
    EXPECT_EQ(t.languageCount, 2);
    EXPECT_EQ(t.entryCount, 2);
    EXPECT_EQ(t.current, 0);
    EXPECT_EQ(Or(t.entryIds[1]), "bye");
    EXPECT_EQ(Or(t.languages[0].name), "English");
    EXPECT_EQ(Or(t.languages[1].region), "DE");
    EXPECT_EQ(Or(t.languages[1].texts[0]), "Hallo");
    EXPECT_EQ(t.languages[1].texts[1], nullptr);  // offset 0: no text, not an empty one
}

TEST_F(Languages, NoEntriesOrNoLanguagesLeaveAnEmptyTable) {
    Extra extra;
    extra.write = [](pack::Builder& b) { pack::WriteLanguages(b, {}, {{"English", "GB", {}}, {"Deutsch", "DE", {}}}); };
    ASSERT_TRUE(Load(extra)) << console.text;
    EXPECT_EQ(g_LanguageTable.languageCount, 0);
    EXPECT_EQ(g_LanguageTable.entryCount, 0);
    EXPECT_EQ(g_LanguageTable.current, -1);

    // A package without the chunk after one with it: nothing is left over.
    ASSERT_TRUE(Load()) << console.text;
    EXPECT_EQ(g_LanguageTable.current, -1);
}

TEST_F(Languages, CountsPastTheChunkRefuseTheLoad) {
    Extra extra;
    extra.write = [](pack::Builder& b) {
        pack::Chunk c = b.AddChunk("LANG");
        c.U32(1);
        c.U32(0x10000000u);
        c.U32(0x10000000u);
    };
    EXPECT_FALSE(Load(extra));
    EXPECT_TRUE(console.Has("LANG: a language record does not lie inside the game file\n")) << console.text;
    EXPECT_EQ(g_LanguageTable.current, -1);
}

}  // namespace
