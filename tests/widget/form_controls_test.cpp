// The controls' habits: Change and Click raised when code sets a different value (and seen by
// the handler with the new value), option buttons selected by the focus, GotFocus/LostFocus.
#include "platform/forms/form.h"
#include "platform/forms/form_controls.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

// Window activation arrives through the event loop, so this asks for it and then runs the loop for
// up to 5 seconds. It returns false on a timeout; callers assert the result, because a focus move
// raises nothing in a window that is not active.
bool waitActive(QWidget* w) {
    w->activateWindow();
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 5000);
}

// One control kind: how to make it, set it from code, read it, and hear its event.
struct Kind {
    const char* name;
    // The new control belongs to the parent passed in, so the form deletes it and the test never
    // does.
    std::function<QWidget*(QWidget* parent)> make;
    std::function<void(QWidget*, int)> set;
    std::function<int(QWidget*)> read;
    // Connects the handler to the control's event. It is called after make, so events raised while
    // the control is being filled are not counted.
    std::function<void(QWidget*, std::function<void()>)> listen;
    // The steps run in order on one control, so each count depends on the value left by the step
    // before: 5 raises one event, 5 again none, then 7 raises one.
    std::vector<std::pair<int, int>> steps; // value set, events it raises
};

// The cast is unchecked: C must be the class that the same entry's make created. A wrong class
// compiles and then misbehaves at run time.
template <class C> C* as(QWidget* w) {
    return static_cast<C*>(w);
}

// Three items make 0 to 2 the valid indexes; -1 stands for no selection.
const QStringList kItems = {"Top", "Right", "Bottom"};

// The table behind the first test. All values travel as int, so the text box and the label turn
// them into digits and back (7 becomes "7"), and the option button maps zero and non-zero to off
// and on. A new kind needs all five functions and at least one step that repeats a value, to show
// that setting the same value is silent.
std::vector<Kind> kinds() {
    return {
        {"text box Change",
         [](QWidget* p) { return new TextBox(p); },
         [](QWidget* w, int v) { as<TextBox>(w)->SetText(QString::number(v)); },
         [](QWidget* w) { return as<TextBox>(w)->Text().toInt(); },
         [](QWidget* w, auto f) { QObject::connect(as<TextBox>(w), &TextBox::Change, f); },
         {{5, 1}, {5, 0}, {7, 1}}},
        {"label Change",
         [](QWidget* p) { return new Label(QString(), p); },
         [](QWidget* w, int v) { as<Label>(w)->SetCaption(QString::number(v)); },
         [](QWidget* w) { return as<Label>(w)->Caption().toInt(); },
         [](QWidget* w, auto f) { QObject::connect(as<Label>(w), &Label::Change, f); },
         {{5, 1}, {5, 0}, {7, 1}}},
        {"list box Click",
         [](QWidget* p) {
             auto* l = new ListBox(p);
             l->addItems(kItems);
             return l;
         },
         [](QWidget* w, int v) { as<ListBox>(w)->SetListIndex(v); },
         [](QWidget* w) { return as<ListBox>(w)->ListIndex(); },
         [](QWidget* w, auto f) { QObject::connect(as<ListBox>(w), &ListBox::Click, f); },
         {{1, 1}, {1, 0}, {2, 1}, {-1, 1}, {-1, 0}}},
        {"combo box Click",
         [](QWidget* p) {
             auto* c = new ComboBox(p);
             c->addItems(kItems);
             // Clears whatever adding the items may have selected, so that the first step starts
             // from no selection. No handler is connected yet, so this change is not counted.
             c->SetListIndex(-1);
             return c;
         },
         [](QWidget* w, int v) { as<ComboBox>(w)->SetListIndex(v); },
         [](QWidget* w) { return as<ComboBox>(w)->ListIndex(); },
         [](QWidget* w, auto f) { QObject::connect(as<ComboBox>(w), &ComboBox::Click, f); },
         {{1, 1}, {1, 0}, {0, 1}, {-1, 1}}},
        {"check box Click",
         [](QWidget* p) { return new CheckBox(QStringLiteral("Check"), p); },
         [](QWidget* w, int v) { as<CheckBox>(w)->SetValue(v); },
         [](QWidget* w) { return as<CheckBox>(w)->Value(); },
         [](QWidget* w, auto f) { QObject::connect(as<CheckBox>(w), &CheckBox::Click, f); },
         {{1, 1}, {1, 0}, {0, 1}, {0, 0}}},
        {"option button Click (only on selection)",
         [](QWidget* p) { return new OptionButton(QStringLiteral("Option"), p); },
         [](QWidget* w, int v) { as<OptionButton>(w)->SetValue(v != 0); },
         [](QWidget* w) { return as<OptionButton>(w)->Value() ? 1 : 0; },
         [](QWidget* w, auto f) { QObject::connect(as<OptionButton>(w), &OptionButton::Click, f); },
         {{1, 1}, {1, 0}, {0, 0}, {1, 1}}},
    };
}

} // namespace

