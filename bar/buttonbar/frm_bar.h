// The bar window: a borderless strip of picture buttons, its geometry, its life.
#pragma once

#include "buttonbar/overflow_popup.h"
#include "model/bar_layout.h"
#include "model/button_overflow.h"
#include "platform/forms/form_support.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QMouseEvent;
class QTimer;

namespace qxbar {

class AutoHide;
class PictureWindow;

class ButtonInput;
class ButtonReorder;
class RunningButtons;

// Bar state shared with the dialogs and the menu.
struct BarState {
    int16_t ButtonsShown = 0;
    int16_t CurrentButton = 0; // -666 stands for the location menu
    int16_t PressedButton = -1;
    bool bShellAtStart = false;
    bool bShellToggled = false;
};
BarState& bar();

class frmBar : public QWidget {
    Q_OBJECT
  public:
    explicit frmBar(QStringList arguments);
    ~frmBar() override;

    // The load steps; false when the program must end (no INI file, a second instance).
    bool Form_Load();
    // The program's exit status when Form_Load ended it: 1 when a second start found a bar
    // it could not bring back.
    int LoadExitStatus() const { return m_loadExitStatus; }

    // The program's arguments as it was started, each as given.
    const QStringList& Arguments() const { return m_arguments; }
    // The arguments as one command line, each quoted where needed so that splitting the
    // line gives them back.
    QString CommandLine() const;

    // Control array imgButton: element 0 always exists.
    ImageControl* imgButton(int index) const;
    int imgButtonCount() const { return int(m_buttons.size()); }
    void CreateButtons(int count);      // elements 1 .. count-1 created, hidden
    void DestroyButtonsFrom(int first); // elements first .. end destroyed (first >= 1)
    // What ShowButtons makes again beside what it creates: nothing more, the picture of every
    // button shown, or every element but 0 (a reload starts from fresh elements).
    enum class ButtonRefresh { NewButtons, AllPictures, AllElements };
    // The one way the bar's buttons change in number: `count` places are shown (at least
    // one), all buttons when NumButtons fit, else button 0, a window of the others and the
    // chevron (bar().ButtonsShown counts the elements); elements created or destroyed to
    // match, and the pictures of elements that show another button than before, of `refresh`
    // and of each of `alsoRepaint` (button numbers) made from the settings, a picture already
    // made moving with its button. Closes the chevron's pop-up. Returns the buttons, in
    // order, whose picture could not be read; the running marks drawn again. Laying the bar out is
    // the caller's; so is Running()->Refresh() when the actions changed.
    std::vector<int> ShowButtons(int count, ButtonRefresh refresh,
                                 const std::vector<int>& alsoRepaint = {});

    // When the buttons do not all fit, element i shows another button than i (the wheel moves
    // the window of shown buttons) and the last place is the chevron. The button element
    // place shows; the element showing button b (null when none does); that or the entry of
    // the open pop-up standing for b, which a click path works on; where a notice about b
    // shows (its face, else the chevron, else the bar).
    int ButtonAtPlace(int place) const;
    ImageControl* ShownFace(int b) const;
    ImageControl* ButtonFace(int b) const;
    QWidget* NoticeAnchor(int b) const;
    const BarPlaces& Places() const { return m_places; }
    // The places laid out: ButtonsShown, and the chevron's when it shows.
    int PlacesShown() const { return m_places.Places(); }
    ImageControl* Chevron() const { return m_places.Chevron ? m_chevron : nullptr; }
    // The wheel: steps towards the last button (negative: back); nothing when all fit or a
    // button is held.
    void ScrollButtons(int steps);
    // The chevron's pop-up, opened beside the chevron; null while closed.
    void OpenOverflow();
    OverflowPopup* Overflow() const { return m_popup; }

    QImage imgTemplate(int index) const { return index == 0 ? m_blankFace : m_smallPicture; }
    void SetButtonZeroPicture();
    QWidget* lblMoveForm() const { return m_moveHandle; }
    QTimer* Timer1() const { return m_timer1; }
    ButtonInput* Input() const { return m_input.get(); }
    // The buttons whose program has a window open.
    RunningButtons* Running() const { return m_running; }

    // Applies a computed geometry: window, handle, buttons.
    void ApplyGeometry(const BarGeometry& geometry);

