// The form base's habits: Load once, modal and modeless show, Activate, Paint and 3-D frames,
// query-unload with its reason and cancel flag, the bar's icon, F1, open forms by caption.
#include "platform/desktop/help.h"
#include "platform/forms/form.h"
#include "platform/forms/form_controls.h"
#include "platform/forms/form_support.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

using namespace qxbar;

namespace {

// A form that writes down which of its handlers ran, in order.
class RecordingForm : public Form {
  public:
    explicit RecordingForm(const QString& caption = QStringLiteral("Recording")) {
        setWindowTitle(caption);
        resize(120, 80);
    }
    QStringList log;
    // Handed back as the answer of Form_QueryUnload: while it is true, the form refuses to go. A
    // test that sets it must clear it again before its last Unload.
    bool cancelUnload = false;
    // Runs inside Form_Load, after "Load" is logged, which lets a test act in the middle of
    // loading. Left empty, it is skipped.
    std::function<void()> onLoad;
    // Starts as Code, so in the cases that expect Code it is the log that shows the handler ran.
    UnloadReason lastReason = UnloadReason::Code;
    int activations = 0;
    int paints = 0;

  protected:
    void Form_Load() override {
        log << "Load";
        if (onLoad)
            onLoad();
    }
    void Form_Activate() override {
        ++activations;
        log << "Activate";
    }
    // Repaints are counted, not logged: how many there are depends on the window system, and they
    // would upset the tests that compare the whole log.
    void Form_Paint(QPainter&) override { ++paints; }
    void Form_QueryUnload(bool& cancel, UnloadReason reason) override {
        log << "QueryUnload";
        lastReason = reason;
        cancel = cancelUnload;
    }
    void Form_Unload() override { log << "Unload"; }
};

bool waitActive(QWidget* w) {
    w->activateWindow();
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 5000);
}

// The window manager's close button, as the window system delivers it.
void closeBox(QWidget* w) {
    // Synchronous delivery means the form has handled the close before this returns, so callers
    // can check the result at once. The window handle exists only once the native window does, so
    // the form must have been shown first.
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
        w->windowHandle());
}

} // namespace

// Load runs on the explicit call, and the two shows after it must not repeat it. Unload returns
// true when the form went, and resets the loaded state, so the third show brings the count to 2.
TEST(Form, LoadRunsOnceUntilUnloaded) {
    RecordingForm form;
    form.Load();
    form.Show();
    form.Show();
    EXPECT_EQ(form.log.count("Load"), 1);
    EXPECT_TRUE(form.IsLoaded());
    ASSERT_TRUE(form.Unload());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.IsLoaded());
    form.Show();
    EXPECT_EQ(form.log.count("Load"), 2) << "a form shown after its unload loads afresh";
    form.Unload();
}

TEST(Form, ModelessShowReturnsAtOnce) {
    RecordingForm form;
    form.Show(ShowMode::Modeless);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isModal());
    form.Unload();
}

// The caller's next statement runs only once the form has gone, however it went.
TEST(Form, ModalShowBlocksTheCallerUntilTheFormGoes) {
    struct Case {
        const char* how;
        std::function<void(RecordingForm&)> end;
    } cases[] = {
        {"hidden by code", [](RecordingForm& f) { f.Hide(); }},
        {"unloaded by code", [](RecordingForm& f) { f.Unload(); }},
        {"closed by its close box", [](RecordingForm& f) { closeBox(&f); }},
    };
    for (const Case& c : cases) {
        RecordingForm form;
        QStringList order;
        // Nothing runs the event loop before the modal show, so this fires from inside that show's
        // own loop. It is also what ends the form; without it Show would not return.
        QTimer::singleShot(0, &form, [&] {
            order << "form is up";
            EXPECT_TRUE(form.isVisible()) << c.how;
            EXPECT_EQ(QApplication::activeModalWidget(), &form) << c.how;
            c.end(form);
        });
        form.Show(ShowMode::Modal);
        order << "caller goes on";
        EXPECT_EQ(order, QStringList({"form is up", "caller goes on"})) << c.how;
        EXPECT_FALSE(form.isVisible()) << c.how;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.how;
        form.Unload();
    }
}

