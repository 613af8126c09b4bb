// What the settings file's and the save slots' loaders share: the record of
// a file's parsed text.
#pragma once

namespace kwl {
class Frame;
class Val;
}  // namespace kwl

namespace game::save {

// The writer writes one struct in an array: the first struct of the array is
// the record (undefined when there is none, or no array); *stray counts the
// other elements.
kwl::Val FirstRecord(kwl::Frame& f, kwl::Val parsed, int* stray);

}  // namespace game::save
