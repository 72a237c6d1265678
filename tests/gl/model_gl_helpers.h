// Small tools for the model, texture and font GL tests: a PNG writer for
// generated fixtures, a stderr catcher for problem lines, and a feedback-mode
// recorder that shows what a list really sends to GL.
#pragma once
#include <GL/gl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace modeltest {

inline uint32_t crc32(const unsigned char* data, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// An uncompressed PNG: colour type 0 grey, 2 RGB, 3 palette, 6 RGBA; 8 bits.
// rows: width * channels bytes per row, top row first (palette: one index each).
inline void writePng(const std::string& path, int width, int height, int colourType,
                     const std::vector<unsigned char>& pixels, const std::vector<unsigned char>& palette = {}) {
    const int channels = colourType == 2 ? 3 : colourType == 6 ? 4 : 1;
    std::vector<unsigned char> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), pixels.begin() + y * width * channels, pixels.begin() + (y + 1) * width * channels);
    }
    std::vector<unsigned char> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(n & 0xFF);
        z.push_back(n >> 8);
        z.push_back(~n & 0xFF);
        z.push_back((~n >> 8) & 0xFF);
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        if (raw.empty()) break;
    }
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    uint32_t adler = b << 16 | a;
    for (int s = 24; s >= 0; s -= 8) z.push_back((adler >> s) & 0xFF);

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&file](const char* type, const std::vector<unsigned char>& data) {
        uint32_t n = static_cast<uint32_t>(data.size());
        for (int s = 24; s >= 0; s -= 8) file.push_back((n >> s) & 0xFF);
        std::vector<unsigned char> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        file.insert(file.end(), body.begin(), body.end());
        uint32_t crc = crc32(body.data(), body.size());
        for (int s = 24; s >= 0; s -= 8) file.push_back((crc >> s) & 0xFF);
    };
    std::vector<unsigned char> header;
    for (uint32_t v : {uint32_t(width), uint32_t(height)})
        for (int s = 24; s >= 0; s -= 8) header.push_back((v >> s) & 0xFF);
    header.insert(header.end(), {8, static_cast<unsigned char>(colourType), 0, 0, 0});
    chunk("IHDR", header);
    if (colourType == 3) chunk("PLTE", palette);
    chunk("IDAT", z);
    chunk("IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
}

// Everything written to stderr while a call runs.
inline std::string captureStderr(const std::function<void()>& call) {
    std::fflush(stderr);
    FILE* temp = std::tmpfile();
    int saved = dup(2);
    dup2(fileno(temp), 2);
    call();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    std::rewind(temp);
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, temp)) > 0) text.append(buffer, n);
    std::fclose(temp);
    return text;
}

struct FeedbackVertex {
    float x, y, z;
    float r, g, b, a;
    float s, t;
};
struct FeedbackPolygon {
    std::vector<FeedbackVertex> vertices;
};

// Runs the drawing in feedback mode (window coordinates, colour, texture
// coordinates) and returns the polygons in the order GL received them.
inline std::vector<FeedbackPolygon> recordPolygons(const std::function<void()>& draw) {
    static std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    GLint used = glRenderMode(GL_RENDER);
    std::vector<FeedbackPolygon> polygons;
    for (GLint i = 0; i < used;) {
        GLint token = static_cast<GLint>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            FeedbackPolygon p;
            int n = static_cast<int>(buffer[i++]);
            for (int k = 0; k < n; ++k, i += 11) {
                const GLfloat* v = &buffer[i];
                p.vertices.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
            }
            polygons.push_back(p);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            break;  // no points, lines or bitmaps in these tests
        }
    }
    return polygons;
}

// Pixel-for-unit 2-D frame with depth room, no lighting, culling or depth test.
inline void plainFrame() {
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 800, 0, 600, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}

}  // namespace modeltest