// The form is gone before Show can start waiting. Show has to notice this, as nothing would be
// left to end the wait, and it must not load the form again: the log holds one round only.
TEST(Form, ModalShowOfAFormThatUnloadsInItsLoadReturnsAtOnce) {
    RecordingForm form;
    form.onLoad = [&form] { form.Unload(); };
    form.Show(ShowMode::Modal);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.log, QStringList({"Load", "QueryUnload", "Unload"}));
}

TEST(Form, QueryUnloadGetsTheReason) {
    struct Case {
        const char* how;
        std::function<void(RecordingForm&)> close;
        UnloadReason reason;
    } cases[] = {
        {"Unload()", [](RecordingForm& f) { f.Unload(); }, UnloadReason::Code},
        {"close() from code", [](RecordingForm& f) { f.close(); }, UnloadReason::Code},
        {"the close box", [](RecordingForm& f) { closeBox(&f); }, UnloadReason::CloseBox},
        {"a task list", [](RecordingForm& f) { f.Unload(UnloadReason::TaskManager); },
         UnloadReason::TaskManager},
        {"the session", [](RecordingForm& f) { f.Unload(UnloadReason::SessionEnd); },
         UnloadReason::SessionEnd},
    };
    for (const Case& c : cases) {
        RecordingForm form;
        form.Show();
        c.close(form);
        EXPECT_EQ(form.lastReason, c.reason) << c.how;
        // The loop does not run between Show and the close, and the exact comparison leaves no
        // room for an Activate entry.
        EXPECT_EQ(form.log, QStringList({"Load", "QueryUnload", "Unload"})) << c.how;
        EXPECT_FALSE(form.isVisible()) << c.how;
        EXPECT_FALSE(form.IsLoaded()) << c.how;
    }
}

TEST(Form, CancelInQueryUnloadKeepsTheFormOpen) {
    // Both ways of closing must respect the refusal. The close box gives no result to check, so
    // only Unload() is asked for its false.
    for (bool byCloseBox : {false, true}) {
        RecordingForm form;
        form.cancelUnload = true;
        form.Show();
        if (byCloseBox)
            closeBox(&form);
        else
            EXPECT_FALSE(form.Unload());
        EXPECT_TRUE(form.isVisible()) << byCloseBox;
        EXPECT_TRUE(form.IsLoaded()) << byCloseBox;
        EXPECT_EQ(form.log, QStringList({"Load", "QueryUnload"})) << byCloseBox;
        // The refusal would stop this last Unload too, so it is lifted first.
        form.cancelUnload = false;
        form.Unload();
    }
}

TEST(Form, AReleasedFormIsDeletedByItsUnload) {
    for (bool byCloseBox : {false, true}) {
        // The QPointer turns null by itself when the form is deleted, so the check below never
        // touches a dead object.
        QPointer<RecordingForm> form = new RecordingForm;
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->Show();
        if (byCloseBox)
            closeBox(form);
        else
            form->Unload();
        // Deletion is posted for later rather than done on the spot. No event loop is running here
        // to carry it out, so the posted deletions are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << byCloseBox;
    }
}

TEST(Form, ActivateRunsEachTimeTheFormBecomesActive) {
    RecordingForm a(QStringLiteral("A")), b(QStringLiteral("B"));
    a.Show();
    b.Show();
    ASSERT_TRUE(waitActive(&a));
    // Taken as a baseline, since the first activation is only known to have happened at least
    // once. Going to b and back must then add exactly one.
    const int first = a.activations;
    EXPECT_GE(first, 1);
    ASSERT_TRUE(waitActive(&b));
    ASSERT_TRUE(waitActive(&a));
    EXPECT_EQ(a.activations, first + 1);
    EXPECT_GE(b.activations, 1);
    a.Unload();
    b.Unload();
}

