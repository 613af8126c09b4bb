// A room's sequence element played frame by frame: the head advances by the
// playback mode, tracks create and move instances, audio keys start voices
// (or play nothing without the audio front end), moments call their methods
// and message keys broadcast to instances (other event 76) and sequences.
#include <gtest/gtest.h>

#include <algorithm>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/AudioStructs.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Kwl.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/net/AsyncEvent.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room_Layers.h"
#include "runner/run/MainLoop.h"
#include "runner/sequence/Sequence_Player.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioMixer.h"
#include "tests/audio/ZbalLibraryFixture.h"
#include "tools/pack/Chunks_Sound.h"
#include "tests/sequence/SequenceFixture.h"

namespace {

std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

}  // namespace

KWL_EVENT(kwl_Object_oListener_Other_76) {
    Heard().push_back("instance " + std::to_string(AsyncLoadMapId >= 0));
}

namespace {

using seqtest::Frame;
using seqtest::Key;
using seqtest::SequenceGame;
using seqtest::Track;
using W = pack::SeqWord;

RValue* MomentHit(ZBObjectBase* self, ZBObjectBase*, RValue* result, int, RValue**) {
    Heard().push_back(std::string("moment ") + (self != nullptr && self->kind == kObjectKindSequenceInstance ? "instance" : "?"));
    return result;
}
RValue* SequenceHeard(ZBObjectBase* self, ZBObjectBase*, RValue* result, int, RValue**) {
    Heard().push_back(std::string("sequence ") + (self != nullptr && self->kind == kObjectKindSequenceInstance ? "instance" : "?"));
    // The running sequence's "event_data" names the broadcast's map.
    RValue data = vt::Undefined();
    Variable_GetFromObject(self, Variable_GetMemberId(self, "event_data"), int32_t(kIndexWholeValue), &data, false, false);
    if (Value_ToReal(&data) != AsyncLoadMapId || AsyncLoadMapId < 0) Heard().push_back("event_data wrong");
    return result;
}

// The message of the broadcast being delivered ("message" of async_load).
std::string BroadcastText() {
    CDS_Map* map = DsMap_GetById(AsyncLoadMapId);
    if (map == nullptr) return "-";
    RValue key = vt::Text("message");
    DsMapEntry* entry = map->Find(&key);
    std::string text = "-";
    if (entry != nullptr && Value_GetText(&entry->value) != nullptr) text = Value_GetText(&entry->value);
    Value_Free(&key);
    return text;
}

// A handler that gives the message key being broadcast new texts (a script
// setting its "events") on the first text it hears.
ZBObjectBase* g_messageKey = nullptr;
RValue* RewriteMessages(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) {
    Heard().push_back(BroadcastText());
    if (Heard().size() != 1) return result;
    // Set twice: the second text can take the memory of the key's first
    // texts, which the first set freed, so a delivery still reading those
    // would hear it.
    for (const char* text : {"a replacement text", "xxxxx"}) {
        RValue events = vt::Undefined();
        Value_InitString(Array_PrepareForWrite(&events, 0), text);
        g_messageKey->SetVariable(Variable_GetMemberId(g_messageKey, "events"), int32_t(kIndexWholeValue), &events);
        Value_Free(&events);
    }
    return result;
}

// A moment method that, the first time it runs, removes the other sequence
// element (as a script's layer_sequence_destroy does) or empties the
// sequence's moment keys (a script setting "momentKeyframes" to []).
enum class OnMoment { kRemoveOtherElement, kDropMomentKeys };
OnMoment g_onMoment = OnMoment::kRemoveOtherElement;
int32_t g_elementToRemove = -1;
RValue* ChangeOnMoment(ZBObjectBase* self, ZBObjectBase*, RValue* result, int, RValue**) {
    Heard().push_back("moment " + std::to_string(static_cast<CSequenceInstance*>(self)->id));
    if (Heard().size() != 1) return result;
    if (g_onMoment == OnMoment::kRemoveOtherElement) {
        CurrentRoom->RemoveLayerElementById(g_elementToRemove, true, false);
    } else {
        CSequence* seq = SequenceManager::GetSequence(0);
        RValue none = vt::Undefined();
        none.kind = VALUE_ARRAY;
        none.arr = Array_Create();
        seq->SetVariable(Variable_GetMemberId(seq, "momentKeyframes"), int32_t(kIndexWholeValue), &none);
        Value_Free(&none);
    }
    return result;
}

// A broadcast handler that empties the sequence's message keys (a script
// setting its "messageEventKeyframes" to []) the first time it runs.
RValue* DropMessageKeys(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) {
    Heard().push_back(BroadcastText());
    if (Heard().size() != 1) return result;
    CSequence* seq = SequenceManager::GetSequence(0);
    RValue none = vt::Undefined();
    none.kind = VALUE_ARRAY;
    none.arr = Array_Create();
    seq->SetVariable(Variable_GetMemberId(seq, "messageEventKeyframes"), int32_t(kIndexWholeValue), &none);
    Value_Free(&none);
    return result;
}

constexpr int32_t kActor = 0, kListener = 1;

pack::SequenceInfo PlaySequence(int32_t mode) {
    pack::SequenceInfo s;
    s.name = "seqPlay";
    s.playbackMode = mode;
    s.playbackSpeed = 1;
    s.speedType = 1;  // frames per game frame
    s.length = 10;
    pack::SeqTrackInfo actor = Track("InstanceTrack", "actor", {Frame(0, {Key({W::I(0), W::I(kActor)})}, 10)});
    actor.children = {seqtest::Position({{0, 10, 20}, {10, 30, 40}})};
    pack::SeqTrackInfo sound = Track("AudioTrack", "sfx", {Frame(2, {Key({W::I(0), W::I(0), W::I(-1), W::I(0)})}, 3)});
    pack::SeqTrackInfo gain = Track("AudioEffectTrack", "audioEffect_gain",
                                    {Frame(0, {Key({W::I(1), W::F(0.5f), W::I(0), W::I(-1)})}, 10)});
    gain.subType = 38;
    pack::SeqTrackInfo delay = Track("AudioEffectTrack", "audioEffect_delay");
    delay.subType = 37;
    sound.children = {gain, delay};
    s.tracks = {actor, sound};
    s.messages = {Frame(3, {Key({W::I(0), W::I(2), W::S("hello"), W::S("world")})})};
    s.moments = {Frame(5, {Key({W::I(0), W::I(0)})})};
    return s;
}

class SequencePlay : public SequenceGame {
protected:
    void SetUp() override {
        SequenceGame::SetUp();
        Heard().clear();
    }
    void TearDown() override {
        Audio_SetNoAudio(false);
        SequenceGame::TearDown();
    }
    bool LoadPlay(int32_t mode) { return LoadSequence(PlaySequence(mode)); }
    bool LoadSequence(const pack::SequenceInfo& sequence) {
        std::vector<objtest::Obj> objects = {
            {"oActor"}, {"oListener", -1, {{7, 76, "kwl_Object_oListener_Other_76"}}}, {"oStandIn"}};
        return Load(objects, 1, {}, [&](pack::Builder& b) {
            std::vector<pack::SoundInfo> sounds(1);
            sounds[0].name = "snd_tone";
            sounds[0].duration = 1;
            pack::WriteSounds(b, sounds);
            pack::WriteAudioData(b, {WavImage(1, 48000, 48000)});
            pack::WriteAudioGroups(b, {"audiogroup_default"});
            pack::WriteSequences(b, {sequence});
        });
    }
    // A sequence element on a new layer of the current room, set up.
    CLayerElement* AddElement(float x = 0, float y = 0) {
        CLayer* layer = CurrentRoom->CreateLayer(0, "Sequences", LAYER_SPACE_ROOM);
        CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
        e->sequence.sequence = 0;
        e->sequence.x = x;
        e->sequence.y = y;
        Layer_AddNewElement(CurrentRoom, layer, e);
        return e;
    }
    static CSequenceInstance* Running(CLayerElement* e) {
        return SequenceManager::GetInstance(e->sequence.sequenceInstance);
    }
    // The instance the actor track made.
    static CInstance* Actor(CSequenceInstance* running) {
        if (running->maps == nullptr) return nullptr;
        for (auto& entry : running->maps->instances) return Instance_FindById(entry.second.instanceId);
        return nullptr;
    }
};

TEST_F(SequencePlay, TheHeadAdvancesAndTracksDriveTheirInstances) {
    ASSERT_TRUE(LoadPlay(kSequencePlayOnce));
    Audio_SetNoAudio(true);
    CLayerElement* e = AddElement(100, 0);
    CSequenceInstance* running = Running(e);
    ASSERT_NE(running, nullptr);
    CSequence* seq = SequenceManager::GetSequence(0);
    RValue method;
    Value_MakeMethod(&method, SequenceHeard, nullptr);
    seq->AddValue("event_broadcast_message", &method, kPropertyPut);
    RValue moment;
    Value_MakeMethod(&moment, MomentHit, nullptr);
    seq->moments->keyframes[0]->FirstChannelKey()->AddValue("event", &moment, kPropertyPut);

    SequenceRoom_Update(CurrentRoom);
    EXPECT_FLOAT_EQ(running->headPosition, 1);
    CInstance* actor = Actor(running);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->objectIndex, kActor);
    EXPECT_NE(actor->instanceFlags & kInstInSequence, 0u);
    // Position keyed from (10, 20) at 0 to (30, 40) at 10, moved by the element.
    EXPECT_FLOAT_EQ(actor->x, 112);
    EXPECT_FLOAT_EQ(actor->y, 22);
    ASSERT_NE(running->evalRoot, nullptr);
    EXPECT_EQ(GetObjects(running, "activeTracks").size(), 2u);

