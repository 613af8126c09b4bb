// The script file script_sfx, its music half: the track table, the choice of
// a room's track, the fade that sets every music gain, and pausing, resuming,
// stopping and remembering where the music was. Every routine here acts on
// the music controller (oMusic), reached by visiting its instances, so any
// instance may call them; with no controller they do nothing.
//
// The controller plays one layer of a row of the table as three parallel
// tracks started together; one of them is audible, the others run at gain 0
// so that switching the audible track never restarts a sound.
#include "game/names/Names.h"

#include "game/assets/Assets.h"

using game::assets::kMusicArcade;
using game::assets::kMusicArcadeAlt;
using game::assets::kMusicBonus;
using game::assets::kMusicBonusIntro;
using game::assets::kMusicBoss;
using game::assets::kMusicBossAlt;
using game::assets::kMusicFrontEnd;
using game::assets::kMusicFrontEndAlt;
using game::assets::kMusicFrontEndAltIntro;
using game::assets::kMusicFrontEndIntro;
using game::assets::kMusicOverride89;
using game::assets::kMusicOverride89Intro;
using game::assets::kMusicOverride90;
using game::assets::kMusicOverride90Intro;
using game::assets::kMusicOverworld1;
using game::assets::kMusicOverworld2;
using game::assets::kMusicOverworld3;
using game::assets::kMusicOverworld4;
using game::assets::kMusicOverworld5;
using game::assets::kMusicOverworld6;
using game::assets::kMusicOverworld7;
using game::assets::kMusicOverworld8;
using game::assets::kMusicSkipTrack;
using game::assets::kMusicSpecial91;
using game::assets::kMusicSpecial92;
using game::assets::kMusicSpecial93;
using game::assets::kMusicSpecial94;
using game::assets::kMusicSpecial95;
using game::assets::kMusicStage1;
using game::assets::kMusicStage10;
using game::assets::kMusicStage10Intro;
using game::assets::kMusicStage11;
using game::assets::kMusicStage13;
using game::assets::kMusicStage14;
using game::assets::kMusicStage16;
using game::assets::kMusicStage17;
using game::assets::kMusicStage18;
using game::assets::kMusicStage19;
using game::assets::kMusicStage2;
using game::assets::kMusicStage20;
using game::assets::kMusicStage20Alt;
using game::assets::kMusicStage21;
using game::assets::kMusicStage21Alt;
using game::assets::kMusicStage21AltIntro;
using game::assets::kMusicStage21Intro;
using game::assets::kMusicStage22;
using game::assets::kMusicStage23;
using game::assets::kMusicStage23Intro;
using game::assets::kMusicStage26;
using game::assets::kMusicStage27;
using game::assets::kMusicStage28;
using game::assets::kMusicStage28Alt;
using game::assets::kMusicStage3;
using game::assets::kMusicStage30;
using game::assets::kMusicStage31;
using game::assets::kMusicStage32;
using game::assets::kMusicStage34;
using game::assets::kMusicStage35;
using game::assets::kMusicStage36;
using game::assets::kMusicStage37;
using game::assets::kMusicStage38;
using game::assets::kMusicStage38Intro;
using game::assets::kMusicStage39;
using game::assets::kMusicStage3Intro;
using game::assets::kMusicStage4;
using game::assets::kMusicStage43Alt;
using game::assets::kMusicStage43AltIntro;
using game::assets::kMusicStage5;
using game::assets::kMusicStage56;
using game::assets::kMusicStage59;
using game::assets::kMusicStage59Intro;
using game::assets::kMusicStage6;
using game::assets::kMusicStage6Intro;
using game::assets::kMusicStage7;
using game::assets::kMusicStage9;
using game::assets::oMusic;
using game::assets::oGUI_ScreenTransition;
using game::assets::m0;
using game::assets::m1;
using game::assets::m2;
using game::assets::m3;
using game::assets::m4;
using game::assets::m5;
using game::assets::w1;
using game::assets::w2;
using game::assets::w3;
using game::assets::w4;
using game::assets::w5;
using game::assets::w6;
using game::assets::w7;
using game::assets::w8;
using game::assets::s1;
using game::assets::s61;
using game::assets::sTitle;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The table's shape: rows 0 to 98 of 9 slots (3 layers of 3 tracks), each
// slot (loop sound, intro sound, gain).
constexpr int kRows = 99;
constexpr int kSlots = 9;
constexpr int kTracks = 3;
constexpr int kBonusRow = 97;
constexpr int kFrontEndRow = 96;
constexpr int kArcadeRow = 98;

