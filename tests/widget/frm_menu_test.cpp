// The pop-up command menu on a loaded bar: its items, every choice, the real pop-up.
#include "buttonbar/frm_menu.h"

#include "buttonbar/button_input.h"
#include "dialogs/frm_button_setup.h"
#include "input_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <functional>

using namespace qxbar;

namespace {

class MenuTest : public InputFixture {
  protected:
    // A setup the menu opened goes with its test.
    void TearDown() override {
        for (Form* f : OpenForms())
            f->Unload();
        QApplication::processEvents();
        InputFixture::TearDown();
    }

    QString loadButtons(int location) {
        return load("[Options]\r\nNum_Buttons=4\r\nUse_HotKey=NO\r\nLocation=" +
                    QByteArray::number(location) +
                    "\r\nFloatX=40\r\nFloatY=30\r\n"
                    "[Button_02]\r\n"
                    "Alt-Middle=Calc,\"" +
                    recorder() +
                    "\" alt-middle,,NORMAL\r\n"
                    "Left=Editor,\"" +
                    recorder() +
                    "\" left,,NORMAL\r\n"
                    "Shift-Right=R&D\ttools,\"" +
                    recorder() +
                    "\" shift-right,,NORMAL\r\n"
                    "Right=,\"" +
                    recorder() + "\" unnamed,,NORMAL\r\n");
    }

    // (data, text, checked) of every item of the built menu; separators as "-".
    static QStringList itemsOf(const frmMenu& form) {
        QStringList items;
        for (QAction* a : form.BarMenu()->actions())
            items << QStringLiteral("%1|%2%3")
                         .arg(a->data().toInt())
                         .arg(a->isSeparator() ? QStringLiteral("-") : a->text())
                         .arg(a->isChecked() ? "|checked" : "");
        return items;
    }

    // Runs open() (which pops the menu up and returns when it closes) while act() drives
    // the menu once it is up.
    void whilePoppedUp(const std::function<void()>& open, const std::function<void(QMenu*)>& act) {
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                poll.stop();
                acted = true;
                act(menu);
            }
        });
        poll.start(5);
        open();
        EXPECT_TRUE(acted) << "the menu did not pop up";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
};

} // namespace