    for (int frame = 2; frame <= 3; ++frame) SequenceRoom_Update(CurrentRoom);
    // Without the audio front end no emitter can be made: the audio key (2
    // to 5) is not entered and plays nothing.
    EXPECT_EQ(running->maps->audio.size(), 0u);
    ASSERT_NE(running->evalRoot, nullptr);
    EXPECT_EQ(running->evalRoot->soundIndex, -1);
    for (int frame = 4; frame <= 6; ++frame) SequenceRoom_Update(CurrentRoom);
    EXPECT_FLOAT_EQ(running->headPosition, 6);
    EXPECT_FLOAT_EQ(actor->x, 122);
    // Leaving 3: one broadcast per text (no listener instance exists here);
    // leaving 5: the moment's method with the running sequence as self.
    const std::vector<std::string> expected = {"sequence instance", "sequence instance", "moment instance"};
    EXPECT_EQ(Heard(), expected);


    // Once mode stops at the end and reports finished.
    for (int frame = 0; frame < 10; ++frame) SequenceRoom_Update(CurrentRoom);
    EXPECT_FLOAT_EQ(running->headPosition, 10);
    EXPECT_TRUE(running->finished);
    EXPECT_EQ(actor->instanceFlags & kInstInSequence, 0u);

    // Removing the element destroys the instances its tracks made.
    CurrentRoom->RemoveLayerElementById(e->id, true, false);
    EXPECT_NE(actor->instanceFlags & kInstDestroyed, 0u);
}

