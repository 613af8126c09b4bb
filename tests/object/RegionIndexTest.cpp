// The region built-ins through the region index against the whole scan of
// the room: the same game played twice, once with the index and once with
// the scan, must activate and deactivate the same instances in the same
// order, refresh the same boxes in the same order and leave the room's lists
// the same.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Instances.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Instance_RegionIndex.h"
#include "runner/run/MainLoop.h"
#include "tests/object/CollisionFixture.h"
#include "tests/support/SpriteMaskTable.h"

using colltest::BoxSprite;
using colltest::Plain;

namespace {

constexpr int32_t kA = 0;
constexpr int32_t kB = 1;
constexpr int32_t kC = 2;  // child of kB
constexpr int32_t kM = 3;  // managed: rollback restores write its instances directly

RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

void Call(const char* name, ZBObjectBase* self, std::vector<RValue> args) {
    int32_t id = -1;
    RValue result;
    Value_InitUndefined(&result);
    ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
    Builtin_Row(id)->routine(&result, self, nullptr, int(args.size()), args.data());
}

std::string Ids(CInstance* head) {
    std::string s;
    for (CInstance* inst = head; inst != nullptr; inst = inst->roomNext) {
        s += std::to_string(inst->id - 100000) + ((inst->instanceFlags & kInstDeactivated) != 0 ? "d " : " ");
    }
    return s;
}

// What a region call left behind: the activation changes of the step in
// order, the boxes to recompute in order, and the room's lists.
std::string Effects() {
    std::string s = "pending:";
    for (CInstance* inst : g_PendingActivations) s += " " + std::to_string(inst->id - 100000);
    s += " dirty:";
    for (CInstance* inst = g_CollisionDirtyHead; inst != nullptr; inst = inst->dirtyNext) {
        s += " " + std::to_string(inst->id - 100000);
    }
    return s + " active: " + Ids(CurrentRoom->activeHead) + "deactivated: " + Ids(CurrentRoom->deactivatedHead);
}

// A region: left, top, width, height and the inside flag.
struct Region {
    const char* name;
    double left, top, width, height;
    bool inside;
};

// Whether the region built-ins may use the index (the program always lets
// them); the index starts over either way.
void UseIndex(bool on) {
    g_RegionIndexEnabled = on;
    RegionIndex_Reset();
}

class RegionIndexTest : public colltest::CollisionGame {
protected:
    void TearDown() override {
        UseIndex(true);
        CollisionGame::TearDown();
    }

    // A room of instances of every kind the test reads by: boxes of three
    // sprites (one scaled, one turned), instances without sprite or mask
    // tested by their position, an instance with a mask and no sprite, and
    // managed ones; all deactivated in an order that is not their creation
    // order, a few active again.
    void BuildRoom() {
        ASSERT_TRUE(LoadObjects({Plain("oA"), Plain("oB"), Plain("oC", kB), ManagedObject()}));
        spritemasktest::Define(0, BoxSprite(10, 10));
        spritemasktest::Define(1, BoxSprite(20, 6, 10, 3));
        spritemasktest::Define(2, BoxSprite(300, 40));
        m_self = Make(kA, -500, -500, 0);
        const float xs[] = {0, 10, 20, 50, 100, 110, 256, 300, 512, 700};
        const float ys[] = {0, 10, 30, 100, 256};
        int n = 0;
        for (float y : ys) {
            for (float x : xs) {
                const int32_t object = n % 7 == 6 ? kM : (n % 3 == 0 ? kB : (n % 3 == 1 ? kC : kA));
                CInstance* inst = Make(object, x, y, n % 5 == 4 ? -1 : n % 3, n % 4 == 3 ? 2.5f : 1, 1,
                                       n % 6 == 5 ? 30.0f : 0);
                if (n % 11 == 10) inst->SetMaskIndex(0);
                if (n % 13 == 12) inst->SetSpriteIndex(-1);
                ++n;
            }
        }
        // The first query against kB keeps its instances (and kC's) in the
        // spatial trees, so their box refreshes go through the dirty list.
        Call("place_meeting", m_self, {Num(0), Num(0), Num(kB)});
        Call("instance_deactivate_region", m_self, {Num(0), Num(0), Num(300), Num(300), Num(1), Num(1)});
        MainLoop_FlushPendingLists();
        Call("instance_deactivate_all", m_self, {Num(1)});
        MainLoop_FlushPendingLists();
        Call("instance_activate_region", m_self, {Num(100), Num(0), Num(20), Num(40), Num(1)});
        MainLoop_FlushPendingLists();
        Call("instance_deactivate_all", m_self, {Num(1)});
        MainLoop_FlushPendingLists();
    }

