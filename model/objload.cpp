// The OBJ/MTL reader for our own restricted dialect: fields split at single
// spaces, absolute 1-based indices, Z up in the file and Y up in memory.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

#include "app/console.h"
#include "app/numfmt.h"
#include "app/pages.h"
#include "app/paths.h"
#include "app/textio.h"
#include "model/itemscan.h"
#include "model/model.h"
#include "model/texture.h"

namespace {

// Pieces of one line, as views into the reader's item; the vector is reused
// so reading a line costs no allocation once it has grown.
class Pieces {
public:
    void split(std::string_view source, char separator) {
        views_.clear();
        const char* data = source.data();
        const size_t n = source.size();
        size_t start = 0;
        for (size_t i = 0; i < n; ++i)
            if (data[i] == separator) {
                views_.emplace_back(data + start, i - start);
                start = i + 1;
            }
        views_.emplace_back(data + start, n - start);
    }
    size_t size() const { return views_.size(); }
    // A piece the line does not have reads like an empty one.
    std::string_view operator[](size_t i) const { return i < views_.size() ? views_[i] : std::string_view(); }

private:
    std::vector<std::string_view> views_;
};

// Piece 0 without splitting the rest: the text before the first space.
std::string_view firstPiece(std::string_view line) {
    size_t at = line.find(' ');
    return at == std::string_view::npos ? line : line.substr(0, at);
}

// The pieces of a line one after another, without collecting them: the line
// is scanned once. After the last piece every further one reads empty.
class PieceWalker {
public:
    explicit PieceWalker(std::string_view line) : rest_(line) {}
    std::string_view next() {
        if (done_) return {};
        // Pieces are a few characters long: a plain loop beats a call to memchr.
        const char* data = rest_.data();
        const size_t size = rest_.size();
        size_t n = 0;
        while (n < size && data[n] != ' ') ++n;
        if (n == size) {
            done_ = true;
            return rest_;
        }
        std::string_view piece(data, n);
        rest_.remove_prefix(n + 1);
        return piece;
    }
    bool done() const { return done_; }

private:
    std::string_view rest_;
    bool done_ = false;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A piece that is a plain decimal number as a whole goes straight to
// from_chars; its grammar is the prefix rule's, so the value is the same.
// Anything else (blanks, trailing text, out of range) takes the prefix rule.
// A number too large for a single reads as 0, like a malformed one: an
// infinity in a collision mesh would reach the ship. Counted for one line per file.
int tooLarge = 0;
float number(std::string_view piece) {
    const char* first = piece.data();
    const char* last = first + piece.size();
    double value = 0;
    bool plain = false;
    if (!piece.empty() && (isDigit(first[0]) || (piece.size() > 1 && first[0] == '-' && isDigit(first[1])))) {
        auto [end, error] = std::from_chars(first, last, value);
        plain = error == std::errc() && end == last;
    }
    const float single = static_cast<float>(plain ? value : parseDecimalPrefix(piece));
    if (std::isfinite(single)) return single;
    ++tooLarge;
    return 0.0f;
}

// Position of the first c in text, or its size.
size_t findChar(std::string_view text, char c) {
    size_t i = 0;
    while (i < text.size() && text[i] != c) ++i;
    return i;
}

// number(part) - 1, rounded; the plain-digits form skips the float parse
// but gives the same value.
int32_t index(std::string_view part) {
    // Up to nine plain digits fit an int32_t exactly: summed here, in line.
    if (!part.empty() && part.size() <= 9) {
        int32_t value = 0;
        size_t i = 0;
        for (; i < part.size() && isDigit(part[i]); ++i) value = value * 10 + (part[i] - '0');
        if (i == part.size()) return value - 1;
    }
    return roundEven(parseDecimalPrefix(part) - 1.0);
}

// Powers of ten a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The piece at p (up to the next space or e) as number() reads it; p moves
// past the piece and its space. The usual form, an optional minus and at
// most 15 digits with or without a point, is read here: the digits and the
// power of ten are both exact in a double, so the one division rounds just
// as from_chars does. Anything else goes to number().
inline float numberAt(const char*& p, const char* e) {
    const char* start = p;
    const char* q = p;
    const bool negative = q < e && *q == '-';
    if (negative) ++q;
    uint64_t digits = 0;  // may wrap on a long run; such a run is not read here
    const char* first = q;
    while (q < e && isDigit(*q)) digits = digits * 10 + static_cast<uint64_t>(*q++ - '0');
    std::ptrdiff_t count = q - first;
    std::ptrdiff_t fraction = 0;
    if (q < e && *q == '.') {
        const char* point = ++q;
        while (q < e && isDigit(*q)) digits = digits * 10 + static_cast<uint64_t>(*q++ - '0');
        fraction = q - point;
        count += fraction;
    }
    float value;
    if (count > 0 && count <= 15 && (q == e || *q == ' ')) {
        const double magnitude = static_cast<double>(digits) / kPowersOfTen[fraction];
        value = static_cast<float>(negative ? -magnitude : magnitude);
    } else {
        while (q < e && *q != ' ') ++q;
        value = number(std::string_view(start, static_cast<size_t>(q - start)));
    }
    p = q < e ? q + 1 : q;
    return value;
}

void copyName(char* target, size_t capacity, std::string_view source) {
    size_t n = source.size() < capacity - 1 ? source.size() : capacity - 1;
    if (n > 0) std::memcpy(target, source.data(), n);  // a missing name's view has no data at all
    target[n] = 0;
}


// Room for n items, its pages mapped before the fill pass writes them.
template <typename T>
void reserveMapped(std::vector<T>& list, size_t n) {
    list.reserve(n);
    mapPagesForWriting(list.data(), list.capacity() * sizeof(T));
}

constexpr int32_t kCountLimit = std::numeric_limits<int32_t>::max();

// Appends to a list whose growth may fail; after one failure the list takes
// nothing more, so nothing is ever written past what was allocated.
template <typename T>
bool append(std::vector<T>& list, const T& value, bool& stopped, const char* message) {
    if (stopped) return false;
    try {
        if (list.size() >= static_cast<size_t>(kCountLimit)) throw std::bad_alloc();
        list.push_back(value);
        return true;
    } catch (const std::bad_alloc&) {
        stopped = true;
        reportLine(message);
        return false;
    }
}

struct LoadState {
    int model = 0;
    std::string directory;
    int currentObject = -1;
    int32_t currentMaterial = 0;
    size_t vertexFill = 0, texCoordFill = 0, normalFill = 0;
    bool objectsStopped = false;
    bool facesStopped = false;
    Pieces line;  // faces of more than four corners
    std::vector<size_t> facesPerObject;  // first-pass face lines of each "o"
};

Model& modelOf(int m) { return modelTable.models[static_cast<size_t>(m)]; }

// Parts 0, 1 and 2 of a corner split at "/"; a part the corner lacks is -1.
void readCorner(std::string_view text, Face& face, int slot) {
    size_t slash = findChar(text, '/');
    face.vertexIndex[slot] = index(text.substr(0, slash));
    if (slash == text.size()) {
        face.texCoordIndex[slot] = -1;
        face.normalIndex[slot] = -1;
        return;
    }
    text.remove_prefix(slash + 1);
    slash = findChar(text, '/');
    face.texCoordIndex[slot] = index(text.substr(0, slash));
    if (slash == text.size()) {
        face.normalIndex[slot] = -1;
        return;
    }
    text.remove_prefix(slash + 1);
    face.normalIndex[slot] = index(text.substr(0, findChar(text, '/')));
}

// The corner at p, up to the next space or e, when it has at most three
// parts, each empty or up to nine plain digits; p moves to the corner's end.
// False leaves the corner to readCorner.
inline bool plainCorner(const char*& p, const char* e, Face& face, int slot) {
    int32_t parts[3] = {-1, -1, -1};
    for (int k = 0;; ++k) {
        const char* first = p;
        int32_t value = 0;
        while (p < e && isDigit(*p) && p - first < 9) value = value * 10 + (*p++ - '0');
        if (p != first) parts[k] = value - 1;
        if (p == e || *p == ' ') break;
        if (*p != '/' || k == 2) return false;
        ++p;
    }
    face.vertexIndex[slot] = parts[0];
    face.texCoordIndex[slot] = parts[1];
    face.normalIndex[slot] = parts[2];
    return true;
}

// A face line of at most four plain corners, read in one walk; false sends
// the line to readFace, which handles every form.
bool plainFace(LoadState& s, std::string_view item) {
    if (s.currentObject < 0 || s.facesStopped) return true;  // no "o" yet: dropped
    Face face;
    face.material = s.currentMaterial;
    const char* p = item.data() + 1;
    const char* e = item.data() + item.size();
    int n = 0;
    if (p < e) {  // past "f" and its space; a trailing space makes an empty corner
        ++p;
        for (;;) {
            if (n == 4 || !plainCorner(p, e, face, n)) return false;
            ++n;
            if (p == e) break;
            ++p;
        }
    }
    face.cornerCount = n;
    append(modelOf(s.model).objects[static_cast<size_t>(s.currentObject)].faces, face, s.facesStopped,
           "Unable to Resize Faces");
    return true;
}

// One face line; pieces after "f" are the corners.
void readFace(LoadState& s, std::string_view item) {
    if (s.currentObject < 0 || s.facesStopped) return;  // no "o" yet: dropped
    ModelObject& object = modelOf(s.model).objects[static_cast<size_t>(s.currentObject)];
    PieceWalker walk(item);
    walk.next();  // "f"
    std::string_view corners[4];
    int n = 0;
    while (!walk.done() && n < 4) corners[n++] = walk.next();
    if (walk.done()) {
        Face face;
        face.material = s.currentMaterial;
        face.cornerCount = n;
        // Straight into the list while the first pass's room lasts.
        const bool room = object.faces.size() < object.faces.capacity();
        Face& target = room ? object.faces.emplace_back() : face;
        target.material = s.currentMaterial;
        target.cornerCount = n;
        for (int k = 0; k < n; ++k) readCorner(corners[k], target, k);
        if (!room) append(object.faces, face, s.facesStopped, "Unable to Resize Faces");
        return;
    }
    s.line.split(item, ' ');
    n = static_cast<int>(s.line.size()) - 1;
    // More corners than a face holds: a fan around corner 1, quads while two
    // fresh corners remain, a triangle for a single leftover one.
    Face first;
    readCorner(s.line[1], first, 0);
    for (int previous = 2; previous < n;) {
        const int fresh = n - previous >= 2 ? 2 : 1;
        Face part;
        part.material = s.currentMaterial;
        part.cornerCount = 2 + fresh;
        part.vertexIndex[0] = first.vertexIndex[0];
        part.texCoordIndex[0] = first.texCoordIndex[0];
        part.normalIndex[0] = first.normalIndex[0];
        for (int k = 1; k <= 1 + fresh; ++k) readCorner(s.line[static_cast<size_t>(previous + k - 1)], part, k);
        if (!append(object.faces, part, s.facesStopped, "Unable to Resize Faces")) return;
        previous += fresh;
    }
}

}  // namespace

std::vector<std::string> splitText(const std::string& separator, const std::string& source) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.push_back(source);
        return pieces;
    }
    size_t start = 0;
    for (;;) {
        size_t at = source.find(separator, start);
        if (at == std::string::npos) {
            pieces.push_back(source.substr(start));
            return pieces;
        }
        pieces.push_back(source.substr(start, at - start));
        start = at + separator.size();
    }
}

