// The trace modes and the input on the picture: presses, releases and keys,
// taking a point and snapping to the end point of an element.

#include <algorithm>
#include <numbers>
#include <cmath>
#include <string>

#include "trace/coordinates.h"
#include "trace/display.h"
#include "trace/guidance.h"
#include "interaction/traceSession.h"

namespace trace {

namespace {

// A followed stroke that begins this near the pick's last point (screen
// pixels) begins at it.
constexpr double joinedWithin = 2;
constexpr char fullTitle[] = "ポイントできません";
constexpr char fullMessage[] = "１回に指示できる点の数（501点）に達しました。\r\n確定してから続けてください。";

}  // namespace

void TraceSession::selectMode(TraceMode mode, const std::string& status)
{
    settings_.traceMode = mode;
    ports_.view.showTraceMode(static_cast<int>(mode));
    settings_.writeMode(mode);
    ports_.status.statusCaption(status);
    settleFeedback();
}

void TraceSession::takeStoredMode()
{
    if (settings_.traceMode == TraceMode::Line)
        lineModeFlag_ = true;
}

void TraceSession::mnuPoint()
{
    selectMode(TraceMode::PointSequence, "点でトレースします・・・確定した時は描画ボタンかエンタキー押してください");
}

void TraceSession::mnuLine()
{
    lineModeFlag_ = true;
    selectMode(TraceMode::Line,
               "線でトレースします（２点以上を指定）・・・確定した時は描画ボタンかエンタキー押してください");
}

void TraceSession::mnuOpen()
{
    lineModeFlag_ = false;
    selectMode(
        TraceMode::OpenPolyline,
        "開いたポリラインでトレースします（３点以上を指定）・・・確定した時は描画ボタンかエンタキー押してください");
}

void TraceSession::mnuClose()
{
    lineModeFlag_ = false;
    selectMode(
        TraceMode::ClosedPolyline,
        "閉じたポリラインでトレースします（３点以上を指定）・・・確定した時は描画ボタンかエンタキー押してください");
}

// The mode keys run their command, then the point-sequence command, and
// select their own mode again: the status shows the point-sequence text.
void TraceSession::selectModeByKey(TraceMode command)
{
    switch (command) {
    case TraceMode::Line: mnuLine(); break;
    case TraceMode::OpenPolyline: mnuOpen(); break;
    case TraceMode::ClosedPolyline: mnuClose(); break;
    case TraceMode::PointSequence: break;
    }
    mnuPoint();
    settings_.traceMode = command;
    ports_.view.showTraceMode(static_cast<int>(command));
    settings_.writeMode(command);
}

void showNoImageGuidance(ports::StatusPort& status, ports::MessagePort& messages)
{
    status.statusCaption("ファイルメニューから、イメージ読み込みコマンドで"
                         "イメージを読み込み、実寸をスケールするとトレースが可能になります ");
    messages.showMessage("トレースするイメージを読み込んでください", "イメージが指定されていません",
                         ports::Buttons::Ok);
    status.statusCaption("");
}

void TraceSession::showNoImageGuidance() { trace::showNoImageGuidance(ports_.status, ports_.messages); }

void TraceSession::mousePressed(MouseButton button, int shiftMask, double x, double y)
{
    countPress();
    if (button != MouseButton::Left)
        return;
    switch (trace_.traceState) {
    case TraceState::NoImage: showNoImageGuidance(); break;
    case TraceState::Tracing:
        ports_.status.statusCaption("");
        if (shiftMask != 0)
            snapPick(x, y);
        else
            pickPoint(x, y);
        break;
    case TraceState::CalibratingX:
    case TraceState::CalibratingY: measureScale(x, y); break;
    case TraceState::Starting: break;
    }
    settleFeedback();
}

void TraceSession::keyPressed(int keyCode)
{
    switch (keyCode) {
    case 8: dropLastPoint(); break;
    case 13:
    case 108: mnuKaku(); break;
    case 16: ports_.view.focusMainWindow(); break;
    case 46: mnuDelete(); break;
    case 65: selectModeByKey(TraceMode::OpenPolyline); break;
    case 67: selectModeByKey(TraceMode::ClosedPolyline); break;
    case 76: selectModeByKey(TraceMode::Line); break;
    case 80: selectModeByKey(TraceMode::PointSequence); break;
    default: break;
    }
    settleFeedback();
}

// A full marker buffer refuses the point with a message; nothing changes.
bool TraceSession::pickIsFull()
{
    if (trace_.pickedCount < static_cast<std::int32_t>(pickedCapacity) &&
        trace_.vertexCount < static_cast<std::int16_t>(vertexCapacity))
        return false;
    ports_.messages.showMessage(fullMessage, fullTitle, ports::Buttons::Ok);
    return true;
}

void TraceSession::pickPoint(double x, double y)
{
    if (pickIsFull())
        return;
    const auto n = static_cast<std::size_t>(trace_.pickedCount);
    const TraceElement marker = newMarker(x, y);
    if (n > 0 && marker.startX == trace_.pickedPoints[n - 1].startX &&
        marker.startY == trace_.pickedPoints[n - 1].startY) {
        ports_.messages.showMessage("同じ点をポイントされました\r\n\r\n　今回のポイントは無効です", "ポイントの重複",
                                    ports::Buttons::Ok);
        clearAndRedraw();
        return;
    }
    document_.addPick(marker, transform_.vertexAt(x, y, trace_.scaleX, trace_.scaleY));
    const Rgb color = colorToRgb(marker.color);
    drawCross(ports_.canvas, x, y, color, color);
}

// Marker i of the pick where it lies on the zoomed picture, in twips.
geometry::Point TraceSession::surfacePointOfPick(std::int32_t i) const
{
    const TraceElement& marker = trace_.pickedPoints[static_cast<std::size_t>(i)];
    return {marker.startX * transform_.zoom, marker.startY * transform_.zoom};
}

namespace {

raster::StrokePiece turned(raster::StrokePiece piece)
{
    std::swap(piece.from, piece.to);
    piece.sweep = -piece.sweep;
    return piece;
}

void turn(std::vector<raster::StrokePiece>& pieces)
{
    std::reverse(pieces.begin(), pieces.end());
    for (raster::StrokePiece& piece : pieces)
        piece = turned(piece);
}

double distance(raster::SnapPoint a, raster::SnapPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

double lengthOf(const raster::StrokePiece& piece)
{
    return piece.kind == raster::PieceKind::Line ? distance(piece.from, piece.to) : std::abs(piece.sweep) * piece.radius;
}

raster::SnapPoint pointAlong(const raster::StrokePiece& piece, double share)
{
    if (piece.kind == raster::PieceKind::Line)
        return {piece.from.x + share * (piece.to.x - piece.from.x), piece.from.y + share * (piece.to.y - piece.from.y)};
    const double a = std::atan2(piece.from.y - piece.centre.y, piece.from.x - piece.centre.x) + share * piece.sweep;
    return {piece.centre.x + piece.radius * std::cos(a), piece.centre.y + piece.radius * std::sin(a)};
}

// The middle of the longest piece: a point well inside a run.
raster::SnapPoint middleOf(const std::vector<raster::StrokePiece>& pieces)
{
    const auto longest = std::max_element(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
        return lengthOf(a) < lengthOf(b);
    });
    return pointAlong(*longest, 0.5);
}

// The share of the piece at which p lies on it, within `within` pixels.
std::optional<double> shareAt(const raster::StrokePiece& piece, raster::SnapPoint p, double within)
{
    if (piece.kind == raster::PieceKind::Line) {
        const double dx = piece.to.x - piece.from.x, dy = piece.to.y - piece.from.y;
        const double squared = dx * dx + dy * dy;
        const double t = squared > 0 ? std::clamp(((p.x - piece.from.x) * dx + (p.y - piece.from.y) * dy) / squared, 0.0, 1.0) : 0;
        if (distance(p, pointAlong(piece, t)) < within)
            return t;
        return std::nullopt;
    }
    if (!(std::abs(distance(p, piece.centre) - piece.radius) < within) || piece.sweep == 0)
        return std::nullopt;
    // The turn from the piece's start to p, the way the piece sweeps.
    const double from = std::atan2(piece.from.y - piece.centre.y, piece.from.x - piece.centre.x);
    double along = std::fmod(std::atan2(p.y - piece.centre.y, p.x - piece.centre.x) - from, 2 * std::numbers::pi);
    if (piece.sweep >= 0 && along < 0)
        along += 2 * std::numbers::pi;
    if (piece.sweep < 0 && along > 0)
        along -= 2 * std::numbers::pi;
    const double slack = within / piece.radius;
    if (std::abs(along) > std::abs(piece.sweep) + slack)
        return std::nullopt;
    return std::clamp(along / piece.sweep, 0.0, 1.0);
}

// The pieces cut where p lies on them: the part before and the part after.
struct Cut {
    std::vector<raster::StrokePiece> before;
    std::vector<raster::StrokePiece> after;
};
std::optional<Cut> cutAt(const std::vector<raster::StrokePiece>& pieces, raster::SnapPoint p, double within)
{
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::optional<double> share = shareAt(pieces[i], p, within);
        if (!share)
            continue;
        const raster::SnapPoint at = pointAlong(pieces[i], *share);
        raster::StrokePiece first = pieces[i], second = pieces[i];
        first.to = second.from = at;
        first.sweep = pieces[i].sweep * *share;
        second.sweep = pieces[i].sweep - first.sweep;
        Cut cut{{pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(i)},
                {pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, pieces.end()}};
        if (lengthOf(first) > 1e-9)
            cut.before.push_back(first);
        if (lengthOf(second) > 1e-9)
            cut.after.insert(cut.after.begin(), second);
        if (cut.before.empty() || cut.after.empty())
            return std::nullopt;
        return cut;
    }
    return std::nullopt;
}

// Whether p lies on one of the pieces, within `within` pixels.
bool onPieces(raster::SnapPoint p, const std::vector<raster::StrokePiece>& pieces, double within)
{
    return std::any_of(pieces.begin(), pieces.end(),
                       [&](const raster::StrokePiece& piece) { return shareAt(piece, p, within).has_value(); });
}

// A stroke that runs back over the chain's end or start keeps only what lies
// beyond it, from that point on.
void trimOverlap(std::vector<raster::StrokePiece>& pieces, const std::vector<raster::StrokePiece>& chain, double within)
{
    for (const raster::SnapPoint p : {chain.back().to, chain.front().from}) {
        if (distance(p, pieces.front().from) < within || distance(p, pieces.back().to) < within)
            return;
        const std::optional<Cut> cut = cutAt(pieces, p, within);
        if (!cut)
            continue;
        const bool beforeOnChain = onPieces(middleOf(cut->before), chain, within);
        const bool afterOnChain = onPieces(middleOf(cut->after), chain, within);
        if (beforeOnChain == afterOnChain)
            continue;
        pieces = beforeOnChain ? cut->after : cut->before;
        return;
    }
}

}  // namespace

