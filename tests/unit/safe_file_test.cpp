// The one whole-file reader of the picture readers and the profile functions: growth, shrinking,
// the cap.
#include "platform/system/safe_file.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>

using namespace qxbar;

namespace {

// A descriptor on a file of the given bytes, read as if fstat had said expected.
struct OpenFile {
    // The file is written through one descriptor, closed, and opened again read-only, so the tests
    // get a descriptor that stands at the start of complete contents.
    explicit OpenFile(const std::string& bytes) {
        path = dir.filePath("f").toStdString();
        const int w = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_EQ(::write(w, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(w);
        fd = ::open(path.c_str(), O_RDONLY);
    }
    // The body runs before the members are destroyed, so the descriptor is closed before
    // QTemporaryDir removes the directory.
    ~OpenFile() { ::close(fd); }
    QTemporaryDir dir;
    std::string path;
    int fd = -1;
};

} // namespace

// One descriptor serves all eight reads and is never rewound here, so the reader has to start at
// the beginning of the file by itself; otherwise the second read would come back empty.
TEST(ReadWholeDescriptor, ReadsToTheEndWhateverTheExpectedSize) {
    const std::string text(100000, 'x'); // more than one step past a small expected size
    OpenFile file(text);
    const struct {
        std::size_t expected;
        const char* what;
    } cases[] = {{text.size(), "as fstat said"},
                 {10, "grew after fstat"},
                 {0, "was empty at fstat"},
                 {text.size() + 5000, "shrank after fstat"}};
    for (const auto& c : cases) {
        std::string out;
        // The cap of 1 << 20 is 1048576 bytes, well above the 100000 in the file, so only the
        // expected size varies.
        EXPECT_TRUE(ReadWholeDescriptor(file.fd, c.expected, 1 << 20, out)) << c.what;
        EXPECT_EQ(out, text) << c.what;
        QByteArray bytes;
        EXPECT_TRUE(ReadWholeDescriptor(file.fd, c.expected, 1 << 20, bytes)) << c.what;
        EXPECT_EQ(bytes.toStdString(), text) << c.what;
    }
}

TEST(ReadWholeDescriptor, AFileOverTheCapIsRefusedAlsoWhenItGrewPastIt) {
    OpenFile file(std::string(1001, 'y'));
    // Old contents show that a refusal empties the output instead of leaving stale bytes.
    std::string out = "left over";
    EXPECT_FALSE(ReadWholeDescriptor(file.fd, 1001, 1000, out));
    EXPECT_TRUE(out.empty());
    // The expected size of 10 is under the cap, so the refusal has to come from the bytes really
    // read: 1001 against 1000.
    EXPECT_FALSE(ReadWholeDescriptor(file.fd, 10, 1000, out)) << "grew past the cap after fstat";
    EXPECT_TRUE(out.empty());
    // The cap is inclusive: 1001 bytes pass a cap of 1001.
    EXPECT_TRUE(ReadWholeDescriptor(file.fd, 10, 1001, out)) << "exactly the cap";
    EXPECT_EQ(out.size(), 1001u);
}

TEST(ReadRegularFile, ReadsAFileWholeAndRefusesOneOverTheCap) {
    OpenFile file("picture bytes");
    QByteArray out;
    EXPECT_TRUE(ReadRegularFile(QString::fromStdString(file.path), out));
    EXPECT_EQ(out, "picture bytes");
    // The 13 bytes exceed a cap of 5, and the output still holds the previous read, so it must be
    // emptied.
    EXPECT_FALSE(ReadRegularFile(QString::fromStdString(file.path), out, 5));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(ReadRegularFile(file.dir.path(), out)) << "a directory";
}
