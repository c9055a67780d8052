#pragma once

#include <memory>
#include <string>

#include "ReaderDefinition.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

/// Chooses the protocol object for a reader's protocol type. Keeps no state.
class ProtocolFactory {
public:
    /// A new protocol object for FeatureReport, Kly36 or SerialBinary; every
    /// other type (the dummy type among them: it carries no reader protocol)
    /// throws ProtocolException.
    static std::unique_ptr<Protocol> GetProtocol(VelCommon::ProtocolType type)
    {
        switch (type) {
        case VelCommon::ProtocolType::FeatureReport: return std::make_unique<FeatureReportProtocol>();
        case VelCommon::ProtocolType::Kly36: return std::make_unique<Kly36Protocol>();
        case VelCommon::ProtocolType::SerialBinary: return std::make_unique<SerialBinaryProtocol>();
        default: break;
        }
        throw ProtocolException(std::string("Unable to initialize an underlying protocol object given invalid type ") +
                                    VelCommon::ProtocolTypeToString(type),
                                "ProtocolFactory", 37, "GetProtocol");
    }
};

} // namespace VelProtocol
