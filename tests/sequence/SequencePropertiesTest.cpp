// Members of sequences, running sequences, tracks, keyframes, keys and
// evaluation nodes: the values they give, what their setters accept, and the
// texts of what they refuse.
#include <gtest/gtest.h>

#include "runner/code/Kwl.h"
#include "runner/input/IO_Builtins.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room_Layers.h"
#include "runner/run/MainLoop.h"
#include "runner/sequence/Skeleton.h"
#include "tests/sequence/SequenceFixture.h"
#include "tests/sequence/SkeletonFixture.h"
#include "tools/pack/Chunks_Texture.h"

namespace {

// A running sequence's "event_data" as read inside an animation event,
// beside the map the event runs with.
CSequenceInstance* g_watched = nullptr;
// The list is a function-local static, so it is built on first use and outlives a single test. A
// test that counts entries must clear it first. In each pair, first is the value read through the
// sequence and second is the global map id at that same moment.
std::vector<std::pair<double, int32_t>>& EventDataSeen() {
    static std::vector<std::pair<double, int32_t>> seen;
    return seen;
}

}  // namespace

// Runs as event 59 of EVENT_OTHER on oPosed, which the last test binds by this function's name in
// Load. It only records, and the test compares the values afterwards. g_watched has to be set
// before the skeleton is posed, since the lookup goes through it.
KWL_EVENT(kwl_Object_oPosed_Other_59) {
    RValue data;
    Value_InitUndefined(&data);
    Variable_GetFromObject(g_watched, Variable_GetMemberId(g_watched, "event_data"), int32_t(kIndexWholeValue), &data,
                           false, false);
    EventDataSeen().push_back({Value_ToReal(&data), g_GestureEventData});
    Value_Free(&data);
}

