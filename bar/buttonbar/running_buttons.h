// The buttons whose program has a window open: their marks ("Show_Running"), and a plain
// left click that raises or minimises that window instead of starting another ("Raise_Running").
#pragma once

#include "model/running_match.h"
#include "platform/x11/client_windows.h"

#include <QObject>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qxbar {

class ImageControl;
class frmBar;

class RunningButtons : public QObject {
  public:
    explicit RunningButtons(frmBar* bar);
    ~RunningButtons() override;

    // After the buttons' actions or the two keys changed (a load, a save of a setup dialog):
    // each button's program is read again and every open window matched again. Follows the
    // windows while "Show_Running" or "Raise_Running" asks for it. Done on the event loop's
    // next turn, so a load shows the bar first.
    void Refresh();
    // The marks drawn again on every element (new elements, another location).
    void ShowMarks();
    // With "Raise_Running" on and a window of the button's program open: the window that was
    // active is minimised, else the topmost is activated, and true says nothing is to start.
    bool RaiseInsteadOfStart(int button);
    // How many open windows count for the button.
    int Windows(int button) const;

  private:
    void windowsChanged(const std::vector<uint32_t>& opened, const std::vector<uint32_t>& closed);
    void programStarted(const QString& commandLine, qint64 pid, const QByteArray& startupId);
    void childEnded(qint64 pid);
    void match(uint32_t window, int delta);
    bool counts(uint32_t window, int button) const;
    void showMark(int button);
    void markFace(ImageControl* face, int button) const;
    void refreshNow();

    frmBar* m_bar;
    ClientWindows m_windows;
    std::vector<ButtonProgram> m_programs; // by button; button 0 is the bar's own
    struct ReadFrom {
        QString name, commandLine, icon;
    };
    std::vector<ReadFrom> m_readFrom;      // what each program was read from
    std::vector<StartedProgram> m_started; // the latest starts, oldest first
    std::unordered_map<uint32_t, std::vector<int>> m_buttonsOf;
    std::vector<int> m_count; // open windows by button
    bool m_refreshPending = false;
};

} // namespace qxbar
