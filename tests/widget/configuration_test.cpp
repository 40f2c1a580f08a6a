// Finding the INI file and loading it into a real bar window (offscreen).
#include "buttonbar/configuration.h"

#include "buttonbar/bar_theme.h"
#include "buttonbar/button_pictures.h"
#include "buttonbar/frm_bar.h"
#include "model/settings.h"
#include "model/shared_routines.h"
#include "platform/desktop/messagebox.h"
#include "platform/forms/form_support.h"
#include "platform/ini/profile.h"
#include "platform/system/program.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qxbar;

namespace {

// Checks which path LocateIniFile answers, what LoadConfiguration then leaves in config(), bar()
// and the live window, and how failures are reported. The fixture gives a test a temporary home
// with a program directory inside it, and collects message boxes as text instead of showing them.
// Tests that load build a frmBar first, write an INI with ini(), then call LoadConfiguration and
// read the shared state. That state outlives a load, so in a table of cases one row can show what
// the row before it left behind.
class ConfigurationTest : public ::testing::Test {
  protected:
    // The qxbar file itself is not created. What counts is its directory, which is where
    // LocateIniFile looks for a bare name and for qxbar.ini.
    void SetUp() override {
        m_programDir = m_home.file("opt/tools");
        QDir().mkpath(m_programDir);
        OverrideProgramPath(m_programDir + "/qxbar");
        // Answers IDOK at once, so code that shows a message runs on without a user, and the test
        // can compare the recorded text afterwards.
        SetMessageHandler([this](const QString& text, int style, const QString& title) {
            m_messages << QStringLiteral("%1|%2|%3").arg(title).arg(style).arg(text);
            return IDOK;
        });
    }
    // The handler captures this fixture, so it has to go before the fixture is destroyed; a later
    // message would otherwise write into a dead m_messages.
    void TearDown() override {
        SetMessageHandler({});
        OverrideProgramPath(QString());
    }
    // Writes beside the program and returns the path, which tests use as the expected answer. A
    // file named qxbar.ini is found with an empty command text; another name has to be given with
    // /I. Writing the same name again replaces the file, which is how the tests prepare a reload.
    QString ini(const QString& name, const QByteArray& text) {
        return qxtest::writeFile(m_programDir + "/" + name, text);
    }

    qxtest::TempHome m_home;
    QString m_programDir;
    // One entry for each message, as title|style|text, for example "Error|16|Could not copy...".
    // The size shows how often the user was told.
    QStringList m_messages;
};

} // namespace

// The search order for a name after /I is the path as given, then the program's directory, then
// qxbar.ini in the program's directory. A name that is found nowhere falls through to that default
// without a message.
TEST_F(ConfigurationTest, FindsTheIniFile) {
    const QString other = ini("OTHER.INI", "[Options]\r\n");
    const QString defaultIni = ini("qxbar.ini", "[Options]\r\n");
    const QString elsewhere = qxtest::writeFile(m_home.file("elsewhere/x.ini"), "");
    // The home directory holds no OTHER.INI, so that row can succeed only through the program's
    // directory.
    QDir::setCurrent(m_home.path());
    struct {
        QString commandText, expected;
    } cases[] = {
        {"/I " + elsewhere, elsewhere},
        {"/i " + elsewhere + " trailing words", elsewhere}, // found without regard to case
        {"/I OTHER.INI", other},                            // beside the program
        {"/IOTHER.INI", defaultIni},                        // no separator: "THER.INI"
        {"/I missing.ini", defaultIni},
        {"/I", defaultIni},
        {"", defaultIni},
    };
    for (auto& c : cases)
        EXPECT_EQ(LocateIniFile(c.commandText), c.expected) << c.commandText.toStdString();
    EXPECT_TRUE(m_messages.isEmpty());
}

