// Decoding the pictures of a 20-button bar at button sizes 32 and 64 (ratio 1) and 32 at ratio 2.
//   picture_bench [FIXTURE_DIR]  (the icon fixtures; prints the median ms of 21 rounds per size)
#include "buttonbar/button_pictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(QXBAR_ICONS);
    // Every kind a bar is likely to show, cycled over the 20 buttons.
    const struct {
        const char* file;
        int index;
    } kinds[] = {{"multi.ico", 0}, {"steps.ico", 0}, {"three.exe", 1}, {"three16.exe", 2},
                 {"shape.svg", 0}, {"green.png", 0}, {"small.xpm", 0}, {"picture.bmp", 0},
                 {"rect.wmf", 0},  {"sizes.ico", 0}};
    const qxbar::PictureScale scales[] = {{32, 1.0}, {64, 1.0}, {32, 2.0}};
    for (const qxbar::PictureScale& scale : scales) {
        std::vector<double> times;
        int failed = 0;
        for (int round = 0; round < 21; ++round) {
            QElapsedTimer t;
            t.start();
            for (size_t b = 0; b < 20; ++b) {
                const auto& kind = kinds[b % std::size(kinds)];
                QImage picture;
                failed +=
                    qxbar::LoadButtonPicture(picture, dir + "/" + kind.file, kind.index, scale);
            }
            times.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::sort(times.begin(), times.end());
        std::printf("20 button pictures at %d px, ratio %.0f (%d device px): median %.2f ms "
                    "(min %.2f, max %.2f), %d failed\n",
                    scale.ButtonSize, scale.DevicePixelRatio, scale.DeviceSide(),
                    times[times.size() / 2], times.front(), times.back(), failed);
    }
    return 0;
}
