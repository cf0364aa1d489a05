/*
 * Gives each toolbar key an icon. Keys in the style table take the current style's standard icon.
 * Keys in the drawing table are painted by their lambda onto a transparent 24-pixel pixmap with
 * antialiasing. An unknown key, or a style key whose standard icon is null, gets a grey outlined
 * square. Both tables are function-local statics, built on first use and shared by every call.
 */
#include "toolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <functional>
#include <map>

namespace {

// Every drawing's coordinates are in this 24 by 24 pixel space.
constexpr int side = 24;

// Each icon starts transparent, so only what the lambda paints shows.
QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return QIcon(pixmap);
}

// Round caps extend each line by half the pen width past its ends.
QPen pen(const QColor& color, double width = 2) { return QPen(color, width, Qt::SolidLine, Qt::RoundCap); }

// A magnifying glass with a sign in its lens.
void magnifier(QPainter& p, const QString& sign)
{
    p.setPen(pen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QPointF(10, 10), 7, 7);
    p.setPen(pen(QColor(90, 60, 20), 4));
    p.drawLine(QPointF(15.5, 15.5), QPointF(21, 21));
    p.setPen(pen(QColor(20, 20, 20), 2));
    if (sign.contains('-') || sign.contains('+'))
        p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
    if (sign.contains('+'))
        p.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
    if (sign == "1") {
        QFont font = p.font();
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(3, 3, 14, 14), Qt::AlignCenter, "1:1");
    }
}

// An X of two diagonals, 6 pixels across, centred on c.
void crossMarker(QPainter& p, QPointF c, const QColor& color)
{
    p.setPen(pen(color, 1.6));
    p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
    p.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
}

const std::map<QString, std::function<void(QPainter&)>>& drawings()
{
    // Built once on first call and shared by every later lookup.
    static const std::map<QString, std::function<void(QPainter&)>> table = {
        {"PARTINFO",
         [](QPainter& p) {
             QPen dashed(QColor(30, 30, 30), 1.4, Qt::DashLine);
             p.setPen(dashed);
             p.drawRect(QRectF(2.5, 2.5, 14, 11));
             p.setPen(pen(QColor(40, 40, 40), 1.8));
             p.setBrush(QColor(220, 235, 255));
             p.drawEllipse(QPointF(15, 15), 4.5, 4.5);
             p.setPen(pen(QColor(90, 60, 20), 3.5));
             p.drawLine(QPointF(18.5, 18.5), QPointF(22, 22));
         }},
        {"Undo", [](QPainter& p) { magnifier(p, "1"); }},
        {"MISC18", [](QPainter& p) { magnifier(p, "+"); }},
        {"MISC19", [](QPainter& p) { magnifier(p, "-"); }},
        {"point",
         [](QPainter& p) {
             crossMarker(p, {6, 17}, QColor(220, 0, 0));
             crossMarker(p, {12, 7}, QColor(220, 0, 0));
             crossMarker(p, {18, 15}, QColor(220, 0, 0));
         }},
        {"Line",
         [](QPainter& p) {
             p.setPen(pen(QColor(200, 0, 200)));
             p.drawLine(QPointF(4, 20), QPointF(20, 4));
             p.setPen(pen(Qt::black, 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(2, 18, 4, 4));
             p.drawRect(QRectF(18, 2, 4, 4));
         }},
        {"Arc",
         [](QPainter& p) {
             p.setPen(pen(QColor(0, 150, 0)));
             QPainterPath path(QPointF(3, 19));
             path.lineTo(8, 12);
             path.quadTo(14, 2, 21, 9);
             p.drawPath(path);
         }},
        {"Ellipse",
         [](QPainter& p) {
             p.setPen(pen(QColor(100, 100, 230)));
             QPainterPath path(QPointF(4, 16));
             path.quadTo(3, 5, 12, 4);
             path.quadTo(21, 4, 20, 12);
             path.lineTo(14, 20);
             path.closeSubpath();
             p.drawPath(path);
         }},
        {"Help",
         [](QPainter& p) {
             p.setPen(pen(QColor(30, 80, 170), 1.5));
             p.setBrush(QColor(60, 120, 210));
             p.drawEllipse(QPointF(12, 12), 10, 10);
             QFont font = p.font();
             font.setPixelSize(15);
             font.setBold(true);
             p.setFont(font);
             p.setPen(Qt::white);
             p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, "?");
         }},
        {"Follow",
         [](QPainter& p) {
             // A drawn curve, and the arrow that runs along it.
             p.setPen(pen(QColor(40, 40, 40), 2.5));
             QPainterPath curve;
             curve.moveTo(3, 19);
             // One cubic from (3, 19) to (21, 6), whose control points pull it down and then up
             // into an S. The arrowhead's two short lines meet at the curve's end.
             curve.cubicTo(8, 3, 15, 22, 21, 6);
             p.drawPath(curve);
             p.setPen(pen(QColor(220, 30, 30), 1.8));
             p.drawLine(QPointF(21, 6), QPointF(16.5, 7.5));
             p.drawLine(QPointF(21, 6), QPointF(21.5, 11));
         }},
        {"Properties",
         [](QPainter& p) {
             for (int row = 0; row < 3; ++row) {
                 const double y = 5 + row * 7;
                 p.setPen(pen(QColor(60, 60, 60), 2));
                 p.drawLine(QPointF(3, y), QPointF(21, y));
                 // Each row's knob sits at a different x, 8, 15 and 11 from the top, like sliders
                 // at different settings.
                 const double knob = row == 1 ? 15 : (row == 0 ? 8 : 11);
                 p.setPen(pen(QColor(30, 30, 30), 1.2));
                 p.setBrush(QColor(80, 140, 220));
                 p.drawRoundedRect(QRectF(knob - 2.5, y - 3.5, 5, 7), 1.5, 1.5);
             }
         }},
    };
    return table;
}

const std::map<QString, QStyle::StandardPixmap>& styleIcons()
{
    // None of these keys is in the drawing table, so a null standard icon sends them on to the
    // grey square.
    static const std::map<QString, QStyle::StandardPixmap> table = {
        {"New", QStyle::SP_FileIcon},
        {"Open", QStyle::SP_DialogOpenButton},
        {"Save", QStyle::SP_DialogSaveButton},
        {"Freeform", QStyle::SP_BrowserReload},
        {"icon211", QStyle::SP_DialogApplyButton},
        {"Delete", QStyle::SP_TrashIcon},
    };
    return table;
}

}  // namespace

QIcon toolbarIcon(const QString& iconKey, const QStyle& style)
{
    // A null standard icon does not end the search, and the lookup goes on to the drawings.
    if (auto standard = styleIcons().find(iconKey); standard != styleIcons().end()) {
        const QIcon icon = style.standardIcon(standard->second);
        if (!icon.isNull())
            return icon;
    }
    if (auto drawing = drawings().find(iconKey); drawing != drawings().end())
        return drawn(drawing->second);
    // Any other key gets a dark grey outlined square, so the toolbar always receives an icon.
    return drawn([](QPainter& p) {
        p.setPen(pen(Qt::darkGray));
        p.drawRect(QRectF(4, 4, 16, 16));
    });
}
