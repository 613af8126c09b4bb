// The stand-in shaders on the headless device: each compiles, declares the
// uniforms the game's code looks up by name, and draws a sprite's texture
// unchanged, as drawing with no shader does.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Shader.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/DrawStateReset.h"
#include "tests/support/SurfaceReset.h"
#include "tests/support/InProcessRunner.h"

using namespace game;
using namespace game::assets;

namespace {

// Wraps a plain number as a built-in's argument, so handles, indices and coordinates are all
// passed as reals.
RValue Number(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

// Calls a built-in by name; the result is a number or a reference.
RValue Call(const char* name, std::initializer_list<RValue> args = {}) {
    // An initializer_list only gives const elements, so the arguments are copied into an array the
    // routine can be handed by pointer and count.
    std::vector<RValue> argv(args);
    int32_t id = -1;
    BuiltinRoutine routine = nullptr;
    // EXPECT rather than ASSERT, because gtest's fatal checks cannot be used in a function that
    // returns a value. An unknown name is recorded as a failure and the code runs on; while
    // routine is still null the call is skipped and the result stays undefined.
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue result;
    Value_InitUndefined(&result);
    if (routine != nullptr) routine(&result, nullptr, nullptr, int(argv.size()), argv.data());
    return result;
}

class GameShaders : public ::testing::Test {
protected:
    void SetUp() override {
        // The subsystems and the 64 x 64 device are made once for the whole program, the package
        // is loaded again for each test. The flag is set last: if the device fails, the ASSERT
        // leaves SetUp early and the next test tries again.
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0));
            initialised = true;
        }
        m_package = BuildPackage();
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        GR_BeginFrame();
        drawtest::ResetDrawState();
        // With blending off, the pixel read back is the colour the shader put out, not a mix with
        // the black surface, so colours can be compared exactly.
        m_blend = RenderStateManager::GetState(RS_ALPHABLENDENABLE);
        RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
    }
    void TearDown() override {
        // The draws of the tests after this one blend as before.
        RenderStateManager::SetState(RS_ALPHABLENDENABLE, m_blend);
        Surface_ReleaseAllTextures();
        surfacetest::ResetSurfaces();
        Runner_Reset();
        Error_ClearLast();
    }

    // Sprite `sprite` drawn at (8, 8) on a black 32 x 32 surface with shader
    // `shader` (-1 none); the colour at (x, y) as 0xBBGGRR.
    uint32_t DrawnColour(int32_t shader, int32_t sprite, int x, int y) {
        RValue surface = Call("surface_create", {Number(32), Number(32)});
        RValue targetSet = Call("surface_set_target", {surface});
        EXPECT_EQ(Value_ToReal(&targetSet), 1.0);
        Draw_Clear(0);
        if (shader >= 0) Call("shader_set", {Number(shader)});
        RValue current = Call("shader_current");
        // With -1 this also proves that an earlier call's shader_reset took effect.
        EXPECT_EQ(Value_ToReal(&current), double(shader));
        Call("draw_sprite", {Number(sprite), Number(0), Number(8), Number(8)});
        if (shader >= 0) Call("shader_reset");
        Call("surface_reset_target");
        RValue pixel = Call("surface_getpixel", {surface, Number(x), Number(y)});
        return uint32_t(Value_ToReal(&pixel));
    }

    // Constructed with the fixture, before SetUp, so the messages of the package load are captured
    // too.
    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    // gtest runs TearDown even when SetUp stops at an ASSERT, so this holds a usable state to
    // restore if the real one was never read.
    uint32_t m_blend = 1;
};

// The fill of a placeholder as the draw colour reads it (0xBBGGRR).
uint32_t FillAsDrawn(int32_t sprite) {
    // Red and blue change places and green stays: 0xFF8040 becomes 0x4080FF.
    const uint32_t rgb = PlaceholderColour(sprite, 0);
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16;
}

TEST_F(GameShaders, EveryShaderCompilesAndDeclaresTheUniformsTheGameLooksUp) {
    const Table& table = Game();
    for (int32_t i = 0; i < table.shaderCount; ++i) {
        int stage = -1;
        // The table's row number serves as the shader's index; a null error means there is nothing
        // to report.
        EXPECT_EQ(Shader_GetError(i, &stage), nullptr) << i << ": " << console.text;
        RValue compiled = Call("shader_is_compiled", {Number(i)});
        EXPECT_EQ(Value_ToReal(&compiled), 1.0) << i;
    }
    EXPECT_EQ(console.text.find("Invalid shader"), std::string::npos) << console.text;
    for (const UniformRow& u : table.uniforms) {
        EXPECT_GE(Shader_GetUniform(u.shader, u.name), 0) << u.shader << " " << u.name;
    }
    // Names the game does not use are not there.
    EXPECT_EQ(Shader_GetUniform(12, "time"), -1);
}

TEST_F(GameShaders, AStandInShaderDrawsTheSpriteAsNoShaderDoes) {
    const int32_t sprite = 5;
    const uint32_t plain = DrawnColour(-1, sprite, 14, 14);
    // Ties the reference to the known fill. Without it, draws that all left the surface black
    // would still equal each other.
    EXPECT_EQ(plain, FillAsDrawn(sprite));
    for (int32_t shader : {0, 9, 12}) {
        SCOPED_TRACE(shader);
        EXPECT_EQ(DrawnColour(shader, sprite, 14, 14), plain);
        EXPECT_EQ(DrawnColour(shader, sprite, 8, 8), DrawnColour(-1, sprite, 8, 8));  // the border
    }
}

TEST_F(GameShaders, BootKeepsTheHandleOfEachUniformOfItsOwnShader) {
    Runner_StartGame();
    if (CurrentRoom == nullptr) Room_Start(rmBoot, true);
    ASSERT_NE(CurrentRoom, nullptr);
    // The room's first active instance serves as both self and other for the script call below.
    CInstance* splash = CurrentRoom->activeHead;
    ASSERT_NE(splash, nullptr);
    kwl::Frame frame("shadertest", splash, splash);
    frame.Call(scripts::boot);
    // Names several shaders share: each handle is its own shader's.
    struct Row {
        const kwl::Global& handle;
        int32_t shader;
        const char* name;
    };
    // "time", for instance, is looked up in shaders 11, 13 and 14, and each has a global of its
    // own.
    const Row rows[] = {
        {g::u_pixelH_Outline, 9, "pixelH"},         {g::u_pixelH_Wave, 14, "pixelH"},
        {g::u_time_Wave, 14, "time"},               {g::u_time_Wave_Distortion, 13, "time"},
        {g::u_time_Wave_Distortion_Alpha, 11, "time"}, {g::u_Alpha_Alpha, 0, "alpha"},
        {g::u_Alpha_Wave_Distortion_Alpha, 11, "alpha"}, {g::u_Intensity_Fog, 4, "intensity"},
        {g::u_Intensity_Light, 6, "intensity"},     {g::u_WaveY_Wave_Distortion_Ice, 12, "uniform_waveY"},
    };
    for (const Row& r : rows) {
        const int32_t expected = Shader_GetUniform(r.shader, r.name);
        // A missing uniform gives -1, so without this check a global also holding -1 would pass
        // the comparison below.
        EXPECT_GE(expected, 0) << r.handle.text;
        EXPECT_EQ(ToReal(frame.global[r.handle]), double(expected)) << r.handle.text;
    }
    // TearDown does not end the room, so the test does it before Runner_Reset runs.
    Room_End(false);
}

}  // namespace
