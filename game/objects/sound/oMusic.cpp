// The music controller, oMusic: one instance for the whole run, made at boot
// and carried from room to room. Its create event gives it the state every
// music script shares: the tracks and voices playing (none), the intro state,
// the cleared override, the last fade applied and the track table. Its alarms
// carry out the music changes other objects schedule, its step keeps the
// requested fade applied and hands an intro over to its loop, and its room
// start chooses the room's music.
#include <initializer_list>

#include "game/names/Names.h"

#include "game/assets/Assets.h"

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

// ---- scheduled music changes, the intro hand-over and the room's choice ----

namespace {

using game::assets::oGUI_Bonus_Countdown;
using game::assets::oGUI_ScreenTransition;
using game::assets::pPlayer;
using game::assets::kRivaza;
using game::assets::rmBoot;
using game::assets::s18x;
using game::assets::s18;
using game::assets::s43;
using game::assets::s20;
using game::assets::s21;
using game::assets::s28;
using game::assets::s45x;
using game::assets::s46x;
using game::assets::s47x;
using game::assets::s48x;
using game::assets::s49x;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The override rows the minigame goals ask for through alarms 4 and 5.
constexpr int kOverrideRowA = 89;
constexpr int kOverrideRowB = 90;
// The intro hands over this many milliseconds before its end, so that the
// loop starts without a gap.
constexpr double kHandOverEarly = 17;
// The fade back in after a room's first frame.
constexpr int kFirstFrameFadeTime = 50;

// Rooms that pick their row themselves, with the row they pick.
struct RoomRow {
    int32_t room;
    int row;
};
constexpr RoomRow kBossReturnRoom = {s18x, 8};
constexpr RoomRow kLockedRowRooms[] = {{s45x, 81}, {s46x, 82}, {s47x, 83}, {s48x, 84}, {s49x, 85}};

}  // namespace

// Restart the current music; in a boss stage the stage row with the layer of
// the intro, past the override and the room rules.
KWL_EVENT(kwl_Object_oMusic_Alarm_0) {
    Val boss = false;
    if (Ge(global[g::stageType_OnEntry], 4)) boss = Call(isBossStage, global[g::stageNumber]);
    Call(music_setTrack, 1, 0, undefined, self[bgm_introTrack], boss);
}

// Restart with the loop sounds.
KWL_EVENT(kwl_Object_oMusic_Alarm_1) {
    self[bgm_intro] = 1;
    Call(music_setTrack, 1, 0, undefined, self[bgm_introTrack]);
}

// Boss music: layer 1, kept for the later choices of the room.
KWL_EVENT(kwl_Object_oMusic_Alarm_2) {
    Call(music_setTrack, 1, 0, undefined, 1);
    Call(music_setJukebox, undefined, 1);
    self[music_Boss] = 1;
}

// After a room's first frame the music rises to full; during it, try again.
KWL_EVENT(kwl_Object_oMusic_Alarm_3) {
    if (IsTrue(Call(room_FirstFrame))) {
        self[alarm][3] = 1;
        return;
    }
    Call(music_Fade, 1, kFirstFrameFadeTime, true);
}

KWL_EVENT(kwl_Object_oMusic_Alarm_4) {
    self[jukeboxMode][0] = kOverrideRowA;
    Call(music_setTrack, 1, 0, undefined, self[bgm_introTrack]);
}

KWL_EVENT(kwl_Object_oMusic_Alarm_5) {
    self[jukeboxMode][0] = kOverrideRowB;
    Call(music_setTrack, 1, 0, undefined, self[bgm_introTrack]);
}

