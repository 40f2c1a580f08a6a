// The program-wide settings and button tables that a configuration load fills.
#include "model/settings.h"

#include <algorithm>

namespace qxbar {

void ActionTable::resize(int buttons) {
    m_buttons = buttons < 0 ? 0 : buttons;
    m_actions.assign(std::size_t(m_buttons) * 9, ButtonAction{});
}

bool ActionTable::has(int mouse, int shift, int button) const {
    return mouse >= 1 && mouse <= 3 && shift >= 0 && shift <= 2 && button >= 0 &&
           button < m_buttons;
}

ButtonAction& ActionTable::operator()(int mouse, int shift, int button) {
    return m_actions.at(std::size_t(index(mouse, shift, button)));
}

const ButtonAction& ActionTable::operator()(int mouse, int shift, int button) const {
    return m_actions.at(std::size_t(index(mouse, shift, button)));
}

Settings& config() {
    static Settings settings;
    return settings;
}

const QStringList& CommandWords() {
    static const QStringList words = {"MENU",
                                      "EXIT AND RUN",
                                      "EXIT WINDOWS",
                                      "EXIT QXBAR",
                                      "RESTART WINDOWS",
                                      "RESTART QXBAR",
                                      "REBOOT SYSTEM",
                                      "EDIT INI FILE",
                                      "ABOUT QXBAR",
                                      "CONFIGURE QXBAR",
                                      "SELECT PROGRAM",
                                      "ENTER PROGRAM",
                                      "MINIMIZE",
                                      "QXBAR HELP",
                                      "QXBAR TUTORIAL",
                                      "MOVE QXBAR TOP",
                                      "MOVE QXBAR BOTTOM",
                                      "MOVE QXBAR LEFT",
                                      "MOVE QXBAR RIGHT",
                                      "MOVE QXBAR FLOAT HORIZONTAL",
                                      "MOVE QXBAR FLOAT VERTICAL",
                                      "MOVE QXBAR FIXED HORIZONTAL",
                                      "MOVE QXBAR FIXED VERTICAL"};
    return words;
}

bool IsCommandWord(const QString& text) {
    // Upper-casing changes the length of some letters (ß is SS): only ASCII text may be
    // compared letter by letter.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii)
        return CommandWords().contains(text.toUpper());
    return std::any_of(CommandWords().begin(), CommandWords().end(), [&](const QString& word) {
        return word.size() == text.size() && word.compare(text, Qt::CaseInsensitive) == 0;
    });
}

} // namespace qxbar