// Gains as the settings give them: a music volume of 10 plays at 0.45, a
// master volume of 10 at 1.
constexpr double kMusicVolumeStep = 0.045;
constexpr double kMasterVolumeStep = 0.1;

// Every music voice starts at this priority, above every effect.
constexpr int kMusicPriority = 1000;

// The loop sound of each slot that has one, and its layer's gain when that
// is not 1 (read from the layer's first slot only).
struct LoopSlot {
    int row, slot;
    int32_t loop;
    double gain;
};
constexpr LoopSlot kLoops[] = {
    // The special rows: overworld rooms, overrides, front end, bonus, arcade.
    {81, 0, kMusicOverworld1, 1}, {82, 0, kMusicOverworld2, 1}, {83, 0, kMusicOverworld3, 1},
    {84, 0, kMusicOverworld4, 1}, {85, 0, kMusicOverworld5, 1}, {86, 0, kMusicOverworld6, 1},
    {87, 0, kMusicOverworld7, 1}, {88, 0, kMusicOverworld8, 1}, {89, 0, kMusicOverride89, 0.9},
    {90, 0, kMusicOverride90, 0.9}, {91, 0, kMusicSpecial91, 0.8}, {92, 0, kMusicSpecial92, 1},
    {93, 0, kMusicSpecial93, 1}, {94, 0, kMusicSpecial94, 0.9}, {95, 0, kMusicSpecial95, 1},
    {96, 0, kMusicFrontEnd, 1}, {96, 1, kMusicFrontEndAlt, 1}, {97, 0, kMusicBonus, 1},
    {98, 0, kMusicArcade, 1}, {98, 1, kMusicArcadeAlt, 1},
    // The stage rows, by stage number.
    {1, 0, kMusicStage1, 1}, {1, 3, kMusicStage3, 1}, {2, 0, kMusicStage2, 1}, {3, 0, kMusicStage3, 1},
    {4, 0, kMusicStage4, 1}, {5, 0, kMusicStage5, 1}, {6, 0, kMusicStage6, 1}, {7, 0, kMusicStage7, 1},
    {8, 0, kMusicStage1, 1}, {8, 1, kMusicSkipTrack, 1}, {8, 3, kMusicBoss, 1}, {8, 4, kMusicBossAlt, 1},
    {9, 0, kMusicStage9, 1}, {10, 0, kMusicStage10, 1}, {11, 0, kMusicStage11, 1}, {12, 0, kMusicStage10, 1},
    {13, 0, kMusicStage13, 0.8}, {14, 0, kMusicStage14, 1}, {15, 0, kMusicStage5, 1}, {16, 0, kMusicStage16, 1},
    {17, 0, kMusicStage17, 1}, {18, 0, kMusicStage18, 1}, {18, 1, kMusicSkipTrack, 1}, {18, 3, kMusicBoss, 1},
    {18, 4, kMusicBossAlt, 1}, {19, 0, kMusicStage19, 0.85}, {20, 0, kMusicStage20, 1},
    {20, 3, kMusicStage20Alt, 1}, {21, 0, kMusicStage21, 1}, {21, 3, kMusicStage21Alt, 1},
    {22, 0, kMusicStage22, 1}, {23, 0, kMusicStage23, 1}, {24, 0, kMusicStage20, 1},
    {25, 0, kMusicSkipTrack, 1}, {25, 1, kMusicSkipTrack, 1}, {25, 3, kMusicBoss, 1}, {25, 4, kMusicBossAlt, 1},
    {26, 0, kMusicStage26, 1}, {27, 0, kMusicStage27, 1}, {28, 0, kMusicStage28, 1}, {28, 3, kMusicStage28Alt, 1},
    {29, 0, kMusicStage27, 1}, {30, 0, kMusicStage30, 1}, {31, 0, kMusicStage31, 1}, {32, 0, kMusicStage32, 1},
    {33, 0, kMusicStage31, 1}, {34, 0, kMusicStage34, 1}, {34, 1, kMusicSkipTrack, 1}, {34, 3, kMusicBoss, 1},
    {34, 4, kMusicBossAlt, 1}, {35, 0, kMusicStage35, 0.7}, {36, 0, kMusicStage36, 1}, {37, 0, kMusicStage37, 1},
    {38, 0, kMusicStage38, 1}, {39, 0, kMusicStage39, 1}, {40, 0, kMusicStage38, 1},
    {41, 0, kMusicSkipTrack, 1}, {41, 1, kMusicSkipTrack, 1}, {41, 3, kMusicBoss, 1}, {41, 4, kMusicBossAlt, 1},
    {42, 0, kMusicStage39, 1}, {43, 0, kMusicBoss, 1}, {43, 3, kMusicStage43Alt, 1}, {44, 0, kMusicStage19, 0.85},
    {45, 0, kMusicStage4, 1}, {46, 0, kMusicStage13, 0.8}, {47, 0, kMusicStage26, 1}, {48, 0, kMusicStage27, 1},
    {49, 0, kMusicStage36, 1}, {50, 0, kMusicStage14, 1}, {51, 0, kMusicStage10, 1}, {52, 0, kMusicStage20, 1},
    {53, 0, kMusicStage27, 1}, {54, 0, kMusicStage18, 1}, {55, 0, kMusicStage35, 0.7}, {56, 0, kMusicStage56, 1},
    {57, 0, kMusicStage37, 1}, {58, 0, kMusicStage7, 1}, {59, 0, kMusicStage59, 0.7}, {60, 0, kMusicStage59, 0.7},
    {61, 0, kMusicSkipTrack, 1}, {61, 3, kMusicStage1, 1}, {62, 0, kMusicStage59, 1},
};

