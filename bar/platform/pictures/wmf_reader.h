// Windows metafiles rendered to an image through libwmf.
#pragma once

#include "platform/pictures/byte_reader.h"

#include <QImage>

namespace qxbar {

// Largest side of a rendered metafile; bigger ones are scaled down to it.
inline constexpr int kMaxMetafileSide = 2048;

// True when bytes start like a metafile: the placeable header's key or a
// standard memory/disk metafile header.
bool LooksLikeWmf(Bytes bytes);

// True when the header's own sizes fit the bytes (a placeable header's
// units per inch are not 0; the largest record is no larger than the file).
bool WmfHeaderIsSane(Bytes bytes);

// The metafile drawn on white at size, stretched to it, when size is valid;
// else at 96 dpi (its placeable header gives the size). Either is kept within
// kMaxMetafileSide. Null when the header is not sane or libwmf cannot read it.
QImage RenderWmf(Bytes bytes, QSize size = {});

} // namespace qxbar