namespace {

using seqtest::SequenceGame;

// Gives each test a package loaded with no sequences and one fresh sequence of length 60. That
// length is the upper bound the head position test relies on.
class SequenceProperties : public SequenceGame {
protected:
    void SetUp() override {
        SequenceGame::SetUp();
        // A fatal failure here ends SetUp before seq is made, and gtest then skips the test body,
        // so no test runs with a null seq.
        ASSERT_TRUE(LoadSequences({}));
        seq = SequenceManager::CreateSequence("seq", 60);
    }
    CSequence* seq = nullptr;
};

// Covers two ways of treating a bad number: loopmode and playbackSpeedType keep their old value
// and write a console line, while length is pulled up to its lower bound.
TEST_F(SequenceProperties, SequenceMembersCheckTheirRanges) {
    EXPECT_EQ(GetText(seq, "name"), "seq");
    Set(seq, "loopmode", vt::Real(2));
    // 3 is refused, so the 2 accepted just before must still be there when the member is read
    // back.
    Set(seq, "loopmode", vt::Real(3));
    EXPECT_TRUE(console.Has("Trying to set loopmode property of sequence to out-of-bounds value 3.000000"));
    EXPECT_DOUBLE_EQ(GetReal(seq, "loopmode"), 2);
    Set(seq, "playbackSpeedType", vt::Real(-1));
    EXPECT_TRUE(console.Has("Trying to set playbackSpeedType property of sequence to out-of-bounds value -1.000000"));
    EXPECT_DOUBLE_EQ(GetReal(seq, "playbackSpeedType"), 0);
    Set(seq, "volume", vt::Real(-1));
    EXPECT_DOUBLE_EQ(GetReal(seq, "volume"), 0);
    // The length was 60, so reading 0 shows that -5 was clamped and not refused.
    Set(seq, "length", vt::Real(-5));
    EXPECT_DOUBLE_EQ(GetReal(seq, "length"), 0);
    EXPECT_DOUBLE_EQ(GetReal(seq, "playbackSpeed"), 30);
    Set(seq, "xorigin", vt::Real(3.5));
    EXPECT_DOUBLE_EQ(GetReal(seq, "xorigin"), 3.5);
    // The last argument is an array index. The length is a single number, so even index 0 is
    // reported.
    Set(seq, "length", vt::Real(1), 0);
    EXPECT_TRUE(Reported("trying to index a property which is not an array"));
    // Two sequences share one prototype; a member added to one is its own.
    CSequence* other = SequenceManager::CreateSequence("other", 1);
    EXPECT_EQ(seq->prototype, other->prototype);
    seq->AddReal("mine", 1, kPropertyPut);
    EXPECT_EQ(other->FindVarByName("mine"), nullptr);
}

// A sequence's name takes any value as the text an argument read as text
// gives: a fraction with two decimals, a bool as 1 or 0.
TEST_F(SequenceProperties, TheSequenceNameTakesAnyValueInItsArgumentTextForm) {
    struct Case {
        RValue value;
        const char* text;
    };
    // A whole real such as 7 gets no decimals, an integer keeps its sign, and undefined turns into
    // its own word.
    const Case cases[] = {
        {vt::Real(0.5), "0.50"}, {vt::Bool(1), "1"},   {vt::Bool(0), "0"},
        {vt::Real(7), "7"},      {vt::Int32(-3), "-3"}, {vt::Undefined(), "undefined"},
    };
    for (const Case& c : cases) {
        Set(seq, "name", c.value);
        EXPECT_EQ(GetText(seq, "name"), c.text);
    }
    // The text value is freed before the name is read back, so the sequence has to hold the text
    // independently of the caller's value.
    RValue walk = vt::Text("walk");
    Set(seq, "name", walk);
    Value_Free(&walk);
    EXPECT_EQ(GetText(seq, "name"), "walk");
    EXPECT_TRUE(vt::g_reports.empty());
}

// Lists of two different tracks are used throughout, so a setter that linked them in reverse would
// show.
TEST_F(SequenceProperties, TrackListsKeepTheirOrderAndRefuseOtherValues) {
    CSequenceBaseTrack* a = SequenceTrack_Create(SEQ_TRACK_GRAPHIC);
    CSequenceBaseTrack* b = SequenceTrack_Create(SEQ_TRACK_GROUP);
    Set(seq, "tracks", Objects({a, b}));
    EXPECT_EQ(GetObjects(seq, "tracks"), (std::vector<ZBObjectBase*>{a, b}));
    // Writes back the list just read. The setter then receives tracks that are already linked in
    // this very list, and must relink them without losing or reversing any.
    Set(seq, "tracks", Get(seq, "tracks"));
    EXPECT_EQ(GetObjects(seq, "tracks"), (std::vector<ZBObjectBase*>{a, b}));

    CSequenceBaseTrack* c = SequenceTrack_Create(SEQ_TRACK_REAL);
    // The track a was last listed under the sequence and is accepted here as a child of b. Order
    // is c, then a, and the setter also fills in the parent.
    Set(b, "tracks", Objects({c, a}));
    EXPECT_EQ(c->parent, b);
    Set(b, "tracks", Get(b, "tracks"));
    EXPECT_EQ(GetObjects(b, "tracks"), (std::vector<ZBObjectBase*>{c, a}));

    RValue bad = Objects({a, b});
    // Only the second element is spoiled: the array is [a, 4]. Entries are counted from 0, so the
    // report names entry 1.
    Value_InitReal(&bad.arr->elements[1], 4);
    Set(seq, "tracks", bad);
    EXPECT_TRUE(Reported("Entry 1 in array passed to tracks property is not a track"));
    // The value is a valid list. It is the index alone that gets it refused, because the list can
    // only be replaced as a whole.
    Set(seq, "tracks", Objects({a}), 0);
    EXPECT_TRUE(Reported("Can't currently set an individual element of the tracks property"));
    // A track cannot take itself as a child.
    vt::g_reports.clear();
    Set(b, "tracks", Objects({b}));
    EXPECT_TRUE(Reported("Entry 0 in array passed to tracks property is not a track"));
    // A refused list leaves the earlier children, c and a, in place.
    EXPECT_EQ(GetObjects(b, "tracks").size(), 2u);
}

TEST_F(SequenceProperties, TrackMembers) {
    CSequenceBaseTrack* t = SequenceTrack_Create(SEQ_TRACK_REAL);
    EXPECT_EQ(t->className, std::string("SequenceRealTrack"));
    EXPECT_DOUBLE_EQ(GetReal(t, "type"), SEQ_TRACK_REAL);
    RValue name = vt::Text("Image_Angle");
    Set(t, "name", name);
    Value_Free(&name);
    EXPECT_DOUBLE_EQ(GetReal(t, "subType"), 8);  // the name picks the parameter, any case
    // The type is fixed when the track is created; a script can read it but not write it.
    Set(t, "type", vt::Real(1));
    EXPECT_TRUE(Reported("Unable to set property"));
    Set(t, "interpolation", vt::Real(2));
    EXPECT_TRUE(console.Has("Trying to set interpolation property of track to out-of-bounds value 2.000000"));
    EXPECT_DOUBLE_EQ(GetReal(t, "interpolation"), 0);
    Set(t, "visible", vt::Real(0));
    Set(t, "enabled", vt::Real(0));
    EXPECT_FALSE(t->IsVisible());
    EXPECT_FALSE(t->IsEnabled());
    EXPECT_DOUBLE_EQ(GetReal(t, "visible"), 0);
    Set(t, "visible", vt::Real(1));
    EXPECT_TRUE(t->IsVisible());
    EXPECT_DOUBLE_EQ(GetReal(t, "linked"), 0);
    EXPECT_DOUBLE_EQ(GetReal(t, "linkedTrack"), -1);
    // A group track has no keyframe store, which reads as -1 and not as an empty list.
    EXPECT_DOUBLE_EQ(GetReal(SequenceTrack_Create(SEQ_TRACK_GROUP), "keyframes"), -1);

    // A clip mask's mask set twice replaces the first; set anew after it was cleared.
    CSequenceBaseTrack* clip = SequenceTrack_Create(SEQ_TRACK_CLIP_MASK);
    CSequenceBaseTrack* mask1 = SequenceTrack_Create(SEQ_TRACK_CLIP_MASK_MASK);
    CSequenceBaseTrack* mask2 = SequenceTrack_Create(SEQ_TRACK_CLIP_MASK_MASK);
    Set(clip, "mask", vt::Object(mask1));
    Set(clip, "mask", vt::Object(mask2));
    // The "mask" member is a view of the child list: the mask appears among "tracks", and the
    // second set leaves one child there, not two.
    EXPECT_EQ(GetObjects(clip, "tracks"), std::vector<ZBObjectBase*>{mask2});
    // Passing null removes the child of that type. Both ends of the list must become null, because
    // the next set links a mask into the emptied list.
    clip->SetChildOfType(nullptr, SEQ_TRACK_CLIP_MASK_MASK);
    EXPECT_EQ(clip->firstChild, nullptr);
    EXPECT_EQ(clip->lastChild, nullptr);
    Set(clip, "mask", vt::Object(mask1));
    EXPECT_EQ(GetObjects(clip, "tracks"), std::vector<ZBObjectBase*>{mask1});
    // mask1 is a real track and already a child of this clip, but its type is that of a mask, so
    // it cannot serve as the subject.
    Set(clip, "subject", vt::Object(mask1));
    EXPECT_TRUE(Reported("Attempting to set subject track to an invalid value"));
}

// Works on the sequence's moment store directly and through its script members, so both must agree
// on order and content.
TEST_F(SequenceProperties, KeyframesAndTheirChannels) {
    IKeyframeStore* store = seq->moments;
    KeyChannelMap map;
    CTrackKeyBase* high = TrackKey_Create(SEQ_KEY_MOMENT);
    CTrackKeyBase* low = TrackKey_Create(SEQ_KEY_MOMENT);
    high->channel = 5;
    low->channel = 2;
    // Channel 5 is put in before channel 2, so insertion order and channel order differ.
    KeyChannelMap_Put(&map, 5, high);
    KeyChannelMap_Put(&map, 2, low);
    ASSERT_TRUE(store->AddKeyframe(4, 0, false, false, map));
    store->AddKeyframe(8, 0, false, false, {});
    Keyframe* k = store->keyframes[0];
    // The index is a position in ascending channel order, not a channel number: index 0 gives
    // channel 2.
    EXPECT_EQ(Get(k, "channels", 0).obj, low);  // the lowest channel first
    Get(seq, "momentKeyframes", 5);
    EXPECT_TRUE(Reported("trying to access index 5 from an array with 2 elements"));
    // A keyframe is an object too, so this shows that the setter checks what kind of object it
    // gets.
    Set(k, "channels", Objects({k}));
    EXPECT_TRUE(Reported("Entry 0 in array passed to channels property is not an keyframe channel"));
    Set(k, "frame", vt::Real(3));
    EXPECT_DOUBLE_EQ(GetReal(k, "frame"), 3);

    // The keyframe list setter keeps the array's order and refuses other values.
    Set(seq, "momentKeyframes", Objects({store->keyframes[1], k}));
    // The list is not sorted by time: the keyframe at 8 now stands before the one moved to 3.
    EXPECT_EQ(store->keyframes[0]->time, 8);
    Set(seq, "momentKeyframes", Objects({high}));
    EXPECT_TRUE(Reported("Invalid value found in keyframe array passed to keyframes property"));
    // A keyframe of another key type does not enter this store.
    vt::g_reports.clear();
    Set(seq, "messageEventKeyframes", Objects({k}));
    EXPECT_TRUE(Reported("Invalid value found in keyframe array passed to keyframes property"));
    Set(seq, "momentKeyframes", Objects({k}), 1);
    EXPECT_TRUE(Reported("Can't currently set an individual element of the keyframes property"));
    // None of the refused writes changed the store, which still holds both keyframes.
    EXPECT_EQ(GetObjects(store, "keyframes").size(), 2u);
}

TEST_F(SequenceProperties, KeyDataMembers) {
    auto* colour = static_cast<CColorTrackKey*>(TrackKey_Create(SEQ_KEY_COLOUR));
    EXPECT_EQ(colour->value, 0xFFFFFFFFu);  // white without data
    EXPECT_EQ(colour->curveIndex, -1);
    // The array runs alpha, red, green, blue, while the stored value has alpha in the top byte and
    // red in the lowest. So {1, 1, 0, 0} becomes 0xFF0000FF.
    Set(colour, "colour", Numbers({1, 1, 0, 0}));
    EXPECT_EQ(colour->value, 0xFF0000FFu);  // opaque red
    EXPECT_DOUBLE_EQ(GetReal(colour, "color", 1), 1);
    // Four entries are needed. The report uses the spelling "color" whichever name is used.
    Set(colour, "color", Numbers({1, 1, 0}));
    EXPECT_TRUE(Reported("Invalid array passed to color property"));

    CAnimCurve* curve = AnimCurveManager::Create();
    auto* effect = static_cast<CAudioEffectTrackKey*>(TrackKey_Create(SEQ_KEY_AUDIO_EFFECT));
    Set(effect, "curve", vt::Object(curve));
    EXPECT_EQ(effect->curveIndex, curve->tableIndex);
    EXPECT_EQ(Get(effect, "curve").obj, curve);
    Set(effect, "value", vt::Real(0.5));
    EXPECT_EQ(effect->curveIndex, -1);  // a new value drops the curve
    EXPECT_DOUBLE_EQ(GetReal(effect, "curve"), -1);

    auto* real = static_cast<CRealTrackKey*>(TrackKey_Create(SEQ_KEY_REAL));
    // A curve may be given by its table index, as here, or as an object, as above.
    Set(real, "curve", vt::Real(curve->tableIndex));
    EXPECT_EQ(real->curveIndex, curve->tableIndex);
    auto* other = static_cast<CRealTrackKey*>(TrackKey_Create(SEQ_KEY_REAL));
    Set(other, "curve", vt::Real(99));
    EXPECT_TRUE(Reported("Invalid curve passed to curve property of keyframe channel"));
    // A real key that follows a table curve refuses a bad one all the same.
    vt::g_reports.clear();
    Set(real, "curve", vt::Real(99));
    EXPECT_TRUE(Reported("Invalid curve passed to curve property of keyframe channel"));
    EXPECT_EQ(real->curveIndex, curve->tableIndex);
    // Made with new and not through the curve manager, this curve has no table index to refer to,
    // so the key holds the object itself in embedded.
    auto* privateCurve = new CAnimCurve();
    Set(other, "curve", vt::Object(privateCurve));
    EXPECT_EQ(other->embedded, privateCurve);
    // A table curve then replaces the private one.
    Set(other, "curve", vt::Object(curve));
    EXPECT_EQ(other->curveIndex, curve->tableIndex);
    // A key follows either a table curve or an embedded one, so taking the first must clear the
    // second.
    EXPECT_EQ(other->embedded, nullptr);
    EXPECT_EQ(Get(other, "curve").obj, curve);

    auto* seqKey = TrackKey_Create(SEQ_KEY_SEQUENCE);
    Set(seqKey, "sequence", vt::Real(77));
    EXPECT_TRUE(Reported("Invalid sequence passed to sequence property of keyframe channel"));
    Set(seqKey, "sequence", vt::Object(seq));
    EXPECT_EQ(Get(seqKey, "sequence").obj, seq);

    auto* message = TrackKey_Create(SEQ_KEY_MESSAGE);
    RValue events = vt::Undefined();
    Value_InitString(Array_PrepareForWrite(&events, 0), "go");
    Value_InitReal(Array_PrepareForWrite(&events, 1), 3);
    Set(message, "events", events);
    EXPECT_TRUE(Reported("Entry 1 in array passed to events property is not a string"));
    // The same array is reused with its bad entry overwritten. The old entry was a real and owned
    // nothing, so it needs no freeing first.
    Value_InitString(&events.arr->elements[1], "stop");
    Set(message, "events", events);
    EXPECT_EQ(GetObjects(message, "events").size(), 2u);
    Get(message, "events", 2);
    EXPECT_TRUE(Reported("Trying to access entry 2 in an array with 2 elements"));

    // The audio key's members read back as 32-bit integers.
    auto* audio = static_cast<CAudioTrackKey*>(TrackKey_Create(SEQ_KEY_AUDIO));
    // Set to 1 so that this member differs from the two indices, which stay at their default of
    // -1.
    audio->playbackMode = 1;
    for (const char* member : {"soundIndex", "emitterIndex", "playbackMode"}) {
        RValue v = Get(audio, member);
        EXPECT_EQ(Value_Kind(&v), VALUE_INT32) << member;
        EXPECT_EQ(v.i32, member[0] == 'p' ? 1 : -1) << member;
    }

    // Text alignment halves read back as 32-bit integers.
    auto* text = static_cast<CTextTrackKey*>(TrackKey_Create(SEQ_KEY_TEXT));
    // The low byte is the horizontal half and the next byte the vertical one, so 0x0201 reads as 1
    // and 2.
    text->alignment = 0x0201;
    for (const char* member : {"alignmentH", "alignmentV"}) {
        RValue half = Get(text, member);
        // Character 9 is the last letter of the member's name, H or V, and picks the expected
        // half.
        EXPECT_EQ(Value_Kind(&half), VALUE_INT32) << member;
        EXPECT_EQ(half.i32, member[9] == 'H' ? 1 : 2) << member;
    }

    // Each key type has its own class and member, whichever is made first.
    CTrackKeyBase* particle = TrackKey_Create(SEQ_KEY_PARTICLE);
    CTrackKeyBase* instance = TrackKey_Create(SEQ_KEY_INSTANCE);
    EXPECT_EQ(particle->className, std::string("SequenceParticleKeyframeData"));
    EXPECT_EQ(instance->className, std::string("SequenceInstanceKeyframeData"));
    EXPECT_DOUBLE_EQ(GetReal(particle, "particleSystemIndex"), -1);
    EXPECT_DOUBLE_EQ(GetReal(instance, "objectIndex"), -1);
}

TEST_F(SequenceProperties, RunningSequenceMembers) {
    CSequenceInstance* inst = SequenceManager::CreateInstance();
    // The instance refers to its sequence by index. This must be set before the head is moved,
    // since the sequence's length of 60 is the upper bound.
    inst->sequence = seq->index;
    Set(inst, "headPosition", vt::Real(-5));
    EXPECT_DOUBLE_EQ(GetReal(inst, "headPosition"), 0);
    Set(inst, "headPosition", vt::Real(1e9));
    EXPECT_DOUBLE_EQ(GetReal(inst, "headPosition"), 60);
    // Setting the head also moves the remembered last position, so the two agree after a jump.
    EXPECT_FLOAT_EQ(inst->lastHeadPosition, 60);
    Set(inst, "headDirection", vt::Real(-3));
    Set(inst, "headDirection", vt::Real(0));
    // -3 is reduced to its sign. 0 has no sign and is ignored, so -1 remains.
    EXPECT_DOUBLE_EQ(GetReal(inst, "headDirection"), -1);
    Set(inst, "sequence", vt::Real(99));
    EXPECT_TRUE(console.Has("sequence property - specified sequence does not exist\n"));
    // The member is written with an index but read as the sequence object, and the refused 99 left
    // it unchanged.
    EXPECT_EQ(Get(inst, "sequence").obj, seq);
    Set(inst, "volume", vt::Real(-2));
    EXPECT_DOUBLE_EQ(GetReal(inst, "volume"), 0);
    Set(inst, "paused", vt::Real(1));
    EXPECT_TRUE(Reported("Unable to set property"));
    EXPECT_DOUBLE_EQ(GetReal(inst, "elementID"), -1);
    EXPECT_TRUE(GetObjects(inst, "activeTracks").empty());
}

// Uses one node first with a graphic track and then with a text track, because the track's type
// decides which members are live.
TEST_F(SequenceProperties, EvaluationNodeMembers) {
    auto* node = new TrackEvalNode();
    node->track = SequenceTrack_Create(SEQ_TRACK_GRAPHIC);
    Set(node, "posx", vt::Real(5));
    // Writing a member also marks it in setMask; posx has bit 14.
    EXPECT_TRUE(node->setMask & (uint64_t(1) << 14));
    EXPECT_FLOAT_EQ(node->matrix[12], 5);  // rebuilt: the translation row
    EXPECT_FLOAT_EQ(node->matrix[0], 1);
    // Frame size belongs to text tracks. On a graphic node the write has no effect and the read
    // gives -1; the same write succeeds once the track is a text track.
    Set(node, "frameSizeX", vt::Real(10));
    EXPECT_DOUBLE_EQ(GetReal(node, "frameSizeX"), -1);
    EXPECT_DOUBLE_EQ(GetReal(node, "spriteIndex"), -1);
    EXPECT_DOUBLE_EQ(GetReal(node, "soundIndex"), -1);
    RValue id = Get(node, "instanceID");
    EXPECT_EQ(id.i32, -4);
    // A plain number is split from its top byte down: 0x80 gives entry 0 as 128/255, 0xFF gives
    // entry 1 as 1, and the zero bytes give entries 2 and 3.
    Set(node, "coloradd", vt::Real(double(0x80FF0000u)));
    EXPECT_DOUBLE_EQ(GetReal(node, "coloradd", 0), 128.0f / 255.0f);
    EXPECT_DOUBLE_EQ(GetReal(node, "colouradd", 1), 1);
    EXPECT_DOUBLE_EQ(GetReal(node, "coloradd", 2), 0);
    EXPECT_TRUE(node->setMask & (uint64_t(1) << 9));
    Set(node, "coloradd", Numbers({1, 2, 3}));
    EXPECT_TRUE(Reported("Invalid array passed to colorAdd property"));
    // A matrix has entries 0 to 15. The write and the read report index 16 with texts that differ
    // in their first letter, so each is checked apart.
    Set(node, "matrix", vt::Real(1), 16);
    EXPECT_TRUE(Reported("Trying to access index 16 from an array with 16 elements"));
    Get(node, "matrix", 16);
    EXPECT_TRUE(Reported("trying to access index 16 from an array with 16 elements"));
    // Text-effect colours of a node that is not text read as [0, 0, 0, 0].
    RValue notText = Get(node, "glowColour");
    ASSERT_EQ(Value_Kind(&notText), VALUE_ARRAY);
    ASSERT_EQ(notText.arr->length, 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(Value_ToReal(&notText.arr->elements[i]), 0);
    Value_Free(&notText);
    EXPECT_DOUBLE_EQ(GetReal(node, "shadowColor", 3), 0);

    node->track = SequenceTrack_Create(SEQ_TRACK_TEXT);
    EXPECT_DOUBLE_EQ(GetReal(node, "thickness"), 0);  // no effects block yet
    EXPECT_DOUBLE_EQ(GetReal(node, "outlineColour", 0), 0);
    Set(node, "glowColour", Numbers({1, 1, 0}));  // refused: the block stays unmade
    // Neither the reads above nor the refused write create the effects block.
    EXPECT_EQ(node->textEffects, nullptr);
    EXPECT_DOUBLE_EQ(GetReal(node, "glowEnd"), 0);
    // The first accepted effect value creates the block, which the index write below then changes
    // in place.
    Set(node, "glowColour", vt::Real(double(0x80FF0000u)));
    EXPECT_DOUBLE_EQ(GetReal(node, "glowColor", 0), 128.0f / 255.0f);
    EXPECT_DOUBLE_EQ(GetReal(node, "glowColor", 1), 1);
    EXPECT_DOUBLE_EQ(GetReal(node, "glowColor", 3), 0);
    Set(node, "glowColour", vt::Real(0.5), 2);
    // Entry 2 sits in bits 8 to 15. 0.5 * 255 is 127.5, and the fraction is cut off, not rounded
    // up.
    EXPECT_EQ((node->textEffects->glowColour >> 8) & 0xFF, 127u);
    Set(node, "frameSizeX", vt::Real(10));
    EXPECT_DOUBLE_EQ(GetReal(node, "frameSizeX"), 10);
    Set(node, "effectsEnabled", vt::Real(1));
    EXPECT_DOUBLE_EQ(GetReal(node, "effectsEnabled"), 1);
}

// Inside an animation event a running sequence's "event_data" names the
// event's map, as the built-in "event_data" does; outside one it is -1.
class SequenceEventData : public SequenceGame {};

// Joins three parts: a posed instance whose skeleton raises the event, the handler above that
// records, and a running sequence that takes no part in the animation but must still name its map.
TEST_F(SequenceEventData, ARunningSequenceNamesTheMapOfTheAnimationEventBeingRun) {
    ASSERT_TRUE(Load({{"oPosed", -1, {{EVENT_OTHER, 59, "kwl_Object_oPosed_Other_59"}}}}, 1, {}, [&](pack::Builder& b) {
        pack::TexturePageEntryInfo e;
        e.sourceWidth = e.targetWidth = e.boundingWidth = 4;
        e.sourceHeight = e.targetHeight = e.boundingHeight = 2;
        std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(b, {e});
        pack::WriteSprites(b, {skeltest::SpriteInfo("sSkel", entries[0], skeltest::Json(), skeltest::Atlas())});
    }));
    GameSpeed_SetFPS(&g_GameSpeed, 30);
    // The static list may hold entries from an earlier run, and the count below must cover this
    // test alone.
    EventDataSeen().clear();
    // A sequence element of the room with its running sequence.
    const int32_t index = SequenceManager::CreateSequence("watched", 10)->index;
    CLayer* layer = CurrentRoom->CreateLayer(0, "Sequences", LAYER_SPACE_ROOM);
    CLayerElement* element = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
    // The element must know its sequence before it is added to the layer, because the running
    // sequence is looked up from the element right afterwards.
    element->sequence.sequence = index;
    Layer_AddNewElement(CurrentRoom, layer, element);
    g_watched = SequenceManager::GetInstance(element->sequence.sequenceInstance);
    ASSERT_NE(g_watched, nullptr);
    EXPECT_DOUBLE_EQ(GetReal(g_watched, "event_data"), -1);

    // Posing the skeleton past the "hit" event (frame 7.5 of "walk") runs it.
    CInstance* posed = Create(0, 50, 60);
    posed->SetSpriteIndex(0);
    CSkeletonInstance* skeleton = Instance_GetSkeleton(posed);
    ASSERT_NE(skeleton, nullptr);
    // The first update puts the pose at frame 0 and the second moves it to 10, so frame 7.5 is
    // crossed once and one entry is expected.
    for (float frame : {0.0f, 10.0f}) {
        posed->imageIndex = frame;
        skeleton->UpdateFromInstance(posed);
    }
    ASSERT_EQ(EventDataSeen().size(), 1u);
    // A real map id is not negative. Without this check, two values of -1 would also pass the
    // comparison below.
    EXPECT_GE(EventDataSeen()[0].second, 0);
    EXPECT_DOUBLE_EQ(EventDataSeen()[0].first, EventDataSeen()[0].second);
    // The map is named only while the event runs; afterwards the member is back to -1.
    EXPECT_DOUBLE_EQ(GetReal(g_watched, "event_data"), -1);
    // Clears the global so that it does not keep pointing at this test's instance.
    g_watched = nullptr;
}

}  // namespace
