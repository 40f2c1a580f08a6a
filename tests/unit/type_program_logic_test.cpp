// The type-in program window's start directory and run record.
#include "dialogs/type_program_logic.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace qxbar;

TEST(TypedStartDirectory, DirectoryOfTheProgramItself) {
    const QString cwd = "/home/user/work";
    struct {
        QString text;
        QString startDir;
    } cases[] = {
        {"/usr/bin/xterm", "/usr/bin"},
        {"/setup", "/"},
        {"xterm", cwd},
        // A path among the arguments never becomes the start directory.
        {"xterm -e /usr/bin/top", cwd},
        {"/usr/bin/xterm -e /opt/tools/top", "/usr/bin"},
        {"notepad /etc/fstab", cwd},
        // Quoted names with blanks are one word, as launching splits them.
        {"'/opt/My Apps/run' --now", "/opt/My Apps"},
        {"\"/opt/x y/a b\"", "/opt/x y"},
        // Relative names resolve from the current directory, where they were typed.
        {"bin/tool", cwd},
        {"./tool", cwd},
        {"", cwd},
        {"   ", cwd},
        {"'/unbalanced", cwd}, // does not split
        {"/Mixed/Case/Prog", "/Mixed/Case"},
        {"/a;b/prog; rm -rf /", "/a;b"}, // nothing here is a shell
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypedStartDirectory(c.text, cwd), c.startDir) << c.text.toStdString();
}

TEST(TypedAction, RecordOfTheText) {
    const QStringList boxes{"1", "2", "300", "200"};
    const ButtonAction custom = TypedAction("/usr/bin/xterm -e top", RunCustom, boxes, "/tmp");
    EXPECT_EQ(custom.Name, "/usr/bin/xterm -e top");
    EXPECT_EQ(custom.CommandLine, "/usr/bin/xterm -e top");
    EXPECT_EQ(custom.StartDir, "/usr/bin");
    EXPECT_EQ(custom.RunMode, RunCustom);
    EXPECT_EQ(custom.X, 1);
    EXPECT_EQ(custom.Y, 2);
    EXPECT_EQ(custom.Width, 300);
    EXPECT_EQ(custom.Height, 200);

    const ButtonAction maximised = TypedAction("xterm", RunMaximized, boxes, "/tmp");
    EXPECT_EQ(maximised.StartDir, "/tmp");
    EXPECT_EQ(maximised.Width, 0);

    const QString huge(100000, u'a');
    EXPECT_EQ(TypedAction(huge, RunNormal, boxes, "/tmp").CommandLine.size(), 100000);
}
