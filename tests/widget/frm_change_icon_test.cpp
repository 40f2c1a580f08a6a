// "Change Icon" alone (offscreen): scroll ranges, visible cells, highlights and the answers.
#include "dialogs/frm_change_icon.h"
#include "platform/forms/form_support.h"
#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

// What a file should show on opening: the scroll bar's maximum and how many of the five cells are
// visible. Twelve icons give 12 - 5 = 7. With fewer than five icons the maximum is the last index,
// so three icons give 2 and one gives 0.
struct Shown {
    int maximum;
    int visibleCells;
};

// Runs check while the chooser for file is shown modally; returns the caller's tag afterwards.
QString choose(const QString& file, const std::function<void(frmChangeIcon&)>& act) {
    // The caller is made first and outlives the chooser, because the answer comes back through its
    // tag. Presetting "unchanged" tells a chooser closed without an answer from Cancel, which
    // answers an empty string.
    QObject caller;
    SetTag(&caller, "unchanged");
    frmChangeIcon chooser(&caller);
    SetTag(&chooser, file);
    bool acted = false;
    // The timer is queued before Show, which blocks, and fires from the modal event loop. So act
    // has to close the chooser on every path, or Show never returns and the test hangs.
    QTimer::singleShot(0, [&] {
        acted = true;
        act(chooser);
    });
    chooser.Show(ShowMode::Modal);
    // Without this check, a chooser that closed by itself before the timer fired would skip all of
    // act's expectations and still pass.
    EXPECT_TRUE(acted);
    return Tag(&caller);
}

// isVisibleTo asks whether a cell was hidden on its own account, so the count does not depend on
// the chooser itself being on screen.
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
    // Red rises by 20 an icon while green falls, so neighbours differ clearly: icon 9 gives (180,
    // 75, 128). Keep n within 0 to 12, since from 13 on the green term turns negative.
    return QColor((n * 20) % 256, (255 - n * 20) % 256, 128);
}

// An NE library of count icon groups, each of one 8x8 24-bit image whose colour is
// (n % 256, n / 256, 77), laid out as 16-bit Windows programs hold their resources.
QByteArray neLibrary(int count) {
    // Values go out low byte first, and u32 is built from two u16 calls, low half first.
    const auto u16 = [](QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&](QByteArray& b, quint32 v) {
        u16(b, int(v & 0xFFFF)), u16(b, int(v >> 16));
    };
    // The image is a 40-byte header, the colour rows and the mask rows. The header gives height 16
    // for an 8-pixel icon because it counts both sets of rows.
    const auto icon = [&](int n) {
        QByteArray d;
        u32(d, 40), u32(d, 8), u32(d, 16), u16(d, 1), u16(d, 24);
        for (int i = 0; i < 6; ++i)
            u32(d, 0);
        // A row is 8 * 3 = 24 bytes, already a multiple of four, so no row padding is written. The
        // colour encodes the index: icon 9999 becomes (15, 39, 77).
        for (int p = 0; p < 64; ++p)
            d.append(char(77)).append(char(n / 256)).append(char(n % 256)); // B, G, R
        return d.append(QByteArray(8 * 4, '\0'));                           // the mask: all opaque
    };
    const auto group = [&](int n) {
        QByteArray d;
        u16(d, 0), u16(d, 1), u16(d, 1);
        d.append(char(8)).append(char(8)).append(char(0)).append(char(0));
        // The size must match what icon() builds, 40 + 192 + 32 = 264 bytes, and n + 1 is the id
        // under which the table lists that image.
        u16(d, 1), u16(d, 24), u32(d, 40 + 64 * 3 + 32), u16(d, n + 1);
        return d;
    };
    // Resource positions and lengths are stored as 16-bit counts of 256-byte units, which lets
    // them reach far beyond 64 KB.
    constexpr int shift = 8;
    QByteArray table;
    u16(table, shift);
    // A resource waiting to be written, with the offset inside the table of its entry, whose
    // position and length are filled in once the data has been placed.
    struct Item {
        int at;
        QByteArray data;
    };
    std::vector<Item> items;
    for (const int type : {3, 14}) {
        // The high bit marks a numeric id rather than a name; type 3 is an icon image and 14 an
        // icon group. As item ids carry the same bit, count must stay below 0x8000.
        u16(table, 0x8000 | type), u16(table, count), u32(table, 0);
        for (int n = 0; n < count; ++n) {
            // The offset is taken before the entry is appended, so it points at the entry's first
            // two words, written as zeros for now.
            items.push_back({int(table.size()), type == 3 ? icon(n) : group(n)});
            u16(table, 0), u16(table, 0), u16(table, 0x30), u16(table, 0x8000 | (n + 1));
            u16(table, 0), u16(table, 0);
        }
    }
    u16(table, 0);
    const QByteArray resident("\x05QXFIX\0\0\0", 9);
    QByteArray header(64, '\0');
    header[0] = 'N', header[1] = 'E', header[2] = 5, header[0x36] = 2;
    const auto put16 = [&](int at, int v) {
        header[at] = char(v & 0xFF), header[at + 1] = char(v >> 8);
    };
    put16(0x24, 64);
    put16(0x26, 64 + int(table.size()));
    put16(0x28, 64 + int(table.size() + resident.size()));
    put16(0x2A, 64 + int(table.size() + resident.size()));
    QByteArray out(0x40, '\0');
    out[0] = 'M', out[1] = 'Z', out[0x3C] = 0x40;
    out += header + table + resident;
    constexpr int unit = 1 << shift;
    // The outer remainder makes this append nothing when the size is already a multiple of the
    // unit, instead of a whole empty unit.
    const auto pad = [&] { out.append(QByteArray((unit - out.size() % unit) % unit, '\0')); };
    for (const Item& item : items) {
        pad();
        // Exact only because pad() has just run; from an unaligned position the shift would drop
        // the low bits and point before the data.
        const int start = int(out.size() >> shift);
        out += item.data;
        pad();
        // The table follows the 64-byte MZ part and the 64-byte NE header, hence the two constants
        // ahead of the entry's own offset.
        const int at = 0x40 + 64 + item.at;
        out[at] = char(start & 0xFF), out[at + 1] = char(start >> 8);
        // Rounds up to whole units: an icon of 264 bytes takes 2, a group of 20 bytes takes 1.
        const int units = (int(item.data.size()) + unit - 1) / unit;
        out[at + 2] = char(units & 0xFF), out[at + 3] = char(units >> 8);
    }
    return out;
}

} // namespace

