#include "art/Canvas.h"

namespace rb::art {

Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Rgba shade(Rgba c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Rgba withAlpha(Rgba c, float a) {
    return {c.r, c.g, c.b, a};
}

float clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

float smoothstep(float edge0, float edge1, float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

Canvas::Canvas(int width, int height)
    : mWidth(std::max(1, width)),
      mHeight(std::max(1, height)),
      mPixels(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight)) {}

void Canvas::blend(int x, int y, Rgba c, float k) {
    Rgba& d = mPixels[index(x, y)];
    const float sa = clamp01(c.a) * clamp01(k);
    if (sa <= 0) {
        return;
    }
    const float da = d.a * (1 - sa);
    const float outA = sa + da;
    const float inv = 1.f / outA;
    d.r = (clamp01(c.r) * sa + d.r * da) * inv;
    d.g = (clamp01(c.g) * sa + d.g * da) * inv;
    d.b = (clamp01(c.b) * sa + d.b * da) * inv;
    d.a = outA;
}

Box Canvas::around(float cx, float cy, float halfW, float halfH, float margin) const {
    Box b;
    b.x0 = std::max(0, static_cast<int>(std::floor(cx - halfW - margin)));
    b.y0 = std::max(0, static_cast<int>(std::floor(cy - halfH - margin)));
    b.x1 = std::min(mWidth, static_cast<int>(std::ceil(cx + halfW + margin)));
    b.y1 = std::min(mHeight, static_cast<int>(std::ceil(cy + halfH + margin)));
    return b;
}

std::vector<uint8_t> Canvas::rgba8() const {
    auto byte = [](float v) { return static_cast<uint8_t>(clamp01(v) * 255.f + 0.5f); };
    std::vector<uint8_t> out(mPixels.size() * 4);
    for (int y = 0; y < mHeight; ++y) {
        for (int x = 0; x < mWidth; ++x) {
            Rgba p = mPixels[index(x, y)];
            if (byte(p.a) == 0) {
                // Borrow the colour of the visible neighbours, weighted by alpha.
                float r = 0, g = 0, b = 0, w = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= mWidth || ny >= mHeight) {
                            continue;
                        }
                        const Rgba& n = mPixels[index(nx, ny)];
                        r += n.r * n.a;
                        g += n.g * n.a;
                        b += n.b * n.a;
                        w += n.a;
                    }
                }
                p = w > 0 ? Rgba{r / w, g / w, b / w, 0} : Rgba{};
            }
            uint8_t* o = &out[index(x, y) * 4];
            o[0] = byte(p.r);
            o[1] = byte(p.g);
            o[2] = byte(p.b);
            o[3] = byte(p.a);
        }
    }
    return out;
}

namespace sdf {

float circle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

float roundedBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    r = std::min({r, hw, hh});
    const float qx = std::fabs(x - cx) - hw + r;
    const float qy = std::fabs(y - cy) - hh + r;
    const float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
    return outside + std::min(std::max(qx, qy), 0.f) - r;
}

float segment(float x, float y, float ax, float ay, float bx, float by, float hw) {
    const float px = x - ax, py = y - ay;
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? clamp01((px * dx + py * dy) / len2) : 0.f;
    return std::hypot(px - dx * t, py - dy * t) - hw;
}

float ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float nx = (x - cx) / rx, ny = (y - cy) / ry;
    const float k = std::sqrt(nx * nx + ny * ny);
    // Scale the normalised distance back by the local radius.
    const float gx = nx / rx, gy = ny / ry;
    const float g = std::sqrt(gx * gx + gy * gy);
    return g > 1e-6f ? (k - 1) * k / g : -std::min(rx, ry);
}

float polygon(float x, float y, const std::vector<Vec2>& points) {
    const size_t n = points.size();
    if (n < 3) {
        return 1e9f;
    }
    float d = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = points[j], b = points[i];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float wx = x - a.x, wy = y - a.y;
        const float len2 = ex * ex + ey * ey;
        const float t = len2 > 0 ? clamp01((wx * ex + wy * ey) / len2) : 0.f;
        const float qx = wx - ex * t, qy = wy - ey * t;
        d = std::min(d, qx * qx + qy * qy);
        // Crossing test for the even-odd rule.
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * ex / ey) {
            inside = !inside;
        }
    }
    return (inside ? -1.f : 1.f) * std::sqrt(d);
}

}  // namespace sdf

float hash01(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffffu);
}

float valueNoise(float x, float y, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx) & 255, iy = static_cast<int>(fy) & 255;
    const int jx = (ix + 1) & 255, jy = (iy + 1) & 255;
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = hash01(ix, iy, seed), b = hash01(jx, iy, seed);
    const float c = hash01(ix, jy, seed), d = hash01(jx, jy, seed);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return (top + (bottom - top) * ty) * 2 - 1;
}

float fractalNoise(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, seed + static_cast<uint32_t>(i) * 101u);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

}  // namespace rb::art
