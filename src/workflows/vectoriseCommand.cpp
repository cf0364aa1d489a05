/*
 * Turns the drawn lines in a region of the shown picture into trace elements. `chooseRegion` arms
 * the area zoom for a dragged box and maps that box from surface twips to picture pixels, while
 * `wholePicture` takes the whole picture; both pass through `ready` and then `run`. `run` maps the
 * box onto the trace's own grey scan when there is one, runs `vectoriseRegion` through
 * `background_` with progress and cancelling, and hands the pieces to the session unless
 * cancelled.
 */
#include "workflows/vectoriseCommand.h"

#include <QImage>
#include <cmath>

#include "image/imageDrawing.h"
#include "interaction/rasterSnapping.h"

namespace workflows {

namespace {

constexpr char title[] = "ベクトル化";

}  // namespace

// Read anew on every run, so each run uses the settings as they are then.
raster::VectoriseOptions vectoriseOptions(const trace::Settings& settings)
{
    raster::VectoriseOptions options;
    options.shortestStroke = settings.vectorShortest;
    options.tolerance = settings.vectorTolerance;
    options.leaveOutText = settings.vectorLeaveOutText;
    return options;
}

VectoriseCommand::VectoriseCommand(const trace::TraceDocument& document, const trace::Settings& settings,
                                   trace::TraceSession& session, view::View& view, const VectorisePorts& ports)
    : trace_(document.trace()), settings_(settings), session_(session), view_(view), ports_(ports)
{
}

// Tracing, calibrated, with no pick in progress: the elements go into the
// drawing as confirmed ones.
bool VectoriseCommand::ready()
{
    // Checked in this order: a missing picture gets the session's guidance, then missing
    // calibration, then a pick in progress, each with its own message.
    if (trace_.traceState == trace::TraceState::NoImage || view_.picture().isNull()) {
        session_.showNoImageGuidance();
        return false;
    }
    // Both scales must be positive; a zero or NaN scale fails the check.
    if (trace_.traceState != trace::TraceState::Tracing || !(trace_.scaleX > 0 && trace_.scaleY > 0)) {
        ports_.messages.showMessage("スケールを計測するか基準点で校正してからベクトル化してください", title,
                                    ports::Buttons::Ok);
        return false;
    }
    if (trace_.pickedCount > 0) {
        ports_.messages.showMessage("トレース中の点を確定するか削除してからベクトル化してください", title,
                                    ports::Buttons::Ok);
        return false;
    }
    return true;
}

void VectoriseCommand::chooseRegion()
{
    if (!ready())
        return;
    view_.areaZoom().armForBox(
        [this](double left, double top, double right, double bottom) {
            const QImage& picture = view_.picture();
            bool invertible = false;
            // Inverts the picture-to-surface transform used for drawing; if it cannot be inverted,
            // the dragged box is dropped without a message.
            const QTransform toPicture =
                image::imageDrawing(picture.size(), view_.fitRatio(), view_.transform().zoom).transform.inverted(&invertible);
            if (!invertible)
                return;
            // Surface twips become screen pixels by dividing by `twipsPerPixel`, before the
            // inverse transform maps them into the picture.
            const double k = 1 / trace::twipsPerPixel;
            const QRectF box = toPicture.mapRect(QRectF(QPointF(left * k, top * k), QPointF(right * k, bottom * k)));
            // Clipped to the picture, so a box dragged wholly outside it becomes empty and `run`
            // drops it.
            run(box.toAlignedRect() & picture.rect());
        },
        "ベクトル化する領域を、図面の上でドラッグして囲んでください（右クリックで取り消し）");
}

void VectoriseCommand::wholePicture()
{
    if (ready())
        run(view_.picture().rect());
}

void VectoriseCommand::cancel() { background_.cancel(); }

// The box, in pixels of the working picture, is vectorised on the scan's own
// pixels where the trace holds them for the picture shown.
void VectoriseCommand::run(QRect pictureBox)
{
    // `ready` is checked again because the state can change between arming the box and the drag.
    if (pictureBox.isEmpty() || !ready())
        return;
    const QImage& shown = view_.picture();
    const QImage& scan = trace::scanGreyOf(trace_, shown);
    // The trace's grey scan is used when it holds one for this picture; otherwise the shown
    // picture is converted to 8-bit grey.
    const QImage grey = scan.isNull() ? shown.convertToFormat(QImage::Format_Grayscale8) : scan;
    // Scale from shown pixels to grey pixels: with a scan 2400 wide and a picture shown 600 wide,
    // `sx` is 4, so a box from x 10 to 20 becomes 40 to 80.
    const double sx = double(grey.width()) / shown.width(), sy = double(grey.height()) / shown.height();
    const QRect inGrey = QRectF(pictureBox.x() * sx, pictureBox.y() * sy, pictureBox.width() * sx,
                                pictureBox.height() * sy).toAlignedRect() & grey.rect();
    const raster::GreyView picture{grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine()};
    const raster::PixelBox box{inGrey.left(), inGrey.top(), inGrey.width(), inGrey.height()};
    const raster::VectoriseOptions options = vectoriseOptions(settings_);
    std::vector<raster::StrokePiece> pieces;
    bool cancelled = false;
    ports_.window.setBusy(true);
    background_.run(
        [&](ports::StatusPort& status, ports::ProgressPort& progress, image::ReadControl& control) {
            status.statusCaption("ベクトル化しています・・・Esc キーで中止");
            progress.setMaximum(100);
            progress.setValue(0);
            progress.setVisible(true);
            pieces = raster::vectoriseRegion(picture, box, options, [&](double done) {
                // The fraction done is shown as a percentage, e.g. 0.456 gives 46. Returning false
                // once Escape cancels asks `vectoriseRegion` to stop.
                progress.setValue(static_cast<int>(std::lround(done * 100)));
                return !control.cancelled();
            });
            cancelled = control.cancelled();
            progress.setVisible(false);
        },
        ports_.status, ports_.progress);
    ports_.window.setBusy(false);
    // A cancelled run adds nothing, even pieces already produced.
    if (cancelled) {
        ports_.status.statusCaption("ベクトル化を中止しました");
        return;
    }
    // The pieces, in grey-scan pixels, are mapped to the surface through the shown picture, the
    // scan, the fit ratio and the zoom.
    session_.addVectorised(pieces, trace::RasterSnapping::toSurface(shown, scan, view_.fitRatio(),
                                                                    view_.transform().zoom));
}

}  // namespace workflows
