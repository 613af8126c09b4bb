// debug_event's resource counts on the headless device: the live surfaces,
// vertex buffers, audio emitters and fonts that game code made are counted.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/code/Code_Object.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/run/CodeLoad.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/sprite/SpriteGfxFixture.h"

namespace {

using vt::Real;

// Vertex buffers and emitters live in tables shared by the whole process, so both ends of a test
// empty them.
class DebugEventCounts : public spritetest::SpriteGfxTest {
protected:
    void SetUp() override {
        SpriteGfxTest::SetUp();
        Builtins_RegisterAll();
        // The test expects a count of 0 and a highest index of -1, which buffers left by earlier
        // tests would spoil.
        VertexBuffer_DeleteAll();
        // Sound starts as the game's preparation starts it.
        Audio_Init();
    }
    void TearDown() override {
        AudioFrontEnd_Reset();
        VertexBuffer_DeleteAll();
        SpriteGfxTest::TearDown();
    }
    // A built-in's result as a number.
    static double Number(const char* name, std::initializer_list<RValue> args) {
        // The result is freed here, after its number has been read. Arguments are not, so a caller
        // that passes a text frees it itself, as Counts does.
        RValue r = gfxtest::Call(name, args);
        const double n = Value_ToReal(&r);
        Value_Free(&r);
        return n;
    }
    // The silent report's struct members, by name.
    static std::map<std::string, double> Counts() {
        RValue command = vt::Text("ResourceCounts");
        RValue r = gfxtest::Call("debug_event", {command, vt::Bool(1)});
        Value_Free(&command);
        std::map<std::string, double> out;
        for (const char* name : {"surfaceCount", "vertexBufferCount", "vertexBufferMaxIndex",
                                 "vertexBufferArrayAllocatedSize", "audioEmitterCount", "audioEmitterMaxIndex",
                                 "audioEmitterArrayAllocatedSize", "fontCount"}) {
            RValue* member = r.obj != nullptr ? r.obj->FindVarByName(name) : nullptr;
            // A missing member reads as -100, because -1 is a real answer: the highest index of an
            // empty table.
            out[name] = member != nullptr ? Value_ToReal(member) : -100;
        }
        // The members belong to the struct, so it may go only after their numbers are copied out.
        Value_Free(&r);
        return out;
    }
};

TEST_F(DebugEventCounts, LiveSurfacesVertexBuffersEmittersAndFontsAreCounted) {
    // Fonts and emitters may exist before the test, so their counts are compared with this first
    // reading and not with fixed numbers.
    const std::map<std::string, double> before = Counts();
    EXPECT_EQ(before.at("surfaceCount"), 0);
    EXPECT_EQ(before.at("vertexBufferCount"), 0);
    EXPECT_EQ(before.at("vertexBufferMaxIndex"), -1);

    const double surface = Number("surface_create", {Real(8), Real(8)});
    Number("surface_create", {Real(4), Real(4)});
    for (int i = 0; i < 3; ++i) Number("vertex_create_buffer", {});
    // Deleting the middle one of buffers 0, 1 and 2 makes the two figures differ: the count falls
    // to 2 while the highest index stays 2.
    Number("vertex_delete_buffer", {Real(1)});
    const double first = Number("audio_emitter_create", {});
    const double second = Number("audio_emitter_create", {});
    ASSERT_GE(first, 0);
    // Of the two new emitters one stays alive, so the count must rise by exactly one.
    Number("audio_emitter_free", {Real(first)});
    // A font made from a sprite taken from the first surface.
    const double sprite = Number("sprite_create_from_surface", {spritetest::SurfaceRef(int32_t(surface)), Real(0),
                                                                Real(0), Real(8), Real(8), vt::Bool(0), vt::Bool(0),
                                                                Real(0), Real(0)});
    ASSERT_GE(sprite, 0);
    ASSERT_GE(Number("font_add_sprite", {Real(sprite), Real(32), vt::Bool(1), Real(1)}), 0);

    const std::map<std::string, double> after = Counts();
    // Still two: making the sprite did not use up the surface it was taken from.
    EXPECT_EQ(after.at("surfaceCount"), 2);
    EXPECT_EQ(after.at("vertexBufferCount"), 2);
    EXPECT_EQ(after.at("vertexBufferMaxIndex"), 2);
    // The table grows to 32 slots at first, then doubles.
    EXPECT_EQ(after.at("vertexBufferArrayAllocatedSize"), 32);
    EXPECT_EQ(after.at("audioEmitterCount"), before.at("audioEmitterCount") + 1);
    EXPECT_GE(after.at("audioEmitterMaxIndex"), second);
    EXPECT_GT(after.at("audioEmitterArrayAllocatedSize"), second);
    EXPECT_EQ(after.at("fontCount"), before.at("fontCount") + 1);

    // The report's lines carry the same numbers.
    ConsoleCapture console;
    RValue command = vt::Text("ResourceCounts");
    // Without the second argument the event prints its lines, which the capture collects.
    RValue r = gfxtest::Call("debug_event", {command});
    Value_Free(&command);
    Value_Free(&r);
    EXPECT_NE(console.text.find("VertexBuffers : 2 (Max Index 2 Allocated Size 32)\n"), std::string::npos)
        << console.text;
    EXPECT_NE(console.text.find("Surfaces: 2\n"), std::string::npos) << console.text;
    Number("audio_emitter_free", {Real(second)});

    // The freed slot 1 is taken first; the 33rd live buffer doubles the table.
    EXPECT_EQ(Number("vertex_create_buffer", {}), 1);
    // Buffers 0 to 2 are live again, so 29 more fill the slots up to 31. A full table does not
    // grow yet.
    for (int i = 3; i < 32; ++i) Number("vertex_create_buffer", {});
    EXPECT_EQ(Counts().at("vertexBufferArrayAllocatedSize"), 32);
    // Index 32 is the first that 32 slots cannot hold, so this call brings the growth to 64.
    EXPECT_EQ(Number("vertex_create_buffer", {}), 32);
    const std::map<std::string, double> grown = Counts();
    EXPECT_EQ(grown.at("vertexBufferArrayAllocatedSize"), 64);
    EXPECT_EQ(grown.at("vertexBufferCount"), 33);
}

}  // namespace
