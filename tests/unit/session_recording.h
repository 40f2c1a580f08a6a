// Test fixture piece: the four session-ending commands pointed at the recorder helper, so
// a test can see what would have ended the session and can never end a real one.
#pragma once

#include "platform/system/process.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <optional>
#include <utility>

namespace qxtest {

class SessionRecording {
  public:
    explicit SessionRecording(const QString& directory) : m_log(directory + "/calls.jsonl") {
        set("QXBAR_RECORD", m_log);
        for (const char* way : {"EXIT", "RESTART", "REBOOT", "EXITRUN"})
            set(QByteArray("QXBAR_") + way + "_COMMAND",
                qxbar::QuoteArgument(recorder()) + ' ' + QString::fromLatin1(way).toLower());
        unset("QXBAR_SESSION");
        unset("QXBAR_SESSION_RUNFILE");
        set("QXBAR_CLOSE_TIMEOUT_MS", "1500");
    }
    ~SessionRecording() {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }
    SessionRecording(const SessionRecording&) = delete;
    SessionRecording& operator=(const SessionRecording&) = delete;

    static QString recorder() { return helperPath("recorder"); }

    // Environment changes undone when the object goes.
    void set(const QByteArray& name, const QString& value) {
        save(name);
        qputenv(name.constData(), value.toUtf8());
    }
    void unset(const QByteArray& name) {
        save(name);
        qunsetenv(name.constData());
    }

    // The arguments (without argv[0]) of every recorded call so far, the recorder's own
    // runs of settledCalls left out.
    QList<QStringList> calls() const { return read(false); }
    // Each call's argv[0] as well.
    QList<QStringList> fullCalls() const { return read(true); }

    // Every record whole (argv, cwd, env ...), as the recorder wrote it.
    QList<QJsonObject> records() const { return qxtest::readRecords(m_log); }

    // Waits (10 s at most) until count calls are recorded.
    QList<QStringList> waitCalls(int count) const {
        const QDeadlineTimer deadline(10000);
        while (calls().size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        return calls();
    }

    // The calls that were recorded before a run of the recorder started now, once that
    // run has recorded itself: a way to see that nothing else was started.
    QList<QStringList> settledCalls() const {
        const QString mark = QStringLiteral("settled-%1").arg(++m_settled);
        QProcess::execute(recorder(), {mark});
        const QDeadlineTimer deadline(10000);
        auto marked = [&] {
            for (const QJsonObject& r : records())
                if (r["argv"].toArray().last().toString() == mark)
                    return true;
            return false;
        };
        while (!marked() && !deadline.hasExpired())
            QThread::msleep(10);
        return calls();
    }

    void clear() const { QFile::remove(m_log); }

  private:
    void save(const QByteArray& name) {
        for (const auto& s : m_saved)
            if (s.first == name)
                return;
        m_saved.append({name, qEnvironmentVariableIsSet(name.constData())
                                  ? std::optional<QByteArray>(qgetenv(name.constData()))
                                  : std::nullopt});
    }
    QList<QStringList> read(bool withProgram) const {
        QList<QStringList> result;
        for (const QJsonObject& record : records()) {
            QStringList argv;
            for (const QJsonValue& v : record["argv"].toArray())
                argv << v.toString();
            if (argv.size() == 2 && argv[1].startsWith(QLatin1String("settled-")))
                continue;
            if (!withProgram && !argv.isEmpty())
                argv.removeFirst();
            result << argv;
        }
        return result;
    }

    QString m_log;
    mutable int m_settled = 0;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

} // namespace qxtest
