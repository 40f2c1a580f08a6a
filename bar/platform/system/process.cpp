// Starting programs: command-line splitting, PATH lookup, detached spawning and reaping.
#include "platform/system/process.h"

#include "platform/system/byte_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QtGui/private/qtx11extras_p.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

// Turns a command line into a detached child process and later collects its exit status. Text is
// split into arguments, a program is looked up along PATH, and PreparedSpawn builds argv,
// environment and spawn settings before posix_spawn uses them. Text that would reach the program
// changed is refused before anything starts. A started child is watched through a pidfd on the
// event loop where that works, else kept in a list that is swept at later spawns, reapings and
// counts. Both registers are plain statics without a lock, so spawning and reaping belong on one
// thread.
extern char** environ;

namespace qxbar {

// ---- splitting ---------------------------------------------------------------------------

static bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The home directory a "~name" prefix names; empty when there is none.
static QString homeOf(QStringView name) {
    // A bare "~" means the current user, for whom HOME counts before the password database.
    if (name.isEmpty())
        return HomeDirectory();
    const QByteArray user = BytesFromText(name);
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // An unknown user gives a return value of 0 with found null, so both are tested.
    if (::getpwnam_r(user.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        !found || !found->pw_dir || !*found->pw_dir)
        return QString();
    // pw_dir points into buffer, so the text must be made before buffer goes.
    return TextFromBytes(found->pw_dir);
}

QString HomeDirectory() {
    const QByteArray home = qgetenv("HOME");
    // An unset and an empty HOME are treated alike: both fall back to the password entry of the
    // real user id.
    if (!home.isEmpty())
        return TextFromBytes(home);
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return QString();
    return TextFromBytes(found->pw_dir);
}

QString ExpandTilde(const QString& path) {
    if (!path.startsWith(u'~'))
        return path;
    qsizetype slash = path.indexOf(u'/');
    if (slash < 0)
        slash = path.size();
    // For "~bob/x" slash is 4, the name is the 3 characters "bob", and "/x" is put back after the
    // home directory. Without a slash the whole rest is the name and nothing follows. A user
    // without a home directory leaves the path as it was.
    const QString home = homeOf(QStringView(path).mid(1, slash - 1));
    return home.isEmpty() ? path : home + path.mid(slash);
}

// Why text cannot reach a program unchanged: a zero character would end the C string early, and an
// unpaired surrogate has no UTF-8 form.
enum class TextFault { None, ZeroCharacter, NotUtf8 };

static TextFault textFault(QStringView text) {
    if (text.contains(QChar(0)))
        return TextFault::ZeroCharacter;
    // Bytes that TextFromBytes could not decode stand in the text as unpaired surrogates, so this
    // test finds them too.
    if (!text.isValidUtf16())
        return TextFault::NotUtf8;
    return TextFault::None;
}

static bool canEnter(const QString& dir) {
    if (dir.isEmpty() || textFault(dir) != TextFault::None)
        return false;
    struct stat st;
    const QByteArray native = QFile::encodeName(dir);
    // Entering a directory takes execute permission on it; read permission is not asked for.
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(native.constData(), X_OK) == 0;
}

QString ChildDirectory(const QString& startDir) {
    const QString expanded = ExpandTilde(startDir);
    // An empty startDir fails this test and goes on to the home directory without a message. A
    // relative one is made absolute against the bar's own current directory.
    if (canEnter(expanded))
        return QFileInfo(expanded).absoluteFilePath();
    const QString home = HomeDirectory();
    const QString chosen = canEnter(home) ? home : QStringLiteral("/");
    // Said on stderr only: the program still starts, as it did on Windows.
    if (!startDir.isEmpty())
        std::fprintf(stderr, "qxbar: cannot enter the start directory %s; starting in %s\n",
                     qUtf8Printable(startDir), qUtf8Printable(chosen));
    if (chosen != home)
        std::fprintf(stderr, "qxbar: the home directory \"%s\" cannot be entered; starting in /\n",
                     qUtf8Printable(home));
    return chosen;
}

QString ArgumentTextProblem(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        switch (textFault(argument)) {
        case TextFault::None:
            break;
        case TextFault::ZeroCharacter:
            return QStringLiteral("The command line holds a zero character; nothing was started.");
        case TextFault::NotUtf8:
            return QStringLiteral(
                "The command line holds text that is not valid UTF-8; nothing was started.");
        }
    }
    return QString();
}

// The length of a "~name" prefix at the start of a word when it is to be expanded: it
// runs to the first "/" or blank, and a quote or backslash inside it keeps it literal.
static qsizetype tildePrefix(QStringView line, qsizetype at) {
    qsizetype j = at + 1;
    while (j < line.size() && line[j] != u'/' && !isBlank(line[j])) {
        if (line[j] == u'\\' || line[j] == u'\'' || line[j] == u'"')
            return 0;
        ++j;
    }
    // The tilde is counted: "~bob/x" gives 4 and a bare "~" gives 1, which leaves 0 to mean that
    // nothing is expanded.
    return j - at;
}

CommandSplit SplitCommandLine(QStringView line, Tilde tilde) {
    QList<bool> unused;
    return SplitCommandLine(line, tilde, unused);
}

// Walks the line once and collects each word in a buffer; quotes and backslashes join their text
// to the word around them. writtenQuoted gets one entry for each argument, at the same index, true
// when some part was quoted or escaped. For example, a 'b c'"d" gives the arguments a and b cd,
// with false and true.
CommandSplit SplitCommandLine(QStringView line, Tilde tilde, QList<bool>& writtenQuoted) {
    CommandSplit result;
    writtenQuoted.clear();
    // An error leaves no partial result: both lists are emptied, so their lengths still agree.
    const auto fail = [&result, &writtenQuoted](const QString& why) {
        result.arguments.clear();
        writtenQuoted.clear();
        result.error = why;
        return result;
    };
    const qsizetype n = line.size();
    // One buffer for every word, copied out when the word ends: no regrowing per character.
    QString word;
    word.reserve(n);
    const auto take = [&word] {
        // Built from pointer and length, the argument has a buffer of its own, and word can go on
        // using the reserved one.
        QString argument(word.constData(), word.size());
        word.resize(0);
        return argument;
    };
    bool inWord = false; // '' and "" make an (empty) argument of their own
    bool quoted = false;
    const auto end = [&] {
        result.arguments.append(take());
        writtenQuoted.append(quoted);
        inWord = quoted = false;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = line[i];
        if (c == u'~' && !inWord && tilde == Tilde::Expand) {
            if (const qsizetype length = tildePrefix(line, i); length > 0) {
                const QString home = homeOf(line.mid(i + 1, length - 1));
                // The home directory goes in as it is and is not scanned again, so a blank or
                // quote in its name does not split the word. When no home is found, the prefix
                // stays as typed.
                word = home.isEmpty() ? line.mid(i, length).toString() : home;
                inWord = true;
                i += length;
                continue;
            }
        }
        if (isBlank(c)) {
            // Only a begun word is ended, so a run of blanks makes no empty arguments.
            if (inWord)
                end();
            ++i;
        } else if (c == u'\'') {
            const qsizetype close = line.indexOf(u'\'', i + 1);
            if (close < 0) {
                return fail(QStringLiteral("The command line has an unmatched quote."));
            }
            // Nothing is an escape inside single quotes, not even a backslash. The word goes on
            // after the closing quote: a'b c'd is the one argument ab cd.
            word += line.mid(i + 1, close - i - 1);
            inWord = quoted = true;
            i = close + 1;
        } else if (c == u'"') {
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= n) {
                    return fail(QStringLiteral("The command line has an unmatched quote."));
                }
                if (line[j] == u'"')
                    break;
                // The backslash is dropped only before these five characters, and the character
                // after it is kept, so an escaped double quote does not end the quoted part.
                // Before any other character the backslash itself stays in the word.
                if (line[j] == u'\\' && j + 1 < n && QStringView(u"\\\"$`\n").contains(line[j + 1]))
                    ++j;
                word += line[j];
            }
            inWord = quoted = true;
            i = j + 1;
        } else if (c == u'\\') {
            if (i + 1 >= n) {
                return fail(QStringLiteral("The command line ends with a backslash."));
            }
            word += line[i + 1];
            inWord = quoted = true;
            i += 2;
        } else {
            word += c;
            inWord = true;
            ++i;
        }
    }
    // The last word may have no blank behind it to end it.
    if (inWord)
        end();
    return result;
}

