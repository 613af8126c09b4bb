// The "SEQN" chunk: a sequence record with every part read into the object
// model, and records that cannot be read whole refused.
#include <gtest/gtest.h>

#include <string.h>

#include "runner/run/Startup.h"
#include "tests/sequence/SequenceFixture.h"

namespace {

using seqtest::Frame;
using seqtest::Key;
using seqtest::SequenceGame;
using seqtest::Track;
using W = pack::SeqWord;

class SequenceLoad : public SequenceGame {};

// Builds the record that ReadsASequenceRecordWhole checks part by part. Many values are picked to
// sit on an edge of the reader, so changing one here usually means changing an expectation there.
pack::SequenceInfo Walk() {
    pack::SequenceInfo s;
    s.name = "seqWalk";
    s.playbackMode = 1;
    s.playbackSpeed = 60;
    s.speedType = 1;
    s.length = 60;
    s.xOrigin = 8;
    s.yOrigin = -4;
    s.volume = 0.5f;
    // The length of 7 is there to be ignored: the loaded message keyframe has length 0. The key
    // announces two messages, one text and one null.
    s.messages = {Frame(59.9999f, {Key({W::I(0), W::I(2), W::S("hello"), W::Null()})}, 7)};
    // The later moment is recorded first; the test finds it at index 1, so the store is ordered by
    // time. Its 59.99 is too far from the end to snap, unlike the 59.9999 above.
    s.moments = {Frame(59.99f, {Key({W::I(0), W::I(1), W::S("no_such_function")})}, 3),
                 Frame(10, {Key({W::I(0), W::I(0)})})};
    // Two of the three entries have a name, which gives the expected count of 2. Neither name
    // resolves to a function.
    s.eventMethods = {{-1, "scr_a"}, {3, "no_such_function"}, {0, ""}};

    pack::SeqTrackInfo graphic = Track("GraphicTrack", "body",
                                       {Frame(0, {Key({W::I(0), W::I(4)})}, 10),
                                        Frame(0, {Key({W::I(0), W::I(5)})}),  // same time: dropped
                                        Frame(10, {Key({W::I(1), W::I(6)}), Key({W::I(0), W::I(7)})}, 5, true)});
    pack::SeqTrackInfo position = Track("RealTrack", "position",
                                        {Frame(0, {Key({W::I(0), W::F(3), W::I(0), W::I(-1)})})});
    position.subType = 14;
    position.interpolation = 1;
    // The third word is 1 and a curve travels with the key. It runs from (0, 0) to (1, 2), so
    // halfway along it evaluates to 1, not to the plain value 0 stored beside it.
    pack::SeqKeyInfo curved = Key({W::I(1), W::F(0), W::I(1), W::I(-1)});
    curved.hasCurve = true;
    curved.curve = {{"", 0, 16, {{0, 0}, {1, 2}}}};
    position.keyframes[0].channels.push_back(curved);
    // 0xFF0000FF does not fit a positive int32_t, so it is cast to keep its bits; the test reads
    // the same bits back as unsigned.
    pack::SeqTrackInfo colour = Track("ColourTrack", "blend_multiply",
                                      {Frame(0, {Key({W::I(0), W::I(int32_t(0xFF0000FFu)), W::I(0), W::I(-1)})})});
    // Of the two resources attached below, only the "KWAnimCurve" one ends up in ownedCurves; the
    // "Other" entry adds nothing.
    pack::SeqResourceInfo owned{"KWAnimCurve", {{"own", 0, 16, {{0, 1}}}}};
    graphic.resources = {owned, {"Other", {}}};
    graphic.children = {position, colour};
    graphic.tags = {{1}, {7}};  // invisible; an unknown kind makes no tag

    // The alignment word packs two values: 0x0201 has 1 in its low byte for alignmentH and 2 in
    // the next byte for alignmentV. The wrap word is 2 in the first key and 1 in the second, which
    // tells "exactly 1" from "not zero".
    pack::SeqTrackInfo text = Track("TextTrack", "caption",
                                    {Frame(0, {Key({W::I(0), W::S("hi"), W::I(2), W::I(0x0201), W::I(3)}),
                                               Key({W::I(1), W::S("yo"), W::I(1), W::I(0), W::I(-1)})})});
    // 256 is not zero, yet its low byte is, and the key is expected to read as false. A plain "not
    // zero" test in the reader would fail here.
    pack::SeqTrackInfo flags = Track("BoolTrack", "flag", {Frame(0, {Key({W::I(0), W::I(256)})})});
    pack::SeqTrackInfo group = Track("GroupTrack", "group");
    s.tracks = {graphic, text, flags, group};
    return s;
}

TEST_F(SequenceLoad, ReadsASequenceRecordWhole) {
    pack::SequenceInfo empty;
    empty.present = false;
    // The package's own curve takes index 0 of the curve table, which is why the curve owned by
    // the graphic track is expected at index 1.
    ASSERT_TRUE(LoadSequences({Walk(), empty}, {{true, "curve0", {}}}));
    CSequence* s = SequenceManager::GetSequence(0);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "seqWalk");
    EXPECT_TRUE(s->fromPackage);
    EXPECT_EQ(s->playbackMode, 1);
    EXPECT_FLOAT_EQ(s->playbackSpeed, 60);
    EXPECT_EQ(s->speedType, 1);
    EXPECT_FLOAT_EQ(s->xOrigin, 8);
    EXPECT_FLOAT_EQ(s->yOrigin, -4);
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
    EXPECT_EQ(Sequence_FindByName("seqWalk"), 0);
    // A zero offset: an empty sequence at its position.
    ASSERT_NE(SequenceManager::GetSequence(1), nullptr);
    EXPECT_EQ(SequenceManager::GetSequence(1)->name, nullptr);

