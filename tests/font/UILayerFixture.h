// A small game for the UI-layer tests: a 640 x 480 first room and a 320 x 240
// second one, an object with a
// 50 x 25 sprite, and the UI layers a test describes, loaded and started in
// process; plus calls of registered built-ins.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/font/FlexPanel.h"
#include "runner/font/UILayer.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/run/ConsoleCapture.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Sequence.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Chunks_UILayer.h"
#include "tools/pack/Pack.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"
#include "tests/support/BuiltinCall.h"

namespace uitest {

constexpr int32_t kWidget = 0;       // object with the sprite
constexpr int32_t kWideSprite = 0;   // 50 x 25, origin (0, 0)

// A 50 x 25 sprite with its box set, origin (0, 0) and no frames.
inline pack::SpriteInfo WideSpriteInfo(const char* name) {
    pack::SpriteInfo wide;
    wide.name = name;
    wide.width = 50;
    wide.height = 25;
    wide.bboxMode = 2;
    wide.bboxRight = 49;
    wide.bboxBottom = 24;
    return wide;
}

class UIGame : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        // The tests read the last error: one a test of another fixture left
        // (the font table's refused font) must not count as theirs.
        Error_ClearLast();
    }
    void TearDown() override {
        g_ErrorsThrow = false;
        Runner_Reset();
        Error_ClearLast();
    }

    // Loads the game with these UI layers (none and no chunk without
    // writeChunk), code entries naming compiled routines and instances placed
    // in room 0; starts room 0.
    bool Load(const std::vector<pack::UILayerInfo>& layers, bool writeChunk = true,
              const std::vector<std::string>& code = {}, const std::vector<pack::RoomInstanceInfo>& placed = {}) {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder = {0};
        pack::WriteGeneral(b, general);
        if (!code.empty()) pack::WriteCode(b, code);
        pack::ObjectInfo widget;
        widget.name = "oWidget";
        widget.sprite = kWideSprite;
        if (physicsWidget) {
            widget.usesPhysics = true;
            widget.shape = 1;
            widget.vertices = {{0, 0}, {50, 0}, {50, 25}, {0, 25}};
        }
        std::vector<pack::ObjectInfo> objects = {widget};
        objects.insert(objects.end(), moreObjects.begin(), moreObjects.end());
        pack::WriteObjects(b, objects);
        std::vector<pack::SpriteInfo> sprites = {WideSpriteInfo("sWide")};
        sprites.insert(sprites.end(), moreSprites.begin(), moreSprites.end());
        pack::WriteSprites(b, sprites);
        if (!sequences.empty()) pack::WriteSequences(b, sequences);
        pack::RoomInfo room;
        room.name = "rmUI";
        room.instances = placed;
        room.physicsWorld = physicsWidget;
        room.viewsEnabled = !views.empty();
        room.views = views;
        pack::RoomInfo next;
        next.name = "rmNext";
        next.width = 320;
        next.height = 240;
        pack::WriteRooms(b, {room, next});
        if (writeChunk) pack::WriteUILayers(b, layers);
        m_package = b.Build();
        Runner_Reset();
        if (!LoadPackageReportsReturn(m_package.data(), m_package.size())) {
            ADD_FAILURE() << console.text;
            return false;
        }
        Run_SetRunning(false);
        BeforeStart();
        Run_Start();  // the first room: the UI layers attach
        return true;
    }

    // Objects the package holds after the widget (indices from 1).
    std::vector<pack::ObjectInfo> moreObjects;
    // Sprites the package holds after the wide one (indices from 1).
    std::vector<pack::SpriteInfo> moreSprites;
    // Sequences the package holds (no chunk when empty).
    std::vector<pack::SequenceInfo> sequences;
    // The widget uses physics (a 50 x 25 box) and room 0 has a physics world.
    bool physicsWidget = false;
    // Room 0's views (views are enabled when there are any).
    std::vector<pack::RoomViewInfo> views;
    // Runs after the package is loaded, before the game starts.
    virtual void BeforeStart() {}

    ConsoleCapture console;
    std::vector<uint8_t> m_package;
};

using testcall::CallValue;
inline double Call(const char* name, std::vector<RValue> args) {
    RValue v = CallValue(name, std::move(args));
    const double d = Value_Kind(&v) == VALUE_UNDEFINED ? -999 : Value_ToReal(&v);
    Value_Free(&v);
    return d;
}
inline RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}
inline RValue Str(const char* text) {
    RValue v;
    Value_InitString(&v, text);
    return v;
}
inline RValue Node(int32_t id) {
    RValue v;
    Value_InitRefTyped(&v, REF_FLEXPANEL, id);
    return v;
}
inline RValue Undefined() {
    RValue v;
    Value_InitUndefined(&v);
    return v;
}
// A new node from JSON text; its id, or -1.
inline int32_t MakeNode(const char* json) {
    RValue v = CallValue("flexpanel_create_node", {Str(json)});
    const int32_t id = Value_Kind(&v) == VALUE_REF ? Value_RefIndex(&v) : -1;
    Value_Free(&v);
    return id;
}

// A member of a struct value as text ("" when absent, numbers printed).
inline std::string Member(const RValue& s, const char* key) {
    if (Value_Kind(&s) != VALUE_OBJECT) return "<no struct>";
    RValue* v = s.obj->FindVarByName(key);
    if (v == nullptr) return "";
    if (Value_Kind(v) == VALUE_STRING) return Value_GetText(v);
    char text[64];
    snprintf(text, sizeof text, "%g", Value_ToReal(v));
    return text;
}

}  // namespace uitest