// The intro sound of each slot that has one: played once before the loop.
struct IntroSlot {
    int row, slot;
    int32_t intro;
};
constexpr IntroSlot kIntros[] = {
    {89, 0, kMusicOverride89Intro}, {90, 0, kMusicOverride90Intro}, {96, 0, kMusicFrontEndIntro},
    {96, 1, kMusicFrontEndAltIntro}, {97, 0, kMusicBonusIntro},     {1, 3, kMusicStage3Intro},
    {3, 0, kMusicStage3Intro},       {6, 0, kMusicStage6Intro},     {10, 0, kMusicStage10Intro},
    {12, 0, kMusicStage10Intro},     {21, 0, kMusicStage21Intro},   {21, 3, kMusicStage21AltIntro},
    {23, 0, kMusicStage23Intro},     {38, 0, kMusicStage38Intro},   {40, 0, kMusicStage38Intro},
    {43, 3, kMusicStage43AltIntro},  {51, 0, kMusicStage10Intro},   {59, 0, kMusicStage59Intro},
    {60, 0, kMusicStage59Intro},     {62, 0, kMusicStage59Intro},
};

// The rooms that pick a row or a layer by themselves.
constexpr int32_t kArcadeRooms[] = {m1, m2, m0, m3, m4, m5};
struct OverworldRow {
    int32_t room;
    int row;
};
constexpr OverworldRow kOverworldRows[] = {{w1, 81}, {w2, 82}, {w3, 83}, {w4, 84}, {w5, 85}, {w6, 86}, {w7, 87}, {w8, 88}};

// A saved playback position of this many seconds or less counts as none.
constexpr double kNoPosition = 0.5;
// The saved music comes back in over this many milliseconds.
constexpr int kResumeFadeTime = 1000;

// Runs action on every sound and voice of the controllers' tracks: track 0,
// 1, 2, each sound asset before its voice, entries of -1 skipped.
void EachTrack(kwl::Frame& f, kwl::Builtin& action) {
    for (auto music : f.With(Obj(oMusic))) {
        for (int i = 0; i < kTracks; ++i) {
            if (Ne(f.self[track][i], -1)) f.Call(action, f.self[track][i]);
            if (Ne(f.self[bgm_track][i], -1)) f.Call(action, f.self[bgm_track][i]);
        }
    }
}

}  // namespace

// function music_CreateMatrix(): (re)builds the controller's track table in
// place: every slot of the 99 rows back to (-1, -1, 1), then the rows that
// have music.
KWL_ROUTINE(kwl_Script_music_CreateMatrix, 0) {
    for (int row = kRows - 1; row >= 0; --row) {
        for (int slot = kSlots - 1; slot >= 0; --slot) {
            self[musicArray][row][slot][2] = 1;
            self[musicArray][row][slot][1] = -1;
            self[musicArray][row][slot][0] = -1;
        }
    }
    for (const LoopSlot& s : kLoops) {
        self[musicArray][s.row][s.slot][0] = Snd(s.loop);
        if (s.gain != 1) self[musicArray][s.row][s.slot][2] = s.gain;
    }
    for (const IntroSlot& s : kIntros) self[musicArray][s.row][s.slot][1] = Snd(s.intro);
}

