// A button's keyboard shortcut: one key chord in the portable text form ("Ctrl+Alt+1").
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace qxbar {

struct KeyChord {
    enum Modifier : uint8_t { Shift = 1, Ctrl = 2, Alt = 4, Meta = 8 };
    uint8_t Modifiers = 0;
    // The key as an X keysym: the numbers X11 and xkbcommon share (0x31 for "1", 0xffc2 F5).
    // A letter is its lower-case keysym, which is what the keyboard map lists.
    uint32_t Keysym = 0;
    QString KeyName; // as the portable form spells it: "T", "1", "F5", "Del", "+"

    // The chord in the portable form with the modifiers in Qt's order: "Meta+Ctrl+Alt+Shift+T".
    QString Text() const;
    bool operator==(const KeyChord&) const = default;
};

// The chord a "Key" value names, or why it names none. Names ignore letter case
// ("ctrl+alt+t" is Ctrl+Alt+T). One chord only: a comma-separated sequence, a modifier alone,
// an unknown key name, a modifier given twice and garbage are refused. A key that types a
// character (a letter, a digit, Space, punctuation), and any key but the function keys,
// Print, Pause and Menu, needs Ctrl, Alt or Meta: grabbed alone it would be taken from every
// program. The lock keys (Caps, Num and Scroll Lock, the last the hot key's) are no chord keys.
struct KeyChordParse {
    std::optional<KeyChord> Chord;
    QString Problem; // empty when Chord is set
};
KeyChordParse ParseKeyChord(const QString& text);

// "The key Ctrl+Banana of button 3 ...": the message for a value that names no chord.
QString KeyChordProblemMessage(const QString& text, int button, const QString& problem);

// The chords to grab for the buttons' "Key" values (by button number, empty for none): each
// usable chord with its button, and what to tell of the rest. A chord that two buttons name
// runs the lower-numbered one.
struct ButtonKeyPlan {
    struct Entry {
        int Button = 0;
        KeyChord Chord;
    };
    std::vector<Entry> Keys;
    QStringList Problems;
};
ButtonKeyPlan PlanButtonKeys(const std::vector<QString>& keys);

} // namespace qxbar
