// A sprite record's own sequence: read with the sprite, its origin the
// sprite's, its sprite-frames track giving frames at a head, its lists in
// sprite_get_info, and its message keys broadcast as "sprite event" when a
// graphic track playing the sprite crosses them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Kwl.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/net/AsyncEvent.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room_Layers.h"
#include "runner/run/MainLoop.h"
#include "runner/sequence/Sequence_Player.h"
#include "runner/sprite/Sprite.h"
#include "tests/sequence/SequenceFixture.h"
#include "tools/pack/Chunks_Sprite.h"

namespace {

std::vector<std::string>& SpriteHeard() {
    static std::vector<std::string> heard;
    return heard;
}

// Delivers what the sprites queued and empties the queue, as the end of a
// frame does; gives the lines heard.
std::vector<std::string> Deliver() {
    SpriteHeard().clear();
    SpriteMessages_Dispatch();
    SpriteMessages_Reset();
    return SpriteHeard();
}

std::string MapText(const char* key) {
    CDS_Map* map = DsMap_GetById(AsyncLoadMapId);
    if (map == nullptr) return "?";
    RValue k = vt::Text(key);
    DsMapEntry* e = map->Find(&k);
    Value_Free(&k);
    if (e == nullptr) return "?";
    if (Value_Kind(&e->value) == VALUE_STRING) return Value_GetText(&e->value);
    return std::to_string(Value_ToInt32(&e->value));
}

}  // namespace

KWL_EVENT(kwl_Object_oSpriteListener_Other_76) {
    SpriteHeard().push_back(MapText("event_type") + " " + MapText("element_id") + " " + MapText("message"));
}

namespace {

using seqtest::Frame;
using seqtest::Key;
using seqtest::SequenceGame;
using seqtest::Track;
using W = pack::SeqWord;

// Sprite 0: six frames timed by its own sequence (keys at 0 showing frame 0
// and at 10 showing frame 5), a message key at 3 with two texts.
pack::SpriteInfo WalkSprite() {
    pack::SpriteInfo s;
    s.name = "sprWalk";
    s.width = s.height = 8;
    s.frames = std::vector<pack::Label>(6, pack::Label());
    s.originX = 1;
    s.originY = 1;
    s.hasSequence = true;
    pack::SequenceInfo& q = s.sequence;
    q.name = "sprWalk";
    q.playbackMode = kSequencePlayLoop;
    q.playbackSpeed = 1;
    q.speedType = 0;
    q.length = 20;
    q.xOrigin = 3;
    q.yOrigin = 4;
    q.tracks = {Track("SpriteFramesTrack", "frames",
                      {Frame(0, {Key({W::I(0), W::I(0)})}, 10), Frame(10, {Key({W::I(0), W::I(5)})}, 10)})};
    q.messages = {Frame(3, {Key({W::I(0), W::I(2), W::S("step"), W::S("land")})})};
    return s;
}

class SpriteSequence : public SequenceGame {
protected:
    void SetUp() override {
        SequenceGame::SetUp();
        SpriteHeard().clear();
        SpriteMessages_Reset();
        // Sequence 0 plays sprite 0 on a graphic track, one frame per game frame.
        pack::SequenceInfo owner;
        owner.name = "seqOwner";
        owner.playbackMode = kSequencePlayLoop;
        owner.playbackSpeed = 1;
        owner.speedType = 1;
        owner.length = 20;
        owner.tracks = {Track("GraphicTrack", "walker", {Frame(0, {Key({W::I(0), W::I(0)})}, 20)})};
        // Sequence 1 drives an instance whose image speed is keyed at 1.
        pack::SequenceInfo driver = owner;
        driver.name = "seqDriver";
        pack::SeqTrackInfo actor = Track("InstanceTrack", "actor", {Frame(0, {Key({W::I(0), W::I(0)})}, 20)});
        pack::SeqTrackInfo speed =
            Track("RealTrack", "image_speed", {Frame(0, {Key({W::I(0), W::F(1), W::I(0), W::I(-1)})}, 20)});
        speed.subType = 17;
        actor.children = {speed};
        driver.tracks = {actor};
        pack::SpriteInfo plain;
        plain.name = "sprPlain";
        plain.frames = {pack::Label()};
        // Sprite 2: four frames and no sequence, one frame per game frame.
        pack::SpriteInfo strip;
        strip.name = "sprStrip";
        strip.frames = std::vector<pack::Label>(4, pack::Label());
        strip.playbackSpeed = 1;
        strip.playbackSpeedType = 1;
        ASSERT_TRUE(Load({{"oSpriteListener", -1, {{7, 76, "kwl_Object_oSpriteListener_Other_76"}}}}, 1, {},
                         [&](pack::Builder& b) {
                             pack::WriteSprites(b, {WalkSprite(), plain, strip});
                             pack::WriteSequences(b, {owner, driver});
                         }));
    }
    void TearDown() override {
        SpriteMessages_Reset();
        SequenceGame::TearDown();
    }
};

TEST_F(SpriteSequence, TheRecordsSequenceIsReadWithItsFramesAndOrigin) {
    CSprite* s = Sprite_Get(0);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->sequence, nullptr);
    EXPECT_EQ(s->originX, 3);
    EXPECT_EQ(s->originY, 4);
    EXPECT_EQ(Sprite_Get(1)->sequence, nullptr);
    CSequenceBaseTrack* frames = Sequence_SpriteFramesTrack(s->sequence);
    ASSERT_NE(frames, nullptr);
    struct Case {
        float head, frame, keyFrame;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{4, 2, 0}, Case{10, 5, 5}, Case{15, 5.5f, 5}, Case{25, -1, -1}}) {
        EXPECT_FLOAT_EQ(SpriteFramesTrack_FrameAt(frames, c.head), c.frame) << c.head;
        EXPECT_FLOAT_EQ(SpriteFramesTrack_KeyFrameAt(frames, c.head), c.keyFrame) << c.head;
    }
}

