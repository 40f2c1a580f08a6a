// A Spinner on a small form, driven through Qt events under the offscreen platform: the
// form's handlers, the pressed picture, the keyboard, and the host's loader and clean-up.
#include "platform/controls/ccontrol_resources.h"
#include "platform/controls/spinner_control.h"
#include "platform/desktop/messagebox.h"
#include "platform/system/program.h"
#include "spinner_names.h"
#include "test_support.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// A form in the program's manner: it keeps its own counter and clamps it in the handlers.
class SmallForm : public QDialog {
  public:
    SmallForm() {
        resize(120, 80);
        spnButtonSize = new qxbar::SpinnerControl(this);
        // The height of 25 decides the halves the tests press: y up to 12 spins up, from 13 on it
        // spins down.
        spnButtonSize->setGeometry(40, 20, 17, 25);
        connect(spnButtonSize, &qxbar::SpinnerControl::SpinUp, this,
                &SmallForm::spnButtonSize_SpinUp);
        connect(spnButtonSize, &qxbar::SpinnerControl::SpinDown, this,
                &SmallForm::spnButtonSize_SpinDown);
    }

    // The letter is added before the clamp, so events counts the calls even when ButtonSize
    // already stands at 60.
    void spnButtonSize_SpinUp() {
        events += 'U';
        ButtonSize = std::min(ButtonSize + 1, 60);
    }
    // Counts like SpinUp; the lower limit is 20.
    void spnButtonSize_SpinDown() {
        events += 'D';
        ButtonSize = std::max(ButtonSize - 1, 20);
    }

    qxbar::SpinnerControl* spnButtonSize = nullptr;
    // One letter for each handler call, U or D, in order: it gives the number and the sequence at
    // once.
    QString events;
    int ButtonSize = 40;
};

// The library's own picture for a pressed half, straight from its resources.
QImage libraryBitmap(const char* name) {
    // dlopen counts its users, so the dlclose below ends only this use and leaves the host's own
    // loaded library in place.
    void* handle = dlopen(QXBAR_SPINNER_BUILD_DIR "/libspinner.so", RTLD_NOW | RTLD_LOCAL);
    auto* section = static_cast<const CCResourceSection*>(dlsym(handle, CC_RESOURCES_SYMBOL));
    // copy() gives the image pixels of its own, so it stays valid after dlclose.
    QImage image = qxbar::ccontrol::loadBitmapResource({section->data, section->size}, name).copy();
    dlclose(handle);
    return image;
}

// The ring the host draws its focus mark on: a rectangle two pixels inside the edge.
bool onFocusMark(QSize size, int x, int y) {
    // For a 17 x 25 control the mark covers x 2 to 14 and y 2 to 22; without the inner rectangle,
    // x 3 to 13 and y 3 to 21, a ring one pixel wide is left.
    const QRect mark(2, 2, size.width() - 4, size.height() - 4);
    return mark.contains(x, y) && !mark.adjusted(1, 1, -1, -1).contains(x, y);
}

// True when the control shows picture stretched over its whole area, pixel for pixel; while
// it has the focus, the focus mark's ring is left out.
::testing::AssertionResult showsStretched(QWidget* control, const QImage& picture) {
    const QImage shown = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Sizes are compared first, because the loop below relies on shown and the control having the
    // same pixels.
    if (shown.size() != control->size())
        return ::testing::AssertionFailure()
               << "grabbed " << shown.width() << "x" << shown.height();
    // The source pixel comes from integer division without smoothing. A picture 13 wide shown 26
    // wide gives column 0 for x 0 and 1, and column 1 for x 2 and 3.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (control->hasFocus() && onFocusMark(shown.size(), x, y))
                continue;
            // Each shown pixel takes the picture's pixel under its centre.
            const QRgb want = picture.pixel((2 * x + 1) * picture.width() / (2 * shown.width()),
                                            (2 * y + 1) * picture.height() / (2 * shown.height()));
            if (shown.pixel(x, y) != want)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " of " << shown.width() << "x"
                       << shown.height() << " is " << qPrintable(QColor(shown.pixel(x, y)).name())
                       << " not " << qPrintable(QColor(want).name());
        }
    return ::testing::AssertionSuccess();
}

