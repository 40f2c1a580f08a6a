// Default applications of MIME types, from a desktop declared in a temporary XDG tree.
#include "platform/desktop/association.h"

#include "test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qxbar;

namespace {

// GIO reads the XDG directories once per process, so one sandbox serves every test. The
// system's applications stay out (XDG_DATA_DIRS holds only its MIME database).
struct Desktop {
    // Declared first, so the redirected environment is in place before the constructor body reads
    // XDG_DATA_HOME.
    qxtest::TempHome home;
    QString record;
    bool ready = false;

    Desktop() {
        // The orphan type gets no desktop file below, which makes it the case without an
        // association.
        ready = qxtest::InstallMimeTypes(home, {{"application/x-qxbar-test", "*.qxtest"},
                                                {"application/x-qxbar-orphan", "*.qxorphan"},
                                                {"application/x-qxbar-broken", "*.qxbroken"}});
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        qxtest::writeFile(data + "/applications/qxbar-recorder.desktop",
                          "[Desktop Entry]\nType=Application\nName=Recorder\nIcon=qx-icon\n"
                          "Exec=" +
                              qxtest::helperPath("recorder").toUtf8() +
                              " --opened %f %c %i\n"
                              "MimeType=application/x-qxbar-test;\n");
        // A viewer that is there but no program: GIO lists it, starting it fails.
        const QString broken = qxtest::writeFile(home.file("bin/qxbar-viewer"), "\x7f\x01\x02");
        // With the execute bit the file passes for a program when it is looked up, and only the
        // attempt to run its three bytes fails. That makes the case Failed and not NoAssociation.
        QFile::setPermissions(broken, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qxtest::writeFile(data + "/applications/qxbar-broken.desktop",
                          "[Desktop Entry]\nType=Application\nName=Broken\nExec=" +
                              broken.toUtf8() + " %U\nMimeType=application/x-qxbar-broken;\n");
        qxtest::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list",
                          "[Default Applications]\n"
                          "application/x-qxbar-test=qxbar-recorder.desktop\n"
                          "application/x-qxbar-broken=qxbar-broken.desktop\n");
        record = home.file("record.jsonl");
        // Programs started by the tests inherit this, and the recorder's output is then looked for
        // at that path. A test that points it elsewhere must put it back.
        qputenv("QXBAR_RECORD", record.toUtf8());
    }
};

// Built at the first call, which must come before anything in the process makes GIO read the
// directories, and kept until the process ends.
Desktop& desktop() {
    static std::unique_ptr<Desktop> one = std::make_unique<Desktop>();
    return *one;
}

using qxtest::waitForRecords;

} // namespace

TEST(ExpandDesktopExec, ExpandsFieldCodesAndAlwaysPassesTheFile) {
    // The blank and the # make path and URI differ, as %20 and %23, so a mix-up of %f and %u
    // shows.
    const QString path = "/p/a b#.txt";
    const QString uri = "file:///p/a%20b%23.txt";
    // A lone %i becomes two words, --icon and the name, or none when there is no icon. Codes
    // without a value vanish together with their word. Where no file code occurs, the path is
    // added at the end, as in the %k row, where it follows 100%.
    struct {
        const char* exec;
        QString icon;
        QStringList arguments; // empty: an error
    } cases[] = {
        {"prog %f", "", {"prog", path}},
        {"prog %F", "", {"prog", path}},
        {"prog %u", "", {"prog", uri}},
        {"prog %U", "", {"prog", uri}},
        {"prog --file=%f", "", {"prog", "--file=" + path}},
        {"prog %i %c %k 100%%", "ic", {"prog", "--icon", "ic", "Name", "/d.desktop", "100%", path}},
        {"prog %i", "", {"prog", path}},
        {"prog %d %D %n %N %v %m x", "", {"prog", "x", path}},
        {"prog", "", {"prog", path}},
        {"\"/opt/my app/run\" \"a\\\\b\" %F", "", {"/opt/my app/run", "a\\b", path}},
        {"prog $(id) `id` ;", "", {"prog", "$(id)", "`id`", ";", path}},
        {"prog \"open", "", {}},
        {"", "", {}},
        {"%i", "", {}},
    };
    for (const auto& c : cases) {
        const CommandSplit split =
            ExpandDesktopExec(QString::fromUtf8(c.exec), path, "Name", c.icon, "/d.desktop");
        // Errors are expected for a quote left open, an empty line, and a line whose only word
        // expands to nothing, since no program would remain to start.
        EXPECT_EQ(split.ok(), !c.arguments.isEmpty()) << c.exec;
        EXPECT_EQ(split.arguments, c.arguments) << c.exec;
    }
}

