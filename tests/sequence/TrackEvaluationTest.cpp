// Parameter tracks sampled at a head: hold and linear interpolation between
// key points, colour channels, integrals of a channel, and the channels a
// rebuild covers.
#include <gtest/gtest.h>

#include "runner/sequence/Sequence_Player.h"
#include "tests/sequence/SequenceFixture.h"

namespace {

using seqtest::SequenceGame;

class TrackEvaluation : public SequenceGame {
protected:
    void SetUp() override {
        SequenceGame::SetUp();
        ASSERT_TRUE(LoadSequences({}));
    }
    // A real track with keys {time, value, length, stretch} on channel 0.
    static CSequenceParameterTrack* Real(std::vector<std::tuple<float, float, float, bool>> keys, int32_t interpolation) {
        auto* t = static_cast<CSequenceParameterTrack*>(SequenceTrack_Create(SEQ_TRACK_REAL));
        t->interpolation = interpolation;
        for (auto& [time, value, length, stretch] : keys) {
            auto* key = static_cast<CRealTrackKey*>(TrackKey_Create(SEQ_KEY_REAL));
            key->channel = 0;
            key->value = value;
            t->GetKeyframeStore()->AddKeyframe(time, length, stretch, false, {{0, key}});
        }
        return t;
    }
    static float At(CSequenceBaseTrack* t, float time, int32_t channel = 0, float length = 60) {
        float v = -999;
        EXPECT_TRUE(SequenceTrack_EvaluateLinked(t, channel, time, length, &v)) << time;
        return v;
    }
};

TEST_F(TrackEvaluation, RealTracksHoldOrInterpolateBetweenTheirPoints) {
    const std::vector<std::tuple<float, float, float, bool>> keys = {{0, 1, 10, false}, {20, 5, 1, false}};
    CSequenceParameterTrack* hold = Real(keys, 0);
    CSequenceParameterTrack* linear = Real(keys, 1);
    struct Case {
        float time, hold, linear;
    };
    const Case cases[] = {{-3, 1, 1}, {5, 1, 1}, {15, 1, 3}, {20, 5, 5}, {30, 5, 5}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(At(hold, c.time), c.hold) << c.time;
        EXPECT_FLOAT_EQ(At(linear, c.time), c.linear) << c.time;
    }
    // A stretched last key holds to the length and one frame beyond.
    CSequenceParameterTrack* stretched = Real({{0, 2, 1, false}, {10, 7, 1, true}}, 1);
    EXPECT_FLOAT_EQ(At(stretched, 61), 7);
    ASSERT_EQ(stretched->rows[0].size(), 3u);
    EXPECT_FLOAT_EQ(stretched->rows[0].back().x, 61);

    // A disabled track gives nothing.
    float v;
    hold->SetTag(kTrackTagDisable, new TagDisable());
    EXPECT_FALSE(SequenceTrack_EvaluateLinked(hold, 0, 5, 60, &v));
}

TEST_F(TrackEvaluation, EditsOfKeysAndCurvesRebuildThePoints) {
    CSequenceParameterTrack* t = Real({{0, 1, 10, false}}, 1);
    EXPECT_FLOAT_EQ(At(t, 5), 1);
    // A key that follows a table curve: the curve's samples, over the key's length.
    CAnimCurve* curve = AnimCurveManager::Create();
    auto* channel = new CAnimCurveChannel();
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 10.0f}}) {
        auto* p = new CCurvePoint();
        p->posx = x;
        p->value = y;
        channel->points.push_back(p);
    }
    curve->channels = {channel};
    auto* key = static_cast<CRealTrackKey*>(t->GetKeyframeStore()->keyframes[0]->FirstChannelKey());
    Set(key, "curve", vt::Object(curve));
    EXPECT_FLOAT_EQ(At(t, 5), 5);
    // Moving a point of that curve reaches the track through the stamps.
    Set(channel->points[1], "value", vt::Real(20));
    EXPECT_FLOAT_EQ(At(t, 5), 10);
}

