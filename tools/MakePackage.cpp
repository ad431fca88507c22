// make-package: writes a package data file from a folder and an ordered file table.
//   make-package [--compress] FOLDER TABLE OUT
// TABLE holds one file per line: its name in FOLDER and, optionally, the size it must take.
// Prints the resulting table ("name size" per line) on standard output.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/PackageBuilder.h"

int main(int argc, char** argv) {
  bool compress = false;
  int first = 1;
  if (argc > 1 && std::string(argv[1]) == "--compress") {
    compress = true;
    first = 2;
  }
  if (argc - first != 3) {
    std::cerr << "usage: make-package [--compress] FOLDER TABLE OUT\n";
    return 2;
  }
  try {
    std::ifstream tableFile(argv[first + 1], std::ios::binary);
    if (!tableFile) throw tools::PackageError(std::string("cannot read ") + argv[first + 1]);
    std::string text((std::istreambuf_iterator<char>(tableFile)), std::istreambuf_iterator<char>());
    auto layout = tools::WritePackage(argv[first], tools::ParsePackageTable(text), argv[first + 2], compress);
    std::cout << tools::FormatPackageTable(layout);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "make-package: " << e.what() << "\n";
    return 1;
  }
}
