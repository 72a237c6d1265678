#include "session/player.h"

#include <cctype>

#include "app/config.h"
#include "app/console.h"
#include "app/paths.h"
#include "app/textio.h"
#include "session/recordsfile.h"
#include "track/track.h"

std::vector<int> findTrackFiles() {
    std::vector<int> found;
    for (int n = 0; n < kTrackSearchLimit; ++n)
        if (gameFileProblem(trackFilePath(n)).empty()) found.push_back(n);
    return found;
}

PlayerChoices readPlayerChoices() {
    PlayerChoices c;
    const std::string defaultPilot = c.pilot;
    TextReader reader(kPlayerFilePath);
    if (!reader.isOpen()) {
        // No file is the first start; anything else there is worth a line.
        if (!gameFileAbsent(kPlayerFilePath))
            reportProblem(kPlayerFilePath,
                          (reader.problem() == "not a regular file" ? "not a regular file" : "cannot be opened") +
                              std::string("; using track 0 and pilot ") + defaultPilot);
        return c;
    }
    const std::string trackText(reader.readText());
    const std::string pilotText(reader.readText());
    // A third line, the race's rivals, came later: a file without it is the time trial.
    const bool rivalsGiven = !reader.atEnd();
    const std::string rivalsText = rivalsGiven ? std::string(reader.readText()) : std::string();
    // The fourth, the last network address, only once NETWORK has been used.
    const bool addressGiven = rivalsGiven && !reader.atEnd();
    const std::string addressText = addressGiven ? std::string(reader.readText()) : std::string();
    // Each line stands alone: a track that is gone keeps the pilot, and a bad name the track.
    std::string problems;
    auto note = [&problems](const std::string& what) { problems += (problems.empty() ? "" : "; ") + what; };
    bool digits = !trackText.empty() && trackText.size() <= 2;
    for (char ch : trackText) digits = digits && std::isdigit(static_cast<unsigned char>(ch));
    if (!digits) {
        note("line 1 is not a track number from 0 to 99; using track 0");
    } else {
        const int track = parseIntPrefix(trackText);
        // Track 0 is the fallback itself: its file's absence is the race's to report.
        if (track == 0 || gameFileProblem(trackFilePath(track)).empty())
            c.track = track;
        else
            note(trackFilePath(track) + " is not there; using track 0");
    }
    const std::string pilot = pilotNameFrom(pilotText);
    if (!pilot.empty())
        c.pilot = pilot;
    else
        note("line 2 is not a pilot's name of 1 to 12 letters, digits or spaces; using pilot " + defaultPilot);
    if (rivalsGiven && !rivalsText.empty()) {
        const bool digit = rivalsText.size() == 1 && rivalsText[0] >= '0' && rivalsText[0] <= '0' + kMostRivals;
        if (digit)
            c.rivals = rivalsText[0] - '0';
        else
            note("line 3 is not a number of rivals from 0 to 7; using the time trial");
    }
    if (addressGiven && !addressText.empty()) {
        if (netAddressTextOk(addressText))
            c.netAddress = addressText;
        else
            note("line 4 is not a network address of 1 to 63 letters, digits, '.', ':' or '-'; using none");
    }
    if (!problems.empty()) reportProblem(kPlayerFilePath, problems);
    return c;
}

bool netAddressCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == ':' ||
           c == '-';
}

bool netAddressTextOk(const std::string& text) {
    if (text.empty() || text.size() > static_cast<size_t>(kNetAddressMax)) return false;
    for (char c : text)
        if (!netAddressCharacter(c)) return false;
    return true;
}

bool writePlayerChoices(const PlayerChoices& choices, bool& failureSaid) {
    std::string text = std::to_string(choices.track) + "\n" + choices.pilot + "\n";
    // The time trial's file stays as it has always been, and so does the file
    // of a player who never joined a network race; a file with an address
    // says the time trial as "0".
    const bool address = !choices.netAddress.empty();
    if (choices.rivals != 0 || address) text += std::to_string(choices.rivals) + "\n";
    if (address) text += choices.netAddress + "\n";
    if (writeGameFileAtomically(kPlayerFilePath, text)) {
        failureSaid = false;
        return true;
    }
    if (!failureSaid) reportProblem(kPlayerFilePath, "could not be written; the choices last only until the program ends");
    failureSaid = true;
    return false;
}