TEST_F(TrackEvaluation, ColourTracksGiveTheirChannelsAndAPackedColour) {
    auto* t = SequenceTrack_Create(SEQ_TRACK_COLOUR);
    auto* key = static_cast<CColorTrackKey*>(TrackKey_Create(SEQ_KEY_COLOUR));
    key->channel = 0;
    key->value = 0xFF0080FFu;  // alpha 255, blue 0, green 128, red 255
    t->GetKeyframeStore()->AddKeyframe(0, 10, false, false, {{0, key}});
    EXPECT_FLOAT_EQ(At(t, 2, 1), 1.0f);
    EXPECT_FLOAT_EQ(At(t, 2, 2), 128.0f / 255.0f);
    uint32_t packed = 0;
    ASSERT_TRUE(SequenceColorTrack_Evaluate(t, 2, 60, &packed));
    EXPECT_EQ(packed, 0xFF0080FFu);
}

TEST_F(TrackEvaluation, IntegralsOfAChannel) {
    CSequenceParameterTrack* single = Real({{0, 2, 1, false}}, 1);
    At(single, 0);  // builds the points
    float out = -1;
    ASSERT_TRUE(SequenceParameterTrack_Integrate(single, 0, 0, 3, &out));
    EXPECT_FLOAT_EQ(out, 6);
    ASSERT_TRUE(SequenceParameterTrack_Integrate(single, 0, 10, 5, &out));
    EXPECT_FLOAT_EQ(out, 0);
    CSequenceParameterTrack* ramp = Real({{0, 0, 1, false}, {10, 10, 1, false}}, 1);
    At(ramp, 0);
    ASSERT_TRUE(SequenceParameterTrack_Integrate(ramp, 0, 0, 10, &out));
    EXPECT_FLOAT_EQ(out, 50);
    // Channels never asked for stay unbuilt when another is first asked for.
    CSequenceParameterTrack* wide = Real({{0, 1, 1, false}}, 0);
    At(wide, 0, 0);
    float v;
    SequenceTrack_EvaluateLinked(wide, 1, 0, 60, &v);
    SequenceTrack_EvaluateLinked(wide, 3, 0, 60, &v);
    ASSERT_EQ(wide->rowBuilt.size(), 4u);
    EXPECT_EQ(wide->rowBuilt[2], 0);
    EXPECT_EQ(wide->rowBuilt[3], 1);
}

}  // namespace

// ---- the track tree evaluated by a running sequence ----

#include "runner/object/Instance.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"
#include "runner/audio/AudioFrontEnd.h"
#include "runner/sprite/Sprite.h"
#include "runner/code/Variable_BuiltIn.h"
#include "tools/pack/Chunks_Sprite.h"

namespace {

using seqtest::Frame;
using seqtest::Key;
using seqtest::Track;
using W = pack::SeqWord;

class TrackTree : public SequenceGame {
protected:
    // A game with object 0 "oActor" (showing sprite 0 when sprites are
    // given) and these sequences; a sequence element playing sequence 0 on a
    // new layer of that space.
    bool Play(const std::vector<pack::SequenceInfo>& sequences, int32_t space = LAYER_SPACE_ROOM, float x = 0,
              float y = 0, const std::vector<pack::SpriteInfo>& sprites = {}) {
        objtest::Obj actor;
        actor.name = "oActor";
        actor.sprite = sprites.empty() ? -1 : 0;
        if (!Load({actor}, 1, {}, [&](pack::Builder& b) {
                if (!sprites.empty()) pack::WriteSprites(b, sprites);
                pack::WriteSequences(b, sequences);
            }))
            return false;
        CLayer* layer = CurrentRoom->CreateLayer(0, "Sequences", space);
        element = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
        element->sequence.sequence = 0;
        element->sequence.x = x;
        element->sequence.y = y;
        Layer_AddNewElement(CurrentRoom, layer, element);
        running = SequenceManager::GetInstance(element->sequence.sequenceInstance);
        return running != nullptr;
    }
    static pack::SequenceInfo Sequence(const char* name, std::vector<pack::SeqTrackInfo> tracks) {
        pack::SequenceInfo s;
        s.name = name;
        s.playbackSpeed = 1;
        s.speedType = 1;
        s.length = 20;
        s.tracks = std::move(tracks);
        return s;
    }
    CLayerElement* element = nullptr;
    CSequenceInstance* running = nullptr;
};

}  // namespace

