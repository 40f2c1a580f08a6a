// How the bar turns clicks, keys, the hot key and dropped files into actions.
#include "buttonbar/button_input.h"

#include "buttonbar/command_words.h"
#include "buttonbar/dialog_hooks.h"
#include "buttonbar/frm_bar.h"
#include "buttonbar/frm_menu.h"
#include "buttonbar/running_buttons.h"
#include "launching/launching.h"
#include "model/input_mapping.h"
#include "model/key_chord.h"
#include "model/settings.h"
#include "model/shared_routines.h"
#include "platform/desktop/messagebox.h"
#include "platform/desktop/passive_notice.h"
#include "platform/forms/form_support.h"
#include "platform/x11/global_keys.h"
#include "platform/x11/hotkey.h"
#include "platform/x11/windows.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace qxbar {

ButtonInput::ButtonInput(frmBar* bar)
    : m_bar(bar), m_hotKey(new HotKey(this)), m_buttonKeys(new GlobalKeys(this)) {
    connect(m_bar->Timer1(), &QTimer::timeout, this, &ButtonInput::Timer1_Timer);
    connect(m_hotKey, &HotKey::pressed, this, [this] {
        m_bar->RevealBar();
        RaiseAndRestore(m_bar);
    });
    connect(m_buttonKeys, &GlobalKeys::pressed, this, [this](int chord) {
        if (chord < 0 || chord >= int(m_keyButtons.size()))
            return;
        m_bar->RevealBar(); // a launch from a key shows where it came from
        runPlainAction(m_keyButtons[std::size_t(chord)]);
    });
}

ButtonInput::~ButtonInput() {
    m_hotKey->release();
    m_buttonKeys->Release();
}

void ButtonInput::imgButton_MouseDown(int index, int button, int shift, int, int) {
    ImageControl* img = m_bar->ButtonFace(index);
    if (!img || MouseIndex(button) == 0)
        return;
    const Settings& c = config();
    if (PressOpensMenu(button, shift, c.RightButtonForMenus, c.ButtonActions, index)) {
        openButtonMenu(index);
        return;
    }
    if (bar().PressedButton != -1)
        return;
    img->setBorder(true);
    bar().PressedButton = int16_t(index);
    m_bar->Timer1()->start(100);
    // The release starts it the sooner for the lookups done now.
    const ReleaseDecision decision = DecideRelease(button, shift, index);
    if (decision.kind == ReleaseDecision::Run &&
        c.ButtonActions.has(decision.mouse, decision.shift, index)) {
        const ButtonAction& action = c.ButtonActions(decision.mouse, decision.shift, index);
        if (!action.CommandLine.isEmpty() && !RunsInsideBar(action))
            ReadyProgramStart(action.CommandLine, action.StartDir);
    }
}

void ButtonInput::Timer1_Timer() {
    const int pressed = bar().PressedButton;
    ImageControl* img = pressed < 0 ? nullptr : m_bar->ButtonFace(pressed);
    if (!img) {
        m_bar->Timer1()->stop();
        return;
    }
    if (img->window() != m_bar) {
        const QPoint cursor = img->mapFromGlobal(QCursor::pos());
        img->setBorder(!CursorOutsideButton(cursor, img->rect()));
        return;
    }
    const QPoint cursor = QCursor::pos() - m_bar->ScreenPosition();
    img->setBorder(!CursorOutsideButton(cursor, img->geometry()));
}

