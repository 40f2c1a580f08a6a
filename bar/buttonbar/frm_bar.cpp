// The bar window: its controls, load, close request, restart and geometry.
#include "buttonbar/frm_bar.h"

#include "buttonbar/button_input.h"
#include "buttonbar/button_pictures.h"
#include "buttonbar/configuration.h"
#include "buttonbar/shell_duties.h"
#include "launching/launching.h"
#include "launching/leave_windows.h"
#include "model/button_tooltips.h"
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
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>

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
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);

    m_blankFace = BlankButtonFace();
    m_smallPicture = ButtonZeroPicture(PictureScale{16, 1.0});

    // A captionless label: a plain widget spares start-up the label's text machinery.
    m_moveHandle = new QWidget(this);
    SetTag(m_moveHandle, QStringLiteral("Window Move Handle"));
    m_moveHandle->setAutoFillBackground(true);
    QPalette hp = m_moveHandle->palette();
    hp.setColor(QPalette::Window, QColor(0, 0, 192));
    hp.setColor(QPalette::WindowText, Qt::white);
    m_moveHandle->setPalette(hp);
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
    m_input = std::make_unique<ButtonInput>(this);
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
    SetSessionProgram(std::move(program));
}

// Built when asked for, so that it always shows the actions the button has now.
void frmBar::refreshToolTip(QObject* button) {
    const auto found = std::find(m_buttons.begin(), m_buttons.end(), button);
    if (found == m_buttons.end())
        return;
    const int index = int(found - m_buttons.begin());
    const Settings& c = config();
    (*found)->setToolTip(
        ButtonToolTipText(ButtonToolTipLines(c.ButtonActions, index, c.RightButtonForMenus)));
}

ImageControl* frmBar::imgButton(int index) const {
    return index >= 0 && index < int(m_buttons.size()) ? m_buttons[std::size_t(index)] : nullptr;
}

void frmBar::connectButton(int index) {
    ImageControl* button = m_buttons[std::size_t(index)];
    SetTag(button, QStringLiteral("Launch Button"));
    button->installEventFilter(this);
    connect(button, &ImageControl::mouseDown, this, [this, index](int b, int k, int x, int y) {
        m_input->imgButton_MouseDown(index, b, k, x, y);
    });
    connect(button, &ImageControl::mouseUp, this, [this, index](int b, int k, int x, int y) {
        m_input->imgButton_MouseUp(index, b, k, x, y);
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
    if (refresh == ButtonRefresh::AllElements)
        DestroyButtonsFrom(1);
    const int had = imgButtonCount();
    if (count > had)
        CreateButtons(count);
    else if (count < had)
        DestroyButtonsFrom(count);
    bar().ButtonsShown = int16_t(count);
    const int firstNew = refresh == ButtonRefresh::AllPictures ? 1 : had;
    std::vector<bool> repaint(std::size_t(count), false);
    for (int b = std::max(firstNew, 1); b < count; ++b)
        repaint[std::size_t(b)] = true;
    for (const int b : alsoRepaint)
        if (b >= 1 && b < count)
            repaint[std::size_t(b)] = true;
    // An icon named by several buttons is made once.
    const ButtonPictureMemo memo;
    std::vector<int> failed;
    for (int b = 1; b < count; ++b)
        if (repaint[std::size_t(b)] && ShowButtonPicture(b) == 1)
            failed.push_back(b);
    return failed;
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
    for (std::size_t i = 0; i < g.Buttons.size() && i < m_buttons.size(); ++i) {
        m_buttons[i]->setGeometry(px(g.Buttons[i]));
        m_buttons[i]->setBorder(false);
        m_buttons[i]->show();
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
        if (!restartBar()) {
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
    m_input->Form_KeyDown(VirtualKeyCode(event->key()), ShiftValue(event->modifiers()));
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
    if (files.isEmpty())
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    m_input->fmdDragDrop_DragDrop(files, event->position().toPoint(), ctrl);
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

static bool onSomeMonitor(int32_t x, int32_t y) {
    return OnSomeMonitor(Monitors(), QPoint(x, y));
}

void LayoutBar(int oldLocation) {
    frmBar* w = BarWindow();
    if (!w)
        return;
    SaveFloatPosition(oldLocation);
    Settings& c = config();
    const BarGeometry g = ComputeBarLayout(
        c.BarLocation, c.BarJustification, c.ButtonSize, bar().ButtonsShown, Screen(),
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
