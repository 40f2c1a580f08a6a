// The button setup, the bar setup and the icon chooser laid out (offscreen): every caption
// fits its control, at the normal and a large font; ctest runs this again at a scale factor
// of 2. The spinners of the dialogs in the tab order.
#include "dialogs/dialog_openers.h"
#include "dialogs/frm_bar_setup.h"
#include "dialogs/frm_button_setup.h"
#include "dialogs/frm_change_icon.h"
#include "dialogs/frm_start_up_group.h"
#include "input_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTimer>

using namespace qxbar;

namespace {

// The captions of window that do not fit the room their control was given.
QStringList clippedCaptions(QWidget* window) {
    QStringList clipped;
    const auto check = [&](QWidget* w, const QString& text, QSize needed) {
        if (!w->isVisibleTo(window) || text.isEmpty())
            return;
        if (w->width() < needed.width() || w->height() < needed.height())
            clipped << QString("%1 \"%2\": %3x%4 for %5x%6")
                           .arg(w->metaObject()->className(), text)
                           .arg(w->width())
                           .arg(w->height())
                           .arg(needed.width())
                           .arg(needed.height());
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->wordWrap())
            check(label, label->text(), {1, label->heightForWidth(label->width())});
        else
            check(label, label->text(), label->minimumSizeHint());
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        check(button, button->text(), button->minimumSizeHint());
    for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, group);
        // Measured as the style measures it when it draws the title from the label's left.
        const int textWidth =
            group->fontMetrics().size(Qt::TextShowMnemonic, group->title()).width();
        if (title.left() + textWidth > group->width())
            clipped << QString("QGroupBox \"%1\": title of %2 from %3 in %4")
                           .arg(group->title())
                           .arg(textWidth)
                           .arg(title.left())
                           .arg(group->width());
        check(group, group->title(), group->minimumSizeHint());
    }
    return clipped;
}

class DialogLayoutTest : public InputFixture, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        m_font = QApplication::font();
        QFont font = m_font;
        font.setPointSizeF(m_font.pointSizeF() * GetParam() / 100.0);
        QApplication::setFont(font);
        load("[Options]\r\nNum_Buttons=3\r\nUse_HotKey=NO\r\n[Button_01]\r\nIcon=" +
             qxtest::fixturePath("icons/twelve.dll").toUtf8() +
             ",3\r\nLeft=One,xterm,~,CUSTOM,10,20,300,200\r\n");
    }
    void TearDown() override {
        for (Form* f : OpenForms())
            f->Unload();
        QApplication::processEvents();
        QApplication::setFont(m_font);
        InputFixture::TearDown();
    }
    QFont m_font;
};

} // namespace

TEST_P(DialogLayoutTest, NoCaptionIsClipped) {
    OpenButtonSetup(1);
    auto* setup = qobject_cast<frmButtonSetup*>(FindOpenForm("Configure Button"));
    ASSERT_TRUE(setup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(setup));
    EXPECT_EQ(clippedCaptions(setup), QStringList()) << "font at " << GetParam() << "%";

    frmChangeIcon chooser(setup);
    SetTag(&chooser, qxtest::fixturePath("icons/twelve.dll"));
    QStringList clipped;
    bool checked = false;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&chooser));
        clipped = clippedCaptions(&chooser);
        checked = true;
        chooser.btnIconBtns(3)->click();
    });
    chooser.Show(ShowMode::Modal);
    EXPECT_TRUE(checked);
    EXPECT_EQ(clipped, QStringList()) << "font at " << GetParam() << "%";
}

