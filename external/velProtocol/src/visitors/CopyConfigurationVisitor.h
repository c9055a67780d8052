#pragma once

#include <cstdint>
#include <memory>

#include "commands/ProtocolRecords.h"
#include "common/TimeDelay.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Copies one stored configuration location onto another.
/// FeatureReport: ValidateArgumentsForFeatureReportProtocol (the narrower
/// check: factory defaults may be copied to RAM), then
/// CopyConfigurationWithFeatureReportProtocol from source, destination and
/// the two further arguments, Execute, ValidateResponse.
/// Kly36: ValidateArguments, CopyConfigurationWithKly36Protocol from source
/// and destination only (an impossible direction throws
/// std::invalid_argument before anything is sent), Execute, ValidateResponse.
/// SerialBinary: ValidateArguments, CopyConfigurationWithSerialBinaryProtocol
/// from all four arguments and the visitor's time delay (the command waits
/// 50 ms before its reply), Execute, ValidateResponse.
class CopyConfigurationVisitor final : public CommandVisitor {
public:
    /// A null time delay is replaced by a real VelCommon::TimeDelay.
    CopyConfigurationVisitor(ConfigurationLocation source, ConfigurationLocation destination, uint8_t third,
                             uint8_t fourth, std::unique_ptr<VelCommon::TimeDelay> timeDelay = nullptr);
    ~CopyConfigurationVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    /// The copy rules of the FeatureReport visit: source and destination
    /// differ and the destination is not the factory defaults.
    void ValidateArgumentsForFeatureReportProtocol() const;

private:
    ConfigurationLocation source_;
    ConfigurationLocation destination_;
    uint16_t third_;
    uint16_t fourth_;
    /// Handed to the SerialBinary command, which owns it from then on.
    std::unique_ptr<VelCommon::TimeDelay> timeDelay_;
};

} // namespace VelProtocol
