// The help window and its pages: context numbers, F1, and pages whose links all lead
// somewhere.
#include "buttonbar/command_words.h"
#include "model/settings.h"
#include "platform/desktop/help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

using namespace qxbar;

namespace {

// Looks the browser up anew at each call and gives null while there is no help window, so tests
// check the result before they use it.
QTextBrowser* browser() {
    return HelpWindow() ? HelpWindow()->findChild<QTextBrowser*>() : nullptr;
}

// Activation comes through the event loop, so this turns it until the window is active or 200
// rounds, about 5 seconds at most, have passed. False means it never became active.
bool waitActive(QWidget* w) {
    for (int i = 0; i < 200 && QApplication::activeWindow() != w; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return QApplication::activeWindow() == w;
}

// A page that cannot be opened gives an empty text, which then fails the caller's check for a
// title or a word.
QString pageText(const QString& page) {
    QFile f(HelpDirectory() + '/' + page);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Numbers without a page of their own, here 700 and -1, lead to the contents page, as 0 does. Both
// the lookup and the page the window really shows are checked, and the page must contain text,
// since a source name alone would not prove that it loaded.
TEST(Help, ContextNumbersChooseThePage) {
    struct {
        int context;
        const char* page;
    } cases[] = {
        {0, "index.html"},           {300, "startup_group.html"},
        {400, "button_setup.html"},  {600, "select_program.html"},
        {800, "enter_program.html"}, {500, "bar_setup.html"},
        {700, "index.html"},         {-1, "index.html"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HelpPageForContext(c.context), c.page) << c.context;
        ShowHelp(c.context);
        ASSERT_NE(browser(), nullptr);
        EXPECT_EQ(browser()->source().fileName(), c.page) << c.context;
        EXPECT_FALSE(browser()->toPlainText().trimmed().isEmpty()) << c.page;
    }
    // Kept to compare with the window after ShowTutorial, which must change the page and not open
    // a second window.
    QWidget* window = HelpWindow();
    EXPECT_EQ(window->windowTitle(), "QXBar Help");
    EXPECT_TRUE(window->isVisible());
    ShowTutorial();
    EXPECT_EQ(HelpWindow(), window); // one help window, reused
    EXPECT_EQ(browser()->source().fileName(), "tutorial.html");
    window->close();
}

TEST(Help, F1OpensTheFormsContext) {
    QWidget form;
    InstallF1Help(&form, 400);
    EXPECT_EQ(HelpContext(&form), 400);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(waitActive(&form));
    // A help window left open by an earlier test is closed first. Otherwise the visibility check
    // below would pass without F1 having done anything.
    if (HelpWindow())
        HelpWindow()->close();
    // The key enters where the platform plugin would deliver it, so it takes the same way through
    // Qt as a real key press. Delivery is synchronous: the help is open when the call returns and
    // no waiting is needed.
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        form.windowHandle(), QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        form.windowHandle(), QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    ASSERT_NE(browser(), nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible());
    EXPECT_EQ(browser()->source().fileName(), "button_setup.html");
    HelpWindow()->close();
}

// Every page can be reached from the contents and every link names a page that exists.
TEST(Help, PagesLinkTogether) {
    const QStringList pages = QDir(HelpDirectory()).entryList({"*.html"}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    // The first group is the page without its anchor: "commands.html#x" gives commands.html, and
    // "#x" gives an empty target, skipped below. A colon is not allowed in it, so links with a
    // scheme such as mailto: do not match at all.
    static const QRegularExpression href(R"(href="([^"#:]*)(#[^"]*)?")");
    // Pages are walked breadth first from the contents. A page enters this set when it is queued,
    // so pages that link to each other are read once and the walk ends.
    QSet<QString> reached{"index.html"};
    QStringList queue{"index.html"};
    while (!queue.isEmpty()) {
        const QString page = queue.takeFirst();
        const QString text = pageText(page);
        EXPECT_TRUE(text.contains("<title>")) << page.toStdString();
        for (const auto& m : href.globalMatch(text)) {
            const QString target = m.captured(1);
            if (target.isEmpty())
                continue;
            EXPECT_TRUE(QFileInfo::exists(HelpDirectory() + '/' + target))
                << page.toStdString() << " links to missing " << target.toStdString();
            if (!reached.contains(target)) {
                reached.insert(target);
                queue.append(target);
            }
        }
    }
    // The opposite check: a page that lies in the directory but was not met on the walk cannot be
    // reached by a reader.
    for (const QString& page : pages)
        EXPECT_TRUE(reached.contains(page)) << page.toStdString() << " is not linked";
}

// Ties the help to the code: a word added to CommandWords() fails here until commands.html has a
// table cell holding exactly that word.
TEST(Help, CommandPageNamesEveryWord) {
    const QString text = pageText("commands.html");
    for (const QString& word : CommandWords())
        EXPECT_TRUE(text.contains("<td>" + word + "</td>")) << word.toStdString();
}
