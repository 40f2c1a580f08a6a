// Tests of profile writes under disturbance: other writers, links, modes, full disks, odd files,
// batches.
#include "platform/ini/ini_document.h"
#include "platform/ini/profile.h"
#include "platform/ini/profile_journal.h"
#include "profile_fixture.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qxbar;
using qxtest::statOf;

namespace {

// Disturbs real profile writes and compares the result with an expected text, inode, failure
// reason or set of leftover files. Most tests walk a table of rows: put a starting file in place,
// let a row change it before or in the middle of a write, then check what is left on disk and what
// the write hook reported. Step and write hooks, the writer check and the list of saver threads
// are process-wide, so they are set for one row or scope and cleared or reset afterwards. The
// killing tests run batches again and again, and the last one writes from a forked child that has
// given up root.
const std::string kUser = "[Options]\r\nNum_Buttons=3\r\nLocation=1\r\n"
                          "[Button_00]\r\nLeft=About\r\n"
                          "[Button_01]\r\nLeft=Term,xterm,,NORMAL\r\nIcon=/x.png,0\r\n"
                          "[Button_02]\r\nLeft=Files,pcmanfm,,NORMAL\r\n";
// What an editor saves meanwhile: one more button.
const std::string kEdited = "[Options]\r\nNum_Buttons=4\r\nLocation=1\r\n"
                            "[Button_00]\r\nLeft=About\r\n"
                            "[Button_01]\r\nLeft=Term,xterm,,NORMAL\r\nIcon=/x.png,0\r\n"
                            "[Button_02]\r\nLeft=Files,pcmanfm,,NORMAL\r\n"
                            "[Button_03]\r\nLeft=Edit,gedit,,MAX\r\n";
// The same size as kUser, one letter changed.
const std::string kSameSize = "[Options]\r\nNum_Buttons=3\r\nLocation=1\r\n"
                              "[Button_00]\r\nLeft=About\r\n"
                              "[Button_01]\r\nLeft=Tirm,xterm,,NORMAL\r\nIcon=/x.png,0\r\n"
                              "[Button_02]\r\nLeft=Files,pcmanfm,,NORMAL\r\n";

// The text a single write of Location=5 leaves on text.
std::string withLocation(const std::string& text, const char* value = "5") {
    // The span only views text, so text has to outlive document. If withValue returns no new text,
    // the input comes back unchanged.
    const IniDocument document(std::span<const char>(text.data(), text.size()));
    return document.withValue("Options", "Location", value).value_or(text);
}

// How editors and shell redirection save: open, truncate, write.
void saveInPlace(const std::string& path, std::string_view text) {
    // There is no O_CREAT, so the file must exist, and its inode stays the same. Between this open
    // and the write below the file is empty, a state the bar may well see.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    // A failing ASSERT returns from this helper alone; the test that called it goes on and fails
    // later on its own checks.
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
    ::close(fd);
}

// Writers a row started on threads of their own; joined after the row.
std::vector<std::thread>& rowWriters() {
    // A std::thread that is still joinable when it is destroyed ends the process, so whoever adds
    // a writer here must see to it that joinRowWriters runs before the program exits.
    static std::vector<std::thread> writers;
    return writers;
}

// May be called twice for one row: the row that outlasts the bar's wait uses it as its undo step,
// and the loop calls it again on a list that is then empty.
void joinRowWriters() {
    for (std::thread& writer : rowWriters())
        writer.join();
    // Joining a thread a second time throws, so joined entries must not stay in the list.
    rowWriters().clear();
}

// A saver that holds the file open: it truncates, writes the first `before` bytes of text,
// pauses, then writes the rest and closes, as `(sleep 1; cat full) > file` does.
void slowSave(const std::string& file, std::size_t before, std::chrono::milliseconds pause,
              const std::string& text = kEdited) {
    // Opened and partly written on the caller's thread, so the file is already truncated and held
    // open when slowSave returns. Moving this into the thread would let the bar's write start on
    // the untouched file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, text.data(), before), ssize_t(before));
    // Everything is captured by copy, text included, because the thread outlives this call and its
    // parameters.
    rowWriters().emplace_back([=] {
        std::this_thread::sleep_for(pause);
        // The same descriptor continues at offset `before`, and it stays tied to the inode opened
        // above. Had the bar renamed a new file over the name meanwhile, these bytes would go to
        // the old inode and be lost to the user.
        [[maybe_unused]] ssize_t n = ::write(fd, text.data() + before, text.size() - before);
        ::close(fd);
    });
}

// Whether an open is waiting for a lease of this process to be given up.
bool leaseBreaking() {
    // The kernel shows a lease as BREAKING in /proc/locks from the time a conflicting open arrives
    // until the holder releases or downgrades it.
    return qxtest::readFile(QStringLiteral("/proc/locks")).contains("BREAKING");
}

// Runs the event loop until the write hook saw an outcome, for at most ten seconds.
template <class Recorded> void waitForOutcome(const Recorded& recorded) {
    // A write that ended at once has already been recorded, so the loop body does not run for it.
    // A timeout is not reported here; the caller's check on the number of results fails instead.
    QElapsedTimer timer;
    timer.start();
    while (recorded.results().empty() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Installs a step hook for the life of the object; each action runs at the first time its
// step is reached.
class StepActions {
  public:
    // The hook keeps a pointer to this object, so the object must stay where it was built until
    // the destructor clears the hook. Both actions are copied into the hook; either may be empty.
    StepActions(std::function<void()> atRead, std::function<void()> atChecked) {
        SetProfileStepHook([this, atRead, atChecked](ProfileWriteStep step, const std::string&) {
            // Counted on each arrival, also after the action has run. A count of 2 therefore means
            // that the write got as far as the rename, was disturbed and went round again.
            m_checks += step == ProfileWriteStep::Checked;
            // Any step other than Read takes the Checked branch, so a further step added to the
            // enum would set off atChecked unless it is told apart here.
            auto& done = step == ProfileWriteStep::Read ? m_readDone : m_checkedDone;
            const auto& action = step == ProfileWriteStep::Read ? atRead : atChecked;
            if (!done && action) {
                // Set before the action runs, so that neither a step reached from inside the
                // action nor a retry of the write starts it again. Without this the retry would be
                // disturbed like the first try and the file would never come to rest. With an
                // empty action the flag stays false, which keeps ran() honest.
                done = true;
                action();
            }
        });
    }
    ~StepActions() { SetProfileStepHook({}); }
    bool ran() const { return m_readDone || m_checkedDone; }
    int checks() const { return m_checks; }

  private:
    bool m_readDone = false, m_checkedDone = false;
    int m_checks = 0;
};

// Collects what the write hook reports while the object lives. The hook holds its address, so it
// must not be moved, and it has to outlive a pending write whose outcome is awaited.
class RecordedWrites {
  public:
    RecordedWrites() {
        SetProfileWriteHook([this](const ProfileWriteResult& r) { m_results.push_back(r); });
    }
    ~RecordedWrites() { SetProfileWriteHook({}); }
    const std::vector<ProfileWriteResult>& results() const { return m_results; }

  private:
    std::vector<ProfileWriteResult> m_results;
};

using ProfileWriteTest = qxtest::ProfileFixture;

// Another program at work while the bar writes Location=5.
struct Disturbance {
    const char* name;
    // Runs at a write step with the file's path; empty for none.
    std::function<void(const std::string&)> atRead, atChecked;
    // Before the write, beside the file: links, modes, locks. Returns what to undo afterwards.
    std::function<std::function<void()>(const std::string&)> prepare;
    std::string expected; // the file afterwards
    const char* reason;   // nullptr: the write goes through
    // How often the final check before the rename passes: once when a change after the read is
    // caught there, before anything was replaced. 0: not counted.
    int checks = 0;
    bool pending = false; // the write must wait for another program's writer to close
    bool inPlace = false; // the file keeps its inode
    // Selects how the bar looks for other programs that have the file open; one row below switches
    // to the scan of /proc.
    WriterCheck check = WriterCheck::Lease;
};

// A row runs in a fixed order: fresh file, prepare, write with the step actions installed, wait
// for the outcome, undo, join the savers, and only then compare the bytes.
TEST_F(ProfileWriteTest, DisturbancesDuringAWriteKeepTheUsersBytesOrReportTheFailure) {
    // Rows are filled in by position: name, atRead, atChecked, prepare, expected, reason, checks,
    // pending, inPlace, check. A row that needs a late field must spell out those before it, and a
    // field inserted in the middle shifts the rest.
    const Disturbance rows[] = {
        {"an in-place save after the read",
         [](const std::string& f) { saveInPlace(f, kEdited); },
         {},
         {},
         withLocation(kEdited),
         nullptr,
         1},
        {"a writer opening between the last check and the rename",
         {},
         [](const std::string& f) {
             // Its open waits for the bar's lease; the bar sees the wait after the exchange.
             rowWriters().emplace_back([f] { saveInPlace(f, kEdited); });
             // The action must not return before the other open is really waiting. Otherwise the
             // exchange could be over before the writer arrives, and the row would test an
             // ordinary save after a write.
             QElapsedTimer waited;
             waited.start();
             while (!leaseBreaking() && waited.elapsed() < 2000)
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             EXPECT_TRUE(leaseBreaking()) << "the writer's open did not wait for the lease";
         },
         {},
         withLocation(kEdited),
         nullptr,
         0,
         true},
        {"a rename-save landing between the last check and the rename",
         {},
         [](const std::string& f) {
             // Replacing the name with a new inode gets past anything the bar holds on the old
             // one. The first Checked step counts 1 and runs this action, and the repeated write
             // passes the check again, hence the expected count of 2.
             const std::string other = f + ".saved";
             qxtest::writeFile(QString::fromStdString(other), QByteArray::fromStdString(kEdited));
             ASSERT_EQ(::rename(other.c_str(), f.c_str()), 0);
         },
         {},
         withLocation(kEdited),
         nullptr,
         2},
        {"a same-size edit right after the read",
         [](const std::string& f) { saveInPlace(f, kSameSize); },
         {},
         {},
         withLocation(kSameSize),
         nullptr,
         1},
        {"a save that truncates, then writes after a pause",
         [](const std::string& f) {
             // The truncation happens inside the Read step, and the text follows about 10 ms later
             // from a detached thread. The thread uses just its own copy of fd and the
             // namespace-scope kEdited, so nothing local to the lambda is needed after it returns.
             const int fd = ::open(f.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
             std::thread([fd] {
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
                 [[maybe_unused]] ssize_t n = ::write(fd, kEdited.data(), kEdited.size());
                 ::close(fd);
             }).detach();
         },
         {},
         {},
         withLocation(kEdited),
         nullptr},
        {"a saver that keeps the file empty for longer than the bar waits",
         {},
         {},
         [](const std::string& f) {
             saveInPlace(f, "");
             // std::function needs a copyable target and std::thread can only be moved, so the
             // thread is shared through a pointer. The undo step joins it before the file is
             // compared.
             auto saver = std::make_shared<std::thread>([f] {
                 const auto end =
                     std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
                 while (std::chrono::steady_clock::now() < end) {
                     // Each pass truncates the file, gives it new times and closes it at once. The
                     // file thus keeps changing for 1.5 s although no writer holds it open for
                     // long, which is why this row expects a failure and not a pending write.
                     const int fd = ::open(f.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
                     ::futimens(fd, nullptr);
                     ::close(fd);
                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                 }
             });
             return std::function<void()>([saver] { saver->join(); });
         },
         std::string(),
         "The file kept changing while it was saved"},
        {"a writer that truncated and saves 1 s late",
         {},
         {},
         [](const std::string& f) {
             // With 0 bytes before the pause the file is empty but held open. The saver needs 1000
             // ms and the bar waits up to 2000 ms, so the write is first pending and then lands on
             // the finished text.
             slowSave(f, 0, std::chrono::milliseconds(1000));
             return std::function<void()>();
         },
         withLocation(kEdited),
         nullptr,
         0,
         true},
        {"a writer that pauses 1 s half-way",
         {},
         {},
         [](const std::string& f) {
             // kEdited has 192 bytes, so the first 96 are on disk during the pause and the file
             // breaks off inside Button_01, after "Left=Term,xterm,,NOR". Writing at that moment
             // would work from a text without the last two buttons.
             slowSave(f, kEdited.size() / 2, std::chrono::milliseconds(1000));
             return std::function<void()>();
         },
         withLocation(kEdited),
         nullptr,
         0,
         true},
        {"a writer that pauses 1 s half-way, found in /proc (no lease granted)",
         {},
         {},
         [](const std::string& f) {
             // The same saver as in the row before; only the last field differs, so the two ways
             // of finding a writer must give the same outcome.
             slowSave(f, kEdited.size() / 2, std::chrono::milliseconds(1000));
             return std::function<void()>();
         },
         withLocation(kEdited),
         nullptr,
         0,
         true,
         false,
         WriterCheck::ProcessScan},
        {"a writer that pauses 1 s half-way in a hard-linked file",
         {},
         {},
         [](const std::string& f) {
             // The second name is made before the saver opens the file, so the bar finds a link
             // count of 2 and a writer at once. A rename would leave the other name, and the
             // saver, on the old inode.
             const std::string other = f + ".link";
             EXPECT_EQ(::link(f.c_str(), other.c_str()), 0);
             slowSave(f, kEdited.size() / 2, std::chrono::milliseconds(1000));
             return std::function<void()>([other] { ::unlink(other.c_str()); });
         },
         withLocation(kEdited),
         nullptr,
         0,
         true,
         true},
        {"a writer holding the file open for longer than the bar waits",
         {},
         {},
         [](const std::string& f) {
             // 3000 ms is longer than the 2000 ms the bar waits, so the write is given up. The
             // saver still finishes, and the expected text is its own, with Location left at 1.
             slowSave(f, kEdited.size() / 2, std::chrono::milliseconds(3000));
             return std::function<void()>(joinRowWriters);
         },
         kEdited,
         "another program is writing it",
         0,
         true},
        {"owned by another user and group, mode 0664 (as root)",
         {},
         {},
         [](const std::string& f) {
             // Without root the ownership cannot be changed; the row then runs as an undisturbed
             // write and still has to yield the same text.
             if (::geteuid() != 0)
                 return std::function<void()>();
             EXPECT_EQ(::chown(f.c_str(), 4242, 4343), 0);
             // 02664 includes the set-group-ID bit, so the comparison under 07777 after the write
             // also shows whether the special bits are kept.
             EXPECT_EQ(::chmod(f.c_str(), 02664), 0);
             // Used as a check rather than an undo: it runs after the outcome is in, while the
             // file still exists.
             return std::function<void()>([f] {
                 const struct stat st = statOf(f);
                 EXPECT_EQ(st.st_uid, 4242u);
                 EXPECT_EQ(st.st_gid, 4343u);
                 EXPECT_EQ(st.st_mode & 07777, 02664u);
             });
         },
         withLocation(kUser),
         nullptr},
        {"a second hard link",
         {},
         {},
         [](const std::string& f) {
             const std::string other = f + ".link";
             EXPECT_EQ(::link(f.c_str(), other.c_str()), 0);
             // Reads through the second name after the write. It shows the new Location only if
             // both names still lead to the same inode.
             return std::function<void()>([other] {
                 EXPECT_EQ(qxtest::readFile(QString::fromStdString(other)).toStdString(),
                           withLocation(kUser))
                     << "the other name no longer sees the file";
                 ::unlink(other.c_str());
             });
         },
         withLocation(kUser),
         nullptr,
         0,
         false,
         true},
        {"mode 0444 (also as root)",
         {},
         {},
         [](const std::string& f) {
             ::chmod(f.c_str(), 0444);
             // Root may open a 0444 file for writing, so the expected refusal has to come from
             // looking at the mode and not from a failed open.
             return std::function<void()>([f] { ::chmod(f.c_str(), 0644); });
         },
         kUser,
         "The file is read-only"},
        {"a lock held by another program",
         {},
         {},
         [](const std::string& f) {
             // Puts a dot before the file name and .lock after it: /home/u/disturbed.ini gives
             // /home/u/.disturbed.ini.lock. This has to match the name the bar locks, or the row
             // would block nobody.
             const std::string lockName =
                 f.substr(0, f.rfind('/') + 1) + "." + f.substr(f.rfind('/') + 1) + ".lock";
             const int fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
             // flock belongs to the open file description, so a separate open of the same lock
             // file conflicts even within one process. That lets the test stand in for another
             // program.
             EXPECT_EQ(::flock(fd, LOCK_EX), 0);
             // Closing the descriptor releases the lock, which has to be held until the write has
             // been refused.
             return std::function<void()>([fd] { ::close(fd); });
         },
         kUser,
         "The file is locked by another program"},
    };
    // Long enough for the one-second writers, short enough for a test.
    SetProfileWriterCheck(WriterCheck::Lease, std::chrono::milliseconds(2000));
    for (const Disturbance& row : rows) {
        SCOPED_TRACE(row.name);
        // Set again for each row, since a row may ask for the scan of /proc and the setting would
        // otherwise carry over to the next one.
        SetProfileWriterCheck(row.check, std::chrono::milliseconds(2000));
        const std::string file = put("disturbed.ini", kUser);
        // Taken before prepare, whose links, modes and in-place saves leave the inode as it is, so
        // a later difference comes from the write.
        const ino_t inode = statOf(file).st_ino;
        const std::function<void()> undo = row.prepare ? row.prepare(file) : nullptr;
        // Declared outside the block below, so it is still listening when a pending write ends
        // after the step actions are gone.
        RecordedWrites recorded;
        ProfileWriteResult result;
        {
            // An absent action is passed on as an empty function. A lambda wrapped round it would
            // look callable and throw when the step is reached.
            StepActions steps(row.atRead ? [&] { row.atRead(file); } : std::function<void()>(),
                              row.atChecked ? [&] { row.atChecked(file); }
                                            : std::function<void()>());
            result = WriteProfileEntry("Options", "Location", "5", q(file));
            if (row.atRead || row.atChecked) {
                EXPECT_TRUE(steps.ran()) << "the disturbance never ran";
            }
            if (row.checks) {
                EXPECT_EQ(steps.checks(), row.checks);
            }
        }
        // Checked in one direction only: a row without pending makes no claim on whether the write
        // had to wait.
        if (row.pending) {
            EXPECT_TRUE(result.pending) << "the write did not wait for the writer";
            EXPECT_TRUE(result.ok) << "a pending write is no failure yet";
            // The file still holds the other program's bytes at this point, so a value of 5 can
            // come only from the edit that is waiting.
            char value[8];
            GetPrivateProfileStringA("Options", "Location", "", value, 8, file.c_str());
            EXPECT_STREQ(value, "5") << "reads see the pending write";
        }
        waitForOutcome(recorded);
        ASSERT_EQ(recorded.results().size(), 1u) << "every write is reported to the hook";
        const ProfileWriteResult& outcome = recorded.results()[0];
        EXPECT_EQ(outcome.ok, row.reason == nullptr) << outcome.reason.toStdString();
        if (row.reason) {
            EXPECT_EQ(outcome.reason, row.reason);
        }
        // The call and the hook must agree when the write ended at once. A pending result carries
        // no final reason, so it is left out.
        if (!result.pending) {
            EXPECT_EQ(result.reason, outcome.reason);
        }
        EXPECT_FALSE(HasPendingProfileWrite(q(file)));
        // Comes after the outcome, so locks and read-only modes last through the whole write, and
        // before the comparison, so savers owned by the undo step have ended.
        if (undo)
            undo();
        // A saver still running could change the file between the outcome and the comparison
        // below.
        joinRowWriters();
        EXPECT_EQ(contents(file), row.expected);
        if (row.inPlace) {
            EXPECT_EQ(statOf(file).st_ino, inode) << "a linked file is written in place";
        }
        // Neither the temporary copy nor the journal may stay behind, whether the write succeeded,
        // failed or had to wait.
        EXPECT_FALSE(QFile::exists(m_home.file(".disturbed.ini.tmp")));
        EXPECT_FALSE(QFile::exists(m_home.file(".disturbed.ini.journal")));
        // The next row then starts on a new file and does not inherit an owner, a mode or a second
        // link.
        QFile::remove(q(file));
    }
    // The setting is process-wide, so the later tests need the default waiting time back.
    SetProfileWriterCheck(WriterCheck::Lease);
}

// Size and perhaps time stamp are the same before and after the edit, so a reader that trusts
// those two alone would miss it. Whether both fall into one time stamp step is a matter of luck,
// hence 20 rounds.
TEST_F(ProfileWriteTest, SameSizeEditsRightAfterAWriteAreSeenAndNeverReverted) {
    const std::string file = put("same.ini", kUser);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        saveInPlace(file, kUser);
        // Num_Buttons is 3 already, so the text stays as it is. The write and the read after it
        // make the bar look at the version with Term just before the edit.
        ASSERT_TRUE(WritePrivateProfileStringA("Options", "Num_Buttons", "3", file.c_str()));
        char value[64];
        GetPrivateProfileStringA("Button_01", "Left", "", value, 64, file.c_str());
        ASSERT_STREQ(value, "Term,xterm,,NORMAL");
        // Within the same timestamp step as the write, as fast as an editor can follow.
        saveInPlace(file, kSameSize);
        GetPrivateProfileStringA("Button_01", "Left", "", value, 64, file.c_str());
        EXPECT_STREQ(value, "Tirm,xterm,,NORMAL") << "a read did not see the edit";
        ASSERT_TRUE(WritePrivateProfileStringA("Options", "Location", "5", file.c_str()));
        // A write that started from remembered text would bring back Term and drop the user's
        // Tirm.
        EXPECT_EQ(contents(file), withLocation(kSameSize)) << "the edit was reverted";
        ASSERT_TRUE(WritePrivateProfileStringA("Options", "Location", "1", file.c_str()));
    }
}

// Mounts a small tmpfs in dir when this process may (root); false with the reason otherwise.
bool mountSmallFileSystem(const std::string& dir, std::string& why) {
    if (::geteuid() != 0) {
        why = "needs root to mount a small tmpfs";
        return false;
    }
    QDir().mkpath(QString::fromStdString(dir));
    // Root inside a container may still be refused, so a failed mount is reported with its error
    // and the test is skipped.
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
        why = std::string("mount: ") + std::strerror(errno);
        return false;
    }
    return true;
}

TEST_F(ProfileWriteTest, AFullDiskFailsTheWriteAndKeepsTheFile) {
    const std::string dir = path("small");
    std::string why;
    if (!mountSmallFileSystem(dir, why))
        GTEST_SKIP() << why;
    // Declared only once the mount has succeeded. The destructor also runs when an ASSERT leaves
    // the test early, and MNT_DETACH takes the mount out of the tree even if something in it is
    // still open.
    struct Unmount {
        std::string dir;
        ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
    } unmount{dir};
    const std::string file = dir + "/full.ini";
    // 157 bytes of kUser and the padded section make 20168 bytes, 5 pages of 4 KiB. With the
    // 30000-byte value the file grows to about 50 KB or 13 pages, so old and new together need 18
    // of the 16 pages in 64 KiB.
    const std::string text = kUser + "[Pad]\r\nx=" + std::string(20000, 'p') + "\r\n";
    qxtest::writeFile(q(file), QByteArray::fromStdString(text));
    const std::string big(30000, 'v');
    // By rename (a second copy does not fit) and, for a linked file, in place.
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "in place" : "by rename");
        // The second round uses the same file, which the first must have left intact. From here on
        // it has two names and cannot simply be replaced.
        if (linked) {
            ASSERT_EQ(::link(file.c_str(), (file + ".link").c_str()), 0);
        }
        // The linked file is written in place, so the old copy's room is used again and the new
        // text alone would fit. The filler takes 8 pages beside the file's 5, which leaves 3, too
        // few for the growth.
        const std::string filler = dir + "/filler";
        // Fill all but a little of the space left.
        if (linked)
            qxtest::writeFile(q(filler), QByteArray(30000, 'f'));
        const ProfileWriteResult result = WriteProfileEntry("Options", "Big", q(big), q(file));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        // The whole old text must still be there: running out of space in the middle must not
        // leave a file cut short or half rewritten.
        EXPECT_EQ(contents(file), text);
        EXPECT_FALSE(QFile::exists(q(dir + "/.full.ini.tmp")));
        QFile::remove(q(filler));
    }
}

// The file is replaced while the bar runs: after a first read and write went through.
struct Replacement {
    const char* name;
    std::function<void(const std::string&)> replace;
    const char* reason; // nullptr: the write goes through
    std::string after;  // the file's bytes afterwards, when it is one
};

// The good read and write at the start of each row matter: the bar has already seen a regular file
// under this name and must notice that it has become something else.
TEST_F(ProfileWriteTest, AFileReplacedByAnOddOneGivesAClearMessageAndNoHang) {
    const Replacement rows[] = {
        {"a directory",
         [](const std::string& f) { ASSERT_TRUE(QDir().mkdir(QString::fromStdString(f))); },
         "Is a directory", ""},
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         "It is not a regular file", ""},
        {"a symbolic link loop",
         [](const std::string& f) { ASSERT_EQ(::symlink(f.c_str(), f.c_str()), 0); },
         "Too many levels of symbolic links", ""},
        {"an empty file",
         [](const std::string& f) { qxtest::writeFile(QString::fromStdString(f), {}); }, nullptr,
         "[Options]\r\nLocation=5\r\n"},
    };
    for (const Replacement& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = put("odd.ini", kUser);
        ASSERT_TRUE(WritePrivateProfileStringA("Options", "Location", "2", file.c_str()));
        char value[64];
        // The result is the length of the value read, 1 for "2".
        ASSERT_EQ(GetPrivateProfileStringA("Options", "Location", "", value, 64, file.c_str()), 1);
        ASSERT_TRUE(QFile::remove(q(file)));
        row.replace(file);

        RecordedWrites recorded;
        QElapsedTimer timer;
        timer.start();
        // The odd files cannot be read as a profile and the empty one has no such key, so in all
        // rows the default 7 comes back.
        EXPECT_EQ(GetPrivateProfileIntA("Options", "Location", 7, file.c_str()), 7);
        const ProfileWriteResult result = WriteProfileEntry("Options", "Location", "5", q(file));
        // Opening a FIFO without O_NONBLOCK waits for a peer that never comes, so both the read
        // and the write have to avoid that.
        EXPECT_LT(timer.elapsed(), 2000) << "no hang";
        EXPECT_EQ(result.ok, row.reason == nullptr);
        EXPECT_EQ(result.reason, row.reason ? QString(row.reason) : QString());
        EXPECT_EQ(result.file, q(file));
        ASSERT_EQ(recorded.results().size(), 1u);
        struct stat st;
        // lstat looks at the name itself; stat would follow the looping link and fail. Anything
        // that is not a regular file, and a missing name too, is allowed only in a row that
        // expects a failure.
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            EXPECT_EQ(contents(file), row.after);
        } else {
            EXPECT_TRUE(row.reason) << "the odd file was replaced";
        }
        // The directory must be empty as well as present, since a write could have left a
        // temporary file inside. The other kinds of file are removed with unlink, which does not
        // follow the link.
        if (::lstat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            EXPECT_TRUE(QDir(q(file)).isEmpty());
            QDir().rmdir(q(file));
        } else {
            ::unlink(file.c_str());
        }
    }
}

