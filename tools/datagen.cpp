// Writes the game's own data set into a game directory: configVars.dat and data/.
// Deterministic: the same files on every run.
#include <cstdio>
#include <string>

#include "app/config.h"
#include "tools/font_render.h"
#include "tools/icon.h"
#include "tools/images.h"
#include "tools/liveries.h"
#include "tools/meshes.h"
#include "tools/output.h"
#include "tools/preview.h"
#include "tools/sounds.h"
#include "tools/track_design.h"

namespace {

// Takes the data directory with its trailing slash, since paths are built by plain concatenation.
// The write stands before "&& ok" in each statement, so it still runs after an earlier failure:
// one bad file does not stop the rest, but the result stays false.
bool writeModels(const std::string& data) {
    bool ok = true;
    const Mesh ship = shipMesh();
    ok = writeMesh(data + "ships/pigeon4/", "body", ship) && ok;
    // Liveries count from 1. buildImages names its paint textures with the same liveryName(n) in
    // the same folder, so both loops must cover the same range.
    for (int n = 1; n <= kRivalLiveryCount; ++n)
        ok = writeOutputFile(data + "ships/pigeon4/" + liveryName(n) + ".mtl", liveryMaterials(ship, n).mtlText()) && ok;
    // Styles count from 1 too: style 1 gives seg1, seg1clip and seg1clip_temp, the last two from
    // one clip mesh.
    for (int style = 1; style <= kStyleCount; ++style) {
        const std::string base = "seg" + std::to_string(style);
        ok = writeMesh(data + "tracks/", base, styleVisibleMesh(style)) && ok;
        // The collision mesh and its scratch copy share the style's library.
        Mesh clip = styleClipMesh(style);
        ok = writeMeshWithLibrary(data + "tracks/", base + "clip", base + ".mtl", clip, false) && ok;
        ok = writeMeshWithLibrary(data + "tracks/", base + "clip_temp", base + ".mtl", clip, false) && ok;
    }
    for (const char* name : {"two-towers", "sandwich", "i-shaped"})
        ok = writeMesh(data + "buildings/", name, buildingMesh(name)) && ok;
    for (const char* name : {"ring", "middleGear", "innerGear", "outterGear", "centerGear"})
        ok = writeMesh(data + "gear/", name, gearMesh(name)) && ok;
    ok = writeMesh(data + "weapons/", "pad", padMesh()) && ok;
    ok = writeMesh(data + "weapons/", "rocket", rocketMesh()) && ok;
    ok = writeMesh(data + "weapons/", "mine", mineMesh()) && ok;
    return ok;
}

// Takes the game directory, not data/, because the paths from buildImages already begin with
// "data/". All images are built in memory before the first is written.
bool writeImages(const std::string& dir) {
    bool ok = true;
    for (const NamedImage& named : buildImages()) ok = writePng(dir + named.path, named.image) && ok;
    return ok;
}

bool writeSounds(const std::string& dir) {
    bool ok = true;
    for (const NamedSound& named : buildSounds()) ok = writeOutputFile(dir + named.path, wavFileBytes(named.samples)) && ok;
    return ok;
}

// A failed write only clears the result, but an unreadable font or a glyph that is not white ends
// the function at once, leaving the glyphs written so far on disk.
bool writeFonts(const std::string& data) {
    bool ok = writeOutputFile(data + "5x5.fnt", blockFontText());
    // The printable ASCII range, space to tilde: 95 images named by decimal code, so 'A' becomes
    // 65.png.
    for (int code = 32; code <= 126; ++code) {
        bool fontOk = false;
        Image glyph = textureFontGlyph(code, &fontOk);
        if (!fontOk) {
            std::fprintf(stderr, "skarn-datagen: cannot read the font %s\n", kSansFont);
            return false;
        }
        // The game measures a glyph's ink as every pixel other than FF FF FF 00,
        // so the colour must stay pure white everywhere.
        for (size_t i = 0; i < glyph.pixels.size(); i += 4)
            if (glyph.pixels[i] != 0xFF || glyph.pixels[i + 1] != 0xFF || glyph.pixels[i + 2] != 0xFF) {
                std::fprintf(stderr, "skarn-datagen: glyph %d is not white\n", code);
                return false;
            }
        ok = writePng(data + "fontimg/vera/" + std::to_string(code) + ".png", glyph) && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // --report prints every track's figures after writing everything,
    // --map FILE also draws its top view, --preview DIR renders every model,
    // --icons DIR writes the desktop icon at each size (skarn-N.png).
    bool report = false;
    std::string mapFile, previewDir, iconDir;
    // Stops before the last argument, which is kept for the game directory. With "--report out",
    // argc is 3 and only index 1 is read as an option.
    for (int i = 1; i + 1 < argc; ++i) {
        std::string option = argv[i];
        if (option == "--report") {
            report = true;
        } else if (option == "--map" && i + 2 < argc) {
            // The i + 2 < argc test keeps an option from taking the game directory as its value:
            // "--map a.png" alone has argc 3, fails 1 + 2 < 3 and ends in the usage text.
            mapFile = argv[++i];
        } else if (option == "--preview" && i + 2 < argc) {
            previewDir = argv[++i];
        } else if (option == "--icons" && i + 2 < argc) {
            iconDir = argv[++i];
        } else {
            // Zero sends a bad option into the same usage branch as a call without arguments.
            argc = 0;
            break;
        }
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: skarn-datagen [--report] [--map FILE] [--preview DIR] [--icons DIR] <game directory>\n");
        return 2;
    }
    std::string dir = argv[argc - 1];
    if (dir.empty() || dir.back() != '/') dir += '/';
    const std::string data = dir + "data/";
    // Directories come first because the writers put files into them. From here a failed stage
    // skips all later ones, unlike the writes inside a stage.
    bool ok = makeDirectories(data);
    ok = ok && writeOutputFile(dir + "configVars.dat", configFileText(shippedConfig()));
    ok = ok && writeModels(data);
    ok = ok && writeImages(dir);
    ok = ok && writeFonts(data);
    ok = ok && writeTracks(dir);
    ok = ok && writeSounds(dir);
    if (ok && report) {
        for (int track = 0; track < designedTrackCount(); ++track) {
            // measureTrack takes no track number, so it depends on this call having selected the
            // circuit just before.
            designTrack(track);
            std::printf("track %d, %s:\n%s", track, designedTrackName(track), trackFiguresText(measureTrack()).c_str());
        }
        V3 nozzle = shipNozzleAfterNormalise();
        std::printf("ship nozzle after centring and normalising: %.4f %.4f %.4f\n", nozzle.x, nozzle.y, nozzle.z);
    }
    // The map shows every circuit: FILE for the default, FILE-1.png, FILE-2.png for the others.
    for (int track = 0; ok && !mapFile.empty() && track < designedTrackCount(); ++track) {
        // Selects the circuit for trackMapImage, whose only argument is 800.
        designTrack(track);
        // The suffix is added to the whole name: "map.png" gives map.png, then map.png-1.png.
        const std::string name = track == 0 ? mapFile : mapFile + "-" + std::to_string(track) + ".png";
        ok = writePng(name, trackMapImage(800));
    }
    if (ok && !previewDir.empty()) ok = writePreviews(previewDir + "/");
    for (int size : kIconSizes)
        if (ok && !iconDir.empty()) ok = makeDirectories(iconDir + "/") && writePng(iconDir + "/skarn-" + std::to_string(size) + ".png", gameIcon(size));
    // Exit status 1 means a failed write or font, 2 a wrong command line.
    return ok ? 0 : 1;
}