void ButtonInput::imgButton_MouseUp(int index, int button, int shift, int x, int y) {
    if (bar().PressedButton <= -1)
        return;
    bar().PressedButton = -1;
    const ReleaseDecision decision = DecideRelease(button, shift, index);
    const ActionTable& actions = config().ButtonActions;
    // "Raise_Running": a plain left click on a button whose program has a window open goes
    // to that window instead of starting another program.
    if (ImageControl* now = m_bar->imgButton(index);
        now && ReleaseOnButton(x, y, now->width(), now->height()) &&
        decision == ReleaseDecision{ReleaseDecision::Run, 1, 0} &&
        m_bar->Running()->RaiseInsteadOfStart(index)) {
        m_bar->Timer1()->stop();
        now->setBorder(false);
        return;
    }
    // A program starts before anything else happens: the repaint of the released button and
    // the events waiting need not hold up its exec (nor does stopping the border timer, which
    // cannot fire before the events run). Command words still see the button drawn released
    // first (they may open a window or reload the buttons): RunsInsideBar tells which runs now.
    if (ImageControl* now = m_bar->ButtonFace(index);
        now && ReleaseOnButton(x, y, now->width(), now->height()) &&
        decision.kind == ReleaseDecision::Run &&
        actions.has(decision.mouse, decision.shift, index) &&
        !RunsInsideBar(actions(decision.mouse, decision.shift, index))) {
        const ButtonAction action = actions(decision.mouse, decision.shift, index);
        const QString message = RunButtonAction(action);
        m_bar->Timer1()->stop();
        DoEvents();
        if (ImageControl* img = m_bar->ButtonFace(index))
            img->setBorder(false);
        DoEvents();
        if (!action.CommandLine.isEmpty())
            reportFailure(index, message);
        return;
    }
    m_bar->Timer1()->stop();
    DoEvents();
    // Letting events run may destroy the button (a reload): hold it weakly.
    QPointer<ImageControl> img = m_bar->ButtonFace(index);
    if (!img)
        return;
    img->setBorder(false);
    DoEvents();
    if (!img || !ReleaseOnButton(x, y, img->width(), img->height()))
        return;
    switch (decision.kind) {
    case ReleaseDecision::Nothing:
        break;
    case ReleaseDecision::BarSetup:
        OpenBarSetup();
        break;
    case ReleaseDecision::ButtonSetup:
        bar().CurrentButton = int16_t(index);
        OpenButtonSetup(index);
        break;
    case ReleaseDecision::Run:
        // A button beyond the tables has nothing to run. A copy: the action may reload the
        // tables it came from.
        if (actions.has(decision.mouse, decision.shift, index)) {
            const ButtonAction action = actions(decision.mouse, decision.shift, index);
            const QString message = RunButtonAction(action);
            // A combination with nothing assigned asked for nothing: it has nothing to report.
            if (!action.CommandLine.isEmpty())
                reportFailure(index, message);
        }
        break;
    }
}

QString ButtonInput::RunPlainActionRequest(int index) {
    const int shown = ButtonsReachable();
    if (index < 0 || index >= shown)
        return QStringLiteral("no button %1: the bar has buttons 0 to %2")
            .arg(index)
            .arg(shown - 1);
    m_bar->RevealBar(); // a launch from a key shows where it came from
    QTimer::singleShot(0, this, [this, index] {
        // A reload between the answer and now may have taken the button away.
        if (index < ButtonsReachable())
            runPlainAction(index);
    });
    return QString();
}

void ButtonInput::openButtonMenu(int index) {
    // The face showing the button or its entry in the chevron's open list; from a key, a
    // button behind the chevron opens its menu at the chevron.
    const QWidget* img = m_bar->ButtonFace(index);
    if (!img)
        img = m_bar->NoticeAnchor(index);
    if (!img)
        return;
    bar().CurrentButton = int16_t(index);
    const ScreenTwips s = Screen();
    // A face in the chevron's list counts from its own window as a bar's from the bar.
    const QWidget* top = img->window();
    const QRect g(img == top ? QPoint(0, 0) : img->mapTo(top, QPoint(0, 0)), img->size());
    const TwipRect twips{g.x() * s.TwipsPerPixelX, g.y() * s.TwipsPerPixelY,
                         g.width() * s.TwipsPerPixelX, g.height() * s.TwipsPerPixelY};
    const QPoint barPos = top == m_bar ? m_bar->ScreenPosition() : top->pos();
    const QPoint at = MenuPoint(config().BarLocation, barPos.x() * s.TwipsPerPixelX,
                                barPos.y() * s.TwipsPerPixelY, twips, s);
    ShowPopupMenu(at.x(), at.y());
}

