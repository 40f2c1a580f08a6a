// Icon resources of NE (16-bit Windows) programs and libraries.
#pragma once

#include "platform/pictures/ico_reader.h"

namespace qxbar {

// True when bytes are an MZ file with an "NE" header.
bool LooksLikeNe(Bytes file);

// Collects the icon groups and icon images of an NE file. False (out empty)
// when the file is no NE file; one without resources gives true and none.
bool ReadNeIcons(Bytes file, ModuleIcons& out);

} // namespace qxbar
