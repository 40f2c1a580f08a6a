// The Program Manager service over the desktop entries of the application menu.
// GLib's headers come before Qt's, which define "signals" as a keyword.
#include <glib.h>

#include "platform/desktop/progman.h"

#include "platform/pictures/icons.h"
#include "platform/system/safe_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qxbar {

namespace {

// A desktop entry is a few kilobytes; anything far bigger is no menu entry.
constexpr qint64 kMaxDesktopEntryBytes = 1024 * 1024;
constexpr int kIconSide = 32;

// Whether the programs entries name can be found, each name looked up once however many entries
// name it (as TryExec and again as Exec's first word): a walk along PATH is a stat per folder.
// Found as GIO finds a program: a name holding a '/' is taken as it is, any other is looked for
// in each folder of PATH (an empty one is the current folder); an executable that is no folder.
class ProgramsOnPath {
  public:
    ProgramsOnPath() {
        const char* path = std::getenv("PATH");
        m_path = QByteArray(path ? path : "/bin:/usr/bin:.").split(':');
    }
    bool Has(const QByteArray& name) {
        if (const auto it = m_found.constFind(name); it != m_found.constEnd())
            return *it;
        bool found = false;
        if (name.contains('/'))
            found = executable(name);
        else
            for (const QByteArray& dir : m_path)
                if ((found = executable((dir.isEmpty() ? QByteArray(".") : dir) + '/' + name)))
                    break;
        m_found.insert(name, found);
        return found;
    }

  private:
    static bool executable(const QByteArray& file) {
        struct stat st {};
        if (::stat(file.constData(), &st) != 0 || S_ISDIR(st.st_mode) ||
            ::access(file.constData(), X_OK) != 0)
            return false;
        // X_OK holds for root whatever the mode says.
        return ::geteuid() != 0 || (st.st_mode & 0111) != 0;
    }
    QList<QByteArray> m_path;
    QHash<QByteArray, bool> m_found;
};

// The desktops an entry's OnlyShowIn and NotShowIn are matched against, in their order.
QList<QByteArray> currentDesktops() {
    return qgetenv("XDG_CURRENT_DESKTOP").split(':');
}

QByteArray keyText(GKeyFile* keys, const char* key) {
    char* value = g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP, key, nullptr);
    QByteArray text(value);
    g_free(value);
    return text;
}

QStringList keyList(GKeyFile* keys, const char* key) {
    QStringList list;
    char** values =
        g_key_file_get_string_list(keys, G_KEY_FILE_DESKTOP_GROUP, key, nullptr, nullptr);
    for (char** v = values; v && *v; ++v)
        list << QString::fromUtf8(*v);
    g_strfreev(values);
    return list;
}

bool keyFlag(GKeyFile* keys, const char* key) {
    return g_key_file_get_boolean(keys, G_KEY_FILE_DESKTOP_GROUP, key, nullptr);
}

// The first of the current desktops that OnlyShowIn or NotShowIn names decides; with neither,
// an entry with OnlyShowIn is left out.
bool shownInThisDesktop(GKeyFile* keys, const QList<QByteArray>& desktops) {
    const QStringList only = keyList(keys, G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN);
    const QStringList notIn = keyList(keys, G_KEY_FILE_DESKTOP_KEY_NOT_SHOW_IN);
    for (const QByteArray& desktop : desktops) {
        const QString name = QString::fromUtf8(desktop);
        if (only.contains(name))
            return true;
        if (notIn.contains(name))
            return false;
    }
    return !g_key_file_has_key(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN,
                               nullptr);
}

// Why an entry is no launcher; fromMenu also applies the rules that keep an entry out of menus.
struct EntryRules {
    bool fromMenu = true;
    QString* why = nullptr;
};

std::optional<DesktopEntry> refused(const EntryRules& rules, const QString& why) {
    if (rules.why)
        *rules.why = why;
    return std::nullopt;
}

