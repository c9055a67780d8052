// Child program of the reader library information tests: asks for the record
// and for its text form once each, so their trace lines can be checked.
#include <vector>

#include "reader/ReaderLibraryInfoBuilder.h"

int main()
{
    Vel::LibraryInfo info;
    Vel::GetLibraryInfo(info);
    std::vector<char> buffer(4096);
    VelResult const result = Vel::GetLibraryInfoAsString(buffer.data(), buffer.size());
    return result.HasException;
}