TEST_F(SequencePlay, BroadcastsReachListeningInstances) {
    ASSERT_TRUE(LoadPlay(kSequencePlayLoop));
    Audio_SetNoAudio(true);
    Create(kListener);
    CLayerElement* e = AddElement();
    for (int frame = 0; frame < 4; ++frame) SequenceRoom_Update(CurrentRoom);
    const std::vector<std::string> expected = {"instance 1", "instance 1"};
    EXPECT_EQ(Heard(), expected);
    EXPECT_EQ(AsyncLoadMapId, -1);
    // Looping wraps the head and keeps the sequence going.
    for (int frame = 0; frame < 7; ++frame) SequenceRoom_Update(CurrentRoom);
    EXPECT_FLOAT_EQ(Running(e)->headPosition, 1);
    EXPECT_FALSE(Running(e)->finished);
}

// Every text the key held when its delivery began is broadcast, though a
// handler gives the key new texts meanwhile.
TEST_F(SequencePlay, AMessageKeyBroadcastsTheTextsItHeldWhenDeliveryBegan) {
    ASSERT_TRUE(LoadPlay(kSequencePlayOnce));
    Audio_SetNoAudio(true);
    AddElement();
    CSequence* seq = SequenceManager::GetSequence(0);
    g_messageKey = seq->messageEvents->keyframes[0]->FirstChannelKey();
    RValue method;
    Value_MakeMethod(&method, RewriteMessages, nullptr);
    seq->AddValue("event_broadcast_message", &method, kPropertyPut);
    for (int frame = 0; frame < 4; ++frame) SequenceRoom_Update(CurrentRoom);
    const std::vector<std::string> expected = {"hello", "world"};
    EXPECT_EQ(Heard(), expected);
    g_messageKey = nullptr;
}