// Rotation, colours, position, scale and origin take any parameter track;
// bool and string tracks set the parameter with no value of their own (the
// colours then end at add 0 and multiply 1); the audio bus and effect
// parameters take only audio-effect tracks, which leave the set mask alone.
TEST_F(TrackTree, EachParameterTakesTheTrackKindsItAccepts) {
    struct Case {
        const char* kind;
        const char* name;
        int32_t parameter;
        std::vector<W> key;  // channel 0's words after the channel number
        bool set;
    };
    const std::vector<Case> cases = {
        {"BoolTrack", "rotation", 8, {W::I(1)}, true},
        {"StringTrack", "position", 14, {W::S("left")}, true},
        {"BoolTrack", "blend_add", 9, {W::I(1)}, true},
        {"StringTrack", "blend_multiply", 10, {W::S("red")}, true},
        {"AudioEffectTrack", "scale", 15, {W::F(2), W::I(0), W::I(-1)}, true},
        {"BoolTrack", "image_speed", 17, {W::I(1)}, false},
        {"RealTrack", "audioEffect_gain", 38, {W::F(0.5f), W::I(0), W::I(-1)}, false},
        {"AudioEffectTrack", "audioEffect_gain", 38, {W::F(0.5f), W::I(0), W::I(-1)}, false},
    };
    std::vector<pack::SeqTrackInfo> tracks;
    for (const Case& c : cases) {
        std::vector<W> words = {W::I(0)};
        words.insert(words.end(), c.key.begin(), c.key.end());
        pack::SeqTrackInfo parameter = Track(c.kind, c.name, {Frame(0, {Key(words)}, 20)});
        parameter.subType = c.parameter;
        pack::SeqTrackInfo owner = Track("AudioTrack", std::string("owner ") + c.name);
        owner.children = {parameter};
        tracks.push_back(owner);
    }
    ASSERT_TRUE(Play({Sequence("seqKinds", tracks)}));
    SequenceRoom_Update(CurrentRoom);
    // The nodes come in the order the track list is walked: the last track
    // listed first.
    const TrackEvalNode* node = running->evalRoot;
    const TrackEvalNode* add = nullptr;
    const TrackEvalNode* multiply = nullptr;
    for (auto c = cases.rbegin(); c != cases.rend(); ++c) {
        ASSERT_NE(node, nullptr) << c->kind << " " << c->name;
        EXPECT_EQ((node->setMask >> c->parameter) & 1, c->set ? 1u : 0u) << c->kind << " " << c->name;
        if (c->parameter == 9) add = node;
        if (c->parameter == 10) multiply = node;
        node = node->nextSibling;
    }
    ASSERT_NE(add, nullptr);
    ASSERT_NE(multiply, nullptr);
    EXPECT_EQ(std::vector<float>(add->colourAdd, add->colourAdd + 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<float>(multiply->colourMultiply, multiply->colourMultiply + 4),
              (std::vector<float>{1, 1, 1, 1}));
}

// An instance the track drives on a layer outside room space takes the
// track's place even when its position is not keyed.
TEST_F(TrackTree, AnInstanceOnAViewportLayerTakesTheTracksPlace) {
    for (int32_t space : {LAYER_SPACE_ROOM, LAYER_SPACE_VIEWPORT}) {
        ASSERT_TRUE(Play({Sequence("seqActor", {Track("InstanceTrack", "actor", {Frame(0, {Key({W::I(0), W::I(0)})}, 20)})})},
                         space, 40, 50));
        SequenceRoom_Update(CurrentRoom);
        ASSERT_NE(running->maps, nullptr);
        ASSERT_EQ(running->maps->instances.size(), 1u);
        CInstance* actor = Instance_FindById(running->maps->instances.begin()->second.instanceId);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->x, space == LAYER_SPACE_ROOM ? 0.0f : 40.0f) << space;
        EXPECT_EQ(actor->y, space == LAYER_SPACE_ROOM ? 0.0f : 50.0f) << space;
    }
}

