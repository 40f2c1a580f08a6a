// The custom-control host: its table of services and window operations, and its public functions.
#include "platform/controls/ccontrol_host_state.h"

#include "platform/controls/ccontrol_resources.h"
#include "platform/desktop/messagebox.h"
#include "platform/system/program.h"

#include <QDir>
#include <algorithm>
#include <map>
#include <vector>

namespace qxbar {

// Builds the table through which control libraries call back into the host, and offers the host to
// the rest of the program as plain functions. The constructor stores this object's address as the
// table's context, so the host must stay in place while the table is in use. The functions in
// ccontrol forward to the one object instance() returns, except searchDirectories, which works out
// its list afresh on each call.
CustomControlHost::CustomControlHost() {
    m_table.size = sizeof(CCHost);
    m_table.version = CC_HOST_VERSION;
    m_table.context = this;
    m_table.service = &CustomControlHost::service;
    CCWindowOps& ops = m_table.ops;
    ops.LoadBitmap = &opLoadBitmap;
    ops.DeleteObject = &opDeleteObject;
    ops.BeginPaint = &opBeginPaint;
    ops.EndPaint = &opEndPaint;
    ops.GetClientRect = &opGetClientRect;
    ops.GetObject = &opGetObject;
    ops.CreateCompatibleDC = &opCreateCompatibleDC;
    ops.SelectObject = &opSelectObject;
    ops.StretchBlt = &opStretchBlt;
    ops.DeleteDC = &opDeleteDC;
    ops.InvalidateRect = &opInvalidateRect;
    ops.UpdateWindow = &opUpdateWindow;
    ops.SetTimer = &opSetTimer;
    ops.KillTimer = &opKillTimer;
    ops.MessageBox = &opMessageBox;
    ops.UnlockSegment = &opUnlockSegment;
}

namespace ccontrol {

QStringList searchDirectories() {
    QStringList directories;
    // Empty parts are skipped, so an unset variable or a doubled colon adds no directory.
    for (const QString& directory :
         qEnvironmentVariable("QXBAR_CONTROL_PATH").split(u':', Qt::SkipEmptyParts))
        directories << directory;
    const QString programDirectory = ProgramDirectory();
    directories << programDirectory;
    directories << QDir::cleanPath(programDirectory + u'/' + QStringLiteral(QXBAR_CONTROL_RELDIR));
    // The first of two equal entries stays, so the variable's order wins: "/a:/b" with the program
    // in "/b" gives "/a", "/b", then the install directory.
    directories.removeDuplicates();
    return directories;
}

const CCModel* loadControlClass(const QString& className) {
    return CustomControlHost::instance().loadClass(className);
}

QString loadedLibraryPath(const QString& className) {
    return CustomControlHost::instance().libraryPath(className);
}

void unloadLibraries() {
    CustomControlHost::instance().unloadAll();
}

void setManualClock(bool manual) {
    CustomControlHost::instance().setManualClock(manual);
}

void advanceClock(int milliseconds) {
    CustomControlHost::instance().advanceClock(milliseconds);
}

int liveGdiObjects() {
    return CustomControlHost::instance().gdiCount();
}

int liveTimers() {
    return CustomControlHost::instance().timerCount();
}

} // namespace ccontrol

} // namespace qxbar