    static objtest::Obj ManagedObject() {
        objtest::Obj o = Plain("oM");
        o.managed = true;
        return o;
    }

    CInstance* m_self = nullptr;
};

}  // namespace

// Each region activated, then deactivated again, in a room built afresh for
// the index and for the scan.
TEST_F(RegionIndexTest, EachRegionActsAsTheWholeScan) {
    const Region regions[] = {
        {"one box", 12, 12, 2, 2, true},
        {"around everything", -1000, -1000, 4000, 4000, true},
        {"nothing there", 5000, 5000, 10, 10, true},
        {"edge: right edge of a box", 19, 0, 0, 300, true},
        {"edge: left edge of a box", 0, 0, 0, 0, true},
        {"edge: one past a right edge", 10, 10, 0, 0, true},
        {"zero size on positions", 50, 100, 0, 0, true},
        {"negative width", 120, 0, -15, 50, true},
        {"negative height", 0, 40, 300, -20, true},
        {"negative both", 600, 300, -400, -250, true},
        {"across cells", 250, 250, 12, 12, true},
        {"a wide box only", 520, 0, 5, 5, true},
        {"outside: small", 0, 0, 30, 30, false},
        {"outside: everything", -1000, -1000, 4000, 4000, false},
        {"outside: negative", 300, 300, -100, -100, false},
        {"infinite", -1e39, -1e39, 1e39, 1e39, true},
        {"not a number", NAN, 0, 10, 10, true},
    };
    for (const Region& r : regions) {
        std::string effects[2];
        for (int useIndex = 0; useIndex < 2; ++useIndex) {
            UseIndex(useIndex != 0);
            BuildRoom();
            const int64_t fallbacks = g_RegionIndexFallbacks;
            Call("instance_activate_region", m_self,
                 {Num(r.left), Num(r.top), Num(r.width), Num(r.height), Num(r.inside)});
            effects[useIndex] = Effects();
            MainLoop_FlushPendingLists();
            Call("instance_deactivate_region", m_self,
                 {Num(r.left), Num(r.top), Num(r.width), Num(r.height), Num(r.inside), Num(1)});
            effects[useIndex] += " | " + Effects();
            EXPECT_EQ(g_RegionIndexFallbacks, fallbacks) << r.name;
        }
        EXPECT_EQ(effects[1], effects[0]) << r.name;
    }
}

