// Icon resources of PE programs and libraries (PE32 and PE32+).
#pragma once

#include "platform/pictures/ico_reader.h"

namespace qxbar {

// Offset of the new-style header an MZ file points to; 0 when bytes are no MZ file.
std::uint32_t NewHeaderOffset(Bytes file);

// True when bytes are an MZ file with a "PE\0\0" header.
bool LooksLikePe(Bytes file);

// Collects the icon groups and icon images of a PE file. False (out empty)
// when the file is no PE file; a PE file without resources gives true and none.
bool ReadPeIcons(Bytes file, ModuleIcons& out);

} // namespace qxbar
