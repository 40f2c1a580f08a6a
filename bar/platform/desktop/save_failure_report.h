// Tells the user, once and without stopping the bar, that a setting could not be saved.
#pragma once

#include "platform/ini/profile.h"

#include <QString>

#include <functional>
#include <mutex>
#include <set>
#include <utility>

namespace qxbar {

// "Could not save the setting in FILE: reason"
QString SaveFailureText(const QString& file, const QString& reason);

// Takes the outcome of every profile write. A failure is told once per file and reason, until a
// write to that file goes through again; the settings stay as they are in memory. A batch's
// failure (a dialog's OK) is told each time: the user pressed OK again and waits for an answer.
class SaveFailureReport {
  public:
    using Sink = std::function<void(const QString& text)>;
    explicit SaveFailureReport(Sink sink) : m_sink(std::move(sink)) {}

    void take(const ProfileWriteResult& result);

  private:
    std::mutex m_mutex;
    std::set<std::pair<QString, QString>> m_told; // file, reason
    Sink m_sink;
};

// While one lives on a thread, that thread's failed writes go untold: the caller answers the
// user's action with one message of its own, rather than a second box beside it.
class SaveFailureToldByCaller {
  public:
    SaveFailureToldByCaller();
    ~SaveFailureToldByCaller();
    SaveFailureToldByCaller(const SaveFailureToldByCaller&) = delete;
    SaveFailureToldByCaller& operator=(const SaveFailureToldByCaller&) = delete;
};

// The bar's report: the text on stderr and in a message that does not block.
void InstallSaveFailureReport();

} // namespace qxbar