// File names that would be commands, or more or fewer words, were they pasted into a
// shell's text: each must reach the application as one name.
TEST(ExpandDesktopExec, AFileNameNeverChangesTheOtherWords) {
    // The last two names already contain '\'' and \", the escapes that the expansion itself
    // writes, so a name escaped twice or only in part would show up.
    const QString hostile[] = {
        "/d/x;id>pwned;.txt", "/d/$(id).txt",   "/d/`id`.txt", "/d/it's.txt",  "/d/say \"hi\".txt",
        "/d/two  blanks",     "/d/line\nbreak", "/d/-rf",      "/d/'\\''.txt", "/d/\\\"$HOME\\\"",
    };
    // What sh reads back as the name alone: single quotes, each ' as '\''; inside the
    // script's own quotes, what keeps the name inside them.
    const auto quoted = [](QString name) { return "'" + name.replace("'", "'\\''") + "'"; };
    // For a code that already stands between single quotes, so no outer pair is added: it's
    // becomes it'\''s.
    const auto inSingle = [](QString name) { return name.replace("'", "'\\''"); };
    const auto inDouble = [](QString name) {
        // The backslash must come first. Done after the $, it would double the backslash just
        // added, and \$ would turn into \\$, which the shell expands again.
        for (const char* c : {"\\", "$", "`", "\""})
            name.replace(c, QString("\\") + c);
        return name;
    };
    for (const QString& name : hostile) {
        // Encoding does not replace quoting: ' and ; stay as they are in a URI, so %u in a shell's
        // script needs quotes too.
        const QString uri = QUrl::fromLocalFile(name).toString(QUrl::FullyEncoded);
        // Outside a script the name goes in raw as one argument, also after the script, as in the
        // last row. Inside the word after sh -c it must fit the quotes open at that point: its own
        // single quotes when bare, backslashes within double quotes, '\'' within single ones. In
        // the echo "'" row the ' is plain text between double quotes and must not count as an
        // opening quote.
        struct {
            QString exec;
            QStringList arguments;
        } cases[] = {
            {"prog %f", {"prog", name}},
            {"prog %u", {"prog", uri}},
            {"prog --file=%f", {"prog", "--file=" + name}},
            {"sh -c \"cat %f > /dev/null\"", {"sh", "-c", "cat " + quoted(name) + " > /dev/null"}},
            {"sh -c 'cat %f'", {"sh", "-c", "cat " + quoted(name)}},
            {"sh -c \"cat \\\"%f\\\"\"", {"sh", "-c", "cat \"" + inDouble(name) + "\""}},
            {"sh -c \"cat '%f'\"", {"sh", "-c", "cat '" + inSingle(name) + "'"}},
            {"sh -c \"echo \\\"'\\\" %f\"", {"sh", "-c", "echo \"'\" " + quoted(name)}},
            {"sh -c cat\\ %u", {"sh", "-c", "cat " + quoted(uri)}},
            {"sh -c \"echo %c %k\" x %f",
             {"sh", "-c", "echo " + quoted(name) + " " + quoted(name), "x", name}},
        };
        for (const auto& c : cases) {
            // The same name also serves as application name and desktop file, so %c and %k are
            // tested with it as well.
            const CommandSplit split = ExpandDesktopExec(c.exec, name, name, "", name);
            EXPECT_TRUE(split.ok()) << c.exec.toStdString() << " " << name.toStdString();
            EXPECT_EQ(split.arguments, c.arguments)
                << c.exec.toStdString() << " " << name.toStdString();
        }
    }
}

