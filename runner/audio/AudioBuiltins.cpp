// The audio built-ins of game code: each converts its arguments, makes one
// guarded front-end call and stores the result. Outside a running library each
// gives its front-end operation's default; its arguments are still read first,
// so a wrong argument is reported whether or not sound is running.
#include "runner/audio/AudioBuiltins.h"

#include <math.h>

#include <algorithm>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/AudioPlayParams.h"
#include "runner/audio/AudioRuntimeSounds.h"
#include "runner/audio/AudioStructs.h"
#include "runner/audio/zbal/AudioGroup.h"
#include "runner/base/Console.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Array.h"
#include "runner/function/Ds.h"
#include "runner/run/CommandLine.h"

namespace {

// The smallest positive normal double, used as the floor for pitch. ClampPitch turns 0 and
// negative pitches into this value, so the pitch handed on is still greater than zero.
constexpr double kMinPitch = 2.2250738585072014e-308;

// Reads argument i as a sound reference. The positional play built-ins and F_PlayInSyncGroup both
// come through here, so they accept a sound in the same forms. F_Exists makes its own call because
// it passes a different last flag.
int32_t SoundArg(const RValue* args, int i) {
    return Arg_GetRefChecked(args, i, REF_SOUND, nullptr, true, false);
}

// Negative gains become 0; there is no upper limit, so 2.5 stays 2.5. The test is written as v >
// 0.0 so that a NaN, which fails every comparison, also ends as 0.
double ClampGain(double v) { return v > 0.0 ? v : 0.0; }
// Exactly -1 is let through as a special value, and any other negative becomes 0: -1 stays -1,
// -0.5 gives 0 and 3.2 stays 3.2. The -1 test has to come first, or the clamp would swallow it.
double ClampOffset(double v) { return v == -1.0 ? -1.0 : (v > 0.0 ? v : 0.0); }
// A NaN fails the comparison and so gives the floor too, just as zero and negatives do.
double ClampPitch(double v) { return v > kMinPitch ? v : kMinPitch; }

// The kind is masked before it is compared, so bits outside the mask cannot hide an undefined
// value. ReadOptional uses this to treat an explicit undefined like an argument left out.
bool IsUndefined(const RValue& v) { return (v.kind & kValueKindMask) == VALUE_UNDEFINED; }

// An int32 value (ids, masks, counts): the rows that answer one give it as a
// 32-bit integer, not as a real.
void InitInt32(RValue* v, int32_t i) {
    // The whole payload is cleared before the 32-bit write, so nothing of an earlier value stays
    // behind in the part that i32 does not cover. This releases nothing: v must be fresh or
    // already freed, as SetInt32 and SetIntArray see to.
    v->bits = 0;
    v->i32 = i;
    v->flags = 0;
    v->kind = VALUE_INT32;
}

// Replaces a result that may already hold something. The free has to come first, because once
// InitInt32 has overwritten the payload and kind there is nothing left to tell what should be
// released.
void SetInt32(RValue* r, int32_t i) {
    Value_Free(r);
    InitInt32(r, i);
}

// The optional gain, offset, pitch and listener mask after `required` arguments;
// none is read when there are more than required + 4.
void ReadOptional(AudioPlayParams* p, int argc, const RValue* args, int required) {
    // The number of optional arguments present. With audio_play_sound, where required is 3, a call
    // with 5 arguments gives extra = 2: args[3] is the gain, args[4] the offset, and pitch and
    // listener mask keep the values p already has.
    const int extra = argc - required;
    if (extra <= 0 || extra > 4) return;
    // Each field is set only if its argument is present and not undefined, so a script can skip
    // one and still give a later one: undefined, undefined, 2 after the required arguments sets
    // the pitch alone. The clamps match those in AudioPlayParams_FromStruct.
    if (extra >= 1 && !IsUndefined(args[required])) p->gain = ClampGain(Arg_GetReal(args, required));
    if (extra >= 2 && !IsUndefined(args[required + 1])) p->offset = ClampOffset(Arg_GetReal(args, required + 1));
    if (extra >= 3 && !IsUndefined(args[required + 2])) p->pitch = ClampPitch(Arg_GetReal(args, required + 2));
    // For a sound played on an emitter this replaces the mask that PlayPositional copied from the
    // emitter, because ReadOptional runs after that copy.
    if (extra >= 4 && !IsUndefined(args[required + 3])) p->listenerMask = Arg_GetUInt32(args, required + 3);
}

// ---- guarded reads of the library ----

bool EmitterExists(int32_t emitter) {
    // Gives false outside a running library. Otherwise the status is passed on for checking and
    // out is returned whatever the status was, which is why it starts as false.
    if (!Audio_Guard("Audio_EmitterExists")) return false;
    bool out = false;
    Audio_CheckStatus(ZBAL_EmitterExists(emitter, &out));
    return out;
}

// The fallback mask is 1, the lowest bit alone, both outside a running library and when the call
// fails without writing a mask. F_EmitterGetMask shows the same fallback to scripts.
uint32_t EmitterListenerMask(int32_t emitter) {
    if (!Audio_Guard("Audio_EmitterGetListenerMask")) return 1;
    uint32_t out = 1;
    Audio_CheckStatus(ZBAL_EmitterGetListenerMask(emitter, &out));
    return out;
}

// ---- play ----

void PlayPositional(RValue* result, int argc, RValue* args, int kind) {
    // Both tables are indexed by kind: 0 plays without a position, 1 at a point and 2 on an
    // emitter. The same number is stored in p.kind, so the order here must agree with the wrappers
    // below and with AudioPlayParams_FromStruct.
    static const int kRequired[] = {3, 9, 4};
    static const char* const kMessages[] = {"audio_play_sound requires at least 3 arguments",
                                            "audio_play_sound_at requires at least 9 arguments",
                                            "audio_play_sound_on requires at least 4 arguments"};
    const int required = kRequired[kind];
    // The three play built-ins are registered with -1 instead of a fixed count, so the minimum is
    // checked here, before any argument is touched. On failure the result is left as it came in.
    if (argc < required) {
        Error_ReportRuntime("%s", kMessages[kind]);
        return;
    }
    AudioPlayParams p;
    // Sets every field's starting value first, so that fields a given kind does not read, and
    // optional arguments that are absent, keep a defined value when p reaches Audio_SoundPlay.
    AudioPlayParams_Init(&p);
    p.kind = kind;
    if (kind == 0) {
        // The argument order differs by kind: here priority comes before loop, while the other two
        // branches take loop first and priority last.
        p.sound = SoundArg(args, 0);
        p.priority = Arg_GetReal(args, 1);
        p.loop = Arg_GetBool(args, 2);
    } else if (kind == 1) {
        p.sound = SoundArg(args, 0);
        // Positions and falloff values are narrowed from double to float here, so very large
        // coordinates lose precision before the front end sees them.
        p.x = float(Arg_GetReal(args, 1));
        p.y = float(Arg_GetReal(args, 2));
        p.z = float(Arg_GetReal(args, 3));
        p.falloffRef = float(Arg_GetReal(args, 4));
        p.falloffMax = float(Arg_GetReal(args, 5));
        p.falloffFactor = float(Arg_GetReal(args, 6));
        p.loop = Arg_GetBool(args, 7);
        p.priority = Arg_GetReal(args, 8);
    } else {
        // The emitter is argument 0 and the sound argument 1, so the sound index differs from the
        // other two kinds.
        p.emitter = Arg_GetInt32(args, 0);
        // The mask is asked for only if the emitter exists. An id that names no emitter keeps the
        // mask from AudioPlayParams_Init, and the play request still goes on to Audio_SoundPlay
        // with that id.
        if (EmitterExists(p.emitter)) p.listenerMask = EmitterListenerMask(p.emitter);
        p.sound = SoundArg(args, 1);
        p.loop = Arg_GetBool(args, 2);
        p.priority = Arg_GetReal(args, 3);
    }
    // Runs last, so that explicit optional arguments win over both the initial values and the mask
    // taken from the emitter.
    ReadOptional(&p, argc, args, required);
    Value_SetReal(result, Audio_SoundPlay(&p));
}

// A member of the struct or of its prototypes, or null.
const RValue* Member(ZBObjectBase* object, const char* name) {
    // Walks from the object itself up its prototype chain and stops at the first match, so a
    // struct's own member hides one of the same name further up. A null object skips the loop and
    // gives null.
    for (ZBObjectBase* o = object; o != nullptr; o = o->prototype) {
        if (const RValue* v = o->FindVarByName(name)) return v;
    }
    return nullptr;
}

// Callers pass the field's current value as the fallback, so a missing member changes nothing. A
// member that is present is converted whatever it holds; unlike in ReadOptional, undefined is not
// skipped.
double MemberReal(ZBObjectBase* object, const char* name, double fallback) {
    const RValue* v = Member(object, name);
    return v ? Value_ToReal(v) : fallback;
}

void F_PlaySoundExt(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    // The order of the tests matters: the count first, then the kind, and only then the obj
    // pointer, which has meaning only for an object value. On failure the result is left
    // untouched.
    if (argc < 1 || Value_Kind(&args[0]) != VALUE_OBJECT || args[0].obj == nullptr) {
        Error_ReportRuntime("Error: audio_play_sound_ext -> argument must be a struct");
        return;
    }
    AudioPlayParams p;
    // The struct form fills the same AudioPlayParams as the positional form, so from here on both
    // take the same path through Audio_SoundPlay.
    AudioPlayParams_FromStruct(&p, args[0].obj);
    Value_SetReal(r, Audio_SoundPlay(&p));
}

// These three differ only in the kind they hand to PlayPositional: 0 plain, 1 at a point, 2 on an
// emitter.
void F_PlaySound(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) { PlayPositional(r, argc, args, 0); }
void F_PlaySoundAt(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) { PlayPositional(r, argc, args, 1); }
void F_PlaySoundOn(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) { PlayPositional(r, argc, args, 2); }

// ---- sounds and voices ----

void F_System(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) { SetInt32(r, 1); }
// Answers true without asking the library, so it says nothing about whether sound can run.
// F_IsAvailable below does ask, and gives false outside a running library.
void F_IsInitialised(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetBool(r, 1); }
void F_IsAvailable(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_SetBool(r, Audio_Get<int32_t>("Audio_EngineIsAvailable", 0, ZBAL_EngineIsAvailable) != 0);
}
// The pattern for built-ins that only act: one conversion for each operand, one forwarded call,
// and no write to the result. The first string names the front-end operation, not the script
// function.
void F_Stop(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Audio_Forward("Audio_SoundStop", ZBAL_AudioStop, Arg_GetInt32(a, 0)); }
void F_Pause(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Audio_Forward("Audio_SoundPause", ZBAL_AudioPause, Arg_GetInt32(a, 0)); }
void F_Resume(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Audio_Forward("Audio_SoundResume", ZBAL_AudioResume, Arg_GetInt32(a, 0)); }
void F_PauseAll(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Audio_Forward("Audio_SoundPauseAll", ZBAL_AudioPauseAll); }
void F_ResumeAll(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Audio_Forward("Audio_SoundResumeAll", ZBAL_AudioResumeAll); }
void F_StopAll(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Audio_SoundStopAll(false); }
void F_IsPlaying(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    // The answer is stored as the real 1.0 or 0.0 and not as a boolean, unlike F_GetLoop or
    // F_SyncGroupIsPlaying. Changing it would change the kind of value that scripts receive.
    Value_SetReal(r, Audio_Get<bool>("Audio_SoundIsPlaying", false, ZBAL_AudioIsPlaying, Arg_GetInt32(a, 0)) ? 1.0 : 0.0);
}
void F_IsPaused(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Audio_Get<bool>("Audio_SoundIsPaused", false, ZBAL_AudioIsPaused, Arg_GetInt32(a, 0)) ? 1.0 : 0.0);
}
void F_Exists(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    // Differs from SoundArg in the last flag, which is true here. F_IsPlayable below asks the same
    // Audio_SoundExists question but reads its argument as a plain integer.
    const int32_t id = Arg_GetRefChecked(a, 0, REF_SOUND, nullptr, true, true);
    Value_SetReal(r, Audio_SoundExists(id) ? 1.0 : 0.0);
}
void F_IsPlayable(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Audio_SoundExists(Arg_GetInt32(a, 0)) ? 1.0 : 0.0);
}
void F_Length(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    // -1 is the answer outside a running library, which keeps it apart from a sound whose length
    // is 0.
    Value_SetReal(r, Audio_Get<float>("Audio_SoundGetDuration", -1.0f, ZBAL_AudioGetDuration, Arg_GetInt32(a, 0)));
}
void F_GetType(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    // The cast to int32_t matters: the default is uint32_t(-1), which is 4294967295, and without
    // the cast the script would get 4294967295.0 in place of -1.
    Value_SetReal(r, int32_t(Audio_Get<uint32_t>("Audio_SoundGetType", uint32_t(-1), ZBAL_AudioGetType, Arg_GetInt32(a, 0))));
}
void F_GetName(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_AssignString(r, Audio_SoundGetName(Arg_GetInt32(a, 0)));
}
void F_SoundGain(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Audio_Forward("Audio_SoundSetGain", ZBAL_AudioSetGain, Arg_GetInt32(a, 0), Arg_GetFloat(a, 1), Arg_GetInt32(a, 2));
}
void F_SoundPitch(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Audio_Forward("Audio_SoundSetPitch", ZBAL_AudioSetPitch, Arg_GetInt32(a, 0), Arg_GetFloat(a, 1));
}
void F_SoundGetGain(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Audio_Get<float>("Audio_SoundGetGain", 0.0f, ZBAL_AudioGetGain, Arg_GetInt32(a, 0)));
}
void F_SoundGetPitch(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    // The fallback for pitch is 1, the neutral factor, while the fallback for gain above is 0,
    // which is silence.
    Value_SetReal(r, Audio_Get<float>("Audio_SoundGetPitch", 1.0f, ZBAL_AudioGetPitch, Arg_GetInt32(a, 0)));
}
void F_SoundGetAsset(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    const int32_t id = int32_t(Audio_Get<uint32_t>("Audio_SoundGetIdFromVoice", uint32_t(-1), ZBAL_AudioGetIdFromVoice,
                                             Arg_GetInt32(a, 0)));
    // With no sound behind the voice id, or outside a running library, id is -1 and the result
    // keeps whatever the caller put there. Only a real id is wrapped as a sound reference.
    if (id == -1) return;
    Value_Free(r);
    Value_InitRefTyped(r, REF_SOUND, id);
}
void F_SoundGetGroup(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    // The same unsigned-to-signed step as in F_GetType, but stored as a 32-bit integer, so a
    // missing group shows as the integer -1.
    SetInt32(r, int32_t(Audio_Get<uint32_t>("Audio_SoundGetGroupId", uint32_t(-1), ZBAL_AudioGetGroupId,
                                              Arg_GetInt32(a, 0))));
}
void F_MasterGain(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    // Sets the gain of listener 0 only. F_SetMasterGain makes the same front-end call but takes
    // the listener index from the script as its first argument.
    Audio_Forward("Audio_ListenerSetGain", ZBAL_ListenerSetGain, 0, Arg_GetFloat(a, 0));
}
void F_ChannelNum(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Audio_Forward("Audio_EngineSetNumVoices", ZBAL_EngineSetNumVoices, Arg_GetInt32(a, 0));
}
void F_FalloffModel(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Audio_Forward("Audio_EngineSetFalloffModel", ZBAL_EngineSetFalloffModel, Arg_GetUInt32(a, 0));
}
void F_ThrowOnError(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Audio_SetThrowOnError(Arg_GetBool(a, 0)); }
void F_LinToDb(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    // Minus infinity is the decibel level of a linear gain of 0, so the fallback here agrees with
    // the fallback of 0.0 in F_DbToLin: both stand for silence.
    Value_SetReal(r, Audio_Get<double>("Audio_LinToDb", -INFINITY, ZBAL_LinToDb, Arg_GetReal(a, 0)));
}
void F_DbToLin(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Audio_Get<double>("Audio_DbToLin", 0.0, ZBAL_DbToLin, Arg_GetReal(a, 0)));
}

