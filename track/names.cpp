// Track names: data\tracks\names.txt, one name a line for tracks 0, 1, 2 and on.
// The track file has no room for a name, so the names live beside the tracks.
#include <string>

#include "app/console.h"
#include "app/textio.h"
#include "track/track.h"

const char* const kTrackNamesPath = "data\\tracks\\names.txt";

std::string trackFilePath(int index) { return "data\\tracks\\" + std::to_string(index) + ".trk"; }

std::string trackName(int index) {
    const std::string fallback = "TRACK " + std::to_string(index);
    TextReader reader(kTrackNamesPath);
    if (!reader.isOpen()) {
        reportProblem(kTrackNamesPath, (reader.problem() == "not a regular file" ? "is not a regular file"
                                                                                  : "cannot be opened") +
                                           std::string("; the track is called ") + fallback);
        return fallback;
    }
    std::string name;
    for (int line = 0; line <= index; ++line) {
        if (reader.noItemsLeft()) {
            reportProblem(kTrackNamesPath, "has no name for track " + std::to_string(index) + "; it is called " + fallback);
            return fallback;
        }
        name.assign(reader.readText());
    }
    // Blanks around a name are not part of it; a name of blanks is none.
    const size_t first = name.find_first_not_of(" \t");
    if (index < 0 || first == std::string::npos) {
        reportProblem(kTrackNamesPath, "has no name for track " + std::to_string(index) + "; it is called " + fallback);
        return fallback;
    }
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    // As long as the track file's own names may be.
    if (name.size() > 32) name.resize(32);
    return name;
}
