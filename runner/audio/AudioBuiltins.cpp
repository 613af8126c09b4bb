// The audio built-ins of game code: each converts its arguments, makes one
// guarded front-end call and stores the result. Outside a running library each
// gives its front-end operation's default.
#include "runner/audio/AudioBuiltins.h"

#include <math.h>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/AudioPlayParams.h"
#include "runner/audio/zbal/AudioGroup.h"
#include "runner/base/Console.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"

namespace {

constexpr double kMinPitch = 2.2250738585072014e-308;

int32_t SoundArg(const RValue* args, int i) {
    return Arg_GetRefChecked(args, i, REF_SOUND, nullptr, true, false);
}

double ClampGain(double v) { return v > 0.0 ? v : 0.0; }
double ClampOffset(double v) { return v == -1.0 ? -1.0 : (v > 0.0 ? v : 0.0); }
double ClampPitch(double v) { return v > kMinPitch ? v : kMinPitch; }

bool IsUndefined(const RValue& v) { return (v.kind & kValueKindMask) == VALUE_UNDEFINED; }

// The optional gain, offset, pitch and listener mask after `required` arguments;
// none is read when there are more than required + 4.
void ReadOptional(AudioPlayParams* p, int argc, const RValue* args, int required) {
    const int extra = argc - required;
    if (extra <= 0 || extra > 4) return;
    if (extra >= 1 && !IsUndefined(args[required])) p->gain = ClampGain(Arg_GetReal(args, required));
    if (extra >= 2 && !IsUndefined(args[required + 1])) p->offset = ClampOffset(Arg_GetReal(args, required + 1));
    if (extra >= 3 && !IsUndefined(args[required + 2])) p->pitch = ClampPitch(Arg_GetReal(args, required + 2));
    if (extra >= 4 && !IsUndefined(args[required + 3])) p->listenerMask = Arg_GetUInt32(args, required + 3);
}

// ---- guarded reads of the library ----

bool EmitterExists(int32_t emitter) {
    if (!Audio_Guard("Audio_EmitterExists")) return false;
    bool out = false;
    Audio_CheckStatus(ZBAL_EmitterExists(emitter, &out));
    return out;
}

uint32_t EmitterListenerMask(int32_t emitter) {
    if (!Audio_Guard("Audio_EmitterGetListenerMask")) return 1;
    uint32_t out = 1;
    Audio_CheckStatus(ZBAL_EmitterGetListenerMask(emitter, &out));
    return out;
}

// A call without a result: guarded and checked.
template <typename... A, typename... B>
void Forward(const char* name, ZBALStatus (*fn)(A...), B... args) {
    if (Audio_Guard(name)) Audio_CheckStatus(fn(args...));
}

// A call with one result preset to the default.
template <typename T, typename... A, typename... B>
T Get(const char* name, T fallback, ZBALStatus (*fn)(A...), B... args) {
    if (!Audio_Guard(name)) return fallback;
    T out = fallback;
    Audio_CheckStatus(fn(args..., &out));
    return out;
}

// ---- play ----

void PlayPositional(RValue* result, int argc, RValue* args, int kind) {
    static const int kRequired[] = {3, 9, 4};
    static const char* const kMessages[] = {"audio_play_sound requires at least 3 arguments",
                                            "audio_play_sound_at requires at least 9 arguments",
                                            "audio_play_sound_on requires at least 4 arguments"};
    const int required = kRequired[kind];
    if (argc < required) {
        Error_ReportRuntime("%s", kMessages[kind]);
        return;
    }
    AudioPlayParams p;
    AudioPlayParams_Init(&p);
    p.kind = kind;
    if (kind == 0) {
        p.sound = SoundArg(args, 0);
        p.priority = Arg_GetReal(args, 1);
        p.loop = Arg_GetBool(args, 2);
    } else if (kind == 1) {
        p.sound = SoundArg(args, 0);
        p.x = float(Arg_GetReal(args, 1));
        p.y = float(Arg_GetReal(args, 2));
        p.z = float(Arg_GetReal(args, 3));
        p.falloffRef = float(Arg_GetReal(args, 4));
        p.falloffMax = float(Arg_GetReal(args, 5));
        p.falloffFactor = float(Arg_GetReal(args, 6));
        p.loop = Arg_GetBool(args, 7);
        p.priority = Arg_GetReal(args, 8);
    } else {
        p.emitter = Arg_GetInt32(args, 0);
        if (EmitterExists(p.emitter)) p.listenerMask = EmitterListenerMask(p.emitter);
        p.sound = SoundArg(args, 1);
        p.loop = Arg_GetBool(args, 2);
        p.priority = Arg_GetReal(args, 3);
    }
    ReadOptional(&p, argc, args, required);
    Value_SetReal(result, Audio_SoundPlay(&p));
}

void F_PlaySound(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) { PlayPositional(r, argc, args, 0); }
void F_PlaySoundAt(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) { PlayPositional(r, argc, args, 1); }
void F_PlaySoundOn(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) { PlayPositional(r, argc, args, 2); }

// ---- sounds and voices ----

void F_System(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetFromInt(r, 1); }
void F_IsInitialised(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetBool(r, 1); }
void F_IsAvailable(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_SetBool(r, Get<int32_t>("Audio_EngineIsAvailable", 0, ZBAL_EngineIsAvailable) != 0);
}
void F_Stop(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Forward("Audio_SoundStop", ZBAL_AudioStop, Arg_GetInt32(a, 0)); }
void F_Pause(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Forward("Audio_SoundPause", ZBAL_AudioPause, Arg_GetInt32(a, 0)); }
void F_Resume(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Forward("Audio_SoundResume", ZBAL_AudioResume, Arg_GetInt32(a, 0)); }
void F_PauseAll(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Forward("Audio_SoundPauseAll", ZBAL_AudioPauseAll); }
void F_ResumeAll(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Forward("Audio_SoundResumeAll", ZBAL_AudioResumeAll); }
void F_StopAll(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Audio_SoundStopAll(false); }
void F_IsPlaying(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Get<bool>("Audio_SoundIsPlaying", false, ZBAL_AudioIsPlaying, Arg_GetInt32(a, 0)) ? 1.0 : 0.0);
}
void F_IsPaused(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Get<bool>("Audio_SoundIsPaused", false, ZBAL_AudioIsPaused, Arg_GetInt32(a, 0)) ? 1.0 : 0.0);
}
void F_Exists(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    const int32_t id = Arg_GetRefChecked(a, 0, REF_SOUND, nullptr, true, true);
    Value_SetReal(r, Get<bool>("Audio_SoundExists", false, ZBAL_AudioExists, id) ? 1.0 : 0.0);
}
void F_IsPlayable(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Get<bool>("Audio_SoundExists", false, ZBAL_AudioExists, Arg_GetInt32(a, 0)) ? 1.0 : 0.0);
}
void F_Length(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Get<float>("Audio_SoundGetDuration", -1.0f, ZBAL_AudioGetDuration, Arg_GetInt32(a, 0)));
}
void F_GetType(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, int32_t(Get<uint32_t>("Audio_SoundGetType", uint32_t(-1), ZBAL_AudioGetType, Arg_GetInt32(a, 0))));
}
void F_GetName(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    const char* name = Get<const char*>("Audio_SoundGetName", nullptr, ZBAL_AudioGetName, Arg_GetInt32(a, 0));
    Value_AssignString(r, name ? name : "<undefined>");
}
void F_SoundGain(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Forward("Audio_SoundSetGain", ZBAL_AudioSetGain, Arg_GetInt32(a, 0), Arg_GetFloat(a, 1), Arg_GetInt32(a, 2));
}
void F_SoundPitch(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Forward("Audio_SoundSetPitch", ZBAL_AudioSetPitch, Arg_GetInt32(a, 0), Arg_GetFloat(a, 1));
}
void F_SoundGetGain(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Get<float>("Audio_SoundGetGain", 0.0f, ZBAL_AudioGetGain, Arg_GetInt32(a, 0)));
}
void F_SoundGetPitch(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Get<float>("Audio_SoundGetPitch", 1.0f, ZBAL_AudioGetPitch, Arg_GetInt32(a, 0)));
}
void F_SoundGetAsset(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    const int32_t id = int32_t(Get<uint32_t>("Audio_SoundGetIdFromVoice", uint32_t(-1), ZBAL_AudioGetIdFromVoice,
                                             Arg_GetInt32(a, 0)));
    if (id == -1) return;
    Value_Free(r);
    Value_InitRefTyped(r, REF_SOUND, id);
}
void F_SoundGetGroup(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetFromInt(r, int32_t(Get<uint32_t>("Audio_SoundGetGroupId", uint32_t(-1), ZBAL_AudioGetGroupId,
                                              Arg_GetInt32(a, 0))));
}
void F_MasterGain(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Forward("Audio_ListenerSetGain", ZBAL_ListenerSetGain, 0, Arg_GetFloat(a, 0));
}
void F_ChannelNum(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Forward("Audio_EngineSetNumVoices", ZBAL_EngineSetNumVoices, Arg_GetInt32(a, 0));
}
void F_FalloffModel(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Forward("Audio_EngineSetFalloffModel", ZBAL_EngineSetFalloffModel, Arg_GetUInt32(a, 0));
}
void F_ThrowOnError(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Audio_SetThrowOnError(Arg_GetBool(a, 0)); }
void F_LinToDb(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Get<double>("Audio_LinToDb", -INFINITY, ZBAL_LinToDb, Arg_GetReal(a, 0)));
}
void F_DbToLin(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Get<double>("Audio_DbToLin", 0.0, ZBAL_DbToLin, Arg_GetReal(a, 0)));
}

