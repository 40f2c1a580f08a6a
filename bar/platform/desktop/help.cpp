// WinHelp's part is played by a small browser window over the shipped HTML pages.
#include "platform/desktop/help.h"

#include "platform/system/program.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace qxbar {

namespace {

// The context number is stored on the form itself, so InstallF1Help, HelpContext and the F1
// shortcut share it without keeping a table of forms.
const char* const kContextProperty = "qxbarHelpContext";
const char* const kShortcutName = "qxbarF1Help";

struct ContextPage {
    int context;
    const char* page;
};

// The dialogs' help context numbers; keep in step with the links on index.html.
const ContextPage kPages[] = {
    {300, "startup_group.html"},  {400, "button_setup.html"},  {500, "bar_setup.html"},
    {600, "select_program.html"}, {800, "enter_program.html"}, {900, "about.html"},
};

class HelpBrowserWindow : public QWidget {
  public:
    HelpBrowserWindow() {
        setWindowTitle(QStringLiteral("QXBar Help"));
        setAttribute(Qt::WA_QuitOnClose, false); // closing the help never ends the bar
        m_browser = new QTextBrowser(this);
        m_browser->setOpenLinks(true);
        m_browser->setOpenExternalLinks(true);
        m_browser->setSearchPaths({HelpDirectory()});
        auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
        auto* back = new QPushButton(QStringLiteral("&Back"), this);
        auto* forward = new QPushButton(QStringLiteral("&Forward"), this);
        // Both start disabled because there is no history yet; from then on the browser's
        // availability signals switch them.
        back->setEnabled(false);
        forward->setEnabled(false);
        // No row of kPages has context 0, so this resolves to index.html.
        connect(contents, &QPushButton::clicked, this, [this] { open(HelpPageForContext(0)); });
        connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
        connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
        connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(contents);
        buttons->addWidget(back);
        buttons->addWidget(forward);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(m_browser);
        resize(600, 480);
    }

    void open(const QString& page) {
        // fromLocalFile escapes characters such as '#' or '%' in the directory name, which a plain
        // URL string would read as syntax.
        m_browser->setSource(QUrl::fromLocalFile(HelpDirectory() + '/' + page));
        show();
        // show() leaves a minimized window minimized, so it has to be restored before raising it
        // has a visible effect.
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    }

  private:
    QTextBrowser* m_browser = nullptr;
};

// The window has no parent and is not deleted on close, so closing only hides it and the next
// request reuses it, history included. Should it be deleted, the QPointer turns null and openPage
// builds another.
QPointer<HelpBrowserWindow>& window() {
    static QPointer<HelpBrowserWindow> w;
    return w;
}

void openPage(const QString& page) {
    if (!window())
        window() = new HelpBrowserWindow;
    window()->open(page);
}

} // namespace

QString HelpDirectory() {
    return SharedDataDirectory() + QStringLiteral("/help");
}

// A known number counts only if its page is on disk: 500 gives bar_setup.html when that file
// exists, while 700, or 500 without the file, gives index.html.
QString HelpPageForContext(int context) {
    for (const ContextPage& p : kPages)
        if (p.context == context && QFileInfo::exists(HelpDirectory() + '/' + p.page))
            return QString::fromLatin1(p.page);
    return QStringLiteral("index.html");
}

void ShowHelp(int context) {
    openPage(HelpPageForContext(context));
}

void ShowTutorial() {
    openPage(QStringLiteral("tutorial.html"));
}

void InstallF1Help(QWidget* form, int context) {
    if (!form)
        return;
    // Set before the search for an existing shortcut, so that a repeated call still changes the
    // context: after 500 and then 600, the one shortcut opens the page for 600.
    form->setProperty(kContextProperty, context);
    // One shortcut per window that reads the context when pressed, so a form may change it.
    for (const QShortcut* s : form->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
        if (s->objectName() == QLatin1String(kShortcutName))
            return;
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), form);
    f1->setObjectName(QLatin1String(kShortcutName));
    f1->setContext(Qt::WindowShortcut);
    // With form as the connection's context object, the connection ends when the form is
    // destroyed, so the captured pointer is not used after that.
    QObject::connect(f1, &QShortcut::activated, form, [form] { ShowHelp(HelpContext(form)); });
}

int HelpContext(const QWidget* form) {
    // A window without the property yields an invalid QVariant, which toInt() turns into 0, the
    // contents page.
    return form ? form->property(kContextProperty).toInt() : 0;
}

QWidget* HelpWindow() {
    return window();
}

} // namespace qxbar