// A game of a few hundred steps: instances move, change sprite, mask, scale
// and angle while deactivated and active, are created, destroyed and
// changed between region calls, and the step ends (lists synchronised,
// destroyed instances removed) now and then.
TEST_F(RegionIndexTest, APlayedGameActsAsTheWholeScan) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::vector<std::string> trace[2];
        int64_t activations = 0;
        for (int useIndex = 0; useIndex < 2; ++useIndex) {
            UseIndex(useIndex != 0);
            BuildRoom();
            const int64_t fallbacks = g_RegionIndexFallbacks;
            std::mt19937 rng(seed);
            auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
            auto coord = [&]() { return double(pick(200) * 4 - 100); };
            const int32_t lastId = Instance_LastId;
            for (int step = 0; step < 400; ++step) {
                CInstance* inst = Instance_FindById(100001 + pick(lastId - 100000 + 20));
                std::string op;
                switch (pick(12)) {
                    case 0:
                    case 1:
                        op = "move";
                        if (inst != nullptr) inst->SetPosition(float(coord()), float(coord()));
                        break;
                    case 2:
                        op = "sprite";
                        if (inst != nullptr) inst->SetSpriteIndex(pick(4) - 1);
                        break;
                    case 3:
                        op = "mask";
                        if (inst != nullptr) inst->SetMaskIndex(pick(3) - 1);
                        break;
                    case 4:
                        op = "scale and angle";
                        if (inst != nullptr) {
                            inst->SetImageXScale(float(pick(3)) - 0.5f);
                            inst->SetImageAngle(float(pick(4) * 45));
                        }
                        break;
                    case 5:
                        op = "create";
                        Make(pick(3), float(coord()), float(coord()), pick(4) - 1);
                        break;
                    case 6:
                        op = "destroy";
                        if (inst != nullptr) Instance_Destroy(inst, inst, inst->id, false, false);
                        break;
                    case 7:
                        op = "activate object";
                        Call(pick(2) == 0 ? "instance_activate_object" : "instance_deactivate_object", m_self,
                             {Num(pick(4) == 0 ? kTargetAll : pick(3))});
                        break;
                    case 8:
                        op = "end of step";
                        MainLoop_FlushPendingLists();
                        CurrentRoom->RemoveMarkedInstances();
                        break;

                    default: {
                        const bool activate = pick(3) != 0;
                        const bool inside = pick(4) != 0;
                        const double x = coord(), y = coord(), w = pick(60) * 4 - 20, h = pick(60) * 4 - 20;
                        op = std::string(activate ? "activate" : "deactivate") + "(" + std::to_string(int(x)) +
                             ", " + std::to_string(int(y)) + ", " + std::to_string(int(w)) + ", " +
                             std::to_string(int(h)) + (inside ? ", inside)" : ", outside)");
                        const size_t before = g_PendingActivations.size();
                        if (activate) {
                            Call("instance_activate_region", m_self, {Num(x), Num(y), Num(w), Num(h), Num(inside)});
                        } else {
                            Call("instance_deactivate_region", m_self,
                                 {Num(x), Num(y), Num(w), Num(h), Num(inside), Num(pick(2))});
                        }
                        activations += int64_t(g_PendingActivations.size() - before);
                        break;
                    }
                }
                trace[useIndex].push_back(std::to_string(step) + " " + op + ": " + Effects());
            }
            EXPECT_EQ(g_RegionIndexFallbacks, fallbacks) << "seed " << seed;
        }
        ASSERT_EQ(trace[1].size(), trace[0].size());
        for (size_t i = 0; i < trace[0].size(); ++i) {
            ASSERT_EQ(trace[1][i], trace[0][i]) << "seed " << seed;
        }
        EXPECT_GT(activations, 200) << "the game switches instances on and off";
    }
}

// An instance whose rank was taken while it waited to change lists, and
// that left its list and came back to its end between two region calls,
// behind an instance that came in meanwhile: both are found in list order.
TEST_F(RegionIndexTest, InstancesThatChangeListsTwiceKeepTheScanOrder) {
    std::string effects[2];
    for (int useIndex = 0; useIndex < 2; ++useIndex) {
        UseIndex(useIndex != 0);
        ASSERT_TRUE(LoadObjects({Plain("oA")}));
        spritemasktest::Define(0, BoxSprite(10, 10));
        CInstance* self = Make(kA, -500, -500, 0);
        CInstance* p = Make(kA, 0, 0, 0);
        CInstance* x = Make(kA, 20, 0, 0);
        CInstance* y = Make(kA, 40, 0, 0);
        const int64_t fallbacks = g_RegionIndexFallbacks;
        p->Deactivate();
        x->Deactivate();
        MainLoop_FlushPendingLists();
        // x waits to go back to the active list while a region call ranks it.
        x->Activate();
        Call("instance_activate_region", self, {Num(1000), Num(1000), Num(1), Num(1), Num(1)});
        MainLoop_FlushPendingLists();
        y->Deactivate();
        MainLoop_FlushPendingLists();
        x->Deactivate();
        MainLoop_FlushPendingLists();
        Call("instance_activate_region", self, {Num(0), Num(0), Num(60), Num(10), Num(1)});
        effects[useIndex] = Effects();
        EXPECT_EQ(g_RegionIndexFallbacks, fallbacks);
    }
    EXPECT_EQ(effects[0], "pending: 2 4 3 dirty: active: 1 deactivated: 2 4 3 ") << "the deactivated list is p, y, x";
    EXPECT_EQ(effects[1], effects[0]);
}

