// The profile functions: file access without blocking, the per-thread parse cache, locked atomic
// writes.
#include "platform/profile.h"

#include "platform/ini_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qxbar {

namespace {

// Reads and edits INI files through calls shaped like the Windows profile functions. A read
// resolves the name to a path, takes the parsed document from the thread's cache or loads it anew,
// and picks a value, a name list or the default, which is then cut to the caller's size. A write
// takes a side lock, loads the current document under it, lets an edit produce the whole new text,
// and swaps that in by rename. The QString functions turn their arguments into C strings and share
// these two paths.
constexpr auto kLockTimeout = std::chrono::milliseconds(2000);
// Pause between tries for a lock held elsewhere; a full wait makes roughly a thousand tries at
// most.
constexpr auto kLockRetry = std::chrono::milliseconds(2);
constexpr std::size_t kCachedFiles = 8;
constexpr off_t kMaxFileBytes = off_t(IniDocument::kMaxBytes);

// Shared by all threads; relaxed order is enough because no other data is published through it.
std::atomic<int> g_parseCount{0};

std::shared_ptr<const IniDocument> parseText(std::string_view text) {
    g_parseCount.fetch_add(1, std::memory_order_relaxed);
    return std::make_shared<const IniDocument>(std::span<const char>(text.data(), text.size()));
}

// What a file looked like when it was parsed; any difference means parse again.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileIdentity of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    // All fields must match: a file swapped in by rename shows up by its inode, an edit in place
    // by its size or times. The change time moves even when a tool puts the modification time
    // back.
    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// Holds at most one document per path. Eviction goes by time of storing, not of use, as find
// leaves the order alone: a ninth path pushes out the one stored first. Documents are shared, so a
// caller's copy outlives its eviction.
class ParseCache {
  public:
    std::shared_ptr<const IniDocument> find(const std::string& path,
                                            const FileIdentity& identity) const {
        for (const Entry& e : m_entries)
            if (e.path == path && e.identity == identity)
                return e.document;
        return nullptr;
    }
    void store(const std::string& path, const FileIdentity& identity,
               std::shared_ptr<const IniDocument> document) {
        // Dropping the old entry first keeps paths unique, and refreshing a known path in a full
        // cache then evicts no other file.
        forget(path);
        if (m_entries.size() >= kCachedFiles)
            m_entries.erase(m_entries.begin());
        m_entries.push_back({path, identity, std::move(document)});
    }
    void forget(const std::string& path) {
        std::erase_if(m_entries, [&](const Entry& e) { return e.path == path; });
    }

