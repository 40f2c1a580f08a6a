// Message and input boxes with the Windows style numbers the bar's code passes.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qxbar {

// Styles: 0 OK, 16 stop icon, 32 question, 48 exclamation, 64 information; +4 Yes/No.
// Answers: 1 OK, 6 Yes, 7 No.
enum MessageAnswers { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
enum MessageStyles {
    MB_OK = 0,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_ICONSTOP = 16,
    MB_ICONQUESTION = 32,
    MB_ICONEXCLAMATION = 48,
    MB_ICONINFORMATION = 64
};

// The program's one name in the title of a box whose caller gives none (as Windows put the
// application's title there), and of the boxes that speak for the whole program.
inline const QString kProgramTitle = QStringLiteral("QXBar");

int MessageBox(const QString& text, int style, const QString& title);
// Whether to keep the edits of an open window before the program ends, as an editor asks at
// quit: Save, Discard or Cancel, shown over that window. Answers IDYES (save), IDNO (discard) or
// IDCANCEL; a test's handler sees it with the style MB_YESNOCANCEL + MB_ICONEXCLAMATION.
int AskSaveChanges(const QString& text, const QString& title, QWidget* over);

// An OK box that blocks nothing: it is shown from the event loop and closes itself on OK. Without
// a running application only the message log and a test's handler see it.
void ShowMessageNonModal(const QString& text, int style, const QString& title);

// Tests answer boxes without a person: the handler sees every box and returns the answer.
using MessageHandler = std::function<int(const QString& text, int style, const QString& title)>;
void SetMessageHandler(MessageHandler handler); // an empty handler restores the real boxes

} // namespace qxbar