// ---- deprecated music routines ----

void F_PlayMusic(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Console_Printf("audio_play_music :: deprecated function\n"); }
void F_StopMusic(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Console_Printf("audio_stop_music :: deprecated function\n"); }
void F_PauseMusic(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Console_Printf("audio_pause_music :: deprecated function\n"); }
void F_ResumeMusic(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Console_Printf("audio_resume_music :: deprecated function\n"); }
void F_MusicGain(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Console_Printf("audio_music_gain :: deprecated function\n"); }
// The one music routine that answers with a value: it prints its notice like the others and then
// stores false, so a script that tests the result sees no music playing.
void F_MusicIsPlaying(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Console_Printf("audio_music_is_playing :: deprecated function\n");
    Value_SetBool(r, 0);
}

// ---- audio groups ----

void F_GroupLoad(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Value_SetBool(r, Audio_GroupLoad(Arg_GetInt32(a, 0))); }
void F_GroupUnload(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    // Read ahead of the guard on purpose, so that the conversion happens even when the library is
    // not running.
    const int32_t group = Arg_GetInt32(a, 0);
    bool unloaded = false;
    // Audio_CheckStatus gives true for a failed status, hence the negation: unloaded becomes true
    // only when the library accepted the call. Outside a running library it stays false.
    if (Audio_Guard("Audio_GroupUnload")) unloaded = !Audio_CheckStatus(ZBAL_GroupUnload(group));
    Value_SetBool(r, unloaded);
}
void F_GroupIsLoaded(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    // Only state 2 counts as loaded. The fallback state is 0, so a library that is not running,
    // like every other state, gives false.
    Value_SetBool(r, Audio_Get<int32_t>("Audio_GroupIsLoaded", 0, ZBAL_GroupGetState, Arg_GetInt32(a, 0)) == 2);
}
void F_GroupProgress(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Audio_Get<double>("Audio_GroupGetLoadProgress", 0.0, ZBAL_GroupGetLoadProgress, Arg_GetInt32(a, 0)));
}
void F_GroupName(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    const char* name = Audio_Get<const char*>("Audio_GroupGetName", nullptr, ZBAL_GroupGetName, Arg_GetInt32(a, 0));
    // The name is null outside a running library and may be null from the library as well. Both
    // cases end as the text "<undefined>", so the script gets a string either way.
    Value_AssignString(r, name ? name : "<undefined>");
}
void F_GroupStopAll(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Audio_Forward("Audio_GroupStopAll", ZBAL_GroupStopAll, Arg_GetInt32(a, 0));
}
void F_GroupSetGain(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Audio_Forward("Audio_GroupSetGain", ZBAL_GroupSetGain, Arg_GetInt32(a, 0), Arg_GetFloat(a, 1), Arg_GetInt32(a, 2));
}
void F_GroupGetGain(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
    Value_SetReal(r, Audio_Get<float>("Audio_GroupGetGain", 0.0f, ZBAL_GroupGetGain, Arg_GetInt32(a, 0)));
}