// ---- deprecated music routines ----

void F_PlayMusic(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Console_Printf("audio_play_music :: deprecated function\n"); }
void F_StopMusic(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Console_Printf("audio_stop_music :: deprecated function\n"); }
void F_PauseMusic(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Console_Printf("audio_pause_music :: deprecated function\n"); }
void F_ResumeMusic(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Console_Printf("audio_resume_music :: deprecated function\n"); }
void F_MusicGain(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Console_Printf("audio_music_gain :: deprecated function\n"); }
void F_MusicIsPlaying(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Console_Printf("audio_music_is_playing :: deprecated function\n");
    Value_SetBool(r, 0);
}

// ---- audio groups ----

void F_GroupLoad(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Value_SetBool(r, Audio_GroupLoad(Arg_GetInt32(a, 0))); }
void F_GroupUnload(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    const int32_t group = Arg_GetInt32(a, 0);
    bool unloaded = false;
    if (Audio_Guard("Audio_GroupUnload")) unloaded = !Audio_CheckStatus(ZBAL_GroupUnload(group));
    Value_SetBool(r, unloaded);
}
void F_GroupIsLoaded(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetBool(r, Get<int32_t>("Audio_GroupIsLoaded", 0, ZBAL_GroupGetState, Arg_GetInt32(a, 0)) == 2);
}
void F_GroupProgress(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Get<double>("Audio_GroupGetLoadProgress", 0.0, ZBAL_GroupGetLoadProgress, Arg_GetInt32(a, 0)));
}
void F_GroupName(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    const char* name = Get<const char*>("Audio_GroupGetName", nullptr, ZBAL_GroupGetName, Arg_GetInt32(a, 0));
    Value_AssignString(r, name ? name : "<undefined>");
}
void F_GroupStopAll(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Forward("Audio_GroupStopAll", ZBAL_GroupStopAll, Arg_GetInt32(a, 0));
}
void F_GroupSetGain(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Forward("Audio_GroupSetGain", ZBAL_GroupSetGain, Arg_GetInt32(a, 0), Arg_GetFloat(a, 1), Arg_GetInt32(a, 2));
}
void F_GroupGetGain(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Get<float>("Audio_GroupGetGain", 0.0f, ZBAL_GroupGetGain, Arg_GetInt32(a, 0)));
}

}  // namespace

