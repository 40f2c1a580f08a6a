// The file dialog behind AskFileName (offscreen): a typed name gets no ending added.
#include "platform/file_dialog.h"

#include "test_support.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

std::unique_ptr<QFileDialog> programDialog(const QString& directory) {
    return MakeFileDialog(ParseFileFilters("All Files|*|Program Files|*.bat;*.com;*.exe;*.pif"), 2,
                          "SELECT PROGRAM", "exe", directory);
}

} // namespace

TEST(FileDialog, ATypedProgramNameIsTakenAsTyped) {
    qxtest::TempHome home;
    const QString rec = qxtest::writeFile(home.file("bin/rec"), "#!/bin/sh\n");
    QFile::setPermissions(rec, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto dialog = programDialog(home.file("bin"));
    // A "File not found" box would wait for a person: close whatever comes up.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget(); box && box->inherits("QMessageBox"))
            box->close();
    });
    closer.start(50);
    QTimer::singleShot(0, dialog.get(), [&] {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        name->setText("rec");
        QTest::keyClick(name, Qt::Key_Return);
        QTimer::singleShot(500, dialog.get(), [&] { dialog->reject(); });
    });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_EQ(dialog->selectedFiles(), QStringList{rec});
}