TEST(ChangeIcon, TenThousandIconsScrollAndOnlyTheCellsInViewAreDecoded) {
    qxtest::TempHome home;
    constexpr int kIcons = 10000;
    const QString file = qxtest::writeFile(home.file("many.icl"), neLibrary(kIcons));
    const QString answer = choose(file, [&](frmChangeIcon& c) {
        EXPECT_EQ(c.HScroll1()->maximum(), kIcons - 5);
        if (c.HScroll1()->maximum() != kIcons - 5)
            return c.btnIconBtns(3)->click(); // a failure still closes the modal chooser
        EXPECT_EQ(centre(c, 4), QColor(4, 0, 77));
        // Opening decodes some icons of its own, so the count is taken here and subtracted after
        // scrolling.
        const int opened = c.DecodedIcons();
        EXPECT_LE(opened, 10); // the five cells, drawn once or twice while opening
        // Through the whole range, a hundred icons a step, the last steps one at a time.
        QElapsedTimer timer;
        timer.start();
        qint64 slowest = 0, previous = 0;
        int steps = 0;
        const int end = c.HScroll1()->maximum();
        for (int v = 0; v < end; ++steps) {
            v = std::min(end, v + (v < end - 20 ? 100 : 1));
            c.HScroll1()->setValue(v);
            // The times are only printed, never checked, so a slow machine cannot fail the test.
            const qint64 now = timer.nsecsElapsed();
            slowest = std::max(slowest, now - previous);
            previous = now;
        }
        EXPECT_EQ(c.HScroll1()->value(), end);
        // The count has to be exact: drawing the cells twice for one change or decoding ahead
        // would both fail here.
        EXPECT_EQ(c.DecodedIcons() - opened, 5 * steps) << "each step decodes the cells in view";
        std::printf("[ scroll ] %d steps through %d icons: %.3f ms a step on average, slowest "
                    "%.3f ms\n",
                    steps, kIcons, double(previous) / 1e6 / steps, double(slowest) / 1e6);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(centre(c, i), QColor((kIcons - 5 + i) % 256, (kIcons - 5 + i) / 256, 77));
        // At scroll value 9995 the last cell holds icon 9999, and the answer is that index in the
        // file, not the cell number.
        c.imgPreview_Click(4);
        c.btnIconBtns(0)->click();
    });
    EXPECT_EQ(answer, QString::number(kIcons - 1));
}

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
            // The first icon is selected on opening, which is why the click below answers "0" with
            // no cell chosen.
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
        // Cell 2 at scroll value 7 is icon 7 + 2 = 9.
        c.imgPreview_Click(2);
        EXPECT_EQ(c.SelectedIcon(), 9);
        EXPECT_TRUE(c.IsHighlighted(2));
        // Scrolling moves the highlight but keeps the selection: icon 9 is outside cells 0 to 4
        // here, and at scroll value 5 it returns in cell 4.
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
        // Taken before scrolling, while icons 0 to 2 fill the first three cells. At scroll value 2
        // the last icon sits in cell 0 and the rest must match this colour.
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
                         // Key focus needs an active window, so the keys wait for activation.
                         EXPECT_TRUE(QTest::qWaitForWindowActive(&c));
                         c.shpHLite(0)->setFocus(Qt::OtherFocusReason);
                         QTest::keyClick(c.shpHLite(0), Qt::Key_Tab);
                         // Sent to whichever widget Tab reached, so the answer "1" also proves
                         // that focus moved.
                         QTest::keyClick(c.focusWidget(), Qt::Key_Return);
                     }),
              "1");
}