// A nested sequence's key counts once the head has crossed into it: the key
// at 5 is walked from the update that moves the head from 5 to 6 on, and not
// once the head has left its span; only then is the nested sequence
// evaluated, with its own origin added.
TEST_F(TrackTree, ANestedSequenceIsEvaluatedWhileTheHeadIsInACrossedKey) {
    pack::SequenceInfo outer =
        Sequence("seqOuter", {Track("SequenceTrack", "inner", {Frame(5, {Key({W::I(0), W::I(1)})}, 10)})});
    pack::SequenceInfo inner = Sequence("seqInner", {Track("InstanceTrack", "actor", {Frame(0, {Key({W::I(0), W::I(0)})}, 20)})});
    inner.xOrigin = 3;
    ASSERT_TRUE(Play({outer, inner}));
    struct Case {
        float head;
        int32_t nested;
    };
    for (const Case& c : {Case{4, -1}, Case{5, -1}, Case{6, 1}, Case{14, 1}, Case{15, -1}}) {
        while (running->headPosition < c.head) SequenceRoom_Update(CurrentRoom);
        ASSERT_EQ(running->headPosition, c.head);
        const TrackEvalNode* node = running->evalRoot;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->sequenceId, c.nested) << c.head;
        EXPECT_EQ(node->xorigin, c.nested >= 0 ? 3.0f : 0.0f) << c.head;
    }
}

// A text track decides the effect switches only when a text-effect track
// drives it: without one, the glow a script switched on stays on; with a
// thickness track the evaluation sets them all again.
TEST_F(TrackTree, TextEffectSwitchesFollowOnlyTextEffectTracks) {
    pack::SeqTrackInfo plain = Track("TextTrack", "plain", {Frame(0, {Key({W::I(0), W::S("hi"), W::I(0), W::I(0), W::I(-1)})}, 20)});
    pack::SeqTrackInfo thick = Track("TextTrack", "thick", {Frame(0, {Key({W::I(0), W::S("hi"), W::I(0), W::I(0), W::I(-1)})}, 20)});
    pack::SeqTrackInfo thickness =
        Track("RealTrack", "thickness", {Frame(0, {Key({W::I(0), W::F(2), W::I(0), W::I(-1)})}, 20)});
    thickness.subType = 24;
    thick.children = {thickness};
    ASSERT_TRUE(Play({Sequence("seqText", {plain, thick})}));
    SequenceRoom_Update(CurrentRoom);
    // The last track listed comes first.
    TrackEvalNode* thickNode = running->evalRoot;
    ASSERT_NE(thickNode, nullptr);
    TrackEvalNode* plainNode = thickNode->nextSibling;
    ASSERT_NE(plainNode, nullptr);
    for (TrackEvalNode* node : {plainNode, thickNode}) Set(node, "glowEnabled", vt::Real(1));
    SequenceRoom_Update(CurrentRoom);
    EXPECT_EQ(GetReal(plainNode, "glowEnabled"), 1);
    EXPECT_EQ(GetReal(plainNode, "effectsEnabled"), 0);
    EXPECT_EQ(GetReal(thickNode, "glowEnabled"), 0);
    EXPECT_EQ(GetReal(thickNode, "effectsEnabled"), 1);
}

