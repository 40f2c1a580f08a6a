// The pictures the bar's buttons show: picture files, icons drawn on the blank button face.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

namespace qxbar {

// Side of a button picture in pixels.
inline constexpr int kButtonPictureSize = 32;

// The blank button picture: a light grey raised square of 32x32 with a 2-pixel
// bevel (white top and left; black outside and dark grey inside bottom and right).
// It is the background of every drawn icon and the picture of a failed one.
QImage BlankButtonFace();

// Replaces target with the picture a button shows for (file, icon number index).
// Files ending in .bmp, .wmf or .rle (any case) are shown as they are; .ico
// takes icon 0; anything else has its icon number index drawn on the blank
// face, scaled to 32x32 if needed. A file without a directory is looked for in
// the program's directory first. Returns 0 when the picture was loaded, 1 when
// the blank face was put in its place. A file with no such icon, or no icons
// at all, is no failure: the blank face and 0.
std::int16_t LoadButtonPicture(QImage& target, const QString& file, int index);

// The picture of button 0, the program's own icon: 32x32, or 16x16 when buttonSize is 16.
QImage ButtonZeroPicture(int buttonSize);

} // namespace qxbar
