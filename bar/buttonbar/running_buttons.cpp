// The buttons whose program has a window open: their marks ("Show_Running"), and a plain
// left click that raises or minimises that window instead of starting another ("Raise_Running").
#include "buttonbar/running_buttons.h"

#include "buttonbar/command_words.h"
#include "buttonbar/frm_bar.h"
#include "launching/launching.h"
#include "model/settings.h"
#include "platform/forms/form_support.h"
#include "platform/system/process.h"

#include <QTimer>
#include <algorithm>

namespace qxbar {

namespace {

// Enough for every program a user starts in a session's stretch; an older start is known by
// its window's class alone.
constexpr std::size_t kStartsKept = 64;

// The mark sits on the screen's edge of a docked bar, under or beside the pictures of a
// floating or fixed one.
MarkEdge markEdge(int location) {
    switch (location) {
    case LocTop:
        return MarkEdge::Top;
    case LocRight:
        return MarkEdge::Right;
    case LocLeft:
    case LocFloatVertical:
    case LocFixedVertical:
        return MarkEdge::Left;
    default:
        return MarkEdge::Bottom;
    }
}

} // namespace

RunningButtons::RunningButtons(frmBar* bar)
    : QObject(bar), m_bar(bar),
      m_windows([this](const std::vector<uint32_t>& opened, const std::vector<uint32_t>& closed) {
          windowsChanged(opened, closed);
      }) {
    SetProgramStartedHook([this](const QString& commandLine, qint64 pid, const QByteArray& id) {
        programStarted(commandLine, pid, id);
    });
    connect(ChildEvents::instance(), &ChildEvents::childExited, this,
            [this](qint64 pid, int) { childEnded(pid); });
}

RunningButtons::~RunningButtons() {
    SetProgramStartedHook({});
}

// Several changes in one turn (a load shows the buttons, then reads their actions) are
// matched once, after the bar is on screen.
void RunningButtons::Refresh() {
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refreshNow();
    });
}

void RunningButtons::refreshNow() {
    const Settings& c = config();
    const int buttons = c.ButtonActions.buttons();
    // A reload gives most buttons the action and icon they had: their program stands. (A new
    // entry's empty key stands for an empty action, whose program is empty too.)
    m_programs.resize(std::size_t(std::max(buttons, 1)));
    m_readFrom.resize(m_programs.size());
    for (int b = 1; b < buttons; ++b) {
        const ButtonAction& action = c.ButtonActions(1, 0, b);
        const QString& icon = std::size_t(b) < c.ButtonIcons.size()
                                  ? c.ButtonIcons[std::size_t(b)].IconFile
                                  : QString();
        ReadFrom& from = m_readFrom[std::size_t(b)];
        if (from.name == action.Name && from.commandLine == action.CommandLine && from.icon == icon)
            continue;
        from = {action.Name, action.CommandLine, icon};
        m_programs[std::size_t(b)] =
            RunsInsideBar(action) ? ButtonProgram{} : ButtonProgramOf(action.CommandLine, icon);
    }
    m_count.assign(m_programs.size(), 0);
    m_buttonsOf.clear();
    for (const auto& [window, identity] : m_windows.Open())
        match(window, 1);
    if (!c.ShowRunning && !c.RaiseRunning)
        m_windows.Stop();
    else
        m_windows.Start(); // the windows already open come as opened
    ShowMarks();
}

void RunningButtons::ShowMarks() {
    // By place: the wheel may show a later run of buttons.
    for (int place = 1; place < m_bar->imgButtonCount(); ++place)
        markFace(m_bar->imgButton(place), m_bar->ButtonAtPlace(place));
}

// A window counts once for each button whose program it is.
void RunningButtons::match(uint32_t window, int delta) {
    if (delta < 0) {
        const auto found = m_buttonsOf.find(window);
        if (found == m_buttonsOf.end())
            return;
        for (const int b : found->second) {
            m_count[std::size_t(b)] -= 1;
            showMark(b);
        }
        m_buttonsOf.erase(found);
        return;
    }
    const auto identity = m_windows.Open().find(window);
    if (identity == m_windows.Open().end())
        return;
    std::vector<int> buttons;
    for (std::size_t b = 1; b < m_programs.size(); ++b)
        if (WindowCountsFor(identity->second, m_programs[b], m_started))
            buttons.push_back(int(b));
    for (const int b : buttons) {
        m_count[std::size_t(b)] += 1;
        showMark(b);
    }
    if (!buttons.empty())
        m_buttonsOf.emplace(window, std::move(buttons));
}

void RunningButtons::windowsChanged(const std::vector<uint32_t>& opened,
                                    const std::vector<uint32_t>& closed) {
    for (const uint32_t window : closed)
        match(window, -1);
    for (const uint32_t window : opened)
        match(window, 1);
}

void RunningButtons::programStarted(const QString& commandLine, qint64 pid,
                                    const QByteArray& startupId) {
    const ButtonProgram program = ButtonProgramOf(commandLine);
    if (program.empty())
        return;
    if (m_started.size() >= kStartsKept)
        m_started.erase(m_started.begin());
    m_started.push_back({program.commandLine, pid, startupId});
}

// A process id that ended may soon be another program's.
void RunningButtons::childEnded(qint64 pid) {
    for (StartedProgram& start : m_started)
        if (start.pid == pid)
            start.pid = -1;
}

bool RunningButtons::counts(uint32_t window, int button) const {
    const auto found = m_buttonsOf.find(window);
    return found != m_buttonsOf.end() &&
           std::find(found->second.begin(), found->second.end(), button) != found->second.end();
}

int RunningButtons::Windows(int button) const {
    return button >= 0 && button < int(m_count.size()) ? m_count[std::size_t(button)] : 0;
}

void RunningButtons::showMark(int button) {
    markFace(m_bar->ShownFace(button), button);
}

void RunningButtons::markFace(ImageControl* face, int button) const {
    if (!face)
        return;
    const bool marked = config().ShowRunning && Windows(button) > 0;
    face->setMark(marked ? markEdge(config().BarLocation) : MarkEdge::None);
}

bool RunningButtons::RaiseInsteadOfStart(int button) {
    if (!config().RaiseRunning || Windows(button) <= 0)
        return false;
    const uint32_t active = m_windows.LastActiveWindow();
    if (active && counts(active, button)) {
        m_windows.Minimize(active);
        return true;
    }
    const std::vector<uint32_t> order = m_windows.StackingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (counts(*it, button)) {
            m_windows.Activate(*it);
            return true;
        }
    }
    return false;
}

} // namespace qxbar