// The program's arguments are taken as given: a name with blanks is one argument.
TEST_F(ConfigurationTest, FindsTheIniFileNamedByTheArguments) {
    const QString blanks = qxtest::writeFile(m_home.file("dir x/b c.ini"), "");
    // Quote characters inside an argument belong to the file name; they are neither stripped nor
    // used to group words.
    const QString quoted = qxtest::writeFile(m_home.file("it's \"q\".ini"), "");
    const QString beside = ini("two words.ini", "[Options]\r\n");
    const QString defaultIni = ini("qxbar.ini", "[Options]\r\n");
    qxtest::writeFile(m_home.file("dir"), ""); // what cutting at the blank would find
    // Relative names resolve from here. For "dir x/missing.ini" the file "dir" exists, so a search
    // that cut the name at the blank would answer it instead of the default.
    QDir::setCurrent(m_home.path());
    struct {
        QStringList arguments;
        QString expected;
    } cases[] = {
        {{"/I", blanks}, blanks},
        {{"/i", blanks, "more"}, blanks},
        {{"/I", quoted}, quoted},
        {{"/I", "two words.ini"}, beside}, // found in the program's directory
        {{"/I " + blanks}, blanks},        // one argument holding option and name
        {{"/I:" + blanks}, blanks},        // any one separator character
        {{"/I"}, defaultIni},
        {{"/I", ""}, defaultIni},
        {{"/I", "dir x/missing.ini"}, defaultIni},
        {{}, defaultIni},
    };
    // Joining with a bar keeps the argument boundaries visible in a failure, where blanks are part
    // of the names.
    for (auto& c : cases)
        EXPECT_EQ(LocateIniFile(c.arguments), c.expected) << c.arguments.join('|').toStdString();
    // A text (an action's name) still ends its name at the first blank.
    EXPECT_EQ(LocateIniFile("/I " + blanks), m_home.file("dir"));
    EXPECT_TRUE(m_messages.isEmpty());
}

// The answer is the full path, so it still names the same file if the current directory changes
// later.
TEST_F(ConfigurationTest, RelativeNameBecomesAbsolute) {
    qxtest::writeFile(m_home.file("work/rel.ini"), "");
    QDir::setCurrent(m_home.file("work"));
    EXPECT_EQ(LocateIniFile("/I rel.ini"), m_home.file("work/rel.ini"));
}

// With nothing beside the program, the shipped qxbar.ini is copied into the user's configuration
// directory and the copy's path is the answer. The shipped file serves only as the source.
TEST_F(ConfigurationTest, FallsBackToTheUserCopyOfTheShippedDefault) {
    const QString user = m_home.file("config/qxbar/qxbar.ini");
    EXPECT_FALSE(QFileInfo::exists(user));
    EXPECT_EQ(LocateIniFile(""), user);
    EXPECT_EQ(qxtest::readFile(user), qxtest::readFile(SharedDataDirectory() + "/qxbar.ini"));
    // An edited copy is kept, not replaced.
    qxtest::writeFile(user, "[Options]\r\nNum_Buttons=2\r\n");
    // The named file does not exist, so the search reaches the user's copy again. It now differs
    // from the shipped file, and a second copying would show as lost edits.
    EXPECT_EQ(LocateIniFile("/I nothing.ini"), user);
    EXPECT_EQ(qxtest::readFile(user), "[Options]\r\nNum_Buttons=2\r\n");
}

TEST_F(ConfigurationTest, AFirstRunWhoseCopyFailsSaysSo) {
    // A plain file stands where the configuration directory should be. Making a directory below it
    // fails for root as well, which permission bits would not achieve.
    qxtest::writeFile(m_home.file("blocker"), "");
    qputenv("XDG_CONFIG_HOME", m_home.file("blocker").toUtf8()); // cannot hold a directory
    QDir::setCurrent(m_home.path());
    // An empty path is how the caller learns that there is no INI file to load.
    EXPECT_EQ(LocateIniFile("/I nothing.ini"), "");
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], "Error|16|Could not copy the default settings to " +
                                 m_home.file("blocker") +
                                 "/qxbar/qxbar.ini: Cannot make its directory\r\n"
                                 "This application will now end.");
}

