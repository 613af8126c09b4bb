// What the menu's events share: the binding array each row of the
// rebinding pages edits, by the row's label key.
#pragma once

#include "game/names/Names.h"

// The global binding array of a rebinding row's key; null for a key that is
// no rebinding row.
const kwl::Global* MenuBindingArray(const kwl::In& key);
