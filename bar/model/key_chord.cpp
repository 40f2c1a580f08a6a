// Reading a "Key" value: the portable chord text, its canonical form and its X keysym.
#include "model/key_chord.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace qxbar {

namespace {

// Longer than any chord has a reason to be ("Ctrl+Alt+Shift+Meta+Backspace" is 29).
constexpr qsizetype kLongestChord = 64;

struct NamedKey {
    const char* name;
    uint32_t keysym;
    bool standsAlone; // may be grabbed without Ctrl, Alt or Meta
};

// The key names of the portable form that a keyboard of a desktop has, with their keysyms
// (keysymdef.h). The lock keys are left out: they change the state every grab depends on,
// and Scroll Lock belongs to the bar's hot key.
constexpr std::array<NamedKey, 21> kNamedKeys{{
    {"Space", 0x0020, false},     {"Esc", 0xff1b, false},    {"Tab", 0xff09, false},
    {"Backspace", 0xff08, false}, {"Return", 0xff0d, false}, {"Enter", 0xff8d, false},
    {"Ins", 0xff63, false},       {"Del", 0xffff, false},    {"Pause", 0xff13, true},
    {"Print", 0xff61, true},      {"SysReq", 0xff15, true},  {"Home", 0xff50, false},
    {"End", 0xff57, false},       {"Left", 0xff51, false},   {"Up", 0xff52, false},
    {"Right", 0xff53, false},     {"Down", 0xff54, false},   {"PgUp", 0xff55, false},
    {"PgDown", 0xff56, false},    {"Menu", 0xff67, true},    {"Help", 0xff6a, false},
}};

struct ModifierName {
    const char* name;
    uint8_t bit;
};
// In the order Qt writes them.
constexpr std::array<ModifierName, 4> kModifiers{{
    {"Meta", KeyChord::Meta},
    {"Ctrl", KeyChord::Ctrl},
    {"Alt", KeyChord::Alt},
    {"Shift", KeyChord::Shift},
}};

KeyChordParse refused(const QString& problem) {
    return KeyChordParse{std::nullopt, problem};
}

// F1 .. F35, or 0.
int functionKeyNumber(const QString& name) {
    if (name.size() < 2 || name.size() > 3 || name[0].toUpper() != u'F')
        return 0;
    bool ok = false;
    const int n = name.mid(1).toInt(&ok);
    return ok && n >= 1 && n <= 35 && !name.mid(1).startsWith(u'0') ? n : 0;
}

// The key of the chord from its name; false when no key has that name.
bool readKey(const QString& name, KeyChord& chord, bool& standsAlone) {
    standsAlone = false;
    if (const int f = functionKeyNumber(name)) {
        chord.KeyName = QStringLiteral("F%1").arg(f);
        chord.Keysym = 0xffbe + uint32_t(f - 1);
        standsAlone = true;
        return true;
    }
    for (const NamedKey& key : kNamedKeys)
        if (name.compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0) {
            chord.KeyName = QLatin1String(key.name);
            chord.Keysym = key.keysym;
            standsAlone = key.standsAlone;
            return true;
        }
    // One printable character stands for its own key: a letter by its lower case, as the
    // keyboard map lists it; beyond Latin-1 the keysym is the code point's Unicode keysym.
    const QList<uint> points = name.toUcs4();
    if (points.size() != 1)
        return false;
    const char32_t c = points[0];
    const QString text = QString::fromUcs4(&c, 1);
    if (c <= 0x20 || (c >= 0x7f && c <= 0xa0) || !QChar::isPrint(c))
        return false;
    const QList<uint> lower = text.toLower().toUcs4();
    const char32_t keyCode = lower.size() == 1 ? char32_t(lower[0]) : c;
    // Named by its capital, as the toolkit names letters, when that capital names the same key
    // again ("ß" has none of one letter, "ı" a capital whose small letter is another).
    const QString upper = text.toUpper();
    const QList<uint> upperLower = upper.toLower().toUcs4();
    const bool sameKey =
        upper.toUcs4().size() == 1 && upperLower.size() == 1 && char32_t(upperLower[0]) == keyCode;
    chord.KeyName = sameKey ? upper : text;
    chord.Keysym = keyCode <= 0xff ? uint32_t(keyCode) : 0x01000000u + uint32_t(keyCode);
    return true;
}

} // namespace