QString QuoteArgument(const QString& text) {
    static const QString safe = QStringLiteral("_@%+=:,./-");
    // Empty text needs quotes, or it would vanish from the command line. A tilde is not in the
    // safe set, so a leading one comes back quoted and SplitCommandLine does not expand it.
    bool plain = !text.isEmpty();
    for (QChar c : text)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !safe.contains(c))
            plain = false;
    if (plain)
        return text;
    QString quoted = text;
    // A single quote cannot stand inside single quotes, so the quoting is closed, the quote
    // escaped and the quoting opened again: it's becomes 'it'\''s', which SplitCommandLine reads
    // back as it's.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// ---- lookup ------------------------------------------------------------------------------

static QString inDirectory(const QString& directory, const QString& name) {
    if (name.startsWith(u'/'))
        return name;
    // An empty directory stands for the bar's current one.
    const QString base = directory.isEmpty() ? QDir::currentPath() : directory;
    return QDir::cleanPath(base + u'/' + name);
}

ProgramLookup FindProgram(const QString& name, const QString& directory) {
    ProgramLookup lookup;
    if (name.isEmpty()) {
        lookup.error = ENOENT;
        return lookup;
    }
    if (name.contains(u'/')) {
        // The spawn itself reports what is wrong with the file (EACCES, ENOEXEC ...).
        lookup.path = inDirectory(directory, name);
        struct stat st;
        // The path stays set beside the error here, while a failed search along PATH sets only the
        // error.
        if (::stat(QFile::encodeName(lookup.path).constData(), &st) != 0)
            lookup.error = errno;
        return lookup;
    }
    QByteArray path = qgetenv("PATH");
    // Only an unset PATH gets the default. An empty one splits into a single empty entry, which
    // means the directory itself.
    if (path.isNull())
        path = "/usr/local/bin:/usr/bin:/bin";
    int error = ENOENT;
    for (const QByteArray& entry : path.split(':')) {
        const QString dir = entry.isEmpty() ? QStringLiteral(".") : TextFromBytes(entry);
        // Relative entries count from directory, not from where the bar runs: with directory /opt,
        // an empty entry and the name ls give /opt/ls.
        const QString candidate = inDirectory(directory, dir + u'/' + name);
        const QByteArray native = QFile::encodeName(candidate);
        struct stat st;
        // stat follows symbolic links, so a link to a regular file counts; a directory with the
        // program's name is passed over.
        if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::access(native.constData(), X_OK) == 0) {
            lookup.path = candidate;
            return lookup;
        }
        error = EACCES; // like execvp: remember it, keep looking
    }
    lookup.error = error;
    return lookup;
}

