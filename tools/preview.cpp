/*
 * Draws meshes with a small software renderer and saves the pictures as PNG files. Each face is
 * placed, culled if it faces away, shaded flat by one fixed light and filled as one or two
 * triangles against a depth buffer. Opaque faces go first and translucent ones are blended over
 * them in a second pass. writePreviews sets up the scenes and cameras and passes the results to
 * writePng.
 */
#include "tools/preview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/meshes.h"
#include "tools/output.h"

namespace {

struct Camera {
    V3 eye, right, up, forward;
    double focal;
    int width, height;
    // Perspective projection to pixels, with focal as the scale; depth is the distance along
    // forward, not the straight distance to the eye. Up is subtracted because image rows run from
    // the top.
    bool project(V3 p, double& sx, double& sy, double& depth) const {
        V3 d = p - eye;
        depth = dot(d, forward);
        if (depth < 1e-4) return false;
        sx = width / 2.0 + dot(d, right) / depth * focal;
        sy = height / 2.0 - dot(d, up) / depth * focal;
        return true;
    }
};

void fillTriangle(Image& image, std::vector<double>& zbuffer, const Camera& cam, V3 a, V3 b, V3 c, double r,
                  double g, double bl, double alpha) {
    double ax, ay, az, bx, by, bz, cx, cy, cz;
    // There is no clipping: a triangle with even one corner behind or too close to the eye is
    // dropped whole.
    if (!cam.project(a, ax, ay, az) || !cam.project(b, bx, by, bz) || !cam.project(c, cx, cy, cz)) return;
    // Twice the signed area. Its sign cancels in the weights below, so both windings fill; a
    // triangle seen edge-on is skipped before the division.
    double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (std::fabs(area) < 1e-12) return;
    int x0 = std::max(0, int(std::floor(std::min({ax, bx, cx})))), x1 = std::min(image.width - 1, int(std::ceil(std::max({ax, bx, cx}))));
    int y0 = std::max(0, int(std::floor(std::min({ay, by, cy})))), y1 = std::min(image.height - 1, int(std::ceil(std::max({ay, by, cy}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double px = x + 0.5, py = y + 0.5;
            // The weights are each corner's share of the pixel centre and sum to 1; a negative one
            // means the centre lies outside.
            double w0 = ((bx - px) * (cy - py) - (by - py) * (cx - px)) / area;
            double w1 = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) / area;
            double w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // On screen 1/depth varies linearly, while depth does not: halfway between depths 2
            // and 6 the result is 3, not 4.
            double inv = w0 / az + w1 / bz + w2 / cz;
            double z = 1 / inv;
            double& stored = zbuffer[size_t(y) * image.width + x];
            if (z >= stored) continue;
            uint8_t* p = image.at(x, y);
            // Translucent pixels leave the depth alone, so another translucent face behind them
            // still blends in. They are not sorted, so they mix in drawing order.
            if (alpha >= 1) stored = z;
            auto blend = [alpha](uint8_t dst, double src) {
                return uint8_t(std::lround(std::min(1.0, std::max(0.0, dst / 255.0 * (1 - alpha) + src * alpha)) * 255));
            };
            p[0] = blend(p[0], r);
            p[1] = blend(p[1], g);
            p[2] = blend(p[2], bl);
        }
}

}  // namespace

Image renderPreview(const std::vector<PreviewPart>& parts, V3 eye, V3 target, int width, int height, double fov) {
    Image image(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = 40;
            p[1] = 44;
            p[2] = uint8_t(60 + 60 * y / height);
        }
    std::vector<double> zbuffer(size_t(width) * height, std::numeric_limits<double>::infinity());
    Camera cam;
    cam.eye = eye;
    cam.forward = normalised(target - eye);
    // The cross product vanishes if the view runs straight along the y axis, so eye and target
    // must differ in x or z.
    cam.right = normalised(cross(cam.forward, V3{0, 1, 0}));
    cam.up = cross(cam.right, cam.forward);
    // fov is the vertical angle in degrees: 60 at height 300 gives 150 / tan(30°), about 260
    // pixels.
    cam.focal = height / 2.0 / std::tan(rad(fov) / 2);
    cam.width = width;
    cam.height = height;
    const V3 light = normalised(V3{-0.4, 0.8, 0.45});
    // Translucent faces wait for the second pass, when the opaque depths they are tested against
    // are complete.
    for (int pass = 0; pass < 2; ++pass)
        for (const PreviewPart& part : parts) {
            const Mesh& mesh = *part.mesh;
            for (const MeshObject& object : mesh.objects())
                for (const MeshFace& face : object.faces) {
                    const MeshMaterial& m = mesh.materials()[face.material];
                    bool translucent = m.opacity < 1;
                    if (translucent != (pass == 1)) continue;
                    V3 c[4];
                    // Placing the corners before taking the normal lets culling and light follow a
                    // part's rotation.
                    for (int i = 0; i < face.cornerCount; ++i) c[i] = part.place(mesh.vertices()[face.v[i]]);
                    V3 n = normalised(cross(c[1] - c[0], c[2] - c[0]));
                    if (dot(n, eye - c[0]) <= 0) continue;  // back face
                    // Faces turned from the light keep 0.35 of their colour; one facing it
                    // squarely gets all of it.
                    double shade = 0.35 + 0.65 * std::max(0.0, dot(n, light));
                    double r = m.r * shade, g = m.g * shade, b = m.b * shade;
                    // Textures are not sampled; a textured face shows as light grey.
                    if (!m.texture.empty()) r = g = b = 0.9 * shade;
                    fillTriangle(image, zbuffer, cam, c[0], c[1], c[2], r, g, b, m.opacity);
                    if (face.cornerCount == 4) fillTriangle(image, zbuffer, cam, c[0], c[2], c[3], r, g, b, m.opacity);
                }
        }
    return image;
}

namespace {

V3 rotateY(V3 p, double degrees) {
    // Same sense as a GL rotation about +y.
    double a = rad(degrees), c = std::cos(a), s = std::sin(a);
    // A turn of 90 degrees takes +x to -z.
    return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}

}  // namespace

// dir is put straight before the file names, so it must end in '/'. Each write comes before "&&
// ok", so one failure does not stop the remaining pictures.
bool writePreviews(const std::string& dir) {
    bool ok = true;
    auto identity = [](V3 p) { return p; };
    Mesh ship = shipMesh();
    ok = writePng(dir + "ship_back.png", renderPreview({{&ship, identity}}, {0, 0.25, -1.6}, {0, 0.05, 0.3}, 480, 300, 60)) && ok;
    ok = writePng(dir + "ship_side.png", renderPreview({{&ship, identity}}, {2.2, 0.9, 1.2}, {0, 0, 0.1}, 480, 300, 40)) && ok;
    ok = writePng(dir + "ship_top.png", renderPreview({{&ship, identity}}, {0, 3, 0.01}, {0, 0, 0.1}, 300, 300, 40)) && ok;
    for (int style = 1; style <= kStyleCount; ++style) {
        Mesh piece = styleVisibleMesh(style);
        // Six steps in a row, seen from behind and above the road.
        std::vector<PreviewPart> parts;
        // A piece runs from z = 0 to -10, so shifting copy k by -10k joins them end to end.
        for (int k = 0; k < 6; ++k) parts.push_back({&piece, [k](V3 p) { return V3{p.x, p.y, p.z - 10 * k}; }});
        ok = writePng(dir + "seg" + std::to_string(style) + ".png",
                      renderPreview(parts, {-40, 45, 40}, {0, 0, -25}, 480, 300, 60)) && ok;
    }
    for (const char* name : {"two-towers", "sandwich", "i-shaped"}) {
        Mesh b = buildingMesh(name);
        ok = writePng(dir + name + std::string(".png"), renderPreview({{&b, identity}}, {1.4, 0.9, 1.8}, {0, 0.45, 0}, 300, 300, 45)) && ok;
    }
    // The gear scene at gearAngle = 0, as the menu places its gears.
    Mesh ring = gearMesh("ring"), middle = gearMesh("middleGear"), inner = gearMesh("innerGear"),
         outer = gearMesh("outterGear"), centre = gearMesh("centerGear");
    std::vector<PreviewPart> gears = {{&ring, identity}, {&middle, identity}};
    const double innerPhase[3] = {9.39, 19.66666, 0}, outerPhase[3] = {19.63, 0, 9.18};
    for (int k = 0; k < 3; ++k) {
        // The gear turns about its own axis first, then moves out 0.8 and swings round the centre
        // to 30, 150 or 270 degrees. Swapping these steps would change both its place and its
        // tooth phase.
        gears.push_back({&inner, [k, innerPhase](V3 p) {
                             return rotateY(rotateY(p, innerPhase[k]) + V3{0.8, 0, 0}, k * 120 + 30);
                         }});
        gears.push_back({&outer, [k, outerPhase](V3 p) {
                             return rotateY(rotateY(p, -outerPhase[k]) + V3{2.42, 0, 0}, k * 120 - 30);
                         }});
    }
    gears.push_back({&centre, [](V3 p) { return rotateY(p, 18.19); }});
    // The 0.01 offsets keep this view from above just off the vertical, where renderPreview would
    // find no right vector.
    ok = writePng(dir + "gears.png", renderPreview(gears, {0.01, 7.5, 0.01}, {0, 0, 0}, 600, 600, 55)) && ok;
    ok = writePng(dir + "gears_slant.png", renderPreview(gears, {0, 3.5, 5.5}, {0, 0, 0}, 600, 400, 50)) && ok;
    return ok;
}