// Moments queued for a running sequence that a moment method destroyed, or
// whose keys it took out of the sequence, are not delivered in that frame,
// with the collector on or off (off, they are deleted at once).
TEST_F(SequencePlay, MomentsOfADestroyedSequenceOrOfDroppedKeysAreNotDelivered) {
    for (OnMoment action : {OnMoment::kRemoveOtherElement, OnMoment::kDropMomentKeys}) {
        for (bool collector : {true, false}) {
            ASSERT_TRUE(LoadPlay(kSequencePlayOnce));
            Audio_SetNoAudio(true);
            Heard().clear();
            const bool wasEnabled = g_GCEnabled;
            g_GCEnabled = collector;
            CLayerElement* first = AddElement();
            CLayerElement* second = AddElement();
            const int32_t firstId = Running(first)->id;
            g_onMoment = action;
            g_elementToRemove = second->id;
            RValue moment;
            Value_MakeMethod(&moment, ChangeOnMoment, nullptr);
            SequenceManager::GetSequence(0)->moments->keyframes[0]->FirstChannelKey()->AddValue("event", &moment,
                                                                                              kPropertyPut);
            for (int frame = 0; frame < 6; ++frame) SequenceRoom_Update(CurrentRoom);
            g_GCEnabled = wasEnabled;
            const std::vector<std::string> expected = {"moment " + std::to_string(firstId)};
            EXPECT_EQ(Heard(), expected) << int(action) << " " << collector;
        }
    }
}

// A message key that a handler takes out of its sequence is not broadcast
// again for the other elements that crossed it in that frame (with the
// collector off it is deleted at once).
TEST_F(SequencePlay, AMessageKeyTakenOutOfItsSequenceIsNotBroadcastAgain) {
    for (bool collector : {true, false}) {
        ASSERT_TRUE(LoadPlay(kSequencePlayOnce));
        Audio_SetNoAudio(true);
        Heard().clear();
        const bool wasEnabled = g_GCEnabled;
        g_GCEnabled = collector;
        AddElement();
        AddElement();
        RValue method;
        Value_MakeMethod(&method, DropMessageKeys, nullptr);
        SequenceManager::GetSequence(0)->AddValue("event_broadcast_message", &method, kPropertyPut);
        for (int frame = 0; frame < 4; ++frame) SequenceRoom_Update(CurrentRoom);
        g_GCEnabled = wasEnabled;
        // Each text reaches both running sequences, once: the second
        // element's queued key is no longer the sequence's.
        const std::vector<std::string> expected = {"hello", "hello", "world", "world"};
        EXPECT_EQ(Heard(), expected) << collector;
        EXPECT_EQ(SequenceManager::GetSequence(0)->messageEvents->GetKeyframeCount(), 0);
    }
}

TEST_F(SequencePlay, AudioKeysPlayOnEmittersWhileTheHeadIsInThem) {
    ASSERT_TRUE(LoadPlay(kSequencePlayOnce));
    ASSERT_EQ(Audio_GetState(), kAudioRunning);
    CLayerElement* e = AddElement();
    CSequenceInstance* running = Running(e);
    SequenceRoom_Update(CurrentRoom);
    auto& audio = running->maps->audio;
    ASSERT_EQ(audio.size(), 1u);
    AudioMapEntry& entry = audio.begin()->second;
    EXPECT_GE(entry.emitter, 0);
    EXPECT_EQ(entry.voice, -1);  // the key starts at 2
    SequenceRoom_Update(CurrentRoom);
    ASSERT_GE(entry.voice, 0);
    bool playing = false;
    ASSERT_EQ(ZBAL_AudioIsPlaying(entry.voice, &playing), kZBALOk);
    EXPECT_TRUE(playing);
    // The node shows the emitter and the voice.
    TrackEvalNode* node = running->evalRoot;  // the audio track comes first in list order
    EXPECT_EQ(node->emitterIndex, entry.emitter);
    EXPECT_EQ(node->soundIndex, entry.voice);
    // Its effect tracks fill the track's bus from slot 7 down, in list order
    // (the reverse of the records'), the keyed gain set on the gain effect.
    auto* track = static_cast<CSequenceAudioTrack*>(SequenceManager::GetSequence(0)->lastTrack);
    ASSERT_NE(track->bus, nullptr);
    auto* bus = static_cast<AudioBusStruct*>(track->bus);
    auto* delayTrack = static_cast<CSequenceAudioEffectTrack*>(track->lastChild);
    auto* gainTrack = static_cast<CSequenceAudioEffectTrack*>(delayTrack->prevSibling);
    EXPECT_EQ(bus->GetEffectSlot(7), delayTrack->effect);
    EXPECT_EQ(bus->GetEffectSlot(6), gainTrack->effect);
    EXPECT_EQ(bus->GetEffectSlot(5), nullptr);
    EXPECT_DOUBLE_EQ(static_cast<AudioEffectStruct*>(gainTrack->effect)->GetParams()[1], 0.5);
    // Pausing pauses the voice and lets go of the instances; playing resumes it.
    Call("layer_sequence_pause", {vt::Real(e->id)});
    bool paused = false;
    ASSERT_EQ(ZBAL_AudioIsPaused(entry.voice, &paused), kZBALOk);
    EXPECT_TRUE(paused);
    EXPECT_EQ(Actor(running)->instanceFlags & kInstInSequence, 0u);
    Call("layer_sequence_play", {vt::Real(e->id)});
    ASSERT_EQ(ZBAL_AudioIsPaused(entry.voice, &paused), kZBALOk);
    EXPECT_FALSE(paused);
    const int32_t voice = entry.voice;
    for (int frame = 0; frame < 3; ++frame) SequenceRoom_Update(CurrentRoom);  // head 5: the key is left
    EXPECT_EQ(entry.voice, -1);
    ASSERT_EQ(ZBAL_AudioIsPlaying(voice, &playing), kZBALOk);
    EXPECT_FALSE(playing);
}