// ---- reaping -----------------------------------------------------------------------------

namespace {

// A child watched on the event loop. childReady alone removes entries, and it releases the
// notifier and the descriptor together.
struct Child {
    int pidfd = -1;
    QSocketNotifier* notifier = nullptr;
};

std::unordered_map<pid_t, Child>& watched() {
    static std::unordered_map<pid_t, Child> children;
    return children;
}

// Children without a pidfd (no event loop, or pidfd_open failed): swept at the next spawn
// or the next reaping, never by a timer.
std::vector<pid_t>& unwatched() {
    static std::vector<pid_t> children;
    return children;
}

// True when pid is gone (reaped now, or by someone else before).
bool tryReap(pid_t pid) {
    int status = 0;
    // WNOHANG gives 0 while the child still runs, so this never blocks the event loop.
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == 0 || (got < 0 && errno == EINTR))
        return false;
    // The status -1 tells listeners that the child is gone but its exit status could not be had.
    emit ChildEvents::instance()->childExited(pid, got == pid ? status : -1);
    return true;
}

void sweepUnwatched() {
    auto& list = unwatched();
    std::erase_if(list, [](pid_t pid) { return tryReap(pid); });
}

void childReady(pid_t pid) {
    auto it = watched().find(pid);
    // When tryReap says no, the entry and its notifier stay, and the pidfd, still readable, wakes
    // the loop again.
    if (it == watched().end() || !tryReap(pid))
        return;
    // The notifier is switched off before its descriptor is closed. It is deleted later because
    // this call comes from its own activated signal, which must return first.
    it->second.notifier->setEnabled(false);
    it->second.notifier->deleteLater();
    ::close(it->second.pidfd);
    watched().erase(it);
    sweepUnwatched();
}