  private:
    struct Entry {
        std::string path;
        FileIdentity identity;
        std::shared_ptr<const IniDocument> document;
    };
    std::vector<Entry> m_entries; // oldest first
};

// Per thread, so it needs no lock; the bar itself uses one thread.
thread_local ParseCache t_cache;

// Sole owner of a descriptor. A negative one, from a failed open, is held but not closed. Copying
// is barred because a second close could hit a number already reused for another file.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

enum class FileState { Missing, Unusable, Readable };

// document and status are filled in only for Readable; with the other states document is null.
struct LoadedFile {
    FileState state = FileState::Missing;
    std::shared_ptr<const IniDocument> document;
    struct stat status {};
};

// Asked of the path before opening and again of the open descriptor, since the path may lead
// elsewhere by then. A file of exactly the cap passes.
bool isUsable(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes;
}

// Reads a regular file of at most the size cap; nullopt for anything else.
std::optional<std::string> readAll(int fd, std::size_t expected) {
    // The expected size is only a first guess. With 100 bytes expected and present, the first read
    // fills the buffer, the next pass grows it to 65636, and a read of 0 ends the loop.
    std::string bytes(expected, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // The buffer may grow to one byte past the cap, so filling it completely proves the
            // file too large.
            if (got > std::size_t(kMaxFileBytes))
                return std::nullopt;
            // One read past the expected end finds EOF, or a file that grew.
            bytes.resize(std::min(got + 65536, std::size_t(kMaxFileBytes) + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    if (got > std::size_t(kMaxFileBytes))
        return std::nullopt;
    bytes.resize(got);
    return bytes;
}

// Missing is kept apart from Unusable because changeFile may create a missing file, but must not
// replace one that exists and could not be read.
LoadedFile loadFile(const std::string& path) {
    LoadedFile file;
    struct stat st;
    // stat first: a FIFO or device is never even opened.
    if (::stat(path.c_str(), &st) != 0) {
        file.state = errno == ENOENT ? FileState::Missing : FileState::Unusable;
        return file;
    }
    file.state = FileState::Unusable;
    if (!isUsable(st))
        return file;
    // A hit costs one stat and no open. The status goes along because replaceFile needs the old
    // owner and mode.
    if (auto cached = t_cache.find(path, FileIdentity::of(st))) {
        file = {FileState::Readable, std::move(cached), st};
        return file;
    }
    // O_NONBLOCK keeps the open from hanging should a FIFO have taken the path's place since the
    // stat.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        file.state = errno == ENOENT ? FileState::Missing : FileState::Unusable;
        return file;
    }
    if (::fstat(fd.get(), &st) != 0 || !isUsable(st))
        return file;
    const std::optional<std::string> bytes = readAll(fd.get(), std::size_t(st.st_size));
    if (!bytes)
        return file;
    // A write during the read may have left a mix of old and new bytes. The caller still gets that
    // document, but it is not cached, so the next call reads again.
    struct stat after;
    const bool unchanged =
        ::fstat(fd.get(), &after) == 0 && FileIdentity::of(after) == FileIdentity::of(st);
    file = {FileState::Readable, parseText(*bytes), st};
    if (unchanged)
        t_cache.store(path, FileIdentity::of(st), file.document);
    else
        t_cache.forget(path);
    return file;
}

std::string encodedPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A bare file name lives in the Windows directory, as on Windows; null means WIN.INI.
std::string resolveName(const char* file) {
    if (!file)
        return encodedPath(WindowsIniPath(QStringLiteral("win.ini")));
    const std::string_view name(file);
    // A name with a slash is used as it stands, relative ones included; an empty one stays empty,
    // which callers take as no usable file.
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::string(name);
    return encodedPath(WindowsIniPath(QFile::decodeName(file)));
}

// The side lock of a file; closing the descriptor releases it, also when the process dies.
class WriterLock {
  public:
    explicit WriterLock(const std::string& path)
        : m_fd(::open(path.c_str(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644)) {}
    // Tries without blocking until the deadline, so a stuck writer costs the caller about two
    // seconds and a false, not a hang.
    bool acquire() const {
        struct stat st;
        if (m_fd.get() < 0 || ::fstat(m_fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        const auto deadline = std::chrono::steady_clock::now() + kLockTimeout;
        for (;;) {
            // The lock belongs to this one open of the file, so two threads that each open it
            // exclude one another just as two processes do.
            if (::flock(m_fd.get(), LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(kLockRetry);
        }
    }

  private:
    FileDescriptor m_fd;
};

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too; retrying without progress could loop for ever.
        if (n <= 0)
            return false;
        text.remove_prefix(std::size_t(n));
    }
    return true;
}

// Writes text to temp and renames it over target; old is the replaced file's status.
bool replaceFile(const std::string& temp, const std::string& target, std::string_view text,
                 const struct stat* old, struct stat& written) {
    // Any file of this name was left by a writer that died: the lock is ours.
    ::unlink(temp.c_str());
    // A replacement starts private to its owner until the old bits are copied, so its text is not
    // exposed meanwhile. A new file gets the usual mode, less the umask.
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                             old ? 0600 : 0666));
    if (fd.get() < 0)
        return false;
    bool ok = writeAll(fd.get(), text);
    if (ok && old) {
        // Keeping the owner works only with the right to do so; the bits always stay.
        if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
            ::fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
        }
        // Must follow fchown, which can clear the set-user-ID and set-group-ID bits.
        ok = ::fchmod(fd.get(), old->st_mode & 07777) == 0;
    }
    // The data is flushed before the rename, so that a crash does not leave the target's name on a
    // file whose text never reached the disk.
    ok = ok && ::fsync(fd.get()) == 0 && ::fstat(fd.get(), &written) == 0;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

using Edit = std::function<std::optional<std::string>(const IniDocument&)>;

// Applies edit to the file under its writer lock. A missing file is created only
// when createMissing; otherwise there is nothing to change.
bool changeFile(const char* file, const Edit& edit, bool createMissing) {
    const std::string path = resolveName(file);
    if (path.empty())
        return false;
    std::string target = path;
    struct stat link;
    // Work on the file behind a symbolic link: renaming over the link itself would turn it into a
    // plain file. A dangling link fails here.
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real)
            return false;
        target = real;
        std::free(real);
    }
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty())
        return false;

    // The lock is a separate file because the rename gives the target a new inode, which a lock on
    // the old one would not cover. For /a/win.ini it is /a/.win.ini.lock. It is held until this
    // function returns.
    WriterLock lock(dir + "." + base + ".lock");
    if (!lock.acquire())
        return false;
    // Loaded only once the lock is held; a document read earlier could miss another writer's
    // change and undo it.
    const LoadedFile current = loadFile(path);
    if (current.state == FileState::Unusable)
        return false;
    if (current.state == FileState::Missing && !createMissing)
        return true;
    // A file we may not write keeps its bytes, as a read-only file does on Windows.
    if (current.state == FileState::Readable &&
        ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    const std::shared_ptr<const IniDocument> document =
        current.document ? current.document : parseText({});
    // No text means the edit has nothing to change, which counts as success and leaves the file
    // untouched.
    const std::optional<std::string> text = edit(*document);
    if (!text)
        return true;

    struct stat written;
    if (!replaceFile(dir + "." + base + ".tmp", target, *text,
                     current.state == FileState::Readable ? &current.status : nullptr, written)) {
        t_cache.forget(path);
        return false;
    }
    // Ask again after the rename, which may itself move the change time. Device and inode confirm
    // that the path still leads to the file just written before its text is cached.
    struct stat now;
    if (::stat(path.c_str(), &now) == 0 && now.st_dev == written.st_dev &&
        now.st_ino == written.st_ino)
        t_cache.store(path, FileIdentity::of(now), parseText(*text));
    else
        t_cache.forget(path);
    return true;
}

struct ProfileText {
    std::string text;
    bool isList = false; // names, each followed by NUL
};

bool isDefaultBlank(char c) {
    return c == ' ' || c == '\t';
}

// A null section asks for all section names, whatever the key; a null key asks for the key names
// of a section. If that section, the key or the document is absent, the default is returned as
// plain text, not as a list.
ProfileText readProfile(const char* section, const char* key, const char* def, const char* file) {
    ProfileText result;
    const std::string path = resolveName(file);
    const LoadedFile loaded =
        path.empty() ? LoadedFile{FileState::Unusable, nullptr, {}} : loadFile(path);
    const IniDocument* document = loaded.document.get();
    if (document && (!section || !key) && (!section || document->hasSection(section))) {
        for (std::string_view name :
             section ? document->keyNames(section) : document->sectionNames())
            result.text.append(name).push_back('\0');
        result.isList = true;
        return result;
    }
    if (document && section && key) {
        if (const std::optional<std::string_view> value = document->value(section, key)) {
            result.text.assign(*value);
            return result;
        }
    }
    // Windows trims the default's trailing blanks and keeps its leading ones.
    std::string_view fallback = def ? def : "";
    while (!fallback.empty() && isDefaultBlank(fallback.back()))
        fallback.remove_suffix(1);
    result.text.assign(fallback);
    return result;
}

// Returns the characters copied without the final NUL. A value is simply cut: "hello" in a buffer
// of 4 gives "hel" and 3.
int copyToBuffer(const ProfileText& result, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    const std::size_t capacity = std::size_t(size);
    const std::size_t length = result.text.size();
    if (!result.isList) {
        const std::size_t n = std::min(length, capacity - 1);
        std::memcpy(buffer, result.text.data(), n);
        buffer[n] = '\0';
        return int(n);
    }
    // Each name already ends in NUL, so a list needs one byte more. Names "a" and "b" take 4 bytes
    // and fit a size of 5; with 4, the buffer holds "a" and three NULs, and 2 is returned.
    if (length + 1 <= capacity) {
        std::memcpy(buffer, result.text.data(), length);
        buffer[length] = '\0';
        return int(length);
    }
    // A list that does not fit is cut so that it still ends with two NULs (Windows behaviour).
    if (capacity < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, result.text.data(), capacity - 2);
    buffer[capacity - 2] = '\0';
    buffer[capacity - 1] = '\0';
    return int(capacity - 2);
}

// Null counts as having no break, since a null key or value is a valid request to delete.
bool hasLineBreak(const char* text) {
    return text && std::strpbrk(text, "\r\n");
}

// A QString argument as a C string; a null QString becomes the null pointer.
class CString {
  public:
    explicit CString(const QString& text) : m_null(text.isNull()), m_bytes(text.toUtf8()) {}
    const char* get() const { return m_null ? nullptr : m_bytes.constData(); }

  private:
    // Null and empty must stay distinct: a null key means the whole section, an empty one is an
    // ordinary name.
    bool m_null;
    QByteArray m_bytes;
};

// Like CString, but in the encoding for file names instead of UTF-8. For both, the pointer lives
// only as long as the object.
class CPath {
  public:
    explicit CPath(const QString& path) : m_null(path.isNull()), m_bytes(QFile::encodeName(path)) {}
    const char* get() const { return m_null ? nullptr : m_bytes.constData(); }

  private:
    bool m_null;
    QByteArray m_bytes;
};

// The first count code points of text (a surrogate pair is one).
QString leadingCodePoints(const QString& text, qsizetype count) {
    // i counts UTF-16 units and seen counts code points, so the cut never splits a pair. For "a",
    // a pair and "b", a count of 2 keeps 3 units. A lone surrogate counts as one.
    qsizetype i = 0;
    for (qsizetype seen = 0; i < text.size() && seen < count; ++seen)
        i +=
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
    return text.left(i);
}

// Steps exactly as leadingCodePoints does, so that the fit test and the cut agree.
qsizetype codePointCount(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++n)
        i +=
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
    return n;
}

} // namespace

int GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buffer,
                             int size, const char* file) {
    // Checked here as well as in copyToBuffer, to avoid reading the file for nothing.
    if (!buffer || size <= 0)
        return 0;
    return copyToBuffer(readProfile(section, key, def, file), buffer, size);
}

int GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file) {
    if (!section || !key)
        return def;
    // The empty default makes a missing key look like an empty value; both yield def. Text without
    // leading digits yields 0 instead, and "12abc" yields 12.
    const std::string text = readProfile(section, key, "", file).text;
    if (text.empty())
        return def;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    uint32_t number = 0; // wraps at 32 bits, as on Windows
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10u + uint32_t(text[i] - '0');
    // Negating the unsigned number avoids signed overflow: "-1" becomes 4294967295, which converts
    // to -1.
    if (negative)
        number = 0u - number;
    return int(int32_t(number));
}

// A null key deletes the section, a null value deletes the key; only setting a value may create
// the file. Line breaks are refused because they would add lines of their own to it.
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* file) {
    if (!section || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    const std::string_view sectionName(section);
    if (!key)
        return changeFile(
            file, [&](const IniDocument& d) { return d.withoutSection(sectionName); }, false);
    const std::string_view keyName(key);
    if (!value)
        return changeFile(
            file, [&](const IniDocument& d) { return d.withoutKey(sectionName, keyName); }, false);
    const std::string_view text(value);
    return changeFile(
        file, [&](const IniDocument& d) { return d.withValue(sectionName, keyName, text); }, true);
}

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& def,
                                int size, const QString& file) {
    // size counts code points and includes the terminating NUL, as if a buffer were filled: 5
    // returns at most 4.
    if (size <= 0)
        return QString();
    const ProfileText result = readProfile(CString(section).get(), CString(key).get(),
                                           CString(def).get(), CPath(file).get());
    const QString text = QString::fromUtf8(result.text.data(), qsizetype(result.text.size()));
    if (!result.isList)
        return leadingCodePoints(text, size - 1);
    // The same rule as in copyToBuffer, in code points: one place for the closing NUL if the list
    // fits, two if it is cut.
    if (codePointCount(text) + 1 <= size)
        return text;
    return leadingCodePoints(text, std::max(0, size - 2));
}

