// Windows metafiles rendered to an image through libwmf.
#pragma once

#include "platform/byte_reader.h"

#include <QImage>

namespace qxbar {

// Largest side of a rendered metafile; bigger ones are scaled down to it.
inline constexpr int kMaxMetafileSide = 2048;

// True when bytes start like a metafile: the placeable header's key or a
// standard memory/disk metafile header.
bool LooksLikeWmf(Bytes bytes);

// The metafile drawn at 96 dpi (its placeable header gives the size) on white;
// null when libwmf cannot read it.
QImage RenderWmf(Bytes bytes);

} // namespace qxbar
