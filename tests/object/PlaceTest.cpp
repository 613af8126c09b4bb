// The place and collision built-ins answer through the spatial trees exactly
// as a scan of every instance does, over a table of shapes, positions, scales
// and rotations; and the target rules of the built-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Variable.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "tests/object/CollisionFixture.h"
#include "tests/support/PlaceScan.h"
#include "tests/support/SpriteMaskTable.h"

using colltest::BoxSprite;
using objtest::Ev;
using objtest::Obj;

namespace {

// Objects: oA (0), oB (1), oC (2) and oD (3), a child of oC.
constexpr int32_t kA = 0;
constexpr int32_t kB = 1;
constexpr int32_t kC = 2;
constexpr int32_t kD = 3;

// Runs a built-in by name with self and other.
struct Call {
    // Stays undefined if the name isn't found, because the routine is then never run.
    RValue result;
    Call(const char* name, ZBObjectBase* self, ZBObjectBase* other, std::vector<RValue> args) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        Value_InitUndefined(&result);
        // A constructor can't use ASSERT, so an unknown name is reported by the EXPECT above and
        // the call is skipped here. Without this return, -1 would be used as a row.
        if (id < 0) return;
        // args was taken by value, so the routine gets a writable array that belongs to this call
        // alone, and the caller's values can't change.
        Builtin_Row(id)->routine(&result, self, other, int(args.size()), args.data());
    }
    // Reads the real field without checking the kind, so use it only for built-ins that answer
    // with a number. Those that answer with an instance go through Ref.
    double Number() const { return result.real; }
    int32_t Ref() const { return Value_RefIndex(&result); }
};

RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

// The list must exist, since its pointer is used unchecked. A set drops order and duplicates, so
// callers that care about either must check the count or the items themselves.
std::set<int32_t> ListIds(int32_t list) {
    std::set<int32_t> ids;
    CDS_List* l = DsList_GetById(list);
    for (int32_t i = 0; i < l->Size(); ++i) ids.insert(Value_RefIndex(l->GetItem(i)));
    return ids;
}

std::set<int32_t> Ids(const std::vector<CInstance*>& v) {
    std::set<int32_t> ids;
    for (CInstance* i : v) ids.insert(i->id);
    return ids;
}

// The test's own reading of a target, kept apart from the runner's. Large values are instance ids
// and smaller ones are object indexes, which also take in descendants: target kC (2) accepts an oC
// instance by its index and an oD instance (3) through IsDescendantOf(2).
bool IsTarget(const CInstance* inst, int32_t target) {
    if (target == kTargetAll) return true;
    if (target >= kFirstInstanceIdTarget) return inst->id == target;
    return inst->objectIndex == target || (inst->objectRecord != nullptr && inst->objectRecord->IsDescendantOf(target));
}

// Gives each test four objects and four sprites. Tests either fill a random field with Populate or
// place a few instances by hand with Make.
class PlaceTest : public colltest::CollisionGame {
protected:
    void SetUp() override {
        CollisionGame::SetUp();
        // The load order must match kA to kD, because the tests name objects by index. A failure
        // here ends SetUp, and the test body is then not run.
        ASSERT_TRUE(LoadObjects({colltest::Plain("oA"), colltest::Plain("oB"), colltest::Plain("oC"), colltest::Plain("oD", kC)}));
        // Sprite 0 is the one the hand-placed tests use. With its origin at 8, an instance at x =
        // 0 has its left edge at -8, so two of them at 0 and 4 overlap while two at 0 and 30
        // don't.
        spritemasktest::Define(0, BoxSprite(16, 16, 8, 8));
        spritemasktest::Define(1, BoxSprite(24, 8, 0, 0, kSpriteCollidePrecise));
        // Together the sprites cover the default, precise and rotated collision kinds, and sprites
        // 1 and 3 have origins well off centre, so mirroring and turning shift their boxes a long
        // way.
        spritemasktest::Define(2, BoxSprite(20, 12, 10, 6, kSpriteCollideRotated));
        spritemasktest::Define(3, BoxSprite(5, 30, 2, 29));
    }