    // Message and moment keyframes: length 0; a time just short of the end snaps to it.
    ASSERT_EQ(s->messageEvents->GetKeyframeCount(), 1);
    EXPECT_FLOAT_EQ(s->messageEvents->keyframes[0]->time, 60);
    EXPECT_FLOAT_EQ(s->messageEvents->keyframes[0]->length, 0);
    auto* message = static_cast<CMessageEventKey*>(s->messageEvents->keyframes[0]->FirstChannelKey());
    ASSERT_EQ(message->messages.size(), 2u);
    EXPECT_STREQ(message->messages[0], "hello");
    EXPECT_EQ(message->messages[1], nullptr);
    ASSERT_EQ(s->moments->GetKeyframeCount(), 2);
    EXPECT_FLOAT_EQ(s->moments->keyframes[1]->time, 59.99f);
    // Entries with a name count; none resolves here, so the map stays empty.
    EXPECT_EQ(s->eventMethodCount, 2);
    EXPECT_TRUE(s->eventMethods.empty());

    // Tracks come out in the reverse of their record order.
    const std::vector<ZBObjectBase*> tracks = GetObjects(s, "tracks");
    ASSERT_EQ(tracks.size(), 4u);
    auto* group = static_cast<CSequenceBaseTrack*>(tracks[0]);
    auto* flags = static_cast<CSequenceBaseTrack*>(tracks[1]);
    auto* text = static_cast<CSequenceBaseTrack*>(tracks[2]);
    auto* graphic = static_cast<CSequenceBaseTrack*>(tracks[3]);
    EXPECT_EQ(group->type, SEQ_TRACK_GROUP);
    // A group track holds no keyframes at all: both store getters return null, while the count can
    // still be asked for and is 0.
    EXPECT_EQ(group->GetKeyframeStore(), nullptr);
    EXPECT_EQ(group->GetKeyframeStoreSlot(), nullptr);
    EXPECT_EQ(group->GetKeyframeCount(), 0);
    EXPECT_EQ(GetText(graphic, "name"), "body");
    EXPECT_FALSE(graphic->IsVisible());
    EXPECT_TRUE(graphic->IsEnabled());
    EXPECT_EQ(graphic->tags[kTrackTagLink], nullptr);