// One entry by the rules an application menu applies: the desktop group first, an application,
// neither deleted (Hidden) nor kept from menus (NoDisplay, OnlyShowIn, NotShowIn), its TryExec
// and Exec's program found (looked for, never started), a Name and an Exec.
std::optional<DesktopEntry> entryOf(GKeyFile* keys, ProgramsOnPath& programs,
                                    const QList<QByteArray>& desktops, const EntryRules& rules) {
    char* start = g_key_file_get_start_group(keys);
    const bool desktopGroupFirst = start && std::strcmp(start, G_KEY_FILE_DESKTOP_GROUP) == 0;
    g_free(start);
    if (!desktopGroupFirst)
        return refused(rules, QStringLiteral("it does not begin with a [Desktop Entry] group"));
    if (keyText(keys, G_KEY_FILE_DESKTOP_KEY_TYPE) != G_KEY_FILE_DESKTOP_TYPE_APPLICATION)
        return refused(rules, QStringLiteral("it is no application (Type=Application)"));
    if (keyFlag(keys, G_KEY_FILE_DESKTOP_KEY_HIDDEN))
        return refused(rules, QStringLiteral("it is marked as deleted (Hidden=true)"));
    if (rules.fromMenu &&
        (keyFlag(keys, G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY) || !shownInThisDesktop(keys, desktops)))
        return std::nullopt;
    const QByteArray tryExec = keyText(keys, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC);
    if (!tryExec.isEmpty() && !programs.Has(tryExec))
        return refused(rules, "its program " + QString::fromUtf8(tryExec) + " is not installed");
    const QByteArray exec = keyText(keys, G_KEY_FILE_DESKTOP_KEY_EXEC);
    if (exec.isEmpty())
        return refused(rules, QStringLiteral("it has no Exec line"));
    int argc = 0;
    char** argv = nullptr;
    const bool parsed = g_shell_parse_argv(exec.constData(), &argc, &argv, nullptr);
    const QString program = parsed && argc > 0 ? QString::fromUtf8(argv[0]) : QString();
    const bool found = parsed && argc > 0 && programs.Has(argv[0]);
    g_strfreev(argv);
    if (!parsed || argc == 0)
        return refused(rules, QStringLiteral("its Exec line cannot be read"));
    if (!found)
        return refused(rules, "its program " + program + " is not installed");
    char* name = g_key_file_get_locale_string(keys, G_KEY_FILE_DESKTOP_GROUP,
                                              G_KEY_FILE_DESKTOP_KEY_NAME, nullptr, nullptr);
    DesktopEntry e;
    e.Item.Name = QString::fromUtf8(name).trimmed();
    g_free(name);
    e.Item.CommandLine = RemoveFieldCodes(QString::fromUtf8(exec));
    e.Item.WorkingDir = QString::fromUtf8(keyText(keys, G_KEY_FILE_DESKTOP_KEY_PATH));
    e.Item.Icon = QString::fromUtf8(keyText(keys, G_KEY_FILE_DESKTOP_KEY_ICON));
    e.Group = MainCategoryGroup(QString::fromUtf8(keyText(keys, G_KEY_FILE_DESKTOP_KEY_CATEGORIES))
                                    .split(QLatin1Char(';'), Qt::SkipEmptyParts));
    if (e.Item.Name.isEmpty())
        return refused(rules, QStringLiteral("its Name is empty"));
    if (e.Item.CommandLine.isEmpty())
        return refused(rules, QStringLiteral("its Exec line holds no command"));
    return e;
}

std::optional<DesktopEntry> parseEntry(const QByteArray& data, ProgramsOnPath& programs,
                                       const QList<QByteArray>& desktops,
                                       const EntryRules& rules = {}) {
    GKeyFile* keys = g_key_file_new();
    std::optional<DesktopEntry> entry;
    // An entry without the Name the format requires is no menu entry.
    if (!g_key_file_load_from_data(keys, data.constData(), gsize(data.size()), G_KEY_FILE_NONE,
                                   nullptr))
        refused(rules, QStringLiteral("it is no desktop entry (its text cannot be read)"));
    else if (!g_key_file_has_key(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME,
                                 nullptr))
        refused(rules, QStringLiteral("it has no Name in a [Desktop Entry] group"));
    else
        entry = entryOf(keys, programs, desktops, rules);
    g_key_file_free(keys);
    return entry;
}