TEST(ExpandDesktopExec, SeveralFilesAreSeveralArguments) {
    const QStringList files{"/d/a b", "/d/x;id", "/d/it's"};
    const QStringList uris{"file:///d/a%20b", "file:///d/x;id", "file:///d/it's"};
    // As a word of its own, %F gives one argument for each file; %f, or %F as part of a plain
    // word, takes the first file only. In a script %F becomes all names, each quoted, with blanks
    // between. Without files a lone code disappears with its word, while a script keeps its other
    // text, as in "ls ". Append and Drop differ only for an entry without a file code.
    struct {
        const char* exec;
        QStringList files;
        UnusedFiles unused;
        QStringList arguments;
    } cases[] = {
        {"prog %F", files, UnusedFiles::Drop, QStringList{"prog"} + files},
        {"prog %U", files, UnusedFiles::Drop, QStringList{"prog"} + uris},
        {"prog %f", files, UnusedFiles::Drop, {"prog", files[0]}},
        {"prog %F end", {}, UnusedFiles::Drop, {"prog", "end"}},
        {"prog %f end", {}, UnusedFiles::Append, {"prog", "end"}},
        {"prog --all=%F", files, UnusedFiles::Drop, {"prog", "--all=" + files[0]}},
        {"sh -c \"ls %F\"",
         files,
         UnusedFiles::Drop,
         {"sh", "-c", "ls '/d/a b' '/d/x;id' '/d/it'\\''s'"}},
        {"sh -c \"ls %F\"", {}, UnusedFiles::Drop, {"sh", "-c", "ls "}},
        {"prog", files, UnusedFiles::Append, QStringList{"prog"} + files},
        {"prog", files, UnusedFiles::Drop, {"prog"}},
        {"prog %% %%f 5%% %%%F", {"/a"}, UnusedFiles::Drop, {"prog", "%", "%f", "5%", "%/a"}},
        {"sh -c \"printf 100%%\" %F", {"/a"}, UnusedFiles::Drop, {"sh", "-c", "printf 100%", "/a"}},
    };
    // In the rows with %% the pairs are read from the left: %%f is the text %f, and %%%F is a %
    // followed by the file, so /a gives %/a.
    for (const auto& c : cases) {
        const CommandSplit split = ExpandDesktopExec(QString::fromUtf8(c.exec), c.files, "Name", "",
                                                     "/d.desktop", c.unused);
        EXPECT_TRUE(split.ok()) << c.exec;
        EXPECT_EQ(split.arguments, c.arguments) << c.exec;
    }
}

TEST(ExpandDesktopExec, OtherCodesInsideAShellsArgument) {
    // In a script %i becomes two quoted words, and the quotes around Na;me keep its ; from ending
    // the command. Codes without a value, the unknown %z among them, leave nothing behind: only
    // the dot remains of the last row.
    struct {
        const char* exec;
        QString icon, desktopFile;
        QStringList arguments;
    } cases[] = {
        {"sh -c \"run %i\" %f", "my icon", "", {"sh", "-c", "run '--icon' 'my icon'", "/f"}},
        {"sh -c \"run %i\" %f", "", "", {"sh", "-c", "run ", "/f"}},
        {"sh -c \"run %c from %k\" %f",
         "",
         "/a b.desktop",
         {"sh", "-c", "run 'Na;me' from '/a b.desktop'", "/f"}},
        {"prog %k %f", "", "", {"prog", "/f"}},
        {"sh -c \"run %d%D%n%N%v%m%z.\" %f", "", "", {"sh", "-c", "run .", "/f"}},
    };
    for (const auto& c : cases) {
        const CommandSplit split =
            ExpandDesktopExec(QString::fromUtf8(c.exec), "/f", "Na;me", c.icon, c.desktopFile);
        EXPECT_TRUE(split.ok()) << c.exec;
        EXPECT_EQ(split.arguments, c.arguments) << c.exec;
    }
}

