// A small game for the asset and resource built-in tests: a package with
// objects, sprites, a tileset, paths, timelines, scripts and rooms whose names
// overlap where the lookup order matters, optional TAGS and LANG chunks,
// loaded in-process and started as the runner starts a game file. Built-ins
// are called by name with argument values made here.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Value.h"
#include "runner/room/Asset.h"
#include "runner/room/Room.h"
#include "runner/run/Startup.h"
#include "tests/run/ConsoleCapture.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Background.h"
#include "tools/pack/Chunks_Particle.h"
#include "tools/pack/Chunks_Path.h"
#include "tools/pack/Chunks_Shader.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Chunks_Timeline.h"
#include "tools/pack/Pack.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

namespace assettest {

// Indices of the test package's assets.
constexpr int32_t kBase = 0, kChild = 1, kGrand = 2, kSharedObject = 3, kEmptyObject = 4;  // objects
constexpr int32_t kPlayerSprite = 0, kSharedSprite = 1, kEmptySprite = 2, kOnlySprite = 3;  // sprites
constexpr int32_t kTiles = 0;                                                                // tilesets
constexpr int32_t kRoute = 0;                                                                // paths
constexpr int32_t kIntro = 0;                                                                // timelines
constexpr int32_t kAddScript = 0, kEmptyScript = 1, kMakerScript = 2;                       // scripts
constexpr int32_t kFirstRoom = 0;                                                            // rooms
constexpr int32_t kGlowShader = 1, kSharedShader = 2;                                       // shaders
constexpr int32_t kSmokeSystem = 1, kSparksSystem = 2;  // particle systems (slot 0 is empty)

// A script value released when it leaves scope; made from C++ values.
struct Arg {
    RValue v;
    Arg(double d) { Value_InitReal(&v, d); }
    Arg(const char* text) { Value_InitString(&v, text); }
    Arg(const Arg& o) { Value_CopyInto(&v, &o.v); }
    Arg& operator=(const Arg&) = delete;
    explicit Arg(const RValue& raw) { Value_CopyInto(&v, &raw); }
    ~Arg() { Value_Free(&v); }
    static Arg Ref(uint32_t type, int32_t index) {
        Arg a(0.0);
        Value_InitRefTyped(&a.v, type, index);
        return a;
    }
    static Arg Undefined() {
        Arg a(0.0);
        Value_InitUndefined(&a.v);
        return a;
    }
    static Arg Struct() {
        Arg a(0.0);
        Value_MakeStruct(&a.v);
        return a;
    }
    // An array of the values; no values gives an array without elements.
    static Arg Array(std::vector<Arg> values) {
        Arg a(0.0);
        a.v.kind = VALUE_ARRAY;
        a.v.flags = 0;
        a.v.arr = Array_Create();
        for (size_t i = values.size(); i-- > 0;) Value_SetArrayElement(&a.v, &values[i].v, nullptr, int32_t(i));
        return a;
    }

    uint32_t Kind() const { return Value_Kind(&v); }
    double Real() const { return Value_AsReal(&v); }
    std::string Text() const { return Kind() == VALUE_STRING ? Value_GetText(&v) : "<not a string>"; }
    uint32_t RefType() const { return Kind() == VALUE_REF ? Value_RefType(&v) : 0; }
    int32_t RefIndex() const { return Value_RefIndex(&v); }
    int32_t Length() const { return Kind() == VALUE_ARRAY && v.arr != nullptr ? v.arr->length : -1; }
    Arg At(int32_t i) const { return Arg(v.arr->elements[i]); }
};

// Calls built-in `name` with self and other null; gives its result.
inline Arg Call(const char* name, std::vector<Arg> args = {}) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    Arg result = Arg::Undefined();
    if (id < 0) return result;
    std::vector<RValue*> raw;
    for (Arg& a : args) raw.push_back(&a.v);
    Builtin_CallByIndex(nullptr, nullptr, &result.v, int(raw.size()), id, raw.empty() ? nullptr : raw.data());
    return result;
}

// What one call reported: the last runtime error text ("" for none).
inline std::string LastError() { return Error_LastText(); }

// Shaders (entries that hold only a build error, so no graphics device is
// needed) and particle system resources with an empty slot first. The shader
// kSharedShader and the system kSmokeSystem share a name: the lookup order
// gives the shader.
inline void WriteShadersAndParticleSystems(pack::Builder& b) {
    pack::ShaderInfo blur;
    blur.error = "not built in this test";
    blur.name = "shBlur";
    pack::ShaderInfo glow = blur;
    glow.name = "shGlow";
    pack::ShaderInfo shared = blur;
    shared.name = "psSmoke";
    pack::WriteShaders(b, {blur, glow, shared});
    pack::ParticleSystemInfo empty;
    empty.present = false;
    pack::ParticleSystemInfo smoke;
    smoke.name = "psSmoke";
    pack::ParticleSystemInfo sparks;
    sparks.name = "psSparks";
    pack::WriteParticleSystems(b, {empty, smoke, sparks});
}