// Tabs, line breaks and other control characters would break the reply's line layout.
QString flattened(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return out;
}

} // namespace

QString RemoveFieldCodes(const QString& exec) {
    static const QString codes = QStringLiteral("fFuUickdDnNvm");
    QString out;
    out.reserve(exec.size());
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] != QLatin1Char('%') || i + 1 >= exec.size()) {
            out += exec[i];
            continue;
        }
        const QChar code = exec[++i];
        if (code == QLatin1Char('%'))
            out += code;
        else if (!codes.contains(code))
            out += QLatin1Char('%') + code; // not a field code: kept as written
    }
    return out.simplified();
}

QString MainCategoryGroup(const QStringList& categories) {
    static const QList<QPair<QString, QString>> menus = {
        {"AudioVideo", "Sound & Video"}, {"Audio", "Sound & Video"}, {"Video", "Sound & Video"},
        {"Development", "Programming"},  {"Education", "Education"}, {"Game", "Games"},
        {"Graphics", "Graphics"},        {"Network", "Internet"},    {"Office", "Office"},
        {"Science", "Science"},          {"Settings", "Settings"},   {"System", "System Tools"},
        {"Utility", "Accessories"}};
    for (const QString& category : categories)
        for (const auto& [main, menu] : menus)
            if (category == main)
                return menu;
    return QStringLiteral("Other");
}

std::optional<DesktopEntry> ParseDesktopEntry(const QByteArray& data) {
    ProgramsOnPath programs;
    return parseEntry(data, programs, currentDesktops());
}

std::optional<ProgmanItem> ParseLauncherEntry(const QByteArray& data, QString& why) {
    ProgramsOnPath programs;
    why.clear();
    const auto entry = parseEntry(data, programs, {}, EntryRules{false, &why});
    return entry ? std::optional<ProgmanItem>(entry->Item) : std::nullopt;
}

QString ProgmanItemLine(const ProgmanItem& item, const QString& iconFile) {
    const QStringList fields = {QuoteReplyField(item.Name, true),
                                QuoteReplyField(item.CommandLine, true),
                                QuoteReplyField(item.WorkingDir, false),
                                QuoteReplyField(iconFile, false),
                                QStringLiteral("0"),
                                QStringLiteral("0"),
                                QStringLiteral("0"),
                                QStringLiteral("0"),
                                QStringLiteral("0")};
    return fields.join(QLatin1Char(','));
}

QString QuoteReplyField(const QString& field, bool quoted) {
    QString text = flattened(field);
    if (!quoted && !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        text.trimmed() == text)
        return text;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QStringList SplitReplyFields(const QString& line, int minCount) {
    QStringList fields;
    QString field;
    bool inQuotes = false;
    bool atStart = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuotes) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"'))
                field += line[++i];
            else
                inQuotes = false;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
            atStart = true;
            continue;
        } else if (c == QLatin1Char('"') && atStart) {
            inQuotes = true;
        } else {
            field += c;
        }
        atStart = false;
    }
    fields << field;
    while (fields.size() < minCount)
        fields << QString();
    return fields;
}

std::unique_ptr<ProgmanService> ProgmanService::FromDesktop() {
    auto service = std::make_unique<ProgmanService>();
    const QStringList dirs = XdgDataDirs();
    QSet<QString> seenIds;
    ProgramsOnPath programs;
    const QList<QByteArray> desktops = currentDesktops();
    for (qsizetype d = 0; d < dirs.size(); ++d) {
        const QString root = dirs[d] + QStringLiteral("/applications");
        QStringList files;
        QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // File order differs between file systems; the menu's should not.
        files.sort();
        for (const QString& file : files) {
            const QString id = file.mid(root.size() + 1).replace(QLatin1Char('/'), '-');
            if (seenIds.contains(id))
                continue;
            // A hidden or broken entry still claims its ID: it hides the same ID further on.
            seenIds.insert(id);
            QByteArray data;
            if (!ReadRegularFile(file, data, kMaxDesktopEntryBytes))
                continue;
            if (const auto entry = parseEntry(data, programs, desktops))
                service->Add(*entry, d == 0);
        }
    }
    return service;
}

