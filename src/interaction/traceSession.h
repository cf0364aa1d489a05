#pragma once

// The trace session: what a press, a key or a trace command does to the
// trace (calibration, picks, the confirm's conversion, delete), the overlay's
// drawing, the pointer's feedback, the recovery file and the settings.

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion/polylineConverter.h"
#include "raster/strokePieces.h"
#include "geometry/primitives.h"
#include "ports/CanvasPort.h"
#include "ports/FeedbackPort.h"
#include "ports/InputBoxPort.h"
#include "ports/MessagePort.h"
#include "ports/StatusPort.h"
#include "ports/ViewPort.h"
#include "trace/coordinates.h"
#include "trace/settings.h"
#include "document/traceDocument.h"

namespace trace {

// Everything the trace workflow talks to.
struct SessionPorts {
    ports::MessagePort& messages;
    ports::InputBoxPort& input;
    ports::StatusPort& status;
    ports::CanvasPort& canvas;
    ports::ViewPort& view;
    ports::FeedbackPort& feedback;
};

enum class MouseButton { Left, Right, Middle };

// The name of a control-point model as the window shows it.
std::string controlModelName(geometry::FitModel model);

// The trace workflow behind the main window: new trace and the scale
// calibration, the trace modes, presses, releases and keys on the picture,
// taking and snapping points, confirm and delete, and the redraw.
class TraceSession {
public:
    TraceSession(TraceDocument& document, const ViewTransform& transform, Settings& settings, const SessionPorts& ports,
                 QString programFolder);

    // Commands.
    // New trace: the trace's side of it; the view starts over beside it.
    void mnuTrace();
    // The discard question of a command that starts over, asked only when
    // there are elements (or, when pickCounts, a pick in progress); it says
    // so when elements are not exported yet. True when nothing is lost or
    // the person agreed.
    bool discardAgreed(bool pickCounts);
    // Undo and redo of the last edit. A scale measurement in progress ends;
    // the overlay and the recovery file follow the trace.
    void undo();
    void redo();
    void startCalibration();  // an image has been loaded through the dialog
    void mnuPoint();
    void mnuLine();
    void mnuOpen();
    void mnuClose();
    void mnuKaku();  // confirm
    void mnuDelete();  // delete
    void munRedraw();  // clear the picture and draw everything again
    void showNoImageGuidance();

    // The calibration by control points (controlPoints.cpp). The command
    // starts placing them: a click on the picture places one and asks its
    // drawing coordinates, Enter ends it once they fit and tracing goes on
    // through their map. The table of points changes them through the rest,
    // each one step of the history.
    void startControlPoints();
    void placeControlPoint(double x, double y);
    bool finishControlPoints();
    void retypeControlPoint(std::size_t i, geometry::Point drawing);
    void setCheckPoint(std::size_t i, bool check);
    void removeControlPoint(std::size_t i);
    void chooseControlModel(std::optional<geometry::FitModel> model);
    void placeControlPointAgain(std::size_t i);
    // Control point i dragged to (x, y) of the zoomed picture.
    void moveControlPoint(std::size_t i, double x, double y);
    std::string fitSummary() const;

    // The pieces vectorising a region found, in picture pixels (`toSurface`
    // maps them to twips of the zoomed picture), added as one group of
    // elements: one step of the history, which delete takes away whole. What
    // was added by kind; nothing when the store has no room (said so).
    struct Vectorised {
        int lines = 0;
        int arcs = 0;
        int circles = 0;
    };
    std::optional<Vectorised> addVectorised(const std::vector<raster::StrokePiece>& pieces,
                                            const raster::AxisMap& toSurface);

    // Events on the picture; positions in twips of the zoomed picture. The
    // window hands presses to the area zoom while it is armed (counting them
    // here first) and the keys that scroll to the view.
    void mousePressed(MouseButton button, int shiftMask, double x, double y);
    // A left click that followed a drawn stroke, as its pieces in picture
    // pixels (`toSurface` maps them to twips of the zoomed picture). A pick of
    // followed strokes alone is laid anew from all their pieces, the new
    // stroke joined at the junction it shares with the first or last one, so
    // that the conversion makes exactly those lines and arcs; otherwise the
    // stroke's points go on from the pick's last point. Each is one step. A
    // closed stroke selects the closed polyline, an open one the open
    // polyline unless a polyline mode is on. Backspace and Delete take the
    // last stroke back whole. Tracing only. Where the trace has a map that is
    // no similarity the pieces are in the drawing's plane (drawingPieces.h),
    // fitted there, and `toSurface` still that of the picture.
    void pickRun(std::vector<raster::StrokePiece> pieces, bool closed, const raster::AxisMap& toSurface);
    void countPress();
    void keyPressed(int keyCode);

    // Parts of point entry and calibration, reached through the events.
    void pickPoint(double x, double y);
    void snapPick(double x, double y);
    void measureScale(double x, double y);
    void addMarker(double x, double y);

