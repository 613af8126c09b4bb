// A small game for the sequence tests: a package with animation curves and
// sequences built with the package builder, loaded in-process; members read
// and written the way game code reaches them; runtime error reports captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Variable.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTrack.h"
#include "runner/sequence/TrackEvalNode.h"
#include "tests/code/ValueFixtures.h"
#include "tests/object/ObjectFixture.h"
#include "tools/pack/Chunks_Sequence.h"

namespace seqtest {

using pack::SeqWord;

// Channel record words.
inline pack::SeqKeyInfo Key(std::vector<SeqWord> words) { return pack::SeqKeyInfo{std::move(words), false, {}}; }
// A keyframe lasts 1 and does not stretch unless told otherwise, so a caller that tests only times
// and keys can leave both out.
inline pack::SeqKeyframeInfo Frame(float time, std::vector<pack::SeqKeyInfo> keys, float length = 1,
                                   bool stretch = false) {
    pack::SeqKeyframeInfo k;
    k.time = time;
    k.length = length;
    k.stretch = stretch;
    k.channels = std::move(keys);
    return k;
}
inline pack::SeqTrackInfo Track(const std::string& kind, const std::string& name,
                                std::vector<pack::SeqKeyframeInfo> keyframes = {}) {
    pack::SeqTrackInfo t;
    // The record carries the prefixed type name: kind "RealTrack" is written as "GMRealTrack".
    // Callers pass the kind without the prefix.
    t.typeName = "GM" + kind;
    t.name = name;
    t.keyframes = std::move(keyframes);
    return t;
}

// A linear "position" track (parameter 14) with one keyframe {x, y} per time.
struct PositionKey {
    float time, x, y;
};
// Each entry becomes one keyframe with two keys, channel 0 for x and channel 1 for y. {5, 3, 4}
// gives a frame at time 5 whose keys hold 3 and 4, and the one length applies to all frames.
inline pack::SeqTrackInfo Position(std::vector<PositionKey> keys, float length = 1) {
    std::vector<pack::SeqKeyframeInfo> frames;
    for (const PositionKey& k : keys) {
        frames.push_back(Frame(k.time,
                               {Key({SeqWord::I(0), SeqWord::F(k.x), SeqWord::I(0), SeqWord::I(-1)}),
                                Key({SeqWord::I(1), SeqWord::F(k.y), SeqWord::I(0), SeqWord::I(-1)})},
                               length));
    }
    pack::SeqTrackInfo t = Track("RealTrack", "position", std::move(frames));
    t.subType = 14;
    t.interpolation = 1;
    return t;
}

class SequenceGame : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        // The report list is a global that outlives each test, so it is emptied before the handler
        // goes in; otherwise Reported could match text left by an earlier test.
        vt::g_reports.clear();
        Error_SetReportHandler(vt::CaptureReport);
    }
    void TearDown() override {
        // The handler comes out before the base tears down, so errors raised during teardown are
        // not added to the list.
        Error_SetReportHandler(nullptr);
        Game::TearDown();
    }

    // Loads a game whose package holds these curves and sequences (either
    // chunk left out when its list is empty).
    bool LoadSequences(const std::vector<pack::SequenceInfo>& sequences, const std::vector<pack::CurveInfo>& curves = {},
                       std::vector<std::string> code = {}) {
        // The callback captures the arguments by reference, so it is valid only while this call
        // runs. Curves are written ahead of sequences.
        return Load({}, 1, std::move(code), [&](pack::Builder& b) {
            if (!curves.empty()) pack::WriteAnimCurves(b, curves);
            if (!sequences.empty()) pack::WriteSequences(b, sequences);
        });
    }

    // The caller owns the returned value and must pass it to Value_Free, as the typed getters
    // below do.
    static RValue Get(ZBObjectBase* o, const char* member, int64_t index = kIndexWholeValue) {
        RValue result = vt::Undefined();
        Variable_GetFromObject(o, Variable_GetMemberId(o, member), int32_t(index), &result, false, false);
        return result;
    }
    static double GetReal(ZBObjectBase* o, const char* member, int64_t index = kIndexWholeValue) {
        RValue v = Get(o, member, index);
        const double d = Value_ToReal(&v);
        Value_Free(&v);
        return d;
    }
    static std::string GetText(ZBObjectBase* o, const char* member) {
        RValue v = Get(o, member);
        // The text is copied into a std::string before the value is freed, because the pointer
        // belongs to the value. Null text comes back as an empty string.
        std::string s = Value_GetText(&v) != nullptr ? Value_GetText(&v) : "";
        Value_Free(&v);
        return s;
    }
    // The objects of an array member, in order.
    static std::vector<ZBObjectBase*> GetObjects(ZBObjectBase* o, const char* member) {
        RValue v = Get(o, member);
        std::vector<ZBObjectBase*> out;
        // A member that is not an array gives an empty list. An element that is not an object
        // becomes nullptr instead of being skipped, so positions in the result match the array.
        if (Value_Kind(&v) == VALUE_ARRAY && v.arr != nullptr) {
            for (int32_t i = 0; i < v.arr->length; ++i) {
                const RValue* e = &v.arr->elements[i];
                out.push_back(Value_Kind(e) == VALUE_OBJECT ? e->obj : nullptr);
            }
        }
        Value_Free(&v);
        return out;
    }
    static void Set(ZBObjectBase* o, const char* member, RValue value, int64_t index = kIndexWholeValue) {
        o->SetVariable(Variable_GetMemberId(o, member), int32_t(index), &value);
    }
    // An array value of numbers.
    static RValue Numbers(std::initializer_list<double> values) {
        RValue a = vt::Undefined();
        int32_t i = 0;
        for (double d : values) {
            RValue* slot = Array_PrepareForWrite(&a, i++);
            Value_InitReal(slot, d);
        }
        return a;
    }
    // An array value of objects.
    static RValue Objects(const std::vector<ZBObjectBase*>& objects) {
        RValue a = vt::Undefined();
        // The array is made up front, so an empty list still gives an array of length 0. Numbers,
        // in contrast, returns its starting value untouched when given no numbers.
        a.kind = VALUE_ARRAY;
        a.arr = Array_Create();
        for (size_t i = 0; i < objects.size(); ++i) {
            RValue* slot = Array_PrepareForWrite(&a, int32_t(i));
            Value_InitObject(slot, objects[i]);
        }
        return a;
    }
    // Calls a built-in; the caller frees the result.
    static RValue Call(const char* name, std::vector<RValue> args) {
        int32_t id = -1;
        BuiltinRoutine routine = nullptr;
        // EXPECT is used because ASSERT needs a function returning void. After an unknown name the
        // call goes on, and the null check below keeps an absent routine from being called.
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        Builtin_GetEntry(id, nullptr, &routine, nullptr);
        RValue result = vt::Undefined();
        if (routine != nullptr) routine(&result, nullptr, nullptr, int(args.size()), args.data());
        // The arguments are used up here, so a value handed to Call must not be freed or used
        // again by the caller.
        for (RValue& a : args) Value_Free(&a);
        return result;
    }
    static double CallReal(const char* name, std::vector<RValue> args) {
        RValue r = Call(name, std::move(args));
        const double d = Value_ToReal(&r);
        Value_Free(&r);
        return d;
    }
    static bool Reported(const std::string& text) {
        // A report matches when it contains the text anywhere, so tests can give just the telling
        // part of a message.
        for (const std::string& r : vt::g_reports)
            if (r.find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace seqtest
