// Asset lookup across kinds: the lookup order by name, reference values,
// names by kind, asset_get_index, asset_get_type and asset_get_ids, and the
// order the resource built-ins are registered in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "tests/room/AssetFixture.h"

using namespace assettest;

namespace {

// Resolves asset names, indices and typed references against a package loaded fresh for each test,
// and compares the answers with the fixture's index constants. The Asset_ functions are called
// directly, while the script built-ins go through Call, so both ways into the same tables are
// covered. SetUp has to load the package before any lookup, because names, slots and id lists come
// from the loaded game. A second fixture loads a package with shaders and particle systems added.
// The last test needs only the registration order of the built-ins, which it reads with
// RegistryIndex.
class AssetLookup : public AssetGame {
protected:
    void SetUp() override {
        AssetGame::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no lookup runs on a package
        // that failed to load; the console text then says why.
        ASSERT_TRUE(Load()) << console.text;
    }
};

// Scans the built-in rows from id 0 and returns the first id with this name, or -1 when no row has
// it. Tests ask here instead of writing ids down, so adding a row does not break them.
int32_t RegistryIndex(const char* name) {
    for (int32_t id = 0; id < Builtin_Count(); ++id) {
        // Cleared for each row, so a row that sets no name cannot match through the name of the
        // row before it.
        const char* rowName = nullptr;
        Builtin_GetEntry(id, &rowName, nullptr, nullptr);
        if (rowName != nullptr && std::string(rowName) == name) return id;
    }
    return -1;
}

// Scripts and built-in functions share one index range and one kind: a game script is its slot
// plus 100000, a built-in function is its plain registry id, and both come back as ASSET_SCRIPT.
TEST_F(AssetLookup, FindByNameFollowsTheKindOrder) {
    const struct {
        const char* name;
        int32_t index;
        int32_t kind;
    } cases[] = {
        {"oChild", kChild, ASSET_OBJECT},
        {"shared", kSharedObject, ASSET_OBJECT},  // an object and a sprite: the object
        {"sOnly", kOnlySprite, ASSET_SPRITE},
        {"tsGround", kTiles, ASSET_TILESET},
        {"pRoute", kRoute, ASSET_PATH},
        {"tlIntro", kIntro, ASSET_TIMELINE},
        {"scr_add", 100000 + kAddScript, ASSET_SCRIPT},
        {"sprite_exists", RegistryIndex("sprite_exists"), ASSET_SCRIPT},
        {"rmFirst", kFirstRoom, ASSET_ROOM},
    };
    for (const auto& c : cases) {
        // -7 matches no expected kind, so the kind check passes only when the call really wrote
        // one.
        int32_t kind = -7;
        EXPECT_EQ(Asset_FindByName(c.name, &kind), c.index) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
    int32_t kind = -7;
    EXPECT_EQ(Asset_FindByName("OCHILD", &kind), -1);  // case matters
    EXPECT_EQ(Asset_FindByName("nothing", &kind), -1);
    EXPECT_EQ(kind, -7);  // left as it was
}

// A null name is the answer for an empty slot, for an index outside the table and for a kind that
// has no names. A kind's own name is never null here: an unlisted kind reads "unknown".
TEST_F(AssetLookup, NamesAndKindNames) {
    EXPECT_STREQ(Asset_GetName(kGrand, ASSET_OBJECT), "oGrand");
    EXPECT_EQ(Asset_GetName(kEmptyObject, ASSET_OBJECT), nullptr);
    EXPECT_STREQ(Asset_GetName(100000 + kAddScript, ASSET_SCRIPT), "scr_add");
    EXPECT_EQ(Asset_GetName(100000 + kEmptyScript, ASSET_SCRIPT), nullptr);
    // The expected name is read from registry row 5 itself, so the test holds whichever function
    // is registered there.
    EXPECT_STREQ(Asset_GetName(5, ASSET_SCRIPT), [] {
        const char* n = nullptr;
        Builtin_GetEntry(5, &n, nullptr, nullptr);
        return n;
    }());
    // The count is one past the last built-in id and still far below 100000, so it is neither a
    // built-in function nor a game script.
    EXPECT_EQ(Asset_GetName(Builtin_Count(), ASSET_SCRIPT), nullptr);
    EXPECT_EQ(Asset_GetName(0, ASSET_TILEMAP), nullptr);
    EXPECT_EQ(Asset_GetName(-1, ASSET_SPRITE), nullptr);
    EXPECT_STREQ(Asset_GetKindName(ASSET_TILESET), "tile set");
    EXPECT_STREQ(Asset_GetKindName(ASSET_ANIMCURVE), "animation curve");
    // 12 is what asset_get_type answers for a tile map reference, yet it has no kind name.
    EXPECT_STREQ(Asset_GetKindName(12), "unknown");
    EXPECT_STREQ(Asset_GetKindName(40), "unknown");
}

// A name gives a typed reference, but a reference passed in gives back its bare index as a real.
// The path reference therefore yields ASSET_PATH as its type and plain kRoute as its index, while
// a ds_list reference is no asset and yields -1 for both.
TEST_F(AssetLookup, AssetGetIndexAndType) {
    const struct {
        Arg argument;
        double type;          // asset_get_type
        uint32_t refType;     // asset_get_index: a reference of this type, or 0 for a number
        double index;
    } cases[] = {
        {Arg("sOnly"), ASSET_SPRITE, REF_SPRITE, kOnlySprite},
        {Arg("shared"), ASSET_OBJECT, REF_OBJECT, kSharedObject},
        {Arg("scr_add"), ASSET_SCRIPT, REF_SCRIPT, 100000 + kAddScript},
        {Arg("nothing"), -1, 0, -1},
        {Arg(3.0), -1, 0, -1},  // a number is looked up as the text "3"
        {Arg::Ref(REF_PATH, kRoute), ASSET_PATH, 0, kRoute},
        {Arg::Ref(REF_TILEMAP, 9), 12, 0, 9},
        {Arg::Ref(REF_DS_LIST, 2), -1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Value_GetText(&c.argument.v));
        EXPECT_EQ(Call("asset_get_type", {c.argument}).Real(), c.type);
        Arg index = Call("asset_get_index", {c.argument});
        if (c.refType != 0) {
            EXPECT_EQ(index.RefType(), c.refType);
            EXPECT_EQ(index.RefIndex(), c.index);
        } else {
            // The value's kind is checked beside its number, so a result of another kind is not
            // accepted for its index alone.
            EXPECT_EQ(index.Kind(), VALUE_REAL);
            EXPECT_EQ(index.Real(), c.index);
        }
    }
    // The reference to a built-in function carries the registry id without the 100000 that game
    // scripts have added.
    Arg builtin = Call("asset_get_index", {Arg("sprite_exists")});
    EXPECT_EQ(builtin.RefType(), REF_SCRIPT);
    EXPECT_EQ(builtin.RefIndex(), RegistryIndex("sprite_exists"));
    // Unknown names and references to non-assets are ordinary answers of -1 and must not raise a
    // report.
    EXPECT_EQ(Reports(), 0);
}

// The ids come back as an array of references in ascending slot order. The script list holds game
// scripts only, starting at 100000, with no built-in functions; a kind without assets, or an
// unknown one such as 99, gives an empty array.
TEST_F(AssetLookup, AssetGetIdsListsEveryAssetOfAKind) {
    const struct {
        int32_t kind;
        std::vector<int32_t> ids;
    } cases[] = {
        {ASSET_OBJECT, {kBase, kChild, kGrand, kSharedObject}},  // no empty slot, no internal object
        {ASSET_SPRITE, {kPlayerSprite, kSharedSprite, kOnlySprite}},
        {ASSET_PATH, {kRoute}},
        {ASSET_SCRIPT, {100000, 100001, 100002}},
        {ASSET_ROOM, {kFirstRoom}},
        {ASSET_TILESET, {kTiles}},
        {ASSET_SOUND, {}},
        {ASSET_TILEMAP, {}},
        {99, {}},
    };
    for (const auto& c : cases) {
        Arg ids = Call("asset_get_ids", {Arg(double(c.kind))});
        // This must be fatal: the loop runs to the returned length, and a longer array would index
        // past the end of the expected vector.
        ASSERT_EQ(ids.Length(), int32_t(c.ids.size())) << c.kind;
        for (int32_t i = 0; i < ids.Length(); ++i) {
            EXPECT_EQ(ids.At(i).RefType(), Asset_RefType(c.kind)) << c.kind;
            EXPECT_EQ(ids.At(i).RefIndex(), c.ids[size_t(i)]) << c.kind;
        }
    }
}

// Shaders and particle system resources are found, named and listed like
// every other kind.
class AssetLookupShadersAndParticles : public AssetGame {
protected:
    void SetUp() override {
        AssetGame::SetUp();
        Extra extra;
        // The extra writer adds the shader and particle system data to the package while Load
        // builds it.
        extra.write = WriteShadersAndParticleSystems;
        ASSERT_TRUE(Load(extra)) << console.text;
    }
};

TEST_F(AssetLookupShadersAndParticles, AreFoundNamedAndListed) {
    // "psSmoke" names both a shader and a particle system, so its row is the one that shows which
    // kind is searched first.
    const struct {
        const char* name;
        int32_t kind, index;
    } found[] = {
        {"shGlow", ASSET_SHADER, kGlowShader},
        {"psSparks", ASSET_PARTICLE_SYSTEM, kSparksSystem},
        {"psSmoke", ASSET_SHADER, kSharedShader},  // shaders come before particle systems
    };
    for (const auto& c : found) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Call("asset_get_type", {Arg(c.name)}).Real(), c.kind);
        Arg index = Call("asset_get_index", {Arg(c.name)});
        EXPECT_EQ(index.RefType(), Asset_RefType(c.kind));
        EXPECT_EQ(index.RefIndex(), c.index);
    }

