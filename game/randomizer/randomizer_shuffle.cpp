// The per-room pass of the script file script_globals, run once per room
// visit by the stage manager. In every run it marks the minigames' chosen ones
// (under a fixed seed, so the choice depends on the room alone) and turns coin
// formation markers into coins. In a randomizer run it then moves the room's
// collectibles, enemies and warps to spots of the room's placement tilemap,
// drawn from the run's seed and recorded in the placement grid, so that a
// revisit puts every instance back on the same spot.
#include <cstdint>
#include <initializer_list>

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

// The chosen ones do not depend on the run's seed.
constexpr double kChosenOneSeed = 42069;
// The lowest event stage a randomizer run starts from.
constexpr double kRandomizerEvents = 2;
// One placed instance that a randomizer run always removes.
constexpr double kRemovedInstance = 101087;
// The placement tilemap is read every 10 pixels; 20 marked points in one
// column are enough to know the room has somewhere to place things.
constexpr double kScanStep = 10;
constexpr int32_t kScanColumnEnough = 20;
// Tries per instance before its last spot is taken as it is.
constexpr int32_t kTries = 1000;
// The empty mark of a placement grid.
constexpr double kGridEmpty = -9999;

// A curve of coins: offsets from the marker's base point.
struct Offset {
    double dx, dy;
};
constexpr Offset kQuarterCurve[] = {{0, 60}, {5, 35}, {25, 15}, {50, 10}};
constexpr Offset kSemiCurve[] = {{0, 60}, {10, 40}, {30, 20}, {55, 10}, {80, 20}, {100, 40}, {110, 60}};

// The minigames whose chosen one the pass marks: the row of array_Minigame and
// the objects whose instances are candidates, in the order they are collected.
struct ChosenRow {
    int32_t row;
    std::initializer_list<int32_t> objects;
};
const ChosenRow kChosenRows[] = {
    {3, {a::kFlyerB, a::kChosenJumperA}},
    {2, {a::kChosenDropperA}},
    {1, {a::kTrackReplacement}},
    {0, {a::kChosenJumperB}},
};

}  // namespace

