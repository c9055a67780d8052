/*
 * Reads a BLE configuration section from the reader block by block and collects the bytes in
 * data_. Execute drives the whole exchange itself: for each block, ReadBlock sends a setup, polls
 * until the module is ready and then fetches the words one at a time. The constructor fixes the
 * block count and expected size from the data type, and ValidateResponse later compares data_ with
 * that size. The order is Execute, ValidateResponse, GetResult.
 */
#include "commands/GetBleBlobWithFeatureReportProtocol.h"

#include <string>

#include <fmt/format.h>

#include "commands/BleBlobExchange.h"
#include "commands/ProtocolException.h"
#include "common/LogManager.h"

namespace VelProtocol {

namespace {
auto& logger = GetLogManager(false, true);

constexpr char const* kFile = "GetBleBlobWithFeatureReportProtocol";
constexpr uint8_t kReadOpcode = 0x10;
constexpr uint32_t kBlockBytes = 128;
constexpr uint8_t kWordsPerBlock = 32;
constexpr int kSetupAttempts = 4;
constexpr int kSetupPauseMs = 30;
constexpr uint8_t kKeySection = 0x10;
constexpr uint8_t kPollFlag = 0x80;

constexpr BleBlobExchange::FailureLines kLines{186, 201, 209, 210, 211, 212, 177, 269};

// The section sits in the last byte, byte 7, which ReadBlock changes to turn a copy of this phrase
// into the poll.
std::vector<uint8_t> SetupPhrase(uint8_t section)
{
    return {0x89, kReadOpcode, 0x00, 0x00, 0x10, 0x01, 0x00, section};
}

// For Data the block number is itself the section, so the loop in Execute reads sections 0, 1 and
// 2. Key has a single block, and its section is fixed whatever the block number.
uint8_t SectionOfBlock(VelCommon::BleDataType type, uint32_t block)
{
    return type == VelCommon::BleDataType::Data ? static_cast<uint8_t>(block) : kKeySection;
}
} // namespace

// Data expects 3 * 128 = 384 bytes in three blocks, Key 128 bytes in one. These members are set
// before the body rejects the unsupported types.
GetBleBlobWithFeatureReportProtocol::GetBleBlobWithFeatureReportProtocol(VelCommon::BleDataType dataType,
                                                                         uint32_t pollDelayMs, uint32_t maxPollAttempts,
                                                                         std::unique_ptr<VelCommon::TimeDelay> timeDelay)
    : dataType_(dataType)
    , totalBytes_(dataType == VelCommon::BleDataType::Data ? 3 * kBlockBytes : kBlockBytes)
    , blockCount_(dataType == VelCommon::BleDataType::Data ? 3 : 1)
    , pollDelayMs_(pollDelayMs)
    , maxPollAttempts_(maxPollAttempts)
    , timeDelay_(timeDelay ? std::move(timeDelay) : std::make_unique<VelCommon::TimeDelay>())
{
    if (dataType == VelCommon::BleDataType::UnencryptedKey) {
        throw ProtocolException("GetBleBlob does not support UnencryptedKey; Section 4 of the protocol is write-only",
                                kFile, 29, "GetBleBlobWithFeatureReportProtocol");
    }
    // Any other value would silently read the key section.
    if (dataType != VelCommon::BleDataType::Data && dataType != VelCommon::BleDataType::Key) {
        throw ProtocolException("GetBleBlob does not support BLE data type " +
                                    std::to_string(static_cast<unsigned>(dataType)),
                                kFile, 33, "GetBleBlobWithFeatureReportProtocol");
    }
}

GetBleBlobWithFeatureReportProtocol::~GetBleBlobWithFeatureReportProtocol() = default;

void GetBleBlobWithFeatureReportProtocol::Execute(VelTransport::Transport& transport)
{
    // Clearing first lets the object run again without appending to an earlier read. If a block
    // throws, the words read so far stay in data_, and ValidateResponse then fails on the size.
    data_.clear();
    data_.reserve(totalBytes_);
    for (uint32_t block = 0; block < blockCount_; ++block) {
        ReadBlock(transport, SectionOfBlock(dataType_, block));
    }
}

// Appends one block to data_: 32 words of 4 bytes make the 128 bytes that the constructor counted
// per block.
void GetBleBlobWithFeatureReportProtocol::ReadBlock(VelTransport::Transport& transport, uint8_t section)
{
    BleBlobExchange exchange(kReadOpcode, kFile, kLines, *timeDelay_, pollDelayMs_, maxPollAttempts_);
    std::vector<uint8_t> const setup = SetupPhrase(section);
    std::vector<uint8_t> poll = setup;
    // The poll differs from the setup only in this flag: section 0x02 is polled as 0x82, the key
    // section 0x10 as 0x90.
    poll[7] = static_cast<uint8_t>(section | kPollFlag);
    // Runs at most four times. A false from PollUntilReady leads to a fresh setup, and a false on
    // the fourth pass throws. The first setup is not a retry, which is why the message reports 4 -
    // 1 = 3.
    for (int attempt = 1;; ++attempt) {
        exchange.SendWithRetry(transport, setup, "GetBleBlob read setup");
        timeDelay_->DelayMilliseconds(kSetupPauseMs);
        if (exchange.PollUntilReady(transport, poll, "GetBleBlob read poll", true)) {
            break;
        }
        if (attempt == kSetupAttempts) {
            throw ProtocolException("GetBleBlob read poll: poll storm persisted after " +
                                        std::to_string(kSetupAttempts - 1) + " setup retries" +
                                        ". The reader may not have a BLE module installed.",
                                    kFile, 104, "ReadBlock");
        }
        LogDebug(logger, "PROTOCOL",
                 fmt::format("GetBleBlob read poll: poll storm detected, re-sending setup (attempt {}/{})", attempt,
                             kSetupAttempts));
        timeDelay_->DelayMilliseconds(kSetupPauseMs);
    }
    bool const secret = dataType_ != VelCommon::BleDataType::Data;
    // Words count from 1 because byte 3 is zero in the setup phrase; the last index is 32.
    for (uint8_t word = 1; word <= kWordsPerBlock; ++word) {
        std::vector<uint8_t> const phrase{0x89, kReadOpcode, 0x00, word, 0x00, 0x00, 0x00, 0x00};
        std::vector<uint8_t> const reply = exchange.SendWithRetry(
            transport, phrase, "GetBleBlob read data index " + std::to_string(word), secret);
        // A status-only reply of three bytes passes the status check; the word
        // must still be there before it is taken.
        if (reply.size() < 8) {
            throw ProtocolException("Response too short during GetBleBlob read data index " + std::to_string(word),
                                    kFile, 186, "ReadBlock");
        }
        // The four bytes before the word are not part of the blob.
        data_.insert(data_.end(), reply.begin() + 4, reply.begin() + 8);
    }
}

// Throwing, rather than returning false, makes a caller that steps through phrases fail at once
// instead of ending quietly with no data. The three methods below follow the same rule.
bool GetBleBlobWithFeatureReportProtocol::HasCommandPhrase() const
{
    throw ProtocolException("GetBleBlob uses Execute() override; HasCommandPhrase() should not be called directly",
                            kFile, 311, "HasCommandPhrase");
}

std::vector<uint8_t> GetBleBlobWithFeatureReportProtocol::NextCommandPhrase()
{
    throw ProtocolException("GetBleBlob uses Execute() override; NextCommandPhrase() should not be called directly",
                            kFile, 317, "NextCommandPhrase");
}

void GetBleBlobWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const&)
{
    throw ProtocolException("GetBleBlob uses Execute() override; AddResponsePhrase() should not be called directly",
                            kFile, 323, "AddResponsePhrase");
}

bool GetBleBlobWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    throw ProtocolException(
        "GetBleBlob uses Execute() override; ExpectsResponsePhrase() should not be called directly", kFile, 329,
        "ExpectsResponsePhrase");
}

// Also throws before Execute has run, since data_ is then empty and the expected size is never
// zero.
void GetBleBlobWithFeatureReportProtocol::ValidateResponse() const
{
    if (data_.size() != totalBytes_) {
        throw ProtocolException("GetBleBlob expected " + std::to_string(totalBytes_) + " bytes but got " +
                                    std::to_string(data_.size()),
                                kFile, 295, "ValidateResponse");
    }
}

// Returns whatever has been collected, complete or not; ValidateResponse is what tells a whole
// section from a partial one.
std::vector<uint8_t> GetBleBlobWithFeatureReportProtocol::GetResult() const
{
    return data_;
}

} // namespace VelProtocol
