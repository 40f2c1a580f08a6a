// The Spinner's events, by the names its library fires them with.
#include "platform/controls/spinner_control.h"

namespace qxbar {

SpinnerControl::SpinnerControl(QWidget* parent)
    : CustomControl(QStringLiteral("Spinner"), parent) {}

void SpinnerControl::eventFired(int, const QString& name) {
    if (name == QLatin1String("SpinUp"))
        emit SpinUp();
    else if (name == QLatin1String("SpinDown"))
        emit SpinDown();
}

} // namespace qxbar
