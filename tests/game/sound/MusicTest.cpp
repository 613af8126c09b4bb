// The music controller on the booted game: its track table, the choice of a
// room's track, intro then loop, the gains its fades set (read back from the
// audio front end), pausing, stopping and saved positions, and the fade zones
// stepped through whole frames.
#include <unistd.h>

#include "tests/game/StageFixture.h"

KWL_BUILTIN(audio_sound_get_gain);
KWL_BUILTIN(audio_sound_get_loop);
KWL_BUILTIN(audio_is_paused);
KWL_BUILTIN(audio_stop_all);

namespace {

Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

class Music : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        m_room = Room_Current;
        music = frame->Call(fn::instance_find, Obj(a::oMusic), 0);
        ASSERT_TRUE(IsTrue(frame->Call(fn::instance_exists, music)));
        // Past the room's opening frames, full volume, a plain stage.
        global[g::room_JustStarted] = 0;
        global[g::frameCount_Room] = 10;
        global[g::option_Audio_Master] = 10;
        global[g::option_Audio_Music] = 10;
        global[g::option_Audio_Sound] = 10;
        global[g::stageType] = 4;
        global[g::isBonus] = 0;
        global[g::isBoss] = 0;
        global[g::mode_Minigame] = 0;
        global[g::mode_Randomizer] = 0;
        global[g::trackTime_Stage] = 0;
        global[g::trackTime_Bonus] = 0;
        global[g::array_Events][0] = 0;
        global[g::array_Events][4] = 0;
        Room_Current = a::s20;
    }
    void TearDown() override {
        frame->Call(audio_stop_all);
        Room_Current = m_room;
        Stage::TearDown();
    }
    // The sound index in entry i of the controller's track (-1 for none).
    double Track(int i) { return ToReal(Of(music)[track][i]); }
    double Gain(int32_t sound) { return ToReal(frame->Call(audio_sound_get_gain, Snd(sound))); }
    Val Voice(int i) { return Of(music)[bgm_track][i]; }
    bool Playing(const Val& voice) { return IsTrue(frame->Call(fn::audio_is_playing, voice)); }
    bool Paused(const Val& voice) { return IsTrue(frame->Call(audio_is_paused, voice)); }
    bool PlaysRow(int row) { return Eq(Of(music)[bgm_currenttrack], Of(music)[musicArray][row]); }
    void Event(int kind, int number) {
        for (auto each : frame->With(music)) frame->Call(fn::event_perform, kind, number);
    }
    // Chooses the stage's track as a room's start does: restarted, voices
    // started.
    void Choose(double stage) {
        global[g::stageNumber] = stage;
        frame->Call(music_setTrack, 1, 0);
    }
    // Slot field of the table.
    double Field(int row, int slot, int field) { return ToReal(Of(music)[musicArray][row][slot][field]); }

    Val music;
    int32_t m_room = 0;
};

// ---- the track table ----

TEST_F(Music, TheTableHoldsItsRowsAndRebuildingUndoesAShuffle) {
    ASSERT_EQ(Length(Of(music)[musicArray]), 99);
    auto empty = [&](int row, int slot) {
        return Field(row, slot, 0) == -1 && Field(row, slot, 1) == -1 && Field(row, slot, 2) == 1;
    };
    for (int row = 0; row < 99; ++row) {
        ASSERT_EQ(Length(Of(music)[musicArray][row]), 9) << row;
        const bool unset = row == 0 || (row >= 63 && row <= 80);
        for (int slot = 0; slot < 9; ++slot) {
            if (unset || slot == 2 || slot >= 5) {
                EXPECT_TRUE(empty(row, slot)) << row << "/" << slot;
            }
        }
    }
    struct Slot {
        int row, slot;
        double loop, intro, gain;
    };
    const Slot slots[] = {
        {1, 0, 70, -1, 1},  {1, 3, 23, 22, 1},  {8, 1, 389, -1, 1}, {8, 4, 5, -1, 1},   {13, 0, 24, -1, 0.8},
        {21, 3, 69, 68, 1}, {43, 3, 17, 16, 1}, {59, 0, 75, 74, 0.7}, {61, 0, 389, -1, 1}, {61, 3, 70, -1, 1},
        {62, 0, 75, 74, 1}, {89, 0, 39, 38, 0.9}, {96, 1, 64, 63, 1}, {97, 0, 4, 3, 1},    {98, 1, 40, -1, 1},
    };
    for (const Slot& s : slots) {
        EXPECT_EQ(Field(s.row, s.slot, 0), s.loop) << s.row << "/" << s.slot;
        EXPECT_EQ(Field(s.row, s.slot, 1), s.intro) << s.row << "/" << s.slot;
        EXPECT_DOUBLE_EQ(Field(s.row, s.slot, 2), s.gain) << s.row << "/" << s.slot;
    }
    // Rows swapped whole, as a loaded randomizer save shuffles them, come
    // back in place.
    Val first = Of(music)[musicArray][1];
    Of(music)[musicArray][1] = Of(music)[musicArray][70];
    Of(music)[musicArray][70] = first;
    On(music, music_CreateMatrix);
    EXPECT_EQ(Field(1, 0, 0), 70);
    EXPECT_EQ(Field(1, 3, 1), 22);
    EXPECT_TRUE(empty(70, 0));
    EXPECT_TRUE(empty(70, 3));
}

