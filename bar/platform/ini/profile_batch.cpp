// The batch of one save (ProfileBatch, CommitPlannedEdits): its edits kept in order, seen by
// the reads inside it, and written as one rewrite of the file.
#include "platform/ini/profile_writing.h"

#include "platform/system/byte_text.h"

#include <QFile>

#include <cerrno>
#include <limits>
#include <span>

namespace qxbar {

namespace profile_detail {

bool applyOps(const std::vector<WriteOp>& ops, std::size_t from, IniEditor& editor, bool& exists) {
    bool changed = false;
    for (std::size_t i = from; i < ops.size(); ++i) {
        if (!exists && ops[i].isDelete())
            continue;
        if (ops[i].applyTo(editor))
            changed = exists = true;
    }
    return changed;
}

std::optional<std::string> replay(const std::vector<WriteOp>& ops, const IniDocument& document,
                                  bool exists) {
    const bool existed = exists;
    IniEditor editor(document);
    if (!applyOps(ops, 0, editor, exists))
        return std::nullopt;
    std::string text = editor.text();
    if (existed && text == document.bytes())
        return std::nullopt;
    return text;
}

thread_local std::vector<ProfileBatch::State*> t_batches; // innermost last

ProfileBatch::State* openBatch(const std::string& path) {
    for (auto it = t_batches.rbegin(); it != t_batches.rend(); ++it)
        if ((*it)->path == path)
            return *it;
    return nullptr;
}

// What a read inside a batch sees: the file with the batch's edits made; null for a missing file
// they did not create, or an unusable one. Each edit is made once, however often reads come.
const IniEditor* withBatch(const LoadedFile& file, ProfileBatch::State& batch) {
    if (file.state == FileState::Unusable)
        return nullptr;
    if (!batch.view || batch.viewBase != file.document) {
        const IniDocument missing(std::span<const char>{});
        batch.view = std::make_unique<IniEditor>(file.document ? *file.document : missing);
        batch.viewBase = file.document;
        batch.viewOps = 0;
        batch.viewExists = file.state == FileState::Readable;
    }
    applyOps(batch.ops, batch.viewOps, *batch.view, batch.viewExists);
    batch.viewOps = batch.ops.size();
    return batch.viewExists ? batch.view.get() : nullptr;
}

} // namespace profile_detail

using namespace profile_detail;

ProfileBatch::ProfileBatch(const QString& file) : m_state(std::make_unique<State>()) {
    const QByteArray name = QFile::encodeName(file);
    m_state->path = resolveName(file.isNull() ? nullptr : name.constData());
    t_batches.push_back(m_state.get());
}

ProfileBatch::~ProfileBatch() {
    commit();
}

ProfileWriteResult ProfileBatch::commit() {
    if (!m_state->open)
        return {true, QFile::decodeName(QByteArray::fromStdString(m_state->path)), {}};
    m_state->open = false;
    std::erase(t_batches, m_state.get());
    if (State* outer = openBatch(m_state->path)) {
        outer->ops.insert(outer->ops.end(), m_state->ops.begin(), m_state->ops.end());
        return {true, QFile::decodeName(QByteArray::fromStdString(m_state->path)), {}};
    }
    if (m_state->ops.empty())
        return {true, QFile::decodeName(QByteArray::fromStdString(m_state->path)), {}};
    const std::vector<WriteOp> ops = std::move(m_state->ops);
    return submit(m_state->path, ops, true,
                  [&](const IniDocument& d, bool exists) { return replay(ops, d, exists); });
}

namespace {

// The ops of planned edits; nullopt with why when one could not be written as asked.
std::optional<std::vector<WriteOp>> opsOf(const std::vector<ProfileEdit>& edits, std::string& why) {
    std::vector<WriteOp> ops;
    ops.reserve(edits.size());
    for (const ProfileEdit& e : edits) {
        const CString section(e.Section), key(e.Key), value(e.Value);
        if (!section.get()) {
            why = "No section was named";
            return std::nullopt;
        }
        // A line break would inject lines of its own into the file.
        if (hasLineBreak(section.get()) || hasLineBreak(key.get()) || hasLineBreak(value.get())) {
            why = "The text holds a line break";
            return std::nullopt;
        }
        ops.push_back({section.get(),
                       key.get() ? std::optional<std::string>(key.get()) : std::nullopt,
                       value.get() ? std::optional<std::string>(value.get()) : std::nullopt});
    }
    return ops;
}

QString decoded(std::string_view bytes) {
    return TextFromBytes(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// A section of a document as a read gives it.
ProfileSectionEntries sectionOf(const IniDocument& document, const QString& section) {
    const CString name(section);
    ProfileSectionEntries entries;
    if (!name.get())
        return entries;
    for (std::string_view key : document.keyNames(name.get())) {
        const std::optional<std::string_view> value = document.value(name.get(), key);
        entries.push_back({decoded(key), value ? decoded(*value) : QString("")});
    }
    return entries;
}

} // namespace

ProfileWriteResult CommitPlannedEdits(const QString& file, const ProfileEditPlanner& plan) {
    const std::string path = resolveName(CPath(file).get());
    // The first plan, on what a read sees now: the edits of a write that has to wait.
    const ProfileSectionReader current = [&file](const QString& section) {
        constexpr int kWhole = std::numeric_limits<int>::max();
        ProfileSectionEntries entries;
        const QString keys = GetPrivateProfileString(section, QString(), "", kWhole, file);
        for (const QString& key : keys.split(QChar(0), Qt::SkipEmptyParts))
            entries.push_back({key, GetPrivateProfileString(section, key, "", kWhole, file)});
        return entries;
    };
    std::string why;
    const std::optional<std::vector<WriteOp>> first = opsOf(plan(current), why);
    if (!first)
        return report(path, why, true);
    if (path.empty())
        return report(path, errnoText(ENOENT), true);
    if (ProfileBatch::State* outer = openBatch(path)) {
        outer->ops.insert(outer->ops.end(), first->begin(), first->end());
        return {true, QFile::decodeName(QByteArray::fromStdString(path)), {}};
    }
    return submit(path, *first, true, [&](const IniDocument& d, bool exists) {
        const ProfileSectionReader locked = [&d](const QString& section) {
            return sectionOf(d, section);
        };
        std::string lockedWhy;
        const std::optional<std::vector<WriteOp>> ops = opsOf(plan(locked), lockedWhy);
        // The first plan passed the same checks; a second that does not keeps to the first.
        return replay(ops ? *ops : *first, d, exists);
    });
}

} // namespace qxbar
