// A C++ host of the installed package: opening a reader with a protocol type
// the library refuses makes the library throw Vel::ReaderException, which the
// host catches across the shared library's boundary, as its own type and as
// the exported OrvantaException base, with the failure's fields intact.
#include <cstdio>
#include <cstring>

#include <AbstractReader.h>
#include <OrvantaException.h>
#include <ReaderDefinition.h>
#include <ReaderException.h>

int main()
{
    VelCommon::ReaderDefinition definition;
    std::memset(&definition, 0, sizeof definition);
    definition.ProtocolType = VelCommon::ProtocolType::Dummy; // refused: no reader speaks it
    try {
        Vel::AbstractReader::CreateReaderInstance(definition, 0);
    } catch (Vel::ReaderException const& e) {
        OrvantaException const& base = e;
        std::printf("Velmora link check: refused open reported as %s from %s:%d (%s): %s\n",
                    base.GetExceptionType().c_str(), base.GetFile().c_str(), base.GetLine(),
                    base.GetFunction().c_str(), base.what());
        return 0;
    } catch (...) {
        std::printf("Velmora link check: the library's exception did not reach the host as Vel::ReaderException\n");
        return 1;
    }
    std::printf("Velmora link check: a reader with the dummy protocol type was opened\n");
    return 1;
}