void watchChild(pid_t pid) {
    sweepUnwatched();
    int fd = -1;
    // Without an application object there is no event loop to serve a notifier, so the child goes
    // to the swept list and its exit is reported only at a later sweep.
    if (QCoreApplication::instance())
        fd = int(::syscall(SYS_pidfd_open, pid, 0)); // always close-on-exec
    if (fd < 0) {
        unwatched().push_back(pid);
        return;
    }
    // A pidfd becomes readable when its process ends. A child that ended before this point is not
    // missed, because the descriptor is then readable at once.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, ChildEvents::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [pid] { childReady(pid); });
    watched()[pid] = Child{fd, notifier};
}

} // namespace

ChildEvents* ChildEvents::instance() {
    static ChildEvents* events = new ChildEvents; // lives as long as the process
    return events;
}

int UnreapedChildren() {
    // Ended children on the swept list are dropped before counting; a watched one still counts
    // until the event loop has run childReady.
    sweepUnwatched();
    return int(watched().size() + unwatched().size());
}

// ---- spawning ----------------------------------------------------------------------------

// The bar's environment without its own DESKTOP_STARTUP_ID and XDG_ACTIVATION_TOKEN (each
// good for one start, the bar's own), with the child's variables (those not empty) in their
// place. The entries are the bar's own strings, not copies: glibc never frees a string that
// setenv or unsetenv takes out of the environment.
static std::vector<char*> childEnvironment(const QByteArray& startupVariable,
                                           const QByteArray& tokenVariable) {
    std::vector<char*> env;
    // environ can be null after clearenv, hence the test of e. The lengths 19 and 21 take in the
    // "=", so a longer name that merely begins alike is kept.
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "DESKTOP_STARTUP_ID=", 19) != 0 &&
            std::strncmp(*e, "XDG_ACTIVATION_TOKEN=", 21) != 0)
            env.push_back(*e);
    // The pointers lead into the caller's byte arrays, which must stay alive and unchanged as long
    // as the vector is used.
    for (const QByteArray* variable : {&startupVariable, &tokenVariable})
        if (!variable->isEmpty())
            env.push_back(const_cast<char*>(variable->constData()));
    env.push_back(nullptr);
    return env;
}

