// libFuzzer target for command lines and desktop entries' Exec values: splitting never runs
// past the text, and quoting what was split gives the same arguments back, "~" expanded or not.
#include "platform/desktop/association.h"
#include "platform/system/process.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const qxbar::Tilde tilde : {qxbar::Tilde::Keep, qxbar::Tilde::Expand}) {
        const qxbar::CommandSplit split = qxbar::SplitCommandLine(line, tilde);
        if (!split.ok())
            continue;
        QStringList quoted;
        for (const QString& argument : split.arguments)
            quoted << qxbar::QuoteArgument(argument);
        const qxbar::CommandSplit again = qxbar::SplitCommandLine(quoted.join(' '), tilde);
        if (!again.ok() || again.arguments != split.arguments)
            __builtin_trap();
    }
    qxbar::ExpandDesktopExec(line, QStringLiteral("/tmp/a b.txt"), QStringLiteral("Name"),
                             QStringLiteral("icon"), QStringLiteral("/tmp/x.desktop"));
    return 0;
}
