// The bar window: its controls, load, close request, restart and geometry.
#include "buttonbar/frm_bar.h"

#include "buttonbar/auto_hide.h"
#include "buttonbar/bar_theme.h"
#include "buttonbar/button_input.h"
#include "buttonbar/button_pictures.h"
#include "buttonbar/button_reorder.h"
#include "buttonbar/configuration.h"
#include "buttonbar/dialog_hooks.h"
#include "buttonbar/overflow_popup.h"
#include "buttonbar/running_buttons.h"
#include "buttonbar/shell_duties.h"
#include "launching/launching.h"
#include "launching/leave_windows.h"
#include "model/button_tooltips.h"
#include "model/input_mapping.h"
#include "model/key_chord.h"
#include "model/shared_routines.h"
#include "platform/desktop/bar_surface.h"
#include "platform/desktop/help.h"
#include "platform/desktop/messagebox.h"
#include "platform/desktop/session.h"
#include "platform/forms/form_support.h"
#include "platform/ini/profile.h"
#include "platform/system/byte_text.h"
#include "platform/system/instance.h"
#include "platform/system/process.h"
#include "platform/system/program.h"
#include "platform/system/startup_trace.h"
#include "platform/x11/device_scale.h"
#include "platform/x11/picture_window.h"
#include "platform/x11/screens.h"
#include "platform/x11/windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHash>
#include <QMimeData>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace qxbar {

static frmBar* g_bar = nullptr;

BarState& bar() {
    static BarState state;
    return state;
}

frmBar* BarWindow() {
    return g_bar;
}

frmBar::frmBar(QStringList arguments) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    g_bar = this;
    m_arguments = std::move(arguments);
    setWindowTitle(QStringLiteral("QX's Button Bar"));
    // The shipped pictures button 0 shows too, read once for both.
    QIcon icon;
    for (int side : {16, 32, 48})
        icon.addPixmap(QPixmap::fromImage(ButtonZeroPicture(PictureScale{side, 1.0})));
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon); // the icon every other form takes
    setAutoFillBackground(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);

    m_blankFace = BlankButtonFace();
    m_smallPicture = ButtonZeroPicture(PictureScale{16, 1.0});

    // A captionless label: a plain widget spares start-up the label's text machinery.
    m_moveHandle = new QWidget(this);
    SetTag(m_moveHandle, QStringLiteral("Window Move Handle"));
    m_moveHandle->setAutoFillBackground(true);
    ApplyThemeColours();
    m_moveHandle->setEnabled(false);
    m_moveHandle->hide();
    m_moveHandle->installEventFilter(this);

    m_timer1 = new QTimer(this);
    m_timer1->setInterval(100);
    m_confirmTimer = new QTimer(this);
    m_confirmTimer->setSingleShot(true);
    connect(m_confirmTimer, &QTimer::timeout, this, &frmBar::confirmPlace);
    connect(new ScreenChangeWatcher(this), &ScreenChangeWatcher::changed, this,
            &frmBar::screensChanged);
    m_autoHide = new AutoHide(this);
    connect(m_autoHide, &AutoHide::placementChanged, this,
            [this] { putBar(m_autoHide->Placement()); });
    m_input = std::make_unique<ButtonInput>(this);
    m_reorder = std::make_unique<ButtonReorder>(this);
    m_places = PlanBarPlaces(1, 1, 1);
    m_pictureOf = {0};
    m_running = new RunningButtons(this);
    CreateButtons(1);
    installHelp();
    connectSession();
    AttachBarSurface(this);
}

frmBar::~frmBar() {
    if (g_bar != this)
        return;
    g_bar = nullptr;
    SetSessionProgram({});
}

QString frmBar::CommandLine() const {
    QStringList quoted;
    for (const QString& argument : m_arguments)
        quoted << QuoteArgument(argument);
    return quoted.join(u' ');
}