// ---- emitters ----

// A struct result; undefined (no bus, no effect) for none.
void SetStruct(RValue* r, ZBObjectBase* object) {
    // The object branch leaves the old result to Value_SetObject, while the other branch frees it
    // by hand, because Value_InitUndefined is used here on a value that has already been released.
    if (object) Value_SetObject(r, object);
    else {
        Value_Free(r);
        Value_InitUndefined(r);
    }
}

// Gives each built-in below the same signature and the parameter names r, argc and a. The two
// object parameters are unnamed and so out of reach in the bodies. The (void) casts keep unused
// parameters from raising warnings.
#define AUDIO_BUILTIN(name) void name(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* a)

AUDIO_BUILTIN(F_EmitterCreate) {
    (void)argc, (void)a;
    // -1 is the id given when no emitter could be created because the library is not running.
    SetInt32(r, Audio_Get<int32_t>("Audio_EmitterCreate", -1, ZBAL_EmitterCreate));
}
AUDIO_BUILTIN(F_EmitterFree) { (void)r, (void)argc; Audio_Forward("Audio_EmitterFree", ZBAL_EmitterFree, Arg_GetInt32(a, 0)); }
AUDIO_BUILTIN(F_EmitterExists) { (void)argc; Value_SetBool(r, EmitterExists(Arg_GetInt32(a, 0))); }