    // A field of instances of every object with every sprite, scale and angle.
    void Populate(int32_t count, float extent, uint32_t seed) {
        // A fixed seed makes a failing query repeatable from its number alone.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(0, extent);
        // The -1 mirrors a sprite around its origin, which swaps the sides its box extends to. The
        // two axes draw their scales separately, so one may be mirrored without the other.
        const float scales[] = {1, 2, -1, 0.5f};
        const float angles[] = {0, 30, 90, 200};
        for (int32_t i = 0; i < count; ++i) {
            // One draw per statement: the field is the same whatever order a
            // compiler evaluates arguments in.
            const int32_t object = int32_t(rng() % 4);
            const float x = pos(rng);
            const float y = pos(rng);
            const int32_t sprite = int32_t(rng() % 4);
            const float xs = scales[rng() % 4];
            const float ys = scales[rng() % 4];
            const float angle = angles[rng() % 4];
            all.push_back(Make(object, x, y, sprite, xs, ys, angle));
        }
    }

    // Filled only by Populate, in creation order. Tests that call Make directly leave it empty.
    std::vector<CInstance*> all;
};

}  // namespace

TEST_F(PlaceTest, PlaceQueriesThroughTheTreeMatchTheScan) {
    // As many instances as there are queries below, so each one is the asker exactly once.
    Populate(300, 600, 1);
    const float scales[] = {1, 3, -1};
    const float angles[] = {0, 45, 270};
    std::mt19937 rng(2);
    // Reaches 20 past the field on each side, so that some queries fall at its edge or outside it.
    std::uniform_real_distribution<float> pos(-20, 620);
    for (int q = 0; q < 300; ++q) {
        CInstance* asker = all[size_t(q) % all.size()];
        // The two indexes step at different rates and go through all nine pairs: q = 5 gives scale
        // -1 and angle 45. The changes stay, so later queries also depend on the tree having
        // followed the new boxes.
        asker->SetImageXScale(scales[q % 3]);
        asker->SetImageAngle(angles[(q / 3) % 3]);
        const float x = pos(rng), y = pos(rng);
        // Covers everything, a plain object, a parent object and a single id. When q is a multiple
        // of 50, q * 7 lands on the asker itself (350 % 300 = 50), which tests asking for one's
        // own id.
        for (int32_t target : {kTargetAll, kB, kC, all[size_t(q * 7) % all.size()]->id}) {
            std::vector<CInstance*> tree, scan;
            Instance_PlaceQuery(asker, x, y, target, &tree);
            placescan::PlaceScan(asker, x, y, target, &scan);
            ASSERT_EQ(Ids(tree), Ids(scan)) << "query " << q << " target " << target;
            // The built-in must agree with the same scan, reduced to yes or no.
            const double meeting = Call("place_meeting", asker, nullptr, {Num(x), Num(y), Num(target)}).Number();
            ASSERT_EQ(meeting, scan.empty() ? 0 : 1) << "query " << q;
        }
    }
}

