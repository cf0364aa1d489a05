#pragma once

// Files the window tests start from: a drawing to load and a recovery file
// of one element of each kind.

#include <QtTest>

#include <QImage>
#include <QPainter>

#include "document/trace.h"
#include "trace/recoveryFile.h"

// A drawing of 600 x 400 pixels: a frame, a diagonal, a circle and a half circle.
inline QString makeDrawing(const QString& path)
{
    QImage drawing(600, 400, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    QPainter painter(&drawing);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawRect(50, 50, 500, 300);
    painter.drawLine(50, 350, 250, 150);
    painter.drawEllipse(QPointF(350, 200), 80, 80);
    painter.drawArc(QRectF(420, 120, 120, 120), 0, 180 * 16);
    painter.end();
    drawing.save(path, "PNG");
    return path;
}

inline trace::TraceElement element(trace::ElementKind kind, std::int16_t color)
{
    trace::TraceElement e;
    e.kind = kind;
    e.layer = trace::elementLayer;
    e.lineType = trace::elementLineType;
    e.color = color;
    e.groupNo = 1;
    return e;
}

// A recovery file of one element of each kind over the image "drawing.png".
inline void writeRecoveryFileOfEachKind(const QString& folder)
{
    trace::Trace t;
    t.traceState = trace::TraceState::Tracing;
    t.scaleX = 0.25;
    t.scaleY = 0.25;
    t.imagePath = "drawing.png";
    auto point = element(trace::ElementKind::Point, 1);
    point.startX = 10;
    point.startY = 20;
    auto line = element(trace::ElementKind::Line, 2);
    line.endX = 100.5;
    line.endY = -0.25;
    auto arc = element(trace::ElementKind::Arc, 3);
    arc.arc = {10, 0, -90, 90, 10, 0, 0, 0, 0};
    auto circle = element(trace::ElementKind::Circle, 7);
    circle.arc.centerX = 50;
    circle.arc.centerY = 50;
    circle.arc.radius = 1.0 / 3;
    for (const auto& e : {point, line, arc, circle})
        t.elements[static_cast<std::size_t>(t.elementCount++)] = e;
    QVERIFY(trace::writeRecoveryFile(t, QSize(600, 400), folder));  // the fake loader's fit
}