bool TraceSession::pickIsFollowed() const
{
    if (!followed_ || followed_->pickedCount != trace_.pickedCount || trace_.pickedCount == 0)
        return false;
    const TraceElement& last = trace_.pickedPoints[static_cast<std::size_t>(trace_.pickedCount - 1)];
    return last.startX == followed_->lastMarker.x && last.startY == followed_->lastMarker.y;
}

bool TraceSession::pickHasRoom(std::size_t count)
{
    const std::int32_t room = std::min(static_cast<std::int32_t>(pickedCapacity) - trace_.pickedCount,
                                       static_cast<std::int32_t>(vertexCapacity) - trace_.vertexCount);
    if (count <= static_cast<std::size_t>(std::max(room, 0)))
        return true;
    ports_.messages.showMessage(fullMessage, fullTitle, ports::Buttons::Ok);
    return false;
}

// The pick becomes the vertices of the followed pieces, in one step.
bool TraceSession::layFollowedPick(const raster::AxisMap& toSurface)
{
    FollowedPick& f = *followed_;
    const raster::PieceVertices laid = raster::pieceVertices(f.pieces, f.closed, toSurface);
    const std::int32_t before = trace_.pickedCount;
    if (laid.vertices.size() > static_cast<std::size_t>(before) && !pickHasRoom(laid.vertices.size() - before))
        return false;
    std::vector<TraceElement> markers;
    std::vector<TraceVertex> vertices;
    for (const raster::SnapPoint& p : laid.vertices) {
        markers.push_back(newMarker(p.x, p.y));
        vertices.push_back(transform_.vertexAt(p.x, p.y, trace_.scaleX, trace_.scaleY));
    }
    document_.replacePick(markers, vertices);
    f.pickedCount = trace_.pickedCount;
    f.lastMarker = {markers.back().startX, markers.back().startY};
    clearAndRedraw();
    return true;
}

