// Readying what a setup dialog's first opening would wait for, once, when the bar is reached.
#include "dialogs/dialog_warm_up.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <glib.h>
#include <malloc.h>

namespace qxbar {

namespace {

bool g_scheduled = false;
bool g_done = false;

// The bar's first paint and the window manager's answers come first.
constexpr qint64 kQuietMs = 400;

// What the start allocated and freed (the INI's parse, the pictures' decoding) stays in the
// heap otherwise.
void trimHeap() {
    malloc_trim(0);
}

gboolean trimWhenIdle(gpointer) {
    trimHeap();
    return G_SOURCE_REMOVE;
}

gboolean warmUpWhenIdle(gpointer) {
    WarmUpDialogs();
    return G_SOURCE_REMOVE;
}

// On GLib's loop (Qt's own unless QT_NO_GLIB is set) an idle source runs only when nothing
// else waits; on Qt's own loop the moment has to do.
void atLowestPriority(GSourceFunc step) {
    auto* loop = QAbstractEventDispatcher::instance();
    if (loop && loop->inherits("QEventDispatcherGlib"))
        g_idle_add_full(G_PRIORITY_LOW, step, nullptr, nullptr);
    else
        step(nullptr);
}

// Waits on the bar for the pointer or the keyboard, once, then goes.
class ReachWatcher : public QObject {
  public:
    explicit ReachWatcher(QWidget* bar) : QObject(bar) {
        m_sinceShown.start();
        bar->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Enter || type == QEvent::WindowActivate || type == QEvent::FocusIn) {
            watched->removeEventFilter(this);
            const qint64 wait = std::max<qint64>(0, kQuietMs - m_sinceShown.elapsed());
            QTimer::singleShot(int(wait), [] { atLowestPriority(warmUpWhenIdle); });
            deleteLater();
        }
        return false;
    }

  private:
    QElapsedTimer m_sinceShown;
};

} // namespace

bool WarmUpDialogs() {
    if (g_done)
        return false;
    g_done = true;
    {
        // A group box with a caption, a label and a check box: its frame is the style's
        // picture (read through the image plug-ins), the texts bring up the dialog font with
        // the glyphs of every printable ASCII letter. Drawn, never shown: no window is made.
        QString letters;
        for (char16_t c = u' '; c < u'\x7f'; ++c)
            letters += QChar(c);
        QGroupBox group(letters);
        auto* layout = new QVBoxLayout(&group);
        layout->addWidget(new QLabel(letters, &group));
        layout->addWidget(new QCheckBox(QStringLiteral("&Always On Top"), &group));
        group.adjustSize();
        QImage canvas(group.size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        group.render(&canvas);
    }
    trimHeap();
    return true;
}

bool DialogWarmUpDone() {
    return g_done;
}

void ScheduleDialogWarmUp(QWidget* bar) {
    if (g_scheduled || g_done || !bar)
        return;
    g_scheduled = true;
    new ReachWatcher(bar);
    QTimer::singleShot(int(kQuietMs), [] { atLowestPriority(trimWhenIdle); });
}

} // namespace qxbar
