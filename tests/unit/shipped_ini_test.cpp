// The shipped configuration as a first-time user meets it: Linux line ends that writes keep,
// an exit that asks first, and a Files button that needs no extra package.
#include "launching/launching.h"
#include "model/settings.h"
#include "model/shared_routines.h"
#include "platform/ini/profile.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

QString shipped() {
    return QStringLiteral(QXBAR_SHARE "/qxbar.ini");
}

QString value(const char* section, const char* key, const QString& file) {
    return GetPrivateProfileString(section, key, "", 1024, file);
}

} // namespace

TEST(ShippedIni, HasLinuxLineEndsThatWritesKeep) {
    const QByteArray text = qxtest::readFile(shipped());
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains('\r'));
    EXPECT_TRUE(text.contains("\nLocation=1\n")) << "a line-wise grep finds the settings";
    // A user's copy keeps its own line ends through a write, whichever they are.
    qxtest::TempHome home;
    struct {
        const char* name;
        QByteArray text;
        bool crlf;
    } cases[] = {{"lf.ini", text, false},
                 {"crlf.ini", QByteArray(text).replace("\n", "\r\n"), true}};
    for (const auto& c : cases) {
        const QString copy = qxtest::writeFile(home.file(c.name), c.text);
        ASSERT_TRUE(WritePrivateProfileString("Options", "FloatX", "120", copy));
        ASSERT_TRUE(WritePrivateProfileString("Button_09", "Left", "New,xterm,~,NORMAL", copy));
        const QByteArray written = qxtest::readFile(copy);
        EXPECT_EQ(written.count("\r\n"), c.crlf ? written.count('\n') : 0) << c.name;
        EXPECT_EQ(value("Options", "FloatX", copy), "120") << c.name;
    }
}

// Some window managers move windows with Alt held: a stray Alt + click on button 0 must not
// end the bar unasked.
TEST(ShippedIni, EveryExitWordAsksFirst) {
    EXPECT_EQ(value("Options", "Confirm_Bar_Exit", shipped()).toUpper(), "YES");
    EXPECT_EQ(value("Button_00", "Alt-Left", shipped()), "EXIT QXBAR");
    EXPECT_EQ(value("Options", "Confirm_Win_Exit", shipped()).toUpper(), "YES");
}

// The Files button opens the home folder with the desktop's default file manager, through
// the bar's own document opening: no xdg-open, no terminal.
TEST(ShippedIni, FilesOpensTheHomeFolderWithTheDefaultFileManager) {
    qxtest::TempHome home;
    ASSERT_TRUE(qxtest::InstallMimeTypes(home, {}));
    const QString record = home.file("record.jsonl");
    qputenv("QXBAR_RECORD", record.toUtf8());
    qputenv("PATH", "/nonexistent"); // nothing on PATH: no xdg-open to fall back on
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    qxtest::writeFile(data + "/applications/qxbar-files.desktop",
                      "[Desktop Entry]\nType=Application\nName=Files\nExec=" +
                          qxtest::helperPath("recorder").toUtf8() +
                          " --folder %f\nMimeType=inode/directory;\n");
    qxtest::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list",
                      "[Default Applications]\ninode/directory=qxbar-files.desktop\n");

    ButtonAction files;
    ParseButtonAction(value("Button_02", "Left", shipped()), files);
    EXPECT_EQ(files.Name, "Files");
    EXPECT_FALSE(files.CommandLine.contains("xdg-open"));
    EXPECT_EQ(LaunchAction(files), "");
    const QList<QJsonObject> records = qxtest::waitForRecords(record, 1);
    ASSERT_EQ(records.size(), 1);
    const QStringList argv = qxtest::argvOf(records[0]);
    ASSERT_EQ(argv.size(), 3) << argv.join(' ').toStdString();
    EXPECT_EQ(argv[1], "--folder");
    EXPECT_EQ(QDir(argv[2]).canonicalPath(), QDir(home.path()).canonicalPath());
}
