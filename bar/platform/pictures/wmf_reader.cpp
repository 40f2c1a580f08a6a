// Rendering Windows metafiles to an image through libwmf.
#include "platform/pictures/wmf_reader.h"

#include <QByteArray>

#include <cmath>
#include <dlfcn.h>
#include <mutex>

extern "C" {
#include <libwmf/api.h>
#include <libwmf/gd.h>
}

namespace qxbar {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::uint64_t kPlaceableSize = 22;

bool standardHeaderAt(const ByteReader& r, std::uint64_t at) {
    // Type 1 (memory) or 2 (disk), a header of 9 words, version 0x100 or 0x300.
    const auto type = r.u16(at), words = r.u16(at + 2), version = r.u16(at + 4);
    return type && words && version && (*type == 1 || *type == 2) && *words == 9 &&
           (*version == 0x100 || *version == 0x300);
}

} // namespace

bool LooksLikeWmf(Bytes bytes) {
    const ByteReader r(bytes);
    return r.u32(0) == kPlaceableKey || standardHeaderAt(r, 0);
}

bool WmfHeaderIsSane(Bytes bytes) {
    const ByteReader r(bytes);
    std::uint64_t at = 0;
    if (r.u32(0) == kPlaceableKey) {
        const auto inch = r.u16(14);
        if (!inch || *inch == 0)
            return false;
        at = kPlaceableSize;
    }
    if (!standardHeaderAt(r, at))
        return false;
    // libwmf allocates the largest record the header claims before reading any.
    const auto maxRecord = r.u32(at + 12);
    return maxRecord && *maxRecord >= 3 && *maxRecord <= (r.size() - at) / 2;
}

namespace {

// Collects libwmf's PNG output.
int collectPng(void* context, char* buffer, int length) {
    if (length > 0)
        static_cast<QByteArray*>(context)->append(buffer, length);
    return length;
}

} // namespace

namespace {

// libwmf is opened on the first metafile, not at start-up.
struct Wmf {
    decltype(&wmf_gd_function) gd_function;
    decltype(&wmf_api_create) api_create;
    decltype(&wmf_api_destroy) api_destroy;
    decltype(&wmf_mem_open) mem_open;
    decltype(&wmf_mem_close) mem_close;
    decltype(&wmf_scan) scan;
    decltype(&wmf_display_size) display_size;
    decltype(&wmf_play) play;
};

// Null when libwmf cannot be opened.
const Wmf* wmf() {
    static const Wmf* const loaded = []() -> const Wmf* {
        void* library = ::dlopen("libwmf-0.2.so.7", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static Wmf w;
        bool ok = true;
        auto bind = [&](auto& slot, const char* name) {
            slot =
                reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(library, name));
            ok = ok && slot;
        };
        bind(w.gd_function, "wmf_gd_function");
        bind(w.api_create, "wmf_api_create");
        bind(w.api_destroy, "wmf_api_destroy");
        bind(w.mem_open, "wmf_mem_open");
        bind(w.mem_close, "wmf_mem_close");
        bind(w.scan, "wmf_scan");
        bind(w.display_size, "wmf_display_size");
        bind(w.play, "wmf_play");
        return ok ? &w : nullptr;
    }();
    return loaded;
}

} // namespace

QImage RenderWmf(Bytes bytes, QSize size) {
    if (bytes.size() > std::size_t(std::numeric_limits<long>::max()) || !WmfHeaderIsSane(bytes))
        return {};
    // libwmf keeps state that is not safe to share between threads.
    static std::mutex lock;
    std::lock_guard guard(lock);
    const Wmf* lib = wmf();
    if (!lib)
        return {};

    wmfAPI_Options options{};
    options.function = lib->gd_function;
    wmfAPI* api = nullptr;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (lib->api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            lib->api_destroy(api);
        return {};
    }
    auto* gd = WMF_GD_GetData(api);
    if (!(gd->flags & WMF_GD_SUPPORTS_PNG)) {
        lib->api_destroy(api);
        return {};
    }
    // The device hands out a raw image only with no way to free it, so it
    // encodes a PNG into our buffer instead and destroys its own image.
    QByteArray png;
    gd->type = wmf_gd_png;
    gd->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
    gd->sink.context = &png;
    gd->sink.function = collectPng;

    // wmf_mem_open wants a writable buffer; it only reads from it.
    QByteArray copy(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    wmfD_Rect bbox{};
    unsigned int width = 0, height = 0;
    bool played = false;
    if (lib->mem_open(api, reinterpret_cast<unsigned char*>(copy.data()), long(copy.size())) ==
        wmf_E_None) {
        if (lib->scan(api, 0, &bbox) == wmf_E_None &&
            lib->display_size(api, &width, &height, 96, 96) == wmf_E_None && width > 0 &&
            height > 0) {
            if (size.isValid() && !size.isEmpty()) {
                width = unsigned(size.width());
                height = unsigned(size.height());
            }
            double scale = 1.0;
            if (width > unsigned(kMaxMetafileSide) || height > unsigned(kMaxMetafileSide))
                scale = double(kMaxMetafileSide) / double(std::max(width, height));
            gd->width = std::max(1u, unsigned(std::lround(width * scale)));
            gd->height = std::max(1u, unsigned(std::lround(height * scale)));
            gd->bbox = bbox;
            played = lib->play(api, 0, &bbox) == wmf_E_None;
        }
        lib->mem_close(api);
    }
    lib->api_destroy(api);
    if (!played || png.isEmpty())
        return {};
    QImage img = QImage::fromData(png, "PNG");
    return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace qxbar
