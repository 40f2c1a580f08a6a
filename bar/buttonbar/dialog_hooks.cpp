// The dialogs the bar opens, reached through hooks that the dialogs' layer sets at start.
#include "buttonbar/dialog_hooks.h"

namespace qxbar {

namespace {
DialogHooks g_hooks;
}

void SetDialogHooks(const DialogHooks& hooks) {
    g_hooks = hooks;
}

// Without hooks (a program that holds no dialogs) a request to open one does nothing.
void OpenSelector() {
    if (g_hooks.selector)
        g_hooks.selector();
}

void OpenTypeProgram() {
    if (g_hooks.typeProgram)
        g_hooks.typeProgram();
}

void OpenAbout() {
    if (g_hooks.about)
        g_hooks.about();
}

void OpenBarSetup() {
    if (g_hooks.barSetup)
        g_hooks.barSetup();
}

void OpenButtonSetup(int button) {
    if (g_hooks.buttonSetup)
        g_hooks.buttonSetup(button);
}

void ConfigurationReloaded() {
    if (g_hooks.configurationReloaded)
        g_hooks.configurationReloaded();
}

QString AddDroppedLaunchers(const QStringList& files) {
    return g_hooks.addLaunchers ? g_hooks.addLaunchers(files) : QString();
}

QString MoveButtonOnBar(int from, int to) {
    return g_hooks.moveButton ? g_hooks.moveButton(from, to) : QString();
}

bool SettleUnsavedEdits(const QString& ending, bool mayAsk) {
    return g_hooks.settleUnsavedEdits ? g_hooks.settleUnsavedEdits(ending, mayAsk) : true;
}

} // namespace qxbar
