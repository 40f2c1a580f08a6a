// Starting programs: command-line splitting, PATH lookup, detached spawning and reaping.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <spawn.h>
#include <sys/types.h>
#include <vector>

namespace qxbar {

// The arguments of a command line, or why it cannot be split.
struct CommandSplit {
    QStringList arguments;
    QString error; // empty when the split worked
    bool ok() const { return error.isEmpty(); }
};

// Whether a leading unquoted "~" of a word names a home directory.
enum class Tilde { Expand, Keep };

// Splits like a shell but never runs one: blanks (space, tab, line breaks) separate
// arguments, '...' groups literally, "..." groups with backslash escapes of \ " $ `
// and a line break, and outside quotes a backslash takes the next character literally.
// With Tilde::Expand (the command lines of actions) a word starting with an unquoted "~"
// up to its first "/" or blank is expanded as ExpandTilde does. Nothing else is expanded: $, `, ;,
// |, * and the rest stay literal text. An unbalanced quote or a trailing backslash is an error.
CommandSplit SplitCommandLine(QStringView line, Tilde tilde = Tilde::Keep);
// The same, and for each argument whether any of it was written in quotes or after a
// backslash: a desktop entry's Exec quotes the arguments a shell will read (sh -c "cat %f").
CommandSplit SplitCommandLine(QStringView line, Tilde tilde, QList<bool>& writtenQuoted);

// The home directory: $HOME when set and not empty, else the user's entry in the password
// database; empty when neither gives one.
QString HomeDirectory();
// As a shell does: "~" and "~/x" take the home directory, "~user/x" that user's home
// directory; a user that does not exist, or no home directory, leaves the text as it is.
QString ExpandTilde(const QString& path);
// Where a child starts: the start directory (after ExpandTilde) when it is a directory
// that can be entered, else the home directory when that can, else "/".
QString ChildDirectory(const QString& startDir);
// Why these arguments cannot be handed to a program unchanged, or "" when they can: a zero
// character would cut an argument short, and an unpaired surrogate is what is left of
// bytes that were not valid UTF-8 (TextFromBytes) or of broken text. U+FFFD is a character
// like any other.
QString ArgumentTextProblem(const QStringList& arguments);

// Quotes text so that SplitCommandLine gives it back as one argument; plain words
// are returned unchanged.
QString QuoteArgument(const QString& text);

// Where a program is, or the errno value of why it was not found.
struct ProgramLookup {
    QString path;  // absolute path to execute
    int error = 0; // ENOENT when nothing was found, EACCES when only non-executable files were
    bool ok() const { return error == 0; }
};

// A name holding a '/' is taken relative to directory (the current directory when
// empty); any other name is looked up on PATH, in its order, like execvp does.
ProgramLookup FindProgram(const QString& name, const QString& directory = QString());

struct SpawnRequest {
    QString program;          // the file to execute (FindProgram's path)
    QStringList arguments;    // argv, argv[0] included
    QString workingDirectory; // empty: the caller's current directory (the bar never changes it)
    QByteArray startupId;     // DESKTOP_STARTUP_ID for the child; empty: none
    QByteArray activationToken{}; // XDG_ACTIVATION_TOKEN for the child; empty: none
};

struct SpawnResult {
    pid_t pid = -1;
    int error = 0; // errno of the failed spawn
    bool ok() const { return error == 0; }
};

// Starts the program detached: its own session, stdin on /dev/null, stdout and stderr
// shared with the bar, no other descriptor inherited (close_range in the child), default
// signal dispositions and an empty signal mask; it enters workingDirectory itself, so the
// bar's own directory stays as it is. Arguments that ArgumentTextProblem refuses fail
// with EILSEQ and start nothing. The child is reaped when it ends, driven
// by a pidfd on the event loop: nothing runs while no child is alive.
SpawnResult SpawnDetached(const SpawnRequest& request);

// A SpawnDetached made ready ahead of its moment (a button held down): Run then only
// forks and executes. The environment is the bar's as it is when prepared.
class PreparedSpawn {
  public:
    // Null, with error set as SpawnDetached would fail, when the request cannot start.
    static std::unique_ptr<PreparedSpawn> Prepare(const SpawnRequest& request, int& error);
    ~PreparedSpawn();
    PreparedSpawn(const PreparedSpawn&) = delete;
    PreparedSpawn& operator=(const PreparedSpawn&) = delete;

    SpawnResult Run();
    const QByteArray& StartupId() const { return m_startupId; }

  private:
    PreparedSpawn();
    QByteArray m_program, m_directory, m_startupVariable, m_startupId, m_tokenVariable;
    std::vector<QByteArray> m_args;
    std::vector<char*> m_argv, m_envp;
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attr;
};

// A fresh startup-notification id for a program launched now.
QByteArray NewStartupId(const QString& programName);

// strerror text of an errno value ("Permission denied").
QString ErrorText(int error);

// Children started by SpawnDetached that have not been reaped yet.
int UnreapedChildren();

// Tells about children ending; the one instance lives as long as the application.
class ChildEvents : public QObject {
    Q_OBJECT
  public:
    static ChildEvents* instance();

  signals:
    // status as waitpid gives it.
    void childExited(qint64 pid, int status);
};

} // namespace qxbar