// One component (0 x, 1 y, 2 z) of an emitter's position or velocity.
void EmitterVector(RValue* r, const RValue* a, bool velocity, int component) {
    // The library fills all three components at once, so all are fetched and one is picked. They
    // start at 0, so outside a running library, or if the call fails without writing, the answer
    // is 0. For example, F_EmitterVY passes velocity = true and component = 1 and gets v[1] of the
    // velocity.
    float v[3] = {0, 0, 0};
    // The operation name given to the guard has to follow the same flag as the library call below,
    // so that the guard is told which operation is really being made.
    const char* name = velocity ? "Audio_EmitterGetVelocity" : "Audio_EmitterGetPosition";
    const int32_t e = Arg_GetInt32(a, 0);
    if (Audio_Guard(name)) {
        Audio_CheckStatus(velocity ? ZBAL_EmitterGetVelocity(e, &v[0], &v[1], &v[2])
                                   : ZBAL_EmitterGetPosition(e, &v[0], &v[1], &v[2]));
    }
    Value_SetReal(r, v[component]);
}
AUDIO_BUILTIN(F_EmitterX) { (void)argc; EmitterVector(r, a, false, 0); }
AUDIO_BUILTIN(F_EmitterY) { (void)argc; EmitterVector(r, a, false, 1); }
AUDIO_BUILTIN(F_EmitterZ) { (void)argc; EmitterVector(r, a, false, 2); }
AUDIO_BUILTIN(F_EmitterVX) { (void)argc; EmitterVector(r, a, true, 0); }
AUDIO_BUILTIN(F_EmitterVY) { (void)argc; EmitterVector(r, a, true, 1); }
AUDIO_BUILTIN(F_EmitterVZ) { (void)argc; EmitterVector(r, a, true, 2); }
AUDIO_BUILTIN(F_EmitterPosition) {
    (void)r, (void)argc;
    Audio_Forward("Audio_EmitterSetPosition", ZBAL_EmitterSetPosition, Arg_GetInt32(a, 0), Arg_GetReal(a, 1),
            Arg_GetReal(a, 2), Arg_GetReal(a, 3));
}
AUDIO_BUILTIN(F_EmitterVelocity) {
    (void)r, (void)argc;
    Audio_Forward("Audio_EmitterSetVelocity", ZBAL_EmitterSetVelocity, Arg_GetInt32(a, 0), Arg_GetReal(a, 1),
            Arg_GetReal(a, 2), Arg_GetReal(a, 3));
}
AUDIO_BUILTIN(F_EmitterFalloff) {
    (void)r, (void)argc;
    Audio_Forward("Audio_EmitterSetFalloff", ZBAL_EmitterSetFalloff, Arg_GetInt32(a, 0), Arg_GetReal(a, 1),
            Arg_GetReal(a, 2), Arg_GetReal(a, 3));
}
AUDIO_BUILTIN(F_EmitterGetGain) {
    (void)argc;
    Value_SetReal(r, Audio_Get<float>("Audio_EmitterGetGain", 0.0f, ZBAL_EmitterGetGain, Arg_GetInt32(a, 0)));
}
AUDIO_BUILTIN(F_EmitterGain) {
    (void)r, (void)argc;
    Audio_Forward("Audio_EmitterSetGain", ZBAL_EmitterSetGain, Arg_GetInt32(a, 0), Arg_GetReal(a, 1));
}
AUDIO_BUILTIN(F_EmitterGetPitch) {
    (void)argc;
    Value_SetReal(r, Audio_Get<float>("Audio_EmitterGetPitch", 1.0f, ZBAL_EmitterGetPitch, Arg_GetInt32(a, 0)));
}
AUDIO_BUILTIN(F_EmitterPitch) {
    (void)r, (void)argc;
    Audio_Forward("Audio_EmitterSetPitch", ZBAL_EmitterSetPitch, Arg_GetInt32(a, 0), Arg_GetReal(a, 1));
}
AUDIO_BUILTIN(F_EmitterGetMask) {
    (void)argc;
    // The mask is shown to scripts as a signed 32-bit integer with the same bits: 0x80000000
    // appears as -2147483648. F_EmitterSetMask below reads it as unsigned and casts it back to
    // signed for the library call.
    SetInt32(r, int32_t(EmitterListenerMask(Arg_GetInt32(a, 0))));
}
AUDIO_BUILTIN(F_EmitterSetMask) {
    (void)r, (void)argc;
    Audio_Forward("Audio_EmitterSetListenerMask", ZBAL_EmitterSetListenerMask, Arg_GetInt32(a, 0),
            int32_t(Arg_GetUInt32(a, 1)));
}
AUDIO_BUILTIN(F_EmitterGetBus) {
    (void)argc;
    AudioBusStruct* bus = nullptr;
    const int32_t emitter = Arg_GetInt32(a, 0);
    if (Audio_Guard("Audio_EmitterGetBus")) {
        int32_t handle = -1;
        // The handle is looked up only after a successful status, since otherwise it is still -1.
        // Outside a running library, on a failed call, or when no bus struct has that handle, bus
        // stays null and SetStruct stores undefined.
        if (!Audio_CheckStatus(ZBAL_EmitterGetBus(emitter, &handle))) bus = AudioBus_FindByHandle(handle);
    }
    SetStruct(r, bus);
}
AUDIO_BUILTIN(F_EmitterBus) {
    (void)r, (void)argc;
    // The cast gives null for a struct that is not a bus, and for a null struct as well. In that
    // case nothing is forwarded, the emitter keeps its bus and the emitter argument is not read.
    auto* bus = dynamic_cast<AudioBusStruct*>(Arg_GetStruct(a, 1));
    if (bus) Audio_Forward("Audio_EmitterSetBus", ZBAL_EmitterSetBus, Arg_GetInt32(a, 0), bus->GetHandle());
}

// ---- listeners ----

