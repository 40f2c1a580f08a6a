// "Change Icon" alone (offscreen): scroll ranges, visible cells, highlights and the answers.
#include "dialogs/frm_change_icon.h"
#include "platform/forms.h"
#include "test_support.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

struct Shown {
    int maximum;
    int visibleCells;
};

// Runs check while the chooser for file is shown modally; returns the caller's tag afterwards.
QString choose(const QString& file, const std::function<void(frmChangeIcon&)>& act) {
    QObject caller;
    SetTag(&caller, "unchanged");
    frmChangeIcon chooser(&caller);
    SetTag(&chooser, file);
    bool acted = false;
    QTimer::singleShot(0, [&] {
        acted = true;
        act(chooser);
    });
    chooser.Show(ShowMode::Modal);
    EXPECT_TRUE(acted);
    return Tag(&caller);
}

int visibleCells(const frmChangeIcon& chooser) {
    int n = 0;
    for (int i = 0; i < 5; ++i)
        n += chooser.shpHLite(i)->isVisibleTo(const_cast<frmChangeIcon*>(&chooser)) ? 1 : 0;
    return n;
}

QColor centre(const frmChangeIcon& chooser, int cell) {
    const QImage p = chooser.imgPreview(cell)->picture();
    return p.pixelColor(p.width() / 4, p.height() / 2); // the left half is opaque in every fixture
}

// Icon n of the numbered fixtures.
QColor iconColour(int n) {
    return QColor((n * 20) % 256, (255 - n * 20) % 256, 128);
}

} // namespace

TEST(ChangeIcon, ScrollRangesAndVisibleCells) {
    const struct {
        const char* file;
        Shown shown;
    } cases[] = {
        {"icons/one.dll", {0, 1}}, {"icons/three.exe", {2, 3}}, {"icons/twelve.dll", {7, 5}}};
    for (const auto& c : cases) {
        const QString answer = choose(qxtest::fixturePath(c.file), [&](frmChangeIcon& chooser) {
            EXPECT_EQ(chooser.windowTitle(), "Change Icon");
            EXPECT_EQ(chooser.lblAll(2)->Caption(), qxtest::fixturePath(c.file));
            EXPECT_EQ(chooser.HScroll1()->minimum(), 0) << c.file;
            EXPECT_EQ(chooser.HScroll1()->maximum(), c.shown.maximum) << c.file;
            EXPECT_EQ(visibleCells(chooser), c.shown.visibleCells) << c.file;
            EXPECT_TRUE(chooser.IsHighlighted(0));
            chooser.btnIconBtns(0)->click();
        });
        EXPECT_EQ(answer, "0") << c.file;
    }
}

TEST(ChangeIcon, SelectionAtScrollValueSevenAndBack) {
    const QString answer = choose(qxtest::fixturePath("icons/twelve.dll"), [](frmChangeIcon& c) {
        EXPECT_EQ(centre(c, 0), iconColour(0));
        c.HScroll1()->setValue(7);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(centre(c, i), iconColour(7 + i)) << i;
        c.imgPreview_Click(2);
        EXPECT_EQ(c.SelectedIcon(), 9);
        EXPECT_TRUE(c.IsHighlighted(2));
        c.HScroll1()->setValue(0);
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(c.IsHighlighted(i)) << i;
        c.HScroll1()->setValue(5);
        EXPECT_TRUE(c.IsHighlighted(4));
        c.btnIconBtns(0)->click();
    });
    EXPECT_EQ(answer, "9");
}

TEST(ChangeIcon, ThreeIconsScrolledToTheEndShowBlankCells) {
    choose(qxtest::fixturePath("icons/three.exe"), [](frmChangeIcon& c) {
        const QColor blank = centre(c, 4); // a cell beyond the last icon
        c.HScroll1()->setValue(2);
        EXPECT_NE(centre(c, 0), blank);
        EXPECT_EQ(centre(c, 1), blank);
        EXPECT_EQ(centre(c, 2), blank);
        c.btnIconBtns(3)->click();
    });
}

TEST(ChangeIcon, AnswersOfCancelBrowseAndTheCloseBox) {
    EXPECT_EQ(choose(qxtest::fixturePath("icons/three.exe"),
                     [](frmChangeIcon& c) { c.btnIconBtns(3)->click(); }),
              "");
    EXPECT_EQ(choose(qxtest::fixturePath("icons/three.exe"),
                     [](frmChangeIcon& c) { c.btnIconBtns(2)->click(); }),
              "*BROWSE*");
    EXPECT_EQ(choose(qxtest::fixturePath("icons/three.exe"), [](frmChangeIcon& c) { c.close(); }),
              "unchanged");
    // The keyboard alone: Tab to the second cell selects it, Enter answers.
    EXPECT_EQ(choose(qxtest::fixturePath("icons/three.exe"),
                     [](frmChangeIcon& c) {
                         c.activateWindow();
                         EXPECT_TRUE(QTest::qWaitForWindowActive(&c));
                         c.shpHLite(0)->setFocus(Qt::OtherFocusReason);
                         QTest::keyClick(c.shpHLite(0), Qt::Key_Tab);
                         QTest::keyClick(c.focusWidget(), Qt::Key_Return);
                     }),
              "1");
}