// Shows a SmallForm with a loaded spinner for each test and puts the host on the manual clock, so
// that held buttons repeat only when a test calls advanceClock().
class SpinnerControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qxbar::ccontrol::setManualClock(true);
        qxbar::SetMessageHandler([this](const QString& text, int, const QString&) {
            m_messages << text;
            return 1;
        });
        m_form = std::make_unique<SmallForm>();
        m_form->show();
        // A failed ASSERT in SetUp skips the test body, so no test presses or grabs a window that
        // is not shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
        // A control without its library is inert; stopping here names the real cause instead of
        // missing events later.
        ASSERT_TRUE(m_form->spnButtonSize->isLoaded());
    }
    void TearDown() override {
        // The form goes before the handler, so a message during its destruction still lands in
        // m_messages.
        m_form.reset();
        qxbar::SetMessageHandler({});
    }
    qxbar::SpinnerControl* spinner() const { return m_form->spnButtonSize; }

    std::unique_ptr<SmallForm> m_form;
    QStringList m_messages;
};

TEST_F(SpinnerControlTest, PressOnEachHalfReachesTheFormsHandlersAndRepeatsWhileHeld) {
    // y 12 and 13 are the rows on both sides of the border between the halves. Four events from 40
    // give 44 or 36, well inside the limits, so no clamp hides a missing event.
    const struct {
        int y;
        char event;
        int buttonSize;
    } cases[] = {{3, 'U', 44}, {12, 'U', 44}, {13, 'D', 36}, {22, 'D', 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        m_form->events.clear();
        m_form->ButtonSize = 40;
        QTest::mousePress(spinner(), Qt::LeftButton, {}, QPoint(8, c.y));
        // The first event comes with the press itself, before any time passes.
        EXPECT_EQ(m_form->events, QString(c.event));
        // 249 ms and then 1 ms pin the first repeat to exactly 250.
        qxbar::ccontrol::advanceClock(249);
        EXPECT_EQ(m_form->events.size(), 1);
        qxbar::ccontrol::advanceClock(1);
        // Repeats after the first come every 100 ms, so 200 ms bring two more.
        qxbar::ccontrol::advanceClock(200);
        EXPECT_EQ(m_form->events, QString(4, c.event)); // 0, 250, 350, 450 ms
        QTest::mouseRelease(spinner(), Qt::LeftButton, {}, QPoint(8, c.y));
        // The release must end the timer itself; the 1000 ms after it show that no late event gets
        // through.
        EXPECT_EQ(qxbar::ccontrol::liveTimers(), 0);
        qxbar::ccontrol::advanceClock(1000);
        EXPECT_EQ(m_form->events.size(), 4);
        EXPECT_EQ(m_form->ButtonSize, c.buttonSize);
    }
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(SpinnerControlTest, RepeatRunsOnTheRealClockToo) {
    // The clock mode belongs to the host, not to this form, so it is put back at the end.
    qxbar::ccontrol::setManualClock(false);
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(spinner(), Qt::LeftButton, {}, QPoint(8, 2));
    // Three events are the press, the one at 250 ms and the one at 350 ms.
    QTRY_COMPARE_WITH_TIMEOUT(m_form->events.size(), 3, 5000);
    // The nominal time is 350 ms, with 10 ms allowed for timers that fire a little early. There is
    // no tight upper limit, as a busy machine may only be late.
    EXPECT_GE(clock.elapsed(), 340) << "250 ms delay, then 100 ms";
    QTest::mouseRelease(spinner(), Qt::LeftButton, {}, QPoint(8, 2));
    EXPECT_EQ(qxbar::ccontrol::liveTimers(), 0);
    qxbar::ccontrol::setManualClock(true);
}

TEST_F(SpinnerControlTest, DoubleClickIsASecondPress) {
    const QPoint at(8, 20);
    // Sent by hand, because QTest's own double click adds presses and releases around it.
    auto doubleClick = [&] {
        QMouseEvent event(QEvent::MouseButtonDblClick, at, spinner()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(spinner(), &event);
    };
    // What Qt delivers for a real double click, and a double click that comes alone.
    QTest::mousePress(spinner(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(spinner(), Qt::LeftButton, {}, at);
    // This press and the double click after it are one push of the button for the user, so
    // together they must add a single D.
    QTest::mousePress(spinner(), Qt::LeftButton, {}, at);
    doubleClick();
    QTest::mouseRelease(spinner(), Qt::LeftButton, {}, at);
    EXPECT_EQ(m_form->events, "DD");
    // Here no press came before, so the double click has to count as one and also start the
    // repeat.
    doubleClick();
    EXPECT_EQ(m_form->events, "DDD");
    qxbar::ccontrol::advanceClock(250);
    EXPECT_EQ(m_form->events, "DDDD") << "the lone double click holds like a press";
    // Ends the hold that the lone double click began.
    QTest::mouseRelease(spinner(), Qt::LeftButton, {}, at);
}

TEST_F(SpinnerControlTest, PressedHalfIsDrawnSunkenAndReleaseRestoresIt) {
    QTest::mousePress(spinner(), Qt::LeftButton, {}, QPoint(8, 2));
    // The expected picture is read from the library again, so the test holds no copy of its own.
    EXPECT_TRUE(showsStretched(spinner(), libraryBitmap(SPIN_NAME_TOP)));
    QTest::mouseRelease(spinner(), Qt::LeftButton, {}, QPoint(8, 2));
    // Back to the normal picture before the other half is pressed, so the two pressed states are
    // checked apart.
    EXPECT_TRUE(showsStretched(spinner(), libraryBitmap(SPIN_NAME_NORMAL)));
    QTest::mousePress(spinner(), Qt::LeftButton, {}, QPoint(8, 20));
    EXPECT_TRUE(showsStretched(spinner(), libraryBitmap(SPIN_NAME_BOTTOM)));
    QTest::mouseRelease(spinner(), Qt::LeftButton, {}, QPoint(8, 20));
}

TEST_F(SpinnerControlTest, PaintsTheWholePictureAtAnySize) {
    // The first three sizes are 13 x 19 taken once, twice and three times. 20 x 30 is no whole
    // multiple, so there the source pixels are repeated unevenly.
    for (const QSize size : {QSize(13, 19), QSize(26, 38), QSize(39, 57), QSize(20, 30)}) {
        spinner()->resize(size);
        EXPECT_TRUE(showsStretched(spinner(), libraryBitmap(SPIN_NAME_NORMAL)))
            << size.width() << "x" << size.height();
    }
    // A host-supplied context gets the same picture (the focus mark is the window's, not the
    // picture's).
    spinner()->clearFocus();
    spinner()->resize(26, 38);
    QImage supplied(26, 38, QImage::Format_RGB32);
    // Any pixel paintInto() leaves out stays red and differs from the grabbed picture.
    supplied.fill(Qt::red);
    QPainter painter(&supplied);
    spinner()->paintInto(painter);
    // Painting has to be finished before the image is read.
    painter.end();
    EXPECT_EQ(supplied, spinner()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    // Nothing to draw is no failure either.
    spinner()->resize(0, 0);
    spinner()->repaint();
    // A paint that left an object behind would raise this count.
    EXPECT_EQ(qxbar::ccontrol::liveGdiObjects(), 4); // three bitmaps and the stock one
}

TEST_F(SpinnerControlTest, KeysSpinWithTheTypematicRepeatAndOtherKeysGoToTheForm) {
    spinner()->setFocus();
    // Pressed and not released, so the key counts as held during the loop.
    QTest::keyPress(spinner(), Qt::Key_Up);
    EXPECT_TRUE(showsStretched(spinner(), libraryBitmap(SPIN_NAME_TOP)));
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as auto-repeat. A held key can arrive as pairs of
        // release and press, and both kinds are sent here.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(spinner(), &repeat);
        QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(spinner(), &repeatUp);
    }
    // The repeated releases must not lift the half; only the real release below does.
    EXPECT_TRUE(showsStretched(spinner(), libraryBitmap(SPIN_NAME_TOP)));
    QTest::keyRelease(spinner(), Qt::Key_Up);
    EXPECT_TRUE(showsStretched(spinner(), libraryBitmap(SPIN_NAME_NORMAL)));
    // One U from the first press and three from the repeats.
    EXPECT_EQ(m_form->events, "UUUU");

    m_form->events.clear();
    QTest::keyClick(spinner(), Qt::Key_PageDown);
    QTest::keyClick(spinner(), Qt::Key_Down);
    QTest::keyClick(spinner(), Qt::Key_PageUp);
    QTest::keyClick(spinner(), Qt::Key_Left);
    QTest::keyClick(spinner(), Qt::Key_A);
    // Page Down and Down give the two Ds, Page Up the U; Left and A give nothing.
    EXPECT_EQ(m_form->events, "DDU");
    qxbar::ccontrol::advanceClock(1000);
    EXPECT_EQ(m_form->events, "DDU") << "keys use no timers";

    // Escape passes through the control's default procedure to the dialog.
    QTest::keyClick(spinner(), Qt::Key_Escape);
    // Escape rejects a QDialog, which hides it.
    EXPECT_FALSE(m_form->isVisible());
}

// The control paints no focus of its own: the host marks it inside the edge while it has the
// focus, and the mark goes with the focus.
TEST_F(SpinnerControlTest, TheFocusIsMarkedAndTheMarkGoesWithIt) {
    // A second widget that can take the focus away from the spinner. It starts at x 60, clear of
    // the spinner, which ends at 56.
    auto* other = new QPushButton("other", m_form.get());
    other->setGeometry(60, 20, 50, 25);
    other->show();
    m_form->activateWindow();
    // hasFocus() is true only in the active window, so without this wait the focus checks would
    // mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    const QImage normal = libraryBitmap(SPIN_NAME_NORMAL);
    // Counts the pixels on the ring that differ from the stretched picture, which are just the
    // ones showsStretched() leaves out during focus.
    const auto markPixelsChanged = [&] {
        const QImage shown = spinner()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int changed = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (onFocusMark(shown.size(), x, y) &&
                    shown.pixel(x, y) !=
                        normal.pixel((2 * x + 1) * normal.width() / (2 * shown.width()),
                                     (2 * y + 1) * normal.height() / (2 * shown.height())))
                    ++changed;
        return changed;
    };
    // Starts with the focus elsewhere, which gives the zero to compare with.
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(showsStretched(spinner(), normal));
    EXPECT_EQ(markPixelsChanged(), 0);
    spinner()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinner()->hasFocus());
    EXPECT_TRUE(showsStretched(spinner(), normal)) << "the picture outside the mark is kept";
    // The ring has 64 pixels at this size. Not each of them has to change, so the test asks only
    // for enough to be seen.
    EXPECT_GE(markPixelsChanged(), 10) << "a mark that can be seen";
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(markPixelsChanged(), 0);
}

TEST_F(SpinnerControlTest, HidingTheFormWhileHeldStopsTheRepeat) {
    QTest::mousePress(spinner(), Qt::LeftButton, {}, QPoint(8, 2));
    // No release reaches the control here, so hiding alone has to stop the timer.
    m_form->hide();
    EXPECT_EQ(qxbar::ccontrol::liveTimers(), 0);
    qxbar::ccontrol::advanceClock(1000);
    EXPECT_EQ(m_form->events, "U");
}

TEST_F(SpinnerControlTest, ValueLivesInThePrivateData) {
    EXPECT_EQ(spinner()->value(), 0);
    // A negative value has to come back unchanged.
    spinner()->setValue(-12);
    EXPECT_EQ(spinner()->value(), -12);
    // The click sends SpinUp to the form, which counts in its own ButtonSize; the control's value
    // stays out of it.
    QTest::mouseClick(spinner(), Qt::LeftButton, {}, QPoint(8, 2));
    EXPECT_EQ(spinner()->value(), -12) << "the control never changes its value";
}

// Sets QXBAR_CONTROL_PATH for one scope and puts the test environment's value back.
class ScopedControlPath {
  public:
    // A null value removes the variable, while an empty but non-null one sets it to empty text.
    // The old state is read in the initialisers, before either happens.
    explicit ScopedControlPath(const QByteArray& value)
        : m_saved(qgetenv("QXBAR_CONTROL_PATH")),
          m_wasSet(qEnvironmentVariableIsSet("QXBAR_CONTROL_PATH")) {
        if (value.isNull())
            qunsetenv("QXBAR_CONTROL_PATH");
        else
            qputenv("QXBAR_CONTROL_PATH", value);
    }
    ~ScopedControlPath() {
        if (m_wasSet)
            qputenv("QXBAR_CONTROL_PATH", m_saved);
        else
            qunsetenv("QXBAR_CONTROL_PATH");
    }

  private:
    QByteArray m_saved;
    // qgetenv() gives an empty result both for an unset and for an empty variable; this flag keeps
    // the two apart.
    bool m_wasSet;
};

TEST(SpinnerHost, LooksInTheControlPathThenRelativeToTheProgram) {
    QStringList directories;
    {
        // Entries are split at the colon and stay in the list even though the folders do not
        // exist. The scope ends before the library is loaded below, so that load uses the
        // environment's own path again.
        ScopedControlPath path("/nonexistent/one:/nonexistent/two");
        directories = qxbar::ccontrol::searchDirectories();
    }
    const QString program = qxbar::ProgramDirectory();
    // Nothing else: no directory of the build is compiled into the program.
    EXPECT_EQ(directories, QStringList({"/nonexistent/one", "/nonexistent/two", program,
                                        QDir::cleanPath(program + "/" QXBAR_CONTROL_RELDIR)}));
    ASSERT_NE(qxbar::ccontrol::loadControlClass("Spinner"), nullptr);
    // Loaded as "Spinner" and asked for as "spinner": the lookup does not depend on that capital.
    EXPECT_EQ(qxbar::ccontrol::loadedLibraryPath("spinner"),
              QStringLiteral(QXBAR_SPINNER_BUILD_DIR "/libspinner.so"));
    EXPECT_EQ(qxbar::ccontrol::loadControlClass("NoSuchControl"), nullptr);
    // A control of an unknown class is still a usable widget: it reports that it is not loaded,
    // and can be resized and painted.
    qxbar::CustomControl unknown(QStringLiteral("NoSuchControl"));
    EXPECT_FALSE(unknown.isLoaded());
    unknown.resize(10, 10);
    EXPECT_FALSE(unknown.grab().isNull());
}

// An installed program loads the library of its own install tree (bin/../lib/.../qxbar), or
// one beside it as in the build tree, and the control path still wins over both.
TEST(SpinnerHost, FindsTheLibraryRelativeToTheProgram) {
    struct {
        const char* where;
        QString library; // relative to the temporary prefix
        bool controlPathToo;
    } cases[] = {
        {"installed", QStringLiteral("bin/" QXBAR_CONTROL_RELDIR "/libspinner.so"), false},
        {"beside the program", QStringLiteral("bin/libspinner.so"), false},
        {"control path", QStringLiteral("controls/libspinner.so"), true},
    };
    for (const auto& c : cases) {
        qxtest::TempHome home;
        const QString prefix = home.file("prefix");
        // Paths are compared as text further down, so any ".." has to be resolved here.
        const QString copy = QDir::cleanPath(prefix + "/" + c.library);
        QDir().mkpath(QFileInfo(copy).path());
        // bin is needed even when the library lies elsewhere, because a path through "bin/.."
        // resolves only if bin exists.
        QDir().mkpath(prefix + "/bin");
        ASSERT_TRUE(QFile::copy(QXBAR_SPINNER_BUILD_DIR "/libspinner.so", copy)) << c.where;
        if (c.controlPathToo) { // a second copy where the program would look otherwise
            ASSERT_TRUE(QFile::copy(QXBAR_SPINNER_BUILD_DIR "/libspinner.so",
                                    prefix + "/bin/libspinner.so"));
        }
        // No program file is made there; only its folder matters for the search.
        qxbar::OverrideProgramPath(prefix + "/bin/qxbar");
        // A library that is already loaded would be used again without any search, so each case
        // starts with none.
        qxbar::ccontrol::unloadLibraries();
        {
            // In the first two cases the null value removes the variable, so the build folder it
            // may name cannot be found instead of the copy.
            ScopedControlPath path(c.controlPathToo ? (prefix + "/controls").toUtf8()
                                                    : QByteArray());
            const CCModel* model = qxbar::ccontrol::loadControlClass("Spinner");
            ASSERT_NE(model, nullptr) << c.where;
            EXPECT_EQ(qxbar::ccontrol::loadedLibraryPath("Spinner"), copy) << c.where;
        }
        // Done while the temporary home still exists, since the library was loaded from there; the
        // next case or test then searches anew.
        qxbar::ccontrol::unloadLibraries();
        qxbar::OverrideProgramPath(QString());
    }
}

TEST(SpinnerHost, UnloadingCallsExitWhichDeletesTheBitmapsAndControlsGoInert) {
    // This test has no fixture, so it chooses the manual clock itself.
    qxbar::ccontrol::setManualClock(true);
    SmallForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The button stays down while the library goes, so a repeat is pending at the moment of
    // unloading.
    QTest::mousePress(form.spnButtonSize, Qt::LeftButton, {}, QPoint(8, 2));
    form.spnButtonSize->repaint();
    // The bitmaps exist by now, so the drop to 1 below shows that unloading really deleted
    // something.
    EXPECT_GT(qxbar::ccontrol::liveGdiObjects(), 3);
    qxbar::ccontrol::unloadLibraries();
    EXPECT_EQ(qxbar::ccontrol::liveGdiObjects(), 1) << "only the host's stock bitmap is left";
    EXPECT_FALSE(form.spnButtonSize->isLoaded());
    // Time, a release and a repaint all meet a control without a library. The pending repeat must
    // not fire, so the single U from the press is all there is.
    qxbar::ccontrol::advanceClock(1000);
    QTest::mouseRelease(form.spnButtonSize, Qt::LeftButton, {}, QPoint(8, 2));
    form.spnButtonSize->repaint();
    EXPECT_EQ(form.events, "U");
    // A new control loads the library afresh.
    qxbar::SpinnerControl again;
    EXPECT_TRUE(again.isLoaded());
}

} // namespace