AUDIO_BUILTIN(F_ListenerPosition) {
    (void)r, (void)argc;
    // The three short listener built-ins work on listener 0. The versions with "Set" in their
    // names below make the same front-end calls with the listener index as an extra first
    // argument, which moves the other arguments up by one.
    Audio_Forward("Audio_ListenerSetPosition", ZBAL_ListenerSetPosition, 0, Arg_GetReal(a, 0), Arg_GetReal(a, 1),
            Arg_GetReal(a, 2));
}
AUDIO_BUILTIN(F_ListenerVelocity) {
    (void)r, (void)argc;
    Audio_Forward("Audio_ListenerSetVelocity", ZBAL_ListenerSetVelocity, 0, Arg_GetReal(a, 0), Arg_GetReal(a, 1),
            Arg_GetReal(a, 2));
}
AUDIO_BUILTIN(F_ListenerOrientation) {
    (void)r, (void)argc;
    Audio_Forward("Audio_ListenerSetOrientation", ZBAL_ListenerSetOrientation, 0, Arg_GetReal(a, 0), Arg_GetReal(a, 1),
            Arg_GetReal(a, 2), Arg_GetReal(a, 3), Arg_GetReal(a, 4), Arg_GetReal(a, 5));
}
AUDIO_BUILTIN(F_ListenerSetPosition) {
    (void)r, (void)argc;
    Audio_Forward("Audio_ListenerSetPosition", ZBAL_ListenerSetPosition, Arg_GetInt32(a, 0), Arg_GetReal(a, 1),
            Arg_GetReal(a, 2), Arg_GetReal(a, 3));
}
AUDIO_BUILTIN(F_ListenerSetVelocity) {
    (void)r, (void)argc;
    Audio_Forward("Audio_ListenerSetVelocity", ZBAL_ListenerSetVelocity, Arg_GetInt32(a, 0), Arg_GetReal(a, 1),
            Arg_GetReal(a, 2), Arg_GetReal(a, 3));
}
AUDIO_BUILTIN(F_ListenerSetOrientation) {
    (void)r, (void)argc;
    Audio_Forward("Audio_ListenerSetOrientation", ZBAL_ListenerSetOrientation, Arg_GetInt32(a, 0), Arg_GetReal(a, 1),
            Arg_GetReal(a, 2), Arg_GetReal(a, 3), Arg_GetReal(a, 4), Arg_GetReal(a, 5), Arg_GetReal(a, 6));
}
AUDIO_BUILTIN(F_ListenerGetData) {
    (void)argc;
    // -1 is the answer when no map was made, so a script can tell failure from a real map id
    // before it reads from it.
    int32_t map = -1;
    float d[12] = {};
    const int32_t listener = Arg_GetInt32(a, 0);
    // The && keeps the library from being called when the guard refuses. A true from
    // Audio_CheckStatus means failure, so the map is built only from data the library has filled
    // in.
    if (Audio_Guard("Audio_ListenerGetData") && !Audio_CheckStatus(ZBAL_ListenerGetData(listener, d))) {
        // Each entry is a group of three: key, number, and a string or null. The leading count
        // must equal the number of groups, 12 here. The order of d is position, velocity, look-at
        // and up, with three floats each. The script owns the new map and has to destroy it.
        map = DsMap_CreateFromPairs(12, "x", double(d[0]), nullptr, "y", double(d[1]), nullptr, "z", double(d[2]),
                                    nullptr, "vx", double(d[3]), nullptr, "vy", double(d[4]), nullptr, "vz",
                                    double(d[5]), nullptr, "lookat_x", double(d[6]), nullptr, "lookat_y",
                                    double(d[7]), nullptr, "lookat_z", double(d[8]), nullptr, "up_x", double(d[9]),
                                    nullptr, "up_y", double(d[10]), nullptr, "up_z", double(d[11]), nullptr);
    }
    SetInt32(r, map);
}
AUDIO_BUILTIN(F_SetMasterGain) {
    (void)r, (void)argc;
    Audio_Forward("Audio_ListenerSetGain", ZBAL_ListenerSetGain, Arg_GetInt32(a, 0), Arg_GetFloat(a, 1));
}
AUDIO_BUILTIN(F_GetMasterGain) {
    (void)argc;
    Value_SetReal(r, Audio_Get<float>("Audio_ListenerGetGain", 0.0f, ZBAL_ListenerGetGain, Arg_GetInt32(a, 0)));
}
AUDIO_BUILTIN(F_GetListenerMask) {
    (void)argc, (void)a;
    SetInt32(r, Audio_Get<int32_t>("Audio_ListenerGetGlobalMask", 0, ZBAL_ListenerGetGlobalMask));
}
AUDIO_BUILTIN(F_SetListenerMask) {
    (void)r, (void)argc;
    Audio_Forward("Audio_ListenerSetGlobalMask", ZBAL_ListenerSetGlobalMask, int32_t(Arg_GetUInt32(a, 0)));
}
AUDIO_BUILTIN(F_GetListenerInfo) {
    (void)argc;
    int32_t map = -1;
    // Starts with a null name so that the fallback to an empty string below also covers a name the
    // library leaves unset.
    AudioListenerInfo info = {nullptr, 0, 0};
    const int32_t listener = Arg_GetInt32(a, 0);
    if (Audio_Guard("Audio_ListenerGetInfo") && !Audio_CheckStatus(ZBAL_ListenerGetInfo(listener, &info))) {
        // Uses the same groups of three as F_ListenerGetData. "name" carries its value in the
        // string place, so its number is a placeholder 0.0; the other two carry numbers and a null
        // string. The explicit conversions to double give each number the type the other entries
        // use.
        map = DsMap_CreateFromPairs(3, "name", 0.0, info.name ? info.name : "", "mask", double(info.mask), nullptr,
                                    "index", double(info.index), nullptr);
    }
    // The map id is stored as a real here, while F_ListenerGetData stores its id as a 32-bit
    // integer.
    Value_SetReal(r, map);
}
AUDIO_BUILTIN(F_GetListenerCount) {
    (void)argc, (void)a;
    Value_SetReal(r, Audio_Get<int32_t>("Audio_ListenerGetCount", 0, ZBAL_ListenerGetCount));
}

// ---- voices: listener masks, positions, loops ----

AUDIO_BUILTIN(F_SoundGetMask) {
    (void)argc;
    // The fallback mask of a voice is 0, no listener bits, unlike the fallback of 1 for an emitter
    // in EmitterListenerMask.
    SetInt32(r, int32_t(Audio_Get<uint32_t>("Audio_SoundGetListenerMask", 0u, ZBAL_AudioGetListenerMask,
                                              Arg_GetInt32(a, 0))));
}
AUDIO_BUILTIN(F_SoundSetMask) {
    (void)r, (void)argc;
    Audio_Forward("Audio_SoundSetListenerMask", ZBAL_AudioSetListenerMask, Arg_GetInt32(a, 0), int32_t(Arg_GetUInt32(a, 1)));
}
AUDIO_BUILTIN(F_SetTrackPosition) {
    (void)r, (void)argc;
    Audio_Forward("Audio_SoundSetPlaybackPosition", ZBAL_AudioSetPlaybackPosition, Arg_GetInt32(a, 0), Arg_GetFloat(a, 1));
}
AUDIO_BUILTIN(F_GetTrackPosition) {
    (void)argc;
    Value_SetReal(r, Audio_Get<float>("Audio_SoundGetPlaybackPosition", 0.0f, ZBAL_AudioGetPlaybackPosition,
                                Arg_GetInt32(a, 0)));
}
AUDIO_BUILTIN(F_Loop) { (void)r, (void)argc; Audio_Forward("Audio_LoopSetState", ZBAL_LoopSetState, Arg_GetInt32(a, 0), Arg_GetBool(a, 1)); }
AUDIO_BUILTIN(F_GetLoop) {
    (void)argc;
    Value_SetBool(r, Audio_Get<bool>("Audio_LoopGetState", false, ZBAL_LoopGetState, Arg_GetInt32(a, 0)));
}
AUDIO_BUILTIN(F_LoopStart) { (void)r, (void)argc; Audio_Forward("Audio_LoopSetStart", ZBAL_LoopSetStart, Arg_GetInt32(a, 0), Arg_GetReal(a, 1)); }
AUDIO_BUILTIN(F_GetLoopStart) {
    (void)argc;
    Value_SetReal(r, Audio_Get<double>("Audio_LoopGetStart", 0.0, ZBAL_LoopGetStart, Arg_GetInt32(a, 0)));
}
AUDIO_BUILTIN(F_LoopEnd) { (void)r, (void)argc; Audio_Forward("Audio_LoopSetEnd", ZBAL_LoopSetEnd, Arg_GetInt32(a, 0), Arg_GetReal(a, 1)); }
AUDIO_BUILTIN(F_GetLoopEnd) {
    (void)argc;
    Value_SetReal(r, Audio_Get<double>("Audio_LoopGetEnd", 0.0, ZBAL_LoopGetEnd, Arg_GetInt32(a, 0)));
}

// ---- buffer sounds, queues, streams, recording ----

