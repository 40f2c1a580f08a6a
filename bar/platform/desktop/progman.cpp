// The Program Manager service over the desktop entries of the application menu.
// GIO's headers name a member "signals", which Qt defines as a keyword: they come first.
#include "platform/system/gio_library.h"

#include "platform/desktop/progman.h"

#include "platform/pictures/icons.h"
#include "platform/system/safe_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace qxbar {

namespace {

// A desktop entry is a few kilobytes; anything far bigger is no menu entry.
constexpr qint64 kMaxDesktopEntryBytes = 1024 * 1024;
constexpr int kIconSide = 32;

// One entry's fields as GIO reads them (the Name it requires is there).
std::optional<DesktopEntry> entryOf(const GioLibrary& gio, GKeyFile* keys) {
    // Hidden=true means deleted; GIO would still show such an entry.
    if (g_key_file_get_boolean(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_HIDDEN,
                               nullptr))
        return std::nullopt;
    // Checks Type, NoDisplay, TryExec (a look along PATH, never a start) and parses Exec.
    const GObjectPtr<GDesktopAppInfo> info(gio.desktop_app_info_new_from_keyfile(keys));
    auto* app = reinterpret_cast<GAppInfo*>(info.get());
    if (!info || !gio.app_info_should_show(app))
        return std::nullopt;
    auto text = [&](const char* key) {
        return TakeGString(gio.desktop_app_info_get_string(info.get(), key));
    };
    DesktopEntry e;
    e.Item.Name = FromGString(gio.app_info_get_name(app)).trimmed();
    e.Item.CommandLine = RemoveFieldCodes(text("Exec"));
    e.Item.WorkingDir = text("Path");
    e.Item.Icon = text("Icon");
    e.Group = MainCategoryGroup(FromGString(gio.desktop_app_info_get_categories(info.get()))
                                    .split(QLatin1Char(';'), Qt::SkipEmptyParts));
    if (e.Item.Name.isEmpty() || e.Item.CommandLine.isEmpty())
        return std::nullopt;
    return e;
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
    const GioLibrary* gio = Gio();
    if (!gio)
        return std::nullopt;
    GKeyFile* keys = g_key_file_new();
    std::optional<DesktopEntry> entry;
    // GIO calls an entry without the Name that the format requires "Unnamed".
    if (g_key_file_load_from_data(keys, data.constData(), gsize(data.size()), G_KEY_FILE_NONE,
                                  nullptr) &&
        g_key_file_has_key(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME, nullptr))
        entry = entryOf(*gio, keys);
    g_key_file_free(keys);
    return entry;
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
            if (const auto entry = ParseDesktopEntry(data))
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
    for (const ProgmanItem& entry : *it) {
        const QStringList fields = {QuoteReplyField(entry.Name, true),
                                    QuoteReplyField(entry.CommandLine, true),
                                    QuoteReplyField(entry.WorkingDir, false),
                                    QuoteReplyField(iconFile(entry.Icon), false),
                                    QStringLiteral("0"),
                                    QStringLiteral("0"),
                                    QStringLiteral("0"),
                                    QStringLiteral("0"),
                                    QStringLiteral("0")};
        reply += fields.join(QLatin1Char(',')) + crlf;
    }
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