// The bar setup with its desktop panel group, Auto Hide on so the delay box counts too.
TEST_P(DialogLayoutTest, NoBarSetupCaptionIsClipped) {
    load("[Options]\r\nNum_Buttons=3\r\nUse_HotKey=NO\r\nAuto_Hide=YES\r\nMonitor="
         "a-monitor-name-that-is-rather-long-9\r\n");
    frmBarSetup* setup = frmBarSetup::Open();
    ASSERT_TRUE(setup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(setup));
    EXPECT_TRUE(setup->fraPanel->isVisible());
    EXPECT_EQ(clippedCaptions(setup), QStringList()) << "font at " << GetParam() << "%";
    EXPECT_GE(setup->cboAll(3)->width(), setup->cboAll(3)->minimumSizeHint().width());
}

// A 400-character icon path (as Change leaves it in the open dialog) is shortened on one line:
// the Size group keeps the height it had, every caption still fits, and the window is no wider.
TEST_P(DialogLayoutTest, ALongIconPathKeepsTheSizeGroup) {
    OpenButtonSetup(1);
    auto* setup = qobject_cast<frmButtonSetup*>(FindOpenForm("Configure Button"));
    ASSERT_TRUE(setup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(setup));
    QGroupBox* size = nullptr;
    for (QGroupBox* group : setup->findChildren<QGroupBox*>())
        if (group->title() == "Size")
            size = group;
    ASSERT_TRUE(size);
    const int height = size->height();
    const int width = setup->width();
    EXPECT_GE(height, size->minimumSizeHint().height());

    QString path = "/home/user";
    while (path.size() < 390)
        path += "/folder-" + QString::number(path.size());
    path += "/tools.dll";
    path = path.right(400);
    ASSERT_EQ(path.size(), 400);
    setup->lblIconName->SetCaption(path);
    QApplication::processEvents();
    QApplication::processEvents();

    EXPECT_EQ(size->height(), height) << "font at " << GetParam() << "%";
    EXPECT_GE(size->height(), size->minimumSizeHint().height());
    EXPECT_EQ(setup->lblIconName->Caption(), path);
    EXPECT_EQ(setup->lblIconName->toolTip(), path);
    EXPECT_EQ(clippedCaptions(setup), QStringList()) << "font at " << GetParam() << "%";
    EXPECT_EQ(setup->width(), width) << "the path does not widen the window";
}

// Each spinner stands in the tab order where it stands on screen: Tab reaches it from the
// control before it and leaves it for the control after it, Shift+Tab the other way.
TEST_P(DialogLayoutTest, SpinnersStandInTheTabOrderWhereTheyAreOnScreen) {
    OpenButtonSetup(1);
    auto* setup = qobject_cast<frmButtonSetup*>(FindOpenForm("Configure Button"));
    ASSERT_TRUE(setup);
    struct Place {
        const char* dialog;
        std::function<QWidget*()> before, spinner, after;
    };
    const auto check = [](const Place& place, QWidget* window) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << place.dialog;
        place.before()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), place.spinner()) << place.dialog;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), place.after()) << place.dialog;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), place.spinner()) << place.dialog;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), place.before()) << place.dialog;
    };
    check({"Configure Button", [&] { return setup->btnOK_Can_Sav(0); },
           [&] { return setup->spnButtonNumber; }, [&] { return setup->btnButtonOps(0); }},
          setup);
    setup->Unload();
    QApplication::processEvents();

    frmBarSetup* barSetup = frmBarSetup::Open();
    ASSERT_TRUE(barSetup);
    check({"Configure QXBar", [&] { return barSetup->cboAll(1); },
           [&] { return barSetup->spnButtonSize; }, [&] { return barSetup->lstStartupGrp; }},
          barSetup);
    auto* startUp = new frmStartUpGroup;
    startUp->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(startUp));
    check({"Edit QXBar StartUp Group", [&] { return startUp->btnOK_Can_Sav(0); },
           [&] { return startUp->spnButtonNumber; }, [&] { return startUp->btnButtonOps(0); }},
          startUp);
}

// The normal font, and one twice as large.
INSTANTIATE_TEST_SUITE_P(Fonts, DialogLayoutTest, ::testing::Values(100, 200));