// Nothing to copy either: the text as it stands, then every place the bar looked, so the user
// knows where to put it.
TEST_F(ConfigurationTest, MissingEverywhereShowsTheMessage) {
    // The destructor puts the shared directory back even when an ASSERT leaves the test early. The
    // old value is read while restore is initialised, so this has to come before the override
    // below.
    struct Restore {
        QString shipped;
        ~Restore() { OverrideSharedDataDirectory(shipped); }
    } restore{SharedDataDirectory()};
    OverrideSharedDataDirectory(m_home.file("no-share"));
    QDir::setCurrent(m_home.path());
    EXPECT_EQ(LocateIniFile("/I nothing.ini"), "");
    ASSERT_EQ(m_messages.size(), 1);
    const QString head = "Error|16|Could not find my initialization file.\r\n"
                         "It should be in the same directory as the executable.\r\n"
                         "This application will now end.\r\n\r\nLooked for:\r\n";
    EXPECT_TRUE(m_messages[0].startsWith(head)) << m_messages[0].toStdString();
    // What follows the heading is one place on each line, in the order searched: the current
    // directory, the program's directory, the default beside the program, the user's copy, then
    // the shipped default.
    const QStringList places = m_messages[0].mid(head.size()).split("\r\n");
    const QStringList expected = {m_home.file("nothing.ini"), m_programDir + "/nothing.ini",
                                  m_programDir + "/qxbar.ini",
                                  m_home.file("config/qxbar/qxbar.ini")};
    // The four exact paths plus the shipped default make five lines. The size is asserted first
    // because the loop below indexes places by position.
    ASSERT_EQ(places.size(), expected.size() + 1) << m_messages[0].toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(places[i], expected[i]) << m_messages[0].toStdString();
    // Only the start of the last line is compared, so words after the path are accepted.
    EXPECT_TRUE(places.last().startsWith(SharedDataDirectory() + "/qxbar.ini"))
        << places.last().toStdString();
}

TEST_F(ConfigurationTest, AFirstRunOnAFullDiskSaysSoAndLeavesNoHalfCopy) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    const QString disk = m_home.file("disk");
    QDir().mkpath(disk);
    const QByteArray mountPoint = QFile::encodeName(disk);
    // The size limit gives a file system that can be filled quickly without touching the real
    // disk.
    ASSERT_EQ(::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k"), 0)
        << std::strerror(errno);
    // Made while there is still room, so that the copy fails on writing the file and not on making
    // its directory.
    QDir().mkpath(disk + "/qxbar");
    const int filler = ::open((mountPoint + "/filler").constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(filler, 0);
    const QByteArray block(4096, 'f');
    // Writes until the file system refuses. 64k holds 16 blocks of 4096 bytes, so at most 16 full
    // writes succeed before write returns -1 and ends the loop.
    while (::write(filler, block.constData(), std::size_t(block.size())) > 0) {
    }
    ::close(filler);
    qputenv("XDG_CONFIG_HOME", mountPoint);
    EXPECT_EQ(LocateIniFile(""), "");
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith("Error|16|Could not copy the default settings to " + disk +
                                         "/qxbar/qxbar.ini: "))
        << m_messages[0].toStdString();
    EXPECT_FALSE(m_messages[0].contains("Could not find my initialization file"));
    // Has to be looked at before the unmount below, after which the path would be missing in any
    // case.
    EXPECT_FALSE(QFileInfo::exists(disk + "/qxbar/qxbar.ini")) << "a half copy was left";
    ::umount2(mountPoint.constData(), MNT_DETACH);
}

// A file the bar cannot read gives the bar of defaults and says why once, without stopping it.
TEST_F(ConfigurationTest, AnUnusableIniIsSaidOnceAtStart) {
    frmBar window({});
    const QString huge = ini("huge.ini", "[Options]\r\n");
    // One byte over the limit: 64 << 20 is 67108864, so the length is 67108865. Extending with
    // truncate leaves a hole, so the test does not have to write 64 MiB.
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), (off_t(64) << 20) + 1), 0);
    struct {
        QString file, reason;
    } cases[] = {{huge, "The file is larger than 64 MiB"},
                 {ini("unreadable.ini", "[Options]\r\n"), "Permission denied"}};
    ::chmod(QFile::encodeName(cases[1].file).constData(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        if (::geteuid() == 0 && c.reason == "Permission denied")
            continue; // root reads every file
        m_messages.clear();
        // An unreadable file still counts as a successful load: the answer is true and the bar
        // comes up with its single default button.
        ASSERT_TRUE(LoadConfiguration("/I " + c.file, bar().ButtonsShown));
        EXPECT_EQ(bar().ButtonsShown, 1);
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_EQ(m_messages[0],
                  kProgramTitle + "|48|Could not read the settings in " + c.file + ": " + c.reason);
        // The same file again, without clearing m_messages, so the count stays at one only if the
        // reload is silent.
        ASSERT_TRUE(LoadConfiguration("/I " + c.file, bar().ButtonsShown));
        EXPECT_EQ(m_messages.size(), 1) << "said again at a reload";
    }
    // A readable file after the bad ones gives no message, so the earlier failure does not stick
    // to later loads.
    m_messages.clear();
    ASSERT_TRUE(LoadConfiguration("/I " + ini("fine.ini", "[Options]\r\n"), bar().ButtonsShown));
    EXPECT_TRUE(m_messages.isEmpty());

    // A directory where the user's copy belongs: the copy fails, and says why.
    QDir().mkpath(m_home.file("config/qxbar/qxbar.ini"));
    // The program's directory holds no qxbar.ini in this test, so an empty command text goes on to
    // the user's copy, where the directory is in the way.
    EXPECT_EQ(LocateIniFile(""), "");
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith("Error|16|Could not copy the default settings to " +
                                         m_home.file("config/qxbar/qxbar.ini") + ": "))
        << m_messages[0].toStdString();
}

