// The program-wide settings and button tables, filled by the configuration load.
// The INI file is the single source of truth: a reload replaces all of this whole.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace qxbar {

// Carriage return + line feed, used inside message texts.
inline const QString LineBreak = QStringLiteral("\r\n");

enum RunModes : int16_t { RunNormal = 1, RunMinimized = 2, RunMaximized = 3, RunCustom = 4 };

// One action of a button, a start-up item or the file viewer.
struct ButtonAction {
    QString Name;
    QString CommandLine;
    QString StartDir;
    int16_t RunMode = RunNormal;
    int16_t X = 0;
    int16_t Y = 0;
    int16_t Width = 0;
    int16_t Height = 0;

    bool operator==(const ButtonAction&) const = default;
};

struct ButtonIcon {
    QString IconFile;
    int16_t IconIndex = 0;

    bool operator==(const ButtonIcon&) const = default;
};

// ButtonActions(mouse 1..3, shift 0..2, button 0..NumButtons-1).
class ActionTable {
  public:
    void resize(int buttons);
    int buttons() const { return m_buttons; }
    // True when (mouse, shift, button) names an entry; anything else has none.
    bool has(int mouse, int shift, int button) const;
    ButtonAction& operator()(int mouse, int shift, int button);
    const ButtonAction& operator()(int mouse, int shift, int button) const;

  private:
    int index(int mouse, int shift, int button) const {
        return (button * 3 + shift) * 3 + (mouse - 1);
    }
    int m_buttons = 0;
    std::vector<ButtonAction> m_actions;
};

enum BarLocations : int16_t {
    LocTop = 1,
    LocRight = 2,
    LocBottom = 3,
    LocLeft = 4,
    LocFloatHorizontal = 5,
    LocFloatVertical = 6,
    LocFixedHorizontal = 7,
    LocFixedVertical = 8
};

struct Settings {
    QString IniPath;
    int16_t NumButtons = 1;
    int16_t ButtonSize = 32;
    bool ConfirmWinExit = true;
    bool ConfirmBarExit = false;
    bool ConfirmWinRestart = true;
    bool ConfirmBarRestart = true;
    bool AlwaysOnTop = false;
    bool RightButtonForMenus = false;
    bool UseHotKey = true;
    bool UseViewer = true;
    ButtonAction ViewerAction;
    int16_t BarLocation = LocTop;
    int16_t BarJustification = 1;
    QString Monitor;           // output name; empty = the primary monitor
    bool ReserveEdge = true;   // a docked bar reserves its edge of the screen
    bool AutoHide = false;     // a docked bar slides away when the pointer leaves it
    int AutoHideDelay = 700;   // ms after the pointer left
    bool ShowRunning = true;   // a mark on the buttons whose program has a window open
    bool RaiseRunning = false; // a plain left click raises (then minimises) that window
    QString Theme = QStringLiteral("system"); // "light", "dark" or "system"
    ActionTable ButtonActions;
    std::vector<ButtonIcon> ButtonIcons;
    // "Key" of each button's section as written there, trimmed; empty for none.
    std::vector<QString> ButtonKeys;
};

// The one program-wide copy.
Settings& config();

} // namespace qxbar
