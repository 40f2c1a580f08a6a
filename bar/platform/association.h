// Opening a document with the default application of its MIME type (GIO), our own spawn.
#pragma once

#include "platform/process.h"

#include <QByteArray>
#include <QString>

namespace qxbar {

struct OpenResult {
    enum Status {
        Started,       // the application was spawned
        NotFound,      // the document does not exist
        NoAssociation, // no application is the default for its type
        Failed,        // the default application could not be started (error says why)
    };
    Status status = Failed;
    pid_t pid = -1;
    QByteArray startupId;
    int error = 0;
    QString contentType;
};

// Opens document (relative names are taken in directory, or the current directory when
// that is empty) with the default application for its content type, started in directory.
// The application's command line comes from its desktop entry's Exec with the field codes
// expanded; it is spawned by SpawnDetached, so it is reaped and inherits no descriptor.
OpenResult OpenWithDefaultApplication(const QString& document, const QString& directory);

// What a desktop entry's Exec value gives for one local file. Field codes: %f %F %u %U
// become the file (its path or file:// URI), %i "--icon" and the icon when there is one,
// %c the name, %k the desktop file, %% a percent sign; the deprecated ones vanish. When
// no file code stands in Exec the file is appended, so the document always arrives.
CommandSplit ExpandDesktopExec(QStringView exec, const QString& path, const QString& name,
                               const QString& icon, const QString& desktopFile);

} // namespace qxbar