TEST_F(PlaceTest, CollisionBuiltinsMatchTheShapeTestOfEveryInstance) {
    Populate(250, 500, 3);
    CInstance* asker = all[0];
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> pos(-20, 520);
    std::uniform_real_distribution<float> size(-60, 60);
    const int32_t list = DsList_CreateId();
    for (int q = 0; q < 150; ++q) {
        // The offsets may be negative, so corners also arrive in reverse order: x1 = 100 with an
        // offset of -40 gives x2 = 60. The built-in and the direct shape test both get them
        // unsorted.
        const float x1 = pos(rng), y1 = pos(rng), x2 = x1 + size(rng), y2 = y1 + size(rng);
        const float r = fabsf(size(rng)) / 2;
        const bool precise = q % 2 == 0;
        for (int32_t target : {kTargetAll, kA, kC}) {
            // Pairs a list built-in with the instance method that decides the same shape. The
            // lambdas capture nothing, so they fit one plain function pointer, and each ignores
            // the coordinates its shape doesn't need.
            struct Shape {
                const char* name;
                std::vector<RValue> args;
                bool (*test)(CInstance*, float, float, float, float, float, bool);
            };
            // The Num(1) after precise leaves the asker out, which the scan below mirrors with
            // inst != asker. The last 0 asks for no ordering. A circle is tested as the ellipse in
            // its bounding square: radius 10 at (50, 60) becomes 40, 50 to 60, 70.
            const Shape shapes[] = {
                {"collision_rectangle_list", {Num(x1), Num(y1), Num(x2), Num(y2), Num(target), Num(precise), Num(1), Num(list), Num(0)},
                 [](CInstance* i, float a, float b, float c, float d, float, bool p) { return i->CollideRectangle(a, b, c, d, p); }},
                {"collision_line_list", {Num(x1), Num(y1), Num(x2), Num(y2), Num(target), Num(precise), Num(1), Num(list), Num(0)},
                 [](CInstance* i, float a, float b, float c, float d, float, bool p) { return i->CollideLine(a, b, c, d, p); }},
                {"collision_ellipse_list", {Num(x1), Num(y1), Num(x2), Num(y2), Num(target), Num(precise), Num(1), Num(list), Num(0)},
                 [](CInstance* i, float a, float b, float c, float d, float, bool p) { return i->CollideEllipse(a, b, c, d, p); }},
                {"collision_circle_list", {Num(x1), Num(y1), Num(r), Num(target), Num(precise), Num(1), Num(list), Num(0)},
                 [](CInstance* i, float a, float b, float, float, float rr, bool p) { return i->CollideEllipse(a - rr, b - rr, a + rr, b + rr, p); }},
                {"collision_point_list", {Num(x1), Num(y1), Num(target), Num(precise), Num(1), Num(list), Num(0)},
                 [](CInstance* i, float a, float b, float, float, float, bool p) { return i->CollidePoint(a, b, p); }},
            };
            for (const Shape& s : shapes) {
                // The built-ins append, so hits of the previous shape would otherwise stay in the
                // list.
                DsList_ClearById(list);
                std::vector<RValue> args = s.args;
                const double n = Call(s.name, asker, nullptr, args).Number();
                std::set<int32_t> expected;
                for (CInstance* inst : all) {
                    if (inst != asker && IsTarget(inst, target) && s.test(inst, x1, y1, x2, y2, r, precise)) {
                        expected.insert(inst->id);
                    }
                }
                ASSERT_EQ(ListIds(list), expected) << s.name << " query " << q << " target " << target;
                // The set comparison can't see an instance that was added twice, but the returned
                // count can.
                ASSERT_EQ(n, double(expected.size()));
            }
        }
    }
}

TEST_F(PlaceTest, SelfAndOtherTargets) {
    CInstance* a = Make(kA, 0, 0, 0);
    CInstance* b = Make(kB, 4, 4, 0);
    // collision_point names nothing with -1; place_meeting turns -1 into
    // self (never its own hit) and -2 into other.
    EXPECT_EQ(Call("collision_point", a, b, {Num(0), Num(0), Num(-1), Num(0), Num(0)}).Ref(), kTargetNoone);
    // The asker stands right here, yet asking for itself gives no hit.
    EXPECT_EQ(Call("place_meeting", a, b, {Num(0), Num(0), Num(-1)}).Number(), 0);
    // Here -2 stands for b, whose box from -4 overlaps the asker's, which reaches 8.
    EXPECT_EQ(Call("place_meeting", a, b, {Num(0), Num(0), Num(-2)}).Number(), 1);
    EXPECT_EQ(Call("instance_place", a, b, {Num(0), Num(0), Num(kB)}).Ref(), b->id);
    // Unlike place_meeting, position_meeting answers 1 for -1. The point (4, 4) lies inside the
    // asker's own box.
    EXPECT_EQ(Call("position_meeting", a, b, {Num(4), Num(4), Num(-1)}).Number(), 1);
    // place_meeting leaves the asker where it stood.
    EXPECT_EQ(a->x, 0);
    // The box must come back along with the position, or later queries would find the asker at the
    // place it asked about.
    EXPECT_EQ(a->bboxLeft, -8);
}

