// The pop-up command menu of a button, or of the bar's locations, and its choices.
#pragma once

#include <QWidget>
#include <map>

class QAction;
class QMenu;

namespace qxbar {

// A form that is never shown: it only carries the menu the bar pops up. It is created
// just before the pop-up and destroyed right after, so every pop-up is built afresh
// from the tables.
class frmMenu : public QWidget {
    Q_OBJECT
  public:
    frmMenu();
    ~frmMenu() override;

    // Builds the items for CurrentButton (-666: the location menu).
    void Form_Load();
    // Carries out the choice of item index.
    void SubMenu_Click(int index);

    // The drop-down that pops up.
    QMenu* BarMenu() const { return m_menu; }
    // The item of index, null when the menu has none.
    QAction* SubMenu(int index) const;

  private:
    QMenu* m_menu = nullptr;
    std::map<int, QAction*> m_items;
};

// Pops up the menu for CurrentButton at the screen point (x, y) in pixels and returns
// when it closes, after the chosen item (if any) has acted.
void ShowPopupMenu(int x, int y);

} // namespace qxbar
