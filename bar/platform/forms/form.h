// The form base: Load once, modal and modeless show, Activate, Paint, query-unload with its
// reason, the bar's icon, F1 help, 3-D frames, and the open forms found by caption.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QPainter;

namespace qxbar {

// Why a form is being unloaded, as its query-unload handler receives it.
enum class UnloadReason {
    CloseBox = 0,    // the window's close box (the window manager's close)
    Code = 1,        // Unload() or close() called by the program
    SessionEnd = 2,  // the desktop session is ending
    TaskManager = 3, // a task list closed it (only the caller can tell: X11 does not say)
};

enum class ShowMode { Modeless, Modal };

// A top-level window of the bar with the form run time's habits. A dialog derives from it,
// overrides the Form_* handlers it needs and lays its controls out with Qt layouts.
//
// Life: Load() runs Form_Load once (Show loads first); Unload() asks Form_QueryUnload, then
// runs Form_Unload and hides; a form that was unloaded loads afresh when shown again. With
// Qt::WA_DeleteOnClose set, unloading also deletes the form (a released form).
class Form : public QWidget {
    Q_OBJECT
  public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Runs Form_Load unless the form is loaded already.
    void Load();
    bool IsLoaded() const { return m_loaded; }
    // Modal: returns only when the form has been hidden or unloaded (the caller blocks, events
    // keep running). Modeless: returns at once.
    void Show(ShowMode mode = ShowMode::Modeless);
    void Hide() { hide(); }
    // False when the query-unload handler cancelled; the form stays as it was.
    bool Unload(UnloadReason reason = UnloadReason::Code);

    // F1 anywhere in the form opens the help at this context.
    void SetHelpContext(int context);
    int HelpContextId() const;

  signals:
    // After Form_Unload ran.
    void Unloaded();
    // Ends a modal show.
    void hiddenOrUnloaded();

  protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    // After the 3-D frames of the controls tagged "3d" are drawn.
    virtual void Form_Paint(QPainter&) {}
    virtual void Form_QueryUnload(bool& cancel, UnloadReason reason) {
        (void)cancel;
        (void)reason;
    }
    virtual void Form_Unload() {}

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    bool queryAndUnload(UnloadReason reason);

    bool m_loaded = false;
    bool m_inQuery = false;
};

// The loaded forms, in the order they were loaded.
QList<Form*> OpenForms();
// The loaded form whose caption is exactly caption, or null.
Form* FindOpenForm(const QString& caption);

// Draws the sunken one-pixel frame (grey above and left, white below and right) around every
// control of form whose tag contains "3D" in any letter case, nested controls included, on
// painter (which paints on form). Hidden controls and the form itself are passed over.
void Draw3DFrames(QWidget* form, QPainter& painter);

} // namespace qxbar
