#pragma once

#include <gtest/gtest.h>

#include "commands/ProtocolException.h"

namespace VelTestSupport {

/// Runs f and returns the ProtocolException it throws; records a test failure
/// when it throws none.
template <class F>
VelProtocol::ProtocolException CatchProtocol(F&& f)
{
    try {
        f();
    } catch (VelProtocol::ProtocolException const& e) {
        return e;
    }
    ADD_FAILURE() << "expected a ProtocolException";
    return VelProtocol::ProtocolException("none", "none", 0, "none");
}

} // namespace VelTestSupport
