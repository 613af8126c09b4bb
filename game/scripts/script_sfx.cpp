// The script file script_sfx: music and sound effects. Here so far: the menu
// sound, in its least form.
#include <initializer_list>

#include "game/names/Names.h"

#include "game/assets/Assets.h"

using game::assets::kEnemy;
using game::assets::kSoundCoin;
using game::assets::oMusic;
using game::assets::oSoundManager;
using game::assets::oStage;
using game::assets::pPlayer;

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

// function music_setJukebox(row = -1, layer = 0, third = 0): the jukebox's
// override of the music.
KWL_ROUTINE(kwl_Script_music_setJukebox, 3) {
    // Least form: the override the music controller keeps; the jukebox's
    // playing comes with the music scripts.
    Val row = arg(0, -1);
    Val layer = arg(1, 0);
    Val third = arg(2, 0);
    for (auto music : With(AssetRef(REF_OBJECT, oMusic))) {
        self[jukeboxMode] = -1;
        self[jukeboxMode][2] = third;
        self[jukeboxMode][1] = layer;
        self[jukeboxMode][0] = row;
    }
}

// function music_CreateMatrix(): the music controller's track table. Least
// form: an empty table; the rows come with the music scripts.
KWL_ROUTINE(kwl_Script_music_CreateMatrix, 0) { self[musicArray] = Call(fn::array_create, 0, -1); }

// function sound_Damage(first): the damage sound that fits the calling
// player. Least form: the sound choice comes with the music scripts.
KWL_ROUTINE(kwl_Script_sound_Damage, 1) {}

// function sound_SecretFound(): the jingle of a secret found; it comes with
// the sound scripts.
KWL_ROUTINE(kwl_Script_sound_SecretFound, 0) {}

// function sfx_Play(sound, priority, loop, gain = 1, stop = -1, ...): stops the
// instance `stop`, then plays the sound when there is one; gives the new
// instance (-1 for none).
KWL_ROUTINE(kwl_Script_sfx_Play, 9) {
    Val stop = arg(4, -1);
    if (Ne(stop, -1) && IsTrue(Call(fn::audio_is_playing, stop))) Call(fn::audio_stop_sound, stop);
    Return(-1);
    if (Not(arg(0))) return;
    Val played = Call(fn::audio_play_sound, arg(0), arg(1), arg(2));
    Call(fn::audio_sound_gain, played, arg(3, 1) * Call(sfxMasterVolume), 0);
    Return(played);
}

// ---- least forms the stage manager relies on ----

// function sound_Ambience(sound1 = -4, sound2 = -4, stop1 = 0, stop2 = 0, ...):
// the stage manager's two ambience channels; a stop flag stops its channel.
KWL_ROUTINE(kwl_Script_sound_Ambience, 6) {
    Val stop1 = arg(2, 0);
    Val stop2 = arg(3, 0);
    for (auto manager : With(AssetRef(REF_OBJECT, oStage))) {
        if (IsTrue(stop1)) {
            if (Ne(self[ambience1], -1)) Call(fn::audio_stop_sound, self[ambience1]);
            self[ambience1] = -1;
        }
        if (IsTrue(stop2)) {
            if (Ne(self[ambience2], -1)) Call(fn::audio_stop_sound, self[ambience2]);
            self[ambience2] = -1;
        }
    }
}

// function music_setTrack(...): the room's track; it comes with the music
// scripts.
KWL_ROUTINE(kwl_Script_music_setTrack, 5) {}

// ---- least forms the contact scripts rely on ----

// function sound_Coin(): the coin sound on the stage manager; a new one cuts
// off the last, whose handle it keeps in sfx_Coin.
KWL_ROUTINE(kwl_Script_sound_Coin, 0) {
    for (auto manager : With(AssetRef(REF_OBJECT, oStage))) {
        self[sfx_Coin] = Call(sfx_Play, AssetRef(REF_SOUND, kSoundCoin), 100, false, 0.9, self[sfx_Coin]);
    }
}

// function music_Stop(): every voice the music controller holds stops.
KWL_ROUTINE(kwl_Script_music_Stop, 0) {
    for (auto music : With(AssetRef(REF_OBJECT, oMusic))) {
        for (int slot = 0; slot < 3; ++slot) {
            if (Has(self, track) && IsTrue(Call(fn::is_array, self[track]))) Call(fn::audio_stop_sound, self[track][slot]);
            if (Has(self, bgm_track) && IsTrue(Call(fn::is_array, self[bgm_track]))) Call(fn::audio_stop_sound, self[bgm_track][slot]);
        }
    }
}

