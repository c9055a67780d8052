/*
 * Queries the process environment afresh on every call and returns values as copies, which later
 * changes to the environment cannot alter.
 */
#include "common/EnvironmentVariables.h"

#include <cstdlib>

#include "OrvantaException.h"

std::string GetEnvironmentVariable(std::string const& name)
{
    char const* value = std::getenv(name.c_str());
    if (value == nullptr) {
        throw OrvantaException("Environment variable not set", "EnvironmentVariables", 16, "GetEnvironmentVariable");
    }
    return std::string(value);
}

bool IsEnvironmentVariableSet(std::string const& name)
{
    return std::getenv(name.c_str()) != nullptr;
}