TEST_F(MenuTest, LocationMenuChecksThePresentPlaceAndMovesTheBar) {
    const QString ini = loadButtons(6);
    bar().CurrentButton = -666;
    {
        frmMenu form;
        EXPECT_EQ(form.windowTitle(), "Menu of Buttons");
        form.Form_Load();
        EXPECT_EQ(itemsOf(form), QStringList({"0|&Cancel", "1|Configure QX&Bar...", "2|-", "3|Top",
                                              "4|Right", "5|Bottom", "6|Left", "7|Float Horizontal",
                                              "8|Float Vertical|checked", "9|Fixed Horizontal",
                                              "10|Fixed Vertical"}));

        // The present place again changes and writes nothing.
        const QByteArray before = qxtest::readFile(ini);
        const QRect where = m_bar->geometry();
        form.SubMenu_Click(8);
        EXPECT_EQ(qxtest::readFile(ini), before);
        EXPECT_EQ(m_bar->geometry(), where);
        EXPECT_EQ(config().BarLocation, 6);

        form.SubMenu_Click(5);
    }
    EXPECT_EQ(config().BarLocation, 3);
    EXPECT_TRUE(qxtest::readFile(ini).contains("\r\nLocation=3\r\n"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(m_bar->geometry().bottom(), screen.bottom()); // at the bottom edge now
    EXPECT_TRUE(m_bar->isVisible());
}

TEST_F(MenuTest, ButtonMenuListsNamedActionsAndRunsTheChosenOne) {
    loadButtons(1);
    bar().CurrentButton = 2;
    frmMenu form;
    form.Form_Load();
    EXPECT_EQ(itemsOf(form),
              QStringList({"0|&Cancel", "1|Configure &Button...", "2|-", "10|Editor\t(Left)",
                           "21|R&&D tools\t(Shift-Right)", "32|Calc\t(Alt-Middle)"}));
    // Cancel, the separator, the setup item and indexes that name no item run nothing; the
    // one action chosen afterwards is then the only program started.
    for (int index : {0, 1, 2, 3, 12, 33, 40})
        form.SubMenu_Click(index);
    form.SubMenu_Click(21);
    const QList<QJsonObject> all = waitForRecords(1);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(argumentsOf(all)[0], QStringList{"shift-right"});
}

TEST_F(MenuTest, ButtonZeroAndEmptyButtons) {
    loadButtons(1);
    bar().CurrentButton = 0;
    frmMenu zero;
    zero.Form_Load();
    EXPECT_EQ(itemsOf(zero),
              QStringList({"0|&Cancel", "1|Configure QX&Bar...", "2|-", "10|ABOUT QXBAR\t(Left)"}));
    // A button without named actions, and one beyond the tables.
    for (int button : {3, 9}) {
        bar().CurrentButton = int16_t(button);
        frmMenu form;
        form.Form_Load();
        EXPECT_EQ(itemsOf(form), QStringList({"0|&Cancel", "1|Configure &Button...", "2|-"}))
            << button;
        form.SubMenu_Click(10); // nothing to run
    }
    EXPECT_TRUE(records().isEmpty());
}

TEST_F(MenuTest, PopUpAtThePointAndRunTheChoice) {
    loadButtons(1);
    bar().CurrentButton = 2;
    whilePoppedUp([] { ShowPopupMenu(120, 80); },
                  [](QMenu* menu) {
                      EXPECT_EQ(menu->pos(), QPoint(120, 80));
                      // Cancel, Configure Button..., Editor: the separator is skipped.
                      for (int i = 0; i < 3; ++i)
                          QTest::keyClick(menu, Qt::Key_Down);
                      QTest::keyClick(menu, Qt::Key_Return);
                  });
    const QList<QJsonObject> all = waitForRecords(1);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(argumentsOf(all)[0], QStringList{"left"});
    // The form lives only while its menu is up.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->windowTitle(), "Menu of Buttons");
}

// Pressing Ctrl + right pops the menu below the button; an escaped menu leaves the button
// unpressed and runs nothing.
TEST_F(MenuTest, CtrlRightPressPopsTheMenuBelowTheButton) {
    loadButtons(1);
    const QRect button = m_bar->imgButton(2)->geometry();
    const QPoint expected = m_bar->geometry().topLeft() + button.bottomLeft() + QPoint(0, 1);
    whilePoppedUp([this] { m_bar->Input()->imgButton_MouseDown(2, 2, 2, 5, 5); },
                  [&](QMenu* menu) {
                      EXPECT_EQ(menu->pos(), expected);
                      QTest::keyClick(menu, Qt::Key_Escape);
                  });
    EXPECT_EQ(bar().CurrentButton, 2);
    EXPECT_EQ(bar().PressedButton, -1);
    EXPECT_FALSE(m_bar->imgButton(2)->border());
    m_bar->Input()->imgButton_MouseUp(2, 2, 2, 5, 5);
    EXPECT_TRUE(records().isEmpty());
}

// An INI edited to Num_Buttons=1: the menu of button 0 (and Alt+P's) lead into the button
// setup, whose Add makes button 1; Ctrl + left click on button 0 still opens the bar setup.
TEST_F(MenuTest, ABarOfButtonZeroAloneGetsItsFirstButtonThroughTheMenu) {
    const QString ini = load("[Options]\r\nNum_Buttons=1\r\nUse_HotKey=NO\r\nLocation=1\r\n");
    for (const int menu : {0, -666}) {
        bar().CurrentButton = int16_t(menu);
        frmMenu form;
        form.Form_Load();
        EXPECT_TRUE(itemsOf(form).contains("40|Configure &Button...")) << menu;
    }
    bar().CurrentButton = 0;
    {
        frmMenu form;
        form.Form_Load();
        form.SubMenu_Click(40);
    }
    auto* setup = qobject_cast<frmButtonSetup*>(FindOpenForm(frmButtonSetup::kCaption));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->CurrentButton(), 0);
    setup->btnButtonOps(0)->click(); // Add
    EXPECT_EQ(setup->CurrentButton(), 1);
    setup->txtPrgmInfo(1)->setFocus();
    setup->txtPrgmInfo(1)->SetText("xterm");
    setup->btnOK_Can_Sav(3)->click();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join("\n").toStdString();
    QTRY_VERIFY(!FindOpenForm(frmButtonSetup::kCaption));
    EXPECT_TRUE(qxtest::readFile(ini).contains("Num_Buttons=2")) << qxtest::readFile(ini).data();
    EXPECT_EQ(config().NumButtons, 2);
    EXPECT_EQ(bar().ButtonsShown, 2);
    EXPECT_EQ(config().ButtonActions(1, 0, 1).CommandLine, "xterm");
}