// function music_setJukebox(row = stageNumber, layer = 0, third = 0): the
// override of row and layer that the next choices of a track obey; row -1
// clears it. A row above 200 names a stage tenfold and is brought back.
KWL_ROUTINE(kwl_Script_music_setJukebox, 3) {
    Val row = arg(0, global[g::stageNumber]);
    Val layer = arg(1, 0);
    Val third = arg(2, 0);
    if (Gt(row, 200)) row = Call(fn::floor, row * 0.1);
    for (auto music : With(Obj(oMusic))) {
        self[jukeboxMode] = -1;
        self[jukeboxMode][2] = third;
        self[jukeboxMode][1] = layer;
        self[jukeboxMode][0] = row;
    }
}

// function music_setTrack(restart, keepPlaying, row = stageNumber, layer = 0,
// useGiven = 0): chooses the row and layer to play and, when that row is not
// the one playing (or restart asks), starts its tracks, with their intro
// when the row has one and no saved position is waiting.
struct SetTrackFrame : kwl::Frame {
    void Run();
    // Reads the row (and the randomizer's search); false ends the call.
    bool ReadRow();
    void Choose();
    void Start();

    Val restart, keepPlaying, row, layer, useGiven;
    Val here, bonus, slot, rowArray, saved;
    bool intro = false, randomMusic = false, startWithIntro = false;
    Val layerGain;
};
KWL_ROUTINE_FRAME(kwl_Script_music_setTrack, SetTrackFrame, 5);

void SetTrackFrame::Run() {
    restart = arg(0);
    keepPlaying = arg(1);
    row = arg(2, global[g::stageNumber]);
    layer = arg(3, 0);
    useGiven = arg(4, 0);
    if (IsTrue(global[g::mode_Minigame]) && IsTrue(global[g::room_JustStarted])) return;
    for (auto music : With(Obj(oMusic))) {
        self[music_Paused] = 0;
        here = self[room];
        bonus = global[g::isBonus];
        if (Le(global[g::stageType], 3)) {
            global[g::trackTime_Stage] = 0;
            global[g::trackTime_Bonus] = 0;
        }
        if (Not(useGiven)) Choose();
        slot = layer * 3;
        row = Clamp(row, 0, 9999);
        randomMusic = IsTrue(global[g::mode_Randomizer]) && IsTrue(global[g::option_Randomizer_Music]);
        if (!ReadRow()) return;
        // The saved position is read once and cleared.
        if (IsTrue(bonus)) {
            saved = global[g::trackTime_Bonus];
            global[g::trackTime_Bonus] = 0;
        } else {
            saved = global[g::trackTime_Stage];
            global[g::trackTime_Stage] = 0;
            global[g::trackTime_Bonus] = 0;
            keepPlaying = 0;
        }
        // The row already playing goes on unchanged.
        if (Not(restart) && Not(bonus) && Eq(self[bgm_currenttrack], rowArray)) continue;
        Start();
    }
}

void SetTrackFrame::Choose() {
    if (Ne(self[jukeboxMode][0], -1)) {
        row = self[jukeboxMode][0];
        layer = self[jukeboxMode][1];
        return;
    }
    row = global[g::stageNumber];
    if (IsTrue(bonus)) {
        row = kBonusRow;
        layer = 0;
        return;
    }
    for (int32_t arcade : kArcadeRooms) {
        if (Eq(here, arcade)) {
            row = kArcadeRow;
            return;
        }
    }
    if (Eq(here, s1)) {
        if (Ge(global[g::array_Events][0], 2)) layer = 1;
        return;
    }
    if (Eq(here, s61)) {
        if (IsTrue(global[g::array_Events][4])) layer = 1;
        return;
    }
    if (Eq(global[g::stageType], 3)) {
        for (const OverworldRow& o : kOverworldRows) {
            if (Eq(here, o.room)) row = o.row;
        }
        return;
    }
    if (Eq(global[g::stageType], 0) || Eq(global[g::stageType], 1)) row = kFrontEndRow;
}

