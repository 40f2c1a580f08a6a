// A loaded bar window (offscreen) whose actions start the recorder, for the input tests.
#pragma once

#include "buttonbar/configuration.h"
#include "buttonbar/frm_bar.h"
#include "model/settings.h"
#include "platform/desktop/messagebox.h"
#include "platform/system/program.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Gives a test a bar window whose buttons start the recorder. SetUp places the program path in a
// temporary home, collects message boxes in m_messages and names the record file before it builds
// the bar. A test then calls load() with INI text, sends input to m_bar and reads back through
// records() or waitForRecords() what was started.
class InputFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        m_programDir = m_home.file("opt/qxbar");
        QDir().mkpath(m_programDir);
        qxbar::OverrideProgramPath(m_programDir + "/qxbar");
        qxbar::SetMessageHandler([this](const QString& text, int, const QString& title) {
            m_messages << title + "|" + text;
            return int(qxbar::IDOK);
        });
        m_record = m_home.file("record.jsonl");
        qputenv("QXBAR_RECORD", m_record.toUtf8());
        m_bar = std::make_unique<qxbar::frmBar>(QStringList{});
    }
    void TearDown() override {
        // The bar goes first, while the message handler and the program path it was built with
        // still stand.
        m_bar.reset();
        qunsetenv("QXBAR_RECORD");
        qxbar::SetMessageHandler({});
        qxbar::OverrideProgramPath(QString());
    }

    // Writes the INI file beside the program and loads it into the bar; returns its path.
    QString load(const QByteArray& text) {
        const QString path = qxtest::writeFile(m_programDir + "/qxbar.ini", text);
        // The first load passes 0; later ones pass the number of buttons the bar shows at that
        // moment.
        EXPECT_TRUE(qxbar::LoadConfiguration("", m_loaded ? qxbar::bar().ButtonsShown : 0));
        m_loaded = true;
        return path;
    }

    QByteArray recorder() const { return qxtest::helperPath("recorder").toUtf8(); }

    // Reads what is there now without waiting; after a click use waitForRecords(), as the program
    // runs on its own.
    QList<QJsonObject> records() const { return qxtest::readRecords(m_record); }
    QList<QJsonObject> waitForRecords(int count) const {
        return qxtest::waitForRecords(m_record, count);
    }
    static QStringList argvOf(const QJsonObject& record) { return qxtest::argvOf(record); }
    // The arguments after the program name of every record, in order.
    QList<QStringList> argumentsOf(const QList<QJsonObject>& all) const {
        QList<QStringList> list;
        for (const QJsonObject& r : all)
            list << argvOf(r).mid(1);
        return list;
    }

    // geometry() is relative to the parent, so this is not a point in the button's own
    // coordinates.
    QPoint centreOf(int button) const { return m_bar->imgButton(button)->geometry().center(); }

    qxtest::TempHome m_home;
    QString m_programDir;
    QString m_record;
    QStringList m_messages;
    std::unique_ptr<qxbar::frmBar> m_bar;
    bool m_loaded = false;
};
