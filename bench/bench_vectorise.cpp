// Vectorising whole sheets: synthetic drawings of machined plates, of known geometry
// (plates with fillets, chamfers and a step, holes on a pitch circle with
// their centre lines, slots, dimensions with arrowheads, extension lines and
// marks the size of text) at 300 dpi, blurred, toned, noisy and passed
// through JPEG at quality 75. The table gives the share of the true lines,
// arcs and circles found as exactly one entity of the same kind, the 95th
// percentile of the length, radius and centre errors, the share of joints
// (corners, tangent points and T junctions) where the found ends coincide,
// the entities matching nothing true, and the time, beside a bitmap
// tracer's time on the same sheet thresholded.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "raster/snapWindow.h"
#include "raster/vectorise.h"
#include "syntheticScan.h"
#include "timing.h"

using raster::PieceKind;
using raster::StrokePiece;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double thick = 6;  // 0.5 mm at 300 dpi
constexpr double thin = 3;  // 0.25 mm

std::mt19937 randomness(20261214);
double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(randomness); }

using P = raster::snap::Vec;
double norm(P a) { return raster::snap::length(a); }
P pointOf(raster::SnapPoint p) { return {p.x, p.y}; }

struct TrueEntity {
    PieceKind kind = PieceKind::Line;
    P a;  // ends of a line or an arc
    P b;
    P centre;
    double radius = 0;
};

// Where ends of the truth meet: a corner or tangent point where two ends
// meet, or a T where one end meets a stroke going on.
struct Joint {
    P at;
    bool tee = false;
};

struct Sheet {
    QImage drawing;
    std::vector<TrueEntity> truth;
    std::vector<Joint> joints;
};

class Drafter {
public:
    explicit Drafter(Sheet& sheet) : sheet(sheet), painter(&sheet.drawing)
    {
        painter.setRenderHint(QPainter::Antialiasing);
    }

    void pen(double width) { painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin)); }

    void line(P a, P b, double width)
    {
        pen(width);
        painter.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
        sheet.truth.push_back({PieceKind::Line, a, b, {}, 0});
    }

    void circle(P c, double r, double width)
    {
        pen(width);
        QPainterPath path;
        for (int k = 0; k <= 1440; ++k) {
            const double t = 2 * pi * k / 1440;
            const QPointF p(c.x + r * std::cos(t), c.y + r * std::sin(t));
            k == 0 ? path.moveTo(p) : path.lineTo(p);
        }
        path.closeSubpath();
        painter.drawPath(path);
        sheet.truth.push_back({PieceKind::Circle, {}, {}, c, r});
    }

    // A closed outline of lines and arcs running clockwise on the sheet, each
    // given by its start; an arc also by its centre. The truth gets each
    // piece and each joint.
    struct Corner {
        P at;
        std::optional<P> centre;  // of the arc starting here
    };
    void outline(const std::vector<Corner>& corners, double width)
    {
        pen(width);
        QPainterPath path;
        path.moveTo(corners[0].at.x, corners[0].at.y);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Corner& c = corners[i];
            const P next = corners[(i + 1) % corners.size()].at;
            sheet.joints.push_back({c.at, false});
            if (!c.centre) {
                path.lineTo(next.x, next.y);
                sheet.truth.push_back({PieceKind::Line, c.at, next, {}, 0});
                continue;
            }
            const P m = *c.centre;
            const double r = norm(c.at - m);
            const double from = std::atan2(c.at.y - m.y, c.at.x - m.x);
            // Clockwise on the sheet: the outline runs that way round.
            const double sweep = std::fmod(std::atan2(next.y - m.y, next.x - m.x) - from + 4 * pi, 2 * pi);
            for (int k = 1; k <= 180; ++k) {
                const double t = from + sweep * k / 180;
                path.lineTo(m.x + r * std::cos(t), m.y + r * std::sin(t));
            }
            sheet.truth.push_back({PieceKind::Arc, c.at, next, m, r});
        }
        path.closeSubpath();
        painter.drawPath(path);
    }

    void arrowhead(P tip, P back)
    {
        const P d = raster::snap::normalised(back - tip);
        const P n = raster::snap::perpendicular(d);
        const P base = tip + d * 36;
        QPainterPath path;
        path.moveTo(tip.x, tip.y);
        path.lineTo(base.x + n.x * 6, base.y + n.y * 6);
        path.lineTo(base.x - n.x * 6, base.y - n.y * 6);
        path.closeSubpath();
        painter.fillPath(path, Qt::black);
    }

    // A digit-like mark of a few strokes in a box of 14 x 26.
    void glyph(P at)
    {
        pen(thin);
        const P corners[6] = {{0, 0}, {14, 0}, {0, 13}, {14, 13}, {0, 26}, {14, 26}};
        const int segments[7][2] = {{0, 1}, {1, 3}, {3, 5}, {4, 5}, {2, 4}, {0, 2}, {2, 3}};
        const int shapes[5][5] = {{0, 1, 2, 3, -1},
                                  {0, 1, 6, 4, 3},
                                  {0, 1, 2, -1, -1},
                                  {5, 6, 1, 2, -1},
                                  {0, 5, 6, 2, 3}};
        const int* shape = shapes[std::uniform_int_distribution<int>(0, 4)(randomness)];
        for (int k = 0; k < 5 && shape[k] >= 0; ++k) {
            const P a = at + corners[segments[shape[k]][0]];
            const P b = at + corners[segments[shape[k]][1]];
            painter.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
        }
    }

    Sheet& sheet;
    QPainter painter;
};