// Points of a stroke after points of other kinds: from the end nearer the
// pick's last point, the junction they share taken once.
void TraceSession::appendRun(std::vector<geometry::Point> points)
{
    const geometry::Point last = surfacePointOfPick(trace_.pickedCount - 1);
    auto away = [&](const geometry::Point& p) { return geometry::pointDistance(p.x, p.y, last.x, last.y); };
    if (away(points.back()) < away(points.front()))
        std::reverse(points.begin(), points.end());
    if (points.size() > 1 && away(points.front()) < joinedWithin * twipsPerPixel * transform_.zoom)
        points.erase(points.begin());
    if (!pickHasRoom(points.size()))
        return;
    std::vector<TraceElement> markers;
    std::vector<TraceVertex> vertices;
    for (const geometry::Point& p : points) {
        markers.push_back(newMarker(p.x, p.y));
        vertices.push_back(transform_.vertexAt(p.x, p.y, trace_.scaleX, trace_.scaleY));
    }
    const auto n = static_cast<std::int32_t>(points.size());
    runs_.push_back({trace_.pickedCount, trace_.pickedCount + n});
    document_.addPicks(markers, vertices);
    clearAndRedraw();
}

// Whether `over` runs over the whole of `run`: its ends and its longest
// piece lie on it.
bool TraceSession::runsOver(const std::vector<raster::StrokePiece>& over, const std::vector<raster::StrokePiece>& run,
                            const raster::AxisMap& toSurface) const
{
    const double within = joinedWithin * twipsPerPixel * transform_.zoom / std::abs(toSurface.scaleX);
    return onPieces(run.front().from, over, within) && onPieces(run.back().to, over, within) &&
           onPieces(middleOf(run), over, within);
}