    // What follows the pointer (pointerFeedback.cpp). The pointer over the
    // picture in twips, with the modifier mask a click there would carry;
    // `picking`: a left click there would reach the trace.
    // `marks`: where raster snap takes the click, and the stroke it would
    // follow, which the tools found.
    struct PointerMarks {
        std::optional<ports::RasterMark> raster;
        std::vector<ports::SurfaceTwips> followed;
    };
    void pointerMoved(double x, double y, int shiftMask, bool picking, PointerMarks marks = {});
    // The pointer left the picture: nothing follows it.
    void pointerLeft();
    // After a press, a key or a command the preview and the snap marker go
    // until the pointer moves again; the readout follows what changed.
    void settleFeedback();
    // The scale shown beside the status text, once tracing has one.
    void showScale();
    // The picture position (twips) a snapping click at (x, y) takes: the
    // nearest end point of an element within c_Area, or the first point of
    // a line or open polyline in progress; nothing when none is in reach.
    std::optional<geometry::Point> snapTarget(double x, double y) const;

    // The line mode's flag of the conversion: set by the line command, cleared
    // by the polyline commands, left by the point-sequence command.
    bool lineModeFlag() const { return lineModeFlag_; }
    // The mode stored in the settings at start-up: the line mode sets the flag.
    void takeStoredMode();

    bool secondPointPending() const { return secondPointPending_; }
    struct MeasureAxis;
    std::size_t calibrationMarkerCount() const { return trace_.calibrationMarkers.size(); }
    int clicksSinceSave() const { return clicksSinceSave_; }

private:
    TraceElement newMarker(double x, double y) const;
    void saveRecovery();
    void followTrace();
    void followHistory();
    void clearAndRedraw();
    // An edit whose drawing the session makes itself, as the point entry
    // draws a new cross alone.
    void withoutRedraw(const std::function<void()>& edit);
    void retry(const std::string& message, const std::string& title);
    bool askYes(const std::string& question, const std::string& title);
    double askLength(const std::string& prompt, const std::function<bool(double)>& check);
    void firstPointTaken(const MeasureAxis& axis);
    bool fitsScaleX(double lengthY);
    void scaleXMeasured(double scaleX);
    void finishCalibration(double scaleY);
    std::optional<geometry::Point> askDrawingPoint(std::size_t number, geometry::Point picture);
    void changeControlPoints(std::vector<geometry::ControlPoint> points, std::optional<geometry::FitModel> model);
    void showFit();
    void endMeasurement();
    void selectMode(TraceMode mode, const std::string& status);
    void selectModeByKey(TraceMode command);
    bool pickIsFull();
    void dropLastPoint();
    conversion::ConversionResult convertPick(TraceMode mode, std::vector<TraceElement>& made);
    void highlightLastGroup();
    void tellNoRoom();

    struct Pointer {
        double x = 0;
        double y = 0;
        int shiftMask = 0;
        bool picking = false;
    };
    ports::PointerFeedback feedbackAt(const Pointer& pointer, bool followsPointer) const;
    std::optional<geometry::Point> previewStart() const;
    geometry::Point surfacePointOfPick(std::int32_t i) const;
    bool pickIsFollowed() const;
    bool joinFollowed(std::vector<raster::StrokePiece>& pieces, const raster::AxisMap& toSurface);
    bool runsOver(const std::vector<raster::StrokePiece>& over, const std::vector<raster::StrokePiece>& run,
                  const raster::AxisMap& toSurface) const;
    bool layFollowedPick(const raster::AxisMap& toSurface);
    // A point of a followed stroke: where it shows (twips of the zoomed
    // picture) and its vertex in the drawing.
    struct LaidPoint {
        geometry::Point surface;
        TraceVertex vertex;
    };
    std::vector<LaidPoint> laidPoints(const std::vector<raster::StrokePiece>& pieces, bool closed,
                                            const raster::AxisMap& toSurface) const;
    void appendRun(std::vector<LaidPoint> points);
    bool pickHasRoom(std::size_t count);
    bool dropFollowedStroke();
    struct LaidPick {
        std::vector<TraceElement> markers;
        std::vector<TraceVertex> vertices;
    };
    LaidPick forgetLastStroke();
    bool closesOnStart() const;
    bool hasReadout() const;
    int readoutDecimals() const;

    TraceDocument& document_;
    const Trace& trace_;
    const ViewTransform& transform_;  // the view's
    Settings& settings_;
    SessionPorts ports_;
    QString programFolder_;

    bool secondPointPending_ = false;
    double calibFirst_ = 0;
    geometry::Point calibStart_;  // the first point of a measurement, unzoomed twips
    std::optional<Pointer> pointer_;
    double calibDistance_ = 0;
    double measuredScaleX_ = 0;
    // The control point the next click places again.
    std::optional<std::size_t> movingControlPoint_;
    int clicksSinceSave_ = 0;
    bool drawsOwnEdit_ = false;
    bool lineModeFlag_ = false;
    // A pick of followed strokes alone: their pieces in picture pixels, where
    // each stroke ends among them, and the pick as it was laid (an undo or a
    // plain click leaves it behind).
    struct FollowedPick {
        std::vector<raster::StrokePiece> pieces;
        std::vector<std::size_t> strokeEnds;
        bool closed = false;
        std::vector<LaidPick> before;  // the pick before each stroke after the first
        std::int32_t pickedCount = 0;
        geometry::Point lastMarker;
    };
    std::optional<FollowedPick> followed_;
    // Strokes appended to a pick with other points, as [first, end) marker
    // indices; one no longer at the pick's end has been taken back.
    struct Run {
        std::int32_t first = 0;
        std::int32_t end = 0;
    };
    std::vector<Run> runs_;
    // Lives as long as the program: it counts the lines and arcs made.
    conversion::PolylineConverter converter_;
    bool recoveryWriteFailed_ = false;
};

}  // namespace trace
