// libFuzzer target for desktop entries fed to the Program Manager service: any file gives at
// most one item, and its reply is whole lines whose fields split back to the item; the same file
// dropped on the bar gives that item too. The input's
// first two lines become Name= and the arguments of Exec=, the rest more keys, so that most
// inputs are entries a menu shows.
#include "platform/desktop/progman.h"

#include <cstddef>
#include <cstdint>

namespace {
QString flattened(QString text) {
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = input.split('\n');
    QByteArray file = "[Desktop Entry]\nType=Application\nName=" + parts.value(0) + "\nExec=sh " +
                      parts.value(1) + "\n";
    for (qsizetype i = 2; i < parts.size(); ++i)
        file += parts[i] + "\n";
    const QByteArray& text = size % 2 ? file : input;
    const auto entry = qxbar::ParseDesktopEntry(text);
    // An entry dropped on the bar is read by the menu's rules less the display rules: every
    // menu entry is a launcher, the same item, and a refusal always says why.
    QString why;
    const auto launcher = qxbar::ParseLauncherEntry(text, why);
    if (launcher ? !why.isEmpty() : why.isEmpty())
        __builtin_trap();
    if (entry && (!launcher || !(*launcher == entry->Item)))
        __builtin_trap();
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
    if (fields[0] != flattened(entry->Item.Name) ||
        fields[1] != flattened(entry->Item.CommandLine) || fields[8] != QLatin1String("0"))
        __builtin_trap();
    return 0;
}
