// Fuzz entry over the icon readers: .ico directories, icon images, PE and NE resources, from raw
// bytes.
#include "platform/pictures/ico_reader.h"
#include "platform/pictures/icons.h"
#include "platform/pictures/ne_reader.h"
#include "platform/pictures/pe_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qxbar::Bytes bytes(data, size);

    // The same entry points the file readers use, for a button side the input picks.
    const int side = size > 0 ? 1 + data[size - 1] : qxbar::kDesignIconSide;
    const int count = qxbar::IconCountInBytes(bytes);
    for (int i = 0; i < count && i < 8; ++i)
        qxbar::IconFromBytes(bytes, i, side);

    // Each parser on its own, whatever the bytes start with.
    qxbar::DecodeIconImage(bytes);
    qxbar::ReadIcoFile(bytes, side);
    qxbar::ModuleIcons module;
    for (bool pe : {true, false}) {
        if (pe ? qxbar::ReadPeIcons(bytes, module) : qxbar::ReadNeIcons(bytes, module)) {
            for (std::size_t i = 0; i < module.groups.size() && i < 8; ++i)
                module.groupImage(int(i), side);
            for (std::size_t i = 0; i < module.icons.size() && i < 8; ++i)
                qxbar::DecodeIconImage(module.icons[i].second);
        }
    }
    return 0;
}
