// The profile functions' writing side, shared by its files: one write of a file under its
// lock, the edits a write makes, and the batch and pending writes built on them. For the files
// of the profile functions only.
#pragma once

#include "platform/ini/ini_document.h"
#include "platform/ini/profile.h"
#include "platform/ini/profile_internal.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qxbar {

namespace profile_detail {

// How long a write waits for another program to finish writing the file (SetProfileWriterCheck).
extern std::atomic<std::int64_t> g_pendingBoundMs;
// The hooks of SetProfileWriteHook and SetProfileStepHook, under the mutex.
extern std::mutex g_hookMutex;
extern ProfileWriteHook g_writeHook;

// One write of a file (profile_file_change.cpp).

// The edit of a write: the new text for the document, or nullopt for no change. exists says
// whether the file is there at all.
using Edit = std::function<std::optional<std::string>(const IniDocument&, bool exists)>;
// Applies edit to the file under its writer lock. busy is set when another process had the file
// open for writing: nothing was written.
Failure changeFile(const std::string& path, const Edit& edit, bool* busy = nullptr);
// The target's directory and name, a symbolic link followed.
struct Target {
    std::string path, directory, name;
};
// The target of path, or why it has none.
std::variant<Target, std::string> resolveTarget(const std::string& path);

// The edits (profile_batch.cpp).

// One WritePrivateProfileString call: key and value null mean delete.
struct WriteOp {
    std::string section;
    std::optional<std::string> key, value;

    bool isDelete() const { return !key || !value; }
    std::optional<std::string> apply(const IniDocument& d) const {
        if (!key)
            return d.withoutSection(section);
        if (!value)
            return d.withoutKey(section, *key);
        return d.withValue(section, *key, *value);
    }
    bool applyTo(IniEditor& e) const {
        if (!key)
            return e.removeSection(section);
        if (!value)
            return e.removeKey(section, *key);
        return e.setValue(section, *key, *value);
    }
};

// Makes ops[from, end) in editor; exists: whether the file is there, which a change makes true.
// A delete on a missing file creates nothing, as a single write does.
bool applyOps(const std::vector<WriteOp>& ops, std::size_t from, IniEditor& editor, bool& exists);
// The text the ops leave, starting from document; nullopt when they leave it as it is. A missing
// file that an op created is written even when its text ends up empty, as by single writes.
std::optional<std::string> replay(const std::vector<WriteOp>& ops, const IniDocument& document,
                                  bool exists);

// The outcome of a write, as the write hook hears it (profile_writer.cpp).
ProfileWriteResult report(const std::string& path, const Failure& failure, bool batch = false);

// Writes ops to path, or, when another program is writing the file, keeps them pending
// (profile_pending.cpp). edit is what the ops do to the file, given to spare single writes the
// batch replay.
ProfileWriteResult submit(const std::string& path, std::vector<WriteOp> ops, bool batch,
                          const Edit& edit);

} // namespace profile_detail

struct ProfileBatch::State {
    std::string path;
    std::vector<profile_detail::WriteOp> ops;
    bool open = true;
    // The view for reads: the file's document it was made from (null: missing), the first
    // viewOps ops made in it, and whether the file is there with them.
    std::shared_ptr<const IniDocument> viewBase;
    std::unique_ptr<IniEditor> view;
    std::size_t viewOps = 0;
    bool viewExists = false;
};

} // namespace qxbar
