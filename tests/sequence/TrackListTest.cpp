// A clip mask's "mask" and "subject" members put a track in its child list:
// a track that already stands in a list leaves it first, and a track cannot
// become a child of itself or of one of its own children.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "tests/sequence/SequenceFixture.h"

namespace {

using seqtest::SequenceGame;
using seqtest::Track;

class TrackList : public SequenceGame {
protected:
    // A list in list order, walked from its last end; a list that loops shows
    // as one longer than any list here can be.
    static std::vector<CSequenceBaseTrack*> Walk(CSequenceBaseTrack* last) {
        std::vector<CSequenceBaseTrack*> out;
        for (CSequenceBaseTrack* t = last; t != nullptr && out.size() < 16; t = t->prevSibling) out.push_back(t);
        return out;
    }
    // The same list walked from its first end, reversed: equal to Walk when
    // both directions of the links agree.
    static std::vector<CSequenceBaseTrack*> WalkBack(CSequenceBaseTrack* first) {
        std::vector<CSequenceBaseTrack*> out;
        for (CSequenceBaseTrack* t = first; t != nullptr && out.size() < 16; t = t->nextSibling)
            out.insert(out.begin(), t);
        return out;
    }
    static void ExpectChildren(CSequenceBaseTrack* parent, const std::vector<CSequenceBaseTrack*>& children) {
        EXPECT_EQ(Walk(parent->lastChild), children);
        EXPECT_EQ(WalkBack(parent->firstChild), children);
    }
    static CSequenceBaseTrack* Named(CSequenceBaseTrack* last, const char* name) {
        for (CSequenceBaseTrack* t : Walk(last))
            if (t->name != nullptr && strcmp(t->name, name) == 0) return t;
        return nullptr;
    }
};

TEST_F(TrackList, MaskMembersMoveTracksBetweenLists) {
    // Records in the order mask1, mask2 give the list order mask2, mask1.
    pack::SeqTrackInfo clipA = Track("ClipMaskTrack", "clipA");
    clipA.children = {Track("ClipMask_Mask", "mask1"), Track("ClipMask_Mask", "mask2"),
                      Track("ClipMask_Subject", "subjectA")};
    pack::SeqTrackInfo clipB = Track("ClipMaskTrack", "clipB");
    clipB.children = {Track("ClipMask_Mask", "maskB")};
    pack::SeqTrackInfo outer = Track("ClipMask_Mask", "outer");
    outer.children = {Track("ClipMaskTrack", "inner")};
    pack::SequenceInfo s;
    s.name = "clips";
    s.tracks = {clipA, clipB, outer, Track("ClipMask_Subject", "loose")};
    ASSERT_TRUE(LoadSequences({s}));
    CSequence* seq = SequenceManager::GetSequence(0);
    CSequenceBaseTrack* a = Named(seq->lastTrack, "clipA");
    CSequenceBaseTrack* b = Named(seq->lastTrack, "clipB");
    CSequenceBaseTrack* o = Named(seq->lastTrack, "outer");
    CSequenceBaseTrack* loose = Named(seq->lastTrack, "loose");
    ASSERT_TRUE(a != nullptr && b != nullptr && o != nullptr && loose != nullptr);
    CSequenceBaseTrack* subjectA = Named(a->lastChild, "subjectA");
    CSequenceBaseTrack* mask1 = Named(a->lastChild, "mask1");
    CSequenceBaseTrack* mask2 = Named(a->lastChild, "mask2");
    CSequenceBaseTrack* inner = o->lastChild;
    ExpectChildren(a, {subjectA, mask2, mask1});

    // The second mask of the list takes the place of the first one.
    Set(a, "mask", vt::Object(mask1));
    ExpectChildren(a, {subjectA, mask1});
    RValue shown = Get(a, "mask");
    EXPECT_EQ(Value_Kind(&shown) == VALUE_OBJECT ? shown.obj : nullptr, mask1);
    Value_Free(&shown);

    // A mask of another clip mask moves: its old list closes up around it.
    Set(b, "mask", vt::Object(mask1));
    ExpectChildren(a, {subjectA});
    ExpectChildren(b, {mask1});
    EXPECT_EQ(mask1->parent, b);

    // A top-level track of the sequence moves out of the sequence's list.
    Set(a, "subject", vt::Object(loose));
    ExpectChildren(a, {loose});
    EXPECT_EQ(Walk(seq->lastTrack), (std::vector<CSequenceBaseTrack*>{o, b, a}));
    EXPECT_EQ(WalkBack(seq->firstTrack), (std::vector<CSequenceBaseTrack*>{o, b, a}));
    EXPECT_EQ(loose->parent, a);

    // Setting the mask that is already there changes nothing.
    Set(b, "mask", vt::Object(mask1));
    ExpectChildren(b, {mask1});
    EXPECT_FALSE(Reported("Attempting to set mask track"));

    // A parent of the clip mask cannot become its mask.
    Set(inner, "mask", vt::Object(o));
    EXPECT_TRUE(Reported("Attempting to set mask track to an invalid value"));
    ExpectChildren(inner, {});
    EXPECT_EQ(o->parent, nullptr);
    ExpectChildren(o, {inner});
}

// A track given to another sequence's or track's "tracks" leaves the list it
// stood in: that list closes up around it and the two never cross.
TEST_F(TrackList, TheTracksMemberMovesTracksBetweenLists) {
    pack::SequenceInfo first;
    first.name = "first";
    pack::SeqTrackInfo group = Track("GroupTrack", "group");
    group.children = {Track("GroupTrack", "child1"), Track("GroupTrack", "child2")};
    first.tracks = {Track("GroupTrack", "a1"), Track("GroupTrack", "a2"), Track("GroupTrack", "a3"), group};
    pack::SequenceInfo second;
    second.name = "second";
    second.tracks = {Track("GroupTrack", "b1")};
    ASSERT_TRUE(LoadSequences({first, second}));
    CSequence* seqA = SequenceManager::GetSequence(0);
    CSequence* seqB = SequenceManager::GetSequence(1);
    CSequenceBaseTrack* a1 = Named(seqA->lastTrack, "a1");
    CSequenceBaseTrack* a2 = Named(seqA->lastTrack, "a2");
    CSequenceBaseTrack* a3 = Named(seqA->lastTrack, "a3");
    CSequenceBaseTrack* g = Named(seqA->lastTrack, "group");
    CSequenceBaseTrack* b1 = Named(seqB->lastTrack, "b1");
    ASSERT_TRUE(a1 != nullptr && a2 != nullptr && a3 != nullptr && g != nullptr && b1 != nullptr);
    CSequenceBaseTrack* child1 = Named(g->lastChild, "child1");
    ASSERT_NE(child1, nullptr);
    CSequenceBaseTrack* child2 = Named(g->lastChild, "child2");

    // The middle track of one sequence joins the other's list.
    Set(seqB, "tracks", Objects({b1, a2}));
    EXPECT_EQ(Walk(seqA->lastTrack), (std::vector<CSequenceBaseTrack*>{g, a3, a1}));
    EXPECT_EQ(WalkBack(seqA->firstTrack), (std::vector<CSequenceBaseTrack*>{g, a3, a1}));
    EXPECT_EQ(GetObjects(seqB, "tracks"), (std::vector<ZBObjectBase*>{b1, a2}));
    EXPECT_EQ(Walk(seqB->lastTrack).size(), 2u);

    // A child of a track becomes a top-level track of the sequence.
    Set(seqB, "tracks", Objects({b1, a2, child1}));
    ExpectChildren(g, {child2});
    EXPECT_EQ(Walk(seqB->lastTrack).size(), 3u);
    EXPECT_EQ(WalkBack(seqB->firstTrack).size(), 3u);
}

}  // namespace