// One WritePrivateProfileString call of a batch sequence.
struct Op {
    // As in the Windows call, a null key deletes the whole section and a null value deletes the
    // key. A null section appears only among the refused calls.
    const char* section;
    const char* key;
    const char* value;
};

struct BatchCase {
    const char* name;
    std::optional<std::string> before; // nullopt: no file
    std::vector<Op> ops;
};

// The table holds no expected bytes. The same calls are made one by one on single.ini, and that
// file, its reads and its return values are the measure for the batch.
TEST_F(ProfileWriteTest, ABatchLeavesTheBytesOfTheSingleWritesInOneRename) {
    const BatchCase cases[] = {
        {"keys in several sections",
         kUser,
         {{"Button_01", "Right", "XTerm,xterm,,MIN"},
          {"Options", "Num_Buttons", "4"},
          {"Button_03", "Left", "Edit,gedit,,MAX"},
          {"button_03", "ICON", "/e.png,0"},
          {"Button_01", "Icon", ""}}},
        {"a section rewritten whole, as the start-up editor does",
         kUser,
         {{"Startup", nullptr, nullptr},
          {"Startup", "00", "Clock,xclock,,NORMAL"},
          {"Startup", "01", "Term,xterm,,MIN"},
          {"Startup", nullptr, nullptr},
          {"Startup", "00", "Only,xeyes,,NORMAL"}}},
        {"write then delete, delete then write",
         kUser,
         {{"Button_02", "Left", nullptr},
          {"Button_02", "Left", "Back,pcmanfm,,NORMAL"},
          {"Options", "New", "1"},
          {"Options", "New", nullptr},
          {"Button_00", nullptr, nullptr}}},
        {"values already there",
         kUser,
         {{"Options", "Location", "1"}, {"Button_00", "Left", "About"}}},
        {"a change and its undoing",
         kUser,
         {{"Options", "Location", "3"}, {"Options", "Location", "1"}}},
        {"refused calls among good ones",
         kUser,
         {{nullptr, "k", "v"},
          {"Options", "Bad", "a\r\n[x]"},
          {"Options", "Good", "yes"},
          {"Options\n", "k", "v"}}},
        {"deletes on a missing file create nothing",
         std::nullopt,
         {{"s", "k", nullptr}, {"s", nullptr, nullptr}}},
        {"a missing file created, then changed",
         std::nullopt,
         {{"s", "k", nullptr}, {"s", "k", "v"}, {"t", "a", "1"}, {"s", "k", nullptr}}},
        {"an empty file", std::string(), {{"Options", "Location", "2"}}},
        {"LF line ends and odd spacing",
         std::string("[a]\n  K = old \n; c\n\n[b]\ny=1"),
         {{"A", "k", "new"}, {"b", "z", "2"}, {"c", "w", "3"}, {"a", "j", "4"}}},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string single = path("single.ini"), batched = path("batched.ini");
        QFile::remove(q(single));
        QFile::remove(q(batched));
        if (c.before) {
            put("single.ini", *c.before);
            put("batched.ini", *c.before);
        }
        std::vector<std::string> singleReads, batchReads;
        // Null names are replaced because the Windows read call answers them with a list of names
        // and not a value. The default "(none)" tells a missing key from one that is present with
        // an empty value, as after writing Icon empty.
        const auto readBack = [](const std::string& file, const Op& op) {
            char value[256];
            GetPrivateProfileStringA(op.section ? op.section : "none", op.key ? op.key : "none",
                                     "(none)", value, 256, file.c_str());
            return std::string(value);
        };
        std::vector<bool> singleResults;
        // Run before RecordedWrites exists, so the reports of the single writes do not enter the
        // count at the end.
        for (const Op& op : c.ops) {
            singleResults.push_back(
                WritePrivateProfileStringA(op.section, op.key, op.value, single.c_str()));
            singleReads.push_back(readBack(single, op));
        }
        const ino_t inode = c.before ? statOf(batched).st_ino : 0;
        RecordedWrites recorded;
        {
            ProfileBatch batch(q(batched));
            for (std::size_t i = 0; i < c.ops.size(); ++i) {
                const Op& op = c.ops[i];
                EXPECT_EQ(WritePrivateProfileStringA(op.section, op.key, op.value, batched.c_str()),
                          singleResults[i])
                    << "op " << i;
                batchReads.push_back(readBack(batched, op));
            }
            // A file that did not exist must still not exist here, although the reads above
            // already saw the new values.
            EXPECT_EQ(QFile::exists(q(batched)), c.before.has_value());
            if (c.before) {
                EXPECT_EQ(contents(batched), *c.before) << "a batch writes only at its commit";
            }
            // Committed by hand to get the result. The destructor follows at the end of the block
            // and must not report a second time, or the count below would be one too high.
            const ProfileWriteResult result = batch.commit();
            EXPECT_TRUE(result.ok) << result.reason.toStdString();
        }
        EXPECT_EQ(batchReads, singleReads) << "reads inside the batch see its writes";
        EXPECT_EQ(QFile::exists(q(batched)), QFile::exists(q(single)));
        EXPECT_EQ(contents(batched), contents(single));
        // Applies to the rows whose calls cancel out or repeat what is there: putting a new file
        // in place would change the inode even with equal bytes.
        if (c.before && contents(single) == *c.before) {
            EXPECT_EQ(statOf(batched).st_ino, inode) << "an unchanged file is not rewritten";
        }
        // One commit is one rewrite: the refused calls are reported singly, the commit once.
        std::size_t refused = 0;
        for (bool ok : singleResults)
            refused += !ok;
        // A commit is reported even if it had nothing to write. With three of four calls refused,
        // for instance, the hook must have been called 4 times.
        EXPECT_EQ(recorded.results().size(), refused + 1);
    }
}

