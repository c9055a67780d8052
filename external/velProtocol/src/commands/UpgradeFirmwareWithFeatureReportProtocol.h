#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "commands/Command.h"
#include "common/OrvantaFirmwareFileStream.h"
#include "common/TimeDelay.h"

namespace VelProtocol {

/// Sends a firmware image to the reader's bootloader, record by record, each
/// record as three chunk phrases (a byte count and up to 7 bytes), reading one
/// bootloader reply after each chunk and waiting the delay it asks for.
///
/// The whole source is read and checked before the first phrase goes out, so
/// a bad image never leaves the reader half-flashed: a firmware file must hold
/// records of at most 21 bytes whose bytes sum to zero (hex records with their
/// check byte); a stream must be readable to its end.
class UpgradeFirmwareWithFeatureReportProtocol : public Command {
public:
    /// Records from a firmware file (read when the command runs). Without a
    /// delay the command makes its own.
    explicit UpgradeFirmwareWithFeatureReportProtocol(std::string const& firmwareFileName,
                                                      std::unique_ptr<VelCommon::TimeDelay> timeDelay = nullptr);
    /// Raw bytes from a stream, 7 per record; the stream is not owned and must
    /// outlive the command.
    explicit UpgradeFirmwareWithFeatureReportProtocol(std::istream* inputStream,
                                                      std::unique_ptr<VelCommon::TimeDelay> timeDelay = nullptr);
    ~UpgradeFirmwareWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    /// Judges the bootloader reply, waits its delay; the reply is not kept.
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;
    void Execute(VelTransport::Transport& transport) override;

    /// The next record of the loaded source.
    std::vector<uint8_t> GetNextLine();
    /// One record of the firmware file.
    std::vector<uint8_t> GetNextLineFromFile();
    /// Up to 7 bytes of the input stream.
    std::vector<uint8_t> GetNextLineFromStream();

private:
    struct Record {
        std::vector<uint8_t> bytes;
        bool endAfter; // the source was at its end once this record was read
    };

    void LoadSource();
    void CheckFirmwareRecords() const;

    uint8_t lastReturnCode_ = '.';
    std::vector<uint8_t> currentRecord_;
    uint32_t recordsRead_ = 0;
    uint32_t chunkIndex_ = 0;
    std::string firmwareFileName_;
    std::unique_ptr<OrvantaFirmwareFileStream> firmwareFileStream_;
    std::istream* inputStream_ = nullptr;
    std::unique_ptr<VelCommon::TimeDelay> timeDelay_;
    int32_t sourceKind_;
    std::vector<Record> records_;
};

} // namespace VelProtocol
