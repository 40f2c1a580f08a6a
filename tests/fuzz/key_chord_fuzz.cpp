// libFuzzer target for the "Key" value of a button section: whatever a hand-edited value holds,
// the parser answers, and a chord it reads comes back the same from its own canonical text.
#include "model/key_chord.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qxbar::KeyChordParse first = qxbar::ParseKeyChord(text);
    if (first.Chord.has_value() == !first.Problem.isEmpty())
        __builtin_trap();
    if (!first.Chord)
        return 0;
    const qxbar::KeyChordParse again = qxbar::ParseKeyChord(first.Chord->Text());
    if (!again.Chord || !(*again.Chord == *first.Chord))
        __builtin_trap();
    return 0;
}
