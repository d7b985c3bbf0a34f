#pragma once
#include <string>

namespace underdig {

// Writes every picture of the atlas into dir as <name>.png, plus
// contact_sheet.png with all of them in a grid at four times their size.
// Creates dir when missing. False when any file could not be written.
bool DumpArt(const std::string& dir);

}  // namespace underdig
