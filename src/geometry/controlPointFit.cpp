// The fit works on normalised coordinates (each side's centroid at the
// origin, its mean distance from it sqrt 2), where the equations are well
// conditioned whatever the units, and takes the map back to picture pixels
// and real-world units at the end. The error it minimises is the distance in
// the drawing, the unit the person typed.

#include "geometry/controlPointFit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "geometry/controlPointChecks.h"

namespace geometry {

namespace {

using Eigen::Matrix2d;
using Eigen::Matrix3d;
using Eigen::Vector2d;
using Eigen::Vector3d;

// Sized by the model, at most eight parameters: kept off the heap, as the
// fit builds them for every point in every step.
using VectorXd = Eigen::Matrix<double, Eigen::Dynamic, 1, 0, 8, 1>;
using SquareXd = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, 8, 8>;
using RowsXd = Eigen::Matrix<double, 2, Eigen::Dynamic, 0, 2, 8>;

// Below this, the other points leave the point's place open to the model.
constexpr double leastFreedom = 1e-9;
// A normalised map whose determinant is below this maps the sheet onto a line.
constexpr double flattest = 1e-12;
constexpr int largestIterations = 100;

struct Normalisation {
    Vector2d centre = Vector2d::Zero();
    double scale = 1;

    Vector2d operator()(Point p) const { return (Vector2d(p.x, p.y) - centre) * scale; }

