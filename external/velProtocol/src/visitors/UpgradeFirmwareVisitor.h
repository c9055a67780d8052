#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "common/TimeDelay.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Sends a firmware image to the reader's bootloader, from a firmware file
/// (source kind 1) or from a byte stream (source kind 0). A file name or a
/// stream must be given and a named file must open; the command reads and
/// checks the whole image before its first phrase, so a bad image is never
/// sent.
/// FeatureReport: UpgradeFirmwareWithFeatureReportProtocol from the file name
/// or the stream (by the source kind; any other kind fails), given the
/// visitor's time delay, then its own `Execute`. Kly36 and SerialBinary:
/// refused.
class UpgradeFirmwareVisitor final : public CommandVisitor {
public:
    UpgradeFirmwareVisitor(std::istream* byteStream, std::string const& firmwareFileName, int32_t sourceKind,
                           std::unique_ptr<VelCommon::TimeDelay> timeDelay = nullptr);
    ~UpgradeFirmwareVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    std::istream* byteStream_; // not owned
    std::string firmwareFileName_;
    int32_t sourceKind_;
    std::unique_ptr<VelCommon::TimeDelay> timeDelay_;
};

} // namespace VelProtocol
