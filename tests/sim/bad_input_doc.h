// The rows of docs/bad-input.md, for the tests that hold the table to the
// program: each row's input and the console line it promises.
#pragma once
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace badinputdoc {

struct Row {
    std::string input;  // the first cell, as written
    std::string line;   // the console line "what the player sees" quotes; empty when it quotes none
};

inline std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Every three-cell table row below a header; none when the file is missing.
inline std::vector<Row> rows() {
    std::ifstream in(std::string(SOURCE_DIR) + "/docs/bad-input.md");
    std::vector<Row> found;
    std::string text;
    while (std::getline(in, text)) {
        if (text.rfind("| ", 0) != 0 || text.rfind("| input |", 0) == 0) continue;
        std::vector<std::string> cells;
        size_t start = 1;
        for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
            cells.push_back(trimmed(text.substr(start, bar - start)));
        if (cells.size() != 3) continue;
        Row row{cells[0], ""};
        // A quoted line names its file, then ": "; other quotes are names.
        for (size_t open = cells[1].find('`'); open != std::string::npos && row.line.empty();) {
            const size_t close = cells[1].find('`', open + 1);
            if (close == std::string::npos) break;
            const std::string quoted = cells[1].substr(open + 1, close - open - 1);
            if (quoted.find(": ") != std::string::npos) row.line = quoted;
            open = cells[1].find('`', close + 1);
        }
        found.push_back(row);
    }
    return found;
}

// The line of the row whose input cell is `input`, or a text saying there is none.
inline std::string lineOf(const std::vector<Row>& table, const std::string& input) {
    for (const Row& row : table)
        if (row.input == input) return row.line;
    return "(docs/bad-input.md has no row \"" + input + "\")";
}

// The row's line with its placeholders (`<path>`, `N`, ...) filled in, each
// pair's first text replaced once by its second.
using Fill = std::vector<std::pair<std::string, std::string>>;
inline std::string filled(std::string line, const Fill& fill) {
    for (const auto& [from, to] : fill) {
        const size_t at = line.find(from);
        if (at == std::string::npos) return line + " (has no \"" + from + "\" to fill in)";
        line.replace(at, from.size(), to);
    }
    return line;
}

// Rows whose line the windowless table test does not feed: the GL table test
// feeds the image and glyph rows; the rest need a child process, a window or
// dropped rights, and their own tests (named in the table) check them.
inline const std::vector<std::string>& rowsCheckedInGl() {
    static const std::vector<std::string> inputs = {
        "PNG texture missing",
        "one glyph image missing",
        "the glyph folder missing",
        "image is a FIFO, a device or a folder",
        "glyph image is a FIFO, a device or a folder",
        "empty or cut-short PNG, or a PNG chunk that claims more bytes than the file holds",
        "not a PNG at all (a bitmap or any other format is never handed to a decoder), or a PNG whose decoded "
        "picture has no pixels or an unusable depth",
    };
    return inputs;
}
inline const std::vector<std::string>& rowsLeftToTheirOwnTests() {
    static const std::vector<std::string> inputs = {
        "empty `configVars.dat`",
        "window size, depth or multisample level SDL cannot give (99999999, -800, depth 127, level 99)",
        "no audio device (no sound card, no sound server), with option 12 on",
        "an audio device that fails: it will not take a context, or it goes away while the game plays",
        "a rival's livery library (`data\\ships\\pigeon4\\livery1.mtl` to `livery7.mtl`) missing, or naming other "
        "materials than the ship's in its order",
        "HOST while another program holds UDP port 41230 (the hosted server ends at once with status 1)",
        "HOST in a game whose program has no `skarn-server` beside it",
        // Names and sizes, and hostile peers: each line is held by its own test.
        "a track naming a model or a style outside the game's `data` folder (a root, a drive, `..`, a forward slash, a device name such as `CON`)",
        "a model naming its material library or a texture outside its own folder (a root, `..`, a forward slash)",
        "a model, material library or picture larger than 16 MB (`kMostAssetBytes`)",
        "a server's track that does not load (junk, cut short, naming a model outside `data`)",
        "a client that asks for the track more than 3 times (`kMostTrackSends`)",
        "a connection that says no valid hello within 5 s (`kHelloWaitMs`), whatever else it sends",
        "connections left half-open (a CONNECT never answered), in a burst or one by one",
        "more pilots from one address than `--max-per-address` (4 by default)",
    };
    return inputs;
}

}  // namespace badinputdoc