    Matrix3d matrix() const
    {
        Matrix3d m;
        m << scale, 0, -scale * centre.x(), 0, scale, -scale * centre.y(), 0, 0, 1;
        return m;
    }
};

Normalisation normalisationOf(const std::vector<Point>& points)
{
    Normalisation n;
    for (Point p : points)
        n.centre += Vector2d(p.x, p.y) / static_cast<double>(points.size());
    double meanDistance = 0;
    for (Point p : points)
        meanDistance += (Vector2d(p.x, p.y) - n.centre).norm() / static_cast<double>(points.size());
    n.scale = std::sqrt(2.0) / meanDistance;
    return n;
}

// The fitted points on both sides, normalised.
struct Sample {
    Normalisation pictureNorm;
    Normalisation drawingNorm;
    std::vector<Vector2d> picture;
    std::vector<Vector2d> drawing;
};

Sample sampleOf(std::span<const ControlPoint> points, const std::vector<std::size_t>& fitted)
{
    std::vector<Point> picture, drawing;
    for (std::size_t i : fitted) {
        picture.push_back(points[i].picture);
        drawing.push_back(points[i].drawing);
    }
    Sample s{normalisationOf(picture), normalisationOf(drawing), {}, {}};
    for (std::size_t k = 0; k < fitted.size(); ++k) {
        s.picture.push_back(s.pictureNorm(picture[k]));
        s.drawing.push_back(s.drawingNorm(drawing[k]));
    }
    return s;
}

std::size_t parameterCount(FitModel model) { return 2 * pointsNeeded(model); }

// The normalised map of the parameters. The picture's y runs down and the
// drawing's up: a similarity turns y over before it rotates, as no mirror
// image of a drawing is similar to it.
Matrix3d mapOf(FitModel model, const VectorXd& t)
{
    Matrix3d m;
    switch (model) {
    case FitModel::Similarity: m << t(0), t(1), t(2), t(1), -t(0), t(3), 0, 0, 1; break;
    case FitModel::Affine: m << t(0), t(1), t(2), t(3), t(4), t(5), 0, 0, 1; break;
    case FitModel::Projective: m << t(0), t(1), t(2), t(3), t(4), t(5), t(6), t(7), 1; break;
    }
    return m;
}

Vector2d apply(const Matrix3d& m, const Vector2d& p)
{
    const Vector3d q = m * p.homogeneous();
    return q.hnormalized();
}

// The two rows of the Jacobian of the mapped point by the parameters.
RowsXd jacobianAt(FitModel model, const VectorXd& t, const Vector2d& p)
{
    const double x = p.x(), y = p.y();
    RowsXd j(2, static_cast<Eigen::Index>(parameterCount(model)));
    switch (model) {
    case FitModel::Similarity: j << x, y, 1, 0, -y, x, 0, 1; break;
    case FitModel::Affine: j << x, y, 1, 0, 0, 0, 0, 0, 0, x, y, 1; break;
    case FitModel::Projective: {
        const double w = t(6) * x + t(7) * y + 1;
        const double u = (t(0) * x + t(1) * y + t(2)) / w;
        const double v = (t(3) * x + t(4) * y + t(5)) / w;
        j << x, y, 1, 0, 0, 0, -u * x, -u * y, 0, 0, 0, x, y, 1, -v * x, -v * y;
        j /= w;
        break;
    }
    }
    return j;
}

struct Normal {
    SquareXd jtj;
    VectorXd jtr;
    double cost = 0;
};

// The normal equations of the drawing-side error at t.
Normal normalAt(FitModel model, const VectorXd& t, const Sample& s)
{
    const auto n = static_cast<Eigen::Index>(parameterCount(model));
    Normal e{SquareXd::Zero(n, n), VectorXd::Zero(n), 0};
    const Matrix3d m = mapOf(model, t);
    for (std::size_t k = 0; k < s.picture.size(); ++k) {
        const auto j = jacobianAt(model, t, s.picture[k]);
        const Vector2d r = apply(m, s.picture[k]) - s.drawing[k];
        e.jtj += j.transpose() * j;
        e.jtr += j.transpose() * r;
        e.cost += r.squaredNorm();
    }
    return e;
}

// Similarity and affine maps are linear in their parameters: one solve.
VectorXd linearFit(FitModel model, const Sample& s)
{
    const VectorXd zero = VectorXd::Zero(static_cast<Eigen::Index>(parameterCount(model)));
    const Normal e = normalAt(model, zero, s);
    return zero - e.jtj.ldlt().solve(e.jtr);
}

// The homography of the direct linear transform: the null vector of the
// stacked cross-product equations, as the least eigenvector of their normal
// matrix (9 x 9 whatever the number of points).
Matrix3d directLinearTransform(const Sample& s)
{
    using Row = Eigen::Matrix<double, 9, 1>;
    Eigen::Matrix<double, 9, 9> normal = Eigen::Matrix<double, 9, 9>::Zero();
    for (std::size_t k = 0; k < s.picture.size(); ++k) {
        const double x = s.picture[k].x(), y = s.picture[k].y();
        const double u = s.drawing[k].x(), v = s.drawing[k].y();
        Row first, second;
        first << x, y, 1, 0, 0, 0, -u * x, -u * y, -u;
        second << 0, 0, 0, x, y, 1, -v * x, -v * y, -v;
        normal.selfadjointView<Eigen::Lower>().rankUpdate(first);
        normal.selfadjointView<Eigen::Lower>().rankUpdate(second);
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix<double, 9, 9>> eigen(normal);
    const Row h = eigen.eigenvectors().col(0);
    Matrix3d m;
    m << h(0), h(1), h(2), h(3), h(4), h(5), h(6), h(7), h(8);
    return m;
}

// The denominator of the map at each point; one sign over all of them keeps
// the line the map sends to infinity off the sheet. Named are the fewer
// points, or on a tie those on the other side from the first point.
std::optional<std::vector<std::size_t>> foldedPoints(const Matrix3d& m, std::span<const ControlPoint> points)
{
    std::vector<std::size_t> withFirst, others;
    double firstSide = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double w = m.row(2).dot(Vector2d(points[i].picture.x, points[i].picture.y).homogeneous());
        if (i == 0)
            firstSide = w;
        (w * firstSide > 0 ? withFirst : others).push_back(i);
    }
    if (others.empty())
        return std::nullopt;
    return !withFirst.empty() && withFirst.size() < others.size() ? withFirst : others;
}

// Levenberg-Marquardt on the drawing-side error from the linear estimate,
// taking no step that would carry a point across the horizon.
VectorXd refinedProjective(const Matrix3d& start, const Sample& s)
{
    VectorXd t(8);
    t << start(0, 0), start(0, 1), start(0, 2), start(1, 0), start(1, 1), start(1, 2), start(2, 0), start(2, 1);
    t /= start(2, 2);
    Normal e = normalAt(FitModel::Projective, t, s);
    double damping = 1e-3;
    for (int iteration = 0; iteration < largestIterations && e.cost > 0; ++iteration) {
        SquareXd lhs = e.jtj;
        lhs.diagonal() *= 1 + damping;
        const VectorXd step = lhs.ldlt().solve(-e.jtr);
        // A step this small changes no digit that matters: the minimum is reached.
        if (step.norm() <= 1e-12 * (1 + t.norm()))
            break;
        const VectorXd next = t + step;
        const bool staysInFront = std::all_of(s.picture.begin(), s.picture.end(), [&](const Vector2d& p) {
            return next(6) * p.x() + next(7) * p.y() + 1 > 0;
        });
        const Normal trial = staysInFront ? normalAt(FitModel::Projective, next, s) : e;
        if (staysInFront && trial.cost < e.cost) {
            const bool settled = e.cost - trial.cost <= 1e-12 * e.cost;
            t = next;
            e = trial;
            damping /= 10;
            if (settled)
                break;
        } else if ((damping *= 10) > 1e12) {
            break;
        }
    }
    return t;
}

PlaneMap planeMapOf(const Matrix3d& m)
{
    PlaneMap map;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            map.m[static_cast<std::size_t>(3 * r + c)] = m(r, c) / m(2, 2);
    return map;
}

// The error each fitted point would have if the others were fitted without
// it: its residual through the 2 x 2 block of the hat matrix. Exact for the
// linear models; for the projective one it is the first step of a refit,
// which moves the map little when one point of many is left out.
std::vector<std::optional<double>> leaveOneOutErrors(FitModel model, const VectorXd& t, const Sample& s)
{
    std::vector<std::optional<double>> errors(s.picture.size());
    if (s.picture.size() <= pointsNeeded(model))
        return errors;
    const Eigen::LDLT<SquareXd> normal(normalAt(model, t, s).jtj);
    const Matrix3d m = mapOf(model, t);
    for (std::size_t k = 0; k < s.picture.size(); ++k) {
        const auto j = jacobianAt(model, t, s.picture[k]);
        const Matrix2d free = Matrix2d::Identity() - j * normal.solve(j.transpose());
        const Eigen::SelfAdjointEigenSolver<Matrix2d> eigen(free, Eigen::EigenvaluesOnly);
        if (eigen.eigenvalues().minCoeff() < leastFreedom)
            continue;
        const Vector2d residual = apply(m, s.picture[k]) - s.drawing[k];
        errors[k] = (free.inverse() * residual).norm() / s.drawingNorm.scale;
    }
    return errors;
}

// The residuals of every point through the finished map.
void measureResiduals(ControlPointFit& fit, std::span<const ControlPoint> points, const std::vector<std::size_t>& fitted,
                      const std::vector<std::optional<double>>& leaveOneOut)
{
    fit.points.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        PointResidual& r = fit.points[i];
        const Point drawn = fit.toDrawing(points[i].picture);
        const Point back = fit.toPicture(points[i].drawing);
        r.drawingError = {drawn.x - points[i].drawing.x, drawn.y - points[i].drawing.y};
        r.pictureError = {back.x - points[i].picture.x, back.y - points[i].picture.y};
        r.residual = std::hypot(r.drawingError.x, r.drawingError.y);
        r.residualPixels = std::hypot(r.pictureError.x, r.pictureError.y);
        r.leaveOneOut = r.residual;
    }
    double squares = 0, squarePixels = 0;
    for (std::size_t k = 0; k < fitted.size(); ++k) {
        PointResidual& r = fit.points[fitted[k]];
        r.leaveOneOut = leaveOneOut[k];
        squares += r.residual * r.residual;
        squarePixels += r.residualPixels * r.residualPixels;
        if (k == 0 || r.residual > fit.points[fit.worst].residual)
            fit.worst = fitted[k];
    }
    fit.rms = std::sqrt(squares / static_cast<double>(fitted.size()));
    fit.rmsPixels = std::sqrt(squarePixels / static_cast<double>(fitted.size()));
    fit.worstIsLarge = fit.points[fit.worst].residualPixels > largeResidualPixels;
}

}  // namespace

