// The button setup's working copy, its list operations and its save plan.
#include "dialogs/button_setup_logic.h"

#include "window/shared_routines.h"

#include <algorithm>

namespace qxbar {

namespace {

void copyButton(ButtonSetupCopy& copy, int from, int to) {
    for (int m = 1; m <= 3; ++m)
        for (int s = 0; s <= 2; ++s)
            copy.EditActions(m, s, to) = copy.EditActions(m, s, from);
    copy.EditIcons[std::size_t(to)] = copy.EditIcons[std::size_t(from)];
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
}

const char* const kMouseNames[] = {"Left Button", "Right Button", "Middle Button"};
const char* const kShiftNames[] = {"Not Shifted", "Shift", "Alt"};

QString iconValue(const ButtonIcon& icon) {
    return icon.IconFile.isEmpty() ? QString("")
                                   : icon.IconFile + ',' + QString::number(icon.IconIndex);
}

} // namespace

ButtonSetupCopy CopyOfButtons(const Settings& settings) {
    ButtonSetupCopy copy;
    const int count = std::max<int>(1, settings.NumButtons);
    copy.EditActions.resize(count);
    copy.EditIcons.assign(std::size_t(count), ButtonIcon{});
    for (int b = 0; b < count; ++b) {
        for (int m = 1; m <= 3; ++m)
            for (int s = 0; s <= 2; ++s)
                if (settings.ButtonActions.has(m, s, b))
                    copy.EditActions(m, s, b) = settings.ButtonActions(m, s, b);
        if (b < int(settings.ButtonIcons.size()))
            copy.EditIcons[std::size_t(b)] = settings.ButtonIcons[std::size_t(b)];
    }
    return copy;
}

void ClearButtonActions(ButtonSetupCopy& copy, int button) {
    for (int m = 1; m <= 3; ++m)
        for (int s = 0; s <= 2; ++s)
            ParseButtonAction(QString(""), copy.EditActions(m, s, button));
}

bool AddButton(ButtonSetupCopy& copy, int16_t& currentButton, int maxButtons) {
    const int H = copy.Highest();
    if (H + 1 >= maxButtons)
        return false;
    resizeCopy(copy, H + 2);
    for (int b = H; b >= currentButton + 1; --b)
        copyButton(copy, b, b + 1);
    ++currentButton;
    ClearButtonActions(copy, currentButton);
    copy.EditIcons[std::size_t(currentButton)] = ButtonIcon{};
    return true;
}

RemoveResult RemoveButton(ButtonSetupCopy& copy, int16_t& currentButton) {
    if (currentButton <= 0)
        return RemoveResult::ButtonZero;
    const int H = copy.Highest();
    if (H <= 1)
        return RemoveResult::LastButton;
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

void SwapButtons(ButtonSetupCopy& copy, int first, int second) {
    for (int m = 1; m <= 3; ++m)
        for (int s = 0; s <= 2; ++s)
            std::swap(copy.EditActions(m, s, first), copy.EditActions(m, s, second));
    std::swap(copy.EditIcons[std::size_t(first)], copy.EditIcons[std::size_t(second)]);
}

std::optional<UnstorableField> FindUnstorableField(const Settings& settings,
                                                   const ButtonSetupCopy& copy) {
    for (int b = 0; b <= copy.Highest(); ++b)
        for (int m = 1; m <= 3; ++m)
            for (int s = 0; s <= 2; ++s) {
                const ButtonAction& action = copy.EditActions(m, s, b);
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
        if (const auto problem = PictureProblemOf(icon))
            return UnstorableField{{1, 0, b}, *problem};
    }
    return std::nullopt;
}

QString ActionPlaceName(const ActionPlace& place) {
    return QStringLiteral("button %1 (%2, %3)")
        .arg(place.Button)
        .arg(kMouseNames[place.Mouse - 1], kShiftNames[place.Shift]);
}

QString UnstorableFieldMessage(const UnstorableField& field) {
    const QString owner = field.Problem.Field == kPictureField
                              ? QStringLiteral("button %1").arg(field.Place.Button)
                              : ActionPlaceName(field.Place);
    return ActionProblemMessage(field.Problem, owner);
}

ButtonSavePlan PlanButtonSave(const Settings& settings, const ButtonSetupCopy& copy) {
    ButtonSavePlan plan;
    const int oldCount = std::max<int>(1, settings.NumButtons);
    const int newCount = copy.Highest() + 1;
    plan.NumButtons = int16_t(newCount);
    plan.CountChanged = oldCount != newCount;
    if (plan.CountChanged) {
        plan.Edits.push_back({"Options", "Num_Buttons", QString::number(newCount)});
        for (int b = std::min(oldCount, newCount); b < std::max(oldCount, newCount); ++b)
            plan.Edits.push_back({ButtonSection(b), QString(), QString()});
    }
    plan.ButtonActions.resize(newCount);
    plan.ButtonIcons.assign(std::size_t(newCount), ButtonIcon{});
    for (int b = 0; b < newCount; ++b) {
        const QString section = ButtonSection(b);
        // A number that was beyond the old count has had its section deleted above.
        const bool existed = b < oldCount;
        for (int m = 1; m <= 3; ++m)
            for (int s = 0; s <= 2; ++s) {
                ButtonAction global = existed && settings.ButtonActions.has(m, s, b)
                                          ? settings.ButtonActions(m, s, b)
                                          : ButtonAction{};
                ButtonAction working = copy.EditActions(m, s, b);
                if (!(working == global)) {
                    const QString value = FormatButtonAction(working);
                    if (value.isEmpty()) {
                        if (existed)
                            plan.Edits.push_back({section, ActionKeyName(s, m), QString()});
                    } else {
                        plan.Edits.push_back({section, ActionKeyName(s, m), value});
                    }
                    global = working;
                }
                plan.ButtonActions(m, s, b) = global;
            }
        ButtonIcon global = existed && b < int(settings.ButtonIcons.size())
                                ? settings.ButtonIcons[std::size_t(b)]
                                : ButtonIcon{};
        const ButtonIcon& working = copy.EditIcons[std::size_t(b)];
        if (!(working == global)) {
            global = working;
            plan.Edits.push_back({section, "Icon", iconValue(working)});
            plan.ChangedIcons.push_back(b);
        }
        plan.ButtonIcons[std::size_t(b)] = global;
    }
    return plan;
}

ProfileWriteResult WriteButtonSave(const ButtonSavePlan& plan, const QString& iniPath) {
    ProfileBatch batch(iniPath);
    for (const ProfileEdit& e : plan.Edits)
        WritePrivateProfileString(e.Section, e.Key, e.Value, iniPath);
    return batch.commit();
}

} // namespace qxbar
