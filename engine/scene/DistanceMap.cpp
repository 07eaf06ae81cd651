/*
 * Builds a signed distance map from glyph coverage. makeDistanceMap pads the coverage into a
 * double image and calls distanceTo on it and on its inverse. Each call fills a gradient field
 * with computeGradient, then transform seeds edge pixels through edgeDistance and spreads
 * nearest-edge offsets by repeated sweeps. The two fields are subtracted and scaled into bytes.
 */
#include "engine/scene/DistanceMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Anti-aliased Euclidean distance transform (Gustavson and Strand, 2011): distances are
// propagated with the offset to the nearest edge pixel, and the partial coverage of edge
// pixels refines the last half pixel.
constexpr double kSqrt2 = 1.4142136;
constexpr double kFar = 1000000.0;      // distance of a pixel no edge has reached yet
constexpr double kImprovement = 0.001;  // smaller gains do not count as a change
constexpr double kEdgeValue = 128.0;    // output byte on the glyph's edge
constexpr double kLevelsPerPixel = 16.0;

struct Field {
    int w, h;
    const std::vector<double>& img;
    std::vector<double> gx, gy;
};

void computeGradient(Field& f)
{
    f.gx.assign(f.img.size(), 0.0);
    f.gy.assign(f.img.size(), 0.0);
    const int w = f.w;
    for (int y = 1; y < f.h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int k = y * w + x;
            const double v = f.img[static_cast<size_t>(k)];
            // Only partly covered pixels get a direction, scaled to unit length. All others, and
            // the image's outer one-pixel frame, keep (0, 0), which edgeDistance treats as an
            // axis-aligned edge.
            if (v <= 0.0 || v >= 1.0) continue;
            auto at = [&](int i) { return f.img[static_cast<size_t>(i)]; };
            double gx = -at(k - w - 1) - kSqrt2 * at(k - 1) - at(k + w - 1) + at(k - w + 1) +
                        kSqrt2 * at(k + 1) + at(k + w + 1);
            double gy = -at(k - w - 1) - kSqrt2 * at(k - w) - at(k - w + 1) + at(k + w - 1) +
                        kSqrt2 * at(k + w) + at(k + w + 1);
            const double length = gx * gx + gy * gy;
            if (length > 0.0) {
                const double root = std::sqrt(length);
                gx /= root;
                gy /= root;
            }
            f.gx[static_cast<size_t>(k)] = gx;
            f.gy[static_cast<size_t>(k)] = gy;
        }
    }
}

// Distance from a pixel centre to the edge that crosses it, from coverage a and the edge's
// direction.
double edgeDistance(double gx, double gy, double a)
{
    // Coverage then maps linearly: a = 0.25 gives 0.25, and a = 0.75 gives -0.25.
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    gx = std::fabs(gx / length);
    gy = std::fabs(gy / length);
    // Folded so that gx >= gy. a1 is the coverage at which the edge line reaches a corner, and the
    // three branches are the corner triangle, the band and the opposite corner. A diagonal edge,
    // gx = gy ≈ 0.707, has a1 = 0.5, and a = 0.5 takes the last branch: -0.707 + sqrt(0.5) = 0.
    if (gx < gy) std::swap(gx, gy);
    const double a1 = 0.5 * gy / gx;
    if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1) return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

