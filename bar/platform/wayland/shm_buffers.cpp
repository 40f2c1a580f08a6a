// wl_shm buffers in memfd memory, double buffered.
#include "shm_buffers.h"

#include <QPainter>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace qxbar::wayland {

namespace {

// Paints pictures into memory shared with the compositor and tracks who may write to it. Commit
// takes a buffer that is not busy, paints it, attaches it and marks it busy; the release event
// reaches released, which frees it and calls Released so the owner can draw again. The size may
// change between commits: busy buffers of the old size linger until released.
void bufferRelease(void* data, wl_buffer* buffer) {
    static_cast<ShmBuffers*>(data)->released(buffer);
}
const wl_buffer_listener kBufferListener = {bufferRelease};

} // namespace

ShmBuffers::~ShmBuffers() {
    for (auto& b : m_buffers)
        drop(*b);
}

bool ShmBuffers::Commit(wl_surface* surface, QSize device, int scale, const QImage& picture,
                        QRect place) {
    Buffer* b = freeBuffer(device);
    if (!b)
        return false;
    QImage target(static_cast<uchar*>(b->data), device.width(), device.height(), device.width() * 4,
                  QImage::Format_ARGB32_Premultiplied);
    // A reused buffer still holds its last picture.
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, picture.size() != place.size());
        painter.drawImage(place, picture);
    }
    wl_surface_set_buffer_scale(surface, scale);
    wl_surface_attach(surface, b->buffer, 0, 0);
    // Buffer damage counts device pixels; the older request counts surface units, so 400 pixels at
    // scale 2 become 200.
    if (wl_surface_get_version(surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
        wl_surface_damage_buffer(surface, 0, 0, device.width(), device.height());
    else
        wl_surface_damage(surface, 0, 0, device.width() / scale, device.height() / scale);
    wl_surface_commit(surface);
    b->busy = true;
    return true;
}

ShmBuffers::Buffer* ShmBuffers::freeBuffer(QSize size) {
    // Buffers of another size go as soon as the compositor has let them go.
    std::erase_if(m_buffers, [size](std::unique_ptr<Buffer>& b) {
        if (b->busy || b->size == size)
            return false;
        drop(*b);
        return true;
    });
    for (auto& b : m_buffers) {
        if (!b->busy)
            return b.get();
    }
    // Busy buffers of an old size count too: after a resize with both held, nothing is drawn until
    // one returns.
    if (m_buffers.size() >= 2)
        return nullptr;

    auto b = std::make_unique<Buffer>();
    const int stride = size.width() * 4;
    // 400x300 gives a stride of 1600 and 480000 bytes.
    b->bytes = size_t(stride) * size_t(size.height());
    b->size = size;
    const int fd = memfd_create("qxbar-surface", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // A new memfd is empty; touching mapped pages past its end would raise SIGBUS.
    if (ftruncate(fd, off_t(b->bytes)) < 0) {
        ::close(fd);
        return nullptr;
    }
    b->data = mmap(nullptr, b->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (b->data == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, int32_t(b->bytes));
    b->buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride,
                                          WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, so pool and descriptor can go now.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    wl_buffer_add_listener(b->buffer, &kBufferListener, this);
    m_buffers.push_back(std::move(b));
    return m_buffers.back().get();
}

void ShmBuffers::drop(Buffer& b) {
    if (b.buffer)
        wl_buffer_destroy(b.buffer);
    if (b.data && b.data != MAP_FAILED)
        munmap(b.data, b.bytes);
    b.buffer = nullptr;
    b.data = nullptr;
}

void ShmBuffers::released(wl_buffer* buffer) {
    for (auto& b : m_buffers) {
        if (b->buffer == buffer)
            b->busy = false;
    }
    // Called after busy is cleared, so the handler can Commit at once.
    if (Released)
        Released();
}

} // namespace qxbar::wayland
