// The Windows profile functions (INI files) with Windows read semantics, atomic byte-preserving
// writes and a parse cache.
#pragma once

#include "platform/ini/open_writers.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qxbar {

// Files and limits, as this implementation handles them:
// - A file name without '/' names a file of the Windows directory, found
//   ignoring letter case (Windows behaviour). A null file name means WIN.INI.
// - Only regular files are read, opened without blocking. A directory, device,
//   FIFO, unreadable file or a file over 64 MiB reads as all defaults, and a
//   write to it fails and leaves it alone.
// - A write goes to ".<name>.tmp" in the file's directory, is fsynced and
//   exchanged with the file (renameat2 RENAME_EXCHANGE): the file replaced is
//   then at the temporary name, and when it is not the one read, or was written
//   meanwhile, it is put back and the edit made again on it. The new file keeps
//   the permission bits, owner and group; where the writer may not give it the
//   owner or group, and for a hard-linked file, the file is rewritten in place
//   instead, crash-safe through a journal ".<name>.journal" (the whole new text
//   and its checksum, synced first, replayed by RecoverProfileFile or the next
//   write). A symbolic link is followed: the link stays, its target is written.
// - A file another process holds open for writing is never replaced or
//   rewritten (a read lease, or where none is granted the descriptors of the
//   processes this user can see). Such a write is kept pending in memory, in
//   order, per file, and reads see its values; it is tried again whenever a
//   writer in the file's directory closes, at most for a few seconds, then fails
//   with "another program is writing it". On the thread of the application's
//   event loop the waiting is done by that loop; on another thread the write
//   waits where it was called. Writers are serialised by flock() on a side file ".<name>.lock"
//   beside it (a lock on the file itself would be lost with the rename); a
//   writer waits at most 200 ms for the lock, then the write fails: a lock held
//   elsewhere never freezes the bar.
// - A write whose section, key or value holds a line break fails: it would
//   inject lines of its own into the file.
// - Parsed files are cached per thread, keyed by the path as given, and
//   revalidated on every call (once per file inside a ProfileReadScope) by
//   (device, inode, size, mtime, ctime) in nanoseconds; a write refreshes the entry. No locks: each
//   thread has its own cache, the bar uses only one.

// Copies the value (or, with a null key, the section's key names; with a null
// section, the section names) into buffer, following Windows: at most size - 1
// bytes plus NUL, a list as "name\0name\0\0" cut to fit. Returns the count
// without the final NUL (of a list: without the extra NUL).
int GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buffer,
                             int size, const char* file);
// The value's leading decimal digits, after an optional sign, wrapping at 32
// bits; no leading digit gives 0; a missing or empty value gives def.
int GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file);
// Sets key=value; a null value deletes the key, a null key the section; a null
// section fails. False when the file could not be written; true also for a write kept pending
// while another program writes the file (its outcome then goes to the write hook).
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* file);

// The same on QString (file text is UTF-8); a null QString is the C null pointer.
// size counts code points: at most size - 1 are returned. With a null key the
// result is the key list as the count says: "name1\0name2\0", without the extra NUL.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& def,
                                int size, const QString& file);
int GetPrivateProfileInt(const QString& section, const QString& key, int def, const QString& file);
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file);
// Reads WIN.INI of the Windows directory.
QString GetProfileString(const QString& section, const QString& key, const QString& def, int size);

// $QXBAR_WINDOWS_DIR, else $XDG_CONFIG_HOME/qxbar/windows (~/.config when unset), without a final
// '/'.
QString GetWindowsDirectory();
// The path of the Windows directory's file of that name in any letter case
// (WIN.INI, win.ini), or the lower-case path when none exists.
QString WindowsIniPath(const QString& name);

// The outcome of a write: on failure, the reason in words a user can act on (errno text where the
// system gave one).
struct ProfileWriteResult {
    bool ok = true;
    QString file;       // the file as the caller named it (a bare name: its Windows directory path)
    QString reason;     // empty when ok
    bool batch = false; // a batch's commit: a save the user asked for, such as a dialog's OK
    // Accepted but not yet written (ok is true): another program has the file open for writing.
    // The outcome goes to the write hook when it is known; a failure then is told as any other.
    bool pending = false;
};

// WritePrivateProfileString with the reason of a failure.
ProfileWriteResult WriteProfileEntry(const QString& section, const QString& key,
                                     const QString& value, const QString& file);