    EXPECT_STREQ(Asset_GetName(kGlowShader, ASSET_SHADER), "shGlow");
    EXPECT_EQ(Asset_GetName(3, ASSET_SHADER), nullptr);
    EXPECT_STREQ(Asset_GetName(kSmokeSystem, ASSET_PARTICLE_SYSTEM), "psSmoke");
    EXPECT_EQ(Asset_GetName(0, ASSET_PARTICLE_SYSTEM), nullptr);  // the empty slot
    EXPECT_EQ(Asset_GetName(3, ASSET_PARTICLE_SYSTEM), nullptr);

    // Index 0 is a real shader but an empty particle system slot, so only the shader list starts
    // with 0.
    const struct {
        int32_t kind;
        std::vector<int32_t> ids;
    } lists[] = {
        {ASSET_SHADER, {0, kGlowShader, kSharedShader}},
        {ASSET_PARTICLE_SYSTEM, {kSmokeSystem, kSparksSystem}},
    };
    for (const auto& c : lists) {
        Arg ids = Call("asset_get_ids", {Arg(double(c.kind))});
        ASSERT_EQ(ids.Length(), int32_t(c.ids.size())) << c.kind;
        for (int32_t i = 0; i < ids.Length(); ++i) {
            EXPECT_EQ(ids.At(i).RefType(), Asset_RefType(c.kind)) << c.kind;
            EXPECT_EQ(ids.At(i).RefIndex(), c.ids[size_t(i)]) << c.kind;
        }
    }
    EXPECT_EQ(Reports(), 0);

