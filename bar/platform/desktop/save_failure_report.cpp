// The save failure report: remembers what was told, and tells it on stderr and in a non-modal box.
#include "platform/desktop/save_failure_report.h"

#include "platform/desktop/messagebox.h"

#include <cstdio>

namespace qxbar {

namespace {
thread_local int t_toldByCaller = 0;
} // namespace

SaveFailureToldByCaller::SaveFailureToldByCaller() {
    ++t_toldByCaller;
}

SaveFailureToldByCaller::~SaveFailureToldByCaller() {
    --t_toldByCaller;
}

QString SaveFailureText(const QString& file, const QString& reason) {
    return QStringLiteral("Could not save the setting in %1: %2").arg(file, reason);
}

void SaveFailureReport::take(const ProfileWriteResult& result) {
    {
        std::lock_guard guard(m_mutex);
        if (result.ok) {
            std::erase_if(m_told, [&](const auto& told) { return told.first == result.file; });
            return;
        }
        if (t_toldByCaller > 0)
            return;
        // A save the user asked for is answered every time; a background write once.
        if (!m_told.emplace(result.file, result.reason).second && !result.batch)
            return;
    }
    m_sink(SaveFailureText(result.file, result.reason));
}

void InstallSaveFailureReport() {
    static SaveFailureReport report([](const QString& text) {
        std::fprintf(stderr, "qxbar: %s\n", text.toLocal8Bit().constData());
        ShowMessageNonModal(text, MB_ICONEXCLAMATION, kProgramTitle);
    });
    SetProfileWriteHook([](const ProfileWriteResult& result) { report.take(result); });
}

} // namespace qxbar
