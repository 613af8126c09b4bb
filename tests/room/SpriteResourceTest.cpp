// The sprite resource built-ins that need no graphics device: queries with
// strict and lenient sprite arguments, shape and speed changes and the
// instances they mark, refusals by sprite kind, and the page rows' loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/object/Instance.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sprite/Sprite.h"
#include "tests/room/AssetFixture.h"
#include "tests/support/TestRooms.h"

using namespace assettest;

namespace {

// Calls the sprite built-ins by name through the asset fixture and checks three things: the value
// returned, the error or console text left behind, and the fields changed in the sprite table.
// Each test starts from the loaded package with a current room, so instances can be created.
// Several tests write straight into a CSprite, setting its kind, frame count or skeleton, to reach
// a branch the package's own sprites do not. Error and console text outlive a call, so it is
// cleared wherever an older message could be mistaken for a new one.
class SpriteRows : public AssetGame {
protected:
    void SetUp() override {
        AssetGame::SetUp();
        // A failed ASSERT here ends SetUp, and gtest then skips the test body, so no test runs
        // against a package that did not load.
        ASSERT_TRUE(Load()) << console.text;
        testrooms::Define(kFirstRoom);
        // The room has to be defined before it can be made current; the instance test creates its
        // instances through CurrentRoom.
        ASSERT_TRUE(testrooms::SetCurrent(kFirstRoom));
    }
    static Arg Sprite(int32_t i) { return Arg::Ref(REF_SPRITE, i); }
    // Builds the expected text for a bad first argument. The table size is read when this runs, so
    // call it before anything adds sprites after the refused call.
    static std::string Invalid(const char* builtin, int32_t index) {
        return std::string(builtin) + " argument 1 invalid reference to (sprite) - requested " + std::to_string(index) +
               " max is " + std::to_string(Sprite_TableSize());
    }
};

TEST_F(SpriteRows, GettersOfAnExistingSprite) {
    // A frame count of 0 goes with sprite_exists giving 1: a sprite without frames still exists.
    // Tests that need a frame set the count by hand.
    const struct {
        const char* builtin;
        double value;
    } cases[] = {
        {"sprite_exists", 1},         {"sprite_get_number", 0},     {"sprite_get_width", 16},
        {"sprite_get_height", 8},     {"sprite_get_xoffset", 3},    {"sprite_get_yoffset", 4},
        {"sprite_get_bbox_mode", 2},  {"sprite_get_bbox_left", 1},  {"sprite_get_bbox_top", 2},
        {"sprite_get_bbox_right", 14}, {"sprite_get_bbox_bottom", 6}, {"sprite_get_speed", 12},
        {"sprite_get_speed_type", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.builtin, {Sprite(kPlayerSprite)}).Real(), c.value) << c.builtin;
    EXPECT_EQ(Call("sprite_get_name", {Sprite(kPlayerSprite)}).Text(), "sPlayer");
    EXPECT_EQ(Call("sprite_get_tpe", {Sprite(kPlayerSprite), Arg(0.0)}).Real(), 0);
    EXPECT_EQ(Call("sprite_set_cache_size", {Sprite(kPlayerSprite), Arg(4.0)}).Real(), 0);
    // Checked last, so it covers each call above, including the cache size one.
    EXPECT_EQ(Reports(), 0);
}

// Lenient getters say nothing about a missing sprite; strict ones report it.
TEST_F(SpriteRows, MissingSpritesByArgumentMode) {
    // Missing sprites come in two forms, a plain number 40 and a reference to an empty slot, and
    // the getter decides whether they are reported. sprite_get_width and sprite_get_height both
    // give -1 for the empty slot, but just the second reports it.
    const struct {
        const char* builtin;
        Arg sprite;
        double value;
        bool reported;
    } cases[] = {
        {"sprite_exists", Arg::Struct(), 0, false},
        {"sprite_exists", Arg::Undefined(), 0, false},
        {"sprite_exists", Sprite(kEmptySprite), 0, false},
        {"sprite_get_number", Arg(40.0), -1, false},
        {"sprite_get_width", Sprite(kEmptySprite), -1, false},
        {"sprite_get_height", Arg(40.0), -1, true},
        {"sprite_get_height", Sprite(kEmptySprite), -1, true},  // an empty slot too
        {"sprite_get_bbox_left", Arg(40.0), -1, true},
        {"sprite_get_speed", Arg(40.0), -1, true},
    };
    for (const auto& c : cases) {
        // The count is compared with its value before the row, so reports from earlier rows do not
        // matter.
        const int before = Reports();
        EXPECT_EQ(Call(c.builtin, {c.sprite}).Real(), c.value) << c.builtin;
        EXPECT_EQ(Reports() > before, c.reported) << c.builtin;
    }
    EXPECT_EQ(Call("sprite_get_name", {Arg(40.0)}).Text(), "<undefined>");
    Error_ClearLast();
    Call("sprite_get_height", {Arg(40.0)});
    EXPECT_EQ(LastError(), Invalid("sprite_get_height", 40));
    // sprite_get_speed also prints a line of its own, so the console is emptied first to compare
    // the whole output.
    console.text.clear();
    Call("sprite_get_speed", {Arg(40.0)});
    EXPECT_EQ(Printed(), "Sprite id 40 not found\n");
    // The sprite is valid here; the second argument is refused for being a string, even though its
    // text is a number.
    Call("sprite_get_tpe", {Sprite(kPlayerSprite), Arg("0")});
    EXPECT_EQ(LastError(), "sprite_get_tpe argument 2 should be a Real!");
}

// An instance uses a sprite for its box through its mask if one is set, else through its own
// sprite. With kPlayerSprite changed, the first instance matches by sprite, the second by mask,
// and the third does not match because its mask replaces its sprite.
TEST_F(SpriteRows, ShapeChangesMarkTheSpritesUsers) {
    CInstance* shows = CurrentRoom->CreateInstanceAtDepth(0, 0, 0, kBase);
    CInstance* masked = CurrentRoom->CreateInstanceAtDepth(0, 0, 0, kBase);
    CInstance* other = CurrentRoom->CreateInstanceAtDepth(0, 0, 0, kBase);
    shows->spriteIndex = kPlayerSprite;
    masked->spriteIndex = kOnlySprite;
    masked->maskIndex = kPlayerSprite;
    other->spriteIndex = kPlayerSprite;
    other->maskIndex = kOnlySprite;  // its mask is another sprite
    // Run before each change, so a set flag can come from that change alone. Just the box bit is
    // dropped; the other flags stay.
    auto clear = [&] {
        for (CInstance* i : {shows, masked, other}) i->instanceFlags &= ~kInstBoxDirty;
    };
    // The order is shows, masked, other, and the expected vectors below rely on it.
    auto dirty = [&] {
        std::vector<bool> out;
        for (CInstance* i : {shows, masked, other}) out.push_back((i->instanceFlags & kInstBoxDirty) != 0);
        return out;
    };
    const std::vector<bool> users = {true, true, false};

    clear();
    Call("sprite_set_offset", {Sprite(kPlayerSprite), Arg(8.0), Arg(2.0)});
    EXPECT_EQ(dirty(), users);
    const CSprite* s = Sprite_Get(kPlayerSprite);
    EXPECT_EQ(s->originX, 8);
    // The distances are 8 across and 6 down, so the radius is sqrt(64 + 36) = 10. It is worked out
    // again from the new origin.
    EXPECT_EQ(s->boundingRadius, 10);  // to the far corner (16 - 8, 8 - 2)

    clear();
    Call("sprite_set_bbox_mode", {Sprite(kPlayerSprite), Arg(3.0)});  // no such mode: unchanged, still marked
    EXPECT_EQ(s->bboxMode, 2);
    EXPECT_EQ(dirty(), users);

    clear();
    // The box goes in as left, top, right, bottom, so the 9 lands in bboxRight, which was 14.
    Call("sprite_set_bbox", {Sprite(kPlayerSprite), Arg(0.0), Arg(1.0), Arg(9.0), Arg(5.0)});
    EXPECT_EQ(s->bboxRight, 9);
    EXPECT_EQ(dirty(), users);

    clear();
    // An empty slot has no users, so no instance may be marked.
    Call("sprite_set_offset", {Sprite(kEmptySprite), Arg(1.0), Arg(1.0)});
    EXPECT_EQ(dirty(), (std::vector<bool>{false, false, false}));
}

TEST_F(SpriteRows, SpeedAndKindRefusals) {
    Call("sprite_set_speed", {Sprite(kOnlySprite), Arg(7.5), Arg(1.0)});
    EXPECT_EQ(Call("sprite_get_speed", {Sprite(kOnlySprite)}).Real(), 7.5);
    EXPECT_EQ(Call("sprite_get_speed_type", {Sprite(kOnlySprite)}).Real(), 1);

    // From here kSharedSprite stands for skeleton sprites and kOnlySprite for vector ones, while
    // kPlayerSprite keeps its loaded kind. The speed checks above come first, while kOnlySprite
    // still has its own.
    Sprite_Get(kSharedSprite)->kind = kSpriteKindSkeleton;
    Sprite_Get(kOnlySprite)->kind = kSpriteKindVector;
    const struct {
        const char* builtin;
        std::vector<Arg> args;
        const char* error;
    } cases[] = {
        {"sprite_set_bbox_mode", {Sprite(kSharedSprite), Arg(0.0)},
         "sprite_set_bbox_mode: bboxmode_automatic cannot be set on Spine sprites (except via the IDE)"},
        {"sprite_duplicate", {Sprite(kOnlySprite)}, "sprite_duplicate: not supported for vector sprites"},
        {"sprite_duplicate", {Sprite(kSharedSprite)}, "sprite_duplicate: not supported for skeleton based sprites"},
        {"sprite_assign", {Sprite(kPlayerSprite), Sprite(kEmptySprite)}, "Cannot assign to or from non-existing sprite"},
        {"sprite_assign", {Sprite(kOnlySprite), Sprite(kSharedSprite)},
         "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"},
        {"sprite_assign", {Sprite(kSharedSprite), Sprite(kOnlySprite)},
         "sprite_assign: not supported for vector sprites - source sprite is a vector sprite"},
        {"sprite_merge", {Sprite(kSharedSprite), Sprite(kPlayerSprite)},
         "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {"sprite_merge", {Sprite(kPlayerSprite), Sprite(kSharedSprite)},
         "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
        {"sprite_set_alpha_from_sprite", {Sprite(kOnlySprite), Sprite(kPlayerSprite)},
         "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite"},
        {"sprite_save", {Sprite(kOnlySprite), Arg(0.0), Arg("a.png")}, "sprite_save: not supported for vector sprites"},
        {"sprite_save_strip", {Sprite(kSharedSprite), Arg("a.png")},
         "sprite_save_strip: not supported for vector sprites"},
        {"sprite_collision_mask",
         {Sprite(kOnlySprite), Arg(0.0), Arg(2.0), Arg(0.0), Arg(0.0), Arg(4.0), Arg(4.0), Arg(1.0), Arg(0.0)},
         ""},  // a sprite without frames: nothing
    };
    for (const auto& c : cases) {
        // Needed for the last row, which expects no error: without it the previous row's message
        // would still be there.
        Error_ClearLast();
        Call(c.builtin, c.args);
        EXPECT_EQ(LastError(), c.error) << c.builtin;
    }
}

// The box is put in order before anything else reads it.
TEST_F(SpriteRows, CollisionMaskOrdersTheBox) {
    CSprite* s = Sprite_Get(kPlayerSprite);
    s->frameCount = 1;  // a frame to build for; its frames' pixels are not read in manual rectangle mode
    s->ownsFrames = true;
    // The corners are passed swapped, (10, 6) then (2, 1). Each axis is sorted by itself, so left
    // and right become 2 and 10, top and bottom 1 and 6.
    Call("sprite_collision_mask",
         {Sprite(kPlayerSprite), Arg(0.0), Arg(2.0), Arg(10.0), Arg(6.0), Arg(2.0), Arg(1.0), Arg(1.0), Arg(0.0)});
    EXPECT_EQ(s->bboxLeft, 2);
    EXPECT_EQ(s->bboxRight, 10);
    EXPECT_EQ(s->bboxTop, 1);
    EXPECT_EQ(s->bboxBottom, 6);
    EXPECT_EQ(s->collisionKind, kCollisionRectangle);
    s->frameCount = 0;

    Error_ClearLast();
    // The count must be above 0 again, because the call does nothing for a sprite without frames
    // and the refusal would not show.
    s->frameCount = 1;
    Call("sprite_collision_mask",
         {Sprite(kPlayerSprite), Arg(0.0), Arg(2.0), Arg(0.0), Arg(0.0), Arg(4.0), Arg(4.0), Arg(4.0), Arg(0.0)});
    EXPECT_EQ(LastError(), "sprite_collision_mask: kind cannot be bboxkind_spine for bitmap sprites");
    // The same sprite now takes the skeleton path, where mode 0 is refused. The error was not
    // cleared, but the older text differs, so a missing report would still fail.
    s->kind = kSpriteKindSkeleton;
    Call("sprite_collision_mask",
         {Sprite(kPlayerSprite), Arg(0.0), Arg(0.0), Arg(0.0), Arg(0.0), Arg(4.0), Arg(4.0), Arg(1.0), Arg(0.0)});
    EXPECT_EQ(LastError(),
              "sprite_collision_mask: bboxmode must be bboxmode_fullimage or bboxmode_manual for Spine sprites");
    s->kind = kSpriteKindBitmap;
    // Kind and count go back to the bitmap sprite without frames that the test began with.
    s->frameCount = 0;
}

TEST_F(SpriteRows, DeleteAndCreationRowsResults) {
    EXPECT_EQ(Call("sprite_delete", {Sprite(kOnlySprite)}).Real(), 1);
    EXPECT_EQ(Call("sprite_exists", {Sprite(kOnlySprite)}).Real(), 0);
    // The second delete finds the slot already empty and gives -1 instead of 1.
    EXPECT_EQ(Call("sprite_delete", {Sprite(kOnlySprite)}).Real(), -1);

    Arg none = Call("sprite_create_from_surface",
                    {Arg::Ref(REF_SURFACE, 0), Arg(0.0), Arg(0.0), Arg(0.0), Arg(8.0), Arg(0.0), Arg(0.0), Arg(0.0),
                     Arg(0.0)});
    // Failure still gives a sprite reference, with index -1, so scripts get the same type either
    // way.
    EXPECT_EQ(none.RefType(), REF_SPRITE);
    EXPECT_EQ(none.RefIndex(), -1);
    // Taken after the delete, so the check at the end covers just the two replace calls.
    const int32_t size = Sprite_TableSize();
    Arg replaced = Call("sprite_replace", {Sprite(kPlayerSprite), Arg("missing.png"), Arg(1.0), Arg(0.0), Arg(0.0),
                                           Arg(0.0), Arg(0.0)});
    EXPECT_EQ(replaced.RefType(), REF_SPRITE);
    EXPECT_EQ(replaced.RefIndex(), 0);  // not replaced: index 0, not -1
    Arg missing = Call("sprite_replace", {Sprite(kEmptySprite), Arg("missing.png"), Arg(1.0), Arg(0.0), Arg(0.0),
                                          Arg(0.0), Arg(0.0)});
    EXPECT_EQ(missing.RefIndex(), -1);
    EXPECT_EQ(Sprite_TableSize(), size);  // nothing made
}

TEST_F(SpriteRows, PrefetchMultiStopsAtTheFirstSpriteItCannotServe) {
    // The kind is changed without attaching a skeleton, which is what the expected message
    // complains about.
    Sprite_Get(kSharedSprite)->kind = kSpriteKindSkeleton;
    console.text.clear();
    EXPECT_EQ(Call("sprite_prefetch_multi",
                   {Arg::Array({Sprite(kPlayerSprite), Sprite(kSharedSprite), Arg(40.0)})}).Real(),
              -1);
    // The element after the skeleton sprite is never reached.
    EXPECT_EQ(Printed(), "sprite_prefetch_multi: spine sprite does not have skeleton (sprite id 1)\n");
    // A skeleton that read nothing has no page to serve: nothing is said, and
    // the result is a skeleton sprite's.
    CSprite* shared = Sprite_Get(kSharedSprite);
    // The sprite holds this skeleton until Skeleton_FreeSprite below releases it. After that the
    // sprite counts as having none again, as the last prefetch of this test shows.
    shared->skeleton = new CSkeletonSprite();
    console.text.clear();
    EXPECT_EQ(Call("sprite_prefetch", {Sprite(kSharedSprite)}).Real(), -1);
    EXPECT_EQ(Call("sprite_flush", {Sprite(kSharedSprite)}).Real(), -1);
    EXPECT_EQ(Printed(), "");
    Skeleton_FreeSprite(shared);

    console.text.clear();
    // A missing sprite ends the loop with 0, whereas a skeleton sprite ended the prefetch above
    // with -1.
    EXPECT_EQ(Call("sprite_flush_multi", {Arg::Array({Sprite(kEmptySprite), Sprite(kPlayerSprite)})}).Real(), 0);
    EXPECT_EQ(Printed(), "sprite_flush_multi: Sprite id 2 not found\n");

    console.text.clear();
    // A value that is not an array and an array with no elements are refused with different
    // messages.
    Call("sprite_prefetch_multi", {Arg(3.0)});
    Call("sprite_flush_multi", {Arg::Array({})});
    EXPECT_EQ(Printed(),
              "sprite_prefetch_multi: parameter should be array of sprite indices\n"
              "sprite_flush_multi: array parameter invalid\n");

    console.text.clear();
    // Prints nothing when it succeeds, so the two expected lines come from the two calls after it.
    EXPECT_EQ(Call("sprite_prefetch", {Sprite(kPlayerSprite)}).Real(), 0);
    EXPECT_EQ(Call("sprite_prefetch", {Sprite(kSharedSprite)}).Real(), -1);
    EXPECT_EQ(Call("sprite_flush", {Sprite(kEmptySprite)}).Real(), 0);
    EXPECT_EQ(Printed(),
              "sprite_prefetch: spine sprite does not have skeleton (sprite id 1)\n"
              "sprite_flush: Sprite id 2 not found\n");
}

}  // namespace