void ProgmanService::Add(const DesktopEntry& entry, bool fromUser) {
    auto addTo = [this, &entry](const QString& group) {
        if (!m_groups.contains(group))
            m_order.push_back(group);
        // A group lists its items by the name shown, as a menu does.
        std::vector<ProgmanItem>& items = m_groups[group];
        const auto before = [](const ProgmanItem& a, const ProgmanItem& b) {
            return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
        };
        items.insert(std::upper_bound(items.begin(), items.end(), entry.Item, before), entry.Item);
    };
    addTo(entry.Group);
    if (fromUser)
        addTo(kPersonalGroup);
}

QStringList ProgmanService::Groups() const {
    QStringList groups;
    for (const QString& group : m_order)
        if (group != kPersonalGroup)
            groups << group;
    groups.sort(Qt::CaseInsensitive);
    if (m_groups.contains(kPersonalGroup))
        groups << kPersonalGroup;
    return groups;
}

std::optional<QString> ProgmanService::Request(const QString& item) {
    static const QString crlf = QStringLiteral("\r\n");
    if (item.compare(QLatin1String("groups"), Qt::CaseInsensitive) == 0) {
        QString reply;
        for (const QString& group : Groups())
            reply += group + crlf;
        return reply;
    }
    const auto it = m_groups.constFind(item);
    if (it == m_groups.constEnd())
        return std::nullopt;
    QString reply =
        QuoteReplyField(item, true) + QStringLiteral(",,") + QString::number(it->size()) + crlf;
    for (const ProgmanItem& entry : *it)
        reply += ProgmanItemLine(entry, iconFile(entry.Icon)) + crlf;
    return reply;
}

// The icon theme's file for Icon=: a path stays if it is a file; a name is looked up in an index
// of the theme folders, listed once (a look for each name costs hundreds of stat calls).
QString ProgmanService::iconFile(const QString& icon) {
    if (icon.isEmpty())
        return {};
    if (icon.startsWith(QLatin1Char('/')))
        return QFileInfo(icon).isFile() ? icon : QString();
    if (const auto it = m_iconFiles.constFind(icon); it != m_iconFiles.constEnd())
        return *it;
    if (!m_iconIndexBuilt) {
        m_iconIndexBuilt = true;
        static const QStringList endings = {QStringLiteral(".png"), QStringLiteral(".svg"),
                                            QStringLiteral(".xpm")};
        for (const QString& dir : IconThemeSearchDirs(kIconSide)) {
            const QDir folder(dir);
            for (const QString& ending : endings)
                for (const QString& name : folder.entryList({"*" + ending}, QDir::Files)) {
                    // The first folder and ending in search order wins.
                    const QString key = name.chopped(ending.size());
                    if (!m_iconIndex.contains(key))
                        m_iconIndex.insert(key, folder.filePath(name));
                }
        }
    }
    QString name = icon;
    for (const char* ending : {".png", ".svg", ".xpm"})
        if (name.endsWith(QLatin1String(ending)))
            name.chop(4);
    const QString file = m_iconIndex.value(name);
    m_iconFiles.insert(icon, file);
    return file;
}

namespace {
std::unique_ptr<ProgmanService>& runningProgman() {
    static std::unique_ptr<ProgmanService> service;
    return service;
}
} // namespace

ProgmanService* FindProgman() {
    return runningProgman().get();
}

ProgmanService* StartProgman() {
    if (!runningProgman())
        runningProgman() = ProgmanService::FromDesktop();
    return runningProgman().get();
}

void CloseProgman() {
    runningProgman().reset();
}

std::optional<QString> DdeRequest(const QString& topic, const QString& item) {
    ProgmanService* server = FindProgman();
    if (!server || topic.compare(QLatin1String("Progman|Progman"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return server->Request(item);
}

} // namespace qxbar
