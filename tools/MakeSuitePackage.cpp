// make-suite-package: writes the suite's package data file "Setup.bin".
//   make-suite-package standins PROGRAM LIBRARY FOLDER OUT
//       makes the 49 stand-in files into FOLDER from the two stand-in images, then OUT from them
//   make-suite-package files FOLDER OUT
//       OUT from the real suite files in FOLDER; a missing file or a size that differs from the
//       suite's file table is refused, naming the file
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/PackageBuilder.h"
#include "tools/SuiteStandins.h"

namespace {

std::vector<char> ReadImage(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw tools::PackageError(std::string("cannot read ") + path);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Usage() {
  std::cerr << "usage: make-suite-package standins PROGRAM LIBRARY FOLDER OUT\n"
               "       make-suite-package files FOLDER OUT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "standins" && argc == 6) {
      tools::WriteStandinSuite(argv[4], {ReadImage(argv[2]), ReadImage(argv[3])});
      tools::WriteSuitePackage(argv[4], argv[5]);
    } else if (command == "files" && argc == 4) {
      tools::WriteSuitePackage(argv[2], argv[3]);
    } else {
      return Usage();
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "make-suite-package: " << e.what() << "\n";
    return 1;
  }
}
