// Child program: runs facade operations with trace logging enabled so the
// parent test can check the lines written to standard output.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "facade/ProtocolFacade.h"

int main(int argc, char** argv)
{
    std::string const scenario = argc > 1 ? argv[1] : "";
    if (scenario == "runner") {
        VelProtocol::ProtocolFacade::RunCheckedFacadeFunction([] {});
        VelProtocol::ProtocolFacade::RunCheckedFacadeFunction([] { throw std::runtime_error("boom"); });
        int value = 0;
        VelProtocol::ProtocolFacade::RunCheckedFacadeFunction<int>([] { return 1; }, value);
        return 0;
    }
    std::fprintf(stderr, "unknown scenario\n");
    return 2;
}