TEST_F(ProfileWriteTest, ABatchFailureIsReportedAndNestedBatchesWriteOnce) {
    const std::string file = put("nested.ini", kUser);
    {
        ProfileBatch outer(q(file));
        WritePrivateProfileStringA("Options", "A", "1", file.c_str());
        {
            ProfileBatch inner(q(file));
            WritePrivateProfileStringA("Options", "B", "2", file.c_str());
            // Succeeds without touching the disk, so a good result of an inner commit does not
            // mean that the edits are saved.
            EXPECT_TRUE(inner.commit().ok);
        }
        EXPECT_EQ(contents(file), kUser) << "the inner batch hands its edits to the outer one";
        // Left to the destructor: the scope's end commits.
    }
    char value[16];
    GetPrivateProfileStringA("Options", "B", "", value, 16, file.c_str());
    EXPECT_STREQ(value, "2");
    GetPrivateProfileStringA("Options", "A", "", value, 16, file.c_str());
    EXPECT_STREQ(value, "1");

    const std::string before = contents(file);
    ::chmod(file.c_str(), 0444);
    RecordedWrites recorded;
    ProfileBatch batch(q(file));
    // The call returns true on a read-only file because a batch merely collects it. Callers learn
    // of the failure from commit or from the hook.
    EXPECT_TRUE(WritePrivateProfileStringA("Options", "C", "3", file.c_str()));
    const ProfileWriteResult result = batch.commit();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "The file is read-only");
    ASSERT_EQ(recorded.results().size(), 1u);
    EXPECT_EQ(recorded.results()[0].reason, "The file is read-only");
    EXPECT_EQ(contents(file), before);
    // The failed edits are not kept for another try, so the destructor does not attempt them again
    // either.
    EXPECT_TRUE(batch.commit().ok) << "a second commit has nothing left to write";
}

