// The drive list from mountinfo: what a user sees, escapes, malformed lines, the drive of a path.
#include "platform/desktop/drives.h"

#include <gtest/gtest.h>

using namespace qxbar;

namespace {

// Each line holds, among others, the root within the file system, the mount point and the options,
// then a varying number of optional fields such as shared:1. Only the lone dash marks where the
// type and the source begin, so a line without it cannot be read. Spaces and backslashes are
// written in octal, \040 and \134.
const QByteArray kMountInfo =
    "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
    "23 1 0:22 / /sys rw - sysfs sysfs rw\n"
    "24 1 0:5 / /dev rw - devtmpfs udev rw\n"
    "25 24 0:23 / /dev/pts rw - devpts devpts rw\n"
    "26 1 0:24 / /run rw - tmpfs tmpfs rw\n"
    "27 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "28 23 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "29 27 8:3 / /home rw,relatime shared:2 - ext4 /dev/sda3 rw\n"
    "30 27 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
    "31 26 8:17 / /run/media/ann/USB\\040STICK rw,nosuid shared:9 - vfat /dev/sdb1 rw\n"
    "32 27 0:40 / /mnt/nas rw - nfs4 nas:/export rw\n"
    "33 26 0:41 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "34 33 0:42 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "35 27 0:43 / /media/Data rw - fuse.sshfs host:/data rw\n"
    "36 27 8:4 /containers/hosts /etc/hosts rw - ext4 /dev/sda4 rw\n"
    "37 27 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
    "38 27 0:44 / /proc/sys/fs/binfmt_misc rw - binfmt_misc binfmt_misc rw\n"
    "39 27 8:5 / /Mixed\\134Case rw - ext4 /dev/sda5 rw\n"
    "broken line\n"
    "40 27 8:6 / /no-dash rw ext4 /dev/sda6 rw\n"
    "\n"
    "41 27 8:7 / /media/Data rw - ext4 /dev/sda7 rw\n";

} // namespace

TEST(Drives, UserVisibleMounts) {
    const QList<MountEntry> mounts = ParseMountInfo(kMountInfo);
    ASSERT_EQ(mounts.size(), 19); // the broken and the dash-less lines are left out
    // Entries keep the order of the lines, counted from 0: the line starting with 31 is entry 9,
    // the one starting with 36 is entry 14. The \040 has become a space.
    EXPECT_EQ(mounts[9].mountPoint, "/run/media/ann/USB STICK");
    EXPECT_EQ(mounts[9].fsType, "vfat");
    EXPECT_EQ(mounts[9].source, "/dev/sdb1");
    EXPECT_EQ(mounts[14].root, "/containers/hosts");

    // The order is that of the mount list, not alphabetical. /media/Data is mounted twice, by
    // sshfs and by ext4, but appears once. The stick under /run/media stays although /run itself
    // is left out.
    const QStringList expected{"/",        "/home",       "/run/media/ann/USB STICK",
                               "/mnt/nas", "/media/Data", "/Mixed\\Case"};
    EXPECT_EQ(UserVisibleMountPoints(mounts), expected);
}

TEST(Drives, RootAlwaysThere) {
    // With no mounts at all the root is still supplied, so callers can count on at least one
    // drive.
    EXPECT_EQ(UserVisibleMountPoints({}), QStringList{"/"});
    EXPECT_EQ(UserVisibleMountPoints(ParseMountInfo("garbage\n\n- - -\n")), QStringList{"/"});
    // This process's own list parses and starts with the root.
    EXPECT_EQ(Drives().value(0), "/");
}

// The longest drive that contains the path wins, and it must end at a whole path component.
// /home/ann/nas/x belongs to /home/ann/nas, but /home/ann/nasty only shares its letters and falls
// back to /home, just as /homeless falls back to the root.
TEST(Drives, DriveOfPath) {
    const QStringList drives{"/", "/home", "/home/ann/nas", "/media/Data"};
    struct {
        QString path;
        QString drive;
    } cases[] = {{"/usr/bin", "/"},
                 {"/home", "/home"},
                 {"/home/ann", "/home"},
                 {"/home/ann/nas/x", "/home/ann/nas"},
                 {"/home/ann/nasty", "/home"},
                 {"/homeless", "/"},
                 {"/media/Data", "/media/Data"},
                 {"/media/data", "/"}}; // case kept
    for (const auto& c : cases)
        EXPECT_EQ(DriveOfPath(c.path, drives), c.drive) << c.path.toStdString();
}