// function sound_Splash(kind = 1): the sound of entering water; it comes
// with the sound scripts.
KWL_ROUTINE(kwl_Script_sound_Splash, 1) {}

// function emitter_Clear(): the caller's audio emitters are freed.
KWL_ROUTINE(kwl_Script_emitter_Clear, 0) {
    if (Has(self, sEmitter) && IsTrue(Call(fn::audio_emitter_exists, self[sEmitter]))) Call(fn::audio_emitter_free, self[sEmitter]);
    if (Has(self, lEmitter) && IsTrue(Call(fn::audio_emitter_exists, self[lEmitter]))) Call(fn::audio_emitter_free, self[lEmitter]);
}


// function emitter_Position(x = x, y = y): places the caller's sound emitters;
// a coordinate below -1000 (an instance parked outside the room) takes the
// sound manager's listener point instead, so such instances sound from there.
KWL_ROUTINE(kwl_Script_emitter_Position, 2) {
    Val px = arg(0, self[x]);
    Val py = arg(1, self[y]);
    for (auto manager : With(AssetRef(REF_OBJECT, oSoundManager))) {
        if (Lt(px, -1000)) px = self[listenerX];
        if (Lt(py, -1000)) py = self[listenerY];
        break;
    }
    for (kwl::Var* emitter : {&sEmitter, &lEmitter}) {
        if (!Has(self[id], *emitter)) continue;
        if (IsTrue(Call(fn::audio_emitter_exists, self[*emitter]))) {
            Call(fn::audio_emitter_position, self[*emitter], px, py, 0);
        }
    }
}

// function emitter_Create(): gives the caller a fresh pair of sound emitters,
// placed at the caller.
KWL_ROUTINE(kwl_Script_emitter_Create, 0) {
    self[sEmitter] = -1;
    self[lEmitter] = -1;
    self[sEmitter] = Call(fn::audio_emitter_create);
    self[lEmitter] = Call(fn::audio_emitter_create);
    self[pEmitter] = 0;
    Call(emitter_Position, undefined, undefined);
}

// ---- pausing ----

// function music_Resume(): the music controller's three tracks play on.
// Least form: the music scripts resume each voice the controller holds.
KWL_ROUTINE(kwl_Script_music_Resume, 0) {
    for (auto music : With(AssetRef(REF_OBJECT, oMusic))) {
        for (int slot = 0; slot < 3; ++slot) {
            for (kwl::Var* voices : {&track, &bgm_track}) {
                if (!Has(self, *voices) || Not(Call(fn::is_array, self[*voices]))) continue;
                if (Ne(self[*voices][slot], -1)) Call(fn::audio_resume_sound, self[*voices][slot]);
            }
        }
    }
}

// function sound_Pause(sound = -1, stop = false): pauses (or, with stop,
// stops) one sound; with no sound, stopping frees the emitters of the caller
// and of the object kinds that keep their own, and pausing pauses every sound
// but the music, which plays on when it was playing.
KWL_ROUTINE(kwl_Script_sound_Pause, 2) {
    Val sound = arg(0, -1);
    Val stop = arg(1, false);
    Call(fn::instance_activate_region, global[g::view_X] - 320, global[g::view_Y] - 180, 960, 540, true);
    if (Ne(sound, -1)) {
        Call(IsTrue(stop) ? fn::audio_stop_sound : fn::audio_pause_sound, sound);
        return;
    }
    if (IsTrue(stop)) {
        Call(emitter_Clear);
        for (int32_t kind : {216, 428}) {
            for (auto each : With(AssetRef(REF_OBJECT, kind))) Call(emitter_Clear);
        }
        for (auto each : With(AssetRef(REF_OBJECT, kEnemy))) Call(clear_Enemy);
        for (auto each : With(AssetRef(REF_OBJECT, pPlayer))) Call(emitter_Clear);
        return;
    }
    int playing = 0;
    for (auto music : With(AssetRef(REF_OBJECT, oMusic))) {
        for (int slot = 0; slot < 3; ++slot) {
            if (Has(self, bgm_track) && IsTrue(Call(fn::audio_is_playing, self[bgm_track][slot]))) ++playing;
        }
    }
    Call(fn::audio_pause_all);
    if (playing >= 1) Call(music_Resume);
}
