#include "game/assets/AssetCheck.h"

#include "game/assets/Assets.h"
#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/AudioPackage.h"
#include "runner/base/Console.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Asset.h"
#include "runner/run/Startup.h"

namespace game::assets {

namespace {

class Checker {
public:
    explicit Checker(const Table& table) : m_table(table) {}

    // The asset of `kind` at `index` must exist and be named `name`, and
    // looking the name up must find that asset, not one of an earlier kind.
    void Named(Kind kind, int32_t index, const std::string& name) {
        const char* held = Asset_GetName(index, int32_t(kind));
        if (held == nullptr) {
            Problem(kind, index, name, "missing");
            return;
        }
        if (name != held) {
            Problem(kind, index, name, std::string("named \"") + held + "\" in the package");
            return;
        }
        int32_t foundKind = -1;
        const int32_t found = Asset_FindByName(name.c_str(), &foundKind);
        if (found != index || foundKind != int32_t(kind)) {
            Problem(kind, index, name,
                    "its name finds " + std::string(Asset_GetKindName(foundKind)) + " " + std::to_string(found));
        }
    }

    // The asset's name as its own table holds it (null: missing) must be `name`.
    void Held(Kind kind, int32_t index, const std::string& name, const char* held) {
        if (held == nullptr) {
            Problem(kind, index, name, "missing");
        } else if (name != held) {
            Problem(kind, index, name, std::string("named \"") + held + "\" in the package");
        }
    }

    void Run() {
        for (const ObjectRow& o : m_table.objects) {
            const std::string name = PackageName(m_table, Kind::Object, o.index);
            Named(Kind::Object, o.index, name);
            const CObject* object = Object_FindByIndex(o.index);
            if (object != nullptr && object->parentIndex != o.parent) {
                Problem(Kind::Object, o.index, name,
                        "has parent " + std::to_string(object->parentIndex) + ", not " + std::to_string(o.parent));
            }
        }
        for (const RoomRow& r : m_table.rooms) Named(Kind::Room, r.index, r.name);
        for (int32_t i = 0; i < m_table.spriteCount; ++i) Named(Kind::Sprite, i, PackageName(m_table, Kind::Sprite, i));
        // Shaders through their own table: the lookup across kinds does not
        // reach them.
        for (int32_t i = 0; i < m_table.shaderCount; ++i) {
            const std::string name = PackageName(m_table, Kind::Shader, i);
            Held(Kind::Shader, i, name, Shader_Exists(i) ? Shader_GetName(i) : nullptr);
        }
        // Texture groups by name, as texture_prefetch looks them up.
        for (const TextureGroupRow& g : m_table.textureGroups) {
            if (TextureGroup_Find(g.name, nullptr) == nullptr)
                problems.push_back(std::string("texture group ") + g.name + ": missing");
        }
        // Sounds are looked up through the audio engine while it runs; in any
        // other audio state by the names the package's sound chunk gives.
        const bool audio = Audio_GetState() == kAudioRunning;
        for (int32_t i = 0; i < m_table.soundCount; ++i) {
            const std::string name = PackageName(m_table, Kind::Sound, i);
            if (audio) {
                Named(Kind::Sound, i, name);
                continue;
            }
            Held(Kind::Sound, i, name, Sound_PackageName(i));
        }
    }

    std::vector<std::string> problems;

private:
    void Problem(Kind kind, int32_t index, const std::string& name, const std::string& what) {
        problems.push_back(std::string(KindName(kind)) + " " + name + " (" + std::to_string(index) + "): " + what);
    }
    const Table& m_table;
};

// The check start-up runs on the game's own table.
bool CheckGamePackage() {
    const std::vector<std::string> problems = CheckLoadedPackage(Game());
    if (problems.empty()) return true;
    Console_Printf("The game file lacks assets the game's code names, or holds them otherwise:\n");
    for (const std::string& p : problems) Console_Printf("  %s\n", p.c_str());
    return false;
}

[[maybe_unused]] const bool kCheckInstalled = (Runner_SetPackageCheck(CheckGamePackage), true);

}  // namespace

std::vector<std::string> CheckLoadedPackage(const Table& table) {
    Checker checker(table);
    checker.Run();
    return checker.problems;
}

}  // namespace game::assets
