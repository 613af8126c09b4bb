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

// function sfx_Play(sound, priority, loop, gain = 1, previous = -1, ...): the
// sound `previous` stopped, then `sound` played for this instance; the new
// sound instance, or -1 when nothing plays. (Least form: no emitter, volume
// option or pitch yet.)
KWL_ROUTINE(kwl_Script_sfx_Play, 9) {
    Val sound = arg(0);
    Val priority = arg(1, 0);
    Val loop = arg(2, 0);
    Val previous = arg(4, -1);
    if (Ne(previous, -1) && IsTrue(Call(fn::audio_exists, previous))) Call(fn::audio_stop_sound, previous);
    if (Not(sound)) {
        Return(-1);
        return;
    }
    Return(Call(fn::audio_play_sound, sound, priority, loop));
}