// The bar's own help context is the contents page. Tooltips show on a panel whether or not
// it is the active window, as every panel's do.
void frmBar::installHelp() {
    InstallF1Help(this, 0);
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

void frmBar::connectSession() {
    SessionProgram program;
    program.restartCommand = [] { return RestartCommand(config().IniPath); };
    program.endProgram = [this] { EndProgram(); };
    program.settleUnsavedWork = [](int code) {
        return SettleUnsavedEdits(code == EW_RESTARTWINDOWS ? QStringLiteral("the session restarts")
                                  : code == EW_REBOOTSYSTEM
                                      ? QStringLiteral("the computer restarts")
                                      : QStringLiteral("the session ends"));
    };
    SetSessionProgram(std::move(program));
    // A session manager's log-out: asks only when the manager lets it, so it never waits on a
    // question nobody may see; a Cancel there cancels the log-out.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [](QSessionManager& manager) {
        if (!SettleUnsavedEdits(QStringLiteral("the session ends"), manager.allowsInteraction()))
            manager.cancel();
        manager.release();
    });
}

// Built when asked for, so that it always shows the actions the button has now.
void frmBar::refreshToolTip(QObject* button) {
    const auto found = std::find(m_buttons.begin(), m_buttons.end(), button);
    if (found == m_buttons.end())
        return;
    const int index = ButtonAtPlace(int(found - m_buttons.begin()));
    const Settings& c = config();
    // Only the chord the button runs on: of two buttons naming one chord the first keeps it.
    QString key;
    for (const ButtonKeyPlan::Entry& entry : PlanButtonKeys(c.ButtonKeys).Keys)
        if (entry.Button == index)
            key = entry.Chord.Text();
    (*found)->setToolTip(
        ButtonToolTipText(ButtonToolTipLines(c.ButtonActions, index, c.RightButtonForMenus, key)));
}

ImageControl* frmBar::imgButton(int index) const {
    return index >= 0 && index < int(m_buttons.size()) ? m_buttons[std::size_t(index)] : nullptr;
}

void frmBar::connectButton(int index) {
    ImageControl* button = m_buttons[std::size_t(index)];
    SetTag(button, QStringLiteral("Launch Button"));
    button->installEventFilter(this);
    // The button the element shows when the mouse acts: the wheel may have moved it.
    connect(button, &ImageControl::mouseDown, this, [this, index](int b, int k, int x, int y) {
        m_input->imgButton_MouseDown(ButtonAtPlace(index), b, k, x, y);
    });
    connect(button, &ImageControl::mouseUp, this, [this, index](int b, int k, int x, int y) {
        m_input->imgButton_MouseUp(ButtonAtPlace(index), b, k, x, y);
    });
}

void frmBar::CreateButtons(int count) {
    while (int(m_buttons.size()) < count) {
        auto* button = new ImageControl(this);
        // A new element is a hidden copy of element 0.
        if (!m_buttons.empty())
            button->setPicture(m_buttons.front()->picture());
        button->hide();
        m_buttons.push_back(button);
        connectButton(int(m_buttons.size()) - 1);
    }
}

void frmBar::DestroyButtonsFrom(int first) {
    first = std::max(first, 1);
    while (int(m_buttons.size()) > first) {
        delete m_buttons.back();
        m_buttons.pop_back();
    }
}

std::vector<int> frmBar::ShowButtons(int count, ButtonRefresh refresh,
                                     const std::vector<int>& alsoRepaint) {
    count = std::max(count, 1);
    // Its entries stand for the buttons as they were.
    closeOverflow();
    // Pictures already made move with their buttons when the window of shown buttons moves.
    QHash<int, QImage> held;
    if (refresh == ButtonRefresh::NewButtons)
        for (std::size_t e = 1; e < m_buttons.size() && e < m_pictureOf.size(); ++e)
            if (m_pictureOf[e] >= 1)
                held.insert(m_pictureOf[e], m_buttons[e]->picture());
    for (const int b : alsoRepaint)
        held.remove(b);
    if (refresh == ButtonRefresh::AllElements)
        DestroyButtonsFrom(1);
    if (refresh != ButtonRefresh::NewButtons)
        m_pictureOf.assign(1, 0);
    m_places = PlanBarPlaces(config().NumButtons, count, m_places.First);
    const int elements = int(m_places.Shown.size());
    const int had = imgButtonCount();
    if (elements > had)
        CreateButtons(elements);
    else if (elements < had)
        DestroyButtonsFrom(elements);
    m_pictureOf.resize(std::size_t(elements), -1);
    bar().ButtonsShown = int16_t(elements);
    // An icon named by several buttons is made once.
    const ButtonPictureMemo memo;
    std::vector<int> failed;
    for (int e = 1; e < elements; ++e) {
        const int b = m_places.Shown[std::size_t(e)];
        if (m_pictureOf[std::size_t(e)] == b &&
            std::find(alsoRepaint.begin(), alsoRepaint.end(), b) == alsoRepaint.end())
            continue;
        m_pictureOf[std::size_t(e)] = b;
        if (const auto kept = held.constFind(b); kept != held.constEnd())
            m_buttons[std::size_t(e)]->setPicture(*kept);
        else if (ShowButtonPicture(b) == 1)
            failed.push_back(b);
    }
    showChevron();
    m_running->ShowMarks();
    return failed;
}

