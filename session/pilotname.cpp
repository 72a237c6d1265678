/*
 * Folds a pilot's name to upper case, or refuses it whole for one bad character; names already
 * folded pass unchanged.
 */
#include "session/pilotname.h"

#include <cctype>

std::string pilotNameFrom(const std::string& text) {
    if (text.empty() || text.size() > static_cast<size_t>(kPilotNameMax)) return "";
    std::string name;
    for (char raw : text) {
        // A plain char may be negative, which std::isalnum does not accept.
        const unsigned char c = static_cast<unsigned char>(raw);
        if (!std::isalnum(c) && c != ' ') return "";
        name += static_cast<char>(std::toupper(c));
    }
    // A name of blanks only would show as nothing.
    if (name.find_first_not_of(' ') == std::string::npos) return "";
    return name;
}

bool pilotNameUsable(const std::string& name) { return !name.empty() && pilotNameFrom(name) == name; }