// Each kind gets a fresh form and control, then goes through its steps. A step checks three
// things: the number of events, the value read back, and the value the handler itself read while
// the event was being raised.
TEST(FormControls, CodeThatSetsADifferentValueRaisesTheEvent) {
    for (const Kind& k : kinds()) {
        QWidget form;
        QWidget* control = k.make(&form);
        (new QVBoxLayout(&form))->addWidget(control);
        int events = 0;
        // No step sets -99, so a handler that never ran cannot look like one that read the right
        // value.
        int seen = -99;
        k.listen(control, [&] {
            ++events;
            seen = k.read(control); // the handler reads the value it was raised for
        });
        for (auto [value, expected] : k.steps) {
            // Counts are per step, so the counter starts again before each set.
            events = 0;
            k.set(control, value);
            EXPECT_EQ(events, expected) << k.name << ": set to " << value;
            EXPECT_EQ(k.read(control), value) << k.name;
            // seen keeps its value from the last event, so it means something only when this step
            // raised one. The option button's third step sets 0 silently while seen is still 1,
            // and an unconditional check would fail there.
            if (expected) {
                EXPECT_EQ(seen, value) << k.name << ": the handler saw the old value";
            }
        }
    }
}

// An index past the end clears the selection instead of keeping the old one: with three items, 7
// turns the selected 1 into -1. Reading the text at such an index gives an empty string.
TEST(FormControls, ListIndexOutOfRangeSelectsNothing) {
    ListBox list;
    list.addItems(kItems);
    list.SetListIndex(1);
    list.SetListIndex(7);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.List(0), "Top");
    EXPECT_EQ(list.List(7), "");
}

// Sharing a parent is all that ties the three buttons together. Selecting 0 and then 2 leaves the
// counts at 1, 0, 1: button 0 is switched off by its neighbour without a Click of its own.
TEST(FormControls, OptionButtonsOfOneContainerExcludeEachOther) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    OptionButton* options[3];
    int clicks[3] = {};
    for (int i = 0; i < 3; ++i) {
        options[i] = new OptionButton(QString::number(i), &form);
        layout->addWidget(options[i]);
        // i is captured by value because each handler must keep its own index after the loop has
        // moved on; the counters are captured by reference.
        QObject::connect(options[i], &OptionButton::Click, [&clicks, i] { ++clicks[i]; });
    }
    options[0]->SetValue(true);
    options[2]->SetValue(true);
    EXPECT_FALSE(options[0]->Value());
    EXPECT_TRUE(options[2]->Value());
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(clicks[1], 0);
    EXPECT_EQ(clicks[2], 1);
    // Qt's own exclusive buttons refuse to uncheck the one that is checked, so SetValue(false) has
    // to get past that rule to leave the whole group off.
    options[2]->SetValue(false);
    EXPECT_FALSE(options[0]->Value() || options[1]->Value() || options[2]->Value())
        << "code may leave every option off";
}