void SetSoundRef(RValue* r, int32_t id) {
    // Used for sounds made at run time, so that scripts hold them as the same kind of reference
    // that SoundArg reads. The old result is freed before it is overwritten. The id is wrapped as
    // it is, even if the creating call gave one that means failure.
    Value_Free(r);
    Value_InitRefTyped(r, REF_SOUND, id);
}
AUDIO_BUILTIN(F_CreateBufferSound) {
    (void)argc;
    SetSoundRef(r, Audio_BufferSoundCreate(Arg_GetInt32(a, 0), Arg_GetInt32(a, 1), Arg_GetInt32(a, 2),
                                           Arg_GetInt32(a, 3), Arg_GetInt32(a, 4), Arg_GetInt32(a, 5)));
}
AUDIO_BUILTIN(F_FreeBufferSound) { (void)argc; Value_SetBool(r, Audio_BufferSoundFree(Arg_GetInt32(a, 0))); }
AUDIO_BUILTIN(F_CreatePlayQueue) {
    (void)argc;
    SetInt32(r, Audio_QueueCreate(Arg_GetInt32(a, 0), Arg_GetInt32(a, 1), Arg_GetInt32(a, 2), true));
}
AUDIO_BUILTIN(F_FreePlayQueue) { (void)argc; Value_SetBool(r, Audio_QueueFree(Arg_GetInt32(a, 0))); }
AUDIO_BUILTIN(F_QueueSound) {
    (void)argc;
    SetInt32(r, Audio_QueueBuffer(Arg_GetInt32(a, 0), Arg_GetInt32(a, 1), Arg_GetInt32(a, 2),
                                          Arg_GetInt32(a, 3)));
}
// Called first in the recording built-ins, so in a live wallpaper the message is reported before
// any argument is converted. The name passed in is the script name, so the message points at the
// call the script made.
void WallpaperCheck(const char* name) {
    if (g_CommandLine.wallpaper) Error_ReportRuntime("Error :: %s invalid in a Live Wallpaper\n", name);
}
AUDIO_BUILTIN(F_StartRecording) {
    (void)argc;
    WallpaperCheck("audio_start_recording");
    SetInt32(r, Audio_InputStart(Arg_GetInt32(a, 0)));
}
AUDIO_BUILTIN(F_StopRecording) {
    (void)argc;
    WallpaperCheck("audio_stop_recording");
    SetInt32(r, Audio_InputStop(Arg_GetInt32(a, 0)));
}
AUDIO_BUILTIN(F_RecorderCount) {
    (void)argc, (void)a;
    // In a live wallpaper this answers 0 instead of reporting an error, so a script that loops
    // over the recorders finds none and does not get as far as asking for their info.
    SetInt32(r, g_CommandLine.wallpaper ? 0 : Audio_InputGetCount());
}
AUDIO_BUILTIN(F_RecorderInfo) {
    (void)argc;
    WallpaperCheck("audio_get_recorder_info");
    // The result is a typed reference to a ds_map, not a bare number as in the listener queries.
    // The map is fetched before r is freed, so the argument is converted while the old result is
    // still intact.
    const int32_t map = Audio_InputGetInfo(Arg_GetInt32(a, 0));
    Value_Free(r);
    Value_InitRefTyped(r, REF_DS_MAP, map);
}
AUDIO_BUILTIN(F_CreateStream) { (void)argc; SetSoundRef(r, Audio_StreamCreate(Arg_GetString(a, 0))); }
AUDIO_BUILTIN(F_DestroyStream) { (void)argc; Value_SetReal(r, Audio_StreamFree(Arg_GetInt32(a, 0))); }

// ---- sync groups ----

AUDIO_BUILTIN(F_CreateSyncGroup) {
    (void)argc;
    // The argument is compared as a real, not read with Arg_GetBool: 0 and negative numbers give
    // false, and 0.5 or 1 give true.
    const bool loop = Arg_GetReal(a, 0) > 0;
    SetInt32(r, int32_t(Audio_Get<uint32_t>("Audio_SyncGroupCreate", uint32_t(-1), ZBAL_SyncGroupCreate, loop)));
}
AUDIO_BUILTIN(F_DestroySyncGroup) { (void)r, (void)argc; Audio_Forward("Audio_SyncGroupFree", ZBAL_SyncGroupFree, Arg_GetInt32(a, 0)); }
AUDIO_BUILTIN(F_PlayInSyncGroup) {
    (void)argc;
    // Group and sound are read into locals so that they are converted in a fixed order, the group
    // first. The sound goes through SoundArg like the sound of a play call.
    const int32_t group = Arg_GetInt32(a, 0);
    const int32_t sound = SoundArg(a, 1);
    SetInt32(r, int32_t(Audio_Get<uint32_t>("Audio_SyncGroupAddSound", uint32_t(-1), ZBAL_SyncGroupAddSound, group,
                                              sound)));
}
AUDIO_BUILTIN(F_StartSyncGroup) { (void)r, (void)argc; Audio_Forward("Audio_SyncGroupPlay", ZBAL_SyncGroupPlay, Arg_GetInt32(a, 0)); }
AUDIO_BUILTIN(F_PauseSyncGroup) { (void)r, (void)argc; Audio_Forward("Audio_SyncGroupPause", ZBAL_SyncGroupPause, Arg_GetInt32(a, 0)); }
AUDIO_BUILTIN(F_ResumeSyncGroup) { (void)r, (void)argc; Audio_Forward("Audio_SyncGroupResume", ZBAL_SyncGroupResume, Arg_GetInt32(a, 0)); }
AUDIO_BUILTIN(F_StopSyncGroup) { (void)r, (void)argc; Audio_Forward("Audio_SyncGroupStop", ZBAL_SyncGroupStop, Arg_GetInt32(a, 0)); }
AUDIO_BUILTIN(F_SyncGroupPos) {
    (void)argc;
    Value_SetReal(r, Audio_Get<float>("Audio_SyncGroupGetPlaybackPosition", 0.0f, ZBAL_SyncGroupGetPlaybackPosition,
                                Arg_GetInt32(a, 0)));
}
// Does nothing and leaves the result alone. It is registered all the same, so a script that calls
// the name still resolves.
AUDIO_BUILTIN(F_SyncGroupDebug) { (void)r, (void)argc, (void)a; }
AUDIO_BUILTIN(F_SyncGroupIsPlaying) {
    (void)argc;
    Value_SetBool(r, Audio_Get<bool>("Audio_SyncGroupIsPlaying", false, ZBAL_SyncGroupIsPlaying, Arg_GetInt32(a, 0)));
}
AUDIO_BUILTIN(F_SyncGroupIsPaused) {
    (void)argc;
    Value_SetBool(r, Audio_Get<bool>("Audio_SyncGroupIsPaused", false, ZBAL_SyncGroupIsPaused, Arg_GetInt32(a, 0)));
}

// ---- arrays of ids ----

