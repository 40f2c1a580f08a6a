// The "Key" chord parser: good and bad chords, its canonical text, and the keys of a bar.
#include "model/key_chord.h"

#include "test_support.h"

#include <QKeySequence>
#include <gtest/gtest.h>

using namespace qxbar;

// Runs ParseKeyChord over tables of accepted and refused texts, then checks the problem message
// for a button and the plan of the keys a bar grabs. A parse gives either a Chord, made of a
// modifier mask and an X11 keysym, or a Problem text: good cases demand an empty Problem, bad ones
// demand no Chord. Text() turns a chord back into its canonical spelling, and the last test feeds
// that spelling to the parser again. The tests share no state, so their order does not matter.
TEST(ParseKeyChord, ReadsChordsInThePortableForm) {
    using K = KeyChord;
    // The canonical text differs from the input where case, blanks or modifier order do: "
    // ALT+ctrl+F5 " comes back as "Ctrl+Alt+F5". Letters give the keysym of their small form, so T
    // is 0x74 and É is 0xe9. Beyond Latin-1 the keysym is 0x1000000 plus the code point: Ж becomes
    // ж, U+0436, hence 0x1000436.
    struct Case {
        const char* text;
        uint8_t modifiers;
        uint32_t keysym;
        const char* canonical;
    } cases[] = {
        {"Ctrl+Alt+1", K::Ctrl | K::Alt, 0x31, "Ctrl+Alt+1"},
        {"Meta+T", K::Meta, 0x74, "Meta+T"},
        {"meta+t", K::Meta, 0x74, "Meta+T"},
        {"  ALT+ctrl+F5 ", K::Ctrl | K::Alt, 0xffc2, "Ctrl+Alt+F5"},
        {"Shift+Meta+Alt+Ctrl+Del", K::Ctrl | K::Alt | K::Shift | K::Meta, 0xffff,
         "Meta+Ctrl+Alt+Shift+Del"},
        {"Ctrl + Alt + PgDown", K::Ctrl | K::Alt, 0xff56, "Ctrl+Alt+PgDown"},
        {"Ctrl++", K::Ctrl, 0x2b, "Ctrl++"},
        {"Ctrl+,", K::Ctrl, 0x2c, "Ctrl+,"},
        {"Ctrl+Shift+!", K::Ctrl | K::Shift, 0x21, "Ctrl+Shift+!"},
        {"Alt+space", K::Alt, 0x20, "Alt+Space"},
        {"Ctrl+É", K::Ctrl, 0xe9, "Ctrl+É"},
        {"Meta+Ж", K::Meta, 0x1000436, "Meta+Ж"},
        {"F12", 0, 0xffc9, "F12"},
        {"F35", 0, 0xffe0, "F35"},
        {"Shift+Print", K::Shift, 0xff61, "Shift+Print"},
        {"Pause", 0, 0xff13, "Pause"},
    };
    for (const Case& c : cases) {
        const KeyChordParse parse = ParseKeyChord(QString::fromUtf8(c.text));
        // Must be an ASSERT: the next lines dereference Chord, which is empty after a refusal.
        ASSERT_TRUE(parse.Chord) << c.text << ": " << parse.Problem.toStdString();
        EXPECT_EQ(parse.Chord->Modifiers, c.modifiers) << c.text;
        EXPECT_EQ(parse.Chord->Keysym, c.keysym) << c.text;
        EXPECT_EQ(parse.Chord->Text(), QString::fromUtf8(c.canonical)) << c.text;
        EXPECT_TRUE(parse.Problem.isEmpty()) << c.text;
    }
}

// The dialog's field writes what Qt's key sequences write: the same chord must come back from
// the parser in the same text, so a saved key reads back as the one shown.
TEST(ParseKeyChord, CanonicalTextIsTheToolkitsPortableText) {
    // Covers the places where two spellings could drift apart: all four modifiers at once, the
    // plus sign as a key after a plus separator, and keys that Qt shortens, such as Del and PgUp.
    const QKeyCombination combinations[] = {
        QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_1),
        QKeyCombination(Qt::MetaModifier, Qt::Key_T),
        QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                            Qt::MetaModifier,
                        Qt::Key_F7),
        QKeyCombination(Qt::ControlModifier, Qt::Key_Plus),
        QKeyCombination(Qt::AltModifier, Qt::Key_Delete),
        QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp),
        QKeyCombination(Qt::MetaModifier, Qt::Key_Return),
    };
    for (const QKeyCombination& combination : combinations) {
        // PortableText is not translated, so the expected text does not depend on the language of
        // the machine.
        const QString text = QKeySequence(combination).toString(QKeySequence::PortableText);
        const KeyChordParse parse = ParseKeyChord(text);
        ASSERT_TRUE(parse.Chord) << text.toStdString() << ": " << parse.Problem.toStdString();
        EXPECT_EQ(parse.Chord->Text(), text);
    }
}

