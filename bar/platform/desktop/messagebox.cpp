// Message and input boxes with Windows style numbers, and the hook that tests and logs use.
#include "platform/desktop/messagebox.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

namespace qxbar {

// Built at first use, so it can be set at any point of start-up; it begins empty, which means real
// boxes.
static MessageHandler& handler() {
    static MessageHandler h;
    return h;
}

void SetMessageHandler(MessageHandler h) {
    handler() = std::move(h);
}

// End-to-end tests read the texts the program showed from this log.
static void logMessage(const QString& text, int style, const QString& title) {
    // The variable is read at every message, and callers log before they consult the handler, so
    // answered boxes are logged too. A stop box titled QXBar gives a line starting "QXBar|16|".
    const QByteArray path = qgetenv("QXBAR_MESSAGE_LOG");
    if (path.isEmpty())
        return;
    QFile log(QString::fromLocal8Bit(path));
    if (log.open(QIODevice::Append))
        log.write(QStringLiteral("%1|%2|%3\n").arg(title).arg(style).arg(text).toUtf8());
}

static void fillBox(QMessageBox& box, const QString& text, int style, const QString& title) {
    box.setWindowTitle(title);
    // Only the box gets the converted line ends; the log and the handler receive the caller's text
    // unchanged.
    box.setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // The mask keeps the icon part of the style and drops the button part: 51 (48 + 3) gives 48,
    // the warning icon.
    switch (style & 0x70) {
    case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
}

void ShowMessageNonModal(const QString& text, int style, const QString& given) {
    const QString title = given.isEmpty() ? kProgramTitle : given;
    logMessage(text, style, title);
    if (handler()) {
        handler()(text, style, title);
        return;
    }
    // Widgets need a QApplication; the cast is null when there is no application object or only a
    // non-GUI one.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Queued: the caller may be in the middle of its own work, on any thread.
    QMetaObject::invokeMethod(
        qApp,
        [text, style, title] {
            // Runs in the thread of qApp, where widgets must live, after the caller may have
            // returned; hence the captures by value. Nobody keeps the pointer, so the box deletes
            // itself on close.
            auto* box = new QMessageBox;
            fillBox(*box, text, style, title);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::NonModal);
            box->setStandardButtons(QMessageBox::Ok);
            box->show();
        },
        Qt::QueuedConnection);
}

int MessageBox(const QString& text, int style, const QString& given) {
    const QString title = given.isEmpty() ? kProgramTitle : given;
    logMessage(text, style, title);
    if (handler())
        return handler()(text, style, title);
    QMessageBox box;
    fillBox(box, text, style, title);
    // The low three bits choose the buttons: 36 (32 + 4) gives 4, a Yes/No box. Any result other
    // than Yes is reported as IDNO.
    if ((style & 0x7) == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

int AskSaveChanges(const QString& text, const QString& title, QWidget* over) {
    const int style = MB_YESNOCANCEL + MB_ICONEXCLAMATION;
    logMessage(text, style, title);
    if (handler())
        return handler()(text, style, title);
    QMessageBox box(over);
    fillBox(box, text, style, title);
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    // Escape or closing the window counts as Cancel, which reaches the default case below, so
    // dismissing the box never discards edits.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return IDYES;
    case QMessageBox::Discard:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

} // namespace qxbar
