// The custom-control host's controls: creating, destroying and sending messages to them.
#include "platform/controls/ccontrol_host_state.h"

#include "platform/controls/ccontrol_resources.h"

#include <algorithm>
#include <map>
#include <vector>

namespace qxbar {

// Creates and destroys the record behind a control window and passes messages to its model's
// procedure, keeping the handle table, the set of controls and the owner's m_window in step.
CCControl* CustomControlHost::createControl(CustomControl* owner, const CCModel* model) {
    uint16_t handle = freeHandle(m_windows, m_nextWindow);
    // Handle 0 means none is free; returning before the allocation leaves the tables and the owner
    // unchanged.
    if (!handle)
        return nullptr;
    auto* control = new CCControl;
    control->owner = owner;
    control->model = model;
    control->data.assign(model->privateDataSize, 0);
    m_controls.insert(control);
    m_windows.insert(handle, owner);
    owner->m_window = handle;
    return control;
}

void CustomControlHost::destroyControl(CCControl* control) {
    // Timers are found by the window handle, so they go before it is released.
    killTimersOf(control->owner->m_window);
    m_windows.remove(control->owner->m_window);
    m_controls.remove(control);
    delete control;
}

int32_t CustomControlHost::send(CCControl* control, uint16_t message, uint16_t wordParam,
                                int32_t longParam) {
    if (!control || !control->model)
        return 0;
    return control->model->controlProc(control, control->owner->m_window, message, wordParam,
                                       longParam);
}

} // namespace qxbar
