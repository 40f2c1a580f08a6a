// Tests of the save failure report: once per file and reason, again after a good write; the
// bar's report reaches the message log without blocking.
#include "platform/desktop/messagebox.h"
#include "platform/desktop/save_failure_report.h"
#include "platform/ini/profile.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qxbar;

namespace {

struct Outcome {
    const char* file;
    const char* reason; // nullptr: the write went through
    const char* told;   // what the user is told, nullptr: nothing
    bool batch = false; // a dialog's save
};

TEST(SaveFailureReportTest, TellsEachFailureOnceUntilAWriteGoesThrough) {
    const Outcome outcomes[] = {
        {"/a.ini", "Permission denied", "Could not save the setting in /a.ini: Permission denied"},
        {"/a.ini", "Permission denied", nullptr},
        {"/a.ini", "No space left on device",
         "Could not save the setting in /a.ini: No space left on device"},
        {"/b.ini", "Permission denied", "Could not save the setting in /b.ini: Permission denied"},
        {"/b.ini", nullptr, nullptr},
        {"/a.ini", "Permission denied", nullptr},
        {"/b.ini", "Permission denied", "Could not save the setting in /b.ini: Permission denied"},
        {"/a.ini", nullptr, nullptr},
        {"/a.ini", "Permission denied", "Could not save the setting in /a.ini: Permission denied"},
        // A dialog's OK pressed again on the same failure gets its answer again.
        {"/a.ini", "Permission denied", "Could not save the setting in /a.ini: Permission denied",
         true},
        {"/a.ini", "Permission denied", "Could not save the setting in /a.ini: Permission denied",
         true},
        {"/a.ini", "Permission denied", nullptr},
    };
    QStringList told;
    SaveFailureReport report([&](const QString& text) { told << text; });
    for (const Outcome& o : outcomes) {
        SCOPED_TRACE(std::string(o.file) + " " + (o.reason ? o.reason : "ok"));
        told.clear();
        report.take(
            {o.reason == nullptr, o.file, o.reason ? QString(o.reason) : QString(), o.batch});
        EXPECT_EQ(told, o.told ? QStringList{o.told} : QStringList{});
    }
}

TEST(SaveFailureReportTest, TheBarsReportShowsAMessageThatDoesNotBlock) {
    qxtest::TempHome home;
    const QString file = qxtest::writeFile(home.file("ro.ini"), "[Options]\r\nLocation=1\r\n");
    ::chmod(QFile::encodeName(file).constData(), 0444);
    QStringList shown;
    SetMessageHandler([&](const QString& text, int style, const QString&) {
        shown << QStringLiteral("%1 %2").arg(style).arg(text);
        return IDOK;
    });
    InstallSaveFailureReport();
    EXPECT_FALSE(WritePrivateProfileString("Options", "Location", "2", file));
    EXPECT_FALSE(WritePrivateProfileString("Options", "Location", "3", file));
    SetProfileWriteHook({});
    SetMessageHandler({});
    EXPECT_EQ(shown,
              QStringList{"48 Could not save the setting in " + file + ": The file is read-only"});
}

} // namespace
