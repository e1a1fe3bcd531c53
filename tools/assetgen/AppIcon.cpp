// The desktop icon (see AppIcon.h): the model drawn by a small z-buffered rasteriser with the atlas, four
// samples a side per pixel, on the interface's dark panel with a warm lamp glow behind it.
#include "AppIcon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace th::assetgen {
namespace {

constexpr int kSamples = 4; // per side of a pixel
constexpr float kYaw = 0.62f, kPitch = 0.42f;

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

Colour FromRgba(Rgba c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

Colour Over(Colour top, Colour under) { // both premultiplied
    return {top.r + under.r * (1 - top.a), top.g + under.g * (1 - top.a), top.b + under.b * (1 - top.a),
            top.a + under.a * (1 - top.a)};
}

Colour Premultiplied(float r, float g, float b, float a) { return {r * a, g * a, b * a, a}; }

// The view from above and in front: turned about the vertical, then tilted; x right, y up, z towards the viewer.
Vec3 View(Vec3 p) {
    const float c = std::cos(kYaw), s = std::sin(kYaw);
    const Vec3 turned{p.x * c - p.z * s, p.y, p.x * s + p.z * c};
    const float cp = std::cos(kPitch), sp = std::sin(kPitch);
    return {turned.x, turned.y * cp - turned.z * sp, turned.y * sp + turned.z * cp};
}

float Length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The rounded panel: coverage of a sample at (x, y) in [0, 1]^2 of the icon.
bool InPanel(float x, float y, float radius) {
    const float dx = std::max({radius - x, x - (1 - radius), 0.0f}), dy = std::max({radius - y, y - (1 - radius), 0.0f});
    return dx * dx + dy * dy <= radius * radius;
}

} // namespace

std::vector<Rgba> DrawAppIcon(const std::vector<ModelTriangle>& model, const std::vector<Rgba>& atlas, int atlasSize, int size) {
    const int big = size * kSamples;
    const auto count = static_cast<size_t>(big) * static_cast<size_t>(big);
    std::vector<Colour> samples(count);
    std::vector<float> depth(count, -std::numeric_limits<float>::infinity());

    // The model's view bounds set the scale: it fills most of the panel, a little above its middle.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const ModelTriangle& t : model)
        for (const Vec3& p : t.p) {
            const Vec3 v = View(p);
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
    const float extent = std::max(hi.x - lo.x, hi.y - lo.y);
    const float scale = extent > 0 ? 0.74f * static_cast<float>(big) / extent : 1.0f;
    const float cx = 0.5f * static_cast<float>(big), cy = 0.52f * static_cast<float>(big);
    const float midX = 0.5f * (lo.x + hi.x), midY = 0.5f * (lo.y + hi.y);
    auto toScreen = [&](Vec3 v) { return Vec3{cx + (v.x - midX) * scale, cy - (v.y - midY) * scale, v.z}; };

    // The panel, its lamp glow and the model's soft shadow on the floor below it.
    const float radius = 0.2f;
    const Vec3 floorCentre = toScreen(View({0, 0, 0}));
    const float shadowRx = 0.36f * static_cast<float>(big), shadowRy = 0.13f * static_cast<float>(big);
    const float plateRx = 0.43f * static_cast<float>(big), plateRy = plateRx * std::sin(kPitch);
    const float plateDepth = 0.035f * static_cast<float>(big);
    for (int y = 0; y < big; ++y)
        for (int x = 0; x < big; ++x) {
            const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(big);
            const float fy = (static_cast<float>(y) + 0.5f) / static_cast<float>(big);
            if (!InPanel(fx, fy, radius)) continue;
            const float shade = 0.17f - 0.07f * fy;
            Colour c{shade * 0.86f, shade * 0.95f, shade * 1.18f, 1};
            // a lighter rim along the top and left, a darker one along the bottom and right: the bevel
            const float edge = 0.035f;
            if (!InPanel(fx - edge, fy - edge, radius) || !InPanel(fx + edge, fy + edge, radius)) {
                const float lift = InPanel(fx - edge, fy - edge, radius) ? -0.05f : 0.09f;
                c = {c.r + lift, c.g + lift, c.b + lift, 1};
            }
            const float gx = fx - 0.5f, gy = fy - 0.42f;
            const float glow = std::exp(-(gx * gx + gy * gy) / 0.045f) * 0.55f;
            c = Over(Premultiplied(1.0f, 0.72f, 0.35f, glow * 0.6f), c);
            // a round steel plinth under the model, its rim lit, its side in shade
            const float px = (static_cast<float>(x) - floorCentre.x) / plateRx,
                        py = (static_cast<float>(y) - floorCentre.y) / plateRy;
            const float pyBelow = (static_cast<float>(y) - floorCentre.y - plateDepth) / plateRy;
            if (px * px + pyBelow * pyBelow <= 1 && py > 0) c = {0.20f, 0.22f, 0.25f, 1};
            if (px * px + py * py <= 1) {
                const float r = std::sqrt(px * px + py * py);
                const float tone = 0.36f - 0.10f * (py + 1) * 0.5f;
                c = r > 0.93f ? Colour{tone + 0.16f, tone + 0.17f, tone + 0.19f, 1} : Colour{tone, tone * 1.04f, tone * 1.12f, 1};
            }
            const float sx = (static_cast<float>(x) - floorCentre.x) / shadowRx,
                        sy = (static_cast<float>(y) - floorCentre.y) / shadowRy;
            const float shadow = std::clamp(1.2f - std::sqrt(sx * sx + sy * sy), 0.0f, 1.0f) * 0.75f;
            samples[static_cast<size_t>(y) * static_cast<size_t>(big) + static_cast<size_t>(x)] =
                Over(Premultiplied(0, 0, 0, shadow), c);
        }

    // The model, lit by a warm lamp from the upper left and a cool fill, with a touch of rim light.
    const Vec3 key = View({-0.45f, 0.8f, 0.4f}), fill = View({0.6f, 0.2f, -0.5f});
    const float keyLength = Length(key), fillLength = Length(fill);
    for (const ModelTriangle& t : model) {
        Vec3 s[3], n[3];
        for (int i = 0; i < 3; ++i)
            s[i] = toScreen(View(t.p[i])), n[i] = View(t.n[i]);
        const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
        if (std::fabs(area) < 1e-6f) continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
        const int x1 = std::min(big - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
        const int y1 = std::min(big - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
                const float w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
                const float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float z = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(big) + static_cast<size_t>(x);
                if (z <= depth[at]) continue;
                depth[at] = z;
                const float u = w0 * t.u[0] + w1 * t.u[1] + w2 * t.u[2], v = w0 * t.v[0] + w1 * t.v[1] + w2 * t.v[2];
                const int tx = std::clamp(static_cast<int>(u * static_cast<float>(atlasSize)), 0, atlasSize - 1);
                const int ty = std::clamp(static_cast<int>((1 - v) * static_cast<float>(atlasSize)), 0, atlasSize - 1);
                const Colour base =
                    FromRgba(atlas[static_cast<size_t>(ty) * static_cast<size_t>(atlasSize) + static_cast<size_t>(tx)]);
                Vec3 normal{w0 * n[0].x + w1 * n[1].x + w2 * n[2].x, w0 * n[0].y + w1 * n[1].y + w2 * n[2].y,
                            w0 * n[0].z + w1 * n[1].z + w2 * n[2].z};
                const float nl = std::max(Length(normal), 1e-6f);
                normal = {normal.x / nl, normal.y / nl, normal.z / nl};
                const float diffuse = std::max(0.0f, (normal.x * key.x + normal.y * key.y + normal.z * key.z) / keyLength);
                const float cool = std::max(0.0f, (normal.x * fill.x + normal.y * fill.y + normal.z * fill.z) / fillLength);
                const float rim = std::pow(std::clamp(1 - std::fabs(normal.z), 0.0f, 1.0f), 3.0f) * 0.25f;
                Colour lit;
                if (t.glow) lit = {base.r, base.g, base.b, 1};
                else
                    lit = {std::min(1.0f, base.r * (0.30f + 0.95f * diffuse + 0.18f * cool) + rim * 1.0f),
                           std::min(1.0f, base.g * (0.31f + 0.88f * diffuse + 0.20f * cool) + rim * 0.8f),
                           std::min(1.0f, base.b * (0.36f + 0.76f * diffuse + 0.26f * cool) + rim * 0.6f), 1};
                samples[at] = lit;
            }
    }

    // Each pixel is the mean of its samples (premultiplied, so the panel's rounded edge blends cleanly).
    std::vector<Rgba> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Colour sum;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Colour& c = samples[static_cast<size_t>(y * kSamples + sy) * static_cast<size_t>(big) +
                                              static_cast<size_t>(x * kSamples + sx)];
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
                }
            const float n = kSamples * kSamples;
            const float a = sum.a / n;
            auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                a > 0 ? Rgba{byte(sum.r / n / a), byte(sum.g / n / a), byte(sum.b / n / a), byte(a)} : Rgba{0, 0, 0, 0};
        }
    return pixels;
}

} // namespace th::assetgen
