// The button setup's working copy, its list operations and its save plan.
#include "dialogs/button_setup_logic.h"

#include "model/key_chord.h"
#include "model/shared_routines.h"

#include <algorithm>
#include <limits>

namespace qxbar {

namespace {

// Overwrites button to in the four parallel tables; to must already exist. Origins goes along, so
// the copied button still knows which section of the file it came from. A new per-button table has
// to be added here, in resizeCopy and in SwapButtons.
void copyButton(ButtonSetupCopy& copy, int from, int to) {
    for (int m = 1; m <= 3; ++m)
        for (int s = 0; s <= 2; ++s)
            copy.EditActions(m, s, to) = copy.EditActions(m, s, from);
    copy.EditIcons[std::size_t(to)] = copy.EditIcons[std::size_t(from)];
    copy.EditKeys[std::size_t(to)] = copy.EditKeys[std::size_t(from)];
    copy.Origins[std::size_t(to)] = copy.Origins[std::size_t(from)];
}

// The tables resized to buttons, keeping the entries both sizes have.
void resizeCopy(ButtonSetupCopy& copy, int buttons) {
    ActionTable actions;
    actions.resize(buttons);
    const int kept = std::min(buttons, copy.EditActions.buttons());
    for (int b = 0; b < kept; ++b)
        for (int m = 1; m <= 3; ++m)
            for (int s = 0; s <= 2; ++s)
                actions(m, s, b) = copy.EditActions(m, s, b);
    copy.EditActions = std::move(actions);
    copy.EditIcons.resize(std::size_t(buttons));
    copy.EditKeys.resize(std::size_t(buttons));
    // New places get origin -1, an added button with no section of its own in the file.
    copy.Origins.resize(std::size_t(buttons), -1);
}

// Indexed by mouse button minus 1 and by shift state: mouse numbers run 1..3, shift states 0..2.
const char* const kMouseNames[] = {"Left Button", "Right Button", "Middle Button"};
const char* const kShiftNames[] = {"Not Shifted", "Shift", "Alt"};

// A cleared picture gives an empty text, not a null one: the null QString takes a key out of the
// file, while Icon is to stay there with nothing after it.
QString iconValue(const ButtonIcon& icon) {
    return icon.IconFile.isEmpty() ? QString("")
                                   : icon.IconFile + ',' + QString::number(icon.IconIndex);
}

// The reverse of iconValue: "bar.png,2" gives the file bar.png and the number 2. It counts on
// SplitString filling two parts, also for a value without a comma.
ButtonIcon parseIcon(const QString& value) {
    QStringList parts;
    SplitString(value, ",", 2, parts);
    return ButtonIcon{parts[0], FieldNumber(parts[1])};
}

// Blank for origin -1 and for a button the table does not have, so an added button is compared
// with an empty action. savedIconAt and savedKeyAt follow the same rule.
ButtonAction savedAction(const Settings& settings, int mouse, int shift, int button) {
    return button >= 0 && settings.ButtonActions.has(mouse, shift, button)
               ? settings.ButtonActions(mouse, shift, button)
               : ButtonAction{};
}

ButtonIcon savedIconAt(const Settings& settings, int button) {
    return button >= 0 && button < int(settings.ButtonIcons.size())
               ? settings.ButtonIcons[std::size_t(button)]
               : ButtonIcon{};
}

QString savedKeyAt(const Settings& settings, int button) {
    return button >= 0 && button < int(settings.ButtonKeys.size())
               ? settings.ButtonKeys[std::size_t(button)]
               : QString();
}

// A button beyond the end of Origins counts as standing in its own place.
int originOf(const ButtonSetupCopy& copy, int button) {
    return button < int(copy.Origins.size()) ? copy.Origins[std::size_t(button)] : button;
}

// A value read from the file, in the form that reads back as it: blanks at either end and a
// pair of quotes around it would be taken off by the reader.
QString requoted(const QString& value) {
    // A value that still has a matching pair of quotes gets a second pair, since the reader takes
    // off just one. The size test keeps a single quote character from being taken for a pair.
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    return quoted || value != value.trimmed() ? '"' + value + '"' : value;
}

// The first entry with that name counts. The result points into entries, so it holds only as long
// as they are left unchanged; nullptr means the key is missing, which is not the same as an empty
// value.
const QString* entryValue(const SectionEntries& entries, const QString& key) {
    for (const auto& [name, value] : entries)
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

// The actions and picture of button b, saved where it stands: only what the user changed.
void planInPlace(const Settings& settings, const ButtonSetupCopy& copy, int b,
                 ButtonSavePlan& plan) {
    const QString section = ButtonSection(b);
    for (int m = 1; m <= 3; ++m)
        for (int s = 0; s <= 2; ++s) {
            ButtonAction global = savedAction(settings, m, s, b);
            ButtonAction working = copy.EditActions(m, s, b);
            // An action equal to the saved one makes no edit, so its text in the file stays as it
            // is, even if another program has changed it since.
            if (!(working == global)) {
                const QString value = FormatButtonAction(working);
                // An action that formats to nothing takes its key out, by way of the null QString.
                plan.Edits.push_back(
                    {section, ActionKeyName(s, m), value.isEmpty() ? QString() : value});
                global = working;
            }
            plan.ButtonActions(m, s, b) = global;
        }
    // Unlike an action or a key, a cleared picture is written as an empty value and its key stays.
    const ButtonIcon& working = copy.EditIcons[std::size_t(b)];
    if (!(working == savedIconAt(settings, b)))
        plan.Edits.push_back({section, "Icon", iconValue(working)});
    plan.ButtonIcons[std::size_t(b)] = working;
    const QString& key = copy.EditKeys[std::size_t(b)];
    if (key != savedKeyAt(settings, b))
        plan.Edits.push_back({section, "Key", key.isEmpty() ? QString() : key});
    plan.ButtonKeys[std::size_t(b)] = key;
}

// Button b, which was button origin (-1: added): the section that button has in the file now,
// with the user's edits over it.
void planMoved(const Settings& settings, const ButtonSetupCopy& copy, int b, int origin,
               const MovedSections& moved, bool sectionExists, ButtonSavePlan& plan) {
    const QString section = ButtonSection(b);
    // Static, because sectionOf returns a reference: an added button, or a number that moved does
    // not hold, needs an empty section that outlives the call.
    static const SectionEntries none;
    const auto sectionOf = [&](int number) -> const SectionEntries& {
        const auto found = number >= 0 ? moved.find(number) : moved.end();
        return found == moved.end() ? none : found->second;
    };
    const SectionEntries& entries = sectionOf(origin);
    // The key of each edited action or picture, with the text it gets ("" for none).
    std::vector<std::pair<QString, QString>> edited;
    for (int m = 1; m <= 3; ++m)
        for (int s = 0; s <= 2; ++s) {
            ButtonAction working = copy.EditActions(m, s, b);
            const QString key = ActionKeyName(s, m);
            // Edited means different from what settings held for the origin, not from the file. An
            // action the user left alone takes the text the file has now, so another program's
            // change to it travels with the button.
            if (!(working == savedAction(settings, m, s, origin))) {
                edited.push_back({key, FormatButtonAction(working)});
                plan.ButtonActions(m, s, b) = working;
            } else {
                // A missing key is parsed as an empty text, which puts an empty action into the
                // table.
                const QString* value = entryValue(entries, key);
                ParseButtonAction(value ? *value : QString(""), plan.ButtonActions(m, s, b));
            }
        }
    const ButtonIcon& icon = copy.EditIcons[std::size_t(b)];
    // The same rule as for the actions: the user's picture if it was edited, else what the
    // origin's section says now.
    const bool iconEdited = !(icon == savedIconAt(settings, origin));
    if (iconEdited) {
        edited.push_back({"Icon", iconValue(icon)});
        plan.ButtonIcons[std::size_t(b)] = icon;
    } else {
        const QString* value = entryValue(entries, "Icon");
        plan.ButtonIcons[std::size_t(b)] = value ? parseIcon(*value) : ButtonIcon{};
    }
    const QString& chord = copy.EditKeys[std::size_t(b)];
    if (chord != savedKeyAt(settings, origin)) {
        edited.push_back({"Key", chord});
        plan.ButtonKeys[std::size_t(b)] = chord;
    } else {
        // The file's value is trimmed for the table only; the text written further down comes from
        // the entries themselves.
        const QString* value = entryValue(entries, "Key");
        plan.ButtonKeys[std::size_t(b)] = value ? value->trimmed() : QString();
    }
    const auto editOf = [&](const QString& key) {
        return std::find_if(edited.begin(), edited.end(), [&](const auto& e) {
            return e.first.compare(key, Qt::CaseInsensitive) == 0;
        });
    };
    // The section's new keys: the origin's in file order, then the edited ones it lacks. A
    // cleared picture keeps its key, empty, as a save in place does.
    SectionEntries keys;
    const auto has = [](const SectionEntries& list, const QString& key) {
        return entryValue(list, key) != nullptr;
    };
    // Entries that are no action, picture or key are carried along too, so a setting this code
    // does not know moves with its button. If a name occurs twice the first one is kept, the same
    // one entryValue finds.
    for (const auto& [key, value] : entries) {
        if (has(keys, key))
            continue;
        // An edited entry keeps its place in the order but gets the new text. One that was cleared
        // is left out here, which removes it from the section, except for Icon.
        const auto edit = editOf(key);
        if (edit == edited.end())
            keys.push_back({key, requoted(value)});
        else if (!edit->second.isEmpty() || edit->first == "Icon")
            keys.push_back({key, edit->second});
    }
    // Edits of keys the origin's section did not have go to the end; a cleared action or key needs
    // no entry.
    for (const auto& [key, value] : edited)
        if (!has(entries, key) && (!value.isEmpty() || key == "Icon"))
            keys.push_back({key, value});
    // A number beyond the old count has had its section deleted with the old count.
    if (sectionExists && keys.empty())
        plan.Edits.push_back({section, QString(), QString()});
    else if (sectionExists)
        for (const auto& [key, value] : sectionOf(b))
            if (!has(keys, key))
                plan.Edits.push_back({section, key, QString()});
    // Written after the deletions above. For buttons 1 and 2 swapped, button 1 gets the entries
    // read from section 2, and the keys only section 1 had are taken out of it; button 2 is
    // treated the other way round.
    for (const auto& [key, value] : keys)
        plan.Edits.push_back({section, key, value});
}

} // namespace

ButtonSetupCopy CopyOfButtons(const Settings& settings) {
    ButtonSetupCopy copy;
    // There is at least one button, even if settings say 0, so Highest() is not negative for a
    // fresh copy.
    const int count = std::max<int>(1, settings.NumButtons);
    copy.EditActions.resize(count);
    copy.EditIcons.assign(std::size_t(count), ButtonIcon{});
    copy.EditKeys.assign(std::size_t(count), QString());
    copy.Origins.resize(std::size_t(count));
    for (int b = 0; b < count; ++b) {
        // At the start each button is its own origin. The list operations move this number along
        // with the button, and the save compares it with the place to see what has moved.
        copy.Origins[std::size_t(b)] = b;
        copy.EditKeys[std::size_t(b)] = savedKeyAt(settings, b);
        for (int m = 1; m <= 3; ++m)
            for (int s = 0; s <= 2; ++s)
                if (settings.ButtonActions.has(m, s, b))
                    copy.EditActions(m, s, b) = settings.ButtonActions(m, s, b);
        if (b < int(settings.ButtonIcons.size()))
            copy.EditIcons[std::size_t(b)] = settings.ButtonIcons[std::size_t(b)];
    }
    return copy;
}

int EditedButtonOf(const ButtonSetupCopy& copy, int origin) {
    // Where the button that was origin stands now, -1 when it was removed. Added buttons share the
    // origin -1, so a negative origin identifies none of them and is refused.
    const auto it = std::find(copy.Origins.begin(), copy.Origins.end(), origin);
    return origin < 0 || it == copy.Origins.end() ? -1 : int(it - copy.Origins.begin());
}

// Looked up through the origin, so a button that was only moved does not look edited.
ButtonIcon SavedIcon(const Settings& settings, const ButtonSetupCopy& copy, int button) {
    return savedIconAt(settings, originOf(copy, button));
}

QString SavedKey(const Settings& settings, const ButtonSetupCopy& copy, int button) {
    return savedKeyAt(settings, originOf(copy, button));
}

namespace {

// For origin -1 the comparison is with blanks, so an added button counts as edited once it holds
// something.
bool buttonEdited(const Settings& base, const ButtonSetupCopy& copy, int b, int origin) {
    for (int m = 1; m <= 3; ++m)
        for (int s = 0; s <= 2; ++s)
            if (!(copy.EditActions(m, s, b) == savedAction(base, m, s, origin)))
                return true;
    return !(copy.EditIcons[std::size_t(b)] == savedIconAt(base, origin)) ||
           copy.EditKeys[std::size_t(b)] != savedKeyAt(base, origin);
}

} // namespace

ButtonSetupCopy RebaseButtonCopy(const Settings& base, const Settings& current,
                                 const ButtonSetupCopy& copy, int16_t& currentButton) {
    // Merges three states: base, which the copy was taken from, current, which is saved now, and
    // the copy with the user's edits. Buttons the user removed stay removed, since only numbers
    // from baseCount on are brought in below.
    const int baseCount = std::max<int>(1, base.NumButtons);
    const int currentCount = std::max<int>(1, current.NumButtons);
    std::vector<int> kept; // the copy's buttons that stay, in order
    int shown = 0;
    for (int b = 0; b <= copy.Highest(); ++b) {
        const int origin = originOf(copy, b);
        // Drops a button that is gone from current if the user had not edited it. Button 0 stays
        // in either case, so the result is not empty, and an added button stays because its origin
        // is -1.
        if (b > 0 && origin >= currentCount && !buttonEdited(base, copy, b, origin))
            continue;
        // Follows the button shown in the dialog to its new place; if that one is dropped, the
        // last kept button before it is shown.
        if (b <= currentButton)
            shown = int(kept.size());
        kept.push_back(b);
    }
    // With 3 buttons in base, 5 in current and 4 kept in the copy, 2 are gained and the result has
    // 6.
    const int gained = std::max(0, currentCount - baseCount);
    ButtonSetupCopy rebased;
    resizeCopy(rebased, int(kept.size()) + gained);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const int b = kept[i];
        const int origin = originOf(copy, b);
        // An edited button whose origin no longer exists is kept whole and gets origin -1, so a
        // save writes it as an added one.
        const bool inFile = origin >= 0 && origin < currentCount;
        for (int m = 1; m <= 3; ++m)
            for (int s = 0; s <= 2; ++s) {
                // Decided for each action on its own: one equal to base takes the current text, an
                // edited one wins over it. So a change made elsewhere to the right button's action
                // survives an edit of the left one here. The picture and the key are merged the
                // same way.
                const ButtonAction& working = copy.EditActions(m, s, b);
                rebased.EditActions(m, s, int(i)) =
                    inFile && working == savedAction(base, m, s, origin)
                        ? savedAction(current, m, s, origin)
                        : working;
            }
        const ButtonIcon& icon = copy.EditIcons[std::size_t(b)];
        rebased.EditIcons[i] =
            inFile && icon == savedIconAt(base, origin) ? savedIconAt(current, origin) : icon;
        const QString& key = copy.EditKeys[std::size_t(b)];
        rebased.EditKeys[i] =
            inFile && key == savedKeyAt(base, origin) ? savedKeyAt(current, origin) : key;
        rebased.Origins[i] = inFile ? origin : -1;
    }
    // The gained buttons go behind the kept ones. With 3 in base and 4 kept, button 3 lands at
    // place 4 and button 4 at place 5; their origins stay 3 and 4, so the save treats them as
    // moved.
    for (int n = baseCount; n < currentCount; ++n) {
        const int i = int(kept.size()) + (n - baseCount);
        for (int m = 1; m <= 3; ++m)
            for (int s = 0; s <= 2; ++s)
                rebased.EditActions(m, s, i) = savedAction(current, m, s, n);
        rebased.EditIcons[std::size_t(i)] = savedIconAt(current, n);
        rebased.EditKeys[std::size_t(i)] = savedKeyAt(current, n);
        rebased.Origins[std::size_t(i)] = n;
    }
    currentButton = int16_t(shown);
    return rebased;
}

// Parsing an empty text gives the same action as a key that is missing from the file. The picture
// and the key are left alone.
void ClearButtonActions(ButtonSetupCopy& copy, int button) {
    for (int m = 1; m <= 3; ++m)
        for (int s = 0; s <= 2; ++s)
            ParseButtonAction(QString(""), copy.EditActions(m, s, button));
}

bool AddButton(ButtonSetupCopy& copy, int16_t& currentButton, int maxButtons) {
    // The new button goes right behind currentButton, which then names it. H is the highest
    // number, so H + 1 is the count: with room for 10 buttons, H = 9 is refused.
    const int H = copy.Highest();
    if (H + 1 >= maxButtons)
        return false;
    resizeCopy(copy, H + 2);
    // From the top down, so that no button is overwritten before it has moved on. With H = 3 and
    // button 1 current, 3 goes to 4 and 2 to 3, and the new button takes place 2.
    for (int b = H; b >= currentButton + 1; --b)
        copyButton(copy, b, b + 1);
    ++currentButton;
    // The place still holds the button that was just moved up, so the four tables are all blanked.
    // An origin left over here would give the new button the old one's section at the save.
    ClearButtonActions(copy, currentButton);
    copy.EditIcons[std::size_t(currentButton)] = ButtonIcon{};
    copy.EditKeys[std::size_t(currentButton)].clear();
    copy.Origins[std::size_t(currentButton)] = -1;
    return true;
}

RemoveResult RemoveButton(ButtonSetupCopy& copy, int16_t& currentButton) {
    if (currentButton <= 0)
        return RemoveResult::ButtonZero;
    const int H = copy.Highest();
    // Buttons 0 and 1 are the least that may remain, so button 1 cannot go while it is the
    // highest.
    if (H <= 1)
        return RemoveResult::LastButton;
    // From the bottom up, each button moves down one place over the one before it. With H = 4 and
    // button 2 current, 3 goes to 2 and 4 to 3; the tables shrink to the 4 buttons 0..3 and button
    // 1 becomes current.
    for (int b = currentButton + 1; b <= H; ++b)
        copyButton(copy, b, b - 1);
    resizeCopy(copy, H);
    --currentButton;
    return RemoveResult::Removed;
}

QString LastButtonMessage() {
    return "Button 1 is the last button of the bar and cannot be removed: without it this window "
           "could not be opened again." +
           LineBreak + "Clear empties it.";
}

QString SwapPrompt(int highest) {
    return "Enter the numbers of the two buttons you wish to swap seperated by a space." +
           LineBreak + "They must be between 1 and " + QString::number(highest);
}

std::optional<SwapPair> ParseSwapAnswer(const QString& answer, int highest) {
    const QString text = answer.trimmed();
    // Split at the first blank after trimming. "3  5" works because the second part is trimmed
    // too; "3 5 7" fails because "5 7" is no number. Button 0 and a pair of equal numbers are
    // refused.
    const qsizetype blank = text.indexOf(' ');
    if (blank < 0)
        return std::nullopt;
    bool firstOk = false, secondOk = false;
    const int first = text.left(blank).trimmed().toInt(&firstOk);
    const int second = text.mid(blank + 1).trimmed().toInt(&secondOk);
    if (!firstOk || !secondOk || first < 1 || first > highest || second < 1 || second > highest ||
        first == second)
        return std::nullopt;
    return SwapPair{first, second};
}

// The origins are swapped too: they tell the save which section each button takes along. The
// numbers are not checked here, so the caller must pass buttons that exist.
void SwapButtons(ButtonSetupCopy& copy, int first, int second) {
    for (int m = 1; m <= 3; ++m)
        for (int s = 0; s <= 2; ++s)
            std::swap(copy.EditActions(m, s, first), copy.EditActions(m, s, second));
    std::swap(copy.EditIcons[std::size_t(first)], copy.EditIcons[std::size_t(second)]);
    std::swap(copy.EditKeys[std::size_t(first)], copy.EditKeys[std::size_t(second)]);
    std::swap(copy.Origins[std::size_t(first)], copy.Origins[std::size_t(second)]);
}

bool MoveButton(ButtonSetupCopy& copy, int from, int to) {
    const int H = copy.Highest();
    if (from < 1 || from > H || to < 1 || to > H)
        return false;
    // Swaps neighbours step by step, which keeps the order of the buttons in between: moving 1 to
    // 3 turns A B C into B A C and then B C A. Button 0 neither moves nor gives way.
    const int step = to > from ? 1 : -1;
    for (int b = from; b != to; b += step)
        SwapButtons(copy, b, b + step);
    return true;
}

std::optional<UnstorableField> FindUnstorableField(const Settings& settings,
                                                   const ButtonSetupCopy& copy) {
    for (int b = 0; b <= copy.Highest(); ++b)
        for (int m = 1; m <= 3; ++m)
            for (int s = 0; s <= 2; ++s) {
                const ButtonAction& action = copy.EditActions(m, s, b);
                // An action equal to the one saved at this place is passed over, so text that was
                // already in the settings does not block the save of something else.
                if (settings.ButtonActions.has(m, s, b) &&
                    settings.ButtonActions(m, s, b) == action)
                    continue;
                if (const auto problem = ActionProblemOf(action))
                    return UnstorableField{{m, s, b}, *problem};
            }
    for (int b = 1; b <= copy.Highest(); ++b) {
        const ButtonIcon& icon = copy.EditIcons[std::size_t(b)];
        if (b < int(settings.ButtonIcons.size()) && settings.ButtonIcons[std::size_t(b)] == icon)
            continue;
        // A picture belongs to the whole button. The mouse and shift numbers only fill the place,
        // since UnstorableFieldMessage names just the button for kPictureField.
        if (const auto problem = PictureProblemOf(icon))
            return UnstorableField{{1, 0, b}, *problem};
    }
    return std::nullopt;
}

std::optional<UnusableKey> FindUnusableKey(const Settings& settings, const ButtonSetupCopy& copy) {
    for (int b = 0; b <= copy.Highest(); ++b) {
        const QString& key = copy.EditKeys[std::size_t(b)];
        // A key the button already had is not checked, even after a move, because SavedKey goes by
        // the origin.
        if (key.isEmpty() || key == SavedKey(settings, copy, b))
            continue;
        const KeyChordParse parse = ParseKeyChord(key);
        if (!parse.Chord)
            return UnusableKey{b, KeyChordProblemMessage(key, b, parse.Problem)};
        // Compared as parsed chords, so two spellings of one chord still collide. Keys of other
        // buttons that do not parse are passed over. If button 2 newly gets the unchanged key of
        // button 5, the problem is reported for button 2.
        for (int other = 0; other <= copy.Highest(); ++other) {
            const KeyChordParse theirs = ParseKeyChord(copy.EditKeys[std::size_t(other)]);
            if (other != b && theirs.Chord && theirs.Chord->Keysym == parse.Chord->Keysym &&
                theirs.Chord->Modifiers == parse.Chord->Modifiers)
                return UnusableKey{
                    b, QStringLiteral("The key %1 of button %2 is already the key "
                                      "of button %3.")
                           .arg(parse.Chord->Text(), QString::number(b), QString::number(other))};
        }
    }
    return std::nullopt;
}

QString ActionPlaceName(const ActionPlace& place) {
    return QStringLiteral("button %1 (%2, %3)")
        .arg(place.Button)
        .arg(kMouseNames[place.Mouse - 1], kShiftNames[place.Shift]);
}

// A picture fault names only the button; a fault in an action also names its mouse button and
// shift state.
QString UnstorableFieldMessage(const UnstorableField& field) {
    const QString owner = field.Problem.Field == kPictureField
                              ? QStringLiteral("button %1").arg(field.Place.Button)
                              : ActionPlaceName(field.Place);
    return ActionProblemMessage(field.Problem, owner);
}

std::vector<int> MovedSectionNumbers(const ButtonSetupCopy& copy) {
    std::vector<int> numbers;
    for (int b = 0; b <= copy.Highest(); ++b)
        if (const int origin = originOf(copy, b); origin != b) {
            // Both sections are needed: the origin's for the entries to carry over, and b's own
            // for the keys to delete from it. With a button added behind button 1 of 0..3 the
            // origins are 0, 1, -1, 2, 3 and the result is 2, 3, 4.
            numbers.push_back(b);
            if (origin >= 0)
                numbers.push_back(origin);
        }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

MovedSections ReadMovedSections(const ButtonSetupCopy& copy, const ProfileSectionReader& read) {
    MovedSections sections;
    // The sections are read together before an edit is made, since after a swap each one is
    // overwritten with the other's entries.
    for (const int number : MovedSectionNumbers(copy))
        sections[number] = read(ButtonSection(number));
    return sections;
}

ButtonSavePlan PlanButtonSave(const Settings& settings, const ButtonSetupCopy& copy,
                              const MovedSections& moved) {
    ButtonSavePlan plan;
    const int oldCount = std::max<int>(1, settings.NumButtons);
    const int newCount = copy.Highest() + 1;
    plan.NumButtons = int16_t(newCount);
    plan.CountChanged = oldCount != newCount;
    if (plan.CountChanged) {
        plan.Edits.push_back({"Options", "Num_Buttons", QString::number(newCount)});
        // Covers the numbers that only one of the two counts has. Going from 5 buttons to 4
        // deletes section 4; going from 4 to 5 deletes it as well, so that leftovers under that
        // number do not turn up in the new button. These edits come before those that fill the
        // section again.
        for (int b = std::min(oldCount, newCount); b < std::max(oldCount, newCount); ++b)
            plan.Edits.push_back({ButtonSection(b), QString(), QString()});
    }
    plan.ButtonActions.resize(newCount);
    plan.ButtonIcons.assign(std::size_t(newCount), ButtonIcon{});
    plan.ButtonKeys.assign(std::size_t(newCount), QString());
    for (int b = 0; b < newCount; ++b) {
        const int origin = originOf(copy, b);
        // A button in its own place needs only the user's changes; any other has its section put
        // together anew. The pictures are then compared by place, not by origin, because the bar
        // has to redraw a place whose picture differs from what it shows there.
        if (origin == b)
            planInPlace(settings, copy, b, plan);
        else // a number beyond the old count has had its section deleted above
            planMoved(settings, copy, b, origin, moved, b < oldCount, plan);
        // What the bar shows at b now, against what it is to show.
        if (!(plan.ButtonIcons[std::size_t(b)] == savedIconAt(settings, b < oldCount ? b : -1)))
            plan.ChangedIcons.push_back(b);
    }
    return plan;
}

bool HoldsButtonEdits(const Settings& settings, const ButtonSetupCopy& copy) {
    // A button out of its place is an edit, even if it holds the same as the one it replaced.
    // Removing the last button leaves the others in place, but then the plan below has the changed
    // count.
    for (int b = 0; b <= copy.Highest(); ++b)
        if (originOf(copy, b) != b)
            return true;
    // In place, the plan needs no section from the file.
    return !PlanButtonSave(settings, copy, {}).Edits.empty();
}

ButtonSavePlan SaveButtons(const Settings& settings, const ButtonSetupCopy& copy,
                           const QString& iniPath, ProfileWriteResult& result) {
    // Planned on the file as it is under the writer's lock: a button moved by Add, Remove or
    // Swap takes its section as another program may have saved it a moment before.
    ButtonSavePlan plan;
    // The callback hands over just the edits, so the plan is kept through the reference for the
    // caller, who needs its tables to update the running bar. The plan may be used only when
    // result.ok is set; otherwise the tables would show buttons that were not saved.
    result = CommitPlannedEdits(iniPath, [&](const ProfileSectionReader& read) {
        plan = PlanButtonSave(settings, copy, ReadMovedSections(copy, read));
        return plan.Edits;
    });
    return plan;
}

} // namespace qxbar