int frmBar::ButtonAtPlace(int place) const {
    return place >= 0 && place < int(m_places.Shown.size()) ? m_places.Shown[std::size_t(place)]
                                                            : place;
}

ImageControl* frmBar::ShownFace(int b) const {
    const auto& shown = m_places.Shown;
    const auto found = std::find(shown.begin(), shown.end(), b);
    return found == shown.end() ? nullptr : imgButton(int(found - shown.begin()));
}

ImageControl* frmBar::ButtonFace(int b) const {
    if (ImageControl* face = ShownFace(b))
        return face;
    return m_popup ? m_popup->EntryFace(b) : nullptr;
}

QWidget* frmBar::NoticeAnchor(int b) const {
    ImageControl* face = ButtonFace(b);
    if (face && face->isVisible())
        return face;
    if (ImageControl* chevron = Chevron())
        return chevron;
    return const_cast<frmBar*>(this);
}

namespace {

bool horizontalLocation(int location) {
    return location == LocTop || location == LocBottom || location == LocFloatHorizontal ||
           location == LocFixedHorizontal;
}

// A quick second click on the chevron (its pop-up closed in between) opens it again: the
// press of a double click counts.
class ChevronControl : public ImageControl {
  public:
    using ImageControl::ImageControl;

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
};

} // namespace

// The chevron is the bar's own control, drawn for its orientation when laid out.
void frmBar::showChevron() {
    if (!m_places.Chevron) {
        if (m_chevron)
            m_chevron->hide();
        return;
    }
    if (!m_chevron) {
        m_chevron = new ChevronControl(this);
        SetTag(m_chevron, QStringLiteral("More Buttons"));
        m_chevron->setAccessibleName(QStringLiteral("More buttons"));
        connect(m_chevron, &ImageControl::mouseDown, this, [this](int b, int, int, int) {
            m_chevronPressed = b == 1;
            m_chevron->setBorder(m_chevronPressed);
        });
        connect(m_chevron, &ImageControl::mouseUp, this, [this](int, int, int x, int y) {
            const bool click = std::exchange(m_chevronPressed, false) &&
                               ReleaseOnButton(x, y, m_chevron->width(), m_chevron->height());
            m_chevron->setBorder(false);
            if (click)
                OpenOverflow();
        });
    }
    const int more = int(m_places.Hidden.size());
    m_chevron->setToolTip(more == 1 ? QStringLiteral("1 more button")
                                    : QStringLiteral("%1 more buttons").arg(more));
}

void frmBar::ScrollButtons(int steps) {
    if (!m_places.Chevron || steps == 0 || bar().PressedButton != -1)
        return;
    const int first = ScrolledFirst(config().NumButtons, m_places.Places(), m_places.First, steps);
    if (first == m_places.First)
        return;
    m_places.First = first;
    ShowButtons(m_places.Places(), ButtonRefresh::NewButtons);
}

void frmBar::closeOverflow() {
    if (m_popup)
        m_popup->close();
    m_popup = nullptr;
}