bool SetTrackFrame::ReadRow() {
    intro = false;
    const double rows = ToReal(Call(fn::array_length, self[musicArray]));
    // A row beyond the table has nothing to play, with or without the
    // randomizer.
    if (ToReal(row) >= rows) return false;
    rowArray = self[musicArray][row];
    if (randomMusic && Ne(layer, 0)) {
        layer = 0;
        slot = 0;
        return true;
    }
    if (randomMusic) {
        // The randomizer plays the next row that has music; one turn round
        // the table at most, so a table with none ends the search.
        for (int tried = 0; tried < rows; ++tried) {
            Val first = rowArray[0][0];
            if (Ne(first, -1) && Ne(first, Snd(kMusicSkipTrack))) break;
            row = row + 1;
            if (Ge(row, rows)) row = 1;
            rowArray = self[musicArray][row];
        }
    }
    if (ToReal(slot) >= ToReal(Call(fn::array_length, rowArray))) {
        if (!randomMusic) return false;
        layer = 0;
        slot = 0;
        return true;
    }
    intro = Ne(rowArray[slot][1], -1);
    return true;
}

void SetTrackFrame::Start() {
    layerGain = 1;
    if (IsTrue(global[g::isBoss]) && IsTrue(global[g::player_Return_X]) && IsTrue(global[g::player_Return_Y])) {
        keepPlaying = 1;
        Call(music_Resume);
    }
    if (IsTrue(bonus)) {
        startWithIntro = true;
        if (Not(global[g::room_JustStarted])) {
            if (IsTrue(self[bgm_intro])) {
                self[track][0] = self[musicArray][kBonusRow][0][0];
                startWithIntro = false;
            } else {
                self[track][0] = self[musicArray][kBonusRow][0][1];
                self[bgm_hasIntro] = 1;
            }
        }
    } else {
        self[bgm_hasIntro] = intro && Le(saved, kNoPosition) ? 1 : 0;
        self[bgm_currenttrack] = rowArray;
        self[track] = -1;
        for (int i = kTracks - 1; i >= 0; --i) self[track][i] = -1;
        startWithIntro = IsTrue(self[bgm_hasIntro]) && Not(self[bgm_intro]);
        for (int i = kTracks - 1; i >= 0; --i) {
            self[track][i] = rowArray[slot + i][startWithIntro ? 1 : 0];
        }
        if (!startWithIntro) self[bgm_introTrack] = 0;
        layerGain = rowArray[slot][2];
    }
    if (Not(keepPlaying)) {
        for (int i = kTracks - 1; i >= 0; --i) {
            if (Ne(self[bgm_track][i], -1)) Call(fn::audio_stop_sound, self[bgm_track][i]);
            if (Eq(self[track][i], -1)) continue;
            if (intro) self[bgm_introTrack] = layer;
            // Looping unless an intro is started.
            self[bgm_track][i] = Call(fn::audio_play_sound, self[track][i], kMusicPriority, !startWithIntro, layerGain);
            global[g::music_Gain] = layerGain;
            self[bgm_Layer] = layer;
            Call(fn::audio_sound_set_track_position, self[bgm_track][i], saved);
        }
    }
    if (IsTrue(bonus)) {
        if (Not(global[g::isBoss])) Call(music_FocusLayer, 0, 0);
    } else if (IsTrue(global[g::room_JustStarted])) {
        Call(music_FocusLayer, 0, 0);
    }
    if (IsTrue(Call(fn::instance_exists, Obj(oGUI_ScreenTransition))) && Eq(here, sTitle)) {
        Call(music_Fade, 0, 0, true);
        return;
    }
    Call(music_Fade, 1, 0, true);
    if (Gt(saved, kNoPosition)) {
        Call(music_Fade, 0, 0);
        global[g::music_Fade] = 1;
        global[g::music_FadeTime] = kResumeFadeTime;
    }
}