std::string_view modelKey(FitModel model)
{
    switch (model) {
    case FitModel::Similarity: return "similarity";
    case FitModel::Affine: return "affine";
    case FitModel::Projective: return "projective";
    }
    return {};
}

std::optional<FitModel> modelOfKey(std::string_view key)
{
    for (const FitModel model : {FitModel::Similarity, FitModel::Affine, FitModel::Projective})
        if (modelKey(model) == key)
            return model;
    return std::nullopt;
}

std::optional<FitModel> modelForPointCount(std::size_t fittedPoints)
{
    if (fittedPoints >= 4)
        return FitModel::Projective;
    if (fittedPoints == 3)
        return FitModel::Affine;
    if (fittedPoints == 2)
        return FitModel::Similarity;
    return std::nullopt;
}

Point PlaneMap::operator()(Point p) const
{
    const double w = m[6] * p.x + m[7] * p.y + m[8];
    return {(m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w};
}

FitResult fitControlPoints(std::span<const ControlPoint> points, std::optional<FitModel> model)
{
    std::vector<std::size_t> fitted;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!points[i].checkPoint)
            fitted.push_back(i);
    const FitModel chosen = model.value_or(modelForPointCount(fitted.size()).value_or(FitModel::Similarity));
    if (auto refused = unnumberedPoints(points))
        return *refused;
    if (auto refused = tooFewPoints(chosen, fitted))
        return *refused;
    if (auto refused = pointsAtOnePlace(points, fitted))
        return *refused;
    if (auto refused = pointsOnOneLine(chosen, points, fitted))
        return *refused;

    const Sample s = sampleOf(points, fitted);
    const auto toPixels = [&](const Matrix3d& normalised) {
        return Matrix3d(s.drawingNorm.matrix().inverse() * normalised * s.pictureNorm.matrix());
    };
    VectorXd t;
    if (chosen == FitModel::Projective) {
        const Matrix3d start = directLinearTransform(s);
        if (auto folded = foldedPoints(toPixels(start), points))
            return refusal("射影変換で図面が折り返されます\r\n" + pointNames(*folded) + "の位置と図面座標を確かめてください",
                           *folded);
        t = refinedProjective(start, s);
    } else {
        t = linearFit(chosen, s);
    }
    const Matrix3d normalised = mapOf(chosen, t);
    const Matrix3d toDrawing = toPixels(normalised);
    if (!toDrawing.allFinite() || std::abs(normalised.determinant()) < flattest)
        return refusal("基準点から変換が求まりません\r\n" + pointNames(fitted) + "の位置と図面座標を確かめてください",
                       fitted);
    if (auto folded = foldedPoints(toDrawing, points))
        return refusal("射影変換で図面が折り返されます\r\n" + pointNames(*folded) + "の位置と図面座標を確かめてください",
                       *folded);

    ControlPointFit fit;
    fit.model = chosen;
    fit.toDrawing = planeMapOf(toDrawing);
    fit.toPicture = planeMapOf(toDrawing.inverse());
    measureResiduals(fit, points, fitted, leaveOneOutErrors(chosen, t, s));
    return fit;
}

}  // namespace geometry
