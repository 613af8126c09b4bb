// Finds asset numbers a game file keeps for itself: a number written where
// the file takes an asset, or a constant of its own set to a number and used
// there. Game code names every asset through the asset table's constants, so
// that a wrong number does not compile; this scan keeps it so.
#pragma once

#include <string>
#include <vector>

namespace game::scan {

struct Finding {
    int line = 0;          // 1-based, in the scanned text
    std::string what;      // the number or the constant's name
    std::string context;   // the call or comparison that takes it
};

// Scans one source text. `shared` is the text of the game headers it
// includes, whose constants count as the file's own.
std::vector<Finding> LocalAssetNumbers(const std::string& text, const std::string& shared = {});

}  // namespace game::scan
