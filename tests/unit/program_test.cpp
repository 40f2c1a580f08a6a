// Where the running program finds its shipped files: from its own place, never a build path.
#include "platform/system/program.h"

#include "test_support.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

// The program stands at PREFIX/bin/qxbar for the test's length, its shipped data looked up
// for real (not the source tree's copy the test binaries use).
class ProgramPlace : public ::testing::Test {
  protected:
    void SetUp() override {
        OverrideSharedDataDirectory(QString());
        ASSERT_TRUE(QDir().mkpath(m_home.file("prefix with blanks/bin")));
        OverrideProgramPath(m_home.file("prefix with blanks/bin/qxbar"));
    }
    void TearDown() override {
        OverrideProgramPath(QString());
        OverrideSharedDataDirectory(QStringLiteral(QXBAR_SHARE));
    }
    QString ship(const QString& directory) {
        return qxtest::writeFile(m_home.file(directory + "/qxbar.ini"), "[Options]\n");
    }
    qxtest::TempHome m_home;
};

} // namespace

TEST_F(ProgramPlace, InstalledDataIsBesideTheProgramsDirectory) {
    const QString installed = m_home.file("prefix with blanks/share/qxbar");
    ship("prefix with blanks/share/qxbar");
    EXPECT_EQ(SharedDataDirectory(), installed);
}

TEST_F(ProgramPlace, TheBuildTreesCopyBesideTheProgramComesFirst) {
    ship("prefix with blanks/share/qxbar");
    ship("prefix with blanks/bin/share/qxbar");
    EXPECT_EQ(SharedDataDirectory(), m_home.file("prefix with blanks/bin/share/qxbar"));
}

TEST_F(ProgramPlace, WithoutDataTheInstalledPlaceIsNamedNeverASourcePath) {
    // A directory named share/qxbar without the INI is no data directory.
    ASSERT_TRUE(QDir().mkpath(m_home.file("prefix with blanks/bin/share/qxbar")));
    EXPECT_EQ(SharedDataDirectory(), m_home.file("prefix with blanks/share/qxbar"));
    const QStringList candidates = SharedDataCandidates();
    ASSERT_EQ(candidates.size(), 2);
    for (const QString& directory : candidates)
        EXPECT_TRUE(directory.startsWith(m_home.file("prefix with blanks")))
            << directory.toStdString();
}
