// A loaded bar (offscreen) whose buttons do not all fit: which buttons its places show, the
// chevron, the wheel, and the chevron's pop-up clicked and keyed as the bar's buttons are.
#include "buttonbar/button_input.h"
#include "buttonbar/button_pictures.h"
#include "buttonbar/overflow_popup.h"
#include "dialogs/frm_button_setup.h"
#include "input_fixture.h"
#include "model/shared_routines.h"
#include "platform/forms/form.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QWheelEvent>

using namespace qxbar;

namespace {

class OverflowTest : public InputFixture {
  protected:
    void TearDown() override {
        for (Form* f : OpenForms())
            f->Unload();
        QApplication::processEvents();
        InputFixture::TearDown();
    }

    // Each button's picture is a square of its own colour.
    static QColor colour(int b) { return QColor::fromHsv((b * 9) % 360, 255, 120 + b * 3); }
    QString icon(int b) {
        const QString path = m_home.file("icons/" + QString::number(b) + ".png");
        QDir().mkpath(m_home.file("icons"));
        QImage square(64, 64, QImage::Format_RGB32);
        square.fill(colour(b));
        square.save(path);
        return path;
    }
    // Buttons 1 .. count-1: Left runs the recorder with "b<n>", Shift-Left with "s<n>".
    void loadButtons(int count, int location, int size) {
        QByteArray text = "[Options]\r\nNum_Buttons=" + QByteArray::number(count) +
                          "\r\nUse_HotKey=NO\r\nLocation=" + QByteArray::number(location) +
                          "\r\nButton_Size=" + QByteArray::number(size) + "\r\n";
        for (int b = 1; b < count; ++b) {
            const QByteArray n = QByteArray::number(b);
            text += "[" + ButtonSection(b).toUtf8() + "]\r\nLeft=Tool " + n + ",\"" + recorder() +
                    "\" b" + n + ",,NORMAL\r\nShift-Left=Shifted " + n + ",\"" + recorder() +
                    "\" s" + n + ",,NORMAL\r\nIcon=" + icon(b).toUtf8() + "\r\n";
        }
        load(text);
    }
    // The buttons the elements show, told by their pictures' colours.
    std::vector<int> shownByPicture() const {
        std::vector<int> shown{0};
        for (int e = 1; e < m_bar->imgButtonCount(); ++e) {
            const QImage& picture = m_bar->imgButton(e)->picture();
            const QColor seen = picture.pixelColor(picture.rect().center());
            int b = 1;
            while (b < config().NumButtons && colour(b).rgb() != seen.rgb())
                ++b;
            shown.push_back(b < config().NumButtons ? b : -1);
        }
        return shown;
    }
    void wheel(int angle) {
        const QPointF at = m_bar->imgButton(0)->geometry().center();
        QWheelEvent event(at, m_bar->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_bar.get(), &event);
    }
    OverflowPopup* openByClick() {
        EXPECT_TRUE(m_bar->Chevron());
        if (!m_bar->Chevron())
            return nullptr;
        QTest::mouseClick(m_bar->Chevron(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(m_bar->Overflow());
        return m_bar->Overflow();
    }
    QStringList ranSince(int before) {
        const QList<QJsonObject> all = waitForRecords(before + 1);
        QStringList ran;
        for (qsizetype i = before; i < all.size(); ++i)
            ran << argvOf(all[i]).mid(1).join(' ');
        return ran;
    }
};

} // namespace

// The offscreen screen is 800 x 800. Each docked location where the last button just fits and
// where one more does not; the wheel moves the pictures along, and not at all when all fit.
TEST_F(OverflowTest, PlacesChevronAndWheelAtEachDockedLocation) {
    struct {
        int location, size, buttons;
        std::vector<int> shown; // at the first place of the wheel
        bool chevron;
        int steps; // of the wheel, towards the last button
        std::vector<int> shownAfter;
    } cases[] = {
        {LocTop, 32, 25, {0, 1, 2, 3}, false, 3, {0, 1, 2, 3}},
        {LocTop, 32, 26, {0, 1, 2, 3}, true, 1, {0, 2, 3, 4}},
        {LocBottom, 32, 26, {0, 1, 2, 3}, true, 9, {0, 3, 4, 5}}, // two steps reach the end
        {LocLeft, 40, 20, {0, 1, 2, 3}, false, 1, {0, 1, 2, 3}},
        {LocLeft, 48, 40, {0, 1, 2, 3}, true, 16, {0, 17, 18, 19}},
        {LocRight, 48, 17, {0, 1, 2, 3}, true, 1, {0, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        loadButtons(c.buttons, c.location, c.size);
        const std::string what = "location " + std::to_string(c.location) + ", " +
                                 std::to_string(c.buttons) + " of " + std::to_string(c.size);
        const int fit = ButtonsThatFit();
        ASSERT_EQ(Screen().Height / Screen().TwipsPerPixelY, 800);
        ASSERT_EQ(m_bar->PlacesShown(), std::min(fit, c.buttons)) << what;
        ASSERT_EQ(m_bar->Chevron() != nullptr, c.chevron) << what;
        const int elements = m_bar->imgButtonCount();
        EXPECT_EQ(elements, c.chevron ? fit - 1 : c.buttons) << what;
        EXPECT_EQ(bar().ButtonsShown, elements) << what;
        std::vector<int> seen = shownByPicture();
        EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 4), c.shown) << what;
        if (c.chevron) {
            // In the last place: right after the last element, along the bar.
            const QRect last = m_bar->imgButton(elements - 1)->geometry();
            const QRect chevron = m_bar->Chevron()->geometry();
            const bool horizontal = c.location == LocTop || c.location == LocBottom;
            EXPECT_EQ(chevron.topLeft(), horizontal ? last.topRight() + QPoint(1, 0)
                                                    : last.bottomLeft() + QPoint(0, 1))
                << what;
            EXPECT_EQ(chevron.size(), last.size()) << what;
            EXPECT_TRUE(m_bar->Chevron()->isVisible()) << what;
            EXPECT_EQ(seen.back(), fit - 2) << what;
        } else {
            EXPECT_EQ(seen.back(), c.buttons - 1) << what;
        }
        for (int i = 0; i < c.steps; ++i)
            wheel(-120);
        seen = shownByPicture();
        EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 4), c.shownAfter) << what;
        EXPECT_EQ(m_bar->ButtonAtPlace(1), c.shownAfter[1]) << what;
        if (c.chevron) {
            wheel(120 * 100);
            EXPECT_EQ(shownByPicture(), PlanBarPlaces(c.buttons, fit, 1).Shown) << what;
        }
    }
}