// What a shell makes of the expanded line: the file's own name and nothing else runs.
TEST(ExpandDesktopExec, TheShellReadsTheNameBack) {
    qxtest::TempHome home;
    const QString dir = home.file("names");
    QDir().mkpath(dir);
    // The five scripts put the name bare, in a single-quoted Exec word, between double quotes,
    // between single quotes, and through %F. The closing echo adds the line break expected below
    // and shows that the script went on after the name.
    const char* scripts[] = {
        "sh -c \"cat %f; echo\"",   "sh -c 'cat %f; echo'",      "sh -c \"cat \\\"%f\\\"; echo\"",
        "sh -c \"cat '%f'; echo\"", "sh -c \"cat -- %F; echo\"",
    };
    for (const QString leaf :
         {"x;id>pwned;.txt", "$(touch pwned)", "`touch pwned`", "it's \"so\"", "'\\''",
          "\\\"$(touch pwned)\\\"", "line\nbreak", "two  blanks", "-n"}) {
        const QString file = qxtest::writeFile(dir + "/" + leaf, "the text of " + leaf.toUtf8());
        for (const char* script : scripts) {
            const CommandSplit split =
                ExpandDesktopExec(QString::fromUtf8(script), file, "", "", "");
            ASSERT_TRUE(split.ok()) << script;
            QProcess sh;
            // A command that escaped from a name would run here, so a file it made would land in
            // the directory that is listed below.
            sh.setWorkingDirectory(dir);
            sh.start(split.arguments[0], split.arguments.mid(1));
            ASSERT_TRUE(sh.waitForFinished(10000));
            EXPECT_EQ(sh.readAllStandardOutput(), "the text of " + leaf.toUtf8() + "\n")
                << script << " " << leaf.toStdString();
            // The list must hold the one file and nothing else; a pwned beside it would mean that
            // part of the name was run.
            EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{leaf})
                << script << " " << leaf.toStdString();
        }
        // Removed so that the listing for the next name again starts from an empty directory.
        QFile::remove(file);
    }
}

TEST(OpenWithDefaultApplication, StartsTheDefaultApplicationInTheDirectory) {
    ASSERT_TRUE(desktop().ready) << "update-mime-database failed";
    // Both the directory and the file have a blank in their names, and the document is given
    // relative to the directory, so the path must be joined and still arrive as one argument.
    const QString dir = desktop().home.file("docs dir");
    qxtest::writeFile(dir + "/letter one.qxtest", "hello");
    const OpenResult result = OpenWithDefaultApplication("letter one.qxtest", dir);
    ASSERT_EQ(result.status, OpenResult::Started) << result.error;
    EXPECT_EQ(result.contentType, "application/x-qxbar-test");
    EXPECT_GT(result.pid, 0);
    const QList<QJsonObject> records = waitForRecords(desktop().record, 1);
    ASSERT_EQ(records.size(), 1);
    QStringList argv;
    for (const QJsonValue& v : records[0]["argv"].toArray())
        argv << v.toString();
    // Follows the recorder's Exec line: %f became the absolute path, %c the entry's name, and %i
    // the last two words.
    EXPECT_EQ(argv, (QStringList{qxtest::helperPath("recorder"), "--opened",
                                 dir + "/letter one.qxtest", "Recorder", "--icon", "qx-icon"}));
    EXPECT_EQ(records[0]["cwd"].toString(), dir);
    EXPECT_EQ(records[0]["env"]["DESKTOP_STARTUP_ID"].toString().toUtf8(), result.startupId);
    // Only the three standard descriptors may be open in the started program; a fourth would be
    // one leaked from this process.
    EXPECT_EQ(records[0]["fds"].toArray(), (QJsonArray{0, 1, 2}));
    // The program may still be running when its record arrives, so the test waits until it has
    // ended and been reaped.
    QTRY_COMPARE_WITH_TIMEOUT(UnreapedChildren(), 0, 10000);
}

