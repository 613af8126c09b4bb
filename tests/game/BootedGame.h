// The stand-in game as the stage tests start it: a save area of its own
// under a temporary data folder, and the boot script run with the input
// library's state and the settings left out.
#pragma once

#include <string>

namespace kwl {
class Frame;
}

namespace gametest {

// XDG_DATA_HOME points at a new temporary folder while this lives; the old
// value comes back and the folder goes when it ends.
class TempDataHome {
public:
    explicit TempDataHome(const char* prefix);
    ~TempDataHome();
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;
    bool ok() const { return !m_root.empty(); }
    const std::string& root() const { return m_root; }

private:
    std::string m_root;
    std::string m_oldData;
    bool m_hadData = false;
};

// Runs the boot script in frame, with the input library's global state and
// the settings' application swapped for stand-ins.
void BootWithoutInputAndSettings(kwl::Frame& frame);

}  // namespace gametest
