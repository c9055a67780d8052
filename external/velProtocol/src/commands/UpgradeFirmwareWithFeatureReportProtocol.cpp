/*
 * Feeds a firmware image to the bootloader in small counted chunks and lets each reply decide
 * whether sending goes on. LoadSource() reads the file or stream into records_ and rewinds the
 * position; NextCommandPhrase() then cuts the current record into chunks and fetches the next one
 * through GetNextLine(). AddResponsePhrase() stores the return code that HasCommandPhrase() and
 * ExpectsResponsePhrase() look at, so a reply has to be added before the next phrase is asked for.
 * Execute() runs this loop over a transport, and a caller may also drive the phrases itself.
 */
#include "commands/UpgradeFirmwareWithFeatureReportProtocol.h"

#include <algorithm>

#include "commands/BootloaderResponse.h"
#include "commands/ProtocolException.h"
#include "transport/Transport.h"
#include "transport/TransportPayload.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "UpgradeFirmwareWithFeatureReportProtocol";
constexpr int32_t kSourceStream = 0;
constexpr int32_t kSourceFile = 1;
constexpr uint32_t kChunksPerRecord = 3;
constexpr size_t kChunkBytes = 7;
// Three chunks of seven bytes: a hex record of 16 data bytes with its count,
// address, type and check byte. Anything longer would be cut on the wire.
constexpr size_t kMaxRecordBytes = kChunksPerRecord * kChunkBytes;
constexpr uint8_t kFeatureReportType = 3;
constexpr uint16_t kReplySize = 8;
constexpr int kPauseBeforeReplyMs = 2;
} // namespace

// Open() is called in GetNextLineFromFile(), not here, so its error for a file that cannot be
// opened appears when the source is loaded.
UpgradeFirmwareWithFeatureReportProtocol::UpgradeFirmwareWithFeatureReportProtocol(
    std::string const& firmwareFileName, std::unique_ptr<VelCommon::TimeDelay> timeDelay)
    : firmwareFileName_(firmwareFileName)
    , firmwareFileStream_(std::make_unique<OrvantaFirmwareFileStream>(firmwareFileName))
    , timeDelay_(timeDelay ? std::move(timeDelay) : std::make_unique<VelCommon::TimeDelay>())
    , sourceKind_(kSourceFile)
{
}

UpgradeFirmwareWithFeatureReportProtocol::UpgradeFirmwareWithFeatureReportProtocol(
    std::istream* inputStream, std::unique_ptr<VelCommon::TimeDelay> timeDelay)
    : inputStream_(inputStream)
    , timeDelay_(timeDelay ? std::move(timeDelay) : std::make_unique<VelCommon::TimeDelay>())
    , sourceKind_(kSourceStream)
{
}

UpgradeFirmwareWithFeatureReportProtocol::~UpgradeFirmwareWithFeatureReportProtocol() = default;

bool UpgradeFirmwareWithFeatureReportProtocol::HasCommandPhrase() const
{
    // No record has been taken yet, so there is neither a reply nor an end flag to judge.
    if (recordsRead_ == 0) {
        return true;
    }
    // The last reply is judged first: '.' and 'E' let the end flag of the current record decide,
    // and other codes throw before another phrase is built.
    switch (lastReturnCode_) {
    case '.':
    case 'E':
        return recordsRead_ <= records_.size() && !records_[recordsRead_ - 1].endAfter;
    case '2':
        throw ProtocolException("Bad hex line check byte", kFile, 77, "HasCommandPhrase");
    case '4':
        throw ProtocolException("Bad hex line segment record", kFile, 79, "HasCommandPhrase");
    default:
        throw ProtocolException("Invalid return code", kFile, 83, "HasCommandPhrase");
    }
}

std::vector<uint8_t> UpgradeFirmwareWithFeatureReportProtocol::NextCommandPhrase()
{
    // The record changes after three chunks whatever its length, so chunkIndex_ runs from 0 to 2
    // while a record is being cut.
    if (chunkIndex_ == 0 || chunkIndex_ >= kChunksPerRecord) {
        chunkIndex_ = 0;
        currentRecord_ = GetNextLine();
    }
    // Start and count are both clamped to the record. Three calls for a 16 byte record give starts
    // 0, 7 and 14 with counts 7, 7 and 2; for a 5 byte record the counts are 5, 0 and 0, where a
    // count of 0 is sent without data.
    size_t const start = std::min(currentRecord_.size(), static_cast<size_t>(chunkIndex_) * kChunkBytes);
    size_t const count = std::min(kChunkBytes, currentRecord_.size() - start);
    std::vector<uint8_t> phrase;
    phrase.reserve(count + 1);
    phrase.push_back(static_cast<uint8_t>(count));
    phrase.insert(phrase.end(), currentRecord_.begin() + static_cast<std::ptrdiff_t>(start),
                  currentRecord_.begin() + static_cast<std::ptrdiff_t>(start + count));
    ++chunkIndex_;
    ++commandPhrasesHandedOut_;
    return phrase;
}

void UpgradeFirmwareWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    // Built first, so a reply refused here by an exception is not counted and leaves the last
    // return code as it was.
    BootloaderResponse const response(phrase);
    ++responsePhrasesAdded_;
    timeDelay_->DelayMilliseconds(response.GetDelayMilliseconds());
    lastReturnCode_ = response.GetReturnCode();
}

bool UpgradeFirmwareWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    // Once an 'E' has come, no further reply is read, and the code stays 'E' until LoadSource()
    // sets it back to '.'.
    if (lastReturnCode_ == 'E') {
        return false;
    }
    return commandPhrasesHandedOut_ != responsePhrasesAdded_;
}

