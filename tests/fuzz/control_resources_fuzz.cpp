// libFuzzer target for a custom-control library's resource section: lookups by id and by
// name, and the bitmaps they name, stay inside the bytes they were given.
#include "platform/controls/ccontrol_resources.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> section(data, size);
    for (const uint16_t id : std::initializer_list<uint16_t>{1, 2, 3, 8000, 8001}) {
        const std::span<const uint8_t> found = qxbar::ccontrol::findResource(section, 2, id);
        if (!found.empty() && (found.data() < data || found.data() + found.size() > data + size))
            __builtin_trap();
    }
    qxbar::ccontrol::findNamedResource(section, 2, "IDBMP_SPIN_NORMAL");
    qxbar::ccontrol::loadBitmapResource(section, "IDBMP_SPIN_TOP");
    return 0;
}
