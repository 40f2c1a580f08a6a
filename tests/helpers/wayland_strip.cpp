// Shows a strip of three coloured thirds (red, green, blue) as a layer-shell panel through
// the bar's own Wayland surface, and writes every pointer and key event it gets to a file.
//   wayland_strip [--location N] [--justification N] [--size WxH] [--at X,Y] [--no-reserve]
//                 [--output NAME] [--bottom] [--keyboard] [--record FILE]
// Exit status: 0 when told to quit (SIGTERM), 2 without a compositor or layer shell, 3 when
// the compositor went away.
#include "platform/wayland/panel_surface.h"
#include "platform/wayland/wayland_connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSocketNotifier>
#include <QStringList>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace qxbar::wayland;

namespace {

// Index 0 is the read end, watched by the notifier in main; index 1 is the write end, used by
// onSignal.
int gSignalPipe[2];

// Only write() is called here because it may be used in a signal handler, unlike Qt's own
// functions; the quitting itself happens on the event loop.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = write(gSignalPipe[1], &c, 1);
}

// Draws in device pixels: a 300x34 bar at scale 2 gives a 600x68 image with thirds of 200 pixels.
QImage strip(QSize logical, int scale) {
    QImage image(logical * scale, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = image.width();
    p.fillRect(0, 0, w / 3, image.height(), QColor(255, 0, 0));
    // The middle third takes what the division leaves over: a width of 301 gives 100, 101 and 100,
    // so no column stays unpainted.
    p.fillRect(w / 3, 0, w - 2 * (w / 3), image.height(), QColor(0, 255, 0));
    p.fillRect(w - w / 3, 0, w / 3, image.height(), QColor(0, 0, 255));
    return image;
}

const char* kindName(PointerEvent::Kind k) {
    switch (k) {
    case PointerEvent::Kind::Enter:
        return "enter";
    case PointerEvent::Kind::Leave:
        return "leave";
    case PointerEvent::Kind::Motion:
        return "motion";
    case PointerEvent::Kind::Press:
        return "press";
    case PointerEvent::Kind::Release:
        return "release";
    case PointerEvent::Kind::Wheel:
        return "wheel";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LayerPlacementRequest request;
    request.Width = 300;
    request.Height = 34;
    QString outputName, recordPath;
    PanelLayer layer = PanelLayer::Top;
    bool keyboard = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Empty when the option stands last; toInt() then yields 0, so a closing "--location"
        // means location 0.
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == "--location")
            request.Location = next.toInt(), ++i;
        else if (a == "--justification")
            request.Justification = next.toInt(), ++i;
        else if (a == "--size") {
            // "300x34" splits into 300 and 34; without an "x" the second section is empty and the
            // height becomes 0.
            request.Width = next.section('x', 0, 0).toInt();
            request.Height = next.section('x', 1, 1).toInt();
            ++i;
        } else if (a == "--at") {
            request.X = next.section(',', 0, 0).toInt();
            request.Y = next.section(',', 1, 1).toInt();
            ++i;
        } else if (a == "--no-reserve")
            request.ReserveEdge = false;
        else if (a == "--output")
            outputName = next, ++i;
        else if (a == "--bottom")
            layer = PanelLayer::Bottom;
        else if (a == "--keyboard")
            keyboard = true;
        else if (a == "--record")
            recordPath = next, ++i;
        else {
            std::fprintf(stderr, "wayland_strip: unknown argument %s\n", qPrintable(a));
            return 64;
        }
    }

    QString error;
    auto connection = WaylandConnection::Open(QString(), &error);
    if (!connection) {
        std::fprintf(stderr, "wayland_strip: %s\n", qPrintable(error));
        return 2;
    }
    if (!connection->HasLayerShell()) {
        std::fprintf(stderr, "wayland_strip: the compositor has no layer shell\n");
        return 2;
    }

    // An unset or non-numeric XCURSOR_SIZE is passed on as 0.
    connection->SetCursorTheme(qgetenv("XCURSOR_THEME"),
                               qEnvironmentVariableIntValue("XCURSOR_SIZE"));

    QFile record(recordPath);
    // Opened for appending, so a second run adds to the same file. Without --record the file stays
    // closed and note() does nothing.
    if (!recordPath.isEmpty() && !record.open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(stderr, "wayland_strip: cannot write %s\n", qPrintable(recordPath));
        return 64;
    }
    auto note = [&record](const QString& line) {
        if (!record.isOpen())
            return;
        record.write(line.toUtf8() + '\n');
        // Flushed line by line, so a reader can follow the events while the strip is still
        // running.
        record.flush();
    };

    // Declared after connection, so it is destroyed first and the connection it was given outlives
    // it.
    PanelSurface panel(*connection);
    panel.SetOutput(outputName);
    panel.SetPlacement(request);
    panel.SetLayer(layer);
    panel.SetKeyboardInteractive(keyboard);
    // The picture keeps the size asked for, while the "configured" line reports the surface's own
    // size, so the two may differ.
    const QSize barSize(request.Width, request.Height);
    // The callbacks capture locals of main by reference, which holds because they stay alive
    // throughout app.exec(). The strip is presented before the line is noted, so a reader who sees
    // "configured" knows the picture has been handed over.
    panel.Ready = [&] {
        panel.Present(strip(barSize, panel.Scale()));
        note(QStringLiteral("configured %1x%2 bar-at %3,%4 scale %5 output %6")
                 .arg(panel.SurfaceSize().width())
                 .arg(panel.SurfaceSize().height())
                 .arg(panel.BarPlace().X)
                 .arg(panel.BarPlace().Y)
                 .arg(panel.Scale())
                 .arg(panel.OutputName()));
    };
    // The image is redrawn at the new scale, not stretched, so the thirds keep sharp edges.
    panel.ScaleChanged = [&](int scale) {
        panel.Present(strip(barSize, scale));
        note(QStringLiteral("scale %1").arg(scale));
    };
    panel.Pointer = [&](const PointerEvent& e) {
        note(QStringLiteral("%1 button=%2 buttons=%3 at=%4,%5 mods=%6 delta=%7,%8")
                 .arg(kindName(e.Type))
                 .arg(int(e.Button))
                 .arg(int(e.Buttons))
                 .arg(e.Position.x())
                 .arg(e.Position.y())
                 .arg(int(e.Modifiers))
                 .arg(e.AngleDelta.x())
                 .arg(e.AngleDelta.y()));
    };
    // The key code is written in hex, so the A key (Qt::Key_A) reads "qt=0x41". The text is filled
    // in last, so a typed percent sign cannot be taken for a placeholder by a later arg().
    panel.Key = [&](const KeyEvent& e) {
        note(QStringLiteral("key %1 qt=0x%2 mods=%3 text=%4")
                 .arg(e.Pressed ? "press" : "release")
                 .arg(int(e.Key), 0, 16)
                 .arg(int(e.Modifiers))
                 .arg(e.Text));
    };
    panel.Closed = [&] { note(QStringLiteral("closed")); };
    // exit(3) makes app.exec() return 3, so the record still gets its "exit 3" line before main
    // returns.
    connection->Disconnected = [&](const QString& why) {
        note(QStringLiteral("disconnected ") + why);
        std::fprintf(stderr, "wayland_strip: compositor gone: %s\n", qPrintable(why));
        app.exit(3);
    };
    // Writes one line with all current outputs, each as name@scale, for example "outputs DP-1@1
    // DP-2@2".
    connection->OutputsChanged = [&] {
        QStringList names;
        for (const OutputInfo& o : connection->Outputs())
            names << QStringLiteral("%1@%2").arg(o.Name).arg(o.Scale);
        note(QStringLiteral("outputs ") + names.join(' '));
    };

    // SIGTERM ends the loop cleanly, through a pipe read on the loop like the socket.
    if (pipe2(gSignalPipe, O_CLOEXEC) == 0) {
        auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&] { app.exit(0); });
        // The handlers go in only once the pipe and its notifier exist, so a signal always has
        // somewhere to write. If the pipe cannot be made, both signals keep their default action
        // and end the process without an "exit" line.
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    // Shown only after every callback is set, so the first configure finds Ready in place.
    panel.Show();
    const int status = app.exec();
    note(QStringLiteral("exit %1").arg(status));
    return status;
}
