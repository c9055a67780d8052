#pragma once

#include <cstdint>
#include <memory>

#include "commands/ProtocolRecords.h"
#include "common/TimeDelay.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Switches a module of the reader (0 to 2) into its bootloader.
/// FeatureReport: EnableBootloaderModeWithFeatureReportProtocol from the
/// module, given the visitor's time delay (it waits 3 s before the reply),
/// `Execute`, then `ParseResult` into the return byte. Kly36 and SerialBinary:
/// refused.
class EnableBootloaderModeVisitor final : public CommandVisitor {
public:
    explicit EnableBootloaderModeVisitor(BootloaderModule module,
                                         std::unique_ptr<VelCommon::TimeDelay> timeDelay = nullptr);
    ~EnableBootloaderModeVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    uint8_t GetResult() const;

private:
    uint8_t returnByte_ = 0;
    BootloaderModule module_;
    std::unique_ptr<VelCommon::TimeDelay> timeDelay_;
};

} // namespace VelProtocol
