// "Select File To Run" on the offscreen platform: the shortened directory, patterns typed
// with OK, running the chosen file (real recorder runs), custom sizes, a drive not ready,
// failed runs in the caption, and file names that must stay one argument.
#include "dialogs/frm_selector.h"

#include "buttonbar/command_words.h"
#include "dialogs/selector_logic.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace qxbar;

namespace {

class frmSelectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_saved = QDir::currentPath();
        QDir().mkpath(m_home.file("start/sub"));
        QDir::setCurrent(m_home.file("start"));
        m_record = m_home.file("record.jsonl");
        qputenv("QXBAR_RECORD", m_record.toUtf8());
    }
    void TearDown() override {
        if (m_form)
            delete m_form.data();
        QDir::setCurrent(m_saved);
        qunsetenv("QXBAR_RECORD");
    }
    // A selector whose runs are noted and then run for real (or answered with reply).
    frmSelector* open(bool runForReal = true, const QString& reply = QString()) {
        m_form = new frmSelector([this, runForReal, reply](const ButtonAction& action) {
            m_runs << action;
            return runForReal ? RunButtonAction(action) : reply;
        });
        m_form->Show();
        return m_form;
    }
    // Shows directory and waits until its files are listed.
    void browse(const QString& directory) {
        m_form->Dir1->SetPath(directory);
        QTRY_VERIFY(!m_form->Reading());
    }
    int rowOf(const QString& name) const {
        for (int i = 0; i < m_form->File1->ListCount(); ++i)
            if (m_form->File1->List(i) == name)
                return i;
        return -1;
    }
    void doubleClick(const QString& name) {
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        m_form->File1->SetListIndex(row);
        const QRect rect = m_form->File1->visualItemRect(m_form->File1->item(row));
        // The first click of a pair is a press of its own for the view: it needs both.
        QTest::mouseClick(m_form->File1->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(m_form->File1->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QString copyRecorder(const QString& directory, const QString& name) {
        const QString target = directory + "/" + name;
        EXPECT_TRUE(QFile::copy(qxtest::helperPath("recorder"), target));
        QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
        return target;
    }

    qxtest::TempHome m_home;
    QString m_saved;
    QString m_record;
    QPointer<frmSelector> m_form;
    QList<ButtonAction> m_runs;
};

} // namespace

TEST_F(frmSelectorTest, OpensOnTheCurrentDirectory) {
    frmSelector* form = open();
    EXPECT_EQ(form->windowTitle(), "Select File To Run");
    EXPECT_EQ(form->Dir1->Path(), m_home.file("start"));
    EXPECT_EQ(form->lblCurrentDir->Caption(), m_home.file("start")); // whole at first
    EXPECT_EQ(form->cboExtensions->ListIndex(), 1);
    EXPECT_EQ(form->File1->Pattern(), "*.*");
    EXPECT_EQ(form->SelectorMode, RunNormal);
    EXPECT_TRUE(form->optSize(1)->Value());
    for (int i = 0; i <= 3; ++i)
        EXPECT_FALSE(form->txtSizePosition(i)->isEnabled());
    EXPECT_EQ(form->HelpContextId(), 600);

    // A directory change shows the pattern in the name box and the directory shortened.
    const QString sub = m_home.file("start/sub");
    browse(sub);
    EXPECT_EQ(form->lblCurrentDir->Caption(), ShortenPath(sub));
    EXPECT_NE(form->lblCurrentDir->Caption(), sub); // a temporary path is long
    EXPECT_EQ(form->txtFileName->Text(), "*.*");
}

TEST_F(frmSelectorTest, TypedWildcardFiltersAndRunsNothing) {
    for (const char* name : {"a.txt", "b.TXT", "c.md", "d.txt"})
        qxtest::writeFile(m_home.file(QString("start/") + name), "x");
    frmSelector* form = open();
    browse(m_home.file("start"));
    EXPECT_EQ(form->File1->ListCount(), 4);

    form->txtFileName->SetText("*.txt");
    form->btnOKCancel(0)->click();
    EXPECT_EQ(form->File1->Pattern(), "*.txt");
    QStringList listed;
    for (int i = 0; i < form->File1->ListCount(); ++i)
        listed << form->File1->List(i);
    EXPECT_EQ(listed, (QStringList{"a.txt", "d.txt"}));
    EXPECT_EQ(form->txtFileName->Text(), "*.txt");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(m_runs.isEmpty());

    // A pattern the list refuses: the old one stays, the text is selected.
    form->txtFileName->SetText("sub/*.txt");
    form->btnOKCancel(0)->click();
    EXPECT_EQ(form->File1->Pattern(), "*.txt");
    EXPECT_EQ(form->txtFileName->selectedText(), "sub/*.txt");
    EXPECT_TRUE(m_runs.isEmpty());

    // An empty name runs nothing either.
    form->txtFileName->SetText("");
    form->btnOKCancel(0)->click();
    EXPECT_TRUE(m_runs.isEmpty());
}

TEST_F(frmSelectorTest, ProgramFilesListsExecutablesAndTheExtensions) {
    for (const char* name : {"SETUP.EXE", "run.bat", "notes.txt", "tool"})
        qxtest::writeFile(m_home.file(QString("start/") + name), "x");
    ::chmod(QFile::encodeName(m_home.file("start/tool")).constData(), 0755);
    frmSelector* form = open();
    browse(m_home.file("start"));
    form->cboExtensions->SetListIndex(0);
    QStringList listed;
    for (int i = 0; i < form->File1->ListCount(); ++i)
        listed << form->File1->List(i);
    EXPECT_EQ(listed, (QStringList{"run.bat", "SETUP.EXE", "tool"}));
}

TEST_F(frmSelectorTest, DoubleClickRunsWithTheChosenMode) {
    const QString dir = m_home.file("start/progs");
    QDir().mkpath(dir);
    copyRecorder(dir, "rec");
    frmSelector* form = open();
    browse(dir);
    form->optSize(2)->SetValue(true); // Minimize
    EXPECT_EQ(form->SelectorMode, RunMinimized);
    QPointer<frmSelector> alive(form);
    doubleClick("rec");
    const QList<QJsonObject> records = qxtest::waitForRecords(m_record, 1);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(qxtest::argvOf(records[0]), QStringList{dir + "/rec"});
    EXPECT_EQ(records[0]["cwd"].toString(), dir);
    ASSERT_EQ(m_runs.size(), 1);
    EXPECT_EQ(m_runs[0].RunMode, RunMinimized);
    EXPECT_EQ(m_runs[0].StartDir, dir);
    QTRY_VERIFY(!alive); // a successful run unloads and releases the window
}

TEST_F(frmSelectorTest, OddFileNamesStayOneArgument) {
    const QString dir = m_home.file("start/odd");
    QDir().mkpath(dir);
    const QStringList names{"with blank", "it's \"quoted\"", "new\nline", "-rf", "$(true);x"};
    for (const QString& name : names)
        copyRecorder(dir, name);
    int expected = 0;
    for (const QString& name : names) {
        open();
        browse(dir);
        doubleClick(name);
        const QList<QJsonObject> records = qxtest::waitForRecords(m_record, ++expected);
        ASSERT_EQ(records.size(), expected) << name.toStdString();
        EXPECT_EQ(qxtest::argvOf(records.last()), QStringList{dir + "/" + name});
        QTRY_VERIFY(!m_form);
    }
}

TEST_F(frmSelectorTest, CustomSizesComeFromTheirRows) {
    frmSelector* form = open(false);
    form->optSize(4)->SetValue(true);
    EXPECT_EQ(form->SelectorMode, RunCustom);
    // Find each row's box by its caption, as a user does.
    auto boxOfRow = [&](const QString& caption) -> QWidget* {
        for (int i : {0, 2, 3, 4})
            if (form->lblSizePosition(i)->text() == caption)
                return form->lblSizePosition(i)->buddy();
        return nullptr;
    };
    auto type = [&](const QString& caption, const QString& text) {
        auto* box = qobject_cast<QLineEdit*>(boxOfRow(caption));
        ASSERT_TRUE(box) << caption.toStdString();
        EXPECT_TRUE(box->isEnabled());
        box->setText(text);
    };
    type("&X", "10");
    type("&Y", "20");
    type("&Width", "100");
    type("&Height", "50");
    form->txtFileName->SetText("xterm");
    form->btnOKCancel(0)->click();
    ASSERT_EQ(m_runs.size(), 1);
    EXPECT_EQ(m_runs[0].X, 10);
    EXPECT_EQ(m_runs[0].Y, 20);
    EXPECT_EQ(m_runs[0].Width, 100);
    EXPECT_EQ(m_runs[0].Height, 50);
    EXPECT_EQ(m_runs[0].RunMode, RunCustom);
    EXPECT_EQ(m_runs[0].CommandLine, "xterm");
    EXPECT_EQ(m_runs[0].Name, "");
}

TEST_F(frmSelectorTest, DriveNotReady) {
    frmSelector* form = open(false);
    const QString start = form->StartDrive;
    QStringList drives{start, m_home.file("gone")};
    if (::geteuid() != 0) {
        QDir().mkpath(m_home.file("locked"));
        ::chmod(QFile::encodeName(m_home.file("locked")).constData(), 0);
        drives << m_home.file("locked");
    }
    form->Drive1->SetDrives(drives);
    form->Drive1->RestoreDrive(start);
    const QString before = form->Dir1->Path();
    for (int i = 1; i < drives.size(); ++i) {
        form->setWindowTitle("Select File To Run");
        form->Drive1->SetListIndex(i);
        QTRY_COMPARE(form->windowTitle(), QString("Selected Drive Not Ready."));
        EXPECT_EQ(form->Drive1->Drive(), start) << drives[i].toStdString();
        EXPECT_EQ(form->Dir1->Path(), before);
    }
    ::chmod(QFile::encodeName(m_home.file("locked")).constData(), 0755);

    // A drive that can be read becomes the directory, shown whole, with the name box empty.
    form->Drive1->SetDrives({start, m_home.file("start/sub")});
    form->txtFileName->SetText("x");
    form->Drive1->SetListIndex(1);
    QTRY_COMPARE(form->Dir1->Path(), m_home.file("start/sub"));
    EXPECT_EQ(form->lblCurrentDir->Caption(), m_home.file("start/sub"));
    EXPECT_EQ(form->txtFileName->Text(), "");
    EXPECT_EQ(form->windowTitle(), "Select File To Run");
}

TEST_F(frmSelectorTest, FailedRunShowsItsTextInTheCaption) {
    frmSelector* form = open(false, "Could Not Find File: no-such-program");
    form->txtFileName->SetText("no-such-program");
    testing::internal::CaptureStderr();
    form->btnOKCancel(0)->click();
    // stderr says it too, naming the file once, as the result does.
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStderr())
                  .split('\n')
                  .filter(QRegularExpression("^qxbar: ")),
              QStringList{"qxbar: Select File To Run: Could Not Find File: no-such-program"});
    EXPECT_EQ(form->windowTitle(), "Could Not Find File: no-such-program");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->txtFileName->selectedText(), "no-such-program");
    form->txtFileName->SetText("other");
    EXPECT_EQ(form->windowTitle(), "Select File To Run");

    form->btnOKCancel(1)->click(); // Cancel
    QTRY_VERIFY(!m_form);
}