TEST_F(Music, TheOverrideBringsTenfoldRowsBack) {
    global[g::stageNumber] = 12;
    struct Case {
        Val row;
        double stored;
    };
    for (const Case& c : {Case{621, 62}, Case{200, 200}, Case{undefined, 12}}) {
        frame->Call(music_setJukebox, c.row, 1, 5);
        EXPECT_EQ(ToReal(Of(music)[jukeboxMode][0]), c.stored);
        EXPECT_EQ(ToReal(Of(music)[jukeboxMode][1]), 1);
        EXPECT_EQ(ToReal(Of(music)[jukeboxMode][2]), 5);
    }
}

// ---- choosing a track ----

TEST_F(Music, TheRoomsTrackIsChosenByTheTable) {
    struct Case {
        const char* what;
        int32_t room;
        double stage, stageType;
        int bonus, events0, events4, override, randomizer;
        double track0, track1, gain;
        bool intro;
    };
    const Case cases[] = {
        {"a stage row", a::s20, 4, 4, 0, 0, 0, -1, 0, 52, -1, 1, false},
        {"an intro row starts its intro", a::s20, 3, 4, 0, 0, 0, -1, 0, 22, -1, 1, true},
        {"a layer's gain", a::s20, 13, 4, 0, 0, 0, -1, 0, 24, -1, 0.8, false},
        {"the arcade rooms", a::m1, 4, 4, 0, 0, 0, -1, 0, 41, 40, 1, false},
        {"room 5 after the event", a::s1, 1, 4, 0, 2, 0, -1, 0, 22, -1, 1, true},
        {"room 5 before it", a::s1, 1, 4, 0, 1, 0, -1, 0, 70, -1, 1, false},
        {"room 204 after its event", a::s61, 61, 4, 0, 0, 1, -1, 0, 70, -1, 1, false},
        {"an overworld room", a::w3, 9, 3, 0, 0, 0, -1, 0, 44, -1, 1, false},
        {"a front-end room", a::sTitle, 0, 1, 0, 0, 0, -1, 0, 62, 63, 1, true},
        {"the override passes the room rules", a::m1, 4, 4, 0, 0, 0, 94, 0, 34, -1, 0.9, false},
        {"a bonus room's intro", a::s20, 4, 4, 1, 0, 0, -1, 0, 3, -1, 1, true},
        {"the randomizer skips empty rows", a::s20, 70, 4, 0, 0, 0, -1, 1, 42, -1, 1, false},
        {"and the skipped track", a::s20, 25, 4, 0, 0, 0, -1, 1, 29, -1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->Call(audio_stop_all);
        Room_Current = c.room;
        global[g::stageType] = c.stageType;
        global[g::isBonus] = c.bonus;
        global[g::array_Events][0] = c.events0;
        global[g::array_Events][4] = c.events4;
        global[g::mode_Randomizer] = c.randomizer;
        global[g::option_Randomizer_Music] = c.randomizer;
        Of(music)[bgm_intro] = 0;
        Of(music)[bgm_hasIntro] = 0;
        frame->Call(music_setJukebox, c.override, 0);
        Choose(c.stage);
        EXPECT_EQ(Track(0), c.track0);
        EXPECT_EQ(Track(1), c.track1);
        EXPECT_EQ(V(music, bgm_hasIntro), c.intro ? 1 : 0);
        EXPECT_TRUE(Playing(Voice(0)));
        EXPECT_EQ(IsTrue(frame->Call(audio_sound_get_loop, Voice(0))), !c.intro);
        if (!c.bonus) {
            EXPECT_NEAR(G(g::music_Gain), c.gain, 1e-9);
        }
        EXPECT_EQ(V(music, music_Paused), 0);
    }
}

// The row playing goes on unless a restart is asked for; a row beyond the
// table changes no music.
TEST_F(Music, TheRowPlayingGoesOnAndARowBeyondTheTableIsIgnored) {
    Choose(4);
    Val voice = Voice(0);
    ASSERT_TRUE(PlaysRow(4));
    Of(music)[music_Paused] = 1;
    global[g::trackTime_Stage] = 3;
    frame->Call(music_setTrack, 0, 0);
    EXPECT_TRUE(Eq(Voice(0), voice));
    EXPECT_TRUE(Playing(voice));
    EXPECT_EQ(V(music, music_Paused), 0);
    EXPECT_EQ(G(g::trackTime_Stage), 0);
    frame->Call(music_setTrack, 1, 0, 150, 0, 1);
    EXPECT_TRUE(Eq(Voice(0), voice));
    EXPECT_TRUE(PlaysRow(4));
    EXPECT_EQ(Error_ReportCount() - m_errors, 0);
}

// The randomizer's search for a row with music goes round the table once at
// most: a table without music plays nothing instead of searching forever.
TEST_F(Music, TheRandomizersSearchEndsOnATableWithoutMusic) {
    for (int row = 0; row < 99; ++row) {
        Of(music)[musicArray][row][0][0] = -1;
        Of(music)[musicArray][row][0][1] = -1;
    }
    global[g::mode_Randomizer] = 1;
    global[g::option_Randomizer_Music] = 1;
    frame->Call(music_setTrack, 1, 0, 5, 0, 1);
    EXPECT_EQ(Track(0), -1);
}

// A saved position skips the intro: the loop starts there, silent, and the
// step brings it in over a second. A boss room with a return point resumes.
TEST_F(Music, ASavedPositionStartsTheLoopSilentAndFadesItIn) {
    global[g::trackTime_Stage] = 0.6;
    Choose(3);
    EXPECT_EQ(Track(0), 23);
    EXPECT_EQ(V(music, bgm_hasIntro), 0);
    EXPECT_TRUE(IsTrue(frame->Call(audio_sound_get_loop, Voice(0))));
    EXPECT_NEAR(Gain(23), 0, 1e-9);
    EXPECT_EQ(G(g::music_Fade), 1);
    EXPECT_EQ(G(g::music_FadeTime), 1000);
    EXPECT_EQ(G(g::trackTime_Stage), 0);

    frame->Call(music_Pause);
    Val voice = Voice(0);
    global[g::isBoss] = 1;
    global[g::player_Return_X] = 10;
    global[g::player_Return_Y] = 20;
    Choose(4);
    EXPECT_TRUE(Eq(Voice(0), voice)) << "nothing new starts";
    EXPECT_FALSE(Paused(voice));
    global[g::isBoss] = 0;
    global[g::player_Return_X] = 0;
    global[g::player_Return_Y] = 0;
}

// Intro, then loop: the step hands over once the intro voice is gone or
// has played out.
TEST_F(Music, TheIntroPlaysOnceThenTheLoop) {
    for (bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "played out");
        Of(music)[bgm_intro] = 0;
        Choose(3);
        ASSERT_EQ(Track(0), 22);
        ASSERT_FALSE(IsTrue(frame->Call(audio_sound_get_loop, Voice(0))));
        if (stopped) frame->Call(fn::audio_stop_sound, Voice(0));
        for (int n = 0; n < 200 && V(music, bgm_intro) == 0; ++n) {
            Step();
            usleep(5000);
        }
        EXPECT_EQ(V(music, bgm_intro), 1);
        EXPECT_EQ(Track(0), 23);
        EXPECT_TRUE(Playing(Voice(0)));
        EXPECT_TRUE(IsTrue(frame->Call(audio_sound_get_loop, Voice(0))));
        EXPECT_NEAR(Gain(23), 0.45, 1e-6);
    }
}