void ButtonInput::runPlainAction(int index) {
    const ActionTable& actions = config().ButtonActions;
    // A "MENU" button's plain click opens its menu as the button goes down; from a key, or a
    // --button request, the menu opens at the button as well, rather than nothing happening.
    if (PressOpensMenu(1, 0, false, actions, index)) {
        openButtonMenu(index);
        return;
    }
    const ReleaseDecision decision = DecideRelease(1, 0, index);
    if (decision.kind != ReleaseDecision::Run ||
        !actions.has(decision.mouse, decision.shift, index))
        return;
    if (m_bar->Running()->RaiseInsteadOfStart(index))
        return;
    // A copy: the action may reload the tables it came from.
    const ButtonAction action = actions(decision.mouse, decision.shift, index);
    const QString message = RunButtonAction(action);
    if (!action.CommandLine.isEmpty())
        reportFailure(index, message);
}

void ButtonInput::reportFailure(int index, const QString& message) {
    // The action may have rebuilt the buttons: the bar stands in for a button that went, the
    // chevron for one in its list.
    ReportProblem(QStringLiteral("button %1").arg(index), message, m_bar->NoticeAnchor(index));
}

void ButtonInput::ReportProblem(const QString& subject, const QString& message, QWidget* anchor) {
    if (message.isEmpty())
        return;
    std::fprintf(stderr, "qxbar: %s: %s\n", qUtf8Printable(subject), qUtf8Printable(message));
    ShowPassiveNotice(message, anchor ? anchor : static_cast<QWidget*>(m_bar));
}

void ButtonInput::releaseStuckButton() {
    m_bar->Timer1()->stop();
    DoEvents();
    const int pressed = bar().PressedButton;
    if (pressed >= 0)
        if (ImageControl* img = m_bar->ButtonFace(pressed))
            img->setBorder(false);
    bar().PressedButton = -1;
}

void ButtonInput::stepLocation(bool back) {
    Settings& c = config();
    const int old = c.BarLocation;
    c.BarLocation = int16_t(SteppedLocation(old, back));
    WriteIniNumber("Location", c.BarLocation);
    ArrangeBar(old);
    // Moved from the keyboard: seen at its new place while it keeps the keyboard, as after the
    // hot key, rather than hidden at once because the pointer is not over it there.
    m_bar->RevealBar();
}

void ButtonInput::Form_KeyDown(int keyCode, int shift) {
    Settings& c = config();
    switch (DecideKey(keyCode, shift)) {
    case KeyCommand::None:
        break;
    case KeyCommand::CloseBar:
        m_bar->close();
        break;
    case KeyCommand::MinimizeBar:
        m_bar->showMinimized();
        DoEvents();
        LowerWindow(m_bar);
        break;
    case KeyCommand::BarSetup:
        OpenBarSetup();
        break;
    case KeyCommand::ToggleOnTop:
        c.AlwaysOnTop = !c.AlwaysOnTop;
        SetAlwaysOnTop(c.AlwaysOnTop);
        WriteIniFlag("Always_On_Top", c.AlwaysOnTop);
        break;
    case KeyCommand::ReleaseButton:
        releaseStuckButton();
        break;
    case KeyCommand::NextLocation:
        stepLocation(false);
        break;
    case KeyCommand::PreviousLocation:
        stepLocation(true);
        break;
    case KeyCommand::LocationMenu: {
        bar().CurrentButton = -666;
        const QPoint at = QCursor::pos();
        ShowPopupMenu(at.x(), at.y());
        m_bar->RevealBar(); // a place chosen from the keyboard, as with Ctrl+P
        break;
    }
    }
}