TEST_F(PlaceTest, PlaceFreeCountsOnlySolidInstances) {
    CInstance* a = Make(kA, 0, 0, 0);
    CInstance* b = Make(kB, 30, 0, 0);
    // At x = 30 the asker would cover b exactly. place_free ignores b because it isn't solid,
    // while place_empty below counts it.
    EXPECT_EQ(Call("place_free", a, nullptr, {Num(30), Num(0)}).Number(), 1);
    EXPECT_EQ(Call("place_empty", a, nullptr, {Num(30), Num(0)}).Number(), 0);
    b->instanceFlags |= kInstSolid;
    // The flag was written directly, so the instance is marked by hand for the collision code to
    // look at it again.
    b->MarkMoved();
    EXPECT_EQ(Call("place_free", a, nullptr, {Num(30), Num(0)}).Number(), 0);
    // At x = 60 the asker's box starts at 52, well past b's, which ends near 38.
    EXPECT_EQ(Call("place_free", a, nullptr, {Num(60), Num(0)}).Number(), 1);
}

TEST_F(PlaceTest, DeactivatedInstancesAreInvisibleUntilActivated) {
    CInstance* a = Make(kA, 0, 0, 0);
    CInstance* b = Make(kB, 4, 4, 0);
    // Proves that the two overlap, without which the zero after deactivation would mean nothing.
    ASSERT_EQ(Call("place_meeting", a, nullptr, {Num(0), Num(0), Num(kB)}).Number(), 1);
    Call("instance_deactivate_object", a, nullptr, {Num(kB)});
    // Hidden at once, before the room has synced its lists. The check after SyncLists covers the
    // other half.
    EXPECT_EQ(Call("place_meeting", a, nullptr, {Num(0), Num(0), Num(kB)}).Number(), 0);
    // The point lies in both boxes, so getting a back shows that b was passed over and not merely
    // ranked second.
    EXPECT_EQ(Call("collision_point", a, nullptr, {Num(5), Num(5), Num(-3), Num(0), Num(0)}).Ref(), a->id);
    EXPECT_EQ(Call("instance_number", a, nullptr, {Num(kB)}).Number(), 0);
    CurrentRoom->SyncLists();
    EXPECT_EQ(Call("place_meeting", a, nullptr, {Num(0), Num(0), Num(kTargetAll)}).Number(), 0);
    // Counted again within the same step as its activation, then found.
    Call("instance_activate_object", a, nullptr, {Num(kB)});
    EXPECT_EQ(Call("instance_number", a, nullptr, {Num(kB)}).Number(), 1);
    CurrentRoom->SyncLists();
    EXPECT_EQ(Call("place_meeting", a, nullptr, {Num(0), Num(0), Num(kB)}).Number(), 1);
    EXPECT_EQ(Call("instance_place", a, nullptr, {Num(0), Num(0), Num(kTargetAll)}).Ref(), b->id);
}

TEST_F(PlaceTest, ListBuiltinsAppendOrderedReferencesAndRefuseMissingLists) {
    CInstance* a = Make(kA, 0, 0, 0);
    // Made before the nearer one, so creation order and distance order differ and the ordering
    // flag has something to prove.
    CInstance* far = Make(kB, 40, 0, 0);
    CInstance* near = Make(kB, 20, 0, 0);
    const int32_t list = DsList_CreateId();
    RValue keep = Num(99);
    // An entry already in the list must survive in front, and must not be counted in the returned
    // number.
    DsList_GetById(list)->Add(&keep);
    const double n = Call("collision_rectangle_list", a, nullptr,
                          {Num(-100), Num(-100), Num(100), Num(100), Num(kB), Num(0), Num(1), Num(list), Num(1)})
                         .Number();
    EXPECT_EQ(n, 2);
    CDS_List* l = DsList_GetById(list);
    ASSERT_EQ(l->Size(), 3);
    EXPECT_EQ(l->GetItem(0)->real, 99);
    // With ordering on, the instance at 20 comes before the one at 40.
    EXPECT_EQ(Value_RefIndex(l->GetItem(1)), near->id);
    EXPECT_EQ(Value_RefIndex(l->GetItem(2)), far->id);

    // Lets the call with a missing list return, so that its result can be read.
    g_ErrorsThrow = false;
    Call missing("collision_rectangle_list", a, nullptr,
                 {Num(-100), Num(-100), Num(100), Num(100), Num(kB), Num(0), Num(1), Num(list + 50), Num(1)});
    EXPECT_EQ(Value_Kind(&missing.result), uint32_t(VALUE_UNDEFINED));
}