// In a bonus room the intro waits for the countdown to run.
TEST_F(Music, ABonusIntroWaitsForItsCountdown) {
    global[g::isBonus] = 1;
    Choose(4);
    ASSERT_EQ(Track(0), 3);
    frame->Call(fn::audio_stop_sound, Voice(0));
    Step(3);
    EXPECT_EQ(V(music, bgm_hasIntro), 1);
    Val countdown = Create(0, 0, a::oGUI_Bonus_Countdown);
    Of(countdown)[time_Remaining] = 100;
    Step();
    EXPECT_EQ(V(music, bgm_hasIntro), 0);
    EXPECT_EQ(Track(0), 4);
}

// ---- room starts ----

TEST_F(Music, TheRoomStartChoosesItsMusic) {
    // A boss return room: its row, kept by the override.
    Room_Current = a::s18x;
    Of(music)[music_Restart] = 1;
    Event(7, 4);
    EXPECT_EQ(Track(0), 70);
    EXPECT_EQ(Track(1), 389);
    EXPECT_EQ(ToReal(Of(music)[jukeboxMode][0]), 8);
    EXPECT_EQ(V(music, music_Restart), 0);
    // An overworld room stops the music; the path objects start it again.
    Val voice = Voice(0);
    Room_Current = a::w1;
    Event(7, 4);
    EXPECT_FALSE(Playing(voice));
    EXPECT_EQ(ToReal(Of(music)[jukeboxMode][0]), -1) << "the override lasts one room";
    // A stage room: the stage row at full level, the boss flag by stage.
    Room_Current = a::s1;
    global[g::stageNumber] = 18;
    Event(7, 4);
    EXPECT_EQ(Track(0), 50);
    EXPECT_TRUE(Playing(Voice(0)));
    EXPECT_EQ(V(music, music_Boss), 1);
    EXPECT_NEAR(Gain(50), 0.45, 1e-6);
    // A minigame room only stops the music.
    voice = Voice(0);
    global[g::mode_Minigame] = 2;
    global[g::stageNumber] = 4;
    Event(7, 4);
    EXPECT_FALSE(Playing(voice));
    EXPECT_EQ(Track(0), 50);
}