// A plate of random size with a fillet, chamfer or sharp corner at each
// corner, a step across it, holes on a pitch circle, a slot, and its width
// and height dimensioned.
void drawPlate(Drafter& d, P origin)
{
    const double h = uniform(420, 520);
    const double w = h + uniform(230, 300);
    const double left = origin.x, top = origin.y, right = left + w, bottom = top + h;
    const P corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    std::vector<Drafter::Corner> outline;
    for (int i = 0; i < 4; ++i) {
        const P c = corners[i];
        const P in = raster::snap::normalised(c - corners[(i + 3) % 4]);
        const P out = raster::snap::normalised(corners[(i + 1) % 4] - c);
        const int kind = std::uniform_int_distribution<int>(0, 2)(randomness);
        if (kind == 0) {
            outline.push_back({c, std::nullopt});
        } else if (kind == 1) {
            const double r = uniform(20, 60);
            outline.push_back({c - in * r, c - in * r + out * r});
            outline.push_back({c + out * r, std::nullopt});
        } else {
            const double k = uniform(15, 40);
            outline.push_back({c - in * k, std::nullopt});
            outline.push_back({c + out * k, std::nullopt});
        }
    }
    d.outline(outline, thick);
    const double stepX = left + h + 30;
    d.line({stepX, top}, {stepX, bottom}, thick);
    d.sheet.joints.push_back({{stepX, top}, true});
    d.sheet.joints.push_back({{stepX, bottom}, true});

    const P pitch{left + h / 2, top + h / 2};
    const double holeRadius = uniform(15, 30);
    const double pitchRadius = h / 2 - 30 - 50;
    d.circle(pitch, pitchRadius, thin);
    d.line({pitch.x - pitchRadius - 25, pitch.y}, {pitch.x + pitchRadius + 25, pitch.y}, thin);
    d.line({pitch.x, pitch.y - pitchRadius - 25}, {pitch.x, pitch.y + pitchRadius + 25}, thin);
    const int holes = std::uniform_int_distribution<int>(1, 2)(randomness) * 2;
    for (int k = 0; k < holes; ++k) {
        const double angle = pi / 4 + k * 2 * pi / holes;
        const P c = pitch + P{std::cos(angle), std::sin(angle)} * pitchRadius;
        d.circle(c, holeRadius, thick);
        const double reach = holeRadius + 12;
        d.line({c.x - reach, c.y}, {c.x + reach, c.y}, thin);
        d.line({c.x, c.y - reach}, {c.x, c.y + reach}, thin);
    }

    const double slotRadius = uniform(15, 25);
    const double room = right - stepX - 60 - 2 * slotRadius;
    const double slotLength = uniform(0.5, 0.9) * room;
    const P slot{(stepX + right) / 2, top + h / 2};
    const P s0 = slot - P{slotLength / 2, 0};
    const P s1 = slot + P{slotLength / 2, 0};
    d.outline({{s0 - P{0, slotRadius}, std::nullopt},
               {s1 - P{0, slotRadius}, s1},
               {s1 + P{0, slotRadius}, std::nullopt},
               {s0 + P{0, slotRadius}, s0}},
              thick);

    // Width below, height to the right.
    const double dimY = bottom + 70;
    d.line({left, bottom + 12}, {left, bottom + 90}, thin);
    d.line({right, bottom + 12}, {right, bottom + 90}, thin);
    d.line({left, dimY}, {right, dimY}, thin);
    d.arrowhead({left, dimY}, {right, dimY});
    d.arrowhead({right, dimY}, {left, dimY});
    d.sheet.joints.push_back({{left, dimY}, true});
    d.sheet.joints.push_back({{right, dimY}, true});
    for (int k = 0; k < 4; ++k)
        d.glyph({(left + right) / 2 - 40 + 20 * k, dimY - 40});
    const double dimX = right + 70;
    d.line({right + 12, top}, {right + 90, top}, thin);
    d.line({right + 12, bottom}, {right + 90, bottom}, thin);
    d.line({dimX, top}, {dimX, bottom}, thin);
    d.arrowhead({dimX, top}, {dimX, bottom});
    d.arrowhead({dimX, bottom}, {dimX, top});
    d.sheet.joints.push_back({{dimX, top}, true});
    d.sheet.joints.push_back({{dimX, bottom}, true});
    for (int k = 0; k < 2; ++k)
        d.glyph({right + 25, (top + bottom) / 2 - 30 + 32 * k});
}

