// The file dialog behind AskFileName (offscreen): a typed name gets no ending added; the detail
// columns are wide enough to read.
#include "platform/desktop/file_dialog.h"

#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeView>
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

// Size, Type and Date hold their captions and every text they show, and stay in view: Qt sizes
// them for sample texts narrower than "117.74 MiB", "DOS/Windows executable" or a date with
// seconds.
TEST(FileDialog, DetailColumnsHoldTheirCaptionsAndContents) {
    qxtest::TempHome home;
    QFile big(home.file("files/big-archive.tar"));
    qxtest::writeFile(big.fileName(), "");
    ASSERT_TRUE(big.resize(123456789)); // sparse: the size is what is shown
    qxtest::writeFile(home.file("files/notes.txt"), "notes\n");
    QFile::copy(qxtest::fixturePath("icons/twelve.dll"), home.file("files/twelve.dll"));
    QDir().mkpath(home.file("files/Documents"));
    auto dialog = MakeFileDialog(ParseFileFilters("All Files|*.*"), 1, "Select Picture", "",
                                 home.file("files"));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* view = dialog->findChild<QTreeView*>("treeView");
    ASSERT_TRUE(view);
    QAbstractItemModel* model = view->model();
    const auto rows = [&] { return model->rowCount(view->rootIndex()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 4; }, 5000)) << rows() << " rows";
    QTest::qWait(50); // the sizes and types of the rows, then the dialog's answer to them

    QHeaderView* header = view->header();
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    QStringList cut;
    for (int column = 1; column <= 3; ++column) {
        const int width = header->sectionSize(column);
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        if (header->sectionSizeHint(column) > width)
            cut << QString("caption \"%1\": %2 in %3")
                       .arg(caption)
                       .arg(header->sectionSizeHint(column))
                       .arg(width);
        for (int row = 0; row < rows(); ++row) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
            if (needed > width)
                cut << QString("%1 \"%2\": %3 in %4")
                           .arg(caption, index.data().toString())
                           .arg(needed)
                           .arg(width);
        }
    }
    EXPECT_EQ(cut, QStringList());
    EXPECT_LE(header->sectionViewportPosition(3) + header->sectionSize(3),
              view->viewport()->width())
        << "the Date column is out of view";
}