TEST_F(PlaceTest, AFirstQueryAgainstAnObjectPutsItsInstancesInTheTree) {
    CInstance* a = Make(kA, 0, 0, 0);
    CInstance* d = Make(kD, 4, 4, 0);
    Collision_FlushDirtyBoxes();
    // The object has no collision events and the instance isn't solid, so flushing its box alone
    // doesn't put it in the tree.
    EXPECT_EQ(d->instanceFlags & kInstInTree, 0u);
    // The query names the parent oC, yet it must bring in the instances of its child oD too.
    EXPECT_EQ(Call("place_meeting", a, nullptr, {Num(0), Num(0), Num(kC)}).Number(), 1);
    EXPECT_NE(d->instanceFlags & kInstInTree, 0u);
    EXPECT_NE(Object_FindByIndex(kD)->flags & kObjectSpatial, 0u);
    // Moving it twice before the next query recomputes its box once, from the
    // dirty list.
    d->SetPosition(100, 100);
    d->SetPosition(200, 200);
    // d is the head and has no successor, so the second move didn't queue it again.
    EXPECT_EQ(g_CollisionDirtyHead, d);
    EXPECT_EQ(d->dirtyNext, nullptr);
    EXPECT_EQ(Call("place_meeting", a, nullptr, {Num(0), Num(0), Num(kC)}).Number(), 0);
    // Asked at 196, the box reaches about 204, past d's left edge at 192.
    EXPECT_EQ(Call("place_meeting", a, nullptr, {Num(196), Num(196), Num(kC)}).Number(), 1);
}

// An object without collision events, not yet asked for by a query, keeps
// only solid instances in the tree: clearing solid, by the variable or by a
// change to a non-solid object, takes the instance out again.
TEST_F(PlaceTest, ClearingSolidTakesTheInstanceOutOfItsTree) {
    // No query is made in either pass. One would mark the object as spatial, and its instances
    // would then stay in the tree whether solid or not.
    for (const bool byObjectChange : {false, true}) {
        SCOPED_TRACE(byObjectChange ? "object change" : "solid variable");
        CInstance* inst = Make(kA, 0, 0, 0);
        const int32_t solid = Variable_FindIdByName("solid");
        RValue v = Num(1);
        ASSERT_TRUE(inst->SetVariable(solid, int32_t(0x80000000u), &v));
        Collision_FlushDirtyBoxes();
        // Being in the tree first is what gives the final check its meaning.
        ASSERT_NE(inst->instanceFlags & kInstInTree, 0u);
        if (byObjectChange) {
            inst->SetObjectIndex(kB);
        } else {
            v = Num(0);
            ASSERT_TRUE(inst->SetVariable(solid, int32_t(0x80000000u), &v));
        }
        Collision_FlushDirtyBoxes();
        // One mask checks both bits: the instance must have left the tree and must no longer be
        // solid.
        EXPECT_EQ(inst->instanceFlags & (kInstInTree | kInstSolid), 0u);
    }
}

