// The music controller, oMusic: one instance for the whole run, made at boot
// and carried from room to room. Its create event gives it the state every
// music script shares: the tracks and voices playing (none), the intro state,
// the cleared override, the last fade applied and the track table.
#include <initializer_list>

#include "game/names/Names.h"

namespace {

// The audio groups that hold the music, in the order they are asked for.
constexpr int kMusicGroups[] = {4, 3, 2, 1, 5};

}  // namespace

KWL_EVENT(kwl_Object_oMusic_Create_0) {
    Call(object_Variables);
    for (kwl::Var* voices : {&track, &bgm_track}) {
        self[*voices] = -1;
        for (int slot = 2; slot >= 0; --slot) self[*voices][slot] = -1;
    }
    self[bgm_currenttrack] = -1;
    self[bgm_Layer] = 0;
    self[bgm_hasIntro] = 0;
    self[bgm_intro] = 0;
    self[bgm_introTrack] = 0;
    Call(music_setJukebox, -1, 0);
    self[music_Restart] = 0;
    self[music_Paused] = 0;
    self[music_Boss] = 0;
    // The first fade applies its gains whatever it is given.
    self[last_Fade] = 1;
    self[last_Master] = 1;
    self[last_Volume] = 1;
    self[last_FadeTime] = 0;
    self[last_FocusTrack] = -1;
    for (int group : kMusicGroups) {
        if (Not(Call(fn::audio_group_is_loaded, group))) Call(fn::audio_group_load, group);
    }
    Call(music_CreateMatrix);
}
