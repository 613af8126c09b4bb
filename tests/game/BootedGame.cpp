/*
 * The two routines defined here stand in for scripts only while the boot runs, and the data folder
 * lasts as long as its TempDataHome, so a caller makes that object before booting and destroys it
 * after resetting the runner.
 */
#include "tests/game/BootedGame.h"

#include <stdlib.h>

#include <filesystem>

#include "game/names/Names.h"
#include "runner/io/SaveArea.h"
#include "tests/game/ScriptSwap.h"
#include "tests/io/FileStateReset.h"

KWL_ROUTINE_NAMED(bootedgame_InputGlobal, "bootedgame_InputGlobal", 0) {
    Val state = Struct();
    state[on_steam_deck_] = false;
    Return(state);
}
KWL_ROUTINE_NAMED(bootedgame_ApplySetting, "bootedgame_ApplySetting", 3) {}

namespace gametest {

TempDataHome::TempDataHome(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
    // mkdtemp writes the real name over the X's in pattern; if it fails, m_root stays empty, ok()
    // is false and the environment is left alone.
    if (mkdtemp(pattern.data()) == nullptr) return;
    m_root = pattern;
    const char* old = getenv("XDG_DATA_HOME");
    m_hadData = old != nullptr;
    if (m_hadData) m_oldData = old;
    setenv("XDG_DATA_HOME", m_root.c_str(), 1);
}

TempDataHome::~TempDataHome() {
    if (m_root.empty()) return;
    iotest::ClearSaveArea();
    if (m_hadData) {
        setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    std::filesystem::remove_all(m_root);
}

void BootWithoutInputAndSettings(kwl::Frame& frame) {
    ScriptSwap input(input_global_, bootedgame_InputGlobal);
    ScriptSwap settings(menu_ApplySetting, bootedgame_ApplySetting);
    frame.Call(boot);
}

}  // namespace gametest
