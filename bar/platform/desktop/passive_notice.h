// A passive pop-up beside a widget: a short text that takes no focus and goes by itself.
#pragma once

#include <QString>

class QWidget;

namespace qxbar {

// Shows text just below anchor (above it when the screen has no room there), as a tool-tip
// window the window manager never focuses: the bar keeps its keys. It goes away after
// timeoutMs or at a click on it; a newer notice replaces it.
void ShowPassiveNotice(const QString& text, QWidget* anchor, int timeoutMs = 6000);
// The notice on screen now, or nullptr; for tests.
QWidget* PassiveNotice();

} // namespace qxbar