TEST_F(ConfigurationTest, ReadsSettingsWithTheirLimits) {
    frmBar window({});
    // Sizes end up between 16 and 64: 100 becomes 64, 10 becomes 16 and 33 becomes 32. Counts
    // below 1 become 1. A row that names only one of the two settings shows the other's default,
    // 32 or 1.
    struct {
        QByteArray options;
        int16_t size;
        int16_t buttons;
    } cases[] = {
        {"Button_Size=100", 64, 1},
        {"Button_Size=10", 16, 1},
        {"Button_Size=33", 32, 1},
        {"Button_Size=16", 16, 1},
        {"Num_Buttons=0", 32, 1},
        {"Num_Buttons=-4", 32, 1},
        {"Num_Buttons=3", 32, 3},
        // A count that does not fit 16 bits overflows: that step is skipped.
        {"Num_Buttons=70000", 32, 3},
    };
    // The row order matters. 70000 is above 32767, the largest int16_t, so NumButtons is not
    // assigned and keeps the 3 from the row before; moved elsewhere in the table, that row would
    // expect another count.
    for (auto& c : cases) {
        const QString path = ini("qxbar.ini", "[Options]\r\n" + c.options + "\r\n");
        ASSERT_TRUE(LoadConfiguration("", 1));
        EXPECT_EQ(config().IniPath, path);
        EXPECT_EQ(config().ButtonSize, c.size) << c.options.constData();
        EXPECT_EQ(config().NumButtons, c.buttons) << c.options.constData();
    }
    // Switches need the whole word, in either case: "yes" is on, while "Y" is off even though a
    // missing Confirm_Win_Exit is a separate matter. The viewer line has an empty name before its
    // first comma, so "less" is still read as the command and MAX as the run mode.
    ini("qxbar.ini", "[Options]\r\nConfirm_Bar_Exit=yes\r\nConfirm_Win_Exit=Y\r\nUse_Viewer=NO\r\n"
                     "Viewer=,less,/tmp,MAX\r\nLocation=12\r\nJustification=2\r\n");
    ASSERT_TRUE(LoadConfiguration("", 1));
    const Settings& c = config();
    EXPECT_TRUE(c.ConfirmBarExit);
    EXPECT_FALSE(c.ConfirmWinExit);
    EXPECT_TRUE(c.ConfirmWinRestart); // missing: default YES
    EXPECT_FALSE(c.AlwaysOnTop);
    EXPECT_FALSE(c.UseViewer);
    EXPECT_EQ(c.ViewerAction.CommandLine, "less");
    EXPECT_EQ(c.ViewerAction.RunMode, RunMaximized);
    EXPECT_EQ(c.BarLocation, 1); // laid out as Top
    EXPECT_EQ(c.BarJustification, 2);
}