// Sees the outcome of every write and batch commit, successes too (so a report of a failure can
// be withdrawn). Called on the writing thread, after the file's lock was released. An empty hook
// removes it.
using ProfileWriteHook = std::function<void(const ProfileWriteResult&)>;
void SetProfileWriteHook(ProfileWriteHook hook);

// One WritePrivateProfileString: a null Key deletes the section, a null Value the key.
struct ProfileEdit {
    QString Section;
    QString Key;
    QString Value;
    bool operator==(const ProfileEdit& o) const {
        return Section == o.Section && Key == o.Key && Value == o.Value &&
               Key.isNull() == o.Key.isNull() && Value.isNull() == o.Value.isNull();
    }
};

// A section as the file holds it: its keys in file order, each with the value a read gives,
// whole.
using ProfileSectionEntries = std::vector<std::pair<QString, QString>>;
using ProfileSectionReader = std::function<ProfileSectionEntries(const QString& section)>;
using ProfileEditPlanner = std::function<std::vector<ProfileEdit>(const ProfileSectionReader&)>;

// Edits planned on the file itself, written as one batch: plan reads the sections it needs of
// the file as it is under the writer's lock, so what another program saved up to that moment is
// what the edits are made on. plan runs again for each round a changing file takes. It runs
// once before, on the file as a read sees it now: a write that has to wait for another program
// to close the file makes the edits of that first plan. The outcome is as ProfileBatch::commit
// gives it; within an open batch of the file the first plan's edits join that batch.
ProfileWriteResult CommitPlannedEdits(const QString& file, const ProfileEditPlanner& plan);

// Collects this thread's writes to one file into one atomic rewrite: one lock, one temporary
// file, one rename, leaving exactly the bytes the single writes would have left had they all run
// at the commit. While it is open, WritePrivateProfileString calls for that file only record
// their edit (and return true when their arguments are valid), and reads of the file see the
// recorded edits. A batch opened while another for the same file is open hands its edits on to
// that one at its commit. The destructor commits what was not committed.
class ProfileBatch {
  public:
    explicit ProfileBatch(const QString& file);
    ~ProfileBatch();
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;

    // Writes the recorded edits; the outcome goes to the write hook as well. Later calls
    // succeed without writing.
    ProfileWriteResult commit();

    struct State;

  private:
    std::unique_ptr<State> m_state;
};

// While one is open on a thread, each file that thread reads is checked (identity, times, and
// bytes when the times prove nothing) at its first read only; later reads use what that read
// found. A load of hundreds of keys so checks the file once and sees one version of it, not a
// mix of two should another program save it meanwhile. Any write or batch commit of the thread
// ends the holding, so the next read sees the file anew. Scopes nest; the outermost one ends it.
class ProfileReadScope {
  public:
    ProfileReadScope();
    ~ProfileReadScope();
    ProfileReadScope(const ProfileReadScope&) = delete;
    ProfileReadScope& operator=(const ProfileReadScope&) = delete;
};

// Writes the pending writes of this thread now, waiting here (bounded) for writers to close:
// before the program ends.
void FlushProfileWrites();
// Whether this thread has writes to file waiting for another program to close it.
bool HasPendingProfileWrite(const QString& file);

// Why the settings file cannot be used (a directory, a device, over 64 MiB, unreadable), in words
// a user can act on; empty when it can be read or does not exist.
QString ProfileFileProblem(const QString& file);

// At start, under the file's writer lock: replays a whole journal of an in-place rewrite cut
// short, removes a broken one, and removes a temporary file left by a writer that died.
void RecoverProfileFile(const QString& file);

// How writes look for other writers, and how long a pending write waits (tests, benchmarks).
void SetProfileWriterCheck(WriterCheck check,
                           std::chrono::milliseconds pendingBound = std::chrono::seconds(5));

// Tests disturb a write between its steps: after the file's bytes were read, and after the
// final check before the rename (or the in-place write). The hook gets the file's path.
enum class ProfileWriteStep { Read, Checked };
using ProfileStepHook = std::function<void(ProfileWriteStep step, const std::string& path)>;
void SetProfileStepHook(ProfileStepHook hook);

// How many times a file's text was parsed since the start: a measure of the cache.
int ProfileParseCount();

} // namespace qxbar