void frmBar::OpenOverflow() {
    if (!m_places.Chevron || !m_chevron || m_popup)
        return;
    const Settings& c = config();
    // Rows no taller than a default button: a long list of large buttons still scrolls little.
    const int side = std::min<int>(c.ButtonSize, kButtonPictureSize);
    const PictureScale scale = ButtonPictureScale(side, this);
    std::vector<OverflowPopup::Entry> entries;
    {
        const ButtonPictureMemo memo;
        for (const int b : m_places.Hidden) {
            OverflowPopup::Entry entry;
            entry.Button = b;
            entry.Name = OverflowEntryName(c.ButtonActions, b);
            MakeButtonPicture(b, scale, entry.Picture);
            entry.ToolTip =
                ButtonToolTipText(ButtonToolTipLines(c.ButtonActions, b, c.RightButtonForMenus));
            entries.push_back(std::move(entry));
        }
    }
    auto* popup = new OverflowPopup(entries, side, this);
    m_popup = popup;
    connect(popup, &OverflowPopup::entryMouseDown, this,
            [this, popup](int b, int mouse, int shift, int x, int y) {
                m_input->imgButton_MouseDown(b, mouse, shift, x, y);
                // The press opened the menu, or asked for nothing: the list has done its part.
                if (bar().PressedButton != b && m_popup == popup)
                    closeOverflow();
            });
    connect(popup, &OverflowPopup::entryMouseUp, this,
            [this, popup](int b, int mouse, int shift, int x, int y) {
                // Out of the way first: the action may open a window or reload the buttons.
                popup->hide();
                m_input->imgButton_MouseUp(b, mouse, shift, x, y);
                if (m_popup == popup)
                    closeOverflow();
            });
    // Beside the bar, not over its margin: the chevron's place across the whole bar.
    const QRect whole(ScreenPosition(), size());
    const QRect chevron(whole.topLeft() + m_chevron->pos(), m_chevron->size());
    const QRect opener = horizontalLocation(c.BarLocation)
                             ? QRect(chevron.left(), whole.top(), chevron.width(), whole.height())
                             : QRect(whole.left(), chevron.top(), whole.width(), chevron.height());
    QScreen* screen = CurrentBarScreen().Screen;
    const QRect area = screen ? screen->geometry() : QRect(opener.topLeft(), QSize(800, 600));
    const QSize size = popup->FitSize(area.height() - 2 * c.ButtonSize);
    popup->Open(QRect(OverflowPopupPlace(c.BarLocation, opener, size, area), size), chevron);
}

void frmBar::SetButtonZeroPicture() {
    const PictureScale scale = ButtonPictureScale(config().ButtonSize, this);
    // The blank face follows the button's size, as imgTemplate(0) is resized to it.
    m_blankFace = BlankButtonFace(scale);
    m_buttons.front()->setPicture(ButtonZeroPicture(scale));
}

void frmBar::ApplyGeometry(const BarGeometry& g) {
    const ScreenTwips s = Screen();
    m_layoutScreen = s;
    const int tx = s.TwipsPerPixelX, ty = s.TwipsPerPixelY;
    auto px = [&](const TwipRect& r) {
        return QRect(r.Left / tx, r.Top / ty, r.Width / tx, r.Height / ty);
    };
    PlaceBar(px(g.Window));
    if (g.HandleVisible) {
        // Loading the cursor theme is slow: only floating bars pay for it.
        if (!m_moveHandle->testAttribute(Qt::WA_SetCursor))
            m_moveHandle->setCursor(Qt::SizeAllCursor);
        m_moveHandle->setGeometry(px(g.Handle));
        m_moveHandle->setEnabled(true);
        m_moveHandle->show();
    } else {
        m_moveHandle->setEnabled(false);
        m_moveHandle->hide();
    }
    const std::size_t shown = std::min(m_buttons.size(), std::size_t(bar().ButtonsShown));
    for (std::size_t i = 0; i < g.Buttons.size() && i < shown; ++i) {
        m_buttons[i]->setGeometry(px(g.Buttons[i]));
        m_buttons[i]->setBorder(false);
        m_buttons[i]->show();
    }
    if (ImageControl* chevron = Chevron(); chevron && g.Buttons.size() > shown) {
        chevron->setPicture(ChevronPicture(ButtonPictureScale(config().ButtonSize, this),
                                           !horizontalLocation(g.Location)));
        chevron->setGeometry(px(g.Buttons[shown]));
        chevron->setBorder(false);
        chevron->show();
    }
}

