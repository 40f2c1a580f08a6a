// libFuzzer target for desktop entries fed to the Program Manager service: any file gives at
// most one item, and its reply is whole lines whose fields split back to the item.
#include "platform/progman.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto entry =
        qxbar::ParseDesktopEntry(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!entry)
        return 0;
    qxbar::ProgmanService service;
    service.Add(*entry, true);
    const auto reply = service.Request(entry->Group);
    if (!reply || !reply->endsWith(QStringLiteral("\r\n")))
        __builtin_trap();
    QStringList lines = reply->split(QStringLiteral("\r\n"));
    lines.removeLast();
    if (lines.size() != 2)
        __builtin_trap();
    const QStringList fields = qxbar::SplitReplyFields(lines[1], 10);
    QString name = entry->Item.Name;
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    if (fields[0] != name || fields[8] != QLatin1String("0"))
        __builtin_trap();
    return 0;
}