Sheet drawSheet(int width, int height)
{
    Sheet sheet;
    sheet.drawing = QImage(width, height, QImage::Format_RGB32);
    sheet.drawing.fill(Qt::white);
    Drafter d(sheet);
    const double cellW = 1180, cellH = 820;
    for (double y = 60; y + cellH <= height; y += cellH)
        for (double x = 60; x + cellW <= width; x += cellW)
            drawPlate(d, {x + uniform(0, 40), y + uniform(0, 40)});
    return sheet;
}

struct Scanned {
    QImage grey;
    double paper = 0;
    double ink = 0;
};

Scanned scanned(const QImage& drawing)
{
    const int w = drawing.width(), h = drawing.height();
    std::vector<double> cover(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
        for (int x = 0; x < w; ++x)
            cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                1 - qGray(row[x]) / 255.0;
    }
    cover = bench::blurred(cover, w, h, uniform(0.7, 1.0));
    Scanned s;
    s.paper = uniform(200, 245);
    s.ink = uniform(10, 60);
    s.grey = bench::throughJpeg(bench::toned(cover, w, h, s.paper, s.ink, uniform(2, 6), randomness), 75);
    return s;
}

// --- comparing with the truth ---------------------------------------------

constexpr double matchReach = 4;

double lengthOf(const TrueEntity& e) { return norm(e.b - e.a); }

bool endsNear(const StrokePiece& f, const TrueEntity& t)
{
    const P a = pointOf(f.from), b = pointOf(f.to);
    return (norm(a - t.a) <= matchReach && norm(b - t.b) <= matchReach) ||
           (norm(a - t.b) <= matchReach && norm(b - t.a) <= matchReach);
}

bool matches(const StrokePiece& f, const TrueEntity& t)
{
    if (f.kind != t.kind)
        return false;
    if (t.kind == PieceKind::Line)
        return endsNear(f, t);
    if (norm(pointOf(f.centre) - t.centre) > matchReach || std::abs(f.radius - t.radius) > matchReach)
        return false;
    return t.kind == PieceKind::Circle || endsNear(f, t);
}

double percentile95(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(0.95 * static_cast<double>(v.size() - 1))];
}

double distanceFrom(const StrokePiece& f, P p)
{
    if (f.kind == PieceKind::Line) {
        const P d = raster::snap::normalised(pointOf(f.to) - pointOf(f.from));
        return std::abs(raster::snap::cross(p - pointOf(f.from), d));
    }
    return std::abs(norm(p - pointOf(f.centre)) - f.radius);
}

// Whether the found ends at a joint coincide: at a corner two or more ends
// at one point; at a T an end on another entity's centreline.
bool jointHolds(const std::vector<StrokePiece>& found, const Joint& joint)
{
    std::vector<std::pair<std::size_t, P>> ends;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i].kind == PieceKind::Circle)
            continue;
        for (const P e : {pointOf(found[i].from), pointOf(found[i].to)})
            if (norm(e - joint.at) <= matchReach + 2)
                ends.push_back({i, e});
    }
    if (joint.tee) {
        for (const auto& [i, e] : ends)
            for (std::size_t k = 0; k < found.size(); ++k)
                if (k != i && distanceFrom(found[k], e) < 0.05 && norm(e - joint.at) <= matchReach + 2)
                    return true;
        return false;
    }
    if (ends.size() < 2)
        return false;
    for (const auto& [i, e] : ends)
        if (norm(e - ends.front().second) > 1e-6)
            return false;
    return true;
}