// Activating an object reaches its deactivated instances (and its
// descendants') in every state the region index keeps them in.
TEST_F(RegionIndexTest, ActivatingAnObjectReachesEveryDeactivatedInstance) {
    constexpr int32_t kNoSuchObject = 2000000000;
    struct Case {
        const char* name;
        int32_t made;       // the instance's object
        int32_t activated;  // the object activated
        std::function<void(CInstance*)> after;  // what happens to it once deactivated
        bool step;          // the step ends between the deactivation and the activation
    };
    const Case cases[] = {
        {"box known", kC, kC, [](CInstance*) {}, true},
        {"box to recompute", kC, kC, [](CInstance* i) { i->SetPosition(300, 300); }, true},
        {"no sprite", kC, kC, [](CInstance* i) { i->SetSpriteIndex(-1); }, true},
        {"by its parent", kC, kB, [](CInstance*) {}, true},
        {"deactivated in this step", kC, kC, [](CInstance*) {}, false},
        {"object changed while deactivated", kA, kC, [](CInstance* i) { i->SetObjectIndex(kC); }, true},
        {"object changed away", kC, kC, [](CInstance* i) { i->SetObjectIndex(kA); }, true},
        {"object changed while its box waits", kA, kC,
         [](CInstance* i) {
             i->SetPosition(300, 300);
             Call("instance_activate_region", i, {Num(1000), Num(1000), Num(1), Num(1), Num(1)});
             i->SetObjectIndex(kC);
             i->SetSpriteIndex(0);
         },
         true},
        // A loaded save can give an instance an index that names no object.
        {"object index naming no object", kC, kC,
         [](CInstance* i) {
             i->SetObjectIndex(kNoSuchObject);
             i->SetPosition(300, 300);
         },
         true},
        {"activated by an index naming no object", kC, kNoSuchObject,
         [](CInstance* i) {
             i->SetObjectIndex(kNoSuchObject);
             i->SetPosition(300, 300);
         },
         true},
    };
    for (const Case& c : cases) {
        std::string effects[2];
        for (int useIndex = 0; useIndex < 2; ++useIndex) {
            UseIndex(useIndex != 0);
            ASSERT_TRUE(LoadObjects({Plain("oA"), Plain("oB"), Plain("oC", kB)}));
            spritemasktest::Define(0, BoxSprite(10, 10));
            CInstance* self = Make(kA, -500, -500, 0);
            CInstance* inst = Make(c.made, 40, 40, 0);
            // A region call lets the index see the room first.
            Call("instance_activate_region", self, {Num(0), Num(0), Num(1), Num(1), Num(1)});
            inst->Deactivate();
            if (c.step) MainLoop_FlushPendingLists();
            Call("instance_activate_region", self, {Num(1000), Num(1000), Num(1), Num(1), Num(1)});
            c.after(inst);
            Call("instance_activate_object", self, {Num(c.activated)});
            effects[useIndex] = Effects();
        }
        EXPECT_EQ(effects[1], effects[0]) << c.name;
    }
}

