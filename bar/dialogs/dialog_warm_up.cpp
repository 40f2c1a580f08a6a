// Readying what a setup dialog's first opening would wait for, once, while the bar is idle.
#include "dialogs/dialog_warm_up.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <glib.h>
#include <malloc.h>

namespace qxbar {

namespace {

bool g_scheduled = false;
bool g_done = false;

// Long enough for the bar's first paint and the window manager's answers to come first.
constexpr int kQuietMs = 400;

gboolean warmUpWhenIdle(gpointer) {
    WarmUpDialogs();
    return G_SOURCE_REMOVE;
}

} // namespace

bool WarmUpDialogs() {
    if (g_done)
        return false;
    g_done = true;
    {
        // A group box with a caption and a check box: its frame is the style's picture (read
        // through the image plug-ins), its title the bold dialog font, its check box the plain
        // one. Drawn, never shown: no window is made.
        QGroupBox group(QStringLiteral(" Button "));
        auto* layout = new QVBoxLayout(&group);
        layout->addWidget(new QLabel(QStringLiteral("Comman&d Line:"), &group));
        layout->addWidget(new QCheckBox(QStringLiteral("Always On &Top"), &group));
        group.adjustSize();
        QImage canvas(group.size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        group.render(&canvas);
    }
    // What start-up allocated and freed (the INI's parse, the pictures' decoding) stays in the
    // heap otherwise.
    malloc_trim(0);
    return true;
}

bool DialogWarmUpDone() {
    return g_done;
}

void ScheduleDialogWarmUp() {
    if (g_scheduled)
        return;
    g_scheduled = true;
    QTimer::singleShot(kQuietMs, [] {
        // On GLib's loop (Qt's own unless QT_NO_GLIB is set) an idle source runs only when
        // nothing else waits; on Qt's own loop the quiet moment has to do.
        auto* loop = QAbstractEventDispatcher::instance();
        if (loop && loop->inherits("QEventDispatcherGlib"))
            g_idle_add_full(G_PRIORITY_LOW, warmUpWhenIdle, nullptr, nullptr);
        else
            WarmUpDialogs();
    });
}

} // namespace qxbar
