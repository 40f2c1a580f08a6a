// "Import From Program Manager" on a generated desktop of 1,000 (or N) desktop entries (a fifth
// of them in one group) and as many theme icons: time to the group list filled, beside a bare
// parser of the same entries with the same validation rules; then the big group listed with its
// first item's icon shown (only that icon is decoded).
// Run: QT_QPA_PLATFORM=offscreen build/bench/pm_import_bench [runs] [entries]
#include "dialogs/frm_pm_import.h"
#include "model/settings.h"
#include "platform/desktop/messagebox.h"
#include "platform/desktop/progman.h"

#include <glib.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qxbar;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// A fifth games, the others spread over eleven more categories; every tenth entry names a
// program of its own (TryExec and Exec), the rest share one, as a desktop's entries do.
void makeDesktop(const QString& root, int entries) {
    const char* others[] = {"Utility",     "Education",  "Graphics", "Network",
                            "Office",      "Science",    "Settings", "System",
                            "Development", "AudioVideo", "Other"};
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(Qt::darkCyan);
    icon.save(root + "/icon.png");
    const QByteArray png = [&] {
        QFile f(root + "/icon.png");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    auto program = [&](const QByteArray& name) {
        write(root + "/bin/" + name, "#!/bin/sh\n");
        QFile::setPermissions(root + "/bin/" + name, QFile::ReadOwner | QFile::ExeOwner);
    };
    program("bench-app");
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray category = i < entries / 5 ? "Game" : others[i % 11];
        const QByteArray app = i % 10 ? "bench-app" : "bench-app-" + n;
        if (i % 10 == 0)
            program(app);
        write(root + "/sys/applications/bench-" + n + ".desktop",
              "[Desktop Entry]\nType=Application\nName=Program " + n + "\nTryExec=" + app +
                  "\nExec=" + app + " --n " + n + " %U\nIcon=bench-icon-" + n +
                  "\nCategories=" + category + ";\n");
        write(root + "/sys/icons/hicolor/48x48/apps/bench-icon-" + n + ".png", png);
    }
}