// Alarm 2: boss music on layer 1, kept for later choices; alarms 4 and 5:
// the override rows.
TEST_F(Music, AlarmsScheduleBossMusicAndOverrides) {
    global[g::stageNumber] = 8;
    Choose(8);
    Of(music)[names::alarm][2] = 1;
    Step();
    EXPECT_EQ(Track(0), 6);
    EXPECT_EQ(Track(1), 5);
    EXPECT_EQ(V(music, music_Boss), 1);
    EXPECT_EQ(ToReal(Of(music)[jukeboxMode][1]), 1);
    // An override row with the layer the override keeps: alarm 4 after the
    // override was cleared plays row 89 from its intro.
    frame->Call(music_setJukebox, -1, 0);
    Of(music)[bgm_intro] = 0;
    Of(music)[names::alarm][4] = 1;
    Step();
    EXPECT_EQ(Track(0), 38);
    EXPECT_EQ(ToReal(Of(music)[jukeboxMode][0]), 89);
}

// Alarm 0 restarts the music: in a boss stage entered as a stage (stage
// type 4 and up) it plays the stage's own row past a set override, anywhere
// else the override holds. Alarm 1 restarts with the loop sounds, past the
// row's intro; alarm 5 plays override row 90.
TEST_F(Music, AlarmsRestartTheStageRowInABossStageTheLoopAndTheSecondOverride) {
    struct Case {
        double typeOnEntry, stage;
        int row;
    };
    for (const Case& c : {Case{4, 8, 8}, Case{5, 18, 18}, Case{3, 8, 89}, Case{4, 4, 89}}) {
        Choose(c.stage);
        global[g::stageType_OnEntry] = c.typeOnEntry;
        frame->Call(music_setJukebox, 89, 0);
        Of(music)[names::alarm][0] = 1;
        Step();
        EXPECT_TRUE(PlaysRow(c.row)) << "stage " << c.stage << " entered as type " << c.typeOnEntry;
        frame->Call(music_setJukebox, -1, 0);
    }
    global[g::stageType_OnEntry] = 4;

    // Row 3 starts with its intro, sound 22; its loop is sound 23.
    Of(music)[bgm_intro] = 0;
    Choose(3);
    ASSERT_EQ(Track(0), 22);
    const Val before = Voice(0);
    Of(music)[names::alarm][1] = 1;
    Step();
    EXPECT_EQ(V(music, bgm_intro), 1);
    EXPECT_TRUE(PlaysRow(3));
    EXPECT_EQ(Track(0), 23);
    EXPECT_FALSE(Playing(before)) << "restarted";
    EXPECT_TRUE(Playing(Voice(0)));
    EXPECT_TRUE(IsTrue(frame->Call(audio_sound_get_loop, Voice(0))));

    Of(music)[names::alarm][5] = 1;
    Step();
    EXPECT_EQ(ToReal(Of(music)[jukeboxMode][0]), 90);
    EXPECT_TRUE(PlaysRow(90));
}

