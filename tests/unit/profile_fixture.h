// The fixture of the profile tests: INI files in a temporary home, written and read back as bytes.
#pragma once

#include "test_support.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <sys/stat.h>

namespace qxtest {

class ProfileFixture : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const {
        return m_home.file(QString::fromStdString(name)).toStdString();
    }
    std::string put(const std::string& name, std::string_view bytes) const {
        return writeFile(QString::fromStdString(path(name)),
                         QByteArray(bytes.data(), qsizetype(bytes.size())))
            .toStdString();
    }
    static std::string contents(const std::string& file) {
        return readFile(QString::fromStdString(file)).toStdString();
    }
    static QString q(const std::string& file) { return QString::fromStdString(file); }

    TempHome m_home;
};

// The file's status now; zeroes when there is none.
inline struct stat statOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

} // namespace qxtest
