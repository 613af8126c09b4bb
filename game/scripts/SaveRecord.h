// What the settings file's and the save slots' loaders share: the record of
// a file's parsed text.
#pragma once

namespace kwl {
class Frame;
class Val;
struct Name;
}  // namespace kwl

namespace game::save {

// The writer writes one struct in an array: the first struct of the array is
// the record (undefined when there is none, or no array); *stray counts the
// other elements, but for the structs after it when laterRecords counts
// those.
kwl::Val FirstRecord(kwl::Frame& f, kwl::Val parsed, int* stray, int* laterRecords = nullptr);

// Keeps a damaged file under another name before its own is written again:
// a copy, or for a file past the largest record read, the file itself
// renamed (it is never read whole). Desktop only: elsewhere nothing.
void KeepDamaged(kwl::Frame& f, const kwl::Val& name, const kwl::Val& kept);

// The text of a declared member name, for the loaders' debug lines.
kwl::Val NameText(const kwl::Name& name);

}  // namespace game::save
