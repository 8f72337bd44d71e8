#include "QtTabletInput.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabletEvent>
#include <QWidget>
#include <cmath>

namespace platform {

namespace {

constexpr int kExtent = 10000;
constexpr double kFullPressure = 1023.0;

int Scaled(double offset, double span) {
    if (span <= 0.0) return 0;
    return static_cast<int>(std::lround(offset * kExtent / span));
}

}  // namespace

QtTabletInput::QtTabletInput(QWidget* widget) : QObject(widget), widget_(widget) {
    widget_->installEventFilter(this);
}

QtTabletInput::~QtTabletInput() { widget_->removeEventFilter(this); }

TabletPacket QtTabletInput::PacketOf(const QTabletEvent& event, const QWidget& widget) {
    QRect desktop;
    const QScreen* screen = widget.screen() != nullptr ? widget.screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) desktop = screen->virtualGeometry();
    const qreal ratio = widget.devicePixelRatioF();
    const QPointF global = event.globalPosition();
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));

    TabletPacket p;
    p.x = Scaled(global.x() - desktop.left(), desktop.width());
    // The tablet's y runs upwards.
    p.y = kExtent - Scaled(global.y() - desktop.top(), desktop.height());
    p.pressure = static_cast<int>(std::lround(event.pressure() * kFullPressure));
    if (event.type() == QEvent::TabletRelease) p.pressure = 0;
    p.windowLeft = static_cast<int>(std::lround(origin.x() * ratio));
    p.windowTop = static_cast<int>(std::lround(origin.y() * ratio));
    p.windowWidth = static_cast<int>(std::lround(widget.width() * ratio));
    p.windowHeight = static_cast<int>(std::lround(widget.height() * ratio));
    return p;
}

bool QtTabletInput::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched != widget_ ||
        (type != QEvent::TabletPress && type != QEvent::TabletMove && type != QEvent::TabletRelease))
        return QObject::eventFilter(watched, event);
    auto* tablet = static_cast<QTabletEvent*>(event);
    Deliver(PacketOf(*tablet, *widget_));
    tablet->accept();
    return true;
}

}  // namespace platform