QString KeyChord::Text() const {
    QString text;
    for (const ModifierName& m : kModifiers)
        if (Modifiers & m.bit)
            text += QLatin1String(m.name) + u'+';
    return text + KeyName;
}

KeyChordParse ParseKeyChord(const QString& given) {
    const QString text = given.trimmed();
    if (text.isEmpty())
        return refused(QStringLiteral("it is empty"));
    if (text.size() > kLongestChord)
        return refused(QStringLiteral("it is too long for a key chord"));
    // A comma parts the chords of a sequence; only as the key itself is it one ("Ctrl+,").
    if (text.left(text.size() - 1).contains(u','))
        return refused(QStringLiteral("it holds more than one chord; one key chord is used"));
    // The key may be "+" itself ("Ctrl++"): then the last two characters are its separator
    // and the key.
    QString keyName;
    QString modifierText; // null when there is no "+" before the key
    if (text == u"+") {
        keyName = text;
    } else if (text.endsWith(QLatin1String("++"))) {
        keyName = QStringLiteral("+");
        modifierText = text.left(text.size() - 2);
    } else if (const qsizetype plus = text.lastIndexOf(u'+'); plus >= 0) {
        keyName = text.mid(plus + 1).trimmed();
        modifierText = text.left(plus);
    } else {
        keyName = text;
    }
    KeyChord chord;
    const QStringList names = modifierText.isNull() ? QStringList() : modifierText.split(u'+');
    for (const QString& each : names) {
        const QString name = each.trimmed();
        const ModifierName* found = nullptr;
        for (const ModifierName& m : kModifiers)
            if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
                found = &m;
        if (!found)
            return refused(
                name.isEmpty()
                    ? QStringLiteral("a modifier is missing before a +")
                    : QStringLiteral("\"%1\" is no modifier (Ctrl, Alt, Shift or Meta)").arg(name));
        if (chord.Modifiers & found->bit)
            return refused(QStringLiteral("%1 is given twice").arg(QLatin1String(found->name)));
        chord.Modifiers |= found->bit;
    }
    if (keyName.isEmpty())
        return refused(QStringLiteral("it has no key after the modifiers"));
    for (const ModifierName& m : kModifiers)
        if (keyName.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return refused(QStringLiteral("a modifier alone is no key"));
    bool standsAlone = false;
    if (!readKey(keyName, chord, standsAlone))
        return refused(QStringLiteral("\"%1\" is no key name").arg(keyName));
    if (!standsAlone && !(chord.Modifiers & (KeyChord::Ctrl | KeyChord::Alt | KeyChord::Meta)))
        return refused(QStringLiteral("it needs Ctrl, Alt or Meta, or it would take %1 from "
                                      "every program")
                           .arg(chord.KeyName));
    return KeyChordParse{chord, QString()};
}

QString KeyChordProblemMessage(const QString& text, int button, const QString& problem) {
    return QStringLiteral("The key \"%1\" of button %2 is not used: %3.")
        .arg(text.left(kLongestChord), QString::number(button), problem);
}

ButtonKeyPlan PlanButtonKeys(const std::vector<QString>& keys) {
    ButtonKeyPlan plan;
    for (std::size_t b = 0; b < keys.size(); ++b) {
        if (keys[b].trimmed().isEmpty())
            continue;
        const KeyChordParse parse = ParseKeyChord(keys[b]);
        if (!parse.Chord) {
            plan.Problems << KeyChordProblemMessage(keys[b], int(b), parse.Problem);
            continue;
        }
        const auto same = std::find_if(plan.Keys.begin(), plan.Keys.end(), [&](const auto& e) {
            return e.Chord.Keysym == parse.Chord->Keysym &&
                   e.Chord.Modifiers == parse.Chord->Modifiers;
        });
        if (same != plan.Keys.end()) {
            plan.Problems << QStringLiteral("The key %1 of button %2 is also the key of button "
                                            "%3, which keeps it.")
                                 .arg(parse.Chord->Text(), QString::number(b),
                                      QString::number(same->Button));
            continue;
        }
        plan.Keys.push_back({int(b), *parse.Chord});
    }
    return plan;
}

} // namespace qxbar