// "Theme" at start and at every reload: the dialogs' palette and the bar's frame follow it,
// and a light or unknown theme leaves the desktop's palette and the classic frame as they were.
TEST_F(ConfigurationTest, EachLoadAppliesTheTheme) {
    frmBar window({});
    // Taken before the first load, because a dark theme replaces the application's palette and the
    // original could not be read back afterwards.
    const QPalette desktop = QApplication::palette();
    struct {
        const char* line;
        ThemeShade shade;
    } cases[] = {
        {"Theme=dark", ThemeShade::Dark},   {"Theme=light", ThemeShade::Light},
        {"Theme= DARK ", ThemeShade::Dark}, {"", ThemeShade::Light},
        {"Theme=neon", ThemeShade::Light},  {"Theme=system", ThemeShade::Light},
    };
    // Dark rows are followed by light ones, so a light row also proves that the dark palette was
    // undone. " DARK " shows that blanks and case do not count, and the empty line that a missing
    // setting means light.
    for (const auto& c : cases) {
        ini("qxbar.ini", QByteArray("[Options]\r\n") + c.line + "\r\n");
        ASSERT_TRUE(LoadConfiguration("", 1));
        EXPECT_EQ(PaletteShade(QApplication::palette()), c.shade) << c.line;
        EXPECT_EQ(window.palette().color(QPalette::Window), CurrentBarColours().Frame) << c.line;
        if (c.shade == ThemeShade::Light) {
            EXPECT_EQ(QApplication::palette(), desktop) << c.line;
            EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::black)) << c.line;
            // The blue of the move label in the classic look. The dark branch only requires that
            // it changed.
            EXPECT_EQ(window.lblMoveForm()->palette().color(QPalette::Window), QColor(0, 0, 192));
        } else {
            EXPECT_NE(window.lblMoveForm()->palette().color(QPalette::Window), QColor(0, 0, 192));
        }
    }
}

TEST_F(ConfigurationTest, ButtonTablesAndElements) {
    frmBar window({});
    // The offscreen screen is 800 pixels wide: 25 places of 32 at the top, the last the
    // chevron.
    QByteArray text = "[Options]\r\nNum_Buttons=40\r\n[Button_00]\r\nLeft=Other,xterm,,NORMAL\r\n"
                      "Right=exit windows\r\n[Button_39]\r\nAlt-Middle=Ed,ed,/W,CUSTOM,1,2,3\r\n";
    ini("qxbar.ini", text);
    ASSERT_TRUE(LoadConfiguration("", 0));
    const Settings& c = config();
    ASSERT_EQ(Screen().Width / Screen().TwipsPerPixelX, 800);
    EXPECT_EQ(window.PlacesShown(), 25);
    EXPECT_EQ(bar().ButtonsShown, 24);
    EXPECT_EQ(window.imgButtonCount(), 24);
    EXPECT_TRUE(window.Chevron());
    // The tables are sized by the configured count, 40, and not by the 24 buttons that fit, so
    // settings of buttons off the bar are kept.
    EXPECT_EQ(c.ButtonActions.buttons(), 40);
    EXPECT_EQ(c.ButtonIcons.size(), 40u);
    // The indices are mouse button, shift state and bar button. In this file (1, 0, 0) is Left of
    // Button_00, (2, 0, 0) is its Right, and (3, 2, 39) is Alt-Middle of Button_39.
    EXPECT_EQ(c.ButtonActions(1, 0, 0).CommandLine, "ABOUT QXBAR"); // fixed, whatever the file says
    EXPECT_EQ(c.ButtonActions(2, 0, 0).CommandLine, "exit windows");
    const ButtonAction& last = c.ButtonActions(3, 2, 39);
    EXPECT_EQ(last.StartDir, "/W");
    EXPECT_EQ(last.RunMode, RunCustom);
    // CUSTOM is followed by three numbers here where four are possible; the missing last one, the
    // height, reads as 0.
    EXPECT_EQ(last.Height, 0);

    // A reload re-creates every element but 0.
    ImageControl* first = window.imgButton(1);
    ImageControl* zero = window.imgButton(0);
    // Becomes null when the element is deleted. Comparing addresses would not do, since a new
    // element may be given the old one's memory.
    QPointer<ImageControl> watch(first);
    ini("qxbar.ini", "[Options]\r\nNum_Buttons=12\r\n");
    ASSERT_TRUE(LoadConfiguration("", bar().ButtonsShown));
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(window.imgButton(0), zero);
    // Twelve places of 32 pixels take 384 of the 800, so no place has to be given up for the
    // chevron.
    EXPECT_EQ(window.imgButtonCount(), 12);
    EXPECT_FALSE(window.Chevron()) << "all twelve fit";
    EXPECT_EQ(config().ButtonActions.buttons(), 12);
    EXPECT_TRUE(window.isVisible());
}