bool frmBar::Form_Load() {
    QDir::setCurrent(ProgramDirectory());
    config().IniPath = LocateIniFile(m_arguments);
    if (config().IniPath.isEmpty())
        return false;
    bar().bShellAtStart = StartAsShell();
    const bool another = AnotherInstanceRunning();
    const bool named = std::any_of(m_arguments.begin(), m_arguments.end(), [](const QString& a) {
        return a.contains(QLatin1String("/I"));
    });
    if (!named && another) {
        // Starting the bar again is how a user finds a minimised panel, which no task bar
        // lists: the running bar comes back and this start ends.
        QString why;
        if (!AskRunningInstanceToShow(&why)) {
            std::fprintf(stderr,
                         "qxbar: a bar already runs on this display but could not be brought "
                         "back (%s); start with \"/I\" and an INI file to run a second one\n",
                         qPrintable(why));
            m_loadExitStatus = 1;
        }
        return false;
    }
    // The first bar takes the requests of later starts; a /I bar beside it does not.
    if (!another) {
        QString why;
        if (!ServeInstanceRequests(
                this,
                [this](const InstanceRequest& request) {
                    if (request.kind == InstanceRequest::Button)
                        return m_input->RunPlainActionRequest(request.button);
                    RevealBar();
                    if (isVisible() || isMinimized())
                        RaiseAndRestore(this);
                    return QString();
                },
                &why))
            std::fprintf(stderr, "qxbar: a second start cannot bring this bar back: %s\n",
                         qPrintable(why));
    }
    if (IniFlag("RunTutorial", "NO")) {
        ShowTutorial();
        WriteIniFlag("RunTutorial", false);
    }
    DoEvents();
    bar().bShellToggled = false;
    bar().PressedButton = -1;
    return LoadConfiguration(m_arguments, 0);
}

void frmBar::EndProgram() {
    // Told to end (a signal, the session): no question can wait, but what goes is said.
    SettleUnsavedEdits(QStringLiteral("QXBar was told to end"), false);
    Form_Unload();
    m_unloaded = true;
    hide();
    QCoreApplication::exit(0);
}

void frmBar::Form_QueryUnload(bool& cancel, bool fromCode, bool sessionEnding) {
    Settings& c = config();
    if (bar().bShellAtStart) {
        // Lets the session end while the leave dialog below is still open.
        if (m_inClose)
            return;
        m_inClose = true;
        if (Tag(this) == QLatin1String("Restart")) {
            SetTag(this, QString());
            LoadConfiguration(QStringList{QStringLiteral("/I"), c.IniPath}, bar().ButtonsShown);
        } else {
            LeaveWindows(EW_EXITWINDOWS, c.ConfirmWinExit);
        }
        cancel = true;
        m_inClose = false;
        return;
    }
    if (Tag(this) == QLatin1String("Restart")) {
        if (c.ConfirmBarRestart &&
            AskMessage("Do you really want to " + LineBreak + "RESTART QXBAR",
                       MB_ICONSTOP + MB_YESNO, "EXIT QXBAR") == IDNO) {
            SetTag(this, QString());
            cancel = true;
            return;
        }
        if (!SettleUnsavedEdits(QStringLiteral("QXBar restarts"), !sessionEnding) ||
            !restartBar()) {
            SetTag(this, QString());
            cancel = true;
        }
        return;
    }
    if (c.ConfirmBarExit && fromCode && !sessionEnding &&
        AskMessage("Do you really want to " + LineBreak + "quit QXBar", MB_ICONSTOP + MB_YESNO,
                   "EXIT QXBAR") == IDNO) {
        cancel = true;
        SetTag(this, QString());
        return;
    }
    if (!SettleUnsavedEdits(QStringLiteral("QXBar quits"), !sessionEnding)) {
        cancel = true;
        SetTag(this, QString());
    }
}

// The new instance replaces this one; when it cannot start, this one stays.
bool frmBar::restartBar() {
    const QStringList command = RestartCommand(config().IniPath);
    const SpawnResult started = SpawnDetached({command.first(), command, QString(), {}});
    if (!started.ok())
        ShowMessage("Could not start QXBar again: " + command.first() + ": " +
                        ErrorText(started.error),
                    16, "EXIT QXBAR");
    return started.ok();
}

void frmBar::Form_Unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    SetAlwaysOnTop(false);
    SaveFloatPosition(config().BarLocation);
    m_input->EnableHotKey(false);
    m_input->ReleaseButtonKeys();
}

void frmBar::closeEvent(QCloseEvent* event) {
    if (m_unloaded) {
        event->accept();
        return;
    }
    bool cancel = false;
    // No window menu on a borderless bar: a close from a task list counts as the task manager.
    const bool sessionEnding = qApp->isSavingSession();
    Form_QueryUnload(cancel, true, sessionEnding);
    m_lastCloseAccepted = !cancel;
    if (cancel) {
        event->ignore();
        return;
    }
    event->accept();
    Form_Unload();
    QCoreApplication::exit(0);
}

QPoint frmBar::ScreenPosition() {
    return WindowScreenPosition(this);
}