// ---- gains and fades ----

TEST_F(Music, FadesSetTheAudibleTracksGain) {
    Choose(8);  // tracks 70 and 389
    struct Case {
        double fade, music, master, focus;
        double gain70, gain389;
    };
    const Case cases[] = {
        {1, 10, 10, 0, 0.45, 0},   {0.5, 10, 10, 0, 0.225, 0}, {1, 10, 10, 1, 0, 0.45},
        {1, 4, 5, 0, 0.09, 0},      {1, 0, 10, 0, 0, 0},        {1, 10, 10, 3, 0, 0},
    };
    for (const Case& c : cases) {
        global[g::option_Audio_Music] = c.music;
        global[g::option_Audio_Master] = c.master;
        frame->Call(music_FocusLayer, c.focus, 0);
        frame->Call(music_Fade, c.fade, 0);
        EXPECT_NEAR(Gain(70), c.gain70, 1e-6) << c.fade << " " << c.music << " " << c.master << " " << c.focus;
        EXPECT_NEAR(Gain(389), c.gain389, 1e-6);
    }
    // Nothing changed: no gain is set, unless forced.
    frame->Call(fn::audio_sound_gain, Snd(70), 0.123, 0);
    frame->Call(music_Fade, 1, 0);
    EXPECT_NEAR(Gain(70), 0.123, 1e-6);
    frame->Call(music_Fade, 1, 0, true);
    EXPECT_NEAR(Gain(70), 0, 1e-6) << "track 3 is no track";
    frame->Call(music_FocusLayer, undefined, 0);
    EXPECT_NEAR(Gain(70), 0.45, 1e-6);
}

// On a room's first frame a fade silences the music and alarm 3 brings it
// back once the frame is over.
TEST_F(Music, TheFirstFrameSilencesUntilAlarmThree) {
    Choose(4);
    global[g::frameCount_Room] = 0;
    frame->Call(music_Fade, 1, 0);
    EXPECT_NEAR(Gain(52), 0, 1e-6);
    EXPECT_EQ(G(g::music_Fade), 0);
    EXPECT_EQ(ToReal(Of(music)[names::alarm][3]), 1);
    Step();
    EXPECT_EQ(ToReal(Of(music)[names::alarm][3]), 1) << "still the first frame";
    global[g::frameCount_Room] = 1;
    Step();
    EXPECT_EQ(G(g::music_Fade), 1);
    EXPECT_EQ(V(music, last_FadeTime), 50);
}

// ---- pause, resume, stop, positions ----

TEST_F(Music, PauseResumeAndStopKeepTheTracks) {
    Choose(8);
    Val voices[] = {Voice(0), Voice(1)};
    frame->Call(music_Pause);
    EXPECT_EQ(V(music, music_Paused), 1);
    for (const Val& v : voices) EXPECT_TRUE(Paused(v));
    frame->Call(music_Resume);
    EXPECT_EQ(V(music, music_Paused), 1);
    for (const Val& v : voices) EXPECT_FALSE(Paused(v));
    frame->Call(music_Stop);
    for (const Val& v : voices) EXPECT_FALSE(Playing(v));
    EXPECT_TRUE(Eq(Voice(0), voices[0]));
    EXPECT_EQ(Track(0), 70);
}

