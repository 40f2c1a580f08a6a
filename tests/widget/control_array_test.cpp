// Control arrays: gaps, handlers that receive the index, elements loaded as hidden copies of
// element 0 and unloaded by index.
#include "platform/forms/control_array.h"
#include "platform/forms/form_controls.h"
#include "platform/forms/form_support.h"

#include <QHBoxLayout>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

// The button setup's closing buttons: Help 0, Cancel 2, OK 3, Reset 4, ".Ini File" 5, no 1.
struct ButtonRow {
    // Parent of the buttons, so Qt deletes them with it. Declared before the array, it is
    // destroyed after it.
    QWidget form;
    ControlArray<CommandButton> btnOK_Can_Sav;
    ButtonRow() {
        auto* layout = new QHBoxLayout(&form);
        // Added in screen order, 3, 2, 4, 5, 0, so the ascending answer of Indices() cannot simply
        // be the order of adding.
        const std::pair<int, const char*> buttons[] = {
            {3, "&OK"}, {2, "&Cancel"}, {4, "Rese&t"}, {5, "&.Ini File"}, {0, "Help"}};
        for (auto [index, caption] : buttons) {
            auto* b = new CommandButton(QString::fromUtf8(caption), &form);
            layout->addWidget(b);
            btnOK_Can_Sav.Add(index, b);
        }
    }
};

} // namespace

TEST(ControlArray, AGapIsNoElement) {
    ButtonRow row;
    // Asking for a gap inside the bounds gives null and not a neighbour, so code that walks from
    // LBound to UBound has to expect null.
    EXPECT_EQ(row.btnOK_Can_Sav(1), nullptr);
    EXPECT_FALSE(row.btnOK_Can_Sav.Exists(1));
    EXPECT_EQ(row.btnOK_Can_Sav.Indices(), std::vector<int>({0, 2, 3, 4, 5}));
    EXPECT_EQ(row.btnOK_Can_Sav.LBound(), 0);
    EXPECT_EQ(row.btnOK_Can_Sav.UBound(), 5);
    EXPECT_EQ(row.btnOK_Can_Sav(3)->text(), "&OK");
    EXPECT_EQ(row.btnOK_Can_Sav.IndexOf(row.btnOK_Can_Sav(5)), 5);
    EXPECT_EQ(row.btnOK_Can_Sav.IndexOf(&row.form), -1);
    // The refused button is not taken over by the array; its parent, the form, still deletes it.
    EXPECT_FALSE(row.btnOK_Can_Sav.Add(3, new CommandButton(QString(), &row.form)))
        << "an index is taken once";
}

TEST(ControlArray, HandlersReceiveTheIndex) {
    ButtonRow row;
    std::vector<int> clicked;
    // One connection serves the whole array, and the handler learns from its argument which
    // element was clicked.
    row.btnOK_Can_Sav.On(&CommandButton::Click, [&](int index) { clicked.push_back(index); });
    for (int i : {5, 0, 3, 2, 4})
        row.btnOK_Can_Sav(i)->click();
    EXPECT_EQ(clicked, std::vector<int>({5, 0, 3, 2, 4}));
}

TEST(ControlArray, AnElementLoadsAsAHiddenCopyOfElementZero) {
    QWidget form;
    ControlArray<TextBox> txtPrgmInfo;
    auto* first = new TextBox(&form);
    first->setGeometry(10, 20, 100, 24);
    first->setText(QStringLiteral("xterm"));
    first->setMaxLength(249);
    first->setToolTip(QStringLiteral("Command line"));
    SetTag(first, QStringLiteral("3d"));
    txtPrgmInfo.Add(0, first);
    form.show();

    std::vector<std::pair<int, QString>> changes;
    // Connected while element 0 is the only one. The handler looks the element up by index, so the
    // loaded element has to be registered under 3 by the time it reports a change.
    txtPrgmInfo.On(&TextBox::Change,
                   [&](int i) { changes.emplace_back(i, txtPrgmInfo(i)->Text()); });
    // Index 3 is loaded although 1 and 2 do not exist; indices need not follow on from each other.
    TextBox* copy = txtPrgmInfo.Load(3);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(txtPrgmInfo(3), copy);
    EXPECT_EQ(copy->parentWidget(), &form);
    EXPECT_TRUE(copy->isHidden());
    EXPECT_EQ(copy->Text(), "xterm");
    EXPECT_EQ(copy->maxLength(), 249);
    EXPECT_EQ(copy->geometry(), first->geometry());
    EXPECT_EQ(copy->toolTip(), "Command line");
    EXPECT_EQ(Tag(copy), "3d");
    EXPECT_EQ(txtPrgmInfo.Load(3), nullptr) << "an index is loaded once";

    // Drops anything reported while the copy was being set up, so that just the change below is
    // counted.
    changes.clear();
    copy->SetText(QStringLiteral("xterm "));
    EXPECT_EQ(changes, (std::vector<std::pair<int, QString>>{{3, "xterm "}}))
        << "a handler connected before the load hears the loaded element";
}

TEST(ControlArray, UnloadDestroysOnlyLoadedElements) {
    QWidget form;
    ControlArray<Label> labels;
    labels.Add(0, new Label(QStringLiteral("zero"), &form));
    // A guarded pointer, so the test can see that Unload has deleted the label at once and not
    // merely forgotten it.
    QPointer<Label> loaded = labels.Load(1);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(labels.Unload(1));
    EXPECT_TRUE(loaded.isNull());
    EXPECT_FALSE(labels.Exists(1));
    // Unloading a gap is refused with false, like unloading an element that was added and not
    // loaded.
    EXPECT_FALSE(labels.Unload(1));
    EXPECT_FALSE(labels.Unload(0)) << "an element built with the form stays";
    EXPECT_TRUE(labels.Exists(0));
    EXPECT_NE(labels.Load(1), nullptr) << "a freed index can be loaded again";
}

// Element 0 is the pattern that Load copies. Another element, here 2, does not take its place, and
// the answer is null.
TEST(ControlArray, LoadingNeedsElementZero) {
    QWidget form;
    ControlArray<OptionButton> options;
    options.Add(2, new OptionButton(QStringLiteral("two"), &form));
    EXPECT_EQ(options.Load(3), nullptr);
}

// The caption is copied but the selection is not: a copy that arrived selected would compete with
// the first option for the choice.
TEST(ControlArray, AnOptionCopyStartsUnselected) {
    QWidget form;
    ControlArray<OptionButton> optSize;
    auto* first = new OptionButton(QStringLiteral("Normal"), &form);
    first->SetValue(true);
    optSize.Add(0, first);
    OptionButton* copy = optSize.Load(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->Value());
    EXPECT_TRUE(first->Value());
    EXPECT_EQ(copy->text(), "Normal");
}

TEST(ControlArray, AnElementDestroyedWithItsParentLeavesAGap) {
    ControlArray<Label> labels;
    {
        // The form dies at the end of this block and takes its label along, while the array lives
        // on. The array has to notice the deletion by itself, or labels(0) would return a dangling
        // pointer.
        QWidget form;
        labels.Add(0, new Label(QStringLiteral("zero"), &form));
    }
    EXPECT_EQ(labels(0), nullptr);
    EXPECT_TRUE(labels.Indices().empty());
}
