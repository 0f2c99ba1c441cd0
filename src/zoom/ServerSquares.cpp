#include "zoom/ServerSquares.h"

#include "zoom/Zoom.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPlatformSurfaceEvent>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

template <typename Reply> using ReplyOf = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> ReplyOf<Reply> owned(Reply* reply) { return {reply, &std::free}; }

// The picture format the server draws the window in, where it holds a pixel exactly as a 32-bit
// RGB image does in memory here (0xffRRGGBB, in this machine's byte order): the parts are then
// sent as they are. None elsewhere.
std::optional<xcb_render_pictformat_t> sameFormatAs(xcb_connection_t* connection, xcb_window_t window, int* depth)
{
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(connection, &xcb_render_id);
    if (!render || !render->present)
        return std::nullopt;
    // The extension's version is asked before anything else, as it requires.
    const auto version = owned(xcb_render_query_version_reply(
        connection, xcb_render_query_version(connection, XCB_RENDER_MAJOR_VERSION, XCB_RENDER_MINOR_VERSION), nullptr));
    // Transforms and filters came with 0.6.
    if (!version || (version->major_version == 0 && version->minor_version < 6))
        return std::nullopt;
    const auto attributes = owned(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const auto formats = owned(
        xcb_render_query_pict_formats_reply(connection, xcb_render_query_pict_formats(connection), nullptr));
    if (!attributes || !geometry || !formats)
        return std::nullopt;

    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto hereOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                          : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != hereOrder)
        return std::nullopt;
    bool wholeWords = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == geometry->depth)
            wholeWords = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    if (!wholeWords)
        return std::nullopt;

    std::optional<xcb_render_pictformat_t> format;
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats.get()); screen.rem;
         xcb_render_pictscreen_next(&screen))
        for (auto d = xcb_render_pictscreen_depths_iterator(screen.data); d.rem; xcb_render_pictdepth_next(&d))
            for (auto v = xcb_render_pictdepth_visuals_iterator(d.data); v.rem; xcb_render_pictvisual_next(&v))
                if (v.data->visual == attributes->visual)
                    format = v.data->format;
    if (!format)
        return std::nullopt;
    const xcb_render_pictforminfo_t* info = xcb_render_query_pict_formats_formats(formats.get());
    for (int i = 0; i < xcb_render_query_pict_formats_formats_length(formats.get()); ++i, ++info) {
        if (info->id != *format)
            continue;
        const xcb_render_directformat_t& d = info->direct;
        const bool asHere = info->type == XCB_RENDER_PICT_TYPE_DIRECT && d.red_shift == 16 && d.red_mask == 0xff
                            && d.green_shift == 8 && d.green_mask == 0xff && d.blue_shift == 0 && d.blue_mask == 0xff
                            && (info->depth == 24 || (info->depth == 32 && d.alpha_shift == 24));
        if (!asHere)
            return std::nullopt;
        *depth = info->depth;
        return format;
    }
    return std::nullopt;
}

// The server's fixed-point numbers: 16 bits of fraction.
constexpr xcb_render_fixed_t kFixedOne = 1 << 16;

}  // namespace

TServerSquares::TServerSquares(QWidget* widget) : m_widget(widget)
{
    widget->installEventFilter(this);
    connect(&TZoom::instance(), &TZoom::factorChanged, this, [this] { m_placed = false; });
}

TServerSquares::~TServerSquares()
{
    // The widget goes with this: nothing is left to paint again.
    m_behind = QRect();
    release();
}

bool TServerSquares::show(const QImage& picture, const QRect& part)
{
    if (m_refused || part.isEmpty())
        return false;
    QWindow* window = m_widget->window()->windowHandle();
    if (!window || !window->isExposed())
        return false;
    if (window != m_window || !m_placed)
        place();
    // Asked once per placing: Qt looks a zoomed screen's factor up by name each time.
    const qreal ratio = m_ratio / picture.devicePixelRatio();
    const int n = static_cast<int>(std::lround(ratio));
    if (n < 1 || ratio != n || picture.format() != QImage::Format_RGB32 || !picture.rect().contains(part))
        return false;
    if (window != m_window || n != m_factor || !m_onScreen || picture.size() != m_pixelsSize) {
        if (!open(window, n, picture.size()))
            return false;
    }
    // The request carries the part's pixels whole; one that would be too large is left to Qt.
    const std::uint64_t words = std::uint64_t(part.width()) * std::uint64_t(part.height());
    if (words + 6 > xcb_get_maximum_request_length(m_connection))
        return false;

    const qsizetype stride = picture.bytesPerLine();
    const std::uint8_t* rows = picture.constBits() + part.y() * stride + part.x() * qsizetype(sizeof(QRgb));
    if (part.width() != picture.width()) {
        m_rows.resize(static_cast<std::size_t>(words));
        const std::size_t rowBytes = std::size_t(part.width()) * sizeof(QRgb);
        for (int y = 0; y < part.height(); ++y)
            std::memcpy(m_rows.data() + std::size_t(y) * std::size_t(part.width()), rows + y * stride, rowBytes);
        rows = reinterpret_cast<const std::uint8_t*>(m_rows.data());
    }
    const QPoint at = m_offset * n + part.topLeft() * n;
    const auto send = [&](xcb_drawable_t to, xcb_gcontext_t context, QPoint where) {
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, to, context, std::uint16_t(part.width()),
                      std::uint16_t(part.height()), std::int16_t(where.x()), std::int16_t(where.y()), 0, m_depth,
                      std::uint32_t(words * sizeof(QRgb)), rows);
    };
    if (n == 1) {
        send(m_windowId, m_windowContext, at);
    } else {
        send(m_pixels, m_context, part.topLeft());
        // Source coordinates are the window's, before the 1/n transform takes them to the 1x
        // pixels.
        xcb_render_composite(m_connection, XCB_RENDER_PICT_OP_SRC, m_oneX, XCB_RENDER_PICTURE_NONE, m_onScreen,
                             std::int16_t(part.x() * n), std::int16_t(part.y() * n), 0, 0, std::int16_t(at.x()),
                             std::int16_t(at.y()), std::uint16_t(part.width() * n), std::uint16_t(part.height() * n));
    }
    // Sent when the GUI thread next waits, with whatever Qt sends then: one write for the tick.
    m_behind = m_behind.united(part);
    return true;
}