struct Figures {
    int truth[3] = {};
    int foundOnce[3] = {};
    std::vector<double> lengthErrors, radiusErrors, centreErrors;
    int joints = 0, jointsHeld = 0;
    int extras = 0;
    int found = 0;
};

bool listMisses = false;

void describe(const char* what, PieceKind kind, P a, P b, P centre, double radius)
{
    const char* kinds[] = {"line", "arc", "circle"};
    std::printf("  %s %s (%.1f, %.1f)-(%.1f, %.1f) c (%.1f, %.1f) r %.1f\n", what, kinds[static_cast<int>(kind)], a.x,
                a.y, b.x, b.y, centre.x, centre.y, radius);
}

// A missed true entity and what was found near it.
void listMiss(const TrueEntity& t, const std::vector<StrokePiece>& found)
{
    describe("missed", t.kind, t.a, t.b, t.centre, t.radius);
    const P at = t.kind == PieceKind::Circle ? t.centre + P{t.radius, 0} : t.a;
    for (const StrokePiece& f : found)
        if (distanceFrom(f, at) < 5 &&
            (norm(pointOf(f.from) - at) < 60 || norm(pointOf(f.to) - at) < 60 || f.kind == PieceKind::Circle))
            describe("  near", f.kind, pointOf(f.from), pointOf(f.to), pointOf(f.centre), f.radius);
}

Figures compare(const Sheet& sheet, const std::vector<StrokePiece>& found)
{
    Figures f;
    std::vector<bool> matched(found.size(), false);
    for (const TrueEntity& t : sheet.truth) {
        const int k = static_cast<int>(t.kind);
        ++f.truth[k];
        std::vector<std::size_t> hits;
        for (std::size_t i = 0; i < found.size(); ++i)
            if (matches(found[i], t)) {
                hits.push_back(i);
                matched[i] = true;
            }
        if (hits.size() != 1) {
            if (listMisses)
                listMiss(t, found);
            continue;
        }
        ++f.foundOnce[k];
        const StrokePiece& e = found[hits[0]];
        if (t.kind == PieceKind::Line) {
            f.lengthErrors.push_back(std::abs(norm(pointOf(e.to) - pointOf(e.from)) - lengthOf(t)));
        } else {
            f.radiusErrors.push_back(std::abs(e.radius - t.radius));
            f.centreErrors.push_back(norm(pointOf(e.centre) - t.centre));
        }
    }
    for (const Joint& j : sheet.joints) {
        ++f.joints;
        f.jointsHeld += jointHolds(found, j) ? 1 : 0;
    }
    f.found = static_cast<int>(found.size());
    for (std::size_t i = 0; i < found.size() && listMisses; ++i)
        if (!matched[i])
            describe("extra", found[i].kind, pointOf(found[i].from), pointOf(found[i].to), pointOf(found[i].centre),
                     found[i].radius);
    f.extras = static_cast<int>(std::count(matched.begin(), matched.end(), false));
    return f;
}

// A bitmap tracer on the sheet thresholded midway between paper and ink; nothing when it is not installed.
std::optional<double> tracerMilliseconds(const Scanned& s)
{
    if (std::system("command -v potrace > /dev/null 2>&1") != 0)
        return std::nullopt;
    const std::string pbm = "/tmp/bench_vectorise.pbm";
    {
        std::ofstream out(pbm, std::ios::binary);
        out << "P4\n" << s.grey.width() << " " << s.grey.height() << "\n";
        const int cut = static_cast<int>((s.paper + s.ink) / 2);
        std::vector<char> row(static_cast<std::size_t>((s.grey.width() + 7) / 8));
        for (int y = 0; y < s.grey.height(); ++y) {
            std::fill(row.begin(), row.end(), 0);
            const uchar* line = s.grey.constScanLine(y);
            for (int x = 0; x < s.grey.width(); ++x)
                if (line[x] < cut)
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            out.write(row.data(), static_cast<std::streamsize>(row.size()));
        }
    }
    const std::string command = "potrace -b svg -o /tmp/bench_vectorise.svg " + pbm;
    return bestMilliseconds(2, [&](int) {
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "potrace failed\n");
    });
}