// The two values differ in length, about 201 KB against 301 KB for the whole file, and sections
// stand before and after the rewritten one. A mixture, a cut tail or a lost neighbour therefore
// matches none of the three accepted texts.
TEST_F(ProfileWriteTest, AKilledBatchLeavesTheOldOrTheNewFile) {
    constexpr int kKeys = 200;
    const auto fileWith = [](const std::string& value) {
        std::string text = "[a]\r\nbefore=1\r\n[s]\r\n";
        for (int k = 0; k < kKeys; ++k)
            text += "k" + std::to_string(k) + "=" + value + "\r\n";
        return text + "[z]\r\nafter=1\r\n";
    };
    const std::string first(1000, 'A'), second(1500, 'B');
    const std::string file = put("batch-atomic.ini", fileWith("start"));
    const int changed = qxtest::KillWriterAtRandom(
        q(file), 30, std::chrono::microseconds(40000), 20240611,
        [&](int i) {
            // Runs in the writer that gets killed. Even i writes the second value and odd i the
            // first, so successive batches really change the file.
            ProfileBatch batch(q(file));
            for (int k = 0; k < kKeys; ++k)
                WritePrivateProfileStringA("s", ("k" + std::to_string(k)).c_str(),
                                           (i % 2 ? first : second).c_str(), file.c_str());
            batch.commit();
        },
        {QByteArray::fromStdString(fileWith("start")), QByteArray::fromStdString(fileWith(first)),
         QByteArray::fromStdString(fileWith(second))});
    // Guards against an empty success: if the writer were killed too early each time, the starting
    // text would remain and the test would pass without having tried anything.
    EXPECT_GT(changed, 0) << "no batch ever went through";
}

} // namespace

