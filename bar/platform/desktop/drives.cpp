// The drives of the program file selector, from /proc/self/mountinfo.
// GIO's headers name a member "signals", which Qt defines as a keyword: they come first.
#include "platform/system/gio_library.h"

#include "platform/desktop/drives.h"

#include <QFile>

namespace qxbar {

namespace {

// mountinfo writes blank, tab, newline and backslash as three octal digits.
QString unescape(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QByteArray digits = field.mid(i + 1, 3);
        bool octal = field[i] == '\\' && digits.size() == 3;
        for (char c : digits)
            octal = octal && c >= '0' && c <= '7';
        if (octal) {
            out.append(char(digits.toInt(nullptr, 8)));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return QFile::decodeName(out);
}

// The system's own places, which a file manager keeps out of its list of places; GIO's
// judgement of the exact paths is taken, except for /home, the users' own drive.
bool isSystemPlace(const QString& mountPoint) {
    if (mountPoint == QLatin1String("/home"))
        return false;
    static const char* const systemTrees[] = {"/proc/", "/sys/", "/dev/",  "/etc/", "/var/",
                                              "/boot/", "/usr/", "/snap/", "/tmp/"};
    for (const char* tree : systemTrees)
        if (mountPoint.startsWith(QLatin1String(tree)))
            return true;
    if (mountPoint.startsWith(QLatin1String("/run/")))
        return !mountPoint.startsWith(QLatin1String("/run/media/"));
    const GioLibrary* gio = Gio();
    return gio &&
           gio->unix_is_mount_path_system_internal(QFile::encodeName(mountPoint).constData());
}

} // namespace

QList<MountEntry> ParseMountInfo(const QByteArray& text) {
    QList<MountEntry> mounts;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mount-point options [optional...] - type source super
        const qsizetype dash = fields.indexOf("-", 6);
        if (fields.size() < 10 || dash < 6 || dash + 2 >= fields.size())
            continue;
        MountEntry entry;
        entry.root = unescape(fields[3]);
        entry.mountPoint = unescape(fields[4]);
        entry.fsType = unescape(fields[dash + 1]);
        entry.source = unescape(fields[dash + 2]);
        if (entry.mountPoint.startsWith(u'/'))
            mounts.append(entry);
    }
    return mounts;
}

QStringList UserVisibleMountPoints(const QList<MountEntry>& mounts) {
    QStringList points{QStringLiteral("/")};
    const GioLibrary* gio = Gio();
    for (const MountEntry& mount : mounts) {
        if (points.contains(mount.mountPoint))
            continue;
        const QByteArray type = mount.fsType.toUtf8();
        const QByteArray source = QFile::encodeName(mount.source);
        const bool systemMount = gio && (gio->unix_is_system_fs_type(type.constData()) ||
                                         gio->unix_is_system_device_path(source.constData()));
        if (systemMount || isSystemPlace(mount.mountPoint))
            continue;
        points.append(mount.mountPoint);
    }
    return points;
}

QStringList Drives() {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("/")};
    return UserVisibleMountPoints(ParseMountInfo(file.readAll()));
}

QString DriveOfPath(const QString& path, const QStringList& drives) {
    QString best = QStringLiteral("/");
    for (const QString& drive : drives) {
        const bool contains = path == drive || drive == QLatin1String("/") ||
                              path.startsWith(drive.endsWith(u'/') ? drive : drive + u'/');
        if (contains && drive.size() > best.size())
            best = drive;
    }
    return best;
}

} // namespace qxbar