    // A package without shaders has none: the last package's, whose names
    // lay in its bytes, are gone.
    ASSERT_TRUE(Load()) << console.text;
    EXPECT_EQ(Call("asset_get_ids", {Arg(double(ASSET_SHADER))}).Length(), 0);
    EXPECT_EQ(Call("asset_get_ids", {Arg(double(ASSET_PARTICLE_SYSTEM))}).Length(), 0);
    // The lookup by name has to forget the shader too, not just the id list; the same name was
    // found before the reload.
    EXPECT_EQ(Call("asset_get_type", {Arg("shGlow")}).Real(), -1);
}

// Index 4 is used in all three calls, so only the value's type decides whether it is accepted.
TEST_F(AssetLookup, FromRefTakesOnlyAssetFamilies) {
    int32_t kind = -7;
    Arg tileset = Arg::Ref(REF_TILESET, 4);
    EXPECT_EQ(Asset_FromRef(&tileset.v, &kind), 4);
    EXPECT_EQ(kind, ASSET_TILESET);
    // The successful call overwrote kind, so it is set back before the two refusals, which must
    // both leave it alone.
    kind = -7;
    Arg list = Arg::Ref(REF_DS_LIST, 4);
    EXPECT_EQ(Asset_FromRef(&list.v, &kind), -1);
    Arg number(4.0);
    EXPECT_EQ(Asset_FromRef(&number.v, &kind), -1);
    EXPECT_EQ(kind, -7);
}

