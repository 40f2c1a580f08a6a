// The profile functions' writes of one entry (WritePrivateProfileString and its kin) and the
// report of every write's outcome to the write hook. The write itself is in
// profile_file_change.cpp, the batch in profile_batch.cpp, waiting writes in profile_pending.cpp.
#include "platform/ini/profile_writing.h"

#include <QFile>

namespace qxbar {

namespace profile_detail {

ProfileWriteResult report(const std::string& path, const Failure& failure, bool batch) {
    ProfileWriteResult result;
    result.ok = !failure;
    result.batch = batch;
    result.file = QFile::decodeName(QByteArray::fromStdString(path));
    if (failure)
        result.reason = QString::fromLocal8Bit(QByteArray::fromStdString(*failure));
    ProfileWriteHook hook;
    {
        std::lock_guard guard(g_hookMutex);
        hook = g_writeHook;
    }
    if (hook)
        hook(result);
    return result;
}

ProfileWriteResult writeEntry(const char* section, const char* key, const char* value,
                              const char* file) {
    const std::string path = resolveName(file);
    if (!section)
        return report(path, std::string("No section was named"));
    // A line break would inject lines of its own into the file.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return report(path, std::string("The text holds a line break"));
    WriteOp op{section, key ? std::optional<std::string>(key) : std::nullopt,
               value ? std::optional<std::string>(value) : std::nullopt};
    if (ProfileBatch::State* batch = path.empty() ? nullptr : openBatch(path)) {
        batch->ops.push_back(std::move(op));
        return {true, QFile::decodeName(QByteArray::fromStdString(path)), {}};
    }
    return submit(path, {op}, false, [&](const IniDocument& d, bool exists) {
        return exists || !op.isDelete() ? op.apply(d) : std::nullopt;
    });
}

} // namespace profile_detail

using namespace profile_detail;

void SetProfileWriteHook(ProfileWriteHook hook) {
    std::lock_guard guard(g_hookMutex);
    g_writeHook = std::move(hook);
}

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* file) {
    return writeEntry(section, key, value, file).ok;
}

ProfileWriteResult WriteProfileEntry(const QString& section, const QString& key,
                                     const QString& value, const QString& file) {
    return writeEntry(CString(section).get(), CString(key).get(), CString(value).get(),
                      CPath(file).get());
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file) {
    return WriteProfileEntry(section, key, value, file).ok;
}

} // namespace qxbar
