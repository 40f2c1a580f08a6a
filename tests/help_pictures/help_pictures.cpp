// Not a test: draws the help pages' pictures of the dialogs from the real dialogs, offscreen,
// on a made-up home with the shipped configuration. Run by scripts/help-pictures.
#include "buttonbar/configuration.h"
#include "buttonbar/frm_bar.h"
#include "dialogs/frm_about.h"
#include "dialogs/frm_bar_setup.h"
#include "dialogs/frm_button_setup.h"
#include "dialogs/frm_change_icon.h"
#include "dialogs/frm_pm_import.h"
#include "dialogs/frm_selector.h"
#include "dialogs/frm_start_up_group.h"
#include "dialogs/frm_type_program.h"
#include "model/settings.h"
#include "platform/desktop/messagebox.h"
#include "platform/forms/form_support.h"
#include "platform/system/program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace qxbar;

namespace {

// Makes the missing parent folders first, so callers can name a file deep in the new home without
// preparing its folders. An existing file is replaced whole, which makeHome relies on when it
// rewrites qxbar.ini.
void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// HOME, the XDG folders and a small application menu, all inside root; false when the shipped
// configuration is not what the pictures expect.
bool makeHome(const QString& root, const QString& shipped, const QString& icons) {
    // main calls this before it constructs QApplication, so Qt and the dialogs already find the
    // made-up home when they look up these variables.
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/.local/share").toUtf8());
    qputenv("XDG_DATA_DIRS", (root + "/usr/share").toUtf8());
    qputenv("QXBAR_WINDOWS_DIR", (root + "/.config/qxbar/windows").toUtf8());
    QDir().mkpath(root + "/opt/qxbar");
    QFile::copy(shipped + "/qxbar.ini", root + "/opt/qxbar/qxbar.ini");
    // QFile::copy carries the source's permissions over, so the copy of a read-only shipped file
    // could not be opened for writing by write() below.
    QFile::setPermissions(root + "/opt/qxbar/qxbar.ini", QFile::ReadOwner | QFile::WriteOwner);
    QDir().mkpath(root + "/icons");
    QFile::copy(icons, root + "/icons/tools.dll");
    // The first button shows a picture of the icon file (the made-up home has no icon theme
    // for the shipped theme name).
    QFile ini(root + "/opt/qxbar/qxbar.ini");
    QByteArray text;
    if (ini.open(QIODevice::ReadOnly))
        text = ini.readAll();
    ini.close();
    // The shipped file may end its lines either way.
    const QByteArray end = text.contains("\r\n") ? "\r\n" : "\n";
    // The match is byte for byte: the Icon line must directly follow its section header, and the
    // closing line end keeps a longer value such as "utilities-terminal,01" from matching.
    const QByteArray themed = "[Button_01]" + end + "Icon=utilities-terminal,0" + end;
    if (!text.contains(themed))
        return false;
    // With root "/tmp/qxbar-help" the line becomes "Icon=/tmp/qxbar-help/icons/tools.dll,3", which
    // points at the icon file copied above.
    text.replace(themed, "[Button_01]" + end + "Icon=" + QFile::encodeName(root) +
                             "/icons/tools.dll,3" + end);
    write(root + "/opt/qxbar/qxbar.ini", text);
    const struct {
        const char* id;
        const char* body;
    } entries[] = {
        {"editor", "Name=Text Editor\nExec=sh\nCategories=Utility;\n"},
        {"calculator", "Name=Calculator\nExec=sh\nCategories=Utility;\n"},
        {"terminal", "Name=Terminal\nExec=sh\nCategories=Utility;\n"},
    };
    // The files land in the applications folder under the XDG_DATA_DIRS set above; the shared
    // header goes in front of each body, so editor.desktop starts "[Desktop Entry]",
    // "Type=Application", "Name=Text Editor".
    for (const auto& e : entries)
        write(root + "/usr/share/applications/" + e.id + ".desktop",
              QByteArray("[Desktop Entry]\nType=Application\n") + e.body);
    for (const char* name : {"Documents", "Music", "Pictures"})
        QDir().mkpath(root + "/" + name);
    write(root + "/notes.txt", "notes\n");
    return true;
}

// The made-up home at a fixed place, so the pictures show a short path that stays the same from
// run to run: made afresh, and refused when something not our own directory is there.
QString freshHome() {
    const QString root = QDir::tempPath() + "/qxbar-help";
    const QFileInfo there(root);
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
    if (there.exists() || there.isSymLink()) {
        // The order matters: removal is the last operand, so it runs only once the path is known
        // to be a real directory owned by this user.
        if (there.isSymLink() || !there.isDir() || there.ownerId() != ::getuid() ||
            !QDir(root).removeRecursively()) {
            std::fprintf(stderr, "help_pictures: %s is in the way\n", qPrintable(root));
            return QString();
        }
    }
    // mkdir fails when the name exists, so anything that appeared there since the check above is
    // refused instead of reused.
    if (!QDir().mkdir(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return root;
}

// Events are run once so the window is shown and laid out, and again after the activation so the
// picture has the look of an active window. The file's suffix picks the image format.
bool save(QWidget* window, const QString& file) {
    QApplication::processEvents();
    window->activateWindow();
    QApplication::processEvents();
    if (!window->grab().save(file)) {
        std::fprintf(stderr, "help_pictures: could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(file), window->width(), window->height());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: help_pictures OUTPUT_DIR SHIPPED_SHARE ICON_FILE\n");
        return 2;
    }
    const QString root = freshHome();
    if (root.isEmpty())
        return 1;
    // Clears the home on every return from main below this point. Being declared before app and
    // barWindow, it is destroyed after them, so the files outlast the objects that may use them.
    const struct Removal {
        QString root;
        ~Removal() { QDir(root).removeRecursively(); }
    } removal{root};
    // Made absolute now, because the working directory later becomes root: a relative path would
    // then lead into the home that is deleted at the end.
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    if (!makeHome(root, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "help_pictures: the shipped first button is not the expected one\n");
        return 1;
    }
    QApplication app(argc, argv);
    // Answers each message with IDOK and prints its text, so the run does not wait for a user.
    SetMessageHandler([](const QString& text, int, const QString&) {
        std::fprintf(stderr, "help_pictures: message: %s\n", qPrintable(text));
        return int(IDOK);
    });
    OverrideProgramPath(root + "/opt/qxbar/qxbar");
    QDir::setCurrent(root);
    frmBar barWindow({});
    if (!LoadConfiguration("", 0))
        return 1;
    QDir::setCurrent(root);
    bool ok = true;

    auto* setup = new frmButtonSetup;
    bar().CurrentButton = 1;
    setup->Show();
    // The operator &= does not short-circuit, so save() runs even after an earlier failure and one
    // bad picture does not stop the rest.
    ok &= save(setup, out + "/button_setup.png");
    {
        // The block ends the chooser's life before setup, which it was built with, is unloaded.
        frmChangeIcon chooser(setup);
        // The tag is set before Show and names the same icon file as the first button's rewritten
        // Icon line.
        SetTag(&chooser, root + "/icons/tools.dll");
        chooser.Show();
        ok &= save(&chooser, out + "/change_icon.png");
        chooser.Unload();
    }
    setup->Unload();
    QApplication::processEvents();

    if (frmBarSetup* barSetup = frmBarSetup::Open()) {
        ok &= save(barSetup, out + "/bar_setup.png");
        if (frmPMImport* import = frmPMImport::Open("FileViewer")) {
            ok &= save(import, out + "/pm_import.png");
            import->Unload();
        }
        barSetup->Unload();
    }
    // Functions that make the dialogs, not the dialogs themselves, so each one is constructed only
    // when its turn comes, after the one before has been unloaded.
    const std::pair<std::function<Form*()>, const char*> others[] = {
        {[] { return new frmStartUpGroup; }, "startup_group.png"},
        {[] { return new frmTypeProgram; }, "enter_program.png"},
        {[] { return new frmSelector; }, "select_program.png"},
        {[] { return new frmAbout; }, "about.png"},
    };
    for (const auto& [make, name] : others) {
        Form* form = make();
        form->Show();
        ok &= save(form, out + "/" + name);
        form->Unload();
        QApplication::processEvents();
    }
    return ok ? 0 : 1;
}