// Shift does not count as a modifier for keys that type or move the cursor, hence the refusal of
// "Shift+A" and "Shift+Left". Function keys, Print and Pause need no Ctrl, Alt or Meta, as the
// accepted chords above show.
TEST(ParseKeyChord, RefusesWhatNamesNoUsableChord) {
    // Five thousand letters are no key name either; expecting "too long" pins that the length is
    // what gets reported.
    const QString huge = "Ctrl+" + QString(5000, u'A');
    struct Case {
        QString text;
        const char* problemHolds;
    } cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {"Ctrl", "modifier alone"},
        {"Ctrl+Alt", "modifier alone"},
        {"Ctrl+", "no key"},
        {"+A", "missing"},
        {"++", "missing"},
        {"Ctrl++A", "missing"},
        {"Ctrl+Banana", "\"Banana\" is no key name"},
        {"Hyper+A", "\"Hyper\" is no modifier"},
        {"Ctrl+Ctrl+A", "Ctrl is given twice"},
        {"Ctrl+X, Ctrl+C", "more than one chord"},
        {"Ctrl+X,Ctrl+C", "more than one chord"},
        {"A", "needs Ctrl, Alt or Meta"},
        {"Shift+A", "needs Ctrl, Alt or Meta"},
        {"Space", "needs Ctrl, Alt or Meta"},
        {"Return", "needs Ctrl, Alt or Meta"},
        {"Shift+Left", "needs Ctrl, Alt or Meta"},
        {"Ctrl+ScrollLock", "no key name"},
        {"Ctrl+CapsLock", "no key name"},
        {"Ctrl+F0", "no key name"},
        {"Ctrl+F36", "no key name"},
        {"Ctrl+F01", "no key name"},
        {QString::fromUtf8("Ctrl+\x01"), "no key"},
        {QString::fromUtf8("Ctrl+\xc2\xa0"), "no key"},
        {"Ctrl+Alt+A B", "no key name"},
        {"Ctrl+\xef\xbf\xbd\xef\xbf\xbd", "no key name"},
        {huge, "too long"},
    };
    for (const Case& c : cases) {
        const KeyChordParse parse = ParseKeyChord(c.text);
        EXPECT_FALSE(parse.Chord) << c.text.left(40).toStdString();
        EXPECT_TRUE(parse.Problem.contains(QString::fromUtf8(c.problemHolds)))
            << c.text.left(40).toStdString() << ": " << parse.Problem.toStdString();
    }
}

TEST(KeyChordProblemMessage, NamesTheValueAndTheButtonAndCutsAHugeOne) {
    const QString message = KeyChordProblemMessage("Ctrl+Banana", 3, "\"Banana\" is no key name");
    EXPECT_EQ(message,
              "The key \"Ctrl+Banana\" of button 3 is not used: \"Banana\" is no key name.");
    // The value is shortened inside the message, so 100,000 characters from a settings file still
    // give a line below 200.
    EXPECT_LT(KeyChordProblemMessage(QString(100000, u'x'), 1, "it is too long").size(), 200);
}

// A button's number is its index in the list, so entry 0 stands before button 1 and is left empty
// here. Empty entries give neither a key nor a problem. Duplicates are found by chord and not by
// spelling: "Alt+Ctrl+1" at 4 collides with "Ctrl+Alt+1" at 1, and the lower button keeps it.
TEST(PlanButtonKeys, GrabsEachUsableChordOnceAndSaysWhatIsNot) {
    const std::vector<QString> keys = {"",           "Ctrl+Alt+1", "ctrl+alt+2", "Ctrl+Banana",
                                       "Alt+Ctrl+1", "",           "Meta+T"};
    const ButtonKeyPlan plan = PlanButtonKeys(keys);
    ASSERT_EQ(plan.Keys.size(), 3u);
    EXPECT_EQ(plan.Keys[0].Button, 1);
    EXPECT_EQ(plan.Keys[0].Chord.Text(), "Ctrl+Alt+1");
    EXPECT_EQ(plan.Keys[1].Button, 2);
    EXPECT_EQ(plan.Keys[1].Chord.Text(), "Ctrl+Alt+2");
    EXPECT_EQ(plan.Keys[2].Button, 6);
    // Problems come in button order. A refused text is quoted as written, while a duplicate is
    // named by its canonical text.
    const QStringList expected = {
        "The key \"Ctrl+Banana\" of button 3 is not used: \"Banana\" is no key name.",
        "The key Ctrl+Alt+1 of button 4 is also the key of button 1, which keeps it."};
    EXPECT_EQ(plan.Problems, expected);
    EXPECT_TRUE(PlanButtonKeys({}).Keys.empty());
}

// Every character that names a key names it again by its canonical text, with the same keysym:
// a saved key reads back as the key the user chose (a capital such as that of "ß" or "ı" would
// name another key or none).
TEST(ParseKeyChord, EveryCharacterKeyReadsBackFromItsText) {
    int keys = 0;
    for (char32_t c = 0x21; c <= 0x10ffff; ++c) {
        // Surrogates are halves of UTF-16 pairs and no characters of their own.
        if (c >= 0xd800 && c <= 0xdfff)
            continue;
        const QString text = "Ctrl+" + QString::fromUcs4(&c, 1);
        const KeyChordParse first = ParseKeyChord(text);
        // A refusal is no failure here; the round trip is owed only by characters that the parser
        // accepts.
        if (!first.Chord)
            continue;
        ++keys;
        const KeyChordParse again = ParseKeyChord(first.Chord->Text());
        ASSERT_TRUE(again.Chord) << std::hex << uint32_t(c) << ": " << again.Problem.toStdString();
        ASSERT_EQ(*again.Chord, *first.Chord) << std::hex << uint32_t(c);
    }
    // Without this count the loop would also pass if the parser refused everything.
    EXPECT_GT(keys, 100000) << "the characters of Unicode are keys";
    EXPECT_EQ(ParseKeyChord(QString::fromUtf8("Ctrl+\xc3\x9f")).Chord->Text(),
              QString::fromUtf8("Ctrl+\xc3\x9f"));
    // These bytes are U+1F600, two UTF-16 units in a QString but still one key: 0x1000000 +
    // 0x1f600 = 0x101f600.
    EXPECT_EQ(ParseKeyChord(QString::fromUtf8("Meta+\xf0\x9f\x98\x80")).Chord->Keysym, 0x0101f600u);
}
