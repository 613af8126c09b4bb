// The script file script_sfx: music and sound effects. Here so far: the menu
// sound, in its least form.
#include "game/names/Names.h"

#include "game/assets/Assets.h"

// function sound_Menu(sound, volume = 1, overlap = 0, target = oMenu, pitch = 1):
// plays the sound for each open menu.
KWL_ROUTINE(kwl_Script_sound_Menu, 5) {
    Val sound = arg(0);
    Val volume = arg(1, 1);
    Val target = arg(3, game::assets::oMenu);
    for (auto menu : With(target)) {
        if (IsTrue(volume)) Call(fn::audio_play_sound, sound, 0, false);
    }
}

// function music_Pause(): marks the music paused; the music controller's
// tracks come with the music scripts.
KWL_ROUTINE(kwl_Script_music_Pause, 0) {
    global[g::music_Paused] = 1;
}

// function music_FocusLayer(track = 0, time): the track that is audible.
KWL_ROUTINE(kwl_Script_music_FocusLayer, 2) {
    global[g::music_Track] = arg(0, 0);
}

// function music_Fade(level, time, force, firstFrame): the music's fade
// level and the time it takes.
KWL_ROUTINE(kwl_Script_music_Fade, 4) {
    global[g::music_Fade] = arg(0);
    global[g::music_FadeTime] = arg(1);
}

// function sfx_Play(sound, priority, loop, gain = 1, previous = -1, ...):
// stops the previous sound and plays this one; the new sound, or -1.
KWL_ROUTINE(kwl_Script_sfx_Play, 9) {
    Val sound = arg(0);
    Val priority = arg(1, 0);
    Val loop = arg(2, 0);
    Val gain = arg(3, 1);
    Val previous = arg(4, -1);
    if (Ne(previous, -1) && IsTrue(Call(fn::audio_is_playing, previous))) Call(fn::audio_stop_sound, previous);
    if (Not(sound)) return Return(-1);
    Return(Call(fn::audio_play_sound, sound, priority, loop, gain));
}