TEST(FormControls, GivingAnOptionButtonTheFocusSelectsAndClicksIt) {
    QStringList log; // outlives the form, whose end moves the focus once more
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new OptionButton(QStringLiteral("Normal"), &form);
    auto* second = new OptionButton(QStringLiteral("Minimised"), &form);
    layout->addWidget(first);
    layout->addWidget(second);
    // With the first option selected, selecting the second is a real change and so must raise
    // Click.
    first->SetValue(true);
    QObject::connect(second, &OptionButton::Click, [&] { log << "Click"; });
    QObject::connect(second, &OptionButton::GotFocus, [&] { log << "GotFocus"; });
    form.show();
    ASSERT_TRUE(waitActive(&form));
    first->setFocus();
    second->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(second->Value());
    EXPECT_FALSE(first->Value());
    // The order matters to handlers: the option is already selected, and its Click raised, by the
    // time GotFocus runs.
    EXPECT_EQ(log, QStringList({"Click", "GotFocus"}));
    // A click of the mouse gives the focus and selects: one Click, not two.
    log.clear();
    // Puts focus and selection back on the first option. The press then selects the second through
    // the focus, and the release that completes the click finds it already selected and must not
    // raise a second Click.
    first->setFocus();
    first->SetValue(true);
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_TRUE(second->Value());
    EXPECT_EQ(log.count("Click"), 1);
}

// Runs the same focus move between two controls of each kind. The control losing the focus must
// report before the one gaining it.
TEST(FormControls, FocusMovesRaiseLostFocusThenGotFocus) {
    struct Pair {
        const char* name;
        // Makes a control whose two focus handlers write to the log under the given name. The
        // handlers copy the name but hold the log by reference, so the log must live longer than
        // the control.
        std::function<QWidget*(QWidget*, QStringList&, QString)> make;
    } pairs[] = {
        {"text box",
         [](QWidget* p, QStringList& log, QString n) {
             auto* c = new TextBox(p);
             QObject::connect(c, &TextBox::GotFocus, [&log, n] { log << n + " GotFocus"; });
             QObject::connect(c, &TextBox::LostFocus, [&log, n] { log << n + " LostFocus"; });
             return c;
         }},
        {"list box",
         [](QWidget* p, QStringList& log, QString n) {
             auto* c = new ListBox(p);
             QObject::connect(c, &ListBox::GotFocus, [&log, n] { log << n + " GotFocus"; });
             QObject::connect(c, &ListBox::LostFocus, [&log, n] { log << n + " LostFocus"; });
             return c;
         }},
        {"combo box",
         [](QWidget* p, QStringList& log, QString n) {
             auto* c = new ComboBox(p);
             QObject::connect(c, &ComboBox::GotFocus, [&log, n] { log << n + " GotFocus"; });
             QObject::connect(c, &ComboBox::LostFocus, [&log, n] { log << n + " LostFocus"; });
             return c;
         }},
        {"check box",
         [](QWidget* p, QStringList& log, QString n) {
             auto* c = new CheckBox(n, p);
             QObject::connect(c, &CheckBox::GotFocus, [&log, n] { log << n + " GotFocus"; });
             QObject::connect(c, &CheckBox::LostFocus, [&log, n] { log << n + " LostFocus"; });
             return c;
         }},
        {"command button",
         [](QWidget* p, QStringList& log, QString n) {
             auto* c = new CommandButton(n, p);
             QObject::connect(c, &CommandButton::GotFocus, [&log, n] { log << n + " GotFocus"; });
             QObject::connect(c, &CommandButton::LostFocus, [&log, n] { log << n + " LostFocus"; });
             return c;
         }},
    };
    for (const Pair& pair : pairs) {
        QStringList log; // outlives the form, whose end moves the focus once more
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        QWidget* a = pair.make(&form, log, "a");
        QWidget* b = pair.make(&form, log, "b");
        layout->addWidget(a);
        layout->addWidget(b);
        form.show();
        ASSERT_TRUE(waitActive(&form)) << pair.name;
        // Whether a took the focus when the form became active or takes it here, it logs GotFocus
        // once: setting the focus on the widget that has it changes nothing.
        a->setFocus();
        b->setFocus();
        EXPECT_EQ(log, QStringList({"a GotFocus", "a LostFocus", "b GotFocus"})) << pair.name;
    }
}

