#pragma once

// The definition of a SerialBinary reader on a given port, at the line
// settings the simulated serial readers expect (115200 baud, 8N1).

#include <cstring>
#include <string>

#include "ReaderDefinition.h"

namespace VelTestSupport {

/// Every field not named here is zero, so a test sees only what it sets.
inline VelCommon::ReaderDefinition SerialDefinition(std::string const& portName)
{
    VelCommon::ReaderDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    definition.ProtocolType = VelCommon::ProtocolType::SerialBinary;
    VelCommon::SerialPortSettings& settings = definition.SerialPortSettings;
    std::strncpy(settings.PortName, portName.c_str(), sizeof(settings.PortName) - 1);
    settings.BaudRate = VelCommon::SerialPortBaudRate::Baud115200;
    settings.DataBits = VelCommon::SerialPortDataBits::Eight;
    settings.StopBits = VelCommon::SerialPortStopBits::One;
    settings.ByteSize = 8;
    return definition;
}

} // namespace VelTestSupport
