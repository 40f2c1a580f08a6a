// Test entry point: one QApplication for the whole executable, offscreen unless told otherwise.
#include "dialogs/dialog_openers.h"
#include "platform/system/program.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A test binary does not stand where the program does: the shipped files are the source's.
    qxbar::OverrideSharedDataDirectory(QStringLiteral(QXBAR_SHARE));
    // The dialogs open as in the program, which sets the same hooks.
    qxbar::InstallDialogOpeners();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