TEST_F(Music, PositionsAreSavedPerSlotAndLeavingARoomSilencesThePausedMusic) {
    Of(music)[bgm_track][0] = -1;
    EXPECT_EQ(ToReal(frame->Call(music_GetPosition)), 0);
    global[g::trackTime_Stage] = 7;
    On(music, music_SavePosition);
    EXPECT_EQ(G(g::trackTime_Stage), 7) << "no voice: nothing saved";

    global[g::trackTime_Stage] = 0;
    Choose(4);
    frame->Call(music_Pause);
    frame->Call(fn::audio_sound_set_track_position, Voice(0), 0.02);
    const double position = ToReal(frame->Call(music_GetPosition));
    EXPECT_NEAR(position, 0.02, 0.005);
    On(music, music_SavePosition, true);
    EXPECT_EQ(G(g::trackTime_Bonus), position);

    // A boss room only pauses.
    frame->Call(music_Resume);
    global[g::isBoss] = 1;
    global[g::trackTime_Stage] = 0;
    frame->Call(music_LeaveRoom);
    EXPECT_TRUE(Paused(Voice(0)));
    EXPECT_TRUE(PlaysRow(4));
    EXPECT_EQ(G(g::trackTime_Stage), 0);
    EXPECT_NEAR(Gain(52), 0.45, 1e-6);
    // Any other room keeps the position, silences and forgets the row.
    global[g::isBoss] = 0;
    frame->Call(fn::audio_sound_set_track_position, Voice(0), 0.03);
    frame->Call(music_LeaveRoom);
    EXPECT_NEAR(G(g::trackTime_Stage), 0.03, 0.005);
    EXPECT_NEAR(Gain(52), 0, 1e-6);
    EXPECT_TRUE(Paused(Voice(0)));
    EXPECT_EQ(V(music, bgm_currenttrack), -1);
}

// ---- fade zones ----

class FadeZone : public Music {
protected:
    void SetUp() override {
        Music::SetUp();
        // Past the tutorial: the tutorial stage's turtle, which fades the
        // music as a player comes near it too, is gone from its next step.
        global[g::array_Events][0] = 2;
    }
    Val Zone(double x, double y) {
        Val zone = Create(x, y, a::oMusicFader);
        Of(zone)[mask_index] = Spr(kBox);
        return zone;
    }
};

// The music fades with the first player's horizontal distance, stepped
// through whole frames; out of range the last level stays.
TEST_F(FadeZone, TheMusicFadesAsThePlayerComesNear) {
    Choose(4);
    Val zone = Zone(1000, 100);
    EXPECT_EQ(V(zone, fadeDistance), 200);
    EXPECT_EQ(ToReal(Of(zone)[sprite_index]), a::kMarkerSprite);
    Val first = Player(900, 400, 0);
    struct Case {
        double x, level;
    };
    for (const Case& c : {Case{900, 0.5}, Case{950, 0.25}, Case{960, 0}, Case{1000, 0}, Case{1300, 0}}) {
        Of(first)[x] = c.x;
        Step(2);
        EXPECT_NEAR(G(g::music_Fade), c.level, 1e-9) << c.x;
        EXPECT_NEAR(Gain(52), 0.45 * c.level, 1e-6) << c.x;
    }
    // Vertical measuring; only the first player the iteration yields counts,
    // though the other stands on the zone.
    Of(zone)[checkDirection] = 2;
    Player(1000, 100, 1);
    bool firstYielded = true;
    for (auto each : frame->With(Obj(a::pPlayer))) {
        frame->self[x] = 1000;
        frame->self[y] = firstYielded ? 250 : 100;
        firstYielded = false;
    }
    Step(2);
    EXPECT_NEAR(G(g::music_Fade), 0.75, 1e-9);
}

TEST_F(FadeZone, ATouchMutesRestoresOrStopsAndDeathRestores) {
    Choose(4);
    Val zone = Zone(1000, 100);
    Of(zone)[checkDirection] = 5;  // no distance fade
    Of(zone)[muteOnCollide] = 1;
    Val touching = Player(1000, 100, 0);
    Step();
    EXPECT_EQ(G(g::music_Fade), 0);
    EXPECT_TRUE(Active(zone));
    Of(zone)[muteOnCollide] = 2;
    Of(zone)[stopOnCollide] = 1;
    Of(zone)[dontDestroy] = 0;
    Val voice = Voice(0);
    Step();
    EXPECT_EQ(G(g::music_Fade), 1);
    EXPECT_FALSE(Playing(voice));
    EXPECT_FALSE(Active(zone));

    // The first player dying off a boss stage restores the music.
    Val far = Zone(3000, 100);
    Of(touching)[isDying] = 1;
    global[g::music_Fade] = 0.3;
    global[g::stageNumber] = 8;
    Step();
    EXPECT_TRUE(Active(far)) << "a boss stage keeps the zone";
    global[g::stageNumber] = 4;
    Step();
    EXPECT_FALSE(Active(far));
    EXPECT_EQ(G(g::music_FadeTime), 500);
}

}  // namespace
