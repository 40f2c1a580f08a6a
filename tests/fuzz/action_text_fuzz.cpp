// libFuzzer target for the action text of the INI file: whatever a hand-edited value holds,
// reading and writing it back settles after one round.
#include "model/shared_routines.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    qxbar::ButtonAction first;
    qxbar::ParseButtonAction(text, first);
    const QString written = qxbar::FormatButtonAction(first);
    qxbar::ButtonAction second;
    qxbar::ParseButtonAction(written, second);
    if (qxbar::FormatButtonAction(second) != written || !(second == first))
        __builtin_trap();
    return 0;
}
