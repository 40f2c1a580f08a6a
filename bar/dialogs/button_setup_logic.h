// The button setup's working copy, its list operations and its saving as a list of INI edits,
// all without widgets.
#pragma once

#include "dialogs/action_fields.h"
#include "platform/profile.h"
#include "startup/settings.h"
#include "window/shared_routines.h"

#include <QString>
#include <optional>
#include <vector>

namespace qxbar {

// EditActions and EditIcons: the buttons 0 .. Highest() being edited.
struct ButtonSetupCopy {
    ActionTable EditActions;
    std::vector<ButtonIcon> EditIcons;

    int Highest() const { return EditActions.buttons() - 1; }
};

// A working copy of every button of settings (NumButtons of them).
ButtonSetupCopy CopyOfButtons(const Settings& settings);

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
// Exchanges the icons and all nine actions of the two buttons.
void SwapButtons(ButtonSetupCopy& copy, int first, int second);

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
// "button 2 (Right Button, Shift)": the owner of an action in the messages.
QString ActionPlaceName(const ActionPlace& place);
// The message for it: which field of which button and mouse action holds what.
QString UnstorableFieldMessage(const UnstorableField& field);

// One WritePrivateProfileString: a null Key deletes the section, a null Value the key.
struct ProfileEdit {
    QString Section;
    QString Key;
    QString Value;
    bool operator==(const ProfileEdit& o) const {
        return Section == o.Section && Key == o.Key && Value == o.Value &&
               Key.isNull() == o.Key.isNull() && Value.isNull() == o.Value.isNull();
    }
};

// What saving the copy does: the INI edits in order, and the new program-wide tables.
struct ButtonSavePlan {
    std::vector<ProfileEdit> Edits;
    int16_t NumButtons = 1;
    bool CountChanged = false;
    ActionTable ButtonActions;
    std::vector<ButtonIcon> ButtonIcons;
    std::vector<int> ChangedIcons; // buttons whose picture changed, ascending
};

// The save of copy over settings: "Num_Buttons" when the count changed; the sections of every
// button number between the old and the new count deleted (so none keeps stale keys); then for
// every button below the new count, the action keys that changed (written, or deleted when the
// action became empty) and "Icon" when the picture changed. Every button is saved, also those
// the bar has no room to show.
ButtonSavePlan PlanButtonSave(const Settings& settings, const ButtonSetupCopy& copy);

// Writes the plan's edits into iniPath as one atomic rewrite.
ProfileWriteResult WriteButtonSave(const ButtonSavePlan& plan, const QString& iniPath);

} // namespace qxbar