// After the wheel a place's tooltip, a click and a drop on it are the button's its picture
// shows; a held button is not moved away from under the pointer.
TEST_F(OverflowTest, TheWheelMovesWhatAPlaceRunsAndTakes) {
    loadButtons(40, LocLeft, 48);
    wheel(-120 * 5);
    ImageControl* place = m_bar->imgButton(2);
    QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), place->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(place, &hover);
    QTextDocument tip;
    tip.setHtml(place->toolTip());
    EXPECT_EQ(tip.toPlainText().replace(QChar::Nbsp, ' '), "Left: Tool 7\nShift+Left: Shifted 7");

    const int before = int(records().size());
    QTest::mouseClick(m_bar->imgButton(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ranSince(before), QStringList{"b7"});

    QTest::mousePress(m_bar->imgButton(3), Qt::LeftButton, {}, QPoint(5, 5));
    wheel(-120);
    QTest::mouseRelease(m_bar->imgButton(3), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ranSince(before + 1), QStringList{"b8"});
    EXPECT_EQ(m_bar->ButtonAtPlace(1), 6) << "a wheel while held does not move";

    // A file dropped on a place goes to the button it shows.
    const QString file = m_home.file("notes.txt");
    m_bar->Input()->fmdDragDrop_DragDrop({file}, centreOf(2), false);
    EXPECT_EQ(ranSince(before + 2), QStringList{"b7 " + file});
}

