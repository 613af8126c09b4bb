// A copy of the game's asset table whose rows a test may change, to write a
// package that differs from the game's or to check the game's package
// against a table that differs from it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "runner/run/Startup.h"
#include "tools/pack/Pack.h"

namespace gametest {

struct TableCopy {
    TableCopy() : table(game::assets::Game()) {
        objects.assign(table.objects.begin(), table.objects.end());
        rooms.assign(table.rooms.begin(), table.rooms.end());
        sounds.assign(table.sounds.begin(), table.sounds.end());
        events.assign(table.events.begin(), table.events.end());
        objectSprites.assign(table.objectSprites.begin(), table.objectSprites.end());
        flags.assign(table.flags.begin(), table.flags.end());
        textureGroups.assign(table.textureGroups.begin(), table.textureGroups.end());
        instances.assign(table.instances.begin(), table.instances.end());
        Bind();
    }
    void Bind() {
        table.objects = {objects.data(), objects.size()};
        table.rooms = {rooms.data(), rooms.size()};
        table.sounds = {sounds.data(), sounds.size()};
        table.events = {events.data(), events.size()};
        table.objectSprites = {objectSprites.data(), objectSprites.size()};
        table.flags = {flags.data(), flags.size()};
        table.textureGroups = {textureGroups.data(), textureGroups.size()};
        table.instances = {instances.data(), instances.size()};
    }
    // Leaves out the objects from `index` on, with their events and flags.
    void DropObjectsFrom(int32_t index) {
        std::erase_if(objects, [&](const game::assets::ObjectRow& o) { return o.index >= index; });
        std::erase_if(events, [&](const game::assets::EventRow& e) { return e.object >= index; });
        std::erase_if(objectSprites, [&](const game::assets::ObjectSpriteRow& s) { return s.object >= index; });
        std::erase_if(flags, [&](const game::assets::FlagRow& f) { return f.object >= index; });
        Bind();
    }
    // The package written from the table as it stands.
    std::vector<uint8_t> Package(const game::PackageOptions& options = {}) const {
        pack::Builder builder;
        game::WritePackage(builder, table, options);
        return builder.Build();
    }
    game::assets::ObjectRow& Object(int32_t index) {
        return *std::find_if(objects.begin(), objects.end(),
                             [&](const game::assets::ObjectRow& o) { return o.index == index; });
    }
    game::assets::Table table;
    std::vector<game::assets::ObjectRow> objects;
    std::vector<game::assets::RoomRow> rooms;
    std::vector<game::assets::SoundRow> sounds;
    std::vector<game::assets::EventRow> events;
    std::vector<game::assets::ObjectSpriteRow> objectSprites;
    std::vector<game::assets::FlagRow> flags;
    std::vector<game::assets::TextureGroupRow> textureGroups;
    std::vector<game::assets::InstanceRow> instances;
};

// The package written from the table of a fixture type that holds one
// (`table`), once per program: a fixture whose table is the same in every case
// need not write it in every case.
template <class Fixture>
const std::vector<uint8_t>& PackageOnce() {
    static const std::vector<uint8_t> package = [] {
        const Fixture fixture;
        pack::Builder builder;
        game::WritePackage(builder, fixture.table);
        return builder.Build();
    }();
    return package;
}

// The runner's check of a package against the game's asset table, set
// aside while this lives: a fixture that starts the runner on a package
// written from a changed copy holds one.
class PackageCheckOff {
public:
    PackageCheckOff() : m_check(Runner_SetPackageCheck(nullptr)) {}
    ~PackageCheckOff() { Runner_SetPackageCheck(m_check); }
    PackageCheckOff(const PackageCheckOff&) = delete;
    PackageCheckOff& operator=(const PackageCheckOff&) = delete;

private:
    Runner_PackageCheck m_check;
};

}  // namespace gametest
