// The recorders of the boss 6 director's fixture: the scripts the director
// calls, swapped in by the fixture, noting what they were asked.
#include "tests/game/bosses/Boss6Fixture.h"

namespace boss6test {
std::vector<std::string> g_calls;
// A global outlives the fixture, so SetUp puts it at -4 (no instance) and TearDown empties it
// before the stage is taken down.
Val g_cover;
}  // namespace boss6test

KWL_ROUTINE_NAMED(boss6test_sfx_Play, "boss6test_sfx_Play", 9) {
    // Sounds asked for by the music object are dropped, so Heard("sfx_Play") counts what the other
    // instances play.
    if (kwl::Eq(self[object_index], AssetRef(REF_OBJECT, game::assets::oMusic))) return;
    g_calls.push_back(gametest::DescribeCall("sfx_Play", *this));
    Return(-1);
}
KWL_ROUTINE_NAMED(boss6test_music_setJukebox, "boss6test_music_setJukebox", 3) {
    g_calls.push_back(gametest::DescribeCall("music_setJukebox", *this));
}
KWL_ROUTINE_NAMED(boss6test_water_Colour, "boss6test_water_Colour", 6) {
    g_calls.push_back(gametest::DescribeCall("water_Colour", *this));
}
KWL_ROUTINE_NAMED(boss6test_music_setTrack, "boss6test_music_setTrack", 5) {
    g_calls.push_back(gametest::DescribeCall("music_setTrack", *this));
}
KWL_ROUTINE_NAMED(boss6test_music_Fade, "boss6test_music_Fade", 4) {
    g_calls.push_back(gametest::DescribeCall("music_Fade", *this));
}
KWL_ROUTINE_NAMED(boss6test_camera_Unlock, "boss6test_camera_Unlock", 0) {
    g_calls.push_back("camera_Unlock");
}
// Does nothing and notes nothing, so g_calls cannot show whether a shake was asked for.
KWL_ROUTINE_NAMED(boss6test_screenshake_Impact, "boss6test_screenshake_Impact", 2) {}
KWL_ROUTINE_NAMED(boss6test_set_LastGroundY, "boss6test_set_LastGroundY", 3) {
    // An undefined second argument is kept as -1, which a test can tell from a real ground height.
    self[last_GroundY] = IsUndefined(arg(1)) ? Val(-1) : arg(1);
}
KWL_ROUTINE_NAMED(boss6test_set_Direction, "boss6test_set_Direction", 2) {
    self[object_Direction] = arg(0);
    self[image_xscale] = arg(1);
}
KWL_ROUTINE_NAMED(boss6test_enemy_Damage, "boss6test_enemy_Damage", 3) {
    // One hp goes from the instance the script runs on, whatever the arguments say, so a hit shows
    // in hp as well as in g_calls.
    self[hp] -= 1;
    g_calls.push_back(gametest::DescribeCall("enemy_Damage", *this));
}
KWL_ROUTINE_NAMED(boss6test_screenTransition, "boss6test_screenTransition", 16) {
    g_calls.push_back(gametest::DescribeCall("screenTransition", *this));
    // A real instance is made and returned because the director writes to the cover it gets back;
    // through g_cover a test can read those writes, such as transitionPause at 60.
    g_cover = Call(fn::instance_create_depth, 0, 0, 0, AssetRef(REF_OBJECT, 2822));
    Return(g_cover);
}
KWL_ROUTINE_NAMED(boss6test_effect, "boss6test_effect", 9) {
    g_calls.push_back(gametest::DescribeCall("effect", *this));
    // Arguments 2 and 3 are the position: effect(304,926,300,470,...) makes its instance at (300,
    // 470).
    Return(Call(fn::instance_create_depth, arg(2), arg(3), 0, AssetRef(REF_OBJECT, 2822)));
}
// A parallax layer's own scroll method: it notes the speed it was given.
KWL_ROUTINE_NAMED(boss6test_update_Scroll, "boss6test_update_Scroll", 0) {
    // to_string writes six decimals, so a speed of -0.7 is noted as update_Scroll(-0.700000).
    g_calls.push_back("update_Scroll(" + std::to_string(ToReal(self[scrollSpeedX])) + ")");
}
KWL_ROUTINE_NAMED(boss6test_sound_Ambience, "boss6test_sound_Ambience", 6) {
    g_calls.push_back(gametest::DescribeCall("sound_Ambience", *this));
}
KWL_ROUTINE_NAMED(boss6test_set_State, "boss6test_set_State", 1) {
    g_calls.push_back(gametest::DescribeCall("set_State", *this));
}
// A spawned enemy's own set-up gives it its kind: here, its object.
KWL_ROUTINE_NAMED(boss6test_spawn_out, "boss6test_spawn_out", 1) {
    g_calls.push_back(gametest::DescribeCall("spawn_out", *this));
    if (kwl::Eq(self[object_index], kBeetleObject)) {
        self[baseObject] = AssetRef(REF_OBJECT, game::assets::oBeevy);
    } else if (kwl::Eq(self[object_index], kRegionObject)) {
        self[baseObject] = AssetRef(REF_OBJECT, game::assets::kRegionEnemyB);
    } else {
        self[baseObject] = self[object_index];
    }
}
KWL_ROUTINE_NAMED(boss6test_spawn_in, "boss6test_spawn_in", 1) {
    g_calls.push_back(gametest::DescribeCall("spawn_in", *this));
}
KWL_ROUTINE_NAMED(boss6test_squish_Set, "boss6test_squish_Set", 2) {
    g_calls.push_back(gametest::DescribeCall("squish_Set", *this));
}
KWL_ROUTINE_NAMED(boss6test_squish_Return, "boss6test_squish_Return", 3) {}
// The weather zone's method: it notes whether it was forced.
KWL_ROUTINE_NAMED(boss6test_weather_Activate, "boss6test_weather_Activate", 1) {
    g_calls.push_back(gametest::DescribeCall("weather_Activate", *this));
}
KWL_EVENT_NAMED(boss6test_enemy_Destroy, "boss6test_enemy_Destroy") {}
KWL_EVENT_NAMED(boss6test_enemy_Create, "boss6test_enemy_Create") {
    // With one hp, a single enemy_Damage call brings the enemy to 0; -4 as trackTarget names no
    // instance.
    self[isProjectile] = 0;
    self[hp] = 1;
    self[trackTarget] = -4;
}