// function randomizer_Shuffle(warps, collectibles, enemies): the room pass.
KWL_ROUTINE(kwl_Script_randomizer_Shuffle, 3) {
    Val warps = arg(0, global[g::option_Randomizer_Position_Warps]);
    Val collectibles = arg(1, global[g::option_Randomizer_Position_Collectibles]);
    Val enemies = arg(2, global[g::option_Randomizer_Position_Enemies]);
    Val list = Call(fn::ds_list_create);
    bool listDestroyed = false;
    auto obj = [&](int32_t index) { return AssetRef(REF_OBJECT, index); };

    // The chosen ones: at most one instance per minigame row.
    Call(fn::random_set_seed, kChosenOneSeed);
    Call(fn::instance_activate_object, obj(a::pEnemy_1_Collision));
    for (const ChosenRow& chosen : kChosenRows) {
        Val candidates = Call(fn::array_create, 0);
        int32_t count = 0;
        if (Gt(global[g::array_Minigame][chosen.row][0], 4)) {
            for (int32_t object : chosen.objects) {
                for (auto inst : With(obj(object))) {
                    if (chosen.row == 0 && Eq(self[object_index], obj(a::kChosenJumperB)) &&
                        (IsTrue(self[onLanding_Invert_H]) || Eq(self[saved_move_Speed], 0))) {
                        continue;
                    }
                    candidates[count] = self[id];
                    ++count;
                }
            }
        }
        if (count > 0) {
            Val k = IRandomRange(0, count - 1);
            for (auto inst : With(candidates[k])) self[minigame_ChosenOne] = 1;
        }
    }

    // The formations: every coin marker becomes its coins, in ascending id order.
    Call(fn::ds_list_clear, list);
    for (int32_t marker : {a::oCoinSpawner_SemiCircle, a::oCoinSpawner_QuarterCircle, a::oCoinSpawner}) {
        Call(fn::instance_activate_object, obj(marker));
        for (auto inst : With(obj(marker))) Call(fn::ds_list_add, list, self[id]);
    }
    Call(fn::ds_list_sort, list, true);
    const int32_t markers = ToInt(Call(fn::ds_list_size, list));
    for (int32_t n = 0; n < markers; ++n) {
        for (auto inst : With(Call(fn::ds_list_find_value, list, n))) {
            if (Eq(self[object_index], obj(a::oCoinSpawner))) {
                Val columns = Abs(self[image_xscale]);
                Val rows = Abs(self[image_yscale]);
                self[spacingX] = 10;
                self[spacingY] = 10;
                self[offsetX] = 5;
                self[offsetY] = 3;
                if (!IsTrue(Call(isEven, columns))) {
                    self[spacingX] *= 2;
                    columns = Call(fn::ceil, columns * 0.5);
                }
                if (!IsTrue(Call(isEven, rows))) {
                    self[spacingY] *= 2;
                    rows = Call(fn::ceil, rows * 0.5);
                }
                Val coin = obj(IsTrue(Call(isInBonusStage)) ? a::oBonus_Collectible : a::oCoin);
                Val layer = Gt(self[depth], global[g::layer_Objects]) ? Val("Scenery"_s) : Val("Objects"_s);
                Val x0 = self[bbox_left] + self[offsetX];
                Val y0 = self[bbox_top] + self[offsetY];
                for (Val r = 0; Lt(r, rows); r += 1) {
                    for (Val c = 0; Lt(c, columns); c += 1) {
                        Call(fn::instance_create_layer, x0 + c * self[spacingX], y0 + r * self[spacingY], layer, coin);
                    }
                }
                Call(fn::instance_destroy);
            } else if (Eq(self[object_index], obj(a::oCoinSpawner_QuarterCircle)) ||
                       Eq(self[object_index], obj(a::oCoinSpawner_SemiCircle))) {
                const bool quarter = Eq(self[object_index], obj(a::oCoinSpawner_QuarterCircle));
                Val bx = self[x] + self[xDir] * 5;
                Val by = self[y] - self[yDir] * 5 - 2;
                Val coin = obj(IsTrue(Call(isInBonusStage)) ? a::oBonus_Collectible : a::oCoin);
                const Offset* curve = quarter ? kQuarterCurve : kSemiCurve;
                const int32_t points = quarter ? 4 : 7;
                for (int32_t k = 0; k < points; ++k) {
                    Call(fn::instance_create_layer, bx + self[xDir] * curve[k].dx, by + self[yDir] * curve[k].dy,
                         "Objects"_s, coin);
                }
                Call(fn::instance_destroy);
            }
        }
    }

    if (IsTrue(global[g::mode_Randomizer])) {
        if (Lt(global[g::array_Events][0], kRandomizerEvents)) global[g::array_Events][0] = kRandomizerEvents;
        for (auto inst : With(kRemovedInstance)) Call(object_Destroy);
        if (!IsTrue(Call(fn::layer_exists, "Randomizer"_s))) {
            Call(fn::ds_list_destroy, list);
            return;
        }
        // Is anything of the room marked for placing?
        Val tilemap = Call(fn::layer_tilemap_get_id, Call(fn::layer_get_id, "Randomizer"_s));
        int32_t marked = 0;
        for (Val px = 0; Lt(px, self[room_width]); px += kScanStep) {
            for (Val py = 0; Lt(py, self[room_height]); py += kScanStep) {
                if (IsTrue(Call(fn::tilemap_get_at_pixel, tilemap, px, py))) {
                    ++marked;
                    if (marked > kScanColumnEnough) break;
                }
            }
        }
        if (marked > 0) {
            Call(fn::random_set_seed, global[g::fileSeed]);
            Call(fn::instance_activate_all);
            Val grid = global[g::isBonus];
            // An ordinary room lets the next bonus room draw anew.
            if (Eq(grid, 0)) Call(randomizer_ClearGrid, 1);
            const bool fresh = Eq(DsGrid_Get(global[g::randomizer_Grid][ToInt(grid)], 0, 0), kGridEmpty);
            if (fresh) global[g::timer_DeactivationWave] = 1;
            Val row = 0;
            tilemap = Call(fn::layer_tilemap_get_id, Call(fn::layer_get_id, "Randomizer"_s));

            // Checks on self, the instance being placed.
            auto noneWithin = [&](std::initializer_list<int32_t> objects, double distance) {
                for (int32_t object : objects) {
                    if (IsTrue(Call(randomizer_DistanceCheck, obj(object), 0, distance))) return false;
                }
                return true;
            };
            auto clearOfGround = [&](double depthBelow) {
                Val found = depthBelow > 0 ? Call(randomizer_GroundCheck, depthBelow) : Call(randomizer_GroundCheck);
                return Eq(found, 0);
            };
            auto groundBelow = [&](double from, double to) {
                for (double j = from; j <= to; j += 10) {
                    if (IsTrue(Call(fn::place_meeting, self[x], self[y] + j, obj(a::pCollision)))) return true;
                }
                return false;
            };
            // Places self (or puts it back on its recorded spot) when it may move.
            auto place = [&](auto&& accept) {
                if (!IsTrue(self[canRandomize])) return;
                if (fresh) {
                    bool accepted = false;
                    for (int32_t tries = kTries; tries > 0 && !accepted; --tries) {
                        Call(randomizer_Position, tilemap);
                        accepted = accept();
                    }
                    row = Call(randomizer_SetGrid, grid, row);
                } else {
                    row = Call(randomizer_SetCoordinates, grid, row);
                }
            };
            // Lists the instances of the objects in ascending id order.
            auto listOf = [&](std::initializer_list<int32_t> objects, bool skipCheckpoints) {
                Call(fn::ds_list_clear, list);
                for (int32_t object : objects) {
                    for (auto inst : With(obj(object))) {
                        if (skipCheckpoints && Eq(self[object_index], obj(a::oCheckpoint))) continue;
                        Call(fn::ds_list_add, list, self[id]);
                    }
                }
                Call(fn::ds_list_sort, list, true);
                return ToInt(Call(fn::ds_list_size, list));
            };

            auto collectibleSpot = [&]() {
                if (Eq(self[statue], -4) && !Eq(self[object_index], obj(a::oHeal))) {
                    return noneWithin({a::kHazard, a::kHardShellB, a::kHardShellC}, 40);
                }
                return clearOfGround(0) && noneWithin({a::pCannon, a::kBonusWarp, a::kShuffleKeepClear, a::oGoal_Spring,
                                                       a::kHazard, a::kHardShellB, a::kHardShellC},
                                                      40);
            };
            auto goalSpot = [&]() { return clearOfGround(0) && groundBelow(10, 110); };
            auto enemySpot = [&]() {
                if (!noneWithin({a::pCannon}, 40) || !noneWithin({a::kTrapdoorBelow}, 60) ||
                    !noneWithin({a::oHueFlower, a::kBumper, a::kHazard}, 40)) {
                    return false;
                }
                if (Eq(self[baseObject], obj(a::oEkkobra))) return noneWithin({a::kPlank}, 100);
                return clearOfGround(IsTrue(self[canCollide]) ? 0 : 20);
            };
            auto warpSpot = [&]() {
                if (!clearOfGround(0) || !noneWithin({a::pCannon, a::kBonusWarp, a::kShuffleKeepClear, a::pCollectible,
                                                      a::kStatues, a::oGoal_Spring, a::kHazard, a::kHardShellB,
                                                      a::kHardShellC},
                                                     40)) {
                    return false;
                }
                return !Eq(self[object_index], obj(a::kAlwaysActiveF)) || groundBelow(10, 80);
            };
            auto checkpointSpot = [&]() {
                return clearOfGround(0) &&
                       noneWithin({a::kBonusWarp, a::kShuffleKeepClear, a::pEnemy_1_Collision, a::pCollectible,
                                   a::kStatues, a::oGoal_Spring},
                                  40) &&
                       groundBelow(-30, 110);
            };

            if (IsTrue(collectibles)) {
                const int32_t n = listOf({a::kStatues, a::oHeal, a::kPausedSprites, a::pCollectible}, true);
                for (int32_t i = 0; i < n; ++i) {
                    for (auto inst : With(Call(fn::ds_list_find_value, list, i))) place(collectibleSpot);
                }
                // Goal poles are made anew on their spot, without the springs.
                for (auto inst : With(obj(a::oGoal_Pole))) {
                    if (!IsTrue(self[canRandomize])) continue;
                    place(goalSpot);
                    Val px = self[x];
                    Val py = self[y];
                    Val pd = self[depth];
                    Call(object_Destroy);
                    for (auto spring : With(obj(a::oGoal_Spring))) Call(object_Destroy);
                    Call(fn::instance_create_depth, px, py, pd, obj(a::oGoal_Pole));
                }
            }
            if (IsTrue(enemies)) {
                for (auto inst : With(obj(a::oMovement_SpawnLink))) Call(object_Destroy);
                for (auto inst : With(obj(a::kMovingPlatforms))) self[isSpawnLinked] = -4;
                const int32_t n = listOf({a::pEnemy_1_Collision}, false);
                for (int32_t i = 0; i < n; ++i) {
                    for (auto inst : With(Call(fn::ds_list_find_value, list, i))) {
                        place(enemySpot);
                        self[isSpawnLinked] = -4;
                        self[origin_X] = self[x];
                        self[origin_Y] = self[y];
                    }
                }
            }
            if (IsTrue(warps)) {
                for (int32_t warp : {a::kBonusWarp, a::kAlwaysActiveF}) {
                    const int32_t n = listOf({warp}, false);
                    for (int32_t i = 0; i < n; ++i) {
                        for (auto inst : With(Call(fn::ds_list_find_value, list, i))) place(warpSpot);
                    }
                }
            }
            if (IsTrue(collectibles)) {
                const int32_t n = listOf({a::oCheckpoint}, false);
                for (int32_t i = 0; i < n; ++i) {
                    for (auto inst : With(Call(fn::ds_list_find_value, list, i))) place(checkpointSpot);
                }
                for (auto inst : With(obj(a::oCheckpoint))) {
                    self[startX] = self[x];
                    self[startY] = self[y];
                }
            }
            Call(fn::ds_list_destroy, list);
            listDestroyed = true;
            Call(fn::randomise);
        }
        // Players close to an enemy or a hazard start with their grace time.
        for (auto inst : With(obj(a::pPlayer))) {
            if (IsTrue(Call(randomizer_DistanceCheck, obj(a::pEnemy_1_Collision), 0, 70)) ||
                IsTrue(Call(randomizer_DistanceCheck, obj(a::kHazard), 0, 70))) {
                Call(set_Invincibility, self[invincibility_Window]);
            }
        }
    }
    for (auto inst : With(obj(a::kShuffleRemoved))) Call(object_Destroy);
    if (!listDestroyed) Call(fn::ds_list_destroy, list);
}