    // Keyframes of one kind, the repeated time dropped.
    IKeyframeStore* store = graphic->GetKeyframeStore();
    ASSERT_EQ(store->GetKeyframeCount(), 2);
    // Sprite 4 comes from the first record at time 0, so the earlier record wins and the one with
    // sprite 5 is lost.
    EXPECT_EQ(static_cast<CGraphicTrackKey*>(store->keyframes[0]->FirstChannelKey())->spriteIndex, 4);
    EXPECT_TRUE(store->keyframes[1]->stretch);
    // Keys are looked up by channel number, not by place in the record: channel 1 was written
    // first and must still give sprite 6.
    EXPECT_EQ(static_cast<CGraphicTrackKey*>(store->keyframes[1]->KeyOfChannel(1))->spriteIndex, 6);
    EXPECT_EQ(static_cast<CGraphicTrackKey*>(store->keyframes[1]->KeyOfChannel(0))->spriteIndex, 7);

    // Child tracks reversed too; parameter tracks with their interpolation and curves.
    const std::vector<CSequenceBaseTrack*> children = TrackList_Collect(graphic->lastChild);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->type, SEQ_TRACK_COLOUR);
    auto* position = static_cast<CSequenceParameterTrack*>(children[1]);
    EXPECT_EQ(position->parent, graphic);
    EXPECT_EQ(position->subType, 14);
    EXPECT_EQ(position->interpolation, 1);
    Keyframe* pk = position->GetKeyframeStore()->keyframes[0];
    EXPECT_FLOAT_EQ(static_cast<CRealTrackKey*>(pk->KeyOfChannel(0))->value, 3);
    auto* curvedKey = static_cast<CRealTrackKey*>(pk->KeyOfChannel(1));
    ASSERT_NE(curvedKey->embedded, nullptr);
    EXPECT_EQ(curvedKey->embedded->tableIndex, -1);  // private to the key
    EXPECT_FLOAT_EQ(curvedKey->embedded->channels[0]->Evaluate(0.5f), 1);
    auto* red = static_cast<CColorTrackKey*>(children[0]->GetKeyframeStore()->keyframes[0]->FirstChannelKey());
    EXPECT_EQ(red->value, 0xFF0000FFu);
    // The owned curve stands in the curve table after the package's curve.
    ASSERT_EQ(graphic->ownedCurves.size(), 1u);
    EXPECT_EQ(graphic->ownedCurves[0]->tableIndex, 1);
    EXPECT_EQ(AnimCurveManager::Get(0)->name, std::string("curve0"));

    auto* caption = static_cast<CTextTrackKey*>(text->GetKeyframeStore()->keyframes[0]->KeyOfChannel(0));
    EXPECT_STREQ(caption->text, "hi");
    EXPECT_FALSE(caption->wrap);  // only exactly 1 wraps
    EXPECT_DOUBLE_EQ(GetReal(caption, "alignmentH"), 1);
    EXPECT_DOUBLE_EQ(GetReal(caption, "alignmentV"), 2);
    EXPECT_EQ(caption->fontIndex, 3);
    EXPECT_TRUE(static_cast<CTextTrackKey*>(text->GetKeyframeStore()->keyframes[0]->KeyOfChannel(1))->wrap);
    EXPECT_FALSE(static_cast<CBoolTrackKey*>(flags->GetKeyframeStore()->keyframes[0]->FirstChannelKey())->value);
}

