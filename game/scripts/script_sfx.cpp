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
