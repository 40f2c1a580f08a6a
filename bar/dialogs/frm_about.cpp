// "About QX's Button Bar": the About window.
#include "dialogs/frm_about.h"

#include "buttonbar/command_words.h"
#include "buttonbar/frm_bar.h"
#include "dialogs/about_frames.h"
#include "dialogs/dialog_openers.h"
#include "model/shared_routines.h"
#include "platform/desktop/help.h"

#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace qxbar {

namespace {

// Builds and runs the About window. The constructor makes the starting elements of the control
// arrays and the text column; Form_Load loads the other elements, fills in captions and figures,
// places everything and starts the timer. That timer refreshes the figures on every tenth tick and
// moves the corner picture while bAnimate is set. The buttons, Escape and Return all end in
// btnAbout_Click, which hides the window, does what the button asks and unloads the window if it
// still exists.
constexpr int kHelpContext = 900;

// Twip positions of the Windows form (its font: 13 pixels high at 96 dpi).
constexpr int kMargin = 240;
// Five buttons stand in the upper column. The last ends at 240 + 4 * 540 + 375 = 2775 twips, clear
// of the lower column, which begins at 3150.
constexpr int kUpperTop = 240;
constexpr int kUpperStep = 540;
constexpr int kLowerLeft = 5040;
constexpr int kLowerTop = 3150;
constexpr int kLowerStep = 450;
constexpr int kLowerWidth = 1635;
constexpr int kUpperWidth = 1215;
constexpr int kButtonHeight = 375;
constexpr int kDesignFontHeight = 13;

// Indexed by button number, in step with kWords. A single ampersand marks the access key and a
// double one shows as "&", so the last caption reads "Exit & Run...".
const char* const kCaptions[] = {"&OK",
                                 "&Quit",
                                 "&Restart",
                                 "&Setup",
                                 "&Help",
                                 "Quit &Windows",
                                 "R&estart Windows",
                                 "Re&boot System",
                                 "E&xit && Run..."};

// What a button does, after the window hid: the same words a button's action runs.
const char* const kWords[] = {nullptr,           "EXIT QXBAR",    "RESTART QXBAR",
                              nullptr,           nullptr,         "EXIT WINDOWS",
                              "RESTART WINDOWS", "REBOOT SYSTEM", "EXIT AND RUN"};

} // namespace

LineControl::LineControl(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
}

void LineControl::SetBorderColor(const QColor& colour) {
    m_colour = colour;
    update();
}

void LineControl::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), m_colour);
}

// Form_Load and ShowResources read m_figures without a check, so it is filled here even when the
// caller passes nothing.
frmAbout::frmAbout(std::unique_ptr<SystemFiguresSource> figures)
    : m_figures(figures ? std::move(figures) : LinuxSystemFigures()) {
    setAttribute(Qt::WA_DeleteOnClose);
    buildDesignControls();
}

frmAbout::~frmAbout() = default;

void frmAbout::buildDesignControls() {
    btnAbout.Add(0, new CommandButton(QString::fromUtf8(kCaptions[0]), this));
    btnAbout(0)->setDefault(true);
    // Pictures 0 to 3 stay hidden and only store the animation's frames; element 4, loaded in
    // Form_Load, is the one on view.
    for (int i = 0; i <= 3; ++i) {
        auto* frame = new ImageControl(this);
        frame->setPicture(AboutFrame(i));
        frame->hide();
        imgSmily.Add(i, frame);
    }
    effectLine.Add(0, new LineControl(this));

    // The printed text: a layout so that it wraps and grows with the font, never cut.
    m_text = new QWidget(this);
    auto* column = new QVBoxLayout(m_text);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("QX's Button Bar, Version 1.1"), m_text);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setIndent(fontMetrics().averageCharWidth() * 11);
    auto* about =
        new QLabel(QStringLiteral("A button bar for starting programs, documents and the bar's own "
                                  "commands with any mouse button and shift key, on the X11 "
                                  "desktop."),
                   m_text);
    about->setWordWrap(true);
    column->addSpacing(fontMetrics().height());
    column->addWidget(title);
    column->addSpacing(fontMetrics().height());
    column->addWidget(about);
    column->addSpacing(fontMetrics().height());
    // It draws nothing: it keeps two pixels free in the layout, and placeControls reads its
    // position to lay both line controls there.
    m_linePlace = new QWidget(m_text); // where the etched line runs
    m_linePlace->setFixedHeight(2);
    column->addWidget(m_linePlace);
    column->addSpacing(fontMetrics().height());
    lblSystem = new Label(QString(), m_text);
    column->addWidget(lblSystem);
    column->addSpacing(fontMetrics().height());
    auto* figures = new QGridLayout;
    // Four lines in one label, the third empty. The text in lblResources has to break at the same
    // places for each figure to stand beside its name.
    figures->addWidget(
        new QLabel(QStringLiteral("X Resources:\nMemory Headroom:\n\nMemory:"), m_text), 0, 0,
        Qt::AlignTop);
    lblResources = new Label(QString(), m_text);
    lblResources->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // A mouse release over the label reaches lblResources_Click through eventFilter.
    lblResources->installEventFilter(this);
    figures->addWidget(lblResources, 0, 1, Qt::AlignTop);
    figures->setColumnStretch(2, 1);
    column->addLayout(figures);
    column->addStretch(1);

    tmrSmile = new QTimer(this);
    tmrSmile->setInterval(kAboutTickMs);
    tmrSmile->setTimerType(Qt::PreciseTimer); // a coarse timer can wake early and sleep again
    connect(tmrSmile, &QTimer::timeout, this, &frmAbout::tmrSmile_Timer);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { btnAbout_Click(0); });
    // A shortcut takes the key before the focused button sees it, so the button is clicked from
    // here. With the focus anywhere else, Return and Enter mean OK.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, [this] {
            if (auto* focused = qobject_cast<CommandButton*>(QApplication::focusWidget());
                focused && btnAbout.IndexOf(focused) >= 0)
                focused->click();
            else
                btnAbout_Click(0);
        });
    }
    btnAbout.On(&CommandButton::Click, [this](int i) { btnAbout_Click(i); });
}