// handle_parse checks its index against the running game's own tables.
TEST_F(AssetLookup, HandleParseAsksTheGamesTables) {
    // The map and the buffer get their indices at run time, so the texts are built from the
    // indices read back. Both must stay alive until the loop has parsed them.
    Arg map = Call("ds_map_create");
    Arg buffer = Call("buffer_create", {Arg(16.0), Arg(1.0), Arg(1.0)});
    const std::string mapIndex = std::to_string(map.RefIndex());
    const std::string bufferIndex = std::to_string(buffer.RefIndex());
    const struct {
        std::string text;
        uint32_t type;
        int32_t index;
    } cases[] = {
        {"ref sprite sOnly", REF_SPRITE, kOnlySprite},
        {"ref sprite 3", REF_SPRITE, kOnlySprite},
        {"ref sprite 40", REF_SPRITE, -1},
        {"ref object oChild", REF_OBJECT, kChild},
        {"ref object 4", REF_OBJECT, -1},  // a slot without an object
        {"ref ds_map " + mapIndex, REF_DS_MAP, map.RefIndex()},
        {"ref ds_map 77", REF_DS_MAP, -1},
        {"ref buffer " + bufferIndex, REF_BUFFER, buffer.RefIndex()},
        {"ref buffer 100000", REF_BUFFER, -1},
        {"ref instance 99999", REF_INSTANCE, -4},
    };
    for (const auto& c : cases) {
        Arg parsed = Call("handle_parse", {Arg(c.text.c_str())});
        // A failed lookup keeps the type that was asked for and changes only the index: "ref
        // sprite 40" is still a sprite reference, holding -1. An instance that is not found holds
        // -4 instead.
        EXPECT_EQ(parsed.RefType(), c.type) << c.text;
        EXPECT_EQ(parsed.RefIndex(), c.index) << c.text;
    }
    Call("buffer_delete", {buffer});
    Call("ds_map_destroy", {map});
    EXPECT_EQ(Reports(), 0);
}

// The JSON reference markers name the loaded game's assets and check indices
// against its tables.
TEST_F(AssetLookup, JsonReferenceMarkersUseTheGamesNames) {
    Arg map = Call("ds_map_create");
    const struct {
        Arg value;
        // The expected text includes the JSON quotes, since a reference is written as a JSON
        // string.
        const char* text;
    } written[] = {
        {Arg::Ref(REF_SPRITE, kOnlySprite), "\"@ref sprite(sOnly)\""},
        {Arg::Ref(REF_SPRITE, 40), "\"@ref sprite(-1)\""},
        {Arg::Ref(REF_OBJECT, kChild), "\"@ref object(oChild)\""},
    };
    for (const auto& c : written) EXPECT_EQ(Call("json_stringify", {c.value}).Text(), c.text) << c.text;
    // A ds_map has no name, so its marker carries the index.
    const std::string mapText = "\"@ref ds_map(" + std::to_string(map.RefIndex()) + ")\"";
    const struct {
        std::string text;
        uint32_t type;
        int32_t index;
    } read[] = {
        {"\"@ref sprite(sOnly)\"", REF_SPRITE, kOnlySprite},
        {"\"@ref sprite(oChild)\"", REF_SPRITE, -1},  // an object's name is no sprite
        {"\"@ref object(oChild)\"", REF_OBJECT, kChild},
        {mapText, REF_DS_MAP, map.RefIndex()},
        {"\"@ref ds_map(77)\"", REF_DS_MAP, -1},
    };
    for (const auto& c : read) {
        Arg parsed = Call("json_parse", {Arg(c.text.c_str())});
        // A marker that matches nothing still parses to a reference of the named type, with index
        // -1.
        EXPECT_EQ(parsed.RefType(), c.type) << c.text;
        EXPECT_EQ(parsed.RefIndex(), c.index) << c.text;
    }
    Call("ds_map_destroy", {map});
    EXPECT_EQ(Reports(), 0);
}

// The resource rows come family by family, each family in its own order.
TEST_F(AssetLookup, ResourceRowsAreRegisteredInFamilyOrder) {
    const char* const order[] = {
        "sprite_exists",       "sprite_get_bbox_bottom", "sprite_collision_mask", "font_set_cache_size",
        "sprite_get_tpe",      "sprite_nineslice_create", "texture_is_ready",     "texture_debug_messages",
        "font_exists",         "font_delete",             "script_exists",        "script_execute_ext",
        "path_exists",         "path_shift",              "timeline_exists",      "timeline_max_moment",
        "object_exists",       "object_set_persistent",   "room_exists",          "room_set_camera",
        "asset_get_index",     "asset_get_ids",           "animcurve_create",     "sequence_keyframedata_new",
        "tag_get_asset_ids",   "asset_clear_tags",
    };
    int32_t previous = -1;
    for (const char* name : order) {
        const int32_t id = RegistryIndex(name);
        // A missing row also fails here: RegistryIndex gives -1, which is not greater than the
        // starting -1 or any later id.
        EXPECT_GT(id, previous) << name;
        previous = id;
    }
    // The 42 sprite rows (the sprite and texture queries are graphics rows).
    EXPECT_EQ(RegistryIndex("sprite_nineslice_create") - RegistryIndex("sprite_exists"), 41);
    // A distance of 7 means eight rows, counting both ends.
    EXPECT_EQ(RegistryIndex("room_set_background_colour") - RegistryIndex("room_exists"), 7);
}

}  // namespace
