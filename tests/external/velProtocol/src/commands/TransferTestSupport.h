#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ScriptedTransport.h"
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

/// The bytes of every payload the transport sent, in order.
inline std::vector<std::vector<uint8_t>> SentData(ScriptedTransport const& transport)
{
    std::vector<std::vector<uint8_t>> sent;
    for (auto const& p : transport.Transmitted()) {
        sent.push_back(p.data);
    }
    return sent;
}

} // namespace VelTestSupport
