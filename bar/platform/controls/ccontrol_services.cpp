// The custom-control host's services: model registration, the default procedure, events.
#include "platform/controls/ccontrol_host_state.h"

#include "platform/controls/ccontrol_resources.h"

#include <QKeyEvent>
#include <QPointer>
#include <algorithm>
#include <map>
#include <vector>

namespace qxbar {

// The single entry for all services: number picks the one wanted and args is cast to the struct
// that goes with it, so the two have to agree. An unknown number or null args answers 0.
int32_t CustomControlHost::service(void* context, uint16_t number, void* args) {
    CustomControlHost& host = self(context);
    if (!args)
        return 0;
    switch (number) {
    case CC_SERVICE_REGISTER_MODEL:
        return host.registerModel(*static_cast<CCRegisterModelArgs*>(args));
    case CC_SERVICE_DEREF_CONTROL: {
        auto* deref = static_cast<CCDerefControlArgs*>(args);
        CCControl* control = host.control(deref->control);
        // A control that is unknown or has no private data gets a null pointer and the result 0,
        // so the caller's field is set in either case.
        deref->privateData = control && !control->data.empty() ? control->data.data() : nullptr;
        return deref->privateData != nullptr;
    }
    case CC_SERVICE_DEF_CONTROL_PROC:
        return host.defaultControlProc(*static_cast<CCDefControlProcArgs*>(args));
    case CC_SERVICE_FIRE_EVENT:
        return host.fireEvent(*static_cast<CCFireEventArgs*>(args));
    default:
        return 0;
    }
}

// Runs while loadLibrary is inside the library's entry or init call, and ties the model to the
// library with the same instance number. The pointer is stored, not the struct, so the model has
// to stay in place as long as the library is open.
int32_t CustomControlHost::registerModel(const CCRegisterModelArgs& args) {
    const CCModel* model = args.model;
    auto library = std::find_if(m_libraries.begin(), m_libraries.end(),
                                [&](const auto& l) { return l->instance == args.instance; });
    if (library == m_libraries.end() || !model || model->version != CC_MODEL_VERSION ||
        !model->controlProc || !model->className || model->privateDataSize > 4096)
        return 0;
    (*library)->models.push_back(model);
    return 1;
}

int32_t CustomControlHost::defaultControlProc(const CCDefControlProcArgs& args) {
    CCControl* control = this->control(args.control);
    if (!control)
        return 0;
    CustomControl* owner = control->owner;
    // m_keyEvent is null when no key event is being handled; there is then nothing to pass on.
    if ((args.message == WM_KEYDOWN || args.message == WM_KEYUP) && owner->m_keyEvent) {
        // Dialog keys and, unless the model asks for them, arrows belong to the form.
        const uint16_t key = args.wordParam;
        // The codes for left, up, right and down are consecutive, so one range covers all four.
        const bool arrow = key >= VK_LEFT && key <= VK_DOWN;
        const bool wantsArrows = control->model && (control->model->flags & CC_MODEL_ARROW_KEYS);
        // Ignoring the event makes Qt offer it to the parent widget. With the model gone after
        // unloadAll, arrows count as unwanted and go to the form too.
        if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || (arrow && !wantsArrows))
            owner->m_keyEvent->ignore();
    }
    return 0;
}

int32_t CustomControlHost::fireEvent(const CCFireEventArgs& args) {
    CCControl* control = this->control(args.control);
    if (!control || !control->model || !control->model->events)
        return 0;
    const CCEventEntry* entry = control->model->events;
    // The table ends at an entry with neither a standard value nor info. An event number is a
    // position in it: 2 means the third entry, and a negative number or one past the end fires
    // nothing.
    for (int index = 0; entry->standard || entry->info; ++entry, ++index) {
        if (index != args.event)
            continue;
        const QString name =
            entry->info && entry->info->name ? QString::fromLatin1(entry->info->name) : QString();
        // eventFired may delete the widget. The QPointer then turns null and the signal is
        // skipped; index and name are local copies, so they outlive the control.
        QPointer<CustomControl> owner(control->owner);
        owner->eventFired(index, name);
        if (owner)
            emit owner->fired(index, name);
        return 0;
    }
    return 0;
}

} // namespace qxbar
