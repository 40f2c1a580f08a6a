// How the bar turns clicks, keys, the hot key and dropped files into actions.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace qxbar {

class frmBar;
class GlobalKeys;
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
    // Files dropped at point (bar client pixels); ctrl held at the drop. On a button they go to
    // its program; on button 0, the handle or free space the launchers among them become
    // buttons, or the bar says why not.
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
    // Something asked for on the bar did not happen: why, on stderr after subject ("button 3")
    // and in a passive pop-up at anchor (the bar when null), which takes no focus, so the bar
    // keeps answering keys.
    void ReportProblem(const QString& subject, const QString& message, QWidget* anchor);
    // Grabs the chords of the buttons' "Key" values, as the settings hold them now, each of
    // which runs its button's plain left action from anywhere; releases those that went. A
    // value that names no chord, or a chord another program holds, is said once.
    void ApplyButtonKeys();
    void ReleaseButtonKeys();
    // Let go of the keys while a key field records a chord, so that the chord reaches the field
    // rather than running its button; a save or a reload meanwhile grabs nothing until the
    // field gives them back (false), which grabs the keys as the settings hold them then.
    void LetGoOfButtonKeys(bool letGo);
    // The buttons whose keys are grabbed now, ascending.
    std::vector<int> GrabbedKeyButtons() const;

  private:
    // While a button is held: the pressed look follows the cursor on and off the button.
    void Timer1_Timer();
    void releaseStuckButton();
    // A click whose action did not run says why, at the button.
    void reportFailure(int index, const QString& message);
    void stepLocation(bool back);
    // The command menu of the button, at the button.
    void openButtonMenu(int index);
    // Button index's plain left action, as a plain left click runs it.
    void runPlainAction(int index);

    frmBar* m_bar;
    HotKey* m_hotKey = nullptr;
    GlobalKeys* m_buttonKeys = nullptr;
    std::vector<int> m_keyButtons;        // the button of each chord given to m_buttonKeys
    std::vector<int> m_grabbedKeyButtons; // those whose grab held
    bool m_keysLetGo = false;             // a key field has them (LetGoOfButtonKeys)
};

} // namespace qxbar
