// The profile functions, reading: file access without blocking, the per-thread parse cache, the
// reads (GetPrivateProfileString ...). The writes are in profile_writer.cpp.
#include "platform/ini/profile.h"

#include "platform/ini/profile_internal.h"

#include "platform/ini/profile.h"

#include "platform/ini/ini_document.h"
#include "platform/ini/profile_journal.h"
#include "platform/system/byte_text.h"
#include "platform/system/safe_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qxbar {

namespace profile_detail {

thread_local ParseCache t_cache;

std::atomic<int> g_parseCount{0};

std::shared_ptr<const IniDocument> parseText(std::string_view text) {
    g_parseCount.fetch_add(1, std::memory_order_relaxed);
    return std::make_shared<const IniDocument>(std::span<const char>(text.data(), text.size()));
}

std::chrono::nanoseconds sinceEpoch(const timespec& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

std::chrono::nanoseconds realNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return sinceEpoch(now);
}

// How far apart two changes may be and still get the same timestamps: a clock tick where the file
// system keeps nanoseconds, two seconds where it keeps whole seconds (FAT keeps even ones).
std::chrono::nanoseconds stampStep(const struct stat& st) {
    return st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0 ? std::chrono::nanoseconds(2s)
                                                              : std::chrono::nanoseconds(20ms);
}

// A later change could still leave every timestamp as it is (a clock set back counts as recent).
bool withinStampStep(const struct stat& st) {
    return realNow() - sinceEpoch(st.st_ctim) < stampStep(st);
}

bool changedWithin(const struct stat& st, std::chrono::nanoseconds span) {
    return realNow() - sinceEpoch(st.st_ctim) < span;
}

bool isUsable(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes;
}

// Reads a regular file of at most the size cap from offset 0; nullopt for anything else.
std::optional<std::string> readAll(int fd, std::size_t expected) {
    std::string bytes;
    if (!ReadWholeDescriptor(fd, expected, std::size_t(kMaxFileBytes), bytes))
        return std::nullopt;
    return bytes;
}

int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

// The bytes of a regular file now, or nullopt when it is not one or cannot be read.
std::optional<std::string> currentBytes(const std::string& path) {
    FileDescriptor fd(openForReading(path));
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !isUsable(st))
        return std::nullopt;
    return readAll(fd.get(), std::size_t(st.st_size));
}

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
    ParseCache::Entry* cached = t_cache.find(path, FileIdentity::of(st));
    if (cached && cached->verified)
        return {FileState::Readable, cached->document, st};
    FileDescriptor fd(openForReading(path));
    if (fd.get() < 0) {
        file.state = errno == ENOENT ? FileState::Missing : FileState::Unusable;
        return file;
    }
    if (::fstat(fd.get(), &st) != 0 || !isUsable(st))
        return file;
    const std::optional<std::string> bytes = readAll(fd.get(), std::size_t(st.st_size));
    if (!bytes)
        return file;
    struct stat after;
    const bool unchanged =
        ::fstat(fd.get(), &after) == 0 && FileIdentity::of(after) == FileIdentity::of(st);
    // Same timestamps within one step prove nothing: the bytes decide.
    cached = t_cache.find(path, FileIdentity::of(st));
    if (cached && unchanged && cached->document->bytes() == *bytes) {
        cached->verified = !withinStampStep(st);
        return {FileState::Readable, cached->document, st};
    }
    file = {FileState::Readable, parseText(*bytes), st};
    if (unchanged)
        t_cache.store(path, st, file.document, false);
    else
        t_cache.forget(path);
    return file;
}

// What reads of this thread found in each file while a ProfileReadScope is open.
struct HeldReads {
    int depth = 0;
    std::vector<std::pair<std::string, LoadedFile>> files;
};
thread_local HeldReads t_held;

// The file as loadFile finds it, checked once per file while a read scope is open.
const LoadedFile& heldLoad(const std::string& path, LoadedFile& unheld) {
    if (t_held.depth == 0)
        return unheld = loadFile(path);
    for (const auto& [heldPath, file] : t_held.files)
        if (heldPath == path)
            return file;
    t_held.files.emplace_back(path, loadFile(path));
    return t_held.files.back().second;
}

// Any write may reach a held file, also under another spelling of its path.
void dropHeldReads() {
    t_held.files.clear();
}

std::string encodedPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A bare file name lives in the Windows directory, as on Windows; null means WIN.INI.
std::string resolveName(const char* file) {
    if (!file)
        return encodedPath(WindowsIniPath(QStringLiteral("win.ini")));
    const std::string_view name(file);
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::string(name);
    return encodedPath(WindowsIniPath(QFile::decodeName(file)));
}

std::string errnoText(int error) {
    return std::strerror(error);
}

Failure unusableReason(const struct stat& st) {
    if (S_ISDIR(st.st_mode))
        return errnoText(EISDIR);
    if (!S_ISREG(st.st_mode))
        return std::string("It is not a regular file");
    if (st.st_size > kMaxFileBytes)
        return std::string("The file is larger than 64 MiB");
    return std::nullopt;
}

