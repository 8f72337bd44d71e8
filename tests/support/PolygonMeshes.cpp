#include "PolygonMeshes.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace topo {

namespace {

void AppendFace(znPolygon& g, std::initializer_list<int> corners) {
    for (int k : corners)
        g.PointRuns().Append(k);
    g.PointRuns().Append(-1);
}

}  // namespace

znPolygon Torus(int n, int m, int fanWidth) {
    znPolygon g;
    const auto at = [&](double i, double j) {
        const double u = 2.0 * M_PI * i / n, v = 2.0 * M_PI * j / m;
        return znVector((3.0 + std::cos(v)) * std::cos(u), (3.0 + std::cos(v)) * std::sin(u), std::sin(v));
    };
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < n; ++i)
            g.Points().Append(at(i, j));
    }
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < n; ++i) {
            if (j == 0 && i < fanWidth) continue;
            const int a = j * n + i, b = j * n + (i + 1) % n;
            const int c = ((j + 1) % m) * n + (i + 1) % n, d = ((j + 1) % m) * n + i;
            AppendFace(g, {a, b, c, d});
        }
    }
    if (fanWidth <= 0) return g;
    // The rim of the quadrilaterals left out, as they ran: back along the second row, down,
    // along the first row and up again. Its first point is far from the first point of all.
    const int centre = g.Points().Size();
    g.Points().Append(at(0.5 * fanWidth, 0.5));
    std::vector<int> rim;
    for (int i = fanWidth; i >= 0; --i)
        rim.push_back(n + i);
    for (int i = 0; i <= fanWidth; ++i)
        rim.push_back(i);
    for (std::size_t k = 0; k < rim.size(); ++k)
        AppendFace(g, {rim[k], rim[(k + 1) % rim.size()], centre});
    return g;
}

znPolygon WideFan(int n, int rings, int hole, int turn) {
    znPolygon g;
    for (int r = 1; r <= rings; ++r) {
        for (int i = 0; i < n; ++i)
            g.Points().Append(znVector(r * std::cos(2.0 * M_PI * i / n), r * std::sin(2.0 * M_PI * i / n), 0.0));
    }
    const int centre = g.Points().Size();
    g.Points().Append(znVector(0.0, 0.0, 0.0));
    int face = 0;
    const auto add = [&](std::initializer_list<int> corners) {
        if (face++ != hole) AppendFace(g, corners);
    };
    for (int k = 0; k < n; ++k) {
        const int i = (k + turn) % n;
        add({i, (i + 1) % n, centre});
    }
    for (int r = 0; r + 1 < rings; ++r) {
        for (int i = 0; i < n; ++i) {
            const int a = r * n + i, b = r * n + (i + 1) % n;
            add({a, a + n, b + n});
            add({a, b + n, b});
        }
    }
    return g;
}

znPolygon HubFan(int n) {
    znPolygon g;
    g.Points().Append(znVector(0.0, 0.0, 0.0));
    for (int i = 0; i < n; ++i)
        g.Points().Append(znVector(std::cos(2.0 * M_PI * i / n), std::sin(2.0 * M_PI * i / n), 0.0));
    for (int i = 0; i < n; ++i)
        AppendFace(g, {0, i + 1, (i + 1) % n + 1});
    return g;
}

znPolygon Book(int n) {
    znPolygon g;
    g.Points().Append(znVector(0.0, 0.0, 0.0));
    g.Points().Append(znVector(0.0, 0.0, 1.0));
    for (int i = 0; i < n; ++i)
        g.Points().Append(znVector(std::cos(2.0 * M_PI * i / n), std::sin(2.0 * M_PI * i / n), 0.5));
    for (int i = 0; i < n; ++i)
        AppendFace(g, {0, 1, i + 2});
    return g;
}

}  // namespace topo