// A stroke that meets the end, or the start, of a pick of followed strokes
// goes on from there; the chain turns round for its start, as its direction
// was the follower's choice. The junction is one point of both.
bool TraceSession::joinFollowed(std::vector<raster::StrokePiece>& pieces, const raster::AxisMap& toSurface)
{
    FollowedPick& f = *followed_;
    const double join = joinedWithin * twipsPerPixel * transform_.zoom / std::abs(toSurface.scaleX);
    trimOverlap(pieces, f.pieces, join);
    auto meets = [&](raster::SnapPoint p) {
        return std::min(distance(p, pieces.front().from), distance(p, pieces.back().to));
    };
    const double atEnd = meets(f.pieces.back().to);
    const double atStart = meets(f.pieces.front().from);
    if (!(std::min(atEnd, atStart) < join))
        return false;
    LaidPick before;
    for (std::int32_t i = 0; i < trace_.pickedCount; ++i) {
        before.markers.push_back(trace_.pickedPoints[static_cast<std::size_t>(i)]);
        before.vertices.push_back(trace_.vertices[static_cast<std::size_t>(i)]);
    }
    if (atStart < atEnd) {
        turn(f.pieces);
        std::vector<std::size_t> ends;
        for (std::size_t k = f.strokeEnds.size() - 1; k-- > 0;)
            ends.push_back(f.pieces.size() - f.strokeEnds[k]);
        ends.push_back(f.pieces.size());
        f.strokeEnds = ends;
    }
    const raster::SnapPoint end = f.pieces.back().to;
    if (distance(end, pieces.back().to) < distance(end, pieces.front().from))
        turn(pieces);
    pieces.front().from = end;
    f.pieces.insert(f.pieces.end(), pieces.begin(), pieces.end());
    f.strokeEnds.push_back(f.pieces.size());
    f.before.push_back(std::move(before));
    // A stroke that comes back to the chain's start closes it.
    if (f.pieces.size() > 2 && distance(f.pieces.back().to, f.pieces.front().from) < join) {
        f.pieces.back().to = f.pieces.front().from;
        f.closed = true;
    }
    return true;
}