TEST_F(SequenceLoad, LinkedTracksKeepTheirKeyframesInTheLinkedStore) {
    pack::SequenceInfo s;
    s.name = "linked";
    pack::SeqTrackInfo target = Track("GraphicTrack", "target", {Frame(0, {Key({W::I(0), W::I(1)})})});
    pack::SeqTrackInfo follower = Track("GraphicTrack", "follower", {Frame(5, {Key({W::I(0), W::I(2)})})});
    // Serials number the package's tracks from 0 in the order they are made.
    follower.tags = {{0, 0}};
    // The target is recorded first and so has serial 0, the number in the follower's tag. Swapping
    // the two would make the follower name itself.
    s.tracks = {target, follower};
    ASSERT_TRUE(LoadSequences({s}));
    CSequence* seq = SequenceManager::GetSequence(0);
    // lastTrack is the track recorded last, and prevSibling steps back towards the first. Walking
    // this way is also why the "tracks" member lists them in reverse.
    auto* followerTrack = seq->lastTrack;
    auto* targetTrack = followerTrack->prevSibling;
    ASSERT_EQ(followerTrack->GetLinkedTrack(), targetTrack);
    // The follower's frame at time 5 went into the target's store beside the frame at time 0,
    // giving 0 and 2. Reading "keyframes" through the follower still shows both, because it goes
    // through the link.
    EXPECT_EQ(followerTrack->GetKeyframeStore()->GetKeyframeCount(), 0);
    EXPECT_EQ(targetTrack->GetKeyframeStore()->GetKeyframeCount(), 2);
    EXPECT_EQ(GetObjects(followerTrack, "keyframes").size(), 2u);
    EXPECT_DOUBLE_EQ(GetReal(followerTrack, "linked"), 1);
}

// Keys of a track linked to a track of another kind stay in its own store:
// the graphic store never holds instance keys.
TEST_F(SequenceLoad, KeysLinkedToAnotherKindStayInTheirOwnStore) {
    pack::SequenceInfo s;
    s.name = "mislinked";
    pack::SeqTrackInfo target = Track("GraphicTrack", "target", {Frame(0, {Key({W::I(0), W::I(1)})})});
    pack::SeqTrackInfo follower = Track("InstanceTrack", "follower", {Frame(5, {Key({W::I(0), W::I(2)})})});
    // The link is the same as in the test above; only the follower's kind differs, so the kind
    // alone decides where its keys go.
    follower.tags = {{0, 0}};
    s.tracks = {target, follower};
    ASSERT_TRUE(LoadSequences({s}));
    CSequence* seq = SequenceManager::GetSequence(0);
    auto* followerTrack = seq->lastTrack;
    auto* targetTrack = followerTrack->prevSibling;
    ASSERT_EQ(followerTrack->GetKeyframeStore()->GetKeyframeCount(), 1);
    EXPECT_EQ(followerTrack->GetKeyframeStore()->keyframes[0]->FirstChannelKey()->keyType, SEQ_KEY_INSTANCE);
    ASSERT_EQ(targetTrack->GetKeyframeStore()->GetKeyframeCount(), 1);
    EXPECT_EQ(targetTrack->GetKeyframeStore()->keyframes[0]->FirstChannelKey()->keyType, SEQ_KEY_GRAPHIC);
}

TEST_F(SequenceLoad, EventMethodsBindToMembers) {
    pack::SequenceInfo s;
    s.name = "events";
    // show_debug_message is a built-in, so unlike the names in Walk it resolves without any game
    // code being loaded.
    s.eventMethods = {{6, "show_debug_message"}, {7, "show_debug_message"}, {-1, "show_debug_message"}};
    s.moments = {Frame(1, {Key({W::I(0), W::I(1), W::S("show_debug_message")})})};
    ASSERT_TRUE(LoadSequences({s}));
    CSequence* seq = SequenceManager::GetSequence(0);
    // The count covers named entries, not bindings: it is 3 although only event 6 gets a member.
    EXPECT_EQ(seq->eventMethodCount, 3);
    RValue bound = Get(seq, "event_async_system");
    EXPECT_EQ(Value_Kind(&bound), VALUE_OBJECT);
    Value_Free(&bound);
    // Event 7 names no member; -1 counts but maps nothing.
    EXPECT_DOUBLE_EQ(GetReal(seq, "event_broadcast_message"), -1);
    auto* moment = static_cast<CMomentEventKey*>(seq->moments->keyframes[0]->FirstChannelKey());
    RValue event = Get(moment, "event");
    EXPECT_EQ(Value_Kind(&event), VALUE_OBJECT);
    Value_Free(&event);
    // Once the name has been resolved to a function object, the key no longer carries a name.
    EXPECT_EQ(moment->eventName, nullptr);
}

// A package whose "SEQN" chunk is written by hand.
std::function<void(pack::Builder&)> RawChunk(std::function<void(pack::Chunk&)> body) {
    // The body is captured by value because the returned function runs later, inside Load, after
    // RawChunk's parameter is gone.
    return [body](pack::Builder& b) {
        pack::Chunk c = b.AddChunk("SEQN");
        body(c);
    };
}