// The pending activation list holds an instance once, also when the layer
// built-ins put it there themselves before it is activated or deactivated
// again, and after the list lost an instance ahead of it.
TEST_F(RegionIndexTest, ThePendingActivationListHoldsAnInstanceOnce) {
    ASSERT_TRUE(LoadObjects({Plain("oA")}));
    spritemasktest::Define(0, BoxSprite(10, 10));
    CInstance* a = Make(kA, 0, 0, 0);
    CInstance* b = Make(kA, 20, 0, 0);
    CInstance* c = Make(kA, 40, 0, 0);
    ASSERT_GE(b->layerId, 0);
    auto pending = [] {
        std::string s;
        for (CInstance* inst : g_PendingActivations) s += std::to_string(inst->id - 100000) + " ";
        return s;
    };
    a->Deactivate();
    b->Deactivate();
    c->Deactivate();
    a->Activate();
    EXPECT_EQ(pending(), "1 2 3 ");
    Instance_RemoveFromPendingLists(a);
    c->Deactivate();
    b->Deactivate();
    EXPECT_EQ(pending(), "2 3 ");
    MainLoop_FlushPendingLists();
    // All three on one layer: the layer built-in switches them on itself.
    Call("instance_activate_layer", a, {Num(b->layerId)});
    EXPECT_EQ(pending(), "3 2 ");
    a->Activate();
    b->Activate();
    c->Activate();
    EXPECT_EQ(pending(), "3 2 ");
}

// The pending activations of an object as `with`, instance lookups and
// counts gather them (the instances on the list of the object or of a
// descendant that still lie on the deactivated list), against a walk of the
// whole list, through a played game: instances are switched on and off by
// object and by region, destroyed, created and changed to another object
// while on the list, and the step ends now and then.
TEST_F(RegionIndexTest, ThePendingActivationsOfAnObjectAreThoseOfAWholeWalk) {
    BuildRoom();
    auto walk = [](int32_t k) {
        std::string s;
        for (CInstance* inst : g_PendingActivations) {
            const bool isA = inst->objectIndex == k ||
                             (inst->objectRecord != nullptr && inst->objectRecord->IsDescendantOf(k));
            if ((inst->instanceFlags & kInstInDeactivatedList) != 0 && isA) s += std::to_string(inst->id) + " ";
        }
        return s;
    };
    auto gathered = [](int32_t k) {
        std::string s;
        g_Instances.forEachPendingActivation(
            k,
            [](ZBObjectBase* object, void* user) {
                *static_cast<std::string*>(user) += std::to_string(static_cast<CInstance*>(object)->id) + " ";
                return true;
            },
            &s);
        return s;
    };
    std::mt19937 rng(5);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    auto coord = [&]() { return double(pick(200) * 4 - 100); };
    size_t seen = 0;
    for (int step = 0; step < 600; ++step) {
        CInstance* inst = Instance_FindById(100001 + pick(Instance_LastId - 100000 + 5));
        const double x = coord(), y = coord(), w = pick(60) * 4, h = pick(60) * 4;
        switch (pick(9)) {
            case 0:
            case 1: Call("instance_activate_object", m_self, {Num(pick(4) == 0 ? kTargetAll : pick(3))}); break;
            case 2: Call("instance_deactivate_object", m_self, {Num(pick(3))}); break;
            case 3:
            case 4: Call("instance_activate_region", m_self, {Num(x), Num(y), Num(w), Num(h), Num(1)}); break;
            case 5: Call("instance_deactivate_region", m_self, {Num(x), Num(y), Num(w), Num(h), Num(1), Num(1)}); break;
            case 6:
                if (inst != nullptr && pick(2) == 0) {
                    Instance_Destroy(inst, inst, inst->id, false, false);
                } else {
                    Make(pick(3), float(x), float(y), 0);
                }
                break;
            case 7:
                if (inst != nullptr) Call("instance_change", inst, {Num(pick(3)), Num(0)});
                break;
            default:
                if (pick(3) == 0) {
                    MainLoop_FlushPendingLists();
                    CurrentRoom->RemoveMarkedInstances();
                }
                break;
        }
        for (int32_t k : {kA, kB, kC, kM}) {
            const std::string expected = walk(k);
            ASSERT_EQ(gathered(k), expected) << "step " << step << ", object " << k;
            seen += expected.size();
        }
    }
    EXPECT_GT(seen, 1000u) << "the game leaves activations pending";
}