TEST_F(SpriteSequence, SpriteGetInfoListsTheSequencesMessagesAndFrames) {
    RValue info = Call("sprite_get_info", {vt::Real(0)});
    ASSERT_EQ(Value_Kind(&info), VALUE_OBJECT);
    EXPECT_EQ(GetReal(info.obj, "frame_speed"), 1);
    EXPECT_EQ(GetReal(info.obj, "frame_type"), 0);
    std::vector<ZBObjectBase*> messages = GetObjects(info.obj, "messages");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(GetReal(messages[0], "frame"), 3);
    EXPECT_EQ(GetText(messages[0], "message"), "step");
    EXPECT_EQ(GetText(messages[1], "message"), "land");
    std::vector<ZBObjectBase*> frames = GetObjects(info.obj, "frame_info");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(GetReal(frames[1], "frame"), 10);
    EXPECT_EQ(GetReal(frames[1], "duration"), 10);
    EXPECT_EQ(GetReal(frames[1], "image_index"), 5);
    Value_Free(&info);
    // Without a sequence both lists are undefined and the speeds the sprite's.
    RValue plain = Call("sprite_get_info", {vt::Real(1)});
    RValue none = Get(plain.obj, "frame_info");
    EXPECT_EQ(Value_Kind(&none), VALUE_UNDEFINED);
    EXPECT_EQ(GetReal(plain.obj, "frame_speed"), 30);
    Value_Free(&none);
    Value_Free(&plain);
}

// A sprite with its own sequence plays at the sequence's speed: the speed
// built-ins read it there and set it there too.
TEST_F(SpriteSequence, ASequencedSpritesSpeedIsItsSequences) {
    Sprite_Get(0)->playbackSpeed = 5;  // the sprite's own setting, not the one it plays at
    EXPECT_EQ(CallReal("sprite_get_speed", {vt::Real(0)}), 1);
    EXPECT_EQ(CallReal("sprite_get_speed_type", {vt::Real(0)}), 0);
    EXPECT_EQ(CallReal("sprite_get_speed", {vt::Real(1)}), 30);
    CallReal("sprite_set_speed", {vt::Real(0), vt::Real(12), vt::Real(1)});
    EXPECT_EQ(Sprite_Get(0)->sequence->playbackSpeed, 12);
    EXPECT_EQ(Sprite_Get(0)->sequence->speedType, 1);
    EXPECT_EQ(CallReal("sprite_get_speed", {vt::Real(0)}), 12);
    EXPECT_EQ(CallReal("sprite_get_speed_type", {vt::Real(0)}), 1);
}

