// The pictures the bar's buttons show: picture files, icons drawn on the blank button face.
#pragma once

#include "model/settings.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace qxbar {

// Side of a button picture in pixels at the default button size (32).
inline constexpr int kButtonPictureSize = 32;

// What a button's picture is made for: the button's side in pixels and the
// device pixel ratio of its screen. The picture has DeviceSide() pixels a side
// and carries the ratio, so that it is drawn 1:1 in device pixels.
struct PictureScale {
    int ButtonSize = kButtonPictureSize;
    qreal DevicePixelRatio = 1.0;

    int DeviceSide() const;
    bool operator==(const PictureScale&) const = default;
};

// The scale of buttonSize pixels on the screen widget is shown on (the primary
// screen's when widget is null).
PictureScale ButtonPictureScale(int buttonSize, const QWidget* widget);

// True when picture was made for scale: its pixels and ratio are those of scale.
bool IsMadeFor(const QImage& picture, const PictureScale& scale);

// A PNG the program ships (a resource path), read by libpng alone.
QImage ShippedPng(const QString& path);

// The blank button picture: a light grey raised square with a bevel of two rings
// (white top and left; black outside and dark grey inside bottom and right). At
// 32 device pixels each ring is one pixel wide; at other sizes the rings grow with
// the side as the stretched 32-pixel face would, whole pixels each. It is the
// background of every drawn icon and the picture of a failed one.
QImage BlankButtonFace(const PictureScale& scale = {});

// Replaces target with the picture a button of scale shows for (file, icon
// number index). Files ending in .bmp, .wmf or .rle (any case) are shown as
// they are: bitmaps at their own size (the control stretches them smoothly), a
// metafile at its own size for 32 device pixels and drawn at the button's
// device size otherwise. .ico takes icon 0; anything else has its icon number
// index drawn on the blank face: the image best for the device size (see
// ExtractIcon), scaled smoothly to it if needed. At a button of 32 at ratio 1
// every picture is what a 32x32 picture box of the Windows bar gave. A file without a
// directory is looked for in the program's directory first. Returns 0 when the
// picture was loaded, 1 when the blank face was put in its place. A file with
// no such icon, or no icons at all, is no failure: the blank face and 0.
std::int16_t LoadButtonPicture(QImage& target, const QString& file, int index,
                               const PictureScale& scale = {});

// The picture a button of scale shows for icon, the one routine behind the bar's buttons and the
// button setup's preview, so the two always agree: the blank face for an empty icon file, else
// LoadButtonPicture's picture. Returns LoadButtonPicture's answer, 0 for an empty file.
std::int16_t ButtonIconPicture(QImage& target, const ButtonIcon& icon, const PictureScale& scale);

// The chevron that stands in the last place of a bar whose buttons do not all fit: two
// arrowheads on the blank face pointing along the bar (right, or down when vertical), black
// with a white rim, so they read on any face and in any palette, drawn at the device size.
QImage ChevronPicture(const PictureScale& scale, bool vertical);

// The picture of button 0, the program's own icon at the button's device size;
// at a button size of 16 and ratio 1 the 16x16 one, at 32 and ratio 1 the 32x32 one.
QImage ButtonZeroPicture(const PictureScale& scale);

// Puts the picture of the bar's button b (config().ButtonIcons[b]) on it, made for the
// button's size on its screen: an empty icon file shows the blank face, anything else
// LoadButtonPicture's picture, the blank face when that fails. Returns LoadButtonPicture's
// answer (1: the blank face stands in for a picture that could not be loaded), 0 for an
// empty icon file and for a button the bar does not show.
std::int16_t ShowButtonPicture(int b);
// The picture button b shows at scale, made as ShowButtonPicture makes it (through an open
// ButtonPictureMemo too), for a face that is not on the bar (the chevron's pop-up).
std::int16_t MakeButtonPicture(int b, const PictureScale& scale, QImage& picture);

// While one is open on the GUI thread, ShowButtonPicture makes the picture of each (icon file,
// icon number, scale) once and gives later buttons naming the same icon that picture and answer.
// A load holds one, so its buttons see one version of each file; the next load reads them anew.
class ButtonPictureMemo {
  public:
    ButtonPictureMemo();
    ~ButtonPictureMemo();
    ButtonPictureMemo(const ButtonPictureMemo&) = delete;
    ButtonPictureMemo& operator=(const ButtonPictureMemo&) = delete;

    struct Made {
        QImage picture;
        std::int16_t result = 0;
    };
    const Made* find(const QString& key) const;
    void keep(const QString& key, Made made);

  private:
    ButtonPictureMemo* m_outer;
    QHash<QString, Made> m_made;
};

} // namespace qxbar
