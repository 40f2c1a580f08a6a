// The tooltip of a button: which click runs which of its actions.
#pragma once

#include "model/settings.h"

#include <QString>
#include <QStringList>

namespace qxbar {

// One line per action of the button that is set, "Left: Terminal", "Shift+Left: XTerm",
// "Alt+Middle: Files": the plain clicks first (left, right, middle), then with Shift, then
// with Alt (Ctrl selects the Alt entries too). The action's name, or its command line when
// it has none. A plain right click that opens the menu ("RightButtonForMenus") runs no
// action and is left out. Empty when no action is set or the button has no entry. Last, when
// the button's "Key" value (key) names a chord, "Key: Ctrl+Alt+1" in its portable form.
QStringList ButtonToolTipLines(const ActionTable& actions, int button, bool rightButtonForMenus,
                               const QString& key = QString());

// The lines as tooltip text: one per line, never wrapped, and nothing in a name read as
// markup.
QString ButtonToolTipText(const QStringList& lines);

} // namespace qxbar
