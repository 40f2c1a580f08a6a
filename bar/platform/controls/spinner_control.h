// The Spinner as the forms use it: a widget with SpinUp and SpinDown. Dialogs include only this.
#pragma once

#include "platform/controls/ccontrol_host.h"

namespace qxbar {

// The "Spinner" control of the spinner library, with its two events as signals.
class SpinnerControl : public CustomControl {
    Q_OBJECT

  public:
    explicit SpinnerControl(QWidget* parent = nullptr);

  signals:
    void SpinUp();
    void SpinDown();

  protected:
    void eventFired(int index, const QString& name) override;
};

} // namespace qxbar
