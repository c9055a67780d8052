#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Reads or writes the state of one reader module: 8C 0B action module state; the state byte is sent only with
/// the write action (2).
class ConfigureModuleStateWithFeatureReportProtocol : public FeatureReportCommand {
public:
    ConfigureModuleStateWithFeatureReportProtocol(ReaderModuleAction action, ReaderModuleId moduleId,
                                                  ReaderModuleState state);
    ~ConfigureModuleStateWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless the reader acknowledged the request for this module.
    void ValidateResponse() const;
    /// The module's state as the reader reports it (reply byte 4).
    ReaderModuleState GetResult() const;

private:
    ReaderModuleAction action_;
    ReaderModuleId moduleId_;
    ReaderModuleState state_;
};

} // namespace VelProtocol
