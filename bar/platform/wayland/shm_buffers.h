// Shared-memory buffers of one surface, and the picture drawn into one of them and committed:
// two buffers at most, reused while their size stays.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>
#include <vector>

struct wl_buffer;
struct wl_shm;
struct wl_surface;

namespace qxbar::wayland {

class ShmBuffers {
  public:
    explicit ShmBuffers(wl_shm* shm) : m_shm(shm) {}
    ~ShmBuffers();
    ShmBuffers(const ShmBuffers&) = delete;
    ShmBuffers& operator=(const ShmBuffers&) = delete;

    // Draws picture at place (device pixels) into a free buffer of deviceSize, transparent
    // around it, and commits it to surface at scale. False when both buffers are still with
    // the compositor: Released says when one comes back.
    bool Commit(wl_surface* surface, QSize deviceSize, int scale, const QImage& picture,
                QRect place);

    // A buffer came back from the compositor.
    std::function<void()> Released;

    // Internal: the buffer listener calls this.
    void released(wl_buffer* buffer);

  private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        void* data = nullptr;
        size_t bytes = 0;
        QSize size;
        bool busy = false;
    };
    Buffer* freeBuffer(QSize size);
    static void drop(Buffer& b);

    wl_shm* m_shm;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
};

} // namespace qxbar::wayland