TEST_F(SpriteSequence, AGraphicTrackQueuesTheMessageKeysItsSpriteCrosses) {
    CLayer* layer = CurrentRoom->CreateLayer(0, "Sequences", LAYER_SPACE_ROOM);
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
    e->sequence.sequence = 0;
    Layer_AddNewElement(CurrentRoom, layer, e);
    Create(0);
    const int32_t running = e->sequence.sequenceInstance;
    for (int frame = 0; frame < 2; ++frame) SequenceRoom_Update(CurrentRoom);
    EXPECT_TRUE(Deliver().empty());
    for (int frame = 0; frame < 2; ++frame) SequenceRoom_Update(CurrentRoom);  // head 4: past the key at 3
    const std::string id = std::to_string(running);
    const std::vector<std::string> expected = {"sprite event " + id + " step", "sprite event " + id + " land"};
    EXPECT_EQ(Deliver(), expected);
    EXPECT_EQ(AsyncLoadMapId, -1);
    // Nothing is queued again until the loop comes round.
    SequenceRoom_Update(CurrentRoom);
    EXPECT_TRUE(Deliver().empty());
}

TEST_F(SpriteSequence, AnInstancesAnimationRunsThroughItsSpritesSequence) {
    CInstance* inst = Create(0);
    inst->SetSpriteIndex(0);
    inst->imageSpeed = 30;  // the sequence counts per second: one frame of it a step
    for (int step = 0; step < 4; ++step) Instance_AdvanceAnimation(inst);
    // Head 4: image 2 of the keys 0 -> 5 over ten frames; the key at 3 queued.
    EXPECT_FLOAT_EQ(inst->sequenceHead, 4);
    EXPECT_FLOAT_EQ(inst->imageIndex, 2);
    const std::string id = std::to_string(inst->id);
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"sprite event " + id + " step", "sprite event " + id + " land"}));
    // image_index set from outside: the head moves to that frame's place first.
    inst->imageIndex = 5;  // 5/6 of the way: the second key, two thirds in
    Instance_AdvanceAnimation(inst);
    EXPECT_NEAR(inst->sequenceHead, 10 + 20.0f / 3 + 1, 1e-4);
    // The loop wraps at 20.
    for (int step = 0; step < 3; ++step) Instance_AdvanceAnimation(inst);
    EXPECT_LT(inst->sequenceHead, 1);
}

TEST_F(SpriteSequence, ASpriteElementPlaysItsSpritesSequence) {
    GameSpeed_SetFPS(&g_GameSpeed, 30);
    Create(0);
    CLayer* layer = CurrentRoom->CreateLayer(0, "Sprites", LAYER_SPACE_ROOM);
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SPRITE);
    e->sprite.sprite = 0;  // 30 frames a second: one frame of its sequence a step
    Layer_AddNewElement(CurrentRoom, layer, e);
    for (int step = 0; step < 4; ++step) CurrentRoom->UpdateLayers();
    EXPECT_FLOAT_EQ(e->sprite.headPosition, 4);
    EXPECT_FLOAT_EQ(e->sprite.imageIndex, 0);  // the key's own frame
    const std::string id = std::to_string(e->id);
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"sprite event " + id + " step", "sprite event " + id + " land"}));
    for (int step = 0; step < 8; ++step) CurrentRoom->UpdateLayers();
    EXPECT_FLOAT_EQ(e->sprite.imageIndex, 5);
    for (int step = 0; step < 8; ++step) CurrentRoom->UpdateLayers();  // 20 wraps to 0
    EXPECT_FLOAT_EQ(e->sprite.headPosition, 0);
}

