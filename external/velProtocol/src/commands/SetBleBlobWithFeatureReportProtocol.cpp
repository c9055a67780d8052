/*
 * Writes a BLE data or key section to the reader in blocks and waits for each block to be stored.
 * The constructor fixes the block layout from the data type and refuses data of any other size,
 * which the later indexing relies on. Execute then runs WriteBlock for each block in order, with a
 * pause after every store. Within a block the order is setup, data words, store request, poll.
 */
#include "commands/SetBleBlobWithFeatureReportProtocol.h"

#include <string>

#include "commands/BleBlobExchange.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "SetBleBlobWithFeatureReportProtocol";
constexpr uint8_t kWriteOpcode = 0x90;
constexpr uint8_t kStoreIndex = 0xFF;
constexpr uint8_t kPollFlag = 0x80;
constexpr uint8_t kKeySection = 0x10;
constexpr uint8_t kUnencryptedKeySection = 0x04;
constexpr int kStorePauseMs = 100;

constexpr BleBlobExchange::FailureLines kLines{198, 213, 221, 222, 223, 224, 189, 256};

// Blocks times bytes per block is the exact data size required: 3 x 128 = 384 for Data, 1 x 16 for
// UnencryptedKey.
struct Geometry {
    uint32_t blocks;
    uint32_t bytesPerBlock;
};

// The default case serves Key, and also gives unsupported types a value until the constructor
// refuses them.
Geometry GeometryOf(VelCommon::BleDataType type)
{
    switch (type) {
    case VelCommon::BleDataType::Data: return {3, 128};
    case VelCommon::BleDataType::UnencryptedKey: return {1, 16};
    default: return {1, 128};
    }
}

// Data blocks 0, 1 and 2 use their own number as the section; each key type has one block and a
// fixed section.
uint8_t SectionOfBlock(VelCommon::BleDataType type, uint32_t block)
{
    switch (type) {
    case VelCommon::BleDataType::Data: return static_cast<uint8_t>(block);
    case VelCommon::BleDataType::UnencryptedKey: return kUnencryptedKeySection;
    default: return kKeySection;
    }
}
} // namespace

// The initialisers run before the checks in the body, so the sizes are computed even for a type
// that is then refused.
SetBleBlobWithFeatureReportProtocol::SetBleBlobWithFeatureReportProtocol(VelCommon::BleDataType dataType,
                                                                         std::vector<uint8_t> const& data,
                                                                         uint32_t pollDelayMs, uint32_t maxPollAttempts,
                                                                         std::unique_ptr<VelCommon::TimeDelay> timeDelay)
    : dataType_(dataType)
    , data_(data)
    , totalBytes_(GeometryOf(dataType).blocks * GeometryOf(dataType).bytesPerBlock)
    , blockCount_(GeometryOf(dataType).blocks)
    , wordsPerBlock_(GeometryOf(dataType).bytesPerBlock / 4)
    , pollDelayMs_(pollDelayMs)
    , maxPollAttempts_(maxPollAttempts)
    , timeDelay_(timeDelay ? std::move(timeDelay) : std::make_unique<VelCommon::TimeDelay>())
{
    // Any other value would silently overwrite the key section.
    if (dataType != VelCommon::BleDataType::Data && dataType != VelCommon::BleDataType::Key &&
        dataType != VelCommon::BleDataType::UnencryptedKey) {
        throw ProtocolException("SetBleBlob does not support BLE data type " +
                                    std::to_string(static_cast<unsigned>(dataType)),
                                kFile, 46, "SetBleBlobWithFeatureReportProtocol");
    }
    // WriteBlock indexes data_ without bounds tests, so this equality is what keeps its reads
    // inside the vector.
    if (data_.size() != totalBytes_) {
        throw ProtocolException("Data size must be " + std::to_string(totalBytes_) +
                                    " bytes for the specified BLE data type",
                                kFile, 50, "SetBleBlobWithFeatureReportProtocol");
    }
}

SetBleBlobWithFeatureReportProtocol::~SetBleBlobWithFeatureReportProtocol() = default;

