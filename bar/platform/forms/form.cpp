// The form base and the list of open forms.
#include "platform/forms/form.h"

#include "platform/desktop/help.h"
#include "platform/forms/form_support.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPainter>
#include <QPointer>

namespace qxbar {

namespace {

QList<QPointer<Form>>& loadedForms() {
    static QList<QPointer<Form>> forms;
    return forms;
}

void forget(Form* form) {
    // Entries whose form is already gone are swept out on the same pass.
    loadedForms().removeIf([form](const QPointer<Form>& f) { return !f || f == form; });
}

} // namespace

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window) {
    // A dialog closing never ends the program; only the bar does.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowIcon(QApplication::windowIcon());
}

Form::~Form() {
    forget(this);
    // Ends the loop of a modal Show when the form is deleted while it is still open.
    emit hiddenOrUnloaded();
}

void Form::Load() {
    if (m_loaded)
        return;
    // Set before Form_Load runs, so a Show or Load called from inside it does not start it a
    // second time.
    m_loaded = true;
    loadedForms().append(this);
    Form_Load();
}

void Form::Show(ShowMode mode) {
    QPointer<Form> self(this);
    Load();
    // Form_Load may have unloaded (or released) the form already.
    if (!self || !m_loaded)
        return;
    if (mode == ShowMode::Modeless) {
        show();
        raise();
        activateWindow();
        return;
    }
    if (isVisible())
        hide(); // modality takes effect only when the window is mapped again
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &Form::hiddenOrUnloaded, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    // If a handler already hid the form during show(), the quit came before the loop ran and was
    // lost; entering the loop now would wait for a signal that has passed.
    if (self && isVisible())
        loop.exec(QEventLoop::DialogExec);
    // Lets a later modeless Show open without blocking the other windows.
    if (self && !isVisible())
        setWindowModality(Qt::NonModal);
}

bool Form::queryAndUnload(UnloadReason reason) {
    if (!m_loaded)
        return true;
    if (m_inQuery)
        return false; // an unload asked for from inside the query handler waits for its answer
    bool cancel = false;
    m_inQuery = true;
    Form_QueryUnload(cancel, reason);
    m_inQuery = false;
    if (cancel)
        return false;
    // Cleared before Form_Unload, so an Unload called from there does not ask Form_QueryUnload
    // again.
    m_loaded = false;
    forget(this);
    Form_Unload();
    emit Unloaded();
    return true;
}

bool Form::Unload(UnloadReason reason) {
    QPointer<Form> self(this);
    if (!queryAndUnload(reason))
        return false;
    if (!self)
        return true;
    hide();
    // A form that was already hidden gets no hide event from hide(), so the signal is sent here as
    // well; a second quit does no harm to a waiting loop.
    emit hiddenOrUnloaded();
    // hide() does not pass through Qt's close handling, so the deletion it would do is done here,
    // deferred until the callers have returned.
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
    return true;
}

void Form::SetHelpContext(int context) {
    InstallF1Help(this, context);
}

int Form::HelpContextId() const {
    return HelpContext(this);
}

bool Form::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(event);
}

void Form::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Draw3DFrames(this, painter);
    Form_Paint(painter);
}

void Form::closeEvent(QCloseEvent* event) {
    // Spontaneous means the window system asked for the close; a close() from code is not.
    UnloadReason reason = event->spontaneous() ? UnloadReason::CloseBox : UnloadReason::Code;
    if (qApp->isSavingSession())
        reason = UnloadReason::SessionEnd;
    if (queryAndUnload(reason))
        event->accept(); // Qt hides the window, and deletes a form released on unload
    else
        event->ignore();
}

void Form::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide, such as minimising, leaves the form open and must not end a modal Show.
    if (!event->spontaneous())
        emit hiddenOrUnloaded();
}

// The result is a separate list, so a caller can unload forms while walking through it.
QList<Form*> OpenForms() {
    QList<Form*> forms;
    for (const QPointer<Form>& f : loadedForms())
        if (f)
            forms.append(f);
    return forms;
}

Form* FindOpenForm(const QString& caption) {
    for (Form* f : OpenForms())
        if (f->windowTitle() == caption)
            return f;
    return nullptr;
}

void Draw3DFrames(QWidget* form, QPainter& painter) {
    if (!form)
        return;
    painter.save();
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (control->isWindow() || control->isHidden() ||
            !Tag(control).contains(QLatin1String("3D"), Qt::CaseInsensitive))
            continue;
        // The frame lies one pixel outside the control, drawn on the form itself. A control at
        // 10,20 sized 100 by 30 gets grey lines at y 19 and x 9, and white ones at y 50 and x 110.
        const QRect r(control->mapTo(form, QPoint(0, 0)), control->size());
        const int l = r.x(), t = r.y(), w = r.width(), h = r.height();
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(l - 1, t - 1, l + w, t - 1);
        painter.drawLine(l - 1, t - 1, l - 1, t + h);
        painter.setPen(Qt::white);
        painter.drawLine(l - 1, t + h, l + w, t + h);
        painter.drawLine(l + w, t - 1, l + w, t + h);
    }
    painter.restore();
}

} // namespace qxbar
