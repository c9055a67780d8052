#pragma once

// Helpers of the transfer visitor tests: firmware files on disk and a firmware
// upgrade visitor that keeps its byte stream alive for the run.

#include <memory>
#include <sstream>
#include <string>

#include "RecordingTimeDelay.h"
#include "TestFiles.h"
#include "visitors/UpgradeFirmwareVisitor.h"

namespace TransferVisitorSupport {

/// A directory for the whole test program (the table rows are built before
/// any test runs and build their visitors later).
inline VelTestSupport::TempDirectory& FirmwareDirectory()
{
    static VelTestSupport::TempDirectory directory;
    return directory;
}

/// One data record (a byte 01 at address 0) and the end record.
inline char const* FirmwareFileText() { return ":0100000001FE\n:00000001FF\n"; }

/// A readable firmware file with FirmwareFileText(), rewritten on each call.
inline std::string FirmwareFilePath()
{
    std::string const path = FirmwareDirectory().File("firmware.hex");
    VelTestSupport::WriteFileBytes(path, FirmwareFileText());
    return path;
}

/// A firmware file name that does not exist.
inline std::string MissingFirmwareFilePath() { return FirmwareDirectory().File("absent.hex"); }

/// The upgrade visitor with a byte stream that it does not own: this wrapper
/// owns the stream (or gives none) for as long as the visit runs.
class StreamUpgrade final : public VelProtocol::CommandVisitor {
public:
    StreamUpgrade(bool withStream, std::string const& fileName, int32_t sourceKind,
                  std::string const& streamBytes = std::string(7, '\x11'))
        : stream_(streamBytes)
        , inner_(withStream ? &stream_ : nullptr, fileName, sourceKind,
                 std::make_unique<VelTestSupport::RecordingTimeDelay>())
    {
    }

    void ValidateArguments() const override { inner_.ValidateArguments(); }
    void Visit(VelProtocol::FeatureReportProtocol& p, VelTransport::Transport& t) override { inner_.Visit(p, t); }
    void Visit(VelProtocol::Kly36Protocol& p, VelTransport::Transport& t) override { inner_.Visit(p, t); }
    void Visit(VelProtocol::SerialBinaryProtocol& p, VelTransport::Transport& t) override { inner_.Visit(p, t); }

private:
    std::istringstream stream_;
    VelProtocol::UpgradeFirmwareVisitor inner_;
};

} // namespace TransferVisitorSupport
