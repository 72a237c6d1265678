// Writing generated files below the game directory.
#pragma once
#include <string>
#include <vector>

// Creates every missing directory of a path that ends in '/'.
bool makeDirectories(const std::string& directory);
// Replaces the file atomically; creates its directory first.
bool writeOutputFile(const std::string& path, const std::string& contents);
bool writeOutputFile(const std::string& path, const std::vector<unsigned char>& contents);
// Fixed-format number for text files: at most 6 significant digits, no "-0".
std::string numberText(double value);