TEST(FormControls, CommandButtonClickFromCodeAndMouse) {
    QWidget form;
    auto* ok = new CommandButton(QStringLiteral("&OK"), &form);
    (new QVBoxLayout(&form))->addWidget(ok);
    int clicks = 0;
    QObject::connect(ok, &CommandButton::Click, [&] { ++clicks; });
    // The form is not shown yet, so a click from code must work on a hidden button. The mouse
    // click below needs the form on screen and brings the count to 2.
    ok->click();
    form.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
}

// A focused list marks its current item so it can be seen on the selection's colour, with or
// without a Tab having brought the focus; the mark goes with the focus.
TEST(FormControls, AFocusedListMarksItsCurrentItem) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* list = new ListBox(&form);
    auto* other = new TextBox(&form);
    layout->addWidget(list);
    layout->addWidget(other);
    for (const char* item : {"Left Button", "Right Button", "Middle Button"})
        list->AddItem(item);
    list->SetListIndex(1);
    form.show();
    ASSERT_TRUE(waitActive(&form));
    other->setFocus(Qt::OtherFocusReason);
    // Grabs only the rectangle of item 1 from the viewport, so a change in the frame around the
    // list cannot pass for the mark on the item.
    const auto item = [&] {
        return list->viewport()->grab(list->visualItemRect(list->item(1))).toImage();
    };
    const QImage unfocused = item();
    // A Qt style may draw its focus rectangle only after keyboard navigation. The mouse reason
    // covers the case where the list has to show the mark regardless.
    list->setFocus(Qt::MouseFocusReason);
    const QImage focused = item();
    EXPECT_NE(focused, unfocused);
    // The mark is the text colour on the selection: pixels of that colour on the item's edge.
    const QColor mark = list->palette().color(QPalette::HighlightedText);
    int marked = 0;
    for (int x = 0; x < focused.width(); ++x)
        marked += focused.pixelColor(x, 0) == mark ? 1 : 0;
    // A dotted line colours about every second pixel. Asking for a quarter of the width, 50 pixels
    // of 200 for instance, leaves room for gaps and margins.
    EXPECT_GE(marked, focused.width() / 4) << "a dotted line along the item's top";
    other->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(item(), unfocused);
}

// A label that elides shows what fits and keeps the whole caption for code and the tool tip.
TEST(FormControls, AnElidingLabelKeepsItsWholeCaption) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* label = new Label("NONE", &form);
    label->SetElideMode(Qt::ElideMiddle);
    layout->addWidget(label);
    form.resize(300, 50);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    int changes = 0;
    QObject::connect(label, &Label::Change, [&] { ++changes; });
    // 11 + 400 + 10 makes 421 characters, far more than a form 300 pixels wide can show, so the
    // label has to elide. Eliding in the middle must leave both ends readable.
    const QString path = "/home/user/" + QString(400, 'a') + "/tools.dll";
    label->SetCaption(path);
    QApplication::processEvents();
    EXPECT_EQ(label->Caption(), path);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(label->toolTip(), path);
    EXPECT_TRUE(label->text().startsWith("/home/")) << qPrintable(label->text());
    EXPECT_TRUE(label->text().endsWith("/tools.dll")) << qPrintable(label->text());
    // text() is the shortened form on screen and Caption() the whole, so only text() has to fit
    // the label's width.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    // The size hint has a ceiling, so that a long caption does not push the layout wider: it stays
    // within 100 average characters although the caption has 421.
    EXPECT_LE(label->sizeHint().width(), 100 * label->fontMetrics().averageCharWidth());
    label->SetCaption(path); // the same caption again raises nothing
    EXPECT_EQ(changes, 1);
    label->SetCaption("short.ico");
    EXPECT_EQ(label->text(), "short.ico");
    // The tool tip is there only while something is cut off; a caption that fits clears the
    // earlier one.
    EXPECT_EQ(label->toolTip(), QString());
}