void frmBar::setVisible(bool visible) {
    const bool mapping = visible && !isVisible();
    if (mapping) {
        const QImage picture = OnX11() ? grab().toImage() : QImage();
        showStandIn(picture);
        prepareToMap();
        setBackgroundPicture(picture);
    } else if (!visible) {
        firstPictureShown();
    }
    QWidget::setVisible(visible);
    if (visible)
        RestoreWindowAbove(this);
    if (mapping && !m_wantedGeometry.isNull()) {
        // The window manager places a newly mapped window by its own policy first.
        m_confirmStep = 0;
        m_confirmTimer->start(20);
    }
}

// The toolkit's window takes round trips and the window manager's turn before it shows, so
// the bar shows first as its picture in a window of its own (through which clicks pass), and
// the server draws the same picture into the bar's window as it maps, before the exposure
// has reached the program and its paint come back.
void frmBar::showStandIn(const QImage& picture) {
    QScreen* screen = CurrentBarScreen().Screen;
    if (!screen)
        return;
    m_standIn = PictureWindow::Show(NativePixels(geometry(), screen), picture, {});
    if (m_standIn && !m_standIn->PassesInput())
        m_standIn.reset(); // it would take the clicks meant for the bar
    // Never left standing for a window the window manager keeps from showing.
    if (m_standIn)
        QTimer::singleShot(1000, this, [this] { m_standIn.reset(); });
}

void frmBar::setBackgroundPicture(const QImage& picture) {
    QWindow* handle = windowHandle();
    if (!handle)
        return;
    handle->installEventFilter(this);
    if (handle->format().alphaBufferSize() == 0)
        m_backgroundPicture = SetBackgroundPicture(uint32_t(winId()), picture);
}

// From here on the bar's window shows and paints itself; a stale background must not show
// on a resize.
void frmBar::firstPictureShown() {
    m_standIn.reset();
    if (m_backgroundPicture && windowHandle())
        ClearBackgroundPicture(uint32_t(winId()));
    m_backgroundPicture = false;
}

void frmBar::prepareToMap() {
    PreparePanelWindow(this);
    SetOwnPanelWindow(uint32_t(winId()));
    UpdateReservation();
}

void frmBar::PlaceBar(const QRect& geometry) {
    m_autoHide->SetShownGeometry(config().BarLocation, geometry);
    putBar(m_autoHide->Placement());
}

void frmBar::ConfigureAutoHide() {
    m_autoHide->Configure(config().AutoHide, config().AutoHideDelay);
}

void frmBar::RevealBar() {
    m_autoHide->Reveal();
}

void frmBar::ApplyThemeColours() {
    const BarColours colours = CurrentBarColours();
    QPalette frame = palette();
    frame.setColor(QPalette::Window, colours.Frame);
    setPalette(frame);
    QPalette handle = m_moveHandle->palette();
    handle.setColor(QPalette::Window, colours.Handle);
    handle.setColor(QPalette::WindowText, colours.HandleText);
    m_moveHandle->setPalette(handle);
}

// The place itself, shown or hidden: the reservation follows it, so a hidden bar reserves
// only its strip.
void frmBar::putBar(const QRect& geometry) {
    m_wantedGeometry = geometry;
    setFixedSize(geometry.size());
    setGeometry(geometry);
    UpdateReservation();
    if (!isVisible())
        return;
    RequestWindowGeometry(this, geometry);
    m_confirmStep = 0;
    m_confirmTimer->start(20);
}

// Window managers answer a request when they get to it, and some place a window by their
// own policy once it is mapped: the place is read back until it is right, for about a
// second. Once right, a later move is the user's and stands.
void frmBar::confirmPlace() {
    static constexpr int kDelays[] = {40, 100, 250, 600};
    if (!isVisible() || m_dragging)
        return;
    const bool viewable = WindowViewable(this);
    if (viewable && WindowServerGeometry(this) == m_wantedGeometry)
        return;
    if (viewable)
        RequestWindowGeometry(this, m_wantedGeometry);
    if (m_confirmStep < int(std::size(kDelays)))
        m_confirmTimer->start(kDelays[m_confirmStep++]);
    else if (!viewable && !isMinimized())
        RaiseAndRestore(this); // never left withdrawn
}

