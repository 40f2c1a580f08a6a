// The Program Manager service: the DDE items "groups" and a group's name answered from the
// desktop's application menu (desktop entries grouped by their main category).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace qxbar {

// One program of the application menu, as a Program Manager item.
struct ProgmanItem {
    QString Name;
    QString CommandLine; // Exec with its field codes removed
    QString WorkingDir;  // Path=
    QString Icon;        // Icon= as written: a path or a theme name
    bool operator==(const ProgmanItem&) const = default;
};

// A desktop entry that an application menu shows, and its menu group; nullopt for anything
// else (no application, hidden, not shown in this desktop, broken). Reads the bytes only.
struct DesktopEntry {
    ProgmanItem Item;
    QString Group;
};
std::optional<DesktopEntry> ParseDesktopEntry(const QByteArray& data);
// The same for an entry the user handed over (dropped on the bar): the menu's display rules
// (NoDisplay, OnlyShowIn, NotShowIn) do not apply, and why says, for the user, what makes
// anything else no launcher ("its program frob is not installed"). Nothing is started.
std::optional<ProgmanItem> ParseLauncherEntry(const QByteArray& data, QString& why);
// An item as a line of a group's reply, its icon given as iconFile (no line end).
QString ProgmanItemLine(const ProgmanItem& item, const QString& iconFile);

// Exec's field codes (%f %F %u %U %i %c %k and the deprecated ones) removed, "%%" as "%",
// runs of blanks left by a removed code collapsed.
QString RemoveFieldCodes(const QString& exec);
// The menu group of a Categories= list: the first main category's menu name, "Other" for none.
QString MainCategoryGroup(const QStringList& categories);

// The group of the entries found in the user's own applications folder.
inline const QString kPersonalGroup = QStringLiteral("Personal");

// One field of a reply line: in double quotes (a quote inside doubled) when it holds a comma, a
// quote or a blank at an end, or when quoted is true; line breaks and tabs become blanks.
QString QuoteReplyField(const QString& field, bool quoted);
// Splits a reply line at the commas outside double quotes; a quoted field loses its quotes and
// a doubled quote inside it stands for one. At least minCount fields, missing ones empty.
QStringList SplitReplyFields(const QString& line, int minCount);

class ProgmanService {
  public:
    // Every menu entry of $XDG_DATA_HOME/applications and $XDG_DATA_DIRS/*/applications
    // (the first file of a desktop-file ID wins, as the menu does).
    static std::unique_ptr<ProgmanService> FromDesktop();

    // Adds an entry in the order of the names shown; fromUser puts it into the personal group
    // as well.
    void Add(const DesktopEntry& entry, bool fromUser);

    QStringList Groups() const;
    // "groups": one group name a line; a group's name: its description line, then one line
    // per item: "name","command line",directory,icon file,x,y,icon index,hot key,minimize.
    // Every line ends in CR LF. nullopt for an item no group has.
    std::optional<QString> Request(const QString& item);

  private:
    QString iconFile(const QString& icon);

    std::vector<QString> m_order;
    QHash<QString, std::vector<ProgmanItem>> m_groups;
    QHash<QString, QString> m_iconFiles;
    bool m_iconIndexBuilt = false;
    QHash<QString, QString> m_iconIndex;
};

// The Program Manager as the bar's windows see it: FindProgman is null while it is not running;
// StartProgman builds it from the desktop; CloseProgman ends it.
ProgmanService* FindProgman();
ProgmanService* StartProgman();
void CloseProgman();

// A cold DDE request ("Progman|Progman", item): the reply, or nullopt when no server answered.
std::optional<QString> DdeRequest(const QString& topic, const QString& item);

} // namespace qxbar