void SetIntArray(RValue* r, const std::vector<int32_t>& ids, bool asNumbers) {
    // Frees the old result and then builds a new array directly in r. An empty list gives an empty
    // array, not undefined, so a script can take its length without a test. asNumbers chooses
    // reals (bus emitters) or 32-bit integers (group assets) for the elements.
    Value_Free(r);
    r->kind = VALUE_ARRAY;
    r->flags = 0;
    r->arr = Array_Create();
    for (size_t i = 0; i < ids.size(); ++i) {
        // A fresh value in each pass, which is why InitInt32 can be used without freeing anything
        // first.
        RValue v{};
        if (asNumbers) Value_InitReal(&v, ids[i]);
        else InitInt32(&v, ids[i]);
        Array_EnsureSlot(r, &v, nullptr, int32_t(i));
    }
}
AUDIO_BUILTIN(F_GroupGetAssets) {
    (void)argc;
    std::vector<int32_t> ids;
    // The count first: a group that does not exist is reported there and
    // gives an empty list.
    const int32_t group = Arg_GetInt32(a, 0);
    int32_t count = 0;
    if (Audio_Guard("Audio_GroupGetAssetIds") && !Audio_CheckStatus(ZBAL_GroupGetNumAssets(group, &count))) {
        // A negative count is raised to 0 before the cast, since -1 as a size_t is an enormous
        // number and reserve would throw. Reserving changes the capacity only: ids stays empty
        // until the library adds the ids it has.
        ids.reserve(size_t(std::max(count, 0)));
        Audio_CheckStatus(ZBAL_GroupGetAssetIds(group, &ids));
    }
    SetIntArray(r, ids, false);
}
AUDIO_BUILTIN(F_BusGetEmitters) {
    (void)argc;
    std::vector<int32_t> ids;
    // An argument that is not a bus leaves bus null; the test below then skips the library and the
    // script gets an empty array.
    auto* bus = dynamic_cast<AudioBusStruct*>(Arg_GetStruct(a, 0));
    // The count only sizes the list: the bus's own list also holds freed
    // emitters routed back to the main bus, which the library does not name,
    // so the list holds just the ids it wrote rather than entries that name
    // no emitter on the bus.
    int32_t count = 0;
    // bus is tested first because GetHandle is called on it further along the same condition. The
    // ids are fetched only if the library accepted the handle when asked for the count.
    if (bus && Audio_Guard("Audio_BusGetEmitterIds") &&
        !Audio_CheckStatus(ZBAL_BusGetNumEmitters(bus->GetHandle(), &count))) {
        ids.reserve(size_t(std::max(count, 0)));
        Audio_CheckStatus(ZBAL_BusGetEmitterIds(bus->GetHandle(), &ids));
    }
    // These ids are given as reals, while F_GroupGetAssets gives 32-bit integers, so the two flags
    // should not be made alike without a look at the scripts that use them.
    SetIntArray(r, ids, true);
}
AUDIO_BUILTIN(F_BusClearEmitters) {
    (void)r, (void)argc;
    auto* bus = dynamic_cast<AudioBusStruct*>(Arg_GetStruct(a, 0));
    if (bus) Audio_Forward("Audio_BusClearEmitters", ZBAL_BusClearEmitters, bus->GetHandle());
}
AUDIO_BUILTIN(F_BusCreate) {
    (void)argc, (void)a;
    // Without a running library no bus is made and the script gets undefined, which it can test
    // for before it uses the bus.
    AudioBusStruct* bus = Audio_Guard("Audio_BusCreate") ? Audio_BusCreate() : nullptr;
    SetStruct(r, bus);
}
AUDIO_BUILTIN(F_EffectCreate) {
    // Registered with -1, so the count is checked here. One argument is enough; the effect type is
    // read from it.
    if (argc < 1) {
        Error_ReportRuntime("audio_effect_create requires at least 1 argument");
        return;
    }
    const int32_t type = Arg_GetInt32(a, 0);
    // The parameter struct is optional, and args[1] must not be read when only one argument was
    // passed. A null params is handed on to Audio_EffectStructCreate in that case.
    ZBObjectBase* params = argc >= 2 ? Arg_GetStruct(a, 1) : nullptr;
    AudioEffectStruct* effect =
        Audio_Guard("Audio_EffectStructCreate") ? Audio_EffectStructCreate(type, params) : nullptr;
    SetStruct(r, effect);
}
AUDIO_BUILTIN(F_Debug) {
    (void)r, (void)argc;
    Audio_EngineSetDebugMode(Arg_GetBool(a, 0));
}

}  // namespace

// Fills p from a struct's members and returns the same pointer. Init runs first, so every missing
// member keeps its starting value. Members are looked up through the prototype chain, so a script
// can share defaults between play structs that way.
AudioPlayParams* AudioPlayParams_FromStruct(AudioPlayParams* p, ZBObjectBase* s) {
    AudioPlayParams_Init(p);
    if (const RValue* v = Member(s, "sound")) p->sound = Value_ToInt32(v);
    p->priority = MemberReal(s, "priority", p->priority);
    if (const RValue* v = Member(s, "loop")) p->loop = Value_ToBool(v);
    // The same clamps as for positional arguments, so a gain of -1 becomes 0 and an offset of -1
    // stays -1 in either form.
    if (const RValue* v = Member(s, "gain")) p->gain = ClampGain(Value_ToReal(v));
    if (const RValue* v = Member(s, "offset")) p->offset = ClampOffset(Value_ToReal(v));
    if (const RValue* v = Member(s, "pitch")) p->pitch = ClampPitch(Value_ToReal(v));
    // An emitter wins over a position: if the struct has both members, the position is not looked
    // at. As in the positional form, an id that names no emitter leaves the initial mask in place.
    if (const RValue* v = Member(s, "emitter")) {
        p->kind = 2;
        p->emitter = Value_ToInt32(v);
        if (EmitterExists(p->emitter)) p->listenerMask = EmitterListenerMask(p->emitter);
    } else if (const RValue* position = Member(s, "position");
               position && Value_Kind(position) == VALUE_OBJECT && position->obj) {
        // Reached only when position is a non-null struct; anything else leaves kind as Init set
        // it and the sound is not placed. Coordinates may be left out: a position with just x = 10
        // changes p->x and keeps the starting y, z and falloff values.
        ZBObjectBase* at = position->obj;
        p->kind = 1;
        p->x = float(MemberReal(at, "x", p->x));
        p->y = float(MemberReal(at, "y", p->y));
        p->z = float(MemberReal(at, "z", p->z));
        p->falloffRef = float(MemberReal(at, "falloff_ref", p->falloffRef));
        p->falloffMax = float(MemberReal(at, "falloff_max", p->falloffMax));
        p->falloffFactor = float(MemberReal(at, "falloff_fac", p->falloffFactor));
    }
    // Comes last so that an explicit mask replaces the one copied from the emitter. The value
    // passes through a signed integer, so -1 becomes 0xFFFFFFFF, all 32 listener bits.
    if (const RValue* v = Member(s, "listener_mask")) p->listenerMask = uint32_t(Value_ToInt32(v));
    return p;
}