// Of the four Icon lines two are reported. The empty one of Button_03 means the blank face and is
// no failure, and Button_29 lies beyond the 24 buttons shown, so its picture is not tried.
TEST_F(ConfigurationTest, PictureFailuresAreListedOnce) {
    frmBar window({});
    ini("qxbar.ini",
        "[Options]\r\nNum_Buttons=30\r\n"
        "[Button_02]\r\nIcon=/nowhere/logo.BMP\r\n[Button_03]\r\nIcon=\r\n"
        "[Button_05]\r\nIcon=/nowhere/b.bmp,0\r\n[Button_29]\r\nIcon=/nowhere/c.bmp\r\n");
    ASSERT_TRUE(LoadConfiguration("", 0));
    ASSERT_EQ(m_messages.size(), 1);
    // The failures are gathered into one message. The lines name the section and the file without
    // the picture index, so "b.bmp,0" is listed as "b.bmp".
    EXPECT_EQ(m_messages[0],
              "QXBar|0|Could not load some images\r\nPlease edit the following lines in " +
                  config().IniPath +
                  "\r\n\r\n\r\nButton_02 - Icon=/nowhere/logo.BMP"
                  "\r\nButton_05 - Icon=/nowhere/b.bmp");
    EXPECT_EQ(config().ButtonIcons[29].IconFile,
              "/nowhere/c.bmp"); // beyond the bar: kept, not shown
    EXPECT_EQ(window.imgButton(3)->picture(), window.imgTemplate(0));
}

// The one routine the load, a re-arranged bar and the button setup show a picture with.
TEST_F(ConfigurationTest, ShowButtonPictureFollowsTheButtonsIcon) {
    frmBar window({});
    ini("qxbar.ini", "[Options]\r\nNum_Buttons=4\r\n");
    ASSERT_TRUE(LoadConfiguration("", 0));
    ASSERT_EQ(bar().ButtonsShown, 4);
    // The expected pictures are loaded at the scale the bar itself uses, so that whole images can
    // be compared.
    const PictureScale scale = ButtonPictureScale(config().ButtonSize, &window);
    QImage picture, icon;
    ASSERT_EQ(LoadButtonPicture(picture, qxtest::fixturePath("icons/picture.bmp"), 0, scale), 0);
    ASSERT_EQ(LoadButtonPicture(icon, qxtest::fixturePath("icons/multi.ico"), 0, scale), 0);
    // If a fixture picture looked like the blank face, the comparisons below could not tell a
    // shown picture from a missing one.
    ASSERT_NE(picture, window.imgTemplate(0));
    ASSERT_NE(icon, window.imgTemplate(0));
    // The answer counts failures: 0 for a picture shown or for no icon at all, 1 for a file that
    // is missing or cannot be decoded. A failure shows the blank face, so the previous row's
    // picture has to disappear.
    struct {
        QString file;
        int16_t answer;
        QImage shown;
    } cases[] = {
        {qxtest::fixturePath("icons/picture.bmp"), 0, picture},
        {"", 0, window.imgTemplate(0)},
        {qxtest::fixturePath("icons/multi.ico"), 0, icon},
        {"/nowhere/gone.bmp", 1, BlankButtonFace(scale)},
        {qxtest::fixturePath("icons/broken/header_only.bmp"), 1, BlankButtonFace(scale)},
    };
    // Each case follows another on the same button: nothing of the last picture stays.
    for (auto& c : cases) {
        // Set straight in the configuration, without an INI file: ShowButtonPicture takes the icon
        // from there at the time of the call.
        config().ButtonIcons[2] = ButtonIcon{c.file, 0};
        EXPECT_EQ(ShowButtonPicture(2), c.answer) << c.file.toStdString();
        EXPECT_EQ(window.imgButton(2)->picture(), c.shown) << c.file.toStdString();
    }
    // Button 0 is the program's own, and buttons the bar does not show have no picture to set.
    const QImage zero = window.imgButton(0)->picture();
    // The file does not exist, so an attempt to load it would answer 1 or change the picture.
    config().ButtonIcons[0] = ButtonIcon{"/nowhere/gone.bmp", 0};
    EXPECT_EQ(ShowButtonPicture(0), 0);
    EXPECT_EQ(window.imgButton(0)->picture(), zero);
    // With four buttons shown the valid indices are 0 to 3, so 4 is the first one past the end.
    for (int b : {-1, 4, 5, 1000})
        EXPECT_EQ(ShowButtonPicture(b), 0) << b;
}