struct Extra {
    // Chunks a test adds to the package (TAGS, LANG, ...).
    void (*write)(pack::Builder& b) = nullptr;
    std::vector<std::string> code;                // code entries after the scripts'
    std::vector<pack::ScriptInfo> moreScripts;    // after the three of the fixture
    // The scripts' routines are ScriptBuiltinsTest's: a program without that
    // file loads the package without scripts.
    bool scripts = true;
};

class AssetGame : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        Error_ClearLast();
        m_errorBase = Error_ReportCount();
    }
    // Runtime errors reported since the test started.
    int Reports() const { return Error_ReportCount() - m_errorBase; }
    void TearDown() override {
        g_ErrorsThrow = false;
        Runner_Reset();
        Error_ClearLast();
    }

    bool Load(const Extra& extra = {}) {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder = {0};
        pack::WriteGeneral(b, general);
        std::vector<std::string> code;
        std::vector<pack::ScriptInfo> scripts;
        if (extra.scripts) {
            code = {"kwl_Script_scr_add", "kwl_Script_Maker"};
            scripts = {{"scr_add", 0, false}, {"", 0, true}, {"Maker", 1, false}};
        }
        code.insert(code.end(), extra.code.begin(), extra.code.end());
        pack::WriteCode(b, code);
        scripts.insert(scripts.end(), extra.moreScripts.begin(), extra.moreScripts.end());
        pack::WriteScripts(b, scripts);

        std::vector<pack::ObjectInfo> objects(5);
        objects[kBase].name = "oBase";
        objects[kBase].solid = true;
        objects[kBase].sprite = kPlayerSprite;
        objects[kChild].name = "oChild";
        objects[kChild].parent = kBase;
        objects[kChild].persistent = true;
        objects[kChild].mask = kSharedSprite;
        objects[kGrand].name = "oGrand";
        objects[kGrand].parent = kChild;
        objects[kGrand].visible = false;
        objects[kGrand].usesPhysics = true;
        objects[kSharedObject].name = "shared";
        objects[kEmptyObject].present = false;
        pack::WriteObjects(b, objects);

        std::vector<pack::SpriteInfo> sprites(4);
        sprites[kPlayerSprite].name = "sPlayer";
        sprites[kPlayerSprite].width = 16;
        sprites[kPlayerSprite].height = 8;
        sprites[kPlayerSprite].originX = 3;
        sprites[kPlayerSprite].originY = 4;
        sprites[kPlayerSprite].bboxMode = 2;
        sprites[kPlayerSprite].bboxLeft = 1;
        sprites[kPlayerSprite].bboxTop = 2;
        sprites[kPlayerSprite].bboxRight = 14;
        sprites[kPlayerSprite].bboxBottom = 6;
        sprites[kPlayerSprite].playbackSpeed = 12;
        sprites[kPlayerSprite].playbackSpeedType = 1;
        sprites[kSharedSprite].name = "shared";
        sprites[kEmptySprite].present = false;
        sprites[kOnlySprite].name = "sOnly";
        pack::WriteSprites(b, sprites);

        pack::BackgroundInfo tiles;
        tiles.name = "tsGround";
        tiles.tileWidth = 8;
        tiles.tileHeight = 8;
        tiles.tileHSeparator = 1;
        tiles.tileVSeparator = 2;
        tiles.tileColumns = 4;
        tiles.tileCount = 4;
        tiles.framesPerTile = 3;
        tiles.frameLength = 250000;
        // tile 0: not animated (first 0); tile 1: shows only itself; tile 2: 2, 3;
        // tile 3: 3, 1, 2 (full list, no 0)
        tiles.frames = {0, 0, 0, 1, 1, 0, 2, 3, 0, 3, 1, 2};
        pack::WriteBackgrounds(b, {tiles});

        pack::PathInfo route;
        route.name = "pRoute";
        route.points = {{0, 0, 100}, {10, 0, 100}};
        pack::PathInfo emptyPath;
        emptyPath.present = false;
        pack::WritePaths(b, {route, emptyPath});

        pack::WriteTimelines(b, {{true, "tlIntro", {}}});

        pack::RoomInfo room;
        room.name = "rmFirst";
        pack::WriteRooms(b, {room});
        if (extra.write != nullptr) extra.write(b);
        m_package = b.Build();
        Runner_Reset();
        if (!LoadPackageReportsReturn(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        return true;
    }

    // The console's text less the lines runtime error reports print.
    std::string Printed() const {
        std::string out;
        size_t at = 0;
        while (at < console.text.size()) {
            size_t end = console.text.find('\n', at);
            end = end == std::string::npos ? console.text.size() : end + 1;
            if (console.text.compare(at, 11, "ERROR!!! ::") != 0) out += console.text.substr(at, end - at);
            at = end;
        }
        return out;
    }

    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    int m_errorBase = 0;
};

}  // namespace assettest
