// The button setup's working copy, its list operations and its saving as a list of INI edits,
// all without widgets.
#pragma once

#include "dialogs/action_fields.h"
#include "model/settings.h"
#include "model/shared_routines.h"
#include "platform/ini/profile.h"

#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace qxbar {

// EditActions and EditIcons: the buttons 0 .. Highest() being edited. Origins: for each, its
// number when the copy was made (-1 for a button added since), so a save can take a moved
// button's section from the file and a click on the bar can find the button it means.
struct ButtonSetupCopy {
    ActionTable EditActions;
    std::vector<ButtonIcon> EditIcons;
    std::vector<QString> EditKeys; // each button's "Key", empty for none
    std::vector<int> Origins;

    int Highest() const { return EditActions.buttons() - 1; }
};

// A working copy of every button of settings (NumButtons of them).
ButtonSetupCopy CopyOfButtons(const Settings& settings);
// The button of the copy that was button origin when the copy was made; -1 when it was removed.
int EditedButtonOf(const ButtonSetupCopy& copy, int origin);
// The saved picture of the copy's button: that of its origin, none for an added one.
ButtonIcon SavedIcon(const Settings& settings, const ButtonSetupCopy& copy, int button);

// The copy made from base taken onto current, base's file as the bar has loaded it again:
// whatever the user changed against base stays, every other action and picture is current's.
// A button the file no longer holds stays only when the user changed it (then as an added
// one); buttons the file gained come last. currentButton follows the button it showed (the one
// before it when that one went). The Origins of the result are current's numbers.
ButtonSetupCopy RebaseButtonCopy(const Settings& base, const Settings& current,
                                 const ButtonSetupCopy& copy, int16_t& currentButton);

// The saved "Key" of the copy's button: that of its origin, none for an added one.
QString SavedKey(const Settings& settings, const ButtonSetupCopy& copy, int button);

// The nine actions of button emptied, as parsing an empty action text leaves them.
void ClearButtonActions(ButtonSetupCopy& copy, int button);

// Inserts an empty button after currentButton, which moves to it. False (nothing changed) when
// the copy already holds maxButtons buttons.
bool AddButton(ButtonSetupCopy& copy, int16_t& currentButton, int maxButtons);
// Removes currentButton, moving the higher ones down; the previous button becomes current.
// Nothing changes for button 0, nor for the last button besides it: a bar of button 0 alone
// could not be opened in this dialog again.
enum class RemoveResult { Removed, ButtonZero, LastButton };
RemoveResult RemoveButton(ButtonSetupCopy& copy, int16_t& currentButton);
// The refusal of removing the last button.
QString LastButtonMessage();

// The prompt of the swap question for buttons 1 .. highest.
QString SwapPrompt(int highest);
struct SwapPair {
    int First = 0;
    int Second = 0;
    bool operator==(const SwapPair&) const = default;
};
// Two different numbers 1 .. highest separated by a blank; nothing for any other answer.
std::optional<SwapPair> ParseSwapAnswer(const QString& answer, int highest);
// Exchanges the icons, keys and all nine actions of the two buttons.
void SwapButtons(ButtonSetupCopy& copy, int first, int second);

// Moves button from to place to (both 1 .. Highest()), the buttons between closing up behind it,
// as Swap, Add and Remove would take them there: icons, all nine actions and origins with them.
// Button 0 never moves; false (nothing changed) for a place out of range.
bool MoveButton(ButtonSetupCopy& copy, int from, int to);

// Where an action lies in the tables.
struct ActionPlace {
    int Mouse = 1;
    int Shift = 0;
    int Button = 0;
    bool operator==(const ActionPlace&) const = default;
};
// A field that cannot be saved as shown: it would read back as another action (a comma, a line
// break), a Custom window has no size, or a picture file name the "Icon" value cannot hold.
struct UnstorableField {
    ActionPlace Place;
    ActionProblem Problem;
};
// The first action (then picture) of copy that differs from settings and cannot be written as
// it is, with the field to blame.
std::optional<UnstorableField> FindUnstorableField(const Settings& settings,
                                                   const ButtonSetupCopy& copy);
// A key the user set that cannot be used: it names no chord, or another button of the copy has
// the same chord. The button to show and what to tell.
struct UnusableKey {
    int Button = 0;
    QString Message;
};
std::optional<UnusableKey> FindUnusableKey(const Settings& settings, const ButtonSetupCopy& copy);

// "button 2 (Right Button, Shift)": the owner of an action in the messages.
QString ActionPlaceName(const ActionPlace& place);
// The message for it: which field of which button and mouse action holds what.
QString UnstorableFieldMessage(const UnstorableField& field);

// A section as the file holds it (ProfileSectionEntries of the profile layer).
using SectionEntries = ProfileSectionEntries;
// The sections a save moves buttons from and to, by button number.
using MovedSections = std::map<int, SectionEntries>;

// The numbers whose sections a save of the copy moves: those of the buttons that the copy puts
// at another number, and those numbers, ascending.
std::vector<int> MovedSectionNumbers(const ButtonSetupCopy& copy);
// Those sections as read gives them.
MovedSections ReadMovedSections(const ButtonSetupCopy& copy, const ProfileSectionReader& read);

// What saving the copy does: the INI edits in order, and the new program-wide tables.
struct ButtonSavePlan {
    std::vector<ProfileEdit> Edits;
    int16_t NumButtons = 1;
    bool CountChanged = false;
    ActionTable ButtonActions;
    std::vector<ButtonIcon> ButtonIcons;
    std::vector<QString> ButtonKeys;
    std::vector<int> ChangedIcons; // buttons whose picture changed, ascending
};

// The save of copy over settings: "Num_Buttons" when the count changed; the sections of every
// button number between the old and the new count deleted (so none keeps stale keys); then for
// every button below the new count, the action keys that changed (written, or deleted when the
// action became empty), "Icon" when the picture changed and "Key" when the key did (deleted
// when it became empty). A button at a new number (moved by
// Add, Remove or Swap) gets the section its origin has in moved, every key of it, with the
// user's edits over it: what another program changed in the file meanwhile moves with it.
// An added button gets a section of its own edits only. A section that stays keeps its place
// in the file: its keys are set, and those it no longer has deleted. Every button is saved, also
// those the bar has no room to show.
ButtonSavePlan PlanButtonSave(const Settings& settings, const ButtonSetupCopy& copy,
                              const MovedSections& moved);

// True when saving copy over settings would change anything: an edit made, a button added,
// removed or moved. What the bar's end must not drop without asking.
bool HoldsButtonEdits(const Settings& settings, const ButtonSetupCopy& copy);

// The whole save at OK: the moved sections read from iniPath, planned and written as one batch.
// The plan is what was written; result says whether it was.
ButtonSavePlan SaveButtons(const Settings& settings, const ButtonSetupCopy& copy,
                           const QString& iniPath, ProfileWriteResult& result);

} // namespace qxbar
