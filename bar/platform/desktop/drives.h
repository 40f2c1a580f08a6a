// The drives of the program file selector: the user-visible mounted file systems.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qxbar {

// One line of /proc/self/mountinfo, the fields the drive list uses.
struct MountEntry {
    QString mountPoint; // octal escapes (\040 for a blank) decoded
    QString root;       // the part of the file system mounted there ("/" unless a bind)
    QString fsType;
    QString source;
};

// The entries of a mountinfo text; malformed lines are left out.
QList<MountEntry> ParseMountInfo(const QByteArray& text);

// The mounts a file manager would show, in mount order, each mount point once: "/" always,
// then the rest without pseudo and system file systems (proc, sysfs, cgroup, tmpfs under
// /run ... as GIO judges them) and the system's own places (/proc, /sys, /dev, /etc, /var, /usr,
// /boot, /run but /run/media); /home stays.
QStringList UserVisibleMountPoints(const QList<MountEntry>& mounts);

// The drive list of this process (from /proc/self/mountinfo).
QStringList Drives();

// The drive (mount point) a path lies on, among drives: the longest that contains it.
QString DriveOfPath(const QString& path, const QStringList& drives);

} // namespace qxbar