void TraceSession::pickRun(std::vector<raster::StrokePiece> pieces, bool closed, const raster::AxisMap& toSurface)
{
    countPress();
    if (closed && trace_.pickedCount == 0)
        mnuClose();
    else if (settings_.traceMode != TraceMode::OpenPolyline && settings_.traceMode != TraceMode::ClosedPolyline)
        mnuOpen();
    const std::int32_t before = trace_.pickedCount;
    if (trace_.pickedCount == 0) {
        followed_ = FollowedPick{std::move(pieces), {}, closed, {}, 0, {}};
        followed_->strokeEnds.push_back(followed_->pieces.size());
        if (!layFollowedPick(toSurface))
            followed_.reset();
    } else if (pickIsFollowed() && runsOver(followed_->pieces, pieces, toSurface)) {
        ports_.status.statusCaption("この線はもうたどってあります");
        settleFeedback();
        return;
    } else if (pickIsFollowed() && runsOver(pieces, followed_->pieces, toSurface)) {
        // The stroke runs over the whole pick (the follower went round its
        // corners): it takes the pick's place.
        followed_ = FollowedPick{std::move(pieces), {}, closed, {}, 0, {}};
        followed_->strokeEnds.push_back(followed_->pieces.size());
        if (!layFollowedPick(toSurface))
            followed_.reset();
        else if (closed)
            mnuClose();
    } else if (pickIsFollowed() && !followed_->closed && !closed && joinFollowed(pieces, toSurface)) {
        if (!layFollowedPick(toSurface))
            forgetLastStroke();
        else if (followed_->closed)
            mnuClose();
    } else {
        followed_.reset();
        std::vector<geometry::Point> points;
        for (const raster::SnapPoint& p : raster::pieceVertices(pieces, closed, toSurface).vertices)
            points.push_back({p.x, p.y});
        appendRun(std::move(points));
    }
    if (trace_.pickedCount != before)
        ports_.status.statusCaption("線をたどりました（" + std::to_string(trace_.pickedCount) +
                                    " 点、Backspace で取り消し）");
    settleFeedback();
}

// Backspace on a pick of followed strokes: the last stroke goes; the pick is
// as it was before it.
bool TraceSession::dropFollowedStroke()
{
    if (!pickIsFollowed())
        return false;
    FollowedPick& f = *followed_;
    if (f.before.empty()) {
        document_.dropLastPicks(trace_.pickedCount);
        followed_.reset();
        return true;
    }
    const LaidPick before = forgetLastStroke();
    document_.replacePick(before.markers, before.vertices);
    f.pickedCount = trace_.pickedCount;
    f.lastMarker = {before.markers.back().startX, before.markers.back().startY};
    return true;
}

// The followed pick's record without its last stroke; the pick laid before
// that stroke.
TraceSession::LaidPick TraceSession::forgetLastStroke()
{
    FollowedPick& f = *followed_;
    LaidPick before = std::move(f.before.back());
    f.before.pop_back();
    f.closed = false;
    f.strokeEnds.pop_back();
    f.pieces.resize(f.strokeEnds.back());
    return before;
}

// The nearest start or end point of a confirmed element within c_Area; start
// points are searched first, and only a strictly nearer point replaces a find.
// The first point of a line or open polyline in progress comes last, so that
// it is taken only where no element point is as near.
std::optional<geometry::Point> TraceSession::snapTarget(double x, double y) const
{
    if (trace_.scaleX == 0)
        return std::nullopt;
    const geometry::Point click = transform_.clickInSnapUnits(x, y, trace_.scaleX, trace_.scaleY);
    const auto count = static_cast<std::size_t>(trace_.elementCount);

    std::optional<geometry::Point> candidate;
    double best = 0;
    auto consider = [&](double px, double py) {
        const geometry::Point p = transform_.elementInSnapUnits(px, py);
        const double d = geometry::pointDistance(p.x, p.y, click.x, click.y);
        if (!candidate || d < best) {
            best = d;
            candidate = geometry::Point{px, py};
        }
    };
    for (std::size_t i = 0; i < count; ++i)
        consider(trace_.elements[i].startX, trace_.elements[i].startY);
    for (std::size_t i = 0; i < count; ++i)
        consider(trace_.elements[i].endX, trace_.elements[i].endY);
    if (closesOnStart())
        consider(trace_.vertices[0].x, trace_.vertices[0].y);

    if (!candidate || !(best < settings_.c_Area))
        return std::nullopt;
    return transform_.elementToSurface(candidate->x, candidate->y, trace_.scaleX, trace_.scaleY);
}

// A line or polyline of two points or more can be closed on its start; a
// closed polyline closes itself at the confirm.
bool TraceSession::closesOnStart() const
{
    const TraceMode mode = settings_.traceMode;
    return (mode == TraceMode::Line || mode == TraceMode::OpenPolyline) && trace_.vertexCount >= 2;
}

void TraceSession::snapPick(double x, double y)
{
    if (trace_.scaleX == 0)
        return;
    if (const std::optional<geometry::Point> target = snapTarget(x, y)) {
        pickPoint(target->x, target->y);
        return;
    }
    ports_.messages.showMessage("クリックされた近くに\r\n　要素はありません", "認識不可", ports::Buttons::Ok);
}

}  // namespace trace