void SetBleBlobWithFeatureReportProtocol::Execute(VelTransport::Transport& transport)
{
    for (uint32_t block = 0; block < blockCount_; ++block) {
        if (block > 0) {
            timeDelay_->DelayMilliseconds(kStorePauseMs);
        }
        WriteBlock(transport, block, SectionOfBlock(dataType_, block));
    }
    // The loop pauses only between blocks; this gives the last one the same pause before the
    // caller goes on.
    timeDelay_->DelayMilliseconds(kStorePauseMs);
}

void SetBleBlobWithFeatureReportProtocol::WriteBlock(VelTransport::Transport& transport, uint32_t block,
                                                     uint8_t section)
{
    BleBlobExchange exchange(kWriteOpcode, kFile, kLines, *timeDelay_, pollDelayMs_, maxPollAttempts_);
    uint8_t const bytesPerBlock = static_cast<uint8_t>(wordsPerBlock_ * 4);
    // Word index 0 is the setup. Its last two bytes give the block size and the section, 80 and 10
    // (hex) for Key.
    exchange.SendWithRetry(transport, {0x89, kWriteOpcode, 0x00, 0x00, 0x11, 0x01, bytesPerBlock, section},
                           "SetBleBlob write config params");
    // Marks the data words of both key types; the setup, store and poll frames carry no key bytes
    // and go without the mark.
    bool const secret = dataType_ != VelCommon::BleDataType::Data;
    size_t const blockStart = static_cast<size_t>(block) * bytesPerBlock;
    // Words count from 1 because index 0 is the setup. In Data block 2, word 32 starts at 256 + 4
    // x 31 = 380 and sends bytes 380 to 383, the last of the 384.
    for (uint32_t word = 1; word <= wordsPerBlock_; ++word) {
        size_t const at = blockStart + 4 * (word - 1);
        std::vector<uint8_t> const phrase{0x89, kWriteOpcode, 0x00, static_cast<uint8_t>(word),
                                          data_[at], data_[at + 1], data_[at + 2], data_[at + 3]};
        exchange.SendWithRetry(transport, phrase, "SetBleBlob write data index " + std::to_string(word), secret);
    }
    // Index 0xFF cannot collide with a data word, since a block has at most 32.
    exchange.SendWithRetry(transport, {0x89, kWriteOpcode, 0x00, kStoreIndex, 0x00, 0x00, 0x00, section},
                           "SetBleBlob start store");
    timeDelay_->DelayMilliseconds(kStorePauseMs);
    // The poll repeats the store frame with the top bit of the section set: 0x10 becomes 0x90, and
    // Data block 2 becomes 0x82.
    exchange.PollUntilReady(transport,
                            {0x89, kWriteOpcode, 0x00, kStoreIndex, 0x00, 0x00, 0x00,
                             static_cast<uint8_t>(section | kPollFlag)},
                            "SetBleBlob store poll", false);
}

// Like the other three phrase operations it throws without changing state, so a caller stepping
// through phrases gets an error and no frame.
bool SetBleBlobWithFeatureReportProtocol::HasCommandPhrase() const
{
    throw ProtocolException("SetBleBlob uses Execute() override; HasCommandPhrase() should not be called directly",
                            kFile, 293, "HasCommandPhrase");
}

std::vector<uint8_t> SetBleBlobWithFeatureReportProtocol::NextCommandPhrase()
{
    throw ProtocolException("SetBleBlob uses Execute() override; NextCommandPhrase() should not be called directly",
                            kFile, 299, "NextCommandPhrase");
}

void SetBleBlobWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const&)
{
    throw ProtocolException("SetBleBlob uses Execute() override; AddResponsePhrase() should not be called directly",
                            kFile, 305, "AddResponsePhrase");
}

bool SetBleBlobWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    throw ProtocolException(
        "SetBleBlob uses Execute() override; ExpectsResponsePhrase() should not be called directly", kFile, 311,
        "ExpectsResponsePhrase");
}

} // namespace VelProtocol
