// The bar window's surface: the choice of platform at start, and on a layer-shell compositor
// the panel module that shows the bar there.
#include "platform/desktop/bar_surface.h"

#include "platform/system/program.h"
#include "platform/wayland/panel_module.h"
#include "platform/x11/screens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace qxbar {

namespace {

// Set by ChooseBarPlatform and read by the functions after it; while it is null, they do nothing
// or return an empty value. A module stays loaded here even when its probe finds no layer shell,
// so a non-null pointer does not mean the bar is a panel.
const wayland::PanelModule* g_module = nullptr;
// True only once a probe has reached a compositor that offers the layer shell.
bool g_panel = false;

// The module beside the program (the build tree), else where the control libraries are
// installed. Opened once; null with *why said when it is not there or not this version.
const wayland::PanelModule* openPanelModule(QString* why) {
    const QString here = ProgramDirectory();
    const QStringList places = {QDir(here).filePath(QString::fromLatin1(wayland::kPanelModuleFile)),
                                QDir::cleanPath(here + u'/' + QStringLiteral(QXBAR_CONTROL_RELDIR) +
                                                u'/' +
                                                QString::fromLatin1(wayland::kPanelModuleFile))};
    QString errors;
    for (const QString& place : places) {
        // A missing file leaves errors alone, so a failure at the first place is still reported
        // when the second place has no file.
        if (!QFileInfo::exists(place))
            continue;
        // RTLD_NOW resolves the module's functions here, so an unresolved one fails the open with
        // a dlerror text instead of failing at a later call.
        void* handle = ::dlopen(QFile::encodeName(place).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            errors = QString::fromLocal8Bit(::dlerror());
            continue;
        }
        using Entry = const wayland::PanelModule* (*)();
        auto entry = reinterpret_cast<Entry>(::dlsym(handle, wayland::kPanelModuleEntry));
        const wayland::PanelModule* module = entry ? entry() : nullptr;
        // On a match the handle is deliberately left open, because closing it could unmap the code
        // behind the returned pointer.
        if (module && module->Version == wayland::kPanelModuleVersion)
            return module;
        errors = place + QStringLiteral(": not this program's Wayland module");
        ::dlclose(handle);
    }
    *why = errors.isEmpty() ? QStringLiteral("%1 is not installed beside the program")
                                  .arg(QString::fromLatin1(wayland::kPanelModuleFile))
                            : errors;
    return nullptr;
}

} // namespace

BarPlatformChoice ChooseBarPlatform() {
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    // With WAYLAND_DISPLAY set, an asked "xcb" returns here with no module loaded and the
    // environment untouched, while "wayland-egl" or an unset variable goes on to the probe.
    if (display.isEmpty() || (!asked.isEmpty() && !asked.startsWith("wayland")))
        return {};
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const QString where = QString::fromLocal8Bit(display);
    QString why;
    g_module = openPanelModule(&why);
    wayland::CompositorProbe probe;
    if (g_module)
        probe = g_module->Probe(display);
    // Qt reads QT_QPA_PLATFORM when the application object is built, so this choice has to come
    // before that.
    if (probe.Reachable && probe.LayerShell) {
        ::setenv("QT_QPA_PLATFORM", "wayland", 1);
        g_panel = true;
        return {};
    }
    if (x11)
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const QString then = x11 ? QStringLiteral(": the bar runs on the X display %1")
                                   .arg(qEnvironmentVariable("DISPLAY"))
                             : QStringLiteral(", and no X display (DISPLAY) is set");
    // The order matters: without a module no probe ran, so its results explain nothing and why is
    // the reason to give.
    if (!g_module)
        return {x11, QStringLiteral("no Wayland panel (%1)").arg(why) + then};
    if (probe.Reachable)
        return {x11, QStringLiteral("the Wayland compositor offers no layer shell "
                                    "(zwlr_layer_shell_v1)") +
                         (x11 ? QStringLiteral(": the bar runs through XWayland as an X11 panel")
                              : then)};
    // Both values go into one arg call, so a "%2" inside the display name is not taken for a
    // placeholder.
    return {x11,
            QStringLiteral("no Wayland compositor at \"%1\" (%2)").arg(where, probe.Error) + then};
}

bool BarOnWaylandPanel() {
    return g_panel;
}

void AttachBarSurface(QWidget* bar) {
    if (!g_panel || !g_module || !bar)
        return;
    QString error;
    // The module gets a function, not a fixed screen, so each call gives the bar's screen at that
    // moment. A failed attach is only reported.
    if (!g_module->Attach(
            bar, [] { return CurrentBarScreen().Screen; }, &error))
        std::fprintf(stderr, "qxbar: the bar shows as an ordinary window: %s\n", qPrintable(error));
}

void SetBarSurfacePlace(int location, int justification, bool reserveEdge) {
    if (g_module)
        g_module->SetPlace(location, justification, reserveEdge);
}

void SetBarSurfaceAbove(bool above) {
    if (g_module)
        g_module->SetAbove(above);
}

void LetStartedWindowHaveKeys() {
    if (g_module)
        g_module->LetKeyboardGo();
}

QByteArray NewActivationToken() {
    // Callers such as spawnApplication pass the token on unchecked, so an empty one is a normal
    // result.
    return g_module ? g_module->ActivationToken() : QByteArray();
}

} // namespace qxbar
