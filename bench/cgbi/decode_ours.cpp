// Decodes one PNG file (standard or CgBI) with the viewer's reader and exits:
// one side of the whole-process comparison.
#include "PeakReport.h"
#include "ReadFile.h"
#include "kit/PNGReaderMBS.h"

int main(int argc, char** argv) {
    std::string bytes;
    if (argc == 2 && std::string(argv[1]) == "-") return ReportPeak(0);  // loading only: the fixed cost
    if (argc != 2 || !ReadFile(argv[1], bytes)) return 2;
    PNGReaderMBS reader;
    if (!reader.OpenSpecialData(bytes) || !reader.ApplyOptions(0.0) || !reader.ReadPicture()) return 1;
    return ReportPeak(reader.Pict->Width() > 0 ? 0 : 1);
}
