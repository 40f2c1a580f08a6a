// GIO opened on first use: the table resolves in full or not at all, and without GIO every
// caller answers "nothing found" instead of failing.
#include "platform/system/gio_library.h"

#include "platform/desktop/association.h"
#include "platform/desktop/drives.h"
#include "platform/desktop/progman.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace qxbar;

namespace {

const QByteArray kEntry = "[Desktop Entry]\nType=Application\nName=Editor\nExec=sh -c true %f\n";
const QList<MountEntry> kProcOnMnt = {{"/mnt/p", "/", "proc", "proc"}};

// Gio() answers as if the library could not be opened while this lives.
struct WithoutGio {
    const GioLibrary* real = Gio();
    WithoutGio() { UseGioLibraryForTest(nullptr); }
    ~WithoutGio() { UseGioLibraryForTest(real); }
};

} // namespace

TEST(GioLibrary, OpensOnlyALibraryWithEveryFunction) {
    struct {
        const char* fileName;
        bool opens;
    } cases[] = {
        {"libgio-2.0.so.0", true},
        {"libglib-2.0.so.0", false}, // there, but without GIO's functions
        {"libqxbar-no-such-gio.so.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenGioLibrary(c.fileName) != nullptr, c.opens) << c.fileName;
}

TEST(GioLibrary, TheSharedTableCallsIntoGio) {
    const GioLibrary* gio = Gio();
    ASSERT_NE(gio, nullptr);
    EXPECT_EQ(Gio(), gio); // opened once
    EXPECT_TRUE(gio->unix_is_system_fs_type("proc"));
    EXPECT_FALSE(gio->unix_is_system_fs_type("ext4"));
    EXPECT_TRUE(ParseDesktopEntry(kEntry).has_value());
    EXPECT_EQ(UserVisibleMountPoints(kProcOnMnt), QStringList{"/"});
}

TEST(GioLibrary, WithoutGioNothingIsFound) {
    qxtest::TempHome home;
    const QString document = qxtest::writeFile(home.file("letter.txt"), "hello");
    const QString entry = qxtest::writeFile(home.file("editor.desktop"), kEntry);
    const WithoutGio without;

    EXPECT_EQ(OpenWithDefaultApplication(document, {}).status, OpenResult::NoAssociation);
    const OpenResult missing = OpenWithDefaultApplication(home.file("gone.txt"), {});
    EXPECT_EQ(missing.status, OpenResult::NotFound);
    EXPECT_EQ(missing.error, ENOENT);
    const OpenResult started = StartDesktopEntry(entry, {document}, {});
    EXPECT_NE(started.status, OpenResult::Started);
    EXPECT_FALSE(started.message.isEmpty());
    EXPECT_EQ(started.pid, -1);
    // The menu's entries are read with GLib's key file reader alone.
    EXPECT_TRUE(ParseDesktopEntry(kEntry).has_value());
    // The system places are still left out by path; the file system types go unjudged.
    EXPECT_EQ(UserVisibleMountPoints(kProcOnMnt), (QStringList{"/", "/mnt/p"}));
    EXPECT_EQ(UserVisibleMountPoints({{"/proc/x", "/", "proc", "proc"}}), QStringList{"/"});
}