struct ProfileText {
    std::string text;
    bool isList = false; // names, each followed by NUL
};

bool isDefaultBlank(char c) {
    return c == ' ' || c == '\t';
}

// The value or list the text holds; false when the default answers. Document: an IniDocument
// or an IniEditor.
template <class Document>
bool readFrom(const Document& document, const char* section, const char* key, ProfileText& result) {
    if ((!section || !key) && (!section || document.hasSection(section))) {
        for (std::string_view name : section ? document.keyNames(section) : document.sectionNames())
            result.text.append(name).push_back('\0');
        result.isList = true;
        return true;
    }
    if (section && key) {
        if (const std::optional<std::string_view> value = document.value(section, key)) {
            result.text.assign(*value);
            return true;
        }
    }
    return false;
}

ProfileText readProfile(const char* section, const char* key, const char* def, const char* file) {
    ProfileText result;
    const std::string path = resolveName(file);
    LoadedFile unheld{FileState::Unusable, nullptr, {}};
    const LoadedFile& loaded = path.empty() ? unheld : heldLoad(path, unheld);
    std::unique_ptr<IniEditor> combined;
    ProfileBatch::State* batch = path.empty() ? nullptr : openBatch(path);
    if (Pending* pending = path.empty() ? nullptr : pendingFor(path)) {
        if (const IniEditor* view = withPending(loaded, *pending, batch, combined)) {
            if (readFrom(*view, section, key, result))
                return result;
        }
    } else if (batch) {
        if (const IniEditor* view = withBatch(loaded, *batch)) {
            if (readFrom(*view, section, key, result))
                return result;
        }
    } else if (loaded.document && readFrom(*loaded.document, section, key, result)) {
        return result;
    }
    // Windows trims the default's trailing blanks and keeps its leading ones.
    std::string_view fallback = def ? def : "";
    while (!fallback.empty() && isDefaultBlank(fallback.back()))
        fallback.remove_suffix(1);
    result.text.assign(fallback);
    return result;
}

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

// The first count code points of text (a surrogate pair is one).
QString leadingCodePoints(const QString& text, qsizetype count) {
    if (text.size() <= count)
        return text;
    qsizetype i = 0;
    for (qsizetype seen = 0; i < text.size() && seen < count; ++seen)
        i +=
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
    return text.left(i);
}

qsizetype codePointCount(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++n)
        i +=
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
    return n;
}

} // namespace profile_detail

using namespace profile_detail;

ProfileReadScope::ProfileReadScope() {
    ++t_held.depth;
}

ProfileReadScope::~ProfileReadScope() {
    if (--t_held.depth == 0)
        dropHeldReads();
}

int GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buffer,
                             int size, const char* file) {
    if (!buffer || size <= 0)
        return 0;
    return copyToBuffer(readProfile(section, key, def, file), buffer, size);
}

int GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file) {
    if (!section || !key)
        return def;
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
    if (negative)
        number = 0u - number;
    return int(int32_t(number));
}

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& def,
                                int size, const QString& file) {
    if (size <= 0)
        return QString();
    const ProfileText result = readProfile(CString(section).get(), CString(key).get(),
                                           CString(def).get(), CPath(file).get());
    const QString text =
        TextFromBytes(QByteArrayView(result.text.data(), qsizetype(result.text.size())));
    if (!result.isList)
        return leadingCodePoints(text, size - 1);
    if (codePointCount(text) + 1 <= size)
        return text;
    return leadingCodePoints(text, std::max(0, size - 2));
}

int GetPrivateProfileInt(const QString& section, const QString& key, int def, const QString& file) {
    return GetPrivateProfileIntA(CString(section).get(), CString(key).get(), def,
                                 CPath(file).get());
}

QString GetProfileString(const QString& section, const QString& key, const QString& def, int size) {
    return GetPrivateProfileString(section, key, def, size,
                                   WindowsIniPath(QStringLiteral("win.ini")));
}

QString GetWindowsDirectory() {
    QString dir = qEnvironmentVariable("QXBAR_WINDOWS_DIR");
    if (dir.isEmpty()) {
        QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (config.isEmpty() || !QDir::isAbsolutePath(config))
            config = QDir::homePath() + QStringLiteral("/.config");
        dir = config + QStringLiteral("/qxbar/windows");
    }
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

QString ProfileFileProblem(const QString& file) {
    const std::string path = resolveName(CPath(file).get());
    struct stat st;
    Failure problem;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        problem = path.empty() || errno == ENOENT ? Failure() : errnoText(errno);
    else if (!(problem = unusableReason(st))) {
        FileDescriptor fd(openForReading(path));
        if (fd.get() < 0)
            problem = errnoText(errno);
    }
    return problem ? QString::fromLocal8Bit(QByteArray::fromStdString(*problem)) : QString();
}

int ProfileParseCount() {
    return g_parseCount.load(std::memory_order_relaxed);
}

} // namespace qxbar
