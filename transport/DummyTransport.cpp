/*
 * Writes transport calls to the TRANSPORT log channel and touches no device. Debug lines name the
 * call and its size or retry count, while trace lines carry the reader definition or the bytes. No
 * call depends on an earlier one, so receive and transmit work without init. The bytes of a
 * payload marked secret stay out of the log and only their count is written.
 */
#include "transport/DummyTransport.h"

#include <fmt/format.h>

#include "common/LogManager.h"
#include "transport/TransportLogText.h"

namespace VelTransport {

namespace {
auto& logger = GetLogManager(false, true);

constexpr char const* kChannel = "TRANSPORT";
constexpr size_t kSettingsTextSize = 256;
constexpr size_t kDefinitionTextSize = 1024;
} // namespace

DummyTransport::DummyTransport(VelCommon::ReaderDefinition const& definition)
    : Transport(definition)
{
}

DummyTransport::~DummyTransport()
{
    try {
        LogDebug(logger, kChannel, "DummyTransport destructor called");
    } catch (...) {
        // A destructor must not throw because a log line could not be written.
    }
}

void DummyTransport::init(uint32_t retryCount)
{
    LogDebug(logger, kChannel, fmt::format("DummyTransport init called with retry count {}", retryCount));
    LogTrace(logger, kChannel, "Configuration provided by user: ");
    char settingsText[kSettingsTextSize] = {};
    char definitionText[kDefinitionTextSize] = {};
    // The definition is formatted only when the port settings gave a positive length. A result of
    // 0 or less from either step leads to the failure line below, not to an exception.
    int const settingsLength =
        VelCommon::SerialPortSettingsToString(readerDefinition_.SerialPortSettings, settingsText, sizeof(settingsText));
    int const definitionLength =
        settingsLength > 0 ? VelCommon::ReaderDefinitionToString(readerDefinition_, definitionText, sizeof(definitionText))
                           : 0;
    if (definitionLength > 0) {
        LogTrace(logger, kChannel, definitionText);
    } else {
        LogTrace(logger, kChannel, "Failed to log ReaderDefinition");
    }
}

std::vector<uint8_t> DummyTransport::receive(TransportPayload& payload)
{
    LogDebug(logger, kChannel,
             fmt::format("DummyTransport receive called expecting payload of size {}. Returning empty vector.",
                         payload.data.size()));
    return {};
}

void DummyTransport::transmit(TransportPayload& payload)
{
    LogDebug(logger, kChannel, fmt::format("Transmit called with payload of size {}", payload.data.size()));
    // Leaving here avoids building the hex and ASCII texts when trace output is off.
    if (!IsTransportTraceEnabled()) {
        return;
    }
    // This test has to stay ahead of the lines that format payload.data, since its early return is
    // what keeps the bytes of a secret out of both the hex and the ASCII line.
    if (payload.secret) {
        LogTrace(logger, kChannel, fmt::format("Transmission would include {} bytes: [withheld]", payload.length));
        return;
    }
    LogTrace(logger, kChannel,
             fmt::format("Transmission would include {} bytes: [{}]", payload.length, HexByteList(payload.data, ", ")));
    LogTrace(logger, kChannel, fmt::format("ASCII => [{}]", AsciiText(payload.data)));
}

} // namespace VelTransport
