// The program's help: HTML pages shipped under share/qxbar/help, shown in one help window.
#pragma once

#include <QString>

class QWidget;

namespace qxbar {

// Opens the help window at the page for a help context number (0 or an unknown number: the
// contents page) and brings it to the front.
void ShowHelp(int context);
// Opens the help window at the tutorial.
void ShowTutorial();
// Makes F1 in form open the help at context; the active window's context is also what
// "QXBAR HELP" opens.
void InstallF1Help(QWidget* form, int context);
// The help context of a window (0 when it has none).
int HelpContext(const QWidget* form);

// File name of the page for a context number, relative to the help directory.
QString HelpPageForContext(int context);
// The directory that holds the pages.
QString HelpDirectory();
// The help window, null until help was first shown.
QWidget* HelpWindow();

} // namespace qxbar
