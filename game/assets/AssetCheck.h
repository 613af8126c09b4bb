// Start-up's check of the loaded package against the game's asset table:
// every asset the game's code names must be in the package at its index,
// with its name and of its kind, and objects with their parents. The game's
// code installs the check (Runner_SetPackageCheck), so a package that lacks
// an asset, or names one otherwise, stops the start with a list of each.
#pragma once

#include <string>
#include <vector>

namespace game::assets {

struct Table;

// What the loaded package lacks or holds otherwise than `table` says, one
// line each; empty when it matches. Sounds are checked in every audio state:
// through the audio engine while it runs, else by the package's sound names.
std::vector<std::string> CheckLoadedPackage(const Table& table);

}  // namespace game::assets
