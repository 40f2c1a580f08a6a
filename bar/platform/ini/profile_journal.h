// The journal that makes an in-place rewrite of an INI file crash-safe: the whole new text and its
// checksum, durable before the file's first byte changes, replayed after a crash.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace qxbar {

// ".<name>.journal" beside the file.
std::string ProfileJournalPath(const std::string& directory, const std::string& name);

// Writes the journal of text for the file target describes, and makes it and its directory entry
// durable. The reason of a failure, nullopt when it is in place.
std::optional<std::string> WriteProfileJournal(const std::string& journal,
                                               const std::string& directory,
                                               const struct stat& target, std::string_view text);

// Removes the journal and makes the removal durable: a journal outliving its write could later be
// replayed over the user's own edit.
void RemoveProfileJournal(const std::string& journal, const std::string& directory);

// After a crash: when the journal is whole, names the file at targetPath (same device and inode)
// and the file was not changed well after the journal (an edit of the user's own), the file gets
// the journal's text. The journal is removed unless that rewrite failed. True when the file was
// rewritten.
bool ReplayProfileJournal(const std::string& journal, const std::string& directory,
                          const std::string& targetPath);

} // namespace qxbar