// Gives a null image when there is no bar window or it has no button 0.
QImage frmAbout::barPicture() const {
    const frmBar* bar = BarWindow();
    const ImageControl* button = bar ? bar->imgButton(0) : nullptr;
    return button ? button->picture() : QImage();
}

void frmAbout::Form_Load() {
    SetHelpContext(kHelpContext);
    setWindowTitle(kAboutTitle);
    bAnimate = false;
    if (ImageControl* shown = imgSmily.Load(4)) {
        shown->show();
        connect(shown, &ImageControl::mouseUp, this, [this] { imgSmily_Click(4); });
    }
    if (LineControl* white = effectLine.Load(1)) {
        white->SetBorderColor(QColor(0xFF, 0xFF, 0xFF));
        white->show();
    }
    // Only OK stays the default button; the eight others take their captions by index.
    for (int i = 1; i <= 8; ++i)
        if (CommandButton* button = btnAbout.Load(i)) {
            button->setText(QString::fromUtf8(kCaptions[i]));
            button->setDefault(false);
            button->show();
        }
    imgSmily(4)->setPicture(barPicture());
    const SystemFigures figures = m_figures->Read();
    lblSystem->SetCaption(SystemLine(figures.kernelRelease, figures.machine, figures.windowSystem));
    lblResources->SetCaption(
        ResourceText({figures.xResourcesFree, figures.memoryHeadroom, figures.memoryAvailable}));
    // Placing comes after the captions and figures because it measures the buttons and the text.
    // It also fixes the window's size before PlaceForm is called.
    placeControls();
    PlaceForm(this, 3);
    tmrSmile->start();
}