TEST(OpenWithDefaultApplication, ReportsWhatStandsInTheWay) {
    ASSERT_TRUE(desktop().ready);
    const QString dir = desktop().home.path();
    qxtest::writeFile(dir + "/lonely.qxorphan", "x");
    qxtest::writeFile(dir + "/thing.qxbroken", "x");
    // The orphan is tried by relative and by absolute path. missing.qxtest has an extension with a
    // working application, so NotFound must come from the absent file and not from its type.
    struct {
        QString document;
        OpenResult::Status status;
    } cases[] = {
        {"lonely.qxorphan", OpenResult::NoAssociation},
        {dir + "/lonely.qxorphan", OpenResult::NoAssociation},
        {"missing.qxtest", OpenResult::NotFound},
        {"", OpenResult::NotFound},
        {"thing.qxbroken", OpenResult::Failed}, // its application cannot start
    };
    for (const auto& c : cases) {
        const OpenResult result = OpenWithDefaultApplication(c.document, dir);
        EXPECT_EQ(result.status, c.status) << c.document.toStdString();
        EXPECT_EQ(result.pid, -1);
    }
    // Checked at once, without waiting: a start that failed must have left no child by the time
    // the call returned.
    EXPECT_EQ(UnreapedChildren(), 0);
}

// Whether an entry takes every file in one start is read from its field codes: "%%F" is text,
// and a %F inside a plain word can hold one file, so such entries start once for each.
TEST(StartDesktopEntry, EveryFileAtOnceOnlyWhereAFieldCodeTakesThem) {
    struct Case {
        const char* exec; // after the recorder
        bool everyFile;
    };
    // In the false rows %%F and %%U are text, and --files=%F and %%%F have the code inside a plain
    // word. The quoted "x %F" is expected to take all the files, and in the last row the real %F
    // decides, not the text before it.
    const Case cases[] = {
        {"%F", true},      {"%U", true},        {"%f", false},
        {"%%F %f", false}, {"'%%U' %u", false}, {"--files=%F", false},
        {"%%%F", false},   {"\"x %F\"", true},  {"%%F %F", true},
    };
    ASSERT_TRUE(desktop().ready);
    const QString dir = desktop().home.file("several");
    const QStringList files = {"one.txt", "two.txt"};
    for (const QString& f : files)
        qxtest::writeFile(dir + "/" + f, "x");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        const QString exec = qxtest::helperPath("recorder") + " " + c.exec;
        EXPECT_EQ(ExecTakesEveryFile(exec), c.everyFile);
        const QString entry = qxtest::writeFile(
            dir + "/app" + QString::number(n) + ".desktop",
            "[Desktop Entry]\nType=Application\nName=App\nExec=" + exec.toUtf8() + "\n");
        // Each case has its own record file, so a late line from an earlier one cannot be counted
        // here. The number goes up only now, which gives entry and record the same one: app0 and
        // record0.
        const QString record = dir + "/record" + QString::number(n++) + ".jsonl";
        qputenv("QXBAR_RECORD", record.toUtf8());
        const OpenResult started = StartDesktopEntry(entry, files, dir);
        ASSERT_EQ(started.status, OpenResult::Started) << started.message.toStdString();
        // With two files, an entry that takes them all starts once; otherwise there is one start
        // for each file.
        const int starts = c.everyFile ? 1 : 2;
        const QList<QJsonObject> records = waitForRecords(record, starts);
        EXPECT_EQ(records.size(), starts);
        // Every file reaches the application, whichever way it is started.
        QString all;
        // The arguments are joined into one text, so a file is found both as an argument of its
        // own and as part of one, as with --files=.
        for (const QJsonObject& r : records)
            all += QJsonDocument(r["argv"].toArray()).toJson();
        for (const QString& f : files)
            EXPECT_TRUE(all.contains(dir + "/" + f)) << all.toStdString();
    }
    // Back to the shared record file, which other tests read through desktop().record.
    qputenv("QXBAR_RECORD", desktop().record.toUtf8());
    QTRY_COMPARE_WITH_TIMEOUT(UnreapedChildren(), 0, 10000);
}