TEST_F(SequenceLoad, RefusesRecordsThatCannotBeReadWhole) {
    // Each case has a label for failure messages, a writer for the broken chunk, and text that
    // must appear on the console. The text pins down the reason, so a load that fails for some
    // other cause does not pass.
    struct Case {
        const char* what;
        std::function<void(pack::Builder&)> write;
        const char* line;
    };
    auto withTrack = [](pack::SeqTrackInfo t) {
        pack::SequenceInfo s;
        s.tracks = {std::move(t)};
        return [s](pack::Builder& b) { pack::WriteSequences(b, {s}); };
    };
    pack::SeqTrackInfo hugeCount = Track("GraphicTrack", "x", {Frame(0, {Key({W::I(0), W::I(1)})})});
    // Only the channel word is left; the sprite word that should follow it is missing, so the
    // reader runs out of data inside the key.
    hugeCount.keyframes[0].channels[0].words = {W::I(0)};  // the record is cut short
    pack::SeqTrackInfo deep = Track("GroupTrack", "deep");
    // Each pass wraps the tracks so far in a new parent, so 70 passes around the first track give
    // 71 levels, over the limit of 64.
    for (int i = 0; i < 70; ++i) {
        pack::SeqTrackInfo parent = Track("GroupTrack", "deep");
        parent.children = {deep};
        deep = parent;
    }
    pack::SequenceInfo manyMessages;
    // The key claims 0x7FFFFFFF messages and supplies none, so the count has to be checked against
    // the bytes left before it is relied on.
    manyMessages.messages = {Frame(0, {Key({W::I(0), W::I(0x7FFFFFFF)})})};
    const Case cases[] = {
        {"an offset past the end", RawChunk([](pack::Chunk& c) {
             c.U32(0);
             c.U32(1);
             // The offset lies 256 bytes below the 32-bit limit: adding 0x100 to it wraps to 0, so
             // a bounds check that adds in 32 bits could let it through.
             c.U32(0xFFFFFF00u);
         }),
         "SEQN: sequence 0"},
        {"more sequences than the chunk holds", RawChunk([](pack::Chunk& c) {
             c.U32(0);
             c.U32(1000);
         }),
         "SEQN: 1000 sequences do not fit"},
        {"a track of unknown type", withTrack(Track("BogusTrack", "x")), "a track of unknown type \"GMBogusTrack\""},
        {"a track without a type", withTrack(pack::SeqTrackInfo{}), "a track of unknown type"},
        {"a cut channel record", withTrack(hugeCount), "SEQN: sequence 0"},
        {"tracks nested too deep", withTrack(deep), "tracks nested more than 64 deep"},
        {"a count larger than the bytes left", [manyMessages](pack::Builder& b) { pack::WriteSequences(b, {manyMessages}); },
         "SEQN: sequence 0"},
    };
    for (const Case& c : cases) {
        // All cases share one fixture, so the console is emptied first; otherwise a line left by
        // an earlier case could satisfy this one, as several expect "SEQN: sequence 0".
        console.text.clear();
        EXPECT_FALSE(Load({}, 1, {}, c.write)) << c.what;
        EXPECT_TRUE(console.Has(c.line)) << c.what << ": " << console.text;
    }
    // A cut curve chunk is refused the same way.
    console.text.clear();
    EXPECT_FALSE(Load({}, 1, {}, [](pack::Builder& b) {
        pack::Chunk c = b.AddChunk("ACRV");
        c.U32(0);
        c.U32(1);
        // The offset is written through the label and bound straight after, so it points at a real
        // record. The refusal therefore comes from the channel count and not from a bad offset.
        pack::Label rec = b.NewLabel("curve");
        c.Ref(rec);
        c.Bind(rec);
        c.Null();
        c.U32(0);
        c.U32(5);  // five channels that are not there
    }));
    EXPECT_TRUE(console.Has("ACRV: curve 0"));
}

}  // namespace