void UpgradeFirmwareWithFeatureReportProtocol::Execute(VelTransport::Transport& transport)
{
    Reset();
    LoadSource();
    while (HasCommandPhrase()) {
        VelTransport::TransportPayload payload;
        payload.data = NextCommandPhrase();
        payload.length = static_cast<uint16_t>(payload.data.size());
        payload.reportType = kFeatureReportType;
        transport.transmit(payload);
        if (ExpectsResponsePhrase()) {
            timeDelay_->DelayMilliseconds(kPauseBeforeReplyMs);
            // The same payload object serves the receive: its length changes from the bytes sent
            // to the 8 bytes wanted, and the report type stays.
            payload.length = kReplySize;
            AddResponsePhrase(transport.receive(payload));
        }
    }
}

std::vector<uint8_t> UpgradeFirmwareWithFeatureReportProtocol::GetNextLine()
{
    if (sourceKind_ != kSourceStream && sourceKind_ != kSourceFile) {
        throw ProtocolException("Input source is not defined", kFile, 26, "GetNextLine");
    }
    if (records_.empty()) {
        // Driven phrase by phrase rather than through Execute: the source is
        // still read and checked whole before the first phrase goes out.
        LoadSource();
    }
    if (recordsRead_ >= records_.size()) {
        throw ProtocolException("No firmware record left to send", kFile, 30, "GetNextLine");
    }
    // Hands out a copy, so records_ stays complete and HasCommandPhrase() can still look up the
    // end flag of the record just taken.
    return records_[recordsRead_++].bytes;
}

std::vector<uint8_t> UpgradeFirmwareWithFeatureReportProtocol::GetNextLineFromFile()
{
    if (sourceKind_ != kSourceFile) {
        throw ProtocolException("Attempted to retrieve next line from file when input source is not file", kFile, 143,
                                "GetNextLineFromFile");
    }
    if (!firmwareFileStream_ || !firmwareFileStream_->IsOpen()) {
        firmwareFileStream_ = std::make_unique<OrvantaFirmwareFileStream>(firmwareFileName_);
        firmwareFileStream_->Open();
        if (!firmwareFileStream_->IsOpen()) {
            throw ProtocolException("Failed to open file for reading", kFile, 152, "GetNextLineFromFile");
        }
    }
    return firmwareFileStream_->ReadNextRecord();
}

std::vector<uint8_t> UpgradeFirmwareWithFeatureReportProtocol::GetNextLineFromStream()
{
    if (inputStream_ == nullptr) {
        throw ProtocolException("Input source is not defined", kFile, 26, "GetNextLine");
    }
    std::vector<uint8_t> record;
    while (record.size() < kChunkBytes && !inputStream_->eof()) {
        // get() returns an int, so a data byte of 0xFF arrives as 255 and is not mistaken for the
        // end marker.
        int const c = inputStream_->get();
        if (c == std::istream::traits_type::eof()) {
            break;
        }
        record.push_back(static_cast<uint8_t>(c));
    }
    // A stream that fails short of its end would flash a truncated image.
    if (inputStream_->bad() || (inputStream_->fail() && !inputStream_->eof())) {
        throw ProtocolException("Firmware input stream failed before reaching its end", kFile, 178,
                                "GetNextLineFromStream");
    }
    return record;
}

void UpgradeFirmwareWithFeatureReportProtocol::LoadSource()
{
    records_.clear();
    recordsRead_ = 0;
    chunkIndex_ = 0;
    lastReturnCode_ = '.';
    if (sourceKind_ == kSourceFile) {
        for (;;) {
            std::vector<uint8_t> bytes = GetNextLineFromFile();
            bool const end = firmwareFileStream_->IsEndReached();
            records_.push_back({std::move(bytes), end});
            if (end) {
                break;
            }
        }
        // Only file records are tested for length and check byte; the raw pieces of a stream have
        // no such structure.
        CheckFirmwareRecords();
    } else if (sourceKind_ == kSourceStream) {
        for (;;) {
            std::vector<uint8_t> bytes = GetNextLineFromStream();
            // The end is noticed only by reading past the last byte. A 14 byte stream therefore
            // gives records of 7, 7 and 0 bytes with the end flag on the empty one, while a 10
            // byte stream gives 7 and 3 with the flag on the second. The null check on the stream
            // was made by the call before.
            bool const end = inputStream_->eof();
            records_.push_back({std::move(bytes), end});
            if (end) {
                break;
            }
        }
    } else {
        throw ProtocolException("Input source is not defined", kFile, 26, "GetNextLine");
    }
}

void UpgradeFirmwareWithFeatureReportProtocol::CheckFirmwareRecords() const
{
    for (size_t i = 0; i < records_.size(); ++i) {
        auto const& bytes = records_[i].bytes;
        if (bytes.size() > kMaxRecordBytes) {
            throw ProtocolException("Firmware record " + std::to_string(i + 1) + " is " +
                                        std::to_string(bytes.size()) + " bytes long; a record holds at most 21 bytes",
                                    kFile, 214, "CheckFirmwareRecords");
        }
        unsigned sum = 0;
        for (uint8_t const b : bytes) {
            sum += b;
        }
        // Only the low byte of the sum counts: 00 00 00 01 FF adds up to 0x100 and passes. An
        // empty record sums to zero and passes as well.
        if ((sum & 0xFF) != 0) {
            throw ProtocolException("Firmware record " + std::to_string(i + 1) + " has a bad check byte", kFile, 222,
                                    "CheckFirmwareRecords");
        }
    }
}

} // namespace VelProtocol