TEST_F(ConfigurationTest, HundredButtonsLoadFromOneParse) {
    frmBar window({});
    QByteArray text = "[Options]\r\nNum_Buttons=100\r\n";
    // Ten keys in each of a hundred sections, 1000 in total, so reading the file afresh for each
    // key would show plainly in the parse count.
    for (int b = 0; b < 100; ++b) {
        text += "[" + ButtonSection(b).toUtf8() + "]\r\nIcon=\r\n";
        for (const char* key : {"Left", "Right", "Middle", "Shift-Left", "Shift-Right",
                                "Shift-Middle", "Alt-Left", "Alt-Right", "Alt-Middle"})
            text +=
                QByteArray(key) + "=Name,prog --arg " + QByteArray::number(b) + ",/tmp,NORMAL\r\n";
    }
    ini("qxbar.ini", text);
    // The counter runs on through the whole process, so only the difference across the load says
    // anything.
    const int parsesBefore = ProfileParseCount();
    ASSERT_TRUE(LoadConfiguration("", 0));
    EXPECT_EQ(ProfileParseCount() - parsesBefore, 1);
    EXPECT_EQ(config().ButtonActions(3, 2, 99).CommandLine, "prog --arg 99");
}

// Hand-edited, binary, huge and hostile files: the bar loads what it can, at once, and the
// load writes nothing into the file.
TEST_F(ConfigurationTest, HostileFilesLoadQuicklyAndStayUntouched) {
    frmBar window({});
    // Opening a FIFO for reading waits until someone opens it for writing, which nobody does here.
    // A loader that simply opened the icon would hang the bar.
    const QString fifo = m_home.file("icon.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(m_home.file("icondir.ico"));
    // Besides the FIFO these name a device that never reaches its end, once with an index and once
    // with a picture's extension, and a directory with an icon's extension.
    const QByteArray icons = "[Button_01]\r\nIcon=" + fifo.toUtf8() +
                             ",0\r\n[Button_02]\r\nIcon=/dev/zero,0\r\n"
                             "[Button_03]\r\nIcon=" +
                             m_home.file("icondir.ico").toUtf8() +
                             "\r\n"
                             "[Button_04]\r\nIcon=/dev/zero.bmp\r\n";
    QByteArray binary(4096, '\0');
    // 131 is odd, so 256 consecutive steps produce each byte value once: 0, 131, 6 and so on. The
    // block therefore contains NULs and stray line breaks as well as bytes that are not valid
    // UTF-8.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 131) & 0xff);
    // In turn: numbers outside 32 bits, a real section between binary blocks, values of 100000
    // characters, and 30 MiB of junk. The junk is 983040 bytes repeated 32 times, with each run of
    // 64 turned into 63 characters and a line break; it stays below the 64 MiB limit, so the file
    // is read and not refused.
    const QByteArray cases[] = {
        "[Options]\r\nNum_Buttons=5\r\nButton_Size=99999999999\r\nLocation=-2147483649\r\n" + icons,
        binary + "\r\n[Options]\r\nNum_Buttons=5\r\n" + icons + binary,
        "[Options]\r\nNum_Buttons=5\r\n[Button_01]\r\nLeft=" + QByteArray(100000, 'x') +
            "\r\nIcon=" + QByteArray(100000, ',') + "\r\n",
        // Tens of megabytes of junk lines before the real section.
        QByteArray(30 * 1024 * 1024 / 32, 'j')
                .repeated(32)
                .replace(QByteArray(64, 'j'), QByteArray(63, 'j') + "\n") +
            "\r\n[Options]\r\nNum_Buttons=5\r\n" + icons,
    };
    for (const QByteArray& text : cases) {
        const QString path = ini("qxbar.ini", text);
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(LoadConfiguration("", bar().ButtonsShown));
        // A generous bound, meant to catch work that grows out of proportion with the input and
        // not to measure speed.
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_GE(bar().ButtonsShown, 1);
        EXPECT_EQ(window.imgButtonCount(), bar().ButtonsShown);
        // Compared byte by byte with what was written, so even a changed line ending would show.
        EXPECT_EQ(qxtest::readFile(path), text) << "the load wrote into the file";
    }
    EXPECT_EQ(config().NumButtons, 5);
    // The last file includes the icon lines again, so Button_01 names the FIFO at this point.
    EXPECT_EQ(window.imgButton(1)->picture(), window.imgTemplate(0)); // the FIFO: blank face
}
