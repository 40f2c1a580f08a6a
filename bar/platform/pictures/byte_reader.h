// Bounds-checked little-endian reads from a byte span, for the parsers of outside files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qxbar {

using Bytes = std::span<const std::uint8_t>;

// A view of untrusted bytes. Every read names an absolute offset and fails
// (nullopt, or an empty span) instead of reading past the end; offsets and
// sizes are 64-bit so offset + size never wraps.
class ByteReader {
  public:
    ByteReader() = default;
    explicit ByteReader(Bytes bytes) : m_bytes(bytes) {}

    std::uint64_t size() const { return m_bytes.size(); }
    Bytes bytes() const { return m_bytes; }

    bool has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }

    std::optional<std::uint8_t> u8(std::uint64_t offset) const {
        if (!has(offset, 1))
            return std::nullopt;
        return m_bytes[offset];
    }
    std::optional<std::uint16_t> u16(std::uint64_t offset) const {
        if (!has(offset, 2))
            return std::nullopt;
        return std::uint16_t(m_bytes[offset] | (m_bytes[offset + 1] << 8));
    }
    std::optional<std::uint32_t> u32(std::uint64_t offset) const {
        if (!has(offset, 4))
            return std::nullopt;
        return std::uint32_t(m_bytes[offset]) | (std::uint32_t(m_bytes[offset + 1]) << 8) |
               (std::uint32_t(m_bytes[offset + 2]) << 16) |
               (std::uint32_t(m_bytes[offset + 3]) << 24);
    }
    std::optional<std::int32_t> i32(std::uint64_t offset) const {
        auto v = u32(offset);
        if (!v)
            return std::nullopt;
        return std::int32_t(*v);
    }
    std::optional<std::uint32_t> u32be(std::uint64_t offset) const {
        if (!has(offset, 4))
            return std::nullopt;
        return (std::uint32_t(m_bytes[offset]) << 24) | (std::uint32_t(m_bytes[offset + 1]) << 16) |
               (std::uint32_t(m_bytes[offset + 2]) << 8) | std::uint32_t(m_bytes[offset + 3]);
    }

    // The bytes [offset, offset + length), or an empty span when they are not all there.
    Bytes sub(std::uint64_t offset, std::uint64_t length) const {
        if (!has(offset, length))
            return {};
        return m_bytes.subspan(std::size_t(offset), std::size_t(length));
    }
    // The bytes from offset to the end (empty when offset is past it).
    Bytes from(std::uint64_t offset) const {
        if (offset > m_bytes.size())
            return {};
        return m_bytes.subspan(std::size_t(offset));
    }

    bool startsWith(std::uint64_t offset, std::string_view magic) const {
        if (!has(offset, magic.size()))
            return false;
        for (std::size_t i = 0; i < magic.size(); ++i)
            if (m_bytes[offset + i] != std::uint8_t(magic[i]))
                return false;
        return true;
    }

  private:
    Bytes m_bytes;
};

} // namespace qxbar