void frmBar::UpdateReservation() {
    const Settings& c = config();
    const bool docked = c.BarLocation >= 1 && c.BarLocation <= 4;
    const Strut strut = docked && c.ReserveEdge && !m_wantedGeometry.isNull()
                            ? BarReservation(c.BarLocation, m_wantedGeometry)
                            : Strut{};
    SetOwnReservation(strut);
    SetBarSurfacePlace(c.BarLocation, c.BarJustification, c.ReserveEdge);
    if (testAttribute(Qt::WA_WState_Created))
        SetWindowStrut(this, strut);
}

// The bar's own strut changes the work area too: only a screen that really changed moves it.
void frmBar::screensChanged() {
    if (!isVisible() || m_unloaded)
        return;
    const ScreenTwips s = Screen(), &l = m_layoutScreen;
    if (s.Left == l.Left && s.Top == l.Top && s.Width == l.Width && s.Height == l.Height &&
        s.TwipsPerPixelX == l.TwipsPerPixelX && s.TwipsPerPixelY == l.TwipsPerPixelY)
        return;
    ArrangeBar(config().BarLocation);
}

void frmBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || m_inResize)
        return;
    m_inResize = true;
    if (windowState() & Qt::WindowMaximized)
        setWindowState(windowState() & ~Qt::WindowMaximized);
    m_inResize = false;
}

void frmBar::keyPressEvent(QKeyEvent* event) {
    if (m_reorder->Active() && event->key() == Qt::Key_Escape) {
        m_reorder->Cancel();
        return;
    }
    // Alt+Down opens the chevron's list, as it opens a drop-down list.
    if (event->key() == Qt::Key_Down && ShiftValue(event->modifiers()) == 4 && Chevron()) {
        OpenOverflow();
        return;
    }
    m_input->Form_KeyDown(VirtualKeyCode(event->key()), ShiftValue(event->modifiers()));
}

void frmBar::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    ScrollButtons(WheelSteps(angle.y() != 0 ? angle.y() : angle.x(), m_wheelRemainder));
    event->accept();
}

void frmBar::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void frmBar::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// The file a dropped URL names. Its bytes are decoded here rather than by QUrl, which
// makes U+FFFD of bytes that are not UTF-8: such a name must be refused, not changed.
static QString droppedFile(const QUrl& url) {
    if (!url.host().isEmpty())
        return url.toLocalFile();
    return TextFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

void frmBar::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << droppedFile(url);
    event->acceptProposedAction();
    // Only names of other machines or no files at all: on a button that runs nothing, on the
    // bar's free space it says that only launchers become buttons.
    if (files.isEmpty() && !event->mimeData()->hasUrls())
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Qt's idea of the bar's place can be stale (see ScreenPosition): the drop point is taken
    // back to the screen through it, and onto the bar from where the server has the bar.
    const QPoint point = mapToGlobal(event->position().toPoint()) - ScreenPosition();
    m_input->fmdDragDrop_DragDrop(files, point, ctrl);
}

bool frmBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        if (m_standIn || m_backgroundPicture)
            StartupMark("bar exposed");
        firstPictureShown();
    }
    if (event->type() == QEvent::ToolTip)
        refreshToolTip(watched);
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress)
        TakeInputFocus(this);
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                       type == QEvent::MouseButtonRelease;
    if (mouse && watched != m_moveHandle && reorderEvent(watched, static_cast<QMouseEvent*>(event)))
        return true;
    if (watched == m_moveHandle && mouse) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress) {
            lblMoveForm_MouseDown(MouseButtonValue(m->button()));
            if (m_dragging) {
                m_dragPointer = m->globalPosition().toPoint();
                m_dragOrigin = WindowServerGeometry(this).topLeft();
            }
            return true;
        }
        if (m_dragging) {
            dragHandle(m);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A left press with exactly Ctrl+Shift arms the reorder; its moves and release are the drag's
// once it runs, and no click's.
bool frmBar::reorderEvent(QObject* watched, QMouseEvent* event) {
    const auto found = std::find(m_buttons.begin(), m_buttons.end(), watched);
    if (found == m_buttons.end())
        return false;
    // On the screen, as the server gives it: the bar's place is asked of the server too.
    const QPoint pointer = event->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton &&
            event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))
            m_reorder->Arm(int(found - m_buttons.begin()), pointer);
        else
            m_reorder->Cancel();
        return false;
    case QEvent::MouseMove:
        return (event->buttons() & Qt::LeftButton) && m_reorder->Move(pointer);
    default:
        return event->button() == Qt::LeftButton && m_reorder->Release(pointer);
    }
}

