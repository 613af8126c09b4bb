// A small game for the room tests: a package with a game header, a code
// table, a few objects and the rooms a test describes, loaded in-process as
// the runner loads a game file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/Startup.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/TestRooms.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Sequence.h"
#include "tools/pack/Pack.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

namespace roomtest {

// What the test game's routines did, in order.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Code entries of every test package, in this order (package code ids).
inline const std::vector<std::string>& CodeNames() {
    static const std::vector<std::string> names = {
        "kwl_Room_rmFirst_Create",      "kwl_RoomCC_rmFirst_0_Create", "kwl_RoomCC_rmFirst_1_Create",
        "kwl_RoomCC_rmFirst_2_Create",  "kwl_Object_oThing_PreCreate_0", "kwl_Object_oThing_Create_0",
    };
    return names;
}
constexpr int32_t kCodeRoom = 0;
constexpr int32_t kCodeInstance0 = 1;
constexpr int32_t kCodeInstance1 = 2;
constexpr int32_t kCodeInstance2 = 3;

constexpr int32_t kThing = 0;  // object with pre-create and create events
constexpr int32_t kOther = 1;

class RoomGame : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        Log().clear();
        g_LayerAssetHooks = LayerAssetHooks();
    }
    void TearDown() override {
        g_ErrorsThrow = false;
        g_LayerAssetHooks = LayerAssetHooks();
        Runner_Reset();
        Error_ClearLast();
    }

    // Builds and loads a package holding these rooms; the room order is the
    // rooms' indices unless given.
    bool Load(const std::vector<pack::RoomInfo>& rooms, std::vector<uint32_t> order = {}) {
        pack::Builder b;
        pack::GeneralInfo general;
        if (order.empty()) {
            for (size_t r = 0; r < rooms.size(); ++r) order.push_back(uint32_t(r));
        }
        general.roomOrder = order;
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, CodeNames());
        pack::ObjectInfo thing;
        thing.name = "oThing";
        thing.events = {{EVENT_PRECREATE, 0, 4, true}, {EVENT_CREATE, 0, 5, true}};
        pack::ObjectInfo other;
        other.name = "oOther";
        pack::WriteObjects(b, {thing, other});
        if (!sequences.empty() && !sequencesAfterRooms) pack::WriteSequences(b, sequences);
        pack::WriteRooms(b, rooms);
        if (!sequences.empty() && sequencesAfterRooms) pack::WriteSequences(b, sequences);
        m_package = b.Build();
        Runner_Reset();
        if (!LoadPackageReportsReturn(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        return true;
    }

    // Enters room index as room start does with a new room: the running copy,
    // its layer elements set up, then the placed instances' events and codes
    // in creation order, then the room's creation code.
    CRoom* Enter(int32_t index) {
        CRoom* room = testrooms::Instantiate(index);
        if (room == nullptr) return nullptr;
        testrooms::SetCurrent(index);
        room->SetupLayerElements();
        std::vector<int32_t> order;
        order.swap(room->creationOrder);
        for (int32_t id : order) {
            CInstance* inst = Instance_FindById(id);
            if (inst == nullptr || !inst->IsLive()) continue;
            inst->PerformEvent(inst, inst->objectIndex, EVENT_PRECREATE, 0, false);
            TempValue ignored;
            if (inst->preCreationCode != nullptr) CCode_Execute(inst, inst, inst->preCreationCode, &ignored.v, 0);
            inst->instanceFlags |= kInstCleanupAllowed;
            inst->PerformEvent(inst, inst->objectIndex, EVENT_CREATE, 0, false);
            if (inst->creationCode != nullptr) CCode_Execute(inst, inst, inst->creationCode, &ignored.v, 0);
        }
        TempValue ignored;
        if (room->creationCode != nullptr) CCode_Execute(nullptr, nullptr, room->creationCode, &ignored.v, 0);
        return room;
    }

    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    // Sequences the next Load writes, in the chunk before the rooms' unless
    // sequencesAfterRooms.
    std::vector<pack::SequenceInfo> sequences;
    bool sequencesAfterRooms = false;
};

// The element ids of a layer, in list order.
inline std::vector<int32_t> ElementIds(const CLayer* layer) {
    std::vector<int32_t> ids;
    for (const CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) ids.push_back(e->id);
    return ids;
}

// The layer depths of a room, in list order.
inline std::vector<int32_t> LayerDepths(const CRoom* room) {
    std::vector<int32_t> depths;
    for (const CLayer* l = room->layersHead; l != nullptr; l = l->next) depths.push_back(l->depth);
    return depths;
}

}  // namespace roomtest
