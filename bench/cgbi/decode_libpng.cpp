// Decodes one standard PNG file with libpng into an RGBA buffer and exits:
// the other side of the whole-process comparison.
#include "CgbiFixture.h"
#include "PeakReport.h"
#include "ReadFile.h"

int main(int argc, char** argv) {
    std::string bytes;
    if (argc == 2 && std::string(argv[1]) == "-") return ReportPeak(0);  // loading only: the fixed cost
    if (argc != 2 || !ReadFile(argv[1], bytes)) return 2;
    std::unique_ptr<uint8_t[]> rgba;
    return ReportPeak(cgbifix::DecodeWithLibpng(bytes, rgba) ? 0 : 1);
}