// function music_Fade(fade, time, force = false, firstFrame = room_FirstFrame()):
// sets the gain of every music track: the layer's gain x fade x the music and
// master volumes, on the audible track only, ramped over time milliseconds.
// Nothing is set when no input changed since the last call, unless forced.
// On a room's first frame the music ramps to silence instead and the
// controller's alarm 3 brings it back once the frame is over.
KWL_ROUTINE(kwl_Script_music_Fade, 4) {
    Val fade = arg(0);
    Val time = arg(1);
    Val force = arg(2, false);
    Val firstFrame = arg(3);
    if (IsUndefined(firstFrame)) firstFrame = Call(room_FirstFrame);
    for (auto music : With(Obj(oMusic))) {
        Val volume = global[g::option_Audio_Music] * kMusicVolumeStep;
        Val masterGain = global[g::option_Audio_Master] * kMasterVolumeStep;
        if (IsTrue(firstFrame)) {
            fade = 0;
            force = true;
            self[alarm][3] = 1;
        }
        if (Not(force) && Eq(self[last_Fade], fade) && Eq(self[last_Master], masterGain) &&
            Eq(self[last_Volume], volume) && Eq(self[last_FadeTime], time) &&
            Eq(self[last_FocusTrack], global[g::music_Track])) {
            continue;
        }
        self[last_Fade] = fade;
        self[last_Master] = masterGain;
        self[last_Volume] = volume;
        self[last_FadeTime] = time;
        self[last_FocusTrack] = global[g::music_Track];
        global[g::music_Fade] = self[last_Fade];
        global[g::music_FadeTime] = self[last_FadeTime];
        for (int i = kTracks - 1; i >= 0; --i) {
            if (Eq(self[track][i], -1)) continue;
            const int focus = Eq(global[g::music_Track], i) ? 1 : 0;
            Call(fn::audio_sound_gain, self[track][i], global[g::music_Gain] * fade * volume * masterGain * focus, time);
        }
    }
}

// function music_FocusLayer(focusTrack = 0, time): makes one of the three
// tracks the audible one, cross-fading over time milliseconds.
KWL_ROUTINE(kwl_Script_music_FocusLayer, 2) {
    Val focusTrack = arg(0, 0);
    Val time = arg(1);
    global[g::music_Track] = focusTrack;
    for (auto music : With(Obj(oMusic))) Call(music_Fade, global[g::music_Fade], time);
}

// function music_Pause(): every track's sound and voice pauses.
KWL_ROUTINE(kwl_Script_music_Pause, 0) {
    for (auto music : With(Obj(oMusic))) self[music_Paused] = 1;
    EachTrack(*this, fn::audio_pause_sound);
}

// function music_Resume(): every track's sound and voice plays on; the
// paused flag stays for the music restart after the menu to read.
KWL_ROUTINE(kwl_Script_music_Resume, 0) { EachTrack(*this, fn::audio_resume_sound); }

// function music_Stop(): every track's sound and voice stops; the track
// arrays keep their numbers.
KWL_ROUTINE(kwl_Script_music_Stop, 0) { EachTrack(*this, fn::audio_stop_sound); }

// function music_SavePosition(bonusSlot = false): as the controller, keeps
// the position of track 0's voice for the stage or the bonus music.
KWL_ROUTINE(kwl_Script_music_SavePosition, 1) {
    Val bonusSlot = arg(0, false);
    if (Eq(self[bgm_track][0], -1)) return;
    Val position = Call(fn::audio_sound_get_track_position, self[bgm_track][0]);
    if (IsTrue(bonusSlot)) {
        global[g::trackTime_Bonus] = position;
    } else {
        global[g::trackTime_Stage] = position;
    }
}

// function music_GetPosition(): the first controller's playback position in
// seconds, 0 with no voice; undefined without a controller.
KWL_ROUTINE(kwl_Script_music_GetPosition, 0) {
    for (auto music : With(Obj(oMusic))) {
        if (Eq(self[bgm_track][0], -1)) {
            Return(0);
        } else {
            Return(Call(fn::audio_sound_get_track_position, self[bgm_track][0]));
        }
        break;
    }
}

// function music_LeaveRoom(): before a room change: a boss room only pauses
// its music; any other keeps the position (in the bonus slot from a bonus
// room), silences and pauses the music and forgets the row playing, so that
// the next choice starts it again.
KWL_ROUTINE(kwl_Script_music_LeaveRoom, 0) {
    for (auto music : With(Obj(oMusic))) {
        if (IsTrue(global[g::isBoss])) {
            Call(music_Pause);
            continue;
        }
        Call(music_SavePosition, global[g::isBonus]);
        Call(music_Fade, 0, 0);
        Call(music_Pause);
        self[bgm_currenttrack] = -1;
    }
}
