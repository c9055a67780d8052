#pragma once

#include <string>

/// Value of an environment variable; throws OrvantaException when it is not set.
std::string GetEnvironmentVariable(std::string const& name);
/// True when the variable exists, also when its value is empty.
bool IsEnvironmentVariableSet(std::string const& name);
