// The reader of a control library's resource section: bitmaps by id or name. Outside input:
// every offset and size is checked.
#pragma once

#include <QImage>
#include <cstdint>
#include <span>
#include <string_view>

namespace qxbar::ccontrol {

// The bytes of resource (type, id), or an empty span when absent or out of bounds.
std::span<const uint8_t> findResource(std::span<const uint8_t> section, uint16_t type, uint16_t id);
// The id a name table of the section gives to a resource of this type and name (names
// compare without case, as Windows resource names do); 0 when none does.
uint16_t findNamedResource(std::span<const uint8_t> section, uint16_t type, std::string_view name);
// A device-independent bitmap without file header as an RGB32 image; null when malformed.
QImage decodeBitmap(std::span<const uint8_t> dib);
// LoadBitmap's lookup: name is a string, "#id", or an id cast to a pointer.
QImage loadBitmapResource(std::span<const uint8_t> section, const char* name);

} // namespace qxbar::ccontrol
