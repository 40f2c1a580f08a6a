// How the bar turns clicks, keys, the hot key and dropped files into actions.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace qxbar {

class frmBar;
class HotKey;

class ButtonInput : public QObject {
    Q_OBJECT
  public:
    explicit ButtonInput(frmBar* bar);
    ~ButtonInput() override;

    // Mouse on imgButton(index): button value 1 left, 2 right, 4 middle; shift value
    // 1 Shift, 2 Ctrl, 4 Alt; x, y in the button's pixels.
    void imgButton_MouseDown(int index, int button, int shift, int x, int y);
    void imgButton_MouseUp(int index, int button, int shift, int x, int y);
    // Key-down of the bar: key code as the Windows virtual key (F12 = 123, 'P' = 80).
    void Form_KeyDown(int keyCode, int shift);
    // Files dropped at point (bar client pixels); ctrl held at the drop.
    void fmdDragDrop_DragDrop(const QStringList& files, QPoint point, bool ctrl);
    // A request of another start to run button index's plain (left, unshifted) action, as a
    // click would, its failure reported as a click's. The refusal when the bar shows no such
    // button; the action runs from the event loop, after the start is answered. With
    // "Raise_Running" it raises or minimises the program's window as the click does.
    QString RunPlainActionRequest(int index);
    // The hot key is enabled at the end of a configuration load and released when the bar ends.
    void EnableHotKey(bool enable);
    // True while the hot key is grabbed.
    bool HotKeyEnabled() const;

  private:
    // While a button is held: the pressed look follows the cursor on and off the button.
    void Timer1_Timer();
    void releaseStuckButton();
    // A click whose action did not run says why: on stderr and in a passive pop-up at the
    // button, which takes no focus, so the bar keeps answering keys.
    void reportFailure(int index, const QString& message);
    void stepLocation(bool back);

    frmBar* m_bar;
    HotKey* m_hotKey = nullptr;
};

} // namespace qxbar
