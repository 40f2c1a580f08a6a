// What every action editor has: the size and position boxes (shown for Custom, read back as
// numbers, refusing text that is no number), and the check of an action before it is written.
#pragma once

#include "model/settings.h"
#include "model/shared_routines.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form_controls.h"

#include <optional>

class QBoxLayout;

namespace qxbar {

// What keeps an action from being written as shown. Fields: 0 Name, 1 CommandLine, 2 StartDir
// (the text boxes), kPlaceFields + 0..3 X, Y, Width, Height (the place boxes), kPictureField a
// button's icon file.
inline constexpr int kPlaceFields = 3;
inline constexpr int kPictureField = 7;
enum class ActionFault { Comma, LineEnd, OtherCharacter, Blank, NoSize };
struct ActionProblem {
    int Field = 0;
    ActionFault Fault = ActionFault::OtherCharacter;
};
// The first field of action that would not read back as shown (a comma, a line break), or a
// Custom window with a width or height below 1; nothing when the action can be written.
std::optional<ActionProblem> ActionProblemOf(const ButtonAction& action);
// A Custom window with a width or height below 1 (a command word or an action that runs nothing
// keeps no size): the part of ActionProblemOf that an editor which writes nothing needs too.
std::optional<ActionProblem> PlaceProblemOf(const ButtonAction& action);
// A picture file the "Icon" value cannot hold: its comma separates the file from the icon number.
std::optional<ActionProblem> PictureProblemOf(const ButtonIcon& icon);
// The refusal, one text for every editor: "The Name of " + owner + " holds a comma, which
// cannot be stored in the initialization file." and what to do. owner: "button 2 (Left Button,
// Shift)", "start-up line 03", "the file viewer".
QString ActionProblemMessage(const ActionProblem& problem, const QString& owner);
// A place box whose text is no 16-bit number, at OK: names the box and what it holds.
QString PlaceBoxMessage(int box, const QString& text, const QString& owner);

// The run-mode options 1..4 ("&Normal" .. "Cu&stom") inside sizeBox, which keeps them exclusive
// among themselves, and the four place boxes 0..3 with their labels "&X" "&Y" "&Width"
// "&Height". Object names (optionsName(i), "txtSizePosition"(i)) let a hand-over find them.
void CreateSizeControls(QWidget* form, QWidget* sizeBox, const QString& optionsName,
                        ControlArray<OptionButton>& options, ControlArray<Label>& labels,
                        ControlArray<TextBox>& boxes);
// Adds the two rows to layout: caption with the options, then the labelled place boxes.
void AddSizeRows(QBoxLayout* layout, QWidget* caption, QWidget* sizeBox,
                 ControlArray<OptionButton>& options, ControlArray<Label>& labels,
                 ControlArray<TextBox>& boxes);

// A place box takes only a minus and digits; while its text is no 16-bit number ("", "-",
// "40000") and it is enabled it shows a red frame and says why in its tool tip.
void MakePlaceBox(TextBox* box);
// True while box shows the red frame.
bool PlaceBoxRefused(const TextBox* box);
// The first of the four boxes that shows the red frame, -1 when none does.
int FirstRefusedPlaceBox(const ControlArray<TextBox>& boxes);

// Custom enables the four boxes and paints their labels black; any other mode disables them and
// paints the labels grey (128, 128, 128).
void ShowSizeBoxesFor(int runMode, ControlArray<Label>& labels, ControlArray<TextBox>& boxes);
// The four boxes show what would be saved: the action's numbers for Custom, nothing otherwise.
void ShowSizeNumbers(ControlArray<TextBox>& boxes, const ButtonAction& action);
// X, Y, Width and Height from the four boxes; a box that is no 16-bit number leaves its field
// (and keeps its red frame), the others show their number as it is saved ("007" becomes "7").
void ReadSizeBoxes(const ControlArray<TextBox>& boxes, ButtonAction& action);

} // namespace qxbar
