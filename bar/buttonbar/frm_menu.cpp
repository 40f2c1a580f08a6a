// The pop-up command menu of a button, or of the bar's locations, and its choices.
#include "buttonbar/frm_menu.h"

#include "buttonbar/command_words.h"
#include "buttonbar/dialog_hooks.h"
#include "buttonbar/frm_bar.h"
#include "model/input_mapping.h"
#include "model/settings.h"
#include "model/shared_routines.h"
#include "platform/forms/form_support.h"

#include <QMenu>
#include <algorithm>
#include <memory>

namespace qxbar {

frmMenu::frmMenu() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Menu of Buttons"));
    m_menu = new QMenu(QStringLiteral("&BarMenu"), this);
}

frmMenu::~frmMenu() = default;

QAction* frmMenu::SubMenu(int index) const {
    const auto it = m_items.find(index);
    return it == m_items.end() ? nullptr : it->second;
}

void frmMenu::Form_Load() {
    if (frmBar* w = BarWindow())
        setWindowIcon(w->windowIcon());
    m_menu->clear();
    m_items.clear();
    const Settings& c = config();
    for (const MenuItem& item : MenuItems(bar().CurrentButton, c.BarLocation, c.ButtonActions)) {
        QAction* action =
            item.index == 2 ? m_menu->addSeparator() : m_menu->addAction(item.caption);
        action->setData(item.index);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        m_items[item.index] = action;
    }
}

void frmMenu::SubMenu_Click(int index) {
    Settings& c = config();
    const int button = bar().CurrentButton;
    const MenuChoice choice = DecideMenuChoice(index, button, c.BarLocation);
    switch (choice.kind) {
    case MenuChoice::Nothing:
        break;
    case MenuChoice::BarSetup:
        OpenBarSetup();
        break;
    case MenuChoice::ButtonSetup:
        // The location menu stands for no button: the setup opens on button 0.
        OpenButtonSetup(std::max(0, button));
        break;
    case MenuChoice::MoveBar: {
        const int old = c.BarLocation;
        c.BarLocation = int16_t(choice.location);
        WriteIniNumber("Location", choice.location);
        ArrangeBar(old);
        break;
    }
    case MenuChoice::Run:
        // What the action reports is not shown for a choice made on the bar.
        if (c.ButtonActions.has(choice.mouse, choice.shift, button))
            RunButtonAction(c.ButtonActions(choice.mouse, choice.shift, button));
        break;
    }
}

void ShowPopupMenu(int x, int y) {
    auto form = std::make_unique<frmMenu>();
    form->Form_Load();
    DoEvents();
    // The menu keeps itself on the screen that holds the point, as the whole-screen
    // rectangle did for the menu this follows.
    QAction* chosen = form->BarMenu()->exec(QPoint(x, y));
    if (chosen)
        form->SubMenu_Click(chosen->data().toInt());
}

} // namespace qxbar