void TServerSquares::place()
{
    m_ratio = m_widget->devicePixelRatioF();
    m_offset = m_widget->mapTo(m_widget->window(), QPoint());
    m_placed = true;
}

bool TServerSquares::open(QWindow* window, int factor, QSize pixels)
{
    if (window != m_window || !m_onScreen || pixels != m_pixelsSize) {
        release();
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection()) {
            m_refused = true;
            return false;
        }
        m_connection = x11->connection();
        const auto id = static_cast<xcb_window_t>(window->winId());
        int depth = 0;
        const std::optional<xcb_render_pictformat_t> format = sameFormatAs(m_connection, id, &depth);
        if (!format) {
            m_refused = true;
            return false;
        }
        m_window = window;
        m_windowId = id;
        m_depth = std::uint8_t(depth);
        window->installEventFilter(this);
        connect(window, &QWindow::screenChanged, this, [this] { m_placed = false; });
        m_pixelsSize = pixels;
        m_pixels = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, m_depth, m_pixels, id, std::uint16_t(pixels.width()),
                          std::uint16_t(pixels.height()));
        m_context = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, m_context, m_pixels, 0, nullptr);
        m_windowContext = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, m_windowContext, id, 0, nullptr);
        m_oneX = xcb_generate_id(m_connection);
        xcb_render_create_picture(m_connection, m_oneX, m_pixels, *format, 0, nullptr);
        static constexpr char kNearest[] = "nearest";
        xcb_render_set_picture_filter(m_connection, m_oneX, sizeof(kNearest) - 1, kNearest, 0, nullptr);
        m_onScreen = xcb_generate_id(m_connection);
        xcb_render_create_picture(m_connection, m_onScreen, id, *format, 0, nullptr);
        m_factor = 0;
    }
    if (factor != m_factor) {
        // 1/n in the server's fixed point, rounded up: the n pixels of each square then all sample
        // the one 1x pixel under them (up to windows far wider than any screen).
        const xcb_render_fixed_t part = (kFixedOne + factor - 1) / factor;
        const xcb_render_transform_t shrink{part, 0, 0, 0, part, 0, 0, 0, kFixedOne};
        xcb_render_set_picture_transform(m_connection, m_oneX, shrink);
        m_factor = factor;
    }
    return true;
}

void TServerSquares::release()
{
    if (m_connection && m_onScreen) {
        xcb_render_free_picture(m_connection, m_onScreen);
        xcb_render_free_picture(m_connection, m_oneX);
        xcb_free_gc(m_connection, m_context);
        xcb_free_gc(m_connection, m_windowContext);
        xcb_free_pixmap(m_connection, m_pixels);
    }
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_onScreen = m_oneX = m_context = m_windowContext = m_pixels = m_windowId = 0;
    m_window = nullptr;
    m_factor = 0;
    m_pixelsSize = QSize();
    // Whatever Qt's picture is behind in is painted again before Qt next shows it.
    if (!m_behind.isEmpty())
        m_widget->update(m_behind);
    m_behind = QRect();
}

bool TServerSquares::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::Paint) {
        // What Qt paints now is what the widget shows: its picture is up to date there.
        m_behind = (QRegion(m_behind) - static_cast<QPaintEvent*>(event)->region()).boundingRect();
    } else if (watched == m_widget && event->type() == QEvent::Move) {
        m_placed = false;
    } else if (watched == m_window && event->type() == QEvent::Expose) {
        // Qt shows an exposed window from its picture as it stands, unless something in it is to
        // be painted: the rectangles it is behind in are, before it is shown.
        if (!m_behind.isEmpty())
            m_widget->update(m_behind);
    } else if (watched == m_window && event->type() == QEvent::PlatformSurface
               && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                      == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        // The server frees a window's pictures with the window: ours go first.
        release();
    }
    return false;
}