namespace {

TEST_F(ProfileWriteTest, AKilledInPlaceWriteOfAHardLinkedFileIsWholeAfterTheNextStart) {
    constexpr int kKeys = 200;
    const auto fileWith = [](const std::string& value) {
        std::string text = "[a]\r\nbefore=1\r\n[s]\r\n";
        for (int k = 0; k < kKeys; ++k)
            text += "k" + std::to_string(k) + "=" + value + "\r\n";
        return text + "[z]\r\nafter=1\r\n";
    };
    const std::string first(1000, 'A'), second(1500, 'B');
    const std::string file = put("linked-atomic.ini", fileWith("start"));
    const std::string other = file + ".link";
    // Two names on one inode rule out the rename, so the bytes are overwritten where they are and
    // a kill can strike in the middle.
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    const ino_t inode = statOf(file).st_ino;
    // Unlike the rename test, this one passes a last function that recovers the file as the next
    // start does. A half-written file is acceptable before it, because the journal holds the text
    // to finish with.
    const int changed = qxtest::KillWriterAtRandom(
        q(file), 40, std::chrono::microseconds(30000), 20270102,
        [&](int i) {
            ProfileBatch batch(q(file));
            for (int k = 0; k < kKeys; ++k)
                WritePrivateProfileStringA("s", ("k" + std::to_string(k)).c_str(),
                                           (i % 2 ? first : second).c_str(), file.c_str());
            batch.commit();
        },
        {QByteArray::fromStdString(fileWith("start")), QByteArray::fromStdString(fileWith(first)),
         QByteArray::fromStdString(fileWith(second))},
        [&] { RecoverProfileFile(q(file)); });
    EXPECT_GT(changed, 0) << "no write ever went through";
    // Fails if the write or the recovery ever put a new file under the name, which would also cut
    // off the second link.
    EXPECT_EQ(statOf(file).st_ino, inode) << "the file was replaced, not written in place";
    EXPECT_EQ(contents(other), contents(file)) << "the other name no longer sees the file";
    EXPECT_FALSE(QFile::exists(m_home.file(".linked-atomic.ini.journal")));
}

// What the next start finds beside the file, and what it leaves.
struct Leftover {
    const char* name;
    std::function<void(const std::string& file, const std::string& dir)> leave;
    bool rewritten; // the file holds the journal's text afterwards
};

// Covers both sides of recovery: a journal that is whole and belongs to this state of the file is
// replayed, and any other leftover is removed without changing the user's bytes.
TEST_F(ProfileWriteTest, TheNextStartCleansWhatAKilledWriterLeft) {
    const std::string newText = withLocation(kUser);
    // dir has to end in a slash, since the rows join names to it directly. The journal is named
    // after the last part of the path, here left.ini.
    const auto journalOf = [](const std::string& file, const std::string& dir) {
        return ProfileJournalPath(dir, file.substr(file.rfind('/') + 1));
    };
    const Leftover rows[] = {
        {"a temporary file, a full copy",
         [](const std::string& file, const std::string& dir) {
             qxtest::writeFile(QString::fromStdString(dir + ".left.ini.tmp"),
                               QByteArray::fromStdString(contents(file)));
         },
         false},
        {"a whole journal of this file",
         [&](const std::string& file, const std::string& dir) {
             // A false result is the good one: it stands for no error, and the row relies on the
             // journal being there.
             EXPECT_FALSE(WriteProfileJournal(journalOf(file, dir), dir, statOf(file), newText));
         },
         true},
        {"a journal cut short",
         [&](const std::string& file, const std::string& dir) {
             const std::string journal = journalOf(file, dir);
             EXPECT_FALSE(WriteProfileJournal(journal, dir, statOf(file), newText));
             // Loses the last 10 bytes, as when the writer was killed while still writing the
             // journal. The file itself has not been touched at that stage, so its old text is the
             // right one.
             ASSERT_EQ(::truncate(journal.c_str(), off_t(statOf(journal).st_size - 10)), 0);
         },
         false},
        {"a journal of another file",
         [&](const std::string& file, const std::string& dir) {
             // The journal lies under the name that belongs to left.ini but records the identity
             // of other.ini. Replaying it by name alone would put a foreign text into the user's
             // file.
             const std::string other = dir + "other.ini";
             qxtest::writeFile(QString::fromStdString(other), "[x]\r\n");
             EXPECT_FALSE(WriteProfileJournal(journalOf(file, dir), dir, statOf(other), newText));
         },
         false},
        {"a journal the user's own later edit outdates",
         [&](const std::string& file, const std::string& dir) {
             const std::string journal = journalOf(file, dir);
             EXPECT_FALSE(WriteProfileJournal(journal, dir, statOf(file), newText));
             // utimensat takes the access time first and the modification time second. Moving the
             // second 60 s past the journal's own time makes the file the newer of the two, though
             // its bytes stay the same.
             timespec later[2] = {statOf(journal).st_mtim, statOf(journal).st_mtim};
             later[1].tv_sec += 60;
             ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
         },
         false},
    };
    const std::string dir = m_home.path().toStdString() + "/";
    for (const Leftover& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = put("left.ini", kUser);
        row.leave(file, dir);
        RecoverProfileFile(q(file));
        // Only the whole, matching journal may bring in the new text; after the other four
        // leftovers the file must read exactly as put there.
        EXPECT_EQ(contents(file), row.rewritten ? newText : kUser);
        EXPECT_FALSE(QFile::exists(m_home.file(".left.ini.tmp")));
        EXPECT_FALSE(QFile::exists(m_home.file(".left.ini.journal")));
    }
    // The next write replays a journal as the start does.
    const std::string file = put("left.ini", kUser);
    // Location=7 differs from both the 1 in the file and the 5 used in the rows, so it can come
    // only from this journal.
    EXPECT_FALSE(
        WriteProfileJournal(journalOf(file, dir), dir, statOf(file), withLocation(kUser, "7")));
    // Num_Buttons is 3 already, so this write alone would change nothing; the difference checked
    // below comes from the replay.
    ASSERT_TRUE(WritePrivateProfileStringA("Options", "Num_Buttons", "3", file.c_str()));
    EXPECT_EQ(contents(file), withLocation(kUser, "7"));
}

// A group-writable file of another owner, written by a member of its group who may not give a new
// file that owner: written in place, owner, group and mode kept, and the writer check, without a
// lease, looks through /proc.
TEST_F(ProfileWriteTest, AGroupMemberWritingAnotherUsersFileKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another owner and to become a group member";
    // mkdtemp writes the chosen name into this array, so it must be a writable char array and not
    // a pointer to a literal.
    char dirTemplate[] = "/tmp/qxbar-owner-XXXXXX";
    ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    // mkdtemp makes the directory with mode 0700. The member needs to enter it and to create files
    // beside the profile, hence 0777.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const std::string file = dir + "/shared.ini";
    qxtest::writeFile(QString::fromStdString(file), QByteArray::fromStdString(kUser));
    constexpr uid_t kOwner = 4242, kMember = 4343;
    constexpr gid_t kGroup = 4444;
    ASSERT_EQ(::chown(file.c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    const ino_t inode = statOf(file).st_ino;

    // Giving up root cannot be taken back within the process, so it is done in a child and the
    // test keeps its rights for the checks and the clean-up.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const gid_t groups[] = {kGroup};
        // The order is fixed: after setuid the process may no longer change its groups. Exit code
        // 2 means that the change of identity failed, 1 that the write did.
        if (::setgroups(1, groups) != 0 || ::setgid(kGroup) != 0 || ::setuid(kMember) != 0)
            ::_exit(2);
        ::_exit(WriteProfileEntry("Options", "Location", "5", q(file)).ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The raw status is printed; on Linux exit code 1 appears as 256 and exit code 2 as 512.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const struct stat st = statOf(file);
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    // A renamed file would be a new inode owned by the member, who cannot give it to the owner, so
    // writing in place is what keeps the ownership.
    EXPECT_EQ(st.st_ino, inode) << "written in place";
    EXPECT_EQ(contents(file), withLocation(kUser));
    QDir(QString::fromStdString(dir)).removeRecursively();
}

} // namespace