// With the collector off, an audio track's bus and its effect tracks'
// effects go with the tracks: an effect track dropped alone leaves its slot
// of the bus empty, and the audio track dropped ends its bus.
TEST_F(SequencePlay, DroppedAudioTracksTakeTheirBusAndEffectsWithTheCollectorOff) {
    ASSERT_TRUE(LoadPlay(kSequencePlayOnce));
    ASSERT_EQ(Audio_GetState(), kAudioRunning);
    AddElement();
    SequenceRoom_Update(CurrentRoom);
    CSequence* seq = SequenceManager::GetSequence(0);
    auto* track = static_cast<CSequenceAudioTrack*>(seq->lastTrack);
    ASSERT_NE(track->bus, nullptr);
    auto* bus = static_cast<AudioBusStruct*>(track->bus);
    const int32_t handle = bus->GetHandle();
    auto* delayTrack = static_cast<CSequenceAudioEffectTrack*>(track->lastChild);
    ASSERT_EQ(bus->GetEffectSlot(6), static_cast<CSequenceAudioEffectTrack*>(delayTrack->prevSibling)->effect);
    const std::vector<int32_t> delayEngine = static_cast<AudioEffectStruct*>(delayTrack->effect)->engineEffects;
    ASSERT_FALSE(delayEngine.empty());
    const bool wasEnabled = g_GCEnabled;
    g_GCEnabled = false;
    Set(track, "tracks", Objects({delayTrack}));  // the gain track goes
    EXPECT_EQ(bus->GetEffectSlot(6), nullptr);
    EXPECT_EQ(bus->GetEffectSlot(7), delayTrack->effect);
    std::vector<ZBObjectBase*> others;
    for (CSequenceBaseTrack* t = seq->lastTrack->prevSibling; t != nullptr; t = t->prevSibling) others.push_back(t);
    Set(seq, "tracks", Objects(others));  // the audio track goes
    g_GCEnabled = wasEnabled;
    EXPECT_EQ(AudioBus_FindByHandle(handle), nullptr);
    for (int32_t id : delayEngine) EXPECT_EQ(AudioMixer_FindEffect(id), nullptr);
    SequenceRoom_Update(CurrentRoom);
}