// Ties each script name to its function and argument count. The functions are local to this source
// file, so this is where they become reachable, and a new built-in needs a line here. Keep each
// count in step with the arguments the function reads without looking at argc.
void Sound_RegisterBuiltins() {
    Builtin_Register("audio_listener_position", F_ListenerPosition, 3);
    Builtin_Register("audio_listener_velocity", F_ListenerVelocity, 3);
    Builtin_Register("audio_listener_orientation", F_ListenerOrientation, 6);
    Builtin_Register("audio_emitter_create", F_EmitterCreate, 0);
    Builtin_Register("audio_emitter_free", F_EmitterFree, 1);
    Builtin_Register("audio_emitter_exists", F_EmitterExists, 1);
    Builtin_Register("audio_emitter_get_x", F_EmitterX, 1);
    Builtin_Register("audio_emitter_get_y", F_EmitterY, 1);
    Builtin_Register("audio_emitter_get_z", F_EmitterZ, 1);
    Builtin_Register("audio_emitter_position", F_EmitterPosition, 4);
    Builtin_Register("audio_emitter_get_vx", F_EmitterVX, 1);
    Builtin_Register("audio_emitter_get_vy", F_EmitterVY, 1);
    Builtin_Register("audio_emitter_get_vz", F_EmitterVZ, 1);
    Builtin_Register("audio_emitter_velocity", F_EmitterVelocity, 4);
    Builtin_Register("audio_emitter_falloff", F_EmitterFalloff, 4);
    Builtin_Register("audio_emitter_get_gain", F_EmitterGetGain, 1);
    Builtin_Register("audio_emitter_gain", F_EmitterGain, 2);
    Builtin_Register("audio_emitter_get_pitch", F_EmitterGetPitch, 1);
    Builtin_Register("audio_emitter_pitch", F_EmitterPitch, 2);
    Builtin_Register("audio_emitter_get_listener_mask", F_EmitterGetMask, 1);
    Builtin_Register("audio_emitter_set_listener_mask", F_EmitterSetMask, 2);
    Builtin_Register("audio_emitter_get_bus", F_EmitterGetBus, 1);
    Builtin_Register("audio_emitter_bus", F_EmitterBus, 2);
    Builtin_Register("audio_system", F_System, 0);
    // -1 stands in place of a count for the three positional play functions and
    // audio_effect_create, all of which take optional arguments and check argc themselves.
    Builtin_Register("audio_play_sound", F_PlaySound, -1);
    Builtin_Register("audio_play_sound_on", F_PlaySoundOn, -1);
    Builtin_Register("audio_play_sound_at", F_PlaySoundAt, -1);
    Builtin_Register("audio_play_sound_ext", F_PlaySoundExt, 1);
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
    // The deprecated music names stay registered, so scripts that still call them run on and print
    // a notice.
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
    // The indexed listener functions take one argument more than the short forms registered at the
    // top: 4 against 3 for position and velocity, 7 against 6 for orientation.
    Builtin_Register("audio_listener_set_position", F_ListenerSetPosition, 4);
    Builtin_Register("audio_listener_set_velocity", F_ListenerSetVelocity, 4);
    Builtin_Register("audio_listener_set_orientation", F_ListenerSetOrientation, 7);
    Builtin_Register("audio_listener_get_data", F_ListenerGetData, 1);
    Builtin_Register("audio_set_master_gain", F_SetMasterGain, 2);
    Builtin_Register("audio_get_master_gain", F_GetMasterGain, 1);
    Builtin_Register("audio_sound_get_gain", F_SoundGetGain, 1);
    Builtin_Register("audio_sound_get_pitch", F_SoundGetPitch, 1);
    Builtin_Register("audio_get_name", F_GetName, 1);
    Builtin_Register("audio_sound_get_asset", F_SoundGetAsset, 1);
    Builtin_Register("audio_sound_set_track_position", F_SetTrackPosition, 2);
    Builtin_Register("audio_sound_get_track_position", F_GetTrackPosition, 1);
    Builtin_Register("audio_sound_loop", F_Loop, 2);
    Builtin_Register("audio_sound_get_loop", F_GetLoop, 1);
    Builtin_Register("audio_sound_loop_start", F_LoopStart, 2);
    Builtin_Register("audio_sound_get_loop_start", F_GetLoopStart, 1);
    Builtin_Register("audio_sound_loop_end", F_LoopEnd, 2);
    Builtin_Register("audio_sound_get_loop_end", F_GetLoopEnd, 1);
    Builtin_Register("audio_group_load", F_GroupLoad, 1);
    Builtin_Register("audio_group_unload", F_GroupUnload, 1);
    Builtin_Register("audio_group_is_loaded", F_GroupIsLoaded, 1);
    Builtin_Register("audio_group_load_progress", F_GroupProgress, 1);
    Builtin_Register("audio_group_name", F_GroupName, 1);
    Builtin_Register("audio_group_stop_all", F_GroupStopAll, 1);
    Builtin_Register("audio_group_set_gain", F_GroupSetGain, 3);
    Builtin_Register("audio_group_get_gain", F_GroupGetGain, 1);
    Builtin_Register("audio_group_get_assets", F_GroupGetAssets, 1);
    Builtin_Register("audio_sound_get_audio_group", F_SoundGetGroup, 1);
    Builtin_Register("audio_create_buffer_sound", F_CreateBufferSound, 6);
    Builtin_Register("audio_free_buffer_sound", F_FreeBufferSound, 1);
    Builtin_Register("audio_create_play_queue", F_CreatePlayQueue, 3);
    Builtin_Register("audio_free_play_queue", F_FreePlayQueue, 0);
    Builtin_Register("audio_queue_sound", F_QueueSound, 4);
    Builtin_Register("audio_start_recording", F_StartRecording, 1);
    Builtin_Register("audio_stop_recording", F_StopRecording, 1);
    Builtin_Register("audio_get_recorder_count", F_RecorderCount, 0);
    Builtin_Register("audio_get_recorder_info", F_RecorderInfo, 1);
    Builtin_Register("audio_sound_get_listener_mask", F_SoundGetMask, 1);
    Builtin_Register("audio_sound_set_listener_mask", F_SoundSetMask, 2);
    Builtin_Register("audio_get_listener_mask", F_GetListenerMask, 0);
    Builtin_Register("audio_set_listener_mask", F_SetListenerMask, 1);
    Builtin_Register("audio_get_listener_info", F_GetListenerInfo, 0);
    Builtin_Register("audio_get_listener_count", F_GetListenerCount, 0);
    Builtin_Register("audio_create_sync_group", F_CreateSyncGroup, 1);
    Builtin_Register("audio_destroy_sync_group", F_DestroySyncGroup, 1);
    Builtin_Register("audio_play_in_sync_group", F_PlayInSyncGroup, 4);
    Builtin_Register("audio_start_sync_group", F_StartSyncGroup, 1);
    Builtin_Register("audio_pause_sync_group", F_PauseSyncGroup, 1);
    Builtin_Register("audio_resume_sync_group", F_ResumeSyncGroup, 1);
    Builtin_Register("audio_stop_sync_group", F_StopSyncGroup, 1);
    Builtin_Register("audio_sync_group_get_track_pos", F_SyncGroupPos, 1);
    Builtin_Register("audio_sync_group_debug", F_SyncGroupDebug, 1);
    Builtin_Register("audio_sync_group_is_playing", F_SyncGroupIsPlaying, 1);
    Builtin_Register("audio_sync_group_is_paused", F_SyncGroupIsPaused, 1);
    Builtin_Register("audio_create_stream", F_CreateStream, 1);
    Builtin_Register("audio_destroy_stream", F_DestroyStream, 1);
    Builtin_Register("audio_bus_create", F_BusCreate, 0);
    Builtin_Register("audio_effect_create", F_EffectCreate, -1);
    Builtin_Register("audio_bus_get_emitters", F_BusGetEmitters, 1);
    Builtin_Register("audio_bus_clear_emitters", F_BusClearEmitters, 1);
    Builtin_Register("audio_debug", F_Debug, 1);
    Builtin_Register("audio_throw_on_error", F_ThrowOnError, 1);
    // The two conversions carry no audio_ prefix in scripts, yet they go through the audio library
    // like the rest, and so give their fallbacks when it is not running.
    Builtin_Register("lin_to_db", F_LinToDb, 1);
    Builtin_Register("db_to_lin", F_DbToLin, 1);
}
