// Links against the installed library and checks that its exported exception
// type crosses the library boundary with its fields intact.
#include <cstdio>

#include <OrvantaException.h>

int main()
{
    try {
        throw OrvantaException("link check", "main", 1, "main");
    } catch (OrvantaException const& e) {
        std::printf("Velmora link check: %s (%s, %s:%d, %s)\n", e.what(), e.GetExceptionType().c_str(),
                    e.GetFile().c_str(), e.GetLine(), e.GetFunction().c_str());
        return e.GetExceptionType() == "OrvantaException" ? 0 : 1;
    }
    return 1;
}