// Emitters are made for every audio key naming a sound (any index but -1);
// under a clip mask the mask's list is walked first, then the subject's, so
// the mask's key gets the first emitter though the subject comes first in
// list order.
TEST_F(SequencePlay, AudioKeysGetEmittersMaskTracksFirst) {
    auto audioKey = [](int32_t sound) {
        return Track("AudioTrack", "sfx " + std::to_string(sound), {Frame(0, {Key({W::I(0), W::I(sound), W::I(-1), W::I(0)})}, 10)});
    };
    pack::SeqTrackInfo mask = Track("ClipMask_Mask", "mask");
    mask.children = {audioKey(0)};
    pack::SeqTrackInfo subject = Track("ClipMask_Subject", "subject");
    subject.children = {audioKey(0)};
    pack::SeqTrackInfo clip = Track("ClipMaskTrack", "clip");
    clip.children = {mask, subject};  // list order: the subject, then the mask
    pack::SequenceInfo s = PlaySequence(kSequencePlayOnce);
    s.tracks = {clip, audioKey(-1), audioKey(-2)};
    ASSERT_TRUE(LoadSequence(s));
    ASSERT_EQ(Audio_GetState(), kAudioRunning);
    CSequenceInstance* running = Running(AddElement());
    SequenceRoom_Update(CurrentRoom);
    CSequence* seq = SequenceManager::GetSequence(0);
    CSequenceBaseTrack* clipTrack = seq->lastTrack->prevSibling->prevSibling;
    ASSERT_EQ(clipTrack->type, SEQ_TRACK_CLIP_MASK);
    CSequenceBaseTrack* subjectAudio = clipTrack->lastChild->lastChild;
    CSequenceBaseTrack* maskAudio = clipTrack->lastChild->prevSibling->lastChild;
    CSequenceBaseTrack* otherSound = seq->lastTrack;  // sound -2
    auto emitterOf = [&](CSequenceBaseTrack* track) {
        for (auto& e : running->maps->audio)
            if (std::find(e.first.begin(), e.first.end(), track) != e.first.end()) return e.second.emitter;
        return -1;
    };
    ASSERT_EQ(running->maps->audio.size(), 3u);
    EXPECT_GE(emitterOf(maskAudio), 0);
    EXPECT_GT(emitterOf(subjectAudio), emitterOf(maskAudio));
    EXPECT_GE(emitterOf(otherSound), 0);
}

TEST_F(SequencePlay, OverridesReplaceTheObjectsOfInstanceTracks) {
    ASSERT_TRUE(LoadPlay(kSequencePlayLoop));
    Audio_SetNoAudio(true);
    constexpr int32_t kStandIn = 2;
    CLayerElement* e = AddElement();
    CSequenceInstance* running = Running(e);
    // Before the first update: the track makes the replacement object.
    RValue arg = vt::Object(running);
    Call("sequence_instance_override_object", {arg, vt::Real(kActor), vt::Real(kStandIn)});
    SequenceRoom_Update(CurrentRoom);
    CInstance* made = Actor(running);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objectIndex, kStandIn);
    // After it: a live instance stands in, the sequence's own is destroyed.
    CInstance* other = Create(kActor, 5, 5);
    ASSERT_GE(other->id, 10000);
    Call("sequence_instance_override_object", {vt::Object(running), vt::Real(kActor), vt::Real(other->id)});
    EXPECT_NE(made->instanceFlags & kInstDestroyed, 0u);
    SequenceRoom_Update(CurrentRoom);
    EXPECT_EQ(Actor(running), other);
    EXPECT_FLOAT_EQ(other->x, 14);  // head 2 of the position keys
}

TEST_F(SequencePlay, PlaybackModesWrapTheHead) {
    ASSERT_TRUE(LoadSequences({}));
    CSequence* s = SequenceManager::CreateSequence("wrap", 10);
    struct Case {
        int32_t mode;
        float head, direction;
        float outHead, outDirection;
        bool finished;
    };
    const Case cases[] = {
        {kSequencePlayOnce, 12, 1, 10, 1, true},
        {kSequencePlayOnce, -1, -1, 0, -1, true},
        {kSequencePlayOnce, 10, 0, 10, 0, false},
        {kSequencePlayLoop, -0.5f, 1, 9.5f, 1, false},
        {kSequencePlayLoop, 10, 1, 0, 1, false},
        {kSequencePlayPingPong, 10.5f, 1, 9.5f, -1, false},
        {kSequencePlayPingPong, -0.5f, -1, 0.5f, 1, false},
    };
    for (const Case& c : cases) {
        s->playbackMode = c.mode;
        float head = c.head, direction = c.direction;
        bool finished, wrapped;
        Sequence_WrapHead(s, &head, &direction, &finished, &wrapped);
        EXPECT_FLOAT_EQ(head, c.outHead) << c.mode << " " << c.head;
        EXPECT_FLOAT_EQ(direction, c.outDirection) << c.mode << " " << c.head;
        EXPECT_EQ(finished, c.finished) << c.mode << " " << c.head;
    }
}

}  // namespace