void Sound_RegisterBuiltins() {
    Builtin_Register("audio_system", F_System, 0);
    Builtin_Register("audio_play_sound", F_PlaySound, -1);
    Builtin_Register("audio_play_sound_on", F_PlaySoundOn, -1);
    Builtin_Register("audio_play_sound_at", F_PlaySoundAt, -1);
    Builtin_Register("audio_falloff_set_model", F_FalloffModel, 1);
    Builtin_Register("audio_stop_sound", F_Stop, 1);
    Builtin_Register("audio_pause_sound", F_Pause, 1);
    Builtin_Register("audio_resume_sound", F_Resume, 1);
    Builtin_Register("audio_pause_all", F_PauseAll, 0);
    Builtin_Register("audio_resume_all", F_ResumeAll, 0);
    Builtin_Register("audio_is_playing", F_IsPlaying, 1);
    Builtin_Register("audio_is_paused", F_IsPaused, 1);
    Builtin_Register("audio_exists", F_Exists, 1);
    Builtin_Register("audio_system_is_available", F_IsAvailable, 0);
    Builtin_Register("audio_system_is_initialised", F_IsInitialised, 0);
    Builtin_Register("audio_sound_is_playable", F_IsPlayable, 1);
    Builtin_Register("audio_master_gain", F_MasterGain, 1);
    Builtin_Register("audio_get_type", F_GetType, 1);
    Builtin_Register("audio_channel_num", F_ChannelNum, 1);
    Builtin_Register("audio_play_music", F_PlayMusic, 2);
    Builtin_Register("audio_stop_music", F_StopMusic, 0);
    Builtin_Register("audio_pause_music", F_PauseMusic, 0);
    Builtin_Register("audio_resume_music", F_ResumeMusic, 0);
    Builtin_Register("audio_music_gain", F_MusicGain, 2);
    Builtin_Register("audio_music_is_playing", F_MusicIsPlaying, 0);
    Builtin_Register("audio_sound_gain", F_SoundGain, 3);
    Builtin_Register("audio_sound_pitch", F_SoundPitch, 2);
    Builtin_Register("audio_stop_all", F_StopAll, 0);
    Builtin_Register("audio_sound_length", F_Length, 1);
    Builtin_Register("audio_sound_get_gain", F_SoundGetGain, 1);
    Builtin_Register("audio_sound_get_pitch", F_SoundGetPitch, 1);
    Builtin_Register("audio_get_name", F_GetName, 1);
    Builtin_Register("audio_sound_get_asset", F_SoundGetAsset, 1);
    Builtin_Register("audio_group_load", F_GroupLoad, 1);
    Builtin_Register("audio_group_unload", F_GroupUnload, 1);
    Builtin_Register("audio_group_is_loaded", F_GroupIsLoaded, 1);
    Builtin_Register("audio_group_load_progress", F_GroupProgress, 1);
    Builtin_Register("audio_group_name", F_GroupName, 1);
    Builtin_Register("audio_group_stop_all", F_GroupStopAll, 1);
    Builtin_Register("audio_group_set_gain", F_GroupSetGain, 3);
    Builtin_Register("audio_group_get_gain", F_GroupGetGain, 1);
    Builtin_Register("audio_sound_get_audio_group", F_SoundGetGroup, 1);
    Builtin_Register("audio_throw_on_error", F_ThrowOnError, 1);
    Builtin_Register("lin_to_db", F_LinToDb, 1);
    Builtin_Register("db_to_lin", F_DbToLin, 1);
}