// Keys alone: Alt+C reaches the cells, the navigation keys move the selection through the whole
// file with the scroll bar following, and Enter answers what is selected.
TEST(ChangeIcon, KeysAloneReachEveryIcon) {
    const struct {
        const char* file;
        std::vector<Qt::Key> keys;
        int selected;
        // The bar moves only as far as needed to show the selection. End, PageUp, Left in twelve
        // icons goes 11, 7, 6: the bar stays at 7 for the first two, then follows to 6.
        int scroll;
    } cases[] = {
        {"icons/twelve.dll", {Qt::Key_End}, 11, 7},
        {"icons/twelve.dll", {Qt::Key_End, Qt::Key_Home}, 0, 0},
        {"icons/twelve.dll", std::vector<Qt::Key>(6, Qt::Key_Right), 6, 2},
        {"icons/twelve.dll", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, 1, 0},
        {"icons/twelve.dll", {Qt::Key_PageDown, Qt::Key_PageDown}, 8, 4},
        {"icons/twelve.dll", {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown}, 11, 7},
        {"icons/twelve.dll", {Qt::Key_End, Qt::Key_PageUp, Qt::Key_Left}, 6, 6},
        {"icons/twelve.dll", {Qt::Key_Left, Qt::Key_PageUp}, 0, 0},
        {"icons/three.exe", {Qt::Key_End, Qt::Key_Right}, 2, 0},
        {"icons/one.dll", {Qt::Key_End, Qt::Key_PageDown}, 0, 0},
    };
    for (const auto& c : cases) {
        const std::vector<Qt::Key>& keys = c.keys;
        const QString what = QString("%1 after %2 keys").arg(c.file).arg(keys.size());
        const QString answer = choose(qxtest::fixturePath(c.file), [&](frmChangeIcon& chooser) {
            chooser.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&chooser));
            QTest::keyClick(&chooser, Qt::Key_C, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.shpHLite(0)->hasFocus(); }, 2000));
            for (const Qt::Key key : keys)
                QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_EQ(chooser.SelectedIcon(), c.selected) << qPrintable(what);
            EXPECT_EQ(chooser.HScroll1()->value(), c.scroll) << qPrintable(what);
            const int cell = c.selected - c.scroll;
            EXPECT_TRUE(chooser.IsHighlighted(cell)) << qPrintable(what);
            // Focus has to travel with the selection, because each key in the loop above goes to
            // the widget focused at that moment.
            EXPECT_EQ(QApplication::focusWidget(), chooser.shpHLite(cell)) << qPrintable(what);
            // Compared as std::string because c.file is a char pointer, and == on pointers would
            // compare addresses.
            if (std::string(c.file) == "icons/twelve.dll") {
                EXPECT_EQ(centre(chooser, cell), iconColour(c.selected)) << qPrintable(what);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_EQ(answer, QString::number(c.selected)) << qPrintable(what);
    }
}

// The focused cell shows a mark the unfocused one does not, on the blue highlight too.
TEST(ChangeIcon, TheFocusedCellIsMarked) {
    choose(qxtest::fixturePath("icons/twelve.dll"), [](frmChangeIcon& c) {
        c.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&c));
        // Cell 0 is already highlighted from opening, so moving focus away first leaves focus as
        // the only difference between the two pictures.
        c.btnIconBtns(0)->setFocus();
        const QImage before = c.shpHLite(0)->grab().toImage();
        c.SelectIcon(0);
        EXPECT_TRUE(c.shpHLite(0)->hasFocus());
        EXPECT_NE(c.shpHLite(0)->grab().toImage(), before);
        c.btnIconBtns(3)->click();
    });
}
