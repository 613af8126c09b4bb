// The sixth boss's director run in a room of a package written for the test:
// the director, the parallax layers, the arrival pieces, the second arena's
// anchor and the closing scenes' set pieces placed in the room; the boss, the tentacle actor, Capt.
// Pipt and the players made by the test as plain instances whose variables
// the test moves, so that only the director's own code acts. Whole frames
// are stepped in the runner's pass order; sounds, music, water, transitions,
// effects and the players' ground are recorded.
//
// The fixture is shared by the director's test files; its recorders are
// defined once, in Boss6Fixture.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"
#include "tests/game/TableCopy.h"

RValue* boss6test_sfx_Play(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_music_setJukebox(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_water_Colour(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_music_setTrack(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_music_Fade(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_camera_Unlock(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_screenshake_Impact(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_set_LastGroundY(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_set_Direction(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_enemy_Damage(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_screenTransition(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_effect(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_sound_Ambience(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_set_State(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_spawn_out(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_spawn_in(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_squish_Set(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_squish_Return(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* boss6test_weather_Activate(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
void boss6test_enemy_Create(ZBObjectBase* self, ZBObjectBase* other);
void boss6test_enemy_Destroy(ZBObjectBase* self, ZBObjectBase* other);
RValue* boss6test_update_Scroll(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);

namespace boss6test {
// Every call the recorders heard, in order.
extern std::vector<std::string> g_calls;
// The instance the screen-transition recorder made last.
extern Val g_cover;
}  // namespace boss6test

namespace {

using boss6test::g_calls;
using boss6test::g_cover;

// Plain stand-in objects of the test: a parallax layer, a set piece and what
// the recorders make.
constexpr int32_t kLayerObject = 2820;
constexpr int32_t kPieceObject = 2821;
constexpr int32_t kMadeObject = 2822;
// A set piece with a collision box: the chase's anchor.
constexpr int32_t kBoxPieceObject = 2823;
// The chase's enemies: a beetle among the enemies and a region enemy, each
// told its kind by its spawn-out (Boss6Fixture.cpp).
constexpr int32_t kBeetleObject = 2824;
constexpr int32_t kRegionObject = 2825;

using gametest::ScriptSwap;

// The director: a 16 x 16 box scaled to 40 x 10, from (400, 100).
constexpr int32_t kDirectorId = 143999;
constexpr int32_t kDirectorX = 400, kDirectorY = 100;
constexpr int32_t kAnchorId = 143957;
constexpr int32_t kAnchorX = 600, kAnchorY = 300;
constexpr int32_t kPieces[] = {143670, 143667, 143668, 143669};
// The closing scenes' placed instances: the chase's anchor, the scenery
// the departure removes, the clouds and scenery it lowers, the weather zone.
constexpr int32_t kChaseAnchorId = 143958;
constexpr int32_t kChaseAnchorX = 800, kChaseAnchorY = 200;
constexpr int32_t kRemovedId = 143938;
constexpr int32_t kSceneryId = 143955;
constexpr int32_t kCloudIds[] = {143953, 143954};
constexpr int32_t kWeatherId = 143942;
constexpr int32_t kLayers[] = {143650, 143963, 143964, 143966, 143967, 143968, 143969,
                               143970, 143971, 143973, 143976, 143977, 143978};
constexpr double kRoomHeight = 720;
constexpr int kDrawGui = 8, kGuiEnd = 75;

Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }

class Boss6 : public StageDraw {
protected:
    std::vector<uint8_t> Package() override {
        static const std::vector<uint8_t> package = [] {
            static gametest::TableCopy table;
            // The actors are plain instances here: the director alone acts.
            // The sound controller is a plain instance too: the stage manager
            // has no part in the encounter's tests.
            for (int32_t actor : {a::oVirazStorm, a::oPlayer_Devidoza, a::oPlayer_CaptPipt, a::oScenery_BossBarrel,
                                  a::oStage, a::oPlayer_Ruzova, a::oRuzova, a::oGoal_Spring, a::oBalloon,
                                  a::oBeevy, a::kRegionEnemyB, a::oEffect, a::oCamera, a::pEnemy_1_Collision,
                                  a::pEnemy_2_Movement, a::pEnemy_3_Flying, a::pEnemy_3_Static}) {
                std::erase_if(table.events, [&](const game::assets::EventRow& e) { return e.object == actor; });
            }
            // The chase's enemies, their trackers and the closing actor start
            // with what the director reads of an enemy.
            for (int32_t enemy : {kBeetleObject, kRegionObject, a::oBalloon, a::oRuzova}) {
                table.events.push_back({enemy, game::assets::ev::Create, 0, "boss6test_enemy_Create"});
                table.events.push_back({enemy, game::assets::ev::Destroy, 0, "boss6test_enemy_Destroy"});
            }
            table.objects.push_back({nullptr, kBeetleObject, a::pEnemy_1_Collision});
            table.objects.push_back({nullptr, kRegionObject, a::noParent});
            table.objects.push_back({nullptr, kLayerObject, a::noParent});
            table.objects.push_back({nullptr, kPieceObject, a::noParent});
            table.objects.push_back({nullptr, kMadeObject, a::noParent});
            table.objects.push_back({nullptr, kBoxPieceObject, a::noParent});
            table.objectSprites.push_back({kBoxPieceObject, kBox});
            table.objectSprites.push_back({a::kBoss6ArenaProp, kBox});
            table.Bind();
            static std::vector<game::assets::InstanceRow> instances;
            for (const auto& row : table.table.instances) {
                if (row.room != a::s41) instances.push_back(row);
            }
            instances.push_back(
                {a::s41, kDirectorId, a::oCutscene_Boss6, a::noCode, true, kDirectorX, kDirectorY, 2.5, 0.625});
            for (int32_t id : kPieces) instances.push_back({a::s41, id, kPieceObject, a::noCode, true, 50, 50});
            for (int32_t id : kLayers) instances.push_back({a::s41, id, kLayerObject, a::noCode, true, 0, 0});
            instances.push_back({a::s41, kAnchorId, a::kBoss6ArenaProp, a::noCode, true, kAnchorX, kAnchorY});
            instances.push_back(
                {a::s41, kChaseAnchorId, kBoxPieceObject, a::noCode, true, kChaseAnchorX, kChaseAnchorY});
            for (int32_t id : {kRemovedId, kSceneryId, kCloudIds[0], kCloudIds[1], kWeatherId}) {
                instances.push_back({a::s41, id, kPieceObject, a::noCode, true, 0, 0});
            }
            table.table.instances = {instances.data(), instances.size()};
            return table.Package(gametest::BarePlayers());
        }();
        return package;
    }
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        g_calls.clear();
        g_cover = -4;
        m_swaps.push_back(std::make_unique<ScriptSwap>(sfx_Play, boss6test_sfx_Play));
        m_swaps.push_back(std::make_unique<ScriptSwap>(music_setJukebox, boss6test_music_setJukebox));
        m_swaps.push_back(std::make_unique<ScriptSwap>(music_setTrack, boss6test_music_setTrack));
        m_swaps.push_back(std::make_unique<ScriptSwap>(music_Fade, boss6test_music_Fade));
        m_swaps.push_back(std::make_unique<ScriptSwap>(water_Colour, boss6test_water_Colour));
        m_swaps.push_back(std::make_unique<ScriptSwap>(camera_Unlock, boss6test_camera_Unlock));
        m_swaps.push_back(std::make_unique<ScriptSwap>(screenshake_Impact, boss6test_screenshake_Impact));
        m_swaps.push_back(std::make_unique<ScriptSwap>(set_LastGroundY, boss6test_set_LastGroundY));
        m_swaps.push_back(std::make_unique<ScriptSwap>(set_Direction, boss6test_set_Direction));
        m_swaps.push_back(std::make_unique<ScriptSwap>(enemy_Damage, boss6test_enemy_Damage));
        m_swaps.push_back(std::make_unique<ScriptSwap>(screenTransition, boss6test_screenTransition));
        m_swaps.push_back(std::make_unique<ScriptSwap>(effect, boss6test_effect));
        m_swaps.push_back(std::make_unique<ScriptSwap>(sound_Ambience, boss6test_sound_Ambience));
        m_swaps.push_back(std::make_unique<ScriptSwap>(set_State, boss6test_set_State));
        m_swaps.push_back(std::make_unique<ScriptSwap>(spawn_out, boss6test_spawn_out));
        m_swaps.push_back(std::make_unique<ScriptSwap>(spawn_in, boss6test_spawn_in));
        m_swaps.push_back(std::make_unique<ScriptSwap>(squish_Set, boss6test_squish_Set));
        m_swaps.push_back(std::make_unique<ScriptSwap>(squish_Return, boss6test_squish_Return));
        Room_End(false);
        Room_Start(a::s41, false);
        ASSERT_NE(CurrentRoom, nullptr);
        SetView(0, 0);
        PlainPlayerFrame();
        global[g::player_Checkpoint] = 0;
        global[g::layer_Movements] = 50;
        global[g::layer_Objects] = 20;
        global[g::layer_Water] = 90;
        g_calls.clear();
        director = Inst(kDirectorId);
        ASSERT_TRUE(Active(director));
        PrepareLayers();
        boss = Create(-400, 300, a::oVirazStorm);
        Of(boss)[hp] = 10;
        Of(boss)[hp1] = 6;
        Of(boss)[hp2] = 3;
        Of(boss)[isActive] = 0;
        // The hover and patrol state the storm's create event gives it.
        Of(boss)[isSlowing] = 0;
        Of(boss)[directionSpeed] = 0;
        Of(boss)[directionSpeed_Max] = 2;
        Of(boss)[direction_V] = 1;
        Of(boss)[direction_H] = 1;
        tentacles = Create(500, 900, a::oPlayer_Devidoza);
        Of(tentacles)[twister] = 0;
        for (auto* v : {&tFX, &tFY, &tBX, &tBY}) Of(tentacles)[*v] = 0;
        Of(tentacles)[tentacleSprite_Front] = -1;
        Of(tentacles)[tentacleSprite_Back] = -1;
        if (Count(a::oStage) == 0) Create(0, 0, a::oStage);
    }
    void TearDown() override {
        m_swaps.clear();
        g_cover = Val();
        StageDraw::TearDown();
    }
    // The placed layers as the parallax layers' create event leaves them.
    void PrepareLayers() {
        for (int32_t id : kLayers) {
            Of(Inst(id))[startY] = 0;
            for (auto each : frame->With(Inst(id))) frame->self[update_Scroll] = frame->Method(boss6test_update_Scroll);
        }
    }
    // A controlled player standing still: the duck or the other character.
    Val Character(double x, double y, int32_t number, bool duck) {
        Val p = Player(x, y, number);
        Of(p)[image_speed] = 0;
        Of(p)[isDuck] = duck ? 1 : 0;
        Of(p)[isDead] = 0;
        return p;
    }
    // Steps while the director's scene is `scene`, at most `limit` frames;
    // the frames taken.
    int StepWhileScene(double scene, int limit) {
        return StepWhile([&] { return V(director, names::scene) == scene; }, limit);
    }
    // Steps while the game is paused, at most `limit` frames; the frames
    // taken.
    int StepWhilePaused(int limit) {
        return StepWhile([&] { return IsTrue(global[g::pause_All]); }, limit);
    }
    double Bar(int row, int slot) { return Real(Of(director)[healthBar][row][slot]); }
    // A scene entered with its counter at `time`.
    void Enter(double scene, double time = 0) {
        Of(director)[names::scene] = scene;
        Of(director)[scene_Time] = time;
    }
    size_t Heard(const std::string& prefix) {
        size_t n = 0;
        for (const std::string& c : g_calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }

    std::vector<std::unique_ptr<ScriptSwap>> m_swaps;
    Val director, boss, tentacles;
    gametest::PackageCheckOff m_noCheck;
};

}  // namespace