TEST_F(OverflowTest, ThePopupsEntriesClickAsTheBarsButtons) {
    loadButtons(40, LocLeft, 48); // 16 places: buttons 0 .. 14, then the chevron
    OverflowPopup* popup = openByClick();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(m_bar->Places().Hidden.front(), 15);
    EXPECT_FALSE(popup->EntryFace(14)) << "a button on the bar is not listed";
    ImageControl* thirty = popup->EntryFace(30);
    ASSERT_TRUE(thirty);
    EXPECT_EQ(thirty->picture().pixel(thirty->picture().rect().center()), colour(30).rgb());
    QTextDocument tip;
    tip.setHtml(thirty->toolTip());
    EXPECT_EQ(tip.toPlainText().replace(QChar::Nbsp, ' '), "Left: Tool 30\nShift+Left: Shifted 30");

    const int before = int(records().size());
    QTest::mouseClick(thirty, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ranSince(before), QStringList{"b30"});
    QTRY_VERIFY(!m_bar->Overflow());
    EXPECT_EQ(bar().PressedButton, -1);

    popup = openByClick();
    ASSERT_TRUE(popup);
    QTest::mouseClick(popup->EntryFace(20), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    EXPECT_EQ(ranSince(before + 1), QStringList{"s20"});

    // A release off the entry runs nothing, and the list goes.
    popup = openByClick();
    ASSERT_TRUE(popup);
    ImageControl* entry = popup->EntryFace(16);
    QTest::mousePress(entry, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(entry->border()) << "pressed as a bar's button is";
    QTest::mouseRelease(entry, Qt::LeftButton, {}, QPoint(-20, 5));
    QTRY_VERIFY(!m_bar->Overflow());
    QTest::qWait(300);
    EXPECT_EQ(records().size(), before + 2);

    // Ctrl + left opens the setup of the button the entry stands for.
    popup = openByClick();
    ASSERT_TRUE(popup);
    QTest::mouseClick(popup->EntryFace(33), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    auto* setup = qobject_cast<frmButtonSetup*>(FindOpenForm("Configure Button"));
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->lblButtonNo->Caption(), "33");
}

TEST_F(OverflowTest, KeysOpenAndWorkThePopup) {
    loadButtons(40, LocTop, 48); // 16 places: buttons 0 .. 14, then the chevron
    m_bar->show();
    QTest::keyClick(m_bar.get(), Qt::Key_Down, Qt::AltModifier);
    OverflowPopup* popup = m_bar->Overflow();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->SelectedButton(), 15);
    QTest::keyClick(popup, Qt::Key_Up);
    EXPECT_EQ(popup->SelectedButton(), 15) << "stays at the first";
    for (int i = 0; i < 15; ++i)
        QTest::keyClick(popup, Qt::Key_Down);
    EXPECT_EQ(popup->SelectedButton(), 30);
    const int before = int(records().size());
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(ranSince(before), QStringList{"b30"});
    QTRY_VERIFY(!m_bar->Overflow());

    QTest::keyClick(m_bar.get(), Qt::Key_Down, Qt::AltModifier);
    popup = m_bar->Overflow();
    ASSERT_TRUE(popup);
    QTest::keyClick(popup, Qt::Key_End);
    EXPECT_EQ(popup->SelectedButton(), 39);
    QTest::keyClick(popup, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(ranSince(before + 1), QStringList{"s39"});

    QTest::keyClick(m_bar.get(), Qt::Key_Down, Qt::AltModifier);
    popup = m_bar->Overflow();
    ASSERT_TRUE(popup);
    QTest::keyClick(popup, Qt::Key_Escape);
    QTRY_VERIFY(!m_bar->Overflow());
    QTest::qWait(300);
    EXPECT_EQ(records().size(), before + 2) << "Escape runs nothing";
}

// When all fit, Alt+Down and the wheel change nothing, and there is no chevron to click.
TEST_F(OverflowTest, AllFittingHasNoChevronNorList) {
    loadButtons(16, LocTop, 48);
    m_bar->show();
    EXPECT_FALSE(m_bar->Chevron());
    QTest::keyClick(m_bar.get(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(m_bar->Overflow());
    const std::vector<int> before = shownByPicture();
    wheel(-1200);
    EXPECT_EQ(shownByPicture(), before);
    EXPECT_EQ(before, PlanBarPlaces(16, 16, 1).Shown);
}

// Two arrowheads along the bar, black with a white rim, at the device size: what the chevron
// shows is drawn by the bar, the same in a light or a dark palette, sharp at scale 2.
TEST(ChevronPicture, TwoRimmedArrowheadsAlongTheBarAtEachScale) {
    for (const qreal ratio : {1.0, 2.0}) {
        for (const int size : {16, 32, 48}) {
            for (const bool vertical : {false, true}) {
                const QImage picture = ChevronPicture(PictureScale{size, ratio}, vertical);
                const std::string what = std::to_string(size) + " at " + std::to_string(ratio) +
                                         (vertical ? ", vertical" : ", horizontal");
                ASSERT_EQ(picture.width(), qRound(size * ratio)) << what;
                EXPECT_EQ(picture.devicePixelRatio(), ratio) << what;
                // Along the bar through the middle: each arrowhead black inside its white rim.
                QString line;
                const int mid = picture.width() / 2;
                const int bevel = picture.width() * 3 / 32 + 1;
                for (int i = bevel; i < picture.width() - bevel; ++i) {
                    const int grey =
                        qGray(vertical ? picture.pixel(mid, i) : picture.pixel(i, mid));
                    const QChar kind = grey < 64 ? 'B' : grey > 224 ? 'W' : '-';
                    if (kind != '-' && (line.isEmpty() || line.back() != kind))
                        line += kind;
                }
                EXPECT_EQ(line, "WBWBW") << what;
                // Drawn on the blank face: its bevel is untouched.
                const QImage face = BlankButtonFace(PictureScale{size, ratio});
                for (const QPoint at : {QPoint(0, 0), QPoint(1, mid), QPoint(mid, 1),
                                        QPoint(picture.width() - 1, picture.height() - 1)})
                    EXPECT_EQ(picture.pixel(at), face.pixel(at)) << what;
            }
        }
    }
}