// Frames lie one pixel outside the control. The tagged one covers x 20 to 59 and y 20 to 29, so
// its frame is at 19 and 19, grey, and at 60 and 30, white. The tags "x3dy" and "3D" show that the
// mark counts inside a longer tag and in either case.
TEST(Form, PaintDrawsTheFramesOfControlsTagged3d) {
    RecordingForm form;
    form.resize(200, 120);
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    form.setPalette(pal);
    form.setAutoFillBackground(true);
    auto* tagged = new QWidget(&form);
    tagged->setGeometry(20, 20, 40, 10);
    SetTag(tagged, QStringLiteral("x3dy"));
    auto* plain = new QWidget(&form);
    plain->setGeometry(100, 20, 40, 10);
    auto* box = new QWidget(&form); // a container without its own background, as a layout's
    box->setGeometry(20, 60, 100, 40);
    auto* nested = new QWidget(box);
    // Relative to the box at 20, 60, this puts the control at 30, 70 in the form, 30 by 10. Its
    // left frame is therefore at x 29 and its bottom one at y 80.
    nested->setGeometry(10, 10, 30, 10);
    SetTag(nested, QStringLiteral("3D"));

    const QImage image = form.grab().toImage();
    EXPECT_GE(form.paints, 1);
    const QColor grey(128, 128, 128), white(255, 255, 255), green(0, 128, 0);
    struct {
        int x, y;
        QColor colour;
        const char* what;
    } points[] = {
        {19, 19, grey, "tagged: top left"},
        {40, 19, grey, "tagged: top"},
        {19, 25, grey, "tagged: left"},
        {40, 30, white, "tagged: bottom"},
        {60, 25, white, "tagged: right"},
        {99, 19, green, "untagged: no frame"},
        {120, 30, green, "untagged: no frame below"},
        {29, 75, grey, "nested tagged: left, in form coordinates"},
        {45, 80, white, "nested tagged: bottom"},
    };
    for (auto& p : points)
        EXPECT_EQ(image.pixelColor(p.x, p.y), p.colour) << p.what;
}

TEST(Form, TakesTheBarsIcon) {
    QPixmap blue(16, 16);
    blue.fill(QColor(0, 0, 255));
    // The application's icon is shared by every test in the process, so it is put back at the end.
    const QIcon saved = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon(blue));
    RecordingForm form;
    EXPECT_EQ(form.windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(0, 0, 255));
    QApplication::setWindowIcon(saved);
}

TEST(Form, F1OpensTheHelpAtTheFormsContext) {
    struct {
        int context;
        const char* page;
    } cases[] = {{400, "button_setup.html"}, {600, "select_program.html"}};
    for (auto& c : cases) {
        RecordingForm form;
        auto* text = new TextBox(&form);
        (new QVBoxLayout(&form))->addWidget(text);
        form.SetHelpContext(400);
        form.SetHelpContext(c.context); // a later context replaces the first
        form.Show();
        ASSERT_TRUE(waitActive(&form));
        text->setFocus();
        // Closes the window left by an earlier case, so that a visible one below is the work of
        // this key press.
        if (HelpWindow())
            HelpWindow()->close();
        // The key goes to the form's window as a real one would, and so to the text box that has
        // the focus: F1 must work from inside a child control. Synchronous delivery has the help
        // open by the next line.
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
                form.windowHandle(), type, Qt::Key_F1, Qt::NoModifier);
        ASSERT_NE(HelpWindow(), nullptr);
        EXPECT_TRUE(HelpWindow()->isVisible());
        auto* browser = HelpWindow()->findChild<QTextBrowser*>();
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->source().fileName(), c.page);
        EXPECT_EQ(HelpContext(&form), c.context);
        HelpWindow()->close();
        form.Unload();
    }
}

TEST(Form, OpenFormsAreFoundByCaption) {
    RecordingForm setup(QStringLiteral("Configure QXBar")), other(QStringLiteral("Other"));
    EXPECT_EQ(FindOpenForm("Configure QXBar"), nullptr) << "not loaded yet";
    setup.Load(); // loaded but hidden still counts as open
    other.Show();
    EXPECT_EQ(FindOpenForm("Configure QXBar"), &setup);
    EXPECT_EQ(FindOpenForm("configure qxbar"), nullptr) << "the caption compares exactly";
    // The whole list is compared, in the order the forms were loaded, so a form left open by
    // anything else in the process would fail here.
    EXPECT_EQ(OpenForms(), QList<Form*>({&setup, &other}));
    setup.Unload();
    EXPECT_EQ(FindOpenForm("Configure QXBar"), nullptr);
    {
        // This form is destroyed without an Unload. It must still drop out of the open forms, or
        // the search would go through a pointer to a dead object.
        RecordingForm gone(QStringLiteral("Gone"));
        gone.Load();
    }
    EXPECT_EQ(FindOpenForm("Gone"), nullptr) << "a destroyed form is no longer open";
    other.Unload();
}