void transform(const Field& f, std::vector<double>& dist)
{
    const int w = f.w, h = f.h;
    const size_t n = f.img.size();
    // distX and distY hold each pixel's offset from its current nearest edge pixel, and are 0
    // while the pixel is its own candidate. Empty pixels start far away, edge pixels at their
    // sub-pixel distance, and full pixels at 0.
    std::vector<int> distX(n, 0), distY(n, 0);
    dist.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const double v = f.img[i];
        if (v <= 0.0) {
            dist[i] = kFar;
        } else if (v < 1.0) {
            dist[i] = edgeDistance(f.gx[i], f.gy[i], v);
        }
    }

    // Offers pixel i the nearest edge of its neighbour at (dx, dy).
    auto tryNeighbour = [&](int i, int dx, int dy, bool& changed) {
        const int c = i + dx + dy * w;
        const int cx = distX[static_cast<size_t>(c)], cy = distY[static_cast<size_t>(c)];
        // Pixel i lies at (cx - dx, cy - dy) from the neighbour's nearest edge pixel, which gives
        // nx and ny.
        const int closest = c - cx - cy * w;
        double a = std::clamp(f.img[static_cast<size_t>(closest)], 0.0, 1.0);
        // Zero coverage means the neighbour's only candidate is still its own empty pixel, so it
        // has nothing to offer.
        if (a == 0.0) return;
        const int nx = cx - dx, ny = cy - dy;
        const double di = std::sqrt(double(nx) * nx + double(ny) * ny);
        // The whole-pixel distance plus the edge pixel's sub-pixel distance along the direction
        // towards i. When i is the edge pixel itself, its gradient gives the direction.
        const double df = di == 0.0 ? edgeDistance(f.gx[static_cast<size_t>(closest)],
                                                   f.gy[static_cast<size_t>(closest)], a)
                                    : edgeDistance(nx, ny, a);
        const double candidate = di + df;
        // Each accepted change must beat the old distance by more than kImprovement, so the outer
        // loop ends.
        if (candidate < dist[static_cast<size_t>(i)] - kImprovement) {
            distX[static_cast<size_t>(i)] = nx;
            distY[static_cast<size_t>(i)] = ny;
            dist[static_cast<size_t>(i)] = candidate;
            changed = true;
        }
    };

    bool changed = true;
    while (changed) {
        changed = false;
        // Downward sweep: each row takes from above, then from the left, then from the right.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int i = y * w + x;
                if (y > 0) {
                    if (x > 0) tryNeighbour(i, -1, -1, changed);
                    tryNeighbour(i, 0, -1, changed);
                    if (x < w - 1) tryNeighbour(i, 1, -1, changed);
                }
                if (x > 0) tryNeighbour(i, -1, 0, changed);
            }
            for (int x = w - 2; x >= 0; --x) tryNeighbour(y * w + x, 1, 0, changed);
        }
        // Upward sweep: from below, then from the right, then from the left.
        for (int y = h - 1; y >= 0; --y) {
            for (int x = w - 1; x >= 0; --x) {
                const int i = y * w + x;
                if (y < h - 1) {
                    if (x < w - 1) tryNeighbour(i, 1, 1, changed);
                    tryNeighbour(i, 0, 1, changed);
                    if (x > 0) tryNeighbour(i, -1, 1, changed);
                }
                if (x < w - 1) tryNeighbour(i, 1, 0, changed);
            }
            for (int x = 1; x < w; ++x) tryNeighbour(y * w + x, -1, 0, changed);
        }
    }
    // Edge pixels more than half covered come out negative; they count as 0.
    for (double& d : dist) d = std::max(d, 0.0);
}

std::vector<double> distanceTo(const std::vector<double>& img, int w, int h)
{
    Field field{w, h, img, {}, {}};
    computeGradient(field);
    std::vector<double> dist;
    transform(field, dist);
    return dist;
}

}  // namespace

std::unique_ptr<uint8_t[]> makeDistanceMap(const uint8_t* coverage, int width, int height,
                                           int spread)
{
    const int w = width + 2 * spread;
    const int h = height + 2 * spread;
    if (coverage == nullptr || width <= 0 || height <= 0) return nullptr;
    std::vector<double> img(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            img[static_cast<size_t>((y + spread) * w + x + spread)] =
                coverage[static_cast<size_t>(y * width + x)] / 255.0;
        }
    }
    // outside is each pixel's distance to the covered area, 0 inside. After the coverage is
    // inverted, inside is the distance to the uncovered area, 0 outside.
    const std::vector<double> outside = distanceTo(img, w, h);
    for (double& v : img) v = 1.0 - v;
    const std::vector<double> inside = distanceTo(img, w, h);

    std::unique_ptr<uint8_t[]> out(new uint8_t[img.size()]);
    for (size_t i = 0; i < img.size(); ++i) {
        // A pixel 2 pixels outside gives 128 - 32 = 96, and one 3 pixels inside gives 128 + 48 =
        // 176. Beyond 8 pixels outside or about 7.9 inside, the value clamps to 0 or 255.
        const double value = kEdgeValue - kLevelsPerPixel * (outside[i] - inside[i]);
        out[i] = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
    }
    return out;
}

}  // namespace engine
