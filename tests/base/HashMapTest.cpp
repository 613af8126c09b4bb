#include <gtest/gtest.h>

#include <map>
#include <string>
#include <random>
#include <vector>

#include "runner/base/HashMap.h"

namespace {

// Int map whose hook records the keys it was called on.
struct HookLog {
    static std::vector<int32_t>& Keys() {
        static std::vector<int32_t> keys;
        return keys;
    }
    static void Hook(int32_t* key, IntHashMap8::Element*) { Keys().push_back(*key); }
};

TEST(HashMap, GrowsOnTheSixthInsertionOfACapacityEightMap) {
    IntHashMap8 map;
    EXPECT_EQ(map.capacity, 8);
    EXPECT_EQ(map.growThreshold, 4);
    for (int32_t k = 0; k < 5; ++k) map.Insert(k, k * 10);
    EXPECT_EQ(map.capacity, 8);
    EXPECT_EQ(map.count, 5);
    map.Insert(5, 50);
    EXPECT_EQ(map.capacity, 16);
    EXPECT_EQ(map.growThreshold, 9);
    for (int32_t k = 0; k < 6; ++k) {
        ASSERT_NE(map.FindValue(k), nullptr);
        EXPECT_EQ(*map.FindValue(k), static_cast<uint64_t>(k * 10));
    }
}

TEST(HashMap, ReplacingAKeyKeepsTheCountAndCallsTheHook) {
    IntHashMap8 map;
    HookLog::Keys().clear();
    map.entryHook = &HookLog::Hook;
    map.Insert(7, 1);
    map.Insert(9, 2);
    map.Insert(7, 3);
    EXPECT_EQ(map.count, 2);
    EXPECT_EQ(*map.FindValue(7), 3u);
    EXPECT_EQ(HookLog::Keys(), std::vector<int32_t>{7});
    EXPECT_TRUE(map.Remove(9));
    EXPECT_EQ(HookLog::Keys(), (std::vector<int32_t>{7, 9}));
    EXPECT_FALSE(map.Remove(9));
    EXPECT_EQ(map.count, 1);
}

TEST(HashMap, EmptyMapLookupIsAbsent) {
    VarHashMap vars;
    EXPECT_EQ(vars.Find(100001), nullptr);
    EXPECT_EQ(vars.FindIndex(0), -1);
    PtrHashMap ptrs;
    int x;
    EXPECT_EQ(ptrs.Find(&x), nullptr);
}

TEST(HashMap, RemovingTheHomeOfAProbeChainShiftsFollowersBack) {
    // Variable ids hash to id + 1, so ids 7, 15 and 23 share home slot 0 in a
    // capacity-8 map and form one chain: slots 0, 1, 2.
    VarHashMap vars;
    RValue* cells[3] = {reinterpret_cast<RValue*>(0x1000), reinterpret_cast<RValue*>(0x2000),
                        reinterpret_cast<RValue*>(0x3000)};
    vars.Insert(7, cells[0]);
    vars.Insert(15, cells[1]);
    vars.Insert(23, cells[2]);
    EXPECT_EQ(vars.FindIndex(7), 0);
    EXPECT_EQ(vars.FindIndex(15), 1);
    EXPECT_EQ(vars.FindIndex(23), 2);
    EXPECT_TRUE(vars.Remove(7));
    EXPECT_EQ(vars.FindIndex(15), 0);
    EXPECT_EQ(vars.FindIndex(23), 1);
    EXPECT_EQ(vars.entries[2].hash, 0);
    EXPECT_EQ(*vars.FindValue(15), cells[1]);
    EXPECT_EQ(*vars.FindValue(23), cells[2]);
    EXPECT_EQ(vars.Find(7), nullptr);
}

TEST(HashMap, KeyWhoseHashIsZeroIsStillAnEntry) {
    // id -1 hashes to 0, the mark of an empty entry; it must stay findable and
    // distinct from the id whose hash is 1.
    VarHashMap vars;
    RValue* a = reinterpret_cast<RValue*>(0x10);
    RValue* b = reinterpret_cast<RValue*>(0x20);
    vars.Insert(-1, a);
    vars.Insert(0, b);
    EXPECT_EQ(vars.count, 2);
    EXPECT_EQ(*vars.FindValue(-1), a);
    EXPECT_EQ(*vars.FindValue(0), b);
    EXPECT_TRUE(vars.Remove(-1));
    EXPECT_EQ(*vars.FindValue(0), b);
}

TEST(HashMap, MatchesAReferenceMapUnderRandomInsertsAndRemovals) {
    IntHashMap16 map;
    std::map<int32_t, uint64_t> reference;
    std::mt19937 rng(12345);
    for (int step = 0; step < 20000; ++step) {
        int32_t key = static_cast<int32_t>(rng() % 3000) - 1500;
        if (rng() % 3 == 0) {
            EXPECT_EQ(map.Remove(key), reference.erase(key) == 1);
        } else {
            map.Insert(key, HashValue16{static_cast<uint64_t>(step), 0});
            reference[key] = static_cast<uint64_t>(step);
        }
    }
    ASSERT_EQ(map.count, static_cast<int32_t>(reference.size()));
    for (auto& [key, value] : reference) {
        ASSERT_NE(map.FindValue(key), nullptr) << key;
        EXPECT_EQ(map.FindValue(key)->a, value);
    }
    int used = 0;
    for (int32_t i = 0; i < map.capacity; ++i) used += map.IsUsed(i);
    EXPECT_EQ(used, map.count);
    EXPECT_LE(map.count, map.capacity * 0.6 + 1);
}

// The variable map's lookup tries the slot its last walk ended on: keys that
// share home slots (ids a multiple of the capacity apart) are looked up again
// and again while entries are removed (moving followers back), the map grows,
// shrinks and is made afresh, and every lookup must still give the map's own
// answer and the reference's.
TEST(HashMap, VarMapLookupThroughItsHintMatchesAReference) {
    VarHashMap vars;
    std::map<int32_t, RValue*> reference;
    // Cells are only compared, never read: distinct addresses stand for them.
    auto cell = [](uint32_t k) { return reinterpret_cast<RValue*>(static_cast<uintptr_t>(16 * (k + 1))); };
    std::mt19937 rng(777);
    auto check = [&](int32_t id) {
        auto it = reference.find(id);
        RValue* expected = it == reference.end() ? nullptr : it->second;
        ASSERT_EQ(vars.FindCell(id), expected) << id;
        RValue** plain = vars.FindValue(id);
        ASSERT_EQ(plain != nullptr ? *plain : nullptr, expected) << id;
    };
    for (int step = 0; step < 20000; ++step) {
        // 24 ids on 3 home slots of a small map; more homes once it grows.
        const int32_t id = 100000 + int32_t(rng() % 3) + 64 * int32_t(rng() % 8);
        const uint32_t what = rng() % 100;
        if (what < 45) {
            RValue* value = cell(rng() % 64);
            vars.Insert(id, value);
            reference[id] = value;
        } else if (what < 75) {
            EXPECT_EQ(vars.Remove(id), reference.erase(id) == 1);
        } else if (what < 78) {
            vars.Shrink(8);
        } else if (what == 78) {
            vars.Create(8);
            reference.clear();
        }
        for (int again = 0; again < 3; ++again) check(id);
        check(100000 + int32_t(rng() % 3) + 64 * int32_t(rng() % 8));
    }
    vars.Destroy();
    EXPECT_EQ(vars.FindCell(100000), nullptr);
}

TEST(HashMap, ShrinkRehashesIntoTheSmallestFittingPowerOfTwo) {
    PtrHashMap container(8);
    std::vector<int> objects(100);
    for (int& o : objects) container.Insert(&o, &o);
    EXPECT_EQ(container.capacity, 256);
    for (int i = 0; i < 90; ++i) container.Remove(&objects[i]);
    container.Shrink(8);  // 10 entries: max(8, 16) -> 16
    EXPECT_EQ(container.capacity, 16);
    for (int i = 90; i < 100; ++i) EXPECT_EQ(*container.FindValue(&objects[i]), &objects[i]);
    container.Shrink(64);  // would grow: left alone
    EXPECT_EQ(container.capacity, 16);
}

TEST(HashMap, HashFunctions) {
    EXPECT_EQ(Hash_Int(0), 1u);
    EXPECT_EQ(Hash_Int(1), 0x9E3779B2u);
    EXPECT_EQ(VarHashPolicy::Hash(100000), 100001u);
    EXPECT_EQ(PtrHashPolicy::Hash(reinterpret_cast<void*>(0x40)), 8u);
    EXPECT_EQ(IntHashPolicy::Hash(1), 0x1E3779B2u);
}

TEST(HashMap, Murmur3OfTextsWithSeedZero) {
    EXPECT_EQ(Hash_String(""), 0u);
    EXPECT_EQ(Hash_String("hello"), 0x248bfa47u);
    EXPECT_EQ(Hash_String("The quick brown fox jumps over the lazy dog"), 0x2e4ff723u);
}

int g_replacedNames = 0;
void CountReplace(const char**, VarNameMap::Element*) { ++g_replacedNames; }

TEST(HashMap, NameMapComparesTextsThroughGrowthAndReplaces) {
    VarNameMap map(8);
    map.entryHook = CountReplace;
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i) names.push_back("name_" + std::to_string(i * 7919));
    for (int i = 0; i < 2000; ++i) map.Insert(names[i].c_str(), i);

    EXPECT_EQ(map.count, 2000);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(map.FindId(names[i].c_str()), i) << names[i];
    EXPECT_EQ(map.FindId("name_missing"), -1);
    EXPECT_EQ(map.FindId(""), -1);
    EXPECT_EQ(map.FindId(nullptr), -1);

    // An equal text under another pointer replaces value and key.
    g_replacedNames = 0;
    std::string again = names[1234];
    map.Insert(again.c_str(), -9);
    EXPECT_EQ(map.count, 2000);
    EXPECT_EQ(g_replacedNames, 1);
    EXPECT_EQ(map.FindId(names[1234].c_str()), -9);
    EXPECT_EQ(map.Find(names[1234].c_str())->key, again.c_str());
}

}  // namespace