std::string directoryOf(const std::string& path) {
    size_t at = path.rfind('\\');
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

void loadMaterialLibrary(int m, const std::string& path) {
    if (!modelTable.has(m)) return;
    const std::string textureDirectory = directoryOf(path);
    std::vector<Material>& materials = modelOf(m).materials;
    materials.clear();

    TextReader reader(path, kMostAssetBytes);
    if (!reader.isOpen()) {
        reportProblem(path, "material library " + reader.problem() + "; the model has no materials");
        return;
    }
    // Values before the first "newmtl" go into this record, which that
    // "newmtl" then names.
    Material preamble;
    Material* current = &preamble;
    bool stopped = false;
    Pieces p;
    const int modelsTooLarge = tooLarge;  // the library is read in the middle of its model
    tooLarge = 0;
    while (!reader.atEnd()) {
        std::string_view item = reader.readText();
        std::string_view key = firstPiece(item);
        if (key == "newmtl") {
            p.split(item, ' ');
            Material fresh = materials.empty() ? preamble : Material();
            copyName(fresh.name, sizeof fresh.name, p[1]);
            if (append(materials, fresh, stopped, "Unable to Resize Material")) current = &materials.back();
            else current = &preamble;  // keeps later values out of the last good record
        } else if (key == "Kd") {
            p.split(item, ' ');
            current->diffuse[0] = number(p[1]);
            current->diffuse[1] = number(p[2]);
            current->diffuse[2] = number(p[3]);
        } else if (key == "d") {
            p.split(item, ' ');
            current->opacity = number(p[1]);
        } else if (key == "Ns") {
            p.split(item, ' ');
            double shininess = parseDecimalPrefix(p[1]) / 1024.0 * 128.0;
            if (shininess < 0) shininess = 0;
            if (shininess > 128) shininess = 128;
            current->shininess = static_cast<float>(shininess);
        } else if (key == "map_Kd") {
            p.split(item, ' ');
            const std::string texture = textureDirectory + std::string(p[1]);
            const std::string outside = relativeNameProblem(std::string(p[1]));
            if (!outside.empty()) {
                reportProblem(path, "the texture \"" + std::string(p[1]) + "\" " + outside + "; the material has none");
                continue;
            }
            current->hasTexture = 1;
            loadMaterialTexture(texture, current->texture);
        }
    }
    if (tooLarge > 0) reportProblem(path, std::to_string(tooLarge) + " numbers too large for a single read as 0");
    tooLarge = modelsTooLarge;
}

int loadModel(const std::string& path) {
    LoadState s;
    s.directory = directoryOf(path);

    const int m = static_cast<int>(modelTable.models.size());
    modelTable.models.emplace_back();
    s.model = m;
    copyName(modelOf(m).name, sizeof modelOf(m).name, path);
    modelOf(m).path = path;

    // First pass: only the counts, to size the arrays once.
    int64_t vertices = 0, texCoords = 0, normals = 0;
    {
        ItemScanner scan(path);
        if (!scan.isOpen()) {
            reportProblem(path, "model " + scan.problem() + "; loaded as an empty model");
            return m;
        }
        std::string_view item;
        while (scan.next(item)) {
            std::string_view key = firstPiece(item);
            if (key.size() == 1) {
                if (key[0] == 'v') ++vertices;
                else if (key[0] == 'f' && !s.facesPerObject.empty()) ++s.facesPerObject.back();
                else if (key[0] == 'o') s.facesPerObject.push_back(0);
            } else if (key.size() == 2 && key[0] == 'v') {
                if (key[1] == 't') ++texCoords;
                else if (key[1] == 'n') ++normals;
            }
        }
    }
    try {
        if (vertices > kCountLimit || texCoords > kCountLimit || normals > kCountLimit) throw std::bad_alloc();
        Model& model = modelOf(m);
        reserveMapped(model.vertices, static_cast<size_t>(vertices));
        reserveMapped(model.texCoords, static_cast<size_t>(texCoords));
        reserveMapped(model.normals, static_cast<size_t>(normals));
        model.vertices.assign(static_cast<size_t>(vertices), Vec3f());
        model.texCoords.assign(static_cast<size_t>(texCoords), Vec2f());
        model.normals.assign(static_cast<size_t>(normals), Vec3f());
    } catch (const std::bad_alloc&) {
        Model& model = modelOf(m);
        model.vertices.clear();
        model.texCoords.clear();
        model.normals.clear();
        reportProblem(path, "too many points to hold; loaded as an empty model");
        return m;
    }

    ItemScanner scan(path);
    if (!scan.isOpen()) {
        reportProblem(path, "model vanished between the two passes; loaded without faces");
        return m;
    }
    tooLarge = 0;
    std::string_view item;
    while (scan.next(item)) {
        const char* text = item.data();
        const size_t size = item.size();
        const char* end = text + size;
        // Arrays are re-fetched after "mtllib" and "o": the model record
        // itself never moves during one load, but keep it simple and safe.
        Model& model = modelOf(m);
        // The keyword is piece 0, the text before the first space; the
        // common ones are told apart by their first bytes.
        const char second = size > 1 ? text[1] : ' ';
        if (size > 0 && text[0] == 'v' && second == ' ') {
            const char* p = text + (size > 1 ? 2 : 1);
            const float x = numberAt(p, end);
            const float y = numberAt(p, end);
            const float z = numberAt(p, end);
            // Z up in the file, Y up in memory.
            if (s.vertexFill < model.vertices.size()) model.vertices[s.vertexFill++] = Vec3f{x, z, -y};
            continue;
        }
        if (size > 0 && text[0] == 'f' && second == ' ') {
            if (!plainFace(s, item)) readFace(s, item);
            continue;
        }
        if (size > 1 && text[0] == 'v' && (second == 'n' || second == 't') && (size == 2 || text[2] == ' ')) {
            const char* p = text + (size > 2 ? 3 : 2);
            const float x = numberAt(p, end);
            const float y = numberAt(p, end);
            if (second == 't') {
                if (s.texCoordFill < model.texCoords.size()) model.texCoords[s.texCoordFill++] = Vec2f{x, -y};
                continue;
            }
            const float z = numberAt(p, end);
            if (s.normalFill < model.normals.size()) model.normals[s.normalFill++] = Vec3f{x, z, -y};
            continue;
        }
        PieceWalker walk(item);
        std::string_view key = walk.next();
        if (key == "o") {
            if (append(model.objects, ModelObject(), s.objectsStopped, "Unable to Resize Object")) {
                s.currentObject = static_cast<int>(model.objects.size()) - 1;
                s.facesStopped = false;
                // A hint from the first pass; growing still works without it.
                if (static_cast<size_t>(s.currentObject) < s.facesPerObject.size()) try {
                        reserveMapped(model.objects.back().faces, s.facesPerObject[static_cast<size_t>(s.currentObject)]);
                    } catch (const std::exception&) {
                    }
            }
        } else if (key == "usemtl") {
            s.line.split(item, ' ');
            std::string_view wanted = s.line[1];
            for (size_t l = 0; l < model.materials.size(); ++l)
                if (wanted == model.materials[l].name) s.currentMaterial = static_cast<int32_t>(l);
        } else if (key == "mtllib") {
            s.line.split(item, ' ');
            const std::string outside = relativeNameProblem(std::string(s.line[1]));
            if (outside.empty())
                loadMaterialLibrary(m, s.directory + std::string(s.line[1]));
            else
                reportProblem(path, "the material library \"" + std::string(s.line[1]) + "\" " + outside +
                                        "; the model has no materials");
        }
    }
    if (tooLarge > 0) reportProblem(path, std::to_string(tooLarge) + " numbers too large for a single read as 0");
    return m;
}