// The yardstick: every entry read and checked by the same rules (the desktop group first, an
// application, not hidden, not NoDisplay, shown in this desktop, TryExec and Exec's program
// on PATH, a Name and an Exec), each program name looked up on PATH once, then grouped.
class BareParser {
  public:
    QHash<QString, QStringList> parse() {
        m_found.clear();
        m_path = qgetenv("PATH").split(':');
        m_desktops = qgetenv("XDG_CURRENT_DESKTOP").split(':');
        QHash<QString, QStringList> groups;
        QSet<QString> ids;
        QStringList dirs{qEnvironmentVariable("XDG_DATA_HOME")};
        dirs += qEnvironmentVariable("XDG_DATA_DIRS").split(':', Qt::SkipEmptyParts);
        for (const QString& dir : dirs) {
            const QString root = dir + "/applications";
            QStringList files;
            QDirIterator it(root, {"*.desktop"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
            files.sort();
            for (const QString& file : files) {
                const QString id = file.mid(root.size() + 1).replace('/', '-');
                if (ids.contains(id))
                    continue;
                ids.insert(id);
                QFile f(file);
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray data = f.readAll();
                entry(data, groups);
            }
        }
        return groups;
    }

  private:
    bool onPath(const QByteArray& name) {
        if (const auto it = m_found.constFind(name); it != m_found.constEnd())
            return *it;
        bool found = false;
        auto executable = [](const QByteArray& file) {
            struct stat st;
            return ::stat(file.constData(), &st) == 0 && !S_ISDIR(st.st_mode) &&
                   ::access(file.constData(), X_OK) == 0;
        };
        if (name.contains('/'))
            found = executable(name);
        else
            for (const QByteArray& dir : m_path)
                if ((found = executable((dir.isEmpty() ? "." : dir) + '/' + name)))
                    break;
        m_found.insert(name, found);
        return found;
    }

    void entry(const QByteArray& data, QHash<QString, QStringList>& groups) {
        GKeyFile* keys = g_key_file_new();
        const char* group = G_KEY_FILE_DESKTOP_GROUP;
        auto text = [&](const char* key) {
            gchar* value = g_key_file_get_string(keys, group, key, nullptr);
            const QByteArray bytes(value);
            g_free(value);
            return bytes;
        };
        auto list = [&](const char* key) { return text(key).split(';'); };
        auto shown = [&] {
            const QList<QByteArray> only = list("OnlyShowIn"), not_ = list("NotShowIn");
            for (const QByteArray& desktop : m_desktops) {
                if (only.contains(desktop))
                    return true;
                if (not_.contains(desktop))
                    return false;
            }
            return !g_key_file_has_key(keys, group, "OnlyShowIn", nullptr);
        };
        gchar* start = nullptr;
        if (g_key_file_load_from_data(keys, data.constData(), gsize(data.size()), G_KEY_FILE_NONE,
                                      nullptr) &&
            (start = g_key_file_get_start_group(keys)) && qstrcmp(start, group) == 0 &&
            text("Type") == "Application" &&
            !g_key_file_get_boolean(keys, group, "Hidden", nullptr) &&
            !g_key_file_get_boolean(keys, group, "NoDisplay", nullptr) && shown()) {
            const QByteArray tryExec = text("TryExec"), exec = text("Exec");
            gint argc = 0;
            gchar** argv = nullptr;
            gchar* name = g_key_file_get_locale_string(keys, group, "Name", nullptr, nullptr);
            if ((tryExec.isEmpty() || onPath(tryExec)) && name && !exec.isEmpty() &&
                g_shell_parse_argv(exec.constData(), &argc, &argv, nullptr) && onPath(argv[0]))
                groups[QString::fromUtf8(list("Categories").value(0))]
                    << QString::fromUtf8(name) + '|' + QString::fromUtf8(exec);
            g_strfreev(argv);
            g_free(name);
        }
        g_free(start);
        g_key_file_free(keys);
    }

    QList<QByteArray> m_path, m_desktops;
    QHash<QByteArray, bool> m_found;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 11;
    const int entries = argc > 2 ? std::max(10, atoi(argv[2])) : 1000;
    QTemporaryDir dir;
    makeDesktop(dir.path(), entries);
    qputenv("XDG_DATA_DIRS", (dir.path() + "/sys").toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + "/home").toUtf8());
    qputenv("PATH", (dir.path() + "/bin:").toUtf8() + qgetenv("PATH"));
    config().IniPath = dir.filePath("qxbar.ini");
    SetMessageHandler([](const QString& text, int, const QString&) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return IDOK;
    });
    const int games = entries / 5;
    std::vector<double> groupsFilled, bareParsed, bigGroupShown;
    // Each run takes the bar and the bare parser by turns, so a change in load touches both.
    for (int run = 0; run < runs + 1; ++run) {
        QElapsedTimer timer;
        timer.start();
        frmPMImport* import = frmPMImport::Open("");
        const double filled = double(timer.nsecsElapsed()) / 1e6;
        const int gamesRow = import->cboDDE(1)->findText("Games");
        timer.restart();
        import->cboDDE(1)->SetListIndex(gamesRow);
        const double shown = double(timer.nsecsElapsed()) / 1e6;
        if (import->cboDDE(0)->ListCount() != games || import->imgIcon->picture().isNull())
            std::fprintf(stderr, "expected %d items and an icon, got %d\n", games,
                         import->cboDDE(0)->ListCount());
        import->Unload();
        QCoreApplication::processEvents();
        timer.restart();
        const auto bare = BareParser().parse();
        const double parsed = double(timer.nsecsElapsed()) / 1e6;
        if (bare.value("Game").size() != games)
            std::fprintf(stderr, "bare parser: expected %d games, got %d\n", games,
                         int(bare.value("Game").size()));
        if (run == 0)
            continue; // the first of each pays for the libraries and the page cache
        groupsFilled.push_back(filled);
        bareParsed.push_back(parsed);
        bigGroupShown.push_back(shown);
    }
    std::printf("%d entries, median of %d: group list filled %.1f ms, bare parser %.1f ms "
                "(%.2fx); %d-item group with its icon shown %.1f ms\n",
                entries, runs, median(groupsFilled), median(bareParsed),
                median(groupsFilled) / median(bareParsed), games, median(bigGroupShown));
    return 0;
}
