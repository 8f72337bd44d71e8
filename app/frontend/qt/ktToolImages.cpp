#include "ktToolImages.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <QPainterPath>
#include <QPolygonF>

namespace {

QPixmap Blank() {
    QPixmap pixmap(kToolImageSize, kToolImageSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const QPointF d = to - from;
    const double len = std::max(1.0, std::hypot(d.x(), d.y()));
    const QPointF u(d.x() / len, d.y() / len), n(-u.y(), u.x());
    QPolygonF head;
    head << to << to - u * 5 + n * 3.5 << to - u * 5 - n * 3.5;
    p.drawPolygon(head);
}

void Cube(QPainter& p) {
    p.drawRect(QRectF(6, 11, 15, 15));
    p.drawPolyline(QPolygonF({QPointF(6, 11), QPointF(12, 5), QPointF(27, 5), QPointF(21, 11)}));
    p.drawPolyline(QPolygonF({QPointF(27, 5), QPointF(27, 20), QPointF(21, 26)}));
}

// The tool glyphs, drawn in the pen and brush the caller chose.
void ToolGlyph(QPainter& p, int tool) {
    switch (tool) {
        case 0:  // move
            Arrow(p, QPointF(16, 16), QPointF(28, 16));
            Arrow(p, QPointF(16, 16), QPointF(4, 16));
            Arrow(p, QPointF(16, 16), QPointF(16, 4));
            Arrow(p, QPointF(16, 16), QPointF(16, 28));
            break;
        case 1: {  // rotate
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(5, 5, 22, 22), 90 * 16, 270 * 16);
            p.setBrush(p.pen().color());
            Arrow(p, QPointF(10, 5.5), QPointF(16, 5));
            break;
        }
        case 2:  // zoom
            Arrow(p, QPointF(16, 16), QPointF(27, 5));
            Arrow(p, QPointF(16, 16), QPointF(5, 27));
            p.drawRect(QRectF(12, 12, 8, 8));
            break;
        default:  // lift face
            p.drawPolygon(QPolygonF({QPointF(4, 24), QPointF(20, 24), QPointF(28, 18), QPointF(12, 18)}));
            Arrow(p, QPointF(16, 20), QPointF(16, 4));
            break;
    }
}

void Camera(QPainter& p) {
    p.drawEllipse(QRectF(3, 20, 9, 9));
    p.drawRect(QRectF(1, 23, 4, 4));
}

}  // namespace

QPixmap ktStandardImage(int index) {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    switch (index) {
        case 0:  // a blank page with a folded corner
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF({QPointF(7, 3), QPointF(20, 3), QPointF(26, 9), QPointF(26, 29), QPointF(7, 29)}));
            p.drawPolyline(QPolygonF({QPointF(20, 3), QPointF(20, 9), QPointF(26, 9)}));
            break;
        case 1:  // an open folder
            p.setBrush(QColor(240, 200, 80));
            p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(12, 8), QPointF(14, 11), QPointF(26, 11), QPointF(26, 27), QPointF(3, 27)}));
            p.setBrush(QColor(250, 225, 120));
            p.drawPolygon(QPolygonF({QPointF(3, 27), QPointF(8, 15), QPointF(30, 15), QPointF(26, 27)}));
            break;
        default:  // a disk
            p.setBrush(QColor(60, 80, 160));
            p.drawRect(QRectF(4, 4, 24, 24));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9, 4, 14, 9));
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(8, 18, 16, 10));
            break;
    }
    return pixmap;
}

QPixmap ktOperationImage(int index) {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = index >= 12 ? QColor(150, 150, 150) : QColor(20, 20, 20);
    const QColor mark = index >= 12 ? QColor(190, 190, 190) : QColor(220, 40, 40);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::NoBrush);
    switch (index) {
        case 0:  // shell: the whole cube marked
            p.setPen(QPen(mark, 2.5));
            Cube(p);
            break;
        case 1:  // face
            Cube(p);
            p.setBrush(mark);
            p.drawRect(QRectF(6, 11, 15, 15));
            break;
        case 2:  // edge
            Cube(p);
            p.setPen(QPen(mark, 3));
            p.drawLine(QPointF(21, 11), QPointF(21, 26));
            break;
        case 3:  // vertex
            Cube(p);
            p.setBrush(mark);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(21, 11), 3.5, 3.5);
            break;
        case 4: case 5: case 6: case 7: case 12: case 13: case 14: case 15:
            p.setBrush(mark);
            p.setPen(QPen(mark, 2));
            ToolGlyph(p, (index % 8) - 4);
            break;
        case 8:  // camera move
            Camera(p);
            p.setBrush(ink);
            Arrow(p, QPointF(12, 12), QPointF(28, 12));
            Arrow(p, QPointF(20, 20), QPointF(20, 4));
            break;
        case 9:  // camera rotate
            Camera(p);
            p.drawArc(QRectF(10, 3, 18, 18), 0, 270 * 16);
            p.setBrush(ink);
            Arrow(p, QPointF(28, 14), QPointF(28, 10));
            break;
        case 10:  // camera zoom
            Camera(p);
            p.setBrush(ink);
            Arrow(p, QPointF(12, 18), QPointF(28, 3));
            break;
        default:  // camera fit: a frame around a box
            p.drawRect(QRectF(3, 3, 26, 26));
            p.setBrush(mark);
            p.drawRect(QRectF(10, 10, 12, 12));
            break;
    }
    return pixmap;
}

QPixmap ktProgramIcon() {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient shade(QPointF(12, 12), 16);
    shade.setColorAt(0, QColor(250, 250, 255));
    shade.setColorAt(1, QColor(60, 90, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(QRectF(5, 5, 22, 22));
    p.setPen(QPen(QColor(220, 40, 40), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2, 2, 28, 28));
    p.setBrush(QColor(220, 40, 40));
    for (const QPointF corner : {QPointF(2, 2), QPointF(30, 2), QPointF(30, 30), QPointF(2, 30)})
        p.drawEllipse(corner, 2, 2);
    return pixmap;
}