void printRow(const char* name, bool leaveOutText, const Figures& f, double ms, std::optional<double> tracer)
{
    auto share = [](int a, int b) { return b > 0 ? 100.0 * a / b : 100.0; };
    const int truthCount = f.truth[0] + f.truth[1] + f.truth[2];
    std::printf("%-4s %-5s %5d %5d | %5.1f %5.1f %5.1f | %6.2f %6.2f %6.2f | %5.1f | %4d %5.1f | %7.0f | %s\n", name,
                leaveOutText ? "out" : "kept", truthCount, f.found, share(f.foundOnce[0], f.truth[0]),
                share(f.foundOnce[1], f.truth[1]), share(f.foundOnce[2], f.truth[2]), percentile95(f.lengthErrors),
                percentile95(f.radiusErrors), percentile95(f.centreErrors), share(f.jointsHeld, f.joints), f.extras,
                share(f.extras, truthCount), ms,
                tracer ? std::to_string(static_cast<long>(*tracer)).c_str() : "no potrace installed");
}

// The processor time this thread has had, in milliseconds: on a machine
// shared with other work, the stages are read in it rather than in the
// time that passed.
double processorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// The work done by a moment of a run, as its progress reported it.
struct Moment {
    double done = 0;
    double ms = 0;
};

// The processor time each stage of a run took, read off the progress it reported:
// the ink map at 0.1, the marks kept at 0.2, the thinning's rounds up to
// 0.45, the skeleton traced at 0.5, the strokes joined at 0.7, fitted at
// 0.95, and their ends joined at the end.
void printStages(const std::vector<Moment>& moments)
{
    auto firstAt = [&](double done) {
        for (const Moment& m : moments)
            if (m.done >= done)
                return m.ms;
        return moments.back().ms;
    };
    auto lastBefore = [&](double done) {
        double ms = 0;
        for (const Moment& m : moments)
            if (m.done < done)
                ms = m.ms;
        return ms;
    };
    const double ends[7] = {firstAt(0.1), firstAt(0.2),  lastBefore(0.5),  firstAt(0.5),
                            firstAt(0.7), firstAt(0.95), moments.back().ms};
    const char* names[7] = {"ink", "marks", "thin", "skeleton", "strokes", "fit", "join"};
    std::printf("     stages, processor ms:");
    double before = 0;
    for (int k = 0; k < 7; ++k) {
        std::printf(" %s %.0f", names[k], ends[k] - before);
        before = ends[k];
    }
    std::printf("\n");
}

// One sheet, vectorised with text left out and, when asked, with it kept.
void run(const char* name, int width, int height, bool alsoKeepText)
{
    const Sheet sheet = drawSheet(width, height);
    const Scanned s = scanned(sheet.drawing);
    if (listMisses)
        s.grey.save(QString("/tmp/bench_vectorise_%1.png").arg(name));
    const raster::GreyView view{s.grey.constBits(), s.grey.width(), s.grey.height(), s.grey.bytesPerLine()};
    const std::optional<double> tracer = tracerMilliseconds(s);
    for (const bool leaveOutText : {true, false}) {
        if (!leaveOutText && !alsoKeepText)
            break;
        raster::VectoriseOptions options;
        options.leaveOutText = leaveOutText;
        std::vector<StrokePiece> found;
        std::vector<Moment> moments, best;
        double bestTotal = 1e300;
        const double ms = bestMilliseconds(3, [&](int) {
            moments.clear();
            const double start = processorMilliseconds();
            found = raster::vectoriseRegion(view, {0, 0, view.width, view.height}, options, [&](double done) {
                moments.push_back({done, processorMilliseconds() - start});
                return true;
            });
            moments.push_back({2, processorMilliseconds() - start});
            if (moments.back().ms < bestTotal) {
                bestTotal = moments.back().ms;
                best = moments;
            }
        });
        printRow(name, leaveOutText, compare(sheet, found), ms, tracer);
        printStages(best);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // An A1 sheet read back from its JPEG is larger than Qt reads by default.
    QImageReader::setAllocationLimit(0);
    bool large = false;
    for (int i = 1; i < argc; ++i) {
        large = large || std::string(argv[i]) == "--a1";
        listMisses = listMisses || std::string(argv[i]) == "--misses";
    }
    std::printf(
        "sheet text  truth found | lines%% arcs%% circ%% | len95  rad95  cen95  | joint%% | extras %%    | ms      | "
        "potrace ms\n");
    run("A3", 4961, 3508, true);
    run("A3b", 4961, 3508, false);
    if (large)
        run("A1", 9933, 7016, false);
    else
        std::printf("(A1 with --a1)\n");
    return 0;
}