int GetPrivateProfileInt(const QString& section, const QString& key, int def, const QString& file) {
    return GetPrivateProfileIntA(CString(section).get(), CString(key).get(), def,
                                 CPath(file).get());
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file) {
    return WritePrivateProfileStringA(CString(section).get(), CString(key).get(),
                                      CString(value).get(), CPath(file).get());
}

QString GetProfileString(const QString& section, const QString& key, const QString& def, int size) {
    // The full path contains a slash, so resolveName passes it through without a second lookup.
    return GetPrivateProfileString(section, key, def, size,
                                   WindowsIniPath(QStringLiteral("win.ini")));
}

QString GetWindowsDirectory() {
    QString dir = qEnvironmentVariable("QXBAR_WINDOWS_DIR");
    if (dir.isEmpty()) {
        QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        // A relative XDG_CONFIG_HOME is ignored, as it would make the directory depend on the
        // current one.
        if (config.isEmpty() || !QDir::isAbsolutePath(config))
            config = QDir::homePath() + QStringLiteral("/.config");
        dir = config + QStringLiteral("/qxbar/windows");
    }
    // Trailing slashes go, but a lone "/" stays.
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir;
}

QString WindowsIniPath(const QString& name) {
    const QString dir = GetWindowsDirectory();
    const QString lower = dir + u'/' + name.toLower();
    if (QFileInfo::exists(lower))
        return lower;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir + u'/' + entry;
    return lower;
}

// Cache hits do not count. Setting a value in a missing file normally adds 2: the empty start
// document and the text just written.
int ProfileParseCount() {
    return g_parseCount.load(std::memory_order_relaxed);
}

} // namespace qxbar