// An indexed write of a text-effect colour makes the node's effects block
// before it looks at the index: an index outside 0-3 is reported, and the
// node then reads the block's defaults (glow end 32, outline distance 1,
// a white core, the colour written left as it starts).
TEST_F(TrackTree, AnEffectColourIndexOutsideTheColourStillMakesTheEffectsBlock) {
    struct Case {
        const char* member;
        int64_t index;
        double start[4];  // [a, r, g, b] of a new block
    };
    const Case cases[] = {{"coreColor", 4, {1, 1, 1, 1}},
                          {"coreColour", -1, {1, 1, 1, 1}},
                          {"glowColour", 4, {1, 1, 1, 1}},
                          {"outlineColor", -1, {1, 0, 0, 0}},
                          {"shadowColour", 7, {1, 0, 0, 0}}};
    std::vector<pack::SeqTrackInfo> texts;
    for (const Case& c : cases)
        texts.push_back(
            Track("TextTrack", c.member, {Frame(0, {Key({W::I(0), W::S("hi"), W::I(0), W::I(0), W::I(-1)})}, 20)}));
    ASSERT_TRUE(Play({Sequence("seqText", texts)}));
    SequenceRoom_Update(CurrentRoom);
    const std::vector<ZBObjectBase*> nodes = GetObjects(running, "activeTracks");
    ASSERT_EQ(nodes.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ZBObjectBase* node = nodes[i];
        ASSERT_DOUBLE_EQ(GetReal(node, "glowEnd"), 0) << c.member;  // no block yet
        vt::g_reports.clear();
        Set(node, c.member, vt::Real(0.5), c.index);
        EXPECT_TRUE(Reported("Trying to access index " + std::to_string(c.index) + " from an array with 4 elements"))
            << c.member;
        EXPECT_DOUBLE_EQ(GetReal(node, "glowEnd"), 32) << c.member;
        EXPECT_DOUBLE_EQ(GetReal(node, "outlineDist"), 1) << c.member;
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_DOUBLE_EQ(GetReal(node, "coreColour", k), 1) << c.member << " " << k;
            EXPECT_DOUBLE_EQ(GetReal(node, c.member, k), c.start[k]) << c.member << " " << k;
        }
    }
}

// Two effect tracks of the same kind, both applied at creation, each get
// their effect on the audio track's bus.
TEST_F(TrackTree, EveryAudioEffectTrackIsEvaluatedCreationTracksToo) {
    pack::SeqTrackInfo sound = Track("AudioTrack", "sfx");
    for (int i = 0; i < 2; ++i) {
        pack::SeqTrackInfo gain = Track("AudioEffectTrack", "audioEffect_gain",
                                        {Frame(0, {Key({W::I(1), W::F(0.5f), W::I(0), W::I(-1)})}, 20)});
        gain.subType = 38;
        gain.creation = true;
        sound.children.push_back(gain);
    }
    ASSERT_TRUE(Play({Sequence("seqEffects", {sound})}));
    ASSERT_EQ(Audio_GetState(), kAudioRunning);
    SequenceRoom_Update(CurrentRoom);
    auto* track = static_cast<CSequenceAudioTrack*>(SequenceManager::GetSequence(0)->lastTrack);
    ASSERT_NE(track->lastChild, nullptr);
    ASSERT_NE(track->lastChild->prevSibling, nullptr);
    EXPECT_NE(static_cast<CSequenceAudioEffectTrack*>(track->lastChild)->effect, nullptr);
    EXPECT_NE(static_cast<CSequenceAudioEffectTrack*>(track->lastChild->prevSibling)->effect, nullptr);
}