// layer_sprite_index counts a sequenced sprite's images in its frames
// track's keyframes and moves the element's head with it; another sprite's
// index is stored as given.
TEST_F(SpriteSequence, ASpriteElementsIndexMovesItsHeadThroughTheFramesKeys) {
    CallReal("layer_create", {vt::Real(0), vt::Text("Sprites")});
    const double id = CallReal("layer_sprite_create", {vt::Text("Sprites"), vt::Real(0), vt::Real(0), vt::Real(0)});
    const double other = CallReal("layer_sprite_create", {vt::Text("Sprites"), vt::Real(0), vt::Real(0), vt::Real(2)});
    CLayerElement* e = CurrentRoom->GetLayerElement(int32_t(id));
    ASSERT_NE(e, nullptr);
    struct Case {
        double index;
        float stored, head;
    };
    // Two keyframes: at 0 and at 10, ten frames each.
    for (const Case& c : {Case{0.5, 0.5f, 5}, Case{-1, 1, 10}, Case{3.25, 1.25f, 12.5f}, Case{2, 0, 0}}) {
        CallReal("layer_sprite_index", {vt::Real(id), vt::Real(c.index)});
        EXPECT_FLOAT_EQ(e->sprite.imageIndex, c.stored) << c.index;
        EXPECT_FLOAT_EQ(e->sprite.headPosition, c.head) << c.index;
    }
    CallReal("layer_sprite_index", {vt::Real(other), vt::Real(5.5)});
    EXPECT_EQ(CallReal("layer_sprite_get_index", {vt::Real(other)}), 5.5);
    EXPECT_FLOAT_EQ(CurrentRoom->GetLayerElement(int32_t(other))->sprite.headPosition, 0);
}

// Backgrounds and plain sprite elements count and play their sprite's own
// frames.
TEST_F(SpriteSequence, LayerElementsCountAndPlayTheirSpritesFrames) {
    GameSpeed_SetFPS(&g_GameSpeed, 30);
    CallReal("layer_create", {vt::Real(0), vt::Text("Things")});
    const double bg = CallReal("layer_background_create", {vt::Text("Things"), vt::Real(0)});
    const double strip = CallReal("layer_sprite_create", {vt::Text("Things"), vt::Real(0), vt::Real(0), vt::Real(2)});
    // Sprite 0 has six images.
    for (auto [in, out] : {std::pair{7.0, 1.0}, {-1.0, 5.0}, {2.5, 2.5}}) {
        CallReal("layer_background_index", {vt::Real(bg), vt::Real(in)});
        EXPECT_EQ(CallReal("layer_background_get_index", {vt::Real(bg)}), out) << in;
    }
    // One of sprite 2's four frames a step, wrapping after the last.
    for (int step = 0; step < 5; ++step) CurrentRoom->UpdateLayers();
    EXPECT_EQ(CallReal("layer_sprite_get_index", {vt::Real(strip)}), 1);
}

TEST_F(SpriteSequence, AnInstanceTrackReadsFramesThroughTheInstancesSpriteSequence) {
    CLayer* layer = CurrentRoom->CreateLayer(0, "Sequences", LAYER_SPACE_ROOM);
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
    e->sequence.sequence = 1;
    Layer_AddNewElement(CurrentRoom, layer, e);
    SequenceRoom_Update(CurrentRoom);
    CSequenceInstance* running = SequenceManager::GetInstance(e->sequence.sequenceInstance);
    ASSERT_NE(running->maps, nullptr);
    ASSERT_EQ(running->maps->instances.size(), 1u);
    CInstance* actor = Instance_FindById(running->maps->instances.begin()->second.instanceId);
    ASSERT_NE(actor, nullptr);
    actor->SetSpriteIndex(0);
    // Image speed 1 from the key at 0: at head 4 four frames of sprite 0's
    // sequence have passed (its key at 0 shows frame 0), at 12 twelve (frame 5).
    for (int frame = 0; frame < 3; ++frame) SequenceRoom_Update(CurrentRoom);
    EXPECT_FLOAT_EQ(actor->imageIndex, 0);
    for (int frame = 0; frame < 8; ++frame) SequenceRoom_Update(CurrentRoom);
    EXPECT_FLOAT_EQ(actor->imageIndex, 5);
}

}  // namespace