// The Windows form's twip positions, scaled up only when the font needs more room than
// that form's font had, so every caption fits at any font size or scale.
void frmAbout::placeControls() {
    const ScreenTwips screen = Screen();
    // A font 26 pixels high gives a scale of 2; one lower than 13 pixels keeps 1, so the form
    // never shrinks below its design.
    double scale = std::max(1.0, double(fontMetrics().height()) / kDesignFontHeight);
    for (int i = 0; i <= 8; ++i) {
        const QSize need = btnAbout(i)->sizeHint();
        const int width = i < 5 ? kUpperWidth : kLowerWidth;
        // The neediest button sets the scale for the whole form. At 15 twips a pixel, a lower
        // button that wants 218 pixels asks for 218 * 15 / 1635 = 2.
        scale = std::max(scale, double(need.width() * screen.TwipsPerPixelX) / width);
        scale = std::max(scale, double(need.height() * screen.TwipsPerPixelY) / kButtonHeight);
    }
    // Adding 0.5 rounds to the nearest pixel: at 15 twips a pixel and a scale of 1.1, the margin
    // of 240 twips is 17.6 and becomes 18 pixels.
    auto x = [&](int twips) { return int(twips * scale / screen.TwipsPerPixelX + 0.5); };
    auto y = [&](int twips) { return int(twips * scale / screen.TwipsPerPixelY + 0.5); };

    const int upperLeft = kLowerLeft + kLowerWidth - kUpperWidth; // right edges in line
    for (int i = 0; i <= 4; ++i)
        btnAbout(i)->setGeometry(x(upperLeft), y(kUpperTop + i * kUpperStep), x(kUpperWidth),
                                 y(kButtonHeight));
    for (int i = 5; i <= 8; ++i)
        btnAbout(i)->setGeometry(x(kLowerLeft), y(kLowerTop + (i - 5) * kLowerStep), x(kLowerWidth),
                                 y(kButtonHeight));
    // The picture keeps its 32 pixels at every scale; only its position follows the form.
    imgSmily(4)->setGeometry(x(kMargin), y(kMargin), 32, 32);

    const int textLeft = x(kMargin);
    // The two margin terms cancel, leaving x(5040 - 480) = x(4560). Starting at 240, the text ends
    // at 4800 twips, one margin before the lower buttons.
    const int textWidth = x(kLowerLeft - 2 * kMargin) - textLeft + x(kMargin);
    // The wrapped text gets taller as the width shrinks, so its height is asked for this very
    // width; the size hint serves when the layout gives none.
    const int textHeight = m_text->layout()->heightForWidth(textWidth) > 0
                               ? m_text->layout()->heightForWidth(textWidth)
                               : m_text->sizeHint().height();
    m_text->setGeometry(textLeft, y(kMargin), textWidth, textHeight);

    // The layout has to run now, or m_linePlace would still report the position it had before the
    // text got its new size.
    m_text->layout()->activate();
    const int lineY = m_linePlace->mapTo(this, QPoint(0, 0)).y();
    effectLine(0)->setGeometry(textLeft, lineY, textWidth, 1);
    // The white copy one pixel lower makes the etched look.
    effectLine(1)->setGeometry(textLeft, lineY + 1, textWidth, 1);

    const int right = btnAbout(5)->geometry().right() + x(kMargin);
    // Whichever reaches lower, the last button or the text, sets the height, so a long text makes
    // the window taller instead of being cut.
    const int bottom =
        std::max(btnAbout(8)->geometry().bottom(), m_text->geometry().bottom()) + y(kMargin);
    setFixedSize(right, bottom);
}

void frmAbout::ShowResources() {
    const SystemFigures figures = m_figures->Read();
    const QString text =
        ResourceText({figures.xResourcesFree, figures.memoryHeadroom, figures.memoryAvailable});
    if (text != lblResources->Caption()) // an unchanged figure does not flicker
        lblResources->SetCaption(text);
}

void frmAbout::tmrSmile_Timer() {
    // nTick stays between 0 and kAboutTicks - 1. The figures are read at 0, 10, 20 and so on,
    // whether or not the picture moves.
    if (nTick % 10 == 0)
        ShowResources();
    nTick = int16_t((nTick + 1) % kAboutTicks);
    if (!bAnimate)
        return;
    const int frame = FrameForTick(nTick);
    // A negative frame number leaves the last picture standing.
    if (frame >= 0 && imgSmily(frame))
        imgSmily(4)->setPicture(imgSmily(frame)->picture());
}

void frmAbout::imgSmily_Click(int index) {
    if (index != 4)
        return;
    bAnimate = !bAnimate;
    // Starting shows frame 0 at once, without waiting for the timer, and stopping brings back the
    // bar's picture. nTick is not reset, so the animation joins in at the current tick.
    imgSmily(4)->setPicture(bAnimate ? imgSmily(0)->picture() : barPicture());
}

void frmAbout::lblResources_Click() {
    ShowResources();
}

void frmAbout::btnAbout_Click(int index) {
    // The work below may end with this window deleted. The pointer is null then, and Unload is not
    // called on a dead object.
    QPointer<frmAbout> self(this);
    hide();
    switch (index) {
    case 3:
        OpenBarSetup();
        break;
    case 4:
        // The help of the window that asked: this one's page, which explains its figures.
        ShowHelp(kHelpContext);
        break;
    default:
        // Buttons 1, 2 and 5 to 8 have words to run; OK has none and just closes the window.
        if (index >= 1 && index <= 8 && kWords[index]) {
            ButtonAction word;
            word.Name = QString::fromLatin1(kWords[index]);
            RunButtonAction(word);
        }
        break;
    }
    if (self)
        Unload();
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblResources && event->type() == QEvent::MouseButtonRelease)
        lblResources_Click();
    // The release is only observed: the event goes on to Form's own filter as if nothing had
    // happened.
    return Form::eventFilter(watched, event);
}

} // namespace qxbar
