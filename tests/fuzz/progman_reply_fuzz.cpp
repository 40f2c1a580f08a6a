// libFuzzer target for a Program Manager reply line: whatever the fields hold, a line written
// from them splits back into the same fields.
#include "platform/desktop/progman.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList fields = qxbar::SplitReplyFields(line, 10);
    if (fields.size() < 10)
        __builtin_trap();
    QStringList written;
    QStringList flat;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        written << qxbar::QuoteReplyField(fields[i], i < 2);
        QString f = fields[i];
        for (QChar& c : f)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = QLatin1Char(' ');
        flat << f;
    }
    if (qxbar::SplitReplyFields(written.join(QLatin1Char(',')), 10) != flat)
        __builtin_trap();
    return 0;
}