// Every frame: the requested fade, and the hand-over from an intro to its
// loop once the intro has ended (in a bonus room only while its countdown
// runs).
KWL_EVENT(kwl_Object_oMusic_Step_0) {
    const bool first = IsTrue(global[g::room_JustStarted]);
    if (!first) Call(music_Fade, global[g::music_Fade], global[g::music_FadeTime]);
    const bool randomMusic = IsTrue(global[g::mode_Randomizer]) && IsTrue(global[g::option_Randomizer_Music]);
    if (IsTrue(Call(isOverworldRoom)) && !randomMusic) {
        self[bgm_hasIntro] = 0;
        self[bgm_intro] = 0;
        self[bgm_introTrack] = 0;
        return;
    }
    bool hold = false;
    if (IsTrue(global[g::isBonus])) {
        hold = true;
        for (auto countdown : With(Obj(oGUI_Bonus_Countdown))) {
            if (Ne(self[time_Remaining], 0)) hold = false;
        }
    }
    if (Not(self[bgm_hasIntro]) || IsTrue(self[bgm_intro]) || Eq(self[track][0], -1) || hold) return;
    bool ended = Not(Call(fn::audio_exists, self[bgm_track][0]));
    if (!ended) {
        Val position = Call(fn::floor, Call(fn::audio_sound_get_track_position, self[bgm_track][0]) * 1000);
        Val length = Call(fn::floor, Call(fn::audio_sound_length, self[track][0]) * 1000);
        ended = Ge(position, length - kHandOverEarly);
    }
    if (!ended) return;
    self[bgm_hasIntro] = 0;
    self[bgm_intro] = first ? 0 : 1;
    Call(music_setTrack, 1, 0, self[jukeboxMode][0], self[jukeboxMode][1]);
    if (Not(Call(fn::instance_exists, Obj(oGUI_ScreenTransition)))) Call(music_Fade, 1, 0);
}

// Every room start: the override is cleared and the room's music chosen.
KWL_EVENT(kwl_Object_oMusic_Other_4) {
    Call(music_setJukebox, -1, 0);
    if (Not(global[g::isBonus])) self[bgm_intro] = 0;
    if (Ne(global[g::mode_Minigame], 0)) {
        Call(music_Stop);
        return;
    }
    Val here = self[room];
    if (Eq(here, rmBoot)) {
        Call(music_CreateMatrix);
        Call(music_setTrack, 1, 1, 96, 0);
        return;
    }
    if (Eq(here, kBossReturnRoom.room)) {
        Call(music_setTrack, self[music_Restart], 1, kBossReturnRoom.row, 0, 1);
        self[music_Restart] = 0;
        self[jukeboxMode][0] = kBossReturnRoom.row;
        return;
    }
    if (Eq(here, s18) || Eq(here, s43)) {
        if (Not(global[g::music_Fade]) || Not(Call(fn::audio_is_playing, self[bgm_track][0]))) {
            Call(music_setTrack, 1, 1, undefined, undefined, 1);
            Call(music_Fade, 1, 0);
        }
        return;
    }
    if (Eq(here, s20)) {
        int mountLayer = 0;
        for (auto each : With(Obj(pPlayer))) {
            if (IsTrue(self[isPlayer]) && Eq(self[state_MOUNT_ID], Obj(kRivaza))) mountLayer = 1;
        }
        Call(music_setTrack, self[music_Restart], 1, undefined, mountLayer);
        self[music_Restart] = 0;
        return;
    }
    if (Eq(here, s21)) {
        const bool returned = Ne(global[g::player_Return_X] + global[g::player_Return_Y], 0);
        const int otherLayer = returned || IsTrue(global[g::player_Checkpoint]) ? 1 : 0;
        Val restart = otherLayer == 1 ? Val(0) : Val(Gt(self[bgm_Layer], 0));
        Call(music_setTrack, restart, returned ? 0 : 1, undefined, otherLayer);
        self[jukeboxMode][1] = otherLayer;
        return;
    }
    if (Eq(here, s28)) {
        const int otherLayer = Ne(global[g::returnEvent], -4) ? 1 : 0;
        Call(music_setTrack, self[music_Restart], 1, undefined, otherLayer);
        self[music_Restart] = otherLayer;
        return;
    }
    for (const RoomRow& locked : kLockedRowRooms) {
        if (Eq(here, locked.room)) {
            Call(music_setTrack, self[music_Restart], 1, locked.row, 0, 1);
            self[music_Restart] = 0;
            self[jukeboxMode][0] = locked.row;
            return;
        }
    }
    if (Not(global[g::isBonus])) {
        if (IsTrue(Call(isOverworldRoom, here))) {
            Call(music_Stop);
        } else {
            Call(music_setTrack, self[music_Restart], 1, undefined, self[bgm_introTrack]);
            self[music_Restart] = 0;
        }
    }
    self[music_Boss] = Call(isBossStage, global[g::stageNumber]);
    Call(music_Fade, 1, 0, true, false);
    if (IsTrue(global[g::isSoulLinked]) && Not(global[g::SoulLinkTransition])) Call(music_Pause);
}