// The bar drags itself: a window manager does not move a dock, and its move would start from
// Qt's idea of the pointer, which goes stale when the bar was placed by a request of its own.
// The new place is saved when the drag ends.
void frmBar::lblMoveForm_MouseDown(int button) {
    if (button != 1)
        return;
    m_confirmTimer->stop();
    m_dragging = true;
}

void frmBar::dragHandle(QMouseEvent* event) {
    const QPoint to = m_dragOrigin + (event->globalPosition().toPoint() - m_dragPointer);
    m_wantedGeometry.moveTopLeft(to);
    RequestWindowGeometry(this, m_wantedGeometry);
    if (event->type() == QEvent::MouseButtonRelease) {
        m_dragging = false;
        // Written now: a session that ends under the bar (the X server gone at logout)
        // gives it no close in which to save the place.
        SaveFloatPosition(config().BarLocation, to);
    }
}

int16_t ButtonsThatFit() {
    return ButtonsThatFit(config().BarLocation, config().ButtonSize, Screen());
}

int16_t ButtonsReachable() {
    const frmBar* w = BarWindow();
    return w && w->Chevron() ? config().NumButtons : bar().ButtonsShown;
}

static bool onSomeMonitor(int32_t x, int32_t y) {
    return OnSomeMonitor(Monitors(), QPoint(x, y));
}

void LayoutBar(int oldLocation) {
    frmBar* w = BarWindow();
    if (!w)
        return;
    SaveFloatPosition(oldLocation);
    Settings& c = config();
    const bool docked = c.BarLocation >= LocTop && c.BarLocation <= LocLeft;
    SetOwnDockLocation(docked && c.ReserveEdge ? c.BarLocation : 0);
    const BarGeometry g = ComputeBarLayout(
        c.BarLocation, c.BarJustification, c.ButtonSize, w->PlacesShown(), Screen(),
        [&](const char* key, int32_t def) {
            return GetPrivateProfileInt("Options", key, def, c.IniPath);
        },
        onSomeMonitor);
    c.BarLocation = g.Location;
    c.BarJustification = g.Justification;
    w->ApplyGeometry(g);
}

static int16_t buttonsToShow() {
    return int16_t(std::clamp<int>(ButtonsThatFit(), 1, std::max<int>(1, config().NumButtons)));
}

void ArrangeBar(int oldLocation) {
    frmBar* w = BarWindow();
    if (!w)
        return;
    // Other panels may have come or gone since the last layout.
    InvalidateBarScreen();
    const PictureScale scale = ButtonPictureScale(config().ButtonSize, w);
    // Pictures made for another button size are made again rather than stretched.
    const bool sameScale = IsMadeFor(w->imgTemplate(0), scale);
    w->SetButtonZeroPicture();
    w->ShowButtons(buttonsToShow(), sameScale ? frmBar::ButtonRefresh::NewButtons
                                              : frmBar::ButtonRefresh::AllPictures);
    // Moved and resized in place: a withdrawn and re-mapped window is placed again by the
    // window manager's policy, and some leave it withdrawn.
    LayoutBar(oldLocation);
    // A setup dialog's OK arranges the bar: "Show_Running" and "Raise_Running" may have changed.
    w->Running()->Refresh();
    w->show();
    DoEvents();
}

void SaveFloatPosition(int location) {
    if (frmBar* w = BarWindow())
        SaveFloatPosition(location, w->ScreenPosition());
}

void SaveFloatPosition(int location, QPoint pos) {
    if (!BarWindow() || (location != LocFloatHorizontal && location != LocFloatVertical))
        return;
    const ScreenTwips s = Screen();
    // On the virtual desktop: a place on any monitor is kept.
    const bool kept = onSomeMonitor(pos.x(), pos.y());
    const int32_t x =
        kept ? pos.x()
             : FloatPositionPixels(pos.x() * s.TwipsPerPixelX - s.Left, s.Width, s.TwipsPerPixelX);
    const int32_t y =
        kept ? pos.y()
             : FloatPositionPixels(pos.y() * s.TwipsPerPixelY - s.Top, s.Height, s.TwipsPerPixelY);
    WriteIniNumber("FloatX", x);
    WriteIniNumber("FloatY", y);
}

void SetAlwaysOnTop(bool flag) {
    SetWindowAbove(BarWindow(), flag);
    SetBarSurfaceAbove(flag);
}

} // namespace qxbar