void ButtonInput::fmdDragDrop_DragDrop(const QStringList& files, QPoint point, bool ctrl) {
    // The keyboard as it is now: a drag from another program brings no key events to the
    // bar, so the modifiers it last saw may be old.
    ctrl = ctrl || (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    const int m = ctrl ? 2 : 1;
    std::vector<QRect> buttons;
    for (int i = 0; i < m_bar->imgButtonCount(); ++i)
        buttons.push_back(m_bar->imgButton(i)->geometry());
    const DropPlace place = DecideDrop(point, buttons, bar().ButtonsShown);
    if (place.kind == DropPlace::AddButtons) {
        // Only stored, never run: a launcher's program starts when its new button is clicked.
        ReportProblem(QStringLiteral("drop"), AddDroppedLaunchers(files), nullptr);
        return;
    }
    // The wheel may show another button at a place than its own number.
    const int target = place.button < 1 ? place.button : m_bar->ButtonAtPlace(place.button);
    const ActionTable& actions = config().ButtonActions;
    if (!actions.has(m, 0, target))
        return;
    // A copy: a drop's action may reload the tables it came from.
    const ButtonAction action = actions(m, 0, target);
    for (const ButtonAction& each : DropActions(action, files))
        RunButtonAction(each);
}

void ButtonInput::EnableHotKey(bool enable) {
    if (enable)
        m_hotKey->grab();
    else
        m_hotKey->release();
}

bool ButtonInput::HotKeyEnabled() const {
    return m_hotKey->grabbed();
}

void ButtonInput::ApplyButtonKeys() {
    if (m_keysLetGo)
        return;
    const ButtonKeyPlan plan = PlanButtonKeys(config().ButtonKeys);
    std::vector<GlobalKey> chords;
    m_keyButtons.clear();
    for (const ButtonKeyPlan::Entry& entry : plan.Keys) {
        chords.push_back({entry.Chord.Keysym, entry.Chord.Modifiers});
        m_keyButtons.push_back(entry.Button);
    }
    const std::vector<GlobalKeys::Outcome> outcomes = m_buttonKeys->Grab(chords);
    QStringList problems = plan.Problems;
    m_grabbedKeyButtons.clear();
    bool offX11 = false;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const QString chord = plan.Keys[i].Chord.Text();
        const QString button = QString::number(plan.Keys[i].Button);
        switch (outcomes[i]) {
        case GlobalKeys::Outcome::Grabbed:
            m_grabbedKeyButtons.push_back(plan.Keys[i].Button);
            break;
        case GlobalKeys::Outcome::HeldByOther:
            problems << QStringLiteral("The key %1 of button %2 is held by another program, "
                                       "so it does not run the button.")
                            .arg(chord, button);
            break;
        case GlobalKeys::Outcome::NotOnKeyboard:
            problems << QStringLiteral("The key %1 of button %2 is on no key of this keyboard.")
                            .arg(chord, button);
            break;
        case GlobalKeys::Outcome::NoX11:
            offX11 = true;
            break;
        }
    }
    std::sort(m_grabbedKeyButtons.begin(), m_grabbedKeyButtons.end());
    // Each problem is said once while the bar runs: a reload that finds it again is quiet.
    static QSet<QString> told;
    QStringList fresh;
    for (const QString& problem : problems)
        if (!told.contains(problem)) {
            told.insert(problem);
            fresh << problem;
            std::fprintf(stderr, "qxbar: %s\n", qUtf8Printable(problem));
        }
    static bool toldOffX11 = false;
    if (offX11 && !toldOffX11 && QGuiApplication::platformName() == u"wayland") {
        toldOffX11 = true;
        std::fprintf(stderr, "qxbar: a Wayland compositor gives no program keys of the whole "
                             "desktop: bind \"qxbar --button N\" to a key in the compositor.\n");
    }
    if (!fresh.isEmpty())
        ShowMessageNonModal(fresh.join(LineBreak), MB_ICONEXCLAMATION, kProgramTitle);
}

void ButtonInput::ReleaseButtonKeys() {
    m_buttonKeys->Release();
    m_keyButtons.clear();
    m_grabbedKeyButtons.clear();
}

void ButtonInput::LetGoOfButtonKeys(bool letGo) {
    if (letGo == m_keysLetGo)
        return;
    if (letGo)
        ReleaseButtonKeys();
    m_keysLetGo = letGo;
    if (!letGo)
        ApplyButtonKeys();
}

std::vector<int> ButtonInput::GrabbedKeyButtons() const {
    return m_grabbedKeyButtons;
}

} // namespace qxbar