    // The close request's answer for tests: true when the last close was accepted.
    bool lastCloseAccepted() const { return m_lastCloseAccepted; }

    // Unloads the bar without asking and ends the program (no INI file on a reload).
    void EndProgram();

    // Where the bar is on the screen. Qt's own geometry goes stale after the window manager
    // re-parented the bar when a re-arranged bar was shown again, so the server is asked.
    QPoint ScreenPosition();

    // Every show of the bar keeps the topmost band it was put in (see RestoreWindowAbove),
    // and a first map makes it a panel (see PreparePanelWindow).
    void setVisible(bool visible) override;

    // Puts the bar at geometry (pixels on the virtual desktop) in place, never withdrawn,
    // then reads the place back from the X server and corrects it while the window
    // manager settles. A bar hidden by Auto_Hide keeps geometry as its shown place and is
    // put at its strip.
    void PlaceBar(const QRect& geometry);
    // The edge a docked bar reserves, when "Reserve_Edge" is YES; nothing otherwise.
    void UpdateReservation();
    // The geometry the bar was last put at (the strip of a hidden bar).
    QRect WantedGeometry() const { return m_wantedGeometry; }

    // Auto_Hide and its delay from the settings; a bar that may no longer hide comes back.
    void ConfigureAutoHide();
    // Brings a hidden bar back for a while: the hot key, a launch from a key.
    void RevealBar();
    AutoHide* AutoHider() const { return m_autoHide; }
    // The frame and handle in the colours of the "Theme" setting.
    void ApplyThemeColours();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showStandIn(const QImage& picture);
    void setBackgroundPicture(const QImage& picture);
    void firstPictureShown();
    void Form_QueryUnload(bool& cancel, bool fromCode, bool sessionEnding);
    void Form_Unload();
    void lblMoveForm_MouseDown(int button);
    void connectButton(int index);
    void installHelp();
    void connectSession();
    bool restartBar();
    void refreshToolTip(QObject* button);
    void confirmPlace();
    void prepareToMap();
    void dragHandle(QMouseEvent* event);
    bool reorderEvent(QObject* watched, QMouseEvent* event);
    void screensChanged();
    void putBar(const QRect& geometry);
    void showChevron();
    void closeOverflow();

    QStringList m_arguments;
    std::vector<ImageControl*> m_buttons;
    BarPlaces m_places;
    std::vector<int> m_pictureOf; // the button whose picture each element holds, -1 none yet
    ImageControl* m_chevron = nullptr;
    bool m_chevronPressed = false;
    int m_wheelRemainder = 0;
    QPointer<OverflowPopup> m_popup;
    QImage m_blankFace;
    QImage m_smallPicture;
    QWidget* m_moveHandle = nullptr;
    QTimer* m_timer1 = nullptr;
    std::unique_ptr<ButtonInput> m_input;
    std::unique_ptr<ButtonReorder> m_reorder;
    RunningButtons* m_running = nullptr;
    bool m_inResize = false;
    bool m_inClose = false;
    bool m_lastCloseAccepted = false;
    bool m_unloaded = false;
    int m_loadExitStatus = 0;
    QRect m_wantedGeometry;
    AutoHide* m_autoHide = nullptr;
    ScreenTwips m_layoutScreen; // the screen of the last layout
    QTimer* m_confirmTimer = nullptr;
    int m_confirmStep = 0;
    bool m_dragging = false;
    QPoint m_dragPointer; // where the pointer was pressed, on the virtual desktop
    QPoint m_dragOrigin;  // where the bar stood then
    // Until the bar's own window shows: its picture in a window of its own the moment it is
    // shown, and in the background of its window, which the server draws as it maps.
    std::unique_ptr<PictureWindow> m_standIn;
    bool m_backgroundPicture = false;
};

// The one bar window of the program (null before it is created).
frmBar* BarWindow();

int16_t ButtonsThatFit();
// The buttons a click can reach: those shown, and with the chevron every button of the tables.
int16_t ButtonsReachable();
void ArrangeBar(int oldLocation);
void LayoutBar(int oldLocation);
void SaveFloatPosition(int location);
// The same for the bar standing at pos (a place asked for and not yet confirmed).
void SaveFloatPosition(int location, QPoint pos);
void SetAlwaysOnTop(bool flag);

} // namespace qxbar