TEST_F(PlaceTest, TheAskerOfTheFirstQueryGoesIntoTheTreeWithItsOwnBox) {
    // The first query against everything puts every instance into the tree,
    // the asker too, while the asker is placed far from where it stands.
    // Another instance then asks at the asker's own place and finds it.
    CInstance* asker = Make(kA, 0, 0, 0);
    CInstance* other = Make(kB, 300, 300, 0);
    Collision_FlushDirtyBoxes();
    EXPECT_EQ(Call("place_meeting", asker, nullptr, {Num(500), Num(500), Num(kTargetAll)}).Number(), 0);
    EXPECT_NE(asker->instanceFlags & kInstInTree, 0u);
    // Had the asker been stored with its box at (500, 500), this search around (0, 0) would miss
    // it.
    EXPECT_EQ(Call("place_meeting", other, nullptr, {Num(0), Num(0), Num(kTargetAll)}).Number(), 1);
    std::vector<CInstance*> tree, scan;
    Instance_PlaceQuery(other, 0, 0, kTargetAll, &tree);
    placescan::PlaceScan(other, 0, 0, kTargetAll, &scan);
    EXPECT_EQ(Ids(tree), Ids(scan));
}

TEST_F(PlaceTest, StaleBoxesMetDuringATreeSearchLeaveTheTreeWhole) {
    Populate(300, 400, 5);
    CInstance* asker = all[0];
    const int32_t list = DsList_CreateId();
    // The rectangle reaches 50 beyond the field on each side, so every instance but the asker must
    // be found, even after the shift by 3.
    RValue args[] = {Num(-50), Num(-50), Num(450), Num(450), Num(kTargetAll), Num(0), Num(1), Num(list), Num(0)};
    Call("collision_rectangle_list", asker, nullptr, std::vector<RValue>(args, args + 9));
    // Boxes gone stale without passing through the dirty list: the search
    // meets them in the tree and refreshes them as it tests them.
    for (CInstance* inst : all) {
        // Writing x directly skips SetPosition, so nothing is queued and only the flag tells that
        // the box is old.
        inst->x += 3;
        inst->instanceFlags |= kInstBoxDirty;
    }
    DsList_ClearById(list);
    const double n = Call("collision_rectangle_list", asker, nullptr, std::vector<RValue>(args, args + 9)).Number();
    EXPECT_EQ(n, double(all.size() - 1));
    // Asks at the place of each instance in turn, so a branch lost or misplaced by the refresh
    // would show up as a difference from the scan.
    for (CInstance* inst : all) {
        std::vector<CInstance*> tree, scan;
        Instance_PlaceQuery(asker, inst->x, inst->y, kTargetAll, &tree);
        placescan::PlaceScan(asker, inst->x, inst->y, kTargetAll, &scan);
        ASSERT_EQ(Ids(tree), Ids(scan));
    }
}

TEST_F(PlaceTest, InstancesMovedToNaNStayFindableAndLeaveTheTree) {
    // A script or a save can put an instance at x = NaN: its box goes NaN in
    // the tree, which must still split, answer like the scan and let go of it.
    Populate(120, 300, 6);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every second instance moves, so NaN boxes and ordinary ones share the tree.
    for (size_t i = 0; i < all.size(); i += 2) all[i]->SetPosition(nan, all[i]->y);
    // Two askers stand at ordinary places, while all[0] is itself at NaN and asks from a real
    // position.
    for (CInstance* asker : {all[1], all[3], all[0]}) {
        for (float x : {0.0f, 150.0f, 290.0f}) {
            std::vector<CInstance*> tree, scan;
            Instance_PlaceQuery(asker, x, x, kTargetAll, &tree);
            placescan::PlaceScan(asker, x, x, kTargetAll, &scan);
            ASSERT_EQ(Ids(tree), Ids(scan)) << "at " << x;
        }
    }
    // Brings them back in a row, with all[50] at (50, 10), right where the next query asks.
    for (size_t i = 0; i < all.size(); i += 2) all[i]->SetPosition(float(i), 10);
    std::vector<CInstance*> tree, scan;
    Instance_PlaceQuery(all[1], 50, 10, kTargetAll, &tree);
    placescan::PlaceScan(all[1], 50, 10, kTargetAll, &scan);
    EXPECT_EQ(Ids(tree), Ids(scan));
    // Two empty answers would match as well, so at least one hit is required.
    EXPECT_FALSE(scan.empty());
}
