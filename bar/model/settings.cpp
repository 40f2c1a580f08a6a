// The program-wide settings and button tables that a configuration load fills.
#include "model/settings.h"

namespace qxbar {

// Sizes and reads the button action table and owns the one settings object. A table holds no entry
// until resize has run; resize gives each button nine empty entries and drops the old ones.
void ActionTable::resize(int buttons) {
    m_buttons = buttons < 0 ? 0 : buttons;
    m_actions.assign(std::size_t(m_buttons) * 9, ButtonAction{});
}

bool ActionTable::has(int mouse, int shift, int button) const {
    return mouse >= 1 && mouse <= 3 && shift >= 0 && shift <= 2 && button >= 0 &&
           button < m_buttons;
}

ButtonAction& ActionTable::operator()(int mouse, int shift, int button) {
    // Button 2, shift 1, mouse 3 is entry (2*3+1)*3+2 = 23.
    return m_actions.at(std::size_t(index(mouse, shift, button)));
}

const ButtonAction& ActionTable::operator()(int mouse, int shift, int button) const {
    return m_actions.at(std::size_t(index(mouse, shift, button)));
}

Settings& config() {
    static Settings settings;
    return settings;
}

} // namespace qxbar