TEST_F(frmSelectorTest, VanishedCurrentDirectoryStartsAtHome) {
    QDir().mkpath(m_home.file("doomed"));
    QDir::setCurrent(m_home.file("doomed"));
    ASSERT_TRUE(QDir().rmdir(m_home.file("doomed")));
    frmSelector* form = open(false);
    EXPECT_EQ(form->Dir1->Path(), QDir::homePath());
    QTRY_VERIFY(!form->Reading());
}

// A mount that does not answer: its listing blocks, the window goes on, and another
// directory chosen meanwhile is listed.
TEST_F(frmSelectorTest, ADirectoryThatHangsLeavesTheWindowAnswering) {
    qxtest::writeFile(m_home.file("start/sub/one.txt"), "x");
    auto release = std::make_shared<QSemaphore>();
    m_form = new frmSelector([](const ButtonAction&) { return QString(); },
                             [release](const QString& path) {
                                 if (path.endsWith("/hung"))
                                     release->acquire();
                                 return ListDirectory(path);
                             });
    m_form->Show();
    QTRY_VERIFY(!m_form->Reading());
    QDir().mkpath(m_home.file("start/hung"));
    qxtest::writeFile(m_home.file("start/hung/late.txt"), "x");

    QElapsedTimer clock;
    clock.start();
    m_form->Dir1->SetPath(m_home.file("start/hung"));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(m_form->Reading());
    EXPECT_EQ(m_form->File1->ListCount(), 0);

    m_form->Dir1->SetPath(m_home.file("start/sub"));
    QTRY_COMPARE(m_form->File1->ListCount(), 1);
    EXPECT_EQ(m_form->File1->List(0), "one.txt");

    release->release(); // the stuck thread ends; dropping its answer is the lister's test
}

// A name that is no valid UTF-8 cannot be named again once shown: choosing it fails with
// a clear text in the caption, runs nothing, and the window stays.
TEST_F(frmSelectorTest, InvalidUtf8NameFailsClearly) {
    const QByteArray dir = QFile::encodeName(m_home.file("start/raw"));
    QDir().mkpath(m_home.file("start/raw"));
    const QByteArray raw = dir + "/bad\xff\xfe";
    // A script that would leave a record, were it ever run.
    const QByteArray script =
        "#!/bin/sh\nexec '" + QFile::encodeName(qxtest::helperPath("recorder")) + "' \"$@\"\n";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0755);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, script.constData(), size_t(script.size())), script.size());
    ::close(fd);
    frmSelector* form = open();
    browse(m_home.file("start/raw"));
    ASSERT_EQ(form->File1->ListCount(), 1);
    doubleClick(form->File1->List(0));
    ASSERT_EQ(m_runs.size(), 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(form->windowTitle(), "Select File To Run");
    EXPECT_FALSE(form->windowTitle().isEmpty());
    EXPECT_TRUE(qxtest::readRecords(m_record).isEmpty());
}