std::unique_ptr<PreparedSpawn> PreparedSpawn::Prepare(const SpawnRequest& request, int& error) {
    error = 0;
    // The arguments include argv[0], so even a program without parameters needs one entry; the
    // program field alone names the file to run.
    if (request.program.isEmpty() || request.arguments.isEmpty()) {
        error = ENOENT;
        return nullptr;
    }
    const auto changes = [](const QString& text) { return textFault(text) != TextFault::None; };
    if (std::any_of(request.arguments.begin(), request.arguments.end(), changes) ||
        changes(request.program) || changes(request.workingDirectory)) {
        error = EILSEQ; // never pass on an argument that would arrive changed
        return nullptr;
    }
    std::unique_ptr<PreparedSpawn> s(new PreparedSpawn);
    s->m_program = QFile::encodeName(request.program);
    s->m_args.reserve(std::size_t(request.arguments.size()));
    for (const QString& a : request.arguments)
        s->m_args.push_back(QFile::encodeName(a));
    s->m_argv.reserve(s->m_args.size() + 1);
    // Pointers are taken only once m_args is complete. They lead into its arrays, so m_args must
    // not change afterwards.
    for (QByteArray& a : s->m_args)
        s->m_argv.push_back(a.data());
    s->m_argv.push_back(nullptr);
    s->m_startupId = request.startupId;
    // The variables are kept in members because m_envp points into them until the spawn; they must
    // be set before childEnvironment is called.
    if (!request.startupId.isEmpty())
        s->m_startupVariable = "DESKTOP_STARTUP_ID=" + request.startupId;
    if (!request.activationToken.isEmpty())
        s->m_tokenVariable = "XDG_ACTIVATION_TOKEN=" + request.activationToken;
    s->m_envp = childEnvironment(s->m_startupVariable, s->m_tokenVariable);

    // The child performs these actions in the order they are added: standard input from /dev/null,
    // then the directory change, then closing every descriptor from 3 up. Standard output and
    // error stay the bar's.
    posix_spawn_file_actions_addopen(&s->m_actions, 0, "/dev/null", O_RDONLY, 0);
    s->m_directory = QFile::encodeName(request.workingDirectory);
    if (!s->m_directory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&s->m_actions, s->m_directory.constData());
    posix_spawn_file_actions_addclosefrom_np(&s->m_actions, 3); // close_range in the child

    // A signal mask and ignored signals survive an exec, so the child would inherit the bar's. It
    // starts instead with nothing blocked and default actions.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&s->m_attr, &none);
    posix_spawnattr_setsigdefault(&s->m_attr, &all);
    // The mask and the default set take effect only with their flags. The session flag detaches
    // the child from the bar's controlling terminal.
    posix_spawnattr_setflags(&s->m_attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    return s;
}

PreparedSpawn::PreparedSpawn() {
    posix_spawn_file_actions_init(&m_actions);
    posix_spawnattr_init(&m_attr);
}

PreparedSpawn::~PreparedSpawn() {
    posix_spawnattr_destroy(&m_attr);
    posix_spawn_file_actions_destroy(&m_actions);
}

SpawnResult PreparedSpawn::Run() {
    SpawnResult result;
    pid_t pid = -1;
    // The path is run as given, without a search along PATH. The error comes as the return value,
    // not in errno.
    const int rc = ::posix_spawn(&pid, m_program.constData(), &m_actions, &m_attr, m_argv.data(),
                                 m_envp.data());
    if (rc != 0) {
        result.error = rc; // a child that failed to exec was already reaped by posix_spawn
        return result;
    }
    result.pid = pid;
    watchChild(pid);
    return result;
}

SpawnResult SpawnDetached(const SpawnRequest& request) {
    SpawnResult result;
    const std::unique_ptr<PreparedSpawn> spawn = PreparedSpawn::Prepare(request, result.error);
    // Prepare writes its error into result, so a refused request returns the reason with no child
    // started.
    return spawn ? spawn->Run() : result;
}

QByteArray NewStartupId(const QString& programName) {
    // Process number and host tell bars apart; the counter tells the starts of one bar apart.
    static unsigned counter = 0;
    static const QByteArray host = [] {
        // The zeroed buffer is one byte longer than the size passed on, so a cut-off host name
        // still ends in a zero.
        char buffer[256] = {};
        ::gethostname(buffer, sizeof buffer - 1);
        return QByteArray(buffer);
    }();
    // The file name part, as QFileInfo::fileName gives it.
    QByteArray name = QStringView(programName).mid(programName.lastIndexOf(u'/') + 1).toUtf8();
    // Blanks and control characters become "-", so the id stays one word: my app gives my-app.
    // Where char is signed, the bytes of non-ASCII characters are negative and are replaced too.
    for (char& c : name)
        if (c <= ' ' || c == 0x7f)
            c = '-';
    // The time of the user's last action exists only under X11; on other platforms the id ends in
    // _TIME0.
    quint32 time = 0;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        time = QX11Info::appUserTime();
    QByteArray id;
    id.reserve(48 + host.size() + name.size());
    id.append("qxbar-")
        .append(QByteArray::number(::getpid()))
        .append('-')
        .append(host)
        .append('-')
        .append(name)
        .append('-')
        .append(QByteArray::number(++counter))
        .append("_TIME")
        .append(QByteArray::number(time));
    return id;
}

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace qxbar