// A keyframe with keys on channels 0 and 1 is read through its first channel
// key, the one in the first slot of the channels' table: channel 1's (the
// hash of 1 falls in slot 0 of two, that of 0 in slot 1).
TEST_F(TrackTree, AKeyframeIsReadThroughItsFirstChannelKeyInTableOrder) {
    pack::SeqTrackInfo graphic =
        Track("GraphicTrack", "body", {Frame(0, {Key({W::I(0), W::I(0)}), Key({W::I(1), W::I(1)})}, 20)});
    ASSERT_TRUE(Play({Sequence("seqGraphic", {graphic})}));
    ASSERT_EQ(Sprite_CreateEmpty(), 0);
    ASSERT_EQ(Sprite_CreateEmpty(), 1);
    SequenceRoom_Update(CurrentRoom);
    ASSERT_NE(running->evalRoot, nullptr);
    EXPECT_EQ(running->evalRoot->spriteIndex, 1);
}

// An instance the sequence turns and scales shows it: its box follows the
// keyed scale and angle, and it leaves the plain draw (which draws at scale
// 1, unturned) once they are not plain, also after a script set its scale.
TEST_F(TrackTree, AKeyedAngleAndScaleReachTheInstancesBoxAndDraw) {
    pack::SpriteInfo box;
    box.name = "sprBox";
    box.width = box.height = 10;
    box.bboxRight = box.bboxBottom = 9;
    box.frames = {pack::Label()};
    auto pair = [](float a, float b) {
        return std::vector<pack::SeqKeyInfo>{Key({W::I(0), W::F(a), W::I(0), W::I(-1)}),
                                             Key({W::I(1), W::F(b), W::I(0), W::I(-1)})};
    };
    pack::SeqTrackInfo scale = Track("RealTrack", "scale", {Frame(0, pair(1, 1), 10), Frame(10, pair(3, 3), 10)});
    scale.subType = 15;
    pack::SeqTrackInfo rotation = Track("RealTrack", "rotation",
                                        {Frame(0, {Key({W::I(0), W::F(0), W::I(0), W::I(-1)})}, 10),
                                         Frame(10, {Key({W::I(0), W::F(90), W::I(0), W::I(-1)})}, 10)});
    rotation.subType = 8;
    pack::SeqTrackInfo actor = Track("InstanceTrack", "actor", {Frame(0, {Key({W::I(0), W::I(0)})}, 20)});
    actor.children = {scale, rotation};
    ASSERT_TRUE(Play({Sequence("seqTurn", {actor})}, LAYER_SPACE_ROOM, 0, 0, {box}));
    SequenceRoom_Update(CurrentRoom);
    ASSERT_NE(running->maps, nullptr);
    ASSERT_EQ(running->maps->instances.size(), 1u);
    CInstance* inst = Instance_FindById(running->maps->instances.begin()->second.instanceId);
    ASSERT_NE(inst, nullptr);
    auto variable = [&](const char* name) {
        RValue v = vt::Undefined();
        EXPECT_TRUE(BuiltinVar_Get(inst, Variable_FindIdByName(name), kIndexWholeValue, &v)) << name;
        const double d = Value_ToReal(&v);
        Value_Free(&v);
        return d;
    };
    // Its box is read at scale 1; then a script sets the alpha it already
    // has, and the instance, plain as it stands, takes the plain draw.
    const double width = variable("bbox_right") - variable("bbox_left");
    const double height = variable("bbox_bottom") - variable("bbox_top");
    RValue opaque = vt::Real(1);
    ASSERT_TRUE(BuiltinVar_Set(inst, Variable_FindIdByName("image_alpha"), kIndexWholeValue, &opaque));
    EXPECT_NE(inst->instanceFlags & kInstPlainDraw, 0u);
    while (running->headPosition < 11) SequenceRoom_Update(CurrentRoom);
    EXPECT_EQ(inst->imageXScale, 3);
    EXPECT_EQ(inst->imageAngle, 90);
    EXPECT_EQ(inst->instanceFlags & kInstPlainDraw, 0u);
    // Three times as large (a square turned a quarter stays a square): the
    // box is no longer the one read at scale 1.
    EXPECT_NEAR(variable("bbox_right") - variable("bbox_left"), 3 * width, 2);
    EXPECT_NEAR(variable("bbox_bottom") - variable("bbox_top"), 3 * height, 2);
}
